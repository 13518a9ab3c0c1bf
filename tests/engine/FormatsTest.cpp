/*
 * Checks how numbers are turned into text by kind, digit counts and sign rules, and how a TFormat
 * carries those settings. FormatValue is tested first on its own through a table; the TFormat
 * tests then add the plus sign, prefix and suffix on top of the same padded text. Kind names,
 * binary text in both directions, assignment and the byte layout of a stored record follow.
 * Expected texts with decimals pass through Localised, because those tests run on a locale
 * fixture. The kind name tests share the global LanguageIndex, so each sets it before comparing.
 */
#include "engine/Formats.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "InLocale.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using O = TFormatOption;

// Only tests whose results depend on the locale use this fixture; the others are plain TESTs and
// run once.
class FormatsInLocale : public InLocale {};

struct TValueCase {
    TFormatOptions Options;
    // The meaning depends on the kind: places before the point for Fixed, significant digits for
    // Float and Expo, a field width for Hexadecimal and Binary. Unformatted ignores it, as 1e20
    // with Digits 3 still gives "1E20".
    Integer Digits;
    // Matters for Fixed only. The Float rows pass 0 and still get decimals, 3.14159 with Digits 3
    // giving " 3.14".
    Integer Decimals;
    double Value;
    const char* Expected;
};

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Widths are part of the contract. Fixed with decimals fills 1 + Digits + 1 + Decimals characters,
// so 3 and 2 give seven, and an overflow keeps the sign place and fills the other six with ">".
// Float fills Digits + 2, which is why 123.456 ends in a blank where its point would be.
// Hexadecimal and Binary have no sign place, so negative values become a plain overflow run. For
// Float with Digits 15, 1e12 is written but 2e12 overflows, although both have 13 integer digits.
const TValueCase ValueCases[] = {
    // Fixed: sign place, zero fill, overflow runs
    {{O::Fixed}, 3, 2, 3.5, " 003.50"},
    {{O::Fixed}, 3, 2, -3.5, "-003.50"},
    {{O::Fixed}, 3, 2, 0, " 000.00"},
    {{O::Fixed}, 3, 2, -0.0, " 000.00"},
    // the sign is the rounded value's: what rounds to zero is written as -0 is
    {{O::Fixed}, 3, 3, -0.0004, " 000.000"},
    {{O::Fixed, O::NoZero}, 3, 3, -0.0004, "   0.000"},
    {{O::Fixed}, 0, 3, -0.0004, "0.000"},
    {{O::Fixed}, 0, 3, -0.0, "0.000"},
    {{O::Fixed}, 3, 0, -0.4, " 000"},
    {{O::Fixed}, 3, 2, -0.006, "-000.01"},
    {{O::Fixed}, 3, 2, 1234.5, " >>>>>>"},
    {{O::Fixed}, 3, 2, -1234.5, "->>>>>>"},
    {{O::Fixed}, 3, 2, 999.999, " >>>>>>"},    // rounds to 1000.00
    {{O::Fixed}, 3, 2, 123.45, " 123.45"},
    {{O::Fixed}, 3, 2, -123.45, "-123.45"},    // the minus takes the sign place
    {{O::Fixed}, 3, 2, NaN, " >>>>>>"},
    {{O::Fixed}, 3, 2, -Inf, "->>>>>>"},
    {{O::Fixed, O::NoZero}, 3, 2, -3.5, "  -3.50"},
    {{O::Fixed, O::NoZero}, 3, 2, 12, "  12.00"},
    {{O::Fixed, O::NoZero}, 3, 2, 0, "   0.00"},
    {{O::Fixed, O::NoZero}, 3, 2, -1234.5, "->>>>>>"},
    // no decimals: no point, width Digits + 1; exact ties round to even
    {{O::Fixed}, 3, 0, 2.5, " 002"},
    {{O::Fixed}, 3, 0, 3.5, " 004"},
    {{O::Fixed}, 3, 0, -7, "-007"},
    {{O::Fixed}, 3, 0, 1000, " >>>"},
    {{O::Fixed}, 1, 2, 0.125, " 0.12"},
    {{O::Fixed}, 1, 2, 0.375, " 0.38"},
    {{O::Fixed}, 1, 2, 2.675, " 2.67"},        // the double lies below 2.675
    // Float: Digits digits in all, decimals cut after rounding
    {{O::Float}, 3, 0, 3.14159, " 3.14"},
    {{O::Float}, 3, 0, 12.3456, " 12.3"},
    {{O::Float}, 3, 0, 123.456, " 123 "},
    {{O::Float}, 3, 0, 1234.5, " >>>>"},
    {{O::Float}, 3, 0, -0.5, "-0.50"},
    {{O::Float}, 3, 0, -12.3456, "-12.3"},
    {{O::Float}, 3, 0, 999.9, " 999 "},
    {{O::Float}, 3, 0, 999.9996, " >>>>"},
    {{O::Float}, 3, 0, 0, " 0.00"},
    {{O::Float}, 3, 0, -0.0004, " 0.00"},
    {{O::Float}, 3, 0, Inf, " >>>>"},
    {{O::Float}, 15, 0, 2e12, " >>>>>>>>>>>>>>>>"},
    {{O::Float}, 15, 0, -2e12, "->>>>>>>>>>>>>>>>"},
    {{O::Float}, 15, 0, 1e12, " 1000000000000.00"},
    // Expo: blank for values >= 0, signed exponent of two digits at least
    {{O::Expo}, 3, 0, 1234, " 1.23E+03"},
    {{O::Expo}, 3, 0, -4.5e-7, "-4.50E-07"},
    {{O::Expo}, 3, 0, 0, " 0.00E+00"},
    {{O::Expo}, 2, 0, 1e100, " 1.0E+100"},
    {{O::Expo}, 1, 0, 5, " 5E+00"},
    {{O::Expo}, 3, 0, 1.235, " 1.24E+00"},    // the double lies above 1.235
    // Hexadecimal: truncated, at least Digits digits, 32 bits at most
    {{O::Hexadecimal}, 4, 0, 255, "00FF"},
    {{O::Hexadecimal}, 4, 0, 65535.9, "FFFF"},
    {{O::Hexadecimal}, 4, 0, 65536, ">>>>"},
    {{O::Hexadecimal}, 4, 0, -1, ">>>>"},
    {{O::Hexadecimal}, 8, 0, 4294967295.0, "FFFFFFFF"},
    {{O::Hexadecimal}, 8, 0, 4294967296.0, ">>>>>>>>"},
    {{O::Hexadecimal, O::NoZero}, 2, 0, 10, "0A"},
    {{O::Hexadecimal}, 2, 0, NaN, ">>"},
    // Binary: exactly Digits digits
    {{O::Binary}, 4, 0, 5, "0101"},
    {{O::Binary}, 4, 0, 15.9, "1111"},
    {{O::Binary}, 4, 0, 16, ">>>>"},
    {{O::Binary}, 4, 0, -0.5, ">>>>"},
    {{O::Binary}, 40, 0, 549755813889.0, "1000000000000000000000000000000000000001"},   // 2^39 + 1
    // Unformatted: general format, 15 digits, exponent without padding
    {{O::Unformatted}, 3, 2, 1e20, "1E20"},
    {{O::Unformatted}, 3, 2, 1e-5, "1E-5"},
    {{O::Unformatted}, 3, 2, 0.1, "0.1"},
    {{O::Unformatted}, 3, 2, -2.5, "-2.5"},
    {{O::Unformatted}, 3, 2, 1.0 / 3, "0.333333333333333"},
    {{O::Unformatted}, 3, 2, 123456789012345678.0, "1.23456789012346E17"},
    {{O::Unformatted}, 3, 2, 999999999999999.0, "999999999999999"},
    // the first of Unformatted, Expo, Fixed, Float, Hexadecimal, Binary decides
    {{O::Fixed, O::Float}, 3, 2, 3.5, " 003.50"},
    {{O::Hexadecimal, O::Binary}, 4, 0, 5, "0005"},
    {{O::Unformatted, O::Fixed}, 3, 2, 3.5, "3.5"},
    {{O::Expo, O::Fixed}, 2, 2, 3.5, " 3.5E+00"},
    // no kind
    {{}, 3, 2, 3.5, ""},
    {{O::NoZero}, 3, 2, 3.5, ""},
};

TEST_P(FormatsInLocale, FormatValueWritesEveryKind)
{
    // EXPECT_EQ does not stop the loop, so one run reports all failing rows; the message carries
    // the inputs because the rows have no names.
    for (const TValueCase& c : ValueCases)
        EXPECT_EQ(FormatValue(c.Options, c.Digits, c.Decimals, c.Value), Localised(c.Expected))
            << "options " << int(c.Options.ToByte()) << ", " << c.Digits << ", " << c.Decimals
            << ", value " << c.Value;
}

TEST(FormatValue, WildDigitCountsStayBounded)
{
    // Counts come from files: negative ones act as 0, huge ones are capped.
    EXPECT_EQ(FormatValue({O::Hexadecimal}, -5, 0, 0), "");
    EXPECT_EQ(FormatValue({O::Binary}, -5, 0, 0), "");
    // Uncapped, the two counts would ask for about four billion characters, and their sum does not
    // fit a 32-bit Integer. The limit of 1000 is a loose bound, not the exact cap: 1e300 alone has
    // 301 integer digits.
    EXPECT_LE(FormatValue({O::Fixed}, 2000000000, 2000000000, 1e300).size(), 1000u);
    EXPECT_LE(FormatValue({O::Expo}, 2000000000, 0, -1e300).size(), 1000u);
    // An exponent form needs at least one mantissa digit, so a count of 0 acts as 1 and both sides
    // give " 5E+00".
    EXPECT_EQ(FormatValue({O::Expo}, 0, 0, 5), FormatValue({O::Expo}, 1, 0, 5));
}

// Has no Decimals, since the loop that uses it sets 2 for all rows.
struct TNumberCase {
    TFormatOptions Options;
    Integer Digits;
    double Value;
    const char* Expected;
};

// The plus replaces the last blank before the first digit, so the width stays the same: "   3.50"
// becomes "  +3.50" and " 003.50" becomes "+003.50". Zero counts as positive here. Hexadecimal and
// Unformatted texts have no sign place and get no plus.
TEST_P(FormatsInLocale, FormatNumberPutsPlusSignAndAffixes)
{
    const TNumberCase cases[] = {
        {{O::Fixed, O::NoZero}, 3, 3.5, "U=  +3.50 V"},
        {{O::Fixed}, 3, 3.5, "U=+003.50 V"},
        {{O::Fixed}, 3, -3.5, "U=-003.50 V"},
        {{O::Fixed, O::NoZero}, 3, -3.5, "U=  -3.50 V"},
        {{O::Fixed, O::NoZero}, 3, 123.45, "U=+123.45 V"},
        {{O::Fixed, O::NoZero}, 3, 0, "U=  +0.00 V"},
        {{O::Float}, 3, 3.14159, "U=+3.14 V"},
        {{O::Expo}, 3, 1234, "U=+1.23E+03 V"},
        {{O::Expo}, 3, -1234, "U=-1.23E+03 V"},
        {{O::Hexadecimal}, 4, 255, "U=00FF V"},
        {{O::Unformatted}, 3, 5, "U=5 V"},
    };
    for (const TNumberCase& c : cases) {
        TFormat format;
        format.Options = c.Options;
        format.Digits = c.Digits;
        format.Decimals = 2;
        format.PlusSign = true;
        format.Prefix = "U=";
        format.Suffix = " V";
        EXPECT_EQ(format.FormatNumber(c.Value), Localised(c.Expected))
            << "options " << int(c.Options.ToByte()) << ", value " << c.Value;
    }
}

TEST(TFormat, FormatNumberWithoutPlusSignKeepsTheBlank)
{
    // Relies on the defaults Float, 3, 2 and empty affixes. Comparing with FormatValue instead of
    // a literal keeps the test independent of the current decimal separator.
    TFormat format;
    EXPECT_EQ(format.FormatNumber(3.5), FormatValue({O::Float}, 3, 2, 3.5));
}

// FormatText receives text that is already formatted, so the kind in Options alone decides whether
// a leading blank may turn into a plus. A minus is left alone, and empty text gains no sign but
// still gets its prefix and suffix.
TEST(TFormat, FormatTextPutsPlusOnlyForNumericKinds)
{
    struct {
        TFormatOptions Options;
        bool PlusSign;
        const char* Text;
        const char* Expected;
    } const cases[] = {
        {{O::Fixed}, true, " 12", "<+12>"},
        {{O::Float}, true, " 12", "<+12>"},
        {{O::Expo}, true, " 12", "<+12>"},
        {{O::Fixed}, true, "-12", "<-12>"},
        {{O::Fixed}, true, "", "<>"},
        {{O::Fixed}, false, " 12", "< 12>"},
        {{O::Unformatted}, true, " 12", "< 12>"},
        {{O::Hexadecimal}, true, " 12", "< 12>"},
    };
    for (const auto& c : cases) {
        TFormat format;
        format.Options = c.Options;
        format.PlusSign = c.PlusSign;
        format.Prefix = "<";
        format.Suffix = ">";
        EXPECT_EQ(format.FormatText(c.Text), c.Expected) << c.Text;
    }
}

TEST(FormatKindName, NamesTheLastKindOfItsOrder)
{
    // Global state shared with other tests; index 0 selects the German names expected below.
    LanguageIndex = 0;
    // The order that picks the name differs from the one FormatValue uses to pick the kind. With
    // Hexadecimal and Binary both set, the value 5 is written as "0005" in hexadecimal, while the
    // name is the binary one. Changing either order breaks one of the two tables.
    const struct {
        TFormatOptions Options;
        const char* Expected;
    } cases[] = {
        {{O::Fixed}, "Fest"},
        {{O::Fixed, O::NoZero}, "Fest"},
        {{O::Float}, "Fliesskomma"},
        {{O::Expo}, "Exponentiell"},
        {{O::Binary}, "Binär"_ansi},
        {{O::Hexadecimal}, "Hexadezimal"},
        {{O::Unformatted}, "Unformatiert/$String"},
        {{}, ""},
        {{O::NoZero}, ""},
        // several kinds: the last of Float, Fixed, Hexadecimal, Binary, Expo, Unformatted
        {{O::Float, O::Fixed}, "Fest"},
        {{O::Fixed, O::Hexadecimal}, "Hexadezimal"},
        {{O::Hexadecimal, O::Binary}, "Binär"_ansi},
        {{O::Binary, O::Expo}, "Exponentiell"},
        {{O::Expo, O::Unformatted, O::Float}, "Unformatiert/$String"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatKindName(c.Options), c.Expected) << int(c.Options.ToByte());
}

TEST(FormatKindName, FollowsTheLanguage)
{
    LanguageIndex = 1;
    EXPECT_EQ(FormatKindName({O::Unformatted}), "Unformatted/$String");
    EXPECT_EQ(FormatKindName({O::Fixed}), "Fixed");
    // Puts German back for tests that run later. The checks above are EXPECT and not ASSERT, so
    // this line is reached even when they fail.
    LanguageIndex = 0;
}

// Each 0 or 1 shifts the result left by one bit and adds itself. Blanks are skipped, but another
// character ends the reading with the value so far: "%10x1" gives 2, where skipping the x would
// give 5.
TEST(BinaryText, ParseReadsDigitsAfterTheFirstCharacter)
{
    const struct {
        const char* Text;
        Integer Expected;
    } cases[] = {
        {"%0101", 5},
        {"% 1 0  1", 5},
        {"%10x1", 2},
        {"%", 0},
        {"", 0},
        {"x101", 5},                                   // the first character is not looked at
        {"%11111111111111111111111111111111", -1},     // all 32 bits
        {"%100000000000000000000000000000001", 1},     // the 33rd digit shifts the first out
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseBinaryText(c.Text), c.Expected) << c.Text;
}

// The second argument is the number of low bits to write. Higher bits are dropped without any
// overflow mark, so 5 (101) in two digits is "%01", and a count of zero or less leaves just the
// percent sign.
TEST(BinaryText, FormatWritesMostSignificantFirst)
{
    EXPECT_EQ(FormatBinary(5, 4), "%0101");
    EXPECT_EQ(FormatBinary(5, 2), "%01");
    EXPECT_EQ(FormatBinary(-1, 8), "%11111111");
    EXPECT_EQ(FormatBinary(5, 0), "%");
    EXPECT_EQ(FormatBinary(5, -3), "%");
    // above bit 31 the sign repeats
    EXPECT_EQ(FormatBinary(-2, 34), "%" + AnsiString(33, '1') + "0");
    EXPECT_EQ(FormatBinary(5, 34), "%" + AnsiString(31, '0') + "101");
    // The round trip needs all 32 digits for a negative value. With eight, -1 would be written as
    // "%11111111" and read back as 255.
    EXPECT_EQ(ParseBinaryText(FormatBinary(-123456, 32)), -123456);
}

TEST(TFormat, DefaultsAndAssign)
{
    TFormat format;
    EXPECT_EQ(format.Options, TFormatOptions{O::Float});
    EXPECT_EQ(format.Digits, 3);
    EXPECT_EQ(format.Decimals, 2);
    EXPECT_FALSE(format.PlusSign);
    EXPECT_EQ(format.Prefix, "");
    EXPECT_EQ(format.Suffix, "");

    // Every field differs from its default, so a field that Assign forgot would show up below.
    TFormat source;
    source.Options = {O::Fixed, O::NoZero};
    source.Digits = 5;
    source.Decimals = 1;
    source.PlusSign = true;
    source.Prefix = "p";
    source.Suffix = "s";
    format.Assign(source);
    EXPECT_EQ(format.Options, source.Options);
    EXPECT_EQ(format.Digits, 5);
    EXPECT_EQ(format.Decimals, 1);
    EXPECT_TRUE(format.PlusSign);
    EXPECT_EQ(format.Prefix, "p");
    EXPECT_EQ(format.Suffix, "s");
}

TEST(TFormat, StreamRecordAsTyped)
{
    TFormat format;
    // Two kinds at once show that the record keeps the options as they are and does not reduce
    // them to the kind that takes effect.
    format.Options = {O::Fixed, O::Hexadecimal};
    format.Digits = 4;
    // Too large for one byte, which forces the two-byte integer form next to the one-byte form
    // used for Digits.
    format.Decimals = 300;
    format.PlusSign = true;
    format.Prefix = "U=";
    format.Suffix = "";
    TMemoryStream stream;
    {
        // The inner block destroys the writer before the stream is inspected, so the comparison
        // sees its finished output.
        TWriter writer(stream);
        format.WriteData(writer);
    }
    // Each value starts with a type byte: 0x02 and 0x03 for integers of one and two bytes, 0x08
    // for false, 0x09 for true, 0x06 for a string followed by its length. Integers are stored low
    // byte first, so 300 = 0x012C appears as 2C 01. The fields have no names in the stream, so
    // their order is the format, and changing it makes stored records unreadable.
    const std::vector<Byte> expected = {
        0x02, 0x01,                 // record version 1 (vaInt8)
        0x02, 0x04,                 // Digits
        0x03, 0x2C, 0x01,           // Decimals 300 (vaInt16)
        0x09, 0x08, 0x08, 0x08,     // Fixed, NoZero, Float, Expo
        0x08, 0x09, 0x08,           // Binary, Hexadecimal, Unformatted
        0x09,                       // PlusSign
        0x06, 0x02, 'U', '=',       // Prefix
        0x06, 0x00,                 // Suffix
    };
    EXPECT_EQ(stream.Bytes(), expected);

    // Reading overwrites every field; the version is not checked.
    std::vector<Byte> bytes = expected;
    // Overwrites the version number itself, not its type byte at index 0, so the record still
    // parses.
    bytes[1] = 7;
    TMemoryStream input(bytes);
    TFormat read;
    // The stored suffix is empty; starting from "old" proves that reading an empty string replaces
    // the earlier value.
    read.Suffix = "old";
    {
        TReader reader(input);
        read.ReadData(reader);
    }
    EXPECT_EQ(read.Options, format.Options);
    EXPECT_EQ(read.Digits, 4);
    EXPECT_EQ(read.Decimals, 300);
    EXPECT_TRUE(read.PlusSign);
    EXPECT_EQ(read.Prefix, "U=");
    EXPECT_EQ(read.Suffix, "");
}

TEST(TFormat, ShortRecordRaisesReadError)
{
    TFormat format;
    TMemoryStream full;
    {
        TWriter writer(full);
        format.WriteData(writer);
    }
    std::vector<Byte> bytes = full.Bytes();
    // A default record ends with the empty suffix, a type byte and a length of 0. Dropping the
    // last byte removes that length, so the read fails only at the final field.
    bytes.pop_back();
    TMemoryStream input(bytes);
    TReader reader(input);
    EXPECT_THROW(format.ReadData(reader), EReadError);
}

// A TEST_P suite has no runs until it is instantiated; the fixture must be declared before this
// point.
ZK_IN_GERMAN_AND_ENGLISH(FormatsInLocale);

} // namespace
