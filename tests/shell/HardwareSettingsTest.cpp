/*
 * Checks how the settings of hardware components are stored in an INI list and read back, first by
 * calling the writer and reader on a board, then through the main window. A section is named by
 * board number and component name, so writing and reading must walk the boards in the same order
 * and start from the same counter. The later fixture places fake cards by class name and triggers
 * menu actions, while hooks answer the modal forms and message boxes that open meanwhile. The
 * program folder and TMPDIR are process-wide, so tests that set them put them back.
 */
#include <gtest/gtest.h>

#include "engine/Globals.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "shell/HardwareSettings.h"
#include "shell/MainForm.h"
#include "support/TestBoard.h"
#include "shell/PortHardware.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Main board: hardware, a macro holding hardware and a nested macro with
// hardware, a second macro without any, then more hardware on the main board.
TEST(HardwareSettings, NumbersTheBoardsDepthFirstAfterTheirOuterBoard)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TTestBoard test;
    TPlatine& main = test.Board();
    TBTPortHardware* first = PlaceHardware(main, 11);
    TMakro* outer = test.PlaceMacro(400, 0, 2);
    TBTPortHardware* inOuter = PlaceHardware(*outer->InnerBoard(), 21);
    auto* nested = CreateBauteil<TMakro>();
    outer->InnerBoard()->CreateInnerBoard(nested);
    outer->InnerBoard()->InsertObject(nested);
    TBTPortHardware* inNested = PlaceHardware(*nested->InnerBoard(), 31);
    test.PlaceMacro(800, 0, 2);
    // Placed after both macros, yet it is expected as 1.HW2: the components of one board share its
    // number wherever the macros stand between them.
    TBTPortHardware* last = PlaceHardware(main, 12);

    TIniFile store(folder.filePath("HARDWARE.INI").toStdString());
    Integer counter = 1;
    // The call moves the counter on through the nested boards: the main board is 1, the outer
    // macro 2, the nested one 3. It comes back as 4, so it has to be set to 1 again before each
    // read.
    WriteHardwareSettings(main, store, counter);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(store.ReadSections(), (std::vector<AnsiString>{"1.HW1", "1.HW2", "2.HW1", "3.HW1"}));
    EXPECT_EQ(store.ReadInteger("1.HW2", "Port", 0), 12);
    EXPECT_EQ(store.ReadInteger("2.HW1", "Port", 0), 21);
    EXPECT_EQ(store.ReadInteger("3.HW1", "Port", 0), 31);

    // Cleared so that the ports found after reading can only have come from the file.
    for (TBTPortHardware* hardware : {first, inOuter, inNested, last})
        hardware->Device().Port = 0;
    counter = 1;
    ReadHardwareSettings(main, store, counter);
    EXPECT_EQ(first->Device().Port, 11);
    EXPECT_EQ(last->Device().Port, 12);
    EXPECT_EQ(inOuter->Device().ReadFrom, "2.HW1");
    EXPECT_EQ(inNested->Device().Port, 31);

    // A component whose section is missing keeps its device's defaults.
    store.EraseSection("2.HW1");
    counter = 1;
    ReadHardwareSettings(main, store, counter);
    // The -1 is neither the 0 set by hand nor the 21 stored before, so a device that was already
    // loaded goes back to its default too.
    EXPECT_EQ(inOuter->Device().Port, -1);
}

} // namespace

namespace {

TEST(HardwareSettings, RunOnlyCloseWritesTheDeviceListAnew)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid() && QDir(folder.path()).mkpath("Settings"));
    SetProgramFolder(folder.path().toStdString());
    {
        // The old list has a lower-case name and a section for a board 7 that does not exist here.
        // Neither may be left in the list that is read at the end. The block closes the file
        // before the window is created.
        QFile stale(folder.filePath("Settings/hardware.ini"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("[7.ALT1]\r\nPort=3\r\n");
    }
    {
        // A project path on the command line puts the window into run-only mode. The mode is a
        // precondition of the test, hence the ASSERT on the next line.
        TForm1 form(QStringList{folder.filePath("Anlage")});
        ASSERT_TRUE(RunOnlyMode);
        PlaceHardware(*form.MainBoard, 5);
        EXPECT_TRUE(form.close());
    }
    TIniFile store(folder.filePath("Settings/HARDWARE.INI").toStdString());
    EXPECT_EQ(store.ReadSections(), std::vector<AnsiString>{"1.HW1"});
    EXPECT_EQ(store.ReadInteger("1.HW1", "Port", 0), 5);
    // The folder is deleted with this test, so later tests must not find it set as the program
    // folder.
    SetProgramFolder("");
    ResetGlobals();
}

} // namespace

// The program's own hardware list and maker links, reached through the main
// window's commands with real hardware components holding fake cards.
#include "ShellFixture.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/ShellHooks.h"
#include "fakes/FakeCard.h"
#include "fakes/FakeWebBrowser.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/DLG_Hardware.h"
#include "hardware/framework/DLG_Hersteller.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/SafeSave.h"
#include "project/ProjectFile.h"
#include "shell/MainMenu.h"
#include "support/SmallTmpfs.h"
#include "support/TestComponents.h"
#include "ui/controls/UCLListBox.h"

#include <QLineEdit>
#include <QPushButton>

#include <cerrno>
#include <functional>

namespace {

// A card of this test only, whose name runs over two lines.
const TDeviceRow AddressCardRows[] = {
    {.Class = DeviceRowClass<TFakeCard>("TAdresskarte"), .PortName = {"Adresskarte\rISA"}, .Praefix = "ADR"},
};

// Adds this test's card class to the device table, so that the tests work with real hardware
// components whose device is a TFakeCard.
class HardwareCommands : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        RegisterDeviceRows(AddressCardRows);
    }
    static QAction* Action(TForm1& form, const char* name) { return form.findChild<QAction*>(name); }
    // A card placed by its class name, as the library places devices.
    static TBTHardware& Place(TPlatine& board, Integer address)
    {
        // The class name is known only through the row that SetUp registers.
        auto* hardware = dynamic_cast<TBTHardware*>(CreateLibraryObject("TAdresskarte"));
        hardware->Device()->Address = address;
        board.InsertObject(hardware);
        return *hardware;
    }
};

TEST_F(HardwareCommands, TheHardwareCommandChangesTheDevicesThroughTheList)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray savedTemp = qgetenv("TMPDIR");
    // The command passes the list through a temporary file. A folder of the test's own shows
    // whether anything stays behind.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    TForm1& form = Create();
    TIOInterface& first = *Place(*form.MainBoard, 0x378).Device();
    TIOInterface& second = *Place(*form.MainBoard, 0x278).Device();
    // Cancel comes first: it must leave 0x278 in place, so the second round expects the same list
    // entries before OK changes the address.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        std::vector<QString> items;
        // The handlers nest: clicking the change button in the first form opens the second one,
        // which is answered before that click returns and the list is closed.
        TFormHook hook({[&](TModalForm& form) {
                            auto& list = dynamic_cast<THardware_Dlg&>(form);
                            for (int i = 0; i < list.NewGrid->List()->ItemCount(); ++i)
                                items.push_back(list.NewGrid->List()->ItemText(i));
                            list.NewGrid->List()->SetSelected(1, true);
                            QTest::mouseClick(list.ChangeBtn, Qt::LeftButton);
                            QTest::mouseClick(ok ? list.OK_Btn : list.CancelBtn, Qt::LeftButton);
                        },
                        [](TModalForm& form) {
                            auto& sheet = dynamic_cast<TDefault_Dlg&>(form);
                            // The sheet takes the address in hexadecimal, so "2e8" becomes 0x2E8.
                            dynamic_cast<TEditPropEditor&>(*sheet.Props->Rows.at(0)->Editor).Edit->setText("2e8");
                            QTest::mouseClick(sheet.OKBtn, Qt::LeftButton);
                        }});
        Action(form, "Hardware2")->trigger();
        // The file keeps a name up to its line break.
        EXPECT_EQ(items, (std::vector<QString>{"1.ADR1;Adresskarte;PORT;0378", "1.ADR2;Adresskarte;PORT;0278"}));
        EXPECT_EQ(first.Address, 0x378);
        EXPECT_EQ(second.Address, ok ? 0x2E8 : 0x278);
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{});
    }
    qputenv("TMPDIR", savedTemp);
}

// A temporary folder that is full or read-only: the list does not open, one
// box names the file (or the folder) and the system's reason, the device
// keeps its settings and nothing stays behind.
TEST_F(HardwareCommands, AFullOrReadOnlyTemporaryFolderIsToldAndTheListDoesNotOpen)
{
    // Each entry pairs a way to make the disk fail with the errno whose system text the box must
    // show.
    const struct {
        const char* Name;
        int Error;
        std::function<bool(TSmallTmpfs&)> Disk;
    } disks[] = {{"full", ENOSPC, [](TSmallTmpfs& disk) { return disk.Fill(); }},
                 {"read-only", EROFS, [](TSmallTmpfs& disk) { return disk.ReadOnly(); }}};
    const QByteArray savedTemp = qgetenv("TMPDIR");
    for (const auto& d : disks) {
        SCOPED_TRACE(d.Name);
        TSmallTmpfs temp;
        if (!temp.Mounted())
            GTEST_SKIP() << "no tmpfs (not root)";
        TForm1& form = Create();
        TIOInterface& card = *Place(*form.MainBoard, 0x378).Device();
        bool opened = false;
        // Stands in for the list, so that the test notices if it is opened in spite of the
        // failure.
        form.findChild<TMainMenu*>()->Commands.HardwareDialog = [&](const AnsiString&) {
            opened = true;
            return true;
        };
        // The disk is spoilt only after the window and card exist, so the command alone meets the
        // failure.
        ASSERT_TRUE(d.Disk(temp));
        std::vector<TModalRequest> boxes;
        TModalHook hook([&](const TModalRequest& request) {
            boxes.push_back(request);
            return TModalAnswer::Button(IDOK);
        });
        qputenv("TMPDIR", QFile::encodeName(temp.Path()));
        Action(form, "Hardware2")->trigger();
        // Restored before the checks, since a failing ASSERT leaves the test at once.
        qputenv("TMPDIR", savedTemp);
        EXPECT_FALSE(opened);
        ASSERT_EQ(boxes.size(), 1u);
        const QString text = AnsiToQString(boxes[0].Text);
        EXPECT_TRUE(text.contains(temp.Path())) << text.toStdString();
        EXPECT_EQ(AnsiToQString(boxes[0].Details), SystemReason(d.Error));
        EXPECT_EQ(card.Address, 0x378);
        EXPECT_EQ(QDir(temp.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    }
}

TEST_F(HardwareCommands, ThePopupItemShowsTheLinksOfTheSelectedDevice)
{
    TFakeBrowserScope browser;
    TForm1& form = Create();
    TMainMenu& menu = *form.findChild<TMainMenu*>();
    HardwareLinksIni()->WriteString("TAdresskarte", "Link1", "www.karten.example");
    QAction* item = Action(form, "HerstellerDatenblattVertrieb1");

    // Another component, or none: no links, and the context menu shows no such item.
    auto* gate = CreateBauteil<TBTTestGate>();
    form.MainBoard->InsertObject(gate);
    form.MainBoard->Objects.SelectAll(true);
    menu.BoardPopupRequest();
    // Only the state that the request gave the menu item matters, so the menu is closed again
    // straight away.
    menu.BauteilMenu->close();
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(item->isVisible());
    // The gate must be deselected first, so that the card is the only selected component.
    form.MainBoard->Objects.SelectAll(false);
    TBTHardware& hardware = Place(*form.MainBoard, 0x300);
    hardware.SetSelected(true);
    menu.BoardPopupRequest();
    menu.BauteilMenu->close();
    ASSERT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isVisible());

    AnsiString caption;
    TFormHook hook({[&](TModalForm& dlg) {
        caption = dlg.Caption();
        dynamic_cast<THerstellerDlg&>(dlg).LinkEdit2->setText("www.daten.example");
        // Closing the window is enough to store the edited link; no button is pressed.
        dlg.close();
    }});
    item->trigger();
    // The line break in the card's name becomes a space here, whereas the device list cuts the
    // name off at it.
    EXPECT_EQ(caption, "Adresskarte ISA");
    // The handler follows no link, so the first link is visited by showing the window itself.
    EXPECT_EQ(browser.Visited, std::vector<AnsiString>{"www.karten.example"});
    EXPECT_EQ(HardwareLinksIni()->ReadString("TAdresskarte", "Link2", ""), "www.daten.example");
    // The library's information mark goes the same way.
    ShellHooks.ShowMakerLinks(*hardware.Driver());
    EXPECT_EQ(hook.Shown(), (std::vector<AnsiString>{"Adresskarte ISA", "Adresskarte ISA"}));
}

}   // namespace
