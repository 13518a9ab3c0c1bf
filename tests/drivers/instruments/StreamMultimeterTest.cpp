// What the frame families share: the display's fixed-notation texts in the
// locale, the strict integer fields, the frame fields, the line rows, and
// the meter of a polled row that does not poll a closed port.
#include "drivers/instruments/MM_MeterText.h"

#include "engine/Globals.h"
#include "support/SystemLocale.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>
#include <memory>

namespace {

class StreamMultimeterTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        ResetGlobals();
    }
};

struct TFixedCase {
    double Value;
    int Decimals;
    bool Grouping;
    AnsiString C;
    AnsiString German;
};

TEST_F(StreamMultimeterTest, FixedTextsRoundToTwelveDigitsInTheLocale)
{
    const TFixedCase cases[] = {
        {1023.5, 3, false, "1023.500", "1023,500"},
        {-15, 3, false, "-15.000", "-15,000"},
        {15000, 3, true, "15,000.000", "15.000,000"},
        {0.1234, 4, false, "0.1234", "0,1234"},
        {-0.0, 3, false, "0.000", "0,000"},
        {0.0004, 3, false, "0.000", "0,000"},
        {123456.7890123456, 3, false, "123456.789", "123456,789"},
        {2E12, 3, false, "2.00000000000E+12", "2,00000000000E+12"},
        {std::numeric_limits<double>::quiet_NaN(), 3, false, "NAN", "NAN"},
        {-std::numeric_limits<double>::infinity(), 3, false, "-INF", "-INF"},
    };
    for (const TFixedCase& c : cases) {
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(MeterFixedText(c.Value, c.Decimals, c.Grouping), c.C) << c.Value;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(MeterFixedText(c.Value, c.Decimals, c.Grouping), c.German) << c.Value;
    }
}

// The display under every system locale: the locale's separators, a space
// among them shown as the 8-bit text's no-break space.
class MeterTextInLocale : public StreamMultimeterTest, public InSystemLocale {};
ZK_IN_SYSTEM_LOCALES(MeterTextInLocale);

TEST_P(MeterTextInLocale, ShowsTheLocalesSeparators)
{
    EXPECT_EQ(MeterFixedText(1234.5, 3, true), Localised("1_234.500"));
    EXPECT_EQ(MeterFixedText(-1234567.25, 3, true), Localised("-1_234_567.250"));
    EXPECT_EQ(MeterFixedText(1234.5, 3, false), Localised("1234.500"));
    EXPECT_EQ(MeterFixedText(999.9996, 3, true), Localised("1_000.000"));
}

// The display text is a pin a circuit reads back: under locales with other
// digits it carries 0-9, "." and ",", and the scientific form its "E".
class MeterTextInDigitLocale : public StreamMultimeterTest, public InSystemLocale {};
ZK_IN_DIGIT_LOCALES(MeterTextInDigitLocale);

TEST_P(MeterTextInDigitLocale, WritesTheDigitsACircuitReads)
{
    EXPECT_EQ(MeterFixedText(1234.5, 3, true), Localised("1_234.500"));
    EXPECT_EQ(MeterFixedText(-1234.25, 3, true), Localised("-1_234.250"));
    EXPECT_EQ(MeterFixedText(-7.5, 4, false), Localised("-7.5000"));
    EXPECT_EQ(MeterFixedText(2E12, 3, false), Localised("2.00000000000E+12"));
}

// Digits beyond the 16-bit plane (Chakma, Adlam) become 0-9 as well.
TEST_F(StreamMultimeterTest, MeterTextWithDigitsBeyondTheSixteenBitPlane)
{
    const QLocale before;
    for (const char* locale : {"ccp_BD", "ff_Adlm_GN"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        EXPECT_EQ(MeterFixedText(804, 0, false), "804") << locale;
        EXPECT_EQ(MeterFixedText(-7.5, 3, false), "-7.500") << locale;
    }
    QLocale::setDefault(before);
}

TEST_F(StreamMultimeterTest, IntegerFieldsAreStrict)
{
    const std::pair<const char*, std::optional<Integer>> cases[] = {
        {"86", 86},   {"0", 0},        {"-12", -12},  {"+7", 7},          {"", std::nullopt},
        {"-", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1a", std::nullopt},
        {"$10", std::nullopt}, {"1234567890", std::nullopt}, {"\x18\x18", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(MeterStrToInt(text), value) << text;
    EXPECT_EQ(FrameField("abcdef", 2, 3), "bcd");
    EXPECT_EQ(FrameField("abcdef", 4, 3), "def");
    EXPECT_EQ(FrameField("abcdef", 5, 3), std::nullopt);
    EXPECT_EQ(FrameField("abcdef", 0, 1), std::nullopt);
}

TEST_F(StreamMultimeterTest, ALineRowSetsTheClosedPort)
{
    TCate comm;
    SetMeterLine(comm, {.Baud = 19200, .DataBits = 7, .Parity = TParity::Odd, .StopBits = TStopBits::_2});
    EXPECT_EQ(BaudRateTable[comm.BaudRate()], 19200u);
    EXPECT_EQ(comm.Databits(), TDataBits::_7);
    EXPECT_EQ(comm.Parity(), TParity::Odd);
    EXPECT_EQ(comm.Stopbits(), TStopBits::_2);
    EXPECT_EQ(comm.Port(), NoPort);
}

// Counts the frames it is given.
class TCountingDecoder : public TMeterDecoder {
public:
    void Decode(TDeviceBytes&, TMultimeter&) override { ++Taken; }
    int Taken = 0;
};

TEST_F(StreamMultimeterTest, APollingDecoderLeavesAClosedPortAlone)
{
    static constexpr TMeterLineRow Row = {.Framing = TSerialFraming::Polled, .WatchdogMs = 300, .SilentLimit = 2};
    auto counting = std::make_unique<TCountingDecoder>();
    const TCountingDecoder& decoder = *counting;
    TSerialMultimeter meter(Row, std::move(counting));
    meter.StopTimers();
    meter.SetValue(1, 2.0L);
    meter.SetHasData(true);
    for (int k = 0; k < 5; ++k)
        meter.WatchdogTick();
    EXPECT_EQ(meter.MissCount, 0);
    EXPECT_TRUE(meter.HasData());
    EXPECT_EQ(meter.GetValue(1), 2.0L);
    EXPECT_EQ(decoder.Taken, 0);
}

} // namespace
