// What the user sees as one character of an 8-bit text (AnsiChars.h): a
// letter with the combining marks after it, emoji joined into one, a flag
// of two regional indicators, a Hangul syllable of jamo (Unicode's grapheme
// clusters, as QTextBoundaryFinder finds them). The text components count,
// cut, insert and delete by these, so no accent moves onto another letter
// and no flag or joined emoji is cut in two. A text of code-page characters
// alone is one character a byte, as before; CR LF stays two characters.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

class TAnsiGraphemes {
public:
    explicit TAnsiGraphemes(std::string_view text);

    // The number of characters.
    std::size_t Count() const { return starts_.empty() ? size_ : starts_.size(); }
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
    std::vector<std::size_t> starts_;   // empty: one character a byte
};
