// The Conrad 8-channel interface on a UART in the simulated port space,
// against the model of its converter on the modem lines.
#include "drivers/vendors/VendorFamilies.h"
#include "fakes/FakeLineChips.h"
#include "support/UartBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr Word ConradMcr = 0x3FC;

class Conrad8KanalTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
};

TEST_F(Conrad8KanalTest, CommandsGoOutOnRtsAndEachAnswerBelongsToTheRequestBefore)
{
    TUartBench<TConrad8Chip> box("T8KanalInterface");
    for (Integer c = 0; c < 8; ++c)
        box.Box.Values[c] = uint16_t(c == 2 ? 2048 : c == 5 ? 4095 : 1000 + c);
    box.Start();
    box.ClearLog();
    box.Bus.Clock().AdvanceMs(3);
    box.Bench.Step();
    // The first answer belonged to no request: it lands in K7 (the
    // converter's empty register, CTS set throughout).
    EXPECT_EQ(box.Raw(7), 0);
    ASSERT_EQ(box.Box.Commands.size(), 1u);
    // Every MCR change is one read and ten writes: twelve bits of three
    // changes, then RTS off and on.
    EXPECT_EQ(box.Writes(ConradMcr).size(), (12u * 3 + 2) * 10);
    EXPECT_EQ(box.Reads(ConradMcr), 12 * 3 + 2);
    for (Integer i = 0; i < 9; ++i) {
        box.Bus.Clock().AdvanceMs(3);
        box.Bench.Step();
        // Less than 3 ms after an exchange: none.
        box.Bench.Step();
    }
    ASSERT_EQ(box.Box.Commands.size(), 10u);
    const std::vector<std::vector<bool>> sent = {
        {1, 0, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1}, {1, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 1},
        {1, 0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1}, {1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1},
        {1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1}, {1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1},
        {1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1}};
    for (Integer c = 0; c < 8; ++c)
        EXPECT_EQ(box.Box.Commands[c], sent[c]) << "channel " << c;
    for (Integer c = 0; c < 8; ++c)
        EXPECT_EQ(box.Raw(c), c == 2 ? 2048 : c == 5 ? 4095 : 1000 + c) << "K" << c;
    EXPECT_NEAR(double(box.Value(2)), 2.5, 1e-12);
    EXPECT_NEAR(double(box.Value(5)), 4.9988, 1e-4);
    box.Bench.Stop();
    EXPECT_TRUE(box.Clean());
}

} // namespace
