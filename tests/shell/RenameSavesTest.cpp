// Every save that writes beside its file and renames over it, against each
// kind of target: a file this user may not write, or a link at the name, is
// refused, the earlier file (and the file a link leads to) stays as it was,
// nothing of ours is left beside it, and the user is told once, the text
// naming the file and giving the reason in the program's language (for a
// link: the link and where it leads). The writers are found by one search of the sources
// (every caller of platform/SafeSave's saving functions): a new one needs a
// row here, or the name of the test that covers it.
#include "shell/ShellFixture.h"

#include "dialogs/ColorChooser.h"
#include "drivers/vendors/quorin/DLG_KalvoConfig.h"
#include "hardware/links/ModbusRequest.h"
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/FP_Stiftplotter.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Printing.h"
#include "platform/SafeSave.h"
#include "shell/MaterialsList.h"
#include "support/AsOrdinaryUser.h"
#include "support/FileOpeningCalls.h"
#include "support/TestNames.h"
#include "ui/controls/UCLWave.h"

#include <QDirIterator>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// What lies at the save's target before it runs: the earlier file made
// read-only, or, as a stranger's archive holds it, a link to a file of the
// user's elsewhere (~/.bashrc), which holds the earlier bytes.
struct TTargetKind {
    const char* Name;
    // Makes the earlier file at the path what the row says.
    std::function<void(const QString& file, const QString& usersFile)> Prepare;
    // What the user is told besides the file's name.
    std::function<QStringList(const QString& file, const QString& usersFile)> Told;
};

const TTargetKind TargetKinds[] = {
    {"ReadOnly",
     [](const QString& file, const QString&) {
         ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadOther));
     },
     [](const QString&, const QString&) { return QStringList{SystemReason(EACCES)}; }},
    {"ALinkToTheUsersFile",
     [](const QString& file, const QString& usersFile) {
         ASSERT_TRUE(QFile::remove(file));
         ASSERT_EQ(::symlink(QFile::encodeName(usersFile).constData(), QFile::encodeName(file).constData()), 0);
     },
     [](const QString& file, const QString& usersFile) { return QStringList{file, usersFile}; }},
};

// A save that throws its error gives its text; a box is caught by the hook.
QString Utf8Error(const std::function<void()>& save)
{
    try {
        save();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

QString AnsiError(const std::function<void()>& save)
{
    try {
        save();
    } catch (const std::exception& error) {
        return AnsiToQString(error.what());
    }
    return {};
}

class RenameSavesTest : public TShellFixture {
public:
    using TShellFixture::Create;
    using TShellFixture::CompileLog;
};

struct TRenameSave {
    const char* Name;
    const char* Source;   // the writer, as the search finds it
    const char* File;     // the target's name in the test's folder
    // Saves to the file (a stored name); the text of a thrown error or of
    // the line the writer logs.
    std::function<QString(RenameSavesTest& t, const AnsiString& file)> Save;
    // What else the writer makes beside its target.
    QStringList Beside = {};
};

// Compiles the development program's project into the folder of file, file
// being the compiled program's name; the lines of the log that tell an error.
QString CompileErrors(RenameSavesTest& t, const AnsiString& file)
{
    // The new window reads its language; the row's stays.
    const Integer language = LanguageIndex;
    TForm1& form = t.Create();
    LanguageIndex = language;
    const QFileInfo target(QtFileName(file));
    return t.CompileLog(form, target.path(), target.fileName()).filter(QStringLiteral(" *** ")).join('\n');
}

const TRenameSave RenameSaves[] = {
    {"PdfPrint", "platform/Printing.cpp", "M\u011B\u0159en\u00ED \u03A9mega.pdf",
     [](RenameSavesTest&, const AnsiString& file) {
         QPrinter printer;
         printer.setOutputFormat(QPrinter::PdfFormat);
         printer.setOutputFileName(QtFileName(file));
         QPainter painter;
         if (BeginPrintJob(painter, printer)) {
             painter.drawLine(0, 0, 100, 100);
             EXPECT_FALSE(EndPrintJob(painter, printer));
         }
         return QString();
     }},
    {"ModbusList", "hardware/links/ModbusRequest.cpp", "M\u011B\u0159en\u00ED \u03A9mega.mbdef",
     [](RenameSavesTest&, const AnsiString& file) { return Utf8Error([&] { SaveModbusListFile(file, {}, {}, {}); }); }},
    {"KalvoConfiguration", "drivers/vendors/quorin/DLG_KalvoConfig.cpp", "M\u011B\u0159en\u00ED \u03A9mega.KALVO",
     [](RenameSavesTest&, const AnsiString&) {
         TKalvoConfigForm form;
         Control<QPushButton>(form, "SaveBtn")->click();
         return QString();
     }},
    {"MaterialsList", "shell/MaterialsList.cpp", "M\u011B\u0159en\u00ED \u03A9mega.txt",
     [](RenameSavesTest&, const AnsiString&) {
         TSList list;
         list.SB_SaveClick();
         return QString();
     }},
    {"PlotterPicture", "panel/instruments/FP_Stiftplotter.cpp", "M\u011B\u0159en\u00ED \u03A9mega.bmp",
     [](RenameSavesTest&, const AnsiString& file) {
         TStiftplotter plotter;
         EXPECT_FALSE(plotter.ExportImage(file));
         return QString();
     }},
    {"GraphFile", "panel/instruments/FP_Graf.cpp", "M\u011B\u0159en\u00ED \u03A9mega.grf",
     [](RenameSavesTest&, const AnsiString& file) {
         TFPGraf graph;
         return AnsiError([&] { graph.SaveGraphFile(file); });
     }},
    {"WaveFile", "ui/controls/UCLWave.cpp", "M\u011B\u0159en\u00ED \u03A9mega.wav",
     [](RenameSavesTest&, const AnsiString& file) {
         TUCLWave wave;
         return Utf8Error([&] { wave.SaveToFile(LocalFileName(file)); });
     }},
    {"CustomColours", "dialogs/ColorChooser.cpp", "Settings/Colors.dat",
     [](RenameSavesTest&, const AnsiString&) {
         ChooseColor(clRed);
         return QString();
     }},
    {"CompilerCopy", "platform/OpenedFolder.cpp", "Ziel/M\u011B\u0159en\u00ED \u03A9mega", CompileErrors, {"comp.mod", "COMP_Default.set"}},
};

// Writers whose refused saves other suites hold, by the test that does.
const std::map<QString, const char*> CoveredElsewhere = {
    {"project/ProjectFile.cpp", "FileCommandsTest (a read-only project), WritesBesideProjectTest (a link)"},
    {"shell/OnlineUpdate.cpp", "OnlineUpdateTest.ADownloadTheDiskRefusesIsToldWithTheFileAndTheSystemsReason"},
    {"components/system/BT_Sampler.cpp", "RefusedFilesTest SamplerCopyReadOnly, DataFilesTest.ALinkAtADataFilesName..."},
    {"components/system/LineAppender.cpp", "DataFilesTest.ALineOfLettersOnAFullDiskKeepsTheEarlierLines"},
    {"components/digital/HexDatei.cpp", "RefusedFilesTest MemoryEditorSaveReadOnly"},
    {"platform/IniFile.cpp", "IniFileTest.AReadOnlyFileIsNotReplaced (its callers tell), WritesBesideProjectTest (a link)"},
    {"components/system/BT_Files.cpp", "RefusedFilesTest ByteWriterReadOnly, DataFilesTest.ALinkAtADataFilesName..."},
    {"shell/Compiler.cpp", "the CompilerCopy row (its copies), CompilerTest.NothingIsWrittenThroughALinkPlanted..."},
    {"drivers/vendors/quorin/DLG_Mardo_Config.cpp", "the recent configuration only, which is told to nobody"},
    {"panel/elements/FP_Tabelle.cpp", "RefusedFilesTest TableTemplate (fresh files of its own only)"},
    {"panel/framework/FP_Element.cpp", "RefusedFilesTest WebPicture"},
    {"panel/framework/FrontplatteWeb.cpp", "WebLinkTest (the help file's copy)"},
    {"platform/WebLinkKey.cpp", "WebLinkTest (the add-on's key, made fresh in the private runtime folder)"},
};

class RenameSavesTable : public RenameSavesTest,
                         public ::testing::WithParamInterface<std::tuple<TRenameSave, TTargetKind>> {};

TEST_P(RenameSavesTable, TheEarlierFileStaysAndTheUserIsToldTheFileAndTheReason)
{
    const auto& [save, target] = GetParam();
    const QByteArray earlier(4096, 'e');
    // The ordinary user's own folder.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QString::fromUtf8(save.File));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    // The user's own folder elsewhere, with a file of the user's.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString usersFile = home.filePath(".bashrc");
    for (const QString& made : {folder.path(), QFileInfo(file).path(), home.path()}) {
        ::chmod(QFile::encodeName(made).constData(), 0755);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(made).constData(), 65534, 65534), 0);
        }
    }
    {
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        ASSERT_EQ(written.write(earlier), earlier.size());
    }
    ASSERT_TRUE(QFile::copy(file, usersFile));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(usersFile).constData(), 65534, 65534), 0);
    }
    target.Prepare(file, usersFile);
    // The colours live in the program's folder.
    SetProgramFolder(QStringToAnsi(folder.path() + "/"));
    for (const Integer language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        LanguageIndex = language;
        std::vector<QString> told;
        {
            TModalHook hook([&](const TModalRequest& request) {
                if (request.Kind == TModalKind::FileDialog)
                    return TModalAnswer::File(QStringToAnsi(file));
                if (request.Kind == TModalKind::ColorDialog)
                    return TModalAnswer::Colour(clBlue);
                if ((request.Flags & 0xF) == MB_YESNO)
                    return TModalAnswer::Button(IDYES);   // replace the earlier file
                told.push_back(AnsiToQString(request.Text) + '\n' + AnsiToQString(request.Details));
                return TModalAnswer::Button(IDOK);
            });
            TAsOrdinaryUser user;
            const QString thrown = save.Save(*this, QStringToAnsi(file));
            if (!thrown.isEmpty())
                told.push_back(thrown);
        }
        ASSERT_EQ(told.size(), 1u) << (told.empty() ? QString() : told.back()).toStdString();
        EXPECT_TRUE(told[0].contains(QFileInfo(file).fileName())) << told[0].toStdString();
        for (const QString& text : target.Told(file, usersFile))
            EXPECT_TRUE(told[0].contains(text)) << told[0].toStdString();
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), earlier);
        EXPECT_EQ(FileBytes(usersFile), earlier);
        QStringList left = QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& made : save.Beside)
            left.removeOne(made);
        EXPECT_EQ(left, QStringList{QFileInfo(file).fileName()});
    }
    LanguageIndex = 0;
}

INSTANTIATE_TEST_SUITE_P(Writers, RenameSavesTable,
                         ::testing::Combine(::testing::ValuesIn(RenameSaves), ::testing::ValuesIn(TargetKinds)),
                         TRowPairName());

// The search: every source that saves through platform/SafeSave is a row of
// the table or named with the test that covers it.
TEST_F(RenameSavesTest, EveryRenameBasedSaveOfTheProgramIsARowOrCoveredElsewhere)
{
    const QRegularExpression saves(QStringLiteral("\\b(TSaveBeside|SaveFileBytes|SaveWebFile|OpenInPlace)\\b"));
    std::set<QString> listed;
    for (const TRenameSave& save : RenameSaves)
        listed.insert(QString::fromLatin1(save.Source));
    for (const auto& [source, test] : CoveredElsewhere)
        listed.insert(source);
    const QDir root(QStringLiteral(ZK_SOURCE_DIR));
    std::set<QString> found;
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (folder == "tests" || folder.startsWith("build"))
            continue;
        QDirIterator files(root.filePath(folder), {"*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = root.relativeFilePath(files.next());
            if (path == "platform/SafeSave.cpp")
                continue;
            QFile source(root.filePath(path));
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            if (saves.match(QString::fromUtf8(source.readAll())).hasMatch())
                found.insert(path);
        }
    }
    for (const QString& path : found)
        EXPECT_TRUE(listed.count(path)) << path.toStdString() << " saves by renaming and has no row";
    for (const QString& path : listed)
        EXPECT_TRUE(found.count(path)) << path.toStdString() << " is listed but saves no more";
}

// What a source whose object calls a function that opens, creates, renames
// or links a file (support/FileOpeningCalls.h) does with it: writes through
// platform/SafeSave's save or place, writes somewhere of its own, or reads.
const std::map<QString, const char*> OpeningSources = {
    {"components/system/BT_Files.cpp", "a QFile on OpenInPlace's descriptor"},
    {"components/system/BT_Sampler.cpp", "a QFile on TSaveBeside's descriptor; its work file in a private temporary folder; reads its own descriptor"},
    {"components/system/LineAppender.cpp", "the lines a switch holds wait in a file without a name (one unlinked at once where the file system has none), 0600"},
    {"components/system/LineFile.cpp", "reads a descriptor opened by NamedFile"},
    {"components/system/LineFile.h", "reads (the line reader's QFile)"},
    {"dialogs/ColorChooser.cpp", "reads the colour file"},
    {"drivers/vendors/quorin/DLG_KalvoConfig.cpp", "reads a configuration file"},
    {"drivers/vendors/quorin/DLG_Mardo_Config.cpp", "reads a configuration file"},
    {"drivers/vendors/quorin/Ravlin.cpp", "reads the module list"},
    {"engine/Bibo.cpp", "reads a library file"},
    {"hardware/links/ModbusRequest.cpp", "TSaveBeside's temporary file; reads a request list"},
    {"panel/elements/FP_Schalter.cpp", "a picture's buffer in memory"},
    {"panel/framework/FrontplatteWeb.cpp", "reads the help file in the project's folder, no link followed"},
    {"panel/framework/FP_Element.cpp", "a QFile on TSaveBeside's descriptor; a picture's buffer in memory"},
    {"panel/instruments/FP_Stiftplotter.cpp", "a picture's buffer in memory"},
    {"platform/CpuUsage.cpp", "reads the system's counters"},
    {"platform/HeldFolder.cpp", "opens folders, read-only"},
    {"platform/HeldProgram.cpp", "opens folders, read-only, on the way up from the compile's folder"},
    {"platform/HtmlHelp.cpp", "the desktop opener's output goes to the null device"},
    {"platform/Hid.cpp", "reads a device's report descriptor"},
    {"platform/LibraryFiles.cpp", "private copies in a fresh folder of the user's runtime folder; reads a library's list"},
    {"platform/NamedFile.cpp", "the one way to read a named file"},
    {"platform/OpenedFolder.cpp", "opens folders, read-only"},
    {"platform/PortIO.cpp", "the port device; reads the system's port list"},
    {"platform/PrinterDevice.cpp", "the printer's device node"},
    {"platform/Printing.cpp", "a print job's file through TSaveBeside's descriptor; reads a finished job"},
    {"platform/SafeSave.cpp", "the one way itself"},
    {"platform/SerialLine.cpp", "the serial line's device node"},
    {"platform/StartedWindows.cpp", "reads a process's status"},
    {"platform/Stream.cpp", "TFileStream: reads, or creates the memory files and TSaveBeside's temporary files its callers name"},
    {"platform/WebLinkKey.cpp", "reads the link's key"},
    {"project/ProjectFile.cpp", "TSaveBeside's temporary file; a memory file (the project's bytes); reads a project"},
    {"shell/Macros.cpp", "a memory file (the macro library); reads a macro"},
    {"shell/Compiler.cpp", "reads the program it wrote, to start exactly that file"},
    {"shell/MaterialsList.cpp", "reads the materials list"},
    {"shell/OnlineUpdate.cpp", "a QFile on TSaveBeside's descriptor; reads a file to check its hash"},
    {"ui/controls/BitmapButton.cpp", "the hover sound in a private temporary folder"},
    {"ui/controls/UCLContainer.cpp", "reads a container file"},
    {"ui/controls/UCLStreamUtils.cpp", "a picture's buffer in memory"},
    {"ui/controls/UCLSysInfo.cpp", "reads the system's state"},
    {"ui/controls/UCLWave.cpp", "TSaveBeside's temporary file; reads a sound"},
    {"webaddon/WebServer.cpp", "the link's lock in the user's runtime folder; reads the published pages"},
};

// The calls of the objects that no source is listed for, one a source, and
// the listed sources whose objects call none.
std::vector<std::string> UnlistedOpenings(const std::vector<TFileOpeningCall>& calls,
                                          const std::map<QString, const char*>& listed, bool everyListedCalls)
{
    std::map<QString, QStringList> found;
    for (const TFileOpeningCall& call : calls)
        found[call.Source].push_back(QStringLiteral("%1 at line %2").arg(call.Function).arg(call.Line));
    std::vector<std::string> faults;
    for (const auto& [source, where] : found)
        if (!listed.count(source))
            faults.push_back(source.toStdString() + " opens a file in a way of its own: " +
                             where.join(QStringLiteral(", ")).toStdString());
    if (everyListedCalls)
        for (const auto& [source, what] : listed)
            if (!found.count(source))
                faults.push_back(source.toStdString() + " is listed but opens no file that way any more");
    return faults;
}

// Every object of the program, its libraries and programs beside it, read
// for the calls it makes (however the source spells them): each source
// that opens a file is listed with what it does with it.
TEST_F(RenameSavesTest, NoFileIsWrittenButThroughTheSaveBesideOrSomewhereOfItsOwn)
{
    const QStringList objects = ObjectsListedIn(QStringLiteral(ZK_PRODUCT_OBJECTS));
    ASSERT_GT(objects.size(), 20);
    const std::vector<TFileOpeningCall> calls = FileOpeningCalls(objects, QStringLiteral(ZK_SOURCE_DIR));
    if (std::all_of(calls.begin(), calls.end(), [](const TFileOpeningCall& call) { return call.Line == 0; }))
        GTEST_SKIP() << "the objects hold no debug lines (a build without them): nothing places the calls";
    EXPECT_EQ(UnlistedOpenings(calls, OpeningSources, true), std::vector<std::string>{});
}

// The check against objects built for it, each writing a file in a way of
// its own (tests/shell/planted/): a mode of QFile's flags, the base class's
// read-write flag, the system's open, a folder's rename, a program's output
// sent to a file, a document writer. Each is reported at its line.
TEST_F(RenameSavesTest, TheCheckSeesAFileWriteHoweverItIsSpelled)
{
    const std::vector<TFileOpeningCall> calls =
        FileOpeningCalls(ObjectsListedIn(QStringLiteral(ZK_PLANTED_WRITES)), QStringLiteral(ZK_SOURCE_DIR));
    if (std::all_of(calls.begin(), calls.end(), [](const TFileOpeningCall& call) { return call.Line == 0; }))
        GTEST_SKIP() << "the objects hold no debug lines (a build without them): nothing places the calls";
    const std::vector<std::string> faults = UnlistedOpenings(calls, OpeningSources, false);
    const char* const plantedSources[] = {"tests/shell/planted/TruncatingWrite.cpp", "tests/shell/planted/ReadWriteOpen.cpp",
                                          "tests/shell/planted/PosixWrite.cpp",
                                          "tests/shell/planted/RenamingWrite.cpp",
                                          "tests/shell/planted/RedirectedWrite.cpp",
                                          "tests/shell/planted/DocumentWrite.cpp"};
    for (const char* planted : plantedSources)
        EXPECT_EQ(std::count_if(faults.begin(), faults.end(),
                                [&](const std::string& fault) { return fault.rfind(planted, 0) == 0; }),
                  1)
            << planted;
    EXPECT_EQ(faults.size(), std::size(plantedSources));
}

} // namespace
