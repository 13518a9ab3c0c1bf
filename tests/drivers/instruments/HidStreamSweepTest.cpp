// Every USB meter (behind its adapter cable, or with a HID interface of its
// own) in a run on a fake HID device, its meter's bytes in its cable's own
// report encoding, as sent and out of step: exactly as sent, a reception
// that starts inside a frame, a byte lost, a byte added, a garbled end
// byte, silence, a flood, a frame sent twice, a record cut short before a
// pause, a frame whose reports come
// over two polls. Whole frames follow, one poll after each (or each over two
// polls), and each must show the golden frame's values on the right channels
// and stay so; after every poll no channel or display shows what the golden
// frame does not. The cables whose polls stand alone lose a frame split
// across two polls: with every frame so split, nothing reads.
#include "drivers/instruments/IO_HID_DMM.h"
#include "drivers/instruments/MM_DecoderRows.h"
#include "drivers/instruments/MM_HIDMultimeter.h"

#include "MeterTestSupport.h"
#include "StreamSweepSupport.h"
#include "engine/Globals.h"
#include "fakes/FakeHid.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The meter's bytes as its cable or interface carries them: one unit a byte
// on the stream framings, one a report where every report is whole.
using TUnits = std::vector<std::string>;

// The frame's first half in one poll, the rest in the next.
std::vector<TUnits> OverTwoPolls(const TUnits& f)
{
    const long half = long(f.size() / 2);
    return {TUnits(f.begin(), f.begin() + half), TUnits(f.begin() + half, f.end())};
}

TUnits Join(const TUnits& a, const TUnits& b)
{
    TUnits joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// Beyond every stream's disturbances: a flood, a frame sent twice, a frame
// whose reports come over two polls.
std::vector<TStreamDisturbance<TUnits>> HidDisturbances()
{
    std::vector<TStreamDisturbance<TUnits>> disturbances = StreamDisturbances<TUnits>();
    disturbances.insert(disturbances.end(),
                        {
                            {"Flood",
                             [](const TUnits& f) {
                                 // Bytes that are payload on every cable, far past any line's limit.
                                 return std::vector<TUnits>{TUnits(3000 / f.front().size(), std::string(f.front().size(), '?'))};
                             }},
                            {"SentTwice", [](const TUnits& f) { return std::vector<TUnits>{Join(f, f)}; }},
                            // Its first half, then a poll that reads nothing.
                            {"CutShort",
                             [](const TUnits& f) {
                                 return std::vector<TUnits>{TUnits(f.begin(), f.begin() + long(f.size() / 2)), TUnits{}};
                             }},
                            {"OverTwoPolls", OverTwoPolls},
                            {"EveryFrameOverTwoPolls", OverTwoPolls, true},
                        });
    return disturbances;
}

using THidSweepCase = TStreamSweepCase<TUnits>;

// The golden line (as the cable cuts it out) back as the meter's units: the
// lead byte the framing drops, the CR LF it leaves out.
TUnits MeterUnits(const TCableRow& cable, const std::string& line)
{
    TUnits units;
    if (cable.Framing == TReportFraming::Whole) {
        for (std::size_t i = 0; i < line.size(); i += HidMeterReportSize)
            units.push_back(line.substr(i, HidMeterReportSize));
        return units;
    }
    std::string bytes = line;
    if (cable.Lead != 0)
        bytes.insert(bytes.begin(), char(cable.Lead));
    if (cable.Framing != TReportFraming::Reports && !cable.KeepEnd)
        bytes += "\r\n";
    for (const char c : bytes)
        units.emplace_back(1, c);
    return units;
}

// The units as the device's input reports (hidraw leaves out the report
// number): a whole report as it is; stream bytes six to a report after a
// count byte, with the bits the cable's mask takes away set; the framing of
// kept reports reads a report once another follows it.
std::vector<THidReport> CableReports(const TCableRow& cable, const TUnits& units)
{
    std::vector<THidReport> reports;
    if (cable.Framing == TReportFraming::Whole) {
        for (const std::string& unit : units) {
            THidReport report(unit.begin() + 1, unit.end());
            report.resize(HidMeterReportSize - 1, 0);
            reports.push_back(report);
        }
        return reports;
    }
    std::string bytes;
    for (const std::string& unit : units)
        bytes += unit;
    const Byte unmasked = Byte(~cable.Mask);
    for (std::size_t i = 0; i < bytes.size(); i += 6) {
        const std::size_t n = std::min<std::size_t>(6, bytes.size() - i);
        THidReport report{Byte(0xF0 | n)};
        for (std::size_t k = 0; k < n; ++k)
            report.push_back(Byte(Byte(bytes[i + k]) | unmasked));
        report.resize(HidMeterReportSize - 1, 0);
        reports.push_back(report);
    }
    if (cable.Framing == TReportFraming::Reports) {
        THidReport empty(HidMeterReportSize - 1, 0);
        empty[0] = 0xF0;
        reports.push_back(empty);
    }
    return reports;
}

class HidStreamSweep : public ::testing::TestWithParam<THidSweepCase> {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        RegisterClass(TBTHardware::StaticClass());
        RegisterClass(HidDMMRows()[0]->Class);
        hid_ = &backend_.Add("/dev/hidraw7", "Cable", 0x1A86, 0xE008, "USB adapter");
    }
    void TearDown() override
    {
        if (device_)
            device_->SimStop();
        device_.reset();
        ResetGlobals();
    }

    // The device started on the fake HID device; its poll then runs here,
    // one PollTick as its timer gives it.
    THID_DMM& Start(Byte type)
    {
        device_.reset(static_cast<THID_DMM*>(CreateObjectByName("THID_DMM")));
        device_->SetType(type);
        device_->EnumerateDevices(device_->Devices);
        device_->ChooseDevice(1);
        // The start's pauses run on the clock: it moves while they wait.
        std::atomic<bool> started{false};
        std::thread mover([&] {
            while (!started) {
                clock_.AdvanceMs(10);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        device_->SimStart();
        started = true;
        mover.join();
        device_->Decoder().PollTimer.SetEnabled(false);
        return *device_;
    }

    // The units' reports, then polls until the device took them all.
    void Deliver(const TUnits& units)
    {
        for (const THidReport& report : CableReports(device_->Decoder().Cable(), units))
            hid_->Reports.push_back(report);
        do
            Poll();
        while (!hid_->Reports.empty());
    }
    void Poll()
    {
        clock_.AdvanceMs(200);
        device_->Decoder().PollTick();
        if (check_)
            check_();
    }

    std::function<void()> check_;

    TFakeClock clock_{1'000'000'000};
    TScopedClock installed_{clock_};
    TFakeHidBackend backend_;
    TFakeHidDevice* hid_ = nullptr;
    std::unique_ptr<THID_DMM> device_;
};

TEST_P(HidStreamSweep, WholeFramesAfterTheDisturbanceReadRightAndStayRight)
{
    const THidSweepCase& c = GetParam();
    const TGoldenFrame& golden = c.Golden;
    THID_DMM& device = Start(golden.Type);
    THIDMultimeter& meter = device.Decoder();
    const TCableRow& cable = meter.Cable();
    const std::string disturbance = c.Disturbance.Name;
    // A frame of more than so many bytes has no length of its own and no
    // field of it is tested: a byte lost or added among its data shifts the
    // bytes after it, which are read where they fall.
    const bool shifted = cable.Rule == TLengthRule::MoreThan && cable.Framing != TReportFraming::Whole &&
                         (disturbance == "LostByte" || disturbance == "ExtraByte");
    const AnsiString before = meter.DisplayText();
    // The VC1008's line has no length: a flood or a record cut short is read
    // with the line its end byte ends (bytes 21..26 counted from their start).
    const bool readWithNext = golden.Type == 3 && (disturbance == "Flood" || disturbance == "CutShort");
    check_ = [&] {
        if (shifted || readWithNext)
            return;
        for (std::size_t k = 0; k < golden.Values.size(); ++k) {
            const double value = static_cast<double>(device.getOutputValue(static_cast<Integer>(k)));
            const bool allowed = value == 0.0 || golden.Values[k] == Unchanged ||
                                 std::abs(value - golden.Values[k]) <= std::abs(golden.Values[k]) * 1e-12;
            EXPECT_TRUE(allowed) << "channel " << k + 1 << " reads " << value;
        }
        if (golden.Display && *golden.Display != UnchangedText) {
            const AnsiString shown = meter.DisplayText();
            EXPECT_TRUE(shown == before || shown == *golden.Display) << "the display shows \"" << shown << "\"";
        }
    };
    // Polls that stand alone lose every frame split across two of them.
    const bool allLost = c.Disturbance.SplitFrames &&
                         (cable.Framing == TReportFraming::Chunks || cable.Framing == TReportFraming::Marked);
    if (c.Disturbance.Disturb) {
        for (const TUnits& poll : c.Disturbance.Disturb(MeterUnits(cable, golden.Frames.front())))
            Deliver(poll);
    } else {
        // Silent past the values' clearing.
        for (int i = 0; i <= cable.NoData; ++i)
            Poll();
    }
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::string& frame : golden.Frames) {
            if (!c.Disturbance.SplitFrames) {
                Deliver(MeterUnits(cable, frame));
                continue;
            }
            for (const TUnits& poll : OverTwoPolls(MeterUnits(cable, frame)))
                Deliver(poll);
        }
        if (allLost) {
            for (std::size_t k = 0; k < golden.Values.size(); ++k)
                EXPECT_EQ(device.getOutputValue(static_cast<Integer>(k)), 0.0L) << "channel " << k + 1;
            EXPECT_FALSE(meter.HasData());
            continue;
        }
        // After that line a new point position settles for a round.
        if (readWithNext && round == 1)
            continue;
        ExpectGoldenReading(device, meter, golden);
        // A poll tells the count of the polls before it.
        if (round > 1) {
            EXPECT_TRUE(meter.HasData());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Meters, HidStreamSweep, ::testing::ValuesIn(StreamSweepCases(TMeterBus::Usb, "UsbType", HidDisturbances())), TRowName());

} // namespace
