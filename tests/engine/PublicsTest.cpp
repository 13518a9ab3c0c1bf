#include "engine/Publics.h"

#include "InLocale.h"
#include "support/SystemLocale.h"
#include "support/TypedNumbers.h"
#include "engine/ClockTexts.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/HtmlHelp.h"
#include "platform/Paths.h"
#include "platform/Utf8Literal.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace {

const Extended Inf = std::numeric_limits<Extended>::infinity();

struct TParseCase {
    AnsiString Text;
    Extended Parsed;     // ParseValueText
    Extended Value;      // StrToValue
};

const TParseCase ParseCases[] = {
    {"", 0, 0},
    {"abc", 0, 0},
    {"3,5", 3.5L, 3.5L},
    {"1 000", 1000, 1000},
    {"-2.5e3", -2500, -2500},
    {"x-5", -5, -5},
    {"U=-12,5V", -12.5L, -12.5L},
    {".5", 0.5L, 0.5L},
    {"-.5", -0.5L, -0.5L},
    {"a-.5V", -0.5L, -0.5L},
    {"--5", -5, -5},
    {"5-", 5, 5},
    {"1e-3", 0.001L, 0.001L},
    {"0.1", 0.1L, 0.1L},      // read into the 80-bit value, not through double
    {"3.14159265358979323846", 3.14159265358979323846L, 3.14159265358979323846L},
    // malformed runs: the longest well-formed beginning counts
    {"1.2.3", 1.2L, 1.2L},
    {"1-2", 1, 1},
    {"1E", 1, 1},
    {"2e+x", 2, 2},
    // beyond the 80-bit range
    {"1e99999", Inf, Inf},
    {"-1e99999", -Inf, -Inf},
    {"1e-99999", 0, 0},
    // logic words
    {"true", 5, 5},
    {"Untrue", 5, 5},
    {"false", 0, 0},
    {"FALSE TRUE", 5, 5},
    {"3 false", 0, 0},
    // hexadecimal: a whole 32-bit two's-complement number or nothing
    {"$1A", 26, 26},
    {"$ff", 255, 255},
    {"$FFFFFFFF", -1, -1},
    {"$000000001", 1, 1},
    {"$1A ", 1, 1},                  // not hexadecimal: the decimal search finds the "1"
    {"$100000000", 1e8L, 1e8L},      // above 32 bits
    {"$-1", -1, -1},
    {"$", 0, 0},
    {"$true", 5, 5},
    // binary: unsigned 32 bits
    {"%1010", 10, 10},
    {"%10x1", 2, 2},
    {"%11111111111111111111111111111111", 4294967295.0L, 4294967295.0L},
    {"%1true", 1, 5},
    {"% 101", 5, 5},                 // blanks before the digits are skipped
    // no binary digit after the "%": the binary reading ends at once
    {"%5", 0, 0},
    {"%-2.5", 0, 0},
    {"%", 0, 0},
    {"%true", 0, 5},
    {"%12", 1, 1},
};

TEST(ParseValueText, ReadsTheTable)
{
    for (const TParseCase& c : ParseCases) {
        EXPECT_EQ(ParseValueText(c.Text), c.Parsed) << '"' << c.Text << '"';
        EXPECT_EQ(StrToValue(c.Text), c.Value) << '"' << c.Text << '"';
    }
}

TEST(ParseValueText, KeepsDenormalResults)
{
    const Extended value = ParseValueText("1e-4940");
    EXPECT_GT(value, 0);
    EXPECT_LT(value, LDBL_MIN);
}

TEST(ParseValueText, SurvivesRandomBytes)
{
    // Mostly characters the rules react to, and now and then any byte.
    const std::string alphabet = "0123456789.,-+eE$% xTRUEFALStruefals";
    std::mt19937 random(20260);
    for (int round = 0; round < 5000; ++round) {
        AnsiString text(random() % 40, '\0');
        for (char& c : text)
            c = random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        EXPECT_FALSE(std::isnan(ParseValueText(text))) << text;
        EXPECT_FALSE(std::isnan(StrToValue(text))) << text;
    }
}

// Numbers in texts of other scripts, as typed or received: a leading word
// reads as it does in a Latin text, the digits of other scripts as their
// numbers, and a letter never gives digits of its own.
TEST(ParseValueText, TextsInOtherScriptsReadTheirNumbers)
{
    const struct {
        const char* Utf8;
        Extended Value;                     // StrToValue
        std::optional<Extended> Typed;      // ReadTypedNumber
    } cases[] = {
        {"Spannung 230 V", 230, std::nullopt},
        {"Napětí 230 V"_utf8, 230, std::nullopt},
        {"Напряжение 230"_utf8, 230, std::nullopt},
        {"Ωμέγα 5"_utf8, 5, std::nullopt},
        {"電圧 -3,5 V"_utf8, -3.5L, std::nullopt},
        {"שלום"_utf8, 0, std::nullopt},
        {"😀"_utf8, 0, std::nullopt},
        {"١٢٫٥"_utf8, 12.5L, 12.5L},               // Arabic-Indic digits and decimal separator
        {"۱۲"_utf8, 12, 12},                       // Persian digits
        {"\u200F\u2212\u0667"_utf8, -7, -7},      // a direction mark, the minus sign, 7
        {"ولتاژ ۲۳۰ ولت"_utf8, 230, std::nullopt},
        {"१२३"_utf8, 123, 123},                    // Devanagari
    };
    for (const auto& c : cases) {
        const AnsiString text = QStringToAnsi(QString::fromUtf8(c.Utf8));
        EXPECT_EQ(StrToValue(text), c.Value) << c.Utf8;
        EXPECT_EQ(ReadTypedNumber(text), c.Typed) << c.Utf8;
    }
}

// Group signs, full-width digits, point and minus of other scripts: both
// readers give the number the text shows, or none (the tolerant one 0) where
// a group sign could mean two numbers.
TEST(ParseValueText, SignsOfOtherScriptsReadAsWhatTheyShow)
{
    for (const auto& c : TypedNumbers) {
        const AnsiString text = QStringToAnsi(QString::fromUtf8(c.Utf8));
        EXPECT_EQ(ReadTypedNumber(text), c.Number) << c.Utf8;
        EXPECT_EQ(ReadValueText(text), c.Number) << c.Utf8;
        EXPECT_EQ(StrToValue(text), c.PinReads()) << c.Utf8;
        // In a longer text, as a device or a file line brings it.
        EXPECT_EQ(ParseValueText("U = " + text + " V"), c.PinReads()) << c.Utf8;
    }
    // A group sign that touches no digit is no part of the number.
    EXPECT_EQ(StrToValue(QStringToAnsi(QString::fromUtf8("٬ ٥"_utf8))), 5);
}

// A number row of a sheet reads a typed text as the panel's number input and
// the editors do: the same number or none, never the first digits of a text
// that is no number. The sheet's own notations of the pins keep their values.
TEST(ParseValueText, ASheetReadsTypedTextsAsTheOneReaderDoes)
{
    const struct {
        const char* Utf8;
        std::optional<Extended> Number;
    } cases[] = {
        {"1'000", 1000},              // apostrophe groups (not 1)
        {"-2.5e3", -2500},
        {" 7 ", 7},
        {"5\u2013" "3"_utf8, std::nullopt},   // a dash in the middle (not 5)
        {"5-3", std::nullopt},
        {"5-", std::nullopt},          // a trailing minus
        {"--5", std::nullopt},         // two minus signs
        {"1e", std::nullopt},          // an exponent without digits (not 1)
        {"1e308", 1e308L},
        {"1.7e308", 1.7e308L},
        {"4.95e-324", 4.95e-324L},     // the least a double holds
        {"1e309", std::nullopt},       // beyond it: no field could take it
        {"-2e-324", std::nullopt},
        {"1 000 000", 1000000},
        {"1 000.5", 1000.5L},
        {"1 0", std::nullopt},         // groups of three or none (not 10)
        {" 1 ", 1},
        {"e3", std::nullopt},
        {"0x10", std::nullopt},        // C's hexadecimal (not 0)
        {"1.234,5", std::nullopt},     // two decimal separators (not 1.234)
        {"1,234.5", std::nullopt},
        {"2,5,5", std::nullopt},
        {"1\u2009" "234"_utf8, 1234},  // a thin space between groups, as the narrow no-break space (not 1)
        {"5%", std::nullopt},
        {"12abc", std::nullopt},
        {"x-5", std::nullopt},
        {"$1A", 26},                   // the pins' hexadecimal, binary and logic texts
        {"%1010", 10},
        {"true", 5},
        {"FALSE", 0},
    };
    for (const auto& c : cases) {
        const AnsiString text = QStringToAnsi(QString::fromUtf8(c.Utf8));
        EXPECT_EQ(ReadValueText(text), c.Number) << c.Utf8;
        EXPECT_EQ(EditedValue(-1, text), c.Number.value_or(-1)) << c.Utf8;
        if (text[0] != '$' && text[0] != '%' && std::isdigit(static_cast<unsigned char>(text.back()))) {
            EXPECT_EQ(ReadTypedNumber(text), c.Number) << c.Utf8;
        }
    }
}

class PublicsInLocale : public InLocale {};

TEST_P(PublicsInLocale, ParsingIgnoresTheLocale)
{
    EXPECT_EQ(ParseValueText("1.5"), 1.5L);
    EXPECT_EQ(ParseValueText("1,5"), 1.5L);
    EXPECT_EQ(ParseValueText("1e3"), 1000);
}

TEST_P(PublicsInLocale, ValueToStrWritesTheGeneralFormat)
{
    const struct {
        Extended Value;
        const char* Expected;
    } cases[] = {
        {0, "0"},
        {-0.0L, "0"},
        {5, "5"},
        {-2.5L, "-2.5"},
        {0.1L, "0.1"},
        {0.0001L, "0.0001"},
        {0.00001L, "1E-0005"},
        {0.0000999999999L, "0.0001"},       // fixed after rounding to 8 digits
        {12345678, "12345678"},
        {12345.678L, "12345.678"},
        {123456789, "1.2345679E0008"},
        {99999999.5L, "1E0008"},
        {123456785, "1.2345678E0008"},     // exact tie: to even
        {123456775, "1.2345678E0008"},
        {1e10L, "1E0010"},
        {1.0L / 3, "0.33333333"},
        {-1e-300L, "-1E-0300"},
        {1e4000L, "1E4000"},
        {std::numeric_limits<Extended>::quiet_NaN(), "NAN"},
        {Inf, "INF"},
        {-Inf, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueToStr(c.Value), Localised(c.Expected)) << static_cast<double>(c.Value);
}

TEST_P(PublicsInLocale, ValueToStrReadsBackThroughStrToValue)
{
    for (Extended value : {3.5L, -0.125L, 1e-7L, 123456789.0L, 0.1L})
        EXPECT_EQ(StrToValue(ValueToStr(value)), StrToValue(FormatGeneral(value, 8, 4)))
            << ValueToStr(value);
    // The largest numbers, whose eight digits round up past the largest long
    // double, are written a last digit lower and read back finite.
    const Extended max = std::numeric_limits<Extended>::max();
    const struct {
        Extended Value;
        const char* Expected;
    } largest[] = {
        {max, "1.1897314E4932"},
        {-max, "-1.1897314E4932"},
        {max * (1 - 4e-9L), "1.1897314E4932"},
        {1.1897314e4932L, "1.1897314E4932"},
        {std::numeric_limits<Extended>::lowest(), "-1.1897314E4932"},
    };
    for (const auto& c : largest) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(ValueToStr(c.Value), Localised(c.Expected));
        const Extended back = StrToValue(ValueToStr(c.Value));
        EXPECT_TRUE(std::isfinite(back));
        EXPECT_NEAR(double(back / c.Value), 1.0, 1e-7);
    }
}

TEST_P(PublicsInLocale, LocaliseDecimalSeparatorReplacesPointsAndCommas)
{
    EXPECT_EQ(LocaliseDecimalSeparator("1.5,2;x"), Localised("1.5.2;x"));
}

TEST(LocaliseDecimalSeparator, LeavesTextWhenSeparatorIsNoAnsiCharacter)
{
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const bool nonAscii = QLocale().decimalPoint().size() != 1 || QLocale().decimalPoint()[0].unicode() >= 0x80;
    const AnsiString text = LocaliseDecimalSeparator("1.5,2");
    QLocale::setDefault(QLocale::system());
    if (!nonAscii)
        GTEST_SKIP() << "this Qt gives an ASCII separator for ar_EG";
    EXPECT_EQ(text, "1.5,2");
}

const TDateTime Midnight = 0;
const TDateTime MarchFifth2009Noon = QDate(1899, 12, 30).daysTo(QDate(2009, 3, 5)) + 0.5;

class TimeTexts : public ::testing::Test {
protected:
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
    static void German() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    static void English() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

TEST_F(TimeTexts, ClockTimeInGermanLongFormat)
{
    German();
    const struct {
        bool TrimZeros;
        double Seconds;
        TDateTime Origin;
        const char* Expected;
    } cases[] = {
        {true, 3725.5, Midnight, "01:02:05,5"},
        {false, 3725.5, Midnight, "01:02:05,500"},
        {true, 3725.25, Midnight, "01:02:05,25"},
        {false, 3725, Midnight, "01:02:05,000"},
        {true, 3725, Midnight, "01:02:05"},
        // rounded milliseconds carry into the seconds and on into the next day
        {false, 59.9996, Midnight, "00:01:00,000"},
        {true, 59.9996, Midnight, "00:01:00"},
        {false, 86399.9996, Midnight, "00:00:00,000"},
        // the origin's time of day counts
        {true, 13 * 3600.0 + 1.5, MarchFifth2009Noon, "01:00:01,5"},
        {true, 18 * 3600.0, -1.25, "00:00:00"},      // 29.12.1899 06:00 + 18 h
        {true, -1, Midnight, ""},
        {true, std::nan(""), Midnight, ""},
        {true, 1e300, Midnight, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatClockTime(c.TrimZeros, c.Seconds, c.Origin), c.Expected) << c.Seconds;
}

TEST_F(TimeTexts, ClockTimeFollowsTheLocalesTimeFormat)
{
    English();
    EXPECT_EQ(FormatClockTime(true, 3725.5, Midnight), "1:02:05 AM,5");
    EXPECT_EQ(FormatClockTime(false, 13 * 3600.0, Midnight), "1:00:00 PM,000");
}

TEST_F(TimeTexts, DateOfTheSameInstant)
{
    German();
    EXPECT_EQ(FormatDateAndTime(3600, MarchFifth2009Noon), "05.03.2009");
    EXPECT_EQ(FormatDateAndTime(12 * 3600.0, MarchFifth2009Noon), "06.03.2009");
    EXPECT_EQ(FormatDateAndTime(86400.0 * 3 - 43200.0005, MarchFifth2009Noon), "08.03.2009");   // carried
    EXPECT_EQ(FormatDateAndTime(18 * 3600.0, -1.25), "30.12.1899");
    EXPECT_EQ(FormatDateAndTime(-1, MarchFifth2009Noon), "");
    English();
    EXPECT_EQ(FormatDateAndTime(0, MarchFifth2009Noon), "3/5/2009");
}

// Locales whose long time format puts the time zone in brackets or after a
// comma: the program leaves the zone out, and with it its brackets and its
// comma; a flexible day period ("B") shows as the locale's AM/PM.
TEST_F(TimeTexts, LongTimesShowNoMarkOfTheZoneLeftOut)
{
    const TDateTime when = MarchFifth2009Noon + (2 * 3600.0 + 7 * 60 + 9) / 86400.0;   // 14:07:09
    const struct {
        const char* Locale;
        const char* Time;   // UTF-8
    } cases[] = {
        {"es_ES", "14:07:09"},          {"hr_HR", "14:07:09"},         {"ca_ES", "14:07:09"},
        {"fa_IR", "14:07:09"},          {"mn_MN", "14:07:09"},         {"eu_ES", "14:07:09"},
        {"uz_UZ", "14:07:09"},          {"be_BY", "14:07:09"},         {"zh_CN", "14:07:09"},
        {"my_MM", "14:07:09"},          {"nds_DE", "Klock 14.07:09"},  {"bg_BG", "14:07:09 ч."_utf8},
        {"sq_AL", "2:07:09 E PASDITES"}, {"zh_TW", "下午2:07:09"_utf8}, {"zh_HK", "下午2:07:09"_utf8},
        {"en_US", "2:07:09 PM"},        {"de_DE", "14:07:09"},
        // Digits beyond the 16-bit plane (Chakma, Adlam) as 0-9.
        {"ccp_BD", "2:07:09 PM"},       {"ff_Adlm_GN", "14:07:09"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.Locale)));
        EXPECT_EQ(AnsiToQString(LongTimeText(when)).toStdString(), c.Time) << c.Locale;
        EXPECT_EQ(AnsiToQString(FormatClockTime(false, 2 * 3600.0 + 7 * 60 + 9.25, MarchFifth2009Noon)).toStdString(),
                  std::string(c.Time) + ",250")
            << c.Locale;
    }
}

// Every locale this system has (locale -a): the time text holds the hour,
// minute and second and no bracket, comma or blank the zone left behind.
TEST_F(TimeTexts, EveryInstalledLocaleWritesTheTimeWithoutZoneMarks)
{
    std::vector<std::string> locales;
    if (FILE* list = ::popen("locale -a", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, list)) {
            std::string name(line);
            name.erase(name.find_last_not_of("\r\n") + 1);
            if (!name.empty() && name != "C" && name != "POSIX" && name.rfind("C.", 0) != 0)
                locales.push_back(name);
        }
        ::pclose(list);
    }
    ASSERT_GT(locales.size(), 100u) << "locale -a lists few locales (Debian package locales-all)";
    const TDateTime when = MarchFifth2009Noon + (2 * 3600.0 + 7 * 60 + 9) / 86400.0;
    const QString zoneMarks = QStringLiteral("()[]\uFF08\uFF09\uFF3B\uFF3D");
    for (const std::string& name : locales) {
        QLocale::setDefault(QLocale(QString::fromStdString(name)));
        for (const QString& time : {AnsiToQString(LongTimeText(when)),
                                    AnsiToQString(FormatClockTime(true, 2 * 3600.0 + 7 * 60 + 9, MarchFifth2009Noon))}) {
            SCOPED_TRACE(name + ": \"" + time.toStdString() + "\"");
            ASSERT_FALSE(time.isEmpty());
            for (const QChar mark : zoneMarks)
                EXPECT_FALSE(time.contains(mark));
            for (const QChar end : {time.front(), time.back()})
                EXPECT_FALSE(end.isSpace() || end == u',' || end == u'\u060C');
            EXPECT_FALSE(time.contains(QLatin1String(" ,")) || time.contains(QLatin1String(",,")));
            const std::vector<int> numbers = NumbersShown(QStringToAnsi(time));
            EXPECT_TRUE(numbers == std::vector<int>({14, 7, 9}) || numbers == std::vector<int>({2, 7, 9}));
        }
    }
}

// The recorder's axis dates and dated file names show the whole year under
// every locale, as every other date of the program does.
class DatesInSystemLocale : public ::testing::Test, public InSystemLocale {};
ZK_IN_SYSTEM_LOCALES(DatesInSystemLocale);

TEST_P(DatesInSystemLocale, ShowTheWholeYear)
{
    const std::map<std::string, const char*> expected = {
        {"de_DE", "05.03.2009"}, {"fr_FR", "05/03/2009"}, {"fr_CH", "05.03.2009"},
        {"cs_CZ", "05.03.2009"}, {"en_US", "3/5/2009"},
    };
    EXPECT_EQ(FormatDateAndTime(3600, MarchFifth2009Noon), expected.at(GetParam().Name));
}

// Clock times and dates are pin texts and file columns a circuit or another
// program reads back: under locales with other digits they carry 0-9, in the
// fields of the locale's own formats.
class TimesInDigitLocale : public ::testing::Test, public InSystemLocale {
protected:
    // 13:05:07 in a 24-hour or 12-hour format.
    static bool IsFiveAfterOne(const std::vector<int>& numbers, std::vector<int> tail = {})
    {
        std::vector<int> time = {13, 5, 7}, twelve = {1, 5, 7};
        time.insert(time.end(), tail.begin(), tail.end());
        twelve.insert(twelve.end(), tail.begin(), tail.end());
        return numbers == time || numbers == twelve;
    }
    static bool IsMarchFifth2009(std::vector<int> numbers)
    {
        std::sort(numbers.begin(), numbers.end());
        return numbers == std::vector<int>{3, 5, 2009};
    }
};
ZK_IN_DIGIT_LOCALES(TimesInDigitLocale);

TEST_P(TimesInDigitLocale, CarryTheDigitsACircuitReads)
{
    const double seconds = 3600.0 + 5 * 60 + 7.25;   // after noon
    EXPECT_TRUE(IsFiveAfterOne(NumbersShown(FormatClockTime(false, seconds, MarchFifth2009Noon)), {250}))
        << FormatClockTime(false, seconds, MarchFifth2009Noon);
    EXPECT_TRUE(IsMarchFifth2009(NumbersShown(FormatDateAndTime(seconds, MarchFifth2009Noon))))
        << FormatDateAndTime(seconds, MarchFifth2009Noon);
    const TDateTime when = MarchFifth2009Noon + seconds / 86400.0;
    EXPECT_TRUE(IsFiveAfterOne(NumbersShown(LongTimeText(when)))) << LongTimeText(when);
    EXPECT_TRUE(IsMarchFifth2009(NumbersShown(ShortDateText(when)))) << ShortDateText(when);
}

// A typed number is read whole, whatever the locale, or not at all: no text
// becomes another number than its writer meant.
class TypedNumbers : public ::testing::Test, public InSystemLocale {};
ZK_IN_SYSTEM_LOCALES(TypedNumbers);

TEST_P(TypedNumbers, AreReadWholeOrNotAtAll)
{
    const struct {
        const char* Text;
        std::optional<Extended> Value;
    } cases[] = {
        {"2,5", 2.5L},
        {"2.5", 2.5L},
        {" -999.99 ", -999.99L},
        {"+.25", 0.25L},
        {"1 000", 1000},
        {"1\xA0" "000,5", 1000.5L},   // the no-break space of French and Czech texts
        {"1'000", 1000},
        {"-2e3", -2000},
        {"1.5E-5", 1.5e-5L},
        {"1.000,5", std::nullopt},   // two decimal separators: no one number
        {"1,000.5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"12abc", std::nullopt},
        {"1 000 x", std::nullopt},
        {"1 .5", std::nullopt},
        {" 1000", 1000},
        {"1E", std::nullopt},
        {"e5", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1e99999", std::nullopt},   // beyond any value
        {"1?000", std::nullopt},      // a separator no 8-bit text holds
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadTypedNumber(c.Text), c.Value) << c.Text;
}

// The program's own number texts: the locale's decimal separator where it
// shows a number, a point in what it writes for itself and devices, and any
// of them read back alike.
class NumberTexts : public ::testing::Test, public InSystemLocale {};
ZK_IN_SYSTEM_LOCALES(NumberTexts);

TEST_P(NumberTexts, ShowTheLocalesSeparatorAndReadEveryOne)
{
    EXPECT_EQ(ValueToStr(-999.99L), Localised("-999.99"));
    EXPECT_EQ(ValueToStr(1.5e-5L), Localised("1.5E-0005"));
    EXPECT_EQ(LocaliseDecimalSeparator("2.5"), Localised("2.5"));
    EXPECT_EQ(FormatGeneral(-999.99L, 15, 0), "-999.99");
    EXPECT_EQ(ScientificText(1.5L), " 1.50000000000000E+0000");
    for (const char* text : {"-999.99", "-999,99", "x-999,99 V"})
        EXPECT_EQ(ParseValueText(text), -999.99L) << text;
    EXPECT_EQ(StrToValue(ValueToStr(-999.99L)), -999.99L);
}

TEST_P(PublicsInLocale, DurationTexts)
{
    const struct {
        double Seconds;
        const char* Expected;   // always with "."
    } cases[] = {
        {0, "0"},
        {5, "5"},
        {65, "1:05"},
        {3725.25, "1h 02:05.250"},
        {90000, "1d 1h 00"},
        {3605, "1h 05"},
        {-65, "-1:05"},
        {0.5, "0.500"},
        {-0.5, "-0.500"},
        {5.9996, "6"},          // the rounded fraction carries into the seconds
        {59.9996, "1:00"},
        {86399.9996, "1d 00"},
        {std::nan(""), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDuration(c.Seconds), c.Expected) << c.Seconds;
}

TEST(ColorToHtml, WritesRedGreenBlue)
{
    const struct {
        TColor Color;
        const char* Expected;
    } cases[] = {
        {255, "#FF0000"},
        {0x00FF00, "#00FF00"},
        {0xFF0000, "#0000FF"},
        {0x123456, "#563412"},
        {0x7F123456, "#563412"},
        {0, "#000000"},
        {-1, "#ECE9D8"},
        {std::numeric_limits<TColor>::min(), "#ECE9D8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorToHtml(c.Color), c.Expected) << c.Color;
}

TEST(SanitizeFileName, ReplacesTheNineReservedCharacters)
{
    EXPECT_EQ(SanitizeFileName("a\"b*c/d:e<f>g?h\\i|j"), "a_b_c_d_e_f_g_h_i_j");
    const AnsiString others("\x01\t\xE4\x7F.txt\0x", 10);
    EXPECT_EQ(SanitizeFileName(others), others);
}

// A program folder with Data/ and help/ and a project folder, both in a
// temporary folder; the globals are put back afterwards.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        root = temp.path().toStdString();
        QDir(temp.path()).mkpath("prog/Data");
        QDir(temp.path()).mkpath("prog/help");
        QDir(temp.path()).mkpath("proj");
        QDir(temp.path()).mkpath("other");
        SetProgramFolder(root + "/prog/");
        ProjectFolder = root + "/proj";
    }
    void TearDown() override
    {
        SetProgramFolder("");
        ProjectFolder.clear();
        SetHelpOpener({});
    }
    void Touch(const AnsiString& relative)
    {
        QFile file(QString::fromStdString(root + "/" + relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir temp;
    AnsiString root;
};

TEST_F(FolderTest, ResolveDataFilePrefersDataOverProject)
{
    Touch("prog/Data/both.txt");
    Touch("proj/both.txt");
    Touch("proj/project.txt");
    Touch("other/project.txt");
    Touch("other/given.txt");
    Touch("prog/Data/Lower.txt");

    const struct {
        AnsiString FileName;
        AnsiString Expected;
    } cases[] = {
        {root + "/other/both.txt", root + "/prog/Data/both.txt"},
        {"both.txt", root + "/prog/Data/both.txt"},
        {root + "/other/project.txt", root + "/proj/project.txt"},   // even though the given path exists
        {root + "/other/given.txt", root + "/other/given.txt"},
        {root + "/other/missing.txt", root + "/prog/Data/missing.txt"},
        {"C:\\Daten\\both.txt", root + "/prog/Data/both.txt"},
        {"C:\\Daten\\new.txt", root + "/prog/Data/new.txt"},
        {"LOWER.TXT", root + "/prog/Data/Lower.txt"},                // found whatever the case
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveDataFile(c.FileName), c.Expected) << c.FileName;
}

// A project folder from the settings ends with its separator, one set by an
// open does not: the file found there is named alike, so a project saved
// after either reads back the same name.
TEST_F(FolderTest, ResolveDataFileNamesAProjectFileAlikeWithOrWithoutTheSeparator)
{
    Touch("proj/logo.bmp");
    for (const AnsiString& folder : {root + "/proj", root + "/proj/"}) {
        ProjectFolder = folder;
        EXPECT_EQ(ResolveDataFile("C:\\Bilder\\logo.bmp"), root + "/proj/logo.bmp") << folder;
    }
}

TEST_F(FolderTest, ResolveDataFileWithoutProjectFolder)
{
    Touch("prog/Data/both.txt");
    ProjectFolder.clear();
    EXPECT_EQ(ResolveDataFile("both.txt"), root + "/prog/Data/both.txt");
    EXPECT_EQ(ResolveDataFile("none.txt"), root + "/prog/Data/none.txt");
}

TEST_F(FolderTest, ShowHelpTopicOpensTheContextsPage)
{
    Touch("prog/help/18415.html");
    std::vector<QUrl> opened;
    SetHelpOpener([&](const QUrl& url) { opened.push_back(url); });
    ShowHelpTopic(18415);
    ShowHelpTopic(99);   // no page: nothing happens
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(root + "/prog/help/18415.html")));
}

TEST_F(FolderTest, ShowHelpTopicOpensThePageOfTheProgramsLanguage)
{
    QDir(QString::fromStdString(root)).mkpath("prog/help/en");
    QDir(QString::fromStdString(root)).mkpath("prog/help/fr");
    Touch("prog/help/en/18000.html");
    Touch("prog/help/fr/18000.html");
    Touch("prog/help/18000.html");
    std::vector<QUrl> opened;
    SetHelpOpener([&](const QUrl& url) { opened.push_back(url); });
    const struct {
        Integer Language;
        const char* Page;
    } cases[] = {{1, "/prog/help/en/18000.html"}, {2, "/prog/help/fr/18000.html"}, {0, "/prog/help/18000.html"}};
    for (const auto& c : cases) {
        LanguageIndex = c.Language;
        ShowHelpTopic(18000);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), QUrl::fromLocalFile(QString::fromStdString(root + c.Page)));
    }
    LanguageIndex = 0;
}

ZK_IN_GERMAN_AND_ENGLISH(PublicsInLocale);

} // namespace
