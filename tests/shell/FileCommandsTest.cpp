// The file commands as a new user meets them: the question before a file is
// replaced, leftovers of a killed save, names shown as they are spelt, errors
// in the program's language with the command's title, the first folder of the
// file dialogs, the keyboard focus afterwards and a project opened from the
// command line.
#include "shell/ShellFixture.h"
#include "support/EndedProcess.h"
#include "support/AsOrdinaryUser.h"
#include "support/SmallTmpfs.h"

#include "components/digital/BT_Gatter.h"
#include "engine/Bauteil.h"
#include "engine/Platine.h"
#include "engine/Makro.h"
#include "panel/framework/FP_Decorations.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "project/ProjectFile.h"
#include "project/RunStateFile.h"
#include "shell/Settings.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class FileCommandsTest : public TShellFixture {
protected:
    // A project file of one gate, written by a window of its own.
    void WriteProject(const AnsiString& fileName, Integer x = 2000, Integer y = 1500)
    {
        TForm1 writer(QStringList{Path("zentrika40")});
        TIOBauteil* gate = CreateComponent("TBTAnd");
        gate->X = x;
        gate->Y = y;
        gate->LayoutPins();
        writer.MainBoard->InsertObject(gate);
        writer.SaveProject(fileName);
    }
    TForm1& Shown(const QStringList& parameters = {}) { return TShellFixture::Shown(parameters, {1200, 800}); }
    static std::vector<TModalRequest> Boxes(const TModalHook& hook)
    {
        std::vector<TModalRequest> boxes;
        for (const TModalRequest& request : hook.Requests())
            if (request.Kind == TModalKind::MessageBox)
                boxes.push_back(request);
        return boxes;
    }
};

TEST_F(FileCommandsTest, SavesAskBeforeReplacingAFile)
{
    const struct {
        const char* Command;
        void (*Run)(TForm1&);
    } commands[] = {
        {"save as", [](TForm1& form) { form.Speichernals1Click(); }},
        {"library save", [](TForm1& form) { Control<QAction>(form, "SaveBibo1")->trigger(); }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.Command);
        WriteFile("Anlage.prj", "alt");
        TForm1& form = Create();
        form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
        {
            TModalHook hook({TModalAnswer::File(Program() + "Anlage.prj"), TModalAnswer::Button(IDNO)});
            command.Run(form);
            const std::vector<TModalRequest> boxes = Boxes(hook);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].Text.find("Anlage.prj"), AnsiString::npos);
            EXPECT_EQ(hook.Requests().back().Kind, TModalKind::FileDialog);   // asked again, then cancelled
            EXPECT_EQ(ReadFile("Anlage.prj"), "alt");
        }
        TModalHook hook({TModalAnswer::File(Program() + "Anlage.prj"), TModalAnswer::Button(IDYES)});
        command.Run(form);
        EXPECT_NE(ReadFile("Anlage.prj"), "alt");
        form_.reset();
    }
}

TEST_F(FileCommandsTest, LeftoversOfAKilledSaveGoWhenTheFolderIsNextSavedInto)
{
    const QString dead = QString::number(EndedProcess());
    WriteFile("Anlage.prj.~" + dead + ".0", "halb");
    WriteFile("Settings/EXPKIT.INI.~" + dead + ".4", "halb");
    WriteFile("Anlage.prj.~1.0", "l\u00E4uft noch");   // process 1 runs
    TForm1& form = Create();
    form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
    form.SaveProject(Program() + "Teil.prj");   // also enters the recent files
    EXPECT_FALSE(QFile::exists(Path("Anlage.prj.~" + dead + ".0")));
    EXPECT_FALSE(QFile::exists(Path("Settings/EXPKIT.INI.~" + dead + ".4")));
    EXPECT_TRUE(QFile::exists(Path("Anlage.prj.~1.0")));
}

TEST_F(FileCommandsTest, AFailedSaveNamesTheChosenFileInTheLanguageWithTheSaveTitle)
{
    WriteFile("Ordner", "eine Datei, kein Ordner");
    const struct {
        int Language;
        const char* Text;
        const char* Title;
    } cases[] = {
        {0, "Datei %1 kann nicht erstellt werden: Ist kein Ordner", "Projekt speichern"},
        {1, "Cannot create file %1: Not a folder", "Save project"},
        {2, "Impossible de cr\u00E9er le fichier %1 : N\u2019est pas un dossier", "Sauvegarder projet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        TForm1& form = Create();
        LanguageIndex = c.Language;
        form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
        const AnsiString chosen = Program() + "Ordner/Anlage.prj";
        TModalHook hook({TModalAnswer::File(chosen)});
        EXPECT_FALSE(form.Speichernals1Click());
        const std::vector<TModalRequest> boxes = Boxes(hook);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(AnsiToQString(boxes[0].Text), QString::fromUtf8(c.Text).arg(AnsiToQString(chosen)));
        EXPECT_EQ(AnsiToQString(boxes[0].Caption), QString::fromUtf8(c.Title));
        form_.reset();
    }
}

TEST_F(FileCommandsTest, OpenErrorsSpeakTheLanguageUnderTheOpenTitle)
{
    WriteFile("kurz.prj", QByteArray("\x02\x00\x00\x2E\x00\x04", 6));
    WriteFile("fremd.prj", QByteArray("PK\x03\x04\x14\x00\x00\x00", 8));
    const struct {
        int Language;
        const char* File;
        const char* Text;
        const char* Title;
    } cases[] = {
        {0, "kurz.prj", "Stream-Lesefehler", "Schaltung \u00F6ffnen"},
        {1, "kurz.prj", "Stream read error", "Open circuit"},
        {2, "kurz.prj", "Erreur de lecture du flux", "Open circuit"},
        {1, "fehlt.prj", "Cannot open file %1: No such file or folder", "Open circuit"},
        {2, "fehlt.prj", "Impossible d\u2019ouvrir le fichier %1 : Fichier ou dossier introuvable", "Open circuit"},
        {1, "fremd.prj", "File format mismatch!", "Open circuit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " " + std::to_string(c.Language));
        TForm1& form = Create();
        LanguageIndex = c.Language;
        const AnsiString file = Program() + c.File;
        TModalHook hook({TModalAnswer::File(file)});
        form.ffnen2Click();
        const std::vector<TModalRequest> boxes = Boxes(hook);
        ASSERT_EQ(boxes.size(), 1u);
        QString expected = QString::fromUtf8(c.Text);
        if (expected.contains("%1"))
            expected = expected.arg(AnsiToQString(file));
        EXPECT_EQ(AnsiToQString(boxes[0].Text), expected);
        EXPECT_EQ(AnsiToQString(boxes[0].Caption), QString::fromUtf8(c.Title));
        EXPECT_EQ(boxes[0].Flags, MB_OK | MB_ICONERROR);
        form_.reset();
    }
}

TEST_F(FileCommandsTest, NamesKeepTheirCaseAndOnlyOneFileIsOneRecentEntry)
{
    TForm1& form = Create();
    form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
    const AnsiString project = Program() + "MyTest.prj";
    form.SaveProject(project);
    EXPECT_EQ(form.windowTitle(), "Zentrika 4.0 - [" + AnsiToQString(project) + "]");
    EXPECT_EQ(Control<QAction>(form, "History1")->text(), "&1 " + AnsiToQString(project));

    // Opened in other letter case it is the same file, spelt as it is.
    TModalHook hook({TModalAnswer::Button(IDNO)});
    form.OpenProject(Program() + "mytest.PRJ");
    EXPECT_EQ(form.ProjectFileName, project);
    EXPECT_EQ(form.History.Entry(1), "");

    // Two files that differ only in case are two entries.
    WriteFile("Anlage.prj", "a");
    WriteFile("anlage.prj", "b");
    TRecentFiles recent;
    EXPECT_TRUE(recent.Add(Program() + "Anlage.prj"));
    EXPECT_TRUE(recent.Add(Program() + "anlage.prj"));
    EXPECT_FALSE(recent.Add(Program() + "anlage.prj"));
    EXPECT_EQ(recent.Entry(1), Program() + "Anlage.prj");

    TRecentFiles ampersand;
    ampersand.Add("/x/R&D.prj");
    EXPECT_EQ(ampersand.Caption(0), "&1 /x/R&&D.prj");
}

// The real dialogs, as the user sees them: without a stored folder the open
// and the save dialog open in the program's folder, and once a project is
// opened in the project's.
TEST_F(FileCommandsTest, FileDialogsOpenInTheProjectsFolderOrElseTheProgramsFolder)
{
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Anlagen"));
    WriteProject(Program() + "Anlagen/Anlage.prj");
    TForm1& form = Shown();
    // The folder each dialog shows when it opens; then it is cancelled.
    QStringList shown;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); files && files->isVisible()) {
            shown << QDir(files->directory()).canonicalPath();
            files->reject();
        }
    });
    user.start(10);
    const QString program = QDir(folder_.path()).canonicalPath();
    const QString projects = program + "/Anlagen";
    form.ffnen2Click();
    form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
    EXPECT_FALSE(form.Speichernals1Click());
    {
        TModalHook noSave({TModalAnswer::Button(IDNO)});
        ASSERT_TRUE(form.OpenProject(Program() + "Anlagen/Anlage.prj"));
    }
    form.Speichernals1Click();
    EXPECT_EQ(shown, (QStringList{program, program, projects}));
}

// The examples of the program's language: File > Examples opens them, and
// Save As starts there when the stored project folder is the examples
// folder of any language (an earlier run in another language left it).
TEST_F(FileCommandsTest, ExamplesAndSaveAsUseTheFolderOfTheProgramsLanguage)
{
    const char* const folders[] = {"Beispiele", "Examples", "Exemples"};
    for (const char* folder : folders)
        ASSERT_TRUE(QDir(folder_.path()).mkpath(folder));
    for (int language = 0; language < 3; ++language) {
        for (const char* stored : folders) {
            SCOPED_TRACE(std::to_string(language) + " " + stored);
            WriteFile("SPRACHE.INI", QByteArray("[Sprache]\r\nSprache=") + QByteArray::number(language) + "\r\n");
            WriteFile("Settings/EXPKIT.INI",
                      QByteArray("[DIRECTORIES]\r\nPROJECTS=") + Program().c_str() + stored + "\r\n");
            TForm1& form = Shown();
            const AnsiString examples = Program() + folders[language] + "/";
            // The changed project's question comes before the examples.
            TModalHook hook({TModalAnswer::Cancel(), TModalAnswer::Button(IDNO), TModalAnswer::Cancel()});
            form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
            form.Speichernals1Click();
            form.findChild<QAction*>("Beispiele1")->trigger();
            ASSERT_EQ(hook.Requests().size(), 3u);
            EXPECT_EQ(hook.Requests()[0].File.InitialDir, examples);
            EXPECT_EQ(hook.Requests()[2].File.InitialDir, examples);
            form.MainBoard->RemoveAllObjects();
        }
    }
    // Another folder stays as the user left it.
    WriteFile("Settings/EXPKIT.INI", QByteArray("[DIRECTORIES]\r\nPROJECTS=") + Program().c_str() + "Anlagen/\r\n");
    Shown();
    EXPECT_EQ(ProjectFolder, Program() + "Anlagen/");
}

TEST_F(FileCommandsTest, TheBoardHasTheFocusAfterEveryFileCommand)
{
    WriteProject(Program() + "Anlage.prj");
    TForm1& form = Shown();
    const struct {
        const char* Command;
        std::vector<TModalAnswer> Answers;
        void (*Run)(TForm1&);
    } commands[] = {
        {"new", {TModalAnswer::Button(IDNO)}, [](TForm1& form) { form.DateiNeuBtnClick(); }},
        {"open", {TModalAnswer::File(Program() + "Anlage.prj")}, [](TForm1& form) { form.ffnen2Click(); }},
        {"open cancelled", {}, [](TForm1& form) { form.ffnen2Click(); }},
        {"recent file", {TModalAnswer::Button(IDNO)}, [](TForm1& form) { Control<QAction>(form, "History1")->trigger(); }},
        {"save", {}, [](TForm1& form) { form.Speichern1Click(); }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.Command);
        Control<QLineEdit>(form, "SearchEdit")->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), Control<QLineEdit>(form, "SearchEdit"));
        TModalHook hook(command.Answers);
        command.Run(form);
        EXPECT_EQ(QApplication::focusWidget(), Control<QStackedWidget>(form, "Panel4")->currentWidget());
    }
}

// A macro file is no save of the project: every command that replaces the
// project still asks, and Yes to the question with a macro name keeps it.
TEST_F(FileCommandsTest, SavingAsAMacroLeavesTheProjectToBeSaved)
{
    const AnsiString project = Program() + "Anlage.prj";
    const AnsiString macro = Program() + "Teil.mak";
    WriteProject(project);
    const struct {
        const char* Command;
        AnsiString Chosen;   // in the open dialog
        std::function<void(TForm1&)> Run;
    } commands[] = {
        {"close", "", [](TForm1& form) { EXPECT_FALSE(form.close()); }},
        {"new", "", [](TForm1& form) { form.DateiNeuBtnClick(); }},
        {"open", project, [](TForm1& form) { form.ffnen2Click(); }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.Command);
        QFile::remove(AnsiToQString(macro));
        TForm1& form = Shown();
        ASSERT_TRUE(form.OpenProject(project));
        form.MainBoard->InsertObject(CreateComponent("TBTOr"));
        const std::size_t objects = form.MainBoard->Objects.size();
        {
            TModalHook hook({TModalAnswer::File(macro)});
            form.Speichernals1Click();
        }
        EXPECT_TRUE(QFile::exists(AnsiToQString(macro)));
        std::vector<TModalAnswer> answers;
        if (!command.Chosen.empty())
            answers.push_back(TModalAnswer::File(command.Chosen));
        answers.push_back(TModalAnswer::Cancel());
        TModalHook hook(answers);
        command.Run(form);
        const std::vector<TModalRequest> boxes = Boxes(hook);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
        EXPECT_EQ(form.MainBoard->Objects.size(), objects);
        form_.reset();
    }

    // A new project: Yes, then a macro name in the save dialog.
    QFile::remove(AnsiToQString(macro));
    TForm1& form = Shown();
    form.MainBoard->InsertObject(CreateComponent("TBTOr"));
    const std::size_t objects = form.MainBoard->Objects.size();
    TModalHook hook({TModalAnswer::Button(IDYES), TModalAnswer::File(macro)});
    form.DateiNeuBtnClick();
    EXPECT_EQ(hook.Requests().size(), 2u);
    EXPECT_EQ(form.MainBoard->Objects.size(), objects);
}

// Save As makes the file's folder the project folder as an open of the file
// does: a picture chosen afterwards is named alike and the project saves the
// same bytes after every open.
TEST_F(FileCommandsTest, SaveAsSetsTheProjectFolderAsAnOpenOfTheFileWould)
{
    ASSERT_TRUE(QDir(folder_.path()).mkpath("Anlagen"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(Path("Anlagen/logo.bmp"), "BMP"));
    const AnsiString project = Program() + "Anlagen/Anlage.prj";
    TForm1& form = Shown();
    form.MainBoard->InsertObject(CreateComponent("TBTOr"));
    {
        TModalHook hook({TModalAnswer::File(project)});
        ASSERT_TRUE(form.Speichernals1Click());
    }
    EXPECT_EQ(ProjectFolder, Program() + "Anlagen");
    // The picture as its dialog sets it, by a name from elsewhere.
    auto* logo = dynamic_cast<TLogo*>(form.Frontplatte->RootDesign()->AddElement("TLogo"));
    ASSERT_NE(logo, nullptr);
    logo->FileName = "C:\\Bilder\\logo.bmp";
    logo->LoadPicture();
    EXPECT_EQ(logo->FileName, Program() + "Anlagen/logo.bmp");
    EXPECT_FALSE(logo->ShowsPlaceholder());
    ASSERT_TRUE(form.Speichern1Click());
    const QByteArray saved = FileBytes(AnsiToQString(project));
    ASSERT_FALSE(saved.isEmpty());

    TModalHook hook(std::vector<TModalAnswer>{});
    ASSERT_TRUE(form.OpenProject(project));
    EXPECT_EQ(ProjectFolder, Program() + "Anlagen");
    ASSERT_TRUE(form.Speichern1Click());
    EXPECT_EQ(FileBytes(AnsiToQString(project)), saved);
    EXPECT_TRUE(hook.Requests().empty());
}

TEST_F(FileCommandsTest, CommandLineOpensZoomedAsFileOpenDoes)
{
    const AnsiString project = Program() + "Anlage.prj";
    WriteProject(project, 3000, 2500);
    double opened = 0;
    {
        TForm1& form = Shown();
        form.OpenProject(project);
        QApplication::processEvents();
        opened = form.MainBoard->Zoom;
        form_.reset();
    }
    TForm1& form = Shown({AnsiToQString(project)});
    ASSERT_EQ(form.ProjectFileName, project);
    EXPECT_NEAR(form.MainBoard->Zoom, opened, 1e-9);
}

// Names in the letters of other languages reach the file system as they are
// spelt: a project opened from the command line, one saved under a chosen
// name (of up to 255 bytes), the window's caption and the recent files.
TEST_F(FileCommandsTest, NamesKeepTheirLettersOnTheirWayToTheFiles)
{
    const QString longRussian = QString(123, QChar(0x0416)) + ".prj";   // 250 bytes in UTF-8
    const struct {
        const char* Language;
        QString Opened;   // from the command line
        QString Saved;    // through Save As
    } cases[] = {
        {"Czech", QString::fromUtf8("M\u011B\u0159en\u00ED teploty.prj"), QString::fromUtf8("Z\u00E1znam \u010Didla.prj")},
        {"Polish", QString::fromUtf8("Pomiar \u0142\u00F3d\u017A.prj"), QString::fromUtf8("\u015Acie\u017Cka.prj")},
        {"Greek", QString::fromUtf8("\u039C\u03AD\u03C4\u03C1\u03B7\u03C3\u03B7.prj"), QString::fromUtf8("\u03A9mega.prj")},
        {"Russian", QString::fromUtf8("\u0418\u0437\u043C\u0435\u0440\u0435\u043D\u0438\u0435.prj"), longRussian},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        ASSERT_LE(QFile::encodeName(c.Saved).size(), 255);
        WriteProject(QStringToAnsi(Path(c.Opened)));
        ASSERT_TRUE(QFile::exists(Path(c.Opened)));
        QDir::setCurrent(Path(""));
        TForm1& form = Shown({c.Opened});
        ASSERT_EQ(QtFileName(form.ProjectFileName), Path(c.Opened));
        EXPECT_NE(Find<TGatter>(*form.MainBoard), nullptr);
        EXPECT_TRUE(form.windowTitle().contains(c.Opened));

        TModalHook hook({TModalAnswer::File(QStringToAnsi(Path(c.Saved)))});
        EXPECT_TRUE(form.Speichernals1Click());
        // A name that long keeps its run states too, in a file whose name is
        // cut to fit: nothing to say.
        EXPECT_TRUE(Boxes(hook).empty());
        EXPECT_TRUE(QFile::exists(QtFileName(RunStateFileName(form.ProjectFileName))));
        EXPECT_TRUE(QFile::exists(Path(c.Saved)));
        EXPECT_EQ(QtFileName(form.History.Entry(0)), Path(c.Saved));
        EXPECT_TRUE(Control<QAction>(form, "History1")->text().contains(c.Saved));
        // Nothing was written under a name with "?" for a letter.
        for (const QString& entry : QDir(Path("")).entryList(QDir::Files))
            EXPECT_FALSE(entry.contains('?')) << entry.toStdString();
        form_.reset();
    }
}

// A project file that the user may not write (read-only) is not replaced by
// Ctrl+S: the save is refused and said, as for a file that cannot be
// created, and the file keeps its bytes.
TEST_F(FileCommandsTest, AReadOnlyProjectIsNotReplacedBySave)
{
    const AnsiString project = Program() + "Anlage.prj";
    WriteProject(project);
    const QByteArray before = FileBytes(Path("Anlage.prj"));
    QFile::setPermissions(Path(""), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(Path("Anlage.prj"), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const struct {
        int Language;
        const char* Text;
    } cases[] = {
        {0, "Datei %1 kann nicht erstellt werden: Keine Berechtigung"},
        {1, "Cannot create file %1: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        TForm1& form = Create();
        ASSERT_TRUE(form.OpenProject(project));
        LanguageIndex = c.Language;
        form.MainBoard->InsertObject(CreateComponent("TBTOr"));
        TModalHook hook(std::vector<TModalAnswer>{TModalAnswer::Button(IDOK)});
        {
            const TAsOrdinaryUser user;
            EXPECT_FALSE(form.Speichern1Click());
        }
        const std::vector<TModalRequest> boxes = Boxes(hook);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(AnsiToQString(boxes[0].Text), QString::fromUtf8(c.Text).arg(Path("Anlage.prj")));
        EXPECT_EQ(boxes[0].Flags, MB_OK | MB_ICONERROR);
        EXPECT_EQ(FileBytes(Path("Anlage.prj")), before);
        EXPECT_EQ(QDir(Path("")).entryList({"Anlage.prj*"}, QDir::Files), QStringList{"Anlage.prj"});
        form_.reset();
    }
}

// A full disk at Save and at the backup of a start: the earlier file stays,
// and the box names the file and the system's reason in the language.
TEST_F(FileCommandsTest, AFullDiskNamesTheFileAndTheReason)
{
    const TSmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const AnsiString project = QStringToAnsi(disk.Path() + "/\u03A9mega.prj");
    WriteProject(project);
    const QByteArray before = FileBytes(QtFileName(project));
    ASSERT_TRUE(disk.Fill());
    const struct {
        int Language;
        const char* Text;
    } cases[] = {
        {0, "Datei %1 kann nicht gespeichert werden: Kein Speicherplatz mehr auf dem Ger\u00E4t"},
        {1, "Cannot save the file %1: No space left on the device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        TForm1& form = Create();
        ASSERT_TRUE(form.OpenProject(project));
        LanguageIndex = c.Language;
        form.MainBoard->InsertObject(CreateComponent("TBTOr"));
        TModalHook hook(std::vector<TModalAnswer>{TModalAnswer::Button(IDOK)});
        EXPECT_FALSE(form.Speichern1Click());
        const std::vector<TModalRequest> boxes = Boxes(hook);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(AnsiToQString(boxes[0].Text), QString::fromUtf8(c.Text).arg(QtFileName(project)));
        EXPECT_EQ(FileBytes(QtFileName(project)), before);
        EXPECT_EQ(QDir(disk.Path()).entryList(QDir::Files), QStringList{QString::fromUtf8("\u03A9mega.prj")});
        form_.reset();
    }

    // The backup of a start in a program folder on the full disk.
    LanguageIndex = 0;
    SetProgramFolder(QStringToAnsi(disk.Path()));
    // Its settings may not be written either, which is said on its own.
    TModalHook hook(std::vector<TModalAnswer>(4, TModalAnswer::Button(IDOK)));
    TForm1& form = Create();
    form.show();
    ASSERT_TRUE(form.OpenProject(project));
    form.StartRequest();
    EXPECT_FALSE(SimulationRunning);
    QStringList texts;
    for (const TModalRequest& box : Boxes(hook))
        texts << AnsiToQString(box.Text);
    const QStringList backup = texts.filter(disk.Path() + "/Backup.prj");
    ASSERT_EQ(backup.size(), 1) << texts.join('\n').toStdString();
    EXPECT_TRUE(backup[0].contains(QString::fromUtf8("Kein Speicherplatz mehr auf dem Ger\u00E4t"))) << backup[0].toStdString();
    EXPECT_FALSE(QFile::exists(disk.Path() + "/Backup.prj"));
    form_.reset();
    SetProgramFolder(Program());
}

// A full temporary folder changes nothing of a save: a macro saved is no
// failure, and a saved project counts as saved (nothing asks before New).
TEST_F(FileCommandsTest, AFullTemporaryFolderLeavesGoodSavesGood)
{
    const TSmallTmpfs temporary;
    if (!temporary.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_TRUE(temporary.Fill());
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.Path()));
    {
        TForm1& form = Shown();
        form.MainBoard->InsertObject(CreateComponent("TBTAnd"));
        {
            TModalHook hook({TModalAnswer::File(Program() + "Teil.mak"), TModalAnswer::File(Program() + "Anlage.prj")});
            form.Speichernals1Click();
            EXPECT_TRUE(form.Speichernals1Click());
            EXPECT_TRUE(Boxes(hook).empty());
        }
        EXPECT_TRUE(QFile::exists(Path("Teil.mak")));
        EXPECT_TRUE(QFile::exists(Path("Anlage.prj")));
        // The macro is in the palette.
        bool listed = false;
        for (TBauteil* entry : form.Bibo->Entries)
            if (auto* macro = dynamic_cast<TMakro*>(entry))
                listed = listed || macro->FileName == Program() + "Teil.mak";
        EXPECT_TRUE(listed);
        TModalHook none(std::vector<TModalAnswer>{});
        form.DateiNeuBtnClick();
        EXPECT_TRUE(none.Requests().empty());
        EXPECT_TRUE(form.MainBoard->Objects.empty());
        form_.reset();
    }
    if (oldTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
}

}   // namespace
