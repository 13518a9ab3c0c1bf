// The ELV PIO32 card on its model: the outputs as two words, the inputs as
// four bytes in every step, its resources, its claim and its address text.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/elv/IO_PIO32.h"
#include "fakes/FakePortCards.h"
#include "support/PortCardBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TPIO32Card = TPortCardBench<TFakePIO32>;

class PIO32Test : public ::testing::Test {
protected:
    // The rows must be registered before a bench is built, since each test asks for its device by
    // the type name "TPIO32".
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
};

TEST_F(PIO32Test, OutputsGoAsTwoWordsAndInputsComeAsFourBytes)
{
    // The expected words fix the pin layout: 1A1 to 1A16 are bits 0 to 15 of the low word, 2A2 to
    // 2A9 bits 0 to 7 of the upper one and 3A2 to 3A9 its bits 8 to 15. So 2A9 (0x0080) and 3A2
    // (0x0100) together give 0x0180.
    const struct {
        std::vector<std::string> High;
        Word Low, Upper;   // the words at B and B + 2
    } cases[] = {
        {{}, 0x0000, 0x0000},
        {{"1A16"}, 0x8000, 0x0000},
        {{"2A2"}, 0x0000, 0x0001},
        {{"3A9"}, 0x0000, 0x8000},
        {{"1A1", "2A9", "3A2"}, 0x0001, 0x0180},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.High.empty() ? "none" : c.High[0]);
        // A new card for each case, so that no pin or log entry of the case before is left.
        TPIO32Card card("TPIO32", 0x300);
        for (const std::string& name : c.High)
            card.Bench.SetInput(InputNamed(card.Bench.Device(), name), true);
        card.Model.Inputs = 0x01000000;   // 3E15
        card.Bench.Start();
        card.Bench.Step();
        using TAccess = TPIO32Card::TAccess;
        // The whole log is compared, so one step must write both words before it reads the four
        // bytes, and the start may add no access of its own. Input bit 24 is bit 0 of the fourth
        // byte, hence 0x01 at 0x303.
        EXPECT_EQ(card.Space().Log, (std::vector<TAccess>{{true, 0x300, 16, c.Low},
                                                          {true, 0x302, 16, c.Upper},
                                                          {false, 0x300, 8, 0x00},
                                                          {false, 0x301, 8, 0x00},
                                                          {false, 0x302, 8, 0x00},
                                                          {false, 0x303, 8, 0x01}}));
        // Widened before the shift: a Word would be promoted to int, where 0x8000 << 16 does not
        // fit.
        EXPECT_EQ(card.Model.Outputs, Cardinal(c.Low) | Cardinal(c.Upper) << 16);
        TIOInterface& device = card.Bench.Device();
        for (Integer k = 24; k < 32; ++k)
            EXPECT_EQ(device.getOutputValue(k), k == 24 ? 5.0L : 0.0L) << device.getOutputShortName(k);
        EXPECT_EQ(device.getOutputShortName(24), "3E15");
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(PIO32Test, TheCardClaimsFivePortsAndListsFourRegisters)
{
    TPIO32Card card("TPIO32", 0x300);
    card.Bench.Start();
    // The claim runs to 0x304 inclusive, one port past the last register listed below.
    EXPECT_EQ(card.Space().AccessCalls, (std::vector<TFakePortSpace::TRange>{{0x300, 0x304, true}}));
    card.Bench.Stop();
    TIOInterface& device = card.Bench.Device();
    device.getResources();
    EXPECT_EQ(device.Resources, (std::vector<AnsiString>{"ELV-PIO32-Karte: $0300", "ELV-PIO32-Karte: $0301",
                                                         "ELV-PIO32-Karte: $0302", "ELV-PIO32-Karte: $0303"}));
    // The second list holds a single entry, so getResources has to replace the earlier lines, not
    // add to them.
    card.SetAddress(0xFE);
    device.getResources();
    EXPECT_EQ(device.Resources, (std::vector<AnsiString>{"ELV-PIO32-Karte: keine"}));
}

TEST_F(PIO32Test, TheAddressTextCountsItsLastFourHexDigits)
{
    // The G of "G300" counts as 0 and leaves 0x300; an empty text gives 0.
    const struct {
        const char* Text;
        Integer Address;
    } cases[] = {{"3A0", 0x3A0}, {"G300", 0x300}, {"300", 0x300}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TPIO32Card card("TPIO32", 0);
        card.Bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.SetText("Basisadresse [hex]", c.Text); });
        EXPECT_EQ(card.Bench.Device().Address, c.Address);
        // Each port holds an address of its own, which has to follow the device's.
        for (const auto& port : card.Bench.Device().Ports)
            EXPECT_EQ(port->Address, c.Address);
    }
}

} // namespace
