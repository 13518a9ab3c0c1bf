// The LCD-segment decoders (their golden frames are in
// golden/LcdSegment.cpp): the VA18B's variant and poll period following the
// frame length and its silence count; the three meters end to end on a
// pty behind the instrument device.
#include "drivers/instruments/MM_SegmentMeters.h"

#include "PolledMeterCheck.h"
#include "engine/Globals.h"
#include "golden/SegmentFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class SegmentMetersTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { ResetGlobals(); }
};

// What a position-tagged meter shows after its bytes were read.
struct TTaggedShown {
    double Value = 0.0;
    const char* Display = "";
};

struct TDTRead {
    std::string Bytes;
    TTaggedShown Shown;
    std::size_t Left;   // bytes kept for the next read
};

TEST_F(SegmentMetersTest, TheLinesAndTimersOfTheThreeMeters)
{
    const TDecoderPtr hc608 = CreateDecoder(15);
    EXPECT_EQ(BaudRateTable[hc608->Comm().BaudRate()], 9600u);
    EXPECT_EQ(hc608->Comm().Databits(), TDataBits::_7);
    EXPECT_FALSE(hc608->WatchdogTimer.Enabled());
    const TDecoderPtr dt = CreateDecoder(20);
    EXPECT_EQ(BaudRateTable[dt->Comm().BaudRate()], 2400u);
    EXPECT_EQ(dt->WatchdogTimer.Interval(), 3000u);
    const TDecoderPtr va = CreateDecoder(24);
    EXPECT_EQ(BaudRateTable[va->Comm().BaudRate()], 2400u);
    EXPECT_EQ(va->WatchdogTimer.Interval(), 300u);
    EXPECT_FALSE(va->Comm().OnRxChar);
}

TEST_F(SegmentMetersTest, TheVA18BSwitchesVariantAndPeriodWithTheFrameLength)
{
    const TDecoderPtr meter = CreateDecoder(24);
    meter->StopTimers();
    auto& decoder = dynamic_cast<TVA18B&>(meter->Decoder());
    const auto poll = [&](const AnsiString& bytes) {
        meter->FrameText += TDeviceBytes(bytes);
        meter->Decode();
    };
    poll(SegmentFrame::VA18B15 + SegmentFrame::VA18B15);
    EXPECT_EQ(decoder.FrameLength, 15);
    EXPECT_EQ(decoder.Variant, 2);
    EXPECT_EQ(meter->WatchdogTimer.Interval(), 100u);
    poll(SegmentFrame::DT4000ZC + SegmentFrame::DT4000ZC.substr(0, 1));
    // The 15-byte frame ends at the 14-byte one's first byte, that one at the next.
    EXPECT_EQ(decoder.FrameLength, 14);
    EXPECT_EQ(decoder.Variant, 1);
    EXPECT_EQ(meter->WatchdogTimer.Interval(), 300u);
    EXPECT_DOUBLE_EQ(static_cast<double>(meter->GetValue(1)), 0.001234);
    // A byte of position 0 ends a frame and is not kept.
    poll("\x05");
    EXPECT_EQ(decoder.LastPosition, 0);
    EXPECT_EQ(decoder.PositionBuffer[0], 0);
    EXPECT_TRUE(meter->FrameText.Empty());
}

// Two frames of 14 tagged bytes (position in the high nibble) and what each shows.
const std::string TaggedA = "\x14\x20\x35\x4D\x5B\x61\x7F\x82\x97\xA0\xB0\xC0\xD4\xE0";
const std::string TaggedB = "\x14\x28\x35\x45\x5B\x69\x7F\x82\x97\xA0\xB0\xC0\xD4\xE0";
const TTaggedShown TaggedShowsA = {1.234, "1.234 V"};
const TTaggedShown TaggedShowsB = {-12.34, "-12.340 V"};

TEST_F(SegmentMetersTest, TheVA18BReadsAFrameOnlyWhenEveryPositionOfItCame)
{
    const std::string& a = TaggedA;
    const std::string& b = TaggedB;
    const TTaggedShown none;
    // Each poll's bytes; a frame ends at the next one's first byte.
    const struct {
        const char* Name;
        std::vector<std::pair<std::string, TTaggedShown>> Polls;
    } cases[] = {
        {"frames in turn", {{a, none}, {a, TaggedShowsA}, {b, TaggedShowsA}, {a, TaggedShowsB}}},
        {"a reception that starts inside a frame", {{a.substr(5), none}, {b, none}, {a, TaggedShowsB}}},
        {"a byte lost: the older frame's byte is not read", {{b, none}, {b, TaggedShowsB}, {a.substr(0, 1) + a.substr(2), TaggedShowsB}, {a, TaggedShowsB}, {a, TaggedShowsA}}},
        {"a byte of a lower place added", {{a, none}, {a, TaggedShowsA}, {a.substr(0, 5) + "\x33" + a.substr(5), TaggedShowsA}, {b, TaggedShowsA}, {a, TaggedShowsB}}},
        {"a frame cut short", {{a, none}, {a, TaggedShowsA}, {a.substr(0, 7), TaggedShowsA}, {b, TaggedShowsA}, {a, TaggedShowsB}}},
        {"a zero byte", {{a, none}, {a, TaggedShowsA}, {a.substr(0, 3) + std::string(1, '\0') + a.substr(4), TaggedShowsA}, {b, TaggedShowsA}, {a, TaggedShowsB}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDecoderPtr meter = CreateDecoder(24);
        meter->StopTimers();
        int poll = 0;
        for (const auto& [bytes, shown] : c.Polls) {
            SCOPED_TRACE("poll " + std::to_string(++poll));
            meter->FrameText += TDeviceBytes(bytes);
            meter->Decode();
            EXPECT_DOUBLE_EQ(static_cast<double>(meter->GetValue(1)), shown.Value);
            EXPECT_EQ(meter->DisplayText(), shown.Display);
        }
    }
}

TEST_F(SegmentMetersTest, TheVA18BPolledOnAPtyClearsAfterTenSilentPolls)
{
    TMeterRun run(24);
    ASSERT_TRUE(run.SendAndWait(SegmentFrame::DT4000ZC + SegmentFrame::DT4000ZC));
    run.Poll();
    ASSERT_TRUE(run.WaitChannel(1, 0.001234));
    EXPECT_EQ(run.Error(), 0.0);
    EXPECT_EQ(run.Decoder().DisplayText(), "1.234 mV");
    for (Integer k = 1; k < 10; ++k)
        ASSERT_TRUE(run.SilentTick()) << k;
    EXPECT_EQ(run.Error(), 0.0);
    EXPECT_DOUBLE_EQ(run.Channel(1), 0.001234);
    ASSERT_TRUE(run.SilentTick());
    EXPECT_EQ(run.Error(), 5.0);
    EXPECT_EQ(run.Channel(1), 0.0);
}

TEST_F(SegmentMetersTest, TheDT4000ZCReadsFourteenBytesFromOneTagged1AndNoneOutOfPlace)
{
    const std::string& a = TaggedA;
    const std::string& b = TaggedB;
    const TTaggedShown none;
    const struct {
        const char* Name;
        std::vector<TDTRead> Reads;
    } cases[] = {
        {"two frames in turn", {{a, TaggedShowsA, 0}, {b, TaggedShowsB, 0}}},
        {"the milli prefix", {{a.substr(0, 10) + "\xB8" + a.substr(11), {0.001234, "1.234 mV"}, 0}}},
        {"bytes after the frame in the same read go", {{a + "\x10\x20", TaggedShowsA, 0}, {b, TaggedShowsB, 0}}},
        {"two frames in one read: the first reads", {{a + b, TaggedShowsA, 0}}},
        {"bytes before one tagged 1 are dropped", {{"\x05\x12" + a.substr(1), TaggedShowsA, 0}}},
        {"13 bytes wait for the 14th", {{a.substr(0, 13), none, 13}, {a.substr(13), TaggedShowsA, 0}}},
        {"a reception that starts inside a frame", {{a.substr(5), none, 1}, {b, TaggedShowsB, 0}}},
        // Out of place: bytes of other places or of the next frame would be
        // read as digits and units.
        {"a byte lost", {{a, TaggedShowsA, 0}, {a.substr(0, 2) + a.substr(3), TaggedShowsA, 13}, {b, TaggedShowsA, 0}, {b, TaggedShowsB, 0}}},
        {"a byte added", {{a, TaggedShowsA, 0}, {a.substr(0, 4) + "\x55" + a.substr(4), TaggedShowsA, 0}, {b, TaggedShowsB, 0}}},
        {"a frame cut short", {{a, TaggedShowsA, 0}, {a.substr(0, 7), TaggedShowsA, 7}, {b, TaggedShowsA, 0}, {b, TaggedShowsB, 0}}},
        {"a zero byte in place of a digit's", {{a, TaggedShowsA, 0}, {a.substr(0, 4) + std::string(1, '\0') + a.substr(5), TaggedShowsA, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TDecoderPtr meter = CreateDecoder(20);
        meter->StopTimers();
        int read = 0;
        for (const TDTRead& r : c.Reads) {
            SCOPED_TRACE("read " + std::to_string(++read));
            meter->FrameText += TDeviceBytes(r.Bytes);
            meter->Decode();
            EXPECT_DOUBLE_EQ(static_cast<double>(meter->GetValue(1)), r.Shown.Value);
            EXPECT_EQ(meter->DisplayText(), r.Shown.Display);
            EXPECT_EQ(meter->FrameText.Size(), r.Left);
        }
    }
}

TEST_F(SegmentMetersTest, TheDT4000ZCSyncsOnAPtyAndTheWatchdogReportsItsSilence)
{
    TMeterRun run(20);
    run.Send("\x05\xA3" + SegmentFrame::DT4000ZC.substr(0, 6));
    run.Send(SegmentFrame::DT4000ZC.substr(6));
    ASSERT_TRUE(run.WaitChannel(1, 0.001234));
    EXPECT_EQ(run.Decoder().DisplayText(), "1.234 mV");
    EXPECT_EQ(run.Error(), 0.0);
    run.Poll();
    ASSERT_TRUE(WaitFor([&] { return !run.Decoder().FrameSeen; }));
    ASSERT_TRUE(run.SilentTick());
    EXPECT_EQ(run.Error(), 5.0);
    EXPECT_DOUBLE_EQ(run.Channel(1), 0.001234);
    ASSERT_TRUE(run.SilentTick());
    EXPECT_EQ(run.Channel(1), 0.0);
}

TEST_F(SegmentMetersTest, TheVC608ReadsItsTextsOnAPty)
{
    TMeterRun run(15);
    // The device starts the watchdog the decoder stopped.
    EXPECT_TRUE(run.Decoder().WatchdogTimer.Enabled());
    std::size_t sent = 0;
    const auto send = [&](const std::string& bytes) {
        run.Send(bytes);
        sent += bytes.size();
        return WaitFor([&] { return run.Decoder().Comm().BytesRead() >= sent; });
    };
    ASSERT_TRUE(send(SegmentFrame::HC608Point68.substr(0, 10)));
    // The first text records the range, the second of the same read shows.
    ASSERT_TRUE(send(SegmentFrame::HC608Point68.substr(10) + SegmentFrame::HC608Point68));
    ASSERT_TRUE(run.WaitChannel(1, 0.01689));
    EXPECT_EQ(run.Decoder().DisplayText(), "016.89 mV");
    ASSERT_TRUE(send(SegmentFrame::HC608Bad));
    ASSERT_TRUE(WaitFor([&] { return run.Decoder().DisplayText() == " O.L mV"; }));
    EXPECT_EQ(run.Error(), 5.0);
}

// Every prefix and every unit of each segment meter's annunciators, one at a
// time, as its display marks them: the text after the reading and the
// factor on channel 1.
struct TAnnunciatorRow {
    int Byte;        // position in the frame (a display bit for the VC 608)
    unsigned Mask;   // within the position's four data bits
    const char* Text;
    double Factor;
};

// A position-tagged frame reading 1.234 (digits 1 2 3 4, the point after
// the first), its annunciator positions 10..14 empty: the digit codes and
// the point's mark as each code table places them.
std::string TaggedFrame1234(int table, std::size_t bytes)
{
    const unsigned codes1[] = {0x28, 0x5D, 0x79, 0x3A};
    const unsigned codes2[] = {0x0A, 0xAD, 0x8F, 0x4E};
    std::vector<unsigned> nibble(bytes + 1, 0);
    for (int j = 1; j <= 4; ++j) {
        const unsigned c = table == 1 ? codes1[j - 1] : codes2[j - 1];
        nibble[2 * j] = table == 1 ? (c & 0x07) : ((c >> 4) & 0x0E);
        nibble[2 * j + 1] = table == 1 ? ((c >> 3) & 0x0F) : (c & 0x0F);
    }
    nibble[4] |= table == 1 ? 0x08 : 0x01;
    std::string frame;
    for (std::size_t k = 1; k <= bytes; ++k)
        frame += static_cast<char>(k << 4 | nibble[k]);
    return frame;
}

TEST_F(SegmentMetersTest, EveryPrefixAndUnitOfTheTaggedMetersShowsAsItsDisplayMarksIt)
{
    const char* celsius = "\xB0" "C";
    const char* fahrenheit = "\xB0" "F";
    const struct {
        const char* Name;
        TTaggedLayout Layout;
        int Table;
        std::size_t Bytes;
        std::vector<TAnnunciatorRow> Marks;
    } meters[] = {
        {"DT 4000 ZC", TTaggedLayout::DT4000ZC, 1, 14,
         {{11, 0x02, "M", 1e6}, {10, 0x02, "K", 1e3}, {11, 0x08, "m", 1e-3}, {10, 0x08, "u", 1e-6}, {10, 0x04, "n", 1e-9},
          {12, 0x04, "Ohm", 1}, {12, 0x08, "F", 1}, {13, 0x02, "Hz", 1}, {13, 0x04, "V", 1}, {13, 0x08, "A", 1},
          {14, 0x02, "hFE", 1}, {14, 0x04, celsius, 1}}},
        {"VA18B, 14 bytes", TTaggedLayout::VA18B, 1, 14,
         {{11, 0x02, "M", 1e6}, {10, 0x02, "K", 1e3}, {11, 0x08, "m", 1e-3}, {10, 0x08, "u", 1e-6}, {10, 0x04, "n", 1e-9},
          {12, 0x04, "Ohm", 1}, {12, 0x08, "F", 1}, {13, 0x02, "Hz", 1}, {13, 0x04, "V", 1}, {13, 0x08, "A", 1},
          {14, 0x02, celsius, 1}}},
        {"VA18B, 15 bytes", TTaggedLayout::VA18B15, 2, 15,
         {{11, 0x04, "M", 1e6}, {10, 0x04, "K", 1e3}, {11, 0x01, "m", 1e-3}, {10, 0x01, "u", 1e-6}, {10, 0x02, "n", 1e-9},
          {12, 0x02, "Ohm", 1}, {12, 0x01, "F", 1}, {13, 0x04, "Hz", 1}, {13, 0x02, "V", 1}, {13, 0x01, "A", 1},
          {14, 0x02, celsius, 1}, {14, 0x01, fahrenheit, 1}}},
    };
    for (const auto& m : meters) {
        const std::string plain = TaggedFrame1234(m.Table, m.Bytes);
        {
            SCOPED_TRACE(std::string(m.Name) + ": no mark");
            const auto reading = DecodeTagged(plain, m.Layout);
            ASSERT_TRUE(reading);
            EXPECT_DOUBLE_EQ(static_cast<double>(reading->Value), 1.234);
            EXPECT_EQ(reading->Text, "1.234 ");
        }
        for (const TAnnunciatorRow& mark : m.Marks) {
            SCOPED_TRACE(std::string(m.Name) + ": " + mark.Text);
            std::string frame = plain;
            frame[static_cast<std::size_t>(mark.Byte - 1)] |= static_cast<char>(mark.Mask);
            const auto reading = DecodeTagged(frame, m.Layout);
            ASSERT_TRUE(reading);
            EXPECT_DOUBLE_EQ(static_cast<double>(reading->Value), 1.234 * mark.Factor);
            EXPECT_EQ(reading->Text, std::string("1.234 ") + mark.Text);
        }
    }
}

// The VC 608's display bits 1..120 as its text of character pairs: byte i
// is (second character * 16 + first character) mod 256.
std::string HC608Text(const std::string& bits)
{
    std::string text = "[";
    for (const char c : bits) {
        const auto rest = static_cast<Byte>(static_cast<Byte>(c) - 0x30);
        text += static_cast<char>(0x30 + (rest & 0x0F));
        text += static_cast<char>(0x30 + (rest >> 4));
    }
    return text + "]";
}

TEST_F(SegmentMetersTest, EveryPrefixAndUnitOfTheVC608ShowsAsItsDisplayMarksIt)
{
    // The golden text reads 016.89 with the milli and volt bits; those and
    // every other annunciator bit cleared, one is set at a time.
    std::string bits;
    const std::string golden = SegmentFrame::HC608Point68;
    for (std::size_t i = 1; i + 1 < golden.size() - 1; i += 2)
        bits += static_cast<char>((static_cast<Byte>(golden[i + 1]) * 16 + static_cast<Byte>(golden[i])) & 0xFF);
    ASSERT_EQ(bits.size(), 15u);
    const auto setBit = [&](std::string& b, int n, bool on) {
        const auto mask = static_cast<char>(1 << ((n - 1) % 8));
        b[static_cast<std::size_t>((n - 1) / 8)] = static_cast<char>(on ? b[static_cast<std::size_t>((n - 1) / 8)] | mask
                                                                       : b[static_cast<std::size_t>((n - 1) / 8)] & ~mask);
    };
    const TAnnunciatorRow marks[] = {
        {118, 0, "u", 1e-6}, {119, 0, "m", 1e-3}, {113, 0, "K", 1e3},    {117, 0, "M", 1e6},
        {120, 0, "n", 1e-9}, {111, 0, "A", 1},    {114, 0, "V", 1},      {106, 0, "Hz", 1},
        {110, 0, "Ohm", 1},  {112, 0, "F", 1},    {115, 0, "S", 1},      {116, 0, "\xB0" "C", 1},
        {107, 0, "\xB0" "F", 1},
    };
    for (const TAnnunciatorRow& m : marks)
        setBit(bits, m.Byte, false);
    for (const TAnnunciatorRow& mark : marks) {
        SCOPED_TRACE(mark.Text);
        std::string marked = bits;
        setBit(marked, mark.Byte, true);
        const TDecoderPtr meter = CreateDecoder(15);
        meter->StopTimers();
        // The first text records the point's place, the second shows.
        meter->FrameText += TDeviceBytes(HC608Text(marked) + "x" + HC608Text(marked) + "x");
        meter->Decode();
        EXPECT_EQ(meter->DisplayText(), std::string("016.89 ") + mark.Text);
        EXPECT_DOUBLE_EQ(static_cast<double>(meter->GetValue(1)), 16.89 * mark.Factor);
    }
}

} // namespace
