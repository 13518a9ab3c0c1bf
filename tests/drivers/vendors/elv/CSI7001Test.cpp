// The ELV CSI 7001 on a parallel port in the simulated port space: the relay
// byte, the serial opto inputs and the relay pins of older files.
#include "drivers/vendors/VendorFamilies.h"
#include "fakes/FakePcPorts.h"
#include "support/PortCardBench.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CSI7001Test : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
};

TEST_F(CSI7001Test, RelaysOnTheDataLinesOptoInputsShiftedIn)
{
    const struct {
        Byte Inputs;           // lit opto inputs, bit n - 1: INn
        std::vector<Integer> Relays;
        Byte Data;
    } cases[] = {
        {0x80, {0}, 0x01},   // ACK low in the first of the eight reads only: IN8 alone
        {0x01, {7}, 0x80},
        {0x00, {}, 0x00},
        {0xA5, {1, 2, 3}, 0x0E},
        {0xFF, {}, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Inputs);
        TPortCardBench<TFakeCsi7001> card("TCSI7001", 0x378);
        card.Model.Inputs = c.Inputs;
        for (const Integer relay : c.Relays)
            card.Bench.SetInput(relay, true);
        card.Bench.Start();
        card.Bench.Step();
        EXPECT_EQ(card.Model.Data, c.Data);
        EXPECT_EQ(card.Model.Loads, 1);
        std::vector<Word> acks;
        for (const auto& access : card.Space().At(0x379))
            acks.push_back(access.Value & 0x40);
        ASSERT_EQ(acks.size(), 8u);
        for (Integer k = 0; k < 8; ++k)
            EXPECT_EQ(acks[std::size_t(k)], (c.Inputs >> (7 - k) & 1) ? 0x00 : 0x40) << "read " << k;
        // The load pulse, then eight clock pulses, each by reading back.
        std::vector<Word> control = {0x02, 0x00};
        for (Integer k = 0; k < 8; ++k)
            control.insert(control.end(), {0x01, 0x00});
        EXPECT_EQ(card.Writes(0x37A), control);
        for (Integer k = 0; k < 8; ++k)
            EXPECT_EQ(card.Bench.Device().getOutputValue(k), (c.Inputs >> k & 1) ? 5.0L : 0.0L) << "IN" << k + 1;
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(CSI7001Test, AFileWithTheOldStrobePinLoadsTheEightRelays)
{
    TDriverBench older("TCSI7001");
    older.Device().Ports.at(0)->AddPin("Strobe", "STR", 0.0L, 5.0L, false);
    older.Device().BuildPinList();
    TDriverBench bench("TCSI7001");
    bench.ReadRecord(older.Record());
    const auto& pins = bench.Device().Ports.at(0)->Pins;
    ASSERT_EQ(pins.size(), 8u);
    EXPECT_EQ(pins.back()->ShortName, "R8");
}

} // namespace
