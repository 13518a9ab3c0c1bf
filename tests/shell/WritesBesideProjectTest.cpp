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
            QProcess other;
            other.setWorkingDirectory(folder);
            other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                                    QStringLiteral("rm -f '%1' && ln -s ../../.bashrc '%1'").arg(door.Link)});
            ASSERT_TRUE(other.waitForFinished(60000));
            ASSERT_EQ(other.exitCode(), 0);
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
    std::function<void(TForm1& form, const AnsiString& project)> Act;
    const char* DialogAnswer = nullptr;   // the file the save dialog is answered with, in the project's folder
};

class ProjectFolderSwapped : public TShellFixture, public ::testing::WithParamInterface<TFolderSwapDoor> {
public:
    static constexpr const char* Team = "home/Team";
    static constexpr const char* Folder = "home/Team/Anlage";
    static constexpr const char* Mine = "home/Eigen";
};

const TFolderSwapDoor FolderSwapDoors[] = {
    {"Save", [](TForm1& form, const AnsiString&) { form.Speichern1Click(); }},
    {"SaveAsTheSameName", [](TForm1& form, const AnsiString&) { form.Speichernals1Click(); }, "Anlage.prj"},
    {"SaveAsAnotherNameInTheFolder", [](TForm1& form, const AnsiString&) { form.Speichernals1Click(); }, "Kopie.prj"},
    {"PanelSettingsConfirmed",
     [](TForm1& form, const AnsiString&) {
         TFormHook ok({[](TModalForm& dialog) { dynamic_cast<TDefault_Dlg&>(dialog).OKBtn->click(); }});
         dynamic_cast<TFrontplatte&>(*form.Frontplatte).SetupBtnClick();
     }},
    {"Compiled",
     [](TForm1& form, const AnsiString&) {
         TFormHook compile({[](TModalForm& dialog) { dynamic_cast<TCompiler&>(dialog).CompileBtn->click(); }});
         form.CompilierenClick();
     }},
    {"RunStoppedWithItsDataFile",
     [](TForm1& form, const AnsiString&) {
         Control<QComboBox>(form, "cbSpeed")->setCurrentIndex(1);
         form.StartSimulation();
         QCoreApplication::processEvents();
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
    ASSERT_EQ(::chmod(QFile::encodeName(Path(Team)).constData(), 0777), 0);
    for (const char* above : {"", "home"})
        ASSERT_EQ(::chmod(QFile::encodeName(Path(above)).constData(), 0755), 0);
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
        QProcess other;
        other.setWorkingDirectory(Path(Team));
        other.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                                "mv Anlage Anlage.alt && ln -s ../Eigen Anlage"});
        ASSERT_TRUE(other.waitForFinished(60000));
        ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
        door.Act(form, project);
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
