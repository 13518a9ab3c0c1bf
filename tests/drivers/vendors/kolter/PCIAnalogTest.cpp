// The Kolter PCI analogue cards on the card's model: the ports of each card
// type rebuilt at once in the settings and restored by Cancel, the A/D cycle
// spread over steps, the range table, the D/A counts, the records of each
// type and the maker's page when the card cannot be reached.
#include "drivers/vendors/VendorFamilies.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/kolter/IO_PCIAnalog.h"
#include "engine/AnsiLiteral.h"
#include "fakes/FakePortCards.h"
#include "platform/ShellExecute.h"
#include "platform/Stream.h"
#include "support/PortCardBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using TPCIAnalogCard = TPortCardBench<TFakeKolterAnalogCard>;
using TPCIAccess = TPCIAnalogCard::TAccess;

// Every test builds its own card bench, so nothing carries over between them but the process-wide
// shell launcher, which the fixture sets and clears again.
class PCIAnalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows(VendorDeviceRows());
        // The launcher holds the fixture's this pointer and reports success, so a page opened by a
        // driver lands in Opened and no browser starts.
        SetShellLauncher([this](const TShellRequest& request) {
            Opened.push_back(request.File);
            return true;
        });
    }
    // Has to run for every test: the installed launcher points at this fixture object, which is
    // destroyed right after.
    void TearDown() override { SetShellLauncher({}); }

    static TPCIAnalogkarte& Card(TPCIAnalogCard& card) { return card.Bench.DeviceAs<TPCIAnalogkarte>(); }
    // Joins port name and pin count into one text, so a single vector comparison covers the order
    // of the ports, their names and their channel counts.
    static std::vector<AnsiString> PortNames(const TIOInterface& device)
    {
        std::vector<AnsiString> names;
        for (const auto& port : device.Ports)
            names.push_back(port->PortName + " (" + std::to_string(port->Pins.size()) + ")");
        return names;
    }

    std::vector<AnsiString> Opened;   // pages handed to the desktop
};

// Indexed by CardType. Entry 1 is what a new card shows, and entry 2 is the one without analogue
// inputs, for which the range row is greyed out.
const std::vector<AnsiString> PCIPortsOfType[] = {
    {"Analogeingänge (16)"_ansi, "Digitalausgang (1)", "Digitaleingang (1)"},
    {"Analogeingänge (16)"_ansi, "Analogausgänge (4)"_ansi, "Digitalausgang (1)", "Digitaleingang (1)"},
    {"Analogausgänge (4)"_ansi, "Digitalausgang (1)", "Digitaleingang (1)"},
    {"Analogeingänge (16)"_ansi},
};

TEST_F(PCIAnalogTest, EachCardTypeRebuildsThePortsAtOnceAndCancelRestoresTheCard)
{
    TPCIAnalogCard card("TPCIAnalogkarte", 0xC000);
    TPCIAnalogkarte& device = Card(card);
    EXPECT_EQ(device.CardType, 1);
    EXPECT_EQ(PortNames(device), PCIPortsOfType[1]);
    // One card serves all passes: Cancel brings it back to type 1, so each pass also depends on
    // the restore of the one before.
    for (Integer type = 0; type < TPCIAnalogkarte::CardTypes; ++type) {
        SCOPED_TRACE(type);
        std::vector<AnsiString> live;
        // Starts as false, so a missing range row fails the test for the types with an A/D
        // converter instead of passing unnoticed.
        bool rangeEnabled = false;
        EXPECT_TRUE(card.Bench.CancelRestores([&](TSettingsPage& page) {
            page.Set("Typ", type);
            // Read while the dialog is still open. After Cancel the ports are those of type 1
            // again and the rebuild could no longer be seen.
            live = PortNames(device);
            for (const auto& row : page.Dialog().Props->Rows)
                if (row->Caption == "Bereich [Jumper]")
                    rangeEnabled = row->Editor->isEnabled();
        }));
        EXPECT_EQ(live, PCIPortsOfType[type]);
        EXPECT_EQ(rangeEnabled, type != TPCIAnalogkarte::DAOnly);
        EXPECT_EQ(PortNames(device), PCIPortsOfType[1]);
    }
    // Confirmed: the type stays, and so does the range kept across a PCI-DA.
    card.Bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Bereich [Jumper]", 4); });
    // Goes through type 2, which has no A/D range, within one dialog. Range 4 chosen before must
    // survive that detour and be applied to the new inputs of type 0.
    card.Bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.Set("Typ", 2);
        page.Set("Typ", 0);
    });
    EXPECT_EQ(device.CardType, 0);
    EXPECT_EQ(device.RangeIndex, 4);
    // Range 4 ends at 2.5 V; the last channel is checked to show that the range reaches all the
    // way through the rebuilt port.
    EXPECT_EQ(device.Ports[0]->Pins[15]->Max, 2.5L);
    // Counted from the component's side: the card's one digital output is a component input, and
    // its 16 analogue inputs plus one digital input make 17 component outputs.
    EXPECT_EQ(card.Bench.Hardware().InputCount, 1);
    EXPECT_EQ(card.Bench.Hardware().OutputCount, 17);
}

TEST_F(PCIAnalogTest, TheConverterRunsSelectStartReadOverThreeStepsAndScalesByTheRange)
{
    // Volts are low end + span / 65535 * count. Range 0 spans -10 to 10 V, so 32768 gives about
    // 0.00015 V and not exactly zero, because the divisor is 65535 and not 65536.
    const struct {
        Integer Range;
        Word Count;
        Extended Volts;
    } cases[] = {
        {4, 65535, 2.5L}, {4, 0, 0.0L}, {0, 32768, -10.0L + 20.0L / 65535 * 32768}, {0, 0, -10.0L}, {5, 65535, 25.0L},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Range);
        TPCIAnalogCard card("TPCIAnalogkarte", 0xC000);
        card.Bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("Bereich [Jumper]", c.Range); });
        // Keeps the status read at 1 throughout, so each step moves the cycle on by one stage and
        // three steps are enough.
        card.Model.Converter.HoldReady = true;
        // The sweep of a started card begins at channel 1, not 0, so this is the value the first
        // conversion delivers.
        card.Model.Converter.Values[1] = c.Count;
        card.Bench.Start();
        std::vector<std::vector<TPCIAccess>> steps;
        for (int step = 0; step < 3; ++step) {
            card.Space().Log.clear();
            card.Bench.Step();
            std::vector<TPCIAccess> converter;
            // The same step also serves the D/A and digital ports. Only the converter's registers
            // below 0xC010 are kept, so that their order can be compared exactly.
            for (const TPCIAccess& access : card.Space().Log)
                if (access.Port < 0xC010)
                    converter.push_back(access);
            steps.push_back(converter);
        }
        // The count comes over an 8-bit port in two reads, high byte first: 32768 is 0x8000, so
        // 0x80 and then 0x00.
        const Byte high = Byte(c.Count >> 8), low = Byte(c.Count);
        // Each entry is write flag, port, width and value. The first step reads the status and
        // selects channel 1; nothing is started yet, which leaves the multiplexer a step to
        // settle.
        EXPECT_EQ(steps[0], (std::vector<TPCIAccess>{{false, 0xC001, 8, 1}, {true, 0xC004, 8, 1}}));
        // The start is a pulse: 1 and then 0 written to the base port, after the status has been
        // read again.
        EXPECT_EQ(steps[1], (std::vector<TPCIAccess>{{false, 0xC001, 8, 1}, {true, 0xC000, 8, 1}, {true, 0xC000, 8, 0}}));
        // Writing 1 puts the high byte on the base port and writing 3 the low byte, so each read
        // depends on the write just before it.
        EXPECT_EQ(steps[2], (std::vector<TPCIAccess>{{false, 0xC001, 8, 1},
                                                     {true, 0xC000, 8, 1},
                                                     {false, 0xC000, 8, high},
                                                     {true, 0xC000, 8, 3},
                                                     {false, 0xC000, 8, low}}));
        EXPECT_EQ(card.Model.Converter.Conversions, (std::vector<Integer>{1}));
        const Extended volts = card.Bench.Device().getOutputValue(1);
        EXPECT_NEAR(double(volts), double(c.Volts), 1e-12);
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(PCIAnalogTest, ABusyConverterKeepsThePortPollingAndTheSweepGoesRound)
{
    TPCIAnalogCard card("TPCIAnalogkarte", 0xC000);
    // Two busy answers stretch a channel from three steps to five; the port must come back in a
    // later step instead of waiting inside one.
    card.Model.Converter.BusyPolls = 2;
    // Every channel gets its own count, from 0 to 0xF000, so a value stored under the wrong
    // channel shows up.
    for (Integer n = 0; n < 16; ++n)
        card.Model.Converter.Values[std::size_t(n)] = Word(0x1000 * n);
    card.Bench.Start();
    // Each channel: select, start, two busy polls, read.
    card.Bench.Step(5 * 17);
    std::vector<Integer> expected;
    // The order is 1 to 15, then 16 % 16 = 0, then 1 again.
    for (Integer n = 1; n <= 16; ++n)
        expected.push_back(n % 16);
    expected.push_back(1);
    EXPECT_EQ(card.Model.Converter.Conversions, expected);
    for (Integer n = 0; n < 16; ++n)
        EXPECT_NEAR(double(card.Bench.Device().getOutputValue(n)), -10.0 + 20.0 / 65535 * 0x1000 * n, 1e-12) << n;
    // The multiplexer settles while the board steps on; no transfer re-enters the card.
    EXPECT_GT(card.Bench.IdleSteps, 0);
    card.Bench.Stop();
    EXPECT_TRUE(card.Clean());
}

TEST_F(PCIAnalogTest, TheDAChannelsWriteTheirCountsAndEndWithTheUpdateRead)
{
    // The count is (volts + 10) * 4095 / 20, rounded and held within 0 to 4095: 0 V gives 2047.5
    // and so 2048, 5 V gives 3071.25 and so 3071, while 12.5 V and -30 V stop at the ends.
    const struct {
        Extended Volts;
        Word Count;
    } cases[] = {{10, 4095}, {-10, 0}, {0, 2048}, {12.5L, 4095}, {-30, 0}, {5, 3071}};
    for (const auto& c : cases) {
        SCOPED_TRACE(double(c.Volts));
        TPCIAnalogCard card("TPCIAnalogkarte", 0xC000);
        // Component inputs 0 to 3 are the four D/A channels and 4 is the digital output. Channels
        // 1 and 2 stay at 0 V and so must come out as 2048.
        card.Bench.SetInputValue(0, c.Volts);   // DAA
        card.Bench.SetInputValue(3, 10);        // DAD
        card.Bench.SetInput(4, true);           // DO
        card.Model.DigitalIn = true;
        card.Bench.Start();
        // Drops what Start itself did on the ports, so the list holds the accesses of exactly one
        // step.
        card.Space().Log.clear();
        card.Bench.Step();
        std::vector<TPCIAccess> da;
        for (const TPCIAccess& access : card.Space().Log)
            if (access.Port >= 0xC01D)
                da.push_back(access);
        // Four channels with two bytes each and the closing read make nine. Fatal on failure, as
        // the checks below index up to da[8].
        ASSERT_EQ(da.size(), 9u);
        // Low byte first, high byte four ports further on; the next channel starts eight ports up.
        // The fourth channel is therefore at 0xC020 + 3 * 8 = 0xC038, and its 4095 splits into
        // 0xFF and 0x0F.
        EXPECT_EQ(da[0], (TPCIAccess{true, 0xC020, 8, Byte(c.Count)}));
        EXPECT_EQ(da[1], (TPCIAccess{true, 0xC024, 8, Byte(c.Count >> 8)}));
        EXPECT_EQ(da[6], (TPCIAccess{true, 0xC038, 8, 0xFF}));
        EXPECT_EQ(da[7], (TPCIAccess{true, 0xC03C, 8, 0x0F}));
        // The read must come after all eight byte writes; the model counts one update for it, so
        // the four channels change together.
        EXPECT_EQ(da[8], (TPCIAccess{false, 0xC01D, 8, 0}));
        EXPECT_EQ(card.Model.DA, (std::array<Word, 4>{c.Count, 2048, 2048, 4095}));
        EXPECT_EQ(card.Model.DAUpdates, 1);
        EXPECT_EQ(card.Model.DigitalOut, 1);
        // The digital input follows the 16 analogue channels, hence index 16; a high level reads
        // as 5 V.
        EXPECT_EQ(card.Bench.Device().getOutputValue(16), 5.0L);   // DI
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(PCIAnalogTest, RecordsKeepTypeAndRangeAndRefuseATypeTheFamilyLacks)
{
    TPCIAnalogCard card("TPCIAnalogkarte", 0xC000);
    TPCIAnalogkarte& device = Card(card);
    // A PCI-DA keeps whatever range byte its record holds, and no range is applied.
    device.CardType = 2;
    // The fields are set directly, without the dialog, so ports and pin list have to be rebuilt by
    // hand to match the type before the record is written.
    device.BuildPorts(2);
    device.RangeIndex = 9;
    device.BuildPinList();
    const std::vector<Byte> record = card.Bench.Record();
    TPCIAnalogCard copy("TPCIAnalogkarte", 0xC000);
    copy.Bench.ReadRecord(record);
    EXPECT_EQ(Card(copy).CardType, 2);
    EXPECT_EQ(Card(copy).RangeIndex, 9);
    EXPECT_EQ(PortNames(Card(copy)), PCIPortsOfType[2]);
    // Writing the copy out again must give the same bytes, so nothing is normalised on reading,
    // not even the unused range 9.
    EXPECT_EQ(copy.Bench.Record(), record);
    // The same record under a type outside the family, or a range outside a byte.
    const struct {
        // Valid types are 0 to 3, so 4 and -1 lie just outside; 256 is the first range that no
        // longer fits a byte.
        Integer Type, Range;
    } refused[] = {{4, 0}, {-1, 0}, {2, 256}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Type);
        TMemoryStream stream;
        {
            TWriter writer(stream);
            writer.WriteInteger(c.Type);
            writer.WriteInteger(c.Range);
            // The qualified call writes only the base class part. A virtual call would put the
            // card's own valid type and range into the record a second time.
            device.TKolterPortInterface::writeToStream(stream, writer);
        }
        EXPECT_THROW(copy.Bench.ReadRecord(stream.Bytes()), EReadError);
    }
}

TEST_F(PCIAnalogTest, ACardThatCannotBeReachedWarnsOpensTheMakersPageAndStaysIdle)
{
    TPCIAnalogCard card("TPCIAnalogkarte", 0xC000);
    // Covers the whole 16-bit port space, so every access is refused whatever address the card
    // uses.
    card.Space().Refused = {{0, 0xFFFF, true}};
    card.Bench.Start();
    card.Bench.Step(3);
    // One box and one page after the start and three steps: the failure is reported once and not
    // again with every step, while the device still counts as running.
    EXPECT_EQ(card.Bench.Boxes(), (std::vector<AnsiString>{"Port access failed!"}));
    EXPECT_EQ(Opened, (std::vector<AnsiString>{KolterHelpPage}));
    EXPECT_TRUE(card.Space().Log.empty());
    EXPECT_TRUE(card.Bench.Device().Running);
    card.Bench.Stop();
    EXPECT_TRUE(card.Clean());
}

} // namespace
