// The Garlo module on the bench: on a COM port against a model on a pty, on
// the network against a model on 127.0.0.x that keeps the module's
// registers, so requests, read-backs and writes are checked against the
// module's state; the settings with the address rows, and the records.
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/quorin/GarloModel.h"
#include "drivers/vendors/quorin/IO_Garlo.h"
#include "engine/Language.h"
#include "fakes/ComPortFolder.h"
#include "platform/Dialogs.h"
#include "platform/Utf8Literal.h"
#include "support/DriverBench.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[static_cast<unsigned char>(c) >> 4];
        text += digits[static_cast<unsigned char>(c) & 15];
    }
    return text;
}

void SetInputs(TDriverBench& bench, const std::vector<const char*>& high)
{
    for (Integer i = 0; i < bench.Device().InputCount; ++i)
        bench.SetInput(i, false);
    for (const char* name : high)
        bench.SetInput(InputNamed(bench.Device(), name), true);
}

// The read ports' masks as the pins stand: "3F 00 20".
std::string ReadMasks(TIOInterface& device)
{
    std::string masks;
    for (Integer k = 0; k < 3; ++k)
        masks += char(device.Ports[TGarloProtocol::ReadB + k]->GetPinsAsMask16());
    return Hex(masks);
}

class GarloTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(QuorinDeviceRows()); }
    void TearDown() override { LanguageIndex = 0; }
};

TEST_F(GarloTest, SerialRequestsFollowThePinsAndRepliesSetThemOneByteAStep)
{
    struct TCase {
        const char* Name;
        Integer Reference;
        std::vector<const char*> High;
        const char* Request;
        std::string Reply;
        const char* Read;   // the read ports' masks afterwards
        Integer Adc0;       // raw, channel 0
        Extended Volts0;
    };
    const std::string adc512 = std::string("\x02\x00", 2) + std::string(10, '\0');
    const std::string adc1023 = std::string("\x03\xff", 2) + std::string(10, '\0');
    const TCase cases[] = {
        {"EveryLineAnOutput", 2, {}, "03 FF FF FF 00 00 00", std::string("\0\0\0", 3) + adc512, "00 00 00", 512,
         0.55054L},
        {"OnlyDRD2High", 2, {"DRD2"}, "03 FF FF FB 00 00 00", std::string("\0\0\x80", 3) + adc1023, "00 00 20", 1023,
         1.1L},
        {"D7Alone", 2, {"D7"}, "03 FF FF FF 00 00 80", std::string("\x3f\xc0\x03", 3) + adc512, "3F 00 00", 512,
         0.55054L},
        {"External", 0, {"B0", "C5", "DRB5"}, "00 DF FF FF 01 20 00", std::string(15, '\0'), "00 00 00", 0, 0},
        {"Vcc", 1, {"DRC0", "D2"}, "01 FF FE FF 00 00 04", std::string(15, '\0'), "00 00 00", 0, 0},
    };
    TQuorinSerialRig<TGarloSerialModel, TQUORIN_Multi> rig("TQUORIN_Multi");
    auto& [pty, bench, folder, model, garlo] = rig;
    bench.Start();
    ASSERT_TRUE(garlo.GetComm().IsOpen());
    TIOPort& adc = *garlo.Ports[TGarloProtocol::Analog];
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        garlo.Garlo.Reference = c.Reference;
        SetInputs(bench, c.High);
        model.Scripted = {c.Reply};
        bench.Step();
        const auto request = model.Serve(2000);
        ASSERT_TRUE(request);
        EXPECT_EQ(Hex(*request), c.Request);
        QElapsedTimer waited;
        waited.start();
        while (garlo.GetComm().InQueue() < 15 && waited.elapsed() < 2000)
            QThread::usleep(200);
        // One byte a step, and no request before the reply is whole.
        const std::string before = ReadMasks(garlo);
        bench.Step(14);
        EXPECT_TRUE(garlo.Awaiting());
        EXPECT_EQ(ReadMasks(garlo), before);
        bench.Step();
        EXPECT_FALSE(garlo.Awaiting());
        EXPECT_EQ(pty.Device.Read(1, 0), "");
        EXPECT_EQ(ReadMasks(garlo), c.Read);
        EXPECT_EQ(adc.Pins[0]->GetRawValue(), c.Adc0);
        EXPECT_NEAR(double(adc.Pins[0]->GetValue()), double(c.Volts0), 1e-5);
        EXPECT_EQ(adc.Pins[0]->Max, 1.1L);
    }
    bench.Stop();
}

// No reply time-out of its own on the COM port: a reply that stops short
// keeps the module waiting for its rest, asking nothing more; a rest that
// comes in the pause a module sending its reply whole may make (the line
// and a busy machine) completes the reply, read as its request's. A reply
// whose rest stays away longer is given up, before the 3 s a reply not
// begun is waited for, told once, and the module asked again; the values
// read stay.
TEST_F(GarloTest, AReplyThatStopsShortIsWaitedForItsRestThenAskedAgain)
{
    LanguageIndex = 1;
    TQuorinSerialRig<TGarloSerialModel, TQUORIN_Multi> rig("TQUORIN_Multi");
    auto& [pty, bench, folder, model, garlo] = rig;
    garlo.Garlo.RequestDelay = 0;
    TModalHook boxes{[](const TModalRequest&) { return TModalAnswer::Button(IDOK); }};
    bench.Start();
    ASSERT_TRUE(garlo.GetComm().IsOpen());
    const auto waitQueued = [&, &garlo = garlo](Integer count) {
        QElapsedTimer waited;
        waited.start();
        while (garlo.GetComm().InQueue() < count && waited.elapsed() < 2000)
            QThread::usleep(200);
    };
    model.Registers.Adc = {0x123, 0x234, 0x345, 0x056, 0x167, 0x278};
    const std::string reply = model.Registers.Answer(std::string(7, '\0'));
    model.Scripted = {reply.substr(0, 10)};
    bench.Step();
    ASSERT_TRUE(model.Serve(2000));
    waitQueued(10);
    bench.Step(10);
    ASSERT_EQ(garlo.Reply.Size(), 10u);
    // Paused within the line's pace (its replies have no mark).
    for (int i = 0; i < 1; ++i) {
        bench.Clock().AdvanceMs(100);
        bench.Step();
    }
    EXPECT_TRUE(garlo.Awaiting());
    EXPECT_EQ(pty.Device.Read(1, 0), "");
    pty.Device.Write(reply.substr(10));
    waitQueued(5);
    bench.Step(5);
    EXPECT_FALSE(garlo.Awaiting());
    EXPECT_EQ(garlo.Ports[TGarloProtocol::Analog]->Pins[0]->GetRawValue(), 0x123);
    // Short for good: given up, and asked again once the line stayed quiet.
    model.Scripted = {reply.substr(0, 10)};
    bench.Step();
    ASSERT_TRUE(model.Serve(2000));
    waitQueued(10);
    bench.Step(10);
    int waitedMs = 0;
    for (; waitedMs < 10000 && garlo.Awaiting(); waitedMs += 100) {
        bench.Clock().AdvanceMs(100);
        bench.Step();
    }
    EXPECT_FALSE(garlo.Awaiting()) << "a reply that stopped short stalled the module";
    EXPECT_LT(waitedMs, 3000) << "a reply's rest was awaited as long as a reply not begun";
    for (int i = 0; i < 100 && !garlo.Awaiting(); ++i) {
        bench.Clock().AdvanceMs(100);
        bench.Step();
    }
    EXPECT_TRUE(model.Serve(2000)) << "never asked again";
    EXPECT_EQ(garlo.Ports[TGarloProtocol::Analog]->Pins[0]->GetRawValue(), 0x123);
    bench.Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.Requests().size(), 1u);
}

// A network Garlo pointed at its model, with short waits.
class GarloNetTest : public RavlinNetTest {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        TDriverBench::RegisterRows(QuorinDeviceRows());
    }

    // Steps until the device sent its next request; its clock time.
    static Cardinal NextRequest(TDriverBench& bench, Integer limitMs = 30000)
    {
        auto& garlo = bench.DeviceAs<TQUORIN_Multi>();
        for (Integer i = 0; i < limitMs && !garlo.Awaiting(); ++i)
            bench.Step();
        EXPECT_TRUE(garlo.Awaiting());
        return garlo.LastRequest;
    }
    // One request and its reply.
    static std::string Exchange(TDriverBench& bench, TGarloNetModel& model)
    {
        NextRequest(bench);
        bench.Step();
        const auto payloads = model.Payloads();
        return payloads.empty() ? std::string() : Hex(payloads.back());
    }
};

TEST_F(GarloNetTest, ProhibitedWritesReadBackOnlyAndAShortAnswerBacksOffTwentySeconds)
{
    TRavlinNetRig<TGarloNetModel, TQUORIN_Multi> rig("TQUORIN_Garlo_NET", "127.0.0.71", port_);
    auto& [model, bench, garlo] = rig;
    ASSERT_TRUE(model.Module.Bound());
    model.With([](TGarloRegisters& r, auto&) {
        r.Direction = {0x00, 0x00, 0x00};
        r.Outside = {0x21, 0x3F, 0x80};
        r.Adc[0] = 512;
        return 0;
    });
    EXPECT_TRUE(garlo.ProhibitWrite);
    bench.Start();
    SetInputs(bench, {"D7", "B0"});

    EXPECT_EQ(Exchange(bench, model), "83 00 00 00 00 00 00");
    EXPECT_EQ(ReadMasks(garlo), "21 3F 20");
    EXPECT_NEAR(double(garlo.Ports[TGarloProtocol::Analog]->Pins[0]->GetValue()), 0.55054, 1e-5);
    // However the pins change, the module's registers stay as they are.
    SetInputs(bench, {"DRB1", "C3"});
    EXPECT_EQ(Exchange(bench, model), "83 00 00 00 00 00 00");
    EXPECT_EQ(model.Registers().Direction, (std::array<unsigned char, 3>{0, 0, 0}));
    EXPECT_EQ(model.Registers().Output, (std::array<unsigned char, 3>{0, 0, 0}));

    // A 15-byte answer to the read-back is a failure: the pins stay, and the
    // next request comes the delay plus 20 s after this one.
    model.With([](TGarloRegisters& r, auto& scripted) {
        r.Outside = {0, 0, 0};
        scripted.push_back(std::string(15, '\x3f'));
        return 0;
    });
    const Cardinal failed = NextRequest(bench);
    bench.Step();
    EXPECT_EQ(garlo.BackOff, TQUORIN_Multi::BackOffMs);
    EXPECT_EQ(ReadMasks(garlo), "21 3F 20");
    EXPECT_EQ(NextRequest(bench) - failed, 200u + 20000u);
    bench.Step();
    EXPECT_EQ(garlo.BackOff, 0u);
    EXPECT_EQ(ReadMasks(garlo), "00 00 00");
    bench.Stop();
}

TEST_F(GarloNetTest, ASilentModuleIsAskedOncePerDelayAndBackOffSendToSend)
{
    TRavlinNetRig<TGarloNetModel, TQUORIN_Multi> rig("TQUORIN_Garlo_NET", "127.0.0.72", port_);
    auto& [model, bench, garlo] = rig;
    ASSERT_TRUE(model.Module.Bound());
    model.With([](TGarloRegisters&, auto& scripted) {
        scripted.assign(3, "");
        return 0;
    });
    garlo.Garlo.RequestDelay = 50;
    bench.Start();
    // The start pauses 100 ms while the circuit steps, and has sent nothing yet.
    EXPECT_GE(bench.IdleSteps, 100);
    EXPECT_FALSE(garlo.Awaiting());
    Cardinal last = NextRequest(bench);
    for (int i = 0; i < 2; ++i) {
        bench.Step();   // the receive waits for nothing
        const Cardinal next = NextRequest(bench);
        EXPECT_EQ(next - last, 50u + 20000u);
        last = next;
    }
    bench.Stop();
    // The last request gets no answer to wait for: wait for its arrival.
    QElapsedTimer waited;
    waited.start();
    while (model.Payloads().size() < 3 && waited.elapsed() < 2000)
        QThread::usleep(200);
    EXPECT_EQ(model.Payloads().size(), 3u);
}

TEST_F(GarloNetTest, AllowedWritesFollowTheReadBackAndKeepWhatTheCircuitLeft)
{
    TRavlinNetRig<TGarloNetModel, TQUORIN_Multi> rig("TQUORIN_Garlo_NET", "127.0.0.73", port_);
    auto& [model, bench, garlo] = rig;
    ASSERT_TRUE(model.Module.Bound());
    // Every line of the module is an input; the circuit wants outputs.
    model.With([](TGarloRegisters& r, auto&) {
        r.Direction = {0x00, 0x00, 0x00};
        r.Outside = {0x05, 0x00, 0x00};
        return 0;
    });
    garlo.ProhibitWrite = false;
    garlo.Garlo.Reference = 1;
    bench.Start();

    // Nothing changed yet: a read-back. It shows the registers differ from
    // the direction pins, so the next request writes directions and outputs.
    EXPECT_EQ(Exchange(bench, model), "81 00 00 00 00 00 00");
    EXPECT_EQ(ReadMasks(garlo), "05 00 00");
    EXPECT_EQ(Exchange(bench, model), "01 FF FF FF 00 00 00");
    EXPECT_EQ(model.Registers().Direction, (std::array<unsigned char, 3>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Exchange(bench, model), "81 00 00 00 00 00 00");
    EXPECT_EQ(Exchange(bench, model), "81 00 00 00 00 00 00");

    // The module's B outputs were set from elsewhere; the circuit changes D7
    // only, so B keeps the module's state.
    model.With([](TGarloRegisters& r, auto&) {
        r.Output[0] = 0x05;
        return 0;
    });
    EXPECT_EQ(Exchange(bench, model), "81 00 00 00 00 00 00");
    EXPECT_EQ(ReadMasks(garlo), "05 00 00");
    SetInputs(bench, {"D7"});
    EXPECT_EQ(Exchange(bench, model), "01 FF FF FF 05 00 80");
    EXPECT_EQ(model.Registers().Output, (std::array<unsigned char, 3>{0x05, 0x00, 0x80}));
    EXPECT_EQ(ReadMasks(garlo), "05 00 20");

    // D2 becomes an input: its direction bit and its write pin go out.
    SetInputs(bench, {"D7", "DRD2"});
    EXPECT_EQ(Exchange(bench, model), "01 FF FF FB 05 00 80");
    EXPECT_EQ(model.Registers().Direction, (std::array<unsigned char, 3>{0xFF, 0xFF, 0xFB}));
    bench.Stop();
}

TEST_F(GarloNetTest, SettingsRowsRecordsAndAPortThatIsNone)
{
    const struct {
        Integer Language;
        const char* Select;
        const char* Options;
        const char* Prohibit;
    } languages[] = {{0, "Auswählen"_utf8, "Optionen", "Schreibzugriff verbieten"},
                     {1, "Select", "Options", "Prohibit Write Access"},
                     {2, "Select", "Options", "Prohibit Write Access"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.Language);
        LanguageIndex = l.Language;
        TDriverBench bench("TQUORIN_Garlo_NET");
        bench.Settings(TDriverBench::Cancel);
        std::vector<AnsiString> captions;
        for (const TSettingsRow& row : bench.LastRows)
            captions.push_back(row.Caption);
        EXPECT_EQ(captions, (std::vector<AnsiString>{"UDP", "IP / Host", "Port", "Ravlin / Garlo", "ADC VREF",
                                                     "SOURCE", "VREF [mV] ", l.Options, "Request Delay [ms] ",
                                                     l.Prohibit,
                                                     bench.LastRows.back().Caption}));
        EXPECT_EQ(bench.LastRows[1].Text, "0.0.0.0");
        EXPECT_EQ(bench.LastRows[2].Text, "37155");
        EXPECT_EQ(bench.LastRows[5].Items, (std::vector<AnsiString>{"EXTERNAL", "VCC", "INTERNAL 1.1 V"}));
        EXPECT_EQ(bench.LastRows[5].Value, 2);
        EXPECT_EQ(bench.LastRows[8].Value, 200);
        EXPECT_EQ(bench.LastRows[9].Value, 1);
    }
    // The bench's end resets the language.
    LanguageIndex = 1;
    TDriverBench bench("TQUORIN_Garlo_NET");
    auto& garlo = bench.DeviceAs<TQUORIN_Multi>();
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.SetText("IP / Host", "10.0.0.7");
        page.SetText("Port", "40000");
        page.Set("SOURCE", 0);
        page.Set("Prohibit Write Access", 0);
    });
    EXPECT_EQ(garlo.Host, "10.0.0.7");
    EXPECT_EQ(garlo.Port, 40000);
    EXPECT_EQ(garlo.Garlo.Reference, 0);
    EXPECT_FALSE(garlo.ProhibitWrite);
    EXPECT_TRUE(bench.RecordReadsBack());
    // A port that is none is told, and the device keeps its port.
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.SetText("Port", "port"); });
    EXPECT_EQ(garlo.Port, 40000);
    EXPECT_TRUE(bench.StayedOpen);
    EXPECT_EQ(bench.Boxes(), std::vector<AnsiString>{"\"port\" is not a valid port number (0 to 65535)."});
    EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) {
        page.SetText("IP / Host", "elsewhere");
        page.Set("VREF [mV] ", 2500);
    }));
}

TEST_F(GarloTest, SerialSettingsAndRecord)
{
    TDriverBench bench("TQUORIN_Multi");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.Set("COM", 4);
        page.Set("SOURCE", 1);
        page.Set("VREF [mV] ", 5000);
        page.Set("Request Delay [ms] ", 30);
    });
    std::vector<AnsiString> captions;
    for (const TSettingsRow& row : bench.LastRows)
        captions.push_back(row.Caption);
    EXPECT_EQ(captions, (std::vector<AnsiString>{"COM", "ADC VREF", "SOURCE", "VREF [mV] ", "Optionen",
                                                 "Request Delay [ms] ", "Zur Laufzeit einstellbar"}));
    auto& garlo = bench.DeviceAs<TQUORIN_Multi>();
    EXPECT_EQ(garlo.ComNumber, 4);
    EXPECT_EQ(garlo.Garlo.Reference, 1);
    EXPECT_EQ(garlo.Garlo.VRefMv, 5000);
    EXPECT_EQ(garlo.Garlo.RequestDelay, 30);
    EXPECT_TRUE(bench.RecordReadsBack());
    // The port names and pins of both twins, as the component shows them.
    EXPECT_EQ(garlo.Ports[2]->PortName, "Port D (read) ");
    EXPECT_EQ(garlo.Ports[8]->PortName, "Data Direction D (HI=INPUT)");
    EXPECT_EQ(garlo.Ports[8]->Pins[0]->Description, "Data Direction D2");
    EXPECT_EQ(garlo.Ports[8]->Pins[5]->ShortName, "DRD7");
    EXPECT_EQ(garlo.Ports[4]->Pins[5]->Description, "Port C (write) 5");
    EXPECT_EQ(garlo.Ports[9]->Pins[5]->ShortName, "ADC5");
    EXPECT_EQ(garlo.InputCount, 36);
}

TEST_F(GarloTest, RecordsEndWithTheModulesFieldsAfterTheDeviceRecord)
{
    struct TCase {
        const char* Class;
        std::function<void(TIOInterface&)> Set;
        TBytes Tail;
    };
    const TCase cases[] = {
        {"TQUORIN_Multi",
         [](TIOInterface& device) {
             auto& garlo = dynamic_cast<TQUORIN_Multi&>(device);
             garlo.SetComPort(4);
             garlo.Garlo = {.Reference = 1, .VRefMv = 5000, .RequestDelay = 30};
         },
         TStreamBytes().Raw({4}).Int(1).Int(5000).Int(30).Bytes},
        {"TQUORIN_Garlo_NET",
         [](TIOInterface& device) {
             auto& garlo = dynamic_cast<TQUORIN_Multi&>(device);
             garlo.Host = "10.0.0.7";
             garlo.Port = 40000;
             garlo.Garlo.Reference = 0;
             garlo.ProhibitWrite = false;
         },
         TStreamBytes().Str("10.0.0.7").Int(40000).Int(0).Int(1100).Int(200).Bool(false).Bytes},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class);
        c.Set(bench.Device());
        const TBytes record = bench.Record();
        ASSERT_GT(record.size(), c.Tail.size());
        EXPECT_EQ(TBytes(record.end() - std::ptrdiff_t(c.Tail.size()), record.end()), c.Tail);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    // A reference the module does not have damages the record.
    TDriverBench bench("TQUORIN_Garlo_NET");
    TBytes record = bench.Record();
    const TBytes tail = TStreamBytes().Int(2).Int(1100).Int(200).Bool(true).Bytes;
    ASSERT_EQ(TBytes(record.end() - std::ptrdiff_t(tail.size()), record.end()), tail);
    record[record.size() - tail.size() + 1] = 3;
    EXPECT_THROW(bench.ReadRecord(record), EReadError);
}

} // namespace
