// The Y(t) recorder component with its real element: pins with and without
// playback, its record, recording on edges and from the element's buttons
// with the timer ticks driven here, intervals above a minute, the automatic
// file names on STOP, playback onto the outputs, the stop at the end of the
// data, and the stop when the simulation stops.
#include "panel/instruments/BT_Graf.h"
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/InstrumentClasses.h"
#include "panel/instruments/YT_Control.h"

#include "panel/elements/ElementComponentTest.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "ui/controls/UCLHiTimer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

class GrafComponent : public ElementComponentTest {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
        RegisterRows(GrafRows());
        ASSERT_TRUE(folder.isValid());
        SetProgramFolder(folder.path().toStdString() + "/");
        element = std::make_unique<TFPGraf>();
        element->SetBounds(0, 0, 520, 300);
        component = Place<TBTGraf>("TBTGraf", 1000, 100);
        ASSERT_NE(component, nullptr);
        component->SetPanelElement(element.get());
    }
    void TearDown() override
    {
        ElementComponentTest::TearDown();
        SetProgramFolder("");
    }
    // Steps with |REC high, then low: a falling edge.
    void Edge(TBTTestSource& source, Integer input)
    {
        source.Values[static_cast<std::size_t>(input)] = 5;
        t.CalculateAll();
        t.CalculateAll();
        source.Values[static_cast<std::size_t>(input)] = 0;
        t.CalculateAll();
        t.CalculateAll();
    }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            element->SampleTimer->DoTimer();
    }
    AnsiString Status() const { return QStringToAnsi(element->ControlBar->StatusLabel->text()); }

    QTemporaryDir folder;
    std::unique_ptr<TFPGraf> element;
    TBTGraf* component = nullptr;
};

TEST_F(GrafComponent, PinsFollowThePlaybackOptionAndTheRecordKeepsIt)
{
    ASSERT_EQ(component->InputCount, 6);
    EXPECT_EQ(component->OutputCount, 0);
    EXPECT_EQ(component->Inputs[0].Name, "|REC");
    EXPECT_EQ(component->Inputs[5].Name, "E4");
    component->SetAllowPlayback(true);
    ASSERT_EQ(component->InputCount, 7);
    ASSERT_EQ(component->OutputCount, 6);
    EXPECT_EQ(component->Inputs[6].Name, "|PLY");
    EXPECT_EQ(component->Outputs[0].Name, "REC");
    EXPECT_EQ(component->Outputs[TBTGraf::ChannelOutput(0)].Name, "O1");
    EXPECT_EQ(component->Outputs[TBTGraf::ChannelOutput(3)].Name, "O4");
    const std::vector<Byte> bytes = t.WriteToMemory();
    TTestBoard copy;
    copy.ReadFromMemory(bytes);
    auto* read = dynamic_cast<TBTGraf*>(FindComponent(copy.Board(), "TBTGraf"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->AllowPlayback);
    EXPECT_EQ(read->Outputs[5].Name, "O1");
    // Pins that do not match the option are a damaged record.
    CheckPinCounts({{"TBTGraf", 6, 0, false}, {"TBTGraf", 7, 0, true}, {"TBTGraf", 6, 6, true},
                    {"TBTGraf", 6, 3, true}});
    EXPECT_EQ(component->GetTypeName(), "Y(t)-Schreiber");
    EXPECT_EQ(component->Designator, "YT");
}

TEST_F(GrafComponent, AFallingRecEdgeRecordsTheConnectedInputsAtTheIntervalTimesTheCount)
{
    TBTTestSource* source = Feed(component, 5);   // E4 stays open
    component->ResetForStart();
    element->TimebaseIndex = 8;   // 500 ms
    Edge(*source, 0);
    ASSERT_TRUE(component->Running);
    EXPECT_EQ(Status(), "REC");
    EXPECT_TRUE(element->Recording);
    EXPECT_TRUE(element->SampleTimer->Enabled());
    EXPECT_EQ(element->SampleTimer->Interval(), 500u);
    EXPECT_EQ(component->UpdateStep, 1);
    element->SampleTimer->SetEnabled(false);   // the ticks come from here
    for (int i = 0; i < 3; ++i) {
        source->Values[2] = 1.5 * i;
        source->Values[3] = -i;
        t.CalculateAll();
        Tick();
    }
    ASSERT_EQ(element->Channels[0].size(), 3u);
    EXPECT_DOUBLE_EQ(element->Channels[0][2].Time, 1.0);
    EXPECT_DOUBLE_EQ(element->Channels[0][2].Value, 3.0);
    EXPECT_DOUBLE_EQ(element->Channels[1][1].Value, -1.0);
    EXPECT_TRUE(element->Channels[3].empty());
    // Following after each sample at 500 ms: the newest at the right edge.
    EXPECT_NEAR(element->Graph->XScale->XMax, 1.0, 1e-9);
    Edge(*source, 1);
    EXPECT_FALSE(component->Running);
    EXPECT_EQ(Status(), "STOP");
    EXPECT_FALSE(element->SampleTimer->Enabled());
    EXPECT_EQ(element->Channels[0].size(), 3u);   // samples survive STOP
}

TEST_F(GrafComponent, IntervalsAboveAMinuteTakeASampleEveryFewMinuteTicks)
{
    Feed(component, 3);
    component->ResetForStart();
    struct TCase {
        Integer Index;
        int TicksPerSample;
    };
    for (const TCase c : {TCase{14, 1}, TCase{15, 2}, TCase{16, 5}, TCase{19, 30}}) {
        SCOPED_TRACE(c.Index);
        element->TimebaseIndex = c.Index;
        element->ExecuteCommand(1);
        EXPECT_EQ(element->SampleTimer->Interval(), 60000u);
        element->SampleTimer->SetEnabled(false);
        Tick(3 * c.TicksPerSample - 1);
        ASSERT_EQ(element->Channels[0].size(), 2u);
        Tick();
        ASSERT_EQ(element->Channels[0].size(), 3u);
        // A sample for each interval, stamped with the interval's time.
        EXPECT_DOUBLE_EQ(element->Channels[0][2].Time, 2 * element->SampleInterval);
        EXPECT_DOUBLE_EQ(element->SampleInterval, 60.0 * c.TicksPerSample);
    }
}

// An interval that is no whole number of minutes (one outside the table, as
// a record may bring) takes its sample once the minute ticks cover it.
TEST_F(GrafComponent, AnIntervalBetweenWholeMinutesSamplesWhenItsMinutesHaveRunOut)
{
    Feed(component, 3);
    component->ResetForStart();
    element->TimebaseIndex = TimebaseCount;   // no entry: the interval stays
    element->SetSampleInterval(150);
    element->ExecuteCommand(1);
    ASSERT_TRUE(component->Running);
    EXPECT_EQ(element->SampleTimer->Interval(), 60000u);
    element->SampleTimer->SetEnabled(false);
    Tick(2);
    EXPECT_TRUE(element->Channels[0].empty());
    Tick();   // (2 + 1) x 60 >= 150
    EXPECT_EQ(element->Channels[0].size(), 1u);
    Tick(2);
    EXPECT_EQ(element->Channels[0].size(), 1u);
    Tick();
    EXPECT_EQ(element->Channels[0].size(), 2u);
}

TEST_F(GrafComponent, AStoppedRecordingWithAPrefixIsSavedInTheDataFolder)
{
    TFakeClock clock(0, 45634.5871875);   // 8 December 2024, 14:05:33
    TScopedClock installed(clock);
    Feed(component, 3);
    component->ResetForStart();
    element->FilePrefix = "Test";
    element->ExecuteCommand(1);
    element->SampleTimer->SetEnabled(false);
    Tick(4);
    element->ExecuteCommand(2);
    const QStringList files = QDir(folder.filePath("Data")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString name = files[0];
    EXPECT_TRUE(name.startsWith("Test ")) << name.toStdString();
    EXPECT_TRUE(name.endsWith(" 14_05_33.GRF")) << name.toStdString();
    EXPECT_FALSE(name.contains(':') || name.contains('/'));
    // Overwrite: one fixed name; a colon of the prefix becomes a dot.
    element->OverwriteFile = true;
    element->FilePrefix = "A:B";
    element->ExecuteCommand(1);
    element->ExecuteCommand(2);
    EXPECT_TRUE(QFile::exists(folder.filePath("Data/A.B.GRF")));
    // The simulation's stop ends a recording and saves it too.
    element->ExecuteCommand(1);
    element->SampleTimer->SetEnabled(false);
    QFile::remove(folder.filePath("Data/A.B.GRF"));
    Tick(2);
    component->SimulationStopped();
    EXPECT_FALSE(component->Running);
    EXPECT_TRUE(QFile::exists(folder.filePath("Data/A.B.GRF")));
    // The samples stay to be looked at.
    EXPECT_EQ(element->Channels[0].size(), 2u);
}

// The prefix as the sheet takes it from the user names the file with every
// letter: two prefixes of one length in another alphabet are two files.
TEST_F(GrafComponent, APrefixKeepsEveryLetterInTheFileName)
{
    Feed(component, 3);
    component->ResetForStart();
    element->OverwriteFile = true;
    const char* prefixes[] = {
        "M\u011B\u0159en\u00ED", "\u0141\u00F3d\u017A", "\u03A9\u03BC\u03AD\u03B3\u03B1",
        "\u041F\u0440\u0438\u0432\u0435\u0442", "\u041E\u0442\u0432\u0435\u0442\u044B", "T\u00EAte", "Kurve \U0001F600",
    };
    for (const char* prefix : prefixes) {
        const QString typed = QString::fromUtf8(prefix);
        element->FilePrefix = QStringToAnsi(typed);
        element->ExecuteCommand(1);
        element->SampleTimer->SetEnabled(false);
        Tick(2);
        element->ExecuteCommand(2);
        EXPECT_TRUE(QFile::exists(folder.filePath("Data/" + typed + ".GRF"))) << typed.toStdString();
    }
    EXPECT_EQ(QDir(folder.filePath("Data")).entryList(QDir::Files).size(), qsizetype(std::size(prefixes)));
}

// Recordings stopped at the same clock time (in one second, or once more
// after summer time has ended): with "overwrite" off each keeps its file, the
// later ones under the next free name; with it on, one file.
TEST_F(GrafComponent, RecordingsStoppedAtOneClockTimeKeepTheirFiles)
{
    TFakeClock clock(0, 45634.5871875);   // 8 December 2024, 14:05:33
    TScopedClock installed(clock);
    Feed(component, 3);
    component->ResetForStart();
    element->FilePrefix = "Test";
    const struct {
        const char* Name;
        bool Overwrite;
        int Recordings;
        int Files;
    } rows[] = {{"dated names", false, 3, 3}, {"one fixed name", true, 3, 1}};
    for (const auto& row : rows) {
        QDir(folder.filePath("Data")).removeRecursively();
        element->OverwriteFile = row.Overwrite;
        for (int i = 0; i < row.Recordings; ++i) {
            element->ExecuteCommand(1);
            element->SampleTimer->SetEnabled(false);
            Tick(i + 1);
            element->ExecuteCommand(2);
        }
        QStringList files = QDir(folder.filePath("Data")).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(files.size(), row.Files) << row.Name;
        if (row.Overwrite)
            continue;
        EXPECT_TRUE(files[0].endsWith(" 14_05_33 (2).GRF")) << files[0].toStdString();
        EXPECT_TRUE(files[1].endsWith(" 14_05_33 (3).GRF")) << files[1].toStdString();
        EXPECT_TRUE(files[2].endsWith(" 14_05_33.GRF")) << files[2].toStdString();
        // Each file holds its own recording: one, two and three samples.
        const int order[] = {2, 0, 1};
        for (int i = 0; i < 3; ++i) {
            element->LoadGraphFile(QStringToAnsi(folder.filePath("Data/" + files[order[i]])));
            EXPECT_EQ(element->Channels[0].size(), std::size_t(i + 1)) << files[order[i]].toStdString();
        }
    }
}

TEST_F(GrafComponent, TheSeventyTwoThousandthSampleEndsTheRecording)
{
    Feed(component, 3);
    component->ResetForStart();
    element->ExecuteCommand(1);
    element->SampleTimer->SetEnabled(false);
    for (std::size_t i = 0; i + 1 < TFPGraf::MaxSamples; ++i)
        element->AddSample(0, 0, 0);
    EXPECT_TRUE(component->Running);
    Tick();
    EXPECT_FALSE(component->Running);
    EXPECT_EQ(Status(), "STOP");
}

TEST_F(GrafComponent, PlaybackPutsTheSamplesOutAndStopsAtTheirEnd)
{
    component->SetAllowPlayback(true);
    TBTTestSource* source = Feed(component, 7);
    component->ResetForStart();
    element->ExecuteCommand(1);
    element->SampleTimer->SetEnabled(false);
    for (int i = 0; i < 3; ++i) {
        source->Values[2] = 10 + i;
        source->Values[5] = 20 + i;
        t.CalculateAll();
        Tick();
    }
    element->ExecuteCommand(2);
    element->Graph->SetView(0, 1, -100, 100);
    // PLAY from the element: the outputs follow the stored samples.
    element->FilePrefix = "Played";
    element->ExecuteCommand(13);
    ASSERT_TRUE(component->Playing);
    EXPECT_EQ(Status(), "PLAY");
    EXPECT_FALSE(element->Graph->PlayMarker->isHidden());
    element->SampleTimer->SetEnabled(false);
    t.CalculateAll();
    EXPECT_EQ(component->Outputs[1].Value, 5.0L);   // PLY
    EXPECT_EQ(component->Outputs[0].Value, 0.0L);   // REC
    Tick();
    EXPECT_EQ(component->Outputs[TBTGraf::ChannelOutput(0)].Value, 10.0L);
    EXPECT_EQ(component->Outputs[TBTGraf::ChannelOutput(3)].Value, 20.0L);
    Tick(2);
    EXPECT_EQ(component->Outputs[TBTGraf::ChannelOutput(0)].Value, 12.0L);
    EXPECT_TRUE(component->Playing);
    Tick();   // no sample left: the playback ends
    EXPECT_FALSE(component->Playing);
    EXPECT_FALSE(component->Running);
    EXPECT_EQ(element->Channels[0].size(), 3u);
    // A playback is not saved.
    EXPECT_FALSE(QDir(folder.filePath("Data")).exists());
}

TEST_F(GrafComponent, AnImportFileIsLoadedAtTheStartAndKeptByTheReset)
{
    element->AddSample(0, 0, 1);
    element->AddSample(0, 0.1, 2);
    element->SaveGraphFile(folder.filePath("import.grf").toStdString());
    element->Clear();
    element->ImportFile = folder.filePath("import.grf").toStdString();
    component->PrepareRun();
    EXPECT_TRUE(element->ImportLoaded);
    component->ResetForStart();
    EXPECT_EQ(element->Channels[0].size(), 2u);
    EXPECT_FALSE(element->ControlBar->SB_Play->isVisibleTo(element.get()));
}

TEST_F(GrafComponent, DrawsItsSymbol)
{
    const QImage symbol = Symbol(*component);
    int red = 0;
    for (int y = 0; y < symbol.height(); ++y)
        for (int x = 0; x < symbol.width(); ++x)
            red += symbol.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_GT(red, 20);
}

} // namespace
