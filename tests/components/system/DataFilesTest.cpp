// The data files the system components write (recorder, byte writer,
// sampler): a program folder without its "Data" folder gets it at the first
// write, and a file that cannot be written is reported once per run under
// the component's caption while the run goes on.
#include "SystemTestSupport.h"

#include "engine/AnsiLiteral.h"
#include "engine/Formats.h"
#include "platform/Dialogs.h"
#include "support/FileBytes.h"
#include "support/SmallTmpfs.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

namespace {

class DataFilesTest : public SystemTest {
protected:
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
    std::vector<TModalRequest> asked;
    TModalHook hook([&](const TModalRequest& request) {
        asked.push_back(request);
        return TModalAnswer::Button(IDOK);
    });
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
    std::vector<TModalRequest> asked;
    TModalHook hook([&](const TModalRequest& request) {
        asked.push_back(request);
        return TModalAnswer::Button(IDOK);
    });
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
    std::vector<TModalRequest> asked;
    TModalHook hook([&](const TModalRequest& request) {
        asked.push_back(request);
        return TModalAnswer::Button(IDOK);
    });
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
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs (not root)";
    ASSERT_TRUE(QDir(disk.Path()).mkpath("Data"));
    SetProgramFolder(disk.Path().toStdString() + "/");
    const QByteArray earlier(4096, 'e');
    std::vector<TModalRequest> asked;
    TModalHook hook([&](const TModalRequest& request) {
        asked.push_back(request);
        return TModalAnswer::Button(IDOK);
    });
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
// stay as they were (the lines that came during the switch go again), the
// user is told once, and nothing is left beside.
TEST_F(DataFilesTest, ALineOfLettersOnAFullDiskKeepsTheEarlierLines)
{
    TSmallTmpfs disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs (not root)";
    ASSERT_TRUE(QDir(disk.Path()).mkpath("Data"));
    SetProgramFolder(disk.Path().toStdString() + "/");
    std::vector<TModalRequest> asked;
    TModalHook hook([&](const TModalRequest& request) {
        asked.push_back(request);
        return TModalAnswer::Button(IDOK);
    });
    const auto recorder = RecorderOfLines();
    const auto add = [&](const AnsiString& text) {
        FeedText(*recorder, 0, text);
        Step(*recorder, {{1, 5.0L}, {2, 5.0L}});
        Step(*recorder, {{1, 0.0L}, {2, 5.0L}});
    };
    add("Gr\xFC\xDF" "e");
    disk.Fill();
    add(QStringToAnsi(QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442"_utf8)));
    add(QStringToAnsi(QString::fromUtf8("\u4E2D"_utf8)));
    // The switch runs beside the steps; the run's end waits for it.
    recorder->SimulationStopped();
    QCoreApplication::processEvents();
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
// stays byte for byte when the run ends, the lines that came during the
// switch go again, the user is told once, and nothing is left beside.
TEST_F(DataFilesTest, ASwitchToUtf8ThatFillsTheDiskHalfWayKeepsTheEarlierFile)
{
    TSmallTmpfs disk("1m");
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs (not root)";
    ASSERT_TRUE(QDir(disk.Path()).mkpath("Data"));
    SetProgramFolder(disk.Path().toStdString() + "/");
    std::vector<TModalRequest> asked;
    TModalHook hook([&](const TModalRequest& request) {
        asked.push_back(request);
        return TModalAnswer::Button(IDOK);
    });
    const auto recorder = RecorderOfLines();
    const QByteArray earlier = QByteArray("Gr\xFC\xDF" "e \x80\r\n").repeated(60000);   // 600 kB
    {
        QFile file(disk.Path("Data/Rec.TXT"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(earlier), earlier.size());
    }
    const auto add = [&](const AnsiString& text) {
        FeedText(*recorder, 0, text);
        Step(*recorder, {{1, 5.0L}, {2, 5.0L}});
        Step(*recorder, {{1, 0.0L}, {2, 5.0L}});
    };
    for (int i = 0; i < 50; ++i)
        add(QStringToAnsi(QString::fromUtf8("\u041F\u0440\u0438\u0432\u0435\u0442 "_utf8) + QString::number(i)));
    recorder->SimulationStopped();
    QCoreApplication::processEvents();
    QFile file(disk.Path("Data/Rec.TXT"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == earlier);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].Text.find("Rec.TXT"), AnsiString::npos) << asked[0].Text;
    EXPECT_FALSE(asked[0].Details.empty());
    EXPECT_EQ(QDir(disk.Path("Data")).entryList(QDir::Files | QDir::Hidden), QStringList{"Rec.TXT"});
}

} // namespace
