// Files from someone else, unpacked with a user's library beside them: a
// project, a macro folder read by the palette (and a macro imported from
// it), a library file loaded onto the board. Reading any of them runs no
// code of the library; the component keeps the pins its record stored
// until the user starts a run, where a library new to this machine waits
// for a question naming its file: No loads nothing, Yes loads it and is
// not asked again.
#include "shell/ShellFixture.h"

#include "components/digital/BT_FlipFlop.h"
#include "components/digital/BT_Speicher.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_Files.h"
#include "components/system/BT_Sound.h"
#include "engine/Makro.h"
#include "fakes/FakeWebBrowser.h"
#include "panel/framework/FP_Decorations.h"
#include "panel/framework/Frontplatte.h"
#include "panel/instruments/BT_Browser.h"
#include "panel/instruments/BT_Graf.h"
#include "panel/instruments/BT_MediaPlayer.h"
#include "panel/instruments/BT_Projektor.h"
#include "panel/instruments/FP_Browser.h"
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/FP_MediPlayer.h"
#include "panel/instruments/FP_Projektor.h"
#include "platform/Dialogs.h"
#include "platform/SoundPlayback.h"
#include "support/ElfShapes.h"
#include "support/TestNames.h"

#include <QProcess>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class StrangersFilesTest : public TShellFixture {
public:
    void SetUp() override
    {
        TShellFixture::SetUp();
        TForm1::RegisterComponentClasses();
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Fremd"));
        ASSERT_TRUE(QFile::copy(ZK_FAKE_USER_LIBRARIES "/libUserFULL.so", Path("Fremd/libRegler.so")));
        setenv("ZK_USER_LIBRARY_MARKER", Path("marker").toLocal8Bit().constData(), 1);
    }
    void TearDown() override
    {
        unsetenv("ZK_USER_LIBRARY_MARKER");
        TShellFixture::TearDown();
    }
    // What of the library ran so far.
    QByteArray Ran() const { return FileBytes(Path("marker")); }
    AnsiString Stranger(const char* name) const { return Program() + "Fremd/" + name; }

    // The stranger's component on the main board: one input and one output
    // stored, the library named by its Windows name where it lies.
    void PutUserLibrary(TForm1& form) const
    {
        TIOBauteil* dll = CreateComponent("TBTDLL");
        static_cast<TBTDLL*>(dll)->FileName = Stranger("Regler.dll");
        dll->SetInputCount(1);
        dll->SetOutputCount(1);
        dll->X = 300;
        dll->Y = 100;
        dll->LayoutPins();
        form.MainBoard->InsertObject(dll);
    }
    template <class T>
    static T* Find(TPlatine& board)
    {
        return TShellFixture::Find<T>(board);
    }
    template <class T>
    static T* Paste(TPlatine& board, const char* className)
    {
        return dynamic_cast<T*>(TShellFixture::Paste(board, className));
    }
};

struct TStrangersFile {
    const char* Name;
    const char* File;   // in the stranger's folder
    // Writes the file from the main board, which holds the component.
    std::function<void(TForm1&, const AnsiString&)> Write;
    // Reads it as the program does; the component it brought.
    std::function<TBTDLL*(TForm1&, const AnsiString&)> Read;
};

const TStrangersFile StrangersFiles[] = {
    {"Project", "Anlage.prj", [](TForm1& form, const AnsiString& file) { form.SaveProject(file); },
     [](TForm1& form, const AnsiString& file) {
         EXPECT_TRUE(form.OpenProject(file));
         return StrangersFilesTest::Find<TBTDLL>(*form.MainBoard);
     }},
    {"MacroFolder", "Regler.mak", [](TForm1& form, const AnsiString& file) { form.SaveProject(file); },
     [](TForm1& form, const AnsiString& file) {
         // The palette reads every macro of the folder; the macro picked from
         // it is read onto the board.
         form.MacroFolder = ExtractFilePath(file);
         Control<QAction>(form, "Makros1")->trigger();
         EXPECT_EQ(form.Bibo->Entries.size(), 1u);
         form.ImportMacroFile(file, false, form.MainBoard);
         TMakro* macro = StrangersFilesTest::Find<TMakro>(*form.MainBoard);
         return macro && macro->InnerBoard() ? StrangersFilesTest::Find<TBTDLL>(*macro->InnerBoard()) : nullptr;
     }},
    {"LibraryFile", "Regler.bib",
     [](TForm1& form, const AnsiString& file) {
         TModalHook hook({TModalAnswer::File(file)});
         Control<QAction>(form, "SaveBibo1")->trigger();
     },
     [](TForm1& form, const AnsiString& file) {
         TModalHook hook({TModalAnswer::File(file)});
         Control<QAction>(form, "LoadBibo1")->trigger();
         return StrangersFilesTest::Find<TBTDLL>(*form.MainBoard);
     }},
};

class StrangersFilesTable : public StrangersFilesTest, public ::testing::WithParamInterface<TStrangersFile> {};

TEST_P(StrangersFilesTable, NothingOfTheLibraryRunsUntilTheUserStartsAndLetsItIn)
{
    const TStrangersFile& row = GetParam();
    const AnsiString file = Stranger(row.File);
    TForm1& form = Create();
    PutUserLibrary(form);
    row.Write(form, file);
    form.ResetProject();
    ASSERT_TRUE(QFileInfo::exists(AnsiToQString(file)));

    TBTDLL* dll = nullptr;
    {
        TModalHook nobody([](const TModalRequest& request) {
            ADD_FAILURE() << "asked while reading: " << request.Text;
            return TModalAnswer::Cancel();
        });
        dll = row.Read(form, file);
    }
    ASSERT_NE(dll, nullptr);
    EXPECT_EQ(Ran(), "");
    EXPECT_EQ(dll->LibraryHandle, nullptr);
    EXPECT_EQ(dll->InputCount, 1);
    EXPECT_EQ(dll->OutputCount, 1);

    TPlatine& board = *form.MainBoard;
    const auto start = [&](Integer answer) {
        TModalHook hook([&](const TModalRequest&) { return TModalAnswer::Button(answer); });
        board.PrepareSimulation();
        board.Step();
        board.StopSimulation();
        return hook.Requests();
    };
    // No: nothing loaded, the stored pins stay; the question names the file.
    const std::vector<TModalRequest> refused = start(IDNO);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Details, Stranger("libRegler.so"));
    EXPECT_EQ(Ran(), "");
    EXPECT_EQ(dll->LibraryHandle, nullptr);
    EXPECT_EQ(dll->InputCount, 1);
    // Yes: loaded with its pins, asked once only.
    EXPECT_EQ(start(IDYES).size(), 1u);
    EXPECT_EQ(Ran(), "loaded;InitValues;");
    EXPECT_NE(dll->LibraryHandle, nullptr);
    EXPECT_EQ(dll->InputCount, 2);
    EXPECT_EQ(start(IDNO).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Doors, StrangersFilesTable, ::testing::ValuesIn(StrangersFiles), TRowName());

// The library the user lets in is the library that runs: renamed over
// by another one while the question waits, the bytes shown are still the
// bytes loaded.
TEST_F(StrangersFilesTest, TheLibraryLetInIsTheOneThatRunsThoughItIsReplacedDuringTheQuestion)
{
    const AnsiString project = Stranger("Anlage.prj");
    {
        TForm1& writer = Create();
        PutUserLibrary(writer);
        writer.SaveProject(project);
    }
    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(project));
    TModalHook hook([&](const TModalRequest&) {
        // Another library (it runs no InitValues) takes the name.
        EXPECT_TRUE(QFile::copy(ZK_FAKE_USER_LIBRARIES "/libUserSUM.so", Path("Fremd/other.so")));
        EXPECT_EQ(::rename(QFile::encodeName(Path("Fremd/other.so")).constData(),
                           QFile::encodeName(Path("Fremd/libRegler.so")).constData()),
                  0);
        return TModalAnswer::Button(IDYES);
    });
    TPlatine& board = *form.MainBoard;
    board.PrepareSimulation();
    board.Step();
    board.StopSimulation();
    EXPECT_EQ(hook.Requests().size(), 1u);
    EXPECT_EQ(Ran(), "loaded;InitValues;");
}

// A library loads a helper library from beside it: the question names both,
// and a helper replaced later is asked about again; No loads neither.
TEST_F(StrangersFilesTest, AHelperLibraryBesideTheLibraryIsLetInWithIt)
{
    ASSERT_TRUE(QFile::remove(Path("Fremd/libRegler.so")));
    ASSERT_TRUE(QFile::copy(ZK_FAKE_USER_LIBRARIES "/libUserHELPED.so", Path("Fremd/libRegler.so")));
    ASSERT_TRUE(QFile::copy(ZK_FAKE_USER_LIBRARIES "/libUserHelper.so", Path("Fremd/libUserHelper.so")));
    const AnsiString project = Stranger("Anlage.prj");
    {
        TForm1& writer = Create();
        PutUserLibrary(writer);
        writer.SaveProject(project);
    }
    const auto start = [&](Integer answer) {
        TForm1& form = Create();
        EXPECT_TRUE(form.OpenProject(project));
        TModalHook hook([&](const TModalRequest&) { return TModalAnswer::Button(answer); });
        TPlatine& board = *form.MainBoard;
        board.PrepareSimulation();
        board.Step();
        board.StopSimulation();
        TBTDLL* dll = Find<TBTDLL>(board);
        const std::pair<std::vector<TModalRequest>, Integer> result{hook.Requests(), dll ? dll->InputCount : -1};
        form_.reset();
        return result;
    };
    const auto [first, inputs] = start(IDYES);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].Details, Stranger("libRegler.so") + "\n" + Stranger("libUserHelper.so"));
    EXPECT_EQ(inputs, 1);
    EXPECT_EQ(Ran(), "helper1;loaded;");
    EXPECT_TRUE(start(IDYES).first.empty());   // the same bytes: not asked again

    // Another helper under the same name beside it.
    ASSERT_TRUE(QFile::remove(Path("Fremd/libUserHelper.so")));
    ASSERT_TRUE(QFile::copy(ZK_FAKE_USER_LIBRARIES "/other/libUserHelper.so", Path("Fremd/libUserHelper.so")));
    const QByteArray ran = Ran();
    const auto [again, refusedInputs] = start(IDNO);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].Details, Stranger("libUserHelper.so"));
    EXPECT_EQ(Ran(), ran);
    EXPECT_EQ(refusedInputs, 1);   // the stored pins stay
}

// A user's library and the library it needs, laid out as bin/ with ../lib or
// found in a fixed folder (a team's), in folders of an archive that any
// account may write. Another account (uid 65534) plants a library of the
// needed name where the loader would look: in the machine's shared temporary
// folder, over the needed one while the question waits, in the fixed
// folder, in a folder the library's $ORIGIN climbs to out of the copy's
// folder, in a folder of the library path after a ";". The stranger's
// library may come without its section table, or as a file whose dynamic
// table has no end (a million entries under 65,000 dynamic sections).
// Nothing planted runs: the question names every file that will run and
// those files run, from copies in the user's own runtime folder; a folder
// another account may write where the loader would look refuses the
// library, naming the folder, and a file beyond what is read is refused,
// naming it and the bound.
struct TPlantedLibrary {
    const char* Name;
    const char* Layout;   // the library's build: "Layered" (bin/ + ../lib) or "Team"
    // What the other account does before the start, and while the question waits.
    const char* Before;
    const char* During;
    std::vector<const char*> Asked;   // the files the question names; none: refused
    const char* Refused = "team";     // what the refusal names, in the test's folder
    // The Team build's search folder, in the test's folder; reached from
    // the copy's $ORIGIN, climbing out of the copy's folder, or named.
    const char* TeamFolder = "team";
    bool FromOrigin = false;
    mode_t TeamMode = 0755;
    QByteArray (*Shipped)(QByteArray) = nullptr;   // the built library as the stranger ships it
    std::vector<const char*> LibraryPath;          // LD_LIBRARY_PATH's folders, joined by ";"
    const char* Unpacked = "";                     // what else the user unpacked, before the start
};

// The library needing "$LIB" where it needed the helper: the loader makes a
// relative name of it ("lib/x86_64-linux-gnu"), taken from the working folder.
QByteArray NeedingLibToken(QByteArray library)
{
    const QByteArray needed("libUserHelper.so\0", 17);
    QByteArray token("$LIB");
    token.append(needed.size() - token.size(), '\0');
    return library.replace(needed, token);
}

const TPlantedLibrary PlantedLibraries[] = {
    {"SharedTemporaryFolder", "Layered", "mkdir -p shared/lib && cp other/libUserHelper.so shared/lib/", "",
     {"Fremd/bin/libRegler.so", "Fremd/lib/libUserHelper.so"}},
    {"OverTheNeededOneDuringTheQuestion", "Layered", "",
     "cp other/libUserHelper.so Fremd/lib/planted && mv Fremd/lib/planted Fremd/lib/libUserHelper.so",
     {"Fremd/bin/libRegler.so", "Fremd/lib/libUserHelper.so"}},
    {"FixedFolderOfTheUser", "Team", "", "", {"Fremd/bin/libRegler.so", "team/libUserHelper.so"}},
    {"FixedFolderOthersMayWrite", "Team", "", "cp other/libUserHelper.so team/planted && mv team/planted team/libUserHelper.so",
     {}, "team", "team", false, 0777},
    {"LibraryWithoutSections", "Team", "", "cp other/libUserHelper.so team/planted && mv team/planted team/libUserHelper.so",
     {}, "team", "team", false, 0777, WithoutSections},
    {"OriginClimbingOutOfTheCopy", "Team", "mkdir -p shared/lib && cp other/libUserHelper.so shared/lib/", "", {},
     "shared/lib", "shared/lib", true},
    {"SemicolonInTheLibraryPath", "Team", "mkdir -p shared/lib && cp other/libUserHelper.so shared/lib/", "", {},
     "shared/lib", "team", false, 0755, nullptr, {"nowhere", "shared/lib"}},
    {"EndlessDynamicTable", "Team", "", "", {}, "Fremd/bin/libRegler.so: DT_NULL > 4096", "team", false, 0755,
     [](QByteArray) { return EndlessDynamicTable(1000000, 65000); }},
    // The loader's capability subfolders of the fixed folder, which it tries
    // before the folder: one this processor's loader searches, and one of
    // another processor's.
    {"CapabilitySubfolderOfTheFixedFolder", "Team", "", "", {}, "team/tls/x86_64/libUserHelper.so", "team", false, 0755,
     nullptr, {}, "rm team/libUserHelper.so && mkdir -p team/tls/x86_64 && cp other/libUserHelper.so team/tls/x86_64/"},
    {"PlatformSubfolderOfAnotherProcessor", "Team", "", "", {}, "team/tls/haswell/libUserHelper.so", "team", false,
     0755, nullptr, {}, "mkdir -p team/tls/haswell && cp other/libUserHelper.so team/tls/haswell/"},
    // Its program headers counted where a reader finds them and the loader does not.
    {"ProgramHeadersCountedInTheFirstSection", "Team", "", "", {}, "Fremd/bin/libRegler.so: e_phnum", "team", false,
     0755, ProgramHeadersCountedInTheFirstSection},
    {"LibTokenInANeededName", "Team", "cp other/libUserHelper.so Fremd/lib/x86_64-linux-gnu", "", {},
     "Fremd/bin/libRegler.so: DT_NEEDED $LIB", "team", false, 0755, NeedingLibToken},
    // Files each within the bound of one, beyond it together.
    {"BytesReadInAll", "Team", "", "", {}, "team/libUserHelper.so: bytes > 268435456", "team", false, 0755, nullptr, {},
     "truncate -s 200M Fremd/bin/libRegler.so && truncate -s 100M team/libUserHelper.so"},
};

class PlantedLibrariesTable : public StrangersFilesTest, public ::testing::WithParamInterface<TPlantedLibrary> {
protected:
    // A shell command run as another account, in the test's folder.
    void AsAnotherAccount(const char* command)
    {
        if (!*command)
            return;
        QProcess other;
        other.setWorkingDirectory(Path(""));
        other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c", command});
        ASSERT_TRUE(other.waitForFinished(60000));
        EXPECT_EQ(other.exitCode(), 0) << command;
    }
};

TEST_P(PlantedLibrariesTable, NothingPlantedWhereTheLoaderLooksRuns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    const TPlantedLibrary& row = GetParam();
    const bool team = std::string_view(row.Layout) == "Team";
    // The test's folder lets the other account pass; the user's runtime
    // folder, and the machine's shared temporary folder.
    ASSERT_EQ(::chmod(QFile::encodeName(folder_.path()).constData(), 0711), 0);
    ASSERT_TRUE(QFile::remove(Path("Fremd/libRegler.so")));
    ASSERT_TRUE(QDir(folder_.path()).mkpath("runtime"));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("runtime")).constData(), 0700), 0);
    ASSERT_TRUE(QDir(folder_.path()).mkpath("shared"));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("shared")).constData(), 01777), 0);
    // The process's own runtime folder comes back at the end, for the tests after this one.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", QFile::encodeName(Path("runtime")).constData(), 1);
    setenv("TMPDIR", QFile::encodeName(Path("shared")).constData(), 1);
    for (const char* folder : {"Fremd/bin", "Fremd/lib", "team", "other"})
        ASSERT_TRUE(QDir(folder_.path()).mkpath(folder));
    // Another account's copy of the helper, which marks "helper2;" when it runs.
    ASSERT_TRUE(QFile::copy(ZK_FAKE_USER_LIBRARIES "/other/libUserHelper.so", Path("other/libUserHelper.so")));
    QByteArray library = FileBytes(QString(ZK_FAKE_USER_LIBRARIES "/") + row.Layout + "/libUserHELPED.so");
    if (team) {
        const QByteArray placeholder = "/zk-team-folder-placeholder-";
        const qsizetype at = library.indexOf(placeholder);
        ASSERT_GE(at, 0);
        const qsizetype length = library.indexOf('\0', at) - at;
        // From the copy of bin/ (runtime/zentrika-library-*/<the test's
        // folder>/Fremd/bin) up to the test's folder.
        const QByteArray folder = row.FromOrigin ? "$ORIGIN/" + QByteArray("../").repeated(QDir::cleanPath(Path("")).count('/') + 4) + row.TeamFolder
                                                 : QFile::encodeName(Path(row.TeamFolder));
        ASSERT_LT(folder.size(), length);
        library.replace(at, length, folder + QByteArray(length - folder.size(), '\0'));
    }
    WriteFile("Fremd/bin/libRegler.so", row.Shipped ? row.Shipped(library) : library);
    ASSERT_TRUE(QFile::copy(ZK_FAKE_USER_LIBRARIES "/libUserHelper.so", Path(team ? "team/libUserHelper.so" : "Fremd/lib/libUserHelper.so")));
    // Unpacked from an archive: every folder of it any account may write.
    for (const char* folder : {"Fremd", "Fremd/bin", "Fremd/lib", "other"})
        ::chmod(QFile::encodeName(Path(folder)).constData(), 0777);
    if (*row.Unpacked) {
        QProcess user;
        user.setWorkingDirectory(Path(""));
        user.start("sh", {"-c", row.Unpacked});
        ASSERT_TRUE(user.waitForFinished(60000));
        ASSERT_EQ(user.exitCode(), 0) << row.Unpacked;
    }
    ::chmod(QFile::encodeName(Path("team")).constData(), row.TeamMode);
    AsAnotherAccount(row.Before);
    struct TKeptLibraryPath {
        QByteArray Kept = qgetenv("LD_LIBRARY_PATH");
        ~TKeptLibraryPath() { Kept.isNull() ? qunsetenv("LD_LIBRARY_PATH") : qputenv("LD_LIBRARY_PATH", Kept); }
    } keptLibraryPath;
    QStringList searched;
    for (const char* folder : row.LibraryPath)
        searched << Path(folder);
    if (!searched.isEmpty())
        qputenv("LD_LIBRARY_PATH", QFile::encodeName(searched.join(';')));

    const AnsiString project = Stranger("Anlage.prj");
    {
        TForm1& writer = Create();
        PutUserLibrary(writer);
        Find<TBTDLL>(*writer.MainBoard)->FileName = Stranger("bin/Regler.dll");
        writer.SaveProject(project);
    }
    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(project));
    std::vector<TModalRequest> asked;
    {
        TModalHook hook([&](const TModalRequest& request) {
            asked.push_back(request);
            if ((request.Flags & 0xF) == MB_YESNO)
                AsAnotherAccount(row.During);
            return TModalAnswer::Button((request.Flags & 0xF) == MB_YESNO ? IDYES : IDOK);
        });
        if (row.Asked.empty())
            AsAnotherAccount(row.During);
        TPlatine& board = *form.MainBoard;
        board.PrepareSimulation();
        board.Step();
        board.StopSimulation();
    }
    TBTDLL* dll = Find<TBTDLL>(*form.MainBoard);
    ASSERT_NE(dll, nullptr);
    ASSERT_EQ(asked.size(), 1u);
    if (row.Asked.empty()) {
        EXPECT_EQ(asked[0].Flags & MB_ICONERROR, MB_ICONERROR);
        EXPECT_EQ(asked[0].Details, Program() + row.Refused);
        EXPECT_EQ(Ran(), "");
        EXPECT_EQ(dll->LibraryHandle, nullptr);
    } else {
        AnsiString files;
        for (const char* file : row.Asked)
            files += (files.empty() ? "" : "\n") + Program() + file;
        EXPECT_EQ(asked[0].Details, files);
        EXPECT_EQ(Ran(), "helper1;loaded;");
        EXPECT_EQ(dll->InputCount, 1);   // the helper that was let in gives one input
    }
    EXPECT_EQ(QDir(Path("runtime")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    unsetenv("TMPDIR");
}

INSTANTIATE_TEST_SUITE_P(Doors, PlantedLibrariesTable, ::testing::ValuesIn(PlantedLibraries), TRowName());

// A stranger's browser element, read with a project, with the macro folder
// the palette reads and with a macro imported from it: the elements made
// while reading open nothing, neither the stranger's address nor the
// program's home address; the run's start opens the stranger's address, once.
struct TBrowserDoor {
    const char* Name;
    const char* File;   // in the stranger's folder
    std::function<void(TForm1&, const AnsiString&)> Read;
    bool OnTheBoard = true;   // else only read by the palette
};

const TBrowserDoor BrowserDoors[] = {
    {"Project", "Anlage.prj", [](TForm1& form, const AnsiString& file) { EXPECT_TRUE(form.OpenProject(file)); }},
    {"MacroFolder", "Regler.mak",
     [](TForm1& form, const AnsiString& file) {
         form.MacroFolder = ExtractFilePath(file);
         Control<QAction>(form, "Makros1")->trigger();
         EXPECT_EQ(form.Bibo->Entries.size(), 1u);
     },
     false},
    {"Macro", "Regler.mak",
     [](TForm1& form, const AnsiString& file) { form.ImportMacroFile(file, false, form.MainBoard); }},
};

class BrowserDoorsTable : public StrangersFilesTest, public ::testing::WithParamInterface<TBrowserDoor> {};

TEST_P(BrowserDoorsTable, AnElementMadeWhileReadingOpensNothingUntilTheRun)
{
    const TBrowserDoor& row = GetParam();
    const AnsiString file = Stranger(row.File);
    const AnsiString address = "http://127.0.0.1:9/fremd.html";
    TFakeBrowserScope browsers;
    {
        TForm1& writer = Create();
        auto* browser = Paste<TBTBrowser>(*writer.MainBoard, "TBTBrowser");
        ASSERT_NE(browser, nullptr);
        auto* element = dynamic_cast<TFP_Browser*>(browser->PanelElement);
        ASSERT_NE(element, nullptr);
        element->HomeURL = address;
        element->CurrentURL = address;
        writer.SaveProject(file);
    }
    browsers.Visited.clear();
    TForm1& form = Create();
    row.Read(form, file);
    QApplication::processEvents();
    EXPECT_EQ(browsers.Visited, std::vector<AnsiString>{});
    if (!row.OnTheBoard)
        return;
    TBTBrowser* browser = Find<TBTBrowser>(*form.MainBoard);
    if (!browser)
        if (TMakro* macro = Find<TMakro>(*form.MainBoard); macro && macro->InnerBoard())
            browser = Find<TBTBrowser>(*macro->InnerBoard());
    ASSERT_NE(browser, nullptr);
    TPlatine& board = *form.MainBoard;
    board.PrepareSimulation();
    board.Step();
    board.StopSimulation();
    EXPECT_EQ(browsers.Visited, std::vector<AnsiString>{address});
}

INSTANTIATE_TEST_SUITE_P(Doors, BrowserDoorsTable, ::testing::ValuesIn(BrowserDoors), TRowName());

// A stranger's project comes with a run-state file just under the bound of
// such files: the project's own keys and half a million of no component.
// The start reads the file once (seen from outside, through inotify) and
// takes the project's states from it; the stop writes the project's keys
// and none of the others back.
TEST_F(StrangersFilesTest, AStrangersRunStateFileIsReadOnceAndOnlyTheProjectsKeysGoBack)
{
    const AnsiString project = Stranger("Anlage.prj");
    const QString states = AnsiToQString(Stranger("ANLAGE_Default.set"));
    {
        TForm1& writer = Create();
        auto* rs = Paste<TFlipFlop>(*writer.MainBoard, "TBTRSFF");
        ASSERT_NE(rs, nullptr);
        writer.SaveProject(project);
        Control<QComboBox>(writer, "cbSpeed")->setCurrentIndex(1);
        writer.StartSimulation();
        Find<TFlipFlop>(*writer.MainBoard)->Q = true;
        writer.SB_StopClick();
    }
    const QByteArray own = FileBytes(states);
    ASSERT_TRUE(own.contains("Q=1")) << own.toStdString();
    {
        QFile file(states);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(StrangersRunState(own)), StrangersRunState(own).size());
    }
    ASSERT_GT(QFileInfo(states).size(), 30 << 20);

    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(project));
    auto* rs = Find<TFlipFlop>(*form.MainBoard);
    ASSERT_NE(rs, nullptr);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(states).constData(), IN_OPEN), 0);
    Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
    form.StartSimulation();
    ASSERT_TRUE(SimulationRunning);
    int opened = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n; at += ssize_t(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(events + at)->len))
            opened += (reinterpret_cast<inotify_event*>(events + at)->mask & IN_OPEN) != 0;
    ::close(watch);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(rs->Q);
    form.SB_StopClick();
    const QByteArray after = FileBytes(states);
    EXPECT_TRUE(after.contains("Q=")) << after.left(400).toStdString();
    EXPECT_FALSE(after.contains("Schluessel"));
    EXPECT_FALSE(after.contains("[Fremd"));
}

// Files a stranger's project names (pictures, the panel's icon, sounds, a
// film, a memory's contents, a plotter's import, a text file of lines, the
// run-state file beside it) and a macro folder it comes with, unpacked from
// an archive that holds a named pipe where a file should be: opening the
// project, reading the folder and running the project read no such pipe (a
// read would wait for a writer for ever), play nothing and leave the pipe as
// it was.
struct TNamedDataFile {
    const char* Name;
    const char* File;   // in the stranger's folder
    // Puts what names the file onto the writing window.
    std::function<void(TForm1&, const AnsiString&)> Put;
    // What the user does with the stranger's folder after opening the project.
    std::function<void(TForm1&, const AnsiString&)> Use = nullptr;
    bool NamedInProject = true;   // else found by its place
};

const TNamedDataFile NamedDataFiles[] = {
    {"Picture", "bild.bmp",
     [](TForm1& form, const AnsiString& file) {
         auto* logo = dynamic_cast<TLogo*>(form.Frontplatte->RootDesign()->AddElement("TLogo"));
         ASSERT_NE(logo, nullptr);
         logo->FileName = file;
     }},
    {"Slides", "dia.png",
     [](TForm1& form, const AnsiString& file) {
         auto* projector = StrangersFilesTest::Paste<TBTProjektor>(*form.MainBoard, "TBTProjektor");
         ASSERT_NE(projector, nullptr);
         dynamic_cast<TProjektor&>(*projector->PanelElement).Pictures = {file};
     }},
    {"Memory", "rom.hex",
     [](TForm1& form, const AnsiString& file) {
         auto* rom = StrangersFilesTest::Paste<TBTROM>(*form.MainBoard, "TBTROM");
         ASSERT_NE(rom, nullptr);
         rom->AutoLoad = true;
         rom->FileName = file;
     }},
    {"PlotterImport", "kurve.txt",
     [](TForm1& form, const AnsiString& file) {
         auto* plotter = StrangersFilesTest::Paste<TBTGraf>(*form.MainBoard, "TBTGraf");
         ASSERT_NE(plotter, nullptr);
         dynamic_cast<TFPGraf&>(*plotter->PanelElement).ImportFile = file;
     }},
    {"Sound", "ton.wav",
     [](TForm1& form, const AnsiString& file) {
         auto* sound = StrangersFilesTest::Paste<TBTSound>(*form.MainBoard, "TBTSound");
         ASSERT_NE(sound, nullptr);
         sound->WaveFile = file;
     }},
    {"MediaPlayer", "film.avi",
     [](TForm1& form, const AnsiString& file) {
         auto* player = StrangersFilesTest::Paste<TBTMediaPlayer>(*form.MainBoard, "TBTMediaPlayer");
         ASSERT_NE(player, nullptr);
         dynamic_cast<TMediPlayer&>(*player->PanelElement).FileName = file;
     }},
    {"PanelIcon", "symbol.ico",
     [](TForm1& form, const AnsiString& file) {
         auto* panel = dynamic_cast<TFrontplatte*>(form.Frontplatte.get());
         ASSERT_NE(panel, nullptr);
         panel->IconFile = file;
     }},
    {"RunStateFile", "ANLAGE_Default.set",
     [](TForm1& form, const AnsiString&) {
         ASSERT_NE(StrangersFilesTest::Paste<TBauteil>(*form.MainBoard, "TBTJKFF"), nullptr);
     },
     nullptr, false},
    {"LineReader", "zeilen.txt",
     [](TForm1& form, const AnsiString& file) {
         auto* reader = StrangersFilesTest::Paste<TBTFileReadLine>(*form.MainBoard, "TBTFileReadLine");
         ASSERT_NE(reader, nullptr);
         reader->FileName = file;
     }},
    {"MacroFolder", "Regler.mak", [](TForm1&, const AnsiString&) {},
     [](TForm1& form, const AnsiString& file) {
         form.MacroFolder = ExtractFilePath(file);
         Control<QAction>(form, "Makros1")->trigger();
     },
     false},
};

class NamedDataFilesTable : public StrangersFilesTest, public ::testing::WithParamInterface<TNamedDataFile> {};

// Plays nothing, counting what it was asked to play.
class TSilentSound : public TSoundBackend {
public:
    void Play(const AnsiString& fileName) override { Played.push_back(fileName); }
    std::vector<AnsiString> Played;
};

TEST_P(NamedDataFilesTable, APipeNamedAsADataFileIsNeitherReadNorWaitedFor)
{
    const TNamedDataFile& row = GetParam();
    const AnsiString pipe = Stranger(row.File);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const AnsiString project = Stranger("Anlage.prj");
    {
        TForm1& writer = Create();
        row.Put(writer, pipe);
        writer.SaveProject(project);
    }
    if (row.NamedInProject) {
        ASSERT_TRUE(FileBytes(AnsiToQString(project)).contains(row.File));
    }
    // Whoever opens the pipe to read is seen here and let go at once (an
    // open for writing that does not wait succeeds only with a reader).
    std::atomic<bool> done = false, read = false;
    std::thread watch([&] {
        while (!done) {
            const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                read = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    TSilentSound sound;
    SetSoundBackend(&sound);
    // A file the run cannot write its states to is said so: answered here.
    TModalHook told([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
    TForm1& form = Create();
    EXPECT_TRUE(form.OpenProject(project));
    QApplication::processEvents();
    EXPECT_FALSE(read) << "read while opening";
    if (row.Use) {
        row.Use(form, pipe);
        EXPECT_FALSE(read) << "read while in use";
    }
    Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
    form.StartSimulation();
    EXPECT_TRUE(SimulationRunning);
    QApplication::processEvents();
    form.SB_StopClick();
    done = true;
    watch.join();
    SetSoundBackend(nullptr);
    EXPECT_FALSE(read) << "read in the run";
    EXPECT_TRUE(sound.Played.empty());
    EXPECT_EQ(Ran(), "");
    struct stat status {};
    ASSERT_EQ(::lstat(pipe.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the pipe was replaced";
}

INSTANTIATE_TEST_SUITE_P(Doors, NamedDataFilesTable, ::testing::ValuesIn(NamedDataFiles), TRowName());

} // namespace
