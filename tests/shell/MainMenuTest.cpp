// The main window's commands as the user reaches them: enabling from the
// board, its selection and the clipboard; command keys; modes; grid; tabs;
// the hardware settings file.
#include "ShellFixture.h"
#include "shell/FakePanel.h"

#include "dialogs/ModalForm.h"
#include "engine/GrundBT.h"
#include "platform/Utf8Literal.h"
#include "support/TestComponents.h"
#include "engine/Platine.h"
#include "engine/Segment.h"
#include "platform/Dialogs.h"
#include "shell/MainMenu.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QHelpEvent>
#include <QMenuBar>
#include <QToolTip>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QTest>
#include <QTabBar>
#include <QToolBar>

namespace {

// A component with pins whose type name runs over two lines.
class TTwoLineComponent : public TBTTestGate {
public:
    // The carriage return is what parts the name into two lines. The context menu test expects it
    // as a space there: "Und-\rGatter" has to appear as "Und- Gatter".
    AnsiString GetTypeName() const override { return "Und-\rGatter"; }
};

} // namespace

// Adds lookups and input helpers to the shell fixture. Commands are found by their Qt object
// names, so renaming an action or menu in the window breaks these tests at run time, not when they
// are built.
class MainMenuTest : public TShellFixture {
protected:
    // The result of findChild is dereferenced unchecked, so the form must already have its
    // TMainMenu among its children.
    static TMainMenu& Menu(TForm1& form) { return *form.findChild<TMainMenu*>(); }
    // Gives null for an unknown name. The table test asserts on that; the other tests use the
    // pointer directly.
    static QAction* Action(TForm1& form, const char* name) { return form.findChild<QAction*>(name); }
    // Lays a horizontal wire 200 units long, from x = 100 to x = 300. Callers that need a second
    // object on the board pass another y.
    static TSegment* AddWire(TForm1& form, Integer y)
    {
        return form.CurrentBoard->AddWire(TPoint{100, y}, TPoint{300, y});
    }
    // The menus' states as they are when a menu opens.
    static void OpenMenu(TForm1& form, const char* menu) { emit form.findChild<QMenu*>(menu)->aboutToShow(); }
    // Sends a single press or release with Ctrl held, not a whole click, so a test can leave a key
    // down or mark it as an automatic repeat. The receiver is looked up on each call: after a
    // change of tab the next key goes to the board then shown.
    static void Key(TForm1& form, bool press, int key, bool repeat = false)
    {
        QTest::simulateEvent(Control<QStackedWidget>(form, "Panel4")->currentWidget(), press, key, Qt::ControlModifier, QString(), repeat);
    }
    // A further board as a macro's tab would hold it. No macro owns it, so
    // the fixture deletes it while its form still lives.
    void AddBoard(TForm1& form)
    {
        // The board joins the end of OpenBoards and its tab the end of TabSet, so both keep the
        // same index: the first added board is OpenBoards[1] and tab 1.
        TPlatine* board = form.CreateBoard();
        form.OpenBoards.push_back(board);
        board->ParentBoard = form.MainBoard;
        Control<QTabBar>(form, "TabSet")->addTab(QStringLiteral("MCR1"));
        addedBoards_.push_back(board);
    }
    // The added boards go while their form still lives.
    void RemoveAddedBoards()
    {
        // Without a form there is nothing to delete the boards through, and only the list is
        // emptied.
        if (form_) {
            for (TPlatine* board : addedBoards_) {
                // The board leaves OpenBoards, and CurrentBoard turns back to the main board if
                // needed, before the delete. Otherwise the form would be left holding a pointer to
                // a deleted board.
                std::erase(form_->OpenBoards, board);
                if (form_->CurrentBoard == board)
                    form_->CurrentBoard = form_->MainBoard;
                form_->DeleteBoard(board);
            }
        }
        // Makes a second call harmless: the table test calls this itself at the end of each pass,
        // and TearDown calls it again.
        addedBoards_.clear();
    }
    void TearDown() override
    {
        RemoveAddedBoards();
        TShellFixture::TearDown();
    }

private:
    // Boards made by AddBoard and not yet deleted. The pointers hold until RemoveAddedBoards runs.
    std::vector<TPlatine*> addedBoards_;
};

// Every menu item, tool button and pop-up item with the rule the window's
// description gives it, in each state a rule looks at.
TEST_F(MainMenuTest, EveryCommandIsEnabledByItsOwnRule)
{
    // The order counts: Objects, Selected and Copied must stay next to each other, because the
    // range checks below treat them as the setups with objects on the board. SetupCount only ends
    // the loop.
    enum TSetup { Empty, Objects, Selected, Copied, MacroTab, TwoPages, MacroPanel, SetupCount };
    // Each rule is worked out in the lambda "holds" below. Most depend on the setup alone; the
    // last three ask the board, so for them the test checks that the item agrees with the board's
    // own answer.
    enum TPartRule { Always, MainTab, HasObjects, AnySelected, Clipboard, RootPanel, SeveralPages, SeveralBoards,
                     NotMainBoard, CanEdit, OneComponent, MacroSelected };
    // One row per command, by object name. The same rule is checked in all seven setups, so a
    // command whose rule changes needs only its row changed.
    const struct {
        const char* Item;
        TPartRule Rule;
    } items[] = {
        // "&Datei"
        {"DateiNeuBtn", Always}, {"ffnen2", Always}, {"Speichern1", MainTab}, {"Speichernals1", MainTab},
        {"Beispiele1", Always}, {"Makroimportieren1", Always}, {"MakroSpeichern1", Always},
        {"Drucken1", HasObjects}, {"Compilieren", Always}, {"Beenden1", Always},
        // "&Bearbeiten"
        {"Ausschneiden1", AnySelected}, {"Kopieren1", AnySelected}, {"Einfgen1", Clipboard},
        {"Duplizieren1", AnySelected}, {"Allesauswhlen1", HasObjects}, {"Aufrumen1", HasObjects},
        {"Lschen1", AnySelected}, {"Nachvornesetzen1", AnySelected}, {"Nachhintensetzen1", AnySelected},
        // "&Frontplatte"
        {"Eigenschaften1", RootPanel}, {"NeueFrontplatteerzeugen1", RootPanel}, {"Lschen3", SeveralPages},
        {"FPAnzeigen", Always}, {"Drucken2", Always}, {"Zwischenablage1", Always},
        // "Konfiguration", "&Optionen", "Fe&nster", "&?"
        {"Anwendung1", Always}, {"Hardware2", Always}, {"Raster", Always}, {"Hinweistexte", Always},
        {"Stueckliste", Always}, {"naechstes1", SeveralBoards}, {"Makrofensterschliessen1", NotMainBoard},
        {"Index", Always}, {"InternetUpdate1", Always}, {"InternetForum1", Always}, {"Info1", Always},
        // The tool bar: "Speichern" and the edit buttons the board's changes update.
        {"ToolButton1", Always}, {"ToolButton2", Always}, {"ToolButton3", MainTab}, {"ToolButton4", Always},
        {"ToolButton6", AnySelected}, {"ToolButton7", AnySelected}, {"ToolButton8", Clipboard},
        {"ToolButton12", AnySelected}, {"ToolButton9", AnySelected}, {"ToolButton15", Always}, {"SB_Raster", Always},
        {"ToolButton17", Always}, {"tb_ZoomPlus", Always}, {"tb_ZoomMinus", Always}, {"tb_ZoomAll", Always},
        {"tb_ZoomObjects", HasObjects}, {"tb_ZoomMarked", AnySelected}, {"tb_Frontplatte", Always},
        {"tb_Config", Always}, {"tb_ConfigHW", Always}, {"tb_Compile", Always},
        // The board's pop-up menu.
        {"Eigenschaften", CanEdit}, {"Ausschneiden2", AnySelected}, {"Kopieren", AnySelected},
        {"Einfgen", Clipboard}, {"Duplizieren", AnySelected}, {"Lschen2", AnySelected},
        {"NachVorn", AnySelected}, {"NachHinten", AnySelected}, {"Tauschen", OneComponent},
        {"Bearbeiten2", MacroSelected},
    };
    // Each pass builds its own form, so nothing a setup does to a board or panel carries over to
    // the next one.
    for (int setup = Empty; setup < SetupCount; ++setup) {
        SCOPED_TRACE(setup);
        TForm1& form = Create();
        TFakeFrontplatte& panel = UseFakePanels(form);
        TFakeDesign nested;
        // These three setups share the same two objects, a wire and a gate. They differ only in
        // what is selected and copied afterwards.
        if (setup >= Objects && setup <= Copied) {
            AddWire(form, 100);
            auto* gate = CreateBauteil<TTwoLineComponent>();
            gate->X = 400;
            gate->Y = 100;
            gate->LayoutPins();
            form.CurrentBoard->InsertObject(gate);
        }
        // The argument is false for Objects and true for Selected and Copied, so the first setup
        // has objects but no selection.
        if (setup >= Objects && setup <= Copied)
            form.CurrentBoard->Objects.SelectAll(setup != Objects);
        // Copies after selecting, since only the selection is copied. The selection stays, which
        // is why both AnySelected and Clipboard hold in this setup.
        if (setup == Copied)
            form.CurrentBoard->CopySelection();
        // With two boards open, NextBoard goes from the main board to the added one. That makes
        // SeveralBoards and NotMainBoard true and MainTab false.
        if (setup == MacroTab) {
            AddBoard(form);
            Menu(form).Commands.NextBoard();
        }
        if (setup == TwoPages)
            panel.Pages = 2;
        // Shows a nested design in place of the root panel, the one setup in which RootPanel is
        // false.
        if (setup == MacroPanel)
            panel.ShowPanel(&nested);
        // Taken only after the setup is done, because NextBoard may have changed CurrentBoard. In
        // MacroTab this is the added board.
        const TPlatine& board = *form.CurrentBoard;
        // Gives the expected state of a command. The return after the switch is reached only by a
        // value without a case.
        const auto holds = [&](TPartRule rule) {
            switch (rule) {
            case Always: return true;
            case MainTab: return setup != MacroTab;
            case HasObjects: return setup >= Objects && setup <= Copied;
            case AnySelected: return setup == Selected || setup == Copied;
            case Clipboard: return setup == Copied;
            case RootPanel: return setup != MacroPanel;
            case SeveralPages: return setup == TwoPages;
            case SeveralBoards: return setup == MacroTab;
            case NotMainBoard: return setup == MacroTab;
            case CanEdit: return board.Objects.CanEditSelection();
            case OneComponent: return board.Objects.OneComponentSelected();
            case MacroSelected: return board.Objects.SelectedIsMacro();
            }
            return false;
        };
        // The setups change the board and the panel directly, so the menus are announced as
        // opening before the states are read.
        for (const char* menu : {"Datei1", "Bearbeiten1", "Frontplatte1", "Fenster1"})
            OpenMenu(form, menu);
        for (const auto& item : items) {
            SCOPED_TRACE(item.Item);
            // A missing item ends the whole test here and skips the clean-up at the end of the
            // pass. TearDown then removes the added board.
            ASSERT_NE(Action(form, item.Item), nullptr);
            EXPECT_EQ(Action(form, item.Item)->isEnabled(), holds(item.Rule));
        }
        // The added board has to go in the same pass, before Create is called for the next form.
        RemoveAddedBoards();
    }
}

// A tool button enabled while there was a selection, pressed before the
// buttons followed its end, keeps the clipboard, the board and the project's
// state as they are.
TEST_F(MainMenuTest, ToolButtonsWithoutASelectionChangeNothing)
{
    TForm1& form = Shown();
    AddWire(form, 100);
    form.CurrentBoard->Objects.SelectAll(true);
    form.CurrentBoard->CopySelection();
    // The reference for the checks in the loop. A cut or copy that ran with nothing selected would
    // show up as different bytes.
    const auto clipboard = form.ClipboardStream->Bytes();
    // Cleared after the wire is laid and copied, so the check below sees only what happens in the
    // loop.
    ProjectModified = false;
    for (const char* button : {"ToolButton6", "ToolButton7", "ToolButton12", "ToolButton9"}) {
        SCOPED_TRACE(button);
        // The order builds the stale state: the buttons are updated while the wire is selected,
        // then the selection ends without another update.
        form.CurrentBoard->Objects.SelectAll(true);
        Menu(form).UpdateCommandStates();
        form.CurrentBoard->Objects.SelectAll(false);
        // A disabled QAction ignores trigger, so without this check the test could pass without
        // the command having run.
        ASSERT_TRUE(Action(form, button)->isEnabled());
        Action(form, button)->trigger();
        EXPECT_EQ(form.ClipboardStream->Bytes(), clipboard);
        EXPECT_EQ(form.CurrentBoard->Objects.size(), 1u);
        EXPECT_EQ(form.CurrentBoard->Mode, TBoardMode::Select);
        EXPECT_FALSE(ProjectModified);
    }
    // Printing an empty board shows the preview, which prints nothing.
    form.CurrentBoard->Objects.SelectAll(true);
    // Deletes the one wire, which was selected just before. The next line makes sure the board
    // really is empty.
    form.CurrentBoard->DeleteSelected();
    ASSERT_TRUE(form.CurrentBoard->Objects.empty());
    // The single action does nothing with the form it is given. Afterwards Shown() tells that
    // exactly one form came up.
    TFormHook preview(std::vector<TFormHook::TAction>{[](TModalForm&) {}});
    Action(form, "ToolButton4")->trigger();
    EXPECT_EQ(preview.Shown().size(), 1u);
}

TEST_F(MainMenuTest, AnotherTabMarksTheProjectModifiedAndDisablesSaving)
{
    TForm1& form = Create();
    auto* tabs = Control<QTabBar>(form, "TabSet");
    AddBoard(form);
    // Cleared after AddBoard, so that a true value below comes from the change of tab and not from
    // the setup.
    ProjectModified = false;
    Menu(form).Commands.NextBoard();
    EXPECT_EQ(form.CurrentBoard, form.OpenBoards[1]);
    EXPECT_TRUE(ProjectModified);
    OpenMenu(form, "Datei1");
    EXPECT_FALSE(Action(form, "Speichern1")->isEnabled());
    EXPECT_FALSE(Action(form, "Speichernals1")->isEnabled());
    EXPECT_FALSE(Action(form, "ToolButton3")->isEnabled());
    EXPECT_TRUE(Action(form, "naechstes1")->isEnabled());
    EXPECT_EQ(tabs->currentIndex(), 1);
    Menu(form).Commands.NextBoard();   // after the last, the first
    EXPECT_EQ(form.CurrentBoard, form.MainBoard);
    EXPECT_EQ(tabs->currentIndex(), 0);
    OpenMenu(form, "Datei1");
    EXPECT_TRUE(Action(form, "Speichern1")->isEnabled());

    // A click on a tab shows its board.
    ProjectModified = false;
    // Setting the index stands in for the click: the tab bar reports the change, and the window
    // has to follow with its board, its view and the modified mark.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(form.CurrentBoard, form.OpenBoards[1]);
    // The view is reached through its own interface, so it is cast across to QWidget for the
    // comparison. A view that is no widget would give null and fail here.
    EXPECT_EQ(Control<QStackedWidget>(form, "Panel4")->currentWidget(), dynamic_cast<QWidget*>(form.OpenBoards[1]->View));
    EXPECT_TRUE(ProjectModified);
}

TEST_F(MainMenuTest, HeldCtrlKeyRunsItsCommandOncePerPress)
{
    TForm1& form = Shown();
    // Two added boards make three in all, with indexes 0 to 2. One step too many would therefore
    // show as a different index and not as a return to the start.
    AddBoard(form);
    AddBoard(form);
    // Position of the shown board in OpenBoards. A board that is not in the list would give the
    // list's size, here 3.
    auto shownIndex = [&form] {
        return std::find(form.OpenBoards.begin(), form.OpenBoards.end(), form.CurrentBoard) - form.OpenBoards.begin();
    };
    Key(form, true, Qt::Key_Tab);
    EXPECT_EQ(shownIndex(), 1);
    // Held: the keyboard repeats the press, with and without a repeat mark.
    Key(form, true, Qt::Key_Tab, true);
    // A release marked as a repeat must not count as letting go, otherwise the press after it
    // would switch again.
    Key(form, false, Qt::Key_Tab, true);
    Key(form, true, Qt::Key_Tab, true);
    // This press has no repeat mark, but no real release came before it. The window must therefore
    // remember the held key and can't rely on the mark alone.
    Key(form, true, Qt::Key_Tab);
    EXPECT_EQ(shownIndex(), 1);
    // Only this real release lets the next press count, which moves from index 1 to 2.
    Key(form, false, Qt::Key_Tab);
    Key(form, true, Qt::Key_Tab);
    EXPECT_EQ(shownIndex(), 2);
    // Another key with Ctrl frees the latch too.
    Key(form, true, Qt::Key_Q);
    // Tab was not released since its last press, so it counts only because Q came between. From
    // index 2 of three boards the step wraps round to 0.
    Key(form, true, Qt::Key_Tab);
    EXPECT_EQ(shownIndex(), 0);
}

TEST_F(MainMenuTest, CtrlKeysCopyAndPasteTheSelection)
{
    TForm1& form = Shown();
    AddWire(form, 100);
    // A paste that went ahead would leave the board in Placing, as the last check of this test
    // shows. Staying in Select proves that nothing was pasted. Each press here gets its release,
    // so the next command key isn't taken for a held one.
    Key(form, true, Qt::Key_V);   // nothing to paste yet
    Key(form, false, Qt::Key_V);
    EXPECT_EQ(form.CurrentBoard->Mode, TBoardMode::Select);
    Key(form, true, Qt::Key_A);
    Key(form, false, Qt::Key_A);
    EXPECT_TRUE(form.CurrentBoard->Objects.AnySelected());
    Key(form, true, Qt::Key_C);
    Key(form, false, Qt::Key_C);
    EXPECT_TRUE(form.CurrentBoard->ClipboardFilled());
    Key(form, true, Qt::Key_V);
    // One wire and its copy make two objects.
    EXPECT_EQ(form.CurrentBoard->Objects.size(), 2u);
    EXPECT_EQ(form.CurrentBoard->Mode, TBoardMode::Placing);   // the copy hangs at the cursor
}

// A text field with the focus keeps its own Ctrl+A, C, X and V: they act on
// its text, not on the board's objects, in the main window's library search
// field and in a settings dialog's edit alike.
TEST_F(MainMenuTest, CtrlKeysInATextFieldActOnTheText)
{
    TForm1& form = Shown();
    AddWire(form, 100);
    // Runs the same key sequence on whichever field it is given. A failed assertion leaves only
    // this lambda, not the test around it.
    auto check = [&form](QLineEdit& edit) {
        QWidget* window = edit.window();
        window->show();
        window->activateWindow();
        // Keyboard focus needs an active window, so the keys wait until the window system has made
        // it one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        edit.setFocus();
        edit.setText("abc");
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(edit.selectedText(), "abc");
        // Typing replaces what is selected: "z" alone remains only if Ctrl+A had taken in all of
        // "abc".
        QTest::keyClick(&edit, Qt::Key_Z);   // typed over the selection
        EXPECT_EQ(edit.text(), "z");
        edit.setText("abc");
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "abc");
        QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(edit.text(), "");
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        // The cut left the field empty, so two pastes of "abc" give "abcabc".
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit.text(), "abcabc");
        EXPECT_FALSE(form.CurrentBoard->Objects.AnySelected());
        // The board has a clipboard of its own. It must still be empty although the system
        // clipboard now holds "abc".
        EXPECT_FALSE(form.CurrentBoard->ClipboardFilled());
        EXPECT_EQ(form.CurrentBoard->Objects.size(), 1u);
    };
    QTest::mouseClick(Control<TUCLSpeedButton>(form, "SearchBtn"), Qt::LeftButton);
    {
        SCOPED_TRACE("library search field");
        check(*Control<QLineEdit>(form, "SearchEdit"));
    }
    {
        SCOPED_TRACE("settings dialog");
        TDefault_Dlg dialog(&form);
        AnsiString name = "Name";
        dialog.Props->AddEdit("Name", name, 0, 120);
        // The check has to run while the dialog is open. It is handed to the hook beforehand,
        // because ShowModal returns only once the dialog has ended.
        TFormHook hook({[&](TModalForm&) { check(*dialog.findChild<QLineEdit*>()); }});
        dialog.ShowModal();
    }
}

TEST_F(MainMenuTest, ModeButtonsSetEveryBoardAndFollowTheShownBoard)
{
    TForm1& form = Create();
    AddBoard(form);
    auto* line = form.findChild<TUCLSpeedButton*>("LineBtn");
    auto* zoom = form.findChild<TUCLSpeedButton*>("ZoomBtn");
    auto* standard = form.findChild<TUCLSpeedButton*>("StandardBtn");
    QTest::mouseClick(line, Qt::LeftButton);
    // One edit mode at a time.
    EXPECT_TRUE(line->Pressed());
    EXPECT_FALSE(standard->Pressed());
    // The button sets the boards that are not shown as well, and PreviousMode along with Mode.
    for (TPlatine* board : form.OpenBoards) {
        EXPECT_EQ(board->Mode, TBoardMode::Wire);
        EXPECT_EQ(board->PreviousMode, TBoardMode::Wire);
    }
    // The reverse direction: the board's mode is changed directly, and BoardModeChange is called
    // by hand to let the buttons follow.
    form.CurrentBoard->Mode = TBoardMode::Zoom;
    Menu(form).BoardModeChange();
    EXPECT_TRUE(zoom->Pressed());
    EXPECT_FALSE(line->Pressed());
    form.CurrentBoard->Mode = TBoardMode::Placing;   // placing changes no button
    Menu(form).BoardModeChange();
    EXPECT_TRUE(zoom->Pressed());
    QTest::mouseClick(standard, Qt::LeftButton);
    // Checked on the board that is not shown, to prove again that a button reaches the others too.
    EXPECT_EQ(form.OpenBoards[1]->Mode, TBoardMode::Select);
}

TEST_F(MainMenuTest, GridToggleShowsOnMenuAndButton)
{
    TForm1& form = Create();
    // The grid starts hidden, so the first trigger shows it. Either action must switch the same
    // setting.
    Action(form, "SB_Raster")->trigger();
    EXPECT_TRUE(form.MainBoard->GridVisible);
    OpenMenu(form, "Option");
    EXPECT_TRUE(Action(form, "Raster")->isChecked());
    EXPECT_TRUE(Action(form, "SB_Raster")->isChecked());
    Action(form, "Raster")->trigger();
    EXPECT_FALSE(form.MainBoard->GridVisible);
    // No menu was opened since the second trigger, so the tool button has to follow at once.
    EXPECT_FALSE(Action(form, "SB_Raster")->isChecked());
}

TEST_F(MainMenuTest, CtrlGTogglesTheGrid)
{
    TForm1& form = Shown();
    // The key goes to the form itself, not to the board's view as in Key above, so the window must
    // handle it too.
    QTest::keyClick(&form, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(form.MainBoard->GridVisible);
    QTest::keyClick(&form, Qt::Key_G, Qt::ControlModifier);
    EXPECT_FALSE(form.MainBoard->GridVisible);
}

// A recent file shows when its stored path is longer than one character; the
// line below the four follows the first.
TEST_F(MainMenuTest, RecentFilesShowFromTwoCharactersAndTheLineBelowFollowsTheFirst)
{
    // The middle case tells the two rules apart: "x" is too short, so the first entry and the line
    // are hidden although the second entry shows.
    const struct {
        const char* D1;
        const char* D2;
        bool Shown[2];
    } cases[] = {
        {"", "", {false, false}},
        {"x", "/p/b.prj", {false, true}},
        {"/p/a.prj", "y", {true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.D1);
        // The settings file has to be in place before Create, since the form takes its recent
        // files from there.
        WriteFile("Settings/EXPKIT.INI", QByteArray("[History]\r\nD1=") + c.D1 + "\r\nD2=" + c.D2 + "\r\n");
        TForm1& form = Create();
        auto* file = form.findChild<QMenu*>("Datei1");
        emit file->aboutToShow();
        const QList<QAction*> items = file->actions();
        // indexOf gives -1 for a missing action, which the next check stops before it is used as
        // an offset.
        const qsizetype last = items.indexOf(Action(form, "History4"));
        ASSERT_GE(last, 0);
        // Looks for the first separator from the fourth entry on, so one higher up in the menu
        // can't be mistaken for it.
        const auto below = std::find_if(items.begin() + last, items.end(), [](QAction* a) { return a->isSeparator(); });
        ASSERT_NE(below, items.end());
        EXPECT_EQ(Action(form, "History1")->isVisible(), c.Shown[0]);
        EXPECT_EQ(Action(form, "History2")->isVisible(), c.Shown[1]);
        EXPECT_EQ((*below)->isVisible(), c.Shown[0]);
    }
}

// A paste brings the panel's selection to the front; a duplicate shows its
// copies' states when the board shows states.
TEST_F(MainMenuTest, PasteBringsThePanelSelectionForwardAndDuplicatesShowTheBoardsStates)
{
    TForm1& form = Create();
    TFakeFrontplatte& panel = UseFakePanels(form);
    TSegment* wire = AddWire(form, 100);
    form.CurrentBoard->Objects.SelectAll(true);
    Menu(form).Commands.Copy();
    Menu(form).Commands.Paste();
    EXPECT_EQ(panel.Root().BroughtToFront, 1);
    // Ends the placing that the paste began, so the duplicate below starts from a board at rest.
    form.CurrentBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);

    QTest::mouseClick(form.findChild<TUCLSpeedButton*>("SB_Status"), Qt::LeftButton);
    // Only the original wire is selected again, so the duplicate adds exactly one object: two
    // before, three after.
    form.CurrentBoard->Objects.SelectAll(false);
    form.CurrentBoard->Objects.Select(wire, true);
    const std::size_t before = form.CurrentBoard->Objects.size();
    Menu(form).Commands.Duplicate();
    EXPECT_EQ(panel.Root().BroughtToFront, 2);
    ASSERT_EQ(form.CurrentBoard->Objects.size(), before + 1);
    // Goes over all objects, so the button must have reached the two older wires as well as the
    // new copy.
    for (const TBauteil* object : form.CurrentBoard->Objects)
        EXPECT_TRUE(object->ShowComponentStates);
}

TEST_F(MainMenuTest, TidyUpSelectsTheLooseWiresOnly)
{
    TForm1& form = Create();
    TSegment* loose = AddWire(form, 100);
    // Both ends lie on the same point. The board accepts such a wire, so there are two objects
    // before tidying up and one after.
    TSegment* zeroLength = form.CurrentBoard->AddWire(TPoint{500, 500}, TPoint{500, 500});
    ASSERT_NE(zeroLength, nullptr);
    // Opening the menu enables the command for the wires just added; a disabled action would
    // ignore the trigger.
    OpenMenu(form, "Bearbeiten1");
    Action(form, "Aufrumen1")->trigger();
    EXPECT_TRUE(loose->Selected);
    EXPECT_EQ(form.CurrentBoard->Objects.size(), 1u);   // the zero-length piece is gone
}

TEST_F(MainMenuTest, HardwareSettingsGoThroughATemporaryFileThatIsDeletedEitherWay)
{
    struct TCase {
        bool Ok;
        bool Throws;
    };
    // The temporary folder, where each use gets a folder of its own.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Kept for the end of the test, because the environment belongs to the whole process and later
    // tests use it too.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // Accepted, refused and failing dialog, traced as 2, 0 and 3.
    for (const TCase c : {TCase{true, false}, TCase{false, false}, TCase{true, true}}) {
        SCOPED_TRACE(c.Ok * 2 + c.Throws);
        TForm1& form = Create();
        // Without hardware components nothing is written, so no file may be there.
        AnsiString handed;
        // The mark "?" means that no file could be read. An empty file would give an empty string
        // instead, so the two can be told apart.
        std::string content = "?";
        // Takes the place of the real dialog. It records the name and content before it throws, so
        // the checks below work in the failing case too.
        Menu(form).Commands.HardwareDialog = [&](const AnsiString& name) {
            handed = name;
            QFile f(QtFileName(name));
            content = f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "?";
            if (c.Throws)
                throw std::runtime_error("dialog failed");
            return c.Ok;
        };
        // Answers the message that reports the failure. In the other two cases it must stay
        // unused.
        TModalHook hook({TModalAnswer::Button(IDOK)});
        Menu(form).UpdateCommandStates();
        ASSERT_TRUE(Action(form, "Hardware2")->isEnabled());
        Action(form, "Hardware2")->trigger();
        const QFileInfo file(QtFileName(handed));
        EXPECT_EQ(file.fileName(), "TEMP.INI");
        // The file lies one level down, as in temp/folder/TEMP.INI, so the parent of its folder is
        // the temporary path.
        EXPECT_EQ(QFileInfo(file.path()).path(), temp.path());
        EXPECT_EQ(content, "?");
        // Folders and hidden entries are listed too, so an empty list means that the folder made
        // for this use is gone as well as its file.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
        EXPECT_EQ(hook.Requests().size(), c.Throws ? 1u : 0u);   // the failure is reported
    }
    qputenv("TMPDIR", savedTemp);
}

TEST_F(MainMenuTest, ContextMenuNamesTheSelectedComponentOnOneLine)
{
    const struct {
        Integer Language;
        const char* Caption;
    } cases[] = {{0, "Hilfe zu ´Und- Gatter´"_utf8}, {1, "Help for ´Und- Gatter´"_utf8}, {2, "Aide pour ´Und- Gatter´"_utf8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        TForm1& form = Create();
        // Set after the form is built and before the pop-up is requested, so the caption must be
        // made in the language current at the request.
        LanguageIndex = c.Language;
        auto* component = CreateBauteil<TTwoLineComponent>();
        form.CurrentBoard->InsertObject(component);
        // Selected as a click selects it: with its pin stubs.
        form.CurrentBoard->Objects.Select(component, true);
        Menu(form).BoardPopupRequest();
        QAction* help = Action(form, "Hilfe2");
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->text(), QString::fromUtf8(c.Caption));
        EXPECT_TRUE(Action(form, "Ausschneiden2")->isEnabled());
        // BoardPopupRequest returns with the menu still open, so it is closed before the next
        // request.
        Menu(form).BauteilMenu->close();
        // A wire alone brings no help item.
        form.CurrentBoard->Objects.SelectAll(false);
        AddWire(form, 400)->Selected = true;
        Menu(form).BoardPopupRequest();
        EXPECT_FALSE(help->isVisible());
        Menu(form).BauteilMenu->close();
    }
}

// The library panel's width follows its splitter, whose handle goes and
// comes with the panel.
TEST_F(MainMenuTest, LibraryButtonHidesAndShowsThePanelWithItsSplitter)
{
    TForm1& form = Shown();
    auto* splitter = form.findChild<QSplitter*>("Splitter1");
    ASSERT_NE(splitter, nullptr);
    QWidget* library = form.findChild<QWidget*>("P_Bibo");
    // The library is the first pane, so handle(1) below is the bar between it and the next one.
    // QSplitter keeps its handle 0 hidden.
    ASSERT_EQ(splitter->indexOf(library), 0);
    EXPECT_EQ(library->width(), LibraryPanelWidth);
    splitter->setSizes({LibraryPanelWidth + 60, form.width()});
    EXPECT_EQ(library->width(), LibraryPanelWidth + 60);

    auto* button = form.findChild<TUCLSpeedButton*>("CloseBibo");
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();   // the splitter lays out afterwards
    EXPECT_EQ(button->Caption(), QStringLiteral(">>>"));
    EXPECT_FALSE(library->isVisible());
    EXPECT_FALSE(splitter->handle(1)->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(button->Caption(), QStringLiteral("<<<"));
    EXPECT_TRUE(library->isVisible());
    EXPECT_TRUE(splitter->handle(1)->isVisible());
}

TEST_F(MainMenuTest, ToolBarHoldsItsPicturesInOrder)
{
    TForm1& form = Create();
    const QList<QAction*> actions = Control<QToolBar>(form, "ToolBar1")->actions();
    QStringList names;
    // Separators and other actions without a name are passed over, so the order checks see only
    // the named buttons.
    for (QAction* action : actions)
        if (!action->objectName().isEmpty()) {
            names << action->objectName();
            EXPECT_FALSE(action->icon().pixmap(20, 20).isNull()) << action->objectName().toStdString();
        }
    EXPECT_EQ(names.first(), QStringLiteral("ToolButton1"));
    EXPECT_EQ(names.last(), QStringLiteral("tb_Compile"));
    // The grid button must come straight after ToolButton15; the other checks fix only the two
    // ends of the row.
    EXPECT_EQ(names.indexOf("SB_Raster"), names.indexOf("ToolButton15") + 1);
    EXPECT_EQ(ToolbarPictures().size(), 21u);
}

TEST_F(MainMenuTest, BoardsPaintWithTheWindowPalette)
{
    TForm1& form = Create();
    AddWire(form, 100);
    ASSERT_NE(form.MainBoard->BoardPalette, nullptr);
    EXPECT_EQ(form.MainBoard->BoardPalette->Entries,
              (std::vector<TColor>{0xF8F0E6, 0xF6FFFF, 0xE6E6E6, 0xFADCDC}));
    // The wire was inserted with no palette given to it, so it must have taken over the board's
    // own.
    EXPECT_EQ(form.MainBoard->Objects[0]->Palette, form.MainBoard->BoardPalette);
    // Few colours: all white.
    EXPECT_EQ(CreateBoardPalette(7).Entries, (std::vector<TColor>(4, 0xFFFFFF)));
    // Together with the line before, this pins the limit: 7 still gives four white entries, 8
    // already the full palette.
    EXPECT_EQ(CreateBoardPalette(8).Entries, form.MainBoard->BoardPalette->Entries);
}

TEST_F(MainMenuTest, WheelOverTheLibraryScrollsItsPaletteByATenth)
{
    TForm1& form = Shown();
    auto* box = form.findChild<QScrollArea*>("SB_Bibliothek");
    ASSERT_NE(box, nullptr);
    QScrollBar* bar = box->verticalScrollBar();
    // Sets a known range, whatever the library holds: a tenth of 1000 is 100. One notch up goes
    // from 500 to 400, two down to 600.
    bar->setRange(0, 1000);
    bar->setValue(500);
    // Qt counts the wheel in eighths of a degree, so 120 is one notch of a common mouse. The event
    // goes to the viewport, where a real one would arrive.
    auto turn = [box](int delta) {
        QWheelEvent wheel(QPointF(10, 10), box->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box->viewport(), &wheel);
    };
    turn(120);    // away from the user: up
    EXPECT_EQ(bar->value(), 400);
    turn(-120);
    turn(-120);
    EXPECT_EQ(bar->value(), 600);
}

TEST_F(MainMenuTest, HintsMenuItemSwitchesTheWindowsHintsOff)
{
    TForm1& form = Create();
    QWidget* button = form.findChild<QWidget*>("HintBtn");
    auto ask = [button] {
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), button->mapToGlobal(QPoint(2, 2)));
        return QApplication::sendEvent(button, &help);   // true: the hint was shown or swallowed
    };
    QAction* hints = Action(form, "Hinweistexte");
    ASSERT_TRUE(hints->isChecked());
    hints->trigger();
    EXPECT_FALSE(hints->isChecked());
    // Even with hints off the event must count as handled, or Qt would pass it on to the parent
    // widget.
    EXPECT_TRUE(ask());
    EXPECT_FALSE(QToolTip::isVisible());
    hints->trigger();
    ask();
    EXPECT_TRUE(QToolTip::isVisible());
    // The hint is a window of its own and would otherwise still be open when the next test runs.
    QToolTip::hideText();
}
