/*
 * Runs the settings, recent-files and run-state code against real files and compares what comes
 * back, often down to the exact bytes on disk. The fixture makes a temporary directory the global
 * program folder, so the paths the tested functions derive from it lead there and not to a user's
 * own settings. Most round trips write through one object and read through a fresh one, which
 * shows that the value passed through storage. The recent-files table needs no folder and runs
 * without the fixture.
 */
#include <gtest/gtest.h>

#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "project/RunStateFile.h"
#include "shell/Settings.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // The Settings subfolder has to exist before a test writes an INI file into it. A fatal
    // failure here keeps the test body from running, so no test goes on with the program folder
    // unset.
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir(folder_.path()).mkpath("Settings"));
        SetProgramFolder(Program());
    }
    // The program folder is process-wide, so it is cleared before the next test. The directory
    // itself goes later, when the fixture object and its folder_ are destroyed.
    void TearDown() override { SetProgramFolder(""); }

    // Ends in a slash because the tests append names directly, as in Program() + "old.prj".
    AnsiString Program() const { return folder_.path().toStdString() + "/"; }
    void WriteFile(const QString& name, const QByteArray& content)
    {
        // The file closes when this local goes out of scope, so the content is on disk when the
        // helper returns. A failed assertion leaves only the helper; the calling test carries on.
        QFile file(folder_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    std::string ReadFile(const QString& name) const { return FileBytes(folder_.filePath(name)).toStdString(); }

    QTemporaryDir folder_;
};

TEST_F(SettingsTest, SpeedFileDefaultsToFastAndKeepsTheChoice)
{
    // No SPEED.INI exists yet, so this is the default.
    EXPECT_TRUE(ReadSpeedSetting());
    WriteSpeedSetting(false);
    EXPECT_FALSE(ReadSpeedSetting());
    EXPECT_EQ(ReadFile("Settings/SPEED.INI"), std::string("[Speed]\r\nFast=0\r\n"));
    WriteSpeedSetting(true);
    EXPECT_TRUE(ReadSpeedSetting());
}

TEST_F(SettingsTest, MissingSettingsReadAsDefaults)
{
    TIniFile ini(SettingsFileName());
    TProgramSettings s;
    // Values set before the read stand in for missing keys: the folders, MainX and MainW must come
    // out as they went in, while the fields left alone show their defaults.
    s.MacroFolder = "m/";
    s.ProjectFolder = "p/";
    s.MainX = 7;
    s.MainW = 800;
    ReadProgramSettings(ini, s);
    EXPECT_EQ(s.MacroFolder, "m/");
    EXPECT_EQ(s.ProjectFolder, "p/");
    EXPECT_FALSE(s.Raster);
    EXPECT_FALSE(s.FPGridVisible);
    EXPECT_EQ(s.FPGridColor, 12632256);
    EXPECT_EQ(s.FPGrid, 16);
    EXPECT_FALSE(s.UpdateInfo);
    EXPECT_FALSE(s.TextOnly);
    EXPECT_TRUE(s.ComponentHint);
    EXPECT_TRUE(s.Hint);
    EXPECT_TRUE(s.MainMax);
    EXPECT_EQ(s.MainX, 7);
    EXPECT_EQ(s.MainW, 800);
}

TEST_F(SettingsTest, ReadsStoredSettings)
{
    // The name is in lower case here, whereas the writing test finds EXPKIT.INI, so
    // SettingsFileName() has to find an existing file in another letter case. It must therefore be
    // on disk before the name is asked for.
    WriteFile("Settings/expkit.ini",
              "[OPTIONS]\r\nRASTER=1\r\nFPGridVisible=1\r\nFPGridColor=255\r\nFPGrid=12\r\n"
              "UpdateInfo=1\r\nTextOnly=1\r\nCOMPONENTHINT=0\r\nHINT=0\r\nFPX=99\r\nFPH=250\r\n"
              "[HAUPTFENSTER]\r\nMAX=0\r\nX=10\r\nY=20\r\nW=300\r\nH=200\r\n"
              "[DIRECTORIES]\r\nMACROS=/m/\r\nPROJECTS=/p\r\n");
    TIniFile ini(SettingsFileName());
    TProgramSettings s;
    s.FPY = 7;   // the panel window's own place where a key is missing
    ReadProgramSettings(ini, s);
    EXPECT_TRUE(s.Raster);
    EXPECT_TRUE(s.FPGridVisible);
    EXPECT_EQ(s.FPGridColor, 255);
    EXPECT_EQ(s.FPGrid, 12);   // kept as stored; no grid button matches it
    EXPECT_TRUE(s.UpdateInfo);
    EXPECT_TRUE(s.TextOnly);
    EXPECT_FALSE(s.ComponentHint);
    EXPECT_FALSE(s.Hint);
    // FPMAX is not in the file, so this is the default and not a stored value.
    EXPECT_FALSE(s.FPMax);
    EXPECT_EQ(s.FPX, 99);
    EXPECT_EQ(s.FPY, 7);
    EXPECT_EQ(s.FPH, 250);
    EXPECT_FALSE(s.MainMax);
    EXPECT_EQ(s.MainX, 10);
    EXPECT_EQ(s.MainY, 20);
    EXPECT_EQ(s.MainW, 300);
    EXPECT_EQ(s.MainH, 200);
    // Folders come back as stored: the trailing slash is neither added nor removed.
    EXPECT_EQ(s.MacroFolder, "/m/");
    EXPECT_EQ(s.ProjectFolder, "/p");
}

TEST_F(SettingsTest, WritesTheCloseKeysInTheirOrder)
{
    TIniFile ini(SettingsFileName());
    // Fields not set below are written too, with their initial values, such as HINT=1 and
    // FPGridColor=12632256 in the expected text.
    TProgramSettings s;
    s.Raster = true;
    s.FPGrid = 8;
    s.FPMax = true;
    s.FPX = 1;
    s.FPY = 2;
    s.FPW = 3;
    s.FPH = 4;
    s.MainMax = false;
    s.MainX = -5;
    s.MainY = 6;
    s.MainW = 700;
    s.MainH = 500;
    s.MacroFolder = "/a/";
    s.ProjectFolder = "/b";
    WriteProgramSettings(ini, s);
    // Comparing the whole file pins the key order, the spelling of the keys, the CRLF line ends
    // and the blank line between sections, with none after the last.
    EXPECT_EQ(ReadFile("Settings/EXPKIT.INI"),
              std::string("[OPTIONS]\r\nFPGridColor=12632256\r\nFPGridVisible=0\r\nFPGrid=8\r\nUpdateInfo=0\r\n"
                         "RASTER=1\r\nTextOnly=0\r\nHINT=1\r\nCOMPONENTHINT=1\r\nFPMAX=1\r\nFPX=1\r\nFPY=2\r\n"
                         "FPW=3\r\nFPH=4\r\n\r\n"
                         "[HAUPTFENSTER]\r\nMAX=0\r\nX=-5\r\nY=6\r\nW=700\r\nH=500\r\n\r\n"
                         "[DIRECTORIES]\r\nMACROS=/a/\r\nPROJECTS=/b\r\n"));
    TProgramSettings back;
    ReadProgramSettings(ini, back);
    EXPECT_EQ(back.MainX, -5);
    EXPECT_EQ(back.FPGrid, 8);
}

TEST_F(SettingsTest, MacroFolderDefaultsToTheTtlMacrosWhenPresent)
{
    // Must run before the folder is made: without it the default is the program folder itself.
    EXPECT_EQ(DefaultMacroFolder(), Program());
    ASSERT_TRUE(QDir(folder_.path()).mkpath("makros/ttl"));
    const AnsiString folder = DefaultMacroFolder();
    EXPECT_EQ(folder, Program() + "Makros/TTL/");
    EXPECT_TRUE(DirectoryExists(folder));   // found whatever the letter case on disk
}

TEST(RecentFiles, EntersProjectFilesNewestFirstWithoutDuplicates)
{
    // One call of Add: the name given, whether the list changed, and the whole list afterwards,
    // with "" for a free place.
    struct TStep {
        const char* FileName;
        bool Changed;
        const char* Expected[TRecentFiles::Count];
    };
    // The rows build on one list, so their order matters. Only the last extension counts, in
    // either letter case: b.PRJ enters, m.mak and a.prj.bak do not. With four places taken, d.prj
    // pushes out the oldest, /x/a.prj.
    const TStep steps[] = {
        {"/x/a.prj", true, {"/x/a.prj", "", "", ""}},
        {"/x/a.prj", false, {"/x/a.prj", "", "", ""}},
        {"/X/A.PRJ", true, {"/X/A.PRJ", "/x/a.prj", "", ""}},   // another file on Linux: neither leads to the other
        {"/x/m.mak", false, {"/X/A.PRJ", "/x/a.prj", "", ""}},
        {"/x/b.PRJ", true, {"/x/b.PRJ", "/X/A.PRJ", "/x/a.prj", ""}},
        {"/x/a.prj.bak", false, {"/x/b.PRJ", "/X/A.PRJ", "/x/a.prj", ""}},
        {"/x/c.prj", true, {"/x/c.prj", "/x/b.PRJ", "/X/A.PRJ", "/x/a.prj"}},
        {"/x/a.prj", false, {"/x/c.prj", "/x/b.PRJ", "/X/A.PRJ", "/x/a.prj"}},   // an old entry is not moved up
        {"/x/d.prj", true, {"/x/d.prj", "/x/c.prj", "/x/b.PRJ", "/X/A.PRJ"}},
        {"/x/e.prj", true, {"/x/e.prj", "/x/d.prj", "/x/c.prj", "/x/b.PRJ"}},
    };
    TRecentFiles recent;
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.FileName);
        EXPECT_EQ(recent.Add(step.FileName), step.Changed);
        for (int i = 0; i < TRecentFiles::Count; ++i)
            EXPECT_EQ(recent.Entry(i), step.Expected[i]);
    }
    // The number shown is the index plus one, and the ampersand makes it the menu's shortcut key.
    EXPECT_EQ(recent.Caption(1), "&2 /x/d.prj");
}

TEST_F(SettingsTest, RecentFilesSurviveInTheHistorySection)
{
    TIniFile ini(SettingsFileName());
    TRecentFiles recent;
    recent.Add("/x/Eins.prj");
    recent.Add("/x/Zwei.prj");
    recent.Write(ini);
    TRecentFiles back;
    back.Load(ini);
    // Loading must keep the order. Entering the stored names from first to last would turn the
    // list round and put Eins in front.
    EXPECT_EQ(back.Entry(0), "/x/Zwei.prj");
    EXPECT_EQ(back.Entry(1), "/x/Eins.prj");
    EXPECT_EQ(back.Entry(2), "");
    EXPECT_EQ(back.Caption(0), "&1 /x/Zwei.prj");   // as it is spelt
    // A free place still has its number and the blank after it.
    EXPECT_EQ(back.Caption(3), "&4 ");
}

TEST_F(SettingsTest, RunStateFileIsNamedAfterTheProjectTitle)
{
    // Only the title is put in upper case; the folder and the suffix stay as they are. Just the
    // last extension is dropped, so Pumpe.v2.PRJ gives PUMPE.V2. An empty project name leads to
    // UNSAVED in the program folder.
    const struct {
        AnsiString Project;
        AnsiString Expected;
    } cases[] = {
        {"D:\\x\\Anlage 1.prj", "D:\\x\\ANLAGE 1_Default.set"},
        {"/home/u/Pumpe.v2.PRJ", "/home/u/PUMPE.V2_Default.set"},
        {"/home/u/k\xE4lte.prj", "/home/u/K\xC4LTE_Default.set"},   // upper case of the code page
        {"ohne", "OHNE_Default.set"},
        {"", Program() + "UNSAVED_Default.set"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Project);
        EXPECT_EQ(RunStateFileName(c.Project), c.Expected);
    }
}

// A project title too long for "<TITLE>_Default.set" in a folder entry
// (255 bytes): the name is cut to fit and marked, so the states are kept and
// read back, and a title alike up to its last letter keeps a file of its own;
// a title that fits keeps the name it always had.
TEST_F(SettingsTest, RunStatesOfAProjectWithALongNameAreKept)
{
    // With "AB" added the title has 123 letters but 244 bytes, one over the limit, so a count of
    // characters would wrongly let it through.
    const QString greek = QString(121, QChar(0x03A9));   // 242 bytes in UTF-8
    // The suffix "_Default.set" takes 12 bytes, which leaves 255 - 12 = 243 for the title. A title
    // of 251 is the longest whose project file, with ".prj", still fits a folder entry.
    const struct {
        const char* Name;
        QString Title;
        bool Fits;
    } cases[] = {
        {"fits exactly", QString(243, 'A'), true},
        {"a byte over", QString(244, 'A'), false},
        {"a project name of 255 bytes", QString(251, 'A'), false},
        {"letters of two bytes", greek + "AB", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const AnsiString project = QStringToAnsi(QString::fromStdString(Program()) + c.Title + ".prj");
        const QString file = QtFileName(RunStateFileName(project));
        const QString name = QFileInfo(file).fileName();
        EXPECT_LE(QFile::encodeName(name).size(), 255) << name.toStdString();
        EXPECT_TRUE(name.endsWith("_Default.set")) << name.toStdString();
        if (c.Fits) {
            EXPECT_EQ(name, c.Title + "_Default.set");
        }
        // Same length, different last letter: cutting alone would drop that letter from the
        // 244-byte title and give both projects one file.
        const AnsiString other = QStringToAnsi(QString::fromStdString(Program()) + c.Title.chopped(1) + "Z.prj");
        EXPECT_NE(QtFileName(RunStateFileName(other)), file);
        {
            // The inner scope destroys the writer first, so the value read below has to come from
            // the file.
            TRunStateFile states(project);
            EXPECT_TRUE(states.WriteString("MAIN.ZAEHLER1", "Wert", "42"));
        }
        TRunStateFile states(project);
        EXPECT_EQ(states.ReadString("MAIN.ZAEHLER1", "Wert", ""), "42");
        EXPECT_TRUE(QFile::exists(file));
    }
}

TEST_F(SettingsTest, RetainedTextsSurviveTheFileWhateverTheyHold)
{
    // The text with a NUL needs its length of 8 given, since a plain literal would end at the NUL.
    // Texts starting with "%%" matter because that prefix marks an escaped value.
    const AnsiString texts[] = {
        "plain",
        "",
        "line 1\r\nline 2",
        "only\nLF",
        AnsiString("nul\0byte", 8),
        " blank at the front",
        "blank at the end\t",
        " ",
        "%%looks escaped",
        "50 % of %41",
        "\xE4\xF6\xFC\xFF",
    };
    {
        TRunStateFile file("");
        for (std::size_t i = 0; i < std::size(texts); ++i)
            ASSERT_TRUE(file.WriteString("MAIN.TXT1", "T" + std::to_string(i), texts[i]));
        file.WriteInteger("MAIN.TXT1", "After", 42);
    }
    TRunStateFile file("");
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.ReadString("MAIN.TXT1", "T" + std::to_string(i), "absent"), texts[i]);
    }
    EXPECT_EQ(file.ReadInteger("MAIN.TXT1", "After", 0), 42);   // the breaks did not split the section
    // The default is handed back untouched, although it begins with the escape mark.
    EXPECT_EQ(file.ReadString("MAIN.TXT1", "Missing", "%%default"), "%%default");
    const TIniValues values = file.ReadSectionValues("MAIN.TXT1");
    // One entry for every text plus "After". Index 2 below is the text with a line break, so the
    // section listing must decode values too and keep the order of writing.
    ASSERT_EQ(values.size(), std::size(texts) + 1);
    EXPECT_EQ(values[2].second, texts[2]);
}

TEST_F(SettingsTest, RetainedKeysWithBlanksAtTheirEndsReadBack)
{
    {
        TRunStateFile file("");
        ASSERT_TRUE(file.WriteString("MAIN.TXT1", "Key ", " text "));
        ASSERT_TRUE(file.WriteString("MAIN.TXT1", "\tOther", "plain"));
    }
    TRunStateFile file("");
    // Blanks at the ends of a key do not count, so "Key " and "Key" reach the same entry, while
    // the blanks around the value are kept.
    EXPECT_EQ(file.ReadString("MAIN.TXT1", "Key ", "absent"), " text ");
    EXPECT_EQ(file.ReadString("MAIN.TXT1", "Key", "absent"), " text ");
    EXPECT_EQ(file.ReadString("MAIN.TXT1", "\tOther", "absent"), "plain");
    EXPECT_EQ(file.ReadString("MAIN.TXT1", "Missing ", "absent"), "absent");
}

TEST_F(SettingsTest, PlainRetainedTextsAreStoredAsTheyAre)
{
    TRunStateFile file("");
    file.WriteString("MAIN.TXT1", "Text", "100% plain");
    file.WriteString("MAIN.TXT1", "Broken", "a\r\nb");
    // Read while the object is still alive, so writes must reach the disk at once. A lone percent
    // sign stays plain; the line break turns the value into "%%" followed by text with CR as %0D
    // and LF as %0A.
    EXPECT_EQ(ReadFile("UNSAVED_Default.set"),
              std::string("[MAIN.TXT1]\r\nText=100% plain\r\nBroken=%%a%0D%0Ab\r\n"));

    // A file written before escaping existed reads as it always did.
    WriteFile("OLD_Default.set", "[MAIN.TXT2]\r\nText=C:\\daten\\%1.txt\r\n");
    // The title old becomes OLD, which leads to the file just written. Its value lacks the leading
    // "%%", so %1 is not taken for an escape.
    TRunStateFile old(Program() + "old.prj");
    EXPECT_EQ(old.ReadString("MAIN.TXT2", "Text", ""), "C:\\daten\\%1.txt");
}

}   // namespace
