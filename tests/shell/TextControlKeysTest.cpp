// Keys reach the focused control, the user's way: every focusable control
// that takes text or keys, in the main window beside a board and in the
// running panel window, keeps its editing keys (Ctrl+A, C, X, V, Del,
// Backspace) and its own keys from the windows' commands; and the running
// text display's memo pages by its keys and by its bar.
#include "shell/ShellFixture.h"

#include "panel/elements/EntryField.h"
#include "panel/elements/FP_ASCII_Display.h"
#include "panel/elements/StringGrid.h"
#include "panel/framework/Design.h"
#include "panel/framework/Frontplatte.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "ui/controls/UCLComboBox.h"
#include "ui/controls/UCLEdit.h"
#include "ui/controls/UCLFontPickers.h"
#include "ui/controls/UCLImageListBox.h"
#include "ui/controls/UCLListBox.h"
#include "ui/controls/UCLMemo.h"
#include "ui/controls/UCLSBar.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Counts the key presses (modifier keys aside) that reach a control, after
// every filter of the application and the windows had its say.
class TKeySpy : public QObject {
public:
    // Qt asks filters on the application before those on the object, so a key swallowed there
    // never arrives and isn't counted. The control must outlive the spy, whose destructor takes
    // the filter off again.
    explicit TKeySpy(QWidget& control) : control_(control) { control.installEventFilter(this); }
    ~TKeySpy() override { control_.removeEventFilter(this); }
    int Presses = 0;

protected:
    // Returning false passes every event on, so the control still acts on its keys while they are
    // counted.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Qt Test sends a held modifier as a key press of its own. Ctrl+A thus arrives as two
            // presses, of which only the A adds one.
            Presses += key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt;
        }
        return false;
    }

private:
    QWidget& control_;
};

// The text of a control, by its kind.
QString TextOf(QWidget& control)
{
    // The first cast that fits decides, so the order matters for a class that fits more than one
    // of them.
    if (auto* memo = qobject_cast<TUCLCustomMemo*>(&control))
        return AnsiToQString(memo->Lines().GetTextStr());
    if (auto* edit = qobject_cast<TUCLBaseEdit*>(&control))
        return edit->GetText();
    if (auto* line = qobject_cast<QLineEdit*>(&control))
        return line->text();
    if (auto* combo = qobject_cast<QComboBox*>(&control))
        return combo->currentText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(&control))
        return plain->toPlainText();
    // A control of no known kind gives a null string, which fails the comparison with the expected
    // text.
    return {};
}

// The selected text, by the same chain of casts; it has no branch of its own for the memo.
QString SelectedOf(QWidget& control)
{
    if (auto* edit = qobject_cast<TUCLBaseEdit*>(&control))
        return edit->GetSelText();
    if (auto* line = qobject_cast<QLineEdit*>(&control))
        return line->selectedText();
    // QComboBox has a line edit only while it is editable, so a list-style combo must not be
    // passed here.
    if (auto* combo = qobject_cast<QComboBox*>(&control))
        return combo->lineEdit()->selectedText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(&control))
        return plain->textCursor().selectedText();
    return {};
}

// Replaces the whole text without key events. A control of no known kind is left unchanged without
// an error; the caller notices when it reads the text back.
void SetTextOf(QWidget& control, const QString& text)
{
    if (auto* memo = qobject_cast<TUCLCustomMemo*>(&control))
        memo->Lines().SetTextStr(QStringToAnsi(text));
    else if (auto* edit = qobject_cast<TUCLBaseEdit*>(&control))
        edit->SetText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(&control))
        line->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(&control))
        combo->setEditText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&control))
        plain->setPlainText(text);
}

// Each kind of focusable library control, made on a parent; the control
// that takes the focus.
struct TKind {
    const char* Name;
    // Chooses the check: editing keys for true, navigation keys for false. The running panel test
    // gives the navigation keys to text controls as well.
    bool Text;   // takes text
    // A plain function pointer, so the lambdas below can't capture anything. The returned widget
    // belongs to its parent, and may be an inner child of the control that was made.
    QWidget* (*Make)(QWidget* parent);
};
const TKind LibraryControls[] = {
    {"TUCLEdit", true, [](QWidget* p) -> QWidget* { return new TUCLEdit(p); }},
    {"TUCLSpinEdit", true,
     [](QWidget* p) -> QWidget* {
         auto* spin = new TUCLSpinEdit(p);
         // The editing check pastes the field up to 123123, so the limit must allow six digits.
         spin->SetMaxValue(999999);
         return spin;
     }},
    {"TUCLMemo", true, [](QWidget* p) -> QWidget* { return new TUCLMemo(p); }},
    {"TUCLBrowseEdit", true, [](QWidget* p) -> QWidget* { return new TUCLBrowseEdit(p); }},
    {"TUCLFileOpenEdit", true, [](QWidget* p) -> QWidget* { return new TUCLFileOpenEdit(p); }},
    {"TUCLFileSaveEdit", true, [](QWidget* p) -> QWidget* { return new TUCLFileSaveEdit(p); }},
    {"TUCLComboBox editable", true,
     [](QWidget* p) -> QWidget* {
         auto* combo = new TUCLComboBox(p);
         // This style has to give an edit line, because SelectedOf reads the selection from it.
         combo->SetStyle(TComboBoxStyle::csDropDown);
         return combo;
     }},
    {"TUCLComboBox list", false,
     [](QWidget* p) -> QWidget* {
         auto* combo = new TUCLComboBox(p);
         combo->SetStyle(TComboBoxStyle::csDropDownList);
         combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
         return combo;
     }},
    {"TUCLImageListBox", false,
     [](QWidget* p) -> QWidget* {
         auto* list = new TUCLImageListBox(p);
         list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
         return list;
     }},
    {"TUCLFontSizeComboBox", true,
     [](QWidget* p) -> QWidget* {
         auto* sizes = new TUCLFontSizeComboBox(p);
         // Must come before any text is set or typed.
         sizes->SetFontName(QStringLiteral("Arial"));   // it takes sizes for a font only
         return sizes;
     }},
    {"TUCLFontComboBox", false, [](QWidget* p) -> QWidget* { return new TUCLFontComboBox(p); }},
    {"TUCLImageComboBox", false,
     [](QWidget* p) -> QWidget* {
         auto* combo = new TUCLImageComboBox(p);
         combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
         return combo;
     }},
    {"TUCLFontListBox", false, [](QWidget* p) -> QWidget* { return new TUCLFontListBox(p); }},
    {"TUCLListBox", false,
     [](QWidget* p) -> QWidget* {
         auto* box = new TUCLListBox(p);
         box->resize(120, 80);
         box->List()->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
         // The inner list takes the focus and the keys, so it is returned instead of the box
         // around it.
         return box->List();
     }},
    {"TUCLScrollBar", false,
     [](QWidget* p) -> QWidget* {
         auto* bar = new TUCLScrollBar(p);
         bar->resize(120, 16);
         return bar;
     }},
};

// Keys a control that takes keys without text uses: they reach it in both windows.
const std::pair<Qt::Key, Qt::KeyboardModifier> NavigationKeys[] = {
    {Qt::Key_Down, Qt::NoModifier},     {Qt::Key_Up, Qt::NoModifier},       {Qt::Key_Right, Qt::NoModifier},
    {Qt::Key_Left, Qt::NoModifier},     {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_PageUp, Qt::NoModifier},
    {Qt::Key_End, Qt::NoModifier},      {Qt::Key_Home, Qt::NoModifier},
};

// Shared steps for both windows: typing to the focused control, building a small board, and the
// two key checks. The checks send keys through Type, so the control under test must have the focus
// before they are called.
class TextControlKeysTest : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
        TForm1::RegisterComponentClasses();
    }
    void TearDown() override
    {
        // A failed ASSERT can leave a test with the simulation still running, so it is stopped
        // before the base class tears down. The window is tested first, since a test may end
        // before there is one.
        if (form_ && SimulationRunning)
            form_->StopRequest();
        TShellFixture::TearDown();
    }
    // As the user types: to the focused control of the active window, Ctrl
    // with a letter as the control character the keyboard gives.
    static void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // A is 1, C is 3, V is 22 and X is 24. Only Ctrl alone with a letter goes this way;
        // Ctrl+Home and Ctrl+End fall through to keyClick.
        if (modifiers == Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z) {
            // Kept in a variable so that the release goes to the same widget as the press, even if
            // the press moves the focus.
            QWidget* focus = QApplication::focusWidget();
            const QString text(QChar(key - Qt::Key_A + 1));
            QTest::sendKeyEvent(QTest::Press, focus, key, text, modifiers);
            QTest::sendKeyEvent(QTest::Release, focus, key, text, modifiers);
            return;
        }
        // Something must have the focus here, since Qt Test needs a widget to send to.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    static void Focus(QWidget& control)
    {
        control.show();
        // A widget can take the focus only when it is visible, and hasFocus is true only in the
        // active window. The caller must therefore have the window shown and active. A failed
        // ASSERT leaves this helper only.
        control.setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control.hasFocus());
    }
    // Two components and three wires, as on a board being built.
    static void BuildBoard(TPlatine& board)
    {
        At(board, "TBTInverter", 200, 200);
        At(board, "TBTInverter", 600, 200);
        board.AddWire(TPoint{100, 400}, TPoint{300, 400});
        board.AddWire(TPoint{100, 500}, TPoint{300, 500});
        board.AddWire(TPoint{100, 600}, TPoint{300, 600});
    }
    // The text control's editing keys act on its text and leave the board
    // (with its objects) as it was.
    static void CheckEditingKeys(QWidget& control, TPlatine& board, bool readOnly = false)
    {
        // The state before any key is sent; the same two values are compared again at the end.
        const std::size_t objects = board.Objects.size();
        const bool boardClipboard = board.ClipboardFilled();
        // Typed, or given to a read-only one.
        SetTextOf(control, readOnly ? QStringLiteral("123") : QString());
        // These three digits are sent before the spy exists, so they don't add to its count.
        if (!readOnly)
            QTest::keyClicks(&control, QStringLiteral("123"));
        ASSERT_EQ(TextOf(control), QStringLiteral("123"));
        TKeySpy spy(control);
        // With nothing selected, a Ctrl+A that got through to the board would show up as selected
        // objects.
        board.Objects.SelectAll(false);
        Type(Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(SelectedOf(control), QStringLiteral("123"));
        EXPECT_FALSE(board.Objects.AnySelected());
        // Emptied first, so that the text found afterwards can only come from this Ctrl+C.
        QGuiApplication::clipboard()->clear();
        Type(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("123"));
        Type(Qt::Key_X, Qt::ControlModifier);
        // Ctrl+X leaves the field empty, the first paste brings back 123 and the second, with the
        // caret behind it, makes 123123. A read-only text keeps its 123 throughout.
        Type(Qt::Key_V, Qt::ControlModifier);
        Type(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(TextOf(control), readOnly ? QStringLiteral("123") : QStringLiteral("123123"));
        // With the board's objects selected, as Ctrl+A on the board leaves
        // them (a running board is locked: its selection stays).
        if (!SimulationRunning)
            board.Objects.SelectAll(true);
        // Worked through: End and Backspace turn 123123 into 12312, then Home and Delete take the
        // leading 1 and leave 2312.
        Type(Qt::Key_End);
        Type(Qt::Key_Backspace);
        Type(Qt::Key_Home);
        Type(Qt::Key_Delete);
        EXPECT_EQ(TextOf(control), readOnly ? QStringLiteral("123") : QStringLiteral("2312"));
        // The objects were selected on a stopped board, so a Delete or Backspace taken as a board
        // command would lower this number.
        EXPECT_EQ(board.Objects.size(), objects);
        // The board's clipboard is watched apart from the system clipboard, which was cleared and
        // refilled above.
        EXPECT_EQ(board.ClipboardFilled(), boardClipboard);
        // A, C, X, V, V, End, Backspace, Home and Delete make nine. A key taken by a window
        // command would be missing, even if the text came out right.
        EXPECT_EQ(spy.Presses, 9);
    }
    // A control that takes keys but no text gets its own keys.
    static void CheckNavigationKeys(QWidget& control)
    {
        // The spy watches this one control while Type sends to whatever has the focus. If a key
        // moved the focus away, the following keys would go elsewhere and the count would fall
        // short.
        TKeySpy spy(control);
        for (auto [key, modifier] : NavigationKeys)
            Type(key, modifier);
        // Only arrival is counted, not what the control does with the key, so this holds for
        // lists, bars and knobs alike.
        EXPECT_EQ(spy.Presses, int(std::size(NavigationKeys)));
    }
    TForm1& ShownWithBoard()
    {
        TForm1& form = Shown({}, {1000, 700});
        BuildBoard(*form.MainBoard);
        return form;
    }
};

TEST_F(TextControlKeysTest, TheMainWindowsKeysLeaveEveryFocusedTextControlItsEditingKeys)
{
    TForm1& form = ShownWithBoard();
    TPlatine& board = *form.MainBoard;
    // Taken once for the whole test, so a change to the board between two controls is found at the
    // end too.
    const std::size_t objects = board.Objects.size();
    // Something to paste, so that Ctrl+V would paste onto the board.
    board.Objects.SelectAll(true);
    board.CopySelection();
    ASSERT_TRUE(board.ClipboardFilled());
    {
        SCOPED_TRACE("the macro folder box");
        // The folder box has to be made visible by its menu action first, or it couldn't take the
        // focus.
        Control<QAction>(form, "Makros1")->trigger();
        auto* folder = Control<TUCLBrowseEdit>(form, "MakroPathEdit");
        ASSERT_TRUE(folder->isVisible());
        Focus(*folder);
        CheckEditingKeys(*folder, board);
    }
    {
        SCOPED_TRACE("the library search field");
        // The button comes before the field, as the field is reached through it.
        QTest::mouseClick(Control<TUCLSpeedButton>(form, "SearchBtn"), Qt::LeftButton);
        auto* search = Control<QLineEdit>(form, "SearchEdit");
        Focus(*search);
        CheckEditingKeys(*search, board);
    }
    for (const TKind& kind : LibraryControls) {
        SCOPED_TRACE(kind.Name);
        // A fresh host for each kind owns the control and deletes it at the end of the round, so
        // no control is left to take keys in the next one.
        std::unique_ptr<QWidget> host(new QWidget(Control<QWidget>(form, "P_Bibo")));
        QWidget* control = kind.Make(host.get());
        // A child added to a window already on screen stays hidden until it is shown, and a hidden
        // control gets no focus.
        host->show();
        Focus(*control);
        // In this window a control gets one check or the other; arrow and page keys are not
        // demanded of text controls here.
        if (kind.Text)
            CheckEditingKeys(*control, board);
        else
            CheckNavigationKeys(*control);
    }
    EXPECT_EQ(board.Objects.size(), objects);
}

TEST_F(TextControlKeysTest, TheRunningPanelWindowsKeysReachEveryFocusedControl)
{
    TForm1& form = ShownWithBoard();
    TPlatine& board = *form.MainBoard;
    struct TElementControl {
        const char* Component;
        // ReadOnly counts only together with Text: the check then sets the text directly and
        // expects every editing key to leave it alone.
        bool Text, ReadOnly;
        // Finds the widget inside the element that takes the focus. The static casts in the table
        // are unchecked, so the class named in a row must match the type its lambda casts to.
        QWidget* (*Control)(TFP_Element&);
    };
    // Where findChild is used, it gives null if there is no such child; the loop below asserts the
    // result before sending keys.
    const TElementControl elements[] = {
        {"TBTStrEdit", true, false, [](TFP_Element& e) -> QWidget* { return static_cast<TEntryField&>(e).Edit; }},
        {"TBTNumEingabe", true, false, [](TFP_Element& e) -> QWidget* { return static_cast<TEntryField&>(e).Edit; }},
        {"TBTTastatur", true, false, [](TFP_Element& e) -> QWidget* { return static_cast<TTastatur&>(e).Memo; }},
        {"TBTASCII_Display", true, true, [](TFP_Element& e) -> QWidget* { return static_cast<TASCII_Display&>(e).Memo; }},
        {"TBTAuswahlliste", false, false, [](TFP_Element& e) -> QWidget* { return e.findChild<QComboBox*>(); }},
        {"TBTSetliste", false, false, [](TFP_Element& e) -> QWidget* { return e.findChild<QListWidget*>(); }},
        {"TBTTabelle", false, false, [](TFP_Element& e) -> QWidget* { return e.findChild<TMyStringGrid*>(); }},
        {"TBTGraf", false, false, [](TFP_Element& e) -> QWidget* { return e.findChild<QComboBox*>(); }},
        {"TBT_Scope", false, false, [](TFP_Element& e) -> QWidget* { return e.findChild<QComboBox*>(); }},
        {"TBT_Analyser", false, false, [](TFP_Element& e) -> QWidget* { return e.findChild<QComboBox*>(); }},
        // Elements that take keys themselves.
        {"TBTPoti", false, false, [](TFP_Element& e) -> QWidget* { return &e; }},
        {"TBTSlider", false, false, [](TFP_Element& e) -> QWidget* { return &e; }},
        {"TBTSchalter", false, false, [](TFP_Element& e) -> QWidget* { return &e; }},
        {"TBTHexInput", false, false, [](TFP_Element& e) -> QWidget* { return &e; }},
        {"TBTJoyst", false, false, [](TFP_Element& e) -> QWidget* { return &e; }},
        {"TBTRaendel", false, false, [](TFP_Element& e) -> QWidget* { return &e; }},
    };
    std::vector<TFP_Element*> placed;
    for (const TElementControl& element : elements) {
        // The vector's size serves as row number: y runs from 1000 in steps of 200 to 4000 for the
        // sixteenth, well below the wires and inverters, which end at 600.
        auto* component = At(board, element.Component, 200, 1000 + 200 * Integer(placed.size()));
        ASSERT_NE(component, nullptr);
        // One entry is added for each row or the test ends, so the same index fits both the table
        // and this vector.
        placed.push_back(dynamic_cast<TFP_Element*>(component->PanelElement));
    }
    const std::size_t objects = board.Objects.size();
    // All components are placed and counted before the start, because a running board is locked.
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    auto& panel = static_cast<TFrontplatte&>(*form.Frontplatte);
    // Key focus exists only in the active window, so the test waits for the panel to be active
    // before it clicks or sets any focus.
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    for (std::size_t i = 0; i < std::size(elements); ++i) {
        SCOPED_TRACE(elements[i].Component);
        QWidget* control = elements[i].Control(*placed[i]);
        ASSERT_NE(control, nullptr);
        if (elements[i].Text) {
            // Clicked into, as the user reaches a text.
            QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, 8));
            // The click itself must bring the focus; the check would otherwise type into another
            // control.
            ASSERT_EQ(QApplication::focusWidget(), control);
            CheckEditingKeys(*control, board, elements[i].ReadOnly);
        } else {
            // Controls without text get the focus directly, so that no click operates the element,
            // such as turning the switch.
            Focus(*control);
        }
        // Sent to text controls too, after their editing keys: in the running panel the arrows and
        // page keys must also reach them.
        CheckNavigationKeys(*control);
    }
    for (const TKind& kind : LibraryControls) {
        SCOPED_TRACE(kind.Name);
        // Placed on the panel's root widget, among the running elements; the host is gone again
        // before the next kind is made.
        std::unique_ptr<QWidget> host(new QWidget(panel.Root.get()));
        QWidget* control = kind.Make(host.get());
        host->show();
        Focus(*control);
        if (kind.Text)
            CheckEditingKeys(*control, board);
        // Unlike in the main window, this follows the editing check instead of replacing it.
        CheckNavigationKeys(*control);
    }
    // None of the keys sent may have worked as a command that ends the run.
    EXPECT_TRUE(SimulationRunning);
    EXPECT_EQ(board.Objects.size(), objects);
}

// The text display's memo on a running panel, four rows shown: clicked
// into, or reached by Tab from the text input, it takes its keys; a click in
// its bar's trough pages by the rows shown less one, above the thumb as below.
TEST_F(TextControlKeysTest, TheRunningTextDisplayTakesItsKeysAndPagesByItsBar)
{
    TForm1& form = ShownWithBoard();
    TPlatine& board = *form.MainBoard;
    auto* input = dynamic_cast<TEntryField*>(At(board, "TBTStrEdit", 200, 1000)->PanelElement);
    auto* display = dynamic_cast<TASCII_Display*>(At(board, "TBTASCII_Display", 200, 1200)->PanelElement);
    ASSERT_TRUE(input && display);
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    auto& panel = static_cast<TFrontplatte&>(*form.Frontplatte);
    QApplication::setActiveWindow(&panel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    // Twenty lines from the device, "line 00" to "line 19": the view follows the end.
    for (int i = 0; i < 20; ++i) {
        for (char c : QStringLiteral("line %1").arg(i, 2, 10, QChar('0')).toStdString())
            display->PutChar(static_cast<Byte>(c));
        // The carriage return stands between lines only. One after the last line would add an
        // empty row and spoil the count of twenty.
        if (i < 19)
            display->PutChar(13);
    }
    TUCLMemo& memo = *display->Memo;
    const Integer shown = memo.VisibleRows();
    ASSERT_EQ(shown, 4);
    // Paging keeps one row of the old view in sight: 4 rows shown make a page of 3.
    const Integer page = shown - 1;
    // The highest possible top row, counted from 1: 20 - 4 + 1 = 17, which shows rows 17 to 20.
    const Integer lastTop = 20 - shown + 1;
    ASSERT_EQ(memo.TopRow(), lastTop);
    // RowOfChar counts from 0 while TopRow counts from 1; adding 1 lets both be compared with the
    // same row numbers.
    const auto caretRow = [&memo] { return memo.RowOfChar(memo.CaretPos()) + 1; };

    // Clicked into its text.
    const TRect text = memo.TextRect();
    // The point lies just inside the text area, so the click lands on text and not on the border
    // or the bar.
    QTest::mouseClick(&memo, Qt::LeftButton, {}, QPoint(text.Left + 2, text.Top + 2));
    ASSERT_EQ(QApplication::focusWidget(), &memo);
    struct TStep {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        // The top row and the caret's row, both counted from 1, expected after the key.
        Integer Top, Row;
    };
    // Each step starts where the last one ended, so their order matters. As top/caret they run
    // 1/1, 1/2, 4/5, 4/4, 1/1 and 17/20: a page key moves view and caret alike by 3, while Up
    // within the view moves the caret only.
    const TStep steps[] = {
        {Qt::Key_Home, Qt::ControlModifier, 1, 1}, {Qt::Key_Down, Qt::NoModifier, 1, 2},
        {Qt::Key_PageDown, Qt::NoModifier, 1 + page, 2 + page}, {Qt::Key_Up, Qt::NoModifier, 1 + page, 1 + page},
        {Qt::Key_PageUp, Qt::NoModifier, 1, 1}, {Qt::Key_End, Qt::ControlModifier, lastTop, 20},
    };
    for (const TStep& step : steps) {
        // Names the key in a failure message, since the steps share the same two checks.
        SCOPED_TRACE(QKeySequence(step.Key | step.Modifiers).toString().toStdString());
        Type(step.Key, step.Modifiers);
        EXPECT_EQ(memo.TopRow(), step.Top);
        EXPECT_EQ(caretRow(), step.Row);
    }
    // Reached by Tab from the text input.
    QTest::mouseClick(input->Edit, Qt::LeftButton, {}, QPoint(5, 5));
    // The focus has to leave the memo first, or the Tab below would prove nothing about reaching
    // it.
    ASSERT_EQ(QApplication::focusWidget(), input->Edit);
    Type(Qt::Key_Tab);
    // The Tab must move on to the memo, not be kept by the input as text.
    ASSERT_EQ(QApplication::focusWidget(), &memo);
    Type(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(memo.TopRow(), 1);
    // Caret positions count from 1, so 1 stands before the first character.
    EXPECT_EQ(memo.CaretPos(), 1);

    // The bar's trough, with the view in the middle of the text.
    Type(Qt::Key_PageDown);
    Type(Qt::Key_PageDown);
    // Two pages from the top: 1 + 2 * 3 = 7. A page either way, to 4 or 10, stays between 1 and
    // 17, so neither end of the text cuts a step short.
    const Integer middle = 1 + 2 * page;
    ASSERT_EQ(memo.TopRow(), middle);
    TUCLScrollBar* bar = memo.VertBar();
    ASSERT_TRUE(bar && bar->isVisible());
    const QRect thumb = bar->Thumb().geometry();
    // Each point lies one pixel inside its end of the trough. With a height of 100 and buttons of
    // 16, the trough covers 16 to 83 and the points are 17 and 82.
    const int above = bar->ButtonWidth() + 1, below = bar->height() - bar->ButtonWidth() - 2;
    // Both points must miss the thumb, since a click on it would not be a click in the trough.
    ASSERT_LT(above, thumb.top());
    ASSERT_GT(below, thumb.bottom());
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, below));
    // From 7 to 10, a page and not a single row.
    EXPECT_EQ(memo.TopRow(), middle + page);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, above));
    // Back from 10 to 7. The thumb has moved down meanwhile, so the upper point, measured before,
    // still lies above it.
    EXPECT_EQ(memo.TopRow(), middle);
    EXPECT_TRUE(SimulationRunning);
}

} // namespace
