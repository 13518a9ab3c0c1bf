// The Kalvo configuration: counts of limits, the difference channels, the
// record in both orders, the upload blocks byte for byte against tables
// written from the module's block layout, the uploads over a pty and the
// network link, the value line and the value texts.
#include "drivers/vendors/SerialModule.h"
#include "drivers/vendors/quorin/KalvoConfig.h"
#include "drivers/vendors/quorin/KalvoModel.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "hardware/framework/Comm.h"
#include "hardware/framework/Transport.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QThread>

#include <string>
#include <vector>

namespace {

// Writes the bytes as two-digit upper-case hex with one space between them, so byte k starts at
// character 3 * k. The tests that cut a piece out with substr count on this: seven bytes take 7 *
// 3 - 1 = 20 characters, eight take 23.
std::string BlockHex(const TKalvoBlock& block)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const Byte b : block) {
        if (!hex.empty())
            hex += ' ';
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// For blocks as the models received them. The bytes go into a zeroed block first, so a shorter
// text is filled up with zeros and a longer one cut at the block's size; both sides of a
// comparison then have the same length.
std::string BlockHex(const std::string& block)
{
    TKalvoBlock bytes{};
    std::copy_n(block.begin(), std::min(block.size(), bytes.size()), bytes.begin());
    return BlockHex(bytes);
}

TDateTime KalvoTestTime()
{
    return QDateTimeToDateTime(QDateTime(QDate(2026, 12, 13), QTime(14, 5, 9)));
}

// Offset and factor are taken off the displayed value before it is turned into steps:
// DS18B20Scaled gives (45 - 5) / 2 = 20 degrees, times 16 is 320. The converter divides by its
// reference: 2.5 V of 5000 mV is 511.5 of 1023, which goes to the even 512.
TEST(KalvoConfig, CountsOfLimitsRoundHalfToEvenAndStayWithin16Bits)
{
    struct TCase {
        const char* Name;
        Byte Mode;
        float Factor, Offset;
        Integer Vref;
        double Display;
        Integer Counts;
    };
    // The temperature ties show the rounding: 0.15625 * 16 = 2.5 goes down to 2, and -0.03125 * 16
    // = -0.5 goes to 0. The rows beyond the range must stop at the ends of a signed 16-bit number,
    // and a mode without a measured value gives 0 whatever its limit.
    const TCase cases[] = {
        {"DS18B20", kmDS18B20, 1, 0, 5000, 25.5, 408},
        {"DS18B20Negative", kmDS18B20, 1, 0, 5000, -10, -160},
        {"DS18B20Scaled", kmDS18B20, 2, 5, 5000, 45, 320},
        {"AdcHalfGoesToEven", kmAdc, 1, 0, 5000, 2.5, 512},
        {"AdcFull", kmAdc, 1, 0, 5000, 5.0, 1023},
        {"TemperatureTieDown", kmDS18B20, 1, 0, 5000, 0.15625, 2},   // 2.5 steps
        {"TemperatureTieToZero", kmDS18B20, 1, 0, 5000, -0.03125, 0},
        // Far beyond the converter: the most a limit can say, not a wrapped negative.
        {"AdcBeyondRange", kmAdc, 1, 0, 5000, 200, 32767},
        {"AdcBeyondNegative", kmAdc, 1, 0, 5000, -200, -32768},
        {"TemperatureBeyond", kmDS18B20, 1, 0, 5000, 1e9, 32767},
        {"OtherMode", kmDigitalIn, 1, 0, 5000, 25.5, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TChannelData channel(6);
        channel.Mode = c.Mode;
        channel.Factor = c.Factor;
        channel.Offset = c.Offset;
        channel.VrefMillivolts = c.Vref;
        EXPECT_EQ(channel.ClampedCounts(c.Display), c.Counts);
    }
    TChannelData adc(6);
    adc.Mode = kmAdc;
    // 200 / 5 * 1023 = 40920 does not fit 16 signed bits. SensorCounts hands it out as it is;
    // ClampedCounts makes 32767 of the same input in the table above.
    EXPECT_EQ(adc.SensorCounts(200), 40920);   // before the limit
}

// The defaults are worked out from the channel's number and its current mode, so the mode has to
// be set before they are asked for. A new channel is disabled and already carries the name of that
// state, "C3-DIS" for number 9.
TEST(KalvoConfig, NamesUnitsAndLimitsFollowTheMode)
{
    TChannelData c3(9);
    EXPECT_EQ(c3.Name, "C3-DIS");
    c3.Mode = kmAdc;
    EXPECT_EQ(c3.DefaultName(), "C3-ADC");
    AnsiString unit;
    c3.DefaultUnit(unit);
    EXPECT_EQ(unit, "V");
    EXPECT_EQ(c3.DefaultHighLimit(), 4);
    c3.Mode = kmDS18B20;
    c3.DefaultUnit(unit);
    EXPECT_EQ(unit, "°"_ansi);
    EXPECT_EQ(c3.DefaultHighLimit(), 90);
    EXPECT_EQ(c3.DefaultLowLimit(), 2);
    EXPECT_EQ(TChannelData(0).Name, "B0-DIS");
    // The difference channels are named after their pair instead of their mode, filled with a
    // blank to the six characters of a name.
    EXPECT_EQ(TChannelData(15).Name, "C4-C5 ");
    EXPECT_EQ(TChannelData(12).VrefMillivolts, 5000);
    EXPECT_EQ(TChannelData(12).HighLimit, 22.0);
}

// A difference channel works only while both ports of its pair have the same mode and scaling. It
// then takes over mode, factor and unit but keeps its own name; otherwise it is disabled.
TEST(KalvoConfig, DifferenceChannelsTakeTheScalingOfEqualPairs)
{
    TKalvoConfig config;
    config.Channel(12).Name = "Delta ";
    for (const Integer c : {6, 7}) {
        config.Channel(c).Mode = kmDS18B20;
        config.Channel(c).SensorUnit = "°"_ansi;
    }
    config.Channel(6).Factor = 2;
    config.Channel(7).Factor = 2;
    for (const Integer c : {10, 11})
        config.Channel(c).Mode = kmAdc;
    // C4 and C5 are both converters, but 1100 mV against the default 5000 mV makes the same count
    // mean two voltages, so their difference, channel 15, has to stay disabled.
    config.Channel(11).VrefMillivolts = 1100;
    config.DeriveDiffChannels();
    EXPECT_EQ(config.Channel(12).Mode, kmDS18B20);
    EXPECT_EQ(config.Channel(12).Factor, 2);
    EXPECT_EQ(config.Channel(12).SensorUnit, "°"_ansi);
    EXPECT_EQ(config.Channel(12).Name, "Delta ");   // its own
    EXPECT_EQ(config.Channel(13).Mode, kmDisabled);   // C2 disabled
    EXPECT_EQ(config.Channel(15).Mode, kmDisabled);   // another VREF
    // Channel 12 was derived a moment ago; one differing unit must switch it off again. Deriving
    // therefore has to clear an earlier result as well as set a new one, and has to be repeated
    // after a change to a port.
    config.Channel(7).SensorUnit = "°C"_ansi;
    config.DeriveDiffChannels();
    EXPECT_EQ(config.Channel(12).Mode, kmDisabled);
}

// The order of the records is told by the first number: -1 marks the new order, in which four
// difference channels come before the ports, while a record of the old order begins with 0.
TEST(KalvoConfig, RecordStartsWithTheMarkedDifferenceChannelsAndReadsBothOrders)
{
    TKalvoConfig config;
    config.Channel(0).Name = "Kessel";
    config.Channel(6).Mode = kmDS18B20;
    config.Channel(7).Mode = kmDS18B20;
    config.Channel(12).HighLimit = 3.25;
    TMemoryStream stream;
    {
        TWriter writer(stream);
        config.WriteToStream(writer);
    }
    stream.Seek(0, TSeekOrigin::soBeginning);
    {
        TReader reader(stream);
        // Starts as number 0 so that the -1 expected below can come from nothing but the stream.
        // The same object then reads the first port, whose 0 must in turn replace the -1.
        TChannelData record(0);
        for (Integer i = 0; i < 4; ++i) {
            record.ReadFromStream(reader);
            EXPECT_EQ(record.Number, -1);
        }
        record.ReadFromStream(reader);
        EXPECT_EQ(record.Number, 0);
        EXPECT_EQ(record.Name, "Kessel");
    }
    stream.Seek(0, TSeekOrigin::soBeginning);
    TKalvoConfig back;
    {
        TReader reader(stream);
        back.ReadFromStream(reader);
    }
    // The mark -1 lives in the stream alone: after reading, the channels must have their own
    // numbers back, since number and place are the same thing to the callers.
    for (Integer i = 0; i < KalvoChannels; ++i)
        EXPECT_EQ(back.Channel(i).Number, i);
    EXPECT_EQ(back.Channel(0).Name, "Kessel");
    EXPECT_EQ(back.Channel(12).HighLimit, 3.25);
    // The test set the modes of C0 and C1 and did not derive anything itself, so this mode shows
    // that writing or reading does it. The high limit above is the difference channel's own and
    // has to survive that step.
    EXPECT_EQ(back.Channel(12).Mode, kmDS18B20);

    // The old order: twelve records numbered 0..11.
    TMemoryStream old;
    {
        TWriter writer(old);
        for (Integer i = 0; i < KalvoPortChannels; ++i) {
            TChannelData channel(i);
            if (i == 10 || i == 11)
                channel.Mode = kmAdc;
            // Gives each record a value of its own, so that a record landing in the wrong channel
            // shows up: channel 11 must come back with 11.
            channel.LowLimit = i;
            channel.WriteToStream(writer);
        }
    }
    old.Seek(0, TSeekOrigin::soBeginning);
    TKalvoConfig fromOld;
    // An old record says nothing about the difference channels. This name must not outlive the
    // reading, or a file would leave parts of the configuration shown before it.
    fromOld.Channel(12).Name = "XXXX";
    {
        TReader reader(old);
        fromOld.ReadFromStream(reader);
    }
    EXPECT_EQ(fromOld.Channel(11).LowLimit, 11);
    EXPECT_EQ(fromOld.Channel(0).Number, 0);
    EXPECT_EQ(fromOld.Channel(12).Name, "C0-C1 ");   // new default channels
    EXPECT_EQ(fromOld.Channel(15).Mode, kmAdc);      // then derived from C4, C5
    EXPECT_EQ(fromOld.Channel(13).Mode, kmDisabled);
}

// The modes run from 0 to 5, so 6 and -1 are the first values beyond either end. Reading must
// throw instead of storing them in the mode's byte, where -1 would turn into 255.
TEST(KalvoConfig, StoredValuesOutsideTheModulesAreRefused)
{
    for (const Integer mode : {6, -1}) {
        TMemoryStream stream;
        {
            TWriter writer(stream);
            TChannelData channel(0);
            channel.WriteToStream(writer);
        }
        // The mode is the record's second value, after the number's vaInt8.
        stream.Seek(2, TSeekOrigin::soBeginning);
        // A tag for a one-byte integer and its value, the same two bytes the valid record has at
        // this place. Keeping the length leaves the rest of the record readable, so the mode alone
        // can cause the error.
        const Byte bad[] = {0x02, Byte(mode)};
        stream.Write(bad, 2);
        stream.Seek(0, TSeekOrigin::soBeginning);
        TReader reader(stream);
        TChannelData channel(0);
        EXPECT_THROW(channel.ReadFromStream(reader), EReadError) << mode;
    }
}

// The module's block layout, one block a line, from a configuration with a
// DS18B20 on B0 (unit °C), a renamed B0, B2 and B4, an alarm output on B3,
// converters on C0 and C2 (C2's high limit far beyond its range) and the
// internal reference on C4, in English, at 14:05:09 on 13 December 2026.
TEST(KalvoConfig, UploadBlocksByteForByte)
{
    // Numbers lie low byte first: B0's limits 25.5 and -10 are 408 and -160, sent as 98 01 in C
    // and 60 FF in F. The factor 1 of the sixteen channels is the float 00 00 80 3F in Q to T.
    TKalvoConfig config;
    TChannelData& b0 = config.Channel(0);
    b0.Mode = kmDS18B20;
    b0.SensorUnit = "°C"_ansi;
    b0.HighLimit = 25.5;
    b0.LowLimit = -10;
    b0.Name = "Kessel";
    config.Channel(2).Name = "ABCDEF";
    config.Channel(3).Mode = kmAlarm;
    config.Channel(3).AlarmCondition = 24;
    config.Channel(3).AlarmMode = 1;
    config.Channel(4).Name = "T4";
    for (const Integer c : {6, 8}) {
        config.Channel(c).Mode = kmAdc;
        config.Channel(c).SensorUnit = "V";
    }
    config.Channel(6).HighLimit = 2.5;
    // The low limit stands above the high one on purpose: 5.0 V is the full scale, 1023, sent as
    // FF 03 in G. The blocks take limits as they are, without putting them in order.
    config.Channel(6).LowLimit = 5.0;
    // 200 V would be 40920 counts; the block has to carry the clamped 32767 as FF 7F, since the
    // low 16 bits of 40920 would read as a negative limit.
    config.Channel(8).HighLimit = 200;
    config.Channel(8).LowLimit = 0;
    config.Channel(10).VrefSource = 1;
    config.Channel(10).VrefMillivolts = 1100;
    // Has to come after the modes and units of C0 and C2 are set. Channel 13 then gets the
    // converter's scaling but keeps its default limit of 22, hence 22 / 5 * 1023 = 4501.2, sent as
    // 95 11 in E.
    config.DeriveDiffChannels();   // C0-C2 becomes a converter channel
    LanguageIndex = 1;

    // A name slot is seven bytes, six letters and an end, and the third slot of a block has room
    // for the letters alone. The slots are filled over what the block before held: "T4" and its
    // end replace "B1-" of the slot in [, and "DIS" stays behind. Clearing the buffer between
    // blocks would change these bytes.
    const std::vector<std::string> expected = {
        "49 0E 05 09 0D 0C 1A 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // I
        "41 01 00 00 04 00 00 05 00 05 00 00 00 00 05 00 00 01 00 00 00",   // A
        "4E 88 13 88 13 88 13 88 13 4C 04 88 13 02 02 02 02 01 02 00 00",   // N
        "4F 00 00 00 18 00 00 00 00 00 00 00 00 00 05 00 00 01 00 00 00",   // O
        "43 98 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // C
        "44 00 02 00 00 FF 7F 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // D
        "45 00 00 95 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // E: 22 V is 4501
        "46 60 FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // F
        "47 FF 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // G
        "48 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // H
        "50 00 00 00 01 00 00 00 00 00 00 00 00 00 05 00 00 01 00 00 00",   // P
        "51 00 00 80 3F 00 00 80 3F 00 00 80 3F 00 00 80 3F 00 00 00 00",   // Q
        "52 00 00 80 3F 00 00 80 3F 00 00 80 3F 00 00 80 3F 00 00 00 00",   // R
        "53 00 00 80 3F 00 00 80 3F 00 00 80 3F 00 00 80 3F 00 00 00 00",   // S
        "54 00 00 80 3F 00 00 80 3F 00 00 80 3F 00 00 80 3F 00 00 00 00",   // T
        "55 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // U
        "56 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // V
        "57 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // W
        "58 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // X
        "59 03 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // Y
        "5A 56 00 00 00 00 00 56 00 00 00 00 00 00 00 00 00 00 00 00 00",   // Z
        "5B 4B 65 73 73 65 6C 00 42 31 2D 44 49 53 00 41 42 43 44 45 46",   // [
        "5C 42 33 2D 44 49 53 00 54 34 00 44 49 53 00 42 35 2D 44 49 53",   // \ keeps "DIS" of [
        "5D 43 30 2D 41 44 43 00 43 31 2D 44 49 53 00 43 32 2D 41 44 43",   // ]
        "5E 43 33 2D 44 49 53 00 43 34 2D 44 49 53 00 43 35 2D 44 49 53",   // ^
        "5F 0E 05 09 0D 0C 1A 00 00 00 00 00 00 00 00 00 00 00 00 00 00",   // _
    };
    // Setting the mode did not rename the channels; without these lines block ] would still carry
    // C0-DIS and C2-DIS.
    config.Channel(6).Name = "C0-ADC";
    config.Channel(8).Name = "C2-ADC";
    const std::vector<TKalvoBlock> permanent = config.UploadBlocks(true, KalvoTestTime());
    // Stops the test before the loop, which uses the same index for both lists and would run past
    // the expected rows if there were more blocks.
    ASSERT_EQ(permanent.size(), 26u);
    for (std::size_t i = 0; i < permanent.size(); ++i)
        EXPECT_EQ(BlockHex(permanent[i]), expected[i]) << i;
    // The temporary upload leaves out the closing block _, the one that differs between the two
    // kinds, and so ends with ^.
    const std::vector<TKalvoBlock> temporary = config.UploadBlocks(false, KalvoTestTime());
    ASSERT_EQ(temporary.size(), 25u);
    EXPECT_EQ(temporary.back()[0], '^');
    LanguageIndex = 0;
}

// Encoding folds a degree sign and its scale letter into one byte, so the length of a text on the
// display is known only afterwards. Decoding does not lead back to the same text: "°C" becomes 03
// and returns as "°", "°F" returns as "F".
TEST(KalvoConfig, DisplayTextsAreWindows1252BytesAndSlotsCountBytes)
{
    // The live view shows a scale's code as the degree sign or the letter alone.
    struct TCase {
        AnsiString Text, Encoded, Decoded;
    };
    // The literal with the micro sign is split in two because a hex escape takes in any hex digits
    // that follow: written in one piece, 01 and the A would be a single character.
    const TCase cases[] = {
        {"°C"_ansi, "\x03", "°"_ansi},
        {"°F°K"_ansi, "\x04\x05", "FK"},
        {"12°"_ansi, "12\x02", "12°"_ansi},
        {"µA"_ansi, "\x01" "A", "µA"_ansi},
        {"5\x80", "5\x06", "5\x80"},
        {"Tank", "Tank", "Tank"},
        // A letter the display has no sign for: one sign each, the display's "?".
        {QStringToAnsi(QString::fromUtf8("Пт°C"_utf8)), "??\x03", "??°"_ansi},
        {QStringToAnsi(QString::fromUtf8("😀 5"_utf8)), "? 5", "? 5"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TKalvoConfig::EncodeLcdText(c.Text), c.Encoded) << c.Text;
        EXPECT_EQ(TKalvoConfig::DecodeLcdText(c.Encoded), c.Decoded) << c.Text;
    }
    // "°C°C" is two bytes on the display, "µµµ" three: cut after encoding;
    // the slot's bytes after its end are those "[" held ("S" of B0-DIS).
    TKalvoConfig config;
    // Four characters, but 03 03 once encoded, so both scales fit the two places of a unit.
    // Cutting the text to two characters before encoding would lose the second one.
    config.Channel(0).SensorUnit = "°C°C"_ansi;
    config.Channel(1).SensorUnit = "µµµ"_ansi;
    config.Channel(3).Name = "°C°C°C°C"_ansi;
    config.Channel(4).Name = QStringToAnsi(QString::fromUtf8("Привет"_utf8));
    const std::vector<TKalvoBlock> blocks = config.UploadBlocks(false, KalvoTestTime());
    // Block 19 is Y, with three bytes for each unit: two signs and an end. The third micro sign is
    // dropped, giving 01 01 00 for the second channel.
    EXPECT_EQ(BlockHex(blocks[19]).substr(0, 20), "59 03 03 00 01 01 00");
    // Block 22 starts with B3's name: four encoded signs, the end, then 53 00 left from "B0-DIS"
    // in the same slot of the block before. The next line starts at character 24, byte 8, where
    // B4's slot begins.
    EXPECT_EQ(BlockHex(blocks[22]).substr(0, 23), "5C 03 03 03 03 00 53 00");
    EXPECT_EQ(BlockHex(blocks[22]).substr(24, 20), "3F 3F 3F 3F 3F 3F 00");   // six signs for six letters
}

// The line is pairs of a name and a value, each closed by a semicolon, and the second of a pair
// goes to the next channel in order; the name is not looked at. In ";;;x;" the values are
// therefore the empty second field and the "x" of the fourth.
TEST(KalvoConfig, ValueLineGivesEachChannelItsText)
{
    struct TCase {
        const char* Name;
        std::string Line;
        std::vector<std::string> Texts;   // channels 0.. (the rest empty)
    };
    std::string repeated;
    for (int i = 0; i < 16; ++i)
        repeated += "ABCDEF;12.5  ;";
    // "Short" ends in a name without a value, so its third channel gets an empty text. The line
    // without a separator has the 226 bytes of a full one, 16 * 14 plus the line end, and must
    // still give no values.
    const TCase cases[] = {
        {"Repeated", repeated + "\r\n", std::vector<std::string>(16, "12.5  ")},
        {"NoSeparator", std::string(226, 'A'), {}},
        {"Short", "ABCDEF;  EIN ;ABCDEF;ERR   ;XX", {"  EIN ", "ERR   "}},
        {"EmptyField", ";;;x;", {"", "x"}},
    };
    TKalvoConfig config;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A text from an earlier line must not stay when the new line has none for its channel, so
        // the channels start with one that has to disappear, even for the line without any
        // separator.
        for (Integer i = 0; i < KalvoChannels; ++i)
            config.Channel(i).LiveText = "old";
        config.ParseValueLine(TDeviceBytes(c.Line));
        for (std::size_t i = 0; i < 16; ++i)
            EXPECT_EQ(config.Channel(Integer(i)).LiveText, i < c.Texts.size() ? c.Texts[i] : "") << i;
    }
}

// Words for on give 5 and those for off 0, in German and English, and the word in the text is
// replaced by "true" or "false" with the blanks around it kept. ERR gives 1e12, far from any
// reading, and leaves its text alone; a unit behind a number is passed over, and an empty text is
// 0.
TEST(KalvoConfig, ValueTextsAsPinsTakeThem)
{
    struct TCase {
        AnsiString Text;
        double Value;
        AnsiString Kept;
    };
    const TCase cases[] = {
        {"  EIN ", 5.0, "  true "},
        {"AUS   ", 0.0, "false   "},
        {" ON   ", 5.0, " true   "},
        {" OFF  ", 0.0, " false  "},
        {"ERR   ", 1e12, "ERR   "},
        {"23.5°"_ansi, 23.5, "23.5°"_ansi},
        {"-4.25 ", -4.25, "-4.25 "},
        {"", 0.0, ""},
    };
    for (const TCase& c : cases) {
        // KalvoValue rewrites its argument, so it works on a copy and leaves the table's text for
        // the failure message.
        AnsiString text = c.Text;
        EXPECT_EQ(double(KalvoValue(text)), c.Value) << c.Text;
        EXPECT_EQ(text, c.Kept);
    }
}

// Goes back to the start itself, so it can follow directly on writing and be called more than once
// on one stream. It leaves the position at the end; a reader needs a seek first.
std::string StreamText(TMemoryStream& stream)
{
    std::string bytes(std::size_t(stream.Size()), '\0');
    stream.Seek(0, TSeekOrigin::soBeginning);
    stream.Read(bytes.data(), bytes.size());
    return bytes;
}

// Fills the stream and hands the same object back, ready to be read from the start, so that the
// call can stand inside another one. The caller keeps the stream and must let it live as long as
// the reader on it.
TMemoryStream& Rewound(TMemoryStream& stream, std::string_view bytes)
{
    stream.Write(bytes.data(), bytes.size());
    stream.Seek(0, TSeekOrigin::soBeginning);
    return stream;
}

// A configuration with every mode in use.
void KalvoSample(TKalvoConfig& config)
{
    for (Integer i = 0; i < KalvoPortChannels; ++i) {
        TChannelData& channel = config.Channel(i);
        // The B ports have no converter, so they take the modes 0 to 4 and B5 starts again at 0;
        // the C ports run through 0 to 5. The mode comes first because the default name and unit
        // below depend on it.
        channel.Mode = Byte(i < 6 ? i % 5 : i % 6);
        channel.Name = channel.DefaultName();
        channel.DefaultUnit(channel.SensorUnit);
        channel.AlarmCondition = Byte(3 * i);
    }
    config.Channel(7).Mode = kmAdc;   // C0-C1 alike
    config.Channel(7).SensorUnit = "V";
    config.DeriveDiffChannels();
}

// Twelve channel records numbered 0..11, as files of the twelve-channel module hold.
std::string OldOrderRecord()
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        for (Integer i = 0; i < KalvoPortChannels; ++i) {
            TChannelData channel(i);
            // C0 to C5 are alike, so that reading this record has pairs to derive the difference
            // channels from; the record itself holds none and has no -1 mark.
            channel.Mode = i >= 6 ? kmDS18B20 : kmDigitalIn;
            channel.WriteToStream(writer);
        }
    }
    return StreamText(stream);
}

// The trailer is optional and is taken whole or not at all. Language 2 is outside the list, so the
// COM number 5 written beside it is dropped too, and the result is the same as without a trailer:
// 3, 0, 0.
TEST(KalvoConfig, FilesCarryTheTrailerOfTheirDialog)
{
    TKalvoConfig config;
    KalvoSample(config);
    struct TCase {
        const char* Name;
        TKalvoFileTrailer Written;
        bool Trailer;
        Integer Com, Language, Memory;
        const char* Host;
    };
    const TCase cases[] = {
        {"Serial", {.Com = 7, .Language = 1, .Memory = 1}, true, 7, 1, 1, nullptr},
        // The network dialog's file has 0 where the COM number goes.
        {"Network", {.Com = 0, .Language = 1, .Memory = 0, .Host = "10.0.0.9", .Port = "40000"}, true, 0, 1, 0,
         "10.0.0.9"},
        {"NoTrailer", {}, false, 3, 0, 0, nullptr},
        {"LanguageOutsideTheList", {.Com = 5, .Language = 2, .Memory = 0}, true, 3, 0, 0, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream;
        if (c.Trailer)
            WriteKalvoFile(stream, config, c.Written);
        else {
            // A file without a trailer is the bare record and nothing more.
            TWriter writer(stream);
            config.WriteToStream(writer);
        }
        stream.Seek(0, TSeekOrigin::soBeginning);
        TKalvoConfig read;
        const TKalvoFileTrailer trailer = ReadKalvoFile(stream, read);
        EXPECT_EQ(trailer.Com, c.Com);
        EXPECT_EQ(trailer.Language, c.Language);
        EXPECT_EQ(trailer.Memory, c.Memory);
        EXPECT_EQ(trailer.Host.value_or("none"), c.Host ? c.Host : "none");
        for (Integer i = 0; i < KalvoChannels; ++i)
            EXPECT_TRUE(read.Channel(i).SameScaling(config.Channel(i)) && read.Channel(i).Name == config.Channel(i).Name)
                << i;
    }
    // Not a configuration: the error, and nothing changed.
    for (const std::string& bytes : {std::string("TPF0\x07Project"), OldOrderRecord().substr(0, 200)}) {
        TMemoryStream stream;
        TKalvoConfig kept;
        kept.Channel(0).Name = "Keep";
        // The first text fails at its start, the second partway through a record. For both the old
        // values must still stand, so the file has to be read completely before it replaces the
        // configuration; a partly applied one would show here.
        EXPECT_THROW(ReadKalvoFile(Rewound(stream, bytes), kept), EFilerError);
        EXPECT_EQ(kept.Channel(0).Name, "Keep");
        // The cut record has a DS18B20 on this channel, so a mode other than the default would
        // mean that part of it had been taken over.
        EXPECT_EQ(kept.Channel(6).Mode, kmDisabled);
    }
}

// The seeds of the fuzz targets are the forms the readers take.
TEST(KalvoConfig, FuzzSeedsAreTheFormsTheReadersTake)
{
    TKalvoConfig sample;
    KalvoSample(sample);
    TKalvoRegisters module;
    module.Values = {"  EIN ", "  AUS ", "ERR   ", "23.5\xB0", " -3.25", "  ON  "};
    // Taken before the line end is changed below, so this one keeps the module's usual ending and
    // the second call gives the variant with two line feeds.
    const std::string line = module.ValueLine();
    module.LineEnd = "\n\n";
    TMemoryStream record, serial, network, plain;
    {
        TWriter writer(record);
        sample.WriteToStream(writer);
    }
    WriteKalvoFile(serial, sample, {.Com = 4, .Language = 1, .Memory = 1});
    WriteKalvoFile(network, sample, {.Com = 0, .Language = 0, .Memory = 0, .Host = "192.168.2.221", .Port = "37155"});
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"kalvoValueLines/whole", line},
        {"kalvoValueLines/lineFeedForCR", module.ValueLine()},
        {"kalvoValueLines/short", line.substr(0, 40)},
        {"kalvoValueLines/noSeparator", std::string(226, 'A')},
        {"kalvoConfig/newOrder", StreamText(record)},
        {"kalvoConfig/oldOrder", OldOrderRecord()},
        {"kalvoFile/serial", StreamText(serial)},
        {"kalvoFile/network", StreamText(network)},
        {"kalvoFile/noTrailer", StreamText(record)},
    };
    CheckFuzzSeeds(seeds);
    TKalvoConfig read;
    TMemoryStream old;
    // The temporary text may end with this statement because its bytes are in the stream by then;
    // the stream itself is a variable of its own since the reader goes on using it.
    TReader reader(Rewound(old, OldOrderRecord()));
    read.ReadFromStream(reader);
    EXPECT_EQ(read.Channel(12).Mode, kmDS18B20);   // C0-C1 alike
}

// Uploads on a clock of the test's: the settle pauses and the reply wait's
// pauses move it (and let the model's thread answer).
class KalvoUploadTest : public RavlinNetTest {
protected:
    // The clock is set to the moment Expected uses, otherwise the blocks with the time would
    // differ. The sleep hook moves the fake clock by the full pause but really waits 100
    // microseconds, so a timeout of seconds passes quickly while the model's thread still gets its
    // turn.
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        clock_.SetNow(KalvoTestTime());
        SetModuleSleep([this](Cardinal ms) {
            clock_.AdvanceMs(ms);
            QThread::usleep(100);
        });
    }
    void TearDown() override
    {
        // The hook holds this fixture's pointer and has to be gone before the fixture is.
        SetModuleSleep(nullptr);
        RavlinNetTest::TearDown();
    }
    // The first count blocks of a complete upload as hex, for comparing with a model that saw an
    // upload break off. The time in them is the fixed one, so the upload has to start with the
    // clock there.
    static std::vector<std::string> Expected(const TKalvoConfig& config, bool permanent, std::size_t count)
    {
        std::vector<std::string> blocks;
        for (const TKalvoBlock& block : config.UploadBlocks(permanent, KalvoTestTime()))
            if (blocks.size() < count)
                blocks.push_back(BlockHex(block));
        return blocks;
    }
    static std::vector<std::string> Hex(const std::vector<std::string>& blocks)
    {
        std::vector<std::string> hex;
        for (const std::string& block : blocks)
            hex.push_back(BlockHex(block));
        return hex;
    }

    // Declared before the scope, which refers to it: members are destroyed in reverse order, so
    // the scope ends while its clock still exists.
    TFakeClock clock_{1'000'000'000};
    TScopedClock scope_{clock_};
};

// A block goes out only after the line for the one before has come, and progress counts the
// answered ones. With three answers the fourth block is sent and waited for in vain: four sent,
// progress 3, and no fifth.
TEST_F(KalvoUploadTest, SerialUploadWaitsForEachLineAndStopsAtTheFirstMiss)
{
    struct TCase {
        const char* Name;
        bool Permanent;
        std::size_t Answered;
        bool Result;
        std::size_t Sent, Progress;
    };
    const TCase cases[] = {
        {"Temporary", false, 1000, true, 25, 25},
        {"Permanent", true, 1000, true, 26, 26},
        {"SilentAfterThree", false, 3, false, 4, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The pauses of the case before have moved the clock; without setting it back the blocks
        // with the time would no longer match.
        clock_.SetNow(KalvoTestTime());
        TPtyPair pty;
        TComPortFolder folder;
        folder.Map({{3, pty.PortName()}});
        TKalvoSerialModel model(pty.Device);
        model.With([&](TKalvoRegisters& r) { return r.AnswerBlocks = c.Answered; });
        TComTransport port(3);
        ASSERT_TRUE(port.Open());
        TKalvoConfig config;
        std::size_t progress = 0;
        config.OnProgress = [&] { ++progress; };
        EXPECT_EQ(config.Upload(port, c.Permanent), c.Result);
        EXPECT_EQ(config.Failed, !c.Result);
        EXPECT_EQ(progress, c.Progress);
        EXPECT_EQ(Hex(model.Blocks()), Expected(config, c.Permanent, c.Sent));
        port.Close();
    }
    TKalvoConfig closed;
    TComTransport none(NoPort);
    EXPECT_FALSE(closed.Upload(none, false));
    // A port that is not open gives false without the failure mark, which on a serial port stands
    // for a reply that did not come.
    EXPECT_FALSE(closed.Failed);
}

TEST_F(KalvoUploadTest, SerialReplyNeedsItsLineFeedWithin2000ms)
{
    TPtyPair pty;
    TComPortFolder folder;
    folder.Map({{3, pty.PortName()}});
    TComTransport port(3);
    ASSERT_TRUE(port.Open());
    TKalvoConfig config;
    // Two pieces in one write: a complete line, and four bytes without a line feed. The first read
    // must stop behind the line feed, and the second must not take "rest" for a reply.
    pty.Device.Write("ready\r\nrest");
    EXPECT_EQ(config.ReadReplyLine(port), "ready\r\n");
    EXPECT_FALSE(config.Failed);
    EXPECT_EQ(port.Available(), 4);   // what follows the line stays
    const Cardinal start = GetTickCount();
    EXPECT_EQ(config.ReadReplyLine(port), "Timeout");
    EXPECT_TRUE(config.Failed);
    // The wait is measured in ticks around the pauses: it must last longer than 2000 ms, and the
    // 10 ms above that leave room for the last pause.
    EXPECT_GT(GetTickCount() - start, 2000u);
    EXPECT_LE(GetTickCount() - start, 2010u);
    port.Close();
}

TEST_F(KalvoUploadTest, NetworkUploadTakesWholeValueLinesAndFailsWhenNothingGoesOut)
{
    TKalvoNetModel model("127.0.0.2", port_);
    ASSERT_TRUE(model.Module.Bound());
    TUdpTransport client("127.0.0.2", Word(port_), 0);
    ASSERT_TRUE(client.Open());
    TKalvoConfig config;
    std::size_t progress = 0;
    config.OnProgress = [&] { ++progress; };
    EXPECT_TRUE(config.Upload(client, true));
    EXPECT_EQ(progress, 26u);
    EXPECT_EQ(Hex(model.Blocks()), Expected(config, true, 26));

    // The number of answers counts from the model's start, not per upload. After 26 blocks a limit
    // of 27 answers the first block of the next upload and leaves the second without a reply,
    // hence 26 + 2 blocks below.
    model.With([](TKalvoRegisters& r) { return r.AnswerBlocks = r.Blocks.size() + 1; });
    EXPECT_FALSE(config.Upload(client, false));
    EXPECT_TRUE(config.Failed);
    EXPECT_EQ(model.Blocks().size(), 26u + 2u);

    // An address that cannot be reached: nothing went out, so no success.
    TUdpTransport nowhere("bad name", Word(port_), 0);
    EXPECT_FALSE(nowhere.Open());
    // Here the failure mark is set although the transport did not open, unlike the closed serial
    // port above: on the network a block that could not be sent counts as a failed upload.
    EXPECT_FALSE(config.Upload(nowhere, false));
    EXPECT_TRUE(config.Failed);
}

} // namespace
