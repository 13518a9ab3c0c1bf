// The FREQ module on the bench: requests built from the pins and options,
// the generators' derived pins and the measured values from replies, on the
// network against a model on 127.0.0.x and on a COM port against a model on
// a pty; the settings and the records.
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/quorin/FreqModel.h"
#include "drivers/vendors/quorin/IO_Freq.h"
#include "engine/Globals.h"
#include "fakes/ComPortFolder.h"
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

// One input to change before an exchange: the pin's short name, as InputNamed looks it up, and the
// value to put on it.
struct TFreqPin {
    const char* Pin;
    Extended Value;
};

// Ports and Pins are indexed without a bounds check, so callers pass the TFreqProtocol constants
// or a pin number known to exist in that port.
Extended PinValue(TIOInterface& device, Integer port, Integer pin)
{
    return device.Ports[std::size_t(port)]->Pins[std::size_t(pin)]->GetValue();
}

// The base SetUp runs first, then the device rows are registered, because each rig creates its
// device from a class name such as "TQuorinFreqNet".
class FreqNetTest : public RavlinNetTest {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        TDriverBench::RegisterRows(QuorinDeviceRows());
    }
};

TEST_F(FreqNetTest, RequestsFollowPinsAndOptionsAndDeriveTheGenerators)
{
    // Pins lists only what changes against the case before. One rig serves the whole table, so
    // earlier inputs keep their values and the order of the cases matters: the 80 that Gen1Mode3
    // puts in byte 1 is still there in every later request.
    struct TCase {
        const char* Name;
        std::vector<TFreqPin> Pins;
        const char* Request;
        double F1, PW1, TimeHigh, TimeLow, PW2, PW3;
    };
    // Counting request bytes from 0, CP1 is byte 1, CP3 byte 2, and TH2 and TL2 are low byte first
    // in bytes 4 to 7: 600 is 0258h and goes as 58 02. Gen1Mode2 gives 18432000 / (2 * 256 * (71 +
    // 1)) = 500 Hz, while Gen1Mode3 gives 18432000 / (256 * 256) = 281.25 Hz whatever the compare
    // value. Generator 2 with 200 high and 600 low has a duty of 200 / 800 = 25 %. A low time of 0
    // clears both times and the duty, though the request still carries C8 for the high time.
    const TCase cases[] = {
        {"Nothing", {}, "00 00 00 00 00 00 00 00 20 83", 0, 50, 0, 0, 0, 0},
        {"Gen1Mode2", {{"SC1", 4}, {"MD1", 2}, {"CP1", 71}}, "00 47 00 24 00 00 00 00 20 83", 500, 50, 0, 0, 0, 0},
        {"Compare255", {{"CP1", 255}}, "00 FF 00 24 00 00 00 00 20 83", 0, 50, 0, 0, 0, 0},
        {"Gen1Mode3", {{"MD1", 3}, {"CP1", 128}}, "00 80 00 34 00 00 00 00 20 83", 281.25, 50, 0, 0, 0, 0},
        {"Gen2Pulses", {{"TB2", 1}, {"TH2", 200}, {"TL2", 600}, {"CP3", 128}}, "00 80 80 74 C8 00 58 02 20 83",
         281.25, 50, 0.1, 0.3, 25, 50},
        {"TimeLowZero", {{"TL2", 0}}, "00 80 80 74 C8 00 00 00 20 83", 281.25, 50, 0, 0, 0, 50},
        {"AllOutputsHighGate5",
         {{"B2", 5}, {"B3", 5}, {"B5", 5}, {"D3", 5}, {"D6", 5}, {"D7", 5}, {"GT", 5}, {"EC1", 5}},
         "FD 80 80 74 C8 00 00 00 80 83", 281.25, 50, 0, 0, 0, 50},
        {"EdgesRise", {{"|RES", 5}, {"|TG2", 5}, {"CT2", 5}}, "FD 80 80 74 C8 00 00 00 88 83", 281.25, 50, 0, 0, 0,
         50},
        {"EdgesFall", {{"|RES", 0}, {"|TG2", 0}}, "FD 80 80 7C C8 00 00 00 98 83", 281.25, 50, 0, 0, 0, 50},
        {"EdgesOnce", {}, "FD 80 80 74 C8 00 00 00 88 83", 281.25, 50, 0, 0, 0, 50},
    };
    // The rig holds the model, the bench and the device together. The binding below only names its
    // members, so the rig must outlive every use of them.
    TRavlinNetRig<TFreqNetModel, TQuorinFreq> rig("TQuorinFreqNet", "127.0.0.77", port_);
    auto& [model, bench, freq] = rig;
    ASSERT_TRUE(model.Module.Bound());
    // The write bar is on by default and shows as the 80h bit in the last request byte, which is
    // why every request in the table ends in 83.
    EXPECT_TRUE(freq.ProhibitWrite);
    // Without a delay between requests, each exchange can bring a new request built from the pins
    // just set.
    freq.Freq.RequestDelay = 0;
    bench.Start();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The three edge cases depend on this carrying over. A fall of |RES sets 08h in byte 3 and
        // a fall of |TG2 sets 10h in byte 8, each for one request: EdgesOnce changes no pin and
        // both bits are gone. The 08h in byte 8 stays, since CT2 is a level and is still high.
        for (const TFreqPin& pin : c.Pins)
            bench.SetInputValue(InputNamed(freq, pin.Pin), pin.Value);
        Exchange(bench, 100);
        EXPECT_EQ(model.LastRequest(), c.Request);
        EXPECT_NEAR(double(PinValue(freq, TFreqProtocol::Gen1, 4)), c.F1, 1e-9);
        EXPECT_EQ(double(PinValue(freq, TFreqProtocol::Gen1, 5)), c.PW1);
        EXPECT_NEAR(double(PinValue(freq, TFreqProtocol::Gen2, 5)), c.TimeHigh, 1e-12);
        EXPECT_NEAR(double(PinValue(freq, TFreqProtocol::Gen2, 6)), c.TimeLow, 1e-12);
        EXPECT_EQ(double(PinValue(freq, TFreqProtocol::Gen2, 7)), c.PW2);
        EXPECT_EQ(double(PinValue(freq, TFreqProtocol::Gen3, 1)), c.PW3);
    }
    // The option switches, another reference and writes allowed.
    freq.Freq = {.Reference = 1, .ResetInput = true, .EnableInput = true, .SyncInput = true, .ClockOutput = true};
    // The assignment above replaces all the options, so a member it doesn't name, such as
    // RequestDelay, returns to its default.
    freq.ProhibitWrite = false;
    Exchange(bench, 100);
    // The four switches add 47h to byte 8, turning 88 into CF. The last byte goes from 83 to 01:
    // the write bar is gone and the reference is now 1.
    EXPECT_EQ(model.LastRequest(), "FD 80 80 74 C8 00 00 00 CF 01");
    bench.Stop();
}

TEST_F(FreqNetTest, RepliesGiveFrequencyPeriodElapsedTimeAndCount)
{
    // A, B, C, N and Gate are what the module replies; the other fields are what the counter pins
    // must then show.
    struct TCase {
        const char* Name;
        std::uint32_t A, B, C, N;
        unsigned char Gate;
        double F, Period, Elapsed, Count;
    };
    // One time stamp unit in seconds, about 13.9 microseconds. In PeriodWins, B - A = 720 units
    // make 0.01 s and so 100 Hz, and C - B = 80 units are the elapsed time. In SignalStopped the
    // elapsed 7280 units are about ten periods, so the frequency drops to 0 while the period
    // stays.
    const double tick = 256 / 18432000.0;
    const TCase cases[] = {
        // The period measurement wins over the count; G 0 leaves it unrounded.
        {"PeriodWins", 1000, 1720, 1800, 7, 0, 100, 0.01, 80 * tick, 7},
        {"SignalStopped", 1000, 1720, 9000, 7, 0, 0, 0.01, 7280 * tick, 7},
        // Nothing measured: no period, and the elapsed time stays.
        {"NothingMeasured", 0, 0, 0, 0, 0, 0, 0, 7280 * tick, 0},
        {"Gate255SevenDigits", 5, 5, 5, 3148148, 255, 1234568, 1 / 1234567.843137, 0, 0},
        {"Gate3ThreeDigits", 5, 5, 5, 37037, 3, 1230000, 0.03 / 37037, 0, 0},
    };
    // The cases share one device, so their order counts: NothingMeasured expects the elapsed time
    // left by SignalStopped. Equal stamps other than zero do set it to 0. They also leave the
    // frequency to the count over a gate of 10 ms per unit: 3148148 / 2.55 s = 1234567.84 Hz,
    // shown as 1234568. The period comes from the unrounded value.
    TRavlinNetRig<TFreqNetModel, TQuorinFreq> rig("TQuorinFreqNet", "127.0.0.78", port_);
    auto& [model, bench, freq] = rig;
    ASSERT_TRUE(model.Module.Bound());
    // Set once, since the loop below changes only the stamps, the count and the gate code; these
    // values are checked after the last case.
    model.With([](TFreqRegisters& r) {
        r.Lines = {0x21, 0x3F, 0x80};
        r.Adc[0] = 512;
        return 0;
    });
    freq.Freq.RequestDelay = 0;
    bench.Start();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        model.With([&](TFreqRegisters& r) {
            r.A = c.A, r.B = c.B, r.C = c.C, r.N = c.N, r.Gate = c.Gate;
            return 0;
        });
        Exchange(bench, 100);
        EXPECT_NEAR(double(PinValue(freq, TFreqProtocol::Counter, TFreqProtocol::Frequency)), c.F, 1e-6);
        EXPECT_NEAR(double(PinValue(freq, TFreqProtocol::Counter, TFreqProtocol::Period)), c.Period, 1e-12);
        EXPECT_NEAR(double(PinValue(freq, TFreqProtocol::Counter, TFreqProtocol::Elapsed)), c.Elapsed, 1e-12);
        EXPECT_EQ(double(PinValue(freq, TFreqProtocol::Counter, TFreqProtocol::Count)), c.Count);
    }
    EXPECT_EQ(freq.Ports[TFreqProtocol::ReadB]->GetPinsAsMask16(), 0x21);
    EXPECT_EQ(freq.Ports[TFreqProtocol::ReadB + 1]->GetPinsAsMask16(), 0x3F);
    // The D port's first pin is D2, so the register is shifted down by two: bit 7 of 80h arrives
    // as pin 5, which is 20h. The B and C registers come through unshifted.
    EXPECT_EQ(freq.Ports[TFreqProtocol::ReadB + 2]->GetPinsAsMask16(), 0x20);
    EXPECT_EQ(freq.Ports[TFreqProtocol::Adc]->Pins[0]->GetRawValue(), 512);
    // The reading fits a full scale of 1.1 V at 1023: 512 * 1.1 / 1023 = 0.55054. Dividing by 1024
    // would give 0.55 and miss the tolerance.
    EXPECT_NEAR(double(PinValue(freq, TFreqProtocol::Adc, 0)), 0.55054, 1e-5);
    bench.Stop();
}

TEST_F(FreqNetTest, ASilentModuleBacksOffTwentySeconds)
{
    TRavlinNetRig<TFreqNetModel, TQuorinFreq> rig("TQuorinFreqNet", "127.0.0.79", port_);
    auto& [model, bench, freq] = rig;
    ASSERT_TRUE(model.Module.Bound());
    // A silent model still logs the request and only withholds the reply.
    model.Silent = true;
    freq.Freq.RequestDelay = 50;
    bench.Start();
    Exchange(bench, 100);
    EXPECT_EQ(freq.BackOff, TQuorinFreq::BackOffMs);
    // LastRequest is the bench time of the latest request. The reference time is taken before the
    // module answers again, so the difference below is the full wait: the request delay of 50 ms
    // plus the back-off of 20000 ms.
    const Cardinal failed = freq.LastRequest;
    model.Silent = false;
    Exchange(bench, 100);
    EXPECT_EQ(freq.LastRequest - failed, 50u + 20000u);
    // One answered request ends the back-off at once.
    EXPECT_EQ(freq.BackOff, 0u);
    bench.Stop();
}

// The sheet opened during a run, after a request went unanswered, and
// closed with OK or Cancel: the record stays, and so does the back-off the
// next request waits for.
TEST_F(FreqNetTest, ASheetClosedDuringARunKeepsTheRecordAndTheBackOff)
{
    // Each button gets its own rig, so the back-off found after the sheet comes from this pass
    // alone.
    for (const TDriverBench::TButton button : {TDriverBench::Ok, TDriverBench::Cancel}) {
        SCOPED_TRACE(button == TDriverBench::Ok ? "OK" : "Cancel");
        TRavlinNetRig<TFreqNetModel, TQuorinFreq> rig("TQuorinFreqNet", "127.0.0.79", port_);
        auto& [model, bench, freq] = rig;
        ASSERT_TRUE(model.Module.Bound());
        model.Silent = true;
        freq.Freq.RequestDelay = 50;
        bench.Start();
        Exchange(bench, 100);
        const Cardinal failed = freq.LastRequest;
        // Taken before the sheet opens, so that any change made by closing it shows in the
        // comparison.
        const TBytes record = bench.Record();
        // The flag is global, so it is raised just around the sheet and lowered again before
        // anything else runs; left set, it would carry over into later tests.
        SimulationRunning = true;
        bench.Settings(button);
        SimulationRunning = false;
        EXPECT_EQ(bench.Record(), record);
        EXPECT_EQ(freq.BackOff, TQuorinFreq::BackOffMs);
        model.Silent = false;
        Exchange(bench, 100);
        // Comparing BackOff alone wouldn't show that the wait is obeyed; the time of the next
        // request does.
        EXPECT_EQ(freq.LastRequest - failed, 50u + 20000u);
        bench.Stop();
    }
}

// "Counter Reset" high, the sheet cancelled during the run, then low: the
// fall is still sent (the pin remembers the level across the read-back).
TEST_F(FreqNetTest, AFallAcrossASheetCancelledDuringARunIsSent)
{
    TRavlinNetRig<TFreqNetModel, TQuorinFreq> rig("TQuorinFreqNet", "127.0.0.78", port_);
    auto& [model, bench, freq] = rig;
    ASSERT_TRUE(model.Module.Bound());
    freq.Freq.RequestDelay = 0;
    bench.Start();
    // The rise itself sends nothing, as the all-zero start of the next request shows. It only
    // gives the pin a high level to fall from.
    bench.SetInputValue(InputNamed(freq, "|RES"), 5);
    Exchange(bench, 100);
    EXPECT_EQ(model.LastRequest(), "00 00 00 00 00 00 00 00 20 83");
    SimulationRunning = true;
    bench.Settings(TDriverBench::Cancel);
    SimulationRunning = false;
    bench.SetInputValue(InputNamed(freq, "|RES"), 0);
    Exchange(bench, 100);
    // Byte 3 carries the 08h of the fall. Had the Cancel reset the remembered level to low, the
    // second low would be no edge and this byte would be 00.
    EXPECT_EQ(model.LastRequest(), "00 00 00 08 00 00 00 00 20 83");
    bench.Stop();
}

// The board steps while the sheet is open during a run: a Cancel keeps
// what was read meanwhile, never the value from when the sheet opened.
TEST_F(FreqNetTest, AReadingTakenWhileTheSheetIsOpenOutlivesItsCancel)
{
    TRavlinNetRig<TFreqNetModel, TQuorinFreq> rig("TQuorinFreqNet", "127.0.0.78", port_);
    auto& [model, bench, freq] = rig;
    ASSERT_TRUE(model.Module.Bound());
    // The comma makes the lambda return 0 after the assignment; With passes that value on and it
    // is ignored here.
    model.With([](TFreqRegisters& r) { return r.Adc[0] = 512, 0; });
    freq.Freq.RequestDelay = 0;
    bench.Start();
    Exchange(bench, 100);
    ASSERT_EQ(freq.Ports[TFreqProtocol::Adc]->Pins[0]->GetRawValue(), 512);
    SimulationRunning = true;
    // The callback runs while the sheet is open, so these exchanges fall between its opening and
    // the Cancel. Model and bench are structured bindings, which a plain reference capture takes
    // only from C++20 on, hence the named references.
    bench.Settings(TDriverBench::Cancel, [&, &model = model, &bench = bench](TSettingsPage&) {
        model.With([](TFreqRegisters& r) { return r.Adc[0] = 1000, 0; });
        Exchange(bench, 100);
        Exchange(bench, 100);
    });
    SimulationRunning = false;
    EXPECT_EQ(freq.Ports[TFreqProtocol::Adc]->Pins[0]->GetRawValue(), 1000);
    bench.Stop();
}

TEST(FreqRounding, DigitsByGateAndDecade)
{
    // The number of digits depends on the gate code and on the size of the value: gate 255 keeps
    // four digits of 5678.9 but seven of 1234567.8, and gate 31 keeps two of 567.8. The last case
    // rounds up into the next decade.
    const struct {
        Integer Gate;
        double X, Expected;
    } cases[] = {
        {0, 123.456, 123.456},               // gate 0 rounds only below 0.1
        {0, 0.0123456789, 0.01234568},
        {31, 567.8, 570},
        {63, 567.8, 568},
        {255, 5678.9, 5679},
        {7, 0.567891, 0.56789},
        {100, 123.456789, 123.4568},          // another gate code: 7 digits
        {255, 1234567.8, 1234568},
        {3, 1234567.8, 1230000},
        {15, 99999.4, 100000},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(double(RoundSignificant(c.Gate, c.X)), c.Expected, 1e-9) << c.Gate << " " << c.X;
}

// The serial tests need no network fixture, only the registered rows.
class FreqTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(QuorinDeviceRows()); }
};

TEST_F(FreqTest, SerialRepliesAreLookedForEvery15msUntilTheReplyWaitAsksAgain)
{
    TQuorinSerialRig<TFreqSerialModel, TQuorinFreq> rig("TQuorinFreq");
    auto& [pty, bench, folder, model, freq] = rig;
    // Same stamps as the network case PeriodWins: 720 units between A and B, hence the 100 Hz
    // expected below.
    model.Registers = {.A = 1000, .B = 1720, .C = 1800, .N = 7};
    bench.Start();
    ASSERT_TRUE(freq.GetComm().IsOpen());
    bench.Step();
    // The first step has sent the request. The model then reads it silently, so the test decides
    // when the reply arrives.
    EXPECT_TRUE(freq.Awaiting());
    // The serial request never carries the write bar.
    ASSERT_EQ(model.Serve(2000, true), "00 00 00 00 00 00 00 00 20 03");
    bench.Step();   // looks, finds nothing
    // Answer builds the reply from the registers alone; the ten zero bytes merely stand in for a
    // request and are logged as one.
    pty.Device.Write(model.Registers.Answer(std::string(10, '\0')));
    QElapsedTimer waited;
    waited.start();
    // The pty delivers in real time while the bench clock moves only by steps. All 33 bytes must
    // be queued before stepping on, or the next look could find an incomplete reply. The 2 s limit
    // keeps a lost reply from hanging the test.
    while (freq.GetComm().InQueue() < 33 && waited.elapsed() < 2000)
        QThread::usleep(200);
    // The last look was one step before the reply was written. Fourteen steps later the bytes lie
    // unread, and the fifteenth looks again and takes them.
    bench.Step(14);
    EXPECT_TRUE(freq.Awaiting());
    bench.Step();
    EXPECT_FALSE(freq.Awaiting());
    EXPECT_EQ(double(PinValue(freq, TFreqProtocol::Counter, TFreqProtocol::Frequency)), 100);

    // A silent module: the steps go on, no new request within the reply
    // wait; after it the request goes again.
    bench.Step();
    ASSERT_TRUE(model.Serve(2000, true));
    bench.Step(500);
    EXPECT_TRUE(freq.Awaiting());
    // The device end has nothing to read, so no second request went out during those 500 steps.
    EXPECT_EQ(pty.Device.Read(1, 0), "");
    // The module sets no time-out: a reply 3 s late (a gate time of up to
    // 2.55 s and the line) is still awaited; then it is given up and, the
    // line quiet since the request, the request goes again at once.
    bench.Clock().AdvanceMs(3000);
    // Twenty steps cover at least one look at the port after the jump of the clock.
    bench.Step(20);
    EXPECT_TRUE(freq.Awaiting());
    // Together with the steps already made, this takes the wait beyond PatientMs.
    bench.Clock().AdvanceMs(TReplyWait::PatientMs - 3000);
    bench.Step(20);
    EXPECT_TRUE(model.Serve(2000, true));
    bench.Stop();
}

TEST_F(FreqTest, SettingsAndRecords)
{
    // Tail is the end of the record, from the first setting of the port kind onwards; what comes
    // before it isn't compared.
    struct TCase {
        const char* Class;
        std::vector<AnsiString> Captions;
        TBytes Tail;
    };
    // Rows common to both classes, in sheet order. The trailing blanks belong to the captions and
    // must match those passed to page.Set below.
    const std::vector<AnsiString> rows = {"ADC VREF",
                                          "SOURCE",
                                          "VREF [mV] ",
                                          "Konfiguration",
                                          "B0 = RESET input (Counter)",
                                          "B4 = ENABLE input (Counter) ",
                                          "B1 = SYNC/TRG input (Generator 2)",
                                          "D7 = CLOCK output (Gate)",
                                          "Optionen",
                                          "Request Delay [ms] "};
    std::vector<AnsiString> serial = {"COM"};
    serial.insert(serial.end(), rows.begin(), rows.end());
    std::vector<AnsiString> net = {"UDP", "IP / Host", "Port", "Ravlin / FREQ"};
    net.insert(net.end(), rows.begin(), rows.end());
    net.push_back("Schreibzugriff verbieten");
    // The record's order differs from the sheet's: the port settings, the four switches as B0, B4,
    // B1, D7, then the delay, the source and the reference voltage. The network class adds the
    // write bar at the end. Only B4 is switched on below, hence the single true in second place.
    const TCase cases[] = {
        {"TQuorinFreq", serial,
         TStreamBytes().Int(4).Bool(false).Bool(true).Bool(false).Bool(false).Int(30).Int(1).Int(5000).Bytes},
        {"TQuorinFreqNet", net,
         TStreamBytes()
             .Str("10.0.0.7")
             .Int(40001)
             .Bool(false)
             .Bool(true)
             .Bool(false)
             .Bool(false)
             .Int(30)
             .Int(1)
             .Int(5000)
             .Bool(false)
             .Bytes},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class);
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            if (c.Captions[0] == "COM")
                page.Set("COM", 4);
            else {
                page.SetText("IP / Host", "10.0.0.7");
                // a port in Persian digits
                page.SetText("Port", QStringToAnsi(QString::fromUtf8("\u06F4\u06F0\u06F0\u06F0\u06F1"_utf8)));
                page.Set("Schreibzugriff verbieten", 0);
            }
            page.Set("SOURCE", 1);
            page.Set("VREF [mV] ", 5000);
            page.Set("B4 = ENABLE input (Counter) ", 1);
            page.Set("Request Delay [ms] ", 30);
        });
        std::vector<AnsiString> captions;
        for (const TSettingsRow& row : bench.LastRows)
            captions.push_back(row.Caption);
        // Rows after the expected ones are ignored. Taking the smaller size keeps a sheet that is
        // too short from being padded with empty captions.
        captions.resize(std::min(captions.size(), c.Captions.size()));
        EXPECT_EQ(captions, c.Captions);
        const TBytes record = bench.Record();
        // Guards the iterator arithmetic on the next line, which would start before the record if
        // it were shorter than the tail.
        ASSERT_GT(record.size(), c.Tail.size());
        EXPECT_EQ(TBytes(record.end() - std::ptrdiff_t(c.Tail.size()), record.end()), c.Tail);
        EXPECT_TRUE(bench.RecordReadsBack());
    }
    // A fresh device, untouched by the sheet, for the fixed port and pin names.
    TDriverBench bench("TQuorinFreqNet");
    const auto& ports = bench.Device().Ports;
    EXPECT_EQ(ports[TFreqProtocol::Gen3]->PortName, "Generator 3 @B3) 72KHz PWM");
    EXPECT_EQ(ports[TFreqProtocol::Gen1]->Pins[4]->Description, "Frequency {Hz]");
    EXPECT_EQ(ports[TFreqProtocol::Adc]->Pins[5]->ShortName, "ADC5");
    EXPECT_EQ(ports[TFreqProtocol::ReadB + 2]->Pins[0]->ShortName, "D2");
}

} // namespace
