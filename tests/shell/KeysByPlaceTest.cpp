// The main window's commands by their keys on every keyboard layout: the
// menu shortcuts (Ctrl+S saves, Ctrl+L opens) and the menu bar's access key
// (Alt+D opens the German "&Datei") come from the key that carries the
// letter, and on a layout without Latin letters from the key of the letter's
// place, as a real keyboard sends them to a real X server.
#include "ShellFixture.h"

#include "platform/Dialogs.h"
#include "support/KeyboardLayouts.h"

#include <QAction>
#include <QMenu>

class KeysByPlaceTest : public TShellFixture {};

TEST_F(KeysByPlaceTest, MenuShortcutsAndAccessKeysOnEveryLayout)
{
    const std::optional<std::string> layout = RunUnderEveryLayout();
    if (!layout)
        return;
    TModalHook person([](const TModalRequest&) { return TModalAnswer::Cancel(); });
    TForm1& form = Create();
    ASSERT_TRUE(ShowWithKeyboard(form)) << "the window did not get the keyboard on " << *layout;
    form.FocusBoard();
    int saves = 0, opens = 0;
    QObject::connect(Control<QAction>(form, "Speichern1"), &QAction::triggered, [&] { ++saves; });
    QObject::connect(Control<QAction>(form, "ffnen2"), &QAction::triggered, [&] { ++opens; });
    PressKeys({XKey::Control, XKey::S});
    EXPECT_TRUE(QTest::qWaitFor([&] { return saves == 1; }, RealXServerBound)) << "Ctrl+S on " << *layout;
    PressKeys({XKey::Control, XKey::L});
    EXPECT_TRUE(QTest::qWaitFor([&] { return opens == 1; }, RealXServerBound)) << "Ctrl+L on " << *layout;
    auto* fileMenu = Control<QMenu>(form, "Datei1");
    ASSERT_NE(fileMenu, nullptr);
    PressKeys({XKey::Alt, XKey::D});
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileMenu->isVisible(); }, RealXServerBound)) << "Alt+D on " << *layout;
    PressKeys({XKey::Escape});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fileMenu->isVisible(); }, RealXServerBound)) << "Escape on " << *layout;
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(opens, 1);
}
