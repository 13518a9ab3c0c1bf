// Every serial meter decoder in a run on a pty, its stream as the meter
// sends it and out of step: exactly as sent, a reception that starts inside
// a frame, a byte lost, a byte added, a garbled end byte, silence. Whole
// frames follow, each read by the run as its receive event or poll reads
// it, and each must show the golden frame's values on the right channels,
// with the error pin down once whole frames come. Time moves only on the
// fake clock.
#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/MM_DecoderRows.h"

#include "MeterLineTable.h"
#include "MeterTestSupport.h"
#include "StreamSweepSupport.h"
#include "engine/Globals.h"
#include "platform/Clock.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using TSweepCase = TStreamSweepCase<std::string>;

class MeterStreamSweep : public ::testing::TestWithParam<TSweepCase> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override
    {
        if (device_)
            device_->SimStop();
        ResetGlobals();
    }

    TDMMInterface& Start(Byte type)
    {
        device_ = std::make_unique<TDMMInterface>();
        device_->SetType(type);
        device_->SetComPort(MeterCom);
        device_->SimStart();
        return *device_;
    }

    // The bytes onto the line, then the run reads until the line took them
    // all: the receive event reads at once, a polled meter at its ticks.
    bool Deliver(const std::string& bytes)
    {
        written_ += bytes.size();
        meter_.pty.Device.Write(bytes);
        TSerialMultimeter& decoder = device_->Decoder();
        const bool polled = decoder.Row().Framing == TSerialFraming::Polled;
        return WaitFor([&] {
            if (polled)
                clock_.AdvanceMs(decoder.WatchdogTimer.Interval());
            return decoder.Comm().BytesRead() >= written_;
        });
    }

    TFakeClock clock_{1'000'000'000};
    TScopedClock installed_{clock_};
    TPtyMeter meter_;
    std::unique_ptr<TDMMInterface> device_;
    std::size_t written_ = 0;
};

TEST_P(MeterStreamSweep, WholeFramesAfterTheDisturbanceReadRightAndStayRight)
{
    const TSweepCase& c = GetParam();
    const TGoldenFrame& golden = c.Golden;
    TDMMInterface& device = Start(golden.Type);
    TSerialMultimeter& decoder = device.Decoder();
    const Integer err = decoder.KanalAnz();
    if (c.Disturbance.Disturb) {
        for (const std::string& bytes : c.Disturbance.Disturb(golden.Frames.front()))
            ASSERT_TRUE(Deliver(bytes));
    } else {
        // Silent past the values' clearing: the error pin says so.
        ASSERT_TRUE(WaitFor([&] {
            clock_.AdvanceMs(decoder.WatchdogTimer.Interval());
            return device.getOutputValue(err) == 5.0L;
        }));
    }
    const bool nextLost = c.Disturbance.Disturb && NextFrameLost(golden.Type, c.Disturbance.Name);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::string& frame : golden.Frames)
            ASSERT_TRUE(Deliver(frame));
        if (round == 1 && nextLost)
            continue;
        ExpectGoldenReading(device, decoder, golden);
        EXPECT_TRUE(decoder.HasData());
    }
}

// A meter whose frames are cut only by the pause after a burst (no length,
// end or field marks one) is read by the meter delivery table, which waits
// for each pause's end; the sweep takes the meters framed by their bytes.
bool FramedByTime(Byte type)
{
    for (const TDecoderRow& row : MeterDecoders.Serial)
        if (row.TypeCode == type && row.Line)
            return row.Line->Framing == TSerialFraming::Window || row.Line->Framing == TSerialFraming::Whole;
    return false;
}

std::vector<TSweepCase> FramedByBytes()
{
    std::vector<TSweepCase> cases = StreamSweepCases(TMeterBus::Serial, "Type", StreamDisturbances<std::string>());
    std::erase_if(cases, [](const TSweepCase& c) { return FramedByTime(c.Golden.Type); });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Meters, MeterStreamSweep, ::testing::ValuesIn(FramedByBytes()), TRowName());

TEST(MeterStreamSweepRows, EveryMeterFramedByTimeHasARowOfTheDeliveryTable)
{
    const auto& lines = MeterLines();
    for (const TGoldenFrame& golden : FirstReadingFrames()) {
        if (golden.Bus != TMeterBus::Serial || !FramedByTime(golden.Type))
            continue;
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const TTableLine& l) { return l.Type == golden.Type; }))
            << "type " << int(golden.Type) << " is framed by the pause after a burst and no row of the meter "
            << "delivery table reads it";
    }
}

} // namespace
