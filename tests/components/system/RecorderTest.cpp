// The data recorder: the file chosen at start (overwritten or numbered), the
// line of formatted channels, time and date, /RST, the sheet with its
// formats, the record with its version gate, and the appends: each line in
// the file when its step ends, a file that only grows by complete lines even
// when the writing process is killed, a prefix that cannot leave the data
// folder.
#include "SystemTestSupport.h"

#include "components/system/LineAppender.h"
#include "engine/Formats.h"
#include "platform/AnsiUtf8.h"
#include "platform/Utf8Literal.h"
#include "support/SystemLocale.h"
#include "support/ByteSweep.h"

#include <QLineEdit>
#include <QRegularExpression>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class RecorderTest : public SystemTest {
protected:
    std::unique_ptr<TBTMesswertRecorder> Recorder(Integer channels, const char* prefix, bool overwrite)
    {
        auto recorder = Make<TBTMesswertRecorder>("TBTMesswertRecorder");
        recorder->Channels = channels;
        recorder->SetInputCount(channels + 2);
        recorder->FilePrefix = prefix;
        recorder->Overwrite = overwrite;
        return recorder;
    }
    // A falling edge of |Add with /RST high, the channels as given.
    void Add(TBTMesswertRecorder& recorder, std::map<Integer, Extended> values = {})
    {
        const Integer add = recorder.InputCount - 2;
        values[add] = 5.0L;
        values[add + 1] = 5.0L;
        Step(recorder, values);
        values[add] = 0.0L;
        Step(recorder, values);
    }
};

TEST_F(RecorderTest, PinsAndDefaults)
{
    LanguageIndex = 1;
    auto recorder = Make<TBTMesswertRecorder>("TBTMesswertRecorder");
    EXPECT_EQ(recorder->FilePrefix, "File");
    EXPECT_EQ(recorder->InputCount, 3);
    recorder->SetInputCount(5);
    const std::vector<std::string> names{"E1", "E2", "E3", "|Add", "/RST"};
    for (Integer i = 0; i < 5; ++i)
        EXPECT_EQ(recorder->Inputs[i].Name, names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(recorder->GetHintText(), "REC 0\rData recorder\r\"File\"");
}

TEST_F(RecorderTest, OverwriteEmptiesTheSameFileAtEachStartAndReset)
{
    auto recorder = Recorder(1, "Test", true);
    recorder->ResetForStart();
    Add(*recorder, {{0, 1.5L}});
    recorder->SimulationStopped();
    EXPECT_EQ(recorder->FileName, Program() + "Data/Test.TXT");
    EXPECT_EQ(ReadFile("Data/Test.TXT"), " 0001,50;14:07:09\r\n");
    recorder->ResetForStart();
    EXPECT_EQ(ReadFile("Data/Test.TXT"), "");
    Add(*recorder, {{0, 2.0L}});
    Add(*recorder, {{0, 3.0L}});
    // /RST falls: the file is empty again, and nothing is written while it stays low.
    Step(*recorder, {{1, 5.0L}, {2, 0.0L}});
    Step(*recorder, {{1, 0.0L}, {2, 0.0L}});
    EXPECT_EQ(ReadFile("Data/Test.TXT"), "");
    Add(*recorder, {{0, 4.0L}});
    EXPECT_EQ(ReadFile("Data/Test.TXT"), " 0004,00;14:07:09\r\n");
}

TEST_F(RecorderTest, WithoutOverwriteEachStartAndResetTakesTheNextNumber)
{
    auto recorder = Recorder(1, "Test", false);
    recorder->ResetForStart();
    Add(*recorder);
    recorder->SimulationStopped();
    EXPECT_EQ(recorder->FileName, Program() + "Data/Test1.TXT");
    recorder->ResetForStart();
    EXPECT_EQ(recorder->FileName, Program() + "Data/Test2.TXT");
    EXPECT_EQ(ReadFile("Data/Test1.TXT"), " 0000,00;14:07:09\r\n");
    Add(*recorder, {{0, 7.0L}});
    Step(*recorder, {{2, 0.0L}});
    EXPECT_EQ(recorder->FileName, Program() + "Data/Test3.TXT");
    recorder->SimulationStopped();
    EXPECT_EQ(ReadFile("Data/Test2.TXT"), " 0007,00;14:07:09\r\n");
    EXPECT_TRUE(Exists("Data/Test3.TXT"));
}

TEST_F(RecorderTest, LinesHoldFormattedChannelsTextsTimeAndDate)
{
    auto recorder = Recorder(3, "Mix", true);
    recorder->RecordDate = true;
    recorder->Formats[1].Options = {TFormatOption::Unformatted};
    recorder->Formats[1].Prefix = "<";
    recorder->Formats[2].Options = {TFormatOption::Hexadecimal};
    recorder->Formats[2].Digits = 4;
    recorder->Formats[2].Suffix = " h";
    recorder->ResetForStart();
    FeedText(*recorder, 1, "a;b text");
    Add(*recorder, {{0, -2.345L}, {2, 255.0L}});
    // |Add held low writes no more lines.
    Step(*recorder, {{3, 0.0L}});
    recorder->SimulationStopped();
    EXPECT_EQ(ReadFile("Data/Mix.TXT"), "-0002,35;a;b text;00FF h;14:07:09;05.03.2024\r\n");
    recorder->RecordTime = false;
    EXPECT_EQ(recorder->BuildLine(), "-0002,35;a;b text;00FF h;05.03.2024");
}

// The file is for other programs: Windows-1252 lines stay byte for byte, and
// a line with a letter beyond that code page turns the whole file, the lines
// before it included, into UTF-8 behind its byte-order mark; the stored form
// of a letter (0x81 and four digits) never reaches the file.
TEST_F(RecorderTest, TextsReachTheFileAsTheirLetters)
{
    const struct {
        const char* Script;
        const char* Word;   // UTF-8
    } words[] = {
        {"Czech", "Měření"_utf8}, {"Polish", "Łódź"_utf8}, {"Greek", "Ωμέγα"_utf8}, {"Russian", "Привет"_utf8},
        {"Hebrew", "שלום"_utf8},  {"Chinese", "中文"_utf8},   {"Emoji", "a😀"_utf8},    {"Ascii", "Hello"},
    };
    // ü ß € in Windows-1252, and bytes a device sent, which stay those bytes
    // (no letter) until the file turns UTF-8, and then their characters.
    const QByteArray latin = QByteArray("Gr\xFC\xDF" "e \x80 1 ") + QByteArray::fromStdString(HexBytes("81 C4 9B"));
    for (const auto& w : words) {
        SCOPED_TRACE(w.Script);
        auto recorder = Recorder(1, w.Script, true);
        recorder->RecordTime = false;
        recorder->Formats[0].Options = {TFormatOption::Unformatted};
        recorder->ResetForStart();
        FeedText(*recorder, 0, AnsiFromDeviceBytes(latin.toStdString()));
        Add(*recorder);
        const QString file = QString("Data/") + w.Script + ".TXT";
        EXPECT_EQ(ReadFile(file), latin + "\r\n");
        FeedText(*recorder, 0, QStringToAnsi(QString::fromUtf8(w.Word)));
        Add(*recorder);
        FeedText(*recorder, 0, AnsiFromDeviceBytes(latin.toStdString()));
        Add(*recorder);
        // The switch to UTF-8 runs beside the steps and the run's end.
        recorder->SimulationStopped();
        ASSERT_TRUE(NothingWrittenBeside(Path("Data")));
        const QByteArray word(w.Word);
        if (std::string_view(w.Script) == "Ascii") {
            EXPECT_EQ(ReadFile(file), latin + "\r\n" + word + "\r\n" + latin + "\r\n");
            continue;
        }
        const QByteArray latinUtf8 = "Gr\u00FC\u00DFe \u20AC 1 \u0081\u00C4\u203A"_utf8;
        EXPECT_EQ(ReadFile(file), "\uFEFF"_utf8 + latinUtf8 + "\r\n" + word + "\r\n" + latinUtf8 + "\r\n");
    }
}

// The address sanitizer keeps freed blocks resident for a while to catch
// late uses: there a peak counts what was freed long before it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool FreedMemoryStaysResident = true;
#else
constexpr bool FreedMemoryStaysResident = false;
#endif

// The process's largest resident memory since the last reset, in kB.
long PeakMemoryKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

long MemoryKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The switch to UTF-8 after a long recording: the step of the first line
// with a letter beyond Windows-1252 leaves the file as it was (the rewrite
// runs beside the steps, and the line follows it), the lines added while it
// runs wait on disk, not in memory, and all arrive in order, the whole file
// ends as UTF-8 with every earlier line converted, and the memory grows by
// far less than the file.
TEST_F(RecorderTest, TheSwitchToUtf8AfterALongRecordingKeepsEveryLineBesideTheSteps)
{
    auto recorder = Recorder(1, "Long", true);
    recorder->RecordTime = false;
    recorder->Formats[0].Options = {TFormatOption::Unformatted};
    recorder->ResetForStart();
    // 48 MB of earlier lines, as a long run leaves them.
    const QByteArray latin = "Gr\xFC\xDF" "e \x80 " + QByteArray(50, 'x');
    const QByteArray latinUtf8 = "Gr\u00FC\u00DFe \u20AC "_utf8 + QByteArray(50, 'x');
    const int earlier = 48 * 1024 * 1024 / (latin.size() + 2);
    {
        QFile file(Path("Data/Long.TXT"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        const QByteArray block = (latin + "\r\n").repeated(1000);
        for (int i = 0; i < earlier / 1000; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    const QByteArray name = QFile::encodeName(Path("Data/Long.TXT"));
    struct stat before {}, after {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    ResetPeakMemory();
    const long base = MemoryKb();
    const QString word = QString::fromUtf8("Привет"_utf8);
    FeedText(*recorder, 0, QStringToAnsi(word));
    Add(*recorder);
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the step rewrote the file";
    EXPECT_EQ(after.st_size, before.st_size) << "a line of the other encoding";
    // Lines while it runs (and after: the order is the same).
    QByteArray added = word.toUtf8() + "\r\n";
    for (int i = 0; i < 3000; ++i) {
        const QString text = i % 2 ? word + " " + QString::number(i) : AnsiToQString(latin.toStdString()) + QString::number(i);
        FeedText(*recorder, 0, QStringToAnsi(text));
        Add(*recorder);
        added += (i % 2 ? text.toUtf8() : latinUtf8 + QByteArray::number(i)) + "\r\n";
        // They wait on disk, not in memory.
        ASSERT_EQ(TLineAppender::HeldBytes(), 0u) << i;
    }
    recorder->SimulationStopped();
    ASSERT_TRUE(NothingWrittenBeside(Path("Data")));
    const long grown = PeakMemoryKb() - base;
    if (!FreedMemoryStaysResident) {
        EXPECT_LT(grown, 16 * 1024) << "kB more at the peak for a file of " << after.st_size / 1024 << " kB";
    }
    const QByteArray bytes = ReadFile("Data/Long.TXT");
    const QByteArray head = "\uFEFF"_utf8 + (latinUtf8 + "\r\n").repeated(earlier / 1000 * 1000);
    ASSERT_EQ(bytes.size(), head.size() + added.size());
    EXPECT_TRUE(bytes.startsWith(head));
    EXPECT_EQ(bytes.mid(head.size()).toStdString(), added.toStdString());
}

// A stop right after the first line with letters beyond Windows-1252 does
// not wait for the switch of a long file: when the stop is over, the file
// beside is still being written and the name still holds the earlier file;
// the switch then ends by itself with the line at the end of the rewritten
// file.
TEST_F(RecorderTest, AStopRightAfterTheFirstLineOfLettersDoesNotWaitForTheSwitch)
{
    auto recorder = Recorder(1, "Stop", true);
    recorder->RecordTime = false;
    recorder->Formats[0].Options = {TFormatOption::Unformatted};
    recorder->ResetForStart();
    // 30 MB of earlier lines.
    const QByteArray latin = "Gr\xFC\xDF" "e \x80 " + QByteArray(50, 'x') + "\r\n";
    const QByteArray latinUtf8 = "Gr\u00FC\u00DFe \u20AC "_utf8 + QByteArray(50, 'x') + "\r\n";
    constexpr int Blocks = 500;
    {
        QFile file(Path("Data/Stop.TXT"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        const QByteArray block = latin.repeated(1000);
        for (int i = 0; i < Blocks; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    const QByteArray name = QFile::encodeName(Path("Data/Stop.TXT"));
    struct stat before {}, after {};
    ASSERT_EQ(::stat(name.constData(), &before), 0);
    const QString word = QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442"_utf8);
    FeedText(*recorder, 0, QStringToAnsi(word));
    Add(*recorder);
    recorder->SimulationStopped();
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the stop waited for the switch";
    EXPECT_EQ(QDir(Path("Data")).entryList({"*.~*"}, QDir::Files | QDir::Hidden).size(), 1)
        << "the stop waited for the switch";
    ASSERT_TRUE(NothingWrittenBeside(Path("Data")));
    const QByteArray bytes = ReadFile("Data/Stop.TXT");
    const QByteArray head = "\uFEFF"_utf8 + latinUtf8.repeated(1000 * Blocks);
    ASSERT_EQ(bytes.size(), head.size() + word.toUtf8().size() + 2);
    EXPECT_TRUE(bytes.startsWith(head));
    EXPECT_TRUE(bytes.endsWith(word.toUtf8() + "\r\n"));
    EXPECT_EQ(QDir(Path("Data")).entryList(QDir::Files | QDir::Hidden), QStringList({"Stop.TXT"}));
}

// Deleting the recorder right after a stop that followed a line of letters
// (File > New, another project opened, the program quit) does not wait for
// the switch of a long file: when the recorder is gone, the name still holds
// the earlier file and the file beside is still being written. The switch
// then ends by itself with every line; a recorder of the next project that
// empties the same file at its start keeps it for its own lines.
TEST_F(RecorderTest, DeletingTheRecorderRightAfterAStopDoesNotWaitForTheSwitch)
{
    const QByteArray latin = "Gr\xFC\xDF" "e \x80 " + QByteArray(50, 'x') + "\r\n";
    const QByteArray latinUtf8 = "Gr\u00FC\u00DFe \u20AC "_utf8 + QByteArray(50, 'x') + "\r\n";
    constexpr int Blocks = 500;   // 30 MB
    const QString word = QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442"_utf8);
    const QByteArray name = QFile::encodeName(Path("Data/Gone.TXT"));
    for (const bool nextProjectSameFile : {false, true}) {
        SCOPED_TRACE(nextProjectSameFile ? "the next project's recorder empties the file" : "no recorder after it");
        auto recorder = Recorder(1, "Gone", true);
        recorder->RecordTime = false;
        recorder->Formats[0].Options = {TFormatOption::Unformatted};
        recorder->ResetForStart();
        {
            QFile file(Path("Data/Gone.TXT"));
            ASSERT_TRUE(file.open(QIODevice::Append));
            const QByteArray block = latin.repeated(1000);
            for (int i = 0; i < Blocks; ++i)
                ASSERT_EQ(file.write(block), block.size());
        }
        struct stat before {}, after {};
        ASSERT_EQ(::stat(name.constData(), &before), 0);
        FeedText(*recorder, 0, QStringToAnsi(word));
        Add(*recorder);
        FeedText(*recorder, 0, "plain");
        Add(*recorder);
        recorder->SimulationStopped();
        recorder.reset();
        ASSERT_EQ(::stat(name.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the deletion waited for the switch";
        EXPECT_EQ(QDir(Path("Data")).entryList({"*.~*"}, QDir::Files | QDir::Hidden).size(), 1)
            << "the deletion waited for the switch";
        if (nextProjectSameFile) {
            auto next = Recorder(1, "Gone", true);
            next->RecordTime = false;
            next->Formats[0].Options = {TFormatOption::Unformatted};
            next->ResetForStart();
            FeedText(*next, 0, "next");
            Add(*next);
            next->SimulationStopped();
        }
        ASSERT_TRUE(NothingWrittenBeside(Path("Data")));
        const QByteArray bytes = ReadFile("Data/Gone.TXT");
        if (nextProjectSameFile) {
            EXPECT_EQ(bytes, "next\r\n");
        } else {
            const QByteArray head = "\uFEFF"_utf8 + latinUtf8.repeated(1000 * Blocks);
            ASSERT_EQ(bytes.size(), head.size() + word.toUtf8().size() + 2 + 7);
            EXPECT_TRUE(bytes.startsWith(head));
            EXPECT_TRUE(bytes.endsWith(word.toUtf8() + "\r\nplain\r\n"));
        }
        EXPECT_EQ(QDir(Path("Data")).entryList(QDir::Files | QDir::Hidden), QStringList({"Gone.TXT"}));
        ASSERT_TRUE(QFile::remove(Path("Data/Gone.TXT")));
    }
}

// A reset to the next numbered file while the switch of a long one runs:
// the reset's step does not wait for it (the earlier file is still the one
// the letter line came to when the step ends), the next file gets its
// lines, and once the switch is done the earlier file is UTF-8 with all of
// its.
TEST_F(RecorderTest, AResetDuringTheSwitchToUtf8GoesOnAtOnce)
{
    auto recorder = Recorder(1, "Next", false);
    recorder->RecordTime = false;
    recorder->Formats[0].Options = {TFormatOption::Unformatted};
    recorder->ResetForStart();
    const QByteArray latin = "Gr\xFC\xDF" "e \x80 " + QByteArray(50, 'x') + "\r\n";
    const QByteArray latinUtf8 = "Gr\u00FC\u00DFe \u20AC "_utf8 + QByteArray(50, 'x') + "\r\n";
    const QByteArray block = latin.repeated(1000);
    constexpr int Blocks = 400;   // 24 MB
    {
        QFile file(Path("Data/Next1.TXT"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        for (int i = 0; i < Blocks; ++i)
            ASSERT_EQ(file.write(block), block.size());
    }
    const QByteArray first = QFile::encodeName(Path("Data/Next1.TXT"));
    struct stat before {}, after {};
    ASSERT_EQ(::stat(first.constData(), &before), 0);
    const QString word = QString::fromUtf8("Привет"_utf8);
    FeedText(*recorder, 0, QStringToAnsi(word));
    Add(*recorder);
    // /RST falls: the next file.
    Step(*recorder, {{2, 0.0L}});
    Step(*recorder, {{2, 5.0L}});
    EXPECT_EQ(recorder->FileName, Program() + "Data/Next2.TXT");
    ASSERT_EQ(::stat(first.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the reset waited for the switch";
    FeedText(*recorder, 0, "plain");
    Add(*recorder);
    FeedText(*recorder, 0, QStringToAnsi(word));
    Add(*recorder);
    recorder->SimulationStopped();
    ASSERT_TRUE(NothingWrittenBeside(Path("Data")));
    const QByteArray earlier = ReadFile("Data/Next1.TXT");
    const QByteArray head = "\uFEFF"_utf8 + latinUtf8.repeated(1000 * Blocks);
    ASSERT_EQ(earlier.size(), head.size() + word.toUtf8().size() + 2);
    EXPECT_TRUE(earlier.startsWith(head));
    EXPECT_TRUE(earlier.endsWith(word.toUtf8() + "\r\n"));
    EXPECT_EQ(ReadFile("Data/Next2.TXT"), QByteArray("\uFEFF"_utf8) + "plain\r\n" + word.toUtf8() + "\r\n");
    EXPECT_EQ(QDir(Path("Data")).entryList(QDir::Files | QDir::Hidden), QStringList({"Next1.TXT", "Next2.TXT"}));
}

// Under locales whose time texts hold letters beyond Windows-1252 the time
// column reaches the file as those letters, in UTF-8 behind its byte-order
// mark, and never as their stored form.
TEST_F(RecorderTest, TimeTextsOfEveryLocaleReachTheFileAsLetters)
{
    for (const char* locale : {"ja_JP", "ko_KR", "el_GR", "ar_SA", "fa_IR", "de_DE", "en_US"}) {
        SCOPED_TRACE(locale);
        const TSystemLocaleScope scope({locale, '.', ","});
        auto recorder = Recorder(1, locale, true);
        recorder->RecordDate = true;
        recorder->ResetForStart();
        Add(*recorder, {{0, 1.5L}});
        recorder->SimulationStopped();
        ASSERT_TRUE(NothingWrittenBeside(Path("Data")));
        const QByteArray bytes = ReadFile(QString("Data/") + locale + ".TXT");
        EXPECT_FALSE(bytes.isEmpty());
        EXPECT_EQ(bytes.indexOf('\x81'), -1) << bytes.toStdString();
        const QString shown = AnsiToQString(recorder->BuildLine()) + "\r\n";
        if (bytes.startsWith("\uFEFF"_utf8))
            EXPECT_EQ(QString::fromUtf8(bytes.mid(3)), shown);
        else
            EXPECT_EQ(AnsiToQString(bytes.toStdString()), shown);
    }
}

// The time column under locales that write the time zone in brackets or
// after a comma: the time alone, as the user reads it on the clock.
TEST_F(RecorderTest, TheTimeColumnCarriesNoMarkOfTheTimeZone)
{
    const struct {
        const char* Locale;
        const char* Time;   // UTF-8
    } cases[] = {
        {"es_ES", "14:07:09"}, {"hr_HR", "14:07:09"}, {"be_BY", "14:07:09"},
        {"sq_AL", "2:07:09 E PASDITES"}, {"zh_TW", "下午2:07:09"_utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.Locale)));
        auto recorder = Recorder(1, c.Locale, true);
        recorder->ResetForStart();
        Add(*recorder, {{0, 1.5L}});
        recorder->SimulationStopped();
        ASSERT_TRUE(NothingWrittenBeside(Path("Data")));
        QByteArray bytes = ReadFile(QString("Data/") + c.Locale + ".TXT");
        if (bytes.startsWith("\uFEFF"_utf8))
            bytes.remove(0, 3);
        EXPECT_EQ(bytes.mid(bytes.indexOf(';') + 1).toStdString(), std::string(c.Time) + "\r\n");
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// (A missing data folder and a file that cannot be written: DataFilesTest.)
TEST_F(RecorderTest, APrefixCannotLeaveTheDataFolder)
{
    auto recorder = Recorder(1, "../../up/x", true);
    recorder->ResetForStart();
    EXPECT_EQ(recorder->FileName, Program() + "Data/.._.._up_x.TXT");
    EXPECT_TRUE(Exists("Data/.._.._up_x.TXT"));
    recorder->Overwrite = false;
    recorder->ResetForStart();
    EXPECT_EQ(recorder->FileName, Program() + "Data/.._.._up_x1.TXT");
}

// A prefix typed into the sheet names the file with every letter: two
// prefixes of one length in another alphabet are two files.
TEST_F(RecorderTest, APrefixKeepsEveryLetterInTheFileName)
{
    const char* prefixes[] = {
        "M\u011B\u0159en\u00ED",            // Czech
        "\u0141\u00F3d\u017A",              // Polish
        "\u03A9\u03BC\u03AD\u03B3\u03B1",   // Greek
        "\u041F\u0440\u0438\u0432\u0435\u0442",   // Russian
        "\u041E\u0442\u0432\u0435\u0442\u044B",   // Russian, as long
        "T\u00EAte",                        // a letter from a dead key
        "Kurve \U0001F600",                 // beyond the 16-bit plane
        "Z\u0081hler",                      // the byte 0x81, as a device sends it
    };
    for (const bool overwrite : {true, false}) {
        for (const char* prefix : prefixes) {
            const QString typed = QString::fromUtf8(prefix);
            SCOPED_TRACE(typed.toStdString());
            auto recorder = Recorder(1, "Datei", overwrite);
            Edit(*recorder, true, [&](TDefault_Dlg& dlg) {
                dynamic_cast<TEditPropEditor&>(*dlg.Props->Rows[1]->Editor).Edit->setText(typed);
            });
            recorder->ResetForStart();
            Add(*recorder, {{0, 1.5L}});
            const QString name = typed + (overwrite ? "" : "1") + ".TXT";
            EXPECT_EQ(QtFileName(recorder->FileName), QtFileName(Program()) + "Data/" + name);
            EXPECT_EQ(ReadFile("Data/" + name), " 0001,50;14:07:09\r\n");
        }
        const QStringList written = QDir(QtFileName(Program() + "Data")).entryList(QDir::Files);
        EXPECT_EQ(written.size(), (overwrite ? 1 : 2) * qsizetype(std::size(prefixes))) << written.join(' ').toStdString();
    }
}

// Each line is in the file when its step ends: the byte reader of the same
// circuit reads it in the next step, no tick and no stop in between.
TEST_F(RecorderTest, EachLineIsInTheFileWhenItsStepEnds)
{
    auto recorder = Recorder(1, "Fast", true);
    recorder->Formats[0].Options = {TFormatOption::Hexadecimal};
    recorder->Formats[0].Digits = 2;
    recorder->ResetForStart();
    auto reader = Make<TBTFileRead>("TBTFileRead");
    reader->FileName = recorder->FileName;
    reader->ResetForStart();
    Add(*recorder, {{0, 0x51}});
    Clock(*reader);
    EXPECT_TRUE(High(*reader, 0));
    EXPECT_EQ(ByteShown(*reader), '5');
    EXPECT_EQ(ReadFile("Data/Fast.TXT"), "51;14:07:09\r\n");
    Add(*recorder, {{0, 0x52}});
    EXPECT_EQ(ReadFile("Data/Fast.TXT"), "51;14:07:09\r\n52;14:07:09\r\n");
}

// A writer killed while it appends: every line that reached its end is
// whole and in order; only the last may be cut (the kernel stops a write at
// a page when the process is killed).
TEST_F(RecorderTest, AKilledWriterLeavesOnlyWholeLines)
{
    const AnsiString name = Program() + "Data/Kill.TXT";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TLineAppender out;
        if (!out.Create(name, TLineAppender::TCreate::Truncate))
            ::_exit(1);
        for (long i = 0;; ++i)
            out.AddLine("line " + std::to_string(i) + ";" + std::string(static_cast<std::size_t>(i % 97), 'x'));
    }
    // Until a good number of blocks went out; generous deadline.
    for (int wait = 0; wait < 2000 && QFileInfo(Path("Data/Kill.TXT")).size() < 4 * 1024 * 1024; ++wait)
        QTest::qWait(5);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QByteArray text = ReadFile("Data/Kill.TXT");
    ASSERT_FALSE(text.isEmpty());
    QList<QByteArray> lines = text.split('\n');
    const QByteArray cut = lines.takeLast();
    const QRegularExpression start(QStringLiteral("^(l(i(n(e( (\\d+(;x*)?)?)?)?)?)?)?$"));
    EXPECT_TRUE(start.match(QString::fromLatin1(cut)).hasMatch()) << cut.toStdString();
    ASSERT_GT(lines.size(), 100);
    const QRegularExpression whole(QStringLiteral("^line (\\d+);x*\\r$"));
    long expected = 0;
    for (const QByteArray& line : lines) {
        const auto match = whole.match(QString::fromLatin1(line));
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_EQ(match.captured(1).toLong(), expected++);
    }
}

TEST_F(RecorderTest, RecordRoundTripAndTheVersionGateOfTheFormats)
{
    auto recorder = Recorder(2, "Rec", false);
    recorder->SetCaption("R");
    recorder->RecordDate = true;
    recorder->RecordTime = false;
    recorder->Formats[1].Digits = 7;
    recorder->Formats[2].Digits = 9;   // beyond the channels: not stored
    const std::vector<Byte> bytes = Record(*recorder);
    auto copy = ReadBack<TBTMesswertRecorder>(bytes, "TBTMesswertRecorder");
    EXPECT_EQ(copy->Channels, 2);
    EXPECT_EQ(copy->InputCount, 4);
    EXPECT_EQ(copy->FilePrefix, "Rec");
    EXPECT_FALSE(copy->Overwrite);
    EXPECT_TRUE(copy->RecordDate);
    EXPECT_FALSE(copy->RecordTime);
    EXPECT_EQ(copy->Formats[1].Digits, 7);
    EXPECT_EQ(copy->Formats[2].Digits, 4);
    EXPECT_EQ(Record(*copy), bytes);
    // Before version 40 the base record ends before the run-time flag and
    // the name, and the recorder's before the formats.
    TMemoryStream tail;
    {
        TWriter writer(tail);
        writer.WriteBoolean(false);
        writer.WriteString(recorder->Caption);
    }
    TMemoryStream base;
    {
        TWriter writer(base);
        recorder->TIOBauteil::WriteData(base, writer);
    }
    std::vector<Byte> old = base.Bytes();
    old.resize(old.size() - tail.Bytes().size());
    TMemoryStream own;
    {
        TWriter writer(own);
        writer.WriteInteger(2);
        writer.WriteString("Old");
        writer.WriteBoolean(true);
        writer.WriteBoolean(true);
        writer.WriteBoolean(true);
    }
    old.insert(old.end(), own.Bytes().begin(), own.Bytes().end());
    auto older = ReadBack<TBTMesswertRecorder>(old, "TBTMesswertRecorder", 39);
    EXPECT_EQ(older->FilePrefix, "Old");
    EXPECT_EQ(older->Formats[1].Digits, 4);
    EXPECT_TRUE(older->Formats[1].Options.Contains(TFormatOption::Fixed));
}

TEST_F(RecorderTest, ARecordWhoseChannelsDoNotMatchItsPinsIsRefused)
{
    for (const Integer n : {0, 3, 65, -1}) {
        auto damaged = Recorder(2, "X", true);
        damaged->Channels = n;
        TMemoryStream stream;
        {
            TWriter writer(stream);
            damaged->TIOBauteil::WriteData(stream, writer);
            writer.WriteInteger(n);
            writer.WriteString("X");
            writer.WriteBoolean(false);
            writer.WriteBoolean(false);
            writer.WriteBoolean(false);
        }
        EXPECT_THROW(ReadBack<TBTMesswertRecorder>(stream.Bytes(), "TBTMesswertRecorder"), EReadError) << n;
    }
}

TEST_F(RecorderTest, SheetRowsAndApplyToAll)
{
    auto recorder = Recorder(2, "S", true);
    for (const Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        Edit(*recorder, false);
        const std::vector<QStringList> expected{
            {"Kanäle"_utf8, "Dateipräfix"_utf8, "Datei überschreiben"_utf8, "Zeit aufzeichnen", "Datum aufzeichnen", "Format",
             "Kanal 1", "Kanal 2", "Optionen", "Name", "Zur Laufzeit einstellbar"},
            {"Channels", "File prefix", "Overwrite file", "Record time", "Record date", "Format", "Channel 1",
             "Channel 2"},
            {"Canaux", "Fichier préfixe"_utf8, "Ré-écriture fichier"_utf8, "Enregistre heure", "Enregistre date", "Format",
             "Canal 1", "Canal 2"},
        };
        const QStringList& want = expected[language];
        ASSERT_GE(RowCaptions.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i)
            EXPECT_TRUE(RowCaptions[i].startsWith(want[i])) << RowCaptions[i].toStdString();
    }
    LanguageIndex = 0;
    // More channels: the format rows still show the count the sheet opened with.
    Edit(*recorder, true, [](TDefault_Dlg& dlg) {
        dynamic_cast<TSpinPropEditor&>(*dlg.Props->Rows[0]->Editor).Spin->SetValue(4);
    });
    EXPECT_EQ(recorder->Channels, 4);
    EXPECT_EQ(recorder->InputCount, 6);
    Edit(*recorder, false);
    EXPECT_EQ(RowCaptions.filter(QRegularExpression("^Kanal \\d")).size(), 4);
    // Apply to all: the format copied into every channel shown, every row's text.
    recorder->Formats[0].Options = {TFormatOption::Expo};
    Edit(*recorder, false, [&](TDefault_Dlg& dlg) {
        auto* row = dynamic_cast<TFormatProp*>(dlg.Props->Rows[6].get());
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->OnApplyToAll);
        row->OnApplyToAll(*row->Value);
        for (std::size_t i = 6; i < 10; ++i)
            EXPECT_EQ(dynamic_cast<TFormatPropEditor&>(*dlg.Props->Rows[i]->Editor).ValueLabel->text(),
                      QString::fromLatin1("Exponentiell"));
    });
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(recorder->Formats[i].Options.Contains(TFormatOption::Expo)) << i;
    EXPECT_FALSE(recorder->Formats[4].Options.Contains(TFormatOption::Expo));
    // While running the channel count is not offered.
    SimulationRunning = true;
    Edit(*recorder, false);
    EXPECT_TRUE(RowCaptions.value(0).startsWith("Dateipr"));
    EXPECT_FALSE(RowCaptions.contains("Optionen"));
}

} // namespace
