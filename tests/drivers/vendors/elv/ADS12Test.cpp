// The ELV ADS12 on a UART in the simulated port space, against the model of
// its converter on the modem lines.
#include "drivers/vendors/VendorFamilies.h"
#include "fakes/FakeLineChips.h"
#include "support/UartBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ADS12Test : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
};

TEST_F(ADS12Test, EveryStepConvertsAllEightChannels)
{
    const struct {
        uint16_t Value;
        bool TrailingOne;
        Extended Volts;
    } cases[] = {
        {0x800, false, 2.048L},   // CTS clear only at the first clock
        {0x800, true, 10.0L},     // and at a trailing one: a faulty reading, beyond the range
        {0x000, false, 0.0L},
        {0xFFF, false, 4.095L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value + (c.TrailingOne ? 10000 : 0));
        TUartBench<TADS12Chip> box("TADS12");
        box.Box.Values.fill(c.Value);
        box.Box.TrailingOne = c.TrailingOne;
        box.Start();
        box.ClearLog();
        box.Bench.Step();
        EXPECT_EQ(box.Box.Controls, (std::vector<uint8_t>{0x8E, 0xCE, 0x9E, 0xDE, 0xAE, 0xEE, 0xBE, 0xFE}));
        for (Integer k = 0; k < 8; ++k)
            EXPECT_NEAR(double(box.Value(k)), double(c.Volts), 1e-9) << "IN" << k;
        // Channel 1's control byte MSB first on DTR, one RTS pulse per bit,
        // then sixteen pulses for the result.
        const std::vector<bool> dtr = box.Bus.Sampled(TBusLine::Dtr, TBusLine::Rts);
        ASSERT_EQ(dtr.size(), 8u * 24);
        EXPECT_EQ(std::vector<bool>(dtr.begin() + 24, dtr.begin() + 32),
                  (std::vector<bool>{1, 1, 0, 0, 1, 1, 1, 0}));
        // Each channel waits 2 ms for its conversion on the clock the log
        // carries, while the board steps on.
        const auto& log = box.Space().Log;
        EXPECT_GE(log.back().Ns - log.front().Ns, 16'000'000);
        EXPECT_GT(box.Bench.IdleSteps, 0);
        box.Bench.Stop();
        EXPECT_TRUE(box.Clean());
    }
}

TEST_F(ADS12Test, TheBoxClaimsNinePorts)
{
    TUartBench<TADS12Chip> box("TADS12", 0x2F8);
    box.Start();
    for (Integer port = 0x2F7; port <= 0x301; ++port)
        EXPECT_EQ(box.Space().IsOpen(Word(port)), port >= 0x2F8 && port <= 0x300) << port;
    box.Bench.Stop();
}

} // namespace
