// The data files the system components write (recorder, byte writer,
// sampler): a program folder without its "Data" folder gets it at the first
// write, and a file that cannot be written is reported once per run under
// the component's caption while the run goes on.
#include "SystemTestSupport.h"

#include "components/system/LineAppender.h"
#include "engine/AnsiLiteral.h"
#include "engine/Formats.h"
#include "platform/Dialogs.h"
#include "platform/SafeSave.h"
#include "support/FileBytes.h"
#include "support/SmallTmpfs.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/Utf8Literal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

class DataFilesTest : public SystemTest {
protected:
    // Every box the run shows, kept, each answered OK.
    struct TToldBoxes : std::vector<TModalRequest> {
        TModalHook Hook{[this](const TModalRequest& request) {
            push_back(request);
            return TModalAnswer::Button(IDOK);
        }};
    };
    // A recorder that writes Data/Rec.TXT into the program folder, each line its
    // text alone (no time, no format), started.
    std::unique_ptr<TBTMesswertRecorder> RecorderOfLines()
    {
        auto recorder = Make<TBTMesswertRecorder>("TBTMesswertRecorder");
        recorder->FilePrefix = "Rec";
        recorder->RecordTime = false;
        recorder->Formats[0].Options = {TFormatOption::Unformatted};
        recorder->ResetForStart();
        return recorder;
    }
    // The recorder takes a line of text: |Add falls while /RST is high.
    void AddLine(TBTMesswertRecorder& recorder, const AnsiString& text)
    {
        FeedText(recorder, 0, text);
        Step(recorder, {{1, 5.0L}, {2, 5.0L}});
        Step(recorder, {{1, 0.0L}, {2, 5.0L}});
    }
    // The program folder on a small disk of its own, with its "Data" folder;
    // false where no such disk can be mounted here.
    bool ProgramFolderOn(const TSmallTmpfs& disk)
    {
        if (!disk.Mounted())
            return false;
        if (!QDir(disk.Path()).mkpath("Data"))
            ADD_FAILURE() << "no Data folder on " << disk.Path().toStdString();
        SetProgramFolder(disk.Path().toStdString() + "/");
        return true;
    }
    // A component that writes a data file: one write of a run, and the file
    // it writes, below the program folder.
    struct TWriter {
        const char* Name;
        std::unique_ptr<TIOBauteil> Component;
        std::function<void()> Write;
        QString File;
    };
    std::vector<TWriter> Writers()
    {
        std::vector<TWriter> writers;
        auto recorder = Make<TBTMesswertRecorder>("TBTMesswertRecorder");
        recorder->FilePrefix = "Rec";
        TIOBauteil* r = recorder.get();
        // |Add falls while /RST is high.
        writers.push_back({"recorder", std::move(recorder),
                           [this, r] {
                               Step(*r, {{1, 5.0L}, {2, 5.0L}});
                               Step(*r, {{1, 0.0L}, {2, 5.0L}});
                           },
                           "Data/Rec.TXT"});
        auto byteWriter = Make<TBTFileWrite>("TBTFileWrite");
        byteWriter->FileName = "Out.bin";
        TIOBauteil* w = byteWriter.get();
        // A rising clock edge appends the byte.
        writers.push_back({"byte writer", std::move(byteWriter),
                           [this, w] {
                               Step(*w, {{8, 5.0L}, {9, 5.0L}});
                               Step(*w, {{8, 0.0L}, {9, 5.0L}});
                           },
                           "Data/Out.bin"});
        auto sampler = Make<TBTSampler>("TBTSampler");
        sampler->SetChannels(1);
        sampler->SamplePeriod = 1;
        sampler->CopyToFile = true;
        sampler->SampleFileName = ProgramFolder() + "Data/Rec.smp";
        TIOBauteil* s = sampler.get();
        // A recording ends: its copy goes to the sample file.
        writers.push_back({"sampler", std::move(sampler),
                           [this, s] {
                               Step(*s, {{0, 5.0L}, {1, 5.0L}, {2, 1.0L}});
                               Step(*s, {{0, 0.0L}, {1, 5.0L}});
                           },
                           "Data/Rec.smp"});
        for (TWriter& writer : writers)
            writer.Component->SetCaption(writer.Name);
        return writers;
    }
};

TEST_F(DataFilesTest, AMissingDataFolderIsMadeAtTheFirstWrite)
{
    for (TWriter& writer : Writers()) {
        SCOPED_TRACE(writer.Name);
        ASSERT_TRUE(QDir(Path("Data")).removeRecursively());
        writer.Component->ResetForStart();
        writer.Write();
        EXPECT_TRUE(Exists(writer.File));
        EXPECT_GT(ReadFile(writer.File).size(), 0);
    }
}

// "Data" is a file here, so no folder can be made: the first write that is
// lost says so (after the step), the next of the same run does not, and the
// next start arms the report again.
TEST_F(DataFilesTest, AFileThatCannotBeWrittenIsReportedOncePerRun)
{
    ASSERT_TRUE(QDir(Path("Data")).removeRecursively());
    WriteFile("Data", "no folder");
    TToldBoxes asked;
    for (TWriter& writer : Writers()) {
        SCOPED_TRACE(writer.Name);
        asked.clear();
        for (int run = 1; run <= 2; ++run) {
            writer.Component->ResetForStart();
            writer.Write();
            writer.Write();
            EXPECT_EQ(asked.size(), std::size_t(run - 1)) << "a box inside the step";
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            ASSERT_EQ(asked.size(), std::size_t(run));
        }
        const TModalRequest& box = asked.back();
        EXPECT_EQ(box.Text.rfind("Die Datei kann nicht geschrieben werden: "_ansi, 0), 0u) << box.Text;
        EXPECT_NE(box.Text.find(QFileInfo(writer.File).fileName().toStdString()), AnsiString::npos) << box.Text;
        EXPECT_EQ(box.Caption, writer.Name);
        EXPECT_EQ(box.Flags, Cardinal(MB_OK | MB_ICONWARNING));
        EXPECT_FALSE(box.Details.empty());
    }
}

// A file deleted or replaced between two writes of a run (by the user, by
// another program) gets the second write under its name, and nothing is
// told: nothing was lost.
TEST_F(DataFilesTest, AFileDeletedOrReplacedWhileInUseGetsTheNextWrite)
{
    TToldBoxes asked;
    for (const bool replaced : {false, true})
        for (TWriter& writer : Writers()) {
            SCOPED_TRACE(std::string(writer.Name) + (replaced ? ", replaced" : ", deleted"));
            QFile::remove(Path(writer.File));
            writer.Component->ResetForStart();
            writer.Write();
            const QByteArray first = ReadFile(writer.File);
            ASSERT_FALSE(first.isEmpty());
            ASSERT_TRUE(QFile::remove(Path(writer.File)));
            if (replaced) {
                WriteFile("other", "other");
                ASSERT_TRUE(QFile::rename(Path("other"), Path(writer.File)));
            }
            writer.Write();
            const QByteArray now = ReadFile(writer.File);
            EXPECT_TRUE(now.endsWith(first)) << now.toStdString();
            EXPECT_TRUE(!replaced || now.startsWith("other") || writer.Name == std::string("sampler"))
                << now.toStdString();
        }
    QCoreApplication::processEvents();
    EXPECT_TRUE(asked.empty());
}

// A stranger's archive holds a link where a component writes its data file,
// leading to a file of the user's (~/.bashrc): the write is refused and told
// with the link and the file it leads to, which keeps its bytes. (The
// recorder's own file is opened at its start, which decides for itself.)
TEST_F(DataFilesTest, ALinkAtADataFilesNameIsRefusedAndTheFileItLeadsToKeepsItsBytes)
{
    ASSERT_TRUE(QDir().mkpath(Path("home")));
    const QByteArray mine = "# the user's own shell settings\n";
    WriteFile("home/.bashrc", mine);
    const QString usersFile = QFileInfo(Path("home/.bashrc")).canonicalFilePath();
    TToldBoxes asked;
    for (TWriter& writer : Writers()) {
        if (writer.Name == std::string("recorder"))
            continue;
        SCOPED_TRACE(writer.Name);
        asked.clear();
        ASSERT_TRUE(QDir().mkpath(Path("Data")));
        QFile::remove(Path(writer.File));
        ASSERT_EQ(::symlink("../home/.bashrc", QFile::encodeName(Path(writer.File)).constData()), 0);
        writer.Component->ResetForStart();
        writer.Write();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(FileBytes(usersFile), mine);
        EXPECT_EQ(QFileInfo(Path(writer.File)).symLinkTarget(), usersFile);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(AnsiToQString(asked[0].Details).indexOf(usersFile), -1) << asked[0].Details;
        ASSERT_TRUE(QFile::remove(Path(writer.File)));
    }
}

// On a full disk a write is lost and told once per run, with the file and
// the system's reason; what the file held before stays (the recorder
// empties its file at each start, by design). The earlier content fills a
// whole page, so the next byte needs one the disk no longer has.
TEST_F(DataFilesTest, AFullDiskIsToldOncePerRunAndKeepsTheEarlierFile)
{
    TSmallTmpfs disk;
    if (!ProgramFolderOn(disk))
        GTEST_SKIP() << "no tmpfs (not root)";
    const QByteArray earlier(4096, 'e');
    TToldBoxes asked;
    std::vector<TWriter> writers = Writers();
    QStringList names;
    for (const TWriter& writer : writers)
        names << QFileInfo(writer.File).fileName();
    for (TWriter& writer : writers) {
        SCOPED_TRACE(writer.Name);
        asked.clear();
        disk.Empty();
        {
            QFile file(disk.Path(writer.File));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(earlier), earlier.size());
        }
        // The start first: the recorder empties its file there, which frees
        // its page again.
        writer.Component->ResetForStart();
        disk.Fill();
        writer.Write();
        writer.Write();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QFile file(disk.Path(writer.File));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), std::string(writer.Name) == "recorder" ? QByteArray() : earlier);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].Text.find(QFileInfo(writer.File).fileName().toStdString()), AnsiString::npos)
            << asked[0].Text;
        EXPECT_FALSE(asked[0].Details.empty());
        for (const QString& left : QDir(disk.Path("Data")).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(names.contains(left)) << "nothing of ours beside it: " << left.toStdString();
    }
}

// A line with letters beyond Windows-1252 turns the recorder's file into
// UTF-8, written beside and renamed over it: on a full disk the earlier lines
// stay as they were (the lines that came during the switch never reach
// it), the user is told once, and nothing is left beside.
TEST_F(DataFilesTest, ALineOfLettersOnAFullDiskKeepsTheEarlierLines)
{
    TSmallTmpfs disk;
    if (!ProgramFolderOn(disk))
        GTEST_SKIP() << "no tmpfs (not root)";
    TToldBoxes asked;
    const auto recorder = RecorderOfLines();
    AddLine(*recorder, "Gr\xFC\xDF" "e");
    disk.Fill();
    AddLine(*recorder, QStringToAnsi(QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442"_utf8)));
    AddLine(*recorder, QStringToAnsi(QString::fromUtf8("\u4E2D"_utf8)));
    // The switch runs beside the steps and the run's end.
    recorder->SimulationStopped();
    ASSERT_TRUE(NothingWrittenBeside(disk.Path("Data")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 10000));
    QCoreApplication::processEvents();
    QFile file(disk.Path("Data/Rec.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Gr\xFC\xDF" "e\r\n"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].Text.find("Rec.TXT"), AnsiString::npos) << asked[0].Text;
    EXPECT_EQ(QDir(disk.Path("Data")).entryList(QDir::Files | QDir::Hidden), QStringList{"Rec.TXT"});
}

// A switch to UTF-8 that the disk has no room for half-way (the rewritten
// file beside needs as much again as the earlier lines): the earlier file
// stays byte for byte, the lines with letters never reach it, the user is
// told once, and nothing is left beside.
TEST_F(DataFilesTest, ASwitchToUtf8ThatFillsTheDiskHalfWayKeepsTheEarlierFile)
{
    TSmallTmpfs disk("1m");
    if (!ProgramFolderOn(disk))
        GTEST_SKIP() << "no tmpfs (not root)";
    TToldBoxes asked;
    const auto recorder = RecorderOfLines();
    const QByteArray earlier = QByteArray("Gr\xFC\xDF" "e \x80\r\n").repeated(60000);   // 600 kB
    {
        QFile file(disk.Path("Data/Rec.TXT"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(earlier), earlier.size());
    }
    for (int i = 0; i < 50; ++i)
        AddLine(*recorder, QStringToAnsi(QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442 "_utf8) + QString::number(i)));
    recorder->SimulationStopped();
    ASSERT_TRUE(NothingWrittenBeside(disk.Path("Data")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 10000));
    QCoreApplication::processEvents();
    QFile file(disk.Path("Data/Rec.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == earlier);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].Text.find("Rec.TXT"), AnsiString::npos) << asked[0].Text;
    EXPECT_FALSE(asked[0].Details.empty());
    EXPECT_EQ(QDir(disk.Path("Data")).entryList(QDir::Files | QDir::Hidden), QStringList{"Rec.TXT"});
}

// A switch to UTF-8 with no room for it: the plain lines that came while it
// ran go into the file as it was, after its earlier lines and in their
// order; only the line with letters beyond Windows-1252 is lost, and told
// once; nothing is left beside. So too when the recorder is deleted right
// after the stop (File > New, the program quit), while the switch still
// runs: its worker ends the work and tells without it.
TEST_F(DataFilesTest, ASwitchWithNoRoomGivesThePlainLinesOfItsTimeToTheFileAsItWas)
{
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "the recorder deleted after the stop" : "the recorder kept");
        TSmallTmpfs disk("4m");
        if (!ProgramFolderOn(disk))
            GTEST_SKIP() << "no tmpfs (not root)";
        TToldBoxes asked;
        auto recorder = RecorderOfLines();
        // 2.5 MB, which take 3.5 MB in UTF-8: the disk has 1.5 MB left.
        const QByteArray earlier = QByteArray("Gr\xFC\xDF" "e \x80\r\n").repeated(250000);
        {
            QFile file(disk.Path("Data/Rec.TXT"));
            ASSERT_TRUE(file.open(QIODevice::Append));
            ASSERT_EQ(file.write(earlier), earlier.size());
        }
        const QString letters = QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442"_utf8);
        AddLine(*recorder, QStringToAnsi(letters));
        QByteArray plain;
        for (int i = 0; i < 300; ++i) {
            const QByteArray line = "plain \xB0" + QByteArray::number(i);
            AddLine(*recorder, AnsiFromDeviceBytes(line.toStdString()));
            plain += line + "\r\n";
        }
        recorder->SimulationStopped();
        if (deleted)
            recorder.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 60000));
        QCoreApplication::processEvents();
        QFile file(disk.Path("Data/Rec.TXT"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith(earlier));
        EXPECT_EQ(bytes.mid(earlier.size()).toStdString(), plain.toStdString());
        ASSERT_EQ(asked.size(), 1u);
        const QString details = AnsiToQString(asked[0].Details);
        EXPECT_TRUE(details.contains("\n" + letters)) << details.toStdString();
        EXPECT_FALSE(details.contains("plain")) << details.toStdString();
        EXPECT_EQ(QDir(disk.Path("Data")).entryList(QDir::Files | QDir::Hidden), QStringList{"Rec.TXT"});
    }
}

// A line with letters longer than what a switch holds in memory, on a full
// disk: the step goes on at once, the earlier file stays, and the line is
// told lost.
TEST_F(DataFilesTest, ALongLineOfLettersOnAFullDiskIsToldWithoutAWait)
{
    TSmallTmpfs disk;
    if (!ProgramFolderOn(disk))
        GTEST_SKIP() << "no tmpfs (not root)";
    TToldBoxes asked;
    const auto recorder = RecorderOfLines();
    AddLine(*recorder, "first");
    disk.Fill();
    const AnsiString letters = QStringToAnsi(QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442 "_utf8)) +
                               AnsiString(2 * TLineAppender::MaxHeldBytes, 'x');
    AddLine(*recorder, letters);
    recorder->SimulationStopped();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 60000));
    QCoreApplication::processEvents();
    QFile file(disk.Path("Data/Rec.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first\r\n"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].Details.find(letters.substr(0, 40)), AnsiString::npos);
    EXPECT_EQ(QDir(disk.Path("Data")).entryList(QDir::Files | QDir::Hidden), QStringList{"Rec.TXT"});
}

// The file's lines as a reader takes them: UTF-8 behind its byte-order mark,
// else Windows-1252. Empty, with a failure, when the file is neither: bytes
// that are no UTF-8 behind the mark, or the stored form of a letter.
QStringList LinesOfOneEncoding(const QByteArray& bytes)
{
    const QByteArray mark = "\uFEFF"_utf8;
    QString text;
    if (bytes.startsWith(mark)) {
        text = QString::fromUtf8(bytes.mid(mark.size()));
        EXPECT_EQ(text.toUtf8(), bytes.mid(mark.size())) << "not UTF-8 throughout";
    } else {
        EXPECT_FALSE(bytes.contains('\x81')) << "a stored letter";
        text = AnsiToQString(bytes.toStdString());
    }
    QStringList lines = text.split("\r\n");
    EXPECT_EQ(lines.takeLast(), "") << "a cut line";
    return lines;
}

// The switch to UTF-8 on a small disk that is full at each point of it: at
// its start, half-way through the earlier lines, when the lines it holds
// are to follow them, and right after it took the name; then the disk has
// room again. Every line is in the file or named in the one box, a line
// once in the file stays there, the file is one encoding at every look,
// nothing is left beside, and the next line with letters turns the file
// into UTF-8 with all of it.
TEST_F(DataFilesTest, ASwitchToUtf8OnADiskFullAtEachPointLosesNoLineUntold)
{
    // 16573 earlier lines of 61 bytes that take 65 in UTF-8: with the
    // byte-order mark the rewritten file fills exactly 263 pages.
    const QByteArray latin = "Gr\xFC\xDF" "e \x80 " + QByteArray(51, 'x');
    constexpr int Earlier = 16573;
    constexpr off_t Page = 4096, Rewritten = 263 * Page;
    ASSERT_EQ(3 + Earlier * (latin.size() + 4 + 2), Rewritten);
    const struct {
        const char* Point;
        off_t Room;          // free at the first line with letters
        bool FullAfter;      // full again once the switch is over
        bool Loses;
    } points[] = {
        {"at its start", 0, false, true},
        {"half-way through the earlier lines", Rewritten / 2, false, true},
        {"when its lines follow the earlier ones", Rewritten, false, true},
        {"after it took the name", 2 * Rewritten, true, true},
    };
    for (const auto& point : points) {
        SCOPED_TRACE(point.Point);
        TSmallTmpfs disk("4m");
        if (!ProgramFolderOn(disk))
            GTEST_SKIP() << "no tmpfs (not root)";
        TToldBoxes asked;
        const auto recorder = RecorderOfLines();
        QStringList sent;
        {
            QFile file(disk.Path("Data/Rec.TXT"));
            ASSERT_TRUE(file.open(QIODevice::Append));
            ASSERT_EQ(file.write((latin + "\r\n").repeated(Earlier)), Earlier * (latin.size() + 2));
            for (int i = 0; i < Earlier; ++i)
                sent << AnsiToQString(latin.toStdString());
        }
        std::vector<QByteArray> looks;
        const auto add = [&](const QString& text) {
            AddLine(*recorder, QStringToAnsi(text));
            sent << text;
        };
        const auto look = [&] {
            QFile file(disk.Path("Data/Rec.TXT"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            looks.push_back(file.readAll());
        };
        ASSERT_TRUE(disk.Fill(point.Room));
        add(QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442 first"_utf8));
        look();
        // At once, the disk full: no room for the lines after it either.
        if (point.Room == 0)
            ASSERT_TRUE(NothingWrittenBeside(disk.Path("Data")));
        else
            for (int i = 0; i < 200; ++i)
                add(QString("plain %1").arg(i));
        look();
        ASSERT_TRUE(NothingWrittenBeside(disk.Path("Data")));
        look();
        if (point.FullAfter) {
            // The step lets go of the earlier file at its first line after the
            // switch; its pages come free then.
            add("plain after the switch");
            ASSERT_TRUE(disk.Fill());
            // Longer than a page: the file's last page has no room for it.
            add("plain on the full disk " + QString(Page, 'x'));
            look();
        }
        disk.Empty();
        for (int i = 0; i < 5; ++i)
            add(i == 0 ? QString::fromUtf8("\u0141\u00F3d\u017A again"_utf8) : QString("after %1").arg(i));
        recorder->SimulationStopped();
        ASSERT_TRUE(NothingWrittenBeside(disk.Path("Data")));
        QCoreApplication::processEvents();
        look();

        const QStringList final = LinesOfOneEncoding(looks.back());
        ASSERT_TRUE(looks.back().startsWith("\uFEFF"_utf8)) << "room again, the letters turn it into UTF-8";
        for (const QByteArray& earlier : looks) {
            const QStringList lines = LinesOfOneEncoding(earlier);
            EXPECT_EQ(final.mid(0, lines.size()), lines) << "a line taken back";
        }
        EXPECT_EQ(final.mid(final.size() - 5), sent.mid(sent.size() - 5));
        // The lines missing follow one another; the box names how many, the
        // first and the last.
        QStringList lost;
        qsizetype at = 0;
        for (const QString& line : sent) {
            if (at < final.size() && final[at] == line)
                ++at;
            else
                lost << line;
        }
        EXPECT_EQ(at, final.size()) << "a line that was never sent: " << final.value(at).toStdString();
        EXPECT_EQ(!lost.isEmpty(), point.Loses);
        ASSERT_EQ(asked.size(), lost.isEmpty() ? 0u : 1u);
        if (!lost.isEmpty()) {
            const QString details = AnsiToQString(asked[0].Details);
            EXPECT_TRUE(details.contains(QString::number(lost.size()))) << details.toStdString();
            EXPECT_TRUE(details.contains("\n" + lost.first())) << details.toStdString();
            EXPECT_TRUE(details.contains("\n" + lost.last())) << details.toStdString();
        }
        EXPECT_EQ(QDir(disk.Path("Data")).entryList(QDir::Files | QDir::Hidden), QStringList{"Rec.TXT"});
    }
}

// A link at the recorder's name is refused: with overwrite the start says so
// once and no line is written through it; numbered files pass it by. The
// link and the file it points to stay as they were.
TEST_F(DataFilesTest, ALinkAtTheRecordersNameIsNeverWrittenThrough)
{
    TToldBoxes asked;
    for (const bool overwrite : {true, false}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "numbered");
        asked.clear();
        WriteFile("elsewhere.txt", "kept\r\n");
        const QString name = overwrite ? "Data/Rec.TXT" : "Data/Rec1.TXT";
        QFile::remove(Path(name));
        ASSERT_TRUE(QFile::link(Path("elsewhere.txt"), Path(name)));
        auto recorder = Make<TBTMesswertRecorder>("TBTMesswertRecorder");
        recorder->FilePrefix = "Rec";
        recorder->RecordTime = false;
        recorder->Overwrite = overwrite;
        recorder->Formats[0].Options = {TFormatOption::Unformatted};
        recorder->ResetForStart();
        for (const char* text : {"Gr\u00FC\u00DFe", "\u041F\u0440\u0438\u0432\u0435\u0442", "plain"}) {
            FeedText(*recorder, 0, QStringToAnsi(QString::fromUtf8(text)));
            Step(*recorder, {{1, 5.0L}, {2, 5.0L}});
            Step(*recorder, {{1, 0.0L}, {2, 5.0L}});
        }
        recorder->SimulationStopped();
        ASSERT_TRUE(NothingWrittenBeside(Path("Data")));
        QCoreApplication::processEvents();
        EXPECT_EQ(ReadFile("elsewhere.txt"), "kept\r\n");
        EXPECT_TRUE(QFileInfo(Path(name)).isSymLink());
        if (overwrite) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_NE(asked[0].Text.find("Rec.TXT"), AnsiString::npos) << asked[0].Text;
        } else {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(recorder->FileName, Program() + "Data/Rec2.TXT");
            EXPECT_TRUE(ReadFile("Data/Rec2.TXT").endsWith("plain\r\n"));
        }
    }
}

// A loop device over a file of 64 KiB of 'L's, detached at the end; none
// where the system offers none (not root, no loop devices).
class TLoopDevice {
public:
    explicit TLoopDevice(const QString& backing)
    {
        QFile file(backing);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(65536, 'L')) != 65536)
            return;
        file.close();
        QProcess losetup;
        losetup.start("losetup", {"-f", "--show", backing});
        if (losetup.waitForFinished(30000) && losetup.exitCode() == 0)
            device_ = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
    }
    ~TLoopDevice()
    {
        if (!device_.isEmpty())
            QProcess::execute("losetup", {"-d", device_});
    }
    const QString& Device() const { return device_; }

private:
    QString device_;
};

// What a stranger's archive can carry at a data file's name besides a file
// (a named pipe, a device node), or what a project can name itself (a disk,
// /dev/sdX): every writer that writes its file where it lies refuses it, says
// so once with the reason, writes nothing to it and never waits for it.
TEST_F(DataFilesTest, NothingButARegularFileIsWrittenWhereItLies)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "device nodes need root";
    TLoopDevice loop(Path("disk.img"));
    struct stat disk {};
    const bool haveDisk = !loop.Device().isEmpty() && ::stat(QFile::encodeName(loop.Device()).constData(), &disk) == 0;
    enum TKind { PipeWithoutReader, PipeWithReader, CharacterDevice, BlockDeviceNode, NamedDisk, Link };
    const struct {
        const char* Name;
        TKind Kind;
    } kinds[] = {{"PipeWithoutReader", PipeWithoutReader}, {"PipeWithReader", PipeWithReader},
                 {"CharacterDevice", CharacterDevice},     {"BlockDeviceNode", BlockDeviceNode},
                 {"NamedDisk", NamedDisk},                 {"Link", Link}};
    WriteFile("elsewhere.bin", "kept");
    TToldBoxes asked;
    for (const auto& kind : kinds) {
        if ((kind.Kind == BlockDeviceNode || kind.Kind == NamedDisk) && !haveDisk) {
            ADD_FAILURE() << kind.Name << ": no loop device here (losetup)";
            continue;
        }
        for (TWriter& writer : Writers()) {
            if (writer.Name == std::string("sampler"))
                continue;   // written beside and renamed over the name
            if (kind.Kind == NamedDisk && writer.Name != std::string("byte writer"))
                continue;   // only the byte writer takes any name
            SCOPED_TRACE(std::string(kind.Name) + ", " + writer.Name);
            asked.clear();
            ASSERT_TRUE(QDir().mkpath(Path("Data")));
            const QByteArray at = QFile::encodeName(Path(writer.File));
            ::unlink(at.constData());
            int reader = -1;
            switch (kind.Kind) {
            case PipeWithoutReader:
            case PipeWithReader:
                ASSERT_EQ(::mkfifo(at.constData(), 0666), 0);
                if (kind.Kind == PipeWithReader)
                    reader = ::open(at.constData(), O_RDONLY | O_NONBLOCK);
                break;
            case CharacterDevice:   // as /dev/null
                ASSERT_EQ(::mknod(at.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
                break;
            case BlockDeviceNode:
                ASSERT_EQ(::mknod(at.constData(), S_IFBLK | 0666, disk.st_rdev), 0);
                break;
            case NamedDisk:
                dynamic_cast<TBTFileWrite&>(*writer.Component).FileName = QStringToAnsi(loop.Device());
                break;
            case Link:
                ASSERT_EQ(::symlink("../elsewhere.bin", at.constData()), 0);
                break;
            }
            // A writer that waited for a reader is let go after a while, so
            // that the test ends and says so.
            std::atomic<bool> done = false, released = false;
            std::thread watchdog([&] {
                for (int i = 0; i < 300 && !done; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (done || (kind.Kind != PipeWithoutReader))
                    return;
                released = true;
                const int late = ::open(at.constData(), O_RDONLY | O_NONBLOCK);
                while (!done)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ::close(late);
            });
            writer.Component->ResetForStart();
            writer.Write();
            writer.Write();
            done = true;
            watchdog.join();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_FALSE(released) << "the step waited for a reader of the pipe";
            if (reader >= 0) {
                char byte = 0;
                EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes went into the pipe";
                ::close(reader);
            }
            if (haveDisk) {
                QFile backing(Path("disk.img"));
                ASSERT_TRUE(backing.open(QIODevice::ReadOnly));
                QFile device(loop.Device());
                ASSERT_TRUE(device.open(QIODevice::ReadOnly));
                EXPECT_EQ(device.read(16), QByteArray(16, 'L')) << "the disk's first bytes were written";
            }
            EXPECT_EQ(ReadFile("elsewhere.bin"), "kept");
            EXPECT_EQ(asked.size(), 1u) << "not told once";
            const QString reason = asked.empty() ? QString() : AnsiToQString(asked[0].Details);
            if (kind.Kind != Link) {
                EXPECT_TRUE(reason.startsWith(SystemReason(ENODEV))) << reason.toStdString();
            }
            if (kind.Kind != NamedDisk)
                ::unlink(at.constData());
        }
    }
}

} // namespace
