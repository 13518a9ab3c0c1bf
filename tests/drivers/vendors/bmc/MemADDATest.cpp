// The BMC meM-ADDA, USB-AD12 and meM-ADfo boxes on the fake controls of the
// two models: their ports in three languages, the analogue output clamped to
// +-5 V and written only when the clamped value changes, every output written
// in a run's first step, card 0 transferring like any other, the periodic
// method every 50 ms, and calls that fail or raise.
#include "dialogs/DLG_Default.h"
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/bmc/IO_MemADDA.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/ActiveXControl.h"
#include "platform/ClassRegistry.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using TMemADDACalls = std::vector<std::string>;

// Card() looks up the settings row by this exact caption, and the card number test expects the
// same text on row 0, so it has to match the caption the driver gives that row.
const AnsiString MemADDACardRow = "Gerät [hex]"_ansi;

// A model, its control's fake and the index of its port of each kind.
struct TMemADDAModel {
    const char* Class;
    const char* ClassId;
    const char* Fake;
    // Positions in the box's Ports, which differ by model: the first two models list analogue in,
    // analogue out, digital in, digital out, while the meM-ADfo starts with its relays (digital
    // out 0) and opto inputs (digital in 1).
    std::size_t AnalogIn, AnalogOut, DigitalIn, DigitalOut;
    // Component inputs are numbered through the output ports in order. On the meM-ADfo the eight
    // relays take inputs 0 to 7, so AO1 is input 8; on the others AO1 comes first as input 0 and
    // the four DOut follow as 1 to 4.
    Integer AnalogOutChannel;   // the component input feeding AO1
};
// The order matters: the port text test walks its own class table with the same index and takes
// entry 2 to be the meM-ADfo.
const TMemADDAModel MemADDAModels[] = {
    {"TBMCMEMADDA", MemADDAClassId, "MemADDAControl", 0, 1, 2, 3, 0},
    {"TBMC_USB_AD12", MemADDAClassId, "MemADDAControl", 0, 1, 2, 3, 0},
    {"TBMCMEMADFO", MemADfoClassId, "MemADfoControl", 2, 3, 1, 0, 8},
};

class MemADDATest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    // One cast serves the three models, since the USB-AD12 and the meM-ADfo are reached as
    // TBMCMEMADDA too.
    static TBMCMEMADDA& Box(TDriverBench& bench) { return bench.DeviceAs<TBMCMEMADDA>(); }
    // Enters the card number through the settings page and closes it with OK, so the text goes
    // through the driver's own hex parsing instead of being put into Address directly.
    static void Card(TDriverBench& bench, const AnsiString& card)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.SetText(MemADDACardRow, card); });
    }
    // Reads the value held by the driver's own pin, addressed by port and pin index, both from 0.
    static Extended Pin(TDriverBench& bench, std::size_t port, std::size_t pin)
    {
        return Box(bench).Ports[port]->Pins[pin]->Value;
    }
};

TEST_F(MemADDATest, ModelsShowTheirPortsInThreeLanguages)
{
    const struct {
        const char* Class;
        const char* Name;
        const char* Praefix;
        const char* Bibo;
        const char* Label;
    } classes[] = {
        {"TBMCMEMADDA", "BMC\rmeM-ADDA", "meM-ADDA-", "BMC\rmeM-ADDA", "BMC meM-ADDA"},
        {"TBMC_USB_AD12", "BMC\rUSB-AD12", "USB-AD12-", "BMC\rUSB-AD12", "BMC USB-AD12"},
        {"TBMCMEMADFO", "BMC meM-ADfo", "meM-ADfo-", "BMC\rmeM-ADfo", "BMC meM-ADfo"},
    };
    // Per language: the ports of the meM-ADDA, then of the meM-ADfo, each as
    // its caption, pin count, first pin's description and short name.
    struct TPortText {
        AnsiString Caption;
        std::size_t Pins;
        AnsiString First;
        AnsiString Short;
    };
    const struct {
        Integer Language;
        std::vector<TPortText> Adda, Adfo;
    } languages[] = {
        {0,
         {{"Analogeingänge"_ansi, 16, "Analog IN1", "AI1"},
          {"Analogausgänge"_ansi, 1, "Analog OUT1", "AO1"},
          {"Digitaleingänge"_ansi, 4, "DIn 1", "DI1"},
          {"Digitalausgänge"_ansi, 4, "DOut 1", "DO1"}},
         {{"Relais", 8, "Relais 1", "R1"},
          {"Optoeingänge"_ansi, 8, "Opto IN1", "D1"},
          {"Analogeingänge"_ansi, 16, "Analog IN1", "AI1"},
          {"Analogausgänge"_ansi, 1, "Analog OUT1", "AO1"}}},
        {1,
         {{"Analogue inputs", 16, "Analogue IN1", "AI1"},
          {"Analogue outputs", 1, "Analogue OUT1", "AO1"},
          {"Digital inputs", 4, "DIn 1", "DI1"},
          {"Digital outputs", 4, "DOut 1", "DO1"}},
         {{"Relays", 8, "Relay 1", "R1"},
          {"Opto inputs", 8, "Opto IN1", "D1"},
          {"Analogue inputs", 16, "Analogue IN1", "AI1"},
          {"Analogue outputs", 1, "Analogue OUT1", "AO1"}}},
        {2,
         {{"Entrées analogiques"_ansi, 16, "Analogue IN1", "AI1"},
          {"Sorties analogiques", 1, "Analogique OUT1", "AO1"},
          {"Entrées digitales"_ansi, 4, "DIn 1", "DI1"},
          {"Sorties digitales", 4, "DOut 1", "DO1"}},
         {{"Relais", 8, "Relais 1", "R1"},
          {"Entrées opto"_ansi, 8, "Opto IN1", "D1"},
          {"Entrées analogiques"_ansi, 16, "Analogue IN1", "AI1"},
          {"Sorties analogiques", 1, "Analogique OUT1", "AO1"}}},
    };
    // Both tables are indexed by m, so the class names here and the fakes in MemADDAModels must
    // stay in the same order.
    for (std::size_t m = 0; m < std::size(classes); ++m) {
        const auto& c = classes[m];
        for (const auto& l : languages) {
            SCOPED_TRACE(testing::Message() << c.Class << " " << l.Language);
            // Set before the bench is built, because the texts checked below are those the new box
            // comes up with.
            LanguageIndex = l.Language;
            TDriverBench bench(c.Class, MemADDAModels[m].Fake);
            TBMCMEMADDA& box = Box(bench);
            EXPECT_STREQ(box.ClassName(), c.Class);
            EXPECT_EQ(box.PortName, c.Name);
            EXPECT_EQ(box.Praefix(), c.Praefix);
            EXPECT_EQ(box.BiboName(), c.Bibo);
            EXPECT_EQ(box.Beschriftung(), c.Label);
            EXPECT_EQ(box.ListAtEnd, 1);
            const std::vector<TPortText>& ports = m == 2 ? l.Adfo : l.Adda;
            // A fatal check, because the loop below indexes the box's ports by the expected count.
            ASSERT_EQ(box.Ports.size(), ports.size());
            for (std::size_t p = 0; p < ports.size(); ++p) {
                const TIOPort& port = *box.Ports[p];
                EXPECT_EQ(port.PortName, ports[p].Caption) << p;
                ASSERT_EQ(port.Pins.size(), ports[p].Pins) << p;
                EXPECT_EQ(port.Pins[0]->Description, ports[p].First) << p;
                EXPECT_EQ(port.Pins[0]->ShortName, ports[p].Short) << p;
                // The last pin's short name is built from the first: drop the final character and
                // append the pin count, so AI1 with 16 pins gives AI16 and AO1 with one pin stays
                // AO1. This works only while the first name ends in a single digit.
                EXPECT_EQ(port.Pins.back()->ShortName, ports[p].Short.substr(0, ports[p].Short.size() - 1) +
                                                           std::to_string(ports[p].Pins))
                    << p;
            }
            for (const std::size_t analog : {MemADDAModels[m].AnalogIn, MemADDAModels[m].AnalogOut}) {
                EXPECT_EQ(box.Ports[analog]->Pins[0]->Min, -5.0L);
                EXPECT_EQ(box.Ports[analog]->Pins[0]->Max, 5.0L);
            }
            // The control keeps its errors, and no card is chosen yet.
            EXPECT_EQ(TDriverBench::Control(MemADDAModels[m].ClassId).Calls,
                      (TMemADDACalls{"DisableErrors:=-1", "CardId:=0"}));
        }
    }
}

TEST_F(MemADDATest, AnalogueOutputIsClampedAndWrittenOnlyWhenTheClampedValueChanges)
{
    constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
    constexpr Extended Inf = std::numeric_limits<Extended>::infinity();
    for (const TMemADDAModel& model : MemADDAModels) {
        SCOPED_TRACE(model.Class);
        TDriverBench bench(model.Class, model.Fake);
        TFakeControlState& control = TDriverBench::Control(model.ClassId);
        bench.Start();
        control.Calls.clear();
        // The first step writes the output at 0 V and the digital outputs at 0.
        bench.Step();
        EXPECT_EQ(control.CallsOf("AnalogOut"), (TMemADDACalls{"AnalogOut[1]:=0"}));
        EXPECT_EQ(control.CallsOf("DigitalOut"), (TMemADDACalls{"DigitalOut[2]:=0"}));
        // The rows are one sequence, not separate cases: whether a write is expected depends on
        // the clamped value left by the row before. 7.3 V is written as 5; 6 V and 5 V then clamp
        // to the same 5 and write nothing. An empty Written means no write in that step.
        const struct {
            Extended Volts;
            std::optional<std::string> Written;
        } steps[] = {
            {0.0L, std::nullopt}, {7.3L, "AnalogOut[1]:=5"}, {6.0L, std::nullopt}, {5.0L, std::nullopt},
            {-9.0L, "AnalogOut[1]:=-5"}, {-5.0L, std::nullopt}, {-4.5L, "AnalogOut[1]:=-4.5"},
            // No number is not at least -5 V.
            {NaN, "AnalogOut[1]:=-5"}, {NaN, std::nullopt}, {Inf, "AnalogOut[1]:=5"}, {Inf, std::nullopt},
            {-Inf, "AnalogOut[1]:=-5"}, {-Inf, std::nullopt}, {1.25L, "AnalogOut[1]:=1.25"},
        };
        for (const auto& s : steps) {
            bench.SetInputValue(model.AnalogOutChannel, s.Volts);
            // Cleared for each row, so the log holds just the calls of the single step that
            // follows.
            control.Calls.clear();
            bench.Step();
            EXPECT_EQ(control.CallsOf("AnalogOut"), s.Written ? TMemADDACalls{*s.Written} : TMemADDACalls{})
                << double(s.Volts);
            // No digital pin has changed, so a new analogue value must not cause a digital write.
            EXPECT_TRUE(control.CallsOf("DigitalOut").empty());
        }
        bench.Stop();
        // The next run writes both again, though nothing changed.
        bench.Start();
        // The last clamped value is still 1.25 V. Seeing it written again shows that the memory of
        // what was written does not carry over from one run to the next.
        control.Calls.clear();
        bench.Step();
        EXPECT_EQ(control.CallsOf("AnalogOut"), (TMemADDACalls{"AnalogOut[1]:=1.25"}));
        EXPECT_EQ(control.CallsOf("DigitalOut"), (TMemADDACalls{"DigitalOut[2]:=0"}));
        bench.Stop();
    }
}

TEST_F(MemADDATest, InputsAreReadEveryStepAndDigitalOutputsOnChange)
{
    for (const TMemADDAModel& model : MemADDAModels) {
        SCOPED_TRACE(model.Class);
        TDriverBench bench(model.Class, model.Fake);
        TFakeControlState& control = TDriverBench::Control(model.ClassId);
        // Of the models here only the meM-ADfo has its digital output as port 0, so this picks out
        // the box with relays.
        const bool relays = model.DigitalOut == 0;
        bench.Start();
        // Uses up the writes of the run's first step, so that a later digital write can only come
        // from a changed input.
        bench.Step();
        // The meM-ADDA keeps the low byte of its digital input, the meM-ADfo
        // every bit: 0x1F5 gives 1, 0, 1, 0 on the four DIn, and the opto
        // inputs D1 .. D8 1, 0, 1, 0, 1, 1, 1, 1 (bit 8 has no pin either way).
        control.Replies["DigitalIn"] = {Integer(0x1F5)};
        // Queues one reply per channel, from -1.75 V on channel 1 to 2 V on channel 16. Quarters
        // are exact in a float, which is why the pins can be compared for equality below.
        for (Integer k = 1; k <= 16; ++k)
            control.Replies["AnalogIn"].push_back(float(k) / 4 - 2);
        // Sets the highest digital output of each model: input 7 is relay 8, bit 7, written as
        // 128; input 4 is DOut 4, because input 0 is AO1, so bit 3, written as 8.
        if (relays)
            bench.SetInput(7, true);
        else
            bench.SetInput(4, true);
        control.Calls.clear();
        bench.Step();
        for (std::size_t k = 0; k < 16; ++k)
            EXPECT_EQ(Pin(bench, model.AnalogIn, k), Extended(float(k + 1) / 4 - 2)) << k;
        const Integer digitalPins = relays ? 8 : 4;
        // A set bit reads as 5 V and a clear one as 0 V, with bit 0 on the first pin.
        for (Integer k = 0; k < digitalPins; ++k)
            EXPECT_EQ(Pin(bench, model.DigitalIn, std::size_t(k)), (0xF5 >> k) & 1 ? 5.0L : 0.0L) << k;
        EXPECT_EQ(control.CallsOf("AnalogIn").size(), 16u);
        EXPECT_EQ(control.CallsOf("AnalogIn")[0], "AnalogIn[1]");
        EXPECT_EQ(control.CallsOf("DigitalIn"), (TMemADDACalls{"DigitalIn[1]"}));
        EXPECT_EQ(control.CallsOf("DigitalOut"), (TMemADDACalls{relays ? "DigitalOut[2]:=128" : "DigitalOut[2]:=8"}));
        control.Calls.clear();
        bench.Step();
        EXPECT_TRUE(control.CallsOf("DigitalOut").empty());
        bench.Stop();
    }
}

TEST_F(MemADDATest, CardNumberIsHexAndCardZeroStillTransfers)
{
    TDriverBench bench("TBMCMEMADDA", "MemADDAControl");
    TFakeControlState& control = TDriverBench::Control(MemADDAClassId);
    // Cancelled, so this visit serves to look at the page and its rows and leaves the card number
    // at 0.
    bench.Settings(TDriverBench::Cancel, [](TSettingsPage& page) {
        // The settings caption shows the two-line name on one line.
        EXPECT_EQ(page.Dialog().Caption().find('\r'), AnsiString::npos);
    });
    // The card number, before the base's run-time row.
    ASSERT_EQ(bench.LastRows.size(), 2u);
    EXPECT_EQ(bench.LastRows[0].Caption, MemADDACardRow);
    EXPECT_EQ(bench.LastRows[0].Text, "0000");
    // Text is read as hex in either case: 1a is 1 * 16 + 10 = 26. Five digits are cut to the first
    // four, giving 0x1234, and text without hex digits or an empty row gives 0.
    const struct {
        const char* Text;
        Integer Card;
    } cards[] = {{"1a", 26}, {"0", 0}, {"FFFF", 0xFFFF}, {"zz", 0}, {"12345", 0x1234}, {"", 0}};
    for (const auto& c : cards) {
        SCOPED_TRACE(c.Text);
        Card(bench, c.Text);
        EXPECT_EQ(Box(bench).Address, c.Card);
        control.Calls.clear();
        bench.Start();
        // The whole log is compared, so starting a run sends the card number and makes no other
        // call.
        EXPECT_EQ(control.Calls, (TMemADDACalls{"CardId:=" + std::to_string(c.Card)}));
        bench.Step();
        // Holds for the rows that give card 0 as well: the sixteen channels are still read.
        EXPECT_EQ(control.CallsOf("AnalogIn").size(), 16u);
        EXPECT_EQ(control.CallsOf("DigitalOut").size(), 1u);
        bench.Stop();
    }
    EXPECT_TRUE(bench.RecordReadsBack());
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(MemADDATest, ThePeriodicMethodRunsEvery50Ms)
{
    TDriverBench bench("TBMCMEMADFO", "MemADfoControl");
    TFakeControlState& control = TDriverBench::Control(MemADfoClassId);
    bench.Start();
    // Fifty steps are not enough; the call comes in the 51st. The counts below fit calls at steps
    // 51, 102 and 153: still one after 101 steps, three after 201.
    bench.Step(50);
    EXPECT_TRUE(control.CallsOf("Poll").empty());
    bench.Step();
    EXPECT_EQ(control.CallsOf("Poll"), (TMemADDACalls{"Poll()"}));
    bench.Step(50);
    EXPECT_EQ(control.CallsOf("Poll").size(), 1u);
    bench.Step(100);
    EXPECT_EQ(control.CallsOf("Poll").size(), 3u);
    bench.Stop();
}

// A box unplugged during a run: its calls fail or raise. The pins keep their
// values, a failed write is tried again, and the run goes on.
TEST_F(MemADDATest, FailingOrRaisingCallsKeepThePinsAndTheRunGoesOn)
{
    TDriverBench bench("TBMCMEMADDA", "MemADDAControl");
    TFakeControlState& control = TDriverBench::Control(MemADDAClassId);
    bench.Start();
    control.Replies["AnalogIn"] = {2.5f, 1.5f};
    control.Replies["DigitalIn"] = {Integer(3)};
    bench.Step();
    // Checks the values set by the first step: 2.5 V and 1.5 V on the first two analogue inputs,
    // and the first two digital inputs high from the reply 3, binary 11.
    const auto keeps = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Pin(bench, 0, 0), 2.5L);
        EXPECT_EQ(Pin(bench, 0, 1), 1.5L);
        EXPECT_EQ(Pin(bench, 2, 0), 5.0L);
        EXPECT_EQ(Pin(bench, 2, 1), 5.0L);
    };
    control.Replies["AnalogIn"] = {std::nullopt, TOleValue(1.0)};   // failed, another type
    control.Replies["DigitalIn"] = {std::nullopt};
    bench.Step();
    keeps("failed");
    control.Raising = {"AnalogIn", "DigitalIn", "AnalogOut", "DigitalOut", "Poll"};
    bench.SetInputValue(0, 3.0L);
    bench.SetInput(1, true);
    // More than fifty steps, so that Poll falls due and raises within the run too.
    bench.Step(60);
    keeps("raising");
    control.Raising.clear();
    control.Calls.clear();
    bench.Step();
    // The write that raised was not counted as done, so the value goes out in the next step
    // although the input has not changed since.
    EXPECT_EQ(control.CallsOf("AnalogOut"), (TMemADDACalls{"AnalogOut[1]:=3"}));
    EXPECT_EQ(control.CallsOf("DigitalOut"), (TMemADDACalls{"DigitalOut[2]:=1"}));
    bench.Stop();
    // The failures during the run must not open a message box.
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(MemADDATest, WithoutItsControlTheBoxWarnsAtItsSettingsAndDoesNothing)
{
    for (const char* model : {"TBMCMEMADDA", "TBMCMEMADFO"}) {
        SCOPED_TRACE(model);
        // No fake is named here, so the box finds no control to create.
        TDriverBench bench(model);
        TBMCMEMADDA& box = Box(bench);
        EXPECT_EQ(box.Control(), nullptr);
        EXPECT_EQ(bench.Settings(TDriverBench::Ok), 0);
        EXPECT_TRUE(bench.LastRows.empty());
        EXPECT_EQ(bench.DriverMissing(box.PortName), 1);
        // An input is set before the run so that there is an output value to transfer, and the run
        // has to get through its steps with a null control.
        bench.SetInputValue(0, 3.0L);
        bench.Start();
        bench.Step(100);
        bench.Stop();
        EXPECT_TRUE(bench.RecordReadsBack());
    }
}

// A control that refuses or raises at DisableErrors is no control for the box.
TEST_F(MemADDATest, AControlThatRefusesDisableErrorsIsLetGo)
{
    TDriverBench bench("TBMCMEMADDA", "MemADDAControl");
    TFakeControlState& control = TDriverBench::Control(MemADDAClassId);
    // An empty reply makes the fake report the call as failed; Raising further down makes it throw
    // instead. Both ways must end with a null control.
    control.Replies["DisableErrors"] = {std::nullopt};
    std::unique_ptr<TPersistent> refused(CreateObjectByName("TBMC_USB_AD12"));
    EXPECT_EQ(dynamic_cast<TBMCMEMADDA&>(*refused).Control(), nullptr);
    control.Raising = {"DisableErrors"};
    std::unique_ptr<TPersistent> raised(CreateObjectByName("TBMCMEMADDA"));
    EXPECT_EQ(dynamic_cast<TBMCMEMADDA&>(*raised).Control(), nullptr);
    // One control for the bench's box and one for each of the two boxes built here.
    EXPECT_EQ(control.Created, 3);
    // Both boxes still exist at this point, so their controls were released when DisableErrors
    // failed, not when the boxes were destroyed. The one left belongs to the bench.
    EXPECT_EQ(control.Alive, 1);
}

// Each model on its own control, so its settings page opens.
TEST_F(MemADDATest, SettingsAndSymbolsToLookAt)
{
    // The rows are used by position: 0 and 1 run on the meM-ADDA control, 2 on the meM-ADfo
    // control.
    const std::vector<const TDeviceRow*> rows = MemADDARows();
    if (!LookAtRows({rows[0], rows[1]}, "MemADDAControl") || !LookAtRows({rows[2]}, "MemADfoControl"))
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

} // namespace
