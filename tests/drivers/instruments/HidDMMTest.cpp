// The instrument device on USB HID, on scripted HID devices: the cable set-up
// reports byte for byte, the no-data rule and the UT61E cable's format
// switching, the three report framings (by a cable decoder that records
// what it is given), the M-3890D's three-display bit frame, the VC1008's
// settling, and a run of the device with its poll on a fake clock.
#include "drivers/instruments/IO_HID_DMM.h"

#include "MeterTestSupport.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/instruments/MM_MetexHID.h"
#include "drivers/instruments/MM_VC1008.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/FakeHid.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiUtf8.h"
#include "platform/Clock.h"
#include "platform/Stream.h"
#include "support/ByteSweep.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

namespace {

// A decoder that keeps every line it is given.
class TLineRecorder : public TMeterDecoder {
public:
    explicit TLineRecorder(std::vector<AnsiString>& lines) : lines_(lines) {}
    void Decode(TDeviceBytes& frame, TMultimeter&) override { lines_.emplace_back(frame.View()); }

private:
    std::vector<AnsiString>& lines_;
};

// A cable whose meter records the lines its framing cut out.
struct TRecordingCable : THIDMultimeter {
    explicit TRecordingCable(const TCableRow& row) : THIDMultimeter(row, std::make_unique<TLineRecorder>(Lines)) {}
    std::vector<AnsiString> Lines;
};

// An 8-byte cable report (as hidraw gives it, without the number) carrying
// the payload bytes.
THidReport CableReport(std::initializer_list<Byte> payload)
{
    THidReport report{static_cast<Byte>(0xF0 | payload.size())};
    report.insert(report.end(), payload.begin(), payload.end());
    report.resize(8, 0);
    return report;
}

THidReport EmptyReport()
{
    THidReport report{0xF0};
    report.resize(8, 0);
    return report;
}

class HidDMMTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass(TBTHardware::StaticClass());
        RegisterClass(HidDMMRows()[0]->Class);
        device_ = &hid_.Add("/dev/hidraw7", "Cable", 0x1A86, 0xE008, "USB adapter");
        ASSERT_TRUE(transport_.Open());
    }
    void TearDown() override
    {
        transport_.Close();
        ResetGlobals();
        LanguageIndex = 0;
    }
    template <class TMeter>
    auto& Attach(TMeter& decoder)
    {
        decoder->PollTimer.SetEnabled(false);
        decoder->Transport = &transport_;
        return *decoder;
    }
    void Queue(std::initializer_list<THidReport> reports)
    {
        for (const THidReport& report : reports)
            device_->Reports.push_back(report);
    }

    TFakeHidBackend hid_;
    TFakeHidDevice* device_ = nullptr;
    THidTransport transport_{"/dev/hidraw7", HidMeterReportSize};
};

// ---- Cables

TEST_F(HidDMMTest, EachCableIsSetUpWithItsOwnFeatureReport)
{
    const std::pair<Byte, THidReport> cases[] = {
        {1, {0x00, 0x18, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}},
        {2, {0x00, 0x18, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}},
        {3, {0x00, 0x80, 0x25, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00}},
        {4, {0x00, 0x00, 0x4B, 0x00, 0x00, 0x02}},
        {5, {0x00, 0x60, 0x09, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}},
        {6, {0x00, 0x60, 0x09, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00}},
        {7, {0x00, 0x80, 0x25, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00}},
        {8, {0x00, 0x00, 0x4B, 0x00, 0x00, 0x03}},
        {9, {0x00, 0x00, 0x4B, 0x00, 0x00, 0x02}},
    };
    for (const auto& [type, expected] : cases) {
        device_->FeaturesSet.clear();
        auto decoder = CreateHidMeter(type);
        Attach(decoder).SetupCable();
        ASSERT_EQ(device_->FeaturesSet.size(), 1u) << int(type);
        EXPECT_EQ(device_->FeaturesSet[0], expected) << int(type);
        EXPECT_EQ(decoder->Cable().SetupPauseMs, type == 7 ? 100u : 0u);
    }
    // The M-3890D has no cable; without a handle nothing is sent.
    device_->FeaturesSet.clear();
    auto metex = CreateHidMeter(0);
    Attach(metex).SetupCable();
    auto unopened = CreateHidMeter(1);
    unopened->SetupCable();
    EXPECT_TRUE(device_->FeaturesSet.empty());
}

TEST_F(HidDMMTest, ACableWithoutFramesRaisesTheErrorAfterItsCount)
{
    for (const auto& [type, count] : {std::pair<Byte, int>{1, 20}, {4, 30}}) {
        auto decoder = CreateHidMeter(type);
        auto& cable = Attach(decoder);
        cable.NoDataCount = static_cast<Byte>(count);
        cable.SetValue(1, 2.0L);
        for (int poll = 0; poll < count; ++poll) {
            cable.PollTick();
            EXPECT_TRUE(cable.HasData()) << poll;
        }
        EXPECT_EQ(cable.GetValue(1), 2.0L);
        cable.PollTick();
        EXPECT_FALSE(cable.HasData());
        EXPECT_EQ(cable.GetValue(1), 0.0L);
    }
}

TEST_F(HidDMMTest, ASilentUT61ECableSwitchesItsFormatEveryThirtyPolls)
{
    auto decoder = CreateHidMeter(9);
    auto& cable = Attach(decoder);
    cable.SetupCable();
    const auto formats = [&] {
        std::vector<Byte> sent;
        for (const THidReport& report : device_->FeaturesSet)
            sent.push_back(report.back());
        return sent;
    };
    for (int poll = 0; poll < 30; ++poll)
        cable.PollTick();
    EXPECT_EQ(formats(), std::vector<Byte>{2});
    cable.PollTick();
    EXPECT_EQ(formats(), (std::vector<Byte>{2, 3}));
    for (int poll = 0; poll < 31; ++poll)
        cable.PollTick();
    EXPECT_EQ(formats(), (std::vector<Byte>{2, 3, 2}));
    // Frames arriving hold the retry count up.
    cable.NoDataCount = 5;
    cable.FormatRetry = 0;
    cable.PollTick();
    EXPECT_EQ(cable.FormatRetry, 30);
}

TEST_F(HidDMMTest, ReportFramingDropsTheLeadByteAndShortLines)
{
    auto recorder = std::make_unique<TRecordingCable>(CableRow(TCable::VC9x0));
    auto& cable = Attach(recorder);
    // A frame of 8Ah and 11 bytes ending in CR, then a short line, then a
    // report that waits for the next poll.
    Queue({CableReport({0x8A}), EmptyReport(), CableReport({'1', '2', '3', '4', '5', '6'}),
           CableReport({'7', '8', '9', 0x0D}), CableReport({0x8A, 'x', 0x0D}), CableReport({0x8A})});
    cable.PollTick();
    ASSERT_EQ(cable.Lines.size(), 1u);
    EXPECT_EQ(cable.Lines[0], "123456789\r");
    EXPECT_EQ(cable.NoDataCount, 20);
    EXPECT_TRUE(cable.LineText.Empty());
    EXPECT_EQ(cable.ReportBuffer.size(), 9u);
    Queue({CableReport({'a', 'b', 'c', 'd', 'e', 'f'}), CableReport({'g', 'h', 'i', 'j', 0x0D}), EmptyReport()});
    cable.PollTick();
    ASSERT_EQ(cable.Lines.size(), 2u);
    EXPECT_EQ(cable.Lines[1], "abcdefghij\r");
}

TEST_F(HidDMMTest, ReportFramingEndsSegmentLinesAtTheirEndByte)
{
    auto recorder = std::make_unique<TRecordingCable>(CableRow(TCable::VC8x0));
    auto& cable = Attach(recorder);
    // An end byte in a short line is payload; E8h as the 14th byte ends the frame.
    Queue({CableReport({0x11, 0xE1, 0x23, 0x34, 0x45, 0x56}), CableReport({0x67, 0x78, 0x89, 0x9A, 0xAB, 0xBC}),
           CableReport({0xCD, 0xE8}), EmptyReport()});
    cable.PollTick();
    ASSERT_EQ(cable.Lines.size(), 1u);
    EXPECT_EQ(cable.Lines[0].size(), 14u);
    EXPECT_EQ(static_cast<Byte>(cable.Lines[0].back()), 0xE8);
}

// A reception that starts inside a segment frame: its end byte stays payload
// of a short line, and the whole frame after it is read from its own start
// (its last 14 bytes), the cut one refused until then.
TEST_F(HidDMMTest, ReportFramingReadsTheWholeSegmentFrameAfterOneCutShort)
{
    auto recorder = std::make_unique<TRecordingCable>(CableRow(TCable::VC8x0));
    auto& cable = Attach(recorder);
    Queue({CableReport({0xB0, 0xC0, 0xD0, 0xE1}), EmptyReport()});
    cable.PollTick();
    EXPECT_TRUE(cable.Lines.empty());
    EXPECT_TRUE(cable.FramesRefused());
    Queue({CableReport({0x11, 0x23, 0x34, 0x45, 0x56, 0x67}), CableReport({0x78, 0x89, 0x9A, 0xAB, 0xBC, 0xCD}),
           CableReport({0xDE, 0xE8}), EmptyReport()});
    cable.PollTick();
    ASSERT_EQ(cable.Lines.size(), 1u);
    EXPECT_EQ(cable.Lines[0], "\x11\x23\x34\x45\x56\x67\x78\x89\x9A\xAB\xBC\xCD\xDE\xE8");
    EXPECT_FALSE(cable.FramesRefused());
}

TEST_F(HidDMMTest, ChunkFramingTakesOnlyLinesOfTheRightLengthFromOneRead)
{
    struct TCase {
        TCable Cable;
        std::string Line;
        bool Decoded;
        std::string Seen;
    } cases[] = {
        {TCable::UT803, "123456789", true, "123456789"},
        {TCable::UT803, "12345678", false, ""},
        {TCable::UT803, "1234567890", false, ""},
        {TCable::UT61E, "123456789012", true, "123456789012\r\n"},
        {TCable::VC850, "12345678901", true, "12345678901"},
        {TCable::VC850, "1234567890", false, ""},
        {TCable::VC850, "1234567890123456789012345", true, "1234567890123456789012345"},
    };
    for (const TCase& c : cases) {
        auto recorder = std::make_unique<TRecordingCable>(CableRow(c.Cable));
        auto& cable = Attach(recorder);
        const std::string bytes = c.Line + "\r\n";
        // Two bytes a report, with zero filler between the chunks; the UT
        // cables set the top bits, which the mask takes away.
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            THidReport report{0xF2, Byte(bytes[i] | 0xC0), Byte(i + 1 < bytes.size() ? bytes[i + 1] : 0)};
            if (i + 1 >= bytes.size())
                report[0] = 0xF1;
            if (c.Cable == TCable::VC850)
                report[1] = Byte(bytes[i]);
            report.resize(8, 0);
            device_->Reports.push_back(report);
        }
        cable.PollTick();
        ASSERT_EQ(cable.Lines.size(), c.Decoded ? 1u : 0u) << c.Line;
        if (c.Decoded) {
            EXPECT_EQ(cable.Lines[0], c.Seen);
            EXPECT_EQ(cable.NoDataCount, 30);
        }
    }
}

// The payload of marked reports, three bytes a report after a mark byte of
// F0h or more, the rest of each report filler.
void QueueMarked(TFakeHidDevice& device, const std::string& bytes, Byte filler)
{
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        THidReport report{Byte(0xF0 | n)};
        for (std::size_t k = 0; k < n; ++k)
            report.push_back(Byte(bytes[i + k]));
        report.resize(8, filler);
        device.Reports.push_back(report);
    }
}

TEST_F(HidDMMTest, MarkedFramingTakesThePayloadOfEveryMarkByteAndLinesOfMoreThan19Bytes)
{
    auto recorder = std::make_unique<TRecordingCable>(CableRow(TCable::VC870));
    auto& cable = Attach(recorder);
    const std::string line = "0123456789ABCDEFGHIJK";   // 21 bytes
    QueueMarked(*device_, line + "\r\n", 0x55);
    cable.PollTick();
    ASSERT_EQ(cable.Lines.size(), 1u);
    EXPECT_EQ(cable.Lines[0], line);
    // 20 bytes are enough, 19 too few, and a longer line reads whole.
    for (const std::string& next : {line.substr(1), line.substr(2), line + line}) {
        QueueMarked(*device_, next + "\r\n", 0);
        cable.PollTick();
    }
    ASSERT_EQ(cable.Lines.size(), 3u);
    EXPECT_EQ(cable.Lines[1], line.substr(1));
    EXPECT_EQ(cable.Lines[2], line + line);
}

// Each poll's bytes stand alone: a frame whose bytes come over two polls is
// lost, and no tail of one is read as a frame; the whole frames around it
// read, every one of a poll.
TEST_F(HidDMMTest, StreamFramingsLoseAFrameSplitAcrossTwoPollsAndReadTheWholeOnes)
{
    const std::string ut = "123456789";       // exactly 9 bytes
    const std::string vc = "+0123012345";     // more than 10: 11 ...
    const std::string vcLong = vc + "678";    // ... or 14
    struct TCase {
        const char* Name;
        TCable Cable;
        std::vector<std::string> Polls;      // the payload of each poll
        std::vector<std::string> Lines;      // what is read, in order
    } cases[] = {
        {"split in its middle", TCable::UT803, {ut.substr(0, 4), ut.substr(4) + "\r\n", ut + "\r\n"}, {ut}},
        {"split after its first byte", TCable::VC850, {vcLong.substr(0, 1), vcLong.substr(1) + "\r\n", vc + "\r\n"}, {vc}},
        {"split inside its end", TCable::VC850, {vc + "\r", "\n" + vcLong + "\r\n"}, {vcLong}},
        {"split over three polls", TCable::VC850, {"+0", "1230", "12345\r\n" + vc + "\r\n"}, {vc}},
        {"two frames in one poll", TCable::UT803, {ut + "\r\n" + ut + "\r\n"}, {ut, ut}},
        {"a tail then a whole frame in one poll", TCable::UT803, {"1234", "56789\r\n" + ut + "\r\n"}, {ut}},
        {"a frame whose end was garbled, then a whole one", TCable::VC850, {vc + "\r\x7F", vcLong + "\r\n"}, {vcLong}},
        {"a start inside a frame", TCable::VC850, {vcLong.substr(5) + "\r\n", vc + "\r\n"}, {vc}},
        {"a record cut short, a poll without payload, a whole frame", TCable::VC850, {vc.substr(0, 5), "", vcLong + "\r\n"},
         {vcLong}},
        // Without a pause between them a record cut short and the tail of a
        // frame split across two polls look the same.
        {"a record cut short, at once a whole frame", TCable::VC850, {vc.substr(0, 5), vcLong + "\r\n", vc + "\r\n"},
         {vc}},
        {"a frame with a byte lost, one with a byte added", TCable::UT803,
         {ut.substr(1) + "\r\n", ut + "0\r\n", ut + "\r\n"}, {ut}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto recorder = std::make_unique<TRecordingCable>(CableRow(c.Cable));
        auto& cable = Attach(recorder);
        for (const std::string& poll : c.Polls) {
            for (std::size_t i = 0; i < poll.size(); i += 6) {
                const std::size_t n = std::min<std::size_t>(6, poll.size() - i);
                THidReport report{Byte(0xF0 | n)};
                report.insert(report.end(), poll.begin() + long(i), poll.begin() + long(i + n));
                report.resize(8, 0);
                device_->Reports.push_back(report);
            }
            cable.PollTick();
        }
        EXPECT_EQ(cable.Lines, std::vector<AnsiString>(c.Lines.begin(), c.Lines.end()));
    }
}

TEST_F(HidDMMTest, AFailingDeviceAndGarbageLeaveTheDecodersStanding)
{
    for (Byte type = 0; type <= 9; ++type) {
        auto decoder = CreateHidMeter(type);
        Attach(decoder);
        for (int round = 0; round < 40; ++round) {
            THidReport report;
            for (int k = 0; k < 8; ++k)
                report.push_back(Byte((round * 37 + k * 101 + type) & 0xFF));
            device_->Reports.push_back(report);
            device_->Reports.push_back(THidReport(64, Byte(0xFF)));
            decoder->PollTick();
        }
        EXPECT_LE(decoder->LineText.Size(), 1024u);
    }
    device_->Plugged = false;
    for (Byte type = 0; type <= 9; ++type) {
        auto decoder = CreateHidMeter(type);
        Attach(decoder).PollTick();
        EXPECT_FALSE(decoder->HasData());
    }
}

// A device that misbehaves on every HID meter: what one poll reads stays
// bounded (a flood waits in the device's queue), and the line, the reports
// kept and the values stay bounded whatever comes.
TEST_F(HidDMMTest, EveryMeterStandsAMisbehavingDevice)
{
    constexpr std::size_t ReportsPerPoll = 900 / HidMeterReportSize + 1;
    const auto payload = [](Byte first) { return CableReport({first, 'O', '.', 'L', 0x0D, 0x0A}); };
    const std::pair<const char*, std::function<void(std::deque<THidReport>&, int)>> behaviours[] = {
        {"silence", [](std::deque<THidReport>&, int) {}},
        {"flood", [&](std::deque<THidReport>& queue, int) { queue.insert(queue.end(), 2000, payload('1')); }},
        {"duplicates",
         [&](std::deque<THidReport>& queue, int poll) {
             queue.push_back(payload(Byte(poll)));
             queue.push_back(payload(Byte(poll)));
         }},
        {"truncation", [](std::deque<THidReport>& queue, int poll) { queue.push_back(THidReport(poll % 8, 0xF7)); }},
        {"oversized", [](std::deque<THidReport>& queue, int poll) { queue.push_back(THidReport(64, Byte(poll))); }},
    };
    for (const auto& [name, behave] : behaviours) {
        for (Byte type = 0; type <= 9; ++type) {
            device_->Reports.clear();
            auto decoder = CreateHidMeter(type);
            auto& meter = Attach(decoder);
            for (int poll = 0; poll < 40; ++poll) {
                behave(device_->Reports, poll);
                const std::size_t waiting = device_->Reports.size();
                meter.PollTick();
                ASSERT_LE(waiting - device_->Reports.size(), ReportsPerPoll) << name << " " << int(type);
                ASSERT_LE(meter.LineText.Size(), meter.Cable().LineLimit) << name << " " << int(type);
                ASSERT_LE(meter.ReportBuffer.size(), 900u + HidMeterReportSize) << name << " " << int(type);
                for (Integer k = 1; k <= meter.KanalAnz(); ++k)
                    ASSERT_TRUE(std::isfinite(double(meter.GetValue(k)))) << name << " " << int(type);
            }
            if (std::string_view(name) == "silence") {
                EXPECT_FALSE(meter.HasData()) << int(type);
            }
        }
    }
}

// ---- M-3890D

// A frame of two reports with the displays' bits set.
struct TMetexFrame {
    Byte Bytes[18] = {};
    void SetBit(std::size_t n) { Bytes[(n - 1) / 8] |= Byte(1u << (7 - (n - 1) % 8)); }
};

TEST_F(HidDMMTest, TheM3890DReadsItsThreeDisplaysFromTheBits)
{
    auto decoder = CreateHidMeter(0);
    auto& metex = Attach(decoder);
    ASSERT_EQ(metex.KanalAnz(), 4);
    EXPECT_EQ(metex.LongNames[3], "Overrange");
    EXPECT_EQ(metex.ShortNames[3], "OL");
    EXPECT_EQ(metex.LongNames[0], "Kanal 1");
    TMetexFrame frame;
    frame.Bytes[6] = 0xE3;   // °C, °C, °F
    // Display 1: -12.34 (P only: point after digit 2).
    frame.SetBit(16);
    frame.SetBit(14);
    frame.Bytes[3] = 0x12;
    frame.Bytes[4] = 0x34;
    // Display 2: 5.678 (P and Q).
    frame.SetBit(46);
    frame.SetBit(47);
    frame.Bytes[7] = 0x56;
    frame.Bytes[8] = 0x78;
    // Display 3: 901.2 (Q only).
    frame.SetBit(87);
    frame.Bytes[12] = 0x90;
    frame.Bytes[13] = 0x12;
    frame.Bytes[17] = 0xFA;
    // hidraw gives the 8 bytes after the report number.
    device_->Reports.push_back(THidReport(frame.Bytes + 1, frame.Bytes + 9));
    device_->Reports.push_back(THidReport(frame.Bytes + 10, frame.Bytes + 18));
    metex.PollTick();
    EXPECT_FALSE(metex.HasData());
    metex.PollTick();
    EXPECT_TRUE(metex.HasData());
    EXPECT_DOUBLE_EQ(double(metex.GetValue(1)), -12.34);
    EXPECT_DOUBLE_EQ(double(metex.GetValue(2)), 5.678);
    EXPECT_DOUBLE_EQ(double(metex.GetValue(3)), 901.2);
    EXPECT_EQ(metex.GetValue(4), 0.0L);
    EXPECT_EQ(metex.DisplayText(), "-12.34 \xB0" "C");
    EXPECT_EQ(device_->Written.size(), 2u);
    EXPECT_EQ(device_->Written[0], (THidReport{0x00, 0x41, 0x41}));

    // Digit nibble F on display 1: overrange; mA scaled.
    frame = {};
    frame.Bytes[6] = 0x31;
    frame.Bytes[3] = 0xF0;
    frame.Bytes[4] = 0x05;
    frame.Bytes[17] = 0xFA;
    device_->Reports.push_back(THidReport(frame.Bytes + 1, frame.Bytes + 9));
    device_->Reports.push_back(THidReport(frame.Bytes + 10, frame.Bytes + 18));
    metex.PollTick();
    metex.PollTick();
    EXPECT_EQ(metex.GetValue(4), 5.0L);
    EXPECT_EQ(metex.DisplayText(), "?005 mA");
    EXPECT_EQ(metex.GetValue(1), 0.0L);
    // A request that cannot be written clears the values.
    metex.SetValue(2, 1.0L);
    device_->Plugged = false;
    metex.PollTick();
    EXPECT_FALSE(metex.HasData());
    EXPECT_EQ(metex.GetValue(2), 0.0L);
}

// ---- VC1008

// A VC1008 line: 20 bytes, the number (6), the unit (3), then the end 5Ah.
std::vector<THidReport> VC1008Line(const std::string& number, const std::string& unit)
{
    std::string line = std::string(20, '#') + number + unit + "\x5A";
    std::vector<THidReport> reports;
    for (std::size_t i = 0; i < line.size(); i += 7) {
        const std::size_t n = std::min<std::size_t>(7, line.size() - i);
        THidReport report{Byte(0xF0 | n)};
        report.insert(report.end(), line.begin() + long(i), line.begin() + long(i + n));
        report.resize(8, 0);
        reports.push_back(report);
    }
    reports.push_back(EmptyReport());
    return reports;
}

TEST_F(HidDMMTest, TheVC1008TakesAReadingOnlyOnceItHasSettled)
{
    auto decoder = CreateHidMeter(3);
    auto& meter = Attach(decoder);
    const auto& vc1008 = dynamic_cast<const TVC1008&>(meter.Decoder());
    const auto frame = [&](const std::string& number, const std::string& unit) {
        for (const THidReport& report : VC1008Line(number, unit))
            device_->Reports.push_back(report);
        meter.PollTick();
    };
    EXPECT_EQ(device_->Written.size(), 0u);
    // The first reading with a point: it and five more wait.
    for (int i = 0; i < 6; ++i)
        frame(" 12.34", "mV ");
    EXPECT_EQ(meter.GetValue(1), 0.0L);
    frame(" 12.34", "mV ");
    EXPECT_DOUBLE_EQ(double(meter.GetValue(1)), 0.01234);
    EXPECT_EQ(meter.DisplayText(), " 12.34 mV ");
    EXPECT_EQ(device_->Written[0], (THidReport{0x00, 0x02, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(meter.HasData());
    // A new point position: six frames keep the old reading.
    for (int i = 0; i < 6; ++i) {
        frame(" 123.4", "k? ");
        EXPECT_DOUBLE_EQ(double(meter.GetValue(1)), 0.01234) << i;
    }
    frame(" 123.4", "k? ");
    EXPECT_DOUBLE_EQ(double(meter.GetValue(1)), 123400.0);
    EXPECT_EQ(meter.DisplayText(), " 123.4 kOhm ");
    // Three overloads are ignored, a normal frame resets the count.
    for (int i = 0; i < 3; ++i)
        frame("  0.L ", "M? ");
    EXPECT_EQ(vc1008.OverloadCount, 3);
    EXPECT_DOUBLE_EQ(double(meter.GetValue(1)), 123400.0);
    frame(" 120.0", "uA ");
    EXPECT_EQ(vc1008.OverloadCount, 0);
    EXPECT_NEAR(double(meter.GetValue(1)), 120.0E-6, 1E-12);
    EXPECT_EQ(meter.DisplayText(), " 120.0 \xB5" "A ");
    // The fourth overload in a row shows; its point position settles first.
    for (int i = 0; i < 4; ++i)
        frame("  0.L ", "M? ");
    EXPECT_EQ(vc1008.PointPosition, 3);
    // A short line is dropped.
    for (const THidReport& report : {CableReport({'1', '.', '5', 0x5A}), EmptyReport()})
        device_->Reports.push_back(report);
    meter.PollTick();
    EXPECT_NEAR(double(meter.GetValue(1)), 120.0E-6, 1E-12);
    // A unit of bytes no table names: each byte its own character, never a
    // letter the three would spell in the program's own form. The overloads
    // moved the point: the seventh frame at the new position reads.
    for (int i = 0; i < 7; ++i)
        frame(" 120.0", HexBytes("81 C4 9B"));
    EXPECT_EQ(meter.DisplayText(), AnsiFromDeviceBytes(" 120.0 " + HexBytes("81 C4 9B")));
    EXPECT_EQ(AnsiCharCount(meter.DisplayText()), 10u);
    EXPECT_DOUBLE_EQ(double(meter.GetValue(1)), 120.0);
}

// ---- The device

TEST_F(HidDMMTest, TheDeviceSetsItsCableUpAndPollsOnItsClock)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    std::unique_ptr<THID_DMM> device(static_cast<THID_DMM*>(CreateObjectByName("THID_DMM")));
    ASSERT_EQ(device->ModelList.size(), 13u);
    EXPECT_EQ(device->PortName, "Multimeter M-3890D USB");
    EXPECT_EQ(device->ModelToType("UNI-T UT61E"), 9);
    EXPECT_EQ(device->ModelToType("VC940 (@USB via Voltcraft 121598)"), 1);
    EXPECT_EQ(device->ModelToType("nothing"), 0);
    ASSERT_EQ(device->Port().Pins.size(), 5u);
    EXPECT_EQ(device->Port().Pins[4]->ShortName, "ERR");
    device->PortName = "VC1008";
    device->SetType(device->ModelToType(device->PortName));
    ASSERT_EQ(device->Port().Pins.size(), 2u);
    device->EnumerateDevices(device->Devices);
    device->ChooseDevice(1);
    device_->Reports.push_back(EmptyReport());   // stale: dropped at the start
    {
        // The start's pauses run on the clock: it moves while they wait.
        std::atomic<bool> started{false};
        std::thread mover([&] {
            while (!started) {
                clock.AdvanceMs(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        device->SimStart();
        started = true;
        mover.join();
    }
    ASSERT_EQ(device_->FeaturesSet.size(), 1u);
    EXPECT_EQ(device_->FeaturesSet[0][1], 0x80);
    EXPECT_EQ(device_->Written.size(), 1u);
    EXPECT_TRUE(device_->Reports.empty());
    EXPECT_EQ(device->getOutputValue(1), 5.0L);
    for (const THidReport& report : VC1008Line(" 1.000", "V  "))
        device_->Reports.push_back(report);
    clock.AdvanceMs(200);
    ASSERT_TRUE(WaitFor([&] { return device_->Reports.empty(); }));
    clock.AdvanceMs(200);
    ASSERT_TRUE(WaitFor([&] { return device->getOutputValue(1) == 0.0L; }));
    device->SimStop();
    EXPECT_FALSE(device->Decoder().PollTimer.Enabled());
    EXPECT_EQ(device_->OpenHandles, 1);   // the test's own
}

TEST_F(HidDMMTest, TheRecordKeepsTheModelAndTheDeviceIds)
{
    std::unique_ptr<THID_DMM> device(static_cast<THID_DMM*>(CreateObjectByName("THID_DMM")));
    device->EnumerateDevices(device->Devices);
    device->ChooseDevice(1);
    device->PortName = "UNI-T UT803";
    device->SetType(4);
    TMemoryStream stream;
    {
        TWriter writer(stream);
        device->writeToStream(stream, writer);
        writer.FlushBuffer();
    }
    const std::vector<Byte> bytes = stream.Bytes();
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::vector<Byte>(bytes.end() - 4, bytes.end()), (std::vector<Byte>{0x86, 0x1A, 0x08, 0xE0}));
    std::unique_ptr<THID_DMM> read(static_cast<THID_DMM*>(CreateObjectByName("THID_DMM")));
    stream.SetPosition(0);
    TReader reader(stream);
    read->readFromStream(stream, reader);
    EXPECT_EQ(read->PortName, "UNI-T UT803");
    EXPECT_EQ(read->TypeCode, 4);
    EXPECT_EQ(read->ChosenDevice.VendorId, 0x1A86);
    EXPECT_EQ(read->ChosenDevice.ProductId, 0xE008);
    EXPECT_EQ(read->ChosenDevice.Ordinal, 1);
}

TEST_F(HidDMMTest, TheSettingsOfferTheModelsAndThePresentDevices)
{
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        std::unique_ptr<TBTHardware> hardware(
            TBTHardware::CreateHolding(static_cast<TIOInterface*>(CreateObjectByName("THID_DMM"))));
        std::vector<AnsiString> captions;
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            for (const auto& row : dlg.Props->Rows)
                captions.push_back(row->Caption);
            auto* model = static_cast<TComboPropEditor*>(dlg.Props->Rows[0]->Editor)->Combo;
            auto* driver = static_cast<TComboPropEditor*>(dlg.Props->Rows[1]->Editor)->Combo;
            EXPECT_EQ(model->count(), 13);
            EXPECT_EQ(model->itemText(0), "Multimeter M-3890D USB");
            EXPECT_EQ(driver->count(), 2);
            if (!look.isEmpty()) {
                QCoreApplication::processEvents();
                dlg.grab().save(look + "/THID_DMM-" + QString::number(language) + ".png");
            }
            model->setCurrentIndex(12);
            driver->setCurrentIndex(1);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(hardware->EditProperties(), mrOk);
        EXPECT_EQ(hook.Shown()[0], "DMM (USB)");
        EXPECT_EQ(captions, (std::vector<AnsiString>{Translate("Gerät"_ansi), Translate("Treiber") + " [HID]",
                                                     Translate("Zur Laufzeit einstellbar")}));
        auto& device = static_cast<THID_DMM&>(*hardware->Device());
        EXPECT_EQ(device.PortName, "UNI-T UT61E");
        EXPECT_EQ(device.TypeCode, 9);
        EXPECT_EQ(device.ChosenDevice.ProductId, 0xE008);
        EXPECT_EQ(device.Address, 1);
    }
}

} // namespace
