// The LabJack U3, UE9 and U6 on the fake "LabJackUD.dll": the lines timers and
// counters take, the request list of the start and of each step, the open over
// USB or Ethernet, the buzzer, the counter resets, the timer values by mode,
// the pin dialogs, the records, and a library that fails, throws, goes silent
// or is missing.
#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/Props.h"
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/labjack/DLL_LabJackUD.h"
#include "drivers/vendors/labjack/IO_LabJack.h"
#include "engine/Language.h"
#include "fakes/vendorlib/FakeLabJackUD.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/IniFile.h"
#include "support/DriverBench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using TList = std::vector<std::string>;
using K = TLabJackPortKind;

class LabJackTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TLabJack& Device(TDriverBench& bench) { return bench.DeviceAs<TLabJack>(); }
    static TFakeLabJackState& State()
    {
        TFakeLabJackState* state = FakeLabJackStateOf<TLabJackUD>();
        if (!state)
            ADD_FAILURE() << "the fake library is not bound";
        static TFakeLabJackState none;
        return state ? *state : none;
    }
    static TFakeLabJackDevice& Handle(Integer handle = 1) { return State().Devices[handle]; }
    // The request list of the last GoOne of the handle.
    static TList LastList(Integer handle = 1)
    {
        const auto& lists = Handle(handle).Executed;
        return lists.empty() ? TList{} : lists.back();
    }
    static TPin& Line(TDriverBench& bench, TLabJackPortKind kind, Integer i)
    {
        return *Device(bench).PortOf(kind)->Pins[std::size_t(i)];
    }
    // The component input that feeds a line.
    static Integer InputOf(TDriverBench& bench, TLabJackPortKind kind, Integer i)
    {
        const TPin& line = Line(bench, kind, i);
        return InputOfPin(bench.Device(), line.PortIndex, line.PinIndex);
    }
    // Every line of the analogue and digital ports disabled, so a list holds
    // only what a test turns on.
    static void DisableLines(TDriverBench& bench)
    {
        for (const K kind : {K::Ain, K::Cio, K::Fio, K::Eio, K::Mio, K::Dac})
            if (TLabJackPort* port = Device(bench).PortOf(kind))
                for (const auto& line : port->Pins)
                    line->DriverInts[4] = 1;
    }
    static void Enable(TDriverBench& bench, TLabJackPortKind kind, Integer i, Integer function = -1)
    {
        TPin& line = Line(bench, kind, i);
        line.DriverInts[4] = 0;
        if (function >= 0)
            line.DriverInts[2] = function;
        if (function == 1)
            line.Direction = PinHardwareOutput;
        // The component takes the device's pins when its settings are confirmed.
        bench.Settings(TDriverBench::Ok);
    }
    // The pin dialog of a line, answered by fill and OK.
    static void InPinDialog(TDriverBench& bench, TPin& line, const std::function<void(TDefault_Dlg&)>& fill)
    {
        TFormHook hook({[&](TModalForm& form) {
            auto& dialog = static_cast<TDefault_Dlg&>(form);
            fill(dialog);
            dialog.OKBtn->click();
        }});
        Device(bench).EditPin(line);
    }
    static QList<QComboBox*> Combos(TDefault_Dlg& dialog) { return dialog.Props->findChildren<QComboBox*>(); }
    static std::vector<AnsiString> RowCaptions(TDefault_Dlg& dialog)
    {
        std::vector<AnsiString> captions;
        for (const auto& row : dialog.Props->Rows)
            captions.push_back(row->Caption);
        return captions;
    }
};

// Timers first from the pin offset, then counter 0, then counter 1 (on counter
// 0's line while that is off); marked lines neither send nor read and show 0.
TEST_F(LabJackTest, TimersAndCountersTakeTheirLinesFromTheOffset)
{
    const struct {
        const char* Class;
        Integer Offset;
        Integer Timers;
        bool Counter0;
        bool Counter1;
        std::vector<const char*> Marked;
    } cases[] = {
        {"TLabJack_U3", 4, 2, true, true, {"FIO4", "FIO5", "FIO6", "FIO7"}},
        {"TLabJack_U3", 4, 1, false, true, {"FIO4", "FIO5"}},
        // Counter 0 would be line 16, which no line has.
        {"TLabJack_U3", 14, 2, true, false, {"EIO6", "EIO7"}},
        {"TLabJack_U3", 7, 2, false, false, {"FIO7", "EIO0"}},
        {"TLabJack_U3", 4, 0, false, false, {}},
        {"TLabJack_U6", 4, 2, true, false, {"FIO4", "FIO5", "FIO6"}},
        {"TLabJack_U6", 12, 4, false, false, {"EIO4", "EIO5", "EIO6", "EIO7"}},
        // The UE9's timers start at FIO0.
        {"TLabJack_UE9_Timer_Counter", 0, 2, false, true, {"FIO0", "FIO1", "FIO2"}},
        {"TLabJack_UE9_Timer_Counter", 0, 6, true, true, {"FIO0", "FIO1", "FIO2", "FIO3", "FIO4", "FIO5", "FIO6", "FIO7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + " offset " + std::to_string(c.Offset) + " timers " +
                     std::to_string(c.Timers));
        TDriverBench bench(c.Class, "LabJackUD");
        TLabJack& device = Device(bench);
        device.PinOffset = c.Offset;
        device.TimerCount = c.Timers;
        device.CounterEnabled = {c.Counter0, c.Counter1};
        // The UE9's lines of port F are outputs only without the timer port; make them inputs here.
        for (const K kind : {K::Fio, K::Eio})
            for (const auto& line : device.PortOf(kind)->Pins) {
                line->Direction = PinHardwareInput;
                line->DriverInts[2] = 0;
            }
        device.BuildPinList();
        bench.Start();
        for (const K kind : {K::Fio, K::Eio})
            for (const auto& line : device.PortOf(kind)->Pins)
                line->SetValue(5.0L);
        bench.Step();
        std::vector<std::string> marked;
        for (const K kind : {K::Fio, K::Eio}) {
            for (const auto& line : device.PortOf(kind)->Pins) {
                if (!line->DriverInts[5])
                    continue;
                marked.push_back(line->ShortName);
                const TLabJackPort& port = *device.PortOf(kind);
                const Integer channel = port.Channel(line->PinIndex);
                for (const std::string& request : LastList())
                    EXPECT_NE(request.rfind("30," + std::to_string(channel) + ",", 0), 0u) << request;
                EXPECT_EQ(line->Value, c.Class == std::string("TLabJack_UE9_Timer_Counter") ? 5.0L : 0.0L)
                    << line->ShortName;
            }
        }
        EXPECT_EQ(marked, std::vector<std::string>(c.Marked.begin(), c.Marked.end()));
        bench.Stop();
    }
    // The lines alone, as the start computes them.
    EXPECT_EQ(LabJackTimerCounterLines(4, 2, true, true), 0x00F0);
    EXPECT_EQ(LabJackTimerCounterLines(15, 1, true, true), 0x8000);
    EXPECT_EQ(LabJackTimerCounterLines(-3, 2, false, false), 0);
}

// The start's configuration list of each model, and what its stop switches off.
TEST_F(LabJackTest, StartConfiguresTimersCountersAndClockInOneList)
{
    const struct {
        const char* Class;
        Integer Timers;
        Integer Base;
        bool Counter0;
        bool Counter1;
        TList List;
        TList StopPuts;
    } cases[] = {
        {"TLabJack_U3", 2, 2, false, true,
         {"1000,1003,4,0", "2008,1,1,0", "2004,0,10,0", "2004,1,10,0", "1000,1002,1,0", "1000,1001,22,0",
          "1000,1000,2,0", "2002,1,1,0"},
         {"ePut(1,2008,1,0,0)", "ePut(1,1000,1000,0,0)"}},
        // "1 MHz / Divisor" takes counter 0's line: the counter is switched off.
        {"TLabJack_U3", 1, 3, true, false,
         {"1000,1003,4,0", "2004,0,10,0", "1000,1002,1,0", "1000,1001,23,0", "1000,1000,1,0", "2002,1,1,0"},
         {"ePut(1,1000,1000,0,0)"}},
        {"TLabJack_U6", 3, 6, true, true,
         {"1000,1003,4,0", "2008,1,1,0", "2004,0,10,0", "2004,1,10,0", "2004,2,10,0", "1000,1002,1,0",
          "1000,1001,26,0", "1000,1000,3,0", "2002,1,1,0"},
         {"ePut(1,2008,1,0,0)", "ePut(1,1000,1000,0,0)"}},
        // The UE9 has no offset, passes its base as it is and stops nothing.
        {"TLabJack_UE9_Timer_Counter", 2, 1, true, false,
         {"2008,0,1,0", "2004,0,10,0", "2004,1,10,0", "1000,1002,1,0", "1000,1001,1,0", "1000,1000,2,0",
          "2002,1,1,0"},
         {}},
        {"TLabJack_UE9", 0, 0, false, false, {"1000,1002,1,0", "1000,1001,0,0", "1000,1000,0,0", "2002,1,1,0"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class, "LabJackUD");
        TLabJack& device = Device(bench);
        device.TimerCount = c.Timers;
        device.ClockBase = c.Base;
        device.CounterEnabled = {c.Counter0, c.Counter1};
        bench.Start();
        ASSERT_FALSE(Handle().Executed.empty());
        EXPECT_EQ(Handle().Executed.front(), c.List);
        EXPECT_EQ(bench.Fake<TLabJackUD>().CallsOf("ePut").front(), "ePut(1,2017,0,0,0)");
        bench.Fake<TLabJackUD>().Calls.clear();
        bench.Stop();
        EXPECT_EQ(bench.Fake<TLabJackUD>().CallsOf("ePut"), c.StopPuts);
    }
    // The counter switched off by the clock base stays off in the project.
    TDriverBench bench("TLabJack_U3", "LabJackUD");
    Device(bench).ClockBase = 3;
    Device(bench).CounterEnabled = {true, true};
    bench.Start();
    bench.Stop();
    const std::vector<Byte> record = bench.Record();
    TDriverBench reread("TLabJack_U3", "LabJackUD");
    reread.ReadRecord(record);
    EXPECT_FALSE(Device(reread).CounterEnabled[0]);
    EXPECT_TRUE(Device(reread).CounterEnabled[1]);
}

// An address with a dot is an IP address (Ethernet); else a USB Local ID.
TEST_F(LabJackTest, AnAddressWithADotOpensOverEthernet)
{
    const struct {
        const char* Class;
        const char* Address;
        const char* Open;
    } cases[] = {
        {"TLabJack_U3", "1", "OpenLabJack(3,1,1,0,ptr)"},
        {"TLabJack_U3", "192.168.1.5", "OpenLabJack(3,2,192.168.1.5,0,ptr)"},
        {"TLabJack_UE9", nullptr, "OpenLabJack(9,1,0,0,ptr)"},
        {"TLabJack_UE9", "10.0.0.7", "OpenLabJack(9,2,10.0.0.7,0,ptr)"},
        {"TLabJack_U6", nullptr, "OpenLabJack(6,1,1,0,ptr)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Open);
        TDriverBench bench(c.Class, "LabJackUD");
        if (c.Address)
            bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
                page.SetText(Translate("Adresse") + " (->LJControlPanel)", c.Address);
            });
        bench.Start();
        EXPECT_EQ(bench.Fake<TLabJackUD>().CallsOf("OpenLabJack"), TList{c.Open});
    }
}

// Each step's request list of the U3: flexible lines read single-ended or
// against a negative channel, outputs only on change, DACs at the first step.
TEST_F(LabJackTest, U3RequestListsPerStep)
{
    TDriverBench bench("TLabJack_U3", "LabJackUD");
    DisableLines(bench);
    const struct {
        Integer Line;
        Integer Negative;
        const char* Request;
    } flexible[] = {
        {0, 0, "10,0,0,0"}, {2, 17, "15,2,0,30"}, {3, 5, "15,3,0,4"}, {5, 18, "15,5,0,32"}, {6, 12, "15,6,0,11"},
    };
    TList expected;
    for (const auto& f : flexible) {
        Enable(bench, K::Fio, f.Line, 2);
        Line(bench, K::Fio, f.Line).DriverInts[3] = f.Negative;
        expected.push_back(f.Request);
    }
    Enable(bench, K::Cio, 1, 1);
    Enable(bench, K::Eio, 0, 0);
    Enable(bench, K::Dac, 0);
    bench.SetInputValue(InputOf(bench, K::Dac, 0), 2.5L);
    bench.Start();
    // The start tells each line what it is, disabled or not; the CIO output
    // became a digital output; the disabled DAC is switched off.
    TList starts = {"ePut(1,2017,0,0,0)", "ePut(1,2002,0,1,0)", "ePut(1,2002,1,0,0)"};
    for (Integer channel = 16; channel < 20; ++channel)
        starts.push_back("ePut(1,2013," + std::to_string(channel) + ",0,0)");
    for (Integer channel = 0; channel < 16; ++channel)
        starts.push_back("ePut(1,2013," + std::to_string(channel) + (channel == 8 ? ",0,0)" : ",1,0)"));
    EXPECT_EQ(bench.Fake<TLabJackUD>().CallsOf("ePut"), starts);
    EXPECT_EQ(Line(bench, K::Cio, 1).DriverInts[2], 1);
    bench.Step();
    TList first = {"20,0,2.5,0"};
    first.insert(first.end(), expected.begin(), expected.end());
    first.push_back("30,8,0,0");
    EXPECT_EQ(LastList(), first);
    bench.SetInput(InputOf(bench, K::Cio, 1), true);
    bench.Step();
    TList second = {"40,17,1,0"};
    second.insert(second.end(), expected.begin(), expected.end());
    second.push_back("30,8,0,0");
    EXPECT_EQ(LastList(), second);
    bench.Step();
    expected.push_back("30,8,0,0");
    EXPECT_EQ(LastList(), expected);
}

// The buzzer: 5 is its own tone, 0 asks for 50, others ten times the value;
// an unchanged value sends nothing, and its last value is kept over a start.
TEST_F(LabJackTest, U3BuzzerSendsOnChangeOnly)
{
    TDriverBench bench("TLabJack_U3", "LabJackUD");
    DisableLines(bench);
    const Integer buzzer = InputOf(bench, K::Buzzer, 0);
    bench.Start();
    bench.Step();
    EXPECT_EQ(LastList(), TList{});
    const struct {
        Extended Value;
        TList List;
    } steps[] = {{5, {"300,0,0,0"}}, {0, {"300,1,50,0"}}, {3, {"300,1,30,0"}}, {3, {}}, {2.6L, {"300,1,30,0"}}};
    for (const auto& s : steps) {
        SCOPED_TRACE(double(s.Value));
        bench.SetInputValue(buzzer, s.Value);
        bench.Step();
        EXPECT_EQ(LastList(), s.List);
    }
}

// A falling "|RST0" or "|RST1" resets its counter once, and with timer 0 in
// quadrature mode also zeroes the timer; timer values go out by mode.
TEST_F(LabJackTest, CounterResetsAndTimerValuesByModel)
{
    const struct {
        const char* Class;
        Integer Mode;
        TList Falling;     // the list of the step the reset falls
        TList Unchanged;   // the next step, the reset held low, T0V changed
        Integer Counter = 0;
    } cases[] = {
        {"TLabJack_U3", 8, {"50,0,0,0", "2012,0,1,0", "2006,0,0,0", "60,0,0,0"}, {"50,0,0,0", "60,0,0,0"}},
        {"TLabJack_U3", 6, {"50,0,0,0", "2012,0,1,0", "2006,0,7,0", "60,0,0,0"}, {"50,0,0,0", "2006,0,9,0", "60,0,0,0"}},
        {"TLabJack_UE9_Timer_Counter", 6, {"50,0,0,0", "2012,0,1,0", "60,0,0,0"}, {"50,0,0,0", "60,0,0,0"}},
        {"TLabJack_UE9_Timer_Counter", 7, {"50,0,0,0", "2012,0,1,0", "2006,0,7,0", "60,0,0,0"},
         {"50,0,0,0", "2006,0,9,0", "60,0,0,0"}},
        // The U6 writes a timer value when it changes, and never for a duty cycle input.
        {"TLabJack_U6", 7, {"50,0,0,0", "2012,0,1,0", "60,0,0,0"}, {"50,0,0,0", "2006,0,9,0", "60,0,0,0"}},
        {"TLabJack_U6", 4, {"50,0,0,0", "2012,0,1,0", "60,0,0,0"}, {"50,0,0,0", "60,0,0,0"}},
        // Counter 1 alone: "|RST1" held low queues one reset.
        {"TLabJack_UE9_Timer_Counter", 10, {"50,1,0,0", "2012,1,1,0", "60,0,0,0"}, {"50,1,0,0", "60,0,0,0"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + " mode " + std::to_string(c.Mode));
        TDriverBench bench(c.Class, "LabJackUD");
        DisableLines(bench);
        TLabJack& device = Device(bench);
        device.TimerCount = 1;
        device.TimerModes[0] = c.Mode;
        device.CounterEnabled = {c.Counter == 0, c.Counter == 1};
        const TLabJackPort& timers = *device.PortOf(K::TimerCounter);
        const Integer reset = InputOf(bench, K::TimerCounter, 2 + c.Counter);
        const Integer value = InputOf(bench, K::TimerCounter, 4 + device.Model().MaxTimers);
        ASSERT_EQ(timers.Pins[std::size_t(4 + device.Model().MaxTimers)]->ShortName, "T0V");
        bench.SetInput(reset, true);
        bench.SetInputValue(value, 7);
        bench.Start();
        bench.Step();
        bench.SetInput(reset, false);
        bench.SetInputValue(value, 7);
        bench.Step();
        EXPECT_EQ(LastList(), c.Falling);
        bench.SetInputValue(value, 9);
        bench.Step();
        EXPECT_EQ(LastList(), c.Unchanged);
    }
}

// The UE9: outputs every step, inputs read, the analogue inputs' ranges told
// by eGet at the start; with the timer port, ports E, C and M are outputs.
TEST_F(LabJackTest, UE9PortsRangesAndRequests)
{
    TDriverBench bench("TLabJack_UE9", "LabJackUD");
    TLabJack& device = Device(bench);
    EXPECT_EQ(device.InputCount, 2);
    DisableLines(bench);
    Enable(bench, K::Ain, 0);
    Enable(bench, K::Ain, 1);
    Line(bench, K::Ain, 1).DriverInts[2] = 2;
    // A bipolar input always has the 5 V range, whatever its index says.
    InPinDialog(bench, Line(bench, K::Ain, 0), [](TDefault_Dlg& dialog) {
        const auto combos = Combos(dialog);
        combos[1]->setCurrentIndex(3);
        combos[0]->setCurrentIndex(1);
        EXPECT_FALSE(combos[1]->isEnabled());
        EXPECT_EQ(combos[1]->currentIndex(), 0);
    });
    EXPECT_EQ(Line(bench, K::Ain, 0).Min, -5.0L);
    EXPECT_EQ(Line(bench, K::Ain, 0).Max, 5.0L);
    Enable(bench, K::Mio, 2, 1);
    Enable(bench, K::Cio, 0);
    bench.Start();
    const TList gets = bench.Fake<TLabJackUD>().CallsOf("eGet");
    ASSERT_EQ(gets.size(), 14u);
    EXPECT_EQ(gets[0], "eGet(1,2000,0,3,0)");
    EXPECT_EQ(gets[1], "eGet(1,2000,1,107,0)");
    EXPECT_EQ(gets[2], "eGet(1,2000,2,103,0)");
    bench.Step();
    const TList list = {"10,0,0,0", "10,1,0,0", "30,16,0,0", "40,22,0,0"};
    EXPECT_EQ(LastList(), list);
    bench.Step();
    EXPECT_EQ(LastList(), list);

    TDriverBench timers("TLabJack_UE9_Timer_Counter", "LabJackUD");
    TLabJack& counter = Device(timers);
    EXPECT_EQ(counter.Ports[0]->PortName, "Timer/Counter");
    EXPECT_EQ(counter.Ports[1]->PortName, "AIN 0..13");
    for (const K kind : {K::Eio, K::Cio, K::Mio})
        for (const auto& line : counter.PortOf(kind)->Pins)
            EXPECT_EQ(line->Direction, PinHardwareOutput) << line->ShortName;
    EXPECT_EQ(Line(timers, K::Fio, 0).Direction, PinHardwareInput);
    // DACs, counter resets, six timer values and the 15 lines of E, C and M.
    EXPECT_EQ(counter.InputCount, 2 + 2 + 6 + 15);
}

// The U6: a CIO output written on change as channel 16 + index, analogue
// inputs single-ended or as a pair from an even input, ranges at start.
TEST_F(LabJackTest, U6LinesAndAnalogueInputs)
{
    TDriverBench bench("TLabJack_U6", "LabJackUD");
    DisableLines(bench);
    Enable(bench, K::Cio, 2, 1);
    Enable(bench, K::Ain, 0);
    Enable(bench, K::Ain, 3);
    Line(bench, K::Ain, 0).DriverInts[6] = 2;
    // The odd input offers no mode: its differential flag is cleared.
    Line(bench, K::Ain, 3).DriverInts[3] = 1;
    std::vector<AnsiString> captions;
    InPinDialog(bench, Line(bench, K::Ain, 3), [&](TDefault_Dlg& dialog) { captions = RowCaptions(dialog); });
    EXPECT_EQ(captions, (std::vector<AnsiString>{"Bereich", "Kanal deaktivieren"}));
    EXPECT_EQ(Line(bench, K::Ain, 3).DriverInts[3], 0);
    InPinDialog(bench, Line(bench, K::Ain, 0), [&](TDefault_Dlg& dialog) {
        captions = RowCaptions(dialog);
        Combos(dialog)[0]->setCurrentIndex(1);
    });
    EXPECT_EQ(captions, (std::vector<AnsiString>{"Modus", "Bereich", "Kanal deaktivieren"}));
    bench.Start();
    // Every line is told its kind at the start, the analogue inputs their ranges.
    TList starts = {"ePut(1,2017,0,0,0)", "ePut(1,2002,0,0,0)", "ePut(1,2002,1,0,0)"};
    for (Integer channel = 0; channel < 15; ++channel) {
        starts.push_back("ePut(1,2013," + std::to_string(channel) + ",1,0)");
        starts.push_back("ePut(1,2000," + std::to_string(channel) + (channel == 0 ? ",10,0)" : ",2,0)"));
    }
    for (const Integer channel : {16, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        starts.push_back("ePut(1,2013," + std::to_string(channel) + ",0,0)");
    EXPECT_EQ(bench.Fake<TLabJackUD>().CallsOf("ePut"), starts);
    Handle().Results[{15, 0}] = 0.125;
    Handle().Results[{10, 3}] = 1.5;
    bench.Step();
    EXPECT_EQ(LastList(), (TList{"15,0,0,1", "10,3,0,0"}));
    EXPECT_EQ(Line(bench, K::Ain, 0).Value, 0.125L);
    EXPECT_EQ(Line(bench, K::Ain, 3).Value, 1.5L);
    bench.SetInput(InputOf(bench, K::Cio, 2), true);
    bench.Step();
    EXPECT_EQ(LastList(), (TList{"15,0,0,1", "10,3,0,0", "40,18,1,0"}));
    bench.Step();
    EXPECT_EQ(LastList(), (TList{"15,0,0,1", "10,3,0,0"}));
}

// The U6 makes every port an input port and gives each line its direction:
// its DAC lines are outputs in an input port, and stay so read back.
TEST_F(LabJackTest, U6PortsAreInputPortsWithLinesOfTheirOwnDirection)
{
    TDriverBench bench("TLabJack_U6", "LabJackUD");
    for (const auto& port : bench.Device().Ports)
        EXPECT_TRUE(port->IsInputPort) << port->PortName;
    for (Integer i = 0; i < 2; ++i)
        EXPECT_EQ(Line(bench, K::Dac, i).Direction, PinHardwareOutput);
    EXPECT_TRUE(bench.RecordReadsBack());
}

// The U3's flexible line dialog: the negative channel only for an analogue
// input; the function sets the line's direction.
TEST_F(LabJackTest, U3FlexibleLineDialog)
{
    TDriverBench bench("TLabJack_U3", "LabJackUD");
    TPin& line = Line(bench, K::Fio, 2);
    InPinDialog(bench, line, [](TDefault_Dlg& dialog) {
        const auto combos = Combos(dialog);
        ASSERT_EQ(combos.size(), 2u);
        EXPECT_EQ(combos[1]->count(), 19);
        EXPECT_EQ(combos[1]->itemText(17), "V ref");
        combos[1]->setCurrentIndex(17);
        combos[0]->setCurrentIndex(1);
        EXPECT_FALSE(combos[1]->isEnabled());
        EXPECT_EQ(combos[1]->currentIndex(), 0);
    });
    EXPECT_EQ(line.DriverInts[2], 1);
    EXPECT_EQ(line.DriverInts[3], 0);
    EXPECT_EQ(line.Direction, PinHardwareOutput);
    EXPECT_EQ(line.ChannelMode, 1);
    InPinDialog(bench, line, [](TDefault_Dlg& dialog) {
        Combos(dialog)[0]->setCurrentIndex(2);
        Combos(dialog)[1]->setCurrentIndex(17);
    });
    EXPECT_EQ(line.DriverInts[3], 17);
    EXPECT_EQ(line.Direction, PinHardwareInput);
    EXPECT_EQ(line.ChannelMode, 0);
}

// The settings rows of each model, a Cancel that restores, the record read back.
TEST_F(LabJackTest, SettingsRowsAndRecords)
{
    const struct {
        const char* Class;
        std::vector<AnsiString> Captions;
    } cases[] = {
        {"TLabJack_U3",
         {"Local ID", "Adresse (->LJControlPanel)", "Timers", "Number of timers enabled", "Pin offset", "Timer clock",
          "Base", "Divisor", "Timer mode", "Timer 0", "Timer 1", "Counter", "Counter 0 enabled", "Counter 1 enabled", "Zur Laufzeit einstellbar"}},
        {"TLabJack_UE9", {"(@USB: Local ID)   (@Ethernet: IP)", "Adresse (->LJControlPanel)", "Zur Laufzeit einstellbar"}},
        {"TLabJack_UE9_Timer_Counter",
         {"(@USB: Local ID)   (@Ethernet: IP)", "Adresse (->LJControlPanel)", "Timers", "Number of timers enabled",
          "Timer clock", "Base", "Divisor", "Timer mode", "Timer 0", "Timer 1", "Timer 2", "Timer 3", "Timer 4",
          "Timer 5", "Counter", "Counter 0 enabled", "Counter 1 enabled", "Zur Laufzeit einstellbar"}},
        {"TLabJack_U6",
         {"Local ID", "Adresse (->LJControlPanel)", "Timers", "Number of timers enabled", "Pin offset", "Timer clock",
          "Base", "Divisor", "Timer mode", "Timer 0", "Timer 1", "Timer 2", "Timer 3", "Counter", "Counter 0 enabled",
          "Counter 1 enabled", "Zur Laufzeit einstellbar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class, "LabJackUD");
        bench.Settings(TDriverBench::Cancel);
        std::vector<AnsiString> captions;
        for (const TSettingsRow& row : bench.LastRows)
            captions.push_back(row.Caption);
        EXPECT_EQ(captions, c.Captions);
        const bool timers = c.Captions.size() > 3;
        EXPECT_TRUE(bench.CancelRestores([&](TSettingsPage& page) {
            page.SetText("Adresse (->LJControlPanel)", "10.1.1.1");
            if (timers) {
                page.Set("Number of timers enabled", 2);
                page.Set("Counter 1 enabled", 1);
            }
        }));
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.SetText("Adresse (->LJControlPanel)", "10.1.1.1");
            if (timers) {
                page.Set("Number of timers enabled", 2);
                page.Set("Divisor", 9);
                page.Set("Timer 1", 7);
                page.Set("Counter 1 enabled", 1);
            }
        });
        EXPECT_TRUE(bench.RecordReadsBack());
        TDriverBench reread(c.Class, "LabJackUD");
        reread.ReadRecord(bench.Record());
        EXPECT_EQ(Device(reread).LocalID, "10.1.1.1");
        if (timers) {
            EXPECT_EQ(Device(reread).TimerCount, 2);
            EXPECT_EQ(Device(reread).ClockDivisor, 9);
            EXPECT_EQ(Device(reread).TimerModes[1], 7);
            EXPECT_TRUE(Device(reread).CounterEnabled[1]);
        }
    }
}

// A UE9 project of record version 1 had the numeric address only.
TEST_F(LabJackTest, UE9VersionOneRecordTakesTheAddress)
{
    TDriverBench old("TLabJack_UE9", "LabJackUD");
    Device(old).Version = 1;
    Device(old).Address = 3;
    Device(old).LocalID = "unused";
    const std::vector<Byte> record = old.Record();
    TDriverBench bench("TLabJack_UE9", "LabJackUD");
    bench.ReadRecord(record);
    EXPECT_EQ(Device(bench).LocalID, "3");
    EXPECT_EQ(Device(bench).Version, 2);
}

// Timer and counter settings a device cannot have are a damaged record.
TEST_F(LabJackTest, ARecordWithSettingsOutOfRangeIsRefused)
{
    const struct {
        const char* Field;
        void (*Spoil)(TLabJack&);
    } cases[] = {
        {"timers", [](TLabJack& d) { d.TimerCount = 3; }},
        {"offset", [](TLabJack& d) { d.PinOffset = 16; }},
        {"base", [](TLabJack& d) { d.ClockBase = 7; }},
        {"divisor", [](TLabJack& d) { d.ClockDivisor = 0; }},
        {"mode", [](TLabJack& d) { d.TimerModes[1] = 14; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field);
        TDriverBench bench("TLabJack_U3", "LabJackUD");
        c.Spoil(Device(bench));
        const std::vector<Byte> record = bench.Record();
        TDriverBench reread("TLabJack_U3", "LabJackUD");
        EXPECT_THROW(reread.ReadRecord(record), EReadError);
    }
}

// A port holds no more channels than the device has lines: a record with
// more is refused (its channels past the eighth would be asked for by line
// numbers the device lacks, and past the 32nd took another line's timer mark).
TEST_F(LabJackTest, ARecordWithMoreChannelsThanLinesIsRefused)
{
    for (const char* model : {"TLabJack_U3", "TLabJack_U6", "TLabJack_UE9", "TLabJack_UE9_Timer_Counter"})
        for (const K kind : {K::Fio, K::Eio})
            for (const std::size_t count : {std::size_t(9), std::size_t(40), std::size_t(255)}) {
                SCOPED_TRACE(std::string(model) + " " + std::to_string(int(kind)) + " " + std::to_string(count));
                TDriverBench bench(model, "LabJackUD");
                TLabJackPort* port = Device(bench).PortOf(kind);
                ASSERT_NE(port, nullptr);
                while (port->Pins.size() < count)
                    port->AddPin("extra", "X", 0.0L, 5.0L, false);
                TDriverBench reread(model, "LabJackUD");
                EXPECT_THROW(reread.ReadComponentRecord(bench.ComponentRecord()), EReadError);
            }
    // Fewer channels than lines still read.
    TDriverBench bench("TLabJack_U3", "LabJackUD");
    Device(bench).PortOf(K::Fio)->Pins.resize(3);
    TDriverBench reread("TLabJack_U3", "LabJackUD");
    reread.ReadComponentRecord(bench.ComponentRecord());
    EXPECT_EQ(Device(reread).PortOf(K::Fio)->Pins.size(), 3u);
}

// Results that do not come keep their pins: an error code of one request, a
// value that is no number, a count out of range; a GoOne that throws ends
// the step's exchange only.
TEST_F(LabJackTest, FailedResultsKeepThePreviousValues)
{
    TDriverBench bench("TLabJack_U3", "LabJackUD");
    DisableLines(bench);
    Enable(bench, K::Cio, 0);
    Enable(bench, K::Fio, 0, 2);
    Enable(bench, K::Fio, 1, 2);
    TLabJack& device = Device(bench);
    device.TimerCount = 2;
    device.PinOffset = 8;
    device.CounterEnabled = {true, true};
    bench.Start();
    Handle().Results = {{{30, 16}, 1.0}, {{10, 0}, 1.25}, {{10, 1}, 2.5}, {{60, 0}, 70000.4},
                        {{60, 1}, -1.0},  {{50, 0}, 12.0}, {{50, 1}, 13.0}};
    bench.Step();
    const auto value = [&](TLabJackPortKind kind, Integer i) { return double(Line(bench, kind, i).Value); };
    EXPECT_EQ(value(K::Cio, 0), 5.0);
    EXPECT_EQ(value(K::Fio, 0), 1.25);
    EXPECT_EQ(value(K::TimerCounter, 4), 70000.0);
    // A negative count is the device's unsigned 32-bit number.
    EXPECT_EQ(value(K::TimerCounter, 5), 4294967295.0);
    Handle().Results = {{{30, 16}, 0.0}, {{10, 0}, std::numeric_limits<double>::quiet_NaN()}, {{10, 1}, 3.0},
                        {{60, 0}, 1.0e30}, {{60, 1}, std::numeric_limits<double>::infinity()}, {{50, 1}, 14.0}};
    Handle().Errors = {{{30, 16}, 5}, {{50, 0}, 1007}};
    bench.Step();
    EXPECT_EQ(value(K::Cio, 0), 5.0);
    EXPECT_EQ(value(K::Fio, 0), 1.25);
    EXPECT_EQ(value(K::Fio, 1), 3.0);
    EXPECT_EQ(value(K::TimerCounter, 4), 70000.0);
    EXPECT_EQ(value(K::TimerCounter, 5), 4294967295.0);
    EXPECT_EQ(value(K::TimerCounter, 0), 12.0);
    EXPECT_EQ(value(K::TimerCounter, 1), 14.0);
    // A library fault inside GoOne: the step's results are lost, the run goes on.
    Handle().GoOneThrows = true;
    Handle().Errors.clear();
    Handle().Results[{10, 1}] = 4.0;
    bench.Step();
    EXPECT_EQ(value(K::Fio, 1), 3.0);
    bench.Step();
    EXPECT_EQ(value(K::Fio, 1), 4.0);
    EXPECT_EQ(Handle().Executed.size(), 5u);
}

// An Ethernet device that stops answering: each step one exchange, its
// results all failed, the pins as they were; nothing is tried again within the step.
TEST_F(LabJackTest, ASilentEthernetDeviceKeepsStepping)
{
    TDriverBench bench("TLabJack_UE9", "LabJackUD");
    State().Handles["10.0.0.7"] = 5;
    bench.Settings(TDriverBench::Ok,
                   [](TSettingsPage& page) { page.SetText("Adresse (->LJControlPanel)", "10.0.0.7"); });
    DisableLines(bench);
    Enable(bench, K::Ain, 4);
    bench.Start();
    Handle(5).Results[{10, 4}] = 0.75;
    bench.Step();
    EXPECT_EQ(Line(bench, K::Ain, 4).Value, 0.75L);
    Handle(5).Silent = 1015;
    bench.Fake<TLabJackUD>().Calls.clear();
    bench.Step(3);
    EXPECT_EQ(Line(bench, K::Ain, 4).Value, 0.75L);
    EXPECT_EQ(bench.Fake<TLabJackUD>().CallsOf("GoOne"), (TList{"GoOne(5)", "GoOne(5)", "GoOne(5)"}));
    EXPECT_EQ(bench.Fake<TLabJackUD>().CallsOf("GetResult").size(), 3u);
    Handle(5).Silent = 0;
    Handle(5).Results[{10, 4}] = 0.5;
    bench.Step();
    EXPECT_EQ(Line(bench, K::Ain, 4).Value, 0.5L);
}

// Without the library: placed without a word, settings refused and the start
// warned; the device stays inactive through its steps and its stop. A library
// without GoOne is a failed exchange, not a jump through an empty entry.
TEST_F(LabJackTest, WithoutTheLibraryTheDeviceStaysInactive)
{
    for (const char* name : {"TLabJack_U6", "TLabJack_U3", "TLabJack_UE9_Timer_Counter"}) {
        SCOPED_TRACE(name);
        TDriverBench bench(name);
        EXPECT_TRUE(bench.Boxes().empty());
        EXPECT_EQ(bench.Settings(TDriverBench::Ok), 2);
        EXPECT_TRUE(bench.LastRows.empty());
        bench.Start();
        Line(bench, K::TimerCounter, 0).SetValue(3.0L);
        bench.Step(3);
        bench.Stop();
        EXPECT_FALSE(Device(bench).Active);
        EXPECT_EQ(Line(bench, K::TimerCounter, 0).Value, 3.0L);
        EXPECT_EQ(bench.DriverMissing(bench.Device().PortName), 2);
    }
    TDriverBench bench("TLabJack_U6", "LabJackUDWithoutGoOne");
    ASSERT_TRUE(LabJackUDLoaded());
    EXPECT_EQ(TLabJackUD::Entries().GoOne, nullptr);
    DisableLines(bench);
    Enable(bench, K::Ain, 1);
    bench.Start();
    Line(bench, K::Ain, 1).SetValue(2.0L);
    bench.Step(2);
    bench.Stop();
    EXPECT_EQ(Line(bench, K::Ain, 1).Value, 2.0L);
    EXPECT_EQ(bench.Fake<TLabJackUD>().CallsOf("GetResult"), (TList{"GetResult(1,10,1,ptr)", "GetResult(1,10,1,ptr)"}));
}

// The connection entry keeps the address text.
TEST_F(LabJackTest, ConnectionKeepsTheAddressText)
{
    QTemporaryDir folder;
    TIniFile ini(folder.filePath("links.ini").toStdString());
    TDriverBench bench("TLabJack_U6", "LabJackUD");
    Device(bench).LocalID = "192.168.0.9";
    bench.Device().writeConnection(ini, "Device1");
    EXPECT_EQ(ini.ReadString("Device1", "ADDRESS", ""), "192.168.0.9");
    EXPECT_EQ(ini.ReadString("Device1", "Name", ""), "LabJack U6");
    TDriverBench other("TLabJack_U6", "LabJackUD");
    other.Device().readConnection(ini, "Device1");
    EXPECT_EQ(Device(other).LocalID, "192.168.0.9");
    other.Device().readConnection(ini, "None");
    EXPECT_EQ(Device(other).LocalID, "0");
}

} // namespace

namespace {

TEST(LabJackRowsTest, SettingsAndSymbolsToLookAt)
{
    TDriverBench::RegisterRows(DaqDeviceRows());
    // Without their library the LabJacks refuse their page.
    if (!LookAtRows(LabJackRows(), "LabJackUD"))
        GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

} // namespace
