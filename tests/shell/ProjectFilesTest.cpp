// Project, macro and library files: the layout of a new project's file,
// byte-identical open and save, refused and damaged files that leave the
// project as it was, saves that never destroy the previous file, macro
// names, the run-only prefix, recent files and the library save and load.
#include "shell/FakePanel.h"
#include "shell/ShellFixture.h"
#include "support/LibraryDoubles.h"
#include "support/StepGuard.h"
#include "support/StreamBytes.h"
#include "support/TestBoard.h"
#include "support/TestComponents.h"

#include "components/digital/BT_Gatter.h"
#include "components/system/BT_DLL.h"
#include "engine/AnsiLiteral.h"
#include "engine/Bibo.h"
#include "engine/Globals.h"
#include "engine/Makro.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/FlagScope.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "panel/framework/Design.h"
#include "panel/framework/FP_Decorations.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelGlobals.h"

#include <QTabBar>
#include "project/ProjectFile.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStackedWidget>

#include <functional>
#include <stdexcept>

#include <malloc.h>

namespace {

// A component whose record cannot be written.
class TBTUnwritable : public TGrundBT {
    ZK_CLASS(TBTUnwritable, TGrundBT)

public:
    void WriteData(TStream&, TWriter&) override { throw EStreamError("Stream-Schreibfehler"); }
};

class ProjectFilesTest : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        RegisterTestClasses();
        RegisterClass(TBTUnwritable::StaticClass());
    }

    QByteArray Bytes(const QString& name) const { return FileBytes(Path(name)); }
    static TIOBauteil* Add(TForm1& form, TIOBauteil* component, Integer x, Integer y)
    {
        component->X = x;
        component->Y = y;
        component->LayoutPins();
        form.MainBoard->InsertObject(component);
        return component;
    }
    // A gate, an inverter behind it and a wire between them.
    static void AddCircuit(TForm1& form)
    {
        TIOBauteil* gate = Add(form, CreateComponent("TBTAnd"), 100, 100);
        TIOBauteil* inverter = Add(form, CreateComponent("TBTInverter"), 400, 100);
        const TBauteilPin& out = gate->Outputs[0];
        const TBauteilPin& in = inverter->Inputs[0];
        form.MainBoard->AddWireAndNormalise({out.X, out.Y}, {in.X, out.Y});
        form.MainBoard->AddWireAndNormalise({in.X, out.Y}, {in.X, in.Y});
    }
    static TFrontplatte& Panel(TForm1& form) { return static_cast<TFrontplatte&>(*form.Frontplatte); }

    // A project in the folder that shows the picture "logo.bmp" (all of the
    // colour given) and calculates with the user's library "Regler.so" (the
    // fake library of the variant given), both beside it and named by their
    // paths there; other folders hold files of the same names. Written by a
    // window of its own.
    void WriteWithDataFiles(const QString& project, QRgb colour, const char* library, bool compiled = false)
    {
        const QString folder = QFileInfo(project).path();
        ASSERT_TRUE(QDir().mkpath(folder));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(folder + "/logo.bmp", "BMP"));
        QFile::remove(folder + "/Regler.so");
        ASSERT_TRUE(QFile::copy(ZK_FAKE_USER_LIBRARIES "/libUser" + QString::fromLatin1(library) + ".so",
                                folder + "/Regler.so"));
        TForm1 writer(QStringList{Path("zentrika40")});
        auto* logo = dynamic_cast<TLogo*>(writer.Frontplatte->RootDesign()->AddElement("TLogo"));
        ASSERT_NE(logo, nullptr);
        logo->FileName = QStringToAnsi(folder + "/logo.bmp");
        logo->SetBounds(10, 10, 8, 8);
        auto* dll = dynamic_cast<TBTDLL*>(Add(writer, CreateComponent("TBTDLL"), 100, 100));
        ASSERT_NE(dll, nullptr);
        dll->LoadLibraryFile(QStringToAnsi(folder + "/Regler.so"));
        ASSERT_NE(dll->LibraryHandle, nullptr);
        const TFlagScope prefix(SaveCompiled, compiled);
        writer.SaveProject(QStringToAnsi(project));
    }
    static TLogo* Logo(TForm1& form)
    {
        for (TFP_Element* element : Panel(form).Root->Elements)
            if (auto* logo = dynamic_cast<TLogo*>(element))
                return logo;
        return nullptr;
    }
};

TEST_F(ProjectFilesTest, NewProjectIsWrittenAsTheFormatTablesSay)
{
    TForm1& form = Create();
    form.SaveProject(Program() + "Leer.prj");

    TStreamBytes b;
    b.Raw({2, 0, 0, 46, 0});
    b.Int(0);                                                                    // no objects
    b.Int(0).Int(0).Int(0).Int(0).Int(120).Half().Str("").Bool(true).Bool(true).Bool(false).Int(-1).Int(0).Int(0);
    // Design block: no decorations, border 0, bevel width 1, no bevels, the
    // panel colour twice, both follow flags, web order, publish (the root
    // panel always publishes), title, head, foot.
    b.Int(0).Int(0).Int(1).Int(0).Int(0).Int(14215660).Int(14215660).Bool(true).Bool(true);
    b.Int(0).Bool(true).Bool(true).Int(0).Int(0);
    // Window block: bounds as raw 16-bit numbers, the title in 51 raw bytes.
    b.Raw({100, 0, 100, 0, 0x9F, 1, 0x35, 1});                                   // (100, 100), 415 x 309
    b.Raw({11, 'F', 'r', 'o', 'n', 't', 'p', 'l', 'a', 't', 't', 'e'});
    b.Bytes.resize(b.Bytes.size() + 39, 0);
    b.Int(1).Str("Frontplatte 1").Int(0);
    b.Bool(true).Bool(true).Bool(true).Bool(false).Bool(false).Bool(false).Bool(true);   // options, AutoSave last
    b.Str("").Bool(true).Bool(false).Bool(true).Bool(true).Str("").Bool(false);   // hints, print and copy on
    b.Raw({0xEC, 0xE9, 0xD8, 0x00});                                             // PanelDefaultColor, raw
    b.Bool(false).Int(0).Int(0).Int(0).Int(0).Int(100);
    b.Raw({0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F});                         // print scale 1.0
    b.Str("").Bool(false).Bool(true).Bool(false).Int(-1).Int(0).Int(0).Int(0);
    // Web (the add-on installed beside the program) and window state.
    b.Str(Program() + "WebServer/zentrika-webserver").Int(0).Int(5).Int(0).Bool(false);
    const QByteArray file = Bytes("Leer.prj");
    EXPECT_EQ(TBytes(file.begin(), file.end()), b.Bytes);

    // A new project after one whose window showed every tool: the panel
    // window's options are its defaults again (help and title buttons off).
    TFrontplatte& panel = Panel(form);
    panel.ShowDlgBtn = panel.ShowOpenBtn = panel.ShowSaveBtn = false;
    panel.ShowHelpBtn = panel.ToolTitel = panel.Skalierbar = true;
    panel.AutoSaveOption = false;
    form.ResetProject();
    form.SaveProject(Program() + "Neu.prj");
    const QByteArray again = Bytes("Neu.prj");
    EXPECT_EQ(TBytes(again.begin(), again.end()), b.Bytes);
}

TEST_F(ProjectFilesTest, OpeningAndSavingAgainGivesTheSameBytes)
{
    {
        TForm1& form = Create();
        AddCircuit(form);
        form.MainBoard->PrintLayout.PrintHeadline = "Kopf";
        form.MainBoard->PrintLayout.PrintTextLines = {"eins", "zwei"};
        TFrontplatte& panel = Panel(form);
        panel.Title = "Pumpensteuerung mit einem Titel, der länger ist als fünfzig Zeichen"_ansi;
        panel.TabControl1->setTabText(0, "Bedienung");
        panel.TabControl1->addTab("Service");
        panel.TabControl1->setCurrentIndex(1);
        panel.move(30, 40);
        panel.AutoSaveOption = false;
        panel.PrintLayout.PrintComment = {"Zeile"};
        WebServerPath = "/opt/web";
        panel.SetWebMode(2);
        panel.FullScreen = true;
        panel.Root->BorderWidth = 3;
        panel.Root->HtmlHead = {"<b>"};
        form.SaveProject(Program() + "Anlage.PRJ");
        EXPECT_EQ(form.windowTitle(), AnsiToQString("Zentrika 4.0 - [" + Program() + "Anlage.PRJ]"));
    }
    TForm1& form = Create();
    TModalHook hook(std::vector<TModalAnswer>{});
    ASSERT_TRUE(form.OpenProject(Program() + "Anlage.PRJ"));
    EXPECT_EQ(CountOf(*form.MainBoard, "TBTAnd"), 1);
    EXPECT_EQ(Panel(form).Title, "Pumpensteuerung mit einem Titel, der länger ist al"_ansi);   // 50 characters
    EXPECT_EQ(Panel(form).WindowBounds().topLeft(), QPoint(30, 40));
    EXPECT_EQ(Panel(form).PageNames(), QStringList({"Bedienung", "Service"}));
    EXPECT_EQ(Panel(form).AktiveFrontplatte(), 1);
    form.SaveProject(Program() + "Kopie.prj");
    EXPECT_FALSE(Bytes("Kopie.prj").isEmpty());
    EXPECT_EQ(Bytes("Kopie.prj"), Bytes("Anlage.PRJ"));
    EXPECT_TRUE(hook.Requests().empty());
}

// The file keeps no zoom: an opened project shows all its objects, as the
// zoom button does on the board laid out in the window.
TEST_F(ProjectFilesTest, AReopenedProjectShowsItsObjectsAtTheZoomItWasSavedWith)
{
    double zoom = 0;
    {
        TForm1& form = Create();
        form.show();
        QCoreApplication::processEvents();
        AddCircuit(form);
        form.MainBoard->ZoomToObjects(false);
        zoom = form.MainBoard->Zoom;
        form.SaveProject(Program() + "Anlage.prj");
    }
    TForm1& form = Create();
    form.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(form.OpenProject(Program() + "Anlage.prj"));
    EXPECT_DOUBLE_EQ(form.MainBoard->Zoom, zoom);
}

TEST_F(ProjectFilesTest, OldFormatsReadWithTheDefaultsOfTheMissingFields)
{
    // Version 2: the window block ends after the title; version 40: without
    // the web fields and the window state.
    auto write = [&](Byte version) {
        TStreamBytes b;
        b.Raw({2, 0, 0, version, 0}).Int(0);
        if (version >= 40)
            b.Int(0).Int(0).Int(0).Int(0).Int(120).Half().Str("").Bool(true).Bool(true).Bool(false).Int(-1).Int(0).Int(0);
        b.Int(0);
        if (version >= 40)
            b.Int(0).Int(1).Int(0).Int(0).Int(255).Int(255).Bool(true).Bool(true);
        b.Raw({10, 0, 20, 0, 30, 0, 40, 0, 3, 'A', 'l', 't'});
        b.Bytes.resize(b.Bytes.size() + 47, 0);
        if (version >= 40) {
            b.Int(1).Str("Seite").Int(0);
            for (int i = 0; i < 7; ++i)
                b.Bool(true);
            b.Str("hilfe.chm").Bool(true).Bool(true).Bool(true).Bool(true).Str("").Bool(true).Raw({1, 2, 3, 0});
            b.Bool(true).Int(0).Int(0).Int(0).Int(0).Int(100);
            b.Raw({0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F});
            b.Str("").Bool(false).Bool(true).Bool(false).Int(-1).Int(0).Int(0).Int(0);
        }
        QFile file(Path("Alt.prj"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(b.Bytes.data()), static_cast<qint64>(b.Bytes.size()));
    };
    const struct {
        Byte Version;
        bool Dialog;       // ShowDlgBtn
        bool Scalable;     // Skalierbar
        Integer Refresh;
        TColor Background;
    } cases[] = {
        {2, false, true, 5, NewPanelColor},
        // The stored 255 gives way to the panel's colour (1, 2, 3), which
        // the root's background follows, as its first paint would have it.
        {40, true, true, 5, 0x030201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Version);
        write(c.Version);
        TForm1& form = Create();
        // The program starts with the add-on installed beside it, and
        // projects without a stored one take it, whatever the program held.
        const AnsiString addOn = Program() + "WebServer/zentrika-webserver";
        EXPECT_EQ(WebServerPath, addOn);
        WebServerPath.clear();
        ASSERT_TRUE(form.OpenProject(Program() + "Alt.prj"));
        EXPECT_EQ(WebServerPath, addOn);
        EXPECT_EQ(LoadedFileVersion, c.Version);
        TFrontplatte& panel = Panel(form);
        EXPECT_EQ(panel.Title, "Alt");
        EXPECT_EQ(panel.WindowBounds().height(), 40);
        EXPECT_EQ(panel.ShowDlgBtn, c.Dialog);
        EXPECT_EQ(panel.Skalierbar, c.Scalable);
        EXPECT_EQ(WebRefreshSeconds, c.Refresh);
        EXPECT_EQ(panel.Root->HintergrundFarbe, c.Background);
        EXPECT_EQ(panel.WindowStateValue(), 0);
        // Saved again, the file has today's format.
        form.SaveProject(Program() + "Alt.prj");
        EXPECT_EQ(Bytes("Alt.prj").at(3), 46);
    }
}

TEST_F(ProjectFilesTest, OnlyThisProgramsHeadersUpToItsVersionAreAccepted)
{
    const struct {
        Byte Header[5];
        bool Accepted;
    } cases[] = {
        {{2, 0, 0, 46, 0}, true},  {{2, 0, 0, 3, 0}, true},  {{2, 0, 0, 47, 0}, false},
        {{2, 0, 0, 46, 1}, false}, {{1, 0, 0, 46, 0}, false}, {{2, 1, 0, 46, 0}, false},
        {{2, 0, 9, 46, 0}, false}, {{'P', 'K', 3, 4, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeaderAccepted(c.Header), c.Accepted) << int(c.Header[0]) << " " << int(c.Header[3]);
}

TEST_F(ProjectFilesTest, RefusedOrDamagedFilesAreReportedAndLeaveTheProjectAsItWas)
{
    {
        TForm1 writer(QStringList{Path("zentrika40")});
        AddCircuit(writer);
        writer.SaveProject(Program() + "Gut.prj");
    }
    const QByteArray good = Bytes("Gut.prj");
    QByteArray foreign = good;
    foreign[0] = 1;
    QByteArray newer = good;
    newer[3] = 47;
    QByteArray badTag = good.left(5) + QByteArray("\x06\x01x", 3);
    QByteArray unknownClass = good.left(5) + QByteArray("\x02\x01\x06\x09TBTGibtEs", 13);
    const char* const FormatText = "Falsches Dateiformat!";
    // Every error of the open command under the command's title.
    const struct {
        const char* Name;
        QByteArray Content;
        const char* Text;
        const char* Caption;
    } cases[] = {
        {"empty", QByteArray(), "Stream-Lesefehler", "Schaltung \xF6" "ffnen"},
        {"short header", good.left(3), "Stream-Lesefehler", "Schaltung \xF6" "ffnen"},
        {"foreign header", foreign, FormatText, "Schaltung \xF6" "ffnen"},
        {"newer version", newer, FormatText, "Schaltung \xF6" "ffnen"},
        {"bad tag", badTag, "Ung\xFCltiger Eigenschaftswert", "Schaltung \xF6" "ffnen"},
        {"unknown class", unknownClass, "Klasse TBTGibtEs nicht gefunden", "Schaltung \xF6" "ffnen"},
        {"panel block cut short", good.left(good.size() - 12), "Stream-Lesefehler", "Schaltung \xF6" "ffnen"},
    };

    TForm1& form = Create();
    AddCircuit(form);
    form.SetProjectName(Program() + "Aktuell.prj");
    TPlatine* board = form.MainBoard;
    const std::size_t objects = board->Objects.size();
    const AnsiString recent = form.History.Entry(0);
    const IFrontplatte* panel = form.Frontplatte.get();
    const QString directory = QDir::currentPath();
    LoadedFileVersion = 44;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile("Fremd.prj", c.Content);
        TModalHook hook({TModalAnswer::Button(IDNO), TModalAnswer::File(Program() + "Fremd.prj"),
                         TModalAnswer::Button(IDOK)});
        form.ffnen2Click();
        ASSERT_EQ(hook.Requests().size(), 3u);
        const TModalRequest& box = hook.Requests()[2];
        EXPECT_EQ(box.Text, c.Text);
        EXPECT_EQ(box.Caption, c.Caption);
        EXPECT_EQ(box.Flags, MB_OK | MB_ICONERROR);
        EXPECT_EQ(box.Details, Program() + "Fremd.prj");

        EXPECT_EQ(form.MainBoard, board);
        EXPECT_EQ(form.CurrentBoard, board);
        EXPECT_EQ(board->Objects.size(), objects);
        EXPECT_EQ(form.Frontplatte.get(), panel);
        EXPECT_EQ(form.CurrentDesign, panel->RootDesign());
        EXPECT_EQ(form.ProjectFileName, Program() + "Aktuell.prj");
        EXPECT_EQ(form.History.Entry(0), recent);
        EXPECT_EQ(Control<QStackedWidget>(form, "Panel4")->count(), 1);
        EXPECT_EQ(QDir::currentPath(), directory);
        EXPECT_EQ(LoadedFileVersion, 44);
    }
    // The same file in order opens.
    WriteFile("Fremd.prj", good);
    TModalHook hook({TModalAnswer::Button(IDNO)});
    EXPECT_TRUE(form.OpenProject(Program() + "Fremd.prj"));
    EXPECT_NE(form.MainBoard, board);
}

// The message stays the stream's own; the damaged file is named under it, for
// a project, a library and a macro alike. A file that cannot be opened is
// named in the message itself.
TEST_F(ProjectFilesTest, DamagedFilesAreNamedUnderTheMessageInEveryLanguage)
{
    WriteFile("Kaputt.prj", QByteArray("\x02\x00\x00\x2E\x00\x02", 6));
    WriteFile("Kaputt.bib", QByteArray("\x02\x00\x00\x2E\x00\x02", 6));
    WriteFile("Kaputt.mak", QByteArray("\x02\x00\x00\x2E\x00\x02", 6));
    const AnsiString missing = Program() + "Fehlt.prj";
    const char* const readError[] = {"Stream-Lesefehler", "Stream read error", "Erreur de lecture du flux"};
    for (Integer language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=" + QByteArray::number(language) + "\r\n");
        TForm1& form = Create();
        const struct {
            const char* File;
            std::function<void()> Open;
        } commands[] = {
            {"Kaputt.prj", [&] { form.ffnen2Click(); }},
            {"Kaputt.bib", [&] { Control<QAction>(form, "LoadBibo1")->trigger(); }},
            {"Kaputt.mak", [&] { form.Makroimportieren1Click(); }},
        };
        for (const auto& c : commands) {
            SCOPED_TRACE(c.File);
            TModalHook hook({TModalAnswer::File(Program() + c.File), TModalAnswer::Button(IDOK)});
            c.Open();
            ASSERT_EQ(hook.Requests().size(), 2u);
            EXPECT_EQ(hook.Requests()[1].Text, readError[language]);
            EXPECT_EQ(hook.Requests()[1].Details, Program() + c.File);
        }
        TModalHook hook({TModalAnswer::Button(IDOK)});
        form.OpenReporting(missing);
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_NE(hook.Requests()[0].Text.find("Fehlt.prj"), AnsiString::npos);
        EXPECT_EQ(hook.Requests()[0].Details, "");
    }
}

TEST_F(ProjectFilesTest, AFailedSaveLeavesThePreviousFileAndTheProject)
{
    WriteFile("Anlage.prj", "previous content");
    TForm1& form = Create();
    AddCircuit(form);
    Add(form, CreateBauteil<TBTUnwritable>(), 100, 600);
    form.SetProjectName(Program() + "Anlage.prj");
    const std::size_t objects = form.MainBoard->Objects.size();

    EXPECT_THROW(form.SaveProject(Program() + "Anlage.prj"), EStreamError);
    EXPECT_THROW(form.SaveProject(Program() + "Anders.prj"), EStreamError);
    EXPECT_EQ(ReadFile("Anlage.prj"), "previous content");
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files), QStringList{"Anlage.prj"});   // nothing left behind
    EXPECT_EQ(form.ProjectFileName, Program() + "Anlage.prj");
    EXPECT_EQ(form.History.Entry(0), "");

    // The save command reports it; the save prompt then keeps the project.
    {
        TModalHook hook({TModalAnswer::Button(IDOK)});
        EXPECT_FALSE(form.Speichern1Click());
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].Flags, MB_OK | MB_ICONERROR);
    }
    {
        TModalHook hook({TModalAnswer::Button(IDYES), TModalAnswer::Button(IDOK)});
        form.DateiNeuBtnClick();
        EXPECT_EQ(form.MainBoard->Objects.size(), objects);
    }
    // Yes for an unnamed project, then Cancel in the save dialog: kept too.
    form.SetProjectName("");
    {
        TModalHook hook({TModalAnswer::Button(IDYES), TModalAnswer::Cancel()});
        EXPECT_FALSE(form.AskSaveChanges());
        EXPECT_FALSE(form.OpenProject(Program() + "Anlage.prj"));
        EXPECT_EQ(form.MainBoard->Objects.size(), objects);
    }
}

// Saving replaces the file and keeps its permissions; a link at the name is
// refused (whoever may write the folder decides what the name leads to): the
// link stays and the file it leads to keeps its bytes.
TEST_F(ProjectFilesTest, SavingKeepsThePermissionsAndRefusesALinkAtTheName)
{
    WriteFile("Ziel.prj", "old");
    ASSERT_TRUE(QFile::setPermissions(Path("Ziel.prj"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(Path("Ziel.prj"), Path("Link.prj")));
    TForm1& form = Create();
    AddCircuit(form);
    EXPECT_THROW(form.SaveProject(Program() + "Link.prj"), std::exception);
    EXPECT_TRUE(QFileInfo(Path("Link.prj")).isSymLink());
    EXPECT_EQ(Bytes("Ziel.prj"), QByteArray("old"));
    form.SaveProject(Program() + "Ziel.prj");
    EXPECT_EQ(Bytes("Ziel.prj").left(5), QByteArray("\x02\x00\x00\x2E\x00", 5));
    EXPECT_EQ(QFile::permissions(Path("Ziel.prj")) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                     QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

TEST_F(ProjectFilesTest, MacroNamesWriteTheShownMacroBoardAndItsPanel)
{
    TForm1& form = Create();
    auto* macro = CreateBauteil<TMakro>();
    TPlatine* inner = form.MainBoard->CreateInnerBoard(macro);
    form.Links.Attach(*inner);
    TFakeDesign macroPanel;
    macroPanel.BorderWidth = 7;
    macro->SubDesign = &macroPanel;
    form.MainBoard->InsertObject(macro);
    auto* pin = CreateBauteil<TBTPin>();
    pin->Label = "E";
    inner->InsertObject(pin);
    inner->InsertObject(CreateComponent("TBTAnd"));
    form.CurrentBoard = inner;
    form.CurrentDesign = &macroPanel;

    // The first class name of the board block and the design block's border.
    auto contents = [&](const QString& name) {
        TFileStream file(Path(name).toStdString(), TFileMode::fmOpenRead);
        TReader reader(file);
        Byte header[5];
        reader.Read(header, 5);
        const Integer count = reader.ReadInteger();
        return std::to_string(count) + " " + reader.ReadString();
    };
    for (const char* name : {"Teil.mak", "Teil.MAK", "Teil.Mak"}) {
        SCOPED_TRACE(name);
        // An existing file of the name in another letter case would be the one written.
        for (const QString& old : QDir(folder_.path()).entryList({"Teil.*"}, QDir::Files))
            QFile::remove(Path(old));
        form.MacroFolder = "/anderswo/";
        form.SaveProject(Program() + name);
        EXPECT_EQ(contents(name), "2 TBTPin");
        EXPECT_EQ(form.MacroFolder, Program());
    }
    form.SaveProject(Program() + "Ganz.prj");
    EXPECT_EQ(contents("Ganz.prj"), "1 TMakro");
    EXPECT_EQ(form.History.Entry(0), Program() + "Ganz.prj");   // only project files are listed
    EXPECT_EQ(form.History.Entry(1), "");
    form.CurrentBoard = form.MainBoard;
    form.CurrentDesign = form.Frontplatte->RootDesign();
    macro->SubDesign = nullptr;
}

TEST_F(ProjectFilesTest, OnlyTheRunOnlyPackageCarriesThePrefix)
{
    TForm1& form = Create();
    AddCircuit(form);
    SaveCompiled = true;
    form.SaveProject(Program() + "comp.mod");
    SaveCompiled = false;
    form.SaveProject(Program() + "Anlage.prj");

    const QByteArray package = Bytes("comp.mod");
    const QByteArray plain = Bytes("Anlage.prj");
    TMemoryStream stream(TBytes(package.begin(), package.end()));
    {
        TReader reader(stream);
        for (int i = 0; i < RunOnlyPrefixCount; ++i) {
            const Integer value = reader.ReadInteger();
            EXPECT_TRUE(value >= 0 && value < 30000) << value;
        }
        Byte header[5];
        reader.Read(header, 5);
        EXPECT_TRUE(HeaderAccepted(header));
    }
    EXPECT_EQ(package.mid(static_cast<qsizetype>(stream.Position())), plain.mid(5));

    TModalHook hook(std::vector<TModalAnswer>{TModalAnswer::Button(IDNO), TModalAnswer::Button(IDNO)});
    EXPECT_THROW(form.OpenProject(Program() + "comp.mod"), EFileFormatError);
    SaveCompiled = true;
    EXPECT_TRUE(form.OpenProject(Program() + "comp.mod"));
    SaveCompiled = false;
    EXPECT_EQ(CountOf(*form.MainBoard, "TBTInverter"), 1);
}

TEST_F(ProjectFilesTest, RecentFilesAndTheNewCommand)
{
    TForm1& form = Create();
    AddCircuit(form);
    form.SaveProject(Program() + "Erste.prj");
    form.SaveProject(Program() + "Zweite.prj");
    TModalHook hook(std::vector<TModalAnswer>{TModalAnswer::Button(IDNO), TModalAnswer::Button(IDNO)});
    Control<QAction>(form, "History2")->trigger();
    EXPECT_EQ(form.ProjectFileName, Program() + "Erste.prj");
    Control<QAction>(form, "History4")->trigger();   // an empty entry
    EXPECT_EQ(form.ProjectFileName, Program() + "Erste.prj");

    Panel(form).Title = "Vorher";
    form.DateiNeuBtnClick();
    EXPECT_TRUE(form.MainBoard->Objects.empty());
    EXPECT_EQ(form.ProjectFileName, "");
    EXPECT_EQ(Panel(form).Title, "Frontplatte");
    EXPECT_EQ(form.CurrentDesign, form.Frontplatte->RootDesign());
    EXPECT_EQ(hook.Requests().size(), 2u);
}

// A new project's root panel is a new project's whatever was open before,
// its web part (order, title, head and foot lines) included.
TEST_F(ProjectFilesTest, TheNewCommandWritesTheBytesOfAFreshWindowsNewProject)
{
    Create().SaveProject(Program() + "Leer.prj");
    {
        TForm1& form = Create();
        auto& root = static_cast<TDesign&>(*form.Frontplatte->RootDesign());
        root.WebSortOrder = 7;
        root.WebTitle = false;
        root.HtmlHead = {"<meta name=\"x\">"};
        root.HtmlFoot = {"Fuss", "zwei"};
        form.SaveProject(Program() + "Web.prj");
    }
    ASSERT_NE(Bytes("Web.prj"), Bytes("Leer.prj"));
    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(Program() + "Web.prj"));
    form.DateiNeuBtnClick();
    form.SaveProject(Program() + "Neu.prj");
    EXPECT_EQ(Bytes("Neu.prj"), Bytes("Leer.prj"));
}

// The save-as dialog opens with "*.prj" in its name box: Save pressed at
// once in the real dialog writes no file (no project, no run-time state)
// and the dialog stays open; the name typed then is the project's.
TEST_F(ProjectFilesTest, SaveAtOnceInTheSaveAsDialogWritesNoFileNamedByItsPattern)
{
    TForm1& form = Create();
    AddCircuit(form);
    ProjectFolder = Program();
    QString proposed;
    bool stayedOpen = false;
    int acted = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files || !files->isVisible())
            return;
        if (acted++ > 0) {
            files->reject();   // it should have closed with the typed name
            return;
        }
        auto* edit = files->findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = files->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(edit && buttons && buttons->button(QDialogButtonBox::Save));
        proposed = edit->text();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
        stayedOpen = files->isVisible();
        if (!stayedOpen)
            return;
        edit->selectAll();
        QTest::keyClicks(edit, "Neu");
        QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    });
    user.start(10);
    EXPECT_TRUE(form.Speichernals1Click());
    user.stop();
    EXPECT_EQ(proposed, "*.prj");
    EXPECT_TRUE(stayedOpen);
    for (const QString& name : QDir(Path("")).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains('*')) << name.toStdString();
    EXPECT_TRUE(QFile::exists(Path("Neu.prj")));
    EXPECT_EQ(form.ProjectFileName, Program() + "Neu.prj");
}

// A save that fails where the user typed a folder that does not exist
// shows the save dialog again with what was typed, and the error first.
TEST_F(ProjectFilesTest, AFailedSaveAsShowsTheDialogAgainWithTheTypedName)
{
    TForm1& form = Create();
    AddCircuit(form);
    const AnsiString typed = Program() + "Nicht da/Anlage.prj";
    TModalHook hook({TModalAnswer::File(typed), TModalAnswer::Button(IDOK), TModalAnswer::Cancel()});
    EXPECT_FALSE(form.Speichernals1Click());
    ASSERT_EQ(hook.Requests().size(), 3u);
    EXPECT_EQ(hook.Requests()[0].Kind, TModalKind::FileDialog);
    EXPECT_EQ(hook.Requests()[1].Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(hook.Requests()[2].Kind, TModalKind::FileDialog);
    EXPECT_EQ(hook.Requests()[2].File.FileName, typed);
    EXPECT_EQ(form.ProjectFileName, "");
}

TEST_F(ProjectFilesTest, TheFileMenuAsksToSaveOnceBeforeAProjectIsReplaced)
{
    TForm1& form = Create();
    AddCircuit(form);
    form.SaveProject(Program() + "Anlage.prj");
    // A changed project: Open and Examples ask first, before a file is
    // looked for, and only once; Cancel there looks for none.
    for (const char* command : {"ffnen2", "Beispiele1"}) {
        SCOPED_TRACE(command);
        Find<TIOBauteil>(*form.MainBoard)->X += 20;
        {
            TModalHook hook({TModalAnswer::Cancel()});
            form.findChild<QAction*>(command)->trigger();
            ASSERT_EQ(hook.Requests().size(), 1u);
            EXPECT_EQ(hook.Requests()[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        }
        TModalHook hook({TModalAnswer::Button(IDNO), TModalAnswer::File(Program() + "Anlage.prj")});
        form.findChild<QAction*>(command)->trigger();
        ASSERT_EQ(hook.Requests().size(), 2u);
        EXPECT_EQ(hook.Requests()[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(hook.Requests()[1].Kind, TModalKind::FileDialog);
        EXPECT_EQ(hook.Requests()[1].File.FileName, "*.prj");
        EXPECT_EQ(Find<TIOBauteil>(*form.MainBoard)->X, 100);
    }
    // An edit of the project opened: the new project replaces something to save.
    Find<TIOBauteil>(*form.MainBoard)->X += 20;
    {
        TModalHook hook({TModalAnswer::Button(IDNO)});
        form.findChild<QAction*>("DateiNeuBtn")->trigger();
        EXPECT_EQ(hook.Requests().size(), 1u);
        EXPECT_TRUE(form.MainBoard->Objects.empty());
    }
}

// Two projects, each with a picture and a user's library of the same names
// in its own folder. Whichever way the second is opened after the first, it
// reads its own files and saves the bytes it was read from; a file that
// cannot be read leaves the project folder with the project still open.
TEST_F(ProjectFilesTest, AProjectReadsItsDataFilesFromItsOwnFolderHoweverItIsOpened)
{
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const QString first = Path("A/Anlage.prj");
    WriteWithDataFiles(first, red, "SUM");   // two inputs
    const struct {
        const char* Way;
        QString Project;
        QStringList Parameters;
        QString Executable;
        std::function<void(TForm1&)> Open;   // none: opened at the start
    } ways[] = {
        {"File > Open", Path("B/Anlage.prj"), {}, "zentrika40", [](TForm1& form) { form.ffnen2Click(); }},
        {"recent file", Path("B/Anlage.prj"), {}, "zentrika40",
         [](TForm1& form) { Control<QAction>(form, "History2")->trigger(); }},
        {"examples", Path("Beispiele/Anlage.prj"), {}, "zentrika40",
         [](TForm1& form) { Control<QAction>(form, "Beispiele1")->trigger(); }},
        {"command line", Path("B/Anlage.prj"), {Path("B/Anlage.prj")}, "zentrika40", {}},
        {"run-only start", Path("comp.mod"), {}, "Pumpe", {}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        const bool runOnly = way.Executable != "zentrika40";
        WriteWithDataFiles(way.Project, blue, "MIXED", runOnly);   // four inputs
        const QByteArray written = Bytes(QDir(folder_.path()).relativeFilePath(way.Project));
        // The first project's folder is the stored one, and it is open.
        WriteFile("Settings/EXPKIT.INI", "[DIRECTORIES]\r\nPROJECTS=" + Path("A").toUtf8() +
                                             "\r\n[History]\r\nD1=" + way.Project.toUtf8() + "\r\n");
        TModalHook hook([&](const TModalRequest& request) {
            return request.Kind == TModalKind::FileDialog ? TModalAnswer::File(QStringToAnsi(way.Project))
                                                          : TModalAnswer::Button(IDNO);
        });
        TForm1& form = Create(way.Parameters, way.Executable);
        form.show();
        if (way.Open) {
            ASSERT_TRUE(form.OpenProject(QStringToAnsi(first)));
            ASSERT_EQ(Logo(form)->Image.pixel(0, 0), red);
            way.Open(form);
        }
        for (const TModalRequest& request : hook.Requests())
            EXPECT_NE(request.Kind, TModalKind::MessageBox) << request.Text;
        const QString folder = QFileInfo(way.Project).path();
        EXPECT_EQ(form.ProjectFileName, QStringToAnsi(way.Project));
        EXPECT_EQ(ProjectFolder, QStringToAnsi(folder));
        TLogo* logo = Logo(form);
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->FileName, QStringToAnsi(folder + "/logo.bmp"));
        EXPECT_EQ(logo->Image.pixel(0, 0), blue);
        auto* dll = Find<TBTDLL>(*form.MainBoard);
        ASSERT_NE(dll, nullptr);
        EXPECT_EQ(dll->FileName, QStringToAnsi(folder + "/Regler.so"));
        EXPECT_EQ(dll->InputCount, 4);
        if (!runOnly) {
            EXPECT_TRUE(form.Speichern1Click());
            EXPECT_EQ(Bytes(QDir(folder_.path()).relativeFilePath(way.Project)), written);
        }
        form_.reset();
    }

    // A file cut short in a third folder: the second project stays open
    // with its folder, its picture and its library.
    WriteWithDataFiles(Path("C/Anlage.prj"), qRgb(0, 255, 0), "SUM");
    const QByteArray whole = Bytes("C/Anlage.prj");
    WriteFile("C/Anlage.prj", whole.left(whole.size() - 12));
    TForm1& form = Create();
    TModalHook hook({TModalAnswer::File(QStringToAnsi(Path("C/Anlage.prj"))), TModalAnswer::Button(IDOK)});
    ASSERT_TRUE(form.OpenProject(QStringToAnsi(Path("B/Anlage.prj"))));
    const IFrontplatte* panel = form.Frontplatte.get();
    form.ffnen2Click();
    ASSERT_EQ(hook.Requests().size(), 2u);
    EXPECT_EQ(hook.Requests()[1].Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(ProjectFolder, QStringToAnsi(Path("B")));
    EXPECT_EQ(form.ProjectFileName, QStringToAnsi(Path("B/Anlage.prj")));
    EXPECT_EQ(form.Frontplatte.get(), panel);
    EXPECT_EQ(Logo(form)->Image.pixel(0, 0), blue);
    EXPECT_EQ(Find<TBTDLL>(*form.MainBoard)->InputCount, 4);
}

TEST_F(ProjectFilesTest, LibrariesAreSavedWithoutElementsAndLoadedOntoTheBoardOnly)
{
    TForm1& form = Create();
    TFakeFrontplatte& panel = UseFakePanels(form);
    // A lamp owns an element; the library holds it without.
    TMemoryStream lampStream;
    auto lamp = std::unique_ptr<TBTTestLamp>(CreateBauteil<TBTTestLamp>());
    WritePlacingStream(*lamp, lampStream);
    form.MainBoard->PasteFromStream(lampStream, FileVersion);
    form.MainBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);
    Add(form, CreateComponent("TBTAnd"), 300, 100);
    ASSERT_EQ(panel.Root().ElementCount(), 1);
    {
        TModalHook hook({TModalAnswer::File(Program() + "Eigene.bib")});
        Control<QAction>(form, "SaveBibo1")->trigger();
        EXPECT_EQ(hook.Requests()[0].File.FileName, "*.bib");
    }
    EXPECT_FALSE(form.MainBoard->WritingLibrary);
    form.Bibo->LoadFromFile(Program() + "Eigene.bib");
    EXPECT_EQ(form.Bibo->Entries.size(), 2u);

    ProjectFolder = "/projekte";
    const QString directory = QDir::currentPath();
    {
        TModalHook hook({TModalAnswer::File(Program() + "Eigene.bib"), TModalAnswer::Button(IDNO)});
        Control<QAction>(form, "LoadBibo1")->trigger();
    }
    EXPECT_FALSE(LibraryLoading);
    EXPECT_EQ(CountOf<TBTTestLamp>(*form.MainBoard), 1);
    EXPECT_EQ(CountOf(*form.MainBoard, "TBTAnd"), 1);
    EXPECT_EQ(form.Frontplatte.get(), &panel);      // the panel stays
    EXPECT_EQ(panel.Root().ElementCount(), 0);      // the old lamp's element went with it, no new one came
    EXPECT_EQ(ProjectFolder, "/projekte");
    EXPECT_EQ(QDir::currentPath(), directory);
}

// A closed project costs no memory: whether File > New or another project
// replaces a large one, the process's resident size falls back near what it
// was before the large one was opened, however often that is repeated.
TEST_F(ProjectFilesTest, AClosedProjectGivesItsMemoryBack)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator, not the C library's, holds the freed blocks";
#endif
    TForm1& form = Create();
    AddCircuit(form);
    form.SaveProject(Program() + "Klein.prj");
    for (Integer i = 0; i < 4000; ++i)
        Add(form, CreateComponent(i % 2 ? "TBTAnd" : "TBTInverter"), 100 + i % 100 * 300, 400 + i / 100 * 300);
    form.SaveProject(Program() + "Gross.prj");
    TModalHook noSave([](const TModalRequest&) { return TModalAnswer::Button(IDNO); });
    const std::function<void()> closes[] = {
        [&] { form.DateiNeuBtnClick(); },
        [&] { form.OpenReporting(Program() + "Klein.prj"); },
    };
    for (const auto& close : closes) {
        close();
        // What the building of the board left free is not the close's.
        malloc_trim(0);
        const long long before = ResidentBytes();
        for (int cycle = 1; cycle <= 3; ++cycle) {
            SCOPED_TRACE(cycle);
            form.OpenReporting(Program() + "Gross.prj");
            ASSERT_EQ(form.ProjectFileName, Program() + "Gross.prj");
            const long long opened = ResidentBytes() - before;
            close();
            const long long kept = ResidentBytes() - before;
            ASSERT_GT(opened, 2 << 20) << "the large project's own memory";
            EXPECT_LT(kept, opened / 4) << kept / 1024 << " kB of " << opened / 1024 << " kB kept";
        }
    }
}

} // namespace

