// The single-line edit as a widget: typing, hit tests, scrolling, password
// masking, automatic size, the right-button menu and focus handling.
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "ui/controls/UCLEdit.h"
#include "ui/controls/UCLMemo.h"
#include "ui/controls/UCLSBar.h"
#include "ui/controls/UCLSBtn.h"
#include "ui/controls/UCLSpinEdit.h"

#include "MouseHelpers.h"
#include "platform/PopupMenu.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh window with two edits: E has the focus from the start, Other is there to
// receive it. The counter grows with each OnChange of E, so a test that prepares a text first must
// reset it before it counts.
class Edit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The edit mode belongs to the application object, not to one edit, so it is set here and
        // again in TearDown; otherwise overwrite mode left on by one test would change what typing
        // does in the next.
        LibraryApplication().SetEditMode(emInsert);
        Window.resize(300, 100);
        E = new TUCLEdit(&Window);
        E->setGeometry(10, 10, 120, 21);
        Other = new TUCLEdit(&Window);
        Other->setGeometry(10, 50, 120, 21);
        Window.show();
        // Qt gives the keyboard focus only within an active window, so showing and activating must
        // come before setFocus.
        QApplication::setActiveWindow(&Window);
        E->setFocus(Qt::OtherFocusReason);
        // A fatal failure in SetUp keeps the test body from running, so no test types into an edit
        // that has no focus.
        ASSERT_TRUE(E->hasFocus());
        // Assigned last, so that nothing done while the window is set up is counted.
        E->OnChange = [this](TPersistent*) { ++Changes; };
    }
    void TearDown() override
    {
        // A test's hook captures locals of its body by reference, and these are gone by now; the
        // hook must not outlive them.
        SetPopupMenuHook(nullptr);
        LibraryApplication().SetEditMode(emInsert);
    }
    // The x of the boundary before position n of the display text.
    int XBefore(int n) const { return E->TextRect().Left + E->TextWidth(E->DisplayText().left(n - 1)) - E->ScrollOffset(); }

    // Parent of both edits, so it deletes them; the two pointers below are plain references and
    // need no delete.
    QWidget Window;
    TUCLEdit* E = nullptr;
    TUCLEdit* Other = nullptr;
    int Changes = 0;
};

TEST_F(Edit, TypingInsertsAndFiresChangePerCharacter)
{
    QTest::keyClicks(E, "hello");
    EXPECT_EQ(E->GetText(), "hello");
    // Caret positions count from 1 and name the gap before a character: 1 is in front of the text,
    // 6 is behind the five characters of "hello".
    EXPECT_EQ(E->CaretPos(), 6);
    EXPECT_EQ(Changes, 5);
    QTest::keyClick(E, Qt::Key_Backspace);
    QTest::keyClick(E, Qt::Key_Home);
    QTest::keyClick(E, Qt::Key_Delete);
    // Backspace at the end leaves "hell"; after Home, Delete takes the "h".
    EXPECT_EQ(E->GetText(), "ell") << "Delete takes a character and types none";
    EXPECT_TRUE(E->Modified());
}

// The window's shortcuts on the same keys (a board's Del and Ctrl+A) leave
// the focused edit its editing keys; other shortcuts still reach the window.
TEST_F(Edit, KeepsItsEditingKeysFromTheWindowsShortcuts)
{
    // Kept tells who must get the key: true for the edit, false for the window's action.
    struct TCase {
        const char* Shortcut;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        bool Kept;
    };
    const TCase cases[] = {
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, true},   {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, true},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, true},   {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, true},
        {"Del", Qt::Key_Delete, Qt::NoModifier, true},       {"Shift+Del", Qt::Key_Delete, Qt::ShiftModifier, true},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, true}, {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, false},
        {"Ctrl+Del", Qt::Key_Delete, Qt::ControlModifier, false}, {"F9", Qt::Key_F9, Qt::NoModifier, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shortcut);
        // The action lives for one round only and is taken off the window at the end of it, so two
        // shortcuts are never active together and could not make each other ambiguous.
        QAction command(&Window);
        command.setShortcut(QKeySequence(QString::fromLatin1(c.Shortcut)));
        Window.addAction(&command);
        int triggered = 0;
        QObject::connect(&command, &QAction::triggered, [&triggered] { ++triggered; });
        QTest::keyClick(E, c.Key, c.Modifiers);
        // Counting the triggers also catches an action that fires twice, not only one that fires
        // wrongly.
        EXPECT_EQ(triggered, c.Kept ? 0 : 1);
        Window.removeAction(&command);
    }
    // What the edit did with them: all selected, copied, cut, pasted twice;
    // the caret's character, then the one before it.
    E->SetText("abc");
    QTest::keyClick(E, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(E, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(E, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(E, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(E, Qt::Key_Home);
    QTest::keyClick(E, Qt::Key_Delete);
    QTest::keyClick(E, Qt::Key_End);
    QTest::keyClick(E, Qt::Key_Backspace);
    // Select all and cut empty the edit, two pastes give "abcabc", Delete at the front leaves
    // "bcabc" and Backspace at the end "bcab".
    EXPECT_EQ(E->GetText(), "bcab");
}

// The controls that take text, to which a window leaves its editing keys.
TEST(TextControls, AreQtsEditsAndEveryEditOfTheLibrary)
{
    // Parent of all the controls made below, so they are deleted with it at the end of the test.
    QWidget window;
    auto* editable = new QComboBox(&window);
    // An editable combo box has a text field and counts; the plain one in the second list does
    // not. The answer therefore depends on the control's present state, not on its class alone.
    editable->setEditable(true);
    for (QWidget* control : std::initializer_list<QWidget*>{
             new TUCLEdit(&window), new TUCLMemo(&window), new TUCLSpinEdit(&window), new TUCLBrowseEdit(&window),
             new QLineEdit(&window), new QPlainTextEdit(&window), new QTextEdit(&window), new QSpinBox(&window), editable})
        EXPECT_TRUE(TakesText(*control)) << control->metaObject()->className();
    for (QWidget* control : std::initializer_list<QWidget*>{new QComboBox(&window), new QListWidget(&window),
                                                            new QPushButton(&window), new TUCLScrollBar(&window)})
        EXPECT_FALSE(TakesText(*control)) << control->metaObject()->className();
}

TEST_F(Edit, ComposedCharactersAreTyped)
{
    // Input methods deliver finished text as a commit string and not as a key press, so this path
    // is separate from the one keyClick uses.
    QInputMethodEvent compose;
    compose.setCommitString(QString::fromUtf8("é"_utf8));
    QApplication::sendEvent(E, &compose);
    QTest::keyClick(E, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(E->GetText(), QString::fromUtf8("é"_utf8)) << "Alt alone types nothing";
}

TEST_F(Edit, UpAndDownMoveLikeLeftAndRight)
{
    E->SetText("abc");
    // Integer option 5 places the caret. From 2, Down goes to 3 and two Ups go to 1; Shift+End
    // from there selects all three characters.
    E->SetIntegerOption(5, 2);
    QTest::keyClick(E, Qt::Key_Down);
    EXPECT_EQ(E->CaretPos(), 3);
    QTest::keyClick(E, Qt::Key_Up);
    QTest::keyClick(E, Qt::Key_Up);
    EXPECT_EQ(E->CaretPos(), 1);
    QTest::keyClick(E, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(E->SelLength(), 3);
}

TEST_F(Edit, KeyDownHandlerSeesVirtualKeyAndCanSwallowIt)
{
    Word seen = 0;
    Byte seenShift = 0;
    // Key comes by reference: a handler that sets it to 0 keeps the edit from acting on it. Here
    // that is done for Backspace only, so Return passes through.
    E->OnKeyDown = [&](TPersistent* Sender, Word& Key, Byte Shift) {
        EXPECT_EQ(Sender, E);
        seen = Key;
        seenShift = Shift;
        if (Key == VK_BACK)
            Key = 0;
    };
    E->SetText("ab");
    E->SetIntegerOption(5, 3);
    QTest::keyClick(E, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(seen, VK_RETURN);
    // The Ctrl key alone shows as the bit 0x04 in Shift.
    EXPECT_EQ(seenShift, 0x04);
    QTest::keyClick(E, Qt::Key_Backspace);
    // The caret stood at 3, behind the "b", so Backspace would have left "a" had the handler not
    // cleared the key.
    EXPECT_EQ(E->GetText(), "ab");
}

TEST_F(Edit, TabOnEnterMovesFocus)
{
    E->TabOnEnter = true;
    QTest::keyClick(E, Qt::Key_Return);
    // Qt's tab order follows creation, so Other, made right after E, is the next control.
    EXPECT_TRUE(Other->hasFocus());
}

// A click on the left half of a character puts the caret before it, on the
// right half after it; beyond the text at the end.
TEST_F(Edit, ClickUsesHalfCharacterRule)
{
    // Wide letters, so that one pixel beside a boundary is clearly within the nearer half of a
    // character.
    E->SetText("WMW");
    const int y = 10;
    // The first two clicks hit the same "M": just inside its left edge the caret goes to 2, just
    // inside its right edge to 3. A click 20 pixels behind the text gives 4, the end of three
    // characters, and one left of the text gives 1.
    struct {
        int X;
        Integer Caret;
    } const cases[] = {
        {XBefore(2) + 1, 2},
        {XBefore(3) - 1, 3},
        {XBefore(4) - 1, 4},
        {XBefore(4) + 20, 4},
        {E->TextRect().Left - 5, 1},
    };
    for (const auto& c : cases) {
        Press(E, {c.X, y});
        Release(E, {c.X, y});
        EXPECT_EQ(E->CaretPos(), c.Caret) << "x " << c.X;
    }
}

TEST_F(Edit, ShiftClickExtendsSelection)
{
    E->SetText("abcdef");
    Press(E, {XBefore(2) + 1, 10});
    Release(E, {XBefore(2) + 1, 10});
    // The first click set the caret at 2, which stays as the anchor; the shift click moves the
    // caret to 5, so the selection starts at 2 and is 5 - 2 = 3 long.
    Press(E, {XBefore(5) + 1, 10}, Qt::ShiftModifier);
    Release(E, {XBefore(5) + 1, 10});
    EXPECT_EQ(E->SelStart(), 2);
    EXPECT_EQ(E->SelLength(), 3);
    Press(E, {XBefore(6) + 1, 10});
    // Checked before the release: the press itself drops the selection.
    EXPECT_EQ(E->SelLength(), 0) << "a plain click afterwards does not extend";
    Release(E, {XBefore(6) + 1, 10});
}

TEST_F(Edit, DraggingSelectsAndTimerFollowsMouseOutside)
{
    E->SetText("abcdefghijklmnopqrstuvwxyz0123456789");
    Press(E, {XBefore(2) + 1, 10});
    // The timer must run from the press on, before the mouse has moved, since it is what goes on
    // selecting when no more mouse moves arrive.
    ASSERT_TRUE(E->SelectionTimerRunning());
    Drag(E, {XBefore(4) + 1, 10});
    EXPECT_EQ(E->SelLength(), 2);
    // Far to the right of the edit, which is 120 pixels wide.
    Drag(E, {400, 10});
    const Integer beyond = E->SelLength();
    // The text has 26 letters and 10 digits, so the caret behind the last character is at 37.
    EXPECT_EQ(E->CaretPos(), 37);
    EXPECT_GT(E->ScrollOffset(), 0) << "the caret at the end scrolls the text";
    // Fires the timer by hand instead of waiting for it. The caret is at the end already, so
    // another tick must change nothing.
    E->SelectionTimer()->DoTimer();
    EXPECT_EQ(E->SelLength(), beyond);
    Release(E, {400, 10});
    EXPECT_FALSE(E->SelectionTimerRunning());
}

TEST_F(Edit, DoubleClickSelectsWord)
{
    int doubleClicks = 0;
    E->OnDblClick = [&](TPersistent*) { ++doubleClicks; };
    E->SetText("ab cd");
    Press(E, {XBefore(5) - 1, 10});
    Release(E, {XBefore(5) - 1, 10});
    // Qt reports a double click as press, release, double click, release; the test sends the same
    // order, so the edit sees an ordinary click first.
    SendMouse(E, QEvent::MouseButtonDblClick, {XBefore(5) - 1, 10}, Qt::LeftButton, Qt::LeftButton);
    Release(E, {XBefore(5) - 1, 10});
    EXPECT_EQ(doubleClicks, 1);
    // One pixel before the boundary of character 5 is still within the "c", which is character 4
    // because the space counts; the word "cd" starts there.
    EXPECT_EQ(E->SelStart(), 4);
    EXPECT_EQ(E->SelLength(), 2);
}

TEST_F(Edit, TypingPastRightEdgeScrollsAndHomeScrollsBack)
{
    // Forty letters are more than the edit can show, so the text has to scroll to keep the caret
    // in sight.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(E, Qt::Key_M);
    EXPECT_GT(E->ScrollOffset(), 0);
    const TRect r = E->TextRect();
    // The caret may stand one pixel past the text rectangle, as it does behind a last character
    // that ends exactly at the edge.
    EXPECT_LE(E->CaretPixelPos().X, r.Right + 1);
    EXPECT_GE(E->CaretPixelPos().X, r.Left);
    QTest::keyClick(E, Qt::Key_Home);
    EXPECT_EQ(E->ScrollOffset(), 0);
    EXPECT_EQ(E->CaretPixelPos().X, r.Left);
}

TEST_F(Edit, PasswordCharMasksTextAndRefusesClipboard)
{
    QGuiApplication::clipboard()->setText("keep");
    E->SetText("12345");
    // Clears what SetText may have counted, so that the next check sees the change of the mask
    // alone.
    Changes = 0;
    E->SetPasswordChar(QLatin1Char('*'));
    // Setting the mask counts as a change although the text stays the same.
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(E->DisplayText(), "*****");
    QTest::keyClick(E, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(E, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(E, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(E, Qt::Key_V, Qt::ControlModifier);
    // "keep" gives away a copy or cut that got through, as the clipboard would then hold something
    // else. A paste would show in the text, since everything is selected and would be replaced.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "keep");
    EXPECT_EQ(E->GetText(), "12345");
    // The caret stands after the asterisks, whatever the hidden digits measure.
    E->SetIntegerOption(5, 4);
    // Caret 4 has three characters before it, so its place is measured over three asterisks and
    // not over "123".
    EXPECT_EQ(E->CaretPixelPos().X, E->TextRect().Left + E->TextWidth("***"));
}

TEST_F(Edit, AutoSizeTakesHeightFromFont)
{
    // Measured before the size changes, so that the expected heights follow from whatever font the
    // machine has.
    const Integer qp = E->TextHeight("Qp");
    E->SetAutoSize(true);
    // Integer arithmetic that multiplies first: a text height of 16 gives 16 * 5 / 4 + 5 = 25.
    // Dividing first could lose pixels.
    EXPECT_EQ(E->height(), qp * 5 / 4 + 5);
    EXPECT_EQ(E->width(), 120);
    E->Bevel().SetMode(TUCLBevelMode::bmCustom);
    E->Bevel().SetStyleOuter(TUCLBevelStyle::bvRaised);
    E->Bevel().SetWidthOuter(2);
    // The height follows the bevel without another call of SetAutoSize; a text height of 16 now
    // gives 24.
    EXPECT_EQ(E->height(), qp * 5 / 4 + 4);
}

TEST_F(Edit, CustomButtonsSitRightOfTextAndReportClicks)
{
    const TRect before = E->TextAreaRect();
    TUCLSpecialButton* first = E->CustomButtons().Add();
    TUCLSpecialButton* second = E->CustomButtons().Add();
    const Integer clientRight = E->ClientRectangle().Right;
    // Two buttons of 16 pixels and one pixel between text and buttons: 2 * 16 + 1 = 33.
    EXPECT_EQ(E->TextAreaRect().Right, clientRight - 33);
    const Integer right = E->TextAreaRect().Right;
    EXPECT_EQ(first->Button().geometry(), QRect(right + 1, before.Top, 16, before.Height()));
    // The second button joins the first without a gap: 1 + 16 = 17 pixels from the text area.
    EXPECT_EQ(second->Button().geometry().left(), right + 17);
    EXPECT_EQ(second->Button().ButtonStyle(), ubsIntegrated);

    std::vector<std::string> calls;
    // The item's handler gets the item itself as sender, while the edit's handler below gets the
    // edit and the button widget; the two must not be mixed up when casting.
    second->OnClick = [&](TUCLSpecialButton* Sender, Integer Index) {
        EXPECT_EQ(Sender, second);
        calls.push_back("item " + std::to_string(Index));
    };
    E->OnBtnClick = [&](TPersistent* Sender, TPersistent* Btn, Integer Index) {
        EXPECT_EQ(Sender, E);
        EXPECT_EQ(Btn, &second->Button());
        calls.push_back("edit " + std::to_string(Index));
    };
    Press(&second->Button(), {3, 3});
    Release(&second->Button(), {3, 3});
    // The item's handler runs before the edit's, and both get the same index, counted from 0.
    EXPECT_EQ(calls, (std::vector<std::string>{"item 1", "edit 1"}));

    E->CustomButtons().Delete(0);
    // With one button left, 16 + 1 = 17 pixels are taken, and the remaining button moves up into
    // the first place.
    EXPECT_EQ(E->TextAreaRect().Right, clientRight - 17);
    EXPECT_EQ(second->Button().geometry().left(), E->TextAreaRect().Right + 1);
    E->SetCustomButtonWidth(20);
    // The new width reaches buttons that exist already, not only those added later.
    EXPECT_EQ(second->Button().width(), 20);
}

TEST_F(Edit, AutoSizeKeepsRoomForButtons)
{
    E->resize(20, 21);
    for (int i = 0; i < 3; ++i)
        E->CustomButtons().Add();
    E->SetAutoSize(true);
    // A width of 20 cannot hold three buttons, so automatic size widens the edit to 3 * 16 + 30 =
    // 78. In the earlier test 120 was wide enough and stayed.
    EXPECT_EQ(E->width(), 3 * 16 + 30);
}

TEST_F(Edit, ContextMenuOffersEditingCommands)
{
    // Paste is offered only with text on the clipboard; each test runs in a
    // process of its own, so put some there.
    QGuiApplication::clipboard()->setText("x");
    E->SetText("abc");
    E->SelectAll();
    QStringList items;
    // Works on the menu in place of a user: notes each command with "+" for enabled or "-" for
    // disabled, and picks Cut on the way.
    SetPopupMenuHook([&](QMenu& Menu, QPoint) {
        for (QAction* a : Menu.actions()) {
            if (a->isSeparator())
                continue;
            items << a->text() + (a->isEnabled() ? "+" : "-");
            if (a->text() == "&Cut")
                a->trigger();
        }
    });
    SendMouse(E, QEvent::MouseButtonPress, {20, 10}, Qt::RightButton, Qt::RightButton);
    SendMouse(E, QEvent::MouseButtonRelease, {20, 10}, Qt::RightButton, Qt::NoButton);
    // Cut has already run when Delete is looked at, and Delete is still enabled: the states are
    // those from when the menu was made.
    EXPECT_EQ(items, QStringList({"&Undo-", "&Cut+", "&Copy+", "&Paste+", "&Delete+", "Select all+"}));
    EXPECT_EQ(E->GetText(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "abc");

    bool handled = false;
    // Handled tells the edit that the menu is taken care of; the local flag of nearly the same
    // name records that the handler ran.
    E->OnContextPopup = [&](TPersistent*, QPoint, bool& Handled) { Handled = handled = true; };
    items.clear();
    // The release alone asks for the menu. The hook is still set, so an empty list proves that no
    // menu came up.
    SendMouse(E, QEvent::MouseButtonRelease, {20, 10}, Qt::RightButton, Qt::NoButton);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(items.isEmpty());
}

TEST_F(Edit, AutoSelectOnKeyboardFocusButNotOnClick)
{
    Other->SetText("xyz");
    // Boolean option 4 makes the edit select its whole text when it gets the focus by keyboard.
    Other->SetBooleanOption(4, true);
    Other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Other->SelLength(), 3);
    EXPECT_EQ(Other->CaretPos(), 4);
    E->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(Other->SelectionHidden()) << "leaving hides the selection";
    // Drops the old selection first, so that the length after the mouse focus shows only what
    // gaining the focus did.
    Other->SetIntegerOption(2, 0);
    Other->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(Other->SelLength(), 0);
}

TEST_F(Edit, EnterAndExitEvents)
{
    int enters = 0, exits = 0;
    Other->OnEnter = [&](TPersistent*) { ++enters; };
    Other->OnExit = [&](TPersistent*) { ++exits; };
    Other->setFocus(Qt::TabFocusReason);
    // Moving the focus back is what makes Other fire OnExit; each event must come exactly once for
    // one visit.
    E->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
}

} // namespace

// Messages take a number and two integers as in Win32, but texts, points and rectangles go through
// typed pointers behind them rather than as addresses inside an integer.
TEST_F(Edit, EditMessagesAnswerFromTheEditsOwnState)
{
    E->SetText("Hallo Welt");
    EXPECT_EQ(E->EditMessage(WM_GETTEXTLENGTH, 0, 0), 10);
    EXPECT_EQ(E->EditMessage(EM_LINELENGTH, 0, 0), 10);
    EXPECT_EQ(E->EditMessage(EM_GETLINECOUNT, 0, 0), 1);

    // Selections are 0-based, the end exclusive.
    E->EditMessage(EM_SETSEL, 2, 5);
    EXPECT_EQ(E->GetSelText(), "llo");
    // Both ends packed into one number, the end in the high word: 5 * 65536 + 2 = 327682.
    EXPECT_EQ(E->EditMessage(EM_GETSEL, 0, 0), (5 << 16) | 2);
    // An end of -1 means up to the end of the text; below, a start of -1 removes the selection.
    E->EditMessage(EM_SETSEL, 0, -1);
    EXPECT_EQ(E->SelLength(), 10);
    E->EditMessage(EM_SETSEL, -1, 0);
    EXPECT_EQ(E->SelLength(), 0);

    AnsiString line;
    // The second integer limits how many characters are copied, and the result is the number
    // copied.
    EXPECT_EQ(E->EditMessage(EM_GETLINE, 0, 5, &line), 5);
    EXPECT_EQ(line, "Hallo");
    TRect rect{};
    E->EditMessage(EM_GETRECT, 0, 0, nullptr, nullptr, &rect);
    EXPECT_EQ(rect.Left, E->TextRect().Left);
    EXPECT_EQ(rect.Right, E->TextRect().Right);
    // Starts at -1, so that a Y of 0 proves the message wrote it.
    TPoint point{-1, -1};
    E->EditMessage(EM_POSFROMCHAR, 3, 0, nullptr, &point);
    // Messages count characters from 0 and XBefore from 1, so character 3 is position 4.
    EXPECT_EQ(point.X, XBefore(4));
    EXPECT_EQ(point.Y, 0);

    // Replacing keeps an undo step unless told not to.
    E->EditMessage(EM_SETSEL, 0, 5);
    // The escape ends before the "s", which is no hex digit. The single byte must come out as one
    // character in the edit's Unicode text.
    AnsiString replacement = "Tsch\xFCss";   // CP1252
    E->EditMessage(EM_REPLACESEL, 1, 0, &replacement);
    EXPECT_EQ(E->GetText(), "Tschüss Welt"_utf8);
    EXPECT_EQ(E->EditMessage(EM_CANUNDO, 0, 0), 1);
    E->EditMessage(EM_UNDO, 0, 0);
    EXPECT_EQ(E->GetText(), "Hallo Welt");
    E->EditMessage(EM_SETSEL, 0, 5);
    E->EditMessage(EM_REPLACESEL, 0, 0, &replacement);
    // The first integer is 0 this time, so the replacement leaves nothing to undo.
    EXPECT_EQ(E->EditMessage(EM_CANUNDO, 0, 0), 0);

    E->EditMessage(EM_SETMODIFY, 0, 0);
    EXPECT_EQ(E->EditMessage(EM_GETMODIFY, 0, 0), 0);
    E->EditMessage(EM_SETMODIFY, 1, 0);
    EXPECT_TRUE(E->Modified());
    E->EditMessage(EM_LIMITTEXT, 4, 0);
    // The limit of 4 is below the 12 characters already there.
    EXPECT_EQ(E->EditMessage(EM_GETLIMITTEXT, 0, 0), 4);
    EXPECT_EQ(E->GetText(), "Tschüss Welt"_utf8);   // a limit cuts nothing present
    EXPECT_EQ(E->EditMessage(EM_SETREADONLY, 1, 0), 1);
    EXPECT_TRUE(E->ReadOnly());

    E->EditMessage(EM_SETPASSWORDCHAR, '*', 0);
    EXPECT_EQ(E->PasswordChar(), QChar('*'));
    EXPECT_EQ(E->EditMessage(EM_GETPASSWORDCHAR, 0, 0), '*');
    EXPECT_EQ(E->EditMessage(EM_CHARFROMPOS, 0, 0), 0);
}
