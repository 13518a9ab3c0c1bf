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

// A serial meter whose decoder is handed what came and cuts its own frames.
bool CutsItsOwnFrames(Byte type)
{
    for (const TDecoderRow& row : MeterDecoders.Serial)
        if (row.TypeCode == type && row.Line)
            return !row.Line->Frames && row.Line->Framing != TSerialFraming::Window && row.Line->Framing != TSerialFraming::Whole;
    return false;
}

// The golden reading is on the channels and the display: what a frame joined
// from its half before a stop and its rest after the next start would show.
bool ShowsGolden(TDMMInterface& device, const TSerialMultimeter& meter, const TGoldenFrame& golden)
{
    for (std::size_t k = 0; k < golden.Values.size(); ++k) {
        if (golden.Values[k] == Unchanged)
            continue;
        const double value = static_cast<double>(device.getOutputValue(static_cast<Integer>(k)));
        if (std::abs(value - golden.Values[k]) > std::abs(golden.Values[k]) * 1e-12)
            return false;
    }
    return !golden.Display || *golden.Display == UnchangedText || meter.DisplayText() == *golden.Display;
}

// One case a meter type framed by its bytes.
class MeterStartSweep : public MeterStreamSweep {};

// A meter stopped while half a frame had come and started again: the rest of
// that frame after the start is no frame with the half from before it. The
// next whole frames read as sent.
TEST_P(MeterStartSweep, AFrameBegunBeforeAStopIsForgottenAtTheNextStart)
{
    const TGoldenFrame& golden = GetParam().Golden;
    const std::string& frame = golden.Frames.front();
    TDMMInterface& device = Start(golden.Type);
    TSerialMultimeter& decoder = device.Decoder();
    // Channels that stay 0 and no display make a joined frame unseen.
    const bool seen = !ShowsGolden(device, decoder, golden);
    ASSERT_TRUE(Deliver(frame.substr(0, frame.size() / 2)));
    device.SimStop();
    device.SimStart();
    written_ = decoder.Comm().BytesRead();
    ASSERT_TRUE(Deliver(frame.substr(frame.size() / 2)));
    if (seen) {
        EXPECT_FALSE(ShowsGolden(device, decoder, golden)) << "the halves of one frame from either side of a stop were read as one";
    }
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::string& f : golden.Frames)
            ASSERT_TRUE(Deliver(f));
    }
    ExpectGoldenReading(device, decoder, golden);
}

// A cable pulled after any byte of a frame and put back seconds later: the
// frame's rest then is no frame with its start from before (no meter sends
// a frame's bytes that far apart): the meter shows what the rest alone
// shows after that silence. The next whole frames read as sent.
TEST_P(MeterStartSweep, AFrameCutByAPulledCableIsForgottenWhenItsRestComesSecondsLater)
{
    const TGoldenFrame& golden = GetParam().Golden;
    const std::string& frame = golden.Frames.front();
    // Started anew, the frame's first `cut` bytes (or none), seven seconds
    // without a byte (the meter's watchdog ticking until it counts the line
    // as silent, and twice more), then the rest: whether the golden reading
    // shows, and whether it showed at the start.
    const auto pulled = [&](std::size_t cut, bool start) {
        if (device_)
            device_->SimStop();
        TDMMInterface& device = Start(golden.Type);
        TSerialMultimeter& decoder = device.Decoder();
        written_ = decoder.Comm().BytesRead();
        const bool atStart = ShowsGolden(device, decoder, golden);
        if (start) {
            EXPECT_TRUE(Deliver(frame.substr(0, cut)));
        }
        // The watchdog's ticks as its timer gives them, each once the clock
        // moved on by its period: until the line counts as silent, twice
        // more, and seven seconds at least.
        const Cardinal period = decoder.WatchdogTimer.Interval();
        Cardinal silent = 0;
        for (Integer ticks = 0; ticks < decoder.Row().SilentLimit + 3 || silent < 7000; ++ticks) {
            clock_.AdvanceMs(period);
            silent += period;
            decoder.WatchdogTick();
        }
        EXPECT_TRUE(Deliver(frame.substr(cut)));
        return std::pair{ShowsGolden(device, decoder, golden), atStart};
    };
    for (std::size_t cut = 1; cut < frame.size(); ++cut) {
        SCOPED_TRACE("pulled after byte " + std::to_string(cut));
        const bool restAlone = pulled(cut, false).first;
        const auto [shown, atStart] = pulled(cut, true);
        if (!atStart) {
            EXPECT_EQ(shown, restAlone) << "a frame's start and its rest seven seconds later were read as one";
        }
        TDMMInterface& device = *device_;
        TSerialMultimeter& decoder = device.Decoder();
        for (int round = 1; round <= 2; ++round)
            for (const std::string& f : golden.Frames)
                ASSERT_TRUE(Deliver(f));
        ExpectGoldenReading(device, decoder, golden);
    }
}

// A meter whose frames all come damaged, or that sends only noise, is not
// read: the error pin says so and its last reading goes as for a silent one,
// never kept as if it were still being sent. Taken by the decoders that cut
// their own frames (no framer tells the meter for them).
TEST_P(MeterStartSweep, OnlyDamagedFramesOrNoiseRaiseTheErrorPinAndKeepNoStaleReading)
{
    const TGoldenFrame& golden = GetParam().Golden;
    if (!CutsItsOwnFrames(golden.Type))
        return;
    const std::string& frame = golden.Frames.front();
    // A byte lost in the middle. The VC 635/655/675 line has no length or
    // check of its own: one digit fewer is a line of its form, so only its
    // noise is looked at.
    std::string damaged = frame;
    damaged.erase(damaged.begin() + long(frame.size() / 2));
    const bool lossShows = golden.Type != 13;
    std::string noise;
    for (int i = 0; i < 64; ++i)
        noise += "\x00\xFF\x55\xAA"[i % 4];
    for (const auto& [name, bytes] : {std::pair{"damaged frames", damaged}, std::pair{"noise", noise}}) {
        SCOPED_TRACE(name);
        if (bytes == damaged && !lossShows)
            continue;
        TDMMInterface& device = Start(golden.Type);
        TSerialMultimeter& decoder = device.Decoder();
        const Integer err = decoder.KanalAnz();
        written_ = decoder.Comm().BytesRead();
        for (const std::string& f : golden.Frames)
            ASSERT_TRUE(Deliver(f));
        ExpectGoldenReading(device, decoder, golden);
        const bool clears = decoder.Row().SilenceClears;
        const bool observable = golden.Values.size() > 1 || golden.Values.front() != 0.0;
        const auto stale = [&] { return clears && observable && ShowsGolden(device, decoder, golden); };
        // The bytes keep coming while the meter's watchdog ticks, each tick
        // once the line took what came before it. A polled meter reads only
        // at its ticks, and a pty hands written bytes on a little later: it
        // ticks on until it took them, or it would wait for them for ever.
        const bool polled = decoder.Row().Framing == TSerialFraming::Polled;
        WaitFor([&, &bytes = bytes] {
            if (decoder.Comm().BytesRead() >= written_) {
                written_ += bytes.size();
                meter_.pty.Device.Write(bytes);
                clock_.AdvanceMs(decoder.WatchdogTimer.Interval());
            } else if (polled) {
                clock_.AdvanceMs(decoder.WatchdogTimer.Interval());
            }
            return device.getOutputValue(err) == 5.0L && !stale();
        });
        EXPECT_EQ(device.getOutputValue(err), 5.0L) << "the error pin stayed low";
        EXPECT_FALSE(stale()) << "the last reading stayed";
        device_->SimStop();
        device_.reset();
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

std::vector<TSweepCase> EveryMeterFramedByBytes()
{
    std::vector<TSweepCase> cases = StreamSweepCases(TMeterBus::Serial, "Type", std::vector<TStreamDisturbance<std::string>>{{"Start", nullptr}});
    std::erase_if(cases, [](const TSweepCase& c) { return FramedByTime(c.Golden.Type); });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Meters, MeterStartSweep, ::testing::ValuesIn(EveryMeterFramedByBytes()), TRowName());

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
