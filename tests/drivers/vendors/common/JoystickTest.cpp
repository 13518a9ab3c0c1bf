// The joystick and the game pad on SDL's virtual joysticks: the raw axis
// scaling, the hat and the buttons, polling at most every 25 ms, a stick
// absent at the start, the choice list with a gap in the numbers, the
// connection entry and the settings dialog in three languages.
#include "drivers/vendors/common/IO_Joystick.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/VirtualJoystick.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Utf8Literal.h"

#include <QComboBox>
#include <QPushButton>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Devices are mostly driven directly, without a board: a test makes one, calls SimStart, changes
// the virtual stick and lets Poll bring the values into the ports. Time is fake throughout, so no
// test really waits.
class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass(TBTHardware::StaticClass());
        for (const TDeviceRow* row : JoystickRows())
            RegisterClass(row->Class);
        // A start tick other than 0, so a port that measured from 0 and not from SimStart would
        // poll too early.
        clock_.SetTickCount(1000);
    }
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }

    // Builds a device outside any component. The caller owns it and has to call SimStart itself
    // before polling.
    template <class D>
    static std::unique_ptr<D> Make(Integer number)
    {
        auto device = std::make_unique<D>();
        device->Address = number;
        // Hands the number on to the ports, which do the reading; setting Address on the device
        // alone would leave them with the old one.
        device->updatePorts();
        return device;
    }
    // One poll: the start's tick plus 25 ms, then a transfer.
    void Poll(TIOInterface& device)
    {
        // 25 ms is the shortest interval at which a port reads again, so after this the transfer
        // is due whenever the last one was.
        clock_.AdvanceMs(25);
        device.MachEsJetzt();
    }
    static Extended Value(TIOInterface& device, std::size_t port, std::size_t pin)
    {
        // The checked access throws on a wrong port or pin number, so a mistaken index fails the
        // test and doesn't read stray memory.
        return device.Ports.at(port)->Pins.at(pin)->GetValue();
    }

    // Declared before scoped_, which refers to it: members are built in this order and destroyed
    // in reverse, so the clock outlives its installation.
    TFakeClock clock_;
    TScopedClock scoped_{clock_};
};

TEST_F(JoystickTest, AxesScaleTheRawRangeAndCountUpPositive)
{
    // The stick has to be there before SimStart, since one that comes later is not read during
    // that run.
    TVirtualJoystick stick;
    auto pad = Make<TGamePad>(1);
    // SDL's axis value v is the raw count v + 32768.
    const struct {
        Sint16 Sdl;
        Extended X;   // and Y = -X
    } cases[] = {
        {-1, -100 + 200.0L / 65535 * 32767},   // raw 32767: about -0.0015
        {-32768, -100},
        {32767, 100},
        {0, -100 + 200.0L / 65535 * 32768},
    };
    pad->SimStart();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sdl);
        // All six axes get the same value, so X and Y differ only in the sign that Y's reversal
        // adds.
        for (int axis = 0; axis < 6; ++axis)
            stick.Axis(axis, c.Sdl);
        Poll(*pad);
        EXPECT_NEAR(double(Value(*pad, 0, 0)), double(c.X), 1e-9);
        EXPECT_NEAR(double(Value(*pad, 0, 1)), double(-c.X), 1e-9);
    }
    EXPECT_NEAR(double(Value(*pad, 0, 0)), 0.0015, 1e-4);   // the centre is one count above the middle
    // X, Y, Z, U, V, R are SDL's axes 0, 1, 2, 4, 5 and 3 (the fourth is R).
    const Sint16 axisValue[6] = {-32768, -32768, 32767, -32768, 32767, -32768};
    for (int axis = 0; axis < 6; ++axis)
        stick.Axis(axis, axisValue[axis]);
    Poll(*pad);
    // Only Y is reversed: axis 1 stands at its lowest value and gives 100. U takes axis 4 (100), V
    // axis 5 (-100) and R axis 3 (-100). The ends of the range come out exact, so no tolerance is
    // needed.
    const Extended expected[6] = {-100, 100, 100, 100, -100, -100};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Value(*pad, 0, i), expected[i]) << pad->Ports[0]->Pins[i]->ShortName;
    pad->SimStop();
}

TEST_F(JoystickTest, TheHatGivesItsDirectionsAndTheAngle)
{
    TVirtualJoystick stick;
    auto pad = Make<TGamePad>(1);
    // On a diagonal none of the four direction channels is set and only the angle tells the
    // position. The centred hat gives 655.35, that is 65535 hundredths of a degree, which lies
    // outside the circle and so can't be taken for up, which is 0.
    const struct {
        Uint8 Hat;
        bool Left, Right, Up, Down;
        Extended Angle;
    } cases[] = {
        {SDL_HAT_RIGHT, false, true, false, false, 90},
        {SDL_HAT_LEFT, true, false, false, false, 270},
        {SDL_HAT_UP, false, false, true, false, 0},
        {SDL_HAT_DOWN, false, false, false, true, 180},
        {SDL_HAT_RIGHTUP, false, false, false, false, 45},
        {SDL_HAT_LEFTDOWN, false, false, false, false, 225},
        {SDL_HAT_CENTERED, false, false, false, false, 655.35L},
    };
    pad->SimStart();
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Hat));
        stick.Hat(c.Hat);
        Poll(*pad);
        // Port 1 is the hat: pins 0 to 3 are left, right, up and down, pin 4 is the angle.
        const TIOPort& hat = *pad->Ports[1];
        EXPECT_EQ(hat.Pins[0]->GetLogic(), c.Left);
        EXPECT_EQ(hat.Pins[1]->GetLogic(), c.Right);
        EXPECT_EQ(hat.Pins[2]->GetLogic(), c.Up);
        EXPECT_EQ(hat.Pins[3]->GetLogic(), c.Down);
        EXPECT_NEAR(double(hat.Pins[4]->GetValue()), double(c.Angle), 1e-9);
    }
}

TEST_F(JoystickTest, ButtonsAreBitsOfOneNumberOnTheGamePadAndChannelsOnTheJoystick)
{
    TVirtualJoystick stick;
    auto pad = Make<TGamePad>(1);
    auto joystick = Make<TJoystick>(1);
    pad->SimStart();
    joystick->SimStart();
    stick.Button(0, true);
    stick.Button(2, true);
    Poll(*pad);
    // No further wait is needed: both devices started at the same tick, and Poll has just moved
    // the shared clock by 25 ms for both.
    joystick->MachEsJetzt();
    // Button index 0 adds 1 and index 2 adds 4. The 5 on the joystick's channels below is
    // something else: the level of a pressed button.
    EXPECT_EQ(Value(*pad, 2, 0), 5);   // buttons 1 and 3
    EXPECT_EQ(Value(*joystick, 1, 0), 5);
    EXPECT_EQ(Value(*joystick, 1, 1), 0);
    EXPECT_EQ(Value(*joystick, 1, 2), 5);
    EXPECT_EQ(Value(*joystick, 1, 3), 0);
    stick.Button(0, false);
    stick.Button(31, true);
    Poll(*pad);
    // Index 31 adds 2147483648 and index 2, still held, adds 4. The highest bit must count as
    // positive, so the number can't pass through a signed 32-bit value.
    EXPECT_EQ(Value(*pad, 2, 0), 2147483652.0L);   // buttons 3 and 32
    // The joystick has three axes.
    stick.Axis(2, 32767);
    Poll(*joystick);
    EXPECT_EQ(Value(*joystick, 0, 2), 100);
}

TEST_F(JoystickTest, EachPortPollsAtMostEvery25Ms)
{
    TVirtualJoystick stick;
    // The second start lies 16 ticks before the wrap: 25 ms later the count is 9, and only an
    // unsigned difference, 9 - 0xFFFFFFF0, still gives 25.
    const struct {
        Cardinal StartTick;
    } cases[] = {{1000}, {0xFFFFFFF0u}};   // also across the wrap of the tick count
    for (const auto& c : cases) {
        SCOPED_TRACE(c.StartTick);
        // Set before SimStart, because the first interval counts from the start of the run.
        clock_.SetTickCount(c.StartTick);
        auto joystick = Make<TJoystick>(1);
        joystick->SimStart();
        stick.Axis(0, 32767);
        clock_.AdvanceMs(24);
        joystick->MachEsJetzt();
        // The stick already stands at its end, so the 0 shows that nothing was read after 24 ms;
        // the first poll has to wait its full interval too.
        EXPECT_EQ(Value(*joystick, 0, 0), 0);
        clock_.AdvanceMs(1);
        joystick->MachEsJetzt();
        EXPECT_EQ(Value(*joystick, 0, 0), 100);
        stick.Axis(0, -32768);
        clock_.AdvanceMs(10);
        joystick->MachEsJetzt();
        // Only 10 ms have passed since the last poll, so the old value stays although the stick
        // has moved. The 15 ms that follow complete the 25.
        EXPECT_EQ(Value(*joystick, 0, 0), 100);
        clock_.AdvanceMs(15);
        joystick->MachEsJetzt();
        EXPECT_EQ(Value(*joystick, 0, 0), -100);
        joystick->SimStop();
    }
}

TEST_F(JoystickTest, AJoystickAbsentAtTheStartStaysUnreadForTheRun)
{
    // Number 0 means that no joystick is chosen, 1 would be the next one plugged in, and 17 is far
    // above what is there.
    for (Integer number : {0, 1, 17}) {
        SCOPED_TRACE(number);
        auto pad = Make<TGamePad>(number);
        pad->SimStart();
        // Plugged in after the start and gone at the end of each pass, so the next number again
        // starts without any stick.
        TVirtualJoystick late;
        late.Axis(0, 32767);
        Poll(*pad);
        EXPECT_EQ(Value(*pad, 0, 0), 0);
        pad->SimStop();
        // The next start finds it.
        if (number == 1) {
            // Presence is decided anew at each SimStart: the same device with the same number now
            // reads the stick.
            pad->SimStart();
            Poll(*pad);
            EXPECT_EQ(Value(*pad, 0, 0), 100);
        }
    }
}

// A joystick unplugged during the run leaves the channels as they were.
TEST_F(JoystickTest, AJoystickGoneDuringTheRunKeepsTheChannels)
{
    // Held by pointer so that the reset below can unplug it in the middle of the run.
    auto stick = std::make_unique<TVirtualJoystick>();
    auto joystick = Make<TJoystick>(1);
    joystick->SimStart();
    stick->Axis(0, 32767);
    stick->Button(1, true);
    Poll(*joystick);
    stick.reset();
    // This poll is due but finds no stick. It must leave the last values alone; neither the axis
    // nor the button falls back to 0.
    Poll(*joystick);
    EXPECT_EQ(Value(*joystick, 0, 0), 100);
    EXPECT_EQ(Value(*joystick, 1, 1), 5);
}

// The list shows numbers; what is stored is the number behind the entry, so
// with joystick 2 gone the second entry still reads joystick 3.
TEST_F(JoystickTest, TheChoiceStoresTheJoystickNumberAcrossAGapInTheList)
{
    TVirtualJoystick first;
    auto second = std::make_unique<TVirtualJoystick>();
    TVirtualJoystick third;
    // The first and third stick stand at opposite ends, so the value read at the end tells which
    // of the two was really used.
    first.Axis(0, -32768);
    third.Axis(0, 32767);
    // Numbered as the program finds them, then number 2 is unplugged.
    EXPECT_EQ(PresentJoysticks(), (std::vector<Integer>{1, 2, 3}));
    second.reset();
    const std::vector<TDeviceChoice> list = JoystickList();
    // "Kein" for no joystick comes first, then the two sticks that are left.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].Name, "Joystick #1");
    EXPECT_EQ(list[2].Name, "Joystick #3");
    EXPECT_EQ(list[2].Number, 3);

    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateWithDriver("TBTJoystick"));
    auto& joystick = static_cast<TJoystick&>(*hardware->Device());
    QStringList choices;
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        auto& combo = dynamic_cast<TComboPropEditor&>(*dlg.Props->Rows.at(0)->Editor);
        for (int i = 0; i < combo.Combo->count(); ++i)
            choices << combo.Combo->itemText(i);
        EXPECT_EQ(combo.Combo->currentIndex(), 0);   // Address 0: "Kein"
        // Entry 2 is "Joystick #3". Storing the index would give 2, the stick that is gone; the
        // stored number has to be 3.
        combo.Combo->setCurrentIndex(2);
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(hardware->EditProperties(), mrOk);
    EXPECT_EQ(choices, (QStringList{"Kein", "Joystick #1", "Joystick #3"}));
    EXPECT_EQ(joystick.Address, 3);
    // OK must bring the number to the ports as well, since they do the reading.
    for (const auto& port : joystick.Ports)
        EXPECT_EQ(port->Address, 3);
    joystick.SimStart();
    Poll(joystick);
    EXPECT_EQ(Value(joystick, 0, 0), 100);

    // Opened again, the list (kept from the first time) shows the entry of the number.
    Integer shown = -2;
    TFormHook again({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        shown = dynamic_cast<TComboPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Combo->currentIndex();
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    hardware->EditProperties();
    // The way back from number to entry has to cross the gap too: number 3 is found at index 2.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(joystick.Address, 3);
}

// A number whose joystick is absent when the settings open has no entry; OK
// keeps it.
TEST_F(JoystickTest, AnAbsentJoysticksNumberSurvivesTheSettings)
{
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateWithDriver("TBTJoystick"));
    auto& joystick = *hardware->Device();
    // No virtual stick exists in this test, so number 2 is absent when the list is made.
    joystick.Address = 2;
    joystick.updatePorts();
    Integer shown = -2;
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        shown = dynamic_cast<TComboPropEditor&>(*dlg.Props->Rows.at(0)->Editor).Combo->currentIndex();
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(hardware->EditProperties(), mrOk);
    // Qt's index for no current entry: the dialog shows nothing chosen, and not "Kein", which
    // would stand for number 0.
    EXPECT_EQ(shown, -1);
    // OK with no entry chosen must not write, or a stick that is unplugged for a while would lose
    // its setting.
    EXPECT_EQ(joystick.Address, 2);
}

TEST_F(JoystickTest, TheConnectionEntryIsTheNumber)
{
    QTemporaryDir folder;
    TIniFile ini(folder.filePath("TEMP.INI").toStdString());
    auto pad = Make<TGamePad>(3);
    pad->writeConnection(ini, "1.JS1");
    EXPECT_EQ(ini.ReadString("1.JS1", "Joystick#", ""), "3");
    EXPECT_EQ(ini.ReadString("1.JS1", "Name", ""), "GamePad");
    // Changes the file behind the device's back, so the 2 read below can only come from the file
    // and not from the device's old 3.
    ini.WriteString("1.JS1", "Joystick#", "2");
    pad->readConnection(ini, "1.JS1");
    EXPECT_EQ(pad->Address, 2);
    EXPECT_EQ(pad->Ports[2]->Address, 2);
    // This section was never written. Reading it sets the number to 0, no joystick, and doesn't
    // keep the 2 from before.
    pad->readConnection(ini, "1.JS2");
    EXPECT_EQ(pad->Address, 0);
}

// The component, its dialog and its ports' names in each language.
TEST_F(JoystickTest, TheDevicesAndTheirDialogsSpeakEachLanguage)
{
    // The German button text holds an umlaut in UTF-8, while port names are ANSI text; that is why
    // the comparisons of the game pad's ports convert the expected text first.
    const struct {
        Integer Language;
        const char* Joystick;
        const char* Axes;
        const char* XAxis;
        const char* PadAxes;
        const char* Hat;
        const char* Left;
        const char* Pov;
        const char* Buttons;
    } cases[] = {
        {0, "Joystick-Interface", "Joystick-Achsen", "X-Achse", "Achsen", "Steuerkreuz", "Links", "Point of view",
         "Knöpfe"_utf8},
        {1, "Joystick interface", "Joystick axes", "x-axis", "Axes", "Point of view", "Left", "Point of view",
         "Buttons"},
        {2, "Interface joystick", "Axes joystick", "Axe-x", "Axes", "Position", "Gauche", "Point de vue", "Boutons"},
    };
    // The port list that the hook reads through PinPortDlg belongs to the pins dialog, which has
    // to be linked in before any settings open.
    InstallPinPortDialogLink();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        // Set before the components are made, because the devices are built anew for each language
        // and the names of their ports and pins are checked right after.
        LanguageIndex = c.Language;
        std::unique_ptr<TBTHardware> joystick(TBTHardware::CreateWithDriver("TBTJoystick"));
        std::unique_ptr<TBTHardware> pad(TBTHardware::CreateWithDriver("TBTHardware"));
        // The other way to a device: an empty hardware component is given one and takes over its
        // ownership. Designator, help context and pins must follow the device just as they do when
        // it is created with the component.
        pad->SetDevice(std::unique_ptr<TIOInterface>(static_cast<TIOInterface*>(CreateObjectByName("TGamePad"))));
        EXPECT_EQ(joystick->Designator, "JS");
        EXPECT_EQ(pad->Designator, "JS");
        EXPECT_EQ(joystick->HelpContext, 18775);
        EXPECT_EQ(pad->HelpContext, 18776);
        EXPECT_EQ(joystick->Inputs.size(), 0u);
        // Three axes and four buttons. The game pad's twelve are six axes, the five channels of
        // the hat and one number for all its buttons.
        EXPECT_EQ(joystick->Outputs.size(), 7u);
        EXPECT_EQ(pad->Outputs.size(), 12u);
        EXPECT_EQ(pad->GetTypeName(), "GamePad");
        const TIOInterface& device = *joystick->Device();
        EXPECT_EQ(device.Ports[0]->PortName, c.Axes);
        EXPECT_EQ(device.Ports[0]->Pins[0]->Description, c.XAxis);
        EXPECT_EQ(device.Ports[1]->Pins[3]->Description, "Button 4");
        const TIOInterface& padDevice = *pad->Device();
        EXPECT_EQ(padDevice.Ports[0]->PortName, QStringToAnsi(QString::fromUtf8(c.PadAxes)));
        EXPECT_EQ(padDevice.Ports[1]->PortName, c.Hat);
        EXPECT_EQ(padDevice.Ports[1]->Pins[0]->Description, c.Left);
        EXPECT_EQ(padDevice.Ports[1]->Pins[4]->Description, c.Pov);
        EXPECT_EQ(padDevice.Ports[2]->PortName, QStringToAnsi(QString::fromUtf8(c.Buttons)));
        for (TBTHardware* hardware : {joystick.get(), pad.get()}) {
            std::vector<AnsiString> rows;
            QStringList ports;
            TFormHook hook({[&](TModalForm& form) {
                auto& dlg = static_cast<TDefault_Dlg&>(form);
                for (const auto& row : dlg.Props->Rows)
                    rows.push_back(row->Caption);
                // Read while the dialog is still open, because it shows the ports of the device
                // being edited.
                for (int i = 0; i < PinPortDlg().PinEdit->PortListBox->count(); ++i)
                    ports << PinPortDlg().PinEdit->PortListBox->item(i)->text();
                QTest::mouseClick(dlg.CancelBtn, Qt::LeftButton);
            }});
            EXPECT_EQ(hardware->EditProperties(), mrCancel);
            // Exactly one form may have opened; its title, checked next, follows the language for
            // the joystick but stays "GamePad" for the pad.
            ASSERT_EQ(hook.Shown().size(), 1u);
            EXPECT_EQ(hook.Shown()[0], hardware == joystick.get() ? AnsiString(c.Joystick) : "GamePad");
            ASSERT_GE(rows.size(), 1u);
            EXPECT_EQ(rows[0], "Joystick");
            // The joystick has two ports, axes and buttons; the game pad has the hat as a third.
            EXPECT_EQ(ports.size(), hardware == joystick.get() ? 2 : 3);
        }
    }
}

} // namespace
