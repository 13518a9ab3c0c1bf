// Limits of typed texts, counted in characters as the user sees them
// (platform/AnsiChars.h: a letter beyond Windows-1252 and an emoji are one
// character each; a fixed-size record field holds them all, PutShortBlock).
// A refused key or paste is told beside the edit, never dropped without a
// word, and nothing is cut later.
#pragma once

#include "platform/SysTypes.h"

#include <QValidator>

#include <cstddef>

class QLineEdit;

class TTextLengthValidator : public QValidator {
public:
    TTextLengthValidator(std::size_t maxChars, QObject* parent);
    State validate(QString& input, int& position) const override;
    std::size_t MaxChars() const { return maxChars_; }

private:
    std::size_t maxChars_;
};

// The edit takes at most maxChars characters; a refusal is told beside it.
void LimitTextLength(QLineEdit& edit, std::size_t maxChars);
// A file name chosen for a field of maxBytes bytes: a longer one would name
// another file once cut, so it is refused with a word (in a box under
// caption) and false is returned; the caller keeps the previous name.
bool FileNameFits(const AnsiString& name, std::size_t maxBytes, const AnsiString& caption);
