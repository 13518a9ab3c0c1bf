// The ELV ADA8 and ADA16-2 converter cards on their models: the ADA8's
// two-step D/A and its eight conversions per step behind the control
// register each card keeps for itself, the ADA16-2's resolution, status and
// sign, its outputs, records and the path a card runs without port access.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/elv/IO_ADA.h"
#include "engine/AnsiLiteral.h"
#include "fakes/FakeLineBus.h"
#include "fakes/FakePortCards.h"
#include "platform/Stream.h"
#include "support/PortCardBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TADA8Card = TPortCardBench<TFakeADA8>;
using TADA162Card = TPortCardBench<TFakeADA162>;
using TADAAccess = TFakePortSpace::TAccess;

class ADATest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    // The ADA8 busy-waits on the clock: this one, installed over the
    // bench's, moves on every read.
    TSteppingClock busyClock_{10'000};

    static std::vector<TADAAccess> StepLog(TFakePortSpace& space, TDriverBench& bench)
    {
        space.Log.clear();
        bench.Step();
        return space.Log;
    }
};

TEST_F(ADATest, ADA8WritesOneOutputOverTwoStepsAndLatchesItWhenBitSixFalls)
{
    TADA8Card card("TADA8", 0x300);
    TScopedClock busy(busyClock_);
    card.Bench.SetInputValue(3, 1.28L);   // DA3
    card.Bench.Start();
    card.Bench.Step(6);                   // DA0 .. DA2, each set and latched
    // The input side left multiplexer channel 7 in bits 3..5.
    const std::vector<TADAAccess> set = StepLog(card.Space(), card.Bench);
    ASSERT_GE(set.size(), 3u);
    EXPECT_EQ(std::vector<TADAAccess>(set.begin(), set.begin() + 3),
              (std::vector<TADAAccess>{{true, 0x303, 8, 0x7A}, {true, 0x303, 8, 0x7B}, {true, 0x302, 8, 128}}));
    EXPECT_EQ(card.Model.DA[3], 0);
    const std::vector<TADAAccess> latch = StepLog(card.Space(), card.Bench);
    EXPECT_EQ(latch.front(), (TADAAccess{true, 0x303, 8, 0x3B}));
    EXPECT_EQ(card.Model.DA[3], 128);
    // Every channel is written again after sixteen steps.
    card.Bench.SetInputValue(3, 2.55L);
    card.Bench.Step(16);
    EXPECT_EQ(card.Model.DA[3], 255);
    card.Bench.Stop();
    EXPECT_TRUE(card.Clean());
}

TEST_F(ADATest, ADA8ConvertsAllEightInputsInEveryStepSelectingWithBitsThreeToFive)
{
    TADA8Card card("TADA8", 0x300);
    TScopedClock busy(busyClock_);
    for (Integer n = 0; n < 8; ++n)
        card.Model.Converter.Values[std::size_t(n)] = Word(10 * n + 3);
    card.Bench.Start();
    const Int64 before = busyClock_.Peek();
    card.Bench.Step();
    const Int64 waited = busyClock_.Peek() - before;
    // Latch set with DA0, then the multiplexer channel in bits 3..5, the
    // other bits kept: AD5 gives 0x28 with the latch bit beside it.
    EXPECT_EQ(card.Model.Controls,
              (std::vector<Byte>{0x40, 0x40, 0x40, 0x48, 0x50, 0x58, 0x60, 0x68, 0x70, 0x78}));
    EXPECT_EQ(card.Model.Converter.Conversions, (std::vector<Integer>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Each conversion: select, start, read.
    EXPECT_EQ(card.Writes(0x300), std::vector<Word>(8, 0));
    EXPECT_EQ(card.Reads(0x300), 8);
    for (Integer n = 0; n < 8; ++n)
        EXPECT_NEAR(double(card.Bench.Device().getOutputValue(n)), (10 * n + 3) * 0.01, 1e-12) << n;
    // The waits are busy: at least 0.4 ms per channel, and the board never steps.
    EXPECT_GE(waited, 3'200'000);
    EXPECT_EQ(card.Bench.IdleSteps, 0);
    card.Bench.Stop();
    EXPECT_TRUE(card.Clean());
}

TEST_F(ADATest, EachADA8KeepsItsOwnControlRegister)
{
    // A first card's run leaves its latch set and channel 7 selected.
    {
        TADA8Card first("TADA8", 0x300);
        TScopedClock busy(busyClock_);
        first.Bench.Start();
        first.Bench.Step();
        first.Bench.Stop();
        EXPECT_EQ(first.Model.Controls.back(), 0x78);
    }
    // Another card starts from its own register, not from what the first wrote.
    TADA8Card second("TADA8", 0x310);
    TScopedClock busy(busyClock_);
    second.Bench.Start();
    second.Bench.Step(2);
    EXPECT_EQ(std::vector<Byte>(second.Model.Controls.begin(), second.Model.Controls.begin() + 3),
              (std::vector<Byte>{0x40, 0x40, 0x40}));
    EXPECT_EQ(second.Model.Controls[10], 0x38);   // the latch cleared, DA0
    second.Bench.Stop();
    EXPECT_TRUE(second.Clean());
}

TEST_F(ADATest, ADA162ResolutionSetsTheRawRangeAndTheStartCommand)
{
    const struct {
        Integer Index;
        Word RawMax;
    } cases[] = {{0, 65535}, {4, 4095}, {7, 511}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        TADA162Card card("TADA162", 0x300);
        card.Bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("Auflösung"_ansi, c.Index); });
        const TIOPort& inputs = *card.Bench.Device().Ports[1];
        for (const auto& pin : inputs.Pins) {
            EXPECT_EQ(pin->RawMin, 0);
            EXPECT_EQ(pin->RawMax, c.RawMax);
        }
        card.Model.Converter.HoldReady = true;
        card.Bench.Start();
        card.Bench.Step(4);
        // Start channel 0, read it and start channel 1, start it again (the
        // next step always starts), read it.
        const Byte command = Byte(c.Index << 4);
        EXPECT_EQ(card.Model.Commands, (std::vector<Byte>{command, Byte(command + 1), Byte(command + 1),
                                                          Byte(command + 2)}));
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(ADATest, ADA162ReadsCountStatusAndSign)
{
    const struct {
        Word Result;
        bool Overrange, Positive;
        Extended Volts;
    } cases[] = {
        {4095, false, true, 2.0L},   {4095, false, false, -2.0L}, {0xFFFF, false, true, 0.0L},
        {2048, false, true, 2.0L / 4095 * 2048}, {9000, false, true, 2.0L}, {12, true, true, 2.0L},
        {12, true, false, -2.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Result);
        TADA162Card card("TADA162", 0x300);
        card.Bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Auflösung"_ansi, 4); });   // 12 bit
        card.Model.Converter.Values[0] = c.Result;
        card.Model.Overrange = c.Overrange;
        card.Model.Positive = c.Positive;
        card.Model.Converter.HoldReady = true;
        card.Bench.Start();
        card.Bench.Step(2);
        EXPECT_NEAR(double(card.Bench.Device().getOutputValue(0)), double(c.Volts), 1e-12);
        EXPECT_EQ(card.Reads(0x301), c.Overrange ? 0 : 1);
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(ADATest, ADA162ThatNeverGetsReadyKeepsItsPinsAndPollsOncePerStep)
{
    TADA162Card card("TADA162", 0x300);
    card.Model.Converter.BusyPolls = 1'000'000;
    card.Bench.Start();
    card.Bench.Step();   // start
    card.Bench.Device().Ports[1]->Pins[0]->SetValue(1.5L);
    card.Space().Log.clear();
    card.Bench.Step(5);
    EXPECT_EQ(card.Reads(0x302), 5);
    EXPECT_EQ(card.Reads(0x300) + card.Reads(0x301), 0);
    EXPECT_EQ(card.Model.Commands.size(), 1u);
    EXPECT_EQ(card.Bench.Device().getOutputValue(0), 1.5L);
    // The conversion's wait lets the board step on.
    EXPECT_GT(card.Bench.IdleSteps, 0);
    card.Bench.Stop();
    EXPECT_TRUE(card.Clean());
}

TEST_F(ADATest, ADA162WritesOneOutputPerStep)
{
    const struct {
        Extended Volts;
        Word Count;
    } cases[] = {{0.0L, 2048}, {-2.0L, 0}, {2.0L, 4095}, {-3.0L, 0}, {1.0L, 3071}};
    for (const auto& c : cases) {
        SCOPED_TRACE(double(c.Volts));
        TADA162Card card("TADA162", 0x300);
        card.Bench.SetInputValue(2, c.Volts);   // DA2
        card.Bench.Start();
        card.Bench.Step(3);
        const std::vector<Word> select = card.Writes(0x302);
        ASSERT_EQ(select.size(), 3u);
        EXPECT_EQ(select[2], Word(0x20 | c.Count >> 8));
        EXPECT_EQ(card.Writes(0x301).back(), Word(c.Count & 0xFF));
        EXPECT_EQ(card.Model.DA[2], c.Count);
        card.Bench.Step(8);
        EXPECT_EQ(card.Writes(0x302).size(), 11u);
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(ADATest, ADA162RecordKeepsTheResolutionAndRefusesOneOutsideTheTable)
{
    TADA162Card card("TADA162", 0x300);
    card.Bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Auflösung"_ansi, 7); });
    TADA162Card copy("TADA162", 0x300);
    copy.Bench.ReadRecord(card.Bench.Record());
    const TADA162AInPort& inputs = copy.Bench.DeviceAs<TADA162>().Inputs();
    EXPECT_EQ(inputs.Resolution, 7);
    EXPECT_EQ(inputs.Pins[7]->RawMax, 511);
    // A resolution the table lacks, as a damaged file would hold it.
    for (const Byte resolution : {8, 200}) {
        SCOPED_TRACE(resolution);
        card.Bench.DeviceAs<TADA162>().Inputs().Resolution = resolution;
        EXPECT_THROW(copy.Bench.ReadRecord(card.Bench.Record()), EReadError);
    }
}

// Without port access the cards run their path on reads that give 3: the
// ADA16-2 takes that as ready with overrange, so every input reads minus its
// full scale; the warning comes once per run.
TEST_F(ADATest, WithoutPortAccessTheCardsWarnOnceAndReadWhatTheEmptyBusGives)
{
    for (const char* name : {"TADA8", "TADA162"}) {
        SCOPED_TRACE(name);
        TFakePortSpaceScope ports;
        ports.Space().Refused = {{0, 0xFFFF, true}};
        TDriverBench bench(name);
        TScopedClock busy(busyClock_);
        bench.Device().Address = 0x300;
        bench.Device().updatePorts();
        for (int run = 1; run <= 2; ++run) {
            bench.Start();
            bench.Step(4);
            bench.Stop();
            EXPECT_EQ(bench.Boxes(), std::vector<AnsiString>(std::size_t(run), "Port access failed!"));
        }
        const Extended expected = std::string(name) == "TADA8" ? 0.03L : -2.0L;
        EXPECT_NEAR(double(bench.Device().getOutputValue(0)), double(expected), 1e-12);
        EXPECT_TRUE(ports.Space().Log.empty());
        EXPECT_EQ(ports.Space().Violations, 0);
    }
}

} // namespace
