// Files from someone else, unpacked with a user's library beside them: a
// project, a macro folder read by the palette (and a macro imported from
// it), a library file loaded onto the board. Reading any of them runs no
// code of the library; the component keeps the pins its record stored
// until the user starts a run, where a library new to this machine waits
// for a question naming its file: No loads nothing, Yes loads it and is
// not asked again.
#include "shell/ShellFixture.h"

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
#include "support/TestNames.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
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
