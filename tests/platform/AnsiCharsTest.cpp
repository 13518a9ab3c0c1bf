// A character of the program's texts is what the user sees: searching,
// comparing and the file form of a text never take a letter's stored bytes
// for characters of their own.
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/Utf8Literal.h"
#include "support/ByteSweep.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

AnsiString A(const char* utf8)
{
    return QStringToAnsi(QString::fromUtf8(utf8));
}

// The found characters as the user sees them, "-" when nothing is found.
std::string Found(const AnsiString& text, const TAnsiMatch& m)
{
    if (!m.Found())
        return "-";
    return AnsiToQString(std::string_view(text).substr(m.Start, m.End - m.Start)).toStdString();
}

TEST(AnsiChars, SearchMatchesWholeCharactersOnly)
{
    const struct {
        const char* Text;
        AnsiString Sought;   // stored form, so pieces of letters can be asked for
        bool IgnoreCase;
        const char* Found;
    } cases[] = {
        {"xΩy"_utf8, "03A9", false, "-"},          // the digits of Ω
        {"xΩy"_utf8, "\x81", false, "-"},          // its mark
        {"xΩy"_utf8, A("Ω"_utf8), false, "Ω"_utf8},
        {"ΩA9"_utf8, "A9", false, "A9"},           // after the letter, not inside it
        {"a😀b"_utf8, A("😀"_utf8).substr(0, 3), false, "-"},   // a piece of the letter
        {"xΩy"_utf8, A("Ω"_utf8).substr(1), false, "-"},         // its bytes after the mark
        {"a😀b"_utf8, A("😀b"_utf8), false, "😀b"_utf8},
        {"ωΩ"_utf8, A("Ω"_utf8), true, "ω"_utf8},
        {"ıI"_utf8, "I", true, "ı"_utf8},               // a letter whose upper case has fewer bytes
        {"xΩy"_utf8, "a9", true, "-"},
        {"abc", "", false, "-"},
    };
    for (const auto& c : cases) {
        const AnsiString text = A(c.Text);
        EXPECT_EQ(Found(text, AnsiFindText(text, c.Sought, 0, c.IgnoreCase)), c.Found) << c.Text << " " << c.Sought;
    }
}

TEST(AnsiChars, CountsCutsAndCodes)
{
    const AnsiString text = A("Ж€a😀"_utf8);
    EXPECT_EQ(AnsiCharCount(text), 4u);
    EXPECT_EQ(AnsiCharOffset(text, 1), 3u);
    EXPECT_EQ(AnsiCharOffset(text, 9), text.size());
    EXPECT_EQ(AnsiToQString(AnsiMidStr(text, 2, 5)), QString::fromUtf8("a😀"_utf8));
    EXPECT_EQ(AnsiMidStr(text, 4, 1), "");
    EXPECT_EQ(AnsiCharCode(text, 0), U'Ж');
    EXPECT_EQ(AnsiCharCode(text, 3), 0x80u);   // the code page's own code of €
    EXPECT_EQ(AnsiCharCode(text, 5), U'😀');
    // By codes: Ж (1046) after ÿ (255), a prefix before its longer text.
    EXPECT_GT(AnsiCompareCodes(A("Ж"_utf8), "\xFF"), 0);
    EXPECT_LT(AnsiCompareCodes(A("Ж"_utf8), A("Жa"_utf8)), 0);
    EXPECT_EQ(AnsiCompareCodes(text, text), 0);
}

TEST(AnsiChars, FilesForOthersCarryTheLetters)
{
    // UTF-8 behind the mark, whatever the letters; read back as written.
    const AnsiString latin = "Gr\xFC\xDF" "e \x80 1;2\r\n";
    const AnsiString markAndE = "\x81" + AnsiString("\u00E9"_utf8);   // é is the code page's own
    const struct {
        AnsiString Text;
        std::string File;
    } cases[] = {
        {latin, "\uFEFFGr\u00FC\u00DFe \u20AC 1;2\r\n"_utf8},
        {A("\u00C4;\u0416\r\n"_utf8), "\uFEFF\u00C4;\u0416\r\n"_utf8},
        // Bytes that only look like a kept letter are the characters they are.
        {AnsiFromDeviceBytes("\x81" "03a9"), "\uFEFF\u0081" "03a9"_utf8},
        {AnsiFromDeviceBytes(markAndE), "\uFEFF\u0081\u00C3\u00A9"_utf8},
        {"", "\uFEFF"_utf8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiFileText(c.Text), c.File);
        EXPECT_EQ(AnsiFromFileText(AnsiFileText(c.Text)), c.Text);
    }
    // A file the earlier versions wrote, Windows-1252 without a mark.
    EXPECT_EQ(AnsiFromFileText(AnsiToDeviceBytes(latin)), latin);
}

// Whether bytes are UTF-8 holding a character beyond ASCII, told of the
// bytes at once and of the same bytes in pieces however they are cut (a
// file read in chunks): a character split between pieces is whole.
TEST(AnsiChars, Utf8IsToldAlikeWholeAndInPieces)
{
    const std::string ascii13(13, 'A');
    const struct {
        std::string Bytes;
        bool Utf8, Utf8CutEnd;
    } cases[] = {
        {"", false, false},
        {"ab", false, false},
        {HexBytes("C3 A9"), true, true},
        {HexBytes("61 E4 B8 AD 62"), true, true},
        {HexBytes("F0 9F 98 80"), true, true},
        {ascii13 + HexBytes("E2 82 AC") + ascii13, true, true},
        {HexBytes("C3 A9 E9"), false, true},          // a lead byte at the end
        {HexBytes("C3 A9 E9 41"), false, false},      // one followed by ASCII
        {HexBytes("E4 B8"), false, true},
        {ascii13 + HexBytes("F0 9F 98"), false, true},
        {HexBytes("C0 AF"), false, false},            // not the shortest form
        {HexBytes("ED A0 80"), false, false},         // a UTF-16 half
        {HexBytes("F4 90 80 80"), false, false},      // beyond Unicode
        {HexBytes("80 41"), false, false},
        {HexBytes("C3 A9 80"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Bytes));
        EXPECT_EQ(IsUtf8BeyondAscii(c.Bytes), c.Utf8);
        EXPECT_EQ(IsUtf8BeyondAscii(c.Bytes, true), c.Utf8CutEnd);
        const std::string_view bytes(c.Bytes);
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            TUtf8Scan scan;
            scan.Feed(bytes.substr(0, cut));
            scan.Feed(bytes.substr(cut));
            EXPECT_EQ(scan.IsUtf8BeyondAscii(false), c.Utf8) << cut;
            EXPECT_EQ(scan.IsUtf8BeyondAscii(true), c.Utf8CutEnd) << cut;
        }
        TUtf8Scan single;
        for (const char b : bytes)
            single.Feed(std::string_view(&b, 1));
        EXPECT_EQ(single.IsUtf8BeyondAscii(false), c.Utf8);
        EXPECT_EQ(single.IsUtf8BeyondAscii(true), c.Utf8CutEnd);
    }
}

}   // namespace
