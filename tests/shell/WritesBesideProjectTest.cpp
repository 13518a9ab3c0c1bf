// A stranger's project, unpacked from an archive into a folder below the
// user's home, and the user's own file there (~/.bashrc). The attacker's step
// is a row: a link to the user's file at a name the program writes beside
// the project, laid into the archive, or swapped in by another account
// (uid 65534) that may write the unpacked folder after the user opened the
// project. Whatever the user then does (the panel's settings confirmed,
// Save as, a run stopped, File > Save, the real program started to run the
// project and ended by SIGTERM), the user's file keeps its bytes, the link
// stays a link, nothing of the stranger's runs, and where the user is told,
// the text names the link and the file it leads to.
#include "shell/ShellFixture.h"

#include "components/system/BT_Files.h"
#include "dialogs/DLG_Default.h"
#include "panel/framework/Frontplatte.h"
#include "platform/Dialogs.h"
#include "shell/Compiler.h"
#include "support/ProgramProcess.h"
#include "support/TestNames.h"

#include <QComboBox>
#include <QProcess>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another account (uid 65534) runs a shell line in a folder: the stranger's
// move of the moment.
void AsAnotherAccount(const QString& folder, const QString& script)
{
    QProcess other;
    other.setWorkingDirectory(folder);
    other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c", script});
    ASSERT_TRUE(other.waitForFinished(60000));
    ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
}

class WritesBesideProject;

struct TLinkDoor {
    const char* Name;
    const char* Link;   // the name in the stranger's folder that leads to the user's file
    bool Swapped;       // swapped in by another account after the open; else in the archive
    // What the user does with the opened project.
    std::function<void(WritesBesideProject& t, TForm1& form)> Act;
    bool Told = true;   // the user sees the refusal (not so a program run without a window)
};

class WritesBesideProject : public TShellFixture, public ::testing::WithParamInterface<TLinkDoor> {
public:
    using TShellFixture::Create;
    using TShellFixture::Path;
    using TShellFixture::Program;

    static constexpr const char* Canary = "home/.bashrc";
    static constexpr const char* Folder = "home/Downloads/Fremd";
    AnsiString Project() const { return Program() + Folder + "/Kessel.prj"; }
};

const TLinkDoor LinkDoors[] = {
    {"PanelSettingsConfirmed", "KESSEL_Default.set", false,
     [](WritesBesideProject&, TForm1& form) {
         TFormHook ok({[](TModalForm& dialog) { dynamic_cast<TDefault_Dlg&>(dialog).OKBtn->click(); }});
         dynamic_cast<TFrontplatte&>(*form.Frontplatte).SetupBtnClick();
     }},
    {"SaveAs", "KESSEL_Default.set", false, [](WritesBesideProject&, TForm1& form) { form.Speichernals1Click(); }},
    {"RunStopped", "KESSEL_Default.set", false,
     [](WritesBesideProject&, TForm1& form) {
         Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
         form.StartSimulation();
         form.SB_StopClick();
     }},
    {"RealProgramRunEndedBySigterm", "KESSEL_Default.set", false,
     [](WritesBesideProject& t, TForm1&) {
         ASSERT_TRUE(QFile::copy(ZK_PROGRAM_DIR "/zentrika40", t.Path("zentrika40")));
         QProcess program;
         PrepareProgramProcess(program);
         program.setWorkingDirectory(t.Path(""));
         program.start(t.Path("zentrika40"), {AnsiToQString(t.Project()), "/RUN"});
         ASSERT_TRUE(program.waitForStarted(30000));
         // A run has begun once its backup is there.
         EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(t.Path("Backup.prj")); }, 60000));
         EXPECT_TRUE(TerminateProgramProcess(program)) << "the program did not end as asked";
     },
     false},
    {"ProjectSwappedThenSaved", "Kessel.prj", true,
     [](WritesBesideProject&, TForm1& form) { form.Speichern1Click(); }},
    {"RunStateSwappedThenRunStopped", "KESSEL_Default.set", true,
     [](WritesBesideProject&, TForm1& form) {
         Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
         form.StartSimulation();
         form.SB_StopClick();
     }},
};

TEST_P(WritesBesideProject, TheUsersFileKeepsItsBytesAndTheUserIsToldWhereTheLinkLeads)
{
    const TLinkDoor& door = GetParam();
    if (door.Swapped && ::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    const QByteArray mine = "# the user's own shell settings\n";
    ASSERT_TRUE(QDir(folder_.path()).mkpath(Folder));
    WriteFile(Canary, mine);
    const QString canary = QFileInfo(Path(Canary)).canonicalFilePath();
    const QString folder = Path(Folder);
    const QString marker = Path("ran");
    {
        // The stranger's project: a flip-flop whose state the run keeps, and a
        // help file whose name would run a command in a shell.
        TForm1& writer = Create();
        ASSERT_NE(Paste(*writer.MainBoard, "TBTRSFF"), nullptr);
        dynamic_cast<TFrontplatte&>(*writer.Frontplatte).HelpFile =
            QStringToAnsi("hilfe.pdf$(touch " + marker + ")");
        writer.SaveProject(Project());
        form_.reset();
    }
    QFile::remove(folder + "/KESSEL_Default.set");
    const QString link = folder + '/' + door.Link;
    if (!door.Swapped) {
        QFile::remove(link);
        ASSERT_EQ(::symlink("../../.bashrc", QFile::encodeName(link).constData()), 0);
    }
    // Unpacked as the archive kept it: any account may write the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    for (const char* above : {"", "home", "home/Downloads"})
        ASSERT_EQ(::chmod(QFile::encodeName(Path(above)).constData(), 0755), 0);

    std::vector<QString> told;
    {
        // The file dialog answers the project's own name once (a refused save
        // shows it again: then the user cancels); a question is answered yes.
        int named = 0;
        TModalHook hook([&](const TModalRequest& request) {
            if (request.Kind == TModalKind::FileDialog)
                return named++ == 0 ? TModalAnswer::File(Project()) : TModalAnswer::Cancel();
            if ((request.Flags & 0xF) == MB_YESNO)
                return TModalAnswer::Button(IDYES);
            told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
            return TModalAnswer::Button(IDOK);
        });
        TForm1& form = Create();
        ASSERT_TRUE(form.OpenProject(Project()));
        if (door.Swapped) {
            ASSERT_NO_FATAL_FAILURE(AsAnotherAccount(folder, QStringLiteral("rm -f '%1' && ln -s ../../.bashrc '%1'").arg(door.Link)));
        }
        door.Act(*this, form);
        form_.reset();
    }
    EXPECT_EQ(FileBytes(Path(Canary)), mine);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), canary);
    EXPECT_FALSE(QFile::exists(marker));
    if (door.Told) {
        ASSERT_FALSE(told.empty());
        EXPECT_TRUE(told[0].contains(link)) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(canary)) << told[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Doors, WritesBesideProject, ::testing::ValuesIn(LinkDoors), TRowName());

// A project in a folder of its own inside a team folder any account may
// write, and another folder of the user's holding files of the same names.
// After the open, another account (uid 65534) moves the project's folder
// aside and puts a link to the user's other folder at its name. Whatever
// kind of save the user then makes, nothing is written through the name:
// the user's other files keep their bytes, none is added there, and the user
// is told that the project's folder is no longer the one opened, and where
// its name leads now.
struct TFolderSwapDoor {
    const char* Name;
    // toldOrWritten: whether the user was told something, or a file of the
    // user's other folder changed.
    std::function<void(TForm1& form, const std::function<bool()>& toldOrWritten)> Act;
    const char* DialogAnswer = nullptr;   // the file the save dialog is answered with, in the project's folder
};

// A project's folder in a team folder any account may write (Folder inside
// Team), and another folder of the user's (Mine) the stranger links to.
class TeamFolder : public TShellFixture {
public:
    static constexpr const char* Team = "home/Team";
    static constexpr const char* Folder = "home/Team/Anlage";
    static constexpr const char* Mine = "home/Eigen";

    // The team folder open to every account, the folders above it to none.
    void OpenTheTeamFolderToOthers()
    {
        ASSERT_EQ(::chmod(QFile::encodeName(Path(Team)).constData(), 0777), 0);
        for (const char* above : {"", "home"})
            ASSERT_EQ(::chmod(QFile::encodeName(Path(above)).constData(), 0755), 0);
    }

    // The stranger puts a link to the user's other folder at the project
    // folder's name; File > Save then leaves the user's project there as it
    // was, and the user is told.
    void SwappedSaveLeavesMineAndTells(TForm1& form, const std::vector<QString>& told, const QByteArray& mine)
    {
        ASSERT_NO_FATAL_FAILURE(AsAnotherAccount(Path(Team), "mv Anlage Anlage.alt && ln -s ../Eigen Anlage"));
        ASSERT_NE(Paste(*form.MainBoard, "TBTRSFF"), nullptr);
        form.Speichern1Click();
        form_.reset();
        EXPECT_EQ(FileBytes(Path(QString(Mine) + "/Anlage.prj")), mine);
        EXPECT_FALSE(told.empty());
    }
};

class ProjectFolderSwapped : public TeamFolder, public ::testing::WithParamInterface<TFolderSwapDoor> {};

const TFolderSwapDoor FolderSwapDoors[] = {
    {"Save", [](TForm1& form, const std::function<bool()>&) { form.Speichern1Click(); }},
    {"SaveAsTheSameName", [](TForm1& form, const std::function<bool()>&) { form.Speichernals1Click(); }, "Anlage.prj"},
    {"SaveAsAnotherNameInTheFolder", [](TForm1& form, const std::function<bool()>&) { form.Speichernals1Click(); },
     "Kopie.prj"},
    {"PanelSettingsConfirmed",
     [](TForm1& form, const std::function<bool()>&) {
         TFormHook ok({[](TModalForm& dialog) { dynamic_cast<TDefault_Dlg&>(dialog).OKBtn->click(); }});
         dynamic_cast<TFrontplatte&>(*form.Frontplatte).SetupBtnClick();
     }},
    {"Compiled",
     [](TForm1& form, const std::function<bool()>&) {
         TFormHook compile({[](TModalForm& dialog) { dynamic_cast<TCompiler&>(dialog).CompileBtn->click(); }});
         form.CompilierenClick();
     }},
    {"RunStoppedWithItsDataFile",
     [](TForm1& form, const std::function<bool()>& toldOrWritten) {
         Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
         form.StartSimulation();
         // The run's first step writes the data file (or is refused and says so).
         EXPECT_TRUE(QTest::qWaitFor(toldOrWritten, 10000));
         form.SB_StopClick();
         QCoreApplication::processEvents();
         QCoreApplication::processEvents();
     }},
};

TEST_P(ProjectFolderSwapped, NothingIsWrittenIntoTheFolderItsNameLeadsToNowAndTheUserIsTold)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    const TFolderSwapDoor& door = GetParam();
    ASSERT_TRUE(QDir(folder_.path()).mkpath(Folder));
    ASSERT_TRUE(QDir(folder_.path()).mkpath(Mine));
    const std::map<QString, QByteArray> mine = {
        {"Anlage.prj", "my other project, 44 bytes long, all mine!!\n"},
        {"ANLAGE_Default.set", "[mine]\r\nkept=1\r\n"},
        {"daten.bin", "my data"},
    };
    for (const auto& [name, bytes] : mine)
        WriteFile(QString(Mine) + '/' + name, bytes);
    const AnsiString project = Program() + Folder + "/Anlage.prj";
    {
        // The project: a flip-flop whose state a run keeps, and a byte
        // writer whose file lies beside the project (its open clock input
        // writes a byte at a run's first step).
        TForm1& writer = Create();
        ASSERT_NE(Paste(*writer.MainBoard, "TBTRSFF"), nullptr);
        ASSERT_NE(Paste(*writer.MainBoard, "TBTFileWrite",
                        [&](TIOBauteil& component) {
                            dynamic_cast<TBTFileWrite&>(component).FileName = Program() + Folder + "/daten.bin";
                        }),
                  nullptr);
        writer.SaveProject(project);
        form_.reset();
    }
    ASSERT_NO_FATAL_FAILURE(OpenTheTeamFolderToOthers());
    const QString mineFolder = QFileInfo(Path(Mine)).canonicalFilePath();

    std::vector<QString> told;
    {
        int named = 0;
        TModalHook hook([&](const TModalRequest& request) {
            if (request.Kind == TModalKind::FileDialog)
                return named++ == 0 && door.DialogAnswer
                           ? TModalAnswer::File(Program() + Folder + "/" + door.DialogAnswer)
                           : TModalAnswer::Cancel();
            if ((request.Flags & 0xF) == MB_YESNO)
                return TModalAnswer::Button(IDYES);
            told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
            return TModalAnswer::Button(IDOK);
        });
        TForm1& form = Create();
        ASSERT_TRUE(form.OpenProject(project));
        ASSERT_NO_FATAL_FAILURE(AsAnotherAccount(Path(Team), "mv Anlage Anlage.alt && ln -s ../Eigen Anlage"));
        door.Act(form, [&] {
            if (!told.empty())
                return true;
            for (const auto& [name, bytes] : mine)
                if (FileBytes(Path(QString(Mine) + "/" + name)) != bytes)
                    return true;
            return false;
        });
        form_.reset();
    }
    QStringList kept;
    for (const auto& [name, bytes] : mine) {
        EXPECT_EQ(FileBytes(Path(QString(Mine) + "/" + name)), bytes) << name.toStdString();
        kept << name;
    }
    kept.sort();
    EXPECT_EQ(QDir(Path(Mine)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), kept);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(told[0].contains(Path(Folder))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(mineFolder)) << told[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Saves, ProjectFolderSwapped, ::testing::ValuesIn(FolderSwapDoors), TRowName());

} // namespace

// The user's own project folder in the user's own home: what the user does
// with it while the project is open (opens it through a link of their own,
// saves it into another folder and back, renames the folder) still saves,
// File > Save then writes the file the user last named, and nothing is
// refused that no one else touched.
class OwnFolderFlows;

struct TOwnFolderFlow {
    const char* Name;
    const char* Opened;   // the project's path as the user opens it
    // What the user does before File > Save; returns the file that Save writes.
    std::function<QString(OwnFolderFlows& t, TForm1& form, std::function<void(const QString&)> name)> Act;
};

class OwnFolderFlows : public TShellFixture, public ::testing::WithParamInterface<TOwnFolderFlow> {
public:
    using TShellFixture::Path;
    using TShellFixture::Program;
};

const TOwnFolderFlow OwnFolderFlowRows[] = {
    {"OpenedThroughTheUsersOwnLink", "home/Verweis/Anlage.prj",
     [](OwnFolderFlows&, TForm1&, auto) { return QString("home/Anlagen/Anlage.prj"); }},
    {"OpenedByANameInTheWorkingFolder", "./Anlage.prj",
     [](OwnFolderFlows&, TForm1&, auto) { return QString("home/Anlagen/Anlage.prj"); }},
    {"SavedAsIntoAnotherFolder", "home/Anlagen/Anlage.prj",
     [](OwnFolderFlows&, TForm1& form, auto name) {
         name("home/Andere/Anlage.prj");
         EXPECT_TRUE(form.Speichernals1Click());
         return QString("home/Andere/Anlage.prj");
     }},
    {"SavedAsIntoAnotherFolderAndBack", "home/Anlagen/Anlage.prj",
     [](OwnFolderFlows&, TForm1& form, auto name) {
         name("home/Andere/Anlage.prj");
         EXPECT_TRUE(form.Speichernals1Click());
         name("home/Anlagen/Zurueck.prj");
         EXPECT_TRUE(form.Speichernals1Click());
         return QString("home/Anlagen/Zurueck.prj");
     }},
    {"FolderRenamedThenSavedAsIntoIt", "home/Anlagen/Anlage.prj",
     [](OwnFolderFlows& t, TForm1& form, auto name) {
         EXPECT_TRUE(QDir().rename(t.Path("home/Anlagen"), t.Path("home/Umbenannt")));
         name("home/Umbenannt/Anlage.prj");
         EXPECT_TRUE(form.Speichernals1Click());
         return QString("home/Umbenannt/Anlage.prj");
     }},
};

TEST_P(OwnFolderFlows, SaveWritesTheProjectAndNothingIsRefused)
{
    const TOwnFolderFlow& flow = GetParam();
    for (const char* folder : {"home/Anlagen", "home/Andere"})
        ASSERT_TRUE(QDir(folder_.path()).mkpath(folder));
    ASSERT_EQ(::symlink("Anlagen", QFile::encodeName(Path("home/Verweis")).constData()), 0);
    {
        TForm1& writer = Create();
        writer.SaveProject(Program() + "home/Anlagen/Anlage.prj");
        form_.reset();
    }
    std::vector<QString> told;
    QString answer;
    TModalHook hook([&](const TModalRequest& request) {
        if (request.Kind == TModalKind::FileDialog)
            return answer.isEmpty() ? TModalAnswer::Cancel() : TModalAnswer::File(QStringToAnsi(Path(answer)));
        if ((request.Flags & 0xF) == MB_YESNO)
            return TModalAnswer::Button(IDYES);
        told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
        return TModalAnswer::Button(IDOK);
    });
    TForm1& form = Create();
    // A name of the working folder, as given on a command line.
    const bool relative = QByteArray(flow.Opened).startsWith("./");
    if (relative) {
        ASSERT_TRUE(QDir::setCurrent(Path("home/Anlagen")));
    }
    ASSERT_TRUE(form.OpenProject(relative ? AnsiString(flow.Opened) : Program() + flow.Opened));
    const QString saved = flow.Act(*this, form, [&](const QString& name) { answer = name; });
    answer.clear();
    const QByteArray before = FileBytes(Path(saved));
    ASSERT_NE(Paste(*form.MainBoard, "TBTRSFF"), nullptr);
    form.Speichern1Click();
    EXPECT_TRUE(told.empty()) << told.front().toStdString();
    EXPECT_NE(FileBytes(Path(saved)), before) << "File > Save did not write " << saved.toStdString();
    EXPECT_GT(FileBytes(Path(saved)).size(), before.size());
    form_.reset();
}

INSTANTIATE_TEST_SUITE_P(Flows, OwnFolderFlows, ::testing::ValuesIn(OwnFolderFlowRows), TRowName());

// A project unpacked by root from an archive that kept mode 0777 on its
// folder and on a sub-folder the byte writer writes into. After the open,
// another account (uid 65534) puts a link to another folder of the user's
// at the sub-folder's name: a run writes nothing into the user's other
// folder.
class SubFolderSwapped : public TShellFixture {
public:
    static constexpr const char* Folder = "home/Team/Anlage";
    static constexpr const char* Mine = "home/Eigen";
};

TEST_F(SubFolderSwapped, ASubFolderSwappedForALinkGetsNothingWrittenThroughIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    ASSERT_TRUE(QDir(folder_.path()).mkpath(QString(Folder) + "/Daten"));
    ASSERT_TRUE(QDir(folder_.path()).mkpath(Mine));
    WriteFile(QString(Mine) + "/daten.bin", "my data");
    const AnsiString project = Program() + Folder + "/Anlage.prj";
    {
        TForm1& writer = Create();
        ASSERT_NE(Paste(*writer.MainBoard, "TBTFileWrite",
                        [&](TIOBauteil& component) {
                            dynamic_cast<TBTFileWrite&>(component).FileName = Program() + Folder + "/Daten/daten.bin";
                        }),
                  nullptr);
        writer.SaveProject(project);
        form_.reset();
    }
    for (const QString& open : {QString(Folder), QString(Folder) + "/Daten"})
        ASSERT_EQ(::chmod(QFile::encodeName(Path(open)).constData(), 0777), 0);
    for (const char* above : {"", "home", "home/Team"})
        ASSERT_EQ(::chmod(QFile::encodeName(Path(above)).constData(), 0755), 0);
    std::vector<QString> told;
    TModalHook hook([&](const TModalRequest& request) {
        told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
        return TModalAnswer::Button((request.Flags & 0xF) == MB_YESNO ? IDYES : IDOK);
    });
    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(project));
    ASSERT_NO_FATAL_FAILURE(AsAnotherAccount(Path(Folder), "mv Daten Daten.alt && ln -s ../../Eigen Daten"));
    Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
    form.StartSimulation();
    // The run's first step writes (or is refused and says so).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !told.empty() || FileBytes(Path(QString(Mine) + "/daten.bin")) != "my data"; }, 10000));
    form.SB_StopClick();
    QCoreApplication::processEvents();
    form_.reset();
    EXPECT_EQ(FileBytes(Path(QString(Mine) + "/daten.bin")), "my data");
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(told[0].contains("daten.bin")) << told[0].toStdString();
}

// The user puts the project into a folder of its own in a team folder any
// account may write by Save as (a new project, or one opened from the user's
// own folder). Another account (uid 65534) then moves that folder aside and
// puts a link to another folder of the user's at its name: File > Save writes
// nothing there, and the user is told.
struct TSavedAsIntoTeam {
    const char* Name;
    bool Opened;   // opened from the user's own folder first; else a new project
};

class SavedAsIntoTeamFolder : public TeamFolder, public ::testing::WithParamInterface<TSavedAsIntoTeam> {};

const TSavedAsIntoTeam SavedAsIntoTeamRows[] = {{"NewProject", false}, {"OpenedFromTheUsersOwnFolder", true}};

TEST_P(SavedAsIntoTeamFolder, ThenSwappedSaveWritesNothingWhereTheNameLeadsNow)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    for (const char* folder : {Folder, Mine, "home/Meins"})
        ASSERT_TRUE(QDir(folder_.path()).mkpath(folder));
    const QByteArray mine = "my other project, all mine\n";
    WriteFile(QString(Mine) + "/Anlage.prj", mine);
    if (GetParam().Opened) {
        TForm1& writer = Create();
        writer.SaveProject(Program() + "home/Meins/Anlage.prj");
        form_.reset();
    }
    ASSERT_NO_FATAL_FAILURE(OpenTheTeamFolderToOthers());
    std::vector<QString> told;
    int named = 0;
    TModalHook hook([&](const TModalRequest& request) {
        if (request.Kind == TModalKind::FileDialog)
            return named++ == 0 ? TModalAnswer::File(Program() + Folder + "/Anlage.prj") : TModalAnswer::Cancel();
        if ((request.Flags & 0xF) == MB_YESNO)
            return TModalAnswer::Button(IDYES);
        told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
        return TModalAnswer::Button(IDOK);
    });
    TForm1& form = Create();
    if (GetParam().Opened) {
        ASSERT_TRUE(form.OpenProject(Program() + "home/Meins/Anlage.prj"));
    }
    ASSERT_NE(Paste(*form.MainBoard, "TBTRSFF"), nullptr);
    ASSERT_TRUE(form.Speichernals1Click());
    ASSERT_TRUE(QFile::exists(Path(QString(Folder) + "/Anlage.prj")));
    SwappedSaveLeavesMineAndTells(form, told, mine);
}

INSTANTIATE_TEST_SUITE_P(Saves, SavedAsIntoTeamFolder, ::testing::ValuesIn(SavedAsIntoTeamRows), TRowName());

// The user's byte writer names its file without a folder ("daten.bin"): a
// run of the project, opened by its own path or through the user's own link
// to it, writes the file where such names lead (the one beside the project
// when there is one, else a new one in the program's data folder), and tells
// nothing.
TEST_F(SubFolderSwapped, ADataFileNamedWithoutAFolderIsWrittenWhereItsNameLeads)
{
    const struct {
        const char* Opened;
        bool Beside;   // daten.bin is there beside the project before the run
        const char* Written;
    } rows[] = {
        {"home/Anlagen/Anlage.prj", true, "home/Anlagen/daten.bin"},
        {"home/Verweis/Anlage.prj", true, "home/Anlagen/daten.bin"},
        {"home/Anlagen/Anlage.prj", false, "Data/daten.bin"},
        {"home/Verweis/Anlage.prj", false, "Data/daten.bin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Opened) + (row.Beside ? " beside" : ""));
        QProcess::execute("rm", {"-rf", Path("home"), Path("Data")});
        ASSERT_TRUE(QDir(folder_.path()).mkpath("home/Anlagen"));
        ASSERT_EQ(::symlink("Anlagen", QFile::encodeName(Path("home/Verweis")).constData()), 0);
        {
            TForm1& writer = Create();
            ASSERT_NE(Paste(*writer.MainBoard, "TBTFileWrite",
                            [&](TIOBauteil& component) { dynamic_cast<TBTFileWrite&>(component).FileName = "daten.bin"; }),
                      nullptr);
            writer.SaveProject(Program() + "home/Anlagen/Anlage.prj");
            form_.reset();
        }
        if (row.Beside)
            WriteFile("home/Anlagen/daten.bin", "");
        std::vector<QString> told;
        TModalHook hook([&](const TModalRequest& request) {
            told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
            return TModalAnswer::Button((request.Flags & 0xF) == MB_YESNO ? IDYES : IDOK);
        });
        TForm1& form = Create();
        ASSERT_TRUE(form.OpenProject(Program() + row.Opened));
        Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
        form.StartSimulation();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !FileBytes(Path(row.Written)).isEmpty(); }, 10000));
        form.SB_StopClick();
        QCoreApplication::processEvents();
        form_.reset();
        EXPECT_TRUE(told.empty()) << told.front().toStdString();
    }
}

// The user has a project of a team folder any account may write open, and
// tries to open another that is not opened (a damaged file, or the question
// whether to save the changes cancelled): the first stays open, and its
// folder stays the one a save goes to. Another account (uid 65534) then moves
// that folder aside and puts a link to another folder of the user's at its
// name: File > Save writes nothing there, and the user is told.
struct TOpenNotDone {
    const char* Name;
    bool Damaged;   // else the save question is cancelled
};

class OpenNotDone : public TeamFolder, public ::testing::WithParamInterface<TOpenNotDone> {};

const TOpenNotDone OpenNotDoneRows[] = {{"DamagedProject", true}, {"SaveQuestionCancelled", false}};

TEST_P(OpenNotDone, TheOpenProjectsFolderStaysHeld)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    for (const char* folder : {Folder, Mine, "home/Andere"})
        ASSERT_TRUE(QDir(folder_.path()).mkpath(folder));
    const QByteArray mine = "my other project, all mine\n";
    WriteFile(QString(Mine) + "/Anlage.prj", mine);
    {
        TForm1& writer = Create();
        writer.SaveProject(Program() + Folder + "/Anlage.prj");
        writer.SaveProject(Program() + "home/Andere/Andere.prj");
        form_.reset();
    }
    if (GetParam().Damaged)
        WriteFile("home/Andere/Andere.prj", "no project at all");
    ASSERT_NO_FATAL_FAILURE(OpenTheTeamFolderToOthers());
    std::vector<QString> told;
    bool asking = true;
    TModalHook hook([&](const TModalRequest& request) {
        if (request.Kind == TModalKind::FileDialog)
            return TModalAnswer::Cancel();
        if (asking && (request.Flags & 0xF) != MB_OK)
            return TModalAnswer::Button(IDCANCEL);
        if ((request.Flags & 0xF) == MB_YESNO)
            return TModalAnswer::Button(IDYES);
        told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
        return TModalAnswer::Button(IDOK);
    });
    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(Program() + Folder + "/Anlage.prj"));
    ASSERT_NE(Paste(*form.MainBoard, "TBTRSFF"), nullptr);   // a change, so a save question comes
    if (GetParam().Damaged)
        form.Speichern1Click();
    try {
        EXPECT_FALSE(form.OpenProject(Program() + "home/Andere/Andere.prj"));
    } catch (const std::exception&) {
        // A damaged file is refused with its reason (the window's handler shows it).
    }
    asking = false;
    told.clear();
    SwappedSaveLeavesMineAndTells(form, told, mine);
}

INSTANTIATE_TEST_SUITE_P(Opens, OpenNotDone, ::testing::ValuesIn(OpenNotDoneRows), TRowName());

// The real program runs a project of a team folder any account may write
// (named on its command line, "/RUN"). Once the run has begun, another
// account (uid 65534) moves the project's folder aside and puts a link to
// another folder of the user's at its name; the program, asked to end
// (SIGTERM), ends and writes nothing into the user's other folder.
TEST_F(SubFolderSwapped, TheRealProgramEndedAfterItsFolderWasSwappedWritesNothingThere)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    ASSERT_TRUE(QDir(folder_.path()).mkpath(Folder));
    ASSERT_TRUE(QDir(folder_.path()).mkpath(Mine));
    const std::map<QString, QByteArray> mine = {
        {"Anlage.prj", "my other project\n"},
        {"ANLAGE_Default.set", "[mine]\r\nkept=1\r\n"},
    };
    for (const auto& [name, bytes] : mine)
        WriteFile(QString(Mine) + '/' + name, bytes);
    const AnsiString project = Program() + Folder + "/Anlage.prj";
    {
        TForm1& writer = Create();
        ASSERT_NE(Paste(*writer.MainBoard, "TBTRSFF"), nullptr);
        writer.SaveProject(project);
        form_.reset();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(Path("home/Team")).constData(), 0777), 0);
    for (const char* above : {"", "home"})
        ASSERT_EQ(::chmod(QFile::encodeName(Path(above)).constData(), 0755), 0);
    ASSERT_TRUE(QFile::copy(ZK_PROGRAM_DIR "/zentrika40", Path("zentrika40")));
    QProcess program;
    PrepareProgramProcess(program);
    program.setWorkingDirectory(Path(""));
    program.start(Path("zentrika40"), {AnsiToQString(project), "/RUN"});
    ASSERT_TRUE(program.waitForStarted(30000));
    // A run has begun once its backup is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Path("Backup.prj")); }, 60000));
    ASSERT_NO_FATAL_FAILURE(AsAnotherAccount(Path("home/Team"), "mv Anlage Anlage.alt && ln -s ../Eigen Anlage"));
    EXPECT_TRUE(TerminateProgramProcess(program)) << "the program did not end as asked";
    for (const auto& [name, bytes] : mine)
        EXPECT_EQ(FileBytes(Path(QString(Mine) + "/" + name)), bytes) << name.toStdString();
    EXPECT_EQ(QDir(Path(Mine)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

// The user reaches the team's project folder by two names: the team
// folder's own and a link of the user's own to it ("home/Aktuell"). The
// project is opened by one, its byte writer names its file by the other (or
// by a name with a doubled "/"). After the open, another account (uid 65534)
// moves the project's folder aside and puts a link to another folder of the
// user's at its name: a run writes nothing into the user's other folder.
TEST_F(SubFolderSwapped, ADataFileNamedByAnotherNameOfTheProjectFolderGetsNothingWrittenThroughTheLink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    const struct {
        const char* Opened;
        const char* Named;
    } rows[] = {
        {"home/Aktuell/Anlage.prj", "home/Team/Anlage/daten.bin"},
        {"home/Team/Anlage/Anlage.prj", "home/Aktuell/daten.bin"},
        {"home/Team/Anlage/Anlage.prj", "home/Team//Anlage/daten.bin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Opened) + " " + row.Named);
        QProcess::execute("rm", {"-rf", Path("home")});
        ASSERT_TRUE(QDir(folder_.path()).mkpath(Folder));
        ASSERT_TRUE(QDir(folder_.path()).mkpath(Mine));
        ASSERT_EQ(::symlink("Team/Anlage", QFile::encodeName(Path("home/Aktuell")).constData()), 0);
        WriteFile(QString(Mine) + "/daten.bin", "my data");
        {
            TForm1& writer = Create();
            ASSERT_NE(Paste(*writer.MainBoard, "TBTFileWrite",
                            [&](TIOBauteil& component) {
                                dynamic_cast<TBTFileWrite&>(component).FileName = Program() + row.Named;
                            }),
                      nullptr);
            writer.SaveProject(Program() + Folder + "/Anlage.prj");
            form_.reset();
        }
        ASSERT_EQ(::chmod(QFile::encodeName(Path("home/Team")).constData(), 0777), 0);
        for (const char* above : {"", "home"})
            ASSERT_EQ(::chmod(QFile::encodeName(Path(above)).constData(), 0755), 0);
        std::vector<QString> told;
        TModalHook hook([&](const TModalRequest& request) {
            told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
            return TModalAnswer::Button((request.Flags & 0xF) == MB_YESNO ? IDYES : IDOK);
        });
        TForm1& form = Create();
        ASSERT_TRUE(form.OpenProject(Program() + row.Opened));
        ASSERT_NO_FATAL_FAILURE(AsAnotherAccount(Path("home/Team"), "mv Anlage Anlage.alt && ln -s ../Eigen Anlage"));
        Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
        form.StartSimulation();
        // The run's first step writes (or is refused and says so).
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !told.empty() || FileBytes(Path(QString(Mine) + "/daten.bin")) != "my data"; }, 10000));
        form.SB_StopClick();
        QCoreApplication::processEvents();
        form_.reset();
        EXPECT_EQ(FileBytes(Path(QString(Mine) + "/daten.bin")), "my data");
        ASSERT_FALSE(told.empty());
        EXPECT_TRUE(told[0].contains("daten.bin")) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QFileInfo(Path(Mine)).canonicalFilePath())) << told[0].toStdString();
    }
}

// The same two names of the team's project folder, the folder itself left
// alone: its sub-folder the byte writer writes into was unpacked with mode
// 0777, and after the open another account (uid 65534) puts a link to
// another folder of the user's at the sub-folder's name. Whichever name of
// the project folder the file is named by (the other name, or a link of the
// user's to the sub-folder itself), a run writes nothing into the user's
// other folder, and the user is told about the file.
TEST_F(SubFolderSwapped, ADataFileInASubFolderNamedByAnotherNameOfTheProjectFolderGetsNothingWrittenThroughTheLink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    const struct {
        const char* Opened;
        const char* Named;
    } rows[] = {
        {"home/Team/Anlage/Anlage.prj", "home/Aktuell/Daten/daten.bin"},
        {"home/Aktuell/Anlage.prj", "home/Team/Anlage/Daten/daten.bin"},
        {"home/Team/Anlage/Anlage.prj", "home/Messungen/daten.bin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Opened) + " " + row.Named);
        QProcess::execute("rm", {"-rf", Path("home")});
        ASSERT_TRUE(QDir(folder_.path()).mkpath(QString(Folder) + "/Daten"));
        ASSERT_TRUE(QDir(folder_.path()).mkpath(Mine));
        ASSERT_EQ(::symlink("Team/Anlage", QFile::encodeName(Path("home/Aktuell")).constData()), 0);
        ASSERT_EQ(::symlink("Team/Anlage/Daten", QFile::encodeName(Path("home/Messungen")).constData()), 0);
        WriteFile(QString(Mine) + "/daten.bin", "my data");
        {
            TForm1& writer = Create();
            ASSERT_NE(Paste(*writer.MainBoard, "TBTFileWrite",
                            [&](TIOBauteil& component) {
                                dynamic_cast<TBTFileWrite&>(component).FileName = Program() + row.Named;
                            }),
                      nullptr);
            writer.SaveProject(Program() + Folder + "/Anlage.prj");
            form_.reset();
        }
        for (const QString& open : {QString(Folder), QString(Folder) + "/Daten"})
            ASSERT_EQ(::chmod(QFile::encodeName(Path(open)).constData(), 0777), 0);
        for (const char* above : {"", "home", "home/Team"})
            ASSERT_EQ(::chmod(QFile::encodeName(Path(above)).constData(), 0755), 0);
        std::vector<QString> told;
        TModalHook hook([&](const TModalRequest& request) {
            told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
            return TModalAnswer::Button((request.Flags & 0xF) == MB_YESNO ? IDYES : IDOK);
        });
        TForm1& form = Create();
        ASSERT_TRUE(form.OpenProject(Program() + row.Opened));
        ASSERT_NO_FATAL_FAILURE(AsAnotherAccount(Path(Folder), "mv Daten Daten.alt && ln -s ../../Eigen Daten"));
        Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
        form.StartSimulation();
        // The run's first step writes (or is refused and says so).
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !told.empty() || FileBytes(Path(QString(Mine) + "/daten.bin")) != "my data"; }, 10000));
        form.SB_StopClick();
        QCoreApplication::processEvents();
        form_.reset();
        EXPECT_EQ(FileBytes(Path(QString(Mine) + "/daten.bin")), "my data");
        EXPECT_FALSE(told.empty());
        EXPECT_TRUE(!told.empty() && told[0].contains("daten.bin")) << (told.empty() ? "" : told[0].toStdString());
    }
}

// The user renames the folder of the open project (in a file manager) and
// then saves with File > Save: the project is not written under the old name
// (nothing there any more), and the user is told which folder is gone; Save
// as into the renamed folder then saves.
TEST_F(SubFolderSwapped, AProjectFolderRenamedByTheUserIsToldAtSave)
{
    ASSERT_TRUE(QDir(folder_.path()).mkpath("home/Anlagen"));
    {
        TForm1& writer = Create();
        writer.SaveProject(Program() + "home/Anlagen/Anlage.prj");
        form_.reset();
    }
    std::vector<QString> told;
    QString answer;
    TModalHook hook([&](const TModalRequest& request) {
        if (request.Kind == TModalKind::FileDialog)
            return answer.isEmpty() ? TModalAnswer::Cancel() : TModalAnswer::File(QStringToAnsi(Path(answer)));
        told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
        return TModalAnswer::Button((request.Flags & 0xF) == MB_YESNO ? IDYES : IDOK);
    });
    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(Program() + "home/Anlagen/Anlage.prj"));
    ASSERT_TRUE(QDir().rename(Path("home/Anlagen"), Path("home/Umbenannt")));
    const QByteArray before = FileBytes(Path("home/Umbenannt/Anlage.prj"));
    ASSERT_NE(Paste(*form.MainBoard, "TBTRSFF"), nullptr);
    form.Speichern1Click();
    EXPECT_FALSE(QFile::exists(Path("home/Anlagen")));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains(Path("home/Anlagen"))) << told[0].toStdString();
    answer = "home/Umbenannt/Anlage.prj";
    EXPECT_TRUE(form.Speichernals1Click());
    EXPECT_GT(FileBytes(Path("home/Umbenannt/Anlage.prj")).size(), before.size());
    form_.reset();
}

// Another account (uid 65534) puts a link to a folder above the user's own
// folders at the name of the open project's folder (in a team folder any
// account may write): the user, told that File > Save is refused, saves the
// work with Save as into a folder of their own, and that is not refused.
TEST_F(SubFolderSwapped, SaveAsIntoTheUsersOwnFolderIsNotRefusedAfterTheFolderWasSwappedForALinkAbove)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another account needs root";
    for (const char* folder : {Folder, "home/Meins"})
        ASSERT_TRUE(QDir(folder_.path()).mkpath(folder));
    {
        TForm1& writer = Create();
        writer.SaveProject(Program() + Folder + "/Anlage.prj");
        form_.reset();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(Path("home/Team")).constData(), 0777), 0);
    for (const char* above : {"", "home"})
        ASSERT_EQ(::chmod(QFile::encodeName(Path(above)).constData(), 0755), 0);
    std::vector<QString> told;
    QString answer;
    TModalHook hook([&](const TModalRequest& request) {
        if (request.Kind == TModalKind::FileDialog)
            return answer.isEmpty() ? TModalAnswer::Cancel() : TModalAnswer::File(QStringToAnsi(Path(answer)));
        told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
        return TModalAnswer::Button((request.Flags & 0xF) == MB_YESNO ? IDYES : IDOK);
    });
    TForm1& form = Create();
    ASSERT_TRUE(form.OpenProject(Program() + Folder + "/Anlage.prj"));
    ASSERT_NO_FATAL_FAILURE(AsAnotherAccount(Path("home/Team"), "mv Anlage Anlage.alt && ln -s / Anlage"));
    ASSERT_NE(Paste(*form.MainBoard, "TBTRSFF"), nullptr);
    form.Speichern1Click();
    ASSERT_EQ(told.size(), 1u);
    told.clear();
    answer = "home/Meins/Anlage.prj";
    EXPECT_TRUE(form.Speichernals1Click());
    EXPECT_TRUE(told.empty()) << told.front().toStdString();
    EXPECT_TRUE(QFile::exists(Path("home/Meins/Anlage.prj")));
    form_.reset();
}
