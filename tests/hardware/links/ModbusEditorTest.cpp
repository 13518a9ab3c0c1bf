// The request-list editor and its test window with real widgets: the
// settings row that opens it, several selected requests edited at once, the
// tool buttons, the preset menus, drags in the tree, saving and loading
// through the file dialogs, and the test window running the sequence
// against a libmodbus server on 127.0.0.1. ZK_LOOK_DIR set: the settings
// sheet, the editor and the test window in each language as pictures there.
#include "hardware/links/DLG_ModbusRequestList.h"
#include "hardware/links/DLG_ModbusTest.h"
#include "hardware/links/IO_ModbusList.h"

#include "ModbusPeer.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "platform/Dialogs.h"
#include "support/TypedNumbers.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QToolButton>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Processes events until the condition holds or a generous deadline passed.
bool Eventually(const std::function<bool()>& condition)
{
    // The steady clock does not jump when the system time is set, so the 20 seconds are real
    // waiting time.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        // Timers, queued lines and repaints of the widgets advance in this thread's event loop, so
        // events go first and the condition is looked at after them. A bare sleep would wait for
        // something that cannot happen.
        QCoreApplication::processEvents();
        if (condition())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    // Expiry is reported, not asserted: callers wrap the call in ASSERT_TRUE, so the failure names
    // the line that waited.
    return false;
}

// The fixture holds the three lists and the server, and the editor works directly on those lists:
// a test can read sequence_ while the editor is still open and sees what a button just did. The
// editor itself comes from ModbusRequestListDlg() and is shared by the tests, so a test hands over
// its lists through Edit before it looks at nodes or panels.
class ModbusEditorTest : public ::testing::Test {
protected:
    // The data folder is redirected into the temporary directory before an editor is shown, so
    // folders made for the file dialogs land there. The save and load test expects its initial
    // folder below this path.
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    }
    // Tests switch LanguageIndex to 1 or run it through 0, 1 and 2. Putting it back to 0 lets the
    // next test start in German, whichever test ran before.
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }

    // The returned reference is to the object held by the list's pointer, not to a place in the
    // list. It stays valid while requests are added, copied or exchanged, and ends when that
    // request is deleted.
    TModbusRequest& AddRequest(const char* name, Byte function, Integer address = 1)
    {
        sequence_.push_back(std::make_unique<TModbusRequest>());
        TModbusRequest& request = *sequence_.back();
        request.Name = name;
        // Counted from zero: index 0 is function 1, index 5 is function 6.
        request.FunctionIndex = function;
        request.RegisterAddress = address;
        request.ResponseTimeout = 500;
        // Without the peer's port a run would go to the default port and miss the test server.
        request.Connection->Port = peer_.Port();
        return request;
    }
    // Shows the editor on the fixture's lists and runs the actions on it
    // and the forms it shows.
    Integer Edit(std::vector<TFormHook::TAction> actions)
    {
        // Blocks until the editor is closed, so what a test does with the open window has to be in
        // the actions. They are used up in the order the forms appear: the first one for the
        // editor, the next for a window opened from it.
        TModbusRequestListDlg& dlg = ModbusRequestListDlg();
        dlg.SetLists(devices_, presets_, sequence_);
        // The hook has to exist before ShowModal, which does not return while the form is up.
        TFormHook hook(std::move(actions));
        return dlg.ShowModal();
    }
    static TModbusRequestListDlg& Dlg() { return ModbusRequestListDlg(); }
    // The position is in the viewport's coordinates. Scrolling comes first, because a node outside
    // the visible part has a rectangle that no mouse event in the viewport would hit.
    static QPoint Spot(QTreeWidgetItem* node)
    {
        Dlg().Tree->scrollToItem(node);
        return Dlg().Tree->visualItemRect(node).center();
    }
    // The assertion leaves this helper alone, not the calling test. With ControlModifier the node
    // joins the selection, without it the node replaces the selection.
    static void Click(QTreeWidgetItem* node, Qt::KeyboardModifiers modifiers = {})
    {
        ASSERT_NE(node, nullptr);
        QTest::mouseClick(Dlg().Tree->viewport(), Qt::LeftButton, modifiers, Spot(node));
    }
    // Roots stand for no object and are found by their kind with the default null pointer;
    // devices, presets and requests need the address of their object.
    QTreeWidgetItem* Node(TModbusRequestListDlg::TNodeKind kind, const void* object = nullptr) const
    {
        return Dlg().NodeOf(kind, object);
    }
    // Names are copied in list order, so one comparison checks content and order together, and for
    // presets as well as for the sequence.
    static std::vector<AnsiString> Names(const TModbusRequestList& list)
    {
        std::vector<AnsiString> names;
        for (const auto& r : list)
            names.push_back(r->Name);
        return names;
    }
    // Selecting everything first makes the first key replace the old text. An empty text sends no
    // key and just leaves the old text selected.
    static void Type(QLineEdit* edit, const char* text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Removed with its contents when the fixture goes.
    QTemporaryDir data_;
    // The server that requests from AddRequest talk to. Tests set and read its registers and bits
    // through WithMemory, or make it silent with SetMode.
    TModbusPeer peer_;
    TModbusConnectDataList devices_;
    TModbusRequestList presets_;
    TModbusRequestList sequence_;
};

using K = TModbusRequestListDlg::TNodeKind;

TEST_F(ModbusEditorTest, TheTreeShowsThreeRootsWithTheListsAndNumbersTheChannels)
{
    devices_.push_back(std::make_unique<TModbusConnectData>());
    devices_[0]->Name = "PLC";
    presets_.push_back(std::make_unique<TPreset>());
    AddRequest("A", 0);
    AddRequest("B", 4);
    AddRequest("C", 2);
    // The same lists are shown three times, so the texts must follow the language at each showing,
    // not just at the first.
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        Edit({[&](TModalForm&) {
            QTreeWidget& tree = *Dlg().Tree;
            ASSERT_EQ(tree.topLevelItemCount(), 3);
            // The row is the position of the root in the tree, the column is LanguageIndex.
            const char* roots[][3] = {{"Vordefinierte GERÄTE"_utf8, "DEVICE PRESETS", "APPAREILS PRÉDÉFINIS"_utf8},
                                      {"Vordefinierte ABFRAGEN", "REQUEST PRESETS", "REQUÊTES PRÉDÉFINIES"_utf8},
                                      {"ABLAUFSEQUENZ", "REQUEST SEQUENCE", "SÉQUENCE DE REQUÊTES"_utf8}};
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(tree.topLevelItem(r)->text(0), QString::fromUtf8(roots[r][language]));
            EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), "PLC");
            // The preset got no name here, so the tree shows the default name a new request has.
            EXPECT_EQ(tree.topLevelItem(1)->child(0)->text(0), "Modbus Request");
            EXPECT_EQ(tree.topLevelItem(2)->childCount(), 3);
            EXPECT_TRUE(tree.topLevelItem(2)->isExpanded());
            // Nothing was selected before: the sequence root, both panels hidden.
            EXPECT_EQ(tree.currentItem(), tree.topLevelItem(2));
            EXPECT_FALSE(Dlg().connectDataPanel->isVisible());
            EXPECT_FALSE(Dlg().RequestPanel->isVisible());
            EXPECT_FALSE(Dlg().btnDelete->isEnabled());
        }});
    }
    // Reads and writes are counted apart, in sequence order: A (index 0) is the first read, B
    // (index 4) the first write, C (index 2) the second read and therefore $R2, not $R3.
    EXPECT_EQ(sequence_[0]->ChannelId, "$R1");
    EXPECT_EQ(sequence_[1]->ChannelId, "$W1");
    EXPECT_EQ(sequence_[2]->ChannelId, "$R2");
}

TEST_F(ModbusEditorTest, SeveralSelectedRequestsAreEditedAtOnce)
{
    TModbusRequest& a = AddRequest("A", 2);
    TModbusRequest& b = AddRequest("B", 3);
    TModbusRequest& c = AddRequest("C", 0);
    // A Float takes two registers, which is what makes the word swap box appear; with UINT16 it is
    // hidden, as the last steps check.
    a.VarType = b.VarType = TModbusRequest::Float;
    Edit({[&](TModalForm& form) {
        Click(Node(K::Request, &a));
        EXPECT_TRUE(Dlg().RequestPanel->isVisible());
        EXPECT_TRUE(Dlg().connectDataPanel->isVisible());
        EXPECT_FALSE(Dlg().LabelMultiEdit->isVisible());
        EXPECT_TRUE(Dlg().cbWordSwap->isVisible());
        EXPECT_FALSE(Dlg().edWriteValue->isVisible());
        Click(Node(K::Request, &b), Qt::ControlModifier);
        EXPECT_TRUE(Dlg().LabelMultiEdit->isVisible());
        EXPECT_EQ(Dlg().RequestPanel->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
        // Moving needs one single node, deleting works on several.
        EXPECT_FALSE(Dlg().BtnUp->isEnabled());
        EXPECT_TRUE(Dlg().btnDelete->isEnabled());

        Type(Dlg().edUnitID, "17");
        Type(Dlg().edRequestName, "Pair");
        Type(Dlg().edStartRegister, "abc");
        Type(Dlg().edTimeout, "-5");
        // The keys pass through 9, 99, 999 and 9999, which are all possible ports, before the text
        // gets too large. The port must still be the old one at the end, so none of these steps
        // may stick.
        Type(Dlg().edPort, "99999");
        Dlg().cbWordSwap->click();
        // The tree follows the typing at once, before OK.
        EXPECT_EQ(Node(K::Request, &a)->text(0), "Pair");
        EXPECT_EQ(Node(K::Request, &b)->text(0), "Pair");
        // Function 6 (index 5): one variable, HEX, a variable type still.
        Dlg().cbRequestFunction->setCurrentIndex(5);
        EXPECT_FALSE(Dlg().spinNumVars->isVisible());
        EXPECT_TRUE(Dlg().edWriteValue->isVisible());
        // Function 5: the type goes back to UINT16.
        Dlg().cbRequestFunction->setCurrentIndex(4);
        EXPECT_FALSE(Dlg().cbVarType->isVisible());
        EXPECT_FALSE(Dlg().cbWordSwap->isVisible());

        // A request and a preset are no one class: no request panel.
        Click(Node(K::SequenceRoot), Qt::ControlModifier);
        EXPECT_FALSE(Dlg().LabelMultiEdit->isVisible());
        QTest::mouseClick(static_cast<TModbusRequestListDlg&>(form).btnOK, Qt::LeftButton);
    }});
    for (TModbusRequest* r : {&a, &b}) {
        EXPECT_EQ(r->Name, "Pair");
        EXPECT_EQ(r->UnitId, 17);
        // Texts that are no number of their field change nothing.
        EXPECT_EQ(r->RegisterAddress, 1);
        EXPECT_EQ(r->ResponseTimeout, 500);
        EXPECT_EQ(r->Connection->Port, peer_.Port());
        // Set by the click made while the type was still Float. Hiding the box for UINT16 does not
        // clear it.
        EXPECT_TRUE(r->SwapWords);
        EXPECT_EQ(r->FunctionIndex, 4);
        EXPECT_EQ(r->VarCount, 1);
        EXPECT_EQ(r->OutputFormat, TModbusRequest::Hex);
        EXPECT_EQ(r->VarType, TModbusRequest::UInt16);
    }
    // The third request was never selected and has to keep its own name, the default unit 1 and
    // its port.
    EXPECT_EQ(c.Name, "C");
    EXPECT_EQ(c.UnitId, 1);
    EXPECT_EQ(c.Connection->Port, peer_.Port());
}

// Every number of the project's table typed key by key into the unit, the
// register and the port, the editor closed by the mouse and by Return: the
// request takes the number the text shows where the field can hold it; any
// other text (no number, a fraction, a number beyond the field, a sign that
// could mean two numbers) changes nothing, also not by the numbers its first
// keys made, and OK tells it once and keeps the editor open with the text
// marked. A unit that read "abc" as 0 sent the request to every unit.
TEST_F(ModbusEditorTest, EveryTypedNumberIsTheNumberItShowsOrToldAndNothingChanges)
{
    // English, because the message is compared word for word below.
    LanguageIndex = 1;
    // One row per field under test. The edit is a pointer to member, resolved on the editor at
    // each use, and Field returns a reference, so the same function serves for reading the value
    // before and after.
    const struct {
        const char* Name;
        QLineEdit* TModbusRequestListDlg::*Edit;
        // The largest number taken, itself included. Registers are counted from 1, so 65536 is the
        // address 65535 on the wire and still fits its 16 bits.
        Integer Max;
        std::function<Integer&(TModbusRequest&)> Field;
    } fields[] = {
        {"unit", &TModbusRequestListDlg::edUnitID, 255, [](TModbusRequest& r) -> Integer& { return r.UnitId; }},
        {"register", &TModbusRequestListDlg::edStartRegister, 65536,
         [](TModbusRequest& r) -> Integer& { return r.RegisterAddress; }},
        {"port", &TModbusRequestListDlg::edPort, 65535, [](TModbusRequest& r) -> Integer& { return r.Connection->Port; }},
    };
    TModbusRequest& request = AddRequest("A", 2, 7);
    // Not the default of 1, so a unit that falls back to its default would be noticed.
    request.UnitId = 3;
    for (const auto& field : fields)
        for (const bool byMouse : {true, false})
            for (const auto& c : TypedNumbers) {
                const QString typed = QString::fromUtf8(c.Utf8);
                // A text longer than the field holds is cut as it is typed.
                if (typed.size() > (Dlg().*field.Edit)->maxLength())
                    continue;
                SCOPED_TRACE(std::string(field.Name) + (byMouse ? ", mouse: " : ", Return: ") + c.Utf8);
                // The request is shared by the whole loop, so this is the number the last accepted
                // text left, and a refused text has to keep exactly that.
                const Integer before = field.Field(request);
                // The first term guards the dereferences after it. 1.5 fails because its whole
                // part is 1; 256 fails for the unit but passes for the register and the port; 0
                // passes for all three.
                const bool takes = c.Number && *c.Number == std::trunc(*c.Number) && *c.Number >= 0 && *c.Number <= field.Max;
                bool stayedOpen = false, marked = false;
                // Answers the message box, which would otherwise block the OK click. A new hook
                // for each text starts the count of requests at zero.
                TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
                Edit({[&](TModalForm& form) {
                    Click(Node(K::Request, &request));
                    QLineEdit* edit = Dlg().*field.Edit;
                    edit->setFocus();
                    edit->selectAll();
                    // Each letter goes as a key event that carries its own text, so signs and
                    // digits outside ASCII arrive unchanged.
                    for (const QChar letter : typed)
                        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
                    // Makes sure the field really shows the text of the table; a letter dropped on
                    // the way would turn this into a test of another text.
                    ASSERT_EQ(edit->text(), typed);
                    // Return goes to the edit that still has the focus, the mouse straight to the
                    // button. Reading the text on just one of these ways would show up here.
                    if (byMouse)
                        QTest::mouseClick(Dlg().btnOK, Qt::LeftButton);
                    else
                        QTest::keyClick(edit, Qt::Key_Return);
                    stayedOpen = form.isVisible();
                    // The focus has to be back in this field with its whole text selected, so the
                    // next key replaces the refused text.
                    marked = form.focusWidget() == edit && edit->selectedText() == typed;
                }});
                // The cast loses nothing, as takes already means a whole number within the range
                // of the field.
                EXPECT_EQ(field.Field(request), takes ? static_cast<Integer>(*c.Number) : before);
                // An assertion, because the message of the first request is read below and there
                // must be one.
                ASSERT_EQ(person.Requests().size(), takes ? 0u : 1u);
                EXPECT_EQ(stayedOpen, !takes);
                if (takes)
                    continue;
                EXPECT_TRUE(marked);
                EXPECT_EQ(AnsiToQString(person.Requests().front().Text),
                          "\"" + typed + "\" is not a valid number. The value stays as it was.");
            }    // The unit typed on a Persian keyboard is that unit, never the broadcast 0.
    Edit({[&](TModalForm&) {
        Click(Node(K::Request, &request));
        // Sends no key, but selects the old unit so that the first digit below replaces it.
        Type(Dlg().edUnitID, "");
        // The three letters are the Persian digits 1, 0 and 0, hence the unit 100 expected below.
        for (const QChar letter : QString::fromUtf8("\u06F1\u06F0\u06F0"))
            QTest::sendKeyEvent(QTest::Click, Dlg().edUnitID, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        QTest::mouseClick(Dlg().btnOK, Qt::LeftButton);
    }});
    EXPECT_EQ(request.UnitId, 100);
}

// The value a write sends when its channel gives no text is typed as the
// numbers are: a text the sheets read is the value written ("1'000" is 1000,
// not its first group), any other text ("abc" wrote 0 to the device) is
// told at OK and leaves the value as it was. A channel's text is written as
// the same number.
TEST_F(ModbusEditorTest, TheWriteValueIsReadAsTypedNumbersAre)
{
    LanguageIndex = 1;
    TModbusRequest& request = AddRequest("W", 5);   // WRITE SINGLE REGISTER
    // A signed type, so that a negative number has a value to be written.
    request.VarType = TModbusRequest::Int16;
    request.DefaultWriteValue = "7";
    const struct {
        const char* Typed;
        bool Takes;
        // The register word sent for the text. For Int16, -5 becomes 65536 - 5 = 65531, which is
        // 0xFFFB. Refused rows expect 7, the value set before the editor opens. Blanks around a
        // number are accepted, a blank inside it is not.
        Word Written;
    } rows[] = {
        {"1'000", true, 1000},
        {"\u2212" "5"_utf8, true, 0xFFFB},
        {"$FF", true, 255},
        {" 12 ", true, 12},
        {"abc", false, 7},
        {"1 2", false, 7},
        {"12x", false, 7},
        {"5-3", false, 7},
    };
    for (const auto& row : rows)
        for (const bool byMouse : {true, false}) {
            SCOPED_TRACE(std::string(row.Typed) + (byMouse ? ", mouse" : ", Return"));
            // Set anew for each run, so a refused text is compared with 7 and not with what an
            // earlier row left behind.
            request.DefaultWriteValue = "7";
            const QString typed = QString::fromUtf8(row.Typed);
            TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
            bool stayedOpen = false;
            Edit({[&](TModalForm& form) {
                Click(Node(K::Request, &request));
                QLineEdit* edit = Dlg().edWriteValue;
                // The field is shown for functions that write; keys sent to a hidden one would
                // prove nothing.
                ASSERT_TRUE(edit->isVisible());
                edit->setFocus();
                edit->selectAll();
                for (const QChar letter : typed)
                    QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
                if (byMouse)
                    QTest::mouseClick(Dlg().btnOK, Qt::LeftButton);
                else
                    QTest::keyClick(edit, Qt::Key_Return);
                stayedOpen = form.isVisible();
            }});
            EXPECT_EQ(stayedOpen, !row.Takes);
            ASSERT_EQ(person.Requests().size(), row.Takes ? 0u : 1u);
            if (!row.Takes) {
                EXPECT_EQ(AnsiToQString(person.Requests().front().Text),
                          "\"" + typed + "\" is not a valid number. The value stays as it was.");
            }
            // The text is kept as it was typed, apostrophe and blanks included. It becomes a
            // number in EncodeWriteValue, so "1'000" is stored with its sign and sent as 1000.
            EXPECT_EQ(request.DefaultWriteValue, row.Takes ? QStringToAnsi(typed) : AnsiString("7"));
            EXPECT_EQ(request.EncodeWriteValue(0), row.Written);
        }
    // The last row was refused and left the default at "7", so 1000 can come only from the
    // channel's text, which goes before the default.
    request.WriteText = "1'000";
    EXPECT_EQ(request.EncodeWriteValue(0), 1000);
}

TEST_F(ModbusEditorTest, ToolButtonsActOnTheSelectionAndThePresetMenusCopySettings)
{
    devices_.push_back(std::make_unique<TModbusConnectData>());
    devices_[0]->Name = "PLC";
    devices_[0]->Kind = TModbusConnectData::Rtu;
    devices_[0]->ComNumber = 3;
    presets_.push_back(std::make_unique<TPreset>());
    presets_[0]->Name = "Level";
    presets_[0]->FunctionIndex = 3;
    presets_[0]->RegisterAddress = 40;
    TModbusRequest& a = AddRequest("A", 0);
    AddRequest("B", 0);
    LanguageIndex = 1;
    // Used up in order: the first deletion is declined, the second confirmed.
    TModalHook answers({TModalAnswer::Button(IDNO), TModalAnswer::Button(IDYES)});
    Edit({[&](TModalForm&) {
        // New on two roots at once: a device and a request.
        Click(Node(K::DeviceRoot));
        Click(Node(K::SequenceRoot), Qt::ControlModifier);
        QTest::mouseClick(Dlg().btnNew, Qt::LeftButton);
        // Both sizes are asserted because the new entries are read by index right after.
        ASSERT_EQ(devices_.size(), 2u);
        ASSERT_EQ(sequence_.size(), 3u);
        EXPECT_TRUE(Node(K::Device, devices_[1].get())->isSelected());
        EXPECT_TRUE(Node(K::Request, sequence_[2].get())->isSelected());

        Click(Node(K::Request, &a));
        QTest::mouseClick(Dlg().btnCopy, Qt::LeftButton);
        // The copy is added at the end, not next to its source, and the new request from before
        // keeps its default name.
        EXPECT_EQ(Names(sequence_), (std::vector<AnsiString>{"A", "B", "Modbus Request", "A (Copy)"}));
        QTest::mouseClick(Dlg().btnCopy, Qt::LeftButton);
        EXPECT_EQ(sequence_.back()->Name, "A (Copy)");
        QTest::mouseClick(Dlg().BtnUp, Qt::LeftButton);
        // Both copies have the same name, so their exchange cannot be seen in the list. That the
        // Down button is enabled shows that the selected one is no longer last.
        EXPECT_EQ(Names(sequence_), (std::vector<AnsiString>{"A", "B", "Modbus Request", "A (Copy)", "A (Copy)"}));
        EXPECT_TRUE(Dlg().btnDown->isEnabled());
        QTest::mouseClick(Dlg().btnDelete, Qt::LeftButton);   // No
        QTest::mouseClick(Dlg().btnDelete, Qt::LeftButton);   // Yes
        // Five requests before: No keeps five, Yes leaves four. The selection then falls back to
        // the root of the sequence.
        EXPECT_EQ(sequence_.size(), 4u);
        EXPECT_EQ(Dlg().Tree->currentItem(), Node(K::SequenceRoot));

        // The preset menus: the device's settings and the request's into B.
        Click(Node(K::Request, sequence_[1].get()));
        EXPECT_TRUE(Dlg().btnConnectPreset->isVisible());
        // One entry per device in list order: PLC and the device made by the New button above.
        ASSERT_EQ(Dlg().ConnectPresetMenu->actions().size(), 2);
        Dlg().ConnectPresetMenu->actions()[0]->trigger();
        EXPECT_TRUE(Dlg().RTUPanel->isVisible());
        EXPECT_FALSE(Dlg().TCPPanel->isVisible());
        EXPECT_EQ(Dlg().cbCOM->currentText(), "COM3");
        // Comes after the connection preset on purpose of the checks at the end: name and register
        // are taken from the preset, while the connection stays RTU on COM3.
        Dlg().PatchPresetMenu->actions()[0]->trigger();
        EXPECT_EQ(Node(K::Request, sequence_[1].get())->text(0), "Level");
        // A device shown alone: its panel without the request panel.
        Click(Node(K::Device, devices_[0].get()));
        EXPECT_FALSE(Dlg().RequestPanel->isVisible());
        EXPECT_FALSE(Dlg().btnConnectPreset->isVisible());
        Type(Dlg().edDeviceName, "Meter");
        EXPECT_EQ(Node(K::Device, devices_[0].get())->text(0), "Meter");
    }});
    ASSERT_EQ(answers.Requests().size(), 2u);
    // The question quotes the name of the selected request, which proves that the copy and not its
    // source was selected.
    EXPECT_EQ(answers.Requests()[0].Text, "DELETE \"A (Copy)\"?");
    EXPECT_EQ(answers.Requests()[0].Caption, "Confirm DELETE");
    EXPECT_EQ(sequence_[1]->Name, "Level");
    EXPECT_EQ(sequence_[1]->RegisterAddress, 40);
    EXPECT_EQ(sequence_[1]->Connection->Kind, TModbusConnectData::Rtu);
    EXPECT_EQ(sequence_[1]->Connection->ComNumber, 3);
    EXPECT_EQ(devices_[0]->Name, "Meter");
}

// A drag of the selected node onto the target. The offscreen platform
// ends every drag at once, so the tree gets the drag events a drag over it
// delivers, with the data it gives its own drags.
void Drag(QTreeWidget& tree, const QPoint& to)
{
    // The data is made from the current node, so a Click on the node to be dragged has to come
    // before. The caller owns it.
    QMimeData* data = tree.model()->mimeData({tree.currentIndex()});
    QWidget* viewport = tree.viewport();
    QDragEnterEvent enter(to, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(to, Qt::CopyAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    // A drop follows only where the move was accepted, as in a real drag. On a target that
    // refuses, the tree gets no drop at all and the lists stay as they are.
    if (move.isAccepted()) {
        QDropEvent drop(to, Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
    }
    // The events hold just a pointer to the data. sendEvent returns after the tree has handled the
    // event, so nothing uses the data any more.
    delete data;
}

TEST_F(ModbusEditorTest, DragsExchangeAndInsertAsTheTableSays)
{
    presets_.push_back(std::make_unique<TPreset>());
    presets_[0]->Name = "Level";
    TModbusRequest& a = AddRequest("A", 0);
    TModbusRequest& b = AddRequest("B", 2);
    TModbusRequest& c = AddRequest("C", 3);
    // A host of its own, to recognise whose connection a new request got.
    c.Connection->Host = "10.0.0.9";
    Edit({[&](TModalForm&) {
        Click(Node(K::Request, &a));
        Drag(*Dlg().Tree, Spot(Node(K::Request, &c)));
        // An exchange: A and C change places and B stays. Moving A to the place of C would have
        // given B, C, A.
        EXPECT_EQ(Names(sequence_), (std::vector<AnsiString>{"C", "B", "A"}));
        EXPECT_EQ(Dlg().Tree->currentItem(), Node(K::Request, &a));
        // A preset onto a request: a new request there, with that request's connection.
        Click(Node(K::Preset, presets_[0].get()));
        Drag(*Dlg().Tree, Spot(Node(K::Request, &c)));
        // An insertion: the new request takes the place of C at the front, and the others move
        // down by one.
        EXPECT_EQ(Names(sequence_), (std::vector<AnsiString>{"Level", "C", "B", "A"}));
        EXPECT_EQ(sequence_[0]->Connection->Host, "10.0.0.9");
        // A request onto the preset root: a new preset.
        Click(Node(K::Request, &b));
        Drag(*Dlg().Tree, Spot(Node(K::PresetRoot)));
        // The request is copied into the presets; the sequence still has its four entries, as
        // checked below.
        ASSERT_EQ(Names(presets_), (std::vector<AnsiString>{"Level", "B"}));
        EXPECT_TRUE(presets_[1]->IsPreset());
        // A request onto the device root is refused.
        Click(Node(K::Request, &b));
        Drag(*Dlg().Tree, Spot(Node(K::DeviceRoot)));
        EXPECT_EQ(sequence_.size(), 4u);
        EXPECT_TRUE(devices_.empty());
        // Two nodes are never dragged.
        Click(Node(K::Request, &a), Qt::ControlModifier);
        Drag(*Dlg().Tree, Spot(Node(K::Request, &c)));
        EXPECT_EQ(Names(sequence_), (std::vector<AnsiString>{"Level", "C", "B", "A"}));
    }});
}

TEST_F(ModbusEditorTest, SaveLoadAndImportGoThroughTheFileDialogs)
{
    devices_.push_back(std::make_unique<TModbusConnectData>());
    // A letter outside ASCII, to check that names come back from the file unchanged.
    devices_[0]->Name = "Zähler"_ansi;
    AddRequest("A", 0);
    AddRequest("B", 5);
    const QString file = data_.path() + "/lists.mbdef";
    const QString damaged = data_.path() + "/damaged.mbdef";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the editor opens it.
    std::ofstream(damaged.toStdString()) << "no list";
    std::vector<TFileDialog> asked;
    // Makes a handler that gives this name to a file dialog and OK to a message box. The name is
    // captured by copy, because the handler lives longer than the parameter; asked is shared and
    // collects the file dialogs of all handlers.
    const auto answer = [&](const QString& name) {
        return [&, name](const TModalRequest& request) {
            if (request.Kind != TModalKind::FileDialog)
                return TModalAnswer::Button(IDOK);
            asked.push_back(request.File);
            return TModalAnswer::File(QStringToAnsi(name));
        };
    };
    Edit({[&](TModalForm&) {
        {
            TModalHook hook(answer(file));
            QTest::mouseClick(Dlg().btnExport, Qt::LeftButton);
        }
        // Drops B from memory while the file still has both requests. The import then adds A and B
        // to the remaining A, which makes A, A, B.
        sequence_.pop_back();
        {
            TModalHook hook(answer(file));
            QTest::mouseClick(Dlg().btnImport, Qt::LeftButton);
        }
        EXPECT_EQ(Names(sequence_), (std::vector<AnsiString>{"A", "A", "B"}));
        EXPECT_EQ(Dlg().Tree->topLevelItem(2)->childCount(), 3);
        {
            TModalHook hook(answer(file));
            QTest::mouseClick(Dlg().btnOpen, Qt::LeftButton);
        }
        // Opening replaces the lists instead of adding to them, so the three requests become the
        // two of the file.
        EXPECT_EQ(Names(sequence_), (std::vector<AnsiString>{"A", "B"}));
        {
            TModalHook hook(answer(damaged));
            QTest::mouseClick(Dlg().btnOpen, Qt::LeftButton);
            // First the file dialog, then the message about the unreadable file. The lists are
            // checked after the editor has closed and must be those from before.
            ASSERT_EQ(hook.Requests().size(), 2u);
            EXPECT_EQ(hook.Requests()[1].Kind, TModalKind::MessageBox);
        }
    }});
    EXPECT_EQ(Names(sequence_), (std::vector<AnsiString>{"A", "B"}));
    ASSERT_EQ(devices_.size(), 1u);
    EXPECT_EQ(devices_[0]->Name, "Zähler"_ansi);
    // Export, import and the two openings. Message boxes are not collected.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].Kind, TFileDialogKind::Save);
    EXPECT_EQ(asked[0].Filter, "Modbus Definition|*.mbdef");
    EXPECT_EQ(asked[0].DefaultExt, "mbdef");
    const QString folder = data_.path() + "/Quorin/ModbusClient/";
    EXPECT_EQ(asked[0].InitialDir, QStringToAnsi(folder));
    // The directory started out empty and the test makes no folder itself, so this one was made on
    // the way to the dialog.
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(asked[1].Kind, TFileDialogKind::Open);
}

TEST_F(ModbusEditorTest, TheTestWindowRunsTheSequenceAgainstAServer)
{
    // Registers are counted from 1 in the editor and from 0 in the server's memory: the request
    // for register 5 reads element 4.
    peer_.WithMemory([](modbus_mapping_t& m) { m.tab_registers[4] = 1234; });
    AddRequest("Level", 2, 5);
    AddRequest("Valve", 4, 1).DefaultWriteValue = "1";
    LanguageIndex = 1;
    QStringList logs;
    // The test window opens inside this click, so the second action runs while the first has not
    // yet returned.
    Edit({[&](TModalForm&) { QTest::mouseClick(Dlg().btnTest, Qt::LeftButton); },
          [&](TModalForm& form) {
              auto& test = static_cast<TDlgModbusTest&>(form);
              EXPECT_EQ(test.Caption(), "Modbus Test");
              // The first run needs no button: the window opens with its timer running, and the
              // log fills by itself.
              EXPECT_TRUE(test.Timer->isActive());
              ASSERT_TRUE(Eventually([&] { return test.Memo->toPlainText().contains("Done."); }));
              logs << test.Memo->toPlainText();
              // The last line can appear before the button is enabled again, and a click on a
              // disabled button would do nothing.
              ASSERT_TRUE(Eventually([&] { return test.BtnTest->isEnabled(); }));
              // Another value, so the second log cannot be mistaken for the first.
              peer_.WithMemory([](modbus_mapping_t& m) { m.tab_registers[4] = 99; });
              QTest::mouseClick(test.BtnTest, Qt::LeftButton);
              ASSERT_TRUE(Eventually([&] { return test.Memo->toPlainText().contains("Done."); }));
              logs << test.Memo->toPlainText();
              QTest::mouseClick(test.btnOK, Qt::LeftButton);
          }});
    // A failed assertion in an action leaves just that action, so the logs may be short here and
    // must be counted before they are indexed.
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs[0].toStdString(), "\n2 request(s) in sequence...\n\n1. Level: \"1234\"\n2. Valve: \"1\"\n\nDone.");
    EXPECT_TRUE(logs[1].contains("1. Level: \"99\""));
    // The write went to coil 1, which is element 0 of the bits, with the default value "1".
    peer_.WithMemory([](modbus_mapping_t& m) { EXPECT_TRUE(m.tab_bits[0]); });
}

TEST_F(ModbusEditorTest, ClosingTheTestWindowEndsARunThatWaits)
{
    peer_.SetMode(TModbusPeer::TMode::Silent);
    // Far longer than Eventually waits, so the run cannot end by its own timeout during the test.
    AddRequest("Slow", 2).ResponseTimeout = 60000;
    Edit({[&](TModalForm&) { QTest::mouseClick(Dlg().btnTest, Qt::LeftButton); },
          [&](TModalForm& form) {
              auto& test = static_cast<TDlgModbusTest&>(form);
              // Once the server has noted the function, the request has been sent and the run is
              // waiting for the answer.
              ASSERT_TRUE(Eventually([&] { return !peer_.Functions().empty(); }));
              EXPECT_TRUE(test.Running());
              QTest::mouseClick(test.btnOK, Qt::LeftButton);
              // Looked at directly after the click: closing has to end the run itself and not
              // leave it to a later event.
              EXPECT_FALSE(test.Running());
          }});
    // A run's lines that were still queued reach no later showing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Dlg().TestDlg->Memo->toPlainText().contains("Slow"));
}

TEST_F(ModbusEditorTest, TheSettingsRowOpensTheEditorAndOkRenumbersTheChannels)
{
    // CreateObjectByName below finds a class by its name, so the classes have to be registered
    // first.
    RegisterClass(TBTHardware::StaticClass());
    for (const TDeviceRow* row : ModbusListRows())
        RegisterClass(row->Class);
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        std::unique_ptr<TBTHardware> hardware(
            TBTHardware::CreateHolding(static_cast<TIOInterface*>(CreateObjectByName("TModbusList"))));
        auto& device = static_cast<TModbusList&>(*hardware->Device());
        for (const char* name : {"R1", "W1", "R2", "W2"}) {
            device.Sequence.push_back(std::make_unique<TModbusRequest>());
            device.Sequence.back()->Name = name;
            // The first letter of the name selects the function: R reads registers, W writes one.
            device.Sequence.back()->FunctionIndex = name[0] == 'R' ? 2 : 5;
        }
        device.Devices.push_back(std::make_unique<TModbusConnectData>());
        device.Presets.push_back(std::make_unique<TPreset>());
        // The lists were filled by hand, and the pins of the ports are derived from them, so they
        // have to be built before the sheet opens.
        device.RebuildPorts();
        std::vector<AnsiString> captions;
        AnsiString sheetCaption;
        // Confirms the deletion of the first request in the editor.
        TModalHook yes({TModalAnswer::Button(IDYES)});
        TFormHook hook({[&](TModalForm& form) {
                            auto& sheet = static_cast<TDefault_Dlg&>(form);
                            sheetCaption = sheet.Caption();
                            for (const auto& row : sheet.Props->Rows)
                                captions.push_back(row->Caption);
                            if (!look.isEmpty()) {
                                QCoreApplication::processEvents();
                                sheet.grab().save(look + "/ModbusList-sheet-" + QString::number(language) + ".png");
                            }
                            auto* row = dynamic_cast<TDialogPropEditor*>(sheet.Props->Rows[0]->Editor);
                            ASSERT_NE(row, nullptr);
                            // Opens the editor inside the click; the OK of the sheet on the next
                            // line comes only after the editor has closed.
                            QTest::mouseClick(row->ChangeBtn, Qt::LeftButton);
                            QTest::mouseClick(sheet.OKBtn, Qt::LeftButton);
                        },
                        [&](TModalForm& form) {
                            EXPECT_EQ(&form, &Dlg());
                            EXPECT_EQ(form.Caption(), sheetCaption);
                            QTreeWidgetItem* r1 = Dlg().NodeOf(K::Request, device.Sequence[0].get());
                            Click(Dlg().NodeOf(K::Request, device.Sequence[1].get()));
                            Click(r1, Qt::ControlModifier);
                            if (!look.isEmpty()) {
                                // Lets pending layout and painting finish, so the picture shows
                                // the final state.
                                QCoreApplication::processEvents();
                                form.grab().save(look + "/ModbusEditor-multi-" + QString::number(language) + ".png");
                                Click(Dlg().NodeOf(K::Device, device.Devices[0].get()));
                                QCoreApplication::processEvents();
                                form.grab().save(look + "/ModbusEditor-device-" + QString::number(language) + ".png");
                                // Changed on the object while the device is selected; the click on
                                // the request then fills the panels again and shows the RTU
                                // settings.
                                device.Sequence[1]->Connection->Kind = TModbusConnectData::Rtu;
                                Click(Dlg().NodeOf(K::Request, device.Sequence[1].get()));
                                QCoreApplication::processEvents();
                                form.grab().save(look + "/ModbusEditor-rtu-" + QString::number(language) + ".png");
                                Click(r1);
                                QCoreApplication::processEvents();
                                form.grab().save(look + "/ModbusEditor-read-" + QString::number(language) + ".png");
                            }
                            // The first request goes: the channels after it move up.
                            Click(r1);
                            QTest::mouseClick(Dlg().btnDelete, Qt::LeftButton);
                            QTest::mouseClick(Dlg().btnOK, Qt::LeftButton);
                        }});
        EXPECT_EQ(hardware->EditProperties(), mrOk);
        if (language == 0) {
            EXPECT_EQ(captions, (std::vector<AnsiString>{"Konfiguration", "AutoWrite", "Optionen", "Zur Laufzeit einstellbar"}));
        }
        ASSERT_EQ(device.Sequence.size(), 3u);
        // Left are W1, R2 and W2: one read and two writes. R2 is now the first read and gets $R1,
        // and W1 keeps $W1.
        EXPECT_EQ(device.ReadPort().Pins.size(), 1u);
        EXPECT_EQ(device.getOutputShortName(3), "$R1");
        EXPECT_EQ(device.ReadPort().Pins[0]->Description, "R2");
        EXPECT_EQ(device.WritePort().Pins.size(), 2u);
        EXPECT_EQ(device.Sequence[0]->ChannelId, "$W1");
    }
}

TEST_F(ModbusEditorTest, TheTestWindowLooksRightInEachLanguage)
{
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    AddRequest("Level", 2, 5);
    for (Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        // Made anew for each language, without the editor, and its button texts are checked before
        // it is shown.
        TDlgModbusTest test;
        const char* captions[][2] = {{"&Nochmal", "&Schliessen"}, {"&TRY AGAIN", "&Close"}, {"&RÉESSAYER"_utf8, "&Fermer"}};
        EXPECT_EQ(test.BtnTest->text(), QString::fromUtf8(captions[language][0]));
        EXPECT_EQ(test.btnOK->text(), QString::fromUtf8(captions[language][1]));
        // The window gets a pointer to the fixture's list, which outlives it.
        test.SetSequence(&sequence_);
        TFormHook hook({[&](TModalForm&) {
            // The log of one request has five line breaks in each language: one before the
            // heading, two after it and two before the last line. Counting them needs no
            // translated text.
            ASSERT_TRUE(Eventually([&] { return test.Memo->toPlainText().count('\n') >= 5; }));
            ASSERT_TRUE(Eventually([&] { return test.BtnTest->isEnabled(); }));
            if (!look.isEmpty())
                test.grab().save(look + "/ModbusTest-" + QString::number(language) + ".png");
        }});
        test.ShowModal();
        EXPECT_TRUE(test.Memo->toPlainText().startsWith(QString::fromUtf8(
            language == 0 ? "\n1 Abfrage(n)" : language == 1 ? "\n1 request(s)" : "\n1 requête(s)"_utf8)));
    }
}

} // namespace
