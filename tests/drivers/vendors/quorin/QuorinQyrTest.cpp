// The USB Qyr relay board on the fake "CH341DLL.dll": the line states it
// sets are clocked into a shift register on the test's side, so the tests
// check the bit order and the pattern the relays latch, and when the board
// is written at all.
#include "QuorinTestSupport.h"
#include "drivers/vendors/quorin/DLL_CH341A.h"
#include "drivers/vendors/quorin/IO_QUORIN_Qyr.h"

#include <sstream>

namespace {

// The board's side: D5 shifted in on each rising edge of D3, the register
// latched on the rising edge of D0.
struct TShiftRegister {
    std::vector<int> Bits;          // in the order shifted in
    std::vector<Byte> Latched;      // each pattern latched
    void Take(const std::vector<std::string>& calls)
    {
        Byte previous = 0;
        Byte reg = 0;
        for (const std::string& call : calls) {
            unsigned index = 0, enable = 0, direction = 0, data = 0;
            char c;
            std::istringstream in(call.substr(call.find('(') + 1));
            in >> index >> c >> enable >> c >> direction >> c >> data;
            EXPECT_EQ(enable, 0x3Fu) << call;
            EXPECT_EQ(direction, 0x3Fu) << call;
            if ((data & 0x08) && !(previous & 0x08)) {
                Bits.push_back((data & 0x20) ? 1 : 0);
                reg = Byte((reg << 1) | Bits.back());
            }
            if ((data & 0x01) && !(previous & 0x01))
                Latched.push_back(reg);
            previous = Byte(data);
        }
    }
};

class QuorinQyrTest : public QuorinTest {
protected:
    static TShiftRegister Board(TDriverBench& bench)
    {
        TShiftRegister board;
        board.Take(bench.Fake<TCH341>().CallsOf("CH341SetOutput"));
        return board;
    }
};

TEST_F(QuorinQyrTest, PatternIsShiftedOutMostSignificantBitFirstAndLatched)
{
    const struct {
        std::vector<Integer> On;   // component inputs: REL1 is 0
        Byte Pattern;
        std::vector<int> Bits;
    } cases[] = {
        {{7}, 0x80, {1, 0, 0, 0, 0, 0, 0, 0}},
        {{0}, 0x01, {0, 0, 0, 0, 0, 0, 0, 1}},
        {{0, 2, 7}, 0x85, {1, 0, 0, 0, 0, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Pattern));
        TDriverBench bench("TQUORIN_Qyr", "CH341DLL");
        bench.Start();
        TFakeVendorState& fake = bench.Fake<TCH341>();
        bench.Watched = &fake;
        for (const Integer i : c.On)
            bench.SetInput(i, true);
        bench.Step();
        const TShiftRegister board = Board(bench);
        EXPECT_EQ(board.Bits, c.Bits);
        EXPECT_EQ(board.Latched, std::vector<Byte>{c.Pattern});
        // Eight clock pulses and the latch pulse of 5 ms each: the circuit
        // stepped meanwhile, never into a second transfer.
        EXPECT_EQ(fake.CallsOf("CH341SetOutput").size(), 1u + 1 + 8 * 3 + 1 + 2);
        EXPECT_GE(bench.IdleSteps, 45);
        EXPECT_EQ(bench.Reentries, 0);
        bench.Stop();
    }
}

TEST_F(QuorinQyrTest, OnlyAChangedPatternIsSentAcrossRuns)
{
    TDriverBench bench("TQUORIN_Qyr", "CH341DLL");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(DeviceIndexRow, 4); });
    // All relays off at the first start: the board is already so.
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TCH341>();
    bench.Step(3);
    EXPECT_EQ(fake.Calls, (TCalls{"CH341OpenDevice(4)"}));
    bench.SetInput(3, true);
    bench.Step(3);
    EXPECT_EQ(Board(bench).Latched, std::vector<Byte>{0x08});
    EXPECT_EQ(fake.CallsOf("CH341SetOutput").front(), "CH341SetOutput(4,63,63,0)");
    bench.Stop();
    EXPECT_EQ(fake.Calls.back(), "CH341CloseDevice(4)");
    // The same pattern after a restart is not sent again; a change is.
    fake.Calls.clear();
    bench.Start();
    bench.Step(2);
    EXPECT_EQ(fake.Calls, (TCalls{"CH341OpenDevice(4)"}));
    bench.SetInput(3, false);
    bench.Step(2);
    EXPECT_EQ(Board(bench).Latched, std::vector<Byte>{0x00});
    bench.Stop();
}

// A run that stops inside a clock pulse ends the transfer there, nothing
// latched; the next run sends the pattern whole.
TEST_F(QuorinQyrTest, TransferEndsWhereTheRunStops)
{
    TDriverBench bench("TQUORIN_Qyr", "CH341DLL");
    bench.Start();
    TIOPort& port = *bench.Device().Ports[0];
    port.OnIdle = [&port] { port.Running = false; };
    bench.SetInput(7, true);
    bench.Step();
    TShiftRegister board = Board(bench);
    EXPECT_EQ(board.Bits, std::vector<int>{1});
    EXPECT_TRUE(board.Latched.empty());
    EXPECT_EQ(bench.Fake<TCH341>().CallsOf("CH341SetOutput").size(), 5u);
    bench.Stop();
    bench.Fake<TCH341>().Calls.clear();
    bench.Start();
    bench.Step();
    EXPECT_EQ(Board(bench).Latched, std::vector<Byte>{0x80});
    bench.Stop();
}

} // namespace
