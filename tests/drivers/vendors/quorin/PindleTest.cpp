// The Pindle module on the bench: on a COM port against a model on a pty
// and on the network against a model on 127.0.0.x, both keeping the
// module's counters and registers, so each command is checked by what the
// module did with it; the settings with the address rows, and the records.
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/quorin/IO_Pindle.h"
#include "drivers/vendors/quorin/PindleModel.h"
#include "fakes/ComPortFolder.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"
#include "support/DriverBench.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <string>
#include <vector>

namespace {

// The component input of a device pin by its description ("Reset Z1").
Integer PindleInput(TIOInterface& device, const AnsiString& description)
{
    for (Integer i = 0; i < device.InputCount; ++i)
        if (device.getInputLongName(i) == description)
            return i;
    ADD_FAILURE() << description;
    return 0;
}

struct TPinLevel {
    const char* Pin;
    Extended Value;
};

void SetPins(TDriverBench& bench, const std::vector<TPinLevel>& pins)
{
    for (const TPinLevel& pin : pins)
        bench.SetInputValue(PindleInput(bench.Device(), pin.Pin), pin.Value);
}

// A run of pin changes and the commands the module logs for them, one
// request after another.
struct TPindleCase {
    const char* Name;
    std::vector<TPinLevel> Pins;
    std::vector<const char*> Commands;
};

class PindleNetTest : public RavlinNetTest {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        TDriverBench::RegisterRows(QuorinDeviceRows());
    }
    static std::vector<std::string> Since(const std::vector<std::string>& log, std::size_t from)
    {
        return {log.begin() + std::ptrdiff_t(std::min(from, log.size())), log.end()};
    }
};

TEST_F(PindleNetTest, CommandsFollowTheChoiceOrderAndEveryFallingEdgeIsSentOnce)
{
    const TPindleCase cases[] = {
        {"StartSendsDirectionsAndOutputs", {}, {"Z FF", "Y 00", "00"}},
        {"RisingEdgesSendNothing", {{"Reset CN2", 5}, {"Load Z1", 5}, {"Count Z1 (write)", 1234}}, {"00"}},
        {"ResetAndLoadInOneStep", {{"Reset CN2", 0}, {"Load Z1", 0}}, {"B", "J 1234", "00"}},
        {"D7Alone", {{"Port D (write) 7", 5}}, {"Y 80", "00"}},
        {"AllLinesInputs",
         {{"Data Direction D2", 5}, {"Data Direction D3", 5}, {"Data Direction D4", 5}, {"Data Direction D5", 5},
          {"Data Direction D6", 5}, {"Data Direction D7", 5}},
         {"Z 03", "00"}},
        {"FreqLowByte", {{"FREQ D6", 300}}, {"X 2C", "00"}},
        {"ResetsBeforeLoadsBeforeRegisters",
         {{"Load CN1", 5}, {"Reset Z3", 5}, {"Count CN1 (write)", -2}}, {"00"}},
        {"", {{"Load CN1", 0}, {"Reset Z3", 0}, {"Port D (write) 2", 5}}, {"F", "G -2", "Y 84", "00"}},
        // A Load edge is kept even when the pin rises before its request.
        {"PulseBetweenRequests", {{"Reset CN1", 5}, {"Load CN3", 5}}, {"00"}},
        {"", {{"Reset CN1", 0}, {"Load CN3", 0}}, {"A"}},
        {"", {{"Load CN3", 5}}, {"I 0", "00"}},
    };
    TRavlinNetRig<TPindleNetModel, TQUORIN_Pindle> rig("TQUORIN_Pindle_NET", "127.0.0.74", port_);
    auto& [model, bench, pindle] = rig;
    ASSERT_TRUE(model.Module.Bound());
    model.With([](TPindleRegisters& r, auto&) {
        r.Counters = {-1, 77, 5, -32768, 9, 10};
        r.Outside = {0x21, 0x3F, 0x80};
        return 0;
    });
    pindle.Pindle.RequestDelay = 0;
    bench.Start();
    for (const TPindleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetPins(bench, c.Pins);
        const std::size_t before = model.Registers().Log.size();
        for (std::size_t i = 0; i < c.Commands.size(); ++i) {
            // Each step pauses 20 ms while the circuit keeps stepping.
            const Integer idle = bench.IdleSteps;
            Exchange(bench);
            EXPECT_GE(bench.IdleSteps - idle, 40);
        }
        const std::vector<std::string> expected(c.Commands.begin(), c.Commands.end());
        EXPECT_EQ(Since(model.Registers().Log, before), expected);
    }
    // The module's counters as it kept them, and the signs of both widths.
    const auto& ports = pindle.Ports;
    EXPECT_EQ(ports[0]->Pins[0]->GetValue(), 0);   // loaded, then reset
    EXPECT_EQ(ports[1]->Pins[0]->GetValue(), 0);
    EXPECT_EQ(ports[2]->Pins[0]->GetValue(), 0);   // loaded with 0
    EXPECT_EQ(ports[3]->Pins[0]->GetValue(), 1234);
    EXPECT_EQ(ports[5]->Pins[0]->GetValue(), 0);
    EXPECT_EQ(ports[TPindleProtocol::ReadB]->GetPinsAsMask16(), 0x21);
    EXPECT_EQ(ports[TPindleProtocol::ReadB + 1]->GetPinsAsMask16(), 0x3F);
    // D7 is an input again: it reads the outside level.
    EXPECT_EQ(ports[TPindleProtocol::ReadB + 2]->GetPinsAsMask16(), 0x20);
    bench.Stop();

    // A restart sends directions and outputs again, though no pin changed.
    const std::size_t before = model.Registers().Log.size();
    bench.Start();
    Exchange(bench);
    Exchange(bench);
    EXPECT_EQ(Since(model.Registers().Log, before), (std::vector<std::string>{"Z 03", "Y 84"}));
    bench.Stop();
}

TEST_F(PindleNetTest, RepliesGiveSignedCountersOfBothWidths)
{
    TRavlinNetRig<TPindleNetModel, TQUORIN_Pindle> rig("TQUORIN_Pindle_NET", "127.0.0.75", port_);
    auto& [model, bench, pindle] = rig;
    ASSERT_TRUE(model.Module.Bound());
    model.With([](TPindleRegisters& r, auto&) {
        r.Counters = {-1, 0x7FFFFFFF, -2147483647 - 1, -32768, 32767, -1};
        return 0;
    });
    bench.Start();
    Exchange(bench);
    const double expected[] = {-1, 2147483647.0, -2147483648.0, -32768, 32767, -1};
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(double(pindle.Ports[k]->Pins[0]->GetValue()), expected[k]) << k;
    bench.Stop();
}

TEST_F(PindleNetTest, ASilentModuleKeepsThePinsAndBacksOffTwentySeconds)
{
    TRavlinNetRig<TPindleNetModel, TQUORIN_Pindle> rig("TQUORIN_Pindle_NET", "127.0.0.76", port_);
    auto& [model, bench, pindle] = rig;
    ASSERT_TRUE(model.Module.Bound());
    model.With([](TPindleRegisters& r, auto& scripted) {
        r.Counters[0] = 42;
        scripted.assign(2, "");
        scripted.push_back(std::string(20, '\x01'));   // a short reply fails too
        return 0;
    });
    pindle.Pindle.RequestDelay = 50;
    bench.Start();
    Cardinal last = 0;
    for (int i = 0; i < 3; ++i) {
        Exchange(bench);
        EXPECT_EQ(pindle.BackOff, TQUORIN_Pindle::BackOffMs);
        EXPECT_EQ(pindle.Ports[0]->Pins[0]->GetValue(), 0);
        if (i > 0) {
            EXPECT_EQ(pindle.LastRequest - last, 50u + 20000u);
        }
        last = pindle.LastRequest;
    }
    Exchange(bench);
    EXPECT_EQ(pindle.BackOff, 0u);
    EXPECT_EQ(pindle.Ports[0]->Pins[0]->GetValue(), 42);
    bench.Stop();
}

class PindleTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(QuorinDeviceRows()); }

    // The serial twin on a pty with its model.
    struct TSerialRig : TQuorinSerialRig<TPindleSerialModel, TQUORIN_Pindle> {
        TSerialRig() : TQuorinSerialRig("TQUORIN_Dadu") {}
        // One step's command, answered unless silent, and the reply taken.
        std::string Exchange(bool silent = false)
        {
            Bench.Step();
            const auto command = Model.Serve(2000, silent);
            if (!command)
                return "none";
            if (!silent)
                TakeReply();
            return *command;
        }
        void TakeReply()
        {
            QElapsedTimer waited;
            waited.start();
            while (Device.GetComm().InQueue() < 21 && waited.elapsed() < 2000)
                QThread::usleep(200);
            Bench.Step();
            EXPECT_FALSE(Device.Awaiting());
        }
    };
};

TEST_F(PindleTest, SerialTwinTakesOneEdgeARequestAndSeesOnlyWhatStillStands)
{
    const TPindleCase cases[] = {
        {"StartSendsDirectionsAndOutputs", {}, {"Z FF", "Y 00", "00"}},
        {"RisingEdgesSendNothing", {{"Reset CN2", 5}, {"Load Z1", 5}, {"Count Z1 (write)", 77}}, {"00"}},
        // The Load edge waits for the next request and is still there.
        {"ResetAndLoadInOneStep", {{"Reset CN2", 0}, {"Load Z1", 0}}, {"B", "J 77", "00"}},
        {"D7AndAllLinesInputs",
         {{"Port D (write) 7", 5}, {"Data Direction D2", 5}, {"Data Direction D3", 5}, {"Data Direction D4", 5},
          {"Data Direction D5", 5}, {"Data Direction D6", 5}, {"Data Direction D7", 5}},
         {"Z 03", "Y 80", "00"}},
        {"Raised", {{"Reset CN1", 5}, {"Load Z2", 5}}, {"00"}},
    };
    TSerialRig rig;
    rig.Model.Registers.Counters = {-1, 3, 0, -32768, 0, 0};
    rig.Bench.Start();
    ASSERT_TRUE(rig.Device.GetComm().IsOpen());
    for (const TPindleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetPins(rig.Bench, c.Pins);
        std::vector<std::string> sent;
        for (std::size_t i = 0; i < c.Commands.size(); ++i)
            sent.push_back(rig.Exchange());
        EXPECT_EQ(sent, std::vector<std::string>(c.Commands.begin(), c.Commands.end()));
    }
    EXPECT_EQ(rig.Device.Ports[0]->Pins[0]->GetValue(), -1);
    EXPECT_EQ(rig.Device.Ports[1]->Pins[0]->GetValue(), 0);
    EXPECT_EQ(rig.Device.Ports[3]->Pins[0]->GetValue(), 77);

    // Both fall in one step, but the Load pin rises again before the next
    // request: only the reset goes out.
    SetPins(rig.Bench, {{"Reset CN1", 0}, {"Load Z2", 0}});
    rig.Bench.Step();
    SetPins(rig.Bench, {{"Load Z2", 5}});
    ASSERT_EQ(rig.Model.Serve(2000), "A");
    rig.TakeReply();
    EXPECT_EQ(rig.Exchange(), "00");
    EXPECT_EQ(rig.Exchange(), "00");
    rig.Bench.Stop();
}

TEST_F(PindleTest, ASilentSerialModuleIsWaitedForThreeSecondsThenAskedAgain)
{
    TSerialRig rig;
    rig.Bench.Start();
    rig.Bench.Step();
    EXPECT_EQ(rig.Model.Serve(2000, true), "Z FF");
    // No reply time-out of its own: the device keeps waiting in its phase
    // and sends nothing more while the reply could come 3 s late, the steps
    // going on; then the reply is given up, and with it what port D took:
    // its register goes again.
    for (const Int64 ms : {1100, 1500, 400}) {
        rig.Bench.Clock().AdvanceMs(ms);
        rig.Bench.Step(20);
        EXPECT_TRUE(rig.Device.Awaiting());
        EXPECT_EQ(rig.Pty.Device.Read(1, 0), "");
    }
    for (int i = 0; i < 100 && rig.Device.Awaiting(); ++i) {
        rig.Bench.Clock().AdvanceMs(100);
        rig.Bench.Step();
    }
    EXPECT_FALSE(rig.Device.Awaiting()) << "a silent module stalled the device";
    for (int i = 0; i < 100 && !rig.Device.Awaiting(); ++i) {
        rig.Bench.Clock().AdvanceMs(100);
        rig.Bench.Step();
    }
    EXPECT_EQ(rig.Model.Serve(2000, true), "Z FF");
    rig.Bench.Stop();
    rig.Bench.Start();
    EXPECT_EQ(rig.Exchange(), "Z FF");
    EXPECT_EQ(rig.Exchange(), "Y 00");
    rig.Bench.Stop();
}

TEST_F(PindleTest, SettingsRecordsAndTheSerialTwinsNames)
{
    // Files name the serial twin either way.
    EXPECT_STREQ(DriverClassByName("TQUORIN_Pindle"), "TQUORIN_Dadu");
    struct TCase {
        const char* Class;
        std::vector<AnsiString> Captions;
        std::function<void(TSettingsPage&)> Set;
        TBytes Tail;
    };
    const TCase cases[] = {
        {"TQUORIN_Dadu",
         {"COM", "Optionen", "Request Delay [ms] ", "Zur Laufzeit einstellbar"},
         [](TSettingsPage& page) {
             page.Set("COM", 4);
             page.Set("Request Delay [ms] ", 30);
         },
         TStreamBytes().Raw({4}).Int(30).Bytes},
        {"TQUORIN_Pindle_NET",
         {"UDP", "IP / Host", "Port", "Ravlin / Pindle", "Optionen", "Request Delay [ms] "},
         [](TSettingsPage& page) {
             page.SetText("IP / Host", "10.0.0.7");
             // a port in Persian digits
             page.SetText("Port", QStringToAnsi(QString::fromUtf8("\u06F4\u06F0\u06F0\u06F0\u06F1"_utf8)));
             page.Set("Request Delay [ms] ", 30);
         },
         TStreamBytes().Str("10.0.0.7").Int(40001).Int(30).Bytes},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class);
        bench.Settings(TDriverBench::Ok, c.Set);
        std::vector<AnsiString> captions;
        for (const TSettingsRow& row : bench.LastRows)
            captions.push_back(row.Caption);
        captions.resize(std::min(captions.size(), c.Captions.size()));
        EXPECT_EQ(captions, c.Captions);
        const TBytes record = bench.Record();
        ASSERT_GT(record.size(), c.Tail.size());
        EXPECT_EQ(TBytes(record.end() - std::ptrdiff_t(c.Tail.size()), record.end()), c.Tail);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    // The ports as the component shows them.
    TDriverBench bench("TQUORIN_Pindle_NET");
    const auto& ports = bench.Device().Ports;
    EXPECT_EQ(ports[4]->PortName, "Counter Z2");
    EXPECT_EQ(ports[3]->Pins[2]->ShortName, "|LD1");
    EXPECT_EQ(ports[0]->Pins[2]->ShortName, "|LD1");
    EXPECT_EQ(ports[9]->Pins.size(), 7u);
    EXPECT_EQ(ports[9]->Pins[6]->ShortName, "FREQ");
    EXPECT_EQ(ports[9]->Pins[6]->Max, 255);
    EXPECT_EQ(ports[10]->PortName, "Data Direction D (HI=INPUT)");
}

} // namespace
