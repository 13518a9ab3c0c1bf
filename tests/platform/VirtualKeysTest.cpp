#include "platform/VirtualKeys.h"

#include "support/KeyboardLayouts.h"

#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(VirtualKeys, CodesOfKeyEvents)
{
    struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        Word Code;
    } const cases[] = {
        {Qt::Key_A, Qt::NoModifier, 'A'},           {Qt::Key_7, Qt::NoModifier, '7'},
        {Qt::Key_7, Qt::KeypadModifier, 0x67},      {Qt::Key_Return, Qt::NoModifier, VK_RETURN},
        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN}, {Qt::Key_Backspace, Qt::NoModifier, VK_BACK},
        {Qt::Key_Left, Qt::NoModifier, VK_LEFT},    {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT},
        {Qt::Key_Delete, Qt::NoModifier, VK_DELETE}, {Qt::Key_F5, Qt::NoModifier, 0x74},
        {Qt::Key_Minus, Qt::KeypadModifier, 0x6D},  {Qt::Key_Minus, Qt::NoModifier, 0xBD},
        {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const auto& c : cases) {
        const QKeyEvent e(QEvent::KeyPress, c.Key, c.Modifiers);
        EXPECT_EQ(VirtualKeyOfEvent(e), c.Code) << std::hex << c.Key;
    }
}

// A window that keeps the codes of the keys pressed in it.
class TKeyWindow : public QWidget {
public:
    std::vector<Word> Codes;

protected:
    void keyPressEvent(QKeyEvent* event) override { Codes.push_back(VirtualKeyOfEvent(*event)); }
};

// A hotkey's letter is the key that carries it: on a Latin layout the key
// where the layout puts the letter (the French A on the US Q's place), on a
// layout without Latin letters the key of the letter's place, whatever
// letter or sign the layout writes there (";" on the Greek Q, "/" on the
// Hebrew Q, "'" on the Hebrew W).
TEST(VirtualKeys, EveryLetterIsItsKeyOnEveryLayout)
{
    const std::optional<std::string> layout = RunUnderEveryLayout();
    if (!layout)
        return;
    using namespace XKey;
    const std::map<char, xcb_keycode_t> places = {{'Q', Q}, {'W', W}, {'E', E}, {'A', A}, {'S', S},
                                                  {'D', D}, {'I', I}, {'L', L}, {'Z', Z}, {'M', M}};
    // Latin layouts that put letters elsewhere: the letter and its key.
    const std::map<std::string, std::map<char, xcb_keycode_t>> moved = {
        {"de", {{'Z', Y}}},
        {"fr", {{'Q', A}, {'A', Q}, {'W', Z}, {'Z', W}, {'M', 47}}},
    };
    TKeyWindow window;
    window.resize(200, 100);
    ASSERT_TRUE(ShowWithKeyboard(window)) << "the window did not get the keyboard on " << *layout;
    for (auto [letter, key] : places) {
        if (const auto layoutMoves = moved.find(*layout); layoutMoves != moved.end())
            if (const auto move = layoutMoves->second.find(letter); move != layoutMoves->second.end())
                key = move->second;
        window.Codes.clear();
        PressKeys({key});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Codes.empty(); }, RealXServerBound))
            << letter << " on " << *layout;
        EXPECT_EQ(window.Codes[0], Word(letter)) << *layout << ": key " << int(key);
    }
}

TEST(VirtualKeys, ShiftStateBits)
{
    const QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(ShiftStateOfEvent(e), 0x05);
    const QKeyEvent alt(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(ShiftStateOfEvent(alt), 0x02);
}

} // namespace
