/*
 * Recognises a key combination, stores it and offers its keys as a list. VirtualKeyOf and
 * ShiftStateOf turn a Qt key event into the pair that KeyDown compares; Pressed then links KeyDown
 * to the matching KeyUp. The name list and the two index conversions share one order, so a change
 * to one must be made in all three.
 */
#include "engine/Hotkey.h"

#include "engine/Language.h"
#include "platform/Stream.h"
#include "platform/VirtualKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <memory>

namespace {

std::unique_ptr<std::vector<AnsiString>>& KeyNames()
{
    static std::unique_ptr<std::vector<AnsiString>> names;
    return names;
}

// X11 and Wayland report the digit row as key codes 10 ("1") to 19 ("0")
// whatever character the layout gives it.
constexpr quint32 FirstDigitRowCode = 10;
constexpr quint32 LastDigitRowCode = 19;

}   // namespace

THotkey::THotkey()
{
    HotkeyKeyNames();
}

void THotkey::KeyDown(Word key, Byte shift)
{
    // The shift byte must be equal, not just contain the bits: with Ctrl wanted (0x04), Ctrl plus
    // a held left button (0x0C) does not match.
    if (Key == 0 || Pressed || key != Key || shift != Shift)
        return;
    Pressed = true;
    if (OnPress)
        OnPress(this);
}

void THotkey::KeyUp(Word key)
{
    if (Key == 0 || !Pressed || key != Key)
        return;
    Pressed = false;
    if (OnRelease)
        OnRelease(this);
}

void THotkey::WriteData(TWriter& writer) const
{
    writer.WriteInteger(Key);
    writer.WriteBoolean(Shift & ssShift);
    writer.WriteBoolean(Shift & ssCtrl);
    writer.WriteBoolean(Shift & ssAlt);
    writer.WriteInteger(ActionIndex);
}

void THotkey::ReadData(TReader& reader)
{
    // A key outside the list is refused: cut to 16 bits it would be another key.
    const Integer key = reader.ReadInteger();
    // Zero passes on its own because HotkeyKeyToIndex gives 0 for it as for unknown keys; 65601 is
    // refused, though its low 16 bits are 65, the letter A.
    if (key != 0 && HotkeyKeyToIndex(key) == 0)
        throw EReadError(SInvalidPropertyValue);
    Key = static_cast<Word>(key);
    Shift = 0;
    if (reader.ReadBoolean())
        Shift |= ssShift;
    if (reader.ReadBoolean())
        Shift |= ssCtrl;
    if (reader.ReadBoolean())
        Shift |= ssAlt;
    ActionIndex = reader.ReadInteger();
}

const std::vector<AnsiString>& HotkeyKeyNames()
{
    auto& names = KeyNames();
    if (!names) {
        names = std::make_unique<std::vector<AnsiString>>();
        names->push_back(Translate("Kein"));
        for (char c = '0'; c <= '9'; ++c)
            names->push_back(AnsiString(" < ") + c + " >");
        for (char c = 'A'; c <= 'Z'; ++c)
            names->push_back(AnsiString(" < ") + c + " >");
        names->push_back("<SPC>");
    }
    return *names;
}

// References obtained from HotkeyKeyNames dangle after this.
void ResetHotkeyKeyNames()
{
    KeyNames().reset();
}

Integer HotkeyIndexToKey(Integer index)
{
    if (index >= 1 && index <= 10)
        return '0' + index - 1;
    if (index >= 11 && index <= 36)
        return 'A' + index - 11;
    if (index == 37)
        return ' ';
    return 0;
}

Integer HotkeyKeyToIndex(Integer key)
{
    if (key >= '0' && key <= '9')
        return key - '0' + 1;
    if (key >= 'A' && key <= 'Z')
        return key - 'A' + 11;
    if (key == ' ')
        return 37;
    return 0;
}

Word VirtualKeyOf(const QKeyEvent& event)
{
    const quint32 code = event.nativeScanCode();
    // Code 12 gives '1' + 2 = '3'; code 19 is handled apart because 0 follows 9 on the row. Keypad
    // digits go to the platform's conversion.
    if (!(event.modifiers() & Qt::KeypadModifier) && code >= FirstDigitRowCode && code <= LastDigitRowCode)
        return static_cast<Word>(code == LastDigitRowCode ? '0' : '1' + (code - FirstDigitRowCode));
    return VirtualKeyOfEvent(event);
}

Byte ShiftStateOf(const QKeyEvent& event)
{
    Byte shift = ShiftStateOfEvent(event);
    // A key event carries no mouse buttons, so the application is asked.
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    if (buttons & Qt::LeftButton)
        shift |= ssLeft;
    if (buttons & Qt::RightButton)
        shift |= ssRight;
    if (buttons & Qt::MiddleButton)
        shift |= ssMiddle;
    return shift;
}
