// The table element and its component: columns and titles for the channel
// count, clearing, rows added by the falling "|Add" and the hotkey, the
// 30,000-row limit, the text lines with the decimal-separator rule, the
// clipboard, the ";" export file, the desktop hand-offs through the shell
// launcher, the record with its old title blocks, the sheets and the web
// page.
#include "OperatingElementTest.h"
#include "ElementComponentTest.h"

#include "panel/elements/BT_Tabelle.h"
#include "panel/elements/FP_Tabelle.h"
#include "panel/elements/StringGrid.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/PopupMenu.h"
#include "platform/ShellExecute.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "ui/controls/UCLFontPickers.h"
#include "support/SmallTmpfs.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QTemporaryDir>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The locale of the test, restored afterwards.
class LocaleScope {
public:
    // The member initialiser of saved_ runs before this body, so saved_ holds the earlier default
    // locale by the time setDefault replaces it. Scopes must end in reverse order of creation for
    // the right locale to come back.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved_); }

private:
    QLocale saved_ = QLocale();
};

class Tabelle : public OperatingElementTest {
protected:
    // The launchers set by the tests capture local vectors by reference. The empty launcher drops
    // them before the base class tears down, so no later call can reach a vector that is gone.
    void TearDown() override
    {
        SetShellLauncher({});
        OperatingElementTest::TearDown();
    }
    static std::vector<AnsiString> Lines(const TTabelle& table)
    {
        std::vector<AnsiString> lines;
        table.TableLines(lines);
        return lines;
    }
    // Adds data rows the way a user would see them appear: the first goes into the empty row 1
    // below the titles, later ones behind it. Two rows given to a new table leave it with three
    // rows, title included.
    static void Fill(TTabelle& table, std::initializer_list<std::vector<AnsiString>> rows)
    {
        for (const auto& row : rows) {
            TMyStringGrid& grid = *table.Grid;
            // The first cell of row 1 decides whether the grid still counts as empty. A first row
            // that starts with an empty cell would therefore be overwritten by the next one, so
            // the callers begin their rows with text.
            if (!grid.Cell(0, 1).empty())
                grid.SetRowCount(grid.RowCount() + 1);
            for (Integer c = 0; c < static_cast<Integer>(row.size()); ++c)
                grid.SetCell(c, grid.RowCount() - 1, row[static_cast<std::size_t>(c)]);
        }
    }
};

TEST_F(Tabelle, ColumnsAndTitlesFollowTheChannels)
{
    const char* titles[][2] = {{"Zeit", "Datum"}, {"Time", "Date"}, {"Heure", "Date"}};
    for (Integer language : {0, 1, 2}) {
        // The language has to be set before the table is built, because the titles and the hint
        // are checked without any further call.
        LanguageIndex = language;
        TTabelle table;
        EXPECT_EQ(table.Hint(), language == 0 ? "Tabelle" : "Table");
        // One channel is the starting state, and the time and date columns follow the channels: 1
        // + 2 = 3 columns. The two rows are the titles and one empty data row.
        EXPECT_EQ(table.Grid->ColCount(), 3);
        EXPECT_EQ(table.Grid->RowCount(), 2);
        EXPECT_EQ(table.Grid->Cell(1, 0), titles[language][0]);
        EXPECT_EQ(table.Grid->Cell(2, 0), titles[language][1]);
    }
    LanguageIndex = 0;
    TTabelle table;
    EXPECT_EQ(table.size(), QSize(192, 160));
    EXPECT_EQ(table.Hotkeys.size(), 10u);
    // Going from one channel to three moves the time and date titles from columns 1 and 2 to
    // columns 3 and 4. The old places must become blank channel titles, which the loop below
    // checks.
    table.SetKanal(3);
    EXPECT_EQ(table.Grid->ColCount(), 5);
    for (Integer c : {0, 1, 2})
        EXPECT_EQ(table.Grid->Cell(c, 0), "");
    EXPECT_EQ(table.Grid->Cell(3, 0), "Zeit");
    EXPECT_EQ(table.Grid->Cell(4, 0), "Datum");
    // The largest count gives 64 + 2 = 66 columns, so the date title lands in column 65 and column
    // 3, which held "Zeit" a moment ago, is blank again.
    table.SetKanal(64);
    EXPECT_EQ(table.Grid->ColCount(), 66);
    EXPECT_EQ(table.Grid->Cell(3, 0), "");
    EXPECT_EQ(table.Grid->Cell(65, 0), "Datum");
    // Beyond the formats: kept to 1..64.
    table.SetKanal(500);
    EXPECT_EQ(table.Kanal, 64);
    table.SetKanal(0);
    EXPECT_EQ(table.Kanal, 1);
    // These are the defaults of each column format, untouched by the changes of the channel count
    // above.
    for (const TFormat& format : table.ColumnFormats) {
        EXPECT_EQ(format.Options, TFormatOptions{TFormatOption::Fixed});
        EXPECT_EQ(format.Digits, 4);
        EXPECT_EQ(format.Decimals, 2);
    }
}

TEST_F(Tabelle, LinesClipboardAndTheDecimalSeparatorRule)
{
    TTabelle table;
    table.SetKanal(2);
    table.Grid->SetCell(0, 0, "U");
    table.Grid->SetCell(1, 0, "I");
    // No data row beyond the empty one: the title and one line of empty cells.
    EXPECT_EQ(Lines(table), (std::vector<AnsiString>{"U\tI\tZeit\tDatum", "\t\t\t"}));
    // The time and date cells are given with points on purpose: under the German locale the time
    // becomes 10,11,12 while the date keeps its points. The second row has no digits or points and
    // must come out as it went in.
    Fill(table, {{"1.5", " 2.25", "10.11.12", "24.12.2026"}, {"x", "y", "t", "d"}});
    {
        // The inner block ends the German scope before the English one starts, so the two never
        // overlap.
        LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(Lines(table), (std::vector<AnsiString>{"U\tI\tZeit\tDatum", "1,5\t 2,25\t10,11,12\t24.12.2026",
                                                         "x\ty\tt\td"}));
        // The clipboard gets the same lines as TableLines, each closed by CR LF, the last one
        // included.
        table.CopyToClipboard();
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  "U\tI\tZeit\tDatum\r\n1,5\t 2,25\t10,11,12\t24.12.2026\r\nx\ty\tt\td\r\n");
    }
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    // The cells were not filled again, so the separator follows the locale that is the default
    // when the lines are built.
    EXPECT_EQ(Lines(table)[1], "1.5\t 2.25\t10.11.12\t24.12.2026");
    // Any bytes in the cells go through unchanged.
    table.Grid->SetCell(0, 2, AnsiString("\x01\xFF;\"", 4));
    table.CopyToClipboard();
    // Byte 0xFF is the same letter in Latin-1 and Windows-1252, so fromLatin1 gives the text to
    // expect. The semicolon and the quote get no quoting or escaping.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QString::fromLatin1("\x01\xFF;\"")));
    // Clearing removes the data rows but keeps one empty row under the titles, so there are still
    // two lines.
    table.ClearRows();
    EXPECT_EQ(table.Grid->RowCount(), 2);
    EXPECT_EQ(Lines(table).size(), 2u);
}

TEST_F(Tabelle, TheExportFile)
{
    QTemporaryDir dir;
    TTabelle table;
    table.SetKanal(2);
    table.Grid->SetCell(0, 0, "U");
    // The micro sign lies outside ASCII, so the bytes of the file show which encoding was written.
    table.Grid->SetCell(1, 0, QStringToAnsi(QString::fromUtf8("I/\u00B5A"_utf8)));
    Fill(table, {{"1", "2", "t", "d"}});
    const QString path = dir.filePath("out.TXT");
    {
        // The hook answers the file dialog with this path in place of a user and records what was
        // asked. Its block ends before the next hook is set up.
        TModalHook hook({TModalAnswer::File(QStringToAnsi(path))});
        table.ExportText();
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].File.DefaultExt, "TXT");
        EXPECT_EQ(hook.Requests()[0].File.Filter, "Textdateien (*.txt)|*.TXT");
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // UTF-8 behind its mark, which spreadsheets and editors read as such.
    EXPECT_EQ(file.readAll().toStdString(), "\uFEFFU;I/\u00B5A;Zeit;Datum\r\n1;2;t;d\r\n"_utf8);
    // A folder that does not exist: the error, and no file.
    {
        // Two answers are queued because two dialogs are expected: the file name first, then OK
        // for the error box. Request 1 is therefore the box.
        TModalHook hook({TModalAnswer::File(QStringToAnsi(dir.filePath("missing/out.TXT"))),
                         TModalAnswer::Button(IDOK)});
        table.ExportText();
        ASSERT_EQ(hook.Requests().size(), 2u);
        EXPECT_EQ(hook.Requests()[1].Kind, TModalKind::MessageBox);
        EXPECT_NE(hook.Requests()[1].Text.find("nicht geschrieben"), AnsiString::npos);
    }
    // The export reports the missing folder and does not create it.
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
    // Cancelled: nothing is written.
    TModalHook cancel(std::vector<TModalAnswer>{});
    // The hook has no answer to give, which stands for a cancelled dialog. The only file in the
    // folder is then the one from the first export.
    table.ExportText();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.TXT"});
}

TEST_F(Tabelle, TheDesktopHandOffs)
{
    std::vector<TShellRequest> requests;
    // Records each request and reports success, so no real program starts. The vector is captured
    // by reference and must outlive the calls.
    SetShellLauncher([&](const TShellRequest& request) {
        requests.push_back(request);
        return true;
    });
    TTabelle table;
    // Braces and the backslash are control characters in RTF but plain text in the separated
    // files, so this one title tests both kinds of output.
    table.Grid->SetCell(0, 0, "{A}\\");
    Fill(table, {{"1.5", "t", "d"}});
    // HandOff returns the name of the file it passed to the launcher. All three files are read
    // only after the third call, so a later hand-off must not remove or overwrite an earlier one
    // of the same process.
    const AnsiString csv = table.HandOff(TTabelle::THandOff::Spreadsheet);
    const AnsiString rtf = table.HandOff(TTabelle::THandOff::WordProcessor);
    const AnsiString txt = table.HandOff(TTabelle::THandOff::TextEditor);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].File, csv);
    EXPECT_EQ(requests[0].Verb, "open");
    EXPECT_TRUE(csv.ends_with(".csv"));
    EXPECT_TRUE(rtf.ends_with(".rtf"));
    EXPECT_TRUE(txt.ends_with(".txt"));
    // EXPECT is used here because the fatal ASSERT macros return without a value and so cannot
    // stand in a lambda that returns a string.
    auto read = [](const AnsiString& name) {
        QFile file(QString::fromStdString(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll().toStdString();
    };
    EXPECT_EQ(read(csv), "\uFEFF{A}\\;Zeit;Datum\r\n1.5;t;d\r\n"_utf8);
    EXPECT_EQ(read(txt), "\uFEFF{A}\\\tZeit\tDatum\r\n1.5\tt\td\r\n"_utf8);
    const std::string doc = read(rtf);
    EXPECT_TRUE(doc.starts_with("{\\rtf1\\ansi"));
    EXPECT_NE(doc.find("\\fonttbl{\\f0 Arial;}"), std::string::npos);
    EXPECT_NE(doc.find("\\intbl \\{A\\}\\\\\\cell"), std::string::npos);
    EXPECT_NE(doc.find("\\intbl 1.5\\cell"), std::string::npos);
    // Each hand-off also copies the table.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("{A}\\\tZeit"));
    // The hand-off leaves its files for the opened program, so the test cleans up. It removes the
    // whole folder around each file, which relies on every hand-off file lying in a folder of its
    // own and not directly in the temporary folder.
    for (const AnsiString& name : {csv, rtf, txt})
        QDir(QFileInfo(QString::fromStdString(name)).path()).removeRecursively();
    // A launcher that fails: no file is reported.
    SetShellLauncher([](const TShellRequest&) { return false; });
    EXPECT_EQ(table.HandOff(TTabelle::THandOff::TextEditor), "");
}

// A table holding letters beyond Windows-1252 reaches the program it is
// handed to as those letters: the separated files in UTF-8 behind the
// byte-order mark, the document as RTF's Unicode escapes (a signed UTF-16
// unit each, "?" for readers without them).
TEST_F(Tabelle, HandOffsCarryTheLetters)
{
    SetShellLauncher([](const TShellRequest&) { return true; });
    TTabelle table;
    // All four letters are Cyrillic and missing from Windows-1252, so a conversion through that
    // code page would lose them.
    table.Grid->SetCell(0, 0, QStringToAnsi(QString::fromUtf8("\u041F\u0435\u0447\u044C"_utf8)));
    // The second cell joins a letter that fits one UTF-16 unit with a character that needs two,
    // which the RTF check below depends on.
    Fill(table, {{"1.5", QStringToAnsi(QString::fromUtf8("\u4E2D\U0001F600"_utf8)), "d"}});
    auto read = [](const AnsiString& name) {
        QFile file(QString::fromStdString(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll().toStdString();
    };
    const AnsiString csv = table.HandOff(TTabelle::THandOff::Spreadsheet);
    const AnsiString rtf = table.HandOff(TTabelle::THandOff::WordProcessor);
    const AnsiString txt = table.HandOff(TTabelle::THandOff::TextEditor);
    EXPECT_EQ(read(csv), "\uFEFF\u041F\u0435\u0447\u044C;Zeit;Datum\r\n1.5;\u4E2D\U0001F600;d\r\n"_utf8);
    EXPECT_EQ(read(txt), "\uFEFF\u041F\u0435\u0447\u044C\tZeit\tDatum\r\n1.5\t\u4E2D\U0001F600\td\r\n"_utf8);
    const std::string doc = read(rtf);
    // The numbers are the code points in decimal: U+041F is 1055, U+0435 is 1077, U+0447 is 1095
    // and U+044C is 1100.
    EXPECT_NE(doc.find("\\intbl \\u1055?\\u1077?\\u1095?\\u1100?\\cell"), std::string::npos) << doc;
    // U+4E2D is 20013 and fits a signed 16-bit number. U+1F600 is the pair D83D DE00, that is
    // 55357 and 56832; each is above 32767, so 65536 is taken off, giving -10179 and -8704.
    EXPECT_NE(doc.find("\\intbl \\u20013?\\u-10179?\\u-8704?\\cell"), std::string::npos) << doc;
    for (const AnsiString& name : {csv, rtf, txt})
        QDir(QFileInfo(QString::fromStdString(name)).path()).removeRecursively();
}

// With a template that exists, the spreadsheet and the word processor get a
// copy of it to open as a new document, the table on the clipboard; the
// template is found as a data file (here in the project's folder) and
// stays as it was. A template that is gone: the table's own file as before.
TEST_F(Tabelle, TemplatesGoAsCopiesWithTheTableOnTheClipboard)
{
    std::vector<TShellRequest> requests;
    SetShellLauncher([&](const TShellRequest& request) {
        requests.push_back(request);
        return true;
    });
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    // ProjectFolder is a global that the lookup of data files uses. It is cleared again at the end
    // of the test, before other tests could find a folder that is gone.
    ProjectFolder = QStringToAnsi(project.path());
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(project.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("Messung.XLT", "spreadsheet template");
    write("Bericht.dot", "word template");
    auto read = [](const AnsiString& name) {
        QFile file(QString::fromStdString(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    };
    TTabelle table;
    table.Grid->SetCell(0, 0, "U");
    Fill(table, {{"2.5", "t", "d"}});
    table.ExcelTemplate = QStringToAnsi(project.filePath("Messung.XLT"));
    // The bare name, unlike the full path of the other template, can only be found through the
    // project folder.
    table.WordTemplate = "Bericht.dot";
    const struct {
        TTabelle::THandOff Kind;
        const char* Suffix;
        QByteArray Bytes;
    } cases[] = {{TTabelle::THandOff::Spreadsheet, ".XLT", "spreadsheet template"},
                 {TTabelle::THandOff::WordProcessor, ".dot", "word template"}};
    for (const auto& c : cases) {
        // An empty clipboard before each round proves that the text found afterwards came from
        // this hand-off and not from the previous one.
        QGuiApplication::clipboard()->clear();
        const AnsiString opened = table.HandOff(c.Kind);
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().File, opened);
        EXPECT_TRUE(opened.ends_with(c.Suffix)) << opened;
        // The opened file must lie outside the project folder, which together with the equal bytes
        // shows that it is a copy and not the template itself.
        EXPECT_FALSE(opened.starts_with(ProjectFolder)) << opened;
        EXPECT_EQ(read(opened), c.Bytes);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "U\tZeit\tDatum\r\n2.5\tt\td\r\n");
        QDir(QFileInfo(QString::fromStdString(opened)).path()).removeRecursively();
    }
    // The bare name has been replaced by the full path where the template was found. A maintainer
    // who changes the lookup should expect the property itself to change on a hand-off.
    EXPECT_EQ(table.WordTemplate, QStringToAnsi(project.filePath("Bericht.dot")));
    EXPECT_EQ(read(table.ExcelTemplate), "spreadsheet template");
    EXPECT_EQ(read(table.WordTemplate), "word template");
    // Gone: the table as its own file.
    ASSERT_TRUE(QFile::remove(project.filePath("Messung.XLT")));
    // ExcelTemplate still names the removed file, so the hand-off has to notice that at this call
    // and write the table as .csv.
    const AnsiString csv = table.HandOff(TTabelle::THandOff::Spreadsheet);
    EXPECT_TRUE(csv.ends_with(".csv")) << csv;
    EXPECT_EQ(read(csv), "\uFEFFU;Zeit;Datum\r\n2.5;t;d\r\n"_utf8);
    QDir(QFileInfo(QString::fromStdString(csv)).path()).removeRecursively();
    ProjectFolder.clear();
}

// A temporary folder that is full or read-only: nothing opens, a box names
// the file (or the folder) and the system's reason, and no folder of the
// hand-off stays behind. A folder left by a process that has ended goes at
// the next hand-off; one of a process that runs stays.
TEST_F(Tabelle, HandOffsIntoAFullOrReadOnlyTemporaryFolderAreToldAndLeaveNothing)
{
    std::vector<TShellRequest> requests;
    SetShellLauncher([&](const TShellRequest& request) {
        requests.push_back(request);
        return true;
    });
    TTabelle table;
    Fill(table, {{"1.5", "t", "d"}});
    // Each entry makes a small disk unwritable in its own way and returns whether that worked, so
    // a disk that could not be prepared fails the test instead of passing it for the wrong reason.
    const struct {
        const char* Name;
        std::function<bool(TSmallTmpfs&)> Disk;
    } disks[] = {{"full",
                  [](TSmallTmpfs& disk) {
                      disk.Fill();
                      return true;
                  }},
                 {"read-only", [](TSmallTmpfs& disk) { return disk.ReadOnly(); }}};
    // TMPDIR belongs to the whole process, so its value is kept here and put back after each
    // hand-off.
    const QByteArray savedTemp = qgetenv("TMPDIR");
    for (const auto& d : disks)
        for (const auto kind : {TTabelle::THandOff::Spreadsheet, TTabelle::THandOff::WordProcessor,
                                TTabelle::THandOff::TextEditor}) {
            SCOPED_TRACE(d.Name);
            TSmallTmpfs temp;
            // Mounting a tmpfs needs root. GTEST_SKIP returns from the whole test, so the checks
            // of leftover folders further down also run only where the mount works.
            if (!temp.Mounted())
                GTEST_SKIP() << "no tmpfs (not root)";
            ASSERT_TRUE(d.Disk(temp));
            qputenv("TMPDIR", QFile::encodeName(temp.Path()));
            requests.clear();
            // One answer for the one box that is expected; the count below makes sure that no
            // second box appears.
            TModalHook hook({TModalAnswer::Button(IDOK)});
            EXPECT_EQ(table.HandOff(kind), "");
            // Put back before the checks: an ASSERT that fails leaves the test at once, and TMPDIR
            // would go on naming a disk that ends with this scope.
            qputenv("TMPDIR", savedTemp);
            EXPECT_TRUE(requests.empty()) << "nothing opens";
            ASSERT_EQ(hook.Requests().size(), 1u);
            EXPECT_NE(hook.Requests()[0].Text.find(QStringToAnsi(temp.Path())), AnsiString::npos)
                << hook.Requests()[0].Text;
            // The box carries the system's reason in Details, apart from the text that names the
            // path.
            EXPECT_FALSE(hook.Requests()[0].Details.empty());
            // Only folders are listed, so a file that merely fills the disk does not count as
            // something left by the hand-off.
            EXPECT_EQ(QDir(temp.Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{});
        }
    // Leftovers: an ended process's folder goes, a running one's stays.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // A child that ends at once supplies a process number that was real and is now free. The
    // waitpid below is needed for that: until it is collected, an ended child still holds its
    // number.
    const pid_t ended = ::fork();
    // The child leaves by _exit, which skips the exit handlers and the flushing of buffers it
    // inherited from the test program.
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    // The owner's process number in the folder name is what decides between removing and keeping.
    // This one belongs to the ended child.
    const QString gone = QStringLiteral("zentrika-table-%1-abc").arg(ended);
    // The parent of the test program is surely running and is not the test itself, so its folder
    // shows that other live processes are respected too.
    const QString kept = QStringLiteral("zentrika-table-%1-abc").arg(::getppid());
    // The inner folder makes sure that a leftover is removed with its contents and not only when
    // it is empty.
    ASSERT_TRUE(QDir(temp.path()).mkpath(gone + "/inner"));
    ASSERT_TRUE(QDir(temp.path()).mkpath(kept));
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // The clean-up happens inside an ordinary hand-off, which must also succeed itself.
    const AnsiString opened = table.HandOff(TTabelle::THandOff::TextEditor);
    qputenv("TMPDIR", savedTemp);
    EXPECT_FALSE(opened.empty());
    EXPECT_FALSE(QDir(temp.filePath(gone)).exists());
    EXPECT_TRUE(QDir(temp.filePath(kept)).exists());
    EXPECT_TRUE(QFile::exists(AnsiToQString(opened))) << "this process's own stays while it runs";
    // A hint longer than a name may be: the name is cut to fit, ending kept.
    table.SetHint(AnsiString(300, 'h'));
    const AnsiString longName = table.HandOff(TTabelle::THandOff::TextEditor);
    ASSERT_FALSE(longName.empty());
    // The hint becomes the file name. Linux file systems commonly allow 255 bytes for a name, so
    // 251 letters and the four of ".txt" are kept from the 300.
    EXPECT_EQ(QFileInfo(AnsiToQString(longName)).fileName(), QString(251, 'h') + ".txt");
    EXPECT_TRUE(QFile::exists(AnsiToQString(longName)));
}

// A temporary folder named in letters that Windows-1252 lacks: the file the
// desktop's opener gets is the one written, every letter kept.
TEST_F(Tabelle, AHandOffKeepsEveryLetterOfItsNameOnItsWayToTheOpener)
{
    std::vector<TShellRequest> requests;
    SetShellLauncher([&](const TShellRequest& request) {
        requests.push_back(request);
        return true;
    });
    TTabelle table;
    Fill(table, {{"1.5", "t", "d"}});
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray savedTemp = qgetenv("TMPDIR");
    // The Czech, Greek and Russian names cover different failures: the first mixes letters that
    // Windows-1252 has with ones it lacks, the other two are wholly outside Latin script.
    for (const char* folder : {"M\u011B\u0159en\u00ED", "\u039C\u03AD\u03C4\u03C1\u03B7\u03C3\u03B7",
                               "\u0418\u0437\u043C\u0435\u0440\u0435\u043D\u0438\u0435"}) {
        const QString path = temp.filePath(QString::fromUtf8(folder));
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QDir().mkpath(path));
        requests.clear();
        // The folder is taken from TMPDIR at the time of the call, so each round gets its own
        // without a new table.
        qputenv("TMPDIR", QFile::encodeName(path));
        const AnsiString opened = table.HandOff(TTabelle::THandOff::TextEditor);
        qputenv("TMPDIR", savedTemp);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].File, opened);
        // The name is converted back from the request and checked against the disk, so a letter
        // lost on the way would give a path that does not exist.
        const QString file = QtFileName(requests[0].File);
        EXPECT_TRUE(file.startsWith(path + "/")) << file.toStdString();
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    }
}

TEST_F(Tabelle, TheMenuAndTheHotkeysOfARunningPanel)
{
    TTabelle* table = OnRunningPanel<TTabelle>("TTabelle");
    ASSERT_NE(table, nullptr);
    Integer added = 0;
    // The table has no component here, so this handler stands in for it and shows that the hotkey
    // only passes the wish for a row on.
    table->OnAddRow = [&](TTabelle*) { ++added; };
    std::vector<TShellRequest> requests;
    SetShellLauncher([&](const TShellRequest& request) {
        requests.push_back(request);
        return true;
    });
    PressHotkey(*table, TTabelle::AddRow);
    EXPECT_EQ(added, 1);
    // Both rows are filled, giving three in all, so that the clearing hotkey has something to
    // remove and the count of two means something.
    Fill(*table, {{"a", "b", "c"}, {"d", "e", "f"}});
    PressHotkey(*table, TTabelle::ClearAll);
    EXPECT_EQ(table->Grid->RowCount(), 2);
    PressHotkey(*table, TTabelle::ToTextEditor);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].File.ends_with(".txt"));
    QDir(QFileInfo(QString::fromStdString(requests[0].File)).path()).removeRecursively();

    // A right click in run mode shows the menu in the panel's language.
    QStringList items;
    // The hook receives the menu and writes down its texts, each submenu directly behind its
    // parent entry. "Excel", "Word" and "Notepad" therefore follow "Erzeugen...".
    SetPopupMenuHook([&](QMenu& menu, QPoint) {
        for (QAction* action : menu.actions()) {
            items << action->text();
            if (action->menu())
                for (QAction* sub : action->menu()->actions())
                    items << sub->text();
        }
    });
    // The click goes to the viewport, the child widget that receives the mouse events of a
    // scrolling view.
    QTest::mouseClick(table->Grid->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(20, 30));
    // The hook captures the local list by reference and is removed while that list still exists.
    SetPopupMenuHook({});
    EXPECT_EQ(items, (QStringList{"Exportieren", "Kopieren", "Erzeugen...", "Excel", "Word", "Notepad"}));
}

TEST_F(Tabelle, TheRecordWithOldTitles)
{
    TTabelle table;
    table.SetKanal(2);
    table.Grid->SetCell(0, 0, "Spannung");
    table.Grid->SetCell(1, 0, "I");
    table.Grid->SetColWidth(1, 99);
    table.Grid->Font.Color = 0x0000FF;
    table.Grid->FixedColor = 0x00FF00;
    table.ColumnFormats[1].Decimals = 5;
    table.WordTemplate = "w.dot";
    table.ExcelTemplate = "e.xlt";
    table.resize(192, 140);
    // Values that differ from the defaults are set first, so a field that is not stored or not
    // read shows up as a difference.
    const TBytes bytes = Record(table);
    TTabelle copy;
    Read(copy, bytes, 255);
    // Writing the copy again must give the same bytes, which also covers the stored fields that
    // have no check of their own below, such as the colours.
    EXPECT_EQ(Record(copy), bytes);
    EXPECT_EQ(copy.Kanal, 2);
    EXPECT_EQ(copy.Grid->Cell(0, 0), "Spannung");
    EXPECT_EQ(copy.Grid->ColWidth(1), 99);
    EXPECT_EQ(copy.ColumnFormats[1].Decimals, 5);
    EXPECT_EQ(copy.ExcelTemplate, "e.xlt");
    EXPECT_EQ(copy.height(), 140);

    // Before version 40 the titles are string[4] blocks, one per channel
    // (four before version 2), and the record ends after them.
    auto old = [](Byte version, Integer channels, Integer blocks) {
        TStreamBytes b;
        b.Int(0).Bool(false);
        // The hint and the fields around it entered the record with version 3, so a version 1
        // record goes straight from the first flag to the table's own data.
        if (version >= 3)
            b.Int(0).Str("Tabelle").Bool(false);
        // The numbers are little-endian. 120, 0 is the height 120; 0x10, 0x20, 0x30, 0 is the grid
        // colour 0x302010; the last two bytes are the channel count.
        b.Raw({120, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x20, 0x30, 0, static_cast<Byte>(channels), 0});
        const char* names[] = {"Uein", "Iaus", "T3", "T4"};
        for (Integer i = 0; i < blocks; ++i) {
            const std::string name = names[i];
            // A string[4] block has a length byte and room for four characters, always five bytes.
            // "T3" is stored as 2, 'T', '3', 0, 0, so the next title starts at a fixed distance.
            TBytes block(5, 0);
            block[0] = static_cast<Byte>(name.size());
            std::copy(name.begin(), name.end(), block.begin() + 1);
            b.Bytes.insert(b.Bytes.end(), block.begin(), block.end());
        }
        auto table = std::make_unique<TTabelle>();
        Read(*table, b.Bytes, version);
        return table;
    };
    const auto v39 = old(39, 2, 2);
    EXPECT_EQ(v39->Grid->Cell(0, 0), "Uein");
    EXPECT_EQ(v39->Grid->Cell(1, 0), "Iaus");
    EXPECT_EQ(v39->Grid->Cell(2, 0), "Zeit");
    EXPECT_EQ(v39->height(), 120);
    EXPECT_EQ(v39->Grid->Color, 0x302010u);
    EXPECT_EQ(v39->Grid->Font.Color, 0u);
    // One channel but four blocks: the first title goes to column 0 and the others must not spill
    // over, so column 1 is the time column.
    const auto v1 = old(1, 1, 4);
    EXPECT_EQ(v1->Grid->Cell(0, 0), "Uein");
    EXPECT_EQ(v1->Grid->Cell(1, 0), "Zeit");
}

TEST_F(Tabelle, ADamagedChannelCountIsRefused)
{
    TTabelle table;
    TBytes bytes = Record(table);
    // The channel count lies behind the base part, two bytes of height and two fields of four
    // bytes each.
    const std::size_t at = BaseSize(table) + 2 + 4 + 4;
    // 0 and 65 are the nearest values outside 1..64, while -1 and 30000 fill both bytes (FF FF and
    // 30 75). Unlike SetKanal, which brings a count into the range, reading refuses it with an
    // exception.
    for (Integer bad : {0, 65, -1, 30000}) {
        bytes[at] = static_cast<Byte>(bad & 0xFF);
        bytes[at + 1] = static_cast<Byte>((bad >> 8) & 0xFF);
        TTabelle copy;
        EXPECT_THROW(Read(copy, bytes, 255), EReadError) << bad;
    }
}

TEST_F(Tabelle, TheSettingsSheet)
{
    TTabelle table;
    table.SetKanal(2);
    // "Spalte 2" is the caption of three rows. The cast to the text editor picks the one for the
    // title, since the width row has a spin editor.
    auto fill = [](const AnsiString& caption, TPropEditor* editor) {
        if (auto* edit = dynamic_cast<TEditPropEditor*>(editor); edit && caption == "Spalte 2")
            edit->Edit->setText("Strom");
    };
    // The width of each kind of row: titles and hint 140, column widths 64,
    // templates 180.
    std::vector<std::pair<AnsiString, int>> widths;
    QString fontShown;   // the grid's "ARIAL" is no installed family
    auto measure = [&](const AnsiString& caption, TPropEditor* editor) {
        if (auto* font = dynamic_cast<TFontNamePropEditor*>(editor))
            fontShown = font->NameCombo->GetSelectedFont();
        if (auto* edit = dynamic_cast<TEditPropEditor*>(editor))
            widths.emplace_back(caption, edit->Edit->width());
        else if (auto* spin = dynamic_cast<TSpinPropEditor*>(editor))
            widths.emplace_back(caption + " (spin)", spin->Spin->width());
        else if (auto* file = dynamic_cast<TFilePropEditor*>(editor))
            widths.emplace_back(caption, file->FileEdit->width());
    };
    std::vector<AnsiString> captions;
    Integer help = 0;
    Sheet([&] { return table.EditProperties(); }, measure, false, &captions, &help);
    // The order matters as well as the widths: titles, column widths, the two templates, then the
    // hint.
    EXPECT_EQ(widths, (std::vector<std::pair<AnsiString, int>>{{"Spalte 1", 140},
                                                               {"Spalte 2", 140},
                                                               {"Spalte 1 (spin)", 64},
                                                               {"Spalte 2 (spin)", 64},
                                                               {"MS-Word", 180},
                                                               {"MS-Excel", 180},
                                                               {"Hinweistext", 140}}));
    EXPECT_EQ(help, 18060);
    // Compared with the family that Qt finds for Arial on this machine, so the test also holds
    // where Arial itself is not installed.
    EXPECT_EQ(fontShown, QFontInfo(QFont("Arial")).family());
    EXPECT_FALSE(fontShown.isEmpty());
    EXPECT_EQ(table.Grid->Font.Name, "Arial");
    EXPECT_EQ(table.Grid->Cell(1, 0), "");
    // The split in "\xDC" "berschrift" is needed: a hex escape takes every hex digit that follows,
    // so the b and e of the word would become part of the number.
    for (const char* caption : {"Farbe", "Text", "Hintergrund", "Titel", "\xDC" "berschrift", "Breite", "Format",
                                "Schriftart", "Vorlagen", "MS-Word", "MS-Excel", "Hotkey 10", "Hinweistext"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Spalte 2"), 3);
    // The second sheet makes the change; the first only measured, which is why the title was still
    // empty after it.
    Sheet([&] { return table.EditProperties(); }, fill, true);
    EXPECT_EQ(table.Grid->Cell(1, 0), "Strom");

    TFormat wide;
    wide.Options = {TFormatOption::Expo};
    wide.Digits = 7;
    table.ApplyFormatToAll(wide);
    EXPECT_EQ(table.ColumnFormats[0].Options, wide.Options);
    EXPECT_EQ(table.ColumnFormats[1].Digits, 7);
    // With two channels only formats 0 and 1 are set. Number 2 lies beyond the channels and keeps
    // its default of four digits.
    EXPECT_EQ(table.ColumnFormats[2].Digits, 4);
}

TEST_F(Tabelle, TheWebPageShowsTheLinesWithoutBlanks)
{
    TTabelle table;
    table.WebTitle = false;
    Fill(table, {{"  1.5", "10:11:12 AM", "1.2.2026"}, {"<b>", "x", "y"}});
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    THtmlLines lines;
    table.WriteHtmlDetails(lines);
    // ASSERT and not EXPECT, because end() - 6 on a shorter list would point before its beginning.
    ASSERT_GE(lines.size(), 6u);
    // Blanks go both in front ("  1.5") and inside ("10:11:12 AM"). The first line starts with a
    // semicolon because the channel has no title, and the two semicolons after &gt are the end of
    // the entity and the separator.
    EXPECT_EQ(std::vector<AnsiString>(lines.end() - 6, lines.end()),
              (std::vector<AnsiString>{"</BR></BR>", "<PRE>", ";Zeit;Datum</BR>", "1.5;10:11:12AM;1.2.2026</BR>",
                                       "&lt;b&gt;;x;y</BR>", "</PRE>"}));
}

// ---- The component

class TabelleComponent : public ElementComponentTest {
protected:
    // The tests create the component by its class name, so the classes and the table's rows are
    // registered before any test body runs.
    void SetUp() override
    {
        ResetGlobals();
        RegisterElementClasses();
        RegisterRows(TabelleRows());
    }
    // Two passes let a new source value reach the component and act there even if the component is
    // calculated before its source.
    void Step()
    {
        t.CalculateAll();
        t.CalculateAll();
    }
};

// The table's "= ADD" hotkey reaches its component only while it lives:
// a table whose component went first adds no row.
TEST_F(TabelleComponent, ATableOutlivingItsComponentAddsNoRow)
{
    TTabelle table;
    {
        // The component lives only in this block, while the table is declared outside and survives
        // it.
        std::unique_ptr<TTabelleBT> component(dynamic_cast<TTabelleBT*>(CreateObjectByName("TBTTabelle")));
        ASSERT_NE(component, nullptr);
        component->SetPanelElement(&table);
        component->ResetForStart();
        ASSERT_TRUE(table.OnAddRow);
    }
    const Integer rows = table.Grid->RowCount();
    const AnsiString first = table.Grid->Cell(0, 1);
    // The handler is called after its component has been destroyed. It must still be callable, and
    // must do nothing.
    table.OnAddRow(&table);
    EXPECT_EQ(table.Grid->RowCount(), rows);
    EXPECT_EQ(table.Grid->Cell(0, 1), first);
}

TEST_F(TabelleComponent, FallingAddEdgesAppendRows)
{
    auto* component = Place<TTabelleBT>("TBTTabelle", 1000, 100);
    EXPECT_EQ(component->Inputs[0].Name, "E1");
    EXPECT_EQ(component->Inputs[1].Name, "|Add");
    EXPECT_EQ(component->Inputs[2].Name, "/RST");
    // Four inputs are two channels and the two control inputs, so index 2 is now "|Add" and index
    // 3 "/RST". This matches the two channels of the table.
    component->SetInputCount(4);
    TTabelle table;
    table.SetKanal(2);
    // The second channel is left unformatted so that both ways of filling a cell are tested:
    // through FormatNumber for channel 1 and as the input's own string for channel 2.
    table.ColumnFormats[1].Options = {TFormatOption::Unformatted};
    component->SetPanelElement(&table);
    TBTTestSource* source = Feed(component, 4);
    // Both control inputs start high. "/RST" must stay high or the rows would be cleared, and
    // "|Add" needs a high level to fall from.
    source->Values = {1.5, 2, 5, 5};
    component->ResetForStart();
    Step();
    EXPECT_EQ(table.Grid->RowCount(), 2);
    source->Values[2] = 0;
    Step();
    // Right after the start the first edge fills row 1.
    EXPECT_EQ(table.Grid->RowCount(), 2);
    EXPECT_EQ(table.Grid->Cell(0, 1), table.ColumnFormats[0].FormatNumber(1.5));
    EXPECT_EQ(table.Grid->Cell(1, 1), component->InputString(1));
    // Columns 2 and 3 are the time and date of the row. They depend on the clock, so only their
    // presence is checked.
    EXPECT_FALSE(table.Grid->Cell(2, 1).empty());
    EXPECT_FALSE(table.Grid->Cell(3, 1).empty());
    // The input must rise before it can fall again; the rise alone adds no row, and the next fall
    // makes the third.
    source->Values[2] = 5;
    Step();
    source->Values[2] = 0;
    Step();
    EXPECT_EQ(table.Grid->RowCount(), 3);
    // The hotkey's row, through the element.
    ASSERT_TRUE(table.OnAddRow);
    table.OnAddRow(&table);
    EXPECT_EQ(table.Grid->RowCount(), 4);
    // "/RST" low keeps exactly the title and one empty row.
    source->Values[3] = 0;
    Step();
    Step();
    EXPECT_EQ(table.Grid->RowCount(), 2);
    EXPECT_EQ(table.Grid->Cell(0, 1), "");
    source->Values[3] = 5;
    // Stopping the simulation after the reset leaves the cleared table as it is.
    component->SimulationStopped();
    EXPECT_EQ(table.Grid->RowCount(), 2);
}

TEST_F(TabelleComponent, TheTableKeepsThirtyThousandRowsAndShowsTheNewest)
{
    auto* component = Place<TTabelleBT>("TBTTabelle", 1000, 100);
    TTabelle table;
    component->SetPanelElement(&table);
    component->ResetForStart();
    TBTTestSource* source = Feed(component, 1);
    // Five more than the limit are added, with the values 0 to 30004, so each row can be
    // recognised by its number.
    for (Integer i = 0; i < TTabelleBT::MaxRows + 5; ++i) {
        source->Values[0] = i;
        source->Calculate();
        // AddRow is called directly, without edges on "|Add"; the source alone is calculated so
        // that the input holds the new value.
        component->AddRow();
    }
    EXPECT_EQ(table.Grid->RowCount(), TTabelleBT::MaxRows);
    // The limit of 30,000 counts the title, leaving 29,999 data rows. The last holds 30004, so the
    // first is 30004 - 29999 + 1 = 6, and the values 0 to 5 have been dropped.
    EXPECT_EQ(table.Grid->Cell(0, 1), table.ColumnFormats[0].FormatNumber(6));
    EXPECT_EQ(table.Grid->Cell(0, TTabelleBT::MaxRows - 1), table.ColumnFormats[0].FormatNumber(30004));
    // The view is scrolled to the end: with 10 visible rows, the top one would be 29990 and the
    // last 29999.
    EXPECT_EQ(table.Grid->TopRow(), table.Grid->RowCount() - table.Grid->VisibleRowCount());
    // Painting draws the rows in view only.
    QImage image;
    table.PaintToBitmap(image);
    // The margin of two is small beside 30,000 rows, so painting that runs through the whole table
    // would fail here.
    EXPECT_LE(table.Grid->PaintedRows(), table.Grid->VisibleRowCount() + 2);
}

TEST_F(TabelleComponent, TheSheetSetsTheChannels)
{
    auto* component = Place<TTabelleBT>("TBTTabelle", 1000, 100);
    TTabelle table;
    component->SetPanelElement(&table);
    // The hook works the dialog while EditProperties runs. The cast needs the form to be a
    // TDefault_Dlg.
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        EXPECT_EQ(dlg.HelpContext(), 18060);
        for (const auto& row : dlg.Props->Rows)
            if (auto* combo = dynamic_cast<TComboPropEditor*>(row->Editor); combo && row->Caption == "Kan\xE4le") {
                // The entries stand for 1 to 64 channels, so index 0 is one channel and index 2
                // sets three.
                EXPECT_EQ(combo->Combo->count(), 64);
                EXPECT_EQ(combo->Combo->currentIndex(), 0);
                combo->Combo->setCurrentIndex(2);
            }
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(component->EditProperties(), 1);
    EXPECT_EQ(table.Kanal, 3);
    // The choice changes both sides: the table has three channels, and the component three channel
    // inputs and two control inputs, so "|Add" moves to index 3.
    EXPECT_EQ(component->InputCount, 5);
    EXPECT_EQ(component->Inputs[2].Name, "E3");
    EXPECT_EQ(component->Inputs[3].Name, "|Add");
}

TEST_F(TabelleComponent, WhoItIs)
{
    for (Integer language = 0; language < 3; ++language) {
        // The language is set before the object is created, as its type name is asked for right
        // afterwards.
        LanguageIndex = language;
        std::unique_ptr<TBauteil> object(CreateBauteil("TBTTabelle"));
        auto* component = dynamic_cast<TBTFront*>(object.get());
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetTypeName(), language == 0 ? "Tabelle" : "Table");
        EXPECT_EQ(component->Designator, "TAB");
        EXPECT_EQ(component->PanelElementClass, "TTabelle");
        EXPECT_EQ(component->HelpContext, 18060);
        EXPECT_EQ(component->InputCount, 3);
        EXPECT_TRUE(component->HasPropertyDialog);
        EXPECT_FALSE(Symbol(*component).isNull());
        // No table is attached here, so starting and calculating must also work without a panel
        // element.
        component->ResetForStart();
        component->Calculate();
    }
    // One to 64 channels and two control inputs allow 3 to 66 inputs. 66 is the upper end, while
    // 67 and 2 lie just outside and carry the other flag.
    CheckPinCounts({{"TBTTabelle", 66, 0, false}, {"TBTTabelle", 67, 0, true}, {"TBTTabelle", 2, 0, true}});
}

} // namespace
