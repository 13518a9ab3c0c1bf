#include "platform/AnsiText.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiUtf8.h"
#include "platform/Utf8Literal.h"
#include "platform/Utf8Literal.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

namespace {

AnsiString AllBytes()
{
    AnsiString s;
    for (int b = 0; b < 256; ++b)
        s.push_back(char(b));
    return s;
}

// A kept letter as stored: the mark, then the letter's UTF-8 bytes.
AnsiString Kept(const char* utf8)
{
    return "\x81" + AnsiString(utf8);
}

// Bytes no text literal can say: pieces and misshapen forms of UTF-8.
AnsiString Bytes(std::initializer_list<unsigned char> bytes)
{
    return AnsiString(bytes.begin(), bytes.end());
}

}   // namespace

TEST(AnsiText, EveryByteSurvivesTheRoundTrip)
{
    const AnsiString bytes = AnsiFromDeviceBytes(AllBytes());
    const QString text = AnsiToQString(bytes);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(QStringToAnsi(text), bytes);
    EXPECT_EQ(AnsiToDeviceBytes(QStringToAnsi(text)), AllBytes());
}

TEST(AnsiText, DecodesTheCodePage)
{
    struct Case { Byte byte; char16_t unicode; };
    const Case cases[] = {
        {0x41, u'A'},    {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A},
        {0x8A, 0x0160},  {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
        {0x96, 0x2013},  {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0xA0, 0x00A0},  {0xE4, 0x00E4}, {0xFF, 0x00FF}, {0x00, 0x0000},
    };
    for (const Case& c : cases) {
        const QString text = AnsiToQString(AnsiString(1, char(c.byte)));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text.at(0).unicode(), c.unicode) << "byte " << int(c.byte);
    }
}

TEST(AnsiText, CharactersOutsideTheCodePageAreKeptAsLetters)
{
    // U+0100, a CJK character, U+0080 (a C1 control Windows-1252 does not
    // have) and a character beyond 16 bits: the mark and the UTF-8 bytes.
    const QString text = QString::fromUtf8("a\xC4\x80" "b\xE4\xB8\xAD" "c\xC2\x80" "d\xF0\x9F\x98\x80" "e"_utf8);
    EXPECT_EQ(QStringToAnsi(text), "a" + Kept("\xC4\x80"_utf8) + "b" + Kept("\xE4\xB8\xAD"_utf8) + "c" +
                                       Kept("\xC2\x80"_utf8) + "d" + Kept("\xF0\x9F\x98\x80"_utf8) + "e");
    EXPECT_EQ(AnsiToQString(QStringToAnsi(text)), text);
    // A UTF-16 half without its partner is kept too.
    const QString half = QString(QChar(0xD83D)) + u'x';
    EXPECT_EQ(QStringToAnsi(half), Bytes({0x81, 0xED, 0xA0, 0xBD, 'x'}));
    EXPECT_EQ(AnsiToQString(QStringToAnsi(half)), half);
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("\xE2\x82\xAC \xC3\xA4"_utf8)), "\x80 \xE4");
}

// Bytes from outside that look like a kept letter (the mark before a code
// page letter, before a sequence cut short, overlong, broken or whole) are a
// character each, and come back from Qt and to a device as they went.
TEST(AnsiText, BytesLikeAKeptLetterSurviveTheRoundTrip)
{
    const AnsiString cases[] = {
        "\x81" "0041",
        Kept("é"_utf8),                         // a letter of the code page
        Bytes({0x81, 0xC4}),                    // cut short
        "a\x81",
        Bytes({0x81, 0xC0, 0x80}),              // overlong
        Bytes({0x81, 0xE0, 0x80, 0x80}),
        Bytes({0x81, 0xC4, 0x41}),              // broken
        Bytes({0x81, 0xF4, 0x90, 0x80, 0x80}),  // beyond U+10FFFF
        "\x81" + Kept("ě"_utf8),                // whole
    };
    for (const AnsiString& bytes : cases) {
        const AnsiString text = AnsiFromDeviceBytes(bytes);
        EXPECT_EQ(AnsiToQString(text).size(), qsizetype(bytes.size())) << bytes;
        EXPECT_EQ(QStringToAnsi(AnsiToQString(text)), text) << bytes;
        EXPECT_EQ(AnsiToDeviceBytes(text), bytes) << bytes;
    }
}

// Qt's Unicode case rules are the independent reference: a byte changes case
// exactly when its partner is a Windows-1252 character too.
TEST(AnsiText, CaseMappingAgreesWithUnicodeWithinTheCodePage)
{
    for (int b = 0; b < 256; ++b) {
        const AnsiString one(1, char(b));
        const QChar c = AnsiToQString(one).at(0);
        for (bool upper : {true, false}) {
            const QString mapped(upper ? c.toUpper() : c.toLower());
            const AnsiString back = QStringToAnsi(mapped);
            const AnsiString expected = back.size() == 1 ? back : one;
            EXPECT_EQ(upper ? AnsiUpperCase(one) : AnsiLowerCase(one), expected)
                << (upper ? "upper " : "lower ") << b;
        }
    }
    EXPECT_EQ(AnsiUpperCase("gr\xFC\xDF \x9A\x9C\x9E\xFF \xB5"), "GR\xDC\xDF \x8A\x8C\x8E\x9F \xB5");
    EXPECT_EQ(AnsiLowerCase("\xC4\xD7\xDE"), "\xE4\xD7\xFE");
}

TEST(AnsiText, ComparesWithoutRegardToCase)
{
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        {"Sprache", "SPRACHE", 0},
        {"\xC4nderung", "\xE4NDERUNG", 0},   // Ä / ä
        {"\x8A", "\x9A", 0},                 // Š / š
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"B", "a", 1},
        {"", "", 0},
        {"\xDF", "SS", 1},                   // ß has no single-letter upper case
    };
    for (const Case& c : cases) {
        const int r = AnsiCompareText(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(AnsiSameText(c.a, c.b), c.sign == 0) << c.a << " / " << c.b;
    }
}

TEST(AnsiText, ReadsHexDigits)
{
    const std::pair<char, int> cases[] = {
        {'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
        {'G', -1}, {'g', -1}, {'/', -1}, {':', -1}, {'@', -1}, {' ', -1}, {'\xC4', -1},
    };
    for (const auto& [c, value] : cases)
        EXPECT_EQ(AnsiHexDigit(c), value) << int(Byte(c));
}

// Names keep every letter through an AnsiString, in upper and lower case as
// Qt writes them; a name of the code page's letters is its plain bytes.
TEST(AnsiText, NamesKeepLettersOutsideTheCodePage)
{
    const struct {
        const char* Language;
        const char* Name;
        const char* Upper;
    } cases[] = {
        {"Czech", "M\u011B\u0159en\u00ED teploty.prj", "M\u011A\u0158EN\u00CD TEPLOTY.PRJ"},
        {"Polish", "\u0141\u00F3d\u017A pomiar \u015Bci\u0105g.prj", "\u0141\u00D3D\u0179 POMIAR \u015ACI\u0104G.PRJ"},
        {"Greek", "\u03A9mega \u03B8\u03B5\u03C1\u03BC\u03CC.prj", "\u03A9MEGA \u0398\u0395\u03A1\u039C\u038C.PRJ"},
        {"Russian", "\u0418\u0437\u043C\u0435\u0440\u0435\u043D\u0438\u0435.prj", "\u0418\u0417\u041C\u0415\u0420\u0415\u041D\u0418\u0415.PRJ"},
        {"beyond 16 bits", "Kurve \U0001F600.prj", "KURVE \U0001F600.PRJ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        const QString name = QString::fromUtf8(c.Name);
        const AnsiString stored = QStringToAnsi(name);
        EXPECT_EQ(stored.find('?'), AnsiString::npos);
        EXPECT_EQ(AnsiToQString(stored), name);
        EXPECT_EQ(AnsiToQString(AnsiUpperCase(stored)), QString::fromUtf8(c.Upper));
        EXPECT_EQ(AnsiToQString(AnsiLowerCase(AnsiUpperCase(stored))), QString::fromUtf8(c.Upper).toLower());
        EXPECT_TRUE(AnsiSameText(AnsiUpperCase(stored), QStringToAnsi(QString::fromUtf8(c.Upper))));
    }
    // Windows-1252 names are their bytes.
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("J\u00FCrgen \u20AC.prj")), "J\xFCrgen \x80.prj");
}

// Limits count what the user sees: a kept letter, and a character beyond the
// 16-bit plane, is one character and is never cut in two; nor is an accent
// cut off its letter or a joined emoji split.
TEST(AnsiText, LeftStrCountsShownCharacters)
{
    const struct {
        const char* Text;
        std::size_t Count;
        std::size_t Bytes;
        const char* Shown;
    } cases[] = {
        {"M\u011B\u0159en\u00ED", 3, AnsiString::npos, "M\u011B\u0159"},
        {"M\u011B\u0159en\u00ED", 50, 6, "M\u011B"},          // 1 + 3 bytes; the next letter needs 3 more
        {"M\u011B\u0159en\u00ED", 50, 7, "M\u011B\u0159"},
        {"\u03A9\u03BC\u03AD\u03B3\u03B1", 255, AnsiString::npos, "\u03A9\u03BC\u03AD\u03B3\u03B1"},
        {"a\U0001F600b", 2, AnsiString::npos, "a\U0001F600"},
        {"a\U0001F600b", 2, 5, "a"},
        // An accent stays with its letter, a joined emoji whole: the cut comes before.
        {"Cafe\u0301s", 4, AnsiString::npos, "Caf"},
        {"Cafe\u0301s", 5, AnsiString::npos, "Cafe\u0301"},
        {"a\U0001F468\u200D\U0001F469b", 3, AnsiString::npos, "a"},
        {"a\U0001F468\u200D\U0001F469b", 4, AnsiString::npos, "a\U0001F468\u200D\U0001F469"},
        {"J\u00FCrgen", 3, 3, "J\u00FCr"},
        {"", 5, 5, ""},
    };
    for (const auto& c : cases) {
        const AnsiString cut = AnsiLeftStr(QStringToAnsi(QString::fromUtf8(c.Text)), c.Count, c.Bytes);
        EXPECT_EQ(AnsiToQString(cut), QString::fromUtf8(c.Shown)) << c.Text << " " << c.Count << " " << c.Bytes;
        EXPECT_LE(cut.size(), c.Bytes);
    }
}

// The UTF-8 form of a stored text: code-page bytes as their characters, kept
// letters as themselves, a UTF-16 half alone as the replacement character,
// and a mark that keeps no letter as its own character (U+0081).
TEST(AnsiText, StoredTextsBecomeUtf8)
{
    const struct {
        AnsiString Stored;
        const char* Utf8;
    } cases[] = {
        {"plain", "plain"},
        {"\x80 \x9E \xE4 \xFF", "\xE2\x82\xAC \xC5\xBE \xC3\xA4 \xC3\xBF"_utf8},
        {"M" + Kept("ě"_utf8) + Kept("ř"_utf8), "Měř"_utf8},
        {Kept("😀"_utf8) + "!", "😀!"_utf8},
        {Bytes({0x81, 0xED, 0xA0, 0xBD, 'x'}), "\xEF\xBF\xBDx"_utf8},   // a UTF-16 half alone
        {"\x81" "0041 " + Bytes({0x81, 0xC4}), "\xC2\x81" "0041 \xC2\x81\xC3\x84"_utf8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnsiToUtf8(c.Stored), c.Utf8) << c.Stored;
}

// Texts stored before in the earlier form: the mark and four upper-case
// hexadecimal digits of a UTF-16 unit the code page lacks.
TEST(AnsiText, TheEarlierFormReadsAsItsLetters)
{
    const struct {
        AnsiString Old;
        const char* Utf8;
    } cases[] = {
        {"M\x81" "011B\x81" "0159en\xED", "Měření"_utf8},
        {"\x81" "D83D\x81" "DE00!", "😀!"_utf8},
        {"\x81" "0416 230", "Ж 230"_utf8},
        {"\x81" "D83Dx", "\xEF\xBF\xBDx"_utf8},              // a half alone stays a half
        {"\x81" "0041 \x81" "011b \x81" "01", "\xC2\x81" "0041 \xC2\x81" "011b \xC2\x81" "01"_utf8},   // no letter
        {"plain \xE4", "plain ä"_utf8},
    };
    for (const auto& c : cases) {
        const AnsiString now = AnsiFromStoredText(c.Old);
        EXPECT_EQ(AnsiToUtf8(now), c.Utf8) << c.Old;
        EXPECT_EQ(AnsiFromStoredText(now), now) << c.Old;   // today's form stays as it is
    }
}

// Without regard to case, a byte compares by its lower case and a kept letter
// as the one character it is: never by pieces of its bytes, which the code
// page would fold (Њ U+040A and К U+041A differ only in a byte 8A / 9A, the
// code page's Š and š).
TEST(AnsiText, CaselessComparisonTakesAKeptLetterWhole)
{
    const auto a = [](const char* utf8) { return QStringToAnsi(QString::fromUtf8(utf8)); };
    EXPECT_FALSE(AnsiSameText(a("Њива"_utf8), a("Кива"_utf8)));
    EXPECT_NE(AnsiCompareText(a("Њ"_utf8), a("К"_utf8)), 0);
    EXPECT_TRUE(AnsiSameText(a("ÄЖx"_utf8), a("äЖX"_utf8)));
    EXPECT_LT(AnsiCompareText(a("Ж"_utf8), a("Жa"_utf8)), 0);
    EXPECT_LT(AnsiCompareText("\x81", a("Ж"_utf8)), 0);   // right after the mark's own byte
    EXPECT_LT(AnsiCompareText(a("Ж"_utf8), "\x82"), 0);
}
