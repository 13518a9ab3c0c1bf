#include "engine/Hotkey.h"

#include "engine/Language.h"
#include "platform/Stream.h"

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr Word VkControl = 0x11;

// A hotkey that counts its events.
struct TCountedHotkey {
    THotkey Hotkey;
    int Presses = 0;
    int Releases = 0;
    TCountedHotkey(Word key, Byte shift)
    {
        Hotkey.Key = key;
        Hotkey.Shift = shift;
        Hotkey.OnPress = [this](THotkey* sender) {
            EXPECT_EQ(sender, &Hotkey);
            ++Presses;
        };
        Hotkey.OnRelease = [this](THotkey*) { ++Releases; };
    }
};

TEST(Hotkey, FiresOnlyOnTheWholeShiftByte)
{
    TCountedHotkey h('A', ssCtrl);
    h.Hotkey.KeyDown('A', 0);
    h.Hotkey.KeyDown('A', ssCtrl | ssShift);
    h.Hotkey.KeyDown('A', ssCtrl | ssLeft);   // a mouse button held
    h.Hotkey.KeyDown('B', ssCtrl);
    EXPECT_EQ(h.Presses, 0);
    EXPECT_FALSE(h.Hotkey.Pressed);

    h.Hotkey.KeyDown('A', ssCtrl);
    EXPECT_EQ(h.Presses, 1);
    EXPECT_TRUE(h.Hotkey.Pressed);
}

TEST(Hotkey, AutoRepeatFiresOnceAndTheReleaseIgnoresModifiers)
{
    TCountedHotkey h('A', ssCtrl);
    h.Hotkey.KeyUp('A');                 // not pressed: nothing
    h.Hotkey.KeyDown('A', ssCtrl);
    h.Hotkey.KeyDown('A', ssCtrl);       // auto-repeat
    h.Hotkey.KeyDown('A', ssCtrl);
    h.Hotkey.KeyUp(VkControl);           // Ctrl released before "A"
    h.Hotkey.KeyUp('A');
    h.Hotkey.KeyUp('A');
    EXPECT_EQ(h.Presses, 1);
    EXPECT_EQ(h.Releases, 1);
    EXPECT_FALSE(h.Hotkey.Pressed);

    h.Hotkey.KeyDown('A', ssCtrl);       // the next press fires again
    EXPECT_EQ(h.Presses, 2);
}

TEST(Hotkey, KeyZeroNeverFires)
{
    TCountedHotkey h(0, 0);
    h.Hotkey.KeyDown(0, 0);
    h.Hotkey.KeyUp(0);
    EXPECT_EQ(h.Presses + h.Releases, 0);
    EXPECT_FALSE(h.Hotkey.Pressed);
}

TEST(Hotkey, IndexAndKeyCodesMapBothWays)
{
    const struct {
        Integer Index;
        Integer Key;
    } pairs[] = {{1, '0'}, {10, '9'}, {11, 'A'}, {36, 'Z'}, {37, ' '}};
    for (auto p : pairs) {
        EXPECT_EQ(HotkeyIndexToKey(p.Index), p.Key);
        EXPECT_EQ(HotkeyKeyToIndex(p.Key), p.Index);
    }
    for (Integer index : {-1, 0, 38, 1000})
        EXPECT_EQ(HotkeyIndexToKey(index), 0) << index;
    for (Integer key : {0, Integer('a'), '0' - 1, '9' + 1, 'Z' + 1, 0x70, 0x10000})
        EXPECT_EQ(HotkeyKeyToIndex(key), 0) << key;
}

TEST(Hotkey, KeyNamesAreFixedInTheLanguageOfTheFirstHotkey)
{
    ResetHotkeyKeyNames();
    LanguageIndex = 1;
    THotkey first;
    LanguageIndex = 2;
    THotkey second;
    const auto& names = HotkeyKeyNames();
    ASSERT_EQ(names.size(), 38u);
    EXPECT_EQ(names[0], "None");
    EXPECT_EQ(names[1], " < 0 >");
    EXPECT_EQ(names[10], " < 9 >");
    EXPECT_EQ(names[11], " < A >");
    EXPECT_EQ(names[36], " < Z >");
    EXPECT_EQ(names[37], "<SPC>");

    ResetHotkeyKeyNames();
    THotkey french;
    EXPECT_EQ(HotkeyKeyNames()[0], "Aucun");
    LanguageIndex = 0;
    ResetHotkeyKeyNames();
    EXPECT_EQ(HotkeyKeyNames()[0], "Kein");
}

// A stored key outside the list (none, the digits, the letters, space) is
// refused: cut to 16 bits, 0x10041 would have become the key A.
TEST(Hotkey, AStoredKeyOutsideTheListIsRefused)
{
    for (const Integer key : {-1, 0x10041, Integer('a'), 0x70, 65535}) {
        SCOPED_TRACE(key);
        TMemoryStream stream;
        {
            TWriter writer(stream);
            writer.WriteInteger(key);
            writer.WriteBoolean(false);
            writer.WriteBoolean(false);
            writer.WriteBoolean(false);
            writer.WriteInteger(0);
        }
        stream.SetPosition(0);
        THotkey back;
        TReader reader(stream);
        EXPECT_THROW(back.ReadData(reader), EReadError);
    }
}

TEST(Hotkey, RecordHoldsKeyShiftCtrlAltAndAction)
{
    THotkey h;
    h.Key = 'Q';
    h.Shift = ssAlt | ssCtrl;
    h.ActionIndex = 3;
    TMemoryStream stream;
    {
        TWriter writer(stream);
        h.WriteData(writer);
    }
    // vaInt8 'Q', vaFalse (Shift), vaTrue (Ctrl), vaTrue (Alt), vaInt8 3.
    EXPECT_EQ(stream.Bytes(), (std::vector<Byte>{2, 'Q', 8, 9, 9, 2, 3}));

    THotkey back;
    back.Shift = ssLeft;   // bits the record does not hold are cleared
    stream.SetPosition(0);
    {
        TReader reader(stream);
        back.ReadData(reader);
    }
    EXPECT_EQ(back.Key, 'Q');
    EXPECT_EQ(back.Shift, ssAlt | ssCtrl);
    EXPECT_EQ(back.ActionIndex, 3);

    for (Byte shift : {Byte(0), ssShift, ssAlt, ssCtrl, Byte(ssShift | ssAlt | ssCtrl)}) {
        THotkey one;
        one.Shift = shift;
        TMemoryStream s;
        {
            TWriter writer(s);
            one.WriteData(writer);
        }
        s.SetPosition(0);
        THotkey again;
        TReader reader(s);
        again.ReadData(reader);
        EXPECT_EQ(again.Shift, shift);
    }
}

struct TKeyEventCase {
    int QtKey;
    Qt::KeyboardModifiers Modifiers;
    quint32 ScanCode;
    Word VirtualKey;
    Byte Shift;
};

TEST(Hotkey, KeyEventsGiveTheKeyAndShiftStateOfTheRecord)
{
    const TKeyEventCase cases[] = {
        {Qt::Key_A, Qt::ControlModifier, 38, 'A', ssCtrl},
        {Qt::Key_Z, Qt::ShiftModifier | Qt::AltModifier, 0, 'Z', ssShift | ssAlt},
        {Qt::Key_5, Qt::NoModifier, 14, '5', 0},
        {Qt::Key_Exclam, Qt::ShiftModifier, 10, '1', ssShift},   // Shift+1: the digit row's key code
        {Qt::Key_ParenRight, Qt::ShiftModifier, 19, '0', ssShift},
        {Qt::Key_5, Qt::KeypadModifier, 84, 0x65, 0},            // number block 5
        {Qt::Key_F1, Qt::NoModifier, 67, 0x70, 0},
    };
    for (const auto& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.QtKey, c.Modifiers, c.ScanCode, 0, 0);
        EXPECT_EQ(VirtualKeyOf(event), c.VirtualKey) << "Qt key " << std::hex << c.QtKey;
        EXPECT_EQ(ShiftStateOf(event), c.Shift) << "Qt key " << std::hex << c.QtKey;
    }
}


// Key events as X11 sends them under each layout for the key that carries a
// hotkey's character: Qt's key, the text, the key's place (the xkb key code)
// and the keysym. A letter of a Latin layout acts where the layout puts it
// (the French A on the US Q's place); a Cyrillic or Greek letter acts as the
// Latin letter of its place; the digit row gives its digits with or without
// Shift; the space bar is the space.
struct TLayoutKey {
    const char* Layout;
    Word HotkeyKey;
    Byte HotkeyShift;
    int QtKey;
    Qt::KeyboardModifiers Modifiers;
    const char16_t* Text;
    quint32 Place;
    quint32 Keysym;
};

TEST(Hotkey, EveryKindActsOnEveryLayout)
{
    constexpr auto None = Qt::NoModifier;
    constexpr auto Shift = Qt::ShiftModifier;
    constexpr auto Ctrl = Qt::ControlModifier;
    const TLayoutKey keys[] = {
        // Letter A.
        {"us", 'A', 0, Qt::Key_A, None, u"a", 38, 0x61},
        {"de", 'A', 0, Qt::Key_A, None, u"a", 38, 0x61},
        {"fr", 'A', 0, Qt::Key_A, None, u"a", 24, 0x61},
        {"ch", 'A', 0, Qt::Key_A, None, u"a", 38, 0x61},
        {"cz", 'A', 0, Qt::Key_A, None, u"a", 38, 0x61},
        {"ru", 'A', 0, 0x424, None, u"\u0444", 38, 0x6C6},    // Cyrillic ef
        {"gr", 'A', 0, 0x391, None, u"\u03B1", 38, 0x7E1},    // Greek alpha
        // Letter Z, where the layouts differ most.
        {"us", 'Z', 0, Qt::Key_Z, None, u"z", 52, 0x7A},
        {"de", 'Z', 0, Qt::Key_Z, None, u"z", 29, 0x7A},
        {"fr", 'Z', 0, Qt::Key_Z, None, u"z", 25, 0x7A},
        {"ch", 'Z', 0, Qt::Key_Z, None, u"z", 29, 0x7A},
        {"cz", 'Z', 0, Qt::Key_Z, None, u"z", 29, 0x7A},
        {"ru", 'Z', 0, 0x42F, None, u"\u044F", 52, 0x6D1},    // Cyrillic ya
        {"gr", 'Z', 0, 0x396, None, u"\u03B6", 52, 0x7E6},    // Greek zeta
        // Letter M with Shift.
        {"us", 'M', ssShift, Qt::Key_M, Shift, u"M", 58, 0x4D},
        {"fr", 'M', ssShift, Qt::Key_M, Shift, u"M", 47, 0x4D},
        {"ru", 'M', ssShift, 0x42C, Shift, u"\u042C", 58, 0x6F8},   // Cyrillic soft sign
        {"gr", 'M', ssShift, 0x39C, Shift, u"\u039C", 58, 0x7CC},   // Greek Mu
        // Letter C with Ctrl.
        {"us", 'C', ssCtrl, Qt::Key_C, Ctrl, u"\x03", 54, 0x63},
        {"de", 'C', ssCtrl, Qt::Key_C, Ctrl, u"\x03", 54, 0x63},
        {"ru", 'C', ssCtrl, 0x421, Ctrl, u"\u0441", 54, 0x6D3},   // Cyrillic es
        {"gr", 'C', ssCtrl, 0x3A8, Ctrl, u"\u03C8", 54, 0x7F8},   // Greek psi
        // Digit 1, and Shift with it.
        {"us", '1', 0, Qt::Key_1, None, u"1", 10, 0x31},
        {"fr", '1', 0, Qt::Key_Ampersand, None, u"&", 10, 0x26},
        {"cz", '1', 0, Qt::Key_Plus, None, u"+", 10, 0x2B},
        {"ru", '1', 0, Qt::Key_1, None, u"1", 10, 0x31},
        {"de", '1', ssShift, Qt::Key_Exclam, Shift, u"!", 10, 0x21},
        {"fr", '1', ssShift, Qt::Key_1, Shift, u"1", 10, 0x31},
        {"ch", '1', ssShift, Qt::Key_Plus, Shift, u"+", 10, 0x2B},
        {"cz", '1', ssShift, Qt::Key_1, Shift, u"1", 10, 0x31},
        {"gr", '1', ssShift, Qt::Key_Exclam, Shift, u"!", 10, 0x21},
        // Digit 2 where the layout puts a letter on it.
        {"fr", '2', 0, Qt::Key_Eacute, None, u"\u00E9", 11, 0xE9},
        {"cz", '2', 0, 0x11A, None, u"\u011B", 11, 0x1EC},     // e with caron
        // The space bar.
        {"us", ' ', 0, Qt::Key_Space, None, u" ", 65, 0x20},
        {"ru", ' ', 0, Qt::Key_Space, None, u" ", 65, 0x20},
        {"gr", ' ', ssCtrl, Qt::Key_Space, Ctrl, u" ", 65, 0x20},
    };
    for (const TLayoutKey& k : keys) {
        SCOPED_TRACE(std::string(k.Layout) + " " + char(k.HotkeyKey));
        const QString text = QString::fromUtf16(k.Text);
        const QKeyEvent press(QEvent::KeyPress, k.QtKey, k.Modifiers, k.Place, k.Keysym, 0, text);
        const QKeyEvent release(QEvent::KeyRelease, k.QtKey, k.Modifiers, k.Place, k.Keysym, 0, text);
        TCountedHotkey h(k.HotkeyKey, k.HotkeyShift);
        h.Hotkey.KeyDown(VirtualKeyOf(press), ShiftStateOf(press));
        EXPECT_EQ(h.Presses, 1);
        h.Hotkey.KeyUp(VirtualKeyOf(release));
        EXPECT_EQ(h.Releases, 1);
    }
}

// Keys that carry no hotkey's character act as no letter: the French comma
// on the US M's place, the German o with diaeresis, a letter of another
// alphabet on a key that is no letter's place.
TEST(Hotkey, KeysBesideTheLettersGiveNoLetter)
{
    const TLayoutKey keys[] = {
        {"fr", 0, 0, Qt::Key_Comma, Qt::NoModifier, u",", 58, 0x2C},
        {"de", 0, 0, Qt::Key_Odiaeresis, Qt::NoModifier, u"\u00F6", 47, 0xF6},
        {"ru", 0, 0, 0x416, Qt::NoModifier, u"\u0436", 47, 0x6D6},   // Cyrillic zhe
    };
    for (const TLayoutKey& k : keys) {
        const QKeyEvent press(QEvent::KeyPress, k.QtKey, k.Modifiers, k.Place, k.Keysym, 0, QString::fromUtf16(k.Text));
        const Word vk = VirtualKeyOf(press);
        EXPECT_FALSE((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) << k.Layout << " " << vk;
    }
}

TEST(Hotkey, AMouseButtonHeldDuringTheKeyAddsItsBit)
{
    QWidget window;
    window.resize(50, 50);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(ShiftStateOf(event), ssCtrl | ssLeft);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(ShiftStateOf(event), ssCtrl);
}

}   // namespace
