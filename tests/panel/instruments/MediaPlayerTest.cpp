// The media player element and component: edges, seeking on a changed POS,
// the position offset and inverted levels at a start, the reset hotkey, the
// record with the data-folder look-up (driven through the fake player), and a
// generated WAV played for real to its end.
#include "panel/instruments/BT_MediaPlayer.h"
#include "panel/instruments/FP_MediPlayer.h"
#include "panel/instruments/InstrumentClasses.h"

#include "panel/elements/ElementComponentTest.h"

#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "fakes/FakeMediaPlayer.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/Stream.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

// A mono sine of 16-bit samples as a RIFF WAVE file.
QByteArray SineWave(int frames, int rate)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + frames * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 2);
    for (int i = 0; i < frames; ++i)
        out << qint16(10000 * std::sin(2 * std::numbers::pi * 440 * i / rate));
    return bytes;
}

class MediaPlayer : public ElementComponentTest {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
        RegisterRows(MediaPlayerRows());
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkpath("Data"));
        SetProgramFolder(folder.path().toStdString() + "/");
    }
    void TearDown() override
    {
        ElementComponentTest::TearDown();
        element.reset();
        SetProgramFolder("");
    }
    AnsiString WriteWave(const QString& name, int frames)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SineWave(frames, 22050));
        return QStringToAnsi(file.fileName());
    }
    // The element with an opened media file and the component with its
    // inputs fed (|RUN, |STP, |RST high, POS 0).
    void Build()
    {
        element = std::make_unique<TMediPlayer>();
        element->FileName = WriteWave("clip.wav", 100);
        element->ReloadMedia();
        Wire();
        source->Values = {5, 5, 5, 0};
    }
    // The component fed by a source that stands before it (so it reads this
    // step's values) and linked to the element.
    void Wire()
    {
        source = t.Place<TBTTestSource>(100, 100);
        source->SetOutputCount(4);
        component = Place<TBTMediaPlayer>("TBTMediaPlayer", 1000, 100);
        ASSERT_NE(component, nullptr);
        for (Integer i = 0; i < 4; ++i)
            t.Connect(source, i, component, i);
        component->SetPanelElement(element.get());
    }
    std::vector<AnsiString> Steps(int n = 1)
    {
        media.Log.clear();
        for (int i = 0; i < n; ++i)
            t.CalculateAll();
        return media.Log;
    }
    using TLog = std::vector<AnsiString>;

    QTemporaryDir folder;
    TFakeMediaScope media{10000};
    std::unique_ptr<TMediPlayer> element;
    TBTMediaPlayer* component = nullptr;
    TBTTestSource* source = nullptr;
};

TEST_F(MediaPlayer, IdentityAndPins)
{
    const char* const names[] = {"Medienwiedergabe", "Media player", "Lecteur Media"};
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        std::unique_ptr<TIOBauteil> part(CreateComponent("TBTMediaPlayer"));
        EXPECT_EQ(part->GetTypeName(), names[language]);
        EXPECT_EQ(part->Designator, "MPL");
        EXPECT_EQ(part->HelpContext, 18087);
        ASSERT_EQ(part->InputCount, 4);
        EXPECT_EQ(part->Inputs[0].Name, "|RUN");
        EXPECT_EQ(part->Inputs[3].Name, "POS");
        ASSERT_EQ(part->OutputCount, 1);
        EXPECT_EQ(part->Outputs[0].Name, "POS");
        TMediPlayer player;
        EXPECT_EQ(player.Hint(), "Media");
        EXPECT_EQ(player.ExtraList, (std::vector<AnsiString>{" ---", "= RUN", "= STP", "= RST"}));
        EXPECT_EQ(player.Hotkeys.size(), 10u);
        EXPECT_FALSE(player.GetPublish());
    }
}

TEST_F(MediaPlayer, OpeningGoesToTheMiddleAndTheRecordFindsTheDataFolder)
{
    element = std::make_unique<TMediPlayer>();
    element->SetBounds(0, 0, 160, 120);
    WriteWave("Data/intro.wav", 100);
    element->FileName = "C:\\Medien\\intro.wav";
    TMemoryStream stream;
    {
        TWriter writer(stream);
        element->WriteData(stream, writer);
    }
    TMediPlayer copy;
    media.Log.clear();
    TMemoryStream in(stream.Bytes());
    TReader reader(in);
    copy.ReadData(in, reader, 255);
    EXPECT_EQ(QtFileName(copy.FileName), folder.filePath("Data/intro.wav"));
    EXPECT_EQ(media.Log, (TLog{"OPEN " + copy.FileName, "SEEK 5000"}));
    const Integer f = copy.FrameWidth();
    EXPECT_EQ(media.Last->Display, QRect(f, f, 160 - 2 * f, 120 - 2 * f));
    // A file that cannot be opened leaves nothing to play.
    media.Log.clear();
    copy.FileName = "missing.wav";
    copy.ReloadMedia();
    copy.Player().Play();
    EXPECT_EQ(media.Log, TLog{"OPEN missing.wav"});
    EXPECT_EQ(copy.Player().Length(), 0);
}

TEST_F(MediaPlayer, LevelsHeldLowActAtTheFirstStepOfTheFirstRun)
{
    Build();
    source->Values = {0, 5, 5, 50};
    component->ResetForStart();
    // |RUN low from the start plays; POS 50 seeks to the middle once.
    EXPECT_EQ(Steps(), (TLog{"PLAY", "SEEK 5000"}));
    EXPECT_EQ(Steps(3), TLog{});
    // Stopped and started again: the levels of the last step carry over.
    component->ResetForStart();
    component->ResetForStart();
    EXPECT_EQ(Steps(), TLog{"SEEK 5000"});
}

TEST_F(MediaPlayer, OpenEdgeInputsWaitForAFallingEdge)
{
    Build();
    component->ResetForStart();
    EXPECT_EQ(Steps(), TLog{"SEEK 0"});
    EXPECT_EQ(Steps(2), TLog{});
    struct TCase {
        Integer Input;
        TLog Expected;
    };
    for (const TCase& c : {TCase{0, {"PLAY"}}, TCase{1, {"STOP"}}, TCase{2, {"STOP", "SEEK 0"}}}) {
        SCOPED_TRACE(c.Input);
        source->Values[std::size_t(c.Input)] = 0;
        EXPECT_EQ(Steps(), c.Expected);
        EXPECT_EQ(Steps(), TLog{});
        source->Values[std::size_t(c.Input)] = 5;
        EXPECT_EQ(Steps(), TLog{});
    }
}

TEST_F(MediaPlayer, PositionIsLimitedAndReportedInPercent)
{
    Build();
    component->ResetForStart();
    Steps();
    struct TCase {
        Extended Pos;
        TLog Expected;
        double Reported;   // after the step
    };
    for (const TCase& c : {TCase{150, {"SEEK 10000"}, 0}, TCase{150, {}, 100}, TCase{25.5L, {"SEEK 2550"}, 100},
                           TCase{-3, {"SEEK 0"}, 25.5}, TCase{std::nan(""), {}, 0}}) {
        SCOPED_TRACE(static_cast<double>(c.Pos));
        source->Values[3] = c.Pos;
        EXPECT_EQ(Steps(), c.Expected);
        EXPECT_NEAR(static_cast<double>(component->Outputs[0].Value), c.Reported, 1e-9);
    }
    // |RST takes POS as limited and keeps it as applied.
    source->Values[3] = 40;
    source->Values[2] = 0;
    EXPECT_EQ(Steps(), (TLog{"STOP", "SEEK 4000"}));
}

TEST_F(MediaPlayer, ResetHotkeyGoesToPosFromTheFirstStartOn)
{
    Build();
    source->Values[3] = 150;
    t.CalculateAll();
    THotkey& key = *element->Hotkeys[0];
    key.ActionIndex = 3;
    media.Log.clear();
    key.OnPress(&key);
    EXPECT_EQ(media.Log, TLog{});
    component->ResetForStart();
    media.Log.clear();
    key.OnPress(&key);
    // The hotkey takes POS within the step's limits of 0..100.
    EXPECT_EQ(media.Log, (TLog{"STOP", "SEEK 10000"}));
    EXPECT_EQ(component->LastPosition, 100);
    const Extended inf = std::numeric_limits<Extended>::infinity();
    for (const auto& [pos, seek] : {std::pair{std::numeric_limits<Extended>::quiet_NaN(), "SEEK 0"},
                                    std::pair{inf, "SEEK 10000"}, std::pair{-inf, "SEEK 0"},
                                    std::pair{1e300L, "SEEK 10000"}, std::pair{-1e4000L, "SEEK 0"}}) {
        SCOPED_TRACE(static_cast<double>(pos));
        source->Values[3] = pos;
        t.CalculateAll();
        media.Log.clear();
        key.OnPress(&key);
        EXPECT_EQ(media.Log, (TLog{"STOP", seek}));
    }
    // Play and stop need no component.
    for (auto [action, logged] : {std::pair{1, "PLAY"}, std::pair{2, "STOP"}}) {
        key.ActionIndex = action;
        media.Log.clear();
        key.OnPress(&key);
        EXPECT_EQ(media.Log, TLog{logged});
    }
    // A component that goes leaves no handler behind.
    component->SetPanelElement(nullptr);
    EXPECT_FALSE(element->OnReset);
}

TEST_F(MediaPlayer, MediaWithoutLengthReportsZero)
{
    Build();
    element->FileName = "";
    element->ReloadMedia();
    component->ResetForStart();
    source->Values[0] = 0;
    EXPECT_EQ(Steps(), TLog{});
    EXPECT_EQ(component->Outputs[0].Value, 0);
}

// The desktop's player decodes a generated WAV to its end: the POS output
// reaches 100.
TEST_F(MediaPlayer, GeneratedWavePlaysToItsEndForReal)
{
    SetMediaPlayerFactory({});
    element = std::make_unique<TMediPlayer>();
    element->FileName = WriteWave("tone.wav", 11025);
    element->ReloadMedia();
    Wire();
    QElapsedTimer waited;
    waited.start();
    while (element->Player().Length() == 0 && waited.elapsed() < 30000)
        QTest::qWait(10);
    ASSERT_NEAR(double(element->Player().Length()), 500, 20);
    // |RUN falls: it plays to the end.
    source->Values = {5, 5, 5, 50};
    component->ResetForStart();
    component->ResetForStart();
    t.CalculateAll();
    source->Values[0] = 0;
    double reported = 0;
    waited.restart();
    while (reported < 99.9 && waited.elapsed() < 30000) {
        t.CalculateAll();
        reported = static_cast<double>(component->Outputs[0].Value);
        QTest::qWait(10);
    }
    EXPECT_GE(reported, 99.9);
}

} // namespace
