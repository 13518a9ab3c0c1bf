// The sampler: recording at the set period, playback with and without loop,
// the 4-byte little-endian single layout, copies to and from the sample file
// (safe, and refused for files too large or not plain), a playback with
// another channel count, the stop during a recording, the record.
#include "SystemTestSupport.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Utf8Literal.h"
#include "support/SmallTmpfs.h"

#include <QCoreApplication>

#include <QtEndian>

#include <cstring>
#include <sys/stat.h>

namespace {

class SamplerTest : public SystemTest {
protected:
    std::unique_ptr<TBTSampler> Sampler(Integer channels, Integer period)
    {
        auto sampler = Make<TBTSampler>("TBTSampler");
        sampler->SetChannels(channels);
        sampler->SamplePeriod = period;
        sampler->ResetForStart();
        return sampler;
    }
    // Inputs: RUN, P/R, then the channels.
    static std::map<Integer, Extended> In(bool run, bool pr, std::vector<Extended> channels = {})
    {
        std::map<Integer, Extended> in{{0, run ? 5.0L : 0.0L}, {1, pr ? 5.0L : 0.0L}};
        for (std::size_t k = 0; k < channels.size(); ++k)
            in[Integer(k) + 2] = channels[k];
        return in;
    }
    static QByteArray Singles(std::initializer_list<float> values) { return Singles(std::vector<float>(values)); }
    static QByteArray Singles(const std::vector<float>& values)
    {
        QByteArray bytes;
        for (const float v : values) {
            char le[4];
            qToLittleEndian(std::bit_cast<std::uint32_t>(v), le);
            bytes.append(le, 4);
        }
        return bytes;
    }
    static QByteArray Work(TBTSampler& sampler)
    {
        QFile* work = sampler.WorkFile();
        work->flush();
        QFile copy(work->fileName());
        return copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray();
    }
    std::vector<Extended> Channels(const TBTSampler& sampler)
    {
        std::vector<Extended> values;
        for (Integer k = 1; k <= sampler.Channels; ++k)
            values.push_back(Out(sampler, sampler.ChannelOutput(k)));
        return values;
    }
};

TEST_F(SamplerTest, PinsFollowTheChannelCount)
{
    auto sampler = Make<TBTSampler>("TBTSampler");
    EXPECT_EQ(sampler->Channels, 4);
    EXPECT_EQ(sampler->SampleFileName, Program() + "DATA\\SAMPLE.SMP");
    sampler->SetChannels(2);
    const std::vector<std::string> inputs{"RUN", "P/R", "E1", "E2"}, outputs{"A2", "A1", "PLY", "REC"};
    for (Integer i = 0; i < 4; ++i) {
        EXPECT_EQ(sampler->Inputs[i].Name, inputs[std::size_t(i)]);
        EXPECT_EQ(sampler->Outputs[i].Name, outputs[std::size_t(i)]);
    }
    sampler->CopyToFile = true;
    EXPECT_EQ(sampler->GetHintText(), "SMP 0\rSampler\rSAMPLE.SMP\rT = 1000 ms");
}

TEST_F(SamplerTest, RecordsAtThePeriodAndPlaysBackWithAndWithoutLoop)
{
    auto sampler = Sampler(2, 10);
    // Idle: outputs follow inputs.
    Step(*sampler, In(false, true, {1.0L, 2.0L}));
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{1.0L, 2.0L}));
    // RUN rises with P/R high: the first sample at once, then every 10 ms.
    Step(*sampler, In(true, true, {1.5L, -2.0L}));
    EXPECT_TRUE(High(*sampler, sampler->RecordOutput()));
    EXPECT_FALSE(High(*sampler, sampler->PlayOutput()));
    for (int ms = 1; ms <= 25; ++ms)
        Step(*sampler, In(true, true, {Extended(ms), 0.1L}));
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{25.0L, 0.1L}));   // outputs follow while recording
    Step(*sampler, In(false, true));
    EXPECT_FALSE(High(*sampler, sampler->RecordOutput()));
    EXPECT_EQ(Work(*sampler), Singles({1.5f, -2.0f, 10.0f, 0.1f, 20.0f, 0.1f}));
    // Playback without loop: one sample per period, then the end.
    sampler->Loop = false;
    Step(*sampler, In(true, false, {9.0L, 9.0L}));
    EXPECT_TRUE(High(*sampler, sampler->PlayOutput()));
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{1.5L, -2.0L}));
    Step(*sampler, In(true, false, {9.0L, 9.0L}), 9 * Ms);
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{1.5L, -2.0L}));
    Step(*sampler, In(true, false, {9.0L, 9.0L}));
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{10.0L, Extended(0.1f)}));
    Step(*sampler, In(true, false, {9.0L, 9.0L}), 10 * Ms);
    Step(*sampler, In(true, false, {9.0L, 9.0L}), 10 * Ms);
    EXPECT_FALSE(High(*sampler, sampler->PlayOutput()));
    EXPECT_FALSE(sampler->Active);
    Step(*sampler, In(true, false, {9.0L, 8.0L}));
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{9.0L, 8.0L}));
    // With loop the playback starts again after the last sample.
    Step(*sampler, In(false, false));
    sampler->Loop = true;
    std::vector<Extended> played;
    for (int i = 0; i < 8; ++i) {
        Step(*sampler, In(true, false), 10 * Ms);
        played.push_back(Out(*sampler, sampler->ChannelOutput(1)));
    }
    EXPECT_TRUE(High(*sampler, sampler->PlayOutput()));
    // The end is met in a period of its own, which changes nothing.
    EXPECT_EQ(played, (std::vector<Extended>{1.5L, 10.0L, 20.0L, 20.0L, 1.5L, 10.0L, 20.0L, 20.0L}));
}

TEST_F(SamplerTest, AnotherChannelCountReadsTheSameBytesAndATruncatedSampleEndsThePlayback)
{
    auto sampler = Sampler(2, 1);
    Step(*sampler, In(true, true, {1.0L, 2.0L}));
    Step(*sampler, In(true, true, {3.0L, 4.0L}));
    Step(*sampler, In(true, true, {5.0L, 6.0L}));
    Step(*sampler, In(false, true));
    sampler->SetChannels(4);
    sampler->Loop = false;
    Step(*sampler, In(true, false));
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{1.0L, 2.0L, 3.0L, 4.0L}));
    // The second sample has only two of its four values: A1, A2 take them.
    Step(*sampler, In(true, false));
    EXPECT_FALSE(sampler->Active);
    EXPECT_EQ(Out(*sampler, sampler->ChannelOutput(1)), 5.0L);
    EXPECT_EQ(Out(*sampler, sampler->ChannelOutput(2)), 6.0L);
}

TEST_F(SamplerTest, CopiesToAndFromTheSampleFile)
{
    auto sampler = Sampler(1, 1);
    sampler->CopyToFile = true;
    sampler->SampleFileName = Program() + "Data/rec.smp";
    for (const Extended v : {0.5L, 1e40L, -0.0L})
        Step(*sampler, In(true, true, {v}));
    // A stop in the middle of a recording does not copy.
    sampler->SimulationStopped();
    EXPECT_FALSE(Exists("Data/rec.smp"));
    EXPECT_FALSE(High(*sampler, sampler->RecordOutput()));
    for (const Extended v : {0.5L, 1e40L, -0.0L})
        Step(*sampler, In(true, true, {v}));
    Step(*sampler, In(false, true));
    // Little-endian singles; too large a value becomes infinite.
    EXPECT_EQ(ReadFile("Data/rec.smp"), QByteArray::fromHex("0000003f0000807f00000080"));
    EXPECT_EQ(QDir(Path("Data")).entryList(QDir::Files), QStringList{"rec.smp"});
    // Playback copies the sample file in, found by its name in the data folder.
    WriteFile("Data/other.smp", Singles({7.0f, 8.0f}));
    sampler->SampleFileName = "somewhere/else/OTHER.SMP";
    sampler->Loop = false;
    Step(*sampler, In(true, false));
    EXPECT_EQ(sampler->SampleFileName, Program() + "Data/other.smp");
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{7.0L}));
    Step(*sampler, In(true, false));
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{8.0L}));
    Step(*sampler, In(false, false));
    // Without copying, a later playback plays what the last copy brought.
    sampler->CopyToFile = false;
    Step(*sampler, In(true, false));
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{7.0L}));
}

TEST_F(SamplerTest, AMissingOrUnplainSampleFilePlaysNothing)
{
    auto sampler = Sampler(1, 1);
    sampler->CopyToFile = true;
    ASSERT_EQ(::mkfifo(Path("Data/pipe.smp").toLocal8Bit().constData(), 0600), 0);
    for (const char* name : {"missing.smp", "pipe.smp"}) {
        SCOPED_TRACE(name);
        sampler->SampleFileName = Program() + "Data/" + name;
        sampler->Loop = false;
        Step(*sampler, In(true, false, {3.0L}));
        EXPECT_FALSE(sampler->Active);
        EXPECT_FALSE(High(*sampler, sampler->PlayOutput()));
        Step(*sampler, In(false, false, {3.0L}));
        // With loop it stays active and leaves the outputs alone.
        sampler->Loop = true;
        Step(*sampler, In(true, false, {4.0L}));
        Step(*sampler, In(true, false, {5.0L}));
        EXPECT_TRUE(sampler->Active);
        EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{3.0L}));
        Step(*sampler, In(false, false, {3.0L}));
        // Nothing to play is also what a later playback without the copy plays.
        sampler->CopyToFile = false;
        sampler->Loop = false;
        Step(*sampler, In(true, false, {3.0L}));
        EXPECT_FALSE(sampler->Active);
        Step(*sampler, In(false, false, {3.0L}));
        sampler->CopyToFile = true;
    }
}

// A sample file of more than a gigabyte (about 4.6 hours of 16 channels at
// 1 ms; sparse here) plays from where it lies, and plays on as it was when
// it is deleted or replaced during the playback.
TEST_F(SamplerTest, AHugeSampleFilePlaysAndADeletedOneToo)
{
    auto sampler = Sampler(1, 1);
    sampler->CopyToFile = true;
    sampler->Loop = false;
    sampler->SampleFileName = Program() + "Data/huge.smp";
    WriteFile("Data/huge.smp", Singles({1.0f, 2.0f}));
    QFile huge(Path("Data/huge.smp"));
    ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
    ASSERT_TRUE(huge.resize((qint64(1) << 30) + 8));   // sparse: no disk
    huge.close();
    Step(*sampler, In(true, false, {9.0L}));
    EXPECT_TRUE(sampler->Active);
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{1.0L}));
    ASSERT_TRUE(QFile::remove(Path("Data/huge.smp")));
    WriteFile("Data/huge.smp", Singles({7.0f}));
    Step(*sampler, In(true, false, {9.0L}));
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{2.0L}));
    Step(*sampler, In(true, false, {9.0L}));
    EXPECT_EQ(Channels(*sampler), (std::vector<Extended>{0.0L}));   // the sparse part
    EXPECT_TRUE(sampler->Active);
}

// The working file lies in the temporary folder. When that folder is full,
// each sample the file refuses is lost, the recording keeps the whole
// samples before it, and the user is told once, with the working file and
// the system's reason; a recording that kept nothing leaves the earlier
// sample file as it was.
TEST_F(SamplerTest, AFullTemporaryFolderKeepsTheEarlierSampleFileOrWhatWasRecorded)
{
    const struct {
        const char* Name;
        int SamplesBeforeFull;   // of 16 channels: 64 fill the first page
    } cases[] = {{"full from the start", 0}, {"full after a page", 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TSmallTmpfs temp;
        if (!temp.Mounted())
            GTEST_SKIP() << "no tmpfs (not root)";
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.Path()));
        const QByteArray earlier = Singles({42.0f});
        WriteFile("Data/rec.smp", earlier);
        std::vector<TModalRequest> boxes;
        TModalHook hook([&](const TModalRequest& request) {
            boxes.push_back(request);
            return TModalAnswer::Button(IDOK);
        });
        {
            auto sampler = Sampler(16, 1);
            sampler->CopyToFile = true;
            sampler->SampleFileName = Program() + "Data/rec.smp";
            const std::vector<Extended> values(16, 1.5L);
            for (int i = 0; i < c.SamplesBeforeFull; ++i)
                Step(*sampler, In(true, true, values));
            temp.Fill();
            for (int i = 0; i < 3; ++i)
                Step(*sampler, In(true, true, values));
            Step(*sampler, In(false, true, values));
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        qputenv("TMPDIR", savedTemp);
        const QByteArray kept = ReadFile("Data/rec.smp");
        if (c.SamplesBeforeFull == 0)
            EXPECT_EQ(kept, earlier);
        else
            EXPECT_EQ(kept, Singles(std::vector<float>(std::size_t(16 * c.SamplesBeforeFull), 1.5f)));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].Text.find(QStringToAnsi(temp.Path()) + "/SMP"), AnsiString::npos) << boxes[0].Text;
        EXPECT_FALSE(boxes[0].Details.empty());
    }
}

TEST_F(SamplerTest, RecordAndSheet)
{
    auto sampler = Sampler(3, 250);
    sampler->Loop = false;
    sampler->CopyToFile = true;
    sampler->SampleFileName = "x.smp";
    auto copy = ReadBack<TBTSampler>(Record(*sampler), "TBTSampler");
    EXPECT_EQ(copy->Channels, 3);
    EXPECT_EQ(copy->OutputCount, 5);
    EXPECT_EQ(copy->SamplePeriod, 250);
    EXPECT_FALSE(copy->Loop);
    EXPECT_TRUE(copy->CopyToFile);
    EXPECT_EQ(copy->SampleFileName, "x.smp");
    EXPECT_EQ(Record(*copy), Record(*sampler));
    for (const Byte language : {0, 1, 2}) {
        LanguageIndex = language;
        Edit(*sampler, false);
        const std::vector<QStringList> expected{
            {"Kanäle"_utf8, "Abtastrate [ms]", "Wiedergabeschleife", "Aufzeichnung in Datei", "Datei [*.smp]"},
            {"Channels", "Sample rate [ms]", "Loop playback", "Record to file", "File [*.smp]"},
            {"Canaux", "Taux d´echantillonage [ms]"_utf8, "Lecture en boucle", "Enregistrement dans fichier",
             "Ficher [*.smp]"},
        };
        ASSERT_GE(RowCaptions.size(), 5);
        EXPECT_EQ(RowCaptions.mid(0, 5), expected[language]);
        EXPECT_EQ(HelpContext, 18575);
    }
    LanguageIndex = 0;
    Edit(*sampler, true, [](TDefault_Dlg& dlg) {
        dynamic_cast<TSpinPropEditor&>(*dlg.Props->Rows[0]->Editor).Spin->SetValue(16);
    });
    EXPECT_EQ(sampler->InputCount, 18);
    EXPECT_EQ(sampler->OutputCount, 18);
}

} // namespace
