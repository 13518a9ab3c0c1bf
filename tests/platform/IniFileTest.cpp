/*
 * Runs TIniFile against real files in a temporary folder. A test usually lays down raw bytes with
 * Put, reads or writes through TIniFile, and compares the bytes on disk with Get, so both the
 * parsed values and the exact layout are pinned. The tests go from parsing rules and typed values
 * through edits and refused names to damaged, random, read-only and oversized files. Failed writes
 * are observed through the handler set by SetIniWriteFailureHandler; it is shared state and
 * captures test locals by reference, so a test has to reset it to nullptr before those locals go.
 */
#include "platform/IniFile.h"

#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/Utf8Literal.h"
#include "support/AsOrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cerrno>
#include <map>
#include <random>

#include <sys/stat.h>

using namespace std::string_literals;

namespace {

// Every test gets a folder of its own, which QTemporaryDir removes with the fixture, so no test
// sees another's files.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Gives the full path in the string type TIniFile takes. The name may contain subfolders, and
    // the file need not exist.
    AnsiString Name(const char* file = "test.ini") const { return QStringToAnsi(dir_.path()) + "/" + file; }

    // Replaces the whole content with exactly these bytes, without line end conversion. The folder
    // must already exist; a failed assertion here ends only this helper, not the calling test.
    void Put(const AnsiString& bytes, const char* file = "test.ini")
    {
        QFile f(dir_.path() + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qsizetype(bytes.size()));
    }

    // The marker tells a file that is not there from an empty one. Bytes come back unconverted, so
    // tests see the real line ends.
    AnsiString Get(const char* file = "test.ini") const
    {
        QFile f(dir_.path() + "/" + file);
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll().toStdString();
    }

    QTemporaryDir dir_;
};

using TAllValues = std::map<std::pair<AnsiString, AnsiString>, AnsiString>;

// Takes a snapshot of the whole file for comparison. Names are upper-cased because lookups ignore
// case, so a write that changes only the spelling of a key does not count as a difference.
TAllValues AllValues(TIniFile& ini)
{
    TAllValues all;
    for (const AnsiString& section : ini.ReadSections())
        for (const auto& [key, value] : ini.ReadSectionValues(section))
            all[{AnsiUpperCase(section), AnsiUpperCase(key)}] = value;
    return all;
}

}   // namespace

TEST_F(IniFileTest, ReadsLikeTheWindowsProfileFunctions)
{
    // Line ends are mixed on purpose, and a UTF-8 byte order mark comes first. The Path line has
    // two equals signs: only the first separates, so the value keeps "a=b.prj".
    Put("\xEF\xBB\xBF"
        "orphan=before any section\n"
        "[Options]\r\n"
        "; RASTER=9 is a comment\r\n"
        "  RASTER =  1  \r\n"
        "Hint=first\n"
        "HINT=second\n"
        "no equals sign here\n"
        "=no key\n"
        "Empty=\n"
        "\tPath = C:\\Projekte\\a=b.prj\t\n"
        "[ Sprache ]\n"
        "Sprache=2\n"
        "[OPTIONS]\n"
        "Extra=shadowed\n"_utf8);
    TIniFile ini(Name());
    struct Case { const char* section; const char* key; const char* expected; };
    // The text "<default>" stands for "not found" and so differs from the empty value that
    // "Empty=" really has. Of the two spellings of Hint the first in the file wins.
    const Case cases[] = {
        {"Options", "RASTER", "1"},
        {"options", "raster", "1"},
        {"Options", "hint", "first"},
        {"Options", "Path", "C:\\Projekte\\a=b.prj"},
        {"Options", "Empty", ""},
        {"Options", "Extra", "<default>"},           // only the first section counts
        {"Options", "no equals sign here", "<default>"},
        {"Options", "orphan", "<default>"},
        {"Sprache", "SPRACHE", "2"},
        {"Missing", "RASTER", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;

    // Lists keep the file's order and spelling. The repeated [OPTIONS] is not listed again, and
    // lines without an equals sign or without a key do not appear as keys.
    EXPECT_EQ(ini.ReadSections(), (std::vector<AnsiString>{"Options", "Sprache"}));
    EXPECT_EQ(ini.ReadSection("OPTIONS"), (std::vector<AnsiString>{"RASTER", "Hint", "Empty", "Path"}));
    EXPECT_EQ(ini.ReadSectionValues("options"),
              (TIniValues{{"RASTER", "1"}, {"Hint", "first"}, {"Empty", ""}, {"Path", "C:\\Projekte\\a=b.prj"}}));
    EXPECT_TRUE(ini.ValueExists("Options", "empty"));
    EXPECT_FALSE(ini.ValueExists("Options", "Extra"));
    EXPECT_TRUE(ini.SectionExists("sprache"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
}

TEST_F(IniFileTest, BlanksAroundNamesAreNotPartOfThem)
{
    TIniFile ini(Name());
    ASSERT_TRUE(ini.WriteString(" Options\t", "Key ", "v"));
    // Names are trimmed before they are written, not only when they are looked up.
    EXPECT_EQ(Get(), "[Options]\r\nKey=v\r\n");
    for (const char* key : {"Key", "Key ", " key", "\tKEY\t"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(ini.ValueExists("Options ", key));
        EXPECT_EQ(ini.ReadString("Options ", key, "<default>"), "v");
    }
    // A blank inside a name does count.
    EXPECT_FALSE(ini.ValueExists("Options", "Ke y"));
}

TEST_F(IniFileTest, ReadsTypedValues)
{
    Put("[T]\n"
        "dec=12\nneg=-7\nplus=+5\nhex=$FF\nhex0x=0x10\nallbits=$FFFFFFFF\nmin=-2147483648\n"
        "big=2147483648\nhexbig=$100000000\ntail=12abc\nblank=\nword=true\ntwo=2\n"
        "point=3.5\ncomma=3,5\nexp=-2.5e-3\nbigexp=1E20\nbad=1.2.3\n");
    TIniFile ini(Name());
    struct IntCase { const char* key; Integer expected; };
    // 99 is the default and marks a refused text. $FFFFFFFF is taken as a 32-bit pattern and gives
    // -1, while decimal 2147483648 is one too large and $100000000 needs 33 bits. The minimum is
    // written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const IntCase ints[] = {
        {"dec", 12}, {"neg", -7}, {"plus", 5}, {"hex", 255}, {"hex0x", 16}, {"allbits", -1},
        {"min", -2147483647 - 1}, {"big", 99}, {"hexbig", 99}, {"tail", 99}, {"blank", 99},
        {"word", 99}, {"missing", 99},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(ini.ReadInteger("T", c.key, 99), c.expected) << c.key;

    struct BoolCase { const char* key; bool defaultValue; bool expected; };
    // Any integer but 0 is true, even 2 and -7. The word "true" is no number, so it gives
    // whichever default was passed, as the two "word" rows show.
    const BoolCase bools[] = {
        {"dec", false, true}, {"two", false, true}, {"neg", false, true}, {"word", false, false},
        {"word", true, true}, {"blank", true, true}, {"missing", false, false},
    };
    for (const BoolCase& c : bools)
        EXPECT_EQ(ini.ReadBool("T", c.key, c.defaultValue), c.expected) << c.key;

    struct FloatCase { const char* key; double expected; };
    // Point and comma both work as the decimal separator. The default -1 marks a refusal: "1.2.3"
    // is refused as a whole, not read as 1.2.
    const FloatCase floats[] = {
        {"point", 3.5}, {"comma", 3.5}, {"exp", -2.5e-3}, {"bigexp", 1e20}, {"dec", 12},
        {"bad", -1}, {"word", -1}, {"blank", -1},
    };
    for (const FloatCase& c : floats)
        EXPECT_EQ(ini.ReadFloat("T", c.key, -1), c.expected) << c.key;
}

TEST_F(IniFileTest, WritesTypedValuesThatReadBackExactly)
{
    TIniFile ini(Name());
    // The comparison has no tolerance, so the text must carry enough digits to give back the same
    // double; 2.0 / 3.0 has no short decimal form that would do.
    for (double v : {0.1, -1.5e-7, 1e20, 123456.789, 2.0 / 3.0, -0.0}) {
        ASSERT_TRUE(ini.WriteFloat("F", "v", v));
        EXPECT_EQ(ini.ReadFloat("F", "v", 99), v) << ini.ReadString("F", "v", "");
    }
    ASSERT_TRUE(ini.WriteFloat("F", "v", 1.5e-7));
    EXPECT_EQ(ini.ReadString("F", "v", ""), "1.5E-7");
    ASSERT_TRUE(ini.WriteInteger("F", "i", -2147483647 - 1));
    EXPECT_EQ(ini.ReadInteger("F", "i", 0), -2147483647 - 1);
    ASSERT_TRUE(ini.WriteBool("F", "yes", true));
    ASSERT_TRUE(ini.WriteBool("F", "no", false));
    // The repeated writes to "v" left a single line, and new keys follow in the order they were
    // first written.
    EXPECT_EQ(Get(), "[F]\r\nv=1.5E-7\r\ni=-2147483648\r\nyes=1\r\nno=0\r\n");
}

TEST_F(IniFileTest, EachWriteReachesTheFileAtOnce)
{
    // Two objects share one file, so neither may answer from, or write back, content it read
    // before the other's change; otherwise b.prj or the Speed section would be lost.
    TIniFile first(Name());
    TIniFile second(Name());
    ASSERT_TRUE(first.WriteString("History", "D1", "a.prj"));
    EXPECT_EQ(second.ReadString("history", "d1", ""), "a.prj");
    ASSERT_TRUE(second.WriteString("HISTORY", "D1", "b.prj"));
    ASSERT_TRUE(second.WriteString("Speed", "Fast", "0"));
    EXPECT_EQ(first.ReadString("History", "D1", ""), "b.prj");
    EXPECT_EQ(first.ReadString("Speed", "Fast", ""), "0");
    // D1 is changed where it stands although the section was given as HISTORY, and a blank line is
    // put before the new section.
    EXPECT_EQ(Get(), "[History]\r\nD1=b.prj\r\n\r\n[Speed]\r\nFast=0\r\n");
    // The temporary file of each write was renamed into place.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"test.ini"});
}

// The file replaced keeps its permissions; a link at the name (as a
// stranger's archive may hold one) is not written through: the write is
// refused, the link stays and the file it leads to keeps its bytes.
TEST_F(IniFileTest, ReplacingTheFileKeepsItsPermissionsAndALinkIsRefused)
{
    Put("[S]\r\nk=1\r\n", "real.ini");
    const QString real = dir_.path() + "/real.ini";
    ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(TIniFile(Name("real.ini")).WriteString("S", "k", "2"));
    EXPECT_EQ(Get("real.ini"), "[S]\r\nk=2\r\n");
    // Qt reports the rights of the current user besides those of the owner, hence the two User
    // flags that were not set above.
    EXPECT_EQ(QFile::permissions(real), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                            | QFile::ReadGroup);
    ASSERT_TRUE(QFile::link(real, dir_.path() + "/link.ini"));
    TIniFile ini(Name("link.ini"));
    EXPECT_FALSE(ini.WriteString("S", "k", "3"));
    EXPECT_TRUE(QFileInfo(dir_.path() + "/link.ini").isSymLink());
    EXPECT_EQ(Get("real.ini"), "[S]\r\nk=2\r\n");
}

TEST_F(IniFileTest, EditsKeepTheRestOfTheFile)
{
    Put("; settings\n[A]\nx=1\n; note\n\n[B]\ny=2\n");
    TIniFile ini(Name());
    ASSERT_TRUE(ini.WriteString("a", "X", "10"));      // replaced in place
    ASSERT_TRUE(ini.WriteString("A", "z", "3"));       // after the section's last key
    ASSERT_TRUE(ini.WriteString("B", "y", "2"));       // unchanged
    // The section header keeps its spelling, but the replaced key takes the one passed in: x=1
    // becomes X=10. The new key goes above the trailing comment, and all line ends become CR LF.
    EXPECT_EQ(Get(), "; settings\r\n[A]\r\nX=10\r\nz=3\r\n; note\r\n\r\n[B]\r\ny=2\r\n");
    ASSERT_TRUE(ini.DeleteKey("A", "x"));
    ASSERT_TRUE(ini.EraseSection("b"));
    // The blank line stays because it stands before the [B] header and so belongs to section A.
    EXPECT_EQ(Get(), "; settings\r\n[A]\r\nz=3\r\n; note\r\n\r\n");
}

TEST_F(IniFileTest, DeletingReachesDuplicates)
{
    Put("[S]\nk=1\nK=2\n[s]\nk=3\n[T]\nt=1\n");
    TIniFile ini(Name());
    // Both k=1 and K=2 must go; if only the first went, the second would come to light and be read
    // instead.
    ASSERT_TRUE(ini.DeleteKey("S", "k"));
    EXPECT_EQ(ini.ReadString("S", "k", "gone"), "gone");
    // The same holds for sections: removing only the first [S] would make k=3 from the later [s]
    // readable.
    ASSERT_TRUE(ini.EraseSection("S"));
    EXPECT_EQ(ini.ReadSections(), std::vector<AnsiString>{"T"});
    EXPECT_EQ(ini.ReadString("S", "k", "gone"), "gone");
}

TEST_F(IniFileTest, KeepsWindows1252ValuesByteForByte)
{
    AnsiString value;
    // Takes every byte value except 0 and the two line break characters, which end a value.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            value.push_back(char(b));
    // The x at each end keeps the blanks among these bytes from being trimmed as leading or
    // trailing ones.
    value = AnsiFromDeviceBytes("x" + value + "x");   // blanks inside stay
    TIniFile ini(Name());
    // A hex escape takes in all hex digits that follow, so the literal is split before the "e".
    ASSERT_TRUE(ini.WriteString("Gr\xFC\xDF" "e", "Schl\xFC" "ssel", value));
    // A new object reads the value from disk. The names are given in capitals, so case folding
    // must also cover letters beyond ASCII: \xFC matches \xDC.
    EXPECT_EQ(TIniFile(Name()).ReadString("GR\xDC\xDF" "E", "SCHL\xDC" "SSEL", ""), value);
    EXPECT_NE(Get().find("[Gr\xFC\xDF" "e]\r\nSchl\xFC" "ssel=x\x01"), AnsiString::npos);
}

TEST_F(IniFileTest, RefusesWhatTheFormatCannotHold)
{
    TIniFile ini(Name());
    ASSERT_TRUE(ini.WriteString("S", "k", "v"));
    const AnsiString before = Get();
    struct Case { const char* section; const char* key; };
    // Each name would read back as something else: "]" ends a section name, "=" ends a key, a
    // leading ";" or "[" makes the line a comment or a header, a line break splits it, and blanks
    // trim to nothing.
    const Case refused[] = {{"", "k"}, {"a]b", "k"}, {"a\nb", "k"}, {"S", ""}, {"S", "a=b"},
                            {"S", "a\r\nb"}, {"S", ";k"}, {"S", "[k"}, {"  ", "k"}};
    for (const Case& c : refused)
        EXPECT_FALSE(ini.WriteString(c.section, c.key, "v")) << c.section << "/" << c.key;
    // A refused write leaves the file untouched.
    EXPECT_EQ(Get(), before);

    // A line break ends the value instead of starting a key of its own.
    ASSERT_TRUE(ini.WriteString("S", "text", "line1\r\n[Evil]\r\nk=2"));
    EXPECT_EQ(ini.ReadString("S", "text", ""), "line1");
    EXPECT_EQ(ini.ReadSections(), std::vector<AnsiString>{"S"});
    // Blanks around a value are not kept, as with the Windows functions.
    ASSERT_TRUE(ini.WriteString(" S ", " pad ", "  v  "));
    EXPECT_EQ(ini.ReadString("S", "pad", ""), "v");
}

TEST_F(IniFileTest, WriteIntoAMissingFolderCreatesIt)
{
    // Neither of the two folder levels exists yet; the write has to create both.
    TIniFile ini(Name("Settings/Neu/SPEED.INI"));
    EXPECT_TRUE(ini.WriteString("Speed", "Fast", "0"));
    // The default is true, so false can only come from the file.
    EXPECT_FALSE(ini.ReadBool("Speed", "Fast", true));
    EXPECT_EQ(Get("Settings/Neu/SPEED.INI"), "[Speed]\r\nFast=0\r\n");
}

TEST_F(IniFileTest, FindsTheFileWithoutRegardToCase)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("Settings"));
    Put("[Speed]\r\nFast=0\r\n", "Settings/SPEED.INI");
    // Folder and file differ in case from those on disk, and the separator is a backslash; both
    // must still lead to the existing file.
    TIniFile ini(Name("settings\\speed.ini"));
    EXPECT_FALSE(ini.ReadBool("speed", "fast", true));
    ASSERT_TRUE(ini.WriteBool("Speed", "Fast", true));
    EXPECT_EQ(Get("Settings/SPEED.INI"), "[Speed]\r\nFast=1\r\n");
    // The write went into the existing file; no second one in lower case appeared beside it.
    EXPECT_EQ(QDir(dir_.path() + "/Settings").entryList(QDir::Files), QStringList{"SPEED.INI"});
}

TEST_F(IniFileTest, DamagedFilesReadAsDefaults)
{
    // The first entry needs its explicit length, since a plain C string would end at its first
    // zero byte. The others include a header of 1 MiB that is never closed and a key of that
    // length without an equals sign.
    const AnsiString cases[] = {
        AnsiString("\0\0\0\x01\xFF\xFE[\0]=\0", 12),
        "no sections at all\nkey=value\n",
        "[" + AnsiString(1 << 20, 'x'),
        "[S]\nk" + AnsiString(1 << 20, ' ') + "\n",
        "[\n]\n=\n;\n[[]]\n",
        AnsiString(4096, '\n'),
    };
    for (const AnsiString& content : cases) {
        Put(content);
        TIniFile ini(Name());
        EXPECT_EQ(ini.ReadString("S", "k", "default"), "default");
        EXPECT_EQ(ini.ReadInteger("S", "k", 7), 7);
        // Damage must not block writing either: the new value has to be found again whatever
        // stands before it.
        ASSERT_TRUE(ini.WriteString("S", "k", "v"));
        EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
    }
}

// Random files, half of them made of the characters that structure an INI
// file: reading never fails, and a write changes exactly the value written.
TEST_F(IniFileTest, RandomContentNeverBreaksReadingOrWriting)
{
    // The fixed seed gives the same files on every run, so the round number in a failure message
    // is enough to repeat it.
    std::mt19937 random(20240611);
    // The s suffix keeps the zero byte in the alphabet.
    const AnsiString alphabet = "[]=;\r\n \tabSk\xE4\xC4\0"s;
    for (int round = 0; round < 300; ++round) {
        const std::size_t size = random() % 400;
        AnsiString content;
        for (std::size_t i = 0; i < size; ++i)
            content.push_back(round % 2 ? char(random()) : alphabet[random() % alphabet.size()]);
        Put(content);
        TIniFile ini(Name());
        // Taken before the write, so that afterwards S/K may be the only difference.
        TAllValues expected = AllValues(ini);
        for (const AnsiString& section : ini.ReadSections())
            for (const AnsiString& key : ini.ReadSection(section))
                (void)ini.ReadString(section, key, "");
        ASSERT_TRUE(ini.WriteString("S", "k", "written")) << "round " << round;
        expected[{"S", "K"}] = "written";
        EXPECT_EQ(AllValues(ini), expected) << "round " << round;
    }
}

namespace {

TEST_F(IniFileTest, FailedWriteIsReportedWithTheFileAndTheReason)
{
    // A path below a plain file cannot be created, which gives ENOTDIR.
    Put("kein Ordner", "Settings");   // a file where the folder should be
    std::vector<std::pair<AnsiString, int>> reported;
    SetIniWriteFailureHandler([&](const AnsiString& file, int err) { reported.emplace_back(file, err); });
    TIniFile ini(Name("Settings/EXPKIT.INI"));
    EXPECT_FALSE(ini.WriteString("History", "D1", "/x/Anlage.prj"));
    EXPECT_FALSE(ini.WriteBool("OPTIONS", "HINT", false));
    SetIniWriteFailureHandler(nullptr);
    // Two refused writes, two reports: a failure is not reported just once per object.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].first, Name("Settings/EXPKIT.INI"));
    EXPECT_EQ(reported[0].second, ENOTDIR);
    EXPECT_EQ(ini.ReadString("History", "D1", "-"), "-");   // nothing kept that is not in the file
    EXPECT_EQ(Get("Settings"), "kein Ordner");
}

// A settings file the user may not write (made read-only) keeps its bytes:
// the write is refused and reported, not replaced through its folder.
TEST_F(IniFileTest, AReadOnlyFileIsNotReplaced)
{
    Put("[History]\r\nD1=/x/alt.prj\r\n", "EXPKIT.INI");
    // Opens the folder to everyone, so that the refusal can only come from the file's own
    // permissions.
    QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7777));
    QFile::setPermissions(dir_.path() + "/EXPKIT.INI", QFileDevice::ReadOwner | QFileDevice::ReadOther);
    std::vector<std::pair<AnsiString, int>> reported;
    SetIniWriteFailureHandler([&](const AnsiString& file, int err) { reported.emplace_back(file, err); });
    {
        // Permission bits do not hold back root, so the write runs while this object is alive; the
        // block ends its effect before the result is checked.
        const TAsOrdinaryUser user;
        TIniFile ini(Name("EXPKIT.INI"));
        EXPECT_FALSE(ini.WriteString("History", "D1", "/x/neu.prj"));
    }
    SetIniWriteFailureHandler(nullptr);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].second, EACCES);
    EXPECT_EQ(Get("EXPKIT.INI"), "[History]\r\nD1=/x/alt.prj\r\n");
}

}   // namespace

namespace {

// Bytes this process has read so far (every read call, the page cache's too).
qint64 BytesRead()
{
    // Linux keeps this count per process, on the line that starts with "rchar:". The result is -1
    // if the file or the line is not there.
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A run-state file is asked key by key. A file of a few megabytes is read
// once for all of them, not again at every key; one larger than settings
// files grow, a named pipe or a folder is not read at all: it reads as
// empty, and a write leaves it as it was, reported with its reason.
TEST_F(IniFileTest, AFileIsReadOncePerChangeAndOnlyWhenItIsARegularFileOfSettingsSize)
{
    // Comment lines pad the file to just over 4 MiB without adding keys.
    AnsiString many = "[MAIN.RS1]\r\nQ=1\r\n";
    while (many.size() < 4u << 20)
        many += "; " + AnsiString(1000, 'x') + "\r\n";
    Put(many, "klein.set");
    {
        QFile huge(dir_.path() + "/riesig.set");
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.write("[MAIN.RS1]\r\nQ=1\r\n") > 0);
        ASSERT_TRUE(huge.resize(qint64(200) << 20));   // sparse: no disk taken
    }
    // Opening a pipe that has no writer normally blocks, so a reader that did not check the file
    // type first would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir_.path() + "/pipe.set").constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("ordner.set"));
    const struct {
        const char* File;
        const char* Q;      // the value read
        int Refused;        // errno of the write; 0: written
        qint64 MaxRead;     // bytes read for 50 keys at most
    } cases[] = {
        {"klein.set", "1", 0, qint64(2 * many.size())},
        {"riesig.set", "-", EFBIG, 1 << 20},
        {"ordner.set", "-", EISDIR, 1 << 20},
        {"pipe.set", "-", ENODEV, 1 << 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const QFileInfo before(dir_.path() + "/" + c.File);
        std::vector<std::pair<AnsiString, int>> reported;
        SetIniWriteFailureHandler([&](const AnsiString& file, int err) { reported.emplace_back(file, err); });
        TIniFile ini(Name(c.File));
        const qint64 start = BytesRead();
        // Only Q exists; K1 to K49 are missing keys, which must not cause another read of the file
        // either.
        for (int key = 0; key < 50; ++key)
            EXPECT_EQ(ini.ReadString("MAIN.RS1", key == 0 ? "Q" : "K" + std::to_string(key), "-"),
                      key == 0 ? c.Q : "-");
        // For klein.set the limit is twice its size: one read of about 4 MiB fits, 50 would come
        // to about 200 MiB. The other files get 1 MiB, which leaves room for unrelated reads by
        // the process.
        EXPECT_LE(BytesRead() - start, c.MaxRead);
        EXPECT_EQ(ini.WriteString("MAIN.RS2", "Q", "0"), c.Refused == 0);
        SetIniWriteFailureHandler(nullptr);
        if (c.Refused != 0) {
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_EQ(reported[0].second, c.Refused);
            const QFileInfo after(dir_.path() + "/" + c.File);
            EXPECT_EQ(after.size(), before.size());
            EXPECT_EQ(after.isFile(), before.isFile());
            EXPECT_EQ(after.isDir(), before.isDir());
        }
    }
}

}   // namespace
