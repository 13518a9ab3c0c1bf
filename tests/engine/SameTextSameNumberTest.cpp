// The same text typed into a sheet's number row, into a dialog's number
// field or carried by a text pin is the same number, or the sheet and the
// dialog refuse it alike; texts found from outside where the places differ.
#include "engine/Publics.h"
#include "platform/AnsiText.h"
#include "platform/NumberText.h"
#include "platform/Utf8Literal.h"

#include <QString>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

AnsiString Typed(const char* utf8)
{
    return QStringToAnsi(QString::fromUtf8(utf8));
}

// A pin notation ("$" hexadecimal, "%" binary, TRUE) with more after it is
// no number a sheet may take: "$1G" is not 1, "%102" not 2.
TEST(SameTextSameNumber, ASheetTakesAPinNotationOnlyWhole)
{
    const char* const texts[] = {"$1G", "$ 1F", "$1 F", "%1a", "%102", "TRUEx", "xTRUE", "true5",
                                 "FALSE5", "$100000000", "%111111111111111111111111111111111"};
    for (const char* text : texts)
        EXPECT_EQ(ReadValueText(text), std::nullopt) << text;
    // Whole, they are what a pin reads; blanks between binary digits are
    // skipped there, groups as a user writes them.
    EXPECT_EQ(ReadValueText("$1F"), 31);
    EXPECT_EQ(ReadValueText("%1010 0101"), 0xA5);
    EXPECT_EQ(ReadValueText(" true "), 5);
    EXPECT_EQ(ReadValueText("FALSE"), 0);
}

// The direction isolates and embeddings that right-to-left texts put around
// a number (copied from a web page or a document) are no part of it, as the
// direction marks are not.
TEST(SameTextSameNumber, DirectionIsolatesAroundANumberAreLeftOut)
{
    const struct {
        const char* Text;
        Extended Number;
    } rows[] = {
        {"\u2066-5\u2069"_utf8, -5},
        {"\u2067\u0665\u2069"_utf8, 5},
        {"\u2068\u0661\u066C\u0662\u0663\u0664\u2069"_utf8, 1234},
        {"\u202B\u0665\u202C"_utf8, 5},
        {"\u202A-5\u202C"_utf8, -5},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ReadTypedNumber(Typed(row.Text)), row.Number) << row.Text;
        EXPECT_EQ(ReadValueText(Typed(row.Text)), row.Number) << row.Text;
    }
}

// Texts found from outside: grouped numbers with a sign, a fraction or an
// exponent, group signs mixed in one number, and values at the edge of a
// double. A number reads as a double holds it: a text that a double rounds
// to its largest or smallest value is that value; one it rounds to an
// infinity or to 0 is refused.
TEST(SameTextSameNumber, GroupsAndTheEdgesOfADouble)
{
    const struct {
        const char* Text;
        std::optional<double> Number;   // as a double holds it; none: refused
    } rows[] = {
        {"1 234,5", 1234.5},
        {"1 234.5", 1234.5},
        {"12 345", 12345},
        {"-1 234", -1234},
        {"+1 234", 1234},
        {"\u2212" "1\u00A0" "234,5"_utf8, -1234.5},
        {"1 234e3", 1234000},
        {"1 234.567 8", std::nullopt},       // a group in the fraction
        {"1 234,5 67", std::nullopt},
        {"1234 567", std::nullopt},          // a first group of four
        {"12 3456", std::nullopt},           // a last group of four
        {"1  234", std::nullopt},            // two blanks
        {"1e1 000", std::nullopt},           // a group in the exponent
        {"1e0\u066C" "001"_utf8, std::nullopt},
        {"1e-0\u066C" "001"_utf8, std::nullopt},
        {"2E+0\u066C" "003"_utf8, std::nullopt},
        {"1 234'567", std::nullopt},         // a blank and an apostrophe in one number
        {"1'234 567", std::nullopt},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"-1.7976931348623157e308", -std::numeric_limits<double>::max()},
        {"1.7976931348623158e308", std::numeric_limits<double>::max()},   // a double rounds it down
        {"1.8e308", std::nullopt},
        {"-1.8e308", std::nullopt},
        {"4.9e-324", std::numeric_limits<double>::denorm_min()},   // as "%.2g" writes the smallest
        {"5e-324", std::numeric_limits<double>::denorm_min()},
        {"-4.9e-324", -std::numeric_limits<double>::denorm_min()},
        {"3e-324", std::numeric_limits<double>::denorm_min()},
        {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
        {"2e-324", std::nullopt},           // a double holds 0 for it
        {"0e400", 0},
        {"0e-400", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        const auto typed = ReadTypedNumber(Typed(row.Text));
        const auto sheet = ReadValueText(Typed(row.Text));
        if (!row.Number) {
            EXPECT_EQ(typed, std::nullopt);
            EXPECT_EQ(sheet, std::nullopt);
            continue;
        }
        EXPECT_EQ(typed ? std::optional<double>(static_cast<double>(*typed)) : std::nullopt, row.Number);
        EXPECT_EQ(sheet ? std::optional<double>(static_cast<double>(*sheet)) : std::nullopt, row.Number);
    }
}

// The largest double as the program shows it (15 digits in the sheets and the
// correction table's grid, which round up past it) reads back as the largest double, in either sign and with the locale's
// decimal comma; a text beyond it that is no such rounding stays refused.
TEST(SameTextSameNumber, TheLargestDoubleAsTheProgramShowsItReadsBack)
{
    const double largest = std::numeric_limits<double>::max();
    // The precisions at which its rounding goes up past it, and its own 17.
    for (const int digits : {10, 11, 15, 16, 17})
        for (const double value : {largest, -largest}) {
            for (const AnsiString& shown : {FormatGeneral(value, digits, 1), LocaliseDecimalSeparator(FormatGeneral(value, digits, 0))}) {
                SCOPED_TRACE(shown);
                const auto typed = ReadTypedNumber(shown);
                const auto sheet = ReadValueText(shown);
                ASSERT_TRUE(typed.has_value());
                ASSERT_TRUE(sheet.has_value());
                EXPECT_EQ(static_cast<double>(*typed), value);
                EXPECT_EQ(static_cast<double>(*sheet), value);
            }
        }
    EXPECT_EQ(FormatGeneral(largest, 15, 1), "1.79769313486232E308");
    const char* const beyond[] = {
        "1.8e308",                 // the largest to 2 digits, fewer than any field shows
        "1.7977e308",              // to 5 digits
        "2e308",
        "1.79769313486233E308",    // 15 digits, one above the shown text
        "1.797693134862317e308",   // 16 digits, one above
        "1.797693134862320E308",   // 16 digits, no rounding of the largest
        "1.79769313486232E309",
        "1e400",
    };
    for (const char* text : beyond) {
        EXPECT_EQ(ReadTypedNumber(text), std::nullopt) << text;
        EXPECT_EQ(ReadValueText(text), std::nullopt) << text;
    }
    // Written out, its zeros are digits it shows: no rounding of the largest.
    const AnsiString written = "179769313486232" + AnsiString(294, '0');
    EXPECT_EQ(ReadTypedNumber(written), std::nullopt);
}

} // namespace
