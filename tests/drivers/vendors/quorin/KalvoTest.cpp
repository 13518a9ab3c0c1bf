// The Kalvo devices on the bench: the upload at start, the poll built from
// the output pins, the value line onto the Read pins, the pace and the
// back-off, against a model on a pty and on 127.0.0.x; the settings rows,
// the records and the pins of a placed and a loaded device.
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/SerialModule.h"
#include "drivers/vendors/quorin/IO_QUORIN_Kalvo.h"
#include "drivers/vendors/quorin/KalvoModel.h"
#include "engine/AnsiLiteral.h"
#include "fakes/ComPortFolder.h"
#include "support/DriverBench.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <string>
#include <vector>

namespace {

double ReadPin(TIOInterface& device, Integer port, Integer pin)
{
    return double(device.Ports[std::size_t(port)]->Pins[std::size_t(pin)]->GetValue());
}

// Steps until done, within a deadline of real time. Each step lets real
// time pass too: the module model answers on a thread of its own, and a
// loaded machine would otherwise see the fake clock run past the reply
// wait before that thread ran at all.
bool StepUntil(TDriverBench& bench, const std::function<bool()>& done, int deadlineMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > deadlineMs)
            return false;
        bench.Step();
        QThread::usleep(100);
    }
    return true;
}

// The blocks with their letter.
std::size_t Count(const std::vector<std::string>& blocks, char letter)
{
    return std::size_t(std::count_if(blocks.begin(), blocks.end(), [&](const std::string& b) { return b[0] == letter; }));
}

// The bench's clock moves with every pause of the line and the module.
class KalvoBenchSleep {
public:
    explicit KalvoBenchSleep(TDriverBench& bench)
    {
        SetModuleSleep([&bench](Cardinal ms) {
            bench.Clock().AdvanceMs(ms);
            QThread::usleep(100);
        });
    }
    ~KalvoBenchSleep() { SetModuleSleep(nullptr); }
};

const std::array<std::string, 16> KalvoValues = {"  0.5 ", "  AUS ", "      ", "  EIN ", "ERR   ", "23.5\xB0",
                                                 " -3.25", "  ON  ", "  OFF ", "100   ", "1E3   ", "x     "};

class KalvoSerialTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(QuorinDeviceRows()); }
};

TEST_F(KalvoSerialTest, UploadsAtStartThenPollsWithTheOutputsAndTakesTheValues)
{
    TPtyPair pty;
    TDriverBench bench("TQUORIN_Kalvo");
    TComPortFolder folder;
    folder.Map({{3, pty.PortName()}});
    KalvoBenchSleep sleep(bench);
    auto& kalvo = bench.DeviceAs<TQUORIN_Kalvo>();
    kalvo.SetComPort(3);
    TKalvoSerialModel model(pty.Device);
    model.With([](TKalvoRegisters& r) { return r.Values = KalvoValues, 0; });
    bench.SetInputValue(InputNamed(kalvo, "DB0"), 5);
    bench.Start();
    ASSERT_TRUE(kalvo.GetComm().IsOpen());
    EXPECT_EQ(model.Blocks().size(), 25u);
    ASSERT_TRUE(StepUntil(bench, [&] { return Count(model.Blocks(), 'B') == 1 && !kalvo.Awaiting(); }));
    EXPECT_EQ(model.Blocks().back(), "B100000000000--------");
    const double expected[12] = {0.5, 0, 0, 5, 1e12, 23.5, -3.25, 5, 0, 100, 1000, 0};
    for (Integer i = 0; i < 12; ++i)
        EXPECT_EQ(ReadPin(kalvo, i / 6, i % 6), expected[i]) << i;
    EXPECT_EQ(kalvo.Kalvo.Config.Channel(3).LiveText, "  true ");

    // A line whose CR is a LF: dropped, the pins keep their values.
    model.With([](TKalvoRegisters& r) {
        r.Values[0] = "  9.0 ";
        r.LineEnd = "\n\n";
        return 0;
    });
    ASSERT_TRUE(StepUntil(bench, [&] { return Count(model.Blocks(), 'B') == 2 && !kalvo.Awaiting(); }));
    EXPECT_EQ(ReadPin(kalvo, 0, 0), 0.5);
    bench.Stop();
}

TEST_F(KalvoSerialTest, PollsFollowTheRequestDelayAcrossTheTickWrapAndAfterASilentModule)
{
    TPtyPair pty;
    TDriverBench bench("TQUORIN_Kalvo");
    TComPortFolder folder;
    folder.Map({{3, pty.PortName()}});
    KalvoBenchSleep sleep(bench);
    auto& kalvo = bench.DeviceAs<TQUORIN_Kalvo>();
    kalvo.SetComPort(3);
    kalvo.Kalvo.AutoUpload = false;
    TKalvoSerialModel model(pty.Device);
    bench.Start();
    EXPECT_TRUE(model.Blocks().empty());
    // Delay 0: request step, reply step, request step ...
    bench.Step();
    EXPECT_TRUE(kalvo.Awaiting());
    ASSERT_TRUE(StepUntil(bench, [&] { return !kalvo.Awaiting(); }));
    bench.Step();
    EXPECT_TRUE(kalvo.Awaiting());
    ASSERT_TRUE(StepUntil(bench, [&] { return !kalvo.Awaiting(); }));

    // 1000 ms: nothing before the delay passed.
    kalvo.Kalvo.RequestDelay = 1000;
    const std::size_t polls = model.Blocks().size();
    bench.Step(200);
    EXPECT_FALSE(kalvo.Awaiting());
    EXPECT_EQ(model.Blocks().size(), polls);
    bench.Clock().AdvanceMs(1000);
    bench.Step();
    EXPECT_TRUE(kalvo.Awaiting());
    ASSERT_TRUE(StepUntil(bench, [&] { return !kalvo.Awaiting(); }));

    // The tick count wrapped: the last poll lies ahead, so the pace starts
    // again from the wrapped count.
    bench.Clock().SetTickCount(0xFFFFFF00u);
    bench.Step();
    EXPECT_TRUE(kalvo.Awaiting());
    ASSERT_TRUE(StepUntil(bench, [&] { return !kalvo.Awaiting(); }));
    EXPECT_GE(kalvo.LastRequest, 0xFFFFFF00u);
    bench.Clock().SetTickCount(5);
    bench.Step();
    EXPECT_FALSE(kalvo.Awaiting());
    EXPECT_LT(kalvo.LastRequest, 100u);
    bench.Clock().AdvanceMs(1000);
    bench.Step();
    EXPECT_TRUE(kalvo.Awaiting());
    ASSERT_TRUE(StepUntil(bench, [&] { return !kalvo.Awaiting(); }));
    kalvo.Kalvo.RequestDelay = 0;

    // Silent: the reply wait gives up after 2000 ms (the board stepping
    // meanwhile) and tells it; the line quiet since the poll, the next goes
    // out at once.
    model.With([](TKalvoRegisters& r) { return r.AnswerBlocks = r.Blocks.size() + 0; });
    const std::size_t before = model.Blocks().size();
    bench.Step();
    ASSERT_TRUE(StepUntil(bench, [&] { return !kalvo.Awaiting(); }));
    ASSERT_TRUE(StepUntil(bench, [&] { return model.Blocks().size() == before + 2; }));
    bench.Stop();
}

class KalvoNetTest : public RavlinNetTest {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        TDriverBench::RegisterRows(QuorinDeviceRows());
    }
};

TEST_F(KalvoNetTest, UploadsThenPollsWithoutWritingAndBacksOffAfterASilentModule)
{
    TKalvoNetModel model("127.0.0.3", port_);
    ASSERT_TRUE(model.Module.Bound());
    model.With([](TKalvoRegisters& r) { return r.Values = KalvoValues, 0; });
    TDriverBench bench("TQUORIN_KalvoNET");
    auto& kalvo = bench.DeviceAs<TQUORIN_Kalvo>();
    EXPECT_TRUE(kalvo.ProhibitWrite);
    EXPECT_EQ(kalvo.Host, "192.168.2.221");
    EXPECT_EQ(kalvo.Kalvo.RequestDelay, 500);
    kalvo.Host = "127.0.0.3";
    kalvo.Port = port_;
    kalvo.Kalvo.RequestDelay = 50;
    bench.SetInputValue(InputNamed(kalvo, "DC5"), 5);
    bench.Start();
    EXPECT_EQ(model.Blocks().size(), 25u);
    ASSERT_TRUE(StepUntil(bench, [&] { return Count(model.Blocks(), 'B') == 1 && !kalvo.Awaiting(); }));
    EXPECT_EQ(model.Blocks().back(), "Bxxxxxxxxxxxx--------");
    EXPECT_EQ(ReadPin(kalvo, 0, 3), 5);
    EXPECT_EQ(ReadPin(kalvo, 0, 4), 1e12);
    EXPECT_EQ(ReadPin(kalvo, 1, 0), -3.25);

    kalvo.ProhibitWrite = false;
    ASSERT_TRUE(StepUntil(bench, [&] { return Count(model.Blocks(), 'B') == 2 && !kalvo.Awaiting(); }));
    EXPECT_EQ(model.Blocks().back(), "B000000000001--------");

    model.With([](TKalvoRegisters& r) { return r.AnswerBlocks = r.Blocks.size(); });
    ASSERT_TRUE(StepUntil(bench, [&] { return Count(model.Blocks(), 'B') == 3 && !kalvo.Awaiting(); }));
    EXPECT_EQ(ReadPin(kalvo, 1, 0), -3.25);
    // The silent poll was given up after the link's answer time: it backs
    // off, and the next poll waits the delay and 20 s.
    EXPECT_EQ(kalvo.BackOff, TQUORIN_Kalvo::BackOffMs);
    EXPECT_FALSE(kalvo.Awaiting());
    EXPECT_EQ(Count(model.Blocks(), 'B'), 3u);
    const Cardinal failed = kalvo.LastRequest;
    // A line of the right length without its CR is no answer: the back-off stays.
    model.With([](TKalvoRegisters& r) { return r.AnswerBlocks = 1000, r.LineEnd = "\n\n", 0; });
    ASSERT_TRUE(StepUntil(bench, [&] { return Count(model.Blocks(), 'B') == 4 && !kalvo.Awaiting(); }, 60000));
    EXPECT_GE(kalvo.LastRequest - failed, 50u + 20000u);
    EXPECT_EQ(kalvo.BackOff, TQUORIN_Kalvo::BackOffMs);
    model.With([](TKalvoRegisters& r) { return r.LineEnd = "\r\n", 0; });
    ASSERT_TRUE(StepUntil(bench, [&] { return Count(model.Blocks(), 'B') == 5 && !kalvo.Awaiting(); }, 60000));
    EXPECT_EQ(kalvo.BackOff, 0u);
    bench.Stop();
}

TEST_F(KalvoNetTest, AnUnreachableHostBacksOff)
{
    TDriverBench bench("TQUORIN_KalvoNET");
    auto& kalvo = bench.DeviceAs<TQUORIN_Kalvo>();
    kalvo.Host = "bad name";
    kalvo.Port = port_;
    bench.Start();   // the upload fails at its first block
    bench.Clock().AdvanceMs(500);
    bench.Step();
    EXPECT_FALSE(kalvo.Awaiting());
    EXPECT_EQ(kalvo.BackOff, TQUORIN_Kalvo::BackOffMs);
    EXPECT_FALSE(kalvo.Kalvo.Config.Failed);
    bench.Stop();
}

TEST_F(KalvoNetTest, SettingsRecordsAndPins)
{
    struct TCase {
        const char* Class;
        std::vector<AnsiString> Captions;
        TBytes Head, Tail;
    };
    const TCase cases[] = {
        {"TQUORIN_Kalvo", {"COM", "Konfiguration", "Auto-Upload", "Optionen", "Request Delay [ms] "},
         TStreamBytes().Raw({4}).Int(30).Bytes, TStreamBytes().Bool(false).Bytes},
        {"TQUORIN_KalvoNET",
         {"Auto-Upload", "Optionen", "Request Delay [ms] ", "Schreibzugriff verbieten"},
         TStreamBytes().Str("192.168.2.221").Int(37155).Int(30).Bytes, TStreamBytes().Bool(false).Bool(false).Bytes},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class);
        const Integer inputs = bench.Device().InputCount;
        EXPECT_EQ(inputs, 12);
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            if (c.Captions[0] == "COM")
                page.Set("COM", 4);
            else
                page.Set("Schreibzugriff verbieten", 0);
            page.Set("Auto-Upload", 0);
            page.Set("Request Delay [ms] ", 30);
        });
        std::vector<AnsiString> captions;
        for (const TSettingsRow& row : bench.LastRows)
            if (std::find(c.Captions.begin(), c.Captions.end(), row.Caption) != c.Captions.end())
                captions.push_back(row.Caption);
        EXPECT_EQ(captions, c.Captions);
        TBytes record = bench.Record();
        EXPECT_EQ(TBytes(record.end() - std::ptrdiff_t(c.Tail.size()), record.end()), c.Tail);
        EXPECT_NE(std::search(record.begin(), record.end(), c.Head.begin(), c.Head.end()), record.end());
        EXPECT_TRUE(bench.RecordReadsBack());
        bench.ReadRecord(record);
        EXPECT_EQ(bench.Device().InputCount, inputs);   // a loaded device offers the same inputs
        const auto& ports = bench.Device().Ports;
        ASSERT_EQ(ports.size(), 4u);
        EXPECT_EQ(ports[0]->PortName, "Read B");
        EXPECT_EQ(ports[1]->Pins[5]->ShortName, "C5");
        EXPECT_EQ(ports[1]->Pins[5]->Description, "Read C5");
        EXPECT_EQ(ports[3]->PortName, "Digital Out C");
        EXPECT_EQ(ports[2]->Pins[0]->ShortName, "DB0");
        EXPECT_EQ(ports[2]->Pins[0]->Description, "Digital Out B0");
        EXPECT_EQ(ports[2]->Pins[0]->ChannelMode, 1);
    }
}

} // namespace
