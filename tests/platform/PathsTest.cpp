/*
 * Checks how names with backslashes, mixed separators or any letter case lead to files on a
 * case-sensitive disk, and how names are split, numbered and given another extension. The fixture
 * builds a fresh temporary tree for each of its tests, so files one test adds are not seen by the
 * next. Those tests mostly put root_ before both the given and the expected name, so only the rest
 * of the name is under test. The plain tests work on text alone, but the program folder is a
 * setting of the whole process, which its test must clear again.
 */
#include "platform/Paths.h"

#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

class PathsTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running on a half-built tree.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The slash at the end lets a test append a relative name directly.
        root_ = QStringToAnsi(dir_.path()) + "/";
        for (const char* folder : {"Settings", "Data", "MAKROS/TTL"})
            ASSERT_TRUE(QDir(dir_.path()).mkpath(folder));
        // Twin.txt and TWIN.TXT can both exist only where the disk tells letter case apart. The
        // last literal is split because a hex escape takes in every hex digit after it, and the e
        // of e.ini is one.
        for (const char* file : {"Settings/EXPKIT.INI", "Data/Messung.TXT", "Twin.txt", "TWIN.TXT",
                                 "Gr\xC3\xBC\xC3\x9F" "e.ini"_utf8})
            Touch(QString::fromUtf8(file));
    }
    // Makes an empty file, or empties one already there. Its folder must exist, since opening a
    // file creates none.
    void Touch(const QString& name)
    {
        QFile f(dir_.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir dir_;
    AnsiString root_;
};

}   // namespace

TEST_F(PathsTest, ResolvesExistingNamesWithoutRegardToCase)
{
    struct Case { const char* given; const char* expected; };
    // An exact spelling wins. Otherwise each part is matched by itself: settings/New.ini gets its
    // folder corrected and keeps its last part. twin.TXT fits both twins and gets TWIN.TXT, as W
    // (57h) sorts before w (77h).
    const Case cases[] = {
        {"Settings/EXPKIT.INI", "Settings/EXPKIT.INI"},   // exact spelling
        {"settings\\expkit.ini", "Settings/EXPKIT.INI"},
        {"SETTINGS/Expkit.Ini", "Settings/EXPKIT.INI"},
        {"data\\MESSUNG.txt", "Data/Messung.TXT"},
        {"Makros\\ttl\\", "MAKROS/TTL/"},
        {"GR\xDC\xDF" "E.INI", "Gr\xFC\xDF" "e.ini"},         // Windows-1252 name, UTF-8 on disk
        {"settings/New.ini", "Settings/New.ini"},          // a file to create keeps its name
        {"Nowhere/Sub/File.txt", "Nowhere/Sub/File.txt"},
        {"twin.TXT", "TWIN.TXT"},                          // two candidates: name order
        {"Twin.txt", "Twin.txt"},
        {"Data/../settings/expkit.ini", "Data/../Settings/EXPKIT.INI"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(root_ + c.given), root_ + c.expected) << c.given;
}

TEST_F(PathsTest, ResolvesRelativeNamesFromTheCurrentFolder)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    // A relative name stays relative; the current folder is not put before it.
    EXPECT_EQ(ResolvePath("settings\\Expkit.ini"), "Settings/EXPKIT.INI");
    EXPECT_TRUE(FileExists("DATA/messung.txt"));
    // The current folder belongs to the process, so it is put back before the temporary one is
    // deleted.
    QDir::setCurrent(previous);
}

TEST_F(PathsTest, ExistenceTellsFilesFromFolders)
{
    EXPECT_TRUE(FileExists(root_ + "settings\\expkit.ini"));
    EXPECT_FALSE(FileExists(root_ + "settings"));
    EXPECT_FALSE(FileExists(root_ + "settings\\missing.ini"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(root_ + "makros\\ttl"));
    EXPECT_FALSE(DirectoryExists(root_ + "settings\\expkit.ini"));
    // An empty name is not taken for the current folder.
    EXPECT_FALSE(DirectoryExists(""));
}

// A name taken by a file in any letter case is not free; the numbers go on
// past those taken too, and a name without an extension is numbered at its end.
TEST_F(PathsTest, AFreeNameNeverNamesAnExistingFile)
{
    // A numbered name alone does not take the plain one: Data/Run.TXT stays free until it is made
    // below.
    Touch("Data/Run (2).TXT");
    struct Case { const char* given; const char* expected; };
    const Case cases[] = {
        {"Data/New.TXT", "Data/New.TXT"},
        {"Data/messung.txt", "Data/messung (2).txt"},
        {"Data/Run.TXT", "Data/Run.TXT"},
        {"Twin.txt", "Twin (2).txt"},
        {"Settings", "Settings"},                          // a folder is no file
        {"Data/Messung", "Data/Messung"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeFileName(root_ + c.given), root_ + c.expected) << c.given;
    Touch("Data/Run.TXT");
    // Number 2 is held by Run (2).TXT, so 3 follows. The answer keeps the caller's spelling, not
    // that of the files found.
    EXPECT_EQ(FreeFileName(root_ + "data/run.txt"), root_ + "data/run (3).txt");
    Touch("Data/Plain");
    Touch("Data/Plain (2)");
    EXPECT_EQ(FreeFileName(root_ + "Data/Plain"), root_ + "Data/Plain (3)");
}

// With a maker, a name it cannot make while no file holds it ends the search.
TEST_F(PathsTest, ANextFreeNameStopsWhereItCannotBeMade)
{
    const auto numbered = [this](Integer k) { return root_ + "Data/Messung" + std::to_string(k) + ".TXT"; };
    Touch("Data/Messung1.TXT");
    Touch("Data/Messung2.TXT");
    // Number 0 would be free, so an answer of 3 also shows that counting starts above 0.
    EXPECT_EQ(NextFreeFileName(numbered), numbered(3));
    std::vector<AnsiString> tried;
    EXPECT_EQ(NextFreeFileName(numbered,
                               [&](const AnsiString& name) {
                                   tried.push_back(name);
                                   return false;
                               }),
              numbered(3));
    // Names 1 and 2 are held by files, so the maker is not asked for them, and after its refusal
    // of 3 no 4 is tried.
    EXPECT_EQ(tried, std::vector<AnsiString>{numbered(3)});
}

TEST(Paths, SplitsNamesLikeWindows)
{
    struct Case { const char* name; const char* file; const char* path; const char* ext; };
    // Folder part and file part joined give the name back. The extension starts at the last dot
    // after the last separator, so dir.d\file has none and a lone dot at the end counts as one.
    const Case cases[] = {
        {"C:\\Projekte\\Anlage 1.prj", "Anlage 1.prj", "C:\\Projekte\\", ".prj"},
        {"/home/u/data/mess.dat", "mess.dat", "/home/u/data/", ".dat"},
        {"Settings\\EXPKIT.INI", "EXPKIT.INI", "Settings\\", ".INI"},
        {"mixed/dir\\file", "file", "mixed/dir\\", ""},
        {"dir.d\\file", "file", "dir.d\\", ""},
        {"archive.tar.gz", "archive.tar.gz", "", ".gz"},
        {"C:name.txt", "name.txt", "C:", ".txt"},
        {"folder/", "", "folder/", ""},
        {"trailing.", "trailing.", "", "."},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    }
}

TEST(Paths, ChangesTheExtension)
{
    struct Case { const char* name; const char* ext; const char* expected; };
    // Only the last extension is replaced, and an empty one removes it: a.b.c becomes a.b.
    const Case cases[] = {
        {"Anlage.prj", ".set", "Anlage.set"},
        {"Anlage", ".prj", "Anlage.prj"},
        {"dir.d\\Anlage", ".prj", "dir.d\\Anlage.prj"},
        {"a.b.c", "", "a.b"},
        {"x/y.old", ".new", "x/y.new"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeFileExt(c.name, c.ext), c.expected) << c.name;
}

TEST(Paths, ProgramFolderIsTheExecutablesFolderUnlessSet)
{
    const AnsiString own = QStringToAnsi(QCoreApplication::applicationDirPath()) + "/";
    EXPECT_EQ(ProgramFolder(), own);
    SetProgramFolder("C:\\Zentrika");
    // Separators are turned and a missing slash is added; one already there is not doubled.
    EXPECT_EQ(ProgramFolder(), "C:/Zentrika/");
    SetProgramFolder("/opt/zentrika/");
    EXPECT_EQ(ProgramFolder(), "/opt/zentrika/");
    // Clearing the setting also keeps it from reaching later tests in this process.
    SetProgramFolder("");
    EXPECT_EQ(ProgramFolder(), own);
}

TEST(Paths, ConvertsSeparators)
{
    EXPECT_EQ(UnixPathName("Settings\\HardwareLinks.ini"), "Settings/HardwareLinks.ini");
    // Besides the separators, the Windows-1252 byte E4h becomes the Unicode letter.
    EXPECT_EQ(QtFileName("Data\\M\xE4rz.txt"), QString::fromUtf8("Data/M\xC3\xA4rz.txt"_utf8));
}
