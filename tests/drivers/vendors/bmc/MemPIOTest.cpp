// The BMC meM-PIO and USB-PIO boxes on the fake meM-PIO control: the control
// word of the directions, the card number read as hex, port C written as one
// byte only when it changed, every output written in a run's first step, the
// periodic method every 50 ms, and a box without its control or with calls
// that fail or raise.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/bmc/IO_MemPIO.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/ActiveXControl.h"
#include "platform/ClassRegistry.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using TMemPIOCalls = std::vector<std::string>;

const AnsiString MemPIOCardRow = "Gerät [hex]"_ansi;
const std::vector<AnsiString> MemPIOGroupRows = {"Port A", "Port B", "Port CL", "Port CH"};

class MemPIOTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TBMCMEMPIO& Box(TDriverBench& bench) { return bench.DeviceAs<TBMCMEMPIO>(); }
    static TFakeControlState& Control() { return TDriverBench::Control(MemPIOClassId); }
    // The card number and the four directions (0 input, 1 output) through the settings.
    static void Configure(TDriverBench& bench, const AnsiString& card, const std::vector<Integer>& directions)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.SetText(MemPIOCardRow, card);
            for (std::size_t group = 0; group < directions.size(); ++group)
                page.Set(MemPIOGroupRows[group], directions[group]);
        });
    }
    // The device's input channel k (B0 .. B7, then C4 .. C7 with the default
    // directions) as the component shows it.
    static Extended In(TDriverBench& bench, Integer k)
    {
        return bench.Hardware().Outputs[bench.Hardware().OutputCount - 1 - k].Value;
    }
};

TEST_F(MemPIOTest, NewBoxesHaveTheDefaultControlWordInThreeLanguages)
{
    const struct {
        const char* Class;
        const char* Name;
        const char* Praefix;
        const char* Bibo;
    } classes[] = {{"TBMCMEMPIO", "BMC meM-PIO", "meM-PIO-", "BMC\rmeM-PIO"},
                   {"TBMCUSBPIO", "BMC USB-PIO", "USB-PIO-", "BMC\rUSB-PIO"}};
    const struct {
        Integer Language;
        std::vector<AnsiString> Captions;
    } languages[] = {
        {0,
         {"Port A als Ausgang", "Port B als Eingang", "Port C als Ausgang (Bit 0..3)", "Port C als Eingang (Bit 4..7)"}},
        {1, {"Port A as output", "Port B as input", "Port C as output (Bit 0..3)", "Port C as input (Bit 4..7)"}},
        {2,
         {"Port A en sortie", "Port B en entrée"_ansi, "Port C en sortie (Bit 0..3)",
          "Port C en entrée (Bit 4..7)"_ansi}},
    };
    for (const auto& c : classes) {
        for (const auto& l : languages) {
            SCOPED_TRACE(testing::Message() << c.Class << " " << l.Language);
            LanguageIndex = l.Language;
            TDriverBench bench(c.Class, "MemPIOControl");
            TBMCMEMPIO& box = Box(bench);
            EXPECT_STREQ(box.ClassName(), c.Class);
            EXPECT_EQ(box.PortName, c.Name);
            EXPECT_EQ(box.Beschriftung(), c.Name);
            EXPECT_EQ(box.Praefix(), c.Praefix);
            EXPECT_EQ(box.BiboName(), c.Bibo);
            EXPECT_EQ(box.ListAtEnd, 1);
            EXPECT_EQ(box.ControlWord, 0x8A);
            for (Integer group = 0; group < 4; ++group)
                EXPECT_EQ(box.Ports[std::size_t(group)]->PortName, l.Captions[std::size_t(group)]) << group;
            // A and C low feed the box, B and C high the circuit.
            EXPECT_EQ(bench.Hardware().InputCount, 12);
            EXPECT_EQ(bench.Hardware().OutputCount, 12);
            EXPECT_EQ(box.getInputShortName(8), "C0");
            EXPECT_EQ(box.getOutputLongName(11), "Port C - Bit 7");
            // The control is told to keep its errors and that no card is chosen.
            EXPECT_EQ(Control().Created, 1);
            EXPECT_EQ(Control().Calls, (TMemPIOCalls{"DisableErrors:=-1", "CardId:=0"}));
        }
    }
}

TEST_F(MemPIOTest, DirectionRowsMakeTheControlWordAndTheCardNumberIsHex)
{
    TDriverBench bench("TBMCMEMPIO", "MemPIOControl");
    bench.Settings(TDriverBench::Cancel);
    ASSERT_EQ(bench.LastRows.size(), 7u);
    EXPECT_EQ(bench.LastRows[0].Caption, MemPIOCardRow);
    EXPECT_EQ(bench.LastRows[0].Text, "0000");
    EXPECT_EQ(bench.LastRows[1].Kind, TSettingsRow::TKind::Heading);
    EXPECT_EQ(bench.LastRows[1].Caption, "Richtung");
    for (std::size_t group = 0; group < 4; ++group) {
        const TSettingsRow& row = bench.LastRows[2 + group];
        EXPECT_EQ(row.Caption, MemPIOGroupRows[group]);
        EXPECT_EQ(row.Items, (std::vector<AnsiString>{"Eingang", "Ausgang"}));
        EXPECT_EQ(row.Value, group % 2 == 0 ? 1 : 0);
    }
    // Every group an input.
    Configure(bench, "1A", {0, 0, 0, 0});
    TBMCMEMPIO& box = Box(bench);
    EXPECT_EQ(box.ControlWord, 0x9B);
    EXPECT_EQ(box.Address, 26);
    EXPECT_EQ(bench.Hardware().InputCount, 0);
    EXPECT_EQ(bench.Hardware().OutputCount, 24);
    EXPECT_EQ(box.Ports[0]->PortName, "Port A als Eingang");
    const struct {
        const char* Text;
        Integer Card;
    } cards[] = {{"1a", 26}, {"G1", 1}, {"", 0}, {"FFFF", 0xFFFF}, {"zz", 0},
                 {"12345", 0x1234}};   // the row takes four characters
    for (const auto& c : cards) {
        Configure(bench, c.Text, {});
        EXPECT_EQ(box.Address, c.Card) << c.Text;
    }
    // A direction changed in the open dialog shows at once; Cancel takes it back.
    EXPECT_TRUE(bench.CancelRestores([&](TSettingsPage& page) {
        page.Set("Port B", 1);
        EXPECT_FALSE(box.Ports[1]->IsInputPort);
        EXPECT_EQ(box.Ports[1]->PortName, "Port B als Ausgang");
    }));
    EXPECT_TRUE(box.Ports[1]->IsInputPort);
}

TEST_F(MemPIOTest, WhileRunningOrCompiledOnlyTheCardNumberIsOffered)
{
    for (bool* flag : {&SimulationRunning, &RunOnlyMode}) {
        TDriverBench bench("TBMCMEMPIO", "MemPIOControl");
        *flag = true;
        bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.SetText(MemPIOCardRow, "2"); });
        *flag = false;
        ASSERT_EQ(bench.LastRows.size(), 1u);
        EXPECT_EQ(bench.LastRows[0].Caption, MemPIOCardRow);
        EXPECT_EQ(Box(bench).Address, 2);
        EXPECT_EQ(Box(bench).ControlWord, 0x8A);
    }
}

TEST_F(MemPIOTest, ARunWritesEveryOutputFirstAndThenPortCOnlyWhenItsByteChanges)
{
    TDriverBench bench("TBMCMEMPIO", "MemPIOControl");
    Configure(bench, "3", {});
    TFakeControlState& control = Control();
    control.Clear();
    bench.Watched = &control;
    bench.Start();
    // The card number, then the directions it now applies to.
    EXPECT_EQ(control.Calls,
              (TMemPIOCalls{"CardId:=3", "DirPort1:=1", "DirPort2:=0", "DirPort3L:=1", "DirPort3H:=0"}));
    control.Clear();
    bench.Step();
    // All pins low, yet both output bytes are written.
    EXPECT_EQ(control.Calls, (TMemPIOCalls{"PortOut[1]:=0", "PortIn[2]", "PortIn[3]", "PortOut[3]:=0"}));
    control.Clear();
    bench.Step();
    EXPECT_EQ(control.Calls, (TMemPIOCalls{"PortIn[2]", "PortIn[3]"}));
    // C0 and C3 high: port C carries them in its low half, its high half (an
    // input) 0; the box now reads 9 on port C, whose bits 4..7 are low.
    bench.SetInput(8, true);
    bench.SetInput(11, true);
    control.Clear();
    bench.Step();
    EXPECT_EQ(control.CallsOf("PortOut"), (TMemPIOCalls{"PortOut[3]:=9"}));
    // The high half reads 1 on bits 4 and 7, and the byte is not written again.
    control.Replies["PortIn"] = {Integer(0x5A), Integer(0x90)};
    control.Calls.clear();
    bench.Step();
    EXPECT_TRUE(control.CallsOf("PortOut").empty());
    const Extended expected[] = {0, 5, 0, 5, 5, 0, 5, 0, 5, 0, 0, 5};
    for (Integer k = 0; k < 12; ++k)
        EXPECT_EQ(In(bench, k), expected[k]) << k;
    bench.SetInput(0, true);
    control.Calls.clear();
    bench.Step();
    EXPECT_EQ(control.CallsOf("PortOut"), (TMemPIOCalls{"PortOut[1]:=1"}));
    EXPECT_EQ(bench.IdleSteps, 0);
    bench.Stop();
    // A second run writes every output again, and so does a third one after a
    // run without any step.
    for (Integer run = 0; run < 2; ++run) {
        bench.Start();
        control.Calls.clear();
        bench.Step();
        EXPECT_EQ(control.CallsOf("PortOut"), (TMemPIOCalls{"PortOut[1]:=1", "PortOut[3]:=9"})) << run;
        bench.Stop();
        bench.Start();
        bench.Stop();
    }
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(MemPIOTest, ThePeriodicMethodRunsEvery50Ms)
{
    TDriverBench bench("TBMCMEMPIO", "MemPIOControl");
    Configure(bench, "1", {});
    bench.Start();
    bench.Step(50);
    EXPECT_TRUE(Control().CallsOf("Poll").empty());
    bench.Step();
    EXPECT_EQ(Control().CallsOf("Poll"), (TMemPIOCalls{"Poll()"}));
    bench.Step(50);
    EXPECT_EQ(Control().CallsOf("Poll").size(), 1u);
    bench.Step(100);
    EXPECT_EQ(Control().CallsOf("Poll").size(), 2u + 1u);
    bench.Stop();
}

TEST_F(MemPIOTest, CardZeroTransfersNothing)
{
    TDriverBench bench("TBMCMEMPIO", "MemPIOControl");
    bench.SetInput(0, true);
    Control().Clear();
    bench.Start();
    bench.Step(200);
    bench.Stop();
    EXPECT_EQ(Control().Calls, (TMemPIOCalls{"CardId:=0"}));
}

// The control's answers are outside data, and its calls may fail or raise:
// only a group's own bits reach its pins, a failed read keeps the pins, a
// failed write is tried again, and the run goes on.
TEST_F(MemPIOTest, FailingRaisingAndOddAnswersChangeNoPinUnasked)
{
    TDriverBench bench("TBMCMEMPIO", "MemPIOControl");
    Configure(bench, "1", {1, 0, 1, 0});
    TFakeControlState& control = Control();
    bench.Start();
    const struct {
        std::optional<TOleValue> B;
        std::optional<TOleValue> C;
        Word Pins;   // B0..B7, C4..C7 as bits 0..11
    } answers[] = {
        {Integer(-1), Integer(0x1F0), 0xFFF},      // every bit set: 8 + 4 pins high
        {Integer(0x100), Integer(0x0F), 0x000},    // only bits outside the groups
        {Integer(0x21), Integer(0x20), 0x221},
        {std::nullopt, std::nullopt, 0x221},       // failed: as before
        {TOleValue(2.5), OleInt16(16), 0x221},     // another type: failed
        {Integer(0x80), Integer(0x80), 0x880},
    };
    for (const auto& a : answers) {
        control.Replies["PortIn"] = {a.B, a.C};
        bench.Step();
        for (Integer k = 0; k < 12; ++k)
            EXPECT_EQ(In(bench, k), (a.Pins >> k) & 1 ? 5.0L : 0.0L) << k;
    }
    // A raising read keeps the pins; the outputs are still written.
    control.Raising = {"PortIn"};
    bench.SetInput(1, true);
    control.Calls.clear();
    bench.Step();
    EXPECT_EQ(control.Calls, (TMemPIOCalls{"PortOut[1]:=2", "PortIn[2]", "PortIn[3]"}));
    EXPECT_EQ(In(bench, 7), 5.0L);
    EXPECT_EQ(In(bench, 11), 5.0L);
    // A raising write is tried again until it goes through.
    control.Raising = {"PortOut"};
    bench.SetInput(2, true);
    bench.Step(2);
    control.Raising.clear();
    control.Calls.clear();
    bench.Step(2);
    EXPECT_EQ(control.CallsOf("PortOut"), (TMemPIOCalls{"PortOut[1]:=6"}));
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(MemPIOTest, WithoutItsControlTheBoxWarnsAtItsSettingsAndDoesNothing)
{
    TDriverBench bench("TBMCMEMPIO");
    EXPECT_EQ(Box(bench).Control(), nullptr);
    EXPECT_EQ(bench.Settings(TDriverBench::Ok), 0);
    EXPECT_TRUE(bench.LastRows.empty());
    EXPECT_EQ(bench.DriverMissing("BMC meM-PIO"), 1);
    Box(bench).Address = 1;
    Box(bench).updatePorts();
    bench.SetInput(0, true);
    bench.Start();
    bench.Step(100);
    bench.Stop();
    EXPECT_EQ(bench.Boxes().size(), 1u);
    EXPECT_TRUE(bench.RecordReadsBack());
}

// A control that refuses DisableErrors is no control for the box.
TEST_F(MemPIOTest, AControlThatRefusesDisableErrorsIsLetGo)
{
    TDriverBench bench("TBMCMEMPIO", "MemPIOControl");
    TFakeControlState& control = Control();
    control.Replies["DisableErrors"] = {std::nullopt};
    std::unique_ptr<TPersistent> other(CreateObjectByName("TBMCMEMPIO"));
    EXPECT_EQ(dynamic_cast<TBMCMEMPIO&>(*other).Control(), nullptr);
    EXPECT_EQ(control.Created, 2);
    EXPECT_EQ(control.Alive, 1);
}

TEST_F(MemPIOTest, RecordKeepsTheControlWordAndRefusesOneOutsideAByte)
{
    TDriverBench bench("TBMCMEMPIO", "MemPIOControl");
    Configure(bench, "12", {0, 1, 1, 0});
    EXPECT_EQ(Box(bench).ControlWord, 0x98);
    EXPECT_TRUE(bench.RecordReadsBack());
    TDriverBench copy("TBMCUSBPIO");
    copy.ReadRecord(bench.Record());
    EXPECT_EQ(Box(copy).ControlWord, 0x98);
    EXPECT_EQ(Box(copy).Address, 0x12);
    EXPECT_TRUE(Box(copy).Ports[0]->IsInputPort);
    EXPECT_EQ(copy.Device().InputCount, 12);
    for (const Integer word : {-1, 256, 0x7FFFFFFF}) {
        TMemoryStream stream;
        {
            TWriter writer(stream);
            Box(bench).WritePortRecord(writer);
            for (const auto& port : Box(bench).Ports)
                port->writeToStream(stream, writer);
            writer.WriteInteger(word);
        }
        EXPECT_THROW(copy.ReadRecord(stream.Bytes()), EReadError) << word;
    }
}

// A sheet closed with OK but no direction changed keeps the stored control
// word, whatever its other bits; a direction chosen makes the word anew from
// the directions and the mode bit.
TEST_F(MemPIOTest, AnUntouchedSheetKeepsTheStoredControlWord)
{
    TDriverBench bench("TBMCMEMPIO", "MemPIOControl");
    TMemoryStream stream;
    {
        TWriter writer(stream);
        Box(bench).WritePortRecord(writer);
        for (const auto& port : Box(bench).Ports)
            port->writeToStream(stream, writer);
        writer.WriteInteger(0x0A);   // B and C high inputs, without the mode bit
    }
    TDriverBench copy("TBMCMEMPIO", "MemPIOControl");
    copy.ReadRecord(stream.Bytes());
    copy.Settings(TDriverBench::Ok);
    EXPECT_EQ(Box(copy).ControlWord, 0x0A);
    EXPECT_TRUE(Box(copy).Ports[1]->IsInputPort);
    Configure(copy, "0", {1, 1});
    EXPECT_EQ(Box(copy).ControlWord, 0x88);
    EXPECT_FALSE(Box(copy).Ports[1]->IsInputPort);
    EXPECT_TRUE(Box(copy).Ports[3]->IsInputPort);
}

} // namespace
