// The ELV-Analyzer on a parallel port in the simulated port space: latched
// outputs, the input multiplexer, the alternating steps, start and stop.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/elv/IO_ELVAnalyser.h"
#include "fakes/FakePcPorts.h"
#include "support/PortCardBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using TAnalyzer = TPortCardBench<TFakeElvAnalyzer>;
using TAccess = TFakePortSpace::TAccess;

// Each test builds its own card on its own simulated port space, so no latch or log carries over
// from one test or case to the next. The vendor rows are registered first because the cards are
// created by device name.
class ELVAnalyserTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    // The writes of the log, as (port, value).
    static std::vector<std::pair<Word, Word>> Written(const TAnalyzer& card)
    {
        // Reads are left out and both ports share one list, so a comparison checks the order
        // across the data and control ports as well as the values. What it covers starts at the
        // last time a test cleared the log.
        std::vector<std::pair<Word, Word>> writes;
        for (const TAccess& access : card.Space().Log)
            if (access.Write)
                writes.emplace_back(access.Port, access.Value);
        return writes;
    }
};

TEST_F(ELVAnalyserTest, OutputsAreLatchedAsTwoBytes)
{
    // A1 to A8 fill the low byte and A9 to A12 the low four bits of the upper one: indexes 7 and
    // 11 give 0x80 and 0x08, which the model latches together as 0x0880.
    const struct {
        std::vector<Integer> High;   // outputs A1.. by index
        Byte Low, Upper;
    } cases[] = {{{0, 8}, 0x01, 0x01}, {{}, 0x00, 0x00}, {{7, 11}, 0x80, 0x08}, {{1, 9, 10}, 0x02, 0x06}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Low * 256 + c.Upper);
        TAnalyzer card("TELVAnalyser", 0x378);
        for (const Integer pin : c.High)
            card.Bench.SetInput(pin, true);
        card.Bench.Start();
        card.Bench.Step();   // the inputs
        // The first step after a start only reads inputs; dropping its accesses leaves the output
        // step alone in the log.
        card.Space().Log.clear();
        card.Bench.Step();   // the outputs
        EXPECT_EQ(Written(card), (std::vector<std::pair<Word, Word>>{{0x378, c.Low},
                                                                     {0x37A, 0},
                                                                     {0x37A, 6},
                                                                     {0x378, c.Upper},
                                                                     {0x37A, 5},
                                                                     {0x37A, 6},
                                                                     {0x378, 0}}));
        EXPECT_EQ(card.Model.Outputs, c.Upper << 8 | c.Low);
        // The 1 ms before the data lines go back to 0.
        const auto& log = card.Space().Log;
        // The last two entries are the control write of 6 and the data write of 0, so their
        // distance is the wait between them.
        EXPECT_GE(log.back().Ns - log[log.size() - 2].Ns, 1'000'000);
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(ELVAnalyserTest, TheMultiplexerReadsTwelveInputsLastFirst)
{
    const struct {
        std::vector<Integer> High;   // E1.. by index
    } cases[] = {{{11}}, {{8}}, {{0}}, {{0, 8, 11}}, {{}}, {{3, 4, 5, 6, 7, 9, 10}}};
    for (const auto& c : cases) {
        TAnalyzer card("TELVAnalyser", 0x278);
        for (const Integer input : c.High)
            card.Model.Inputs[std::size_t(input)] = true;
        card.Bench.Start();
        card.Space().Log.clear();
        card.Bench.Step();
        EXPECT_EQ(card.Model.Selected, (std::vector<Integer>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
        // Zero writes to the data port and all control writes are skipped, which leaves one select
        // value per input.
        std::vector<Word> selects;
        for (const auto& [port, value] : Written(card))
            if (port == 0x278 && value != 0)
                selects.push_back(value);
        // Indexes 11 to 8 set bit 3 and carry index - 8 from bit 4 up, so 10 gives 0x28. Indexes 7
        // to 0 set bit 7 and carry the index in the low bits, so 5 gives 0x85.
        EXPECT_EQ(selects, (std::vector<Word>{0x38, 0x28, 0x18, 0x08, 0x87, 0x86, 0x85, 0x84, 0x83, 0x82, 0x81, 0x80}));
        for (Integer k = 0; k < 12; ++k) {
            const bool high = std::find(c.High.begin(), c.High.end(), k) != c.High.end();
            EXPECT_EQ(card.Bench.Device().getOutputValue(k), high ? 5.0L : 0.0L) << "E" << k + 1;
        }
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(ELVAnalyserTest, StepsAlternateBetweenInputsAndOutputs)
{
    TAnalyzer card("TELVAnalyser", 0x378);
    card.Bench.Start();
    std::vector<Integer> reads;
    for (Integer step = 0; step < 4; ++step) {
        // Cleared in every pass, so each count belongs to a single step: twelve status reads, one
        // per input, or none.
        card.Space().Log.clear();
        card.Bench.Step();
        reads.push_back(card.Reads(0x379));
    }
    EXPECT_EQ(reads, (std::vector<Integer>{12, 0, 12, 0}));
    // The board stepped on during the waits without a transfer inside them.
    EXPECT_GT(card.Bench.IdleSteps, 0);
    EXPECT_EQ(card.Bench.DeviceAs<TELVAnalyser>().Phase, false);
    card.Bench.Stop();
    EXPECT_TRUE(card.Clean());
}

TEST_F(ELVAnalyserTest, StartClearsTheLatchesAndStopLeavesTheControlLinesAtFour)
{
    TAnalyzer card("TELVAnalyser", 0x378);
    // All twelve latches begin set; otherwise the zero expected after the start would hold even if
    // nothing had been latched.
    card.Model.Outputs = 0x0FFF;
    card.Bench.Start();
    EXPECT_EQ(Written(card), (std::vector<std::pair<Word, Word>>{
                                 {0x378, 0}, {0x37A, 0}, {0x37A, 6}, {0x378, 0}, {0x37A, 5}, {0x37A, 6}, {0x378, 0}}));
    EXPECT_EQ(card.Model.Outputs, 0);
    card.Space().Log.clear();
    card.Bench.Stop();
    EXPECT_EQ(Written(card), (std::vector<std::pair<Word, Word>>{{0x37A, 4}}));
    EXPECT_EQ(card.Model.Control, 4);
    EXPECT_TRUE(card.Clean());
}

} // namespace
