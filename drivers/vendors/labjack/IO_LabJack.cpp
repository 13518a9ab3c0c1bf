/*
 * Drives the LabJack UE9, U3 and U6 through the UD library, with a table row per model deciding
 * which ports and pins a device gets. At a start the device opens its handle, configures timers
 * and counters and marks the lines they occupy, and the ports then set up the remaining lines. In
 * a step all ports and the timer/counter code queue their requests, one GoOne runs them, and the
 * results are fetched by the same request type and channel. The per-line settings live in the
 * pins' DriverInts, which the channel dialogs edit and both halves of the step read. The last part
 * describes the device's record and its settings page.
 */
#include "drivers/vendors/labjack/IO_LabJack.h"

#include "drivers/vendors/labjack/DLL_LabJackUD.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/ChannelFields.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using LabJackKind = TLabJackPortKind;

// The first row is the one the default constructor takes. Ports are created in the order given
// here, PortCount of them. The two UE9 rows differ in their class name, the timer/counter port and
// MaxTimers. The U3 has no Ain port, because its flexible FIO and EIO lines serve as analogue
// inputs.
const TLabJackRow LabJackRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TLabJack>("TLabJack_UE9"),
                .PortName = {"LabJack UE9"},
                .Praefix = "UE9",
                .BiboName = {"LabJack UE9"},
                .Beschriftung = {"LabJack UE9"}},
     .Model = TLabJackModel::UE9,
     .DeviceType = LJ_dtUE9,
     .DefaultAddress = 0,
     .MaxTimers = 0,
     .PortCount = 6,
     .Ports = {LabJackKind::Ain, LabJackKind::Dac, LabJackKind::Fio, LabJackKind::Eio, LabJackKind::Cio, LabJackKind::Mio}},
    {.Device = {.Class = DeviceRowClass<TLabJack>("TLabJack_UE9_Timer_Counter"),
                .PortName = {"LabJack UE9"},
                .Praefix = "UE9",
                .BiboName = {"LabJack UE9"},
                .Beschriftung = {"LabJack UE9"}},
     .Model = TLabJackModel::UE9,
     .DeviceType = LJ_dtUE9,
     .DefaultAddress = 0,
     .MaxTimers = 6,
     .PortCount = 7,
     .Ports = {LabJackKind::TimerCounter, LabJackKind::Ain, LabJackKind::Dac, LabJackKind::Fio, LabJackKind::Eio, LabJackKind::Cio, LabJackKind::Mio}},
    {.Device = {.Class = DeviceRowClass<TLabJack>("TLabJack_U3"),
                .PortName = {"LabJack U3"},
                .Praefix = "U3",
                .BiboName = {"LabJack U3"},
                .Beschriftung = {"LabJack U3"}},
     .Model = TLabJackModel::U3,
     .DeviceType = LJ_dtU3,
     .MaxTimers = 2,
     .PortCount = 6,
     .Ports = {LabJackKind::TimerCounter, LabJackKind::Buzzer, LabJackKind::Dac, LabJackKind::Cio, LabJackKind::Fio, LabJackKind::Eio}},
    {.Device = {.Class = DeviceRowClass<TLabJack>("TLabJack_U6"),
                .PortName = {"LabJack U6"},
                .Praefix = "U6",
                .BiboName = {"LabJack U6"},
                .Beschriftung = {"LabJack U6"}},
     .Model = TLabJackModel::U6,
     .DeviceType = LJ_dtU6,
     .MaxTimers = 4,
     .PortCount = 6,
     .Ports = {LabJackKind::TimerCounter, LabJackKind::Dac, LabJackKind::Ain, LabJackKind::Cio, LabJackKind::Fio, LabJackKind::Eio}},
};

// The per-line settings kept in the channel record.
enum : std::size_t {
    LJFamily = 1,      // the line's pin dialog
    LJFunction = 2,    // U3, U6: what the line does; UE9: an analogue input's range index
    LJNegative = 3,    // U3: the negative channel; U6: differential
    // Set by the tick in the line's dialog. Skipped() tests it together with LJTimerUsed, so
    // either one takes the line out of the exchange.
    LJDisabled = 4,
    LJTimerUsed = 5,   // taken by a timer or counter (set at every start)
    LJRange = 6,       // U6: the analogue range entry
};
// The first three values are also the positions in the flexible line's choice list, whose index is
// stored unchanged as the function. Reordering them would change what a stored line does.
enum : Integer { LJDigitalIn, LJDigitalOut, LJAnalogIn, LJDacOut, LJBuzzer, LJTimerCounter };
// The U3's and U6's pin dialogs (LJFamily).
enum : Integer { LJFlexibleDialog, LJDigitalDialog, LJDacDialog, LJAnalogDialog = 0, LJNoDialog = 99 };
// The timer/counter port: counters read, counter resets, then the timers' reads and values.
constexpr Integer LJCounterRead = 0, LJCounterReset = 2, LJTimerRead = 4;
// The U3's and U6's clock bases count from 20 at the device.
constexpr Integer LJClockBaseCode = 20;
// The position of "Quadrature input" in LJTimerModes.
constexpr Integer LJQuadratureInput = 8;
// Put into LastSentValue at a start. It lies outside the 0.01..4.86 V a DAC pin is created with,
// so the first step sees a change and writes the output.
constexpr double LJNotSent = -99.0;

// The index of an entry is what the device is sent as the mode and what the record stores, so
// entries must keep their places.
const char* const LJTimerModes[TLabJack::TimerModeCount] = {
    "16-bit PWM output", "8-bit PWM output", "Period input (32-bit, rising edges)",
    "Period input (32-bit, falling edges)", "Duty cycle input", "Firmware counter input",
    "Firmware counter input (with debounce)", "Frequency output", "Quadrature input",
    "Timer stop input (odd timers only)", "System timer low read (default mode)", "System timer high read",
    "Period input (16-bit, rising edges)", "Period input (16-bit, falling edges)"};
// For the U3 and U6. The index plus LJClockBaseCode goes to the device: "48 MHz / Divisor" is
// entry 6 and is sent as 26.
const char* const LJClockBases[] = {"4 MHz", "12 MHz", "48 MHz", "1 MHz / Divisor", "4 MHz / Divisor",
                                    "12 MHz / Divisor", "48 MHz / Divisor"};
// For the UE9 the index is sent as it is, without the 20.
const char* const LJUE9ClockBases[] = {"750 kHz", "48 MHz"};
// From this entry of LJClockBases on the clock is divided, which costs counter 0 its line (see
// TLabJack::SimStart).
constexpr Integer LJFirstDivisorBase = 3;

// The UE9's unipolar ranges by index, and their library codes.
constexpr Extended LJUE9RangeVolts[] = {5.0L, 2.5L, 1.25L, 0.625L};
// Paired by index with LJUE9RangeVolts: entry 2 gives a pin maximum of 1.25 V and the code
// LJ_rgUNI1P25V. The dialog uses the volts and the start uses the code, so the two tables must
// keep the same order.
constexpr Integer LJUE9RangeCodes[] = {LJ_rgUNI5V, LJ_rgUNI2P5V, LJ_rgUNI1P25V, LJ_rgUNIP625V};
// The U6's ranges by entry; any other entry is +/- 10 V.
constexpr Integer LJU6RangeCodes[] = {LJ_rgBIP10V, LJ_rgBIP1V, 10, 11};

// Indexes a table with a value that may come from a channel record; an index below 0 or past the
// end gives the stand-by value instead of reading outside the array.
template <class T, std::size_t N>
T LJAt(const T (&table)[N], Integer index, T otherwise)
{
    return index >= 0 && index < Integer(N) ? table[std::size_t(index)] : otherwise;
}

AnsiString LJNumber(Integer i)
{
    return std::to_string(i);
}

// A count as the device reports it: the nearest integer taken as an unsigned
// 32-bit number; none for a value that is no number or far out of range.
std::optional<Cardinal> LJCount(double value)
{
    // The bound stays below the largest 64-bit integer, about 9.22e18, because converting a larger
    // double to an integer is undefined.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e18)
        return std::nullopt;
    // Going through the signed 64-bit type keeps the low 32 bits: -1.0 becomes 4294967295 and
    // 4294967296.0 becomes 0.
    return Cardinal(std::int64_t(std::nearbyint(value)));
}

} // namespace

std::vector<const TDeviceRow*> LabJackRows()
{
    return DeviceRowList(LabJackRowTable);
}

Word LabJackTimerCounterLines(Integer offset, Integer timers, bool counter0, bool counter1)
{
    Word lines = 0;
    const auto mark = [&lines](Integer line) {
        // Lines before the first or past the last are left out, which also keeps the shift within
        // the word.
        if (line >= 0 && line < TLabJack::LineCount)
            lines |= Word(1u << line);
    };
    for (Integer t = 0; t < timers; ++t)
        mark(offset + t);
    const Integer first = offset + timers;
    if (counter0)
        mark(first);
    if (counter1)
        mark(counter0 ? first + 1 : first);
    return lines;
}

// ---- TLabJackPort

TLabJackPort::TLabJackPort(const TLabJackRow& row, TLabJackPortKind kind) : Row(&row), Kind(kind)
{
    const TLabJackModel model = row.Model;
    // Called for the U3 and U6 only. On the UE9 the LJFunction slot holds a range index, so a
    // function code must not be written there.
    const auto settings = [](TPin& pin, Integer family, Integer function) {
        pin.DriverInts[LJFamily] = family;
        pin.DriverInts[LJFunction] = function;
    };
    // Builds a port of digital or flexible lines. The letter makes the names ("F" gives "FIO 0"
    // and "FIO0"), and the UE9's case returns early because its lines carry no dialog or function.
    const auto lines = [&](const char* letter, Integer count) {
        const AnsiString name = AnsiString(letter) + "IO";
        if (model == TLabJackModel::UE9) {
            PortName = "Port " + AnsiString(letter);
            // ChannelMode 1 marks a digital channel, and EditPin chooses the UE9's dialog by it.
            for (Integer i = 0; i < count; ++i)
                AddPin(name + " " + LJNumber(i), name + LJNumber(i), 0.0L, 5.0L, true).ChannelMode = 1;
            // An output port whose lines start as inputs; each line has its direction.
            IsInputPort = false;
            return;
        }
        PortName = name;
        // Of the three models only the U3 has lines that can be analogue as well, and there only
        // FIO and EIO; its CIO lines are digital.
        const bool flexible = model == TLabJackModel::U3 && kind != LabJackKind::Cio;
        for (Integer i = 0; i < count; ++i) {
            TPin& pin = AddPin((flexible ? "Flexible " : "Digital ") + name + " " + LJNumber(i), name + LJNumber(i),
                               0.0L, 5.0L, true);
            // Mode 0 goes with the analogue function set just below; LJTakeFunction keeps the two
            // in step after an edit.
            pin.ChannelMode = flexible ? 0 : 1;
            if (flexible)
                settings(pin, LJFlexibleDialog, LJAnalogIn);
            else
                settings(pin, LJDigitalDialog, LJDigitalIn);
        }
        SetInputPort(true);
    };
    switch (kind) {
    case LabJackKind::TimerCounter: {
        PortName = "Timer/Counter";
        // The order in which the pins are added is fixed by LJCounterRead, LJCounterReset and
        // LJTimerRead: reads at 0 and 1, resets at 2 and 3, timer reads from 4, then the timer
        // values. With the U3's two timers the reads are pins 4 and 5 and the values 6 and 7; with
        // the UE9's six they are 4..9 and 10..15.
        for (Integer c = 0; c < 2; ++c)
            AddPin("Counter " + LJNumber(c) + " Read", "CNT" + LJNumber(c), 0.0L, 5.0L, false);
        for (Integer c = 0; c < 2; ++c)
            AddPin("Counter " + LJNumber(c) + " Reset", "|RST" + LJNumber(c), 0.0L, 5.0L, false);
        for (Integer t = 0; t < row.MaxTimers; ++t)
            AddPin("Timer " + LJNumber(t) + " Read", "T" + LJNumber(t) + "R", 0.0L, 5.0L, false);
        for (Integer t = 0; t < row.MaxTimers; ++t)
            AddPin("Timer " + LJNumber(t) + " Value", "T" + LJNumber(t) + "V", 0.0L, 255.0L, false);
        SetInputPort(true);
        for (std::size_t i = 0; i < Pins.size(); ++i) {
            TPin& pin = ChannelAt(i);
            const bool reset = i == LJCounterReset || i == LJCounterReset + 1;
            // Resets and timer values go to the device although the port counts as an input port.
            // Their direction is set after SetInputPort, so that the setting per pin is the one
            // that stands.
            if (reset || Integer(i) >= LJTimerRead + row.MaxTimers)
                pin.Direction = PinHardwareOutput;
            // A reset is a level, the other pins carry numbers.
            pin.ChannelMode = reset ? 1 : 0;
            // LJNoDialog matches no case in EditPin, so the U6's timer and counter pins open no
            // dialog.
            if (model != TLabJackModel::UE9)
                settings(pin, model == TLabJackModel::U6 ? LJNoDialog : LJFlexibleDialog, LJTimerCounter);
        }
        break;
    }
    case LabJackKind::Buzzer: {
        PortName = "Buzzer";
        TPin& pin = AddPin("Buzzer noise (0..10)", "/BUZ", 0.0L, 100.0L, false);
        SetInputPort(true);
        // The one pin is an output inside an input port, so it too is set after the port-wide
        // call.
        pin.Direction = PinHardwareOutput;
        settings(pin, LJFlexibleDialog, LJBuzzer);
        break;
    }
    case LabJackKind::Dac:
        PortName = model == TLabJackModel::UE9 ? "DAC 0..1" : "DAC";
        for (Integer i = 0; i < 2; ++i) {
            TPin& pin = AddPin("DAC " + LJNumber(i), (model == TLabJackModel::UE9 ? "DA" : "DAC") + LJNumber(i),
                               0.01L, 4.86L, model != TLabJackModel::UE9);
            if (model != TLabJackModel::UE9)
                settings(pin, LJDacDialog, LJDacOut);
        }
        // The U6 makes every port an input port and gives each line its direction.
        SetInputPort(model == TLabJackModel::U6);
        // The two pins are outputs whatever the port was just declared to be.
        for (const auto& pin : Pins)
            pin->Direction = PinHardwareOutput;
        break;
    case LabJackKind::Ain:
        if (model == TLabJackModel::UE9) {
            PortName = "AIN 0..13";
            for (Integer i = 0; i < 14; ++i)
                AddPin("AIN " + LJNumber(i), "AI" + LJNumber(i), 0.0L, 5.0L, true);
        } else {
            PortName = "AIN";
            for (Integer i = 0; i < 14; ++i)
                settings(AddPin("AIN " + LJNumber(i), "AIN" + LJNumber(i), 0.0L, 10.0L, true), LJAnalogDialog,
                         LJAnalogIn);
            // Index 14, right after the fourteen inputs. Channel() passes the index on, so the
            // temperature is read as analogue channel 14.
            settings(AddPin("Temperature [K]", "TK", 0.0L, 300.0L, false), LJAnalogDialog, LJAnalogIn);
        }
        SetInputPort(true);
        break;
    case LabJackKind::Cio:
        lines("C", 4);
        break;
    case LabJackKind::Fio:
        lines("F", 8);
        break;
    case LabJackKind::Eio:
        lines("E", 8);
        break;
    case LabJackKind::Mio:
        lines("M", 3);
        break;
    }
    // Each channel is a line of the device: a record with more is damaged
    // (they would be asked for by numbers the device does not have).
    ChannelLimit = Integer(Pins.size());
}

Integer TLabJackPort::Channel(Integer i) const
{
    switch (Kind) {
    case LabJackKind::Cio: return 16 + i;
    case LabJackKind::Eio: return 8 + i;
    case LabJackKind::Mio: return 20 + i;
    default: return i;
    }
}

// The U3 and U6 store the function with the line. For the UE9 it follows from the kind of port
// and, on a digital line, from the direction, as the same slot holds the range index there.
Integer TLabJackPort::Function(const TPin& line) const
{
    if (Row->Model != TLabJackModel::UE9)
        return line.DriverInts[LJFunction];
    switch (Kind) {
    case LabJackKind::Ain: return LJAnalogIn;
    case LabJackKind::Dac: return LJDacOut;
    case LabJackKind::TimerCounter: return LJTimerCounter;
    default: return line.Direction == PinHardwareOutput ? LJDigitalOut : LJDigitalIn;
    }
}

// True for a line that is ticked off or occupied by a timer or counter. AddRequests and
// MachEsJetzt must both ask this, or results would be fetched that were not requested.
bool TLabJackPort::Skipped(const TPin& line) const
{
    return line.DriverInts[LJDisabled] != 0 || line.DriverInts[LJTimerUsed] != 0;
}

std::pair<Integer, Integer> TLabJackPort::AnalogRequest(Integer i, const TPin& line) const
{
    const Integer negative = line.DriverInts[LJNegative];
    switch (Row->Model) {
    case TLabJackModel::U3:
        // Lines FIO0..EIO7, then "V ref" and "0 - 3.6".
        if (negative >= 1 && negative <= 16)
            return {LJ_ioGET_AIN_DIFF, negative - 1};
        // Entries 17 and 18 follow the sixteen lines in the flexible dialog's list, so these
        // numbers depend on the order built there.
        if (negative == 17)
            return {LJ_ioGET_AIN_DIFF, 30};
        if (negative == 18)
            return {LJ_ioGET_AIN_DIFF, 32};
        return {LJ_ioGET_AIN, 0};
    case TLabJackModel::U6:
        // A pair starts at an even input; an odd one reads single-ended.
        if (Kind == LabJackKind::Ain && i % 2 == 0 && negative != 0)
            return {LJ_ioGET_AIN_DIFF, Channel(i) + 1};
        return {LJ_ioGET_AIN, 0};
    // The UE9's inputs are all read single-ended; a bipolar input differs in its range code only.
    case TLabJackModel::UE9:
        break;
    }
    return {LJ_ioGET_AIN, 0};
}

void TLabJackPort::SimStart()
{
    TIOPort::SimStart();
    // The handle is usable only once the device's own SimStart has set Active, so the device has
    // to be started before its ports can be configured.
    if (!LabJackUDLoaded() || !Device || !Device->Active)
        return;
    const Integer handle = Device->Handle;
    const auto put = [handle](Integer ioType, Integer channel, double value) {
        TLabJackUD::Call(&TLabJackUDExports::ePut, handle, ioType, channel, value, 0);
    };
    if (Row->Model == TLabJackModel::UE9) {
        if (Kind == LabJackKind::Ain) {
            for (std::size_t i = 0; i < Pins.size(); ++i) {
                const TPin& line = ChannelAt(i);
                // A bipolar input takes the 5 V bipolar code whatever range index is stored; a
                // unipolar one takes its index, or 0..5 V if that is outside the table. It is a
                // double because eGet takes the value by address.
                double code = line.DriverByte2 ? LJ_rgBIP5V
                                               : LJAt(LJUE9RangeCodes, line.DriverInts[LJFunction], LJ_rgUNI5V);
                TLabJackUD::Call(&TLabJackUDExports::eGet, handle, LJ_ioPUT_AIN_RANGE, Integer(i), &code, 0);
            }
        } else if (Kind == LabJackKind::Dac) {
            // Forgets what an earlier run sent, so both outputs are written again at the first
            // step.
            for (const auto& line : Pins)
                line->LastSentValue = LJNotSent;
        }
        return;
    }
    const bool configured = Kind == LabJackKind::Cio || Kind == LabJackKind::Fio || Kind == LabJackKind::Eio || Kind == LabJackKind::Dac ||
                            (Row->Model == TLabJackModel::U6 && Kind == LabJackKind::Ain);
    if (!configured)
        return;
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        TPin& line = ChannelAt(i);
        // These lines have the plain direction dialog. The U3's flexible lines are left out,
        // because there the function is chosen directly and the direction follows from it.
        const bool digital = Kind == LabJackKind::Cio || (Row->Model == TLabJackModel::U6 && (Kind == LabJackKind::Fio || Kind == LabJackKind::Eio));
        // A line whose direction is output gets the matching function, so that AddRequests writes
        // it instead of reading it.
        if (digital && line.Direction == PinHardwareOutput)
            line.DriverInts[LJFunction] = LJDigitalOut;
        // A disabled line is told what it is all the same; a disabled DAC is switched off.
        if (!line.DriverInts[LJTimerUsed]) {
            // Lines held by a timer or counter are passed over, as enabling them as analogue or
            // digital here would interfere with that use.
            const Integer channel = Channel(Integer(i));
            switch (Function(line)) {
            case LJDigitalIn:
            case LJDigitalOut:
                // Input and output are alike here: the line only has to leave analogue mode, and
                // the direction follows from the request made in a step.
                put(LJ_ioPUT_ANALOG_ENABLE_BIT, channel, 0.0);
                break;
            case LJAnalogIn:
                put(LJ_ioPUT_ANALOG_ENABLE_BIT, channel, 1.0);
                // The range is a setting of the U6 alone; an entry outside the table selects +/-
                // 10 V.
                if (Row->Model == TLabJackModel::U6)
                    put(LJ_ioPUT_AIN_RANGE, channel, LJAt(LJU6RangeCodes, line.DriverInts[LJRange], LJ_rgBIP10V));
                break;
            case LJDacOut:
                put(LJ_ioPUT_DAC_ENABLE, channel, line.DriverInts[LJDisabled] ? 0.0 : 1.0);
                break;
            default:
                break;
            }
        }
    }
    // A DAC is written at the first step, a digital output only when its level
    // differs from the one it had at the start.
    for (const auto& line : Pins) {
        line->LastSentValue = LJNotSent;
        line->LastLevel = line->GetLogic();
    }
}

// Only queues; nothing reaches the device until TLabJack::MachEsJetzt calls GoOne after all ports
// have had their turn. The timer/counter port is left out because the device queues for it,
// needing the counts and modes it holds itself.
void TLabJackPort::AddRequests()
{
    if (!LabJackUDLoaded() || !Device || Kind == LabJackKind::TimerCounter)
        return;
    const bool ue9 = Row->Model == TLabJackModel::UE9;
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        TPin& line = ChannelAt(i);
        if (Skipped(line))
            continue;
        const Integer channel = Channel(Integer(i));
        switch (Function(line)) {
        case LJDigitalIn:
            // The value has no meaning for a read; MachEsJetzt asks for the result under this type
            // and channel.
            Device->Queue(LJ_ioGET_DIGITAL_BIT, channel, 0.0);
            break;
        case LJDigitalOut: {
            // The UE9 writes its outputs at every step.
            const bool high = line.GetLogic();
            // LastLevel moves on only after the request was accepted, so a refused write is
            // offered again at the next step. Without the UE9's exception an unchanged level costs
            // no request.
            if ((ue9 || Byte(high) != line.LastLevel) && Device->Queue(LJ_ioPUT_DIGITAL_BIT, channel, high ? 1.0 : 0.0))
                line.LastLevel = high;
            break;
        }
        case LJAnalogIn: {
            const auto [type, negative] = AnalogRequest(Integer(i), line);
            Device->Queue(type, channel, 0.0, negative);
            break;
        }
        case LJDacOut: {
            // The library takes any finite value; one that is none goes as a limit.
            const Extended value = FiniteValue(line.GetValue(), line.Min, line.Max);
            // As with the levels, the value is remembered only when queued, and a failed request
            // is repeated.
            if (value != line.LastSentValue && Device->Queue(LJ_ioPUT_DAC, channel, double(value)))
                line.LastSentValue = value;
            break;
        }
        case LJBuzzer: {
            const Extended value = FiniteValue(line.GetValue(), line.Min, line.Max);
            // Values beyond a million either way are dropped without being remembered, so the last
            // tone stays in force.
            if (value == line.LastSentValue || std::fabs(double(value)) > 1.0e6)
                break;
            // 5 is the buzzer's own tone; 0 asks for 50.
            const double tone = 10.0 * std::nearbyint(double(value));
            // The value is rounded and multiplied by ten: 3.4 gives 30, and 5 gives 50, which is
            // requested on channel 0 with the value 0. A value of 0 also becomes 50 but goes out
            // on channel 1, like the remaining tones.
            const bool queued = tone == 50.0 ? Device->Queue(LJ_ioBUZZER, 0, 0.0)
                                             : Device->Queue(LJ_ioBUZZER, 1, tone == 0.0 ? 50.0 : tone);
            if (queued)
                line.LastSentValue = value;
            break;
        }
        default:
            break;
        }
    }
}

// Second half of the step, called by the device after GoOne. A result that is missing or faulty
// leaves the pin at its last value; outputs have nothing to fetch.
void TLabJackPort::MachEsJetzt()
{
    if (!LabJackUDLoaded() || !Device || !Device->Active || Kind == LabJackKind::TimerCounter)
        return;
    const bool ue9 = Row->Model == TLabJackModel::UE9;
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        TPin& line = ChannelAt(i);
        // On the U3 and U6 a skipped line reads 0, so that no old measurement remains on a pin
        // that is no longer read.
        if (Skipped(line)) {
            // The UE9's skipped digital lines keep their values.
            if (!ue9 || Kind == LabJackKind::Ain)
                line.SetValue(0.0L);
            continue;
        }
        const Integer channel = Channel(Integer(i));
        switch (Function(line)) {
        case LJDigitalIn:
            // The level arrives as a double, 0.0 or 1.0; the middle separates them without an
            // exact comparison.
            if (const auto level = Device->Result(LJ_ioGET_DIGITAL_BIT, channel))
                line.SetLogic(*level > 0.5);
            break;
        case LJAnalogIn:
            // The negative channel is not needed again, but the type is: a differential request is
            // not answered under the single-ended type.
            if (const auto volts = Device->Result(AnalogRequest(Integer(i), line).first, channel))
                line.SetValue(*volts);
            break;
        default:
            break;
        }
    }
}

// ---- TLabJack

TLabJack::TLabJack() : TLabJack(LabJackRowTable[0].Device) {}

TLabJack::TLabJack(const TDeviceRow& row) : TLibraryInterface(row, &LoadLabJackUDDll, LibraryFiles<TLabJackUDExports>)
{
    const TLabJackRow& model = Model();
    // Version 2 of the UE9's record holds the address as text. The Present rule of the LocalID
    // field and readFromStream both go by this number.
    if (model.Model == TLabJackModel::UE9)
        Version = 2;
    // PortCount bounds the loop, since the shorter rows do not fill the array of kinds. Only
    // TLabJackPort objects go into Ports, which the casts in this class rely on.
    for (Integer p = 0; p < model.PortCount; ++p)
        Ports.push_back(std::make_unique<TLabJackPort>(model, model.Ports[std::size_t(p)]));
    // With the timers the UE9's ports E, C and M are outputs.
    if (model.Model == TLabJackModel::UE9 && model.MaxTimers > 0)
        for (const LabJackKind kind : {LabJackKind::Eio, LabJackKind::Cio, LabJackKind::Mio})
            PortOf(kind)->SetInputPort(false);
    Address = model.DefaultAddress;
    LocalID = std::to_string(Address);
    for (const char* base : LJClockBases)
        clockItems_.emplace_back(base);
    // The UE9 has a list of two clock bases, so the setting starts at 0 to lie within it.
    if (model.Model == TLabJackModel::UE9) {
        ClockBase = 0;
        clockItems_.assign(std::begin(LJUE9ClockBases), std::end(LJUE9ClockBases));
    }
    for (const char* mode : LJTimerModes)
        modeItems_.emplace_back(mode);
    // The index is the line number, which the pin offset stores directly. The U3's negative
    // channel stores it plus one, because "Single ended" comes first in that list.
    for (Integer line = 0; line < LineCount; ++line)
        lineItems_.push_back((line < 8 ? "FIO" : "EIO") + LJNumber(line % 8));
    BuildPinList();
    updatePorts();
}

// Null when the model has no such port. The timer/counter methods dereference the answer, so
// MachEsJetzt calls them only after checking that the port exists.
TLabJackPort* TLabJack::PortOf(TLabJackPortKind kind) const
{
    for (const auto& port : Ports)
        if (static_cast<TLabJackPort&>(*port).Kind == kind)
            return &static_cast<TLabJackPort&>(*port);
    return nullptr;
}

// Gives the ports the way back to their device, without which their start and step do nothing. It
// is repeated at each start and after a record or connection has been read.
void TLabJack::updatePorts()
{
    TIOInterface::updatePorts();
    for (const auto& port : Ports)
        static_cast<TLabJackPort&>(*port).Device = this;
}

// True only when the library was reached and answered error code 0. Callers that remember a sent
// value depend on this to repeat a failed request.
bool TLabJack::Queue(Integer ioType, Integer channel, double value, Integer x1) const
{
    const auto error = TLabJackUD::Call(&TLabJackUDExports::AddRequest, Handle, ioType, channel, value, x1, 0.0);
    return error && *error == 0;
}

// Empty for a failed call, an error code or a value that is no finite number, so callers can pass
// what they get straight to a pin.
std::optional<double> TLabJack::Result(Integer ioType, Integer channel) const
{
    double value = 0;
    const auto error = TLabJackUD::Call(&TLabJackUDExports::GetResult, Handle, ioType, channel, &value);
    if (!error || *error != 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Writes the mark of all FIO and EIO pins, 0 as well as 1, so lines freed since the last start
// come back into use.
void TLabJack::MarkTimerLines()
{
    // The UE9 has no pin offset, so its timers start at FIO0.
    const Word used = LabJackTimerCounterLines(HasPinOffset() ? PinOffset : 0, TimerCount, CounterEnabled[0],
                                               CounterEnabled[1]);
    // Bit 0 to 7 belong to FIO and the following ones to EIO. A run can cross over: offset 7 with
    // two timers marks FIO7 and EIO0.
    for (const auto& [kind, first] : {std::pair{LabJackKind::Fio, 0}, std::pair{LabJackKind::Eio, 8}}) {
        TLabJackPort* port = PortOf(kind);
        for (std::size_t k = 0; port && k < port->Pins.size(); ++k)
            port->ChannelAt(k).DriverInts[LJTimerUsed] = (used >> (first + Integer(k))) & 1;
    }
}

void TLabJack::SimStart()
{
    // The resets act when their pin falls, and the kept level starts low. A pin that is low from
    // the beginning therefore resets nothing.
    KeptReset = {};
    updatePorts();
    // Cleared first, so a run whose driver check fails leaves the ports and the step idle.
    Active = false;
    if (CheckDriver()) {
        Active = true;
        const TLabJackRow& model = Model();
        // A start that the library breaks off leaves the device as far as it came.
        try {
            // A dot in the text makes it an IP address and selects Ethernet; a plain number is a
            // local ID and is looked for on USB.
            const bool ethernet = LocalID.find('.') != AnsiString::npos;
            TLabJackUD::Call(&TLabJackUDExports::OpenLabJack, model.DeviceType, ethernet ? LJ_ctETHERNET : LJ_ctUSB,
                             LocalID.c_str(), 0, &Handle);
            // Comes before the other settings because it clears the pin configuration, and it goes
            // out at once through ePut while the settings below wait in the queue for GoOne.
            TLabJackUD::Call(&TLabJackUDExports::ePut, Handle, LJ_ioPIN_CONFIGURATION_RESET, 0, 0.0, 0);
            // A divisor clock takes counter 0's line: the setting itself is switched off.
            if (HasPinOffset() && ClockBase >= LJFirstDivisorBase)
                CounterEnabled[0] = false;
            if (HasPinOffset())
                Queue(LJ_ioPUT_CONFIG, LJ_chTIMER_COUNTER_PIN_OFFSET, PinOffset);
            // Runs after the divisor check above, so a counter 0 switched off there is not enabled
            // again.
            for (Integer c = 0; c < 2; ++c)
                if (CounterEnabled[std::size_t(c)])
                    Queue(LJ_ioPUT_COUNTER_ENABLE, c, 1.0);
            // The cap by the model keeps t within the timers the device has and within TimerModes.
            for (Integer t = 0; t < std::min(TimerCount, model.MaxTimers); ++t)
                Queue(LJ_ioPUT_TIMER_MODE, t, TimerModes[std::size_t(t)]);
            Queue(LJ_ioPUT_CONFIG, LJ_chTIMER_CLOCK_DIVISOR, ClockDivisor);
            // An undivided 48 MHz is entry 2 on the U3 and U6 and goes out as 22; on the UE9 it is
            // entry 1 and goes out as 1.
            Queue(LJ_ioPUT_CONFIG, LJ_chTIMER_CLOCK_BASE, ClockBase + (HasPinOffset() ? LJClockBaseCode : 0));
            Queue(LJ_ioPUT_CONFIG, LJ_chNUMBER_TIMERS_ENABLED, TimerCount);
            Queue(LJ_ioPUT_DAC_ENABLE, 1, 1.0);
            // Carries out everything queued since the open in one exchange.
            TLabJackUD::Call(&TLabJackUDExports::GoOne, Handle);
        } catch (...) {
        }
        // Needs the final CounterEnabled, which a divisor clock may have changed. It stands
        // outside the try block, so the lines are marked even after a start that was broken off.
        MarkTimerLines();
    }
    // Left to the end because TLabJackPort::SimStart needs Handle, Active and the timer marks.
    TIOInterface::SimStart();
}

void TLabJack::SimStop()
{
    // The U3 and U6 switch their counters and timers off; the UE9's keep running.
    if (LabJackUDLoaded() && Active && HasPinOffset()) {
        // A fault while switching off must not keep the lines below from clearing Active and
        // finishing the stop.
        try {
            // Counters that were not enabled are left alone, and the number of timers is set to 0
            // to release all of them together.
            for (Integer c = 0; c < 2; ++c)
                if (CounterEnabled[std::size_t(c)])
                    TLabJackUD::Call(&TLabJackUDExports::ePut, Handle, LJ_ioPUT_COUNTER_ENABLE, c, 0.0, 0);
            TLabJackUD::Call(&TLabJackUDExports::ePut, Handle, LJ_ioPUT_CONFIG, LJ_chNUMBER_TIMERS_ENABLED, 0.0, 0);
        } catch (...) {
        }
    }
    Active = false;
    TIOInterface::SimStop();
}

// One exchange with the device. All requests are queued first, GoOne runs them together, and only
// then are results taken; fetching earlier would find nothing from this step. The ports do not
// exchange data on their own.
void TLabJack::MachEsJetzt()
{
    if (IsWaiting() || !LabJackUDLoaded() || !Active)
        return;
    const bool timers = PortOf(LabJackKind::TimerCounter) != nullptr;
    // A fault of the library ends this step's exchange; the next step tries again.
    try {
        for (const auto& port : Ports)
            static_cast<TLabJackPort&>(*port).AddRequests();
        if (timers)
            AddTimerCounterRequests();
        TLabJackUD::Call(&TLabJackUDExports::GoOne, Handle);
        if (timers)
            ReadTimerCounterResults();
        for (const auto& port : Ports)
            port->MachEsJetzt();
    } catch (...) {
    }
    // Outside the try block, so the pause is also kept after a fault and a failing device is not
    // called without a break.
    WaitMs(Model().Model == TLabJackModel::U6 ? 5.0 : 0.3);
}

// Queues the reads of the enabled counters and timers, the counter resets and the timer values.
// ReadTimerCounterResults fetches the reads after GoOne.
void TLabJack::AddTimerCounterRequests()
{
    const TLabJackPort& port = *PortOf(LabJackKind::TimerCounter);
    const TLabJackModel model = Model().Model;
    for (Integer c = 0; c < 2; ++c) {
        if (!CounterEnabled[std::size_t(c)])
            continue;
        Queue(LJ_ioGET_COUNTER, c, 0.0);
        // A reset is sent when the pin goes from high to low. High after a kept 0 only stores 1;
        // low after that stores 0 and queues the reset; an unchanged level ends here.
        const bool high = port.PinHigh(LJCounterReset + c);
        if (Byte(high) == KeptReset[std::size_t(c)])
            continue;
        KeptReset[std::size_t(c)] = high;
        if (high)
            continue;
        Queue(LJ_ioPUT_COUNTER_RESET, c, 1.0);
        // A quadrature input counts in its timer: that is zeroed with it.
        if (model == TLabJackModel::U3 && TimerModes[std::size_t(c)] == LJQuadratureInput)
            Queue(LJ_ioPUT_TIMER_VALUE, c, 0.0);
    }
    const Integer max = Model().MaxTimers;
    // Only the enabled timers are asked, which matches the ones read back later.
    for (Integer t = 0; t < std::min(TimerCount, max); ++t) {
        const Integer mode = TimerModes[std::size_t(t)];
        // The modes that take a value: the two PWM outputs, the frequency output and, except on
        // the UE9, the counter input with debounce. The value pin has no effect in the other
        // modes.
        const bool writes = mode == 0 || mode == 1 || mode == 7 || (mode == 6 && model != TLabJackModel::UE9);
        // The value pins follow the reads: on the U6 timer 1 has its value at 4 + 4 + 1 = 9.
        const std::size_t valuePin = std::size_t(LJTimerRead + max + t);
        // The pin count is checked because the index comes from the model, not from the list of
        // pins actually there.
        if (writes && valuePin < port.Pins.size()) {
            TPin& pin = port.ChannelAt(valuePin);
            // As a DAC's: any finite value as it is, one that is none as a limit.
            const Extended value = FiniteValue(pin.GetValue(), pin.Min, pin.Max);
            // The U6 writes a timer value when it changes, the others at every step.
            const bool changed = model != TLabJackModel::U6 || value != pin.LastSentValue;
            if (changed && Queue(LJ_ioPUT_TIMER_VALUE, t, double(value)))
                pin.LastSentValue = value;
        }
        // Queued for output modes too, so the read pin is served for each enabled timer.
        Queue(LJ_ioGET_TIMER, t, 0.0);
    }
}

// Brings the counts to the read pins. It walks over all timers of the model, not just the enabled
// ones, so that the pins of unused timers are set to 0.
void TLabJack::ReadTimerCounterResults()
{
    TLabJackPort& port = *PortOf(LabJackKind::TimerCounter);
    const auto take = [&port](std::size_t pin, bool used, Integer ioType, Integer channel, const TLabJack& device) {
        if (pin >= port.Pins.size())
            return;
        // An unused counter or timer was not requested, so it is zeroed without asking for a
        // result.
        if (!used) {
            port.ChannelAt(pin).SetValue(0.0L);
            return;
        }
        // No result, or one LJCount refuses, leaves the count of the previous step on the pin.
        if (const auto result = device.Result(ioType, channel))
            if (const auto count = LJCount(*result))
                port.ChannelAt(pin).SetValue(*count);
    };
    for (Integer t = 0; t < Model().MaxTimers; ++t)
        take(std::size_t(LJTimerRead + t), t < TimerCount, LJ_ioGET_TIMER, t, *this);
    for (Integer c = 0; c < 2; ++c)
        take(std::size_t(LJCounterRead + c), CounterEnabled[std::size_t(c)], LJ_ioGET_COUNTER, c, *this);
}

// ---- Settings

void TLabJack::getKonfigData()
{
    TIOInterface::getKonfigData();
    OfferChannelPages();
}

void TLabJack::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // The pin list is built again because the settings just applied may have changed what it
    // shows.
    BuildPinList();
}

namespace {

// A row can be edited while the disable tick is 0. The empty second member leaves the row's value
// as it is, so unticking brings back the old choice.
TChannelRowState LJOnUnlessOff(const TChannelPage& page, std::size_t off)
{
    return {page[off] == 0, {}};
}

// A line's function decides its direction and whether it is analogue.
void LJTakeFunction(TPin& line)
{
    // Only LJDigitalOut makes an output and only LJAnalogIn an analogue channel. The digital
    // functions give ChannelMode 1, the same value the constructor sets for digital lines.
    const Integer function = line.DriverInts[LJFunction];
    line.Direction = function == LJDigitalOut ? PinHardwareOutput : PinHardwareInput;
    line.ChannelMode = function != LJAnalogIn ? 1 : 0;
}

std::vector<AnsiString> LJDirections(const TIOPort&, const TPin&)
{
    return {Translate("Eingang"), Translate("Ausgang")};
}

// The U3's flexible line: its function, for an analogue input the negative
// channel, the tick.
enum { LJFlexModeRow, LJFlexNegativeRow, LJFlexOffRow };
// The rows must stand in the order of the enum above, because the Follow functions look up other
// rows of the page by those positions.
const TChannelField LJFlexibleFields[] = {
    {.Caption = {"Flexible mode"},
     .Choices = [](const TIOPort&, const TPin&) {
         return std::vector<AnsiString>{"Digital IN", "Digital OUT", "Analog. IN"};
     },
     .Get = [](const TPin& line) { return line.DriverInts[LJFunction]; },
     .Set = [](TPin& line, Integer function) {
         line.DriverInts[LJFunction] = function;
         // Direction and mode have to change with the function, or the pin would still be treated
         // as its former kind.
         LJTakeFunction(line);
     },
     .Follow = [](const TChannelPage& page) { return LJOnUnlessOff(page, LJFlexOffRow); }},
    {.Caption = {"Neg. Channel"},
     .Choices = [](const TIOPort& device, const TPin&) {
         // The position is what AnalogRequest decodes: 0 is single-ended, 1 to 16 are the lines,
         // 17 is "V ref" and 18 is "0 - 3.6".
         std::vector<AnsiString> negatives = {"Single ended"};
         const std::vector<AnsiString>& lines = static_cast<const TLabJack&>(device).LineItems();
         negatives.insert(negatives.end(), lines.begin(), lines.end());
         negatives.insert(negatives.end(), {"V ref", "0 - 3.6"});
         return negatives;
     },
     .Get = [](const TPin& line) { return line.DriverInts[LJNegative]; },
     .Set = [](TPin& line, Integer negative) { line.DriverInts[LJNegative] = negative; },
     .Follow = [](const TChannelPage& page) {
         const bool enabled = page[LJFlexOffRow] == 0;
         const bool analog = page[LJFlexModeRow] == LJAnalogIn;
         TChannelRowState state{enabled && analog, {}};
         // Choosing a digital function puts the row back to "Single ended". A line that is only
         // ticked off keeps its negative channel.
         if (enabled && !analog)
             state.Value = 0;
         return state;
     }},
    DisableChannelTick<LJDisabled>,
};

// A digital line: its direction and the tick; on the U3 and U6 the
// direction is the line's function too.
template <bool SetsFunction>
const TChannelField LJDigitalFields[] = {
    {.Caption = {"Richtung", "Direction", "Direction"},
     .Choices = LJDirections,
     .Get = [](const TPin& line) { return Integer(line.Direction == PinHardwareOutput); },
     .Set = [](TPin& line, Integer direction) {
         line.Direction = direction == 1 ? PinHardwareOutput : PinHardwareInput;
         // Off for the UE9, where this slot is the range index and Function() works from the
         // direction instead.
         if (SetsFunction)
             line.DriverInts[LJFunction] = direction == 1 ? LJDigitalOut : LJDigitalIn;
     }},
    DisableChannelTick<LJDisabled>,
};

// The U6's analogue input: differential (an even input, which starts a
// pair), its range, the tick.
enum { LJU6ModeRow, LJU6RangeRow, LJU6OffRow };
const TChannelField LJU6AnalogFields[] = {
    {.Caption = {"Modus", "Mode", "Mode"},
     .Choices = [](const TIOPort&, const TPin&) { return std::vector<AnsiString>{"Single ended", "Differential"}; },
     .Get = [](const TPin& line) { return line.DriverInts[LJNegative]; },
     .Set = [](TPin& line, Integer mode) { line.DriverInts[LJNegative] = mode; },
     .Width = 180,
     .Shown = [](const TIOPort&, const TPin& line) { return line.PinIndex % 2 == 0; },
     .Follow = [](const TChannelPage& page) { return LJOnUnlessOff(page, LJU6OffRow); }},
    {.Caption = {"Bereich", "Range", "Gamme"},
     .Choices = [](const TIOPort&, const TPin&) {
         // In the order of LJU6RangeCodes, as the chosen position is the index SimStart looks up.
         return std::vector<AnsiString>{"+/- 10.0 V", "+/- 1.0 V", "+/- 100 mV", "+/- 10 mV "};
     },
     .Get = [](const TPin& line) { return line.DriverInts[LJRange]; },
     .Set = [](TPin& line, Integer range) {
         line.DriverInts[LJRange] = range;
         // Sets the pin back to an analogue input if its function says so, as the constructor does
         // for this port.
         LJTakeFunction(line);
     },
     .Width = 180},
    DisableChannelTick<LJDisabled>,
};

// The UE9's analogue input: polarity and range (a bipolar input always
// spans -5..5 V), the tick.
enum { LJUE9PolarityRow, LJUE9RangeRow, LJUE9OffRow };
const TChannelField LJUE9AnalogFields[] = {
    {.Caption = {"Polarität"_ansi, "Polarity", "Polarité"_ansi},
     .Choices = [](const TIOPort&, const TPin&) {
         return std::vector<AnsiString>{Translate("Unipolar"), Translate("Bipolar")};
     },
     .Get = [](const TPin& line) { return Integer(line.DriverByte2 ? 1 : 0); },
     .Set = [](TPin& line, Integer polarity) {
         line.DriverByte2 = Byte(polarity == 1);
         // Polarity decides the lower limit and the range row the upper one, so the two rows
         // together give the span.
         line.Min = polarity == 1 ? -5.0L : 0.0L;
     },
     .Follow = [](const TChannelPage& page) { return LJOnUnlessOff(page, LJUE9OffRow); }},
    {.Caption = {"Bereich", "Range", "Gamme"},
     .Choices = [](const TIOPort&, const TPin&) {
         return std::vector<AnsiString>{"5,000 V", "2,500 V", "1,250 V", "0,625 V"};
     },
     .Get = [](const TPin& line) { return line.DriverInts[LJFunction]; },
     .Set = [](TPin& line, Integer range) {
         line.DriverInts[LJFunction] = range;
         // The limit shown on the pin follows the range; an index outside the table gives 5 V, as
         // the code sent at the start does.
         line.Max = LJAt(LJUE9RangeVolts, range, 5.0L);
     },
     .Follow = [](const TChannelPage& page) {
         const bool enabled = page[LJUE9OffRow] == 0;
         const bool bipolar = page[LJUE9PolarityRow] == 1;
         TChannelRowState state{enabled && !bipolar, {}};
         // A bipolar input has one range, so the row goes to entry 0. That entry sets Max to 5 V
         // and, with the minimum of -5 V, completes the span.
         if (enabled && bipolar)
             state.Value = 0;
         return state;
     }},
    DisableChannelTick<LJDisabled>,
};

const TChannelField LJDisabledOnlyFields[] = {DisableChannelTick<LJDisabled>};

} // namespace

// Picks the rows for a line by model first and then by LJFamily. The model is needed because
// LJFlexibleDialog and LJAnalogDialog are both 0, and because the UE9's lines have no family set.
void TLabJack::EditPin(TPin& line)
{
    const Integer family = line.DriverInts[LJFamily];
    std::span<const TChannelField> fields;
    if (Model().Model == TLabJackModel::UE9) {
        // On the UE9 the ChannelMode alone separates analogue inputs from digital lines.
        fields = line.ChannelMode == 0 ? std::span<const TChannelField>(LJUE9AnalogFields)
                                       : std::span<const TChannelField>(LJDigitalFields<false>);
    } else if (family == LJFlexibleDialog && Model().Model == TLabJackModel::U3) {
        fields = LJFlexibleFields;
    } else if (family == LJAnalogDialog && Model().Model == TLabJackModel::U6) {
        // An odd input has no mode of its own.
        if (line.PinIndex % 2 != 0)
            line.DriverInts[LJNegative] = 0;
        fields = LJU6AnalogFields;
    } else if (family == LJDigitalDialog) {
        fields = LJDigitalFields<true>;
    } else if (family == LJDacDialog) {
        fields = LJDisabledOnlyFields;
    }
    // A family without rows, such as LJNoDialog, opens nothing.
    if (!fields.empty())
        EditChannelFields(*this, line, fields);
}

// ---- Record and connection

namespace {

const TLabJackRow& LabJackModel(const TIOPort& device)
{
    return static_cast<const TLabJack&>(device).Model();
}

bool HasTimers(const TIOPort& device, Integer)
{
    return LabJackModel(device).MaxTimers > 0;
}

bool LJHasPinOffset(const TIOPort& device, Integer)
{
    return LabJackModel(device).MaxTimers > 0 && LabJackModel(device).Model != TLabJackModel::UE9;
}

// The timers of a model are numbered from 0, so with MaxTimers 2 this holds for timers 0 and 1. It
// decides both the record's field and the row on the page.
template <std::size_t T>
bool HasTimer(const TIOPort& device, Integer)
{
    return Integer(T) < LabJackModel(device).MaxTimers;
}

// A member pointer cannot name one element of an array, so each timer gets its own pair of
// functions instead of FieldOf.
template <std::size_t T>
constexpr TFieldAccess TimerModeOf = {
    .Get = [](const TIOPort& device) { return static_cast<const TLabJack&>(device).TimerModes[T]; },
    .Set = [](TIOPort& device, Integer mode) { static_cast<TLabJack&>(device).TimerModes[T] = mode; },
};

// The stored number is 0 or 1, and on setting, a value other than 0 counts as on.
template <std::size_t C>
constexpr TFieldAccess CounterOf = {
    .Get = [](const TIOPort& device) { return Integer(static_cast<const TLabJack&>(device).CounterEnabled[C]); },
    .Set = [](TIOPort& device, Integer on) { static_cast<TLabJack&>(device).CounterEnabled[C] = on != 0; },
    .Kind = TFieldKind::Boolean,
};

// A row only on a model with timers.
void LJTimerRow(const TIOPort& device, TDeviceField& row)
{
    if (!HasTimers(device, 0))
        row.Caption[0] = nullptr;
}

constexpr const char* LJTimerCaptions[] = {"Timer 0", "Timer 1", "Timer 2", "Timer 3", "Timer 4", "Timer 5"};

// Present and ForModel use the same test, so a timer the model lacks is absent from the record and
// loses its caption on the page.
template <std::size_t T>
constexpr TDeviceField TimerModeField = {
    .Access = TimerModeOf<T>,
    .Caption = {LJTimerCaptions[T]},
    .Min = 0,
    .Max = TLabJack::TimerModeCount - 1,
    .Width = 220,
    .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
        return static_cast<const TLabJack&>(device).ModeItems();
    },
    .Present = HasTimer<T>,
    .ForModel = [](const TIOPort& device, TDeviceField& row) {
        if (!HasTimer<T>(device, 0))
            row.Caption[0] = nullptr;
    },
};

// The record after the device's: the address text (the UE9's from its
// record version 2 on), then on a model with timers their settings. The
// settings come from a file: one the device cannot have is a damaged record
// (the timer count and the clock base by the model, checked once the record
// is read).
const TDeviceField LabJackFields[] = {
    {.Access = {},
     .Place = TFieldPlace::Heading,
     .ForModel = [](const TIOPort& device, TDeviceField& row) {
         row.Caption[0] = LabJackModel(device).Model == TLabJackModel::UE9 ? "(@USB: Local ID)   (@Ethernet: IP)"
                                                                           : "Local ID";
     }},
    // The row takes 15 characters; a longer stored text still reads.
    {.Access = FieldOf<TLabJack, &TLabJack::LocalID>,
     .Caption = {"Adresse (->LJControlPanel)", "Address (->LJControlPanel)", "Adresse (->LJControlPanel)"},
     .Width = 120,
     .Present = [](const TIOPort& device, Integer version) {
         return LabJackModel(device).Model != TLabJackModel::UE9 || version >= 2;
     },
     .ForModel = [](const TIOPort&, TDeviceField& row) { row.MaxLength = 15; }},
    {.Access = {}, .Place = TFieldPlace::Heading, .Caption = {"Timers"}, .ForModel = LJTimerRow},
    {.Access = FieldOf<TLabJack, &TLabJack::TimerCount>,
     .Caption = {"Number of timers enabled"},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Width = 60,
     .Present = HasTimers,
     .ForModel = [](const TIOPort& device, TDeviceField& row) {
         LJTimerRow(device, row);
         row.Min = 0;
         row.Max = LabJackModel(device).MaxTimers;
     }},
    {.Access = FieldOf<TLabJack, &TLabJack::PinOffset>,
     .Caption = {"Pin offset"},
     .Min = 0,
     .Max = TLabJack::LineCount - 1,
     .Width = 60,
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
         // The chosen position is the line number itself, 0 for FIO0 and 8 for EIO0.
         return static_cast<const TLabJack&>(device).LineItems();
     },
     .Present = LJHasPinOffset,
     .ForModel = [](const TIOPort& device, TDeviceField& row) {
         if (!LJHasPinOffset(device, 0))
             row.Caption[0] = nullptr;
     }},
    {.Access = {}, .Place = TFieldPlace::Heading, .Caption = {"Timer clock"}, .ForModel = LJTimerRow},
    {.Access = FieldOf<TLabJack, &TLabJack::ClockBase>,
     .Caption = {"Base"},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Width = 120,
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
         return static_cast<const TLabJack&>(device).ClockItems();
     },
     .Present = HasTimers,
     .ForModel = LJTimerRow},
    {.Access = FieldOf<TLabJack, &TLabJack::ClockDivisor>,
     .Caption = {"Divisor"},
     .Min = 1,
     .Max = 255,
     .Width = 60,
     .Present = HasTimers,
     .ForModel = LJTimerRow},
    {.Access = {}, .Place = TFieldPlace::Heading, .Caption = {"Timer mode"}, .ForModel = LJTimerRow},
    TimerModeField<0>, TimerModeField<1>, TimerModeField<2>, TimerModeField<3>, TimerModeField<4>, TimerModeField<5>,
    {.Access = {}, .Place = TFieldPlace::Heading, .Caption = {"Counter"}, .ForModel = LJTimerRow},
    {.Access = CounterOf<0>, .Caption = {"Counter 0 enabled"}, .Present = HasTimers, .ForModel = LJTimerRow},
    {.Access = CounterOf<1>, .Caption = {"Counter 1 enabled"}, .Present = HasTimers, .ForModel = LJTimerRow},
};
// The table above lists six timer mode fields by hand. If the array changes its size, this stops
// the build until the fields match.
static_assert(std::tuple_size_v<decltype(TLabJack::TimerModes)> == 6);

} // namespace

std::span<const TDeviceField> TLabJack::Fields() const
{
    return LabJackFields;
}

void TLabJack::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    const TLabJackRow& model = Model();
    // A UE9 record before version 2 has the numeric address only.
    if (model.Model == TLabJackModel::UE9 && LoadedVersion < 2)
        LocalID = std::to_string(Address);
    // Checked after the whole record is in, since the limits depend on the model. The U3 accepts 0
    // to 2 timers and clock bases 0 to 6, the UE9 with timers 0 to 6 timers and clock bases 0 and
    // 1.
    if (model.MaxTimers > 0 && (TimerCount < 0 || TimerCount > model.MaxTimers || ClockBase < 0 ||
                                ClockBase >= Integer(clockItems_.size())))
        throw EReadError(SInvalidPropertyValue);
    // Links the ports to the device again after the read.
    updatePorts();
}

void TLabJack::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // The name is written for the entry only; readConnection takes back the address alone.
    ini.WriteString(section, "Name", PortName);
    ini.WriteString(section, "ADDRESS", LocalID);
}

void TLabJack::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // An entry without an address gives "0", which has no dot and so means a local ID on USB.
    LocalID = ini.ReadString(section, "ADDRESS", "0");
    updatePorts();
}
