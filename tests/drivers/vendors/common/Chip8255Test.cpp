// The 8255 card on the model of the chip: the control word at the start,
// the four ports at their registers, port C's halves through bit set/reset
// commands, the directions chosen in the settings (previewed at once, undone
// by Cancel, not offered during a run), and an address too low for a card.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/common/IO_8255.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/FakePortCards.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"
#include "support/PortCardBench.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TChip8255 = TPortCardBench<TFake8255>;

// The fixture holds no card: each test builds its own, so directions set in one cannot carry over.
// The helpers work through that card's bench.
class Chip8255Test : public ::testing::Test {
protected:
    // The rows must be registered before a test names "T8255Interface" to build its card.
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }
    // The language is a global, and the language test leaves it at its last case, 2.
    void TearDown() override { LanguageIndex = 0; }

    static T8255Interface& Device(TChip8255& card) { return card.Bench.DeviceAs<T8255Interface>(); }
    // The directions of A, B, C low and C high (0 input, 1 output) through the settings.
    static void Directions(TChip8255& card, const std::vector<Integer>& directions)
    {
        // The rows are matched by position to the values, and OK makes the choice stick. A list
        // shorter than four leaves the remaining rows as they were; one longer than four would
        // index past the captions.
        card.Bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            const char* rows[] = {"Port A", "Port B", "Port CL", "Port CH"};
            for (std::size_t group = 0; group < directions.size(); ++group)
                page.Set(rows[group], directions[group]);
        });
    }
};

TEST_F(Chip8255Test, ANewCardWritesItsControlWordAtTheStartAndStepsThePortsAtTheirRegisters)
{
    TChip8255 card("T8255Interface", 0x300);
    T8255Interface& device = Device(card);
    // 0x8A is the mode flag 0x80 plus 0x08 (C high input) and 0x02 (B input), which leaves A and C
    // low as outputs.
    EXPECT_EQ(device.ControlWord, 0x8A);
    // A component input drives an output pin of the chip, so these are A's 8 and C low's 4.
    EXPECT_EQ(device.InputCount, 12);
    EXPECT_EQ(device.HelpContext, 18760);
    EXPECT_TRUE(device.IsListedAtEnd());
    // Both halves of C carry the control register's address, since their outputs are set by
    // commands there; the data register 0x302 is used only for reading.
    const Integer addresses[] = {0x300, 0x301, 0x303, 0x303};
    for (std::size_t group = 0; group < 4; ++group)
        EXPECT_EQ(device.Ports[group]->Address, addresses[group]) << group;
    card.Bench.Start();
    ASSERT_FALSE(card.Space().Log.empty());
    // The control word has to be the very first access, because the chip's port directions depend
    // on it. The fields are write flag, address, width in bits and value.
    EXPECT_EQ(card.Space().Log[0], (TChip8255::TAccess{true, 0x303, 8, 0x8A}));
    EXPECT_EQ(card.Model.ControlWord, 0x8A);
    // A0 and A7 high; the chip's B lines and C's upper lines carry a pattern.
    card.Bench.SetInput(0, true);
    card.Bench.SetInput(7, true);
    card.Model.Lines[TFake8255::B] = 0x5A;
    card.Model.Lines[TFake8255::C] = 0x90;
    // Dropping the accesses made at the start leaves exactly one step's traffic to compare.
    card.Space().Log.clear();
    card.Bench.Step();
    // The groups are served in the order A, B, C low, C high. The four writes to 0x303 have bit 7
    // clear, so the chip takes them as bit commands and not as a control word: bits 1 to 3 name
    // the line and bit 0 its level, so 0x06 clears C3.
    EXPECT_EQ(card.Space().Log, (std::vector<TChip8255::TAccess>{{true, 0x300, 8, 0x81},
                                                                 {false, 0x301, 8, 0x5A},
                                                                 {true, 0x303, 8, 0x00},
                                                                 {true, 0x303, 8, 0x02},
                                                                 {true, 0x303, 8, 0x04},
                                                                 {true, 0x303, 8, 0x06},
                                                                 {false, 0x302, 8, 0x90}}));
    EXPECT_EQ(card.Model.Pins(TFake8255::A), 0x81);
    // Device channels of the second group: B0..B7, then C4..C7.
    const Extended expected[] = {0, 5, 0, 5, 5, 0, 5, 0, 5, 0, 0, 5};
    // Bits run from the lowest up: 0x5A gives B1, B3, B4 and B6 high, and the upper half of 0x90
    // gives C4 and C7.
    for (Integer k = 0; k < 12; ++k)
        EXPECT_EQ(device.getOutputValue(k), expected[k]) << k;
    card.Bench.Stop();
    EXPECT_TRUE(card.Clean());
}

TEST_F(Chip8255Test, TheDirectionsChosenMakeTheControlWordTheChipGets)
{
    // An input direction adds its bit to 0x80: A 0x10, C high 0x08, B 0x02, C low 0x01. For {0, 1,
    // 0, 1} that is 0x80 + 0x10 + 0x01 = 0x91. Port B and C low then give 8 + 4 pins in the cases
    // where they are outputs, as A and C high do.
    const struct {
        std::vector<Integer> Directions;   // A, B, C low, C high: 0 input, 1 output
        Byte ControlWord;
        Integer Inputs;                    // the component's inputs: output pins
    } cases[] = {
        {{0, 1, 0, 1}, 0x91, 12},
        {{0, 0, 0, 0}, 0x9B, 0},
        {{1, 1, 1, 1}, 0x80, 24},
        {{1, 0, 1, 0}, 0x8A, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ControlWord);
        TChip8255 card("T8255Interface", 0x300);
        Directions(card, c.Directions);
        T8255Interface& device = Device(card);
        EXPECT_EQ(device.ControlWord, c.ControlWord);
        EXPECT_EQ(card.Bench.Hardware().InputCount, c.Inputs);
        for (std::size_t group = 0; group < 4; ++group)
            EXPECT_EQ(device.Ports[group]->IsInputPort, c.Directions[group] == 0) << group;
        card.Bench.Start();
        // The settings alone change only the device's word; the chip model is checked after the
        // start has sent it.
        EXPECT_EQ(card.Model.ControlWord, c.ControlWord);
        card.Bench.Step(2);
        EXPECT_TRUE(card.Bench.RecordReadsBack());
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(Chip8255Test, PortCHalvesAreWrittenBitByBitAndReadAtBPlus2)
{
    // C low output, C high output.
    {
        TChip8255 card("T8255Interface", 0x300);
        // B is an input here and takes no component inputs, so C0 follows directly after A7 at
        // index 8.
        Directions(card, {1, 0, 1, 1});
        // Inputs: A0..A7, C0..C3, C4..C7.
        card.Bench.SetInput(8 + 2, true);   // C2
        card.Bench.SetInput(12 + 3, true);  // C7
        card.Bench.Start();
        card.Space().Log.clear();
        card.Bench.Step();
        // A high line has bit 0 set: C2 gives 2 * 2 + 1 = 0x05 and C7 gives 7 * 2 + 1 = 0x0F.
        // Together they put 0x84 on the pins.
        EXPECT_EQ(card.Writes(0x303),
                  (std::vector<Word>{0x00, 0x02, 0x05, 0x06, 0x08, 0x0A, 0x0C, 0x0F}));
        EXPECT_EQ(card.Model.Pins(TFake8255::C), 0x84);
        // With both halves as outputs there is nothing to read from port C.
        EXPECT_EQ(card.Reads(0x302), 0);
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
    // The new card's C high is an input: 0xA0 on the lines.
    {
        TChip8255 card("T8255Interface", 0x300);
        card.Model.Lines[TFake8255::C] = 0xA0;
        card.Bench.Start();
        card.Bench.Step();
        T8255Interface& device = Device(card);
        const Extended expected[] = {0, 5, 0, 5};   // C4 .. C7
        // Port B fills output channels 0 to 7, so C4 starts at 8. 0xA0 has bits 5 and 7 set, hence
        // C5 and C7 high.
        for (Integer k = 0; k < 4; ++k)
            EXPECT_EQ(device.getOutputValue(8 + k), expected[k]) << "C" << 4 + k;
        card.Bench.Stop();
        EXPECT_TRUE(card.Clean());
    }
}

TEST_F(Chip8255Test, TheDirectionRowsRenameThePortsAtOnceAndCancelRestoresThem)
{
    const struct {
        Integer Language;
        const char* Input;
        const char* Output;
    } cases[] = {{0, "8255 Port A als Eingang", "8255 Port A als Ausgang"},
                 {1, "8255 Port A as input", "8255 Port A as output"},
                 {2, "8255 Port A comme entrée"_utf8, "8255 Port A comme sortie"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        LanguageIndex = c.Language;
        TChip8255 card("T8255Interface", 0x300);
        T8255Interface& device = Device(card);
        const AnsiString input = QStringToAnsi(QString::fromUtf8(c.Input));
        AnsiString previewed, listed;
        // The names are copied while the dialog is still open, because Cancel puts the old ones
        // back before the checks below run.
        EXPECT_TRUE(card.Bench.CancelRestores([&](TSettingsPage& page) {
            page.Set("Port A", 0);
            previewed = device.Ports[0]->PortName;
            listed = QStringToAnsi(PinPortDlg().PinEdit->PortListBox->item(0)->text());
        }));
        EXPECT_EQ(previewed, input);
        EXPECT_EQ(listed, input);
        // A new card has port A as an output, so the output name in the same language must return,
        // along with the direction and the control word.
        EXPECT_EQ(device.Ports[0]->PortName, QStringToAnsi(QString::fromUtf8(c.Output)));
        EXPECT_FALSE(device.Ports[0]->IsInputPort);
        EXPECT_EQ(device.ControlWord, 0x8A);
        // The direction rows' captions are the chip's own, in every language.
        std::vector<AnsiString> captions;
        for (const TSettingsRow& row : card.Bench.LastRows)
            captions.push_back(row.Caption);
        // The range below takes rows 2 to 5, so a shorter list has to end the test here.
        ASSERT_GE(captions.size(), 6u);
        EXPECT_EQ(std::vector<AnsiString>(captions.begin() + 2, captions.begin() + 6),
                  (std::vector<AnsiString>{"Port A", "Port B", "Port CL", "Port CH"}));
    }
}

TEST_F(Chip8255Test, DuringARunTheSettingsOfferTheAddressOnlyAndKeepTheDirections)
{
    TChip8255 card("T8255Interface", 0x300);
    // These directions are the opposite of a new card's in every group, so a fall back to the
    // defaults would show up as 0x8A.
    Directions(card, {0, 1, 0, 1});
    SimulationRunning = true;
    card.Bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.SetText("Basisadresse [hex]", "310"); });
    // The flag is global and TearDown does not reset it, so it is cleared before the first
    // assertion that can leave the test.
    SimulationRunning = false;
    ASSERT_EQ(card.Bench.LastRows.size(), 1u);
    EXPECT_EQ(card.Bench.LastRows[0].Caption, "Basisadresse [hex]");
    T8255Interface& device = Device(card);
    EXPECT_EQ(device.ControlWord, 0x91);
    // The text is read as hexadecimal: "310" becomes 0x310.
    EXPECT_EQ(device.Address, 0x310);
    // Groups 0 and 2, A and C low, are the inputs chosen before the run.
    for (std::size_t group = 0; group < 4; ++group)
        EXPECT_EQ(device.Ports[group]->IsInputPort, group % 2 == 0) << group;
}

} // namespace
