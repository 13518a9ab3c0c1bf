// The Super-4 relay board on the fake D2XX backend: the bit-bang byte of the
// relays, the first write a second after the start, nothing while the relays
// stay, and a board unplugged mid-run that opens again at the next start.
#include "drivers/vendors/VendorFamilies.h"
#include "engine/AnsiLiteral.h"
#include "drivers/vendors/tctec/IO_Super4Rel.h"
#include "fakes/FakeD2xx.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TCalls = std::vector<std::string>;

class Super4RelTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    // A bench with the first attached Super-4 chosen.
    static void ChooseBoard(TDriverBench& bench)
    {
        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Gerät"_ansi, 1); });
    }

    TFakeD2xx ftdi;
    TFakeD2xxBoard& board = ftdi.Attach("TCTEC USB RELAY");
};

TEST_F(Super4RelTest, RelayPatternInBitBangModeOnlyOnChange)
{
    const struct {
        std::vector<Integer> RelaysOn;
        Byte Pattern;
    } cases[] = {{{0, 2}, 0xFA}, {{}, 0xFF}, {{0, 1, 2, 3}, 0xF0}, {{3}, 0xF7}};
    TDriverBench bench("TSuper4Rel");
    ChooseBoard(bench);
    bench.Start();
    EXPECT_EQ(board.Calls, (TCalls{"FT_ResetDevice()"}));
    board.Calls.clear();
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Pattern));
        for (Integer i = 0; i < 4; ++i)
            bench.SetInput(i, std::find(c.RelaysOn.begin(), c.RelaysOn.end(), i) != c.RelaysOn.end());
        // The first pattern waits a second after the start; later ones go
        // out at the next 5 ms turn.
        if (first) {
            bench.Step(1000);
            EXPECT_TRUE(board.Calls.empty());
            bench.Step();
        } else {
            bench.Step(6);
        }
        char write[32];
        std::snprintf(write, sizeof write, "FT_Write(%02X)", c.Pattern);
        EXPECT_EQ(board.Calls, (TCalls{"FT_SetBitMode(255,1)", write}));
        EXPECT_EQ(board.BitMask, 0xFF);
        EXPECT_EQ(board.BitMode, FT_BITMODE_ASYNC_BITBANG);
        board.Calls.clear();
        bench.Step(50);
        EXPECT_TRUE(board.Calls.empty());
        first = false;
    }
    bench.Stop();
    EXPECT_EQ(ftdi.HandleFault(), "");
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(Super4RelTest, UnpluggedBoardKeepsThePinsAndOpensAgainAtTheNextStart)
{
    TDriverBench bench("TSuper4Rel");
    ChooseBoard(bench);
    bench.SetInput(0, true);
    bench.Start();
    bench.Step(1001);
    EXPECT_EQ(board.Written, (TFakeBytes{0xFE}));
    ftdi.Unplug(0);
    bench.SetInput(1, true);
    bench.Step(10);
    // The write fails unseen; the relays' pins stay as the circuit set them.
    EXPECT_EQ(board.Written, (TFakeBytes{0xFE}));
    EXPECT_TRUE(bench.Device().Running);
    EXPECT_EQ(bench.Device().Ports[0]->GetPinsAsMask16(), 0x03);
    bench.Stop();
    EXPECT_EQ(ftdi.OpenHandles(), 0);
    ftdi.Replug(0);
    bench.Start();
    bench.Step(1001);
    EXPECT_EQ(board.Written, (TFakeBytes{0xFE, 0xFC}));
    bench.Stop();
    EXPECT_EQ(ftdi.HandleLog, (TCalls{"open 1 board 0", "close 1", "open 2 board 0", "close 2"}));
    EXPECT_EQ(ftdi.HandleFault(), "");
    EXPECT_TRUE(bench.Boxes().empty());
}

} // namespace
