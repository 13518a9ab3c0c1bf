// The Kolter register cards (Opto-3, DAC-4, PCI-COUNTER, PCI-DAC 416/412)
// on their models: each card's accesses in one step, its counts and pins,
// what starts a run, the settings each card offers and its record.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/kolter/IO_KolterCards.h"
#include "dialogs/PropEditors.h"
#include "engine/AnsiLiteral.h"
#include "fakes/FakePortCards.h"
#include "platform/Stream.h"
#include "support/PortCardBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TKolterAccess = TFakePortSpace::TAccess;
using TAccessLog = std::vector<TKolterAccess>;

class KolterCardsTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    // Clears the log before the step, so accesses made by the start do not appear in the result.
    // The state of the model is kept.
    static TAccessLog StepLog(TFakePortSpace& space, TDriverBench& bench)
    {
        space.Log.clear();
        bench.Step();
        return space.Log;
    }
    // Inputs are what the simulation feeds into the device, which are the card's outputs, so the
    // names of the card's output pins come first in the list.
    static std::vector<AnsiString> PinNames(TIOInterface& device)
    {
        std::vector<AnsiString> names;
        for (Integer i = 0; i < device.InputCount; ++i)
            names.push_back(device.getInputLongName(i) + "/" + device.getInputShortName(i));
        for (Integer i = 0; i < device.GetOutputCount(); ++i)
            names.push_back(device.getOutputLongName(i) + "/" + device.getOutputShortName(i));
        return names;
    }
};

// Outputs are written as they are, but an input line at 0 reads as 5 V. In the first case 0xFE has
// bit 0 low and 0x7F has bit 7 of the second byte low, which makes inputs 0 and 15 active.
TEST_F(KolterCardsTest, Opto3WritesTheOutputsAsAWordAndReadsTheInputsActiveLow)
{
    const struct {
        // Bits 7 and 8 in the last case lie on either side of the byte border and must give the
        // single word 0x0180.
        std::vector<Integer> High;   // output bits
        std::array<Byte, 2> Lines;   // raw input bytes
        Word Outputs;
        std::vector<Integer> Active;  // input bits reading 5.0
    } cases[] = {
        {{0, 15}, {0xFE, 0x7F}, 0x8001, {0, 15}},
        {{}, {0xFF, 0xFF}, 0x0000, {}},
        {{7, 8}, {0x00, 0xFF}, 0x0180, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Outputs);
        TPortCardBench<TFakeOpto3> card("TOpto3", 0x300);
        for (const Integer bit : c.High)
            card.Bench.SetInput(bit, true);
        card.Model.Inputs = c.Lines;
        card.Bench.Start();
        // The order matters as well as the values: 0x304 is written with 0 before the output word
        // and again before the two input bytes are read.
        EXPECT_EQ(StepLog(card.Space(), card.Bench), (TAccessLog{{true, 0x304, 8, 0},
                                                                 {true, 0x302, 16, c.Outputs},
                                                                 {true, 0x304, 8, 0},
                                                                 {false, 0x300, 8, c.Lines[0]},
                                                                 {false, 0x301, 8, c.Lines[1]}}));
        EXPECT_EQ(card.Model.Outputs, c.Outputs);
        // Goes through all 16 bits, so an input that is active without being listed fails too.
        for (Integer bit = 0; bit < 16; ++bit) {
            const bool active = std::find(c.Active.begin(), c.Active.end(), bit) != c.Active.end();
            EXPECT_EQ(card.Bench.Device().getOutputValue(bit), active ? 5.0L : 0.0L) << bit;
        }
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(KolterCardsTest, EachCardNamesItsPinsOutputsFirst)
{
    const struct {
        const char* Name;
        std::vector<AnsiString> Pins;   // first and last of each direction
    } cases[] = {
        {"TOpto3", {"Pin 11/OA0", "Pin 19/OA15", "Pin 2/OI0", "Pin 10/OI15"}},
        {"TDAC4", {"Kanal 1/K1", "Kanal 4/K4"}},
        {"TCounter1", {"Out 1/DIO1", "Out 3/DIO3", "Zähler 1/Z1"_ansi, "Zähler 3/Z3"_ansi}},
        {"TDAC416", {"DAC 1 out/DA1", "Digital 1 out/D1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDriverBench bench(c.Name);
        const std::vector<AnsiString> names = PinNames(bench.Device());
        std::vector<AnsiString> ends;
        // The index inputs - 1 needs at least one input, which each card in the table has. The
        // first output name, if there is one, follows directly at index inputs.
        const Integer inputs = bench.Device().InputCount;
        ends.push_back(names.front());
        ends.push_back(names[std::size_t(inputs - 1)]);
        // A card without outputs, such as TDAC4, contributes two names instead of four.
        if (std::size_t(inputs) < names.size()) {
            ends.push_back(names[std::size_t(inputs)]);
            ends.push_back(names.back());
        }
        EXPECT_EQ(ends, c.Pins);
    }
}

// The range of -10 to 10 V is spread over counts 0 to 4095, and voltages beyond it are held at the
// ends: -12 V gives 0 and 11 V gives 4095. For 0 V the exact value is 2047.5, which is expected as
// 2048.
TEST_F(KolterCardsTest, DAC4WritesTwelveBitCountsAtItsFixedAddress)
{
    const struct {
        Extended Volts;
        Word Count;
    } cases[] = {{10, 4095}, {-10, 0}, {-12, 0}, {11, 4095}, {0, 2048}};
    for (const auto& c : cases) {
        SCOPED_TRACE(double(c.Volts));
        TPortCardBench<TFakeDAC4> card("TDAC4", 0x300);
        card.Bench.SetInputValue(0, c.Volts);
        // Gives the last channel a value different from the idle ones, so that a mix-up of the
        // registers shows.
        card.Bench.SetInputValue(3, 10);
        card.Bench.Start();
        // Each channel has its own 16-bit register, two ports apart. The channels left at 0 V are
        // still written, with 2048, and the step ends with a byte read at the base address.
        EXPECT_EQ(StepLog(card.Space(), card.Bench), (TAccessLog{{true, 0x300, 16, c.Count},
                                                                 {true, 0x302, 16, 2048},
                                                                 {true, 0x304, 16, 2048},
                                                                 {true, 0x306, 16, 4095},
                                                                 {false, 0x300, 8, 0xFF}}));
        EXPECT_EQ(card.Model.DA, (std::array<Word, 4>{c.Count, 2048, 2048, 4095}));
        // The claim ends at 0x308, one port past the four registers' eight bytes.
        EXPECT_TRUE(card.Space().IsOpen(0x308));
        EXPECT_FALSE(card.Space().IsOpen(0x309));
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

// Closing with Ok must neither offer nor change the address. The text comes up as one message box,
// and the address is compared before and after it.
TEST_F(KolterCardsTest, DAC4SettingsShowOnlyTheDescriptionAndKeepTheAddress)
{
    TDriverBench bench("TDAC4");
    EXPECT_EQ(bench.Device().Address, 0x300);
    bench.Settings(TDriverBench::Ok);
    EXPECT_EQ(bench.Boxes(), (std::vector<AnsiString>{"4 Analogausgänge\nAusgangsspannung: -10V..+10V\n"
                                                      "Auflösung: 12 Bit\nBasisadresse:   $300 (fest)"_ansi}));
    EXPECT_EQ(bench.Device().Address, 0x300);
    EXPECT_TRUE(bench.RecordReadsBack());
}

// The sign is held apart from the 24-bit count: 0x123456 is 1193046 with sign 0 and -1193046 with
// sign 1. The largest count, 0xFFFFFF, stays positive when the sign is 0, so bit 23 must not be
// taken for a sign.
TEST_F(KolterCardsTest, CounterStartsWithTheOscillatorAndClearedCountersAndReadsSignedCounts)
{
    const struct {
        Cardinal Count;
        Byte Sign;
        Extended Value;
    } cases[] = {{0x123456, 0, 1193046}, {0x123456, 1, -1193046}, {0xFFFFFF, 0, 16777215}, {0, 0x80, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        TPortCardBench<TFakeKolterCounter> card("TCounter1", 0xC000);
        card.Bench.SetInput(2, true);   // DIO3
        card.Bench.Start();
        // Checked before any step, so these are the accesses of the start alone: the oscillator
        // choice first, then a 0 for each counter, whose registers lie 0x20 apart.
        EXPECT_EQ(card.Space().Log, (TAccessLog{{true, 0xC0F8, 8, 3},
                                                {true, 0xC000, 8, 0},
                                                {true, 0xC020, 8, 0},
                                                {true, 0xC040, 8, 0}}));
        // Set after the start because the start writes 0 to each counter.
        card.Model.Counts[1] = c.Count;
        card.Model.Sign[1] = c.Sign;
        card.Bench.Step();
        EXPECT_EQ(card.Bench.Device().getOutputValue(1), c.Value);
        EXPECT_EQ(card.Bench.Device().getOutputValue(0), 0.0L);
        // One step latches each of the three counters once. Input 2 is the third digital output
        // and so becomes bit 2, or 0x04.
        EXPECT_EQ(card.Model.Latches, 3);
        EXPECT_EQ(card.Model.Outputs, 0x04);
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(KolterCardsTest, CounterOscillatorReachesTheCardAtTheNextStartAndIsKeptInTheRecord)
{
    TPortCardBench<TFakeKolterCounter> card("TCounter1", 0xC000);
    card.Bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Oszillator", 0); });
    // Ok only stores the choice. Nothing goes to the card until the start, when row 0 arrives as
    // select value 1.
    EXPECT_TRUE(card.Space().Log.empty());
    card.Bench.Start();
    EXPECT_EQ(card.Model.OscillatorSelect, 1);
    card.Bench.Stop();
    TPortCardBench<TFakeKolterCounter> copy("TCounter1", 0xC000);
    // The second card takes its setting from the record alone, so its start shows that the
    // oscillator was saved and read back.
    copy.Bench.ReadRecord(card.Bench.Record());
    copy.Bench.Start();
    EXPECT_EQ(copy.Model.OscillatorSelect, 1);
    copy.Bench.Stop();
    // An oscillator the card lacks, as a damaged file would hold it.
    card.Bench.DeviceAs<TKolterCard>().Counters()->Oscillator = 3;
    EXPECT_THROW(copy.Bench.ReadRecord(card.Bench.Record()), EReadError);
}

TEST_F(KolterCardsTest, PCIDACScalesByRangeAndModeAndWritesTheDigitalBits)
{
    const struct {
        Integer Range, Mode;   // rows: 2,5 / 5 / 10 Volt; Unipolar, Bipolar
        Extended Volts;
        // A count is the position of the voltage in its range times 65535, held to 0 and 65535. In
        // the range of -10 to 10 V, 0 V lies at 32767.5 and is expected as 32768. In 0 to 5 V, 6 V
        // gives 65535 and -1 V gives 0.
        Word Count;
    } cases[] = {
        {2, 1, 10, 65535}, {2, 1, -10, 0}, {2, 1, -12, 0}, {2, 1, 0, 32768},
        {1, 0, 5, 65535},  {1, 0, 6, 65535}, {1, 0, -1, 0},  {0, 1, 2.5L, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Range) + " " + std::to_string(c.Mode) + " " + std::to_string(double(c.Volts)));
        TPortCardBench<TFakeDAC416> card("TDAC416", 0xC000);
        card.Bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Bereich", c.Range);
            page.Set("Modus", c.Mode);
        });
        card.Bench.SetInputValue(0, c.Volts);
        // Inputs 4 and 5 follow the four analog channels and become digital bits 0 and 1, which
        // together give the 3 written to 0xC03C.
        card.Bench.SetInput(4, true);
        card.Bench.SetInput(5, true);
        card.Bench.Start();
        // The three channels left at 0 V depend on the mode: 0 V is the bottom of a unipolar range
        // but the middle of a bipolar one.
        const Word zero = c.Mode == 0 ? 0 : 32768;
        EXPECT_EQ(StepLog(card.Space(), card.Bench), (TAccessLog{{true, 0xC000, 16, c.Count},
                                                                 {true, 0xC004, 16, zero},
                                                                 {true, 0xC008, 16, zero},
                                                                 {true, 0xC00C, 16, zero},
                                                                 {true, 0xC038, 8, 0},
                                                                 {true, 0xC03C, 8, 3}}));
        EXPECT_EQ(card.Model.DA[0], c.Count);
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(KolterCardsTest, PCIDACRangeRowsChangeThePinsAtOnceAndAFileKeepsTheStoredPinRanges)
{
    TPortCardBench<TFakeDAC416> card("TDAC416", 0xC000);
    TKolterCard& device = card.Bench.DeviceAs<TKolterCard>();
    EXPECT_EQ(device.Ports[0]->Pins[0]->Min, -2.5L);
    Extended live = 0;
    // The edits act on the pins while the dialog is open, so live has to be taken inside the
    // callback. After the cancel the old range must be back.
    EXPECT_TRUE(card.Bench.CancelRestores([&](TSettingsPage& page) {
        page.Set("Bereich", 2);
        page.Set("Modus", 0);
        // The sum tells the ranges apart in one number: 0 to 10 V gives 10, while -10 to 10 V
        // would give 0.
        live = device.Ports[0]->Pins[3]->Max + device.Ports[0]->Pins[3]->Min;
    }));
    EXPECT_EQ(live, 10.0L);
    EXPECT_EQ(device.Ports[0]->Pins[3]->Max, 2.5L);
    // Only the range is set here. The mode is still bipolar because the cancel undid the unipolar
    // choice, so the pins now run from -5 to 5 V.
    card.Bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Bereich", 1); });
    // The pins editor changed a range after the last range choice.
    device.Ports[0]->Pins[1]->Max = 7;
    TPortCardBench<TFakeDAC416> copy("TDAC416", 0xC000);
    copy.Bench.ReadRecord(card.Bench.Record());
    const TKolterAOutPort& analog = *copy.Bench.DeviceAs<TKolterCard>().Analog();
    EXPECT_EQ(analog.RangeIndex, 1);
    EXPECT_FALSE(analog.Unipolar);
    // Pin 0 has the 5 V of the range and pin 1 the edited 7 V. Reading a record must therefore not
    // work out the pin limits anew from RangeIndex, or the edit would be lost.
    EXPECT_EQ(analog.Pins[0]->Max, 5.0L);
    EXPECT_EQ(analog.Pins[1]->Max, 7.0L);
    // A range the card lacks is a damaged record.
    device.Analog()->RangeIndex = 3;
    EXPECT_THROW(copy.Bench.ReadRecord(card.Bench.Record()), EReadError);
}

} // namespace
