// The ELV USB-BAT panel on a scripted HID device: the output reports of a run
// byte for byte (start, beeper, backlight, the lines cut and padded, wheel
// reset, the stop actions), the input reports through the reader thread
// (buttons, wheel count, the 10-step wheel pulses, reports that are not the
// panel's), a hostile panel (silence, garbage, duplicates, a flood), the
// choice of the second panel, and a panel unplugged mid-run or started twice.
#include "drivers/vendors/elv/IO_ELV_BAT.h"

#include "drivers/vendors/VendorFamilies.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "fakes/FakeHid.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/Utf8Literal.h"
#include "support/ByteSweep.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

// The hardware outputs as the component's inputs, in pin order.
enum : Integer { InBeep, InBeepDuration, InBacklight, InLine1, InLine2, InLine3, InLine4, InWheelReset };

// An output report as the panel gets it: 1, the body, zeros up to 64 bytes.
THidReport BatReport(std::initializer_list<Byte> body)
{
    THidReport report{1};
    report.insert(report.end(), body.begin(), body.end());
    report.resize(64, 0);
    return report;
}

// What the panel got, without the beeper's keep-alive (it depends on the
// clock only).
std::vector<THidReport> Sent(const TFakeHidDevice& panel)
{
    std::vector<THidReport> sent;
    for (const THidReport& report : panel.Written)
        if (report != BatReport({1, 0xF5}))
            sent.push_back(report);
    return sent;
}

THidReport LineReport(Byte line, const char* shown)
{
    THidReport report = BatReport({0x18, 0xD8, Byte((line - 1) * 16), 0});
    std::copy(shown, shown + 20, report.begin() + 5);
    return report;
}

// An input report of the panel: number 1, byte 1 = 5.
THidReport InputReport(Byte pressed, Byte count, Byte step, Byte released)
{
    return {1, 5, 0, pressed, count, step, released, 0};
}

class ElvBatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows(VendorDeviceRows());
        hid.Add("/dev/hidraw0", "Other", 0x1111, 0x2222, "Meter");
        for (const char* path : {"/dev/hidraw1", "/dev/hidraw2"}) {
            TFakeHidDevice& device = hid.Add(path, "ELV", ElvBatVendorId, ElvBatProductId, "USB-BAT");
            device.Numbered = true;
        }
        bench = std::make_unique<TDriverBench>("TELV_BAT");
    }
    void TearDown() override
    {
        bench.reset();
        LanguageIndex = 0;
    }

    TELV_BAT& Bat() const { return bench->DeviceAs<TELV_BAT>(); }
    TFakeHidDevice& Panel(std::size_t n) { return hid.Device(n); }
    TPin& Output(std::size_t port, std::size_t pin) const { return *Bat().Ports[port]->Pins[pin]; }

    // Steps until the reader's report has reached the pins (the reader
    // is a thread of its own: waited for with a deadline).
    bool StepUntil(const std::function<bool()>& reached)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!reached()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            bench->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    TFakeHidBackend hid;
    std::unique_ptr<TDriverBench> bench;
};

// The panel shows single bytes: a letter beyond Windows-1252 reaches it as
// one sign, so a line keeps its twenty characters and its layout.
TEST_F(ElvBatTest, ALetterThePanelLacksIsOneSignOfTheLine)
{
    const auto typed = [](const char* utf8) { return QStringToAnsi(QString::fromUtf8(utf8)); };
    Bat().ChosenDevice.Ordinal = 1;
    bench->SetInputText(InLine1, typed("Ω = 10 k"_utf8));
    bench->SetInputText(InLine2, typed("Напряжение на входе 230 V"_utf8));
    bench->SetInputText(InLine3, typed("Grüße 😀!"_utf8));
    bench->Start();
    bench->Step();
    const std::vector<THidReport> sent = Sent(Panel(1));
    ASSERT_GE(sent.size(), 8u);
    EXPECT_EQ(sent[3], LineReport(1, "? = 10 k            "));
    EXPECT_EQ(sent[5], LineReport(2, "?????????? ?? ????? "));
    EXPECT_EQ(sent[7], LineReport(3, "Gr\xFC\xDF" "e ?!            "));
    bench->Stop();
}

// Bytes received from a device or peer reach the panel as themselves, one
// cell each; a text of any script as the cells a single-byte display shows.
TEST_F(ElvBatTest, ReceivedBytesAreTheirOwnCellsAndScriptsTheCellsShown)
{
    Bat().ChosenDevice.Ordinal = 1;
    bench->Start();
    bench->Step();
    const auto sent = [&](const AnsiString& text) {
        Panel(1).Written.clear();
        bench->SetInputText(InLine1, text);
        bench->Step();
        return Sent(Panel(1));
    };
    const auto line = [](std::string cells) {
        cells.resize(20, ' ');
        return std::vector<THidReport>{BatReport({0, 0xDB, 0}), LineReport(1, cells.c_str())};
    };
    for (const std::string& bytes : DeviceByteRuns())
        EXPECT_EQ(sent(AnsiFromDeviceBytes(bytes)), line(bytes.substr(0, 20)))
            << QByteArray::fromStdString(bytes).toHex(' ').toStdString();
    for (const TSweepText& script : SweepTexts)
        EXPECT_EQ(sent(QStringToAnsi(QString::fromUtf8(script.Utf8))), line(script.Cells)) << script.Script;
    bench->Stop();
}

TEST_F(ElvBatTest, ARunSendsItsReportsByteForByte)
{
    Bat().ChosenDevice.Ordinal = 1;
    bench->SetInputText(InLine1, "Hello");
    bench->SetInputText(InLine2, "A text longer than twenty characters");
    bench->Start();
    bench->Step();
    const std::vector<THidReport> started = {
        BatReport({1, 0xDC}),
        BatReport({2, 0xF2, 0}),
        BatReport({0, 0xDB, 0}),
        LineReport(1, "Hello               "),
        BatReport({0, 0xDB, 1}),
        LineReport(2, "A text longer than t"),
        BatReport({0, 0xDB, 2}),
        LineReport(3, "                    "),
        BatReport({0, 0xDB, 3}),
        LineReport(4, "                    "),
    };
    EXPECT_EQ(Sent(Panel(1)), started);
    EXPECT_TRUE(Panel(2).Written.empty());

    // Only changes go out; the beeper's duration is one byte, rounded.
    std::vector<THidReport>& written = Panel(1).Written;
    const auto after = [&](const std::function<void()>& change) {
        written.clear();
        change();
        bench->Step();
        return Sent(Panel(1));
    };
    EXPECT_EQ(after([] {}), std::vector<THidReport>{});
    EXPECT_EQ(after([&] {
                  bench->SetInputValue(InBeepDuration, 99.6);
                  bench->SetInput(InBeep, true);
              }),
              std::vector<THidReport>{BatReport({2, 0xF3, 100})});
    EXPECT_EQ(after([&] { bench->SetInput(InBeep, false); }), std::vector<THidReport>{BatReport({1, 0xF4})});
    EXPECT_EQ(after([&] { bench->SetInput(InBacklight, true); }), std::vector<THidReport>{BatReport({2, 0xF1, 0})});
    EXPECT_EQ(after([&] { bench->SetInputText(InLine3, "x"); }),
              (std::vector<THidReport>{BatReport({0, 0xDB, 2}), LineReport(3, "x                   ")}));
    EXPECT_EQ(after([&] { bench->SetInput(InWheelReset, true); }), std::vector<THidReport>{});
    EXPECT_EQ(after([&] { bench->SetInput(InWheelReset, false); }), std::vector<THidReport>{BatReport({1, 0xF6})});
    // The beeper's keep-alive: at most every 100 ms.
    written.clear();
    bench->Clock().Advance(150'000'000);
    bench->Step(3);
    EXPECT_EQ(written, std::vector<THidReport>{BatReport({1, 0xF5})});
    bench->Stop();
}

TEST_F(ElvBatTest, StopActionsSendTheirReports)
{
    const struct {
        Integer Action;
        std::vector<THidReport> Sent;
    } cases[] = {
        {TELV_BAT::StopNothing, {}},
        {TELV_BAT::StopClearDisplay, {BatReport({1, 0xD9})}},
        {TELV_BAT::StopBacklightOff, {BatReport({2, 0xF2, 1})}},
        {TELV_BAT::StopClearAndBacklightOff, {BatReport({1, 0xD9}), BatReport({2, 0xF2, 1})}},
        {TELV_BAT::StopReset, {BatReport({1, 0xF8})}},
    };
    Bat().ChosenDevice.Ordinal = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Action);
        bench->Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("@Stop", c.Action); });
        bench->Start();
        bench->Step();
        Panel(1).Written.clear();
        bench->Stop();
        EXPECT_EQ(Panel(1).Written, c.Sent);
        EXPECT_EQ(Panel(1).OpenHandles, 0);
    }
}

TEST_F(ElvBatTest, InputReportsSetTheButtonsAndTheWheel)
{
    Bat().ChosenDevice.Ordinal = 1;
    bench->Start();
    TPin& buttonA = Output(2, 0);
    TPin& buttonB = Output(2, 1);
    TPin& wheelOk = Output(3, 0);
    TPin& count = Output(3, 1);
    // Reports that are not the panel's come first and change nothing: each
    // is followed by one that only moves the count, to know it was taken.
    const THidReport ignored[] = {
        {1, 4, 0, 0, 0, 0, 0x06, 0},           // byte 1 is not 5
        {1, 5, 0, 0, 0, 0, 0x06},              // 7 bytes
        {1, 5, 0, 0, 0, 0, 0x06, 0, 0},        // 9 bytes
    };
    Byte marker = 10;
    for (const THidReport& report : ignored) {
        Panel(1).Send(report);
        Panel(1).Send(InputReport(0, ++marker, 0, 0));
        ASSERT_TRUE(StepUntil([&] { return count.GetValue() == marker; }));
        EXPECT_FALSE(wheelOk.GetLogic());
    }
    const struct {
        THidReport Report;
        bool A, B, Ok;
    } cases[] = {
        // Byte 6 tells every level, a set bit is released.
        {InputReport(0, 1, 0, 0x02), false, true, true},
        {InputReport(0, 2, 0, 0x07), false, false, false},
        // Without byte 6, byte 3 only presses.
        {InputReport(0x02, 3, 0, 0), true, false, false},
        {InputReport(0x05, 4, 0, 0), true, true, true},
        {InputReport(0x00, 5, 0, 0), true, true, true},
        {InputReport(0, 6, 0, 0x01), true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Report[4]);
        Panel(1).Send(c.Report);
        ASSERT_TRUE(StepUntil([&] { return count.GetValue() == c.Report[4]; }));
        EXPECT_EQ(buttonA.GetLogic(), c.A);
        EXPECT_EQ(buttonB.GetLogic(), c.B);
        EXPECT_EQ(wheelOk.GetLogic(), c.Ok);
    }
    bench->Stop();
}

// Whatever the panel sends, the pins end at the levels of its last report
// that is one of the panel's: a flood the step has not taken yet drops its
// oldest reports, never the latest.
TEST_F(ElvBatTest, AHostilePanelLeavesThePinsAtItsLatestReport)
{
    std::vector<THidReport> flood;
    for (int i = 0; i < 1000; ++i)
        flood.push_back(InputReport(0, Byte(i % 200), 0, 0x07));
    flood.push_back(InputReport(0, 251, 0, 0x03));
    const struct {
        std::string Name;
        std::vector<THidReport> Reports;
        Byte Count;
        bool A, B, Ok, Up;
    } cases[] = {
        {"Silence", {}, 0, false, false, false, false},
        {"Garbage",
         {{1}, {1, 5}, {1, 5, 0, 2, 9, 1, 0}, THidReport(100, 5), {1, 4, 0, 2, 9, 1, 0, 0}, InputReport(0, 42, 0, 0x05)},
         42, true, false, false, false},
        {"Duplicates", {InputReport(0x02, 7, 0x01, 0), InputReport(0x02, 7, 0x01, 0)}, 7, true, false, false, true},
        {"Flood", flood, 251, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        bench.reset();
        bench = std::make_unique<TDriverBench>("TELV_BAT");
        Bat().ChosenDevice.Ordinal = 1;
        bench->Start();
        for (const THidReport& report : c.Reports)
            Panel(1).Send(report);
        // All read before the step takes any.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            {
                const std::lock_guard lock(Panel(1).ReportsLock);
                if (Panel(1).Reports.empty())
                    break;
            }
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        bench->Step();
        ASSERT_TRUE(StepUntil([&] { return Output(3, 1).GetValue() == c.Count; }));
        EXPECT_EQ(Output(2, 0).GetLogic(), c.A);
        EXPECT_EQ(Output(2, 1).GetLogic(), c.B);
        EXPECT_EQ(Output(3, 0).GetLogic(), c.Ok);
        EXPECT_EQ(Output(3, 2).GetLogic(), c.Up);
        EXPECT_FALSE(Output(3, 3).GetLogic());
        bench->Stop();
    }
}

TEST_F(ElvBatTest, AWheelStepIsAPulseOfTenSteps)
{
    Bat().ChosenDevice.Ordinal = 1;
    bench->Start();
    TPin& count = Output(3, 1);
    TPin& up = Output(3, 2);
    TPin& down = Output(3, 3);
    for (const Byte step : {Byte(0x80), Byte(0x01), Byte(0xFF)}) {
        SCOPED_TRACE(int(step));
        TPin& moved = step >= 0x80 ? down : up;
        TPin& other = step >= 0x80 ? up : down;
        Panel(1).Send(InputReport(0, step, step, 0));
        ASSERT_TRUE(StepUntil([&] { return moved.GetLogic(); }));
        EXPECT_EQ(count.GetValue(), step);
        int high = 1;
        for (; high < 100; ++high) {
            // A further step during the pulse does not lengthen it; a
            // report without a step leaves the pins alone.
            if (high == 3)
                Bat().ApplyInput({1, 5, 0, 0, 7, step, 0, 0});
            if (high == 4)
                Bat().ApplyInput({1, 5, 0, 0, 8, 0, 0, 0});
            bench->Step();
            if (!moved.GetLogic())
                break;
        }
        EXPECT_EQ(high, 10);
        EXPECT_FALSE(other.GetLogic());
        Bat().ApplyInput({1, 5, 0, 0, 9, 0, 0, 0});
        bench->Step(12);
        EXPECT_FALSE(moved.GetLogic());
    }
    bench->Stop();
}

TEST_F(ElvBatTest, TheSecondPanelIsChosenByItsOrdinal)
{
    bench->Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        const std::vector<AnsiString> captions = page.Captions();
        ASSERT_GE(captions.size(), 2u);
        EXPECT_EQ(std::vector<AnsiString>(captions.begin(), captions.begin() + 2),
                  (std::vector<AnsiString>{Translate("Gerät"_ansi), "@Stop"}));
        page.Set(Translate("Gerät"_ansi), 2);
        page.Set("@Stop", 3);
    });
    // Only the panels are listed after the none entry.
    ASSERT_EQ(bench->LastRows.at(0).Items, (std::vector<AnsiString>{"Kein", "ELV: USB-BAT", "ELV: USB-BAT"}));
    EXPECT_EQ(bench->LastRows.at(1).Items.size(), 5u);
    EXPECT_EQ(Bat().ChosenDevice.Ordinal, 2);
    EXPECT_EQ(Bat().Address, 2);
    EXPECT_EQ(Bat().StopAction(), TELV_BAT::StopClearAndBacklightOff);
    EXPECT_TRUE(bench->RecordReadsBack());
    const std::vector<Byte> record = bench->Record();
    ASSERT_GE(record.size(), 4u);
    EXPECT_EQ(std::vector<Byte>(record.end() - 4, record.end()), (std::vector<Byte>{0xEF, 0x18, 0x1A, 0xE0}));
    EXPECT_TRUE(bench->CancelRestores([](TSettingsPage& page) { page.Set("@Stop", 1); }));

    bench->Start();
    EXPECT_EQ(Panel(1).OpenHandles, 0);
    EXPECT_EQ(Panel(2).OpenHandles, 1);
    bench->Stop();
    EXPECT_EQ(Panel(2).OpenHandles, 0);
}

TEST_F(ElvBatTest, APanelUnpluggedMidRunLetsTheRunGoOn)
{
    Bat().ChosenDevice.Ordinal = 1;
    bench->Start();
    bench->Step();
    Panel(1).Plugged = false;
    bench->SetInput(InBacklight, true);
    bench->Step(20);
    Panel(1).Written.clear();
    Panel(1).Plugged = true;
    // The reader kept trying: a report after the replug still arrives.
    Panel(1).Send(InputReport(0, 42, 0, 0));
    EXPECT_TRUE(StepUntil([&] { return Output(3, 1).GetValue() == 42; }));
    bench->Stop();
    EXPECT_EQ(Panel(1).OpenHandles, 0);

    // A second start without a stop keeps one reader, which the stop ends.
    bench->Start();
    bench->Device().SimStart();
    Panel(1).Send(InputReport(0, 43, 0, 0));
    EXPECT_TRUE(StepUntil([&] { return Output(3, 1).GetValue() == 43; }));
    bench->Stop();
    EXPECT_EQ(Panel(1).OpenHandles, 0);

    // No panel at all: nothing opens, the steps do nothing.
    Bat().ChosenDevice.Ordinal = 3;
    bench->Start();
    bench->Step(5);
    EXPECT_EQ(Panel(1).OpenHandles + Panel(2).OpenHandles, 0);
    bench->Stop();
}

} // namespace
