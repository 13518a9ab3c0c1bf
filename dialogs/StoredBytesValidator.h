// An edit for a field of a fixed-size record: it takes only a text whose
// stored form (AnsiNames.h: a letter outside Windows-1252 takes five bytes)
// fits the field, so a letter that would not fit is refused as it is typed
// or pasted and nothing is cut later without a word.
#pragma once

#include "platform/SysTypes.h"

#include <QValidator>

#include <cstddef>

class QLineEdit;
class TPropScrollbox;

class TStoredBytesValidator : public QValidator {
public:
    TStoredBytesValidator(std::size_t maxBytes, QObject* parent);
    State validate(QString& input, int& position) const override;

private:
    std::size_t maxBytes_;
};

// The edit takes at most maxBytes bytes of stored form (and, since no
// character takes less than one byte, at most maxBytes characters).
void LimitStoredBytes(QLineEdit& edit, std::size_t maxBytes);
// A sheet's edit row for a field of maxBytes bytes.
void AddStoredEdit(TPropScrollbox& props, const AnsiString& caption, AnsiString& text, std::size_t maxBytes,
                   Integer width);
// A file name chosen for a field of maxBytes bytes: a longer one would name
// another file once cut, so it is refused with a word (in a box under
// caption) and false is returned; the caller keeps the previous name.
bool FileNameFits(const AnsiString& name, std::size_t maxBytes, const AnsiString& caption);
