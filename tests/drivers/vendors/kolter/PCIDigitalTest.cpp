// The Kolter PCI digital cards on the card's model: the ports of each type,
// the outputs as one word (no bit above 7 on the 8-relay card), the inputs
// as two bytes (opto inputs active low), the type rebuilt at once and undone
// by Cancel, and not offered during a run.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/kolter/IO_PCIDigital.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "fakes/FakePortCards.h"
#include "platform/Stream.h"
#include "support/PortCardBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TPCIDigitalCard = TPortCardBench<TFakeKolterDigitalCard>;

class PCIDigitalTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    static TPCIDigitalkarte& Card(TPCIDigitalCard& card) { return card.Bench.DeviceAs<TPCIDigitalkarte>(); }
    // Sets the type through a confirmed dialog, the way a user does, so the ports are rebuilt
    // along with it. References to ports taken before this call must not be used afterwards.
    static void Type(TPCIDigitalCard& card, Integer type)
    {
        card.Bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("Typ", type); });
    }
};

TEST_F(PCIDigitalTest, EachTypeHasItsPortsAndANewCardIsTheOptoCard)
{
    // Inputs and Outputs are the component's: 16 relays, outputs of the card, count as 16 inputs.
    // FirstIn skips ports of the other direction, so type 3 gives DO0 although its TTL inputs are
    // listed first.
    const struct {
        Integer Type;
        std::vector<AnsiString> Ports;
        Integer Inputs, Outputs;
        const char* FirstIn;   // the first pin of the component's inputs
    } cases[] = {
        {4, {"16 Optoeingänge"_ansi, "16 Optoausgänge"_ansi}, 16, 16, "OA0"},
        {0, {"8 Relaisausgänge"_ansi}, 8, 0, "Re1"},
        {1, {"16 Relaisausgänge"_ansi}, 16, 0, "R1"},
        {2, {"16 Relaisausgänge"_ansi, "16 Optoeingänge"_ansi}, 16, 16, "R1"},
        {3, {"16 TTL-Eingänge"_ansi, "16 TTL-Ausgänge"_ansi}, 16, 16, "DO0"},
    };
    {
        TPCIDigitalCard card("TPCIDigitalkarte", 0xC000);
        // A cancelled dialog changes nothing but leaves its rows in LastRows, which shows the
        // default type of an untouched card.
        card.Bench.Settings(TDriverBench::Cancel);
        ASSERT_FALSE(card.Bench.LastRows.empty());
        EXPECT_EQ(card.Bench.LastRows[0].Items,
                  (std::vector<AnsiString>{"8 REL", "16 REL", "16 REL / 16 OPTO-IN", "16 IN  / 16 OUT (TTL)",
                                           "16 IN  / 16 OUT (OPTO)"}));
        EXPECT_EQ(card.Bench.LastRows[0].Value, 4);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        TPCIDigitalCard card("TPCIDigitalkarte", 0xC000);
        std::vector<AnsiString> live;
        EXPECT_TRUE(card.Bench.CancelRestores([&](TSettingsPage& page) {
            page.Set("Typ", c.Type);
            // The names are collected while the dialog is open; once CancelRestores returns, the
            // ports belong to type 4 again.
            for (const auto& port : Card(card).Ports)
                live.push_back(port->PortName);
        }));
        EXPECT_EQ(live, c.Ports);
        EXPECT_EQ(Card(card).CardType, 4);
        // The same type is now confirmed, since counts, pin names and record can only be checked
        // on a card that keeps it.
        Type(card, c.Type);
        EXPECT_EQ(Card(card).CardType, c.Type);
        EXPECT_EQ(card.Bench.Hardware().InputCount, c.Inputs);
        EXPECT_EQ(card.Bench.Hardware().OutputCount, c.Outputs);
        EXPECT_EQ(card.Bench.Device().getInputShortName(0), c.FirstIn);
        EXPECT_TRUE(card.Bench.RecordReadsBack());
    }
}

TEST_F(PCIDigitalTest, OutputsGoAsOneWordAndInputsComeAsTwoBytes)
{
    // Pin i sets bit i: pins 1 and 14 give 0x0002 + 0x4000 = 0x4002. Of the inputs only bit 0 is
    // low, so the active-low opto cards read 5 V on pin 0 and 0 V elsewhere, and the TTL card the
    // reverse.
    const struct {
        Integer Type;
        std::vector<Integer> High;   // output pins above 2.5
        Word Written;
        Extended Pin0, Others;       // inputs after 0xFE at B+4 and 0xFF at B+5
    } cases[] = {
        {1, {0, 15}, 0x8001, 0, 0},
        {0, {7}, 0x0080, 0, 0},
        {0, {0, 3, 7}, 0x0089, 0, 0},
        {2, {0, 15}, 0x8001, 5, 0},
        {4, {1, 14}, 0x4002, 5, 0},
        {3, {}, 0x0000, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        TPCIDigitalCard card("TPCIDigitalkarte", 0xC000);
        Type(card, c.Type);
        TIOInterface& device = card.Bench.Device();
        for (const Integer i : c.High)
            card.Bench.SetInput(i, true);
        card.Model.Inputs = {0xFE, 0xFF};
        card.Bench.Start();
        card.Bench.Step();
        // Exactly one write is expected, which shows that both output bytes go out together and
        // not one after the other.
        EXPECT_EQ(card.Writes(0xC000), (std::vector<Word>{c.Written}));
        EXPECT_EQ(card.Model.Outputs, c.Written);
        // Zero for the two relay-only types: the loop is then skipped, and the input ports must
        // not be read at all.
        const Integer inputs = device.GetOutputCount();
        for (Integer k = 0; k < inputs; ++k)
            EXPECT_EQ(device.getOutputValue(k), k == 0 ? c.Pin0 : c.Others) << k;
        EXPECT_EQ(card.Reads(0xC004), inputs ? 1 : 0);
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
    // Even a record that gives the 8-relay card more channels sets no bit above 7.
    TPCIDigitalCard card("TPCIDigitalkarte", 0xC000);
    Type(card, 0);
    // Taken after the type is set, because the rebuild replaces the port objects.
    TIOPort& relays = *card.Bench.Device().Ports[0];
    // Adds eight pins to the eight relays. With all 16 at 5 V the plain word would be 0xFFFF; the
    // card type must cut it down to 0x00FF.
    for (Integer n = 9; n <= 16; ++n)
        relays.AddPin("Relais " + std::to_string(n), "Re" + std::to_string(n), 0, 5, false);
    relays.SetInputPort(false);
    card.Bench.Start();
    for (const auto& pin : relays.Pins)
        pin->SetValue(5);
    card.Bench.Device().MachEsJetzt();
    EXPECT_EQ(card.Model.Outputs, 0x00FF);
    card.Bench.Stop();
    EXPECT_TRUE(card.Clean());
}

TEST_F(PCIDigitalTest, DuringARunTheTypeIsNotOfferedAndAStoredTypeOutsideTheFamilyIsRefused)
{
    TPCIDigitalCard card("TPCIDigitalkarte", 0xC000);
    // A global flag, so it is raised only around the dialog and lowered again before any check can
    // leave the test early.
    SimulationRunning = true;
    card.Bench.Settings(TDriverBench::Ok);
    SimulationRunning = false;
    // Only the base address is left. The count is fatal because the next line reads row 0.
    ASSERT_EQ(card.Bench.LastRows.size(), 1u);
    EXPECT_EQ(card.Bench.LastRows[0].Caption, "Basisadresse [hex]");
    // Types run from 0 to 4. 255 is what -1 becomes in a byte, so neither form of it may slip
    // through.
    for (const Integer type : {5, -1, 255}) {
        SCOPED_TRACE(type);
        TMemoryStream stream;
        {
            TWriter writer(stream);
            writer.WriteInteger(type);
            // Only the base class part is added behind the type written by hand; the override
            // would write the card's valid type as well.
            Card(card).TKolterPortInterface::writeToStream(stream, writer);
        }
        EXPECT_THROW(card.Bench.ReadRecord(stream.Bytes()), EReadError);
    }
}

} // namespace
