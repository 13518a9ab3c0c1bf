// The BMC PC16/PC20 card on the fake PC20 control: digital groups switched
// between input and output, card number, range and directions told at the
// start, every channel transferred in every step after its port's wait, a card
// number below 1 or one that is no number, and calls that fail or raise.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/bmc/IO_PC20.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/ActiveXControl.h"
#include "platform/AnsiText.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using TPC20Calls = std::vector<std::string>;

// Settings rows are found by their captions, and these are the German ones, as the first case of
// the language test lists them.
const AnsiString PC20CardRow = "Gerät"_ansi;
const AnsiString PC20RangeRow = "Bereich [Jumper]";
// The index here is the group's number: row 0 switches channels 1 to 8, row 3 channels 25 to 32.
// Configure pairs its directions with these rows by position.
const std::vector<AnsiString> PC20GroupRows = {"Digital [01..08]", "Digital [09..16]", "Digital [17..24]",
                                           "Digital [25..32]"};

class PC20Test : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TBMC_PC20& Card(TDriverBench& bench) { return bench.DeviceAs<TBMC_PC20>(); }
    // The fake's recorded state, looked up by the control's class id and not through a bench. The
    // language test expects Created to be 1 in each of its three benches, so the count starts
    // afresh with a new one.
    static TFakeControlState& Control() { return TDriverBench::Control(PC20ClassId); }
    // Card number, range and the four directions (0 input, 1 output; none:
    // as they are) through the settings.
    static void Configure(TDriverBench& bench, const AnsiString& card, Integer range,
                          const std::vector<Integer>& directions = {})
    {
        // The page is filled in and confirmed with OK, so the values take the same way as a user's
        // entry, including the check of the card number's text.
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.SetText(PC20CardRow, card);
            page.Set(PC20RangeRow, range);
            // A list shorter than four leaves the remaining groups as they are; one longer than
            // four would index past the caption rows.
            for (std::size_t group = 0; group < directions.size(); ++group)
                page.Set(PC20GroupRows[group], directions[group]);
        });
    }
    // The device's input channel k (An1 .. An16, then the digital inputs).
    static Extended In(TDriverBench& bench, Integer k)
    {
        // The hardware component holds its outputs in reverse order. With all 48 present, channel
        // 0 (An1) is Outputs[47] and channel 16 (D1) is Outputs[31]. The count is read at each
        // call because switching a group changes it.
        return bench.Hardware().Outputs[bench.Hardware().OutputCount - 1 - k].Value;
    }
};

// Checks what a fresh card shows before any run, once per language: its names, its pins, and the
// rows of its settings page in order.
TEST_F(PC20Test, NewCardHasFourInputGroupsAndItsRowsInThreeLanguages)
{
    const struct {
        Integer Language;
        const char* AIn;
        const char* AOut;
        const char* Group;
        const char* AInPin;
        const char* DigitalPin;
        std::vector<AnsiString> Captions;
    } cases[] = {
        {0, "Analogeingänge"_utf8, "Analogausgänge"_utf8, "Digital 9..16", "Analog In16", "Digital 9",
         {"Gerät"_utf8, "Spannung", "Bereich [Jumper]", "Richtung", "Digital [01..08]", "Digital [09..16]",
          "Digital [17..24]", "Digital [25..32]", "Zur Laufzeit einstellbar"}},
        {1, "Analogue inputs", "Analogue outputs", "Digital 9..16", "Analogue In16", "Digital 9",
         {"Device", "Voltage", "Range [Jumper]", "Direction", "Digital [01..08]", "Digital [09..16]",
          "Digital [17..24]", "Digital [25..32]", "Configurable at run-time"}},
        {2, "Entrées analogiques"_utf8, "Sorties analogiques", "Digitale 9..16", "Analogique In16", "Digitale 9",
         {"Appareil", "Tension", "Gamme [Jumper]", "Direction", "Digitale [01..08]", "Digitale [09..16]",
          "Digitale [17..24]", "Digitale [25..32]", "Configurable en mode-RUN"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // The language is set before the bench is made, since the port and pin names are compared
        // as they stand after construction.
        LanguageIndex = c.Language;
        TDriverBench bench("TBMC_PC20", "PC20Control");
        TBMC_PC20& card = Card(bench);
        EXPECT_EQ(card.PortName, "BMC-PC20");
        EXPECT_EQ(card.Beschriftung(), "BMC-PC16/PC20");
        EXPECT_EQ(card.Praefix(), "PC20-");
        EXPECT_EQ(card.BiboName(), "BMC\rPC16/PC20");
        EXPECT_EQ(card.ListAtEnd, 1);
        EXPECT_EQ(card.Ports[0]->PortName, QStringToAnsi(QString::fromUtf8(c.AIn)));
        EXPECT_EQ(card.Ports[1]->PortName, QStringToAnsi(QString::fromUtf8(c.AOut)));
        EXPECT_EQ(card.Ports[3]->PortName, c.Group);
        // The analogue outputs feed the card; everything else the circuit.
        EXPECT_EQ(bench.Hardware().InputCount, 2);
        // 16 analogue inputs plus four groups of 8 digital ones: a new card has every group set to
        // input.
        EXPECT_EQ(bench.Hardware().OutputCount, 48);
        EXPECT_EQ(card.getInputShortName(1), "AO2");
        EXPECT_EQ(card.getOutputLongName(15), c.AInPin);
        EXPECT_EQ(card.getOutputShortName(15), "An16");
        // Digital channels follow the 16 analogue ones, so index 24 is 16 + 8, the first pin of
        // the second group, and index 47 is D32.
        EXPECT_EQ(card.getOutputLongName(24), c.DigitalPin);
        EXPECT_EQ(card.getOutputShortName(47), "D32");
        EXPECT_EQ(card.Ports[0]->Pins[0]->Max, 10.0L);
        EXPECT_EQ(card.Ports[2]->Pins[0]->Max, 5.0L);
        // Nothing is told to the control before a run.
        EXPECT_EQ(Control().Created, 1);
        EXPECT_TRUE(Control().Calls.empty());
        // The page is opened and cancelled just to collect its rows in LastRows.
        bench.Settings(TDriverBench::Cancel);
        std::vector<AnsiString> captions;
        for (const TSettingsRow& row : bench.LastRows)
            captions.push_back(row.Caption);
        std::vector<AnsiString> expected;
        // The expected captions hold UTF-8 bytes, while the rows carry the program's ANSI text, so
        // they are converted before the comparison.
        for (const AnsiString& caption : c.Captions)
            expected.push_back(QStringToAnsi(QString::fromUtf8(caption.c_str())));
        EXPECT_EQ(captions, expected);
        // Row numbers follow the caption list above: 0 is the card number, 2 the range and 5 the
        // group 09 to 16, which starts as input.
        EXPECT_EQ(bench.LastRows[0].Text, "0");
        EXPECT_EQ(bench.LastRows[2].Items, (std::vector<AnsiString>{"10 V", " 5 V", " 2 V", " 1 V"}));
        EXPECT_EQ(bench.LastRows[5].Value, 0);
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

TEST_F(PC20Test, AGroupSwitchedToOutputFeedsTheCardAndTheStartTellsTheControl)
{
    TDriverBench bench("TBMC_PC20", "PC20Control");
    // Range index 3 is the last entry, 1 V, and the second group alone becomes output. Its 8 pins
    // change sides: 2 + 8 = 10 inputs and 48 - 8 = 40 outputs.
    Configure(bench, "2", 3, {0, 1, 0, 0});
    TBMC_PC20& card = Card(bench);
    EXPECT_EQ(card.Address, 2);
    EXPECT_EQ(card.RangeIndex, 3);
    EXPECT_EQ(bench.Hardware().InputCount, 10);
    EXPECT_EQ(bench.Hardware().OutputCount, 40);
    // The switched group is appended behind the two analogue outputs, so inputs 2 to 9 are D9 to
    // D16.
    EXPECT_EQ(card.getInputShortName(2), "D9");
    EXPECT_EQ(card.getInputShortName(9), "D16");
    // The range chosen goes to the control but does not change the pin: its maximum stays 10 V
    // although 1 V is selected.
    EXPECT_EQ(Card(bench).Ports[0]->Pins[0]->Max, 10.0L);
    TFakeControlState& control = Control();
    bench.Start();
    // The whole list is compared, so the order counts as well: card number, range, then the four
    // directions. The start itself transfers no channel.
    EXPECT_EQ(control.Calls, (TPC20Calls{"CardId:=2", "AnalogInRange:=3", "Dir_Pin01to08:=0", "Dir_Pin09to16:=1",
                                     "Dir_Pin17to24:=0", "Dir_Pin25to32:=0"}));
    bench.Stop();
    // While running or compiled the directions are not offered.
    for (bool* flag : {&SimulationRunning, &RunOnlyMode}) {
        *flag = true;
        bench.Settings(TDriverBench::Cancel);
        *flag = false;
        // Of the nine rows, those for card number, voltage and range remain. The size is asserted
        // first because the next line indexes row 2.
        ASSERT_EQ(bench.LastRows.size(), 3u);
        EXPECT_EQ(bench.LastRows[2].Caption, PC20RangeRow);
    }
    // The change of group 4 matters most here: had it been taken over despite the cancel, pins
    // would have moved between inputs and outputs.
    EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) {
        page.SetText(PC20CardRow, "9");
        page.Set(PC20RangeRow, 1);
        page.Set(PC20GroupRows[3], 1);
    }));
}

TEST_F(PC20Test, EveryStepTransfersEveryChannelAfterEachPortsWait)
{
    TDriverBench bench("TBMC_PC20", "PC20Control");
    Configure(bench, "1", 0, {0, 1, 0, 0});
    TFakeControlState& control = Control();
    bench.Watched = &control;
    // Input 0 is the first analogue output and input 2 is D9, the first pin of the switched group.
    // These two must show up below as 5 and 1, their neighbours as 0.
    bench.SetInput(0, true);
    bench.SetInput(2, true);
    bench.Start();
    // Drops the six calls of the start, so that what follows is the step's work alone.
    control.Calls.clear();
    bench.Step();
    TPC20Calls expected;
    for (Integer n = 1; n <= 16; ++n)
        expected.push_back("AnalogIn[" + std::to_string(n) + "]");
    expected.insert(expected.end(), {"AnalogOut[1]:=5", "AnalogOut[2]:=0"});
    for (Integer n = 1; n <= 32; ++n) {
        const std::string line = std::to_string(n);
        // Channels 9 to 16 are written and the others read, in one ascending run over all four
        // groups. Of the written ones D9 alone is high.
        expected.push_back(n < 9 || n > 16 ? "Digital[" + line + "]" : "Digital[" + line + "]:=" + (n == 9 ? "1" : "0"));
    }
    EXPECT_EQ(control.Calls, expected);
    // Six ports, six waits of 0.1 ms, each stepping the circuit without a
    // transfer inside it.
    EXPECT_EQ(bench.IdleSteps, 6);
    EXPECT_EQ(bench.Reentries, 0);
    // Unless told otherwise the fake answers analogue channel n with n/4: 0.25 for An1 up to 4.0
    // for An16. Quarters are exact in binary, so they can be compared for equality.
    for (Integer k = 0; k < 16; ++k)
        EXPECT_EQ(In(bench, k), (k + 1) / 4.0L) << k;
    // The same again in the next step: no change detection.
    control.Calls.clear();
    bench.Step();
    EXPECT_EQ(control.Calls, expected);
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

// The dialog accepts 0 and negative numbers; it is the start that declines them. Not even the card
// number reaches the control, and no port waits.
TEST_F(PC20Test, ACardNumberBelowOneStartsNothingAndTransfersNothing)
{
    for (const char* number : {"0", "-3"}) {
        SCOPED_TRACE(number);
        TDriverBench bench("TBMC_PC20", "PC20Control");
        Configure(bench, number, 1);
        bench.SetInput(0, true);
        bench.Start();
        bench.Step(5);
        EXPECT_FALSE(Card(bench).Running);
        EXPECT_EQ(bench.IdleSteps, 0);
        bench.Stop();
        EXPECT_TRUE(Control().Calls.empty());
    }
}

// The card number is read as a decimal number; a text that is none refuses
// the OK, the dialog stays open, and cancelled, card number, range and
// directions stay as they were.
TEST_F(PC20Test, ACardNumberThatIsNoNumberIsRefusedAndNothingIsTakenOver)
{
    TDriverBench bench("TBMC_PC20", "PC20Control");
    // The state that must survive each refused text: card 5, range 0, all groups input.
    Configure(bench, "5", 0);
    for (const char* text : {"x1", "", "1.5", "+-1", "1 2", "0x10"}) {
        SCOPED_TRACE(text);
        // Range and directions are valid and differ from the state before, so a dialog that took
        // over its good rows and dropped just the bad one would be noticed.
        Configure(bench, text, 2, {1, 1, 1, 1});
        EXPECT_TRUE(bench.StayedOpen) << "taken";
        EXPECT_EQ(bench.Boxes().back(), "'" + AnsiString(text) + "' ist kein gültiger Integerwert"_ansi);
        TBMC_PC20& card = Card(bench);
        EXPECT_EQ(card.Address, 5);
        EXPECT_EQ(card.RangeIndex, 0);
        EXPECT_TRUE(card.DigitalPort(0).IsInputPort);
        // The two analogue outputs alone. Had the four directions been taken over, it would be 2 +
        // 32 = 34.
        EXPECT_EQ(card.InputCount, 2);
    }
    // Blanks around the number, a sign and leading zeros are accepted. "0012" gives 12, so a
    // leading zero does not make it octal.
    const struct {
        const char* Text;
        Integer Card;
    } numbers[] = {{" 7 ", 7}, {"+8", 8}, {"-2", -2}, {"0012", 12}};
    for (const auto& n : numbers) {
        Configure(bench, n.Text, 1);
        EXPECT_EQ(Card(bench).Address, n.Card) << n.Text;
    }
}

// The control's answers are outside data and its calls may fail or raise: a
// failed or odd read keeps the pin, and the run goes on.
TEST_F(PC20Test, FailingRaisingAndOddAnswersKeepThePins)
{
    TDriverBench bench("TBMC_PC20", "PC20Control");
    Configure(bench, "1", 0);
    TFakeControlState& control = Control();
    bench.Start();
    // Replies are used up in call order, one per read. These five bring D1 to D5 to 5 V in the
    // first step, so that a pin that keeps its value can later be told from one that reads low.
    control.Replies["Digital"] = {Integer(1), Integer(1), Integer(1), Integer(1), Integer(1)};
    bench.Step();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // By channel: NaN keeps 0.25, 1e6 and -3.5 are taken without limiting, a failed call keeps
    // 1.0, an integer where a floating value is expected keeps 1.25, and infinity keeps 1.5. An7
    // has no reply left and reads its usual 1.75.
    control.Replies["AnalogIn"] = {TOleValue(nan), TOleValue(1e6), TOleValue(-3.5), std::nullopt, Integer(5),
                                   TOleValue(infinity)};
    // D1 was high, so its 0 below shows that -5 reads as low. D2 to D5 remain at 5 V, and D6 falls
    // back to the fake's usual 0.
    control.Replies["Digital"] = {Integer(-5), Integer(7), std::nullopt, TOleValue(1.0), Integer(0x7FFFFFFF)};
    bench.Step();
    const Extended analog[] = {0.25L, 1e6L, -3.5L, 1.0L, 1.25L, 1.5L, 1.75L};
    for (Integer k = 0; k < 7; ++k)
        EXPECT_EQ(In(bench, k), analog[k]) << k;
    const Extended digital[] = {0, 5, 5, 5, 5, 0};
    for (Integer k = 0; k < 6; ++k)
        EXPECT_EQ(In(bench, 16 + k), digital[k]) << k;
    // A raising read keeps every analogue pin; the outputs are still written.
    control.Raising = {"AnalogIn"};
    control.Calls.clear();
    bench.Step();
    // All 16 channels are still asked: a raise at one does not end the loop over the rest.
    EXPECT_EQ(control.CallsOf("AnalogIn").size(), 16u);
    EXPECT_EQ(control.CallsOf("AnalogOut").size(), 2u);
    EXPECT_EQ(control.CallsOf("Digital").size(), 32u);
    // The value from the step before, not the fake's usual 0.5 for An2.
    EXPECT_EQ(In(bench, 1), 1e6L);
    EXPECT_EQ(In(bench, 15), 4.0L);
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(PC20Test, WithoutItsControlTheCardWarnsYetShowsItsSettingsAndDoesNothing)
{
    // Without a control name the bench offers none, so the card has to live with a null Control().
    TDriverBench bench("TBMC_PC20");
    EXPECT_EQ(Card(bench).Control(), nullptr);
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.SetText(PC20CardRow, "1"); });
    EXPECT_EQ(bench.DriverMissing("BMC-PC20"), 1);
    EXPECT_EQ(Card(bench).Address, 1);
    bench.SetInput(0, true);
    bench.Start();
    bench.Step(3);
    EXPECT_FALSE(Card(bench).Running);
    // Since the card never gets to running, its steps skip the ports' waits too.
    EXPECT_EQ(bench.IdleSteps, 0);
    bench.Stop();
}

TEST_F(PC20Test, RecordKeepsRangeAndDirectionsAndRefusesARangeTheCardLacks)
{
    TDriverBench bench("TBMC_PC20", "PC20Control");
    Configure(bench, "4", 2, {1, 0, 1, 0});
    EXPECT_TRUE(bench.RecordReadsBack());
    // The copy has no control either: reading a record does not depend on one.
    TDriverBench copy("TBMC_PC20");
    copy.ReadRecord(bench.Record());
    EXPECT_EQ(Card(copy).Address, 4);
    EXPECT_EQ(Card(copy).RangeIndex, 2);
    EXPECT_FALSE(Card(copy).DigitalPort(0).IsInputPort);
    EXPECT_TRUE(Card(copy).DigitalPort(1).IsInputPort);
    // Groups 1 and 3 are outputs: 2 + 2 * 8 = 18.
    EXPECT_EQ(copy.Device().InputCount, 18);
    // The range list has four entries, so valid indexes are 0 to 3; -1 and 4 lie directly outside.
    for (const Integer range : {-1, 4, 1000}) {
        TMemoryStream stream;
        {
            // The record is rebuilt by hand in the order the card reads it: port record, ports,
            // range, four directions. Everything but the range is valid, so the exception can be
            // put down to it. The writer's scope ends before the bytes are taken, so that nothing
            // is left in its buffer.
            TWriter writer(stream);
            Card(bench).WritePortRecord(writer);
            for (const auto& port : Card(bench).Ports)
                port->writeToStream(stream, writer);
            writer.WriteInteger(range);
            for (Integer group = 0; group < 4; ++group)
                writer.WriteBoolean(true);
        }
        EXPECT_THROW(copy.ReadRecord(stream.Bytes()), EReadError) << range;
    }
}

} // namespace
