// What the user sees as one character of an 8-bit text (AnsiChars.h): a
// letter with the combining marks after it, emoji joined into one, a flag
// of two regional indicators, a Hangul syllable of jamo (Unicode's grapheme
// clusters, as QTextBoundaryFinder finds them). The text components count,
// cut, insert and delete by these, so no accent moves onto another letter
// and no flag or joined emoji is cut in two. A text of code-page characters
// alone is one character a byte, as before; CR LF stays two characters.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TAnsiGraphemes {
public:
    explicit TAnsiGraphemes(std::string_view text);

    // The number of characters.
    std::size_t Count() const { return starts_ ? starts_->size() : size_ - 2 * marks_.size(); }
    // The byte where character index (0-based) begins; the text's size past
    // the end.
    std::size_t Offset(std::size_t index) const;
    // The bytes of count characters from character index (fewer where the
    // text ends first).
    std::string_view Mid(std::string_view text, std::size_t index, std::size_t count) const;
    // Whether a character begins at the byte (or the text ends there).
    bool BeginsAt(std::size_t byte) const;
    // The number of characters before the byte.
    std::size_t IndexAt(std::size_t byte) const;

private:
    std::size_t size_;
    // Shared with the texts last measured (see the constructor); null: one
    // character a byte but for the byte 0x81 from outside (marks_).
    std::shared_ptr<const std::vector<std::size_t>> starts_;
    // Where each byte 0x81 from outside begins (three stored bytes, one
    // character, joined to nothing: it is a control) in a text without a
    // kept letter; it needs no measure, only its place.
    std::vector<std::size_t> marks_;
    // The number of marks_ that begin before the byte.
    std::size_t MarksBefore(std::size_t byte) const;
};

// What a display of single-byte cells shows: one cell for each character as
// the user sees it, the code-page byte of its composed form (an e typed with
// a combining acute is the one cell é) or, where the code page has none,
// the replacement; a byte from outside as that byte (AnsiToDeviceBytes).
std::string AnsiDisplayCells(std::string_view text, char replacement);

// Order by what the user sees, character by character: a letter typed with
// a combining accent is the same as the letter composed (Unicode's canonical
// composition), then by character codes as AnsiCompareCodes: < 0, 0 or > 0.
int AnsiCompareSeen(std::string_view a, std::string_view b);
