// The hardware component on a board with a fake card: the legacy names, the
// pins in channel order, the step through the card and back, the record with
// and without the device class name, the settings on a snapshot, the hint and
// the start (idle callback, opening, waiting inside a transfer).
#include "drivers/vendors/common/LPT.h"
#include "drivers/vendors/common/PortRegister.h"
#include "hardware/framework/BT_Hardware.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/ShellHooks.h"
#include "fakes/FakeCard.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "platform/Stream.h"
#include "platform/TextLanguage.h"
#include "support/TestBoard.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

// A legacy device class of this test only: older files stored it as the
// component class "TBTRelaiskarte", without the device class name.
const TDeviceRow LegacyRows[] = {
    {.Class = DeviceRowClass<TFakeCard>("TRelaiskarte"),
     .PortName = {"Relaiskarte"},
     .Praefix = "REL",
     .OlderName = "TBTRelaiskarte"},
};

// Counts the board's steps and moves the fake clock by 1 ms in each.
class TBTClockStep : public TGrundBT {
    // The test places this class on the board by type, so it has to stand in the registry; SetUp
    // registers it after the registry has been emptied.
    ZK_CLASS(TBTClockStep, TGrundBT)

public:
    // Null except in HardwareWaitTest, which points it at a clock on its own stack and sets it
    // back to null before that clock goes. It is static, so the test can set it before it places
    // the component.
    static inline TFakeClock* Clock = nullptr;
    Integer Steps = 0;
    void Calculate() override
    {
        ++Steps;
        // This makes the wait in HardwareWaitTest end: time on the fake clock passes only because
        // the board keeps stepping, so a wait of 5 ms lasts exactly five nested steps.
        if (Clock)
            Clock->AdvanceMs(1);
    }
};

// A clock that moves 1 ms with every reading, so a busy wait ends without
// any step.
class TRunningClock : public TClock {
public:
    // The counter is raised before it is returned, so the first reading is 1,000,000 ns and two
    // readings are never equal.
    Int64 Nanoseconds() override { return now_ += 1'000'000; }
    TDateTime Now() override { return 0; }

private:
    Int64 now_ = 0;
};

class HardwareComponentTest : public ::testing::Test {
protected:
    // The order matters: the registered classes are noted before the registry is emptied, and the
    // fake cards and rows come in only after that.
    void SetUp() override
    {
        // Only the classes named here: suites run before in the same process
        // leave the drivers' rows registered. They get them back afterwards.
        registered_ = RegisteredClasses();
        UnregisterAllClassesForTest();
        RegisterClass(TBTHardware::StaticClass());
        RegisterClass(TBTClockStep::StaticClass());
        RegisterFakeCards();
        // With this row "TBTRelaiskarte" leads to a device that is a TFakeCard registered under
        // the name "TRelaiskarte", which is why Card() may be used on it.
        RegisterDeviceRows(LegacyRows);
        ShellHooks.CreateHardwareByLegacyName = TBTHardware::CreateByLegacyName;
        ShellHooks.CreateHardwareHolding = TBTHardware::CreateHolding;
    }
    // Empties the registry once more before the saved classes go back in, so nothing of this suite
    // stays behind for the next one. The board `t` is a member and is destroyed only after this
    // method has run.
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
        UnregisterAllClassesForTest();
        for (const TClassInfo* info : registered_)
            RegisterClass(*info);
    }

    // A hardware component holding a fake card, placed on the board.
    TBTHardware* PlaceCard(Integer x, Integer y, Integer channels = TFakeCard::DefaultChannels)
    {
        // The cast relies on SetUp having registered the fake cards under this name.
        auto* card = static_cast<TFakeCard*>(CreateObjectByName("TFakeCard"));
        card->OutPort().SetChannels(channels);
        card->InPort().SetChannels(channels);
        // The channel counts have to be set first, because the pin list is built from the two
        // ports; the component then takes its own pins from that list when it is created around
        // the card.
        card->BuildPinList();
        TBTHardware* hardware = TBTHardware::CreateHolding(card);
        hardware->X = x;
        hardware->Y = y;
        hardware->LayoutPins();
        // The board owns the component from here on, so tests work with the bare pointer and don't
        // delete it.
        t.Board().InsertObject(hardware);
        return hardware;
    }
    // An unchecked cast: the component must hold a device, and that device must be a TFakeCard or
    // a class registered from it, such as TRelaiskarte.
    static TFakeCard& Card(TBTHardware* hardware) { return static_cast<TFakeCard&>(*hardware->Device()); }
    static std::vector<std::string> Names(const TPinList& pins)
    {
        std::vector<std::string> names;
        for (const TBauteilPin& pin : pins)
            names.push_back(pin.Name.Str());
        return names;
    }
    // Runs the component's settings with one action on the dialog.
    static Integer Edit(TBTHardware* hardware, const std::function<void(TDefault_Dlg&)>& action)
    {
        // The hook has to exist before EditProperties opens its modal form, and it runs the action
        // on that form. The action must end the dialog itself by clicking OK or Cancel; the button
        // clicked decides the result that Edit returns.
        TFormHook hook({[&](TModalForm& form) { action(static_cast<TDefault_Dlg&>(form)); }});
        return hardware->EditProperties();
    }
    static std::vector<AnsiString> RowCaptions(const TDefault_Dlg& dlg)
    {
        std::vector<AnsiString> captions;
        for (const auto& row : dlg.Props->Rows)
            captions.push_back(row->Caption);
        return captions;
    }

    TTestBoard t;

private:
    // Pointers to the class descriptions, not copies, so a registered class description has to
    // outlive the suite that registered it.
    std::vector<const TClassInfo*> registered_;
};

TEST_F(HardwareComponentTest, LegacyNamesGiveTheirDeviceClassesWhateverTheLetterCase)
{
    // The older names stand in the registered rows (the drivers' rows are
    // checked with the whole program's classes).
    for (const auto rows : {&LptRows, &PortRegisterRows})
        for (const TDeviceRow* row : rows())
            RegisterClass(row->Class);
    // "TIOInterface" is the answer for the plain component, which has no device of its own. A null
    // Device means the look-up must find nothing: the names of other components, the empty name
    // and a device's own class name are not older component names.
    const struct {
        const char* Stored;
        const char* Device;
    } cases[] = {
        {"TBTHardware", "TIOInterface"},
        {"tbthardware", "TIOInterface"},
        {"TBTLPT", "TLPTInterface"},
        {"TBTPORT_W", "TwPort"},
        {"TBTPort16_R", "TrPort16"},
        {"TBTRelaiskarte", "TRelaiskarte"},
        {"TBTSerai812USB", nullptr},   // a row of the drivers, not registered here
        {"TBTAnd", nullptr},
        {"TLPTInterface", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        const char* device = DriverClassByName(c.Stored);
        if (c.Device)
            EXPECT_STREQ(device, c.Device);
        else
            EXPECT_EQ(device, nullptr);
    }
}

TEST_F(HardwareComponentTest, AnOlderNameIsKnownOnceItsRowIsRegisteredAfterALookUp)
{
    // Static, so that the rows live as long as their registration, which lasts beyond this body
    // until TearDown.
    static const TDeviceRow LateRows[] = {
        {.Class = DeviceRowClass<TFakeCard>("TLateCard"), .OlderName = "TBTLateCard"},
    };
    // The miss comes first on purpose: a look-up that remembered its table or its failed answer
    // from here would not find the row registered on the next line.
    EXPECT_EQ(DriverClassByName("TBTLateCard"), nullptr);
    RegisterDeviceRows(LateRows);
    EXPECT_STREQ(DriverClassByName("tbtlatecard"), "TLateCard");
}

TEST_F(HardwareComponentTest, ALegacyNameNoRegisteredRowHasIsAClassNotFound)
{
    try {
        // If no exception came, the delete would free the component before FAIL reports the
        // missing error.
        delete TBTHardware::CreateWithDriver("TBTChip8255");
        FAIL() << "no error";
    } catch (const EClassNotFound& error) {
        EXPECT_EQ(std::string(error.what()), ClassNotFoundMessage("TBTChip8255"));
    }
    // The two ways of creating differ for an unknown name: CreateWithDriver throws, while
    // CreateByLegacyName answers null and leaves the decision to its caller.
    EXPECT_EQ(TBTHardware::CreateByLegacyName("TBTAnd"), nullptr);
}

TEST_F(HardwareComponentTest, WithoutADeviceTheComponentIsPlainHardware)
{
    // This component is not put on the board, so the test owns it.
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateWithDriver("TBTHardware"));
    EXPECT_EQ(hardware->Device(), nullptr);
    EXPECT_EQ(hardware->HelpContext, 35500);
    EXPECT_TRUE(hardware->HasPropertyDialog);
    EXPECT_TRUE(hardware->PanelElementClass.empty());
    EXPECT_EQ(hardware->BodyColor1, 0x909090u);
    EXPECT_EQ(hardware->BodyColor2, 0xD0D0D0u);
    for (Integer language : {0, 1, 2}) {
        // The captions are asked for again after each change of language on the same object, so a
        // text that followed the language would show up here. TearDown sets the index back to 0.
        LanguageIndex = language;
        EXPECT_EQ(hardware->GetTypeName(), "Hardware");
        EXPECT_EQ(hardware->GetCaption(), "Hardware");
    }
    // Nothing to step, start or stop, and no settings.
    hardware->Calculate();
    hardware->ResetForStart();
    hardware->SimulationStopped();
    // mrNone differs from both mrOk and mrCancel, so a caller can tell that no dialog was
    // answered.
    EXPECT_EQ(hardware->EditProperties(), mrNone);
}

TEST_F(HardwareComponentTest, PinsShowTheChannelsInputsInOrderOutputsLastChannelFirst)
{
    TBTHardware* hardware = PlaceCard(300, 100, 3);
    // The directions are crossed: the component's inputs feed the card's output port (AO), and its
    // outputs show the card's input port (AI).
    EXPECT_EQ(Names(hardware->Inputs), (std::vector<std::string>{"AO0", "AO1", "AO2"}));
    // The board draws the last output on top: the channels read top-down in order.
    EXPECT_EQ(Names(hardware->Outputs), (std::vector<std::string>{"AI2", "AI1", "AI0"}));
    EXPECT_EQ(hardware->Designator, "FK");
    EXPECT_EQ(hardware->Label, "Testkarte");
    EXPECT_EQ(hardware->HelpContext, 35501);
    EXPECT_EQ(hardware->GetTypeName(), "Testkarte");
    hardware->SetCaption("Meine Karte");
    EXPECT_EQ(hardware->GetCaption(), "Meine Karte");
    // The caption is kept in the device's PortName, so a caption set on the component is seen by
    // the device too.
    EXPECT_EQ(Card(hardware).PortName, "Meine Karte");
}

TEST_F(HardwareComponentTest, EachStepSendsTheInputsThroughTheCardToTheOutputs)
{
    auto* source = t.Place<TBTTestSource>(100, 100);
    source->SetOutputCount(2);
    // Two channels by default, as many as the wires to source and probe below need.
    TBTHardware* hardware = PlaceCard(300, 100);
    auto* probe = t.Place<TBTTestProbe>(600, 100);
    probe->SetInputCount(2);
    t.Connect(source, 0, hardware, 0);
    t.Connect(source, 1, hardware, 1);
    t.Connect(hardware, 0, probe, 0);
    t.Connect(hardware, 1, probe, 1);
    // The second pair swaps which value is the larger and holds a zero, so a value left over from
    // the first step or taken from the wrong channel gives a wrong result. For {1.0, 2.5} output 0
    // must be 5.0 and output 1 must be 2.0.
    for (const auto& values : std::vector<std::vector<Extended>>{{1.0L, 2.5L}, {3.0L, 0.0L}}) {
        source->Values = values;
        t.CalculateAll();
        // Output 0 shows channel AI1 (twice AO1), output 1 channel AI0.
        EXPECT_EQ(hardware->Outputs[0].Value, 2 * values[1]);
        EXPECT_EQ(hardware->Outputs[1].Value, 2 * values[0]);
        EXPECT_EQ(probe->Readings.back().Level, 2 * values[0]);   // the probe's input 1
    }
    // One transfer for each of the two board steps: the two wired inputs and two outputs share it.
    EXPECT_EQ(Card(hardware).Transfers, 2);
}

TEST_F(HardwareComponentTest, ChannelsGoneDuringARunReadAsNothing)
{
    // A driver that rebuilt its ports while the component still has the old pins.
    TBTHardware* hardware = PlaceCard(300, 100, 3);
    TFakeCard& card = Card(hardware);
    // The ports shrink from three channels to one, but InputsCreated is not called, so the
    // component keeps its three pins on each side.
    card.OutPort().SetChannels(1);
    card.InPort().SetChannels(1);
    card.BuildPinList();
    // Must cope with pins whose channel no longer exists, both when it hands the inputs to the
    // card and when it fetches the outputs.
    hardware->Calculate();
    // An assertion that stops the test, because the lines below index all three outputs.
    ASSERT_EQ(hardware->OutputCount, 3);
    EXPECT_EQ(hardware->Outputs[0].Value, 0.0L);   // channel 2: gone
    EXPECT_EQ(hardware->Outputs[1].Value, 0.0L);   // channel 1: gone
    EXPECT_EQ(hardware->Outputs[2].Value, 10.0L);  // channel 0: twice the open input
    EXPECT_EQ(card.Transfers, 1);
}

TEST_F(HardwareComponentTest, AnUnconnectedInputFeedsHighAndAnInvertedOneLow)
{
    TBTHardware* hardware = PlaceCard(300, 100);
    hardware->Inputs[1].Inverted = true;
    hardware->Calculate();
    // An open input counts as high, which is 5.0 on the channel; the inverted one beside it
    // arrives as 0.0.
    EXPECT_EQ(Card(hardware).OutPort().Pins[0]->GetValue(), 5.0L);
    EXPECT_EQ(Card(hardware).OutPort().Pins[1]->GetValue(), 0.0L);
    // Output 1 shows channel 0, the input that was not inverted: twice 5.0.
    EXPECT_EQ(hardware->Outputs[1].Value, 10.0L);
}

TEST_F(HardwareComponentTest, RecordKeepsDeviceChannelsAndNamesThroughTheBoardStream)
{
    TBTHardware* hardware = PlaceCard(300, 100, 3);
    hardware->SetCaption("Karte A");
    Card(hardware).OutPort().Pins[2]->ShortName = "X2";
    Card(hardware).OutPort().Pins[2]->Max = 7.5L;
    hardware->RuntimeAdjustable = true;
    Card(hardware).BuildPinList();
    // The new short name sits on the device's channel. BuildPinList carries it into the pin list
    // and InputsCreated from there to the component's pins, so the two calls are needed in this
    // order.
    hardware->InputsCreated();
    const std::vector<Byte> bytes = t.WriteToMemory();

    TTestBoard copy;
    // The language changes between writing and reading. That separates what comes from the record,
    // such as the caption, from what is looked up anew, such as the type name.
    LanguageIndex = 1;
    copy.ReadFromMemory(bytes);
    ASSERT_EQ(CountOf<TBTHardware>(copy.Board()), 1);
    auto* read = static_cast<TBTHardware*>(FindComponent(copy.Board(), "TBTHardware"));
    // Checked before Card() is used below, which dereferences the device without a test.
    ASSERT_NE(read->Device(), nullptr);
    EXPECT_STREQ(read->Device()->ClassName(), "TFakeCard");
    // The name given stays; the type name follows the language.
    EXPECT_EQ(read->GetCaption(), "Karte A");
    EXPECT_EQ(read->GetTypeName(), "Test card");
    EXPECT_TRUE(read->RuntimeAdjustable);
    EXPECT_EQ(Names(read->Inputs), (std::vector<std::string>{"AO0", "AO1", "X2"}));
    EXPECT_EQ(Names(read->Outputs), (std::vector<std::string>{"AI2", "AI1", "AI0"}));
    // 7.5 has an exact binary form, so comparing for equality is sound after the trip through the
    // stream.
    EXPECT_EQ(Card(read).OutPort().Pins[2]->Max, 7.5L);
    EXPECT_EQ(read->Designator, "FK");
    EXPECT_EQ(read->HelpContext, 35501);
}

TEST_F(HardwareComponentTest, AnOlderRecordWithoutTheDeviceClassNameReadsIntoTheLegacyDevice)
{
    // What an older program wrote under "TBTRelaiskarte": the component record,
    // then at once the device record.
    std::unique_ptr<TBTHardware> writer(TBTHardware::CreateWithDriver("TBTRelaiskarte"));
    Card(writer.get()).OutPort().Pins[1]->ShortName = "K2";
    Card(writer.get()).BuildPinList();
    writer->InputsCreated();
    TMemoryStream stream;
    {
        TWriter w(stream);
        // The qualified call skips TBTHardware's own WriteData and writes only the base record, so
        // the device class name is not in the stream.
        writer->TGrundBT::WriteData(stream, w);
        writer->Device()->writeToStream(stream, w);
        // The writer buffers, so its bytes must be in the stream before the position is set back
        // for reading.
        w.FlushBuffer();
    }
    stream.SetPosition(0);
    // The record doesn't say which device it belongs to, so the device has to exist before
    // ReadData; the legacy name supplies it.
    std::unique_ptr<TBTHardware> read(TBTHardware::CreateByLegacyName("TBTRelaiskarte"));
    ASSERT_NE(read, nullptr);
    {
        TReader r(stream);
        read->ReadData(stream, r, 46);
    }
    EXPECT_STREQ(read->Device()->ClassName(), "TRelaiskarte");
    EXPECT_EQ(read->Designator, "REL");
    EXPECT_EQ(Names(read->Inputs), (std::vector<std::string>{"AO0", "K2"}));
    // Checked once the reader has gone: the older form is read to its end with no byte left over,
    // which a wrong guess about the missing class name would not achieve.
    EXPECT_EQ(stream.Position(), stream.Size());

    // Written again, it takes the form with the device class name.
    t.Board().InsertObject(read.release());
    TTestBoard copy;
    copy.ReadFromMemory(t.WriteToMemory());
    // It is found under "TBTHardware" now, not under the legacy name it was created from.
    auto* again = static_cast<TBTHardware*>(FindComponent(copy.Board(), "TBTHardware"));
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->Device()->ClassName(), "TRelaiskarte");
    EXPECT_EQ(Names(again->Inputs), (std::vector<std::string>{"AO0", "K2"}));
}

TEST_F(HardwareComponentTest, AnUnknownDeviceClassInARecordIsAClassNotFound)
{
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateWithDriver("TBTHardware"));
    TMemoryStream stream;
    {
        TWriter w(stream);
        hardware->TGrundBT::WriteData(stream, w);
        // Stands where the device class name belongs, directly after the base record, and names a
        // class that is not registered.
        w.WriteString("TGibtEsNicht");
        w.FlushBuffer();
    }
    stream.SetPosition(0);
    TReader r(stream);
    try {
        hardware->ReadData(stream, r, 46);
        FAIL() << "no error";
    } catch (const EClassNotFound& error) {
        EXPECT_EQ(std::string(error.what()), ClassNotFoundMessage("TGibtEsNicht"));
    }
    // The failed read leaves the component without a device, as it was before, and not with a
    // half-made one.
    EXPECT_EQ(hardware->Device(), nullptr);
}

TEST_F(HardwareComponentTest, ComponentWithoutDeviceReadsBackWithoutDevice)
{
    t.Board().InsertObject(TBTHardware::CreateWithDriver("TBTHardware"));
    TTestBoard copy;
    copy.ReadFromMemory(t.WriteToMemory());
    auto* read = static_cast<TBTHardware*>(FindComponent(copy.Board(), "TBTHardware"));
    // The component itself must come back; having no device is a valid state to store and no
    // reason to drop the record.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Device(), nullptr);
}

TEST_F(HardwareComponentTest, CancelInTheSettingsRestoresTheDeviceExactly)
{
    TBTHardware* hardware = PlaceCard(300, 100, 3);
    // This reference is used again after the dialog, so Cancel has to restore the state inside the
    // same device object and not replace the device.
    TFakeCard& card = Card(hardware);
    std::vector<AnsiString> captions;
    const Integer result = Edit(hardware, [&](TDefault_Dlg& dlg) {
        captions = RowCaptions(dlg);
        EXPECT_EQ(dlg.HelpContext(), 35501);
        // What the pins editor would change on the live channels.
        card.OutPort().Pins[0]->ShortName = "Y0";
        card.OutPort().Pins[0]->Min = -3;
        card.InPort().Pins[2]->Max = 99;
        // Removes the channels altogether, so restoring values on existing ones is not enough:
        // Cancel has to create the three input channels again.
        card.InPort().clearPins();
        card.BuildPinList();
        // Row 0 is the channel count. The cast to a reference throws if another kind of editor
        // stands there, so a changed row order can't pass unnoticed. The 5 must have no effect,
        // since Cancel follows.
        dynamic_cast<TSpinPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Spin->SetValue(5);
        QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
    });
    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(captions, (std::vector<AnsiString>{Translate("Kan\xE4le"), "Zur Laufzeit einstellbar"}));
    EXPECT_EQ(card.OutPort().Pins[0]->ShortName, "AO0");
    EXPECT_EQ(card.OutPort().Pins[0]->Min, 0.0L);
    // Stops the test if channels are missing, because the next line indexes the third.
    ASSERT_EQ(card.InPort().Pins.size(), 3u);
    EXPECT_EQ(card.InPort().Pins[2]->Max, 20.0L);
    EXPECT_EQ(Names(hardware->Inputs), (std::vector<std::string>{"AO0", "AO1", "AO2"}));
    EXPECT_EQ(Names(hardware->Outputs), (std::vector<std::string>{"AI2", "AI1", "AI0"}));
    // Whichever button ends the dialog, the snapshot must be gone and the device must no longer
    // point to the dialog; the OK test checks the same.
    EXPECT_FALSE(KonfigSnapshotExists());
    EXPECT_EQ(card.KonfigDialog, nullptr);
}

TEST_F(HardwareComponentTest, OkWithAnotherChannelCountChangesThePins)
{
    TBTHardware* hardware = PlaceCard(300, 100, 3);
    const Integer result = Edit(hardware, [&](TDefault_Dlg& dlg) {
        dynamic_cast<TSpinPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Spin->SetValue(5);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(result, mrOk);
    // The one channel count setting applies to both ports, so inputs and outputs change together.
    EXPECT_EQ(hardware->InputCount, 5);
    EXPECT_EQ(hardware->OutputCount, 5);
    EXPECT_EQ(Names(hardware->Outputs), (std::vector<std::string>{"AI4", "AI3", "AI2", "AI1", "AI0"}));
    EXPECT_FALSE(KonfigSnapshotExists());
    EXPECT_EQ(Card(hardware).KonfigDialog, nullptr);

    // Fewer channels again: the pins follow, and the routing of the old
    // indexes reads nothing.
    Edit(hardware, [&](TDefault_Dlg& dlg) {
        dynamic_cast<TSpinPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Spin->SetValue(1);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Names(hardware->Inputs), (std::vector<std::string>{"AO0"}));
    EXPECT_EQ(Names(hardware->Outputs), (std::vector<std::string>{"AI0"}));
    // After the change from five channels to one, a step must use the new routing: output 0 now
    // shows channel 0, twice the open input's 5.0.
    hardware->Calculate();
    EXPECT_EQ(hardware->Outputs[0].Value, 10.0L);
}

TEST_F(HardwareComponentTest, RunTimeRowOnlyWhileStoppedAndNotRunOnly)
{
    // The row needs both flags to be false, while the help context depends on RunOnly alone: 0 in
    // that mode, the card's own number otherwise.
    const struct {
        bool Running;
        bool RunOnly;
        bool Row;
        Integer Help;
    } cases[] = {
        {false, false, true, 35501},
        {true, false, false, 35501},
        {false, true, false, 0},
        {true, true, false, 0},
    };
    TBTHardware* hardware = PlaceCard(300, 100);
    for (const auto& c : cases) {
        SimulationRunning = c.Running;
        RunOnlyMode = c.RunOnly;
        std::vector<AnsiString> captions;
        // A value that no case expects, so an action that never ran would fail the check.
        Integer help = -1;
        Edit(hardware, [&](TDefault_Dlg& dlg) {
            captions = RowCaptions(dlg);
            help = dlg.HelpContext();
            // Cancel leaves the device unchanged, so each case starts from the same state.
            QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
        });
        const bool row = std::find(captions.begin(), captions.end(), "Zur Laufzeit einstellbar") != captions.end();
        EXPECT_EQ(row, c.Row) << c.Running << c.RunOnly;
        EXPECT_EQ(help, c.Help) << c.Running << c.RunOnly;
        // Opening the settings also passes the two global flags on to the device.
        EXPECT_EQ(Card(hardware).IsSimulating, c.Running);
        EXPECT_EQ(Card(hardware).IsCompiledRun, c.RunOnly);
    }
}

TEST_F(HardwareComponentTest, HintEndsInThePortLine)
{
    TBTHardware* hardware = PlaceCard(300, 100);
    hardware->Device()->Address = 888;
    const AnsiString hint = hardware->GetHintText();
    // The hint's lines are separated by '\r', so the text after the last one is the last line. The
    // address appears as four hexadecimal digits and in decimal: 888 = 3 * 256 + 7 * 16 + 8, hence
    // 0378h.
    EXPECT_EQ(hint.substr(hint.rfind('\r') + 1), "Port 0378h ( 888 )");
    EXPECT_EQ(hint.substr(0, hint.find('\r')), "FK " + std::to_string(hardware->Number));
}

TEST_F(HardwareComponentTest, TheStartOpensTheCardAndPointsItsIdleAtTheBoard)
{
    TBTHardware* hardware = PlaceCard(300, 100);
    TFakeCard& card = Card(hardware);
    t.Board().PrepareSimulation();
    EXPECT_EQ(card.Openings, 1);
    EXPECT_TRUE(card.OnIdle);
    // The ports get the callback as well as the device, because a driver may wait on either of
    // them.
    for (const auto& port : card.Ports)
        EXPECT_TRUE(port->OnIdle);
    EXPECT_TRUE(card.Running);
    t.Board().StopSimulation();
    EXPECT_FALSE(card.Running);
    EXPECT_FALSE(card.OnIdle);
}

// The driver waits on its port (the device's own transfer skips it) or makes
// its whole transfer on the device and waits there.
class HardwareWaitTest : public HardwareComponentTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HardwareWaitTest, WaitingInATransferKeepsTheBoardSteppingWithoutAnotherTransfer)
{
    TFakeClock clock;
    TScopedClock installed(clock);
    // Points at a local clock, so it must be null again before this body ends.
    TBTClockStep::Clock = &clock;
    auto* stepper = t.Place<TBTClockStep>(100, 100);
    TBTHardware* hardware = PlaceCard(300, 100);
    TFakeCard& card = Card(hardware);
    t.Board().PrepareSimulation();
    // Set only after the start, so the step below is the one that meets the wait. A positive
    // number makes the card wait through its idle callback, which steps the board.
    card.WaitInTransfer = 5;
    card.WaitOnDevice = GetParam();
    t.Board().Step();
    TBTClockStep::Clock = nullptr;
    // The outer step, then one step per millisecond of the wait.
    EXPECT_EQ(stepper->Steps, 1 + 5);
    EXPECT_EQ(card.Calls, 1) << "the nested steps do not reach the waiting device";
    EXPECT_EQ(card.Transfers, 1);
    // The mark that keeps nested steps away from the device must be cleared when the wait ends, or
    // later steps would skip the card for good.
    EXPECT_FALSE(card.IsWaiting());
    t.Board().StopSimulation();
}

// Runs the test twice: false waits on the port, true on the device.
INSTANTIATE_TEST_SUITE_P(PortOrDevice, HardwareWaitTest, ::testing::Bool());

TEST_F(HardwareComponentTest, ABusyWaitStepsNothing)
{
    // Here the stepper's own clock pointer is null and time moves by being read; with a clock that
    // only steps could move, the wait would not end.
    TRunningClock clock;
    TScopedClock installed(clock);
    auto* stepper = t.Place<TBTClockStep>(100, 100);
    TBTHardware* hardware = PlaceCard(300, 100);
    TFakeCard& card = Card(hardware);
    t.Board().PrepareSimulation();
    // The negative number selects the busy wait, which doesn't call the idle callback, so only the
    // outer step is counted below.
    card.WaitInTransfer = -5;
    t.Board().Step();
    EXPECT_EQ(stepper->Steps, 1);
    EXPECT_EQ(card.Calls, 1);
    EXPECT_EQ(card.Transfers, 1);
    t.Board().StopSimulation();
}

} // namespace
