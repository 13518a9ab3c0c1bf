#include "engine/ByteDefinition.h"

#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"
#include "support/ByteSweep.h"
#include "support/TestNames.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<Byte> Parse(std::string_view text)
{
    TByteDefinitionBuffer buffer;
    buffer.fill(0xEE);
    const Integer count = ParseByteDefinition(text, buffer);
    EXPECT_EQ(buffer[count], 0) << "terminating 0 after the bytes";
    return {buffer.begin(), buffer.begin() + count};
}

struct TDefinitionCase {
    const char* Name;
    const char* Text;
    std::vector<Byte> Bytes;
};

class ByteDefinitionCases : public ::testing::TestWithParam<TDefinitionCase> {};

TEST_P(ByteDefinitionCases, GiveTheirBytes)
{
    EXPECT_EQ(Parse(GetParam().Text), GetParam().Bytes) << "definition: " << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(
    ByteDefinition, ByteDefinitionCases,
    ::testing::Values(
        TDefinitionCase{"QuotedTextAndHexBytes", "\"Hello\" $0D $0A", {0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x0D, 0x0A}},
        TDefinitionCase{"Decimal", "127", {0x7F}},
        TDefinitionCase{"DecimalAbove255GivesZero", "300", {0x00}},
        TDefinitionCase{"MinusIsNoDigit", "-5", {0x05}},
        TDefinitionCase{"LettersBetweenDigits", "a1b2", {0x0C}},
        TDefinitionCase{"LetterOnly", "x", {0x00}},
        TDefinitionCase{"HexTakesTwoDigits", "$1234", {0x12}},
        TDefinitionCase{"HexOneDigit", "$F", {0x0F}},
        TDefinitionCase{"HexNoDigit", "$G", {0x00}},
        TDefinitionCase{"HexSignAlone", "$", {0x00}},
        TDefinitionCase{"HexWithPrefix", "$0x0D", {0x00}},
        TDefinitionCase{"QuotedBlank", "\"a b\"", {0x61, 0x20, 0x62}},
        TDefinitionCase{"UnclosedQuote", "1 \"a b", {0x01, 0x61, 0x20, 0x62}},   // unclosed: rest of the text
        TDefinitionCase{"DoubledQuoteGivesNothing", "\"a \"\" b\"", {0x61, 0x20, 0x20, 0x62}},   // "" gives nothing
        TDefinitionCase{"DecimalThenQuote", "12\"AB\"", {0x0C}},   // one decimal token
        TDefinitionCase{"QuoteThenDecimal", "\"AB\"12", {0x41, 0x42, 0x0C}},
        TDefinitionCase{"HexSignInsideToken", "$0D$0A", {0x0D}},   // "$" inside a token
        TDefinitionCase{"Empty", "", {}},
        TDefinitionCase{"BlanksOnly", "   ", {}},
        TDefinitionCase{"BlanksAround", "  1   2  ", {0x01, 0x02}},
        TDefinitionCase{"ZeroTwice", "0 $00", {0x00, 0x00}},
        TDefinitionCase{"LeadingZeros", "00000000000000000000255", {0xFF}},
        TDefinitionCase{"DecimalOverflow", "99999999999999999999", {0x00}},
        TDefinitionCase{"Cp1252Characters", "\"\xE4\xFF\"", {0xE4, 0xFF}}),   // keep their codes
    TRowName());

// A definition as the user types it in the dialogs: a text constant goes out
// as a receiver of single bytes reads it ('?' for a letter beyond
// Windows-1252, the character U+0081 as the byte 0x81), and a number in
// another script's digits is the number it spells.
TEST(ByteDefinition, TypedLettersAndDigitsOfOtherScriptsGiveTheBytesTheySpell)
{
    const struct {
        const char* Typed;   // UTF-8
        std::vector<Byte> Bytes;
    } rows[] = {
        {"\"Měř\""_utf8, {0x4D, 0x3F, 0x3F}},
        {"\"\xC2\x81\""_utf8, {0x81}},                       // U+0081 typed
        {"\"a\xC2\x81" "b\" $81"_utf8, {0x61, 0x81, 0x62, 0x81}},
        {"\"€ä\""_utf8, {0x80, 0xE4}},
        {"\"😀\" 13"_utf8, {0x3F, 0x0D}},
        {"١٢٧"_utf8, {0x7F}},                               // Arabic-Indic 127
        {"۲۵۵ ۰"_utf8, {0xFF, 0x00}},                        // Persian 255 and 0
        {"१०"_utf8, {0x0A}},                                // Devanagari 10
        {"１３ １０"_utf8, {0x0D, 0x0A}},                     // full width
        {"$١٢"_utf8, {0x12}},
        {"$٠D $٠A"_utf8, {0x0D, 0x0A}},
        {"٣٠٠"_utf8, {0x00}},                               // above 255, as "300"
        {"١٬٢ ١,٢"_utf8, {0x0C, 0x0C}},                     // a group sign between digits, as "1,2"
    };
    for (const auto& row : rows)
        EXPECT_EQ(Parse(QStringToAnsi(QString::fromUtf8(row.Typed))), row.Bytes) << row.Typed;
    // Every script in quotes: what a receiver of single bytes gets for it.
    for (const TSweepText& t : SweepTexts) {
        const std::vector<Byte> expected(t.Bytes.begin(), t.Bytes.end());
        EXPECT_EQ(Parse(QStringToAnsi(QString::fromUtf8(("\"" + std::string(t.Utf8) + "\"").c_str()))), expected)
            << t.Script;
    }
}

TEST(ByteDefinition, NeverWritesPastTheBuffer)
{
    std::array<Byte, 6> guarded;   // 4 usable bytes, the 0, and a guard byte
    guarded.fill(0xEE);
    EXPECT_EQ(ParseByteDefinition("\"abcdefgh\" 1 2", guarded.data(), 5), 4);
    EXPECT_EQ(std::vector<Byte>(guarded.begin(), guarded.end()),
              (std::vector<Byte>{'a', 'b', 'c', 'd', 0, 0xEE}));

    guarded.fill(0xEE);
    EXPECT_EQ(ParseByteDefinition("1 2 3 4 5 6", guarded.data(), 1), 0);
    EXPECT_EQ(guarded[0], 0);
    EXPECT_EQ(guarded[1], 0xEE);

    guarded.fill(0xEE);
    EXPECT_EQ(ParseByteDefinition("1 2", guarded.data(), 0), 0);
    EXPECT_EQ(guarded[0], 0xEE);

    // A hand-edited definition longer than the usual buffer stops at 255 bytes.
    const std::string huge(1000, 'x');
    TByteDefinitionBuffer buffer;
    EXPECT_EQ(ParseByteDefinition("\"" + huge + "\"", buffer), 255);
    EXPECT_EQ(buffer[255], 0);
}

TEST(ByteDefinition, HexPreviewWritesABlankAndTwoUpperCaseDigitsPerByte)
{
    const Byte bytes[] = {0x48, 0x0D, 0xAF, 0x00};
    EXPECT_EQ(HexPreview(bytes, 4), " 48 0D AF 00");
    EXPECT_EQ(HexPreview(bytes, 0), "");
    EXPECT_EQ(HighNibble(0xAF), 0x0A);
    EXPECT_EQ(LowNibble(0xAF), 0x0F);
}

}   // namespace// A byte typed with the digits of another script (a Persian or Arabic
// keyboard, full-width digits of an input method) is the byte the digits show,
// as a number typed anywhere else is; the preview showed 00 for it.
TEST(ByteDefinitionDigits, DigitsOfOtherScriptsAreTheDigitsTheyShow)
{
    const struct {
        const char* Typed;
        std::vector<Byte> Bytes;
    } rows[] = {
        {"\u06F1\u06F3 \u06F1\u06F0"_utf8, {13, 10}},        // Persian
        {"\u0661\u0662\u0667"_utf8, {127}},                 // Arabic-Indic
        {"\uFF11\uFF13"_utf8, {13}},                         // full-width
        {"$\u0660D $\u0660A"_utf8, {0x0D, 0x0A}},            // hexadecimal
    };
    for (const auto& row : rows)
        EXPECT_EQ(Parse(QStringToAnsi(QString::fromUtf8(row.Typed))), row.Bytes) << row.Typed;
}


