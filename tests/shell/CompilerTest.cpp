// The compile dialog and the stand-alone folder it writes: the proposals, the
// texts, the logged copies, the files of components, panel and hardware, the
// overwrite question, and a compiled program that really starts and runs.
#include "platform/Utf8Literal.h"
#include "shell/ShellFixture.h"
#include "platform/HtmlHelp.h"
#include "support/ProgramProcess.h"
#include "support/ReservedPort.h"
#include "support/SmallTmpfs.h"
#include "support/TestBoard.h"
#include "fakes/PtyPair.h"

#include "components/digital/BT_FlipFlop.h"
#include "components/digital/BT_Gatter.h"
#include "components/digital/BT_Speicher.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_Email_Senden.h"
#include "components/system/BT_Files.h"
#include "components/system/BT_Sampler.h"
#include "components/system/BT_Sound.h"
#include "components/system/SslMailParams.h"
#include "drivers/vendors/velleman/IO_K8061.h"
#include "engine/DeviceInterfaces.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/LibraryInterface.h"
#include "panel/framework/Design.h"
#include "panel/framework/FP_Decorations.h"
#include "panel/framework/Frontplatte.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/FlagScope.h"
#include "platform/IniFile.h"
#include "platform/SafeSave.h"
#include "platform/SerialLine.h"
#include "platform/ShellExecute.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/elements/BT_Tabelle.h"
#include "panel/elements/FP_Tabelle.h"
#include "panel/instruments/BT_Graf.h"
#include "panel/instruments/BT_Projektor.h"
#include "panel/instruments/FP_Graf.h"
#include "platform/VendorLibraries.h"
#include "shell/ComponentClasses.h"
#include "shell/Compiler.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <atomic>
#include <thread>

namespace {

class TBTK8061Hardware : public TGrundBT, public IHardwareComponent {
    ZK_CLASS(TBTK8061Hardware, TGrundBT)
public:
    TBTK8061Hardware()
    {
        Designator = "HW";
        device_->Address = 3;
    }
    IDevice* Driver() const override { return device_.get(); }
    void FreeDriver() override { device_.reset(); }

private:
    // The real card, whose library binding names what a compile takes along.
    std::unique_ptr<TK8061> device_ = std::make_unique<TK8061>();
};

// Processes events, as the run-only program's own loop does, until done
// says so or half a minute has gone.
template <typename F>
bool ProcessEventsUntil(F done)
{
    QElapsedTimer patience;
    patience.start();
    while (!done() && patience.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

class CompilerTest : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        ASSERT_TRUE(QDir(folder_.path()).mkpath("src"));
        // The program the compile copies: any file that is executable.
        WriteFile("zentrika40", "#!/bin/sh\n");
        QFile::setPermissions(Path("zentrika40"), QFile::permissions(Path("zentrika40")) | QFileDevice::ExeOwner);
        TCompiler::ProgramExecutable = [this] { return Path("zentrika40"); };
        started_.clear();
        realStart_ = TCompiler::StartProgram;
        TCompiler::StartProgram = [this](const TCompiler::TStart& start) {
            started_.push_back({start.ProgramName, start.FolderName});
            return pid_t(1);
        };
    }
    void TearDown() override
    {
        TCompiler::ProgramExecutable = [] { return QCoreApplication::applicationFilePath(); };
        TCompiler::StartProgram = realStart_;
        TShellFixture::TearDown();
    }

    // Opens the dialog, lets the action work on it, and returns its log.
    QStringList Compile(TForm1& form, const std::function<void(TCompiler&)>& action)
    {
        QStringList log;
        TFormHook hook({[&](TModalForm& shown) {
            auto& dialog = static_cast<TCompiler&>(shown);
            action(dialog);
            log = dialog.LogLines();
        }});
        form.CompilierenClick();
        EXPECT_EQ(hook.Shown(), std::vector<AnsiString>{"Compiler"});
        return log;
    }
    // Compiles into the folder under the name with the button given.
    QStringList CompileInto(TForm1& form, const QString& folder, const QString& name, bool start = false)
    {
        return Compile(form, [&](TCompiler& dialog) {
            dialog.CompilePath->setText(folder);
            dialog.FileEdit->setText(name);
            QTest::mouseClick(start ? dialog.StartBtn : dialog.CompileBtn, Qt::LeftButton);
        });
    }

    std::vector<std::pair<QString, QString>> started_;
    // The program's own start, which the tests take over.
    std::function<pid_t(const TCompiler::TStart&)> realStart_;
};

// ---- Proposals -------------------------------------------------------------------

TEST_F(CompilerTest, ProposesTheFolderAndNameFromTheProjectKeepingTheFoldersCase)
{
    const struct {
        const char* Project;
        const char* ProjectFolder;
        const char* Path;
        const char* Name;
    } cases[] = {
        {"/data/Proj/Anlage.prj", "/data/Proj", "/data/Proj/compilation_anlage/", "anlage"},
        {"/data/Proj/Anlage.prj", "/data/Proj/", "/data/Proj/compilation_anlage/", "anlage"},
        // Linux paths are case-sensitive: only the generated parts are lower case.
        {"/Daten/Mein Projekt/Pumpe Süd.prj"_utf8, "/Daten/Mein Projekt", "/Daten/Mein Projekt/compilation_pumpe süd/"_utf8,
         "pumpe süd"_utf8},
        {"", "/Daten/Neu/", "/Daten/Neu/compilation_/", "compilation"},
    };
    for (const auto& c : cases) {
        const AnsiString project = QStringToAnsi(QString::fromUtf8(c.Project));
        const AnsiString sub = CompileSubFolder(project);
        EXPECT_EQ(AnsiToQString(ProposedCompilePath(QStringToAnsi(QString::fromUtf8(c.ProjectFolder)), sub)),
                  QString::fromUtf8(c.Path))
            << c.Project;
        EXPECT_EQ(AnsiToQString(ProposedProgramName(project)), QString::fromUtf8(c.Name)) << c.Project;
    }
    EXPECT_EQ(CompileSubFolder("/data/Proj/Anlage.prj"), "Compilation_ANLAGE");
}

TEST_F(CompilerTest, DialogProposesUnderTheProjectFolderOrTheProgramFolder)
{
    TForm1& form = Create();
    // Unnamed, no project folder: the program folder.
    ProjectFolder.clear();
    QString path, name;
    Compile(form, [&](TCompiler& dialog) {
        path = dialog.CompilePath->text();
        name = dialog.FileEdit->text();
    });
    EXPECT_EQ(path, AnsiToQString(Program()) + "compilation_/");
    EXPECT_EQ(name, "compilation");

    ASSERT_TRUE(QDir(folder_.path()).mkpath("Proj"));
    form.SaveProject(Program() + "Proj/Anlage.prj");
    ProjectFolder = Program() + "Proj";
    Compile(form, [&](TCompiler& dialog) {
        path = dialog.CompilePath->text();
        name = dialog.FileEdit->text();
    });
    EXPECT_EQ(path, AnsiToQString(Program()) + "Proj/compilation_anlage/");
    EXPECT_EQ(name, "anlage");

    // A folder picked with the browse button takes the sub-folder.
    TModalHook browse({TModalAnswer::File(Program() + "Ziel")});
    Compile(form, [&](TCompiler& dialog) {
        QTest::mouseClick(dialog.SpeedButton1, Qt::LeftButton);
        path = dialog.CompilePath->text();
    });
    ASSERT_EQ(browse.Requests().size(), 1u);
    EXPECT_EQ(browse.Requests()[0].Kind, TModalKind::FolderDialog);
    EXPECT_EQ(browse.Requests()[0].InitialDir, Program() + "Proj/compilation_anlage/");
    EXPECT_EQ(path, AnsiToQString(Program()) + "Ziel/compilation_anlage/");
    // Cancelled, the proposal stays.
    TModalHook cancel({TModalAnswer::Cancel()});
    Compile(form, [&](TCompiler& dialog) {
        QTest::mouseClick(dialog.SpeedButton1, Qt::LeftButton);
        path = dialog.CompilePath->text();
    });
    EXPECT_EQ(path, AnsiToQString(Program()) + "Proj/compilation_anlage/");
}

// ---- The dialog ------------------------------------------------------------------

TEST_F(CompilerTest, DialogTextsInEachLanguage)
{
    const struct {
        Integer Language;
        const char* Label1Start;
        const char* Folder;
        const char* Name;
        const char* Status;
        const char* Close;
        const char* Compile;
        const char* Start;
    } cases[] = {
        {0, "Der Compiler macht aus Ihrem Projekt",
         "Das Projekt wird in diesen Ordner compiliert. Der Ordner wird ggf. anglegt.",
         "Name der ausführbaren Datei: (ohne Endung)"_utf8, "Status:", "&Schliessen", "&Compilieren", "Compilieren + &Starten"},
        {1, "The compiler creates an executable file",
         "The project is compiled to this directory. The directory will be created, if necessary.",
         "Name of executable file. (without extension)", "Status:", "&Close", "C&ompile", "Compile + &Run"},
        {2, "Le compilateur crée un fichier exécutable"_utf8,
         "Le projet est compilé dans ce répertoire. Le répertoire sera créé, si nécessaire."_utf8,
         "Nom du fichier exécutable. (sans extension)"_utf8, "État :"_utf8, "&Fermer", "C&ompiler", "Compiler + &Exécuter"_utf8},
    };
    for (const auto& c : cases) {
        LanguageIndex = c.Language;
        TCompiler dialog;
        EXPECT_EQ(dialog.windowTitle(), "Compiler");
        EXPECT_TRUE(dialog.Label1->text().startsWith(QString::fromUtf8(c.Label1Start))) << c.Language;
        EXPECT_EQ(dialog.Label2->text(), QString::fromUtf8(c.Folder));
        EXPECT_EQ(dialog.Label3->text(), QString::fromUtf8(c.Name));
        EXPECT_EQ(dialog.Label5->text(), QString::fromUtf8(c.Status));
        EXPECT_EQ(dialog.CloseBtn->text(), QString::fromUtf8(c.Close));
        EXPECT_EQ(dialog.CompileBtn->text(), QString::fromUtf8(c.Compile));
        EXPECT_EQ(dialog.StartBtn->text(), QString::fromUtf8(c.Start));
        EXPECT_TRUE(dialog.CompileBtn->isDefault());
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    }
}

TEST_F(CompilerTest, HelpButtonOpensItsPageAndTheLogIsClearedOnEveryShow)
{
    ASSERT_TRUE(QDir(folder_.path()).mkpath("help"));
    WriteFile("help/45000.html", "<html></html>");
    std::vector<QUrl> opened;
    SetHelpOpener([&](const QUrl& url) { opened.push_back(url); });
    TForm1& form = Create();
    Compile(form, [&](TCompiler& dialog) {
        dialog.AddLine("alt");
        QEvent help(QEvent::EnterWhatsThisMode);
        QApplication::sendEvent(&dialog, &help);
    });
    SetHelpOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(Path("help/45000.html")));
    QStringList log = {"x"};
    Compile(form, [&](TCompiler& dialog) { log = dialog.LogLines(); });
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(CompilerTest, MenuItemAndToolButtonOpenTheDialog)
{
    TForm1& form = Create();
    for (const char* name : {"Compilieren", "tb_Compile"}) {
        auto* action = form.findChild<QAction*>(name);
        ASSERT_NE(action, nullptr) << name;
        TFormHook hook({[](TModalForm&) {}});
        emit Control<QMenu>(form, "Datei1")->aboutToShow();
        EXPECT_TRUE(action->isEnabled()) << name;
        action->trigger();
        EXPECT_EQ(hook.Shown(), std::vector<AnsiString>{"Compiler"}) << name;
    }
}

// ---- Vendor libraries --------------------------------------------------------------

// Every registered device whose library binding loads a library names each
// library its loader asks for among the files its compile takes along.
std::vector<std::string> CompilerAskedLibraries;

TEST_F(CompilerTest, EveryDeviceThatLoadsALibraryTakesItAlong)
{
    RegisterComponentClasses();
    const auto asked = [](std::string_view name) { CompilerAskedLibraries.emplace_back(name); };
    VendorLibraryAsked = asked;
    Integer loading = 0;
    for (const TClassInfo* info : ComponentClassTable()) {
        if (!IsDeviceRowClass(*info))
            continue;
        std::unique_ptr<TPersistent> object(info->Create(*info));
        auto* device = dynamic_cast<TLibraryInterface*>(object.get());
        if (!device)
            continue;
        // What an earlier device bound would not be asked for again.
        ReleaseVendorLibraries();
        CompilerAskedLibraries.clear();
        device->LoadLibrary();
        EXPECT_FALSE(CompilerAskedLibraries.empty()) << info->Name << " asks for no library";
        loading += !CompilerAskedLibraries.empty();
        const std::span<const char* const> files = device->CompiledFiles();
        for (const std::string& library : CompilerAskedLibraries)
            EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                                    [&](const char* file) { return AnsiSameText(file, library); }))
                << info->Name << " loads " << library << " but its compile does not take it along";
    }
    VendorLibraryAsked = nullptr;
    ReleaseVendorLibraries();
    EXPECT_GT(loading, 20);
}

TEST_F(CompilerTest, VendorLibraryIsFoundWhereTheLoaderLooks)
{
    for (const char* name : {"libk8061.so", "MPUSBAPI.so", "K8061.DLL", "b32e.DRV", "libB32E.so", "k8e.EXE"})
        WriteFile(name, "x");
    const struct {
        const char* Name;
        std::vector<AnsiString> Found;
    } cases[] = {
        {"K8061.DLL", {Program() + "libk8061.so"}},   // the Windows file itself is of no use here
        {"MPUSBAPI.DLL", {Program() + "MPUSBAPI.so"}},
        {"B32E.drv", {Program() + "libB32E.so"}},     // a maker's driver file is a library too
        {"IOWKIT.DLL", {}},
        {"K8E.exe", {Program() + "k8e.EXE"}},         // no library: taken as it is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VendorLibraryCandidates(Program(), c.Name), c.Found) << c.Name;
        // What the loader finds is what the compile takes along.
        if (!VendorLibraryNames(c.Name).empty()) {
            EXPECT_EQ(FindVendorLibraries(Program(), c.Name), c.Found) << c.Name;
        }
    }
}

// ---- Compiling ---------------------------------------------------------------------

// A project with memories (one loaded at every start, one not), a macro with
// a memory inside, a hardware component, a picture on the panel and a panel
// help file, in a folder of its own.
class CompileProjectTest : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        RegisterClass(TBTK8061Hardware::StaticClass());
        for (const char* name : {"src/inner.hex", "src/outer.hex", "src/rom.hex", "src/logo.bmp", "src/Hilfe.html"})
            WriteFile(name, "00\r\n");
        WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=0\r\n");
        WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=1\r\n");
        WriteFile("libK8061.so", "library");
    }

    static TSpeicher* Memory(TSpeicher* memory, const AnsiString& file, bool autoLoad)
    {
        memory->FileName = file;
        memory->AutoLoad = autoLoad;
        return memory;
    }

    TForm1& Build()
    {
        TForm1& form = Create();
        // The macro: saved from a board holding a memory, imported again.
        form.MainBoard->InsertObject(Memory(static_cast<TBTRAM*>(CreateComponent("TBTRAM")), Program() + "src/inner.hex", true));
        form.SaveProject(Program() + "src/Inner.mak");
        form.ResetProject();
        form.ImportMacroFile(Program() + "src/Inner.mak", false, form.MainBoard);
        form.MainBoard->InsertObject(Memory(static_cast<TBTRAM*>(CreateComponent("TBTRAM")), Program() + "src/outer.hex", true));
        form.MainBoard->InsertObject(Memory(static_cast<TBTROM*>(CreateComponent("TBTROM")), Program() + "src/rom.hex", false));
        form.MainBoard->InsertObject(CreateBauteil<TBTK8061Hardware>());
        auto* logo = dynamic_cast<TLogo*>(form.Frontplatte->RootDesign()->AddElement("TLogo"));
        EXPECT_NE(logo, nullptr);
        if (logo)
            logo->FileName = Program() + "src/logo.bmp";
        auto& panel = dynamic_cast<TFrontplatte&>(*form.Frontplatte);
        panel.HelpFile = Program() + "src/Hilfe.html";
        form.SaveProject(Program() + "src/Anlage.prj");
        return form;
    }
};

TEST_F(CompileProjectTest, CopiesEverythingTheProgramNeedsAndLogsEachFile)
{
    TForm1& form = Build();
    auto& panel = dynamic_cast<TFrontplatte&>(*form.Frontplatte);
    panel.AutoSaveOption = true;
    const QString target = Path("Ziel/Anlage 1/");
    ASSERT_TRUE(QDir().mkpath(target + "Settings"));
    // A device list of an earlier compile is replaced, not added to.
    WriteFile("Ziel/Anlage 1/Settings/HARDWARE.INI", "[9.ALT1]\r\nPort=1\r\n");

    TModalHook overwrite({TModalAnswer::Button(IDYES)});
    const QStringList log = CompileInto(form, target, "anlage");
    ASSERT_EQ(overwrite.Requests().size(), 1u);
    EXPECT_EQ(overwrite.Requests()[0].Caption, "Compiler");
    EXPECT_EQ(overwrite.Requests()[0].Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(log, (QStringList{target + " ... OK", "anlage ... OK", "sprache.ini ... OK", "speed.ini ... OK",
                                "inner.hex ... OK", "outer.hex ... OK", "libk8061.so ... OK",
                                "mpusbapi.dll ... *** FEHLER ***: " + Path("MPUSBAPI.DLL") +
                                    ": Datei oder Ordner nicht vorhanden",
                                "logo.bmp ... OK", "hilfe.html ... OK", "",
                                "Fertig."}));

    for (const char* file : {"anlage", "Sprache.ini", "Settings/Speed.ini", "comp.mod", "inner.hex", "outer.hex",
                             "libK8061.so", "logo.bmp", "Hilfe.html", "COMP_Default.set", "Settings/HARDWARE.INI"})
        EXPECT_TRUE(QFile::exists(target + file)) << file;
    EXPECT_TRUE(QDir(target + "Data").exists());
    EXPECT_FALSE(QFile::exists(target + "rom.hex"));   // not loaded at the start
    EXPECT_TRUE(QFileInfo(target + "anlage").isExecutable());

    // The package carries the run-only prefix and reads back as the project.
    {
        TFileStream file(QtFileName(Program() + "Ziel/Anlage 1/comp.mod").toStdString(), TFileMode::fmOpenRead);
        TReader reader(file);
        EXPECT_EQ(ReadFileHeader(reader, true), FileVersion);
    }
    TIniFile devices(Program() + "Ziel/Anlage 1/Settings/HARDWARE.INI");
    EXPECT_EQ(devices.ReadString("1.HW1", "Device", ""), "0003");
    EXPECT_FALSE(devices.SectionExists("9.ALT1"));

    // The editor goes on with its project, saved in the ordinary format.
    EXPECT_EQ(form.ProjectFileName, Program() + "src/Anlage.prj");
    EXPECT_EQ(Control<QLabel>(form, "Status")->text(), "---");
    EXPECT_FALSE(SaveCompiled);
    form.SaveProject(form.ProjectFileName);
    TFileStream saved(QtFileName(Program() + "src/Anlage.prj").toStdString(), TFileMode::fmOpenRead);
    Byte header[5] = {};
    saved.Read(header, 5);
    EXPECT_EQ(std::vector<Byte>(header, header + 5), (std::vector<Byte>{2, 0, 0, FileVersion, 0}));
}

TEST_F(CompileProjectTest, CopiesAreDatedNowAndNoPanelStateWithoutAutoSave)
{
    TForm1& form = Build();
    dynamic_cast<TFrontplatte&>(*form.Frontplatte).AutoSaveOption = false;
    const QDateTime when(QDate(2021, 3, 14), QTime(15, 9, 26));
    TFakeClock clock(0, QDateTimeToDateTime(when));
    const TScopedClock scoped(clock);
    CompileInto(form, Path("Ziel/"), "anlage");
    for (const char* file : {"anlage", "outer.hex", "logo.bmp"})
        EXPECT_EQ(QFileInfo(Path("Ziel/") + file).lastModified(), when) << file;
    EXPECT_FALSE(QFile::exists(Path("Ziel/COMP_Default.set")));
}

TEST_F(CompileProjectTest, LanguageOfTheLog)
{
    const struct {
        Integer Language;
        const char* Failed;
        const char* Done;
        const char* NotCreated;
    } cases[] = {{0, "*** FEHLER ***: %1: Datei oder Ordner nicht vorhanden", "Fertig.", "*** NICHT ERSTELLT ***"},
                 {1, "*** ERROR ***: %1: No such file or folder", "Completed.", "*** NOT CREATED ***"},
                 {2, "*** ERREUR *** : %1 : Fichier ou dossier introuvable", "Terminé."_utf8, "*** NON CREE ***"}};
    for (const auto& c : cases) {
        // The window takes its language from the language file.
        WriteFile("SPRACHE.INI", QString("[Sprache]\r\nSprache=%1\r\n").arg(c.Language).toLatin1());
        TForm1& form = Build();
        ASSERT_EQ(LanguageIndex, c.Language);
        const QString target = Path(QString("Ziel%1/").arg(c.Language));
        const QStringList log = CompileInto(form, target, "anlage");
        EXPECT_TRUE(log.contains("mpusbapi.dll ... " + QString::fromUtf8(c.Failed).arg(Path("MPUSBAPI.DLL"))))
            << c.Language << "\n" << log.join('\n').toStdString();
        EXPECT_EQ(log.value(log.size() - 1), QString::fromUtf8(c.Done));
        // Compiling again: the overwrite question, answered No.
        TModalHook no({TModalAnswer::Button(IDNO)});
        EXPECT_EQ(CompileInto(form, target, "anlage"), QStringList{target + " ... " + QString::fromUtf8(c.NotCreated)});
        ASSERT_EQ(no.Requests().size(), 1u);
        EXPECT_TRUE(no.Requests()[0].Text.find("\r") != AnsiString::npos);
    }
}

// A project with a component or element of every kind that names a file of
// its own, each file in the project's folder: a user library known by its
// Windows name beside the Linux one, the e-mail component's TLS library and
// certificates beside the program.
class NamedFilesTest : public CompilerTest {
protected:
    struct TNamed {
        const char* Logged;   // the file's line in the log
        const char* Source;   // its file in the project's folder or the program folder
    };
    static std::vector<TNamed> Named()
    {
        return {{"klang.wav", "src/klang.wav"},       {"usersum.dll", "src/libUserSUM.so"},
                {"daten.bin", "src/daten.bin"},       {"zeilen.txt", "src/zeilen.txt"},
                {"aufnahme.smp", "src/aufnahme.smp"}, {"dia1.bmp", "src/dia1.bmp"},
                {"dia2.jpg", "src/dia2.jpg"},         {"libsslmail.so", "libSSLMAIL.so"},
                {"sslmail.crt", "SSLMAIL.crt"},       {"kurve.grf", "src/kurve.grf"},
                {"brief.dot", "src/brief.dot"},       {"mappe.xlt", "src/mappe.xlt"}};
    }
    // The files, real libraries where one is loaded.
    void WriteNamedFiles()
    {
        for (const TNamed& named : Named())
            WriteFile(named.Source, "x");
        for (const char* library : {"src/libUserSUM.so", "libSSLMAIL.so"}) {
            QFile::remove(Path(library));
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZK_FAKE_USER_LIBRARIES "/libUserSUM.so"), Path(library)));
        }
    }
    // A component of the class placed on the board.
    template <class T>
    static T* Place(TPlatine& board, const char* className)
    {
        auto* placed = dynamic_cast<T*>(Paste(board, className));
        EXPECT_NE(placed, nullptr) << className;
        return placed;
    }
    template <class T>
    static T* ElementOf(const TIOBauteil* component)
    {
        return component ? dynamic_cast<T*>(component->PanelElement) : nullptr;
    }
    TForm1& Build()
    {
        TForm1& form = Create();
        TPlatine& board = *form.MainBoard;
        const AnsiString src = Program() + "src/";
        Place<TBTSound>(board, "TBTSound")->WaveFile = src + "klang.wav";
        Place<TBTDLL>(board, "TBTDLL")->LoadLibraryFile(src + "UserSUM.dll");
        Place<TBTFileRead>(board, "TBTFileRead")->FileName = src + "daten.bin";
        Place<TBTFileReadLine>(board, "TBTFileReadLine")->FileName = src + "zeilen.txt";
        auto* sampler = Place<TBTSampler>(board, "TBTSampler");
        sampler->CopyToFile = true;
        sampler->SampleFileName = src + "aufnahme.smp";
        // Not copied: without the option its sample file is not the program's.
        Place<TBTSampler>(board, "TBTSampler")->SampleFileName = src + "anders.smp";
        ElementOf<TProjektor>(Place<TBTProjektor>(board, "TBTProjektor"))->Pictures = {src + "dia1.bmp",
                                                                                        src + "dia2.jpg"};
        Place<TBTEmailSenden>(board, "TBTEmailSenden");
        ElementOf<TFPGraf>(Place<TBTGraf>(board, "TBTGraf"))->ImportFile = src + "kurve.grf";
        auto* table = ElementOf<TTabelle>(Place<TTabelleBT>(board, "TBTTabelle"));
        table->WordTemplate = src + "brief.dot";
        table->ExcelTemplate = src + "mappe.xlt";
        form.SaveProject(src + "Anlage.prj");
        return form;
    }
};

// Compiled, moved elsewhere and its project's folder gone, the program reads
// its project and finds every file there in its own folder.
TEST_F(NamedFilesTest, EveryNamedFileGoesAlongAndTheMovedProgramFindsIt)
{
    WriteNamedFiles();
    const QStringList log = CompileInto(Build(), Path("Ziel/"), "anlage");
    for (const TNamed& named : Named())
        EXPECT_TRUE(log.contains(QString(named.Logged) + " ... OK")) << named.Logged << "\n"
                                                                     << log.join('\n').toStdString();
    EXPECT_FALSE(log.contains("anders.smp ... OK"));
    EXPECT_EQ(log.value(log.size() - 1), "Fertig.");

    ASSERT_TRUE(QDir().rename(Path("Ziel"), Path("Verschoben")));
    ASSERT_TRUE(QDir(Path("src")).removeRecursively());
    const AnsiString moved = QStringToAnsi(Path("Verschoben/"));
    SetProgramFolder(moved);
    TForm1& form = Create({}, "Verschoben/anlage");
    form.show();
    ASSERT_FALSE(form.Closed());
    TPlatine& board = *form.MainBoard;
    // Each name as the component takes it when it runs.
    const auto there = [&](const AnsiString& name, const char* file) {
        EXPECT_EQ(QDir::cleanPath(AnsiToQString(name)).toStdString(),
                  QDir::cleanPath(AnsiToQString(moved + file)).toStdString());
        EXPECT_TRUE(FileExists(name)) << name;
    };
    there(Find<TBTSound>(board)->WaveFile, "klang.wav");
    // The user's library, at the start, once the user lets it in.
    {
        TModalHook letIn({TModalAnswer::Button(IDYES)});
        Find<TBTDLL>(board)->PrepareRun();
    }
    EXPECT_NE(Find<TBTDLL>(board)->LibraryHandle, nullptr);
    EXPECT_EQ(Find<TBTDLL>(board)->InputCount, 2);
    there(ResolveDataFile(Find<TBTFileRead>(board)->FileName), "daten.bin");
    there(ResolveDataFile(Find<TBTFileReadLine>(board)->FileName), "zeilen.txt");
    there(ResolveDataFile(Find<TBTSampler>(board)->SampleFileName), "aufnahme.smp");
    const std::vector<AnsiString>& pictures = ElementOf<TProjektor>(Find<TBTProjektor>(board))->Pictures;
    ASSERT_EQ(pictures.size(), 2u);
    there(pictures[0], "dia1.bmp");
    there(pictures[1], "dia2.jpg");
    void* mail = LoadLibraryFile(ProgramFolder() + SslMailLibraryName);
    EXPECT_NE(mail, nullptr);
    FreeVendorLibrary(mail);
    there(ResolvePath(ProgramFolder() + SslMailCertificatesName), "SSLMAIL.crt");
    there(ElementOf<TFPGraf>(Find<TBTGraf>(board))->ImportFile, "kurve.grf");
    const TTabelle* table = ElementOf<TTabelle>(Find<TTabelleBT>(board));
    there(ResolveDataFile(table->WordTemplate), "brief.dot");
    there(ResolveDataFile(table->ExcelTemplate), "mappe.xlt");
}

// A file a component names that is not there is logged as a failed copy
// with the file and the reason, and so is the e-mail component's library;
// certificates are not needed.
TEST_F(NamedFilesTest, EveryNamedFileThatIsMissingIsLoggedAsAnError)
{
    const QStringList log = CompileInto(Build(), Path("Ziel/"), "anlage");
    for (const TNamed& named : Named()) {
        const QString file = named.Logged == std::string("libsslmail.so") ? "sslmail.dll" : named.Logged;
        if (file == "sslmail.crt")
            continue;
        const auto logged = [&](const QString& line) {
            return line.startsWith(file + " ... *** FEHLER ***: /") &&
                   line.endsWith(": Datei oder Ordner nicht vorhanden");
        };
        EXPECT_EQ(std::count_if(log.begin(), log.end(), logged), 1) << named.Logged << "\n" << log.join('\n').toStdString();
    }
    EXPECT_FALSE(log.join('\n').contains("sslmail.crt"));
}

// A copy that fails is logged as an error, and the compile goes on.
TEST_F(CompilerTest, FailedCopiesAreErrorsAndTheRestFollows)
{
    TForm1& form = Create();
    // The program's name is taken by a folder, the memory's file is missing.
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Ziel/anlage"));
    auto* memory = static_cast<TBTRAM*>(CreateComponent("TBTRAM"));
    memory->AutoLoad = true;
    memory->FileName = Program() + "src/fehlt.hex";
    form.MainBoard->InsertObject(memory);
    TModalHook overwrite({TModalAnswer::Button(IDYES)});
    const QStringList log = CompileInto(form, Path("Ziel/"), "anlage");
    EXPECT_EQ(log, (QStringList{Path("Ziel/") + " ... OK", "anlage ... *** FEHLER ***: " + Path("Ziel/anlage") + ": Ist ein Ordner",
                                "fehlt.hex ... *** FEHLER ***: " + Path("src/fehlt.hex") +
                                    ": Datei oder Ordner nicht vorhanden",
                                "", "Fertig."}))
        << log.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(Path("Ziel/anlage")).isDir());
    EXPECT_TRUE(QFile::exists(Path("Ziel/comp.mod")));
    EXPECT_FALSE(QFile::exists(Path("Ziel/fehlt.hex")));
}

// A target folder on a disk that takes nothing more: the copy it refuses is
// logged with the file and the system's reason, and nothing of it stays.
TEST_F(CompilerTest, ACopyTheDiskRefusesIsLoggedWithTheTargetAndTheReason)
{
    TForm1& form = Create();
    TSmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs (not root)";
    ASSERT_TRUE(disk.Fill());
    // The package cannot be written either: its error box ends the compile.
    TModalHook boxes([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
    const QString target = disk.Path("Ziel/");
    const QStringList log = CompileInto(form, target, "anlage");
    ASSERT_GE(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_EQ(log[0], target + " ... OK");
    EXPECT_EQ(log[1], "anlage ... *** FEHLER ***: " + target + "anlage: Kein Speicherplatz mehr auf dem Ger\u00E4t");
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// A package that cannot be written ends the compile with the error box, never
// with "Fertig."; the editor keeps its project.
TEST_F(CompilerTest, PackageThatCannotBeWrittenIsAnErrorNotACompletion)
{
    TForm1& form = Create();
    form.SaveProject(Program() + "Anlage.prj");
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Ziel/comp.mod"));   // taken by a folder
    TModalHook answers({TModalAnswer::Button(IDYES), TModalAnswer::Button(IDOK)});
    const QStringList log = CompileInto(form, Path("Ziel/"), "anlage");
    ASSERT_EQ(answers.Requests().size(), 2u);
    EXPECT_EQ(answers.Requests()[1].Flags & MB_ICONERROR, MB_ICONERROR);
    EXPECT_FALSE(log.contains("Fertig."));
    EXPECT_EQ(form.ProjectFileName, Program() + "Anlage.prj");
    EXPECT_EQ(Control<QLabel>(form, "Status")->text(), "---");
    EXPECT_FALSE(SaveCompiled);
}

// A stranger's project folder holds links where the compile writes: the
// proposed folder itself, leading two folders up, the settings folder in it,
// the package's and the program's names. The compile writes nothing outside
// the folder and nothing through a link; a folder that is a link is refused
// with the place it really leads to, and nothing is copied; a file's name
// that is a link is refused, the user told the link and where it leads.
TEST_F(CompilerTest, NothingIsWrittenThroughALinkPlantedWhereTheCompileWrites)
{
    enum TRefused { TheFolder, AFolderInIt, AFile };
    const struct {
        const char* Name;
        const char* Link;     // in Fremd/
        const char* Target;   // where it leads, from Fremd/
        TRefused Refused;
    } rows[] = {
        {"TheFolder", "compilation_anlage", "../Opfer", TheFolder},
        {"TheFolderUp", "compilation_anlage", "..", TheFolder},
        {"ItsSettingsFolder", "compilation_anlage/Settings", "../../Opfer", AFolderInIt},
        {"ThePackage", "compilation_anlage/comp.mod", "../../Opfer/.bashrc", AFile},
        {"TheProgram", "compilation_anlage/anlage", "../../Opfer/.bashrc", AFile},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QDir(Path("Fremd")).removeRecursively();
        QDir(Path("Opfer")).removeRecursively();
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Fremd"));
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Opfer"));
        WriteFile("Opfer/.bashrc", "mine");
        WriteFile("Settings/Speed.ini", "[Speed]\r\nFast=1\r\n");   // goes into the settings folder
        if (row.Refused != TheFolder) {
            ASSERT_TRUE(QDir(folder_.path()).mkpath("Fremd/compilation_anlage"));
        }
        ASSERT_EQ(::symlink(row.Target, QFile::encodeName(Path("Fremd/") + row.Link).constData()), 0);
        const QString outside = QFileInfo(Path("Fremd/") + row.Link).canonicalFilePath();

        TForm1& form = Create();
        form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
        form.SaveProject(Program() + "Fremd/Anlage.prj");
        const QStringList before = QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        TModalHook answers([](const TModalRequest& request) {
            return TModalAnswer::Button((request.Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK);
        });
        const QString target = Path("Fremd/compilation_anlage/");
        const QStringList log = CompileInto(form, target, "anlage");
        EXPECT_EQ(FileBytes(Path("Opfer/.bashrc")), "mine");
        EXPECT_EQ(QDir(Path("Opfer")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{".bashrc"});
        EXPECT_EQ(QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        const std::vector<TModalRequest> asked = answers.Requests();
        if (row.Refused == TheFolder) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].Flags & MB_ICONERROR, MB_ICONERROR);
            EXPECT_TRUE(AnsiToQString(asked[0].Text).endsWith(outside)) << AnsiToQString(asked[0].Text).toStdString();
        } else if (row.Refused == AFolderInIt) {
            EXPECT_TRUE(QFileInfo(Path("Fremd/compilation_anlage/comp.mod")).isFile());
            EXPECT_FALSE(QFileInfo(Path("Fremd/compilation_anlage/comp.mod")).isSymLink());
            EXPECT_FALSE(QFileInfo(Path("Fremd/compilation_anlage/anlage")).isSymLink());
        } else {
            EXPECT_EQ(QFileInfo(Path("Fremd/") + row.Link).symLinkTarget(), outside);
            QStringList told = log;
            for (const TModalRequest& request : asked)
                told << AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details);
            const QString link = Path("Fremd/") + row.Link;
            EXPECT_FALSE(told.filter(link).filter(outside).isEmpty()) << told.join('\n').toStdString();
        }
        form_.reset();
    }
}

// An archive's folder keeps its mode 0777 when unpacked: whoever may write
// there plants a link at the compile's files again and again while twenty
// compiles run. Every file is made under a name of its own and renamed over
// its name in the folder opened, so the file the links lead to, outside the
// folder, never changes.
TEST_F(CompilerTest, ALinkReplantedWhileCompilingNeverLeadsAWriteOutside)
{
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Opfer"));
    WriteFile("Opfer/.bashrc", "mine");
    WriteFile("Settings/Speed.ini", "[Speed]\r\nFast=1\r\n");
    const QString target = Path("Fremd/compilation_anlage/");
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Fremd/compilation_anlage/Settings"));
    TForm1& form = Create();
    form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
    form.SaveProject(Program() + "Fremd/Anlage.prj");
    ASSERT_TRUE(form.Frontplatte->AutoSave());
    TModalHook answers([](const TModalRequest& request) {
        return TModalAnswer::Button((request.Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK);
    });
    const QByteArray outside = QFile::encodeName(Path("Opfer/.bashrc"));
    std::atomic<bool> done = false;
    std::atomic<int> planted = 0;
    std::thread planter([&] {
        const char* names[] = {"comp.mod", "COMP_Default.set", "Settings/HARDWARE.INI", "Settings/Speed.ini", "anlage"};
        while (!done) {
            for (const char* name : names) {
                const QByteArray link = QFile::encodeName(target) + name;
                ::unlink(link.constData());
                if (::symlink(outside.constData(), link.constData()) == 0)
                    ++planted;
            }
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        ::chmod(QFile::encodeName(target).constData(), 0777);
        CompileInto(form, target, "anlage");
    }
    done = true;
    planter.join();
    EXPECT_GT(planted, 0);
    EXPECT_EQ(FileBytes(Path("Opfer/.bashrc")), "mine");
    EXPECT_EQ(QDir(Path("Opfer")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{".bashrc"});
}

// A target folder other accounts may write, or another account's: a team's
// folder (setgid, group-writable, with its Data folder), one open to all,
// a colleague's own. The compile writes into it as into any folder the user
// may write (every file through the folder it opened) and changes no
// folder's permissions or owner: the team keeps writing there.
TEST_F(CompilerTest, AFolderOthersMayWriteKeepsItsPermissionsAndIsWrittenInto)
{
    const struct {
        const char* Name;
        uid_t Owner;
        mode_t Mode;
        bool DataFolder;   // made beforehand with the same mode
    } rows[] = {
        {"UsersTeamFolder", ::geteuid(), 02775, true},
        {"UsersOpenFolder", ::geteuid(), 0777, false},
        {"ColleaguesTeamFolder", 65534, 02775, true},
        {"ColleaguesOpenFolder", 65534, 0777, false},
        {"ColleaguesOwnFolder", 65534, 0755, false},
    };
    for (const auto& row : rows) {
        if (row.Owner != ::geteuid() && ::geteuid() != 0)
            continue;   // another account's folder needs root to make
        SCOPED_TRACE(row.Name);
        const QString target = Path("Fremd/compilation_anlage/");
        QDir(Path("Fremd")).removeRecursively();
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Fremd/compilation_anlage"));
        std::vector<QByteArray> folders{QFile::encodeName(target)};
        if (row.DataFolder) {
            ASSERT_TRUE(QDir(folder_.path()).mkpath("Fremd/compilation_anlage/Data"));
            folders.push_back(QFile::encodeName(target + "Data"));
        }
        for (const QByteArray& folder : folders) {
            ASSERT_EQ(::chown(folder.constData(), row.Owner, row.Owner), 0);
            ASSERT_EQ(::chmod(folder.constData(), row.Mode), 0);
        }
        TForm1& form = Create();
        form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
        TModalHook answers([](const TModalRequest& request) {
            return TModalAnswer::Button((request.Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK);
        });
        const QStringList log = CompileInto(form, target, "anlage");
        ASSERT_EQ(answers.Requests().size(), 1u);   // exists: overwrite?
        EXPECT_EQ(log.first(), target + " ... OK");
        EXPECT_TRUE(log.filter(" *** ").isEmpty()) << log.join('\n').toStdString();
        EXPECT_TRUE(QFileInfo(target + "comp.mod").isFile());
        for (const QByteArray& folder : folders) {
            struct stat status {};
            ASSERT_EQ(::stat(folder.constData(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, row.Mode) << folder.constData();
            EXPECT_EQ(status.st_uid, row.Owner) << folder.constData();
        }
        form_.reset();
    }
}

// A target folder on a disk mounted read-only: the refusal says so, with
// the system's reason, and nothing is copied.
TEST_F(CompilerTest, AFolderThatCannotBeWrittenIsRefusedForTheSystemsReason)
{
    TSmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs (not root)";
    WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=1\r\n");
    ASSERT_TRUE(QDir(disk.Path()).mkpath("compilation_anlage"));
    ASSERT_TRUE(disk.ReadOnly());
    const QString target = disk.Path("compilation_anlage/");
    TForm1& form = Create();
    form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
    TModalHook answers([](const TModalRequest& request) {
        return TModalAnswer::Button((request.Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK);
    });
    EXPECT_EQ(CompileInto(form, target, "anlage"), QStringList{target + " ... *** NOT CREATED ***"});
    const std::vector<TModalRequest> asked = answers.Requests();
    ASSERT_EQ(asked.size(), 2u);   // exists: overwrite?; then the refusal
    EXPECT_EQ(asked[1].Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(AnsiToQString(asked[1].Text), "The destination directory cannot be written to: " + target);
    EXPECT_EQ(AnsiToQString(asked[1].Details), SystemReason(EROFS));
    EXPECT_TRUE(started_.empty());
}

TEST_F(CompilerTest, FolderThatCannotBeCreatedIsReportedAndNothingIsCopied)
{
    WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=2\r\n");
    TForm1& form = Create();
    WriteFile("datei", "x");
    TModalHook error({TModalAnswer::Button(IDOK)});
    const QString target = Path("datei/ziel/");
    EXPECT_EQ(CompileInto(form, target, "anlage"), QStringList{target + " ... *** NON CREE ***"});
    ASSERT_EQ(error.Requests().size(), 1u);
    EXPECT_EQ(error.Requests()[0].Caption, "Compilateur");
    EXPECT_EQ(error.Requests()[0].Flags, MB_OK | MB_ICONERROR);
    EXPECT_EQ(AnsiToQString(error.Requests()[0].Text), QString::fromUtf8("Erreur dans la création du dossier de destination."_utf8));
    EXPECT_TRUE(started_.empty());
}

TEST_F(CompilerTest, CompileAndRunStartsTheCopyInItsFolder)
{
    TForm1& form = Create();
    CompileInto(form, Path("Ziel/"), "anlage", true);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].first, Path("Ziel/anlage"));
    EXPECT_EQ(started_[0].second, Path("Ziel/"));
    CompileInto(form, Path("Ziel2/"), "anlage", false);
    EXPECT_EQ(started_.size(), 1u);
}

// The program a compile writes runs exactly as written, in the folder
// written into: a name swapped before the start (here the whole folder moved
// aside and another put in its place, with another program at the
// program's name) starts nothing of the other.
TEST_F(CompilerTest, TheStartRunsTheFileWrittenInTheFolderWrittenInto)
{
    WriteFile("zentrika40", "#!/bin/sh\necho ours > ran\n");
    WriteFile("other", QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(Path("other-ran")).toUtf8());
    for (const char* name : {"zentrika40", "other"})
        ASSERT_EQ(::chmod(QFile::encodeName(Path(name)).constData(), 0755), 0);
    TForm1& form = Create();
    pid_t pid = -1;
    TCompiler::StartProgram = [&](const TCompiler::TStart& start) {
        EXPECT_TRUE(QDir().rename(Path("Ziel"), Path("Ziel.alt")));
        EXPECT_TRUE(QDir().mkpath(Path("Ziel")));
        EXPECT_TRUE(QFile::copy(Path("other"), Path("Ziel/anlage")));
        return pid = realStart_(start);
    };
    const QStringList log = CompileInto(form, Path("Ziel/"), "anlage", true);
    EXPECT_GT(pid, 0) << log.join('\n').toStdString();
    // The shell makes the file before it writes the line.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadFile("Ziel.alt/ran") == "ours\n"; }, 30000))
        << ReadFile("Ziel.alt/ran");
    EXPECT_FALSE(QFile::exists(Path("other-ran")));
    EXPECT_FALSE(QFile::exists(Path("Ziel/ran")));
}

// Another account that may change the compile's folder, or the folder it
// lies in (an archive unpacked by root keeps mode 0777; a folder made first by
// another account), swaps its own program in between the write and the
// start: the program file, or the whole folder. Ten times each, the start is
// refused and the log says why, naming the folder; nothing of the other's
// runs; and the log says the folder stays open to others for later starts.
TEST_F(CompilerTest, AStartFromAFolderAnotherAccountMayChangeRunsNothingOfTheirs)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=1\r\n");
    WriteFile("zentrika40", "#!/bin/sh\necho ours > ran\n");
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Fremd"));
    WriteFile("Fremd/theirs", QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(Path("theirs-ran")).toUtf8());
    ASSERT_EQ(::chmod(QFile::encodeName(Path("zentrika40")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Path("Fremd/theirs")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Path("")).constData(), 0755), 0);
    enum TSwap { TheProgram, TheFolder };
    const struct {
        const char* Name;
        mode_t ProjectFolder;   // Fremd/
        uid_t CompileFolderOwner;
        mode_t CompileFolder;   // 0: made by the compile
        TSwap Swap;
        const char* Foreign;    // the folder the log names
    } rows[] = {
        {"ProgramSwappedInAFolderAnotherMadeFirst", 0755, 65534, 0755, TheProgram, "Fremd/compilation_anlage"},
        {"ProgramSwappedInAnArchivesOpenFolder", 0755, 0, 0777, TheProgram, "Fremd/compilation_anlage"},
        {"FolderSwappedInAnArchivesOpenProjectFolder", 0777, 0, 0, TheFolder, "Fremd"},
    };
    const QString target = Path("Fremd/compilation_anlage/");
    for (const auto& row : rows) {
        for (int run = 0; run < 10; ++run) {
            SCOPED_TRACE(std::string(row.Name) + " " + std::to_string(run));
            QProcess::execute("rm", {"-rf", Path("Fremd/compilation_anlage"), Path("Fremd/old")});
            QFile::remove(Path("theirs-ran"));
            ASSERT_EQ(::chmod(QFile::encodeName(Path("Fremd")).constData(), row.ProjectFolder), 0);
            if (row.CompileFolder != 0) {
                ASSERT_TRUE(QDir().mkpath(target));
                ASSERT_EQ(::chown(QFile::encodeName(target).constData(), row.CompileFolderOwner, row.CompileFolderOwner), 0);
                ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), row.CompileFolder), 0);
            }
            TForm1& form = Create();
            TModalHook answers([](const TModalRequest& request) {
                return TModalAnswer::Button((request.Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK);
            });
            int starts = 0;
            TCompiler::StartProgram = [&](const TCompiler::TStart& start) {
                ++starts;
                // The other account's step, in the window between the write
                // and the start.
                QProcess other;
                other.setWorkingDirectory(Path("Fremd"));
                other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                                        row.Swap == TheProgram
                                            ? "cp theirs compilation_anlage/.x && mv -f compilation_anlage/.x "
                                              "compilation_anlage/anlage"
                                            : "mv compilation_anlage old && mkdir compilation_anlage && "
                                              "cp theirs compilation_anlage/anlage"});
                EXPECT_TRUE(other.waitForFinished(60000));
                EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
                return realStart_(start);
            };
            const QStringList log = CompileInto(form, target, "anlage", true);
            if (starts > 0)
                (void)QTest::qWaitFor([&] { return QFile::exists(Path("theirs-ran")); }, 10000);
            EXPECT_FALSE(QFile::exists(Path("theirs-ran"))) << "the other account's program ran";
            EXPECT_EQ(starts, 0);
            const QString foreign = Path(row.Foreign);
            EXPECT_FALSE(log.filter("anlage ... *** NOT STARTED ***: Other accounts may change the folder " + foreign +
                                    " (owner ")
                             .isEmpty())
                << log.join('\n').toStdString();
            EXPECT_FALSE(log.filter("Other accounts may change the folder " + foreign + " (owner ")
                             .filter("the program there runs whatever they put in it")
                             .isEmpty())
                << log.join('\n').toStdString();
            form_.reset();
        }
    }
}

// Another account may change the compile folder, or the folder it lies in,
// without any bit for all accounts: through its group (a team's group), or
// as the owner of the folder above (which may rename the compile folder and
// put its own in its place). It may change what the started program reads
// from its folder, so the start is refused as for a folder open to all, and
// the log names the folder.
TEST_F(CompilerTest, AStartFromAFolderAnotherAccountMayChangeWithoutBitsForAllIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=1\r\n");
    const struct {
        const char* Name;
        const char* Changed;   // the folder another account may change
        uid_t Owner;
        gid_t Group;
        mode_t Mode;
    } rows[] = {
        {"CompileFolderOfTheOthersGroup", "Team/compilation_anlage", 0, 65534, 0775},
        {"FolderAboveOwnedByTheOther", "Team", 65534, 65534, 0755},
        {"FolderAboveOfTheOthersGroup", "Team", 0, 65534, 0775},
    };
    ASSERT_EQ(::chmod(QFile::encodeName(Path("")).constData(), 0755), 0);
    const QString target = Path("Team/compilation_anlage/");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QProcess::execute("rm", {"-rf", Path("Team")});
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Team/compilation_anlage"));
        ASSERT_EQ(::chmod(QFile::encodeName(Path("Team")).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
        const QByteArray changed = QFile::encodeName(Path(row.Changed));
        ASSERT_EQ(::chown(changed.constData(), row.Owner, row.Group), 0);
        ASSERT_EQ(::chmod(changed.constData(), row.Mode), 0);
        started_.clear();
        TForm1& form = Create();
        TModalHook answers([](const TModalRequest& request) {
            return TModalAnswer::Button((request.Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK);
        });
        const QStringList log = CompileInto(form, target, "anlage", true);
        EXPECT_TRUE(started_.empty()) << log.join('\n').toStdString();
        EXPECT_FALSE(log.filter("Other accounts may change the folder " + Path(row.Changed) + " (").isEmpty())
            << log.join('\n').toStdString();
        form_.reset();
    }
}

// The user's own folder (mode 0755) inside a folder all accounts share with
// the sticky bit (as /tmp): no other account may rename or replace what the
// user owns there, so Compile + Start starts the program.
TEST_F(CompilerTest, AStartFromTheUsersOwnFolderInAStickySharedFolderStarts)
{
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Geteilt/Meins"));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("")).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Path("Geteilt")).constData(), 01777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Path("Geteilt/Meins")).constData(), 0755), 0);
    TForm1& form = Create();
    TModalHook answers([](const TModalRequest& request) {
        return TModalAnswer::Button((request.Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK);
    });
    const QStringList log = CompileInto(form, Path("Geteilt/Meins/"), "anlage", true);
    EXPECT_EQ(started_.size(), 1u) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter("NOT STARTED").isEmpty()) << log.join('\n').toStdString();
}

// The panel's close of a compiled program only asks the main window to close;
// once that close is through, the panel goes too, so the program ends.
TEST_F(CompilerTest, CompiledProgramsPanelGoesWithItsMainWindow)
{
    {
        TForm1 editor(QStringList{Path("zentrika40")});
        editor.MainBoard->InsertObject(CreateComponent("TBTAnd"));
        const TFlagScope compiled(SaveCompiled, true);
        editor.SaveProject(Program() + "comp.mod");
    }
    // Slow: the fast loop would keep this test's message processing to itself.
    WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
    TForm1& form = Create({}, "anlage");
    form.show();
    ASSERT_FALSE(form.Closed());
    ProcessEventsUntil([] { return SimulationRunning; });
    QWidget* panel = form.Frontplatte->Window();
    ASSERT_TRUE(panel && panel->isVisible());
    // From the run's own message processing, as a click on the close box comes.
    QMetaObject::invokeMethod(panel, [panel] { panel->close(); }, Qt::QueuedConnection);
    // The run stops first and the close comes again with the close timer
    // (the main window's own rule while a run is on); nothing else waits.
    auto* closeTimer = form.findChild<QTimer*>("CloseTimer");
    ASSERT_NE(closeTimer, nullptr);
    EXPECT_TRUE(ProcessEventsUntil([] { return !SimulationRunning; }));
    EXPECT_TRUE(closeTimer->isActive());
    EXPECT_FALSE(form.Closed());
    closeTimer->start(0);
    EXPECT_TRUE(ProcessEventsUntil([&form] { return form.Closed(); }));
    EXPECT_FALSE(panel->isVisible());
}

// A compiled program shows its panel window and nothing else, and the panel
// on the screen even where the operator's last run left it on another one.
TEST_F(CompilerTest, CompiledProgramShowsOnlyItsPanelAndThatOnTheScreen)
{
    {
        TForm1 editor(QStringList{Path("zentrika40")});
        editor.MainBoard->InsertObject(CreateComponent("TBTAnd"));
        const TFlagScope compiled(SaveCompiled, true);
        editor.SaveProject(Program() + "comp.mod");
        ASSERT_TRUE(editor.Frontplatte->AutoSave());
        auto& panel = static_cast<TFrontplatte&>(*editor.Frontplatte);
        panel.SetWindowBounds(QRect(-5000, 9000, 300, 200));
        TIniFile states(PanelRunStateFileName(Program() + "comp.mod"));
        panel.SaveDefaultSettings(states);
    }
    WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
    TForm1& form = Create({}, "anlage");
    form.show();
    ASSERT_FALSE(form.Closed());
    ProcessEventsUntil([] { return SimulationRunning; });
    EXPECT_FALSE(form.isVisible());
    QWidget* panel = form.Frontplatte->Window();
    ASSERT_TRUE(panel && panel->isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    EXPECT_TRUE(screen.contains(panel->frameGeometry())) << panel->x() << "," << panel->y();
    form.close();
    ProcessEventsUntil([&form] { return form.Closed(); });
}

// A compiled program whose panel keeps its last settings takes what changed
// while it ran into its package when it closes, and has it at the next
// start; without that option its package stays as compiled.
TEST_F(CompilerTest, ACompiledProgramKeepingItsSettingsKeepsWhatChangedInItsPackage)
{
    // Slow: the fast loop would keep this test's message processing to itself.
    WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps);
        const QString folder = keeps ? "Behalten/" : "Fest/";
        SetProgramFolder(Program());
        TForm1& editor = Create();
        ASSERT_NE(Paste(*editor.MainBoard, "TBTRAM"), nullptr);
        dynamic_cast<TFrontplatte&>(*editor.Frontplatte).AutoSaveOption = keeps;
        CompileInto(editor, Path(folder), "anlage");
        const std::string compiled = ReadFile(folder + "comp.mod");
        ASSERT_FALSE(compiled.empty());

        SetProgramFolder(QStringToAnsi(Path(folder)));
        TForm1& form = Create({}, folder + "anlage");
        form.show();
        ASSERT_TRUE(ProcessEventsUntil([] { return SimulationRunning; }));
        // What the circuit wrote into its memory while it ran.
        Find<TBTRAM>(*form.MainBoard)->Memory[7] = 0x5A;
        form.close();
        ASSERT_TRUE(ProcessEventsUntil([&form] { return form.Closed(); }));

        if (!keeps) {
            EXPECT_TRUE(ReadFile(folder + "comp.mod") == compiled) << "the package was written";
            continue;
        }
        EXPECT_FALSE(ReadFile(folder + "comp.mod") == compiled) << "the package was not written";
        // Written as every save is: nothing is left beside it.
        EXPECT_EQ(QDir(Path(folder)).entryList({"comp.mod*", "*.tmp"}, QDir::Files), QStringList{"comp.mod"});
        TForm1& again = Create({}, folder + "anlage");
        again.show();
        ASSERT_FALSE(again.Closed());
        EXPECT_EQ(Find<TBTRAM>(*again.MainBoard)->Memory[7], 0x5A);

        // A package that cannot be written is reported, and the program
        // ends all the same: it has no other way out.
        ASSERT_TRUE(QFile::remove(Path(folder + "comp.mod")));
        ASSERT_TRUE(QDir().mkpath(Path(folder + "comp.mod")));
        ASSERT_TRUE(ProcessEventsUntil([] { return SimulationRunning; }));
        TModalHook error({TModalAnswer::Button(IDOK)});
        again.close();
        ASSERT_TRUE(ProcessEventsUntil([&again] { return again.Closed(); }));
        ASSERT_EQ(error.Requests().size(), 1u);
        EXPECT_EQ(error.Requests()[0].Flags & MB_ICONERROR, MB_ICONERROR);
    }
}

// A serial device the project reaches through the program folder's port
// mapping is reached by the compiled copy too: the mapping goes along.
TEST_F(CompilerTest, TheCompiledCopyReachesTheSerialDevicesOfThePortMapping)
{
    TPtyPair meter;
    WriteFile("ComPorts.ini", QByteArray("[COM]\r\n5=") + meter.PortName().c_str() + "\r\n");
    TForm1& form = Create();
    const QStringList log = CompileInto(form, Path("Ziel/"), "anlage");
    EXPECT_TRUE(log.contains("comports.ini ... OK")) << log.join('\n').toStdString();

    // Run from its own folder, the copy opens COM 5 on the meter's line.
    SetProgramFolder(QStringToAnsi(Path("Ziel/")));
    int error = 0;
    const std::unique_ptr<TSerialLine> line = OpenSerialLine(5, error);
    ASSERT_NE(line, nullptr) << error;
    meter.Device.Write("1.234\r");
    QElapsedTimer waited;
    waited.start();
    std::string read;
    Byte buffer[16];
    while (read.size() < 6 && waited.elapsed() < 5000) {
        const Integer n = line->Read(buffer, sizeof buffer);
        if (n > 0)
            read.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
        else
            QTest::qWait(10);
    }
    EXPECT_EQ(read, "1.234\r");
}

// A compiled program opens its panel window as the project saved it: the
// window's size, and a frame the user may size exactly when the project says so.
TEST_F(CompilerTest, CompiledProgramShowsThePanelWindowAsSaved)
{
    // Slow: the fast loop would keep this test's message processing to itself.
    WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
    for (const bool scalable : {false, true}) {
        SCOPED_TRACE(scalable);
        const QString folder = scalable ? "Gross/" : "Fest/";
        SetProgramFolder(Program());
        TForm1& editor = Create();
        editor.MainBoard->InsertObject(CreateComponent("TBTAnd"));
        auto& panel = dynamic_cast<TFrontplatte&>(*editor.Frontplatte);
        panel.Skalierbar = scalable;
        panel.SetWindowBounds(QRect(40, 30, 700, 520));
        CompileInto(editor, Path(folder), "anlage");

        SetProgramFolder(QStringToAnsi(Path(folder)));
        TForm1& form = Create({}, folder + "anlage");
        form.show();
        ASSERT_FALSE(form.Closed());
        ASSERT_TRUE(ProcessEventsUntil([] { return SimulationRunning; }));
        QWidget* window = form.Frontplatte->Window();
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(window->size(), QSize(700, 520));
        EXPECT_EQ(window->minimumSize() != window->maximumSize(), scalable)
            << window->minimumSize().width() << " " << window->maximumSize().width();
        form.StopRequest();
    }
}

// A publishing panel's program takes the web-server add-on along, and the
// compiled copy starts the one in its own folder wherever that is moved.
TEST_F(CompilerTest, APublishingProgramTakesTheWebAddOnAlongAndStartsTheOneBesideIt)
{
    // Slow: the fast loop would keep this test's message processing to itself.
    WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
    ASSERT_TRUE(QDir().mkpath(Path("WebServer")));
    WriteFile("WebServer/zentrika-webserver", "#!/bin/sh\n");
    QFile::setPermissions(Path("WebServer/zentrika-webserver"),
                          QFile::permissions(Path("WebServer/zentrika-webserver")) | QFileDevice::ExeOwner);
    WriteFile("WebServer/WebServer.ini", "[Server]\r\nPort=8090\r\n");
    std::vector<AnsiString> starts;
    SetShellLauncher([&](const TShellRequest& request) {
        starts.push_back(request.File);
        return true;
    });
    // No add-on answers: the program starts one.
    const TReservedPort closedPort;
    {
        TForm1& editor = Create();
        dynamic_cast<TFrontplatte&>(*editor.Frontplatte).SetWebMode(1);
        const QStringList log = CompileInto(editor, Path("Ziel/"), "anlage");
        EXPECT_TRUE(log.contains("zentrika-webserver ... OK")) << log.join('\n').toStdString();
        EXPECT_TRUE(log.contains("webserver.ini ... OK")) << log.join('\n').toStdString();
        EXPECT_TRUE(QFileInfo(Path("Ziel/WebServer/zentrika-webserver")).isExecutable());
    }
    ASSERT_TRUE(QDir().rename(Path("Ziel"), Path("Verschoben")));
    SetProgramFolder(QStringToAnsi(Path("Verschoben/")));
    TForm1& form = Create({}, "Verschoben/anlage");
    WebLinkPort = closedPort.Port();
    form.show();
    ASSERT_TRUE(ProcessEventsUntil([] { return SimulationRunning; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !starts.empty(); }));
    EXPECT_EQ(starts, std::vector<AnsiString>{QStringToAnsi(Path("Verschoben/WebServer/zentrika-webserver"))});
    form.StopRequest();
    SetShellLauncher({});
}

// ---- End to end ----------------------------------------------------------------------

// Gates set an RS flip-flop: once the compiled program has run, its state
// file says Q=1.
TEST_F(CompilerTest, CompiledProgramStartsOnItsOwnRunsTheProjectAndKeepsItsState)
{
    {
        TTestBoard test;
        RegisterRows(GateRows());
        RegisterRows(FlipFlopRows());
        auto* gate = test.Place("TBTAnd", 100, 100);        // open inputs: high
        auto* inverter = test.Place("TBTInverter", 400, 300);
        auto* flipFlop = test.Place("TBTRSFF", 700, 100);
        test.Connect(gate, 0, flipFlop, 0);
        test.Connect(gate, 0, inverter, 0);
        test.Connect(inverter, 0, flipFlop, 1);
        TFileStream file(QtFileName(Program() + "Gatter.prj").toStdString(), TFileMode::fmCreate);
        TWriter writer(file);
        WriteFileHeader(writer, false);
        test.Board().WriteObjects(file, writer, false);
        TFrontplatte panel;
        panel.RootDesign()->WriteToStream(file, writer);
        panel.WriteToStream(file, writer);
    }
    TForm1& form = Create();
    form.OpenProject(Program() + "Gatter.prj");
    TCompiler::ProgramExecutable = [] { return QStringLiteral(ZK_PROGRAM_DIR "/zentrika40"); };

    QProcess program;
    PrepareProgramProcess(program);
    TCompiler::StartProgram = [&program](const TCompiler::TStart& start) {
        program.setWorkingDirectory(start.FolderName);
        program.start(start.ProgramName, {});
        return pid_t(1);
    };
    const QStringList log = CompileInto(form, Path("Stand-alone/"), "gatter", true);
    ASSERT_TRUE(log.contains("gatter ... OK")) << log.join('\n').toStdString();
    ASSERT_TRUE(program.waitForStarted(30000));
    EXPECT_TRUE(TerminateProgramProcess(program)) << "the compiled program did not end as asked";

    const std::string states = ReadFile("Stand-alone/COMP_Default.set");
    EXPECT_TRUE(QRegularExpression(R"(\[MAIN\.RS\d+\]\r?\n(?:[^\[]*\n)?Q=1)").match(QString::fromStdString(states)).hasMatch())
        << states;
    // A compiled program writes no backup of its project.
    EXPECT_FALSE(QFile::exists(Path("Stand-alone/Backup.prj")));
}

// Compile + Start in the user's own folder with the program's own start:
// the real program written there starts on its own, in its folder, runs
// the project (its flip-flop's state kept when it is asked to end), and
// inherits no blocked signal of this program's.
TEST_F(CompilerTest, CompileAndStartRunsTheRealProgramInTheUsersOwnFolder)
{
    {
        TTestBoard test;
        RegisterRows(GateRows());
        RegisterRows(FlipFlopRows());
        auto* gate = test.Place("TBTAnd", 100, 100);
        auto* inverter = test.Place("TBTInverter", 400, 300);
        auto* flipFlop = test.Place("TBTRSFF", 700, 100);
        test.Connect(gate, 0, flipFlop, 0);
        test.Connect(gate, 0, inverter, 0);
        test.Connect(inverter, 0, flipFlop, 1);
        TFileStream file(QtFileName(Program() + "Gatter.prj").toStdString(), TFileMode::fmCreate);
        TWriter writer(file);
        WriteFileHeader(writer, false);
        test.Board().WriteObjects(file, writer, false);
        TFrontplatte panel;
        panel.RootDesign()->WriteToStream(file, writer);
        panel.WriteToStream(file, writer);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(Path("")).constData(), 0755), 0);
    TForm1& form = Create();
    form.OpenProject(Program() + "Gatter.prj");
    TCompiler::ProgramExecutable = [] { return QStringLiteral(ZK_PROGRAM_DIR "/zentrika40"); };
    pid_t pid = -1;
    TCompiler::StartProgram = [&](const TCompiler::TStart& start) {
        // The started program shows its window where this test's does.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return pid = realStart_(start);
    };
    const QStringList log = CompileInto(form, Path("Stand-alone/"), "gatter", true);
    ASSERT_TRUE(log.contains("gatter ... OK")) << log.join('\n').toStdString();
    ASSERT_GT(pid, 0) << log.join('\n').toStdString();
    const QString proc = QStringLiteral("/proc/%1/").arg(pid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(proc + "exe").symLinkTarget() == Path("Stand-alone/gatter"); },
                                30000))
        << QFileInfo(proc + "exe").symLinkTarget().toStdString();
    EXPECT_EQ(QFileInfo(proc + "cwd").symLinkTarget(), QFileInfo(Path("Stand-alone")).canonicalFilePath());
    QFile status(proc + "status");
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QString lines = QString::fromLatin1(status.readAll());
    EXPECT_TRUE(lines.contains(QRegularExpression("SigBlk:\\s*0+\n"))) << lines.toStdString();
    // Once its window is up it has read its project; then it is asked to end.
    QTest::qWait(3000);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(proc); }, 30000)) << "the program did not end";
    const std::string states = ReadFile("Stand-alone/COMP_Default.set");
    EXPECT_TRUE(QRegularExpression(R"(\[MAIN\.RS\d+\]\r?\n(?:[^\[]*\n)?Q=1)").match(QString::fromStdString(states)).hasMatch())
        << states;
}

// A project in a folder any account may write (an archive unpacked by root
// kept mode 0777). After the open, another account (uid 65534) lays a link
// to another folder of the user's where the compile writes: at the compile
// folder's name, or at its Settings folder's name in a compile folder it made
// first. Compile + Start (every question answered yes) writes nothing into
// the user's other folder.
TEST_F(CompilerTest, ACompileFolderSwappedForALinkGetsNothingWrittenThroughIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=1\r\n");
    WriteFile("Settings/Speed.ini", "[Speed]\r\n");
    WriteFile("Settings/Colors.dat", "colors");
    const struct {
        const char* Name;
        const char* Step;
    } rows[] = {
        {"CompileFolder", "rm -rf compilation_anlage; ln -s ../../Eigen compilation_anlage"},
        {"SettingsFolder", "rm -rf compilation_anlage; mkdir compilation_anlage && "
                           "ln -s ../../../Eigen/Settings compilation_anlage/Settings"},
    };
    const std::map<QString, QByteArray> mine = {
        {"anlage", "#!/bin/sh\necho my own tool\n"},
        {"anlage.prj", "my own project"},
        {"comp.mod", "my own"},
        {"Sprache.ini", "[mine]\r\n"},
        {"Settings/HARDWARE.INI", "[mine]\r\n"},
        {"Settings/Speed.ini", "[mine]\r\n"},
        {"Settings/Colors.dat", "mine"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QProcess::execute("rm", {"-rf", Path("Team"), Path("Eigen")});
        for (const char* folder : {"Team/Anlage", "Eigen/Settings"})
            ASSERT_TRUE(QDir(folder_.path()).mkpath(folder));
        for (const auto& [name, bytes] : mine)
            WriteFile("Eigen/" + name, bytes);
        {
            TForm1& writer = Create();
            ASSERT_NE(Paste(*writer.MainBoard, "TBTRSFF"), nullptr);
            writer.SaveProject(Program() + "Team/Anlage/Anlage.prj");
            form_.reset();
        }
        ASSERT_EQ(::chmod(QFile::encodeName(Path("")).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(Path("Team")).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(Path("Team/Anlage")).constData(), 0777), 0);
        const QStringList before = QDir(Path("Eigen")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        TModalHook answers([](const TModalRequest& request) {
            return TModalAnswer::Button((request.Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK);
        });
        TForm1& form = Create();
        ASSERT_TRUE(form.OpenProject(Program() + "Team/Anlage/Anlage.prj"));
        QProcess other;
        other.setWorkingDirectory(Path("Team/Anlage"));
        other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c", row.Step});
        ASSERT_TRUE(other.waitForFinished(60000));
        ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
        started_.clear();
        const QStringList log = CompileInto(form, Path("Team/Anlage/compilation_anlage/"), "anlage", true);
        for (const auto& [name, bytes] : mine)
            EXPECT_EQ(FileBytes(Path("Eigen/" + name)), bytes) << name.toStdString() << "\n" << log.join('\n').toStdString();
        EXPECT_EQ(QDir(Path("Eigen")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before)
            << log.join('\n').toStdString();
        EXPECT_TRUE(started_.empty());
        form_.reset();
    }
}

// The compile folder lies in a folder any account may write (a team's
// shared folder, or the project's own folder unpacked with mode 0777). Once
// the compile has made its folder, another account (uid 65534) moves it
// aside and puts its own in its place, with a link to the user's other
// Settings folder in it. The copies that follow write nothing into the
// user's other folder.
TEST_F(CompilerTest, ACompileFolderReplacedDuringTheCompileGetsNothingWrittenThroughItsLinks)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    WriteFile("SPRACHE.INI", "[Sprache]\r\nSprache=1\r\n");
    WriteFile("Settings/Speed.ini", "[Speed]\r\n");
    WriteFile("Settings/Colors.dat", "colors");
    const std::map<QString, QByteArray> mine = {
        {"Settings/HARDWARE.INI", "[mine]\r\n"},
        {"Settings/Speed.ini", "[mine]\r\n"},
        {"Settings/Colors.dat", "mine"},
    };
    const struct {
        const char* Name;
        const char* Shared;    // the folder any account may write
        const char* Project;   // the project's folder
    } rows[] = {
        {"InASharedFolder", "Team", "Meins"},
        {"InTheProjectsOpenFolder", "Team", "Team"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        QProcess::execute("rm", {"-rf", Path("Team"), Path("Eigen"), Path("Meins")});
        for (const char* folder : {row.Shared, row.Project, "Eigen/Settings"})
            ASSERT_TRUE(QDir(folder_.path()).mkpath(folder));
        for (const auto& [name, bytes] : mine)
            WriteFile("Eigen/" + name, bytes);
        const AnsiString project = Program() + row.Project + "/Anlage.prj";
        {
            TForm1& writer = Create();
            ASSERT_NE(Paste(*writer.MainBoard, "TBTRSFF"), nullptr);
            writer.SaveProject(project);
            form_.reset();
        }
        ASSERT_EQ(::chmod(QFile::encodeName(Path("")).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(Path(row.Shared)).constData(), 0777), 0);
        TModalHook answers([](const TModalRequest& request) {
            return TModalAnswer::Button((request.Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK);
        });
        TForm1& form = Create();
        ASSERT_TRUE(form.OpenProject(project));
        int swaps = 0;
        TCompiler::ProgramExecutable = [&] {
            if (swaps++ == 0) {
                QProcess other;
                other.setWorkingDirectory(Path(row.Shared));
                other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                                        "mv compilation_anlage old && mkdir compilation_anlage && "
                                        "ln -s ../../Eigen/Settings compilation_anlage/Settings"});
                EXPECT_TRUE(other.waitForFinished(60000));
                EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
            }
            return Path("zentrika40");
        };
        started_.clear();
        const QStringList log =
            CompileInto(form, Path(QString(row.Shared) + "/compilation_anlage/"), "anlage", true);
        EXPECT_GT(swaps, 0);
        for (const auto& [name, bytes] : mine)
            EXPECT_EQ(FileBytes(Path("Eigen/" + name)), bytes) << name.toStdString() << "\n" << log.join('\n').toStdString();
        EXPECT_EQ(QDir(Path("Eigen/Settings")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3)
            << log.join('\n').toStdString();
        EXPECT_TRUE(started_.empty());
        form_.reset();
    }
}

} // namespace
