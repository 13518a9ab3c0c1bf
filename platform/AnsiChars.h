// What a character of the program's texts is. An AnsiString holds
// Windows-1252 bytes, and a character that code page cannot hold is kept as
// the byte 0x81, which the code page leaves undefined, followed by its UTF-8
// bytes (AnsiUtf8.h): the Czech e with caron, U+011B, is 81 C4 9B. No byte of
// a kept letter lies below 0x80, so a reader of bytes (a number reader, a
// device's byte set) never takes part of one for a digit or a sign.
// QStringToAnsi writes them and AnsiToQString reads them back (AnsiText.h), so
// what a user types is shown, sent on pins, stored and reopened as typed;
// stored records carry these bytes as they are and keep their layout, texts
// stored in the earlier form are read through AnsiFromStoredText, and file
// names reach the system through QtFileName and LocalFileName (Paths.h).
// Bytes from outside (devices, peers, files read as bytes) become a text
// through AnsiFromDeviceBytes, which keeps a byte 0x81 as a character of its
// own, and leave for a single-byte receiver through AnsiToDeviceBytes, so a
// byte stays that byte through every text operation and no mark leaves.
//
// A character is what the user sees: one code-page byte or one kept letter.
// Every text operation that counts, indexes, cuts, searches or compares
// characters, every limit and every writer of a file, page or mail for others
// goes through these, so no letter is ever measured as several, cut in two or
// handed out in its stored form.
#pragma once

#include "platform/SysTypes.h"

#include <cstddef>
#include <string>
#include <string_view>

// The bytes of the character that begins at text[at]: 1, or 3 to 5 for a kept
// letter; 0 at or past the end.
std::size_t AnsiCharBytes(std::string_view text, std::size_t at);
// The number of characters.
std::size_t AnsiCharCount(std::string_view text);
// The byte where character index (0-based) begins; text.size() past the end.
std::size_t AnsiCharOffset(std::string_view text, std::size_t index);

// The first characters of text: at most count characters in at most bytes
// bytes (a fixed-size field); a letter is never cut in two, nor an accent
// cut off its letter or a joined emoji split (AnsiGraphemes.h): the cut then
// comes before it.
AnsiString AnsiLeftStr(std::string_view text, std::size_t count,
                       std::size_t bytes = std::string_view::npos);
// count characters from character index (0-based); fewer when the text ends
// first, none when index lies past the end.
AnsiString AnsiMidStr(std::string_view text, std::size_t index, std::size_t count);

// The code of the character at text[at]: the code-page byte, or the Unicode
// number of a kept letter.
char32_t AnsiCharCode(std::string_view text, std::size_t at);
// Order by character codes, position by position; a text that begins the
// other is the smaller: < 0, 0 or > 0.
int AnsiCompareCodes(std::string_view a, std::string_view b);

// Where sought first stands in text as whole characters, searching from the
// character that begins at byte from: the bytes [Start, End) of the match.
// With ignoreCase each pair of characters is compared in upper case
// (AnsiUpperCase), so a match may take other bytes than sought. An empty
// sought is never found.
struct TAnsiMatch {
    std::size_t Start = std::string_view::npos;
    std::size_t End = std::string_view::npos;
    bool Found() const { return Start != std::string_view::npos; }
};
TAnsiMatch AnsiFindText(std::string_view text, std::string_view sought, std::size_t from = 0,
                        bool ignoreCase = false);

// A field of a fixed-size record: blockSize bytes, a length byte and the
// stored form of a text of at most blockSize - 1 characters (a longer text is
// cut to that many first). A text whose stored form fits is held byte for
// byte as the record has always held it. One that does not fit (its letters
// beyond Windows-1252 take three to five bytes each) keeps in the block what fits, cut
// between letters, with LongTextMark after it, and PutShortBlock returns
// true: the whole text then follows the record's block as a string of its
// own, where GetShortBlock, finding the mark, tells the reader to take it.
// A block too small for the mark only cuts.
inline constexpr char LongTextMarkBytes[] = {'\0', '\x81', 'T', 'X', 'T'};
inline constexpr std::string_view LongTextMark(LongTextMarkBytes, sizeof LongTextMarkBytes);
bool PutShortBlock(Byte* block, std::size_t blockSize, std::string_view text);
// The block's text; follows is set when the whole text follows the block.
AnsiString GetShortBlock(const Byte* block, std::size_t blockSize, bool& follows);

// "a".."z" to "A".."Z" (or back); every other character stays as it is.
AnsiString AnsiAsciiUpperCase(std::string_view text);
AnsiString AnsiAsciiLowerCase(std::string_view text);

// Texts for other programs and for people (a saved list, a table's export):
// UTF-8 behind the byte-order mark, by which this program, text editors and
// spreadsheets tell that encoding, whatever letters the text holds (a byte
// that came from outside is the character it stands for in Windows-1252).
inline constexpr char Utf8ByteOrderMarkBytes[] = {'\xEF', '\xBB', '\xBF'};
inline constexpr std::string_view Utf8ByteOrderMark(Utf8ByteOrderMarkBytes, sizeof Utf8ByteOrderMarkBytes);
// Whether the text holds a letter the code page lacks (U+0081, a byte,
// is none).
bool AnsiHasKeptLetters(std::string_view text);
// The whole content of such a file.
std::string AnsiFileText(std::string_view text);
// Whether a file's bytes are UTF-8: behind the mark, or without it when they
// are UTF-8 as a whole and hold a character beyond ASCII (a piece of a longer
// file may end inside a character where cutEnd).
bool IsUtf8FileText(std::string_view bytes, bool cutEnd = false);
// The text of a file read back: UTF-8 where IsUtf8FileText, else bytes
// (AnsiFromDeviceBytes), as the earlier versions wrote them without a mark.
AnsiString AnsiFromFileText(std::string_view bytes);
// A piece of a UTF-8 file (its mark, where the piece begins with it, left out).
AnsiString AnsiFromUtf8(std::string_view utf8);
