// The Kolter ADGVT on the card's model: the result clocked out bit by bit
// (six writes per level, only an all-ones data byte a 1), its scaling by the
// range, and its claim, which an address below LowestPort does not make.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/kolter/IO_ADGVT.h"
#include "fakes/FakePortCards.h"
#include "support/PortCardBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TADGVTCard = TPortCardBench<TFakeADGVT>;

class ADGVTTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
};

TEST_F(ADGVTTest, EachReadoutClocksSixteenBitsOutAndScalesThemByTheRange)
{
    const struct {
        Integer Range;
        Word Value;
        Byte ZeroBit;   // what the data line reads for a 0
        Extended Volts;
    } cases[] = {
        {2, 0x8000, 0xFE, -10.0L + 20.0L / 65535 * 0x8000},
        {2, 0xFFFF, 0xFE, 10.0L},
        {2, 0x0000, 0xFE, -10.0L},
        {2, 0xA5C3, 0x00, -10.0L + 20.0L / 65535 * 0xA5C3},
        {0, 0xFFFF, 0xFE, Extended(10.0 / 3)},
        {1, 0x0001, 0x7F, -5.0L + 10.0L / 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        TADGVTCard card("TADGVT", 0x300);
        EXPECT_EQ(card.Bench.DeviceAs<TADGVT>().Port().RangeIndex, 2);
        card.Bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("Bereich", c.Range); });
        card.Model.Converter.Values[1] = c.Value;
        card.Model.ZeroBit = c.ZeroBit;
        card.Bench.Start();
        card.Bench.Step(2);   // select, start
        EXPECT_EQ(card.Writes(0x300), std::vector<Word>(6, 1));
        EXPECT_EQ(card.Writes(0x301), (std::vector<Word>{0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0}));
        card.Space().Log.clear();
        card.Bench.Step();   // the readout
        EXPECT_EQ(card.Writes(0x301).size(), 6u * (3 + 16 * 2));
        EXPECT_EQ(card.Reads(0x300), 1 + 16);   // the status, then the bits
        EXPECT_EQ(card.Model.Converter.Conversions, (std::vector<Integer>{1}));
        const Extended volts = card.Bench.Device().getOutputValue(1);   // K2
        EXPECT_NEAR(double(volts), double(c.Volts), 1e-12);
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(ADGVTTest, TheClaimCoversTwoPortsAndNoneBelowLowestPort)
{
    const struct {
        Integer Address;
        std::vector<TFakePortSpace::TRange> Claimed;
    } cases[] = {{0x0100, {{0x100, 0x101, true}}}, {0x0300, {{0x300, 0x301, true}}}, {0x00FE, {}}, {0x0010, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Address);
        TADGVTCard card("TADGVT", Word(c.Address));
        card.Model.Converter.HoldReady = true;
        card.Bench.Start();
        card.Bench.Step(6);
        EXPECT_EQ(card.Space().AccessCalls, c.Claimed);
        EXPECT_EQ(card.Space().Log.empty(), c.Claimed.empty());
        EXPECT_TRUE(card.Bench.Boxes().empty());
        EXPECT_EQ(card.Bench.Device().claimPortRange() == 0, !c.Claimed.empty());
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

} // namespace
