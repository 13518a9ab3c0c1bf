// The AUX lines of a network module on the bench against a model on
// 127.0.0.x that keeps the lines and logs every text: replies onto the READ
// pins, the changed outputs before "GETAUX" in one send step, the write bar,
// failures and their back-off; the settings and the record.
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/quorin/AuxModel.h"
#include "drivers/vendors/quorin/IO_AuxNet.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"
#include "support/DriverBench.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <string>
#include <vector>

namespace {

class AuxNetTest : public RavlinNetTest {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        TDriverBench::RegisterRows(QuorinDeviceRows());
    }

    // The device on the model with no request delay, started.
    TQUORIN_AUX_NET& Started(TDriverBench& bench, const TAuxModel& model)
    {
        auto& aux = bench.DeviceAs<TQUORIN_AUX_NET>();
        aux.Host = "127.0.0.1";
        aux.Port = model.Port();
        aux.RequestDelay = 0;
        bench.Start();
        return aux;
    }
    // Steps until a send step went out; the texts the model got from it.
    static std::vector<std::string> SendStep(TDriverBench& bench, TAuxModel& model)
    {
        auto& aux = bench.DeviceAs<TQUORIN_AUX_NET>();
        const std::size_t before = model.Log().size();
        for (Integer i = 0; i < 30000 && !aux.Awaiting(); ++i)
            bench.Step();
        EXPECT_TRUE(aux.Awaiting());
        // Every text of the step ends with "GETAUX".
        QElapsedTimer waited;
        waited.start();
        std::vector<std::string> log = model.Log();
        while ((log.size() == before || log.back() != "GETAUX") && waited.elapsed() < 2000) {
            QThread::usleep(200);
            log = model.Log();
        }
        return {log.begin() + std::ptrdiff_t(before), log.end()};
    }
    static void ReceiveStep(TDriverBench& bench)
    {
        bench.Step();
        EXPECT_FALSE(bench.DeviceAs<TQUORIN_AUX_NET>().Awaiting());
    }
};

TEST_F(AuxNetTest, RepliesOfFourHexCharactersSetTheReadPinsAndOthersBackOff)
{
    // READ mask: C0..C5 bits 0..5, D2..D7 bits 6..11, LED bit 12.
    const struct {
        std::string Reply;   // "": silence
        Word Mask;           // the READ pins afterwards
        bool Taken;
    } cases[] = {
        {"3F55", 0x157F, true},
        {"00FC", 0x0FC0, true},
        {"1g2Z", 0x0210, true},   // only 1 and 2 count: 1020h
        {"3f55", 0x157F, true},
        {"12345", 0x157F, false},  // longer: lost by the socket
        {"00F", 0x157F, false},
        {"", 0x157F, false},
        {std::string("0\0FC", 4), 0x0000, true},   // up to the first 00h: "0"
    };
    TAuxModel model("127.0.0.1", port_);
    ASSERT_TRUE(model.Bound());
    TDriverBench bench("TQUORIN_AUX_NET");
    auto& aux = Started(bench, model);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reply);
        model.With([&](TAuxModel& m) {
            m.Scripted.push_back(c.Reply);
            return 0;
        });
        const Cardinal last = aux.LastRequest;
        const bool backingOff = aux.BackOff != 0;
        EXPECT_EQ(SendStep(bench, model), std::vector<std::string>{"GETAUX"});
        // After a failure the next poll waits 20 s.
        if (backingOff) {
            EXPECT_EQ(aux.LastRequest - last, 20000u);
        }
        ReceiveStep(bench);
        EXPECT_EQ(aux.Ports[TQUORIN_AUX_NET::Read]->GetPinsAsMask16(), c.Mask);
        EXPECT_EQ(aux.BackOff, c.Taken ? 0u : TQUORIN_AUX_NET::BackOffMs);
    }
    bench.Stop();
}

TEST_F(AuxNetTest, ChangedOutputsGoOutInPinOrderBeforeThePollOnceWritingIsAllowed)
{
    TAuxModel model("127.0.0.1", port_);
    ASSERT_TRUE(model.Bound());
    model.With([](TAuxModel& m) {
        m.OutsideC = 0x05;
        return 0;
    });
    TDriverBench bench("TQUORIN_AUX_NET");
    auto& aux = Started(bench, model);
    EXPECT_TRUE(aux.ProhibitWrite);
    const Integer d3 = InputNamed(aux, "D3");
    const Integer d7 = InputNamed(aux, "D7");
    const Integer led = InputNamed(aux, "LED");

    // Barred: only the poll, whatever changes.
    bench.SetInput(led, true);
    bench.SetInput(d3, true);
    EXPECT_EQ(SendStep(bench, model), std::vector<std::string>{"GETAUX"});
    ReceiveStep(bench);
    EXPECT_EQ(aux.Ports[TQUORIN_AUX_NET::Read]->GetPinsAsMask16(), 0x0005);

    // Allowed: what changed meanwhile goes out, in pin order, in one step.
    aux.ProhibitWrite = false;
    EXPECT_EQ(SendStep(bench, model), (std::vector<std::string>{"AUXD3ON", "LEDON", "GETAUX"}));
    ReceiveStep(bench);
    EXPECT_EQ(aux.Ports[TQUORIN_AUX_NET::Read]->GetPinsAsMask16(), 0x1000 | 0x0080 | 0x0005);
    EXPECT_EQ(SendStep(bench, model), std::vector<std::string>{"GETAUX"});
    ReceiveStep(bench);

    bench.SetInput(d7, true);
    bench.SetInput(d3, false);
    bench.SetInput(led, false);
    EXPECT_EQ(SendStep(bench, model), (std::vector<std::string>{"AUXD3OFF", "AUXD7ON", "LEDOFF", "GETAUX"}));
    ReceiveStep(bench);
    EXPECT_EQ(aux.Ports[TQUORIN_AUX_NET::Read]->GetPinsAsMask16(), 0x0800 | 0x0005);
    bench.Stop();
}

TEST_F(AuxNetTest, AHostThatDoesNotResolveBacksOffAndKeepsTheChangeForLater)
{
    TAuxModel model("127.0.0.1", port_);
    ASSERT_TRUE(model.Bound());
    TDriverBench bench("TQUORIN_AUX_NET");
    auto& aux = bench.DeviceAs<TQUORIN_AUX_NET>();
    aux.Host = "bad name";
    aux.Port = model.Port();
    aux.ProhibitWrite = false;
    aux.RequestDelay = 0;
    bench.Start();
    bench.SetInput(InputNamed(aux, "D5"), true);
    bench.Step(2);
    EXPECT_FALSE(aux.Awaiting());
    EXPECT_EQ(aux.BackOff, TQUORIN_AUX_NET::BackOffMs);
    const Cardinal failed = aux.LastRequest;
    aux.Host = "127.0.0.1";
    EXPECT_EQ(SendStep(bench, model), (std::vector<std::string>{"AUXD5ON", "GETAUX"}));
    EXPECT_EQ(aux.LastRequest - failed, 20000u);
    ReceiveStep(bench);
    EXPECT_EQ(aux.BackOff, 0u);
    bench.Stop();
}

TEST_F(AuxNetTest, SettingsAndRecord)
{
    TDriverBench bench("TQUORIN_AUX_NET");
    auto& aux = bench.DeviceAs<TQUORIN_AUX_NET>();
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.SetText("IP / Host", "10.0.0.7");
        // a port in Persian digits
        page.SetText("Port", QStringToAnsi(QString::fromUtf8("\u06F4\u06F0\u06F0\u06F0\u06F1"_utf8)));
        page.Set("Request Delay [ms] ", 30);
        page.Set("Schreibzugriff verbieten", 0);
    });
    std::vector<AnsiString> captions;
    for (const TSettingsRow& row : bench.LastRows)
        captions.push_back(row.Caption);
    captions.resize(std::min<std::size_t>(captions.size(), 7));
    EXPECT_EQ(captions, (std::vector<AnsiString>{"UDP", "IP / Host", "Port", "Ravlin / AUX", "Optionen",
                                                 "Request Delay [ms] ", "Schreibzugriff verbieten"}));
    EXPECT_EQ(aux.Host, "10.0.0.7");
    EXPECT_EQ(aux.Port, 40001);
    EXPECT_FALSE(aux.ProhibitWrite);
    const TBytes tail = TStreamBytes().Str("10.0.0.7").Int(40001).Int(30).Bool(false).Bytes;
    const TBytes record = bench.Record();
    ASSERT_GT(record.size(), tail.size());
    EXPECT_EQ(TBytes(record.end() - std::ptrdiff_t(tail.size()), record.end()), tail);
    EXPECT_TRUE(bench.RecordReadsBack());
    EXPECT_EQ(aux.Ports[TQUORIN_AUX_NET::Read]->Pins.size(), 13u);
    EXPECT_EQ(aux.Ports[TQUORIN_AUX_NET::Write]->Pins[6]->ShortName, "LED");
}

} // namespace
