// The instrument device on COM: the model lists and their type codes, the
// record (the type follows the stored model name), the pins of the decoder's
// channels with the error pin and the text pin, the settings page with its
// sorted model list (in three languages, pictures under ZK_LOOK_DIR), the
// checks every device family's rows share, and runs against a meter on a
// pty with the watchdog on a fake clock (the text device's display on its
// text pin through the hardware component).
#include "drivers/instruments/IO_DMM.h"

#include "MeterTestSupport.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/instruments/MM_DigitRange.h"
#include "drivers/vendors/DeviceRowChecks.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <memory>

namespace {

// Checks the COM instrument devices at four levels: the model table, the stored record, the
// settings dialog and a run against a meter on a pty. Make builds a device from a class name,
// which works because SetUp has registered the row classes first. A model name leads to a type
// code, the code to a decoder, and the decoder's channel count to the pins, so many tests follow
// that chain from one end to the other. LanguageIndex and SimulationRunning are globals shared by
// all tests here; TearDown puts the language back even when an ASSERT leaves a test early.
class DMMInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass(TBTHardware::StaticClass());
        for (const TDeviceRow* row : DMMRows())
            RegisterClass(row->Class);
    }
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }
    // The cast is unchecked, so className has to name a registered class derived from
    // TDMMInterface. The caller owns the result.
    static std::unique_ptr<TDMMInterface> Make(const char* className)
    {
        return std::unique_ptr<TDMMInterface>(static_cast<TDMMInterface*>(CreateObjectByName(className)));
    }
};

// One lookup: the device class whose list is searched, the model name, and the type code expected
// back.
struct TModelCase {
    const char* Class;
    AnsiString Name;
    Byte Type;
};

// The same name can give different codes in different classes: "VC 870" is 30 for TDMMInterface
// but 10 for THygrotecInterface, whose list lacks it. A name not found gives the class's fallback,
// here 0, 10 or 12. Case counts, so "vc 870" falls back to 0.
TEST_F(DMMInterfaceTest, AModelNameGivesTheTypeCodeOfItsList)
{
    const TModelCase cases[] = {
        {"TDMMInterface", "M 3610 D", 0},       {"TDMMInterface", "M 4660", 1},
        {"TDMMInterface", "Protek 506", 2},     {"TDMMInterface", "VC 870", 30},
        {"TDMMInterface", "UT61E", 33},         {"TDMMInterface", "PeakTech 3430", 36},
        {"TDMMInterface", "MAS-345", 11},       {"TDMMInterface", "UT60E", 14},
        {"TDMMInterface", "vc 870", 0},         {"TDMMInterface", "Hygrometer 8711", 0},
        {"THygrotecInterface", "Anemometer 89...", 9}, {"THygrotecInterface", "Thermometer 8856", 18},
        {"THygrotecInterface", "pH/mV-Meter 86...", 17}, {"THygrotecInterface", "VC 870", 10},
        {"TSartoriusInterface", "Sartorius-Waage", 12},  {"TSartoriusInterface", "M 3610 D", 12},
    };
    for (const TModelCase& c : cases)
        EXPECT_EQ(Make(c.Class)->ModelToType(c.Name), c.Type) << c.Class << " " << c.Name;
    const auto dmm = Make("TDMMInterface");
    // Stops the test before the fixed indexes below could run past the list; 50 is the last index
    // of 51 entries. The two names pin down the list's order as well as its length.
    ASSERT_EQ(dmm->ModelList.size(), 51u);
    EXPECT_EQ(dmm->ModelList[15], "VC 350 (alt)");
    EXPECT_EQ(dmm->ModelList[50], "PeakTech 3430");
    EXPECT_EQ(Make("THygrotecInterface")->ModelList.size(), 9u);
}

// "A" stands in the table with 1 and again with 3, and the lookup must give 3. "C" is missing and
// gives UnknownType, 7. TypeCode is 2 straight after construction, because the row's PortName "B"
// is looked up without a call to SetType.
TEST_F(DMMInterfaceTest, TheLaterOfTwoEqualNamesWins)
{
    static constexpr TMeterModel models[] = {{"A", 1}, {"B", 2}, {"A", 3}};
    static const TDMMRow row = {.Device = {.Class = DeviceRowClass<TDMMInterface>("TTestDMM"), .PortName = {"B"}},
                                .Models = models,
                                .UnknownType = 7,
                                .PortCaption = {"K"}};
    // Just the Device member is passed, yet the results depend on Models and UnknownType, so it
    // has to be the member of a whole TDMMRow.
    TDMMInterface device(row.Device);
    EXPECT_EQ(device.ModelToType("A"), 3);
    EXPECT_EQ(device.ModelToType("C"), 7);
    EXPECT_EQ(device.TypeCode, 2);
}

// A device takes its texts in the language set when it is made, hence a new device for each
// language. Start model, type, help number and pins are compared for language 0 alone, since the
// start model's name itself can be translated.
TEST_F(DMMInterfaceTest, EachDeviceStartsWithItsFirstModelAndItsTexts)
{
    struct TCase {
        const char* Class;
        AnsiString Model;
        Byte Type;
        // Indexed by LanguageIndex: 0 German, 1 English, 2 French. Bibo uses the same order.
        AnsiString Caption[3];
        AnsiString Bibo[3];
        Integer Help;
        // The text device appends "$D" behind "ERR", so its last pin differs from that of the
        // other three.
        AnsiString LastPin;
    } cases[] = {
        {"TDMMInterface", "M 3610 D", 0, {"DMM-Kanäle"_ansi, "DMM channels", "Canaux DMM"},
         {"Multimeter\r(COM)", "Multimeter\r(COM)", "Multimètre\r(COM)"_ansi}, 36000, "ERR"},
        {"TDMMStringInterface", "M 3610 D", 0, {"DMM-Kanäle"_ansi, "DMM channels", "Canaux DMM"},
         {"Multimeter\r(COM, Text)", "Multimeter\r(COM, text)", "Multimètre\r(COM, texte)"_ansi}, 36000, "$D"},
        {"THygrotecInterface", "Hygrometer 8711", 10, {"Kanäle"_ansi, "channels", "canaux"},
         {"HYGROSENS\rMessgeräte"_ansi, "HYGROSENS\rmeter", "HYGROSENS\rvumètre"_ansi}, 36000, "ERR"},
        {"TSartoriusInterface", "Sartorius-Waage", 12, {"Sartorius-Waage", "Sartorius scales", "Balances Sartorius"},
         {"Sartorius-Waage", "Sartorius-Scales", "Balances Sartorius"}, 18765, "ERR"},
    };
    for (const TCase& c : cases) {
        for (Byte language : {0, 1, 2}) {
            LanguageIndex = language;
            const auto device = Make(c.Class);
            EXPECT_EQ(device->Port().PortName, c.Caption[language]) << c.Class;
            EXPECT_EQ(device->BiboName(), c.Bibo[language]) << c.Class;
            if (language == 0) {
                EXPECT_EQ(device->PortName, c.Model);
                EXPECT_EQ(device->TypeCode, c.Type);
                EXPECT_EQ(device->HelpContext, c.Help);
                EXPECT_EQ(device->InputCount, 0);
                EXPECT_EQ(device->Port().Pins.back()->ShortName, c.LastPin) << c.Class;
            }
        }
    }
    LanguageIndex = 1;
    EXPECT_EQ(Make("TSartoriusInterface")->PortName, "Sartorius scale");
    // The translated start name still ends at 12, the code this class also gives for a name
    // outside its list.
    EXPECT_EQ(Make("TSartoriusInterface")->TypeCode, 12);
}

// The device is stored with a type code that contradicts its name: 5 beside "VC 870". Reading must
// give 30, which shows that the name decides and a stale code does not survive the round trip.
TEST_F(DMMInterfaceTest, TheRecordReadsTheTypeFromTheModelName)
{
    TComPortFolder folder;
    // The VC 870's decoder: main and second display, "Overrange", then
    // "Error" (and the text pin).
    const std::pair<const char*, std::size_t> pins[] = {{"TDMMInterface", 4}, {"TDMMStringInterface", 5}};
    for (const auto& [className, count] : pins) {
        SCOPED_TRACE(className);
        auto device = Make(className);
        device->PortName = "VC 870";
        device->TypeCode = 5;
        device->SetComPort(4);
        TMemoryStream stream;
        {
            TWriter writer(stream);
            device->writeToStream(stream, writer);
            // The writer buffers, so its bytes have to reach the stream before the stream is
            // rewound and read.
            writer.FlushBuffer();
        }
        auto read = Make(className);
        stream.SetPosition(0);
        TReader reader(stream);
        read->readFromStream(stream, reader);
        EXPECT_EQ(read->PortName, "VC 870");
        EXPECT_EQ(read->TypeCode, 30);
        EXPECT_EQ(read->ComNumber, 4);
        EXPECT_EQ(read->Address, 4);
        const auto* twin = dynamic_cast<const TFormatDecoder*>(&read->Decoder().Decoder());
        ASSERT_NE(twin, nullptr);
        // Compares addresses: the decoder must refer to the shared VC870Format object itself, so
        // an equal copy would fail.
        EXPECT_EQ(&twin->Format(), &VC870Format);
        EXPECT_EQ(read->Decoder().KanalAnz(), 3);
        EXPECT_EQ(read->Port().Pins.size(), count);
        // With three channels on indexes 0 to 2 the error pin is index 3 in both classes; a text
        // pin comes after it and does not shift it.
        EXPECT_EQ(read->Port().Pins[3]->ShortName, "ERR");
        // The decoder's port stays closed outside a run.
        EXPECT_FALSE(read->Decoder().Comm().IsOpen());
    }
}

TEST_F(DMMInterfaceTest, EveryRowReadsBackItsRecordAndTheOlderNamesGiveTheirDevices)
{
    TComPortFolder folder;
    CheckRecordsReadBack(DMMRows());
    CheckOlderNames({{"TBTDMM", "TDMMInterface"}, {"TBTHygroTec", "THygrotecInterface"},
                     {"TBTSartorius", "TSartoriusInterface"}});
}

// Pins run channels first, then ERR, then $D: with three channels, indexes 0 to 2, 3 and 4. ERR
// reads 5 without data or on overload and 0 otherwise, and the text pin shows "Error" in just
// those cases where ERR is 5.
TEST_F(DMMInterfaceTest, TheErrorPinFollowsTheDataAndTheOverload)
{
    static const TDMMRow row = {.Device = {.Class = DeviceRowClass<TDMMInterface>("TTestDMMText"),
                                           .PortName = {"M 3610 D"}},
                                .Models = {},
                                .PortCaption = {"K"},
                                .TextPin = true};
    TDMMInterface device(row.Device);
    TDMMInPort& port = device.Port();
    // The order matters: the channel count comes first, setKanalPins makes the port's pins from
    // it, and BuildPinList follows once they exist.
    device.Decoder().SetKanalAnz(3);
    port.setKanalPins();
    device.BuildPinList();
    ASSERT_EQ(port.Pins.size(), 5u);
    EXPECT_EQ(port.Pins[0]->Description, "Kanal 1");
    EXPECT_EQ(port.Pins[2]->ShortName, "K3");
    EXPECT_EQ(port.Pins[3]->Description, "Error");
    EXPECT_EQ(port.Pins[3]->ShortName, "ERR");
    EXPECT_EQ(port.Pins[4]->ShortName, "$D");
    EXPECT_TRUE(port.Pins[3]->Configurable);
    EXPECT_FALSE(port.Pins[4]->Configurable);

    TSerialMultimeter& decoder = device.Decoder();
    // Decoder channels count from 1 and device pins from 0, so channel 2 is read back on pin 1.
    decoder.SetValue(2, 1.25L);
    decoder.SetDisplayText(TDeviceBytes::FromText(" 1.25 V"));
    EXPECT_EQ(device.getOutputValue(1), 1.25L);
    // The display text is already set, but without data it must not get through: ERR stays 5 and
    // the text pin says "Error".
    EXPECT_EQ(device.getOutputValue(3), 5.0L);
    EXPECT_EQ(device.getStringInput(4), "Error");
    decoder.SetHasData(true);
    EXPECT_EQ(device.getOutputValue(3), 0.0L);
    // The text pin has no number of its own and reads 0 as a value.
    EXPECT_EQ(device.getOutputValue(4), 0.0L);
    EXPECT_EQ(device.getStringInput(4), " 1.25 V");
    EXPECT_EQ(port.getStringInput(0), " 1.25 V");
    // An overload text alone raises ERR; HasData is still true from above.
    decoder.SetDisplayText(TDeviceBytes::FromText(" O.L V"));
    EXPECT_EQ(device.getOutputValue(3), 5.0L);
    EXPECT_EQ(device.getStringInput(4), "Error");
    // Indexes past either end read 0 and do not touch the pin list.
    EXPECT_EQ(port.getOutputValue(99), 0.0L);
    EXPECT_EQ(port.getOutputValue(-1), 0.0L);
}

// ---- Settings

TEST_F(DMMInterfaceTest, TheSettingsOfferTheSortedModelsAndTakeTheChoice)
{
    for (const char* className : {"TDMMInterface", "TDMMStringInterface"})
    for (Byte language : {0, 1, 2}) {
        SCOPED_TRACE(className);
        LanguageIndex = language;
        // release() gives the device up to the component, so from here on it is reached through
        // hardware->Device().
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(Make(className).release()));
        std::vector<AnsiString> captions, items;
        // The hook has to exist before EditProperties, which runs the dialog modally; the callback
        // works on the open form, and its click on OK lets the call return.
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            for (const auto& row : dlg.Props->Rows)
                captions.push_back(row->Caption);
            auto* combo = static_cast<TComboPropEditor*>(dlg.Props->Rows[0]->Editor)->Combo;
            for (int i = 0; i < combo->count(); ++i)
                items.push_back(combo->itemText(i).toStdString());
            EXPECT_EQ(combo->currentText(), "M 3610 D");
            EXPECT_FALSE(dlg.PinBtn->isVisible());
            LookAtSettings(dlg, className);
            // Chosen by text because the combo's order is not that of ModelList, where "VC 350
            // (alt)" is at 15 and "PeakTech 3430" at 50. If the text were missing, findText would
            // give -1 and the checks on the name and type below would fail.
            combo->setCurrentIndex(combo->findText("VC 870"));
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(hardware->EditProperties(), mrOk);
        ASSERT_EQ(hook.Shown().size(), 1u);
        EXPECT_EQ(hook.Shown()[0], "DMM (COM)");
        const auto expected = std::vector<AnsiString>{Translate("Gerät"_ansi), "COM", Translate("Zur Laufzeit einstellbar")};
        EXPECT_EQ(captions, expected);
        ASSERT_EQ(items.size(), 51u);
        EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
        auto& device = static_cast<TDMMInterface&>(*hardware->Device());
        EXPECT_EQ(device.PortName, "VC 870");
        EXPECT_EQ(device.TypeCode, 30);
        // The component takes the new model's pins.
        EXPECT_EQ(static_cast<std::size_t>(hardware->OutputCount), device.Port().Pins.size());
    }
}

// A name the list does not hold (the creation name in another language, a
// model of a newer program) is shown as no model, not as the first one, and
// OK without a choice keeps the name and its type.
TEST_F(DMMInterfaceTest, ANameOutsideTheListShowsNoModelAndOkKeepsIt)
{
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(Make("TDMMInterface").release()));
    auto& device = static_cast<TDMMInterface&>(*hardware->Device());
    device.PortName = "Eigenbau";
    // Setting PortName does not by itself choose the type, so the lookup is done here, as for a
    // known model.
    device.SetType(device.ModelToType(device.PortName));
    const Byte type = device.TypeCode;
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        auto* combo = static_cast<TComboPropEditor*>(dlg.Props->Rows[0]->Editor)->Combo;
        // -1 is Qt's index for no selection. Were entry 0 selected instead, OK would overwrite the
        // stored name with the first model.
        EXPECT_EQ(combo->currentIndex(), -1);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(hardware->EditProperties(), mrOk);
    EXPECT_EQ(device.PortName, "Eigenbau");
    EXPECT_EQ(device.TypeCode, type);
}

TEST_F(DMMInterfaceTest, EveryRowsSettingsPageInThreeLanguages)
{
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        for (const TDeviceRow* row : DMMRows()) {
            SCOPED_TRACE(row->Class.Name);
            // The language is set before both the device and the expected captions are made, so
            // both sides are translated alike.
            const std::vector<AnsiString> captions =
                SettingsCaptions(Make(row->Class.Name).release(), row->Class.Name);
            const auto expected =
                std::vector<AnsiString>{Translate("Gerät"_ansi), "COM", Translate("Zur Laufzeit einstellbar")};
            EXPECT_EQ(captions, expected);
        }
    }
}

TEST_F(DMMInterfaceTest, DuringARunTheModelStaysAndItsRowIsAbsent)
{
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(Make("THygrotecInterface").release()));
    // Has to be set before the dialog opens, since the rows offered depend on it; it is cleared
    // again right after the dialog closes.
    SimulationRunning = true;
    std::vector<AnsiString> captions;
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        for (const auto& row : dlg.Props->Rows)
            captions.push_back(row->Caption);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(hardware->EditProperties(), mrOk);
    SimulationRunning = false;
    // The row for setting at run time is gone along with the model row, leaving the port alone.
    EXPECT_EQ(captions, std::vector<AnsiString>{"COM"});
    EXPECT_EQ(hook.Shown()[0], "Hygrosens");
    EXPECT_EQ(hardware->Device()->PortName, "Hygrometer 8711");
}

// ---- A run

TEST_F(DMMInterfaceTest, ARunReadsTheMeterAndReportsItsSilence)
{
    // The clock is declared before the device and so outlives it, as locals are destroyed in
    // reverse order.
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    TPtyMeter meter;
    auto device = Make("TDMMInterface");
    device->SetComPort(MeterCom);
    // A decoder that shows the frame length stands in for a model's.
    device->Port().Decoder = TDecoderPtr(new TRecordingDecoder);
    // The new decoder can have another channel count than the one it replaces, so the pins are
    // built again before the run starts.
    device->Port().setKanalPins();
    device->BuildPinList();
    // With one channel on pin 0, ERR is pin 1.
    const Integer err = 1;
    EXPECT_FALSE(device->Decoder().Comm().IsOpen());
    device->SimStart();
    ASSERT_TRUE(device->Decoder().Comm().IsOpen());
    EXPECT_EQ(meter.pty.Device.Read(1, 2000), "D");
    EXPECT_EQ(device->getOutputValue(err), 5.0L);
    // Seven bytes, so the recording decoder's value becomes 7. They arrive through the pty at
    // their own pace, which is why the value is waited for and not read at once.
    meter.pty.Device.Write("0123456");
    ASSERT_TRUE(WaitFor([&] { return device->getOutputValue(0) == 7.0L; }));
    EXPECT_EQ(device->getOutputValue(err), 0.0L);
    // Silent: ERR after one period, the values 0 after the second.
    ASSERT_TRUE(WaitFor([&] { return !device->Decoder().WindowOpen(); }));
    // Three steps of 2000 ms follow: the first clears FrameSeen with ERR still 0, the second sets
    // ERR to 5 while the value stays 7, the third sets the value to 0. Waiting for the effect of a
    // step before the next advance keeps the periods apart.
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return !device->Decoder().FrameSeen; }));
    EXPECT_EQ(device->getOutputValue(err), 0.0L);
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return device->getOutputValue(err) == 5.0L; }));
    EXPECT_EQ(device->getOutputValue(0), 7.0L);
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return device->getOutputValue(0) == 0.0L; }));
    device->SimStop();
    EXPECT_FALSE(device->Decoder().Comm().IsOpen());
    EXPECT_FALSE(device->Decoder().WatchdogTimer.Enabled());
}

TEST_F(DMMInterfaceTest, TheTextDeviceShowsTheDisplayOnItsTextPinAndErrorInSilence)
{
    TFakeClock clock(1'000'000'000);
    TScopedClock installed(clock);
    TPtyMeter meter;
    auto device = Make("TDMMStringInterface");
    device->PortName = "VC 920";
    device->SetType(device->ModelToType(device->PortName));
    device->SetComPort(MeterCom);
    // Taken while the unique_ptr still holds the device; release() moves ownership without moving
    // the object, so the reference stays valid as long as hardware lives.
    TSerialMultimeter& decoder = device->Decoder();
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(device.release()));
    // Finds an output by its pin name. An unknown name throws, which fails the test with that name
    // instead of returning a dangling reference.
    const auto output = [&](std::string_view name) -> const TBauteilPin& {
        for (const TBauteilPin& pin : hardware->Outputs)
            if (pin.Name == name)
                return pin;
        throw std::logic_error("no output " + std::string(name));
    };
    // The VC 920's channel, the error pin, the text pin.
    ASSERT_EQ(hardware->OutputCount, 3);
    EXPECT_TRUE(output("$D").IsTextPin());

    hardware->ResetForStart();
    ASSERT_TRUE(decoder.Comm().IsOpen());
    // The component's outputs are refreshed by Calculate, so it runs before they are read, and
    // again on each try inside the waits below.
    hardware->Calculate();
    EXPECT_EQ(output("ERR").Value, 5.0L);
    EXPECT_EQ(output("$D").GetText(), "Error");

    // The two literals join into one frame of 12 bytes: ten digits, CR and LF. The channel gives
    // the value in ohms, 1234, while the display shows the same reading as 1.234 kOhm.
    meter.pty.Device.Write("12340" "24000\r\n");
    ASSERT_TRUE(WaitFor([&] {
        hardware->Calculate();
        return output("K1").Value == 1234.0L;
    }));
    EXPECT_EQ(output("ERR").Value, 0.0L);
    EXPECT_EQ(output("$D").GetText(), " 1.234 kOhm");

    // Silent for a watchdog period: "Error" in place of the display.
    ASSERT_TRUE(WaitFor([&] { return !decoder.WindowOpen(); }));
    // This period just clears FrameSeen; ERR rises in the next one, so two advances are needed.
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] { return !decoder.FrameSeen; }));
    clock.AdvanceMs(2000);
    ASSERT_TRUE(WaitFor([&] {
        hardware->Calculate();
        return output("ERR").Value == 5.0L;
    }));
    EXPECT_EQ(output("$D").GetText(), "Error");
    // The last reading is still there while ERR is already 5; a consumer has to look at ERR to
    // tell that the value is old.
    EXPECT_EQ(output("K1").Value, 1234.0L);
    hardware->SimulationStopped();
    EXPECT_FALSE(decoder.Comm().IsOpen());
}

} // namespace
