// The sound module, a real sound through Qt Multimedia on a machine without a
// sound device, and the audio input with a fake capture source: the device
// list, the rotating quarter-second buffers and the percent outputs.
#include "SystemTestSupport.h"

#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "platform/SoundPlayback.h"

#include <QDataStream>
#include <QComboBox>
#include <QElapsedTimer>

#include <cmath>
#include <numbers>

namespace {

// Stands in for the real sound output: each file name handed to Play is appended in call order, so
// a test can check both how many sounds were started and which ones.
class TRecordingSound : public TSoundBackend {
public:
    void Play(const AnsiString& fileName) override { Played.push_back(fileName); }
    std::vector<AnsiString> Played;
};

// A capture device whose samples the test delivers.
class TFakeCaptureDevice : public TWaveInQueue {
public:
    void Start() override { Started = true; }
    void Stop() override { Started = false; }
    bool Started = false;
};

// Open gives the device away to its caller and keeps only a plain pointer in Opened, so a test may
// use Opened only while the module still holds the device. A refused Open leaves Opened as it was,
// which is null until a first device is made.
class TFakeCaptureBackend : public TWaveInBackend {
public:
    std::vector<AnsiString> DeviceNames() override { return Names; }
    std::unique_ptr<TWaveInDevice> Open(Integer device, const TWaveFormat&, AnsiString& error) override
    {
        // The index here counts the real devices from 0, without the no-device entry, so Broken =
        // 0 makes "Mic A" fail. The default -1 matches neither name.
        if (device == Broken) {
            error = "Device busy";
            return nullptr;
        }
        auto made = std::make_unique<TFakeCaptureDevice>();
        Opened = made.get();
        return made;
    }
    std::vector<AnsiString> Names{"Mic A", "Mic B"};
    Integer Broken = -1;
    TFakeCaptureDevice* Opened = nullptr;
};

// A mono sine of 16-bit samples as a RIFF WAVE file.
QByteArray SineWave(int frames, int rate)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // RIFF numbers are little-endian, while QDataStream writes big-endian unless told otherwise;
    // this has to be set before the first number goes out.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The size counts what follows this field: 4 bytes "WAVE", 24 of format chunk, 8 of data
    // header, then 2 bytes a frame. Ten frames give 56, in a file of 64 bytes.
    out << quint32(36 + frames * 2);
    out.writeRawData("WAVEfmt ", 8);
    // Chunk length 16, PCM, one channel, the rate, bytes per second, bytes per frame, bits per
    // sample. At a rate of 8000 the bytes per second are 16000.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 2);
    for (int i = 0; i < frames; ++i)
        out << qint16(10000 * std::sin(2 * std::numbers::pi * 440 * i / rate));
    return bytes;
}

class SoundTest : public SystemTest {
protected:
    void SetUp() override
    {
        SystemTest::SetUp();
        SetSoundBackend(&sound);
        SetWaveInBackend(&capture);
    }
    // The fakes are members of the fixture, so the backends are unset here, before the fixture and
    // its fakes are destroyed.
    void TearDown() override
    {
        SetSoundBackend(nullptr);
        SetWaveInBackend(nullptr);
        SystemTest::TearDown();
    }
    // Frames of a full-scale stereo sine: left sin, right -sin, 100 frames a period.
    static std::vector<Byte> StereoSine(std::size_t frames, std::size_t first = 0)
    {
        std::vector<Byte> bytes;
        for (std::size_t i = first; i < first + frames; ++i) {
            const auto left = std::int16_t(std::lround(32767 * std::sin(2 * std::numbers::pi * double(i) / 100)));
            // The amplitude is 32767 and not 32768, so the negated value also fits 16 bits: frame
            // 25 has left 32767 and right -32767.
            const auto right = std::int16_t(-left);
            // Samples are interleaved, left first, each with its low byte first, which makes 4
            // bytes a frame.
            for (const std::int16_t s : {left, right}) {
                bytes.push_back(Byte(s & 0xFF));
                bytes.push_back(Byte((s >> 8) & 0xFF));
            }
        }
        return bytes;
    }
    TRecordingSound sound;
    TFakeCaptureBackend capture;
};

TEST_F(SoundTest, SoundPlaysOncePerFallingEdge)
{
    auto snd = Make<TBTSound>("TBTSound");
    EXPECT_EQ(snd->Inputs[0].Name, "|E");
    snd->WaveFile = "Data/ding.wav";
    snd->ResetForStart();
    // The level falls at the third and at the eighth step, hence two plays; the zero held in the
    // fourth step starts nothing.
    for (const Extended level : {5.0L, 5.0L, 0.0L, 0.0L, 5.0L, 5.0L, 5.0L, 0.0L})
        Step(*snd, {{0, level}});
    EXPECT_EQ(sound.Played, (std::vector<AnsiString>{"Data/ding.wav", "Data/ding.wav"}));
    // Unconnected, the input reads high: nothing plays.
    auto idle = Make<TBTSound>("TBTSound");
    idle->ResetForStart();
    for (int i = 0; i < 3; ++i)
        idle->Calculate();
    EXPECT_EQ(sound.Played.size(), 2u);
}

TEST_F(SoundTest, SoundRecordIsAShortStringOfTheResolvedName)
{
    WriteFile("Data/ding.wav", SineWave(10, 8000));
    auto snd = Make<TBTSound>("TBTSound");
    snd->WaveFile = std::string(300, 'a');
    const auto longRecord = Record(*snd);
    snd->WaveFile = "C:\\old\\ding.wav";
    const auto record = Record(*snd);
    ASSERT_EQ(record.size(), longRecord.size());
    // The name is the last field of the record: one length byte, then 255 bytes of text whatever
    // the name's length. That is why both records are equally long and why 300 letters are stored
    // as 255.
    const std::size_t at = record.size() - 256;
    EXPECT_EQ(record[at], 15);
    EXPECT_EQ(longRecord[at], 255);
    EXPECT_EQ(std::string(record.begin() + long(at) + 1, record.begin() + long(at) + 16), "C:\\old\\ding.wav");
    // The stored folder does not exist here; reading back finds the file by its last part in the
    // data folder, so ding.wav must have been written beforehand.
    auto copy = ReadBack<TBTSound>(record, "TBTSound");
    EXPECT_EQ(QtFileName(copy->WaveFile), Path("Data/ding.wav"));
    EXPECT_EQ(copy->GetHintText().substr(copy->GetHintText().rfind('\r') + 1), "ding.wav");
    EXPECT_EQ(ReadBack<TBTSound>(longRecord, "TBTSound")->WaveFile.size(), 255u);
}

// The name's field holds 255 bytes: a chosen name whose stored form is longer
// (ninety Russian letters take 270) is refused with a word, never cut into the
// name of another file; one that fits is taken.
TEST_F(SoundTest, ANameLongerThanItsFieldIsRefusedWithAWord)
{
    auto snd = Make<TBTSound>("TBTSound");
    snd->WaveFile = "ding.wav";
    std::vector<TModalRequest> told;
    TModalHook hook([&](const TModalRequest& request) {
        told.push_back(request);
        return TModalAnswer::Button(IDOK);
    });
    // With the folder and the extension the first name takes 6 + 270 + 4 = 280 bytes, over the
    // limit of 255; the second takes 6 + 147 + 4 = 157.
    const struct {
        QString Chosen;
        bool Taken;
    } cases[] = {
        {"/data/" + QString(90, QChar(0x0444)) + ".wav", false},
        {"/data/" + QString(49, QChar(0x0444)) + ".wav", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Chosen.toStdString());
        told.clear();
        const AnsiString before = snd->WaveFile;
        // Edit returns 1 for the refused name as well, so the refusal shows only in the unchanged
        // WaveFile and in the one message.
        EXPECT_EQ(Edit(*snd, true, [&](TDefault_Dlg& dlg) {
                      dynamic_cast<TFilePropEditor&>(*dlg.Props->Rows[0]->Editor).FileEdit->SetText(c.Chosen);
                  }),
                  1);
        EXPECT_EQ(snd->WaveFile, c.Taken ? QStringToAnsi(c.Chosen) : before);
        EXPECT_EQ(told.size(), c.Taken ? 0u : 1u);
    }
}

TEST_F(SoundTest, ARealSoundPlaysToItsEndWithoutADeviceOrABox)
{
    WriteFile("Data/tone.wav", SineWave(4000, 22050));
    WriteFile("Data/broken.wav", "RIFF\x10\0\0\0WAVEjunk");
    int boxes = 0;
    TModalHook hook([&](const TModalRequest&) {
        ++boxes;
        return TModalAnswer::Button(IDOK);
    });
    TMediaSoundBackend backend;
    // The broken file goes first: it must neither count as played to its end nor keep the next
    // sound from playing.
    backend.Play(Program() + "Data/broken.wav");
    backend.Play(Program() + "Data/tone.wav");
    QElapsedTimer waited;
    waited.start();
    // The tone lasts about 0.18 s (4000 frames at 22050 Hz); the 30 s are only a limit for slow
    // machines. qWait runs the event loop, through which the player reports its end.
    while (backend.PlayedToEnd() < 1 && waited.elapsed() < 30000)
        QTest::qWait(20);
    EXPECT_EQ(backend.PlayedToEnd(), 1);
    EXPECT_EQ(boxes, 0);
    backend.Play(Program() + "Data/missing.wav");
    QTest::qWait(50);
    EXPECT_EQ(boxes, 0);
}

TEST_F(SoundTest, DeviceListStartsWithTheNoDeviceEntryInEveryLanguage)
{
    const char* const none[] = {"KEIN", "NONE", "AUCUN"};
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        TAudioInput input;
        input.EnumerateDevices();
        EXPECT_EQ(input.DeviceNames, (std::vector<AnsiString>{none[language], "Mic A", "Mic B"}));
        EXPECT_EQ(input.DeviceCount, 2);
    }
    LanguageIndex = 0;
    auto audio = Make<TBTAudioTrigger>("TBTAudioTrigger");
    EXPECT_EQ(audio->Outputs[0].Name, "R");
    EXPECT_EQ(audio->Outputs[1].Name, "L");
    Edit(*audio, true, [](TDefault_Dlg& dlg) {
        // An ASSERT in this lambda leaves only the lambda; the check of DeviceIndex after the
        // dialog then fails as well.
        auto* combo = dlg.Props->findChild<QComboBox*>();
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), 3);
        combo->setCurrentIndex(2);
    });
    EXPECT_EQ(audio->DeviceIndex, 2);
    EXPECT_EQ(Caption, "Audioeingang");
    EXPECT_EQ(RowCaptions.front(), "Eingang");
    EXPECT_EQ(ReadBack<TBTAudioTrigger>(Record(*audio), "TBTAudioTrigger")->DeviceIndex, 2);
}

TEST_F(SoundTest, AudioInputReplaysTheLastFullBufferInPercent)
{
    auto audio = Make<TBTAudioTrigger>("TBTAudioTrigger");
    audio->DeviceIndex = 2;   // "Mic B"
    audio->PrepareRun();
    ASSERT_NE(capture.Opened, nullptr);
    EXPECT_TRUE(capture.Opened->Started);
    // Two quarter seconds recorded: buffers 0 and 1 are done.
    const auto sine = StereoSine(2 * TBTAudioTrigger::FramesPerBuffer);
    capture.Opened->Deliver(sine.data(), sine.size());
    EXPECT_TRUE(audio->Headers[0].Flags & WHDR_DONE);
    EXPECT_TRUE(audio->Headers[1].Flags & WHDR_DONE);
    // A quarter second later reading moves on to the first done buffer
    // after the current one: buffer 1, from its first frame.
    clock.Advance(250 * Ms);
    audio->Calculate();
    EXPECT_EQ(audio->Current, 1u);
    Extended low = 0, high = 0;
    for (int k = 0; k < 100; ++k) {
        // A frame lasts 22675.74 ns. The step is rounded up to 22676 so that each one reaches the
        // next frame; the surplus adds up to only about 26 ns over 100 steps. Rounded down, the
        // first step would end just short of frame 1.
        clock.Advance(Int64(1e9 / 44100) + 1);
        audio->Calculate();
        // Counted from the start of the delivered sine, so buffer 1 begins at FramesPerBuffer; the
        // +1 is there because the clock moves before the outputs are read.
        const std::size_t frame = TBTAudioTrigger::FramesPerBuffer + std::size_t(k + 1);
        const double expected = 100.0 * std::lround(32767 * std::sin(2 * std::numbers::pi * double(frame) / 100)) / 32767;
        EXPECT_NEAR(double(Out(*audio, 1)), expected, 1e-9) << k;
        EXPECT_NEAR(double(Out(*audio, 0)), -expected, 1e-9) << k;
        low = std::min(low, Out(*audio, 1));
        high = std::max(high, Out(*audio, 1));
    }
    // Buffer 0, read out, records again.
    EXPECT_TRUE(audio->Headers[0].Flags & WHDR_INQUEUE);
    EXPECT_GT(high, 99.9L);
    EXPECT_LT(low, -99.9L);
    audio->SimulationStopped();
    EXPECT_FALSE(audio->Audio.IsOpen());
}

TEST_F(SoundTest, AudioInputWithoutADeviceKeepsItsStartValuesAndAFailingOneSaysSoOnce)
{
    std::vector<TModalRequest> asked;
    TModalHook hook([&](const TModalRequest& request) {
        asked.push_back(request);
        return TModalAnswer::Button(IDOK);
    });
    auto audio = Make<TBTAudioTrigger>("TBTAudioTrigger");
    audio->PrepareRun();
    for (int i = 0; i < 20; ++i)
        Step(*audio, {}, 50 * Ms);
    EXPECT_EQ(capture.Opened, nullptr);
    EXPECT_EQ(Out(*audio, 0), 0);
    EXPECT_EQ(Out(*audio, 1), 0);
    EXPECT_TRUE(asked.empty());
    // Broken counts from 0 and DeviceIndex from 1, as its 0 means no device: both lines name "Mic
    // A".
    capture.Broken = 0;
    audio->DeviceIndex = 1;
    audio->PrepareRun();
    // Another simulated second on the failed device shows that calculating does not repeat the
    // message.
    for (int i = 0; i < 20; ++i)
        Step(*audio, {}, 50 * Ms);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Caption, "Audio Device");
    EXPECT_EQ(asked[0].Text, "Device busy");
    EXPECT_EQ(Out(*audio, 1), 0);
}

} // namespace
