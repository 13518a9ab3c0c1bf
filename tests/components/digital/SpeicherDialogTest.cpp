// The memory editor: OK hands the copy back and Cancel leaves the memory,
// the cell checks of the three views, the top address kept across a view
// switch, the 65,536 rows of a 64 KB binary view, fill with its question,
// size changes that keep the copy, and load and save through the buttons.
#include "DigitalRig.h"

#include "components/digital/BT_Speicher.h"
#include "components/digital/DLG_Speicher.h"

#include "platform/Dialogs.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Adds the rows of SpeicherRows() to the base set-up before each test.
class SpeicherDialogTest : public DigitalTest {
protected:
    void SetUp() override
    {
        DigitalTest::SetUp();
        RegisterRows(SpeicherRows());
    }
};

// The cast to a reference throws std::bad_cast if the form that opened is not the memory editor,
// so a test cannot go on with the wrong dialog.
THexEditor& Editor(TModalForm& form)
{
    return dynamic_cast<THexEditor&>(form);
}

// Opens the component's editor, lets `change` work on it and closes it with the button.
Integer Edit(TSpeicher& part, std::function<void(THexEditor&)> change, bool ok)
{
    // The hook must exist before EditProperties is called, because that call returns only after
    // the dialog has closed. The handler runs in between and ends the dialog itself by clicking
    // Button1 for OK or Button2 for Cancel.
    TFormHook hook({[&](TModalForm& form) {
        THexEditor& e = Editor(form);
        change(e);
        (ok ? e.Button1 : e.Button2)->click();
    }});
    return part.EditProperties();
}

// Runs the same changes twice on one RAM, first cancelled and then accepted, and afterwards edits
// a ROM while the simulation is marked as running.
TEST_F(SpeicherDialogTest, OkAppliesAndCancelLeavesTheMemory)
{
    TTestBoard t;
    auto* ram = static_cast<TBTRAM*>(t.Place("TBTRAM", 100, 100));
    ram->Memory[1] = 0x11;
    ram->Memory[300] = 0x22;   // above 256 bytes: not handed to the editor
    // The checks at the top hold in both runs only if the cancelled one left nothing behind: the
    // second run must again find 256 bytes and 0x11 at address 1.
    auto change = [](THexEditor& e) {
        EXPECT_EQ(e.cb_Groesse->currentIndex(), 0);
        EXPECT_EQ(e.MemorySize(), 256);
        EXPECT_EQ(e.HelpTopic, 18385);
        EXPECT_EQ(e.Caption(), "RAM");
        EXPECT_EQ(e.Memory[1], 0x11);
        EXPECT_EQ(e.Memory[300], 0);
        QAbstractItemModel* model = e.HexGrid->model();
        EXPECT_TRUE(model->setData(model->index(0, 1), "ab", Qt::EditRole));
        // Entry 2 is 1 KB. The sizes double from entry to entry: 0 is 256 bytes, 2 is 1024 and 8
        // is 65536.
        e.cb_Groesse->setCurrentIndex(2);
        e.CB_AutoLoad->setChecked(true);
        e.E_Datei->SetFilename("daten.hex");
        e.cb_RuntimeEdit->setChecked(true);
        e.RB_Dez->click();
    };
    // Cancel must drop every kind of change made above: the cell, the size with its inputs, the
    // options and the view.
    EXPECT_EQ(Edit(*ram, change, false), mrCancel);
    EXPECT_EQ(ram->InputCount, 17);
    EXPECT_EQ(ram->Memory[1], 0x11);
    EXPECT_EQ(ram->Memory[300], 0x22);
    EXPECT_FALSE(ram->AutoLoad);
    EXPECT_EQ(ram->DisplayMode, 0);

    // With OK the size grows from 256 to 1024 bytes, two more address bits, and the inputs go from
    // 17 to 19 with |R/W still last. The 0x22 at address 300 gives way to the 0 in the editor's
    // copy.
    EXPECT_EQ(Edit(*ram, change, true), mrOk);
    EXPECT_EQ(ram->InputCount, 19);
    EXPECT_EQ(ram->Inputs[18].Name, "|R/W");
    EXPECT_EQ(ram->Memory[1], 0xAB);
    EXPECT_EQ(ram->Memory[300], 0);   // the editor's copy of 1 KB
    EXPECT_TRUE(ram->AutoLoad);
    EXPECT_EQ(ram->FileName, "daten.hex");
    EXPECT_TRUE(ram->RuntimeAdjustable);
    EXPECT_EQ(ram->DisplayMode, 2);

    // The ROM opens in its view and size; while running the size stays.
    auto* rom = static_cast<TBTROM*>(t.Place("TBTROM", 400, 100));
    rom->DisplayMode = 1;
    // Stays set for the whole edit, since the editor is opened and closed inside Edit, and is
    // cleared right after it.
    SimulationRunning = true;
    Edit(*rom, [](THexEditor& e) {
        EXPECT_EQ(e.cb_Groesse->currentIndex(), 2);
        EXPECT_TRUE(e.RB_Bin->isChecked());
        EXPECT_FALSE(e.cb_Groesse->isEnabled());
        EXPECT_TRUE(e.cb_RuntimeEdit->isHidden());
        EXPECT_EQ(e.HelpTopic, 18390);
        // In the binary view a row is one byte and a column one bit, so row 1023, column 7 is the
        // top bit of the last byte, 0x80. The entry is accepted although the size is locked.
        e.HexGrid->model()->setData(e.HexGrid->model()->index(1023, 7), "1", Qt::EditRole);
    }, true);
    SimulationRunning = false;
    EXPECT_EQ(rom->InputCount, 10);
    EXPECT_EQ(rom->Memory[1023], 0x80);
}

struct TCellCase {
    // 0 is the hexadecimal view, 1 the binary and 2 the decimal one; the value also picks the
    // warning text.
    Integer Mode;
    const char* Entry;
    int Stored;          // the byte afterwards, -1 when refused
    const char* Shown;   // the cell's text afterwards
};

TEST_F(SpeicherDialogTest, CellChecksByView)
{
    // Every case starts from 0x5A, which shows as "5A", as "90" or, for bit 0 in the binary view,
    // as "0"; a refused entry must bring that text back. An empty entry counts as 0. Length
    // matters as well as value: "007" is taken, but "0255" is refused although 255 would fit.
    const TCellCase cases[] = {
        {0, "ab", 0xAB, "AB"}, {0, "7", 0x07, "07"}, {0, "", 0x00, "00"}, {0, "abc", -1, "5A"},
        {0, "G1", -1, "5A"},   {0, " 1", -1, "5A"},  {2, "007", 7, "7"},  {2, "255", 255, "255"},
        {2, "256", -1, "90"},  {2, "1a", -1, "90"},  {2, "", 0, "0"},    {2, "0255", -1, "90"},
        {1, "", 0x5A, "0"},    {1, "1", 0x5B, "1"},  {1, "2", -1, "0"},  {1, "00", -1, "0"},
        // Digits of other scripts are the digits they show, as in every
        // number field; signs and group signs are no digits. The hexadecimal
        // view's digits are "0" to "9" and "A" to "F": other scripts write no
        // hexadecimal digits.
        {2, "۲۵۵"_utf8, 255, "255"}, {2, "２５"_utf8, 25, "25"}, {0, "۱۲"_utf8, -1, "5A"},
        {0, "１ｆ"_utf8, -1, "5A"},   {1, "۱"_utf8, 0x5B, "1"},  {2, "－５"_utf8, -1, "90"},
        {2, "\u2013" "5"_utf8, -1, "90"}, {2, "۱٬۲"_utf8, -1, "90"},
    };
    const char* const warnings[] = {"Kein g\xFCltiger HEX-Wert", "Kein g\xFCltiger Bin\xE4rwert",
                                    "Kein g\xFCltiger Dezimalwert"};
    for (const TCellCase& c : cases) {
        SCOPED_TRACE(std::string(c.Entry) + " in view " + std::to_string(c.Mode));
        const QString entry = QString::fromUtf8(c.Entry);
        THexEditor e;
        e.Memory[0] = 0x5A;
        e.SetDisplayMode(c.Mode);
        // Holds one OK for the warning. An accepted entry leaves the answer unused, and the
        // request list must then be empty.
        TModalHook boxes({TModalAnswer::Button(IDOK)});
        QAbstractItemModel* model = e.HexGrid->model();
        const QModelIndex cell = model->index(0, 0);
        // setData reports a refusal by returning false; the byte and the shown text are checked
        // separately because either could change on its own.
        EXPECT_EQ(model->setData(cell, entry, Qt::EditRole), c.Stored >= 0);
        EXPECT_EQ(e.Memory[0], c.Stored >= 0 ? c.Stored : 0x5A);
        EXPECT_EQ(model->data(cell, Qt::DisplayRole).toString(), QString::fromLatin1(c.Shown));
        if (c.Stored < 0) {
            ASSERT_EQ(boxes.Requests().size(), 1u);
            EXPECT_EQ(boxes.Requests()[0].Text, warnings[c.Mode]);
            EXPECT_EQ(boxes.Requests()[0].Caption, "Fehleingabe");
            EXPECT_EQ(boxes.Requests()[0].Flags, MB_OK | MB_ICONWARNING);
        } else {
            EXPECT_TRUE(boxes.Requests().empty());
        }
    }
}

// A refused entry keeps its cell current; on closing it warns, the dialog
// closes all the same and the byte stays.
TEST_F(SpeicherDialogTest, RefusedEntryKeepsItsCell)
{
    THexEditor e;
    e.show();
    e.Memory[2] = 0x12;
    e.FillGrid();
    // Two answers for two warnings: one on leaving the cell, one on closing the dialog.
    TModalHook boxes({TModalAnswer::Button(IDOK), TModalAnswer::Button(IDOK)});
    QAbstractItemModel* model = e.HexGrid->model();
    const QModelIndex cell = model->index(0, 2);
    e.HexGrid->setCurrentIndex(cell);
    e.HexGrid->edit(cell);
    // indexWidget returns the line edit that edit() has opened on the cell, so the test can type
    // into it.
    auto* editor = qobject_cast<QLineEdit*>(e.HexGrid->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->setText("XYZ");
    // Moving to another cell makes the grid commit the entry, which is refused. Pending events are
    // then handled before the checks, so that the current cell has settled.
    e.HexGrid->setCurrentIndex(model->index(1, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(e.HexGrid->currentIndex(), cell);
    EXPECT_EQ(e.Memory[2], 0x12);

    // edit() is not called again: an editor must be open on the refused cell without it.
    auto* again = qobject_cast<QLineEdit*>(e.HexGrid->indexWidget(cell));
    ASSERT_NE(again, nullptr);
    again->setText("zz");
    e.done(mrOk);
    EXPECT_EQ(boxes.Requests().size(), 2u);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(e.Memory[2], 0x12);

    // An accepted entry is stored on closing.
    THexEditor f;
    // Here the cell is never left, so closing the dialog is the only thing that can commit "c3".
    f.show();
    const QModelIndex first = f.HexGrid->model()->index(0, 0);
    f.HexGrid->setCurrentIndex(first);
    f.HexGrid->edit(first);
    qobject_cast<QLineEdit*>(f.HexGrid->indexWidget(first))->setText("c3");
    f.done(mrOk);
    EXPECT_EQ(f.Memory[0], 0xC3);
}

// The hexadecimal and decimal views show 8 bytes a row, the binary view one, so a switch has to
// convert between address and row.
TEST_F(SpeicherDialogTest, ViewsKeepTheTopAddress)
{
    THexEditor e;
    // isVisible() is true only for a widget whose window is shown, so the checks of L_Bin need the
    // dialog on screen.
    e.show();
    e.SetTopAddress(40);
    // 40 / 8 is row 5, whose header is the address of its first byte, $0028.
    EXPECT_EQ(e.HexGrid->rowAt(0), 5);
    EXPECT_EQ(e.HexGrid->model()->headerData(5, Qt::Vertical, Qt::DisplayRole).toString(), "$0028");
    e.RB_Bin->click();
    EXPECT_EQ(e.TopAddress(), 40);
    EXPECT_TRUE(e.L_Bin->isVisible());
    EXPECT_EQ(e.HexGrid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "bit 0");
    // Address 43 can be at the top only in the binary view. With 8 bytes a row it lies in row 5,
    // which starts at 40, so the switch back rounds down.
    e.SetTopAddress(43);
    e.RB_Hex->click();
    EXPECT_EQ(e.TopAddress(), 40);
    EXPECT_FALSE(e.L_Bin->isVisible());
    e.RB_Dez->click();
    EXPECT_EQ(e.TopAddress(), 40);
    EXPECT_EQ(e.HexGrid->model()->headerData(5, Qt::Vertical, Qt::DisplayRole).toString(), "40");
}

// 64 KB in the binary view: one row a byte, the last one reachable.
TEST_F(SpeicherDialogTest, BinaryViewOfSixtyFourKilobytes)
{
    THexEditor e;
    e.show();
    // Written while the editor still has its smaller opening size; the copy has room for 64 KB
    // whatever size is selected. 0x81 sets bits 7 and 0.
    e.Memory[65535] = 0x81;
    e.cb_Groesse->setCurrentIndex(8);
    EXPECT_EQ(e.MemorySize(), 65536);
    e.RB_Bin->click();
    QAbstractItemModel* model = e.HexGrid->model();
    EXPECT_EQ(model->rowCount(), 65536);
    e.HexGrid->scrollToBottom();
    // The top row after scrolling depends on how many rows fit in the window, so only a lower
    // bound is checked; it allows for up to 35 visible rows.
    EXPECT_GT(e.TopAddress(), 65500);
    EXPECT_EQ(model->headerData(65535, Qt::Vertical, Qt::DisplayRole).toString(), "$FFFF");
    EXPECT_EQ(model->data(model->index(65535, 0), Qt::DisplayRole).toString(), "1");
    EXPECT_EQ(model->data(model->index(65535, 6), Qt::DisplayRole).toString(), "0");
    // A double click flips the bit.
    emit e.HexGrid->doubleClicked(model->index(65535, 6));
    // Column 6 is bit 6, worth 0x40, so 0x81 becomes 0xC1.
    EXPECT_EQ(e.Memory[65535], 0xC1);
}

TEST_F(SpeicherDialogTest, FillAsksFirst)
{
    THexEditor e;
    e.show();
    e.SetMemorySize(256);
    // A marker in the first byte after the selected size, which the fill must not reach.
    e.Memory[256] = 0x77;
    e.SE_Fill->SetValue(0xA5);
    // Scrolled away from the start so that the return to address 0 after the fill can be seen.
    e.SetTopAddress(128);
    {
        // Cancelling the question must leave the memory as it was. The inner block removes this
        // hook before the next one supplies the OK.
        TModalHook boxes({TModalAnswer::Cancel()});
        e.Button5->click();
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].Caption, "F\xFCllen");
        EXPECT_EQ(boxes.Requests()[0].Flags, MB_OKCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(e.Memory[0], 0);
    }
    TModalHook boxes({TModalAnswer::Button(IDOK)});
    e.Button5->click();
    EXPECT_EQ(e.Memory[0], 0xA5);
    EXPECT_EQ(e.Memory[255], 0xA5);
    EXPECT_EQ(e.Memory[256], 0x77);
    EXPECT_EQ(e.TopAddress(), 0);
}

// A smaller size only limits what is shown and handed back; the bytes above it stay in the copy
// and reappear when the size grows again.
TEST_F(SpeicherDialogTest, SizeChangeKeepsTheCopy)
{
    THexEditor e;
    e.Memory[1000] = 0x42;
    EXPECT_EQ(e.MemorySize(), 1024);
    e.cb_Groesse->setCurrentIndex(0);
    EXPECT_EQ(e.MemorySize(), 256);
    // 256 bytes at 8 a row make 32 rows.
    EXPECT_EQ(e.HexGrid->model()->rowCount(), 32);
    e.cb_Groesse->setCurrentIndex(2);
    EXPECT_EQ(e.Memory[1000], 0x42);
    // Address 1000 is 125 * 8, so it is the first cell of row 125.
    EXPECT_EQ(e.HexGrid->model()->data(e.HexGrid->model()->index(125, 0), Qt::DisplayRole).toString(), "42");
    // With no entry selected the size is 128 bytes, one halving below the 256 of entry 0.
    e.cb_Groesse->setCurrentIndex(-1);
    EXPECT_EQ(e.MemorySize(), 128);
}

TEST_F(SpeicherDialogTest, LoadAndSaveThroughTheButtons)
{
    QTemporaryDir dir;
    const AnsiString path = (dir.path() + "/speicher.hex").toStdString();
    // Set before the editor is built; the filter and the import message are expected in English
    // below.
    LanguageIndex = 1;
    THexEditor e;
    // The cast keeps the low 8 bits, so the pattern passes through all 256 byte values before it
    // repeats. The last byte is 1023 * 7 = 7161, which leaves 249.
    for (Integer i = 0; i < 1024; ++i)
        e.Memory[i] = static_cast<Byte>(i * 7);
    {
        TModalHook dialogs({TModalAnswer::File(path)});
        e.Button4->click();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].File.Kind, TFileDialogKind::Save);
        EXPECT_EQ(dialogs.Requests()[0].File.Filter, "All files|*.*");
    }
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file takes four bytes for each byte of memory.
    EXPECT_EQ(file.size(), 1024 * 4);
    file.close();

    // Cleared so that the values checked after loading can only have come from the file.
    std::memset(e.Memory.get(), 0, 1024);
    // Loading asks twice: for the file, then for an OK to the message with the byte count.
    TModalHook dialogs({TModalAnswer::File(path), TModalAnswer::Button(IDOK)});
    e.Button3->click();
    ASSERT_EQ(dialogs.Requests().size(), 2u);
    EXPECT_EQ(dialogs.Requests()[1].Text, "1024 bytes imported.");
    EXPECT_EQ(dialogs.Requests()[1].Caption, "Zentrika");
    EXPECT_EQ(e.Memory[1023], static_cast<Byte>(1023 * 7));

    // A save that fails says so.
    TModalHook failing({TModalAnswer::File((dir.path() + "/none/x.hex").toStdString()), TModalAnswer::Button(IDOK)});
    // The folder "none" does not exist in the temporary directory, so the file cannot be created
    // and an error box follows the file dialog.
    e.Button4->click();
    ASSERT_EQ(failing.Requests().size(), 2u);
    EXPECT_EQ(failing.Requests()[1].Flags, MB_OK | MB_ICONERROR);
}

TEST_F(SpeicherDialogTest, TextsInThreeLanguages)
{
    // The accented letter is written as its two UTF-8 bytes because the titles are read with
    // QString::fromUtf8.
    const char* const titles[] = {"Speicher RAM/ROM", "Memory RAM/ROM", "M\xC3\xA9moire RAM/ROM"_utf8};
    const char* const loads[] = {"&Laden...", "&Load...", "&Charger..."};
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        // A new editor for each language, built after LanguageIndex is set, since the texts are
        // checked straight after construction.
        THexEditor e;
        EXPECT_EQ(e.windowTitle(), QString::fromUtf8(titles[language]));
        EXPECT_EQ(e.Button3->text(), QString::fromUtf8(loads[language]));
    }
}

} // namespace
