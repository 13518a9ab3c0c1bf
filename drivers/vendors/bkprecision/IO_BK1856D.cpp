/*
 * Drives the counter over one serial line through two ports that run side by side. At each step
 * the control port turns changed pins into short commands and closes with D0, while the data port
 * gathers whatever bytes have arrived until a CR completes a line, which is decoded into a value,
 * its text and its unit. Each pin's LastLevel or LastSentValue remembers what the counter was last
 * told. A port without an assigned COM port does nothing, and a failing line ends the step without
 * stopping the simulation.
 */
#include "drivers/vendors/bkprecision/IO_BK1856D.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr double BKCommandWaitMs = 100;
constexpr std::size_t BKBytesPerStep = 4096;
// Both enums are indexes for ChannelAt and follow the order of the AddPin calls in the two port
// constructors; moving a pin there means moving its name here.
enum : std::size_t { BKGate, BKMode, BKHold, BKRemote };
enum : std::size_t { BKValue, BKDataText, BKUnitText };

// MODE 0..4 to its function command.
constexpr char BKFunctions[] = {'0', '2', '3', '4', '5'};

const TModuleRow BKRows[] = {
    {.Device = {.Class = DeviceRowClass<TBK1856D>("TBK1856D"),
                .PortName = {"BK 1856D"},
                .Praefix = "BKP-",
                .BiboName = {"BK PRECISION\r1856D"},
                .Beschriftung = {"BKP 1856D"},
                .HelpContext = 37210},
     .Line = {.Baud = 9600, .Multimeter = true},
     .ComInteger = true},
};

// The pin's value rounded and limited; the pin takes it.
Integer RoundedInto(TPin& pin, Integer most)
{
    const Extended value = pin.GetValue();
    // The NaN test comes first because clamp would pass NaN on and its cast to an integer is
    // undefined. With most = 4, 2.6 gives 3, 7 gives 4 and -1 gives 0.
    const Integer rounded =
        std::isnan(value) ? 0 : static_cast<Integer>(std::clamp<Extended>(std::nearbyint(value), 0, most));
    // Writing the result back makes the pin show the setting in use instead of the value wired to
    // it.
    pin.SetValue(rounded);
    return rounded;
}

} // namespace

std::vector<const TDeviceRow*> BK1856DRows()
{
    return DeviceRowList(BKRows);
}

TBK1856DReading DecodeBK1856DLine(const TDeviceBytes& line)
{
    TBK1856DReading reading;
    // The counter's bytes are characters of their own: bytes that would
    // spell another script's digits are no digits of the value.
    reading.Data = line.Part(0, 10).Text();
    reading.Unit = line.Part(10, 4).Text();
    reading.Value = StrToValue(reading.Data);
    AnsiString upper = reading.Unit;
    // Only the search for K uses the upper-case copy, so "k" and "K" both count as a thousand.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    const auto has = [](const AnsiString& text, char c) { return text.find(c) != AnsiString::npos; };
    // Every prefix found scales, in this order.
    if (has(upper, 'K'))
        reading.Value *= 1000;
    // These are looked up in the unit as received, because case decides here: M is a factor of
    // 1e6, m one of 1e-3.
    for (const auto& [prefix, factor] : {std::pair{'M', 1e6L}, {'G', 1e9L}, {'m', 1e-3L}, {'u', 1e-6L}, {'n', 1e-9L},
                                         {'p', 1e-12L}})
        if (has(reading.Unit, prefix))
            reading.Value *= factor;
    return reading;
}

// ---- TBK1856DControlPort

TBK1856DControlPort::TBK1856DControlPort()
{
    PortName = "CONTROL";
    AddPin("GATE", "GT", 0.0L, 3.0L, false);
    AddPin("MODE", "MOD", 0.0L, 2.0L, false);
    AddPin("/HOLD", "/HLD", 0.0L, 5.0L, false);
    AddPin("REMOTE", "RM", 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TBK1856DControlPort::Send(const std::string& command)
{
    Transport().Write(TDeviceBytes::FromText(command));
    WaitMs(BKCommandWaitMs);
}

void TBK1856DControlPort::MachEsJetzt()
{
    if (!Comm || Comm->Port() == NoPort)
        return;
    // A line that fails ends this step's transfer; the next one tries again.
    try {
        TPin& remote = ChannelAt(BKRemote);
        const bool remoteOn = remote.GetLogic();
        const bool changed = remoteOn != (remote.LastLevel != 0);
        if (changed) {
            remote.LastLevel = remoteOn;
            Send(remoteOn ? "R1\r" : "R0\r");
        }
        if (remoteOn) {
            // A setting goes out when what the counter takes changes: a value
            // rounded or limited to the one sent, or no number, is no change.
            TPin& mode = ChannelAt(BKMode);
            // Switching remote on sends function and gate time even if they equal the last ones
            // sent. MODE 1.4 is rounded to 1, which picks '2' from BKFunctions and sends "F2" with
            // a CR.
            if (const Integer function = RoundedInto(mode, 4); changed || function != mode.LastSentValue) {
                Send(std::string{'F', BKFunctions[function], '\r'});
                // Noted after Send has returned: if the write throws, the old value stays and the
                // next step with remote on sends the function again.
                mode.LastSentValue = function;
            }
            TPin& gate = ChannelAt(BKGate);
            if (const Integer time = RoundedInto(gate, 3); changed || time != gate.LastSentValue) {
                Send("G" + std::to_string(time) + "\r");
                gate.LastSentValue = time;
            }
            TPin& hold = ChannelAt(BKHold);
            const bool holdHigh = hold.GetLogic();
            // Unlike mode and gate, hold is sent on a change of level alone, not when remote is
            // switched on. The pin is active low, so a low level sends H1.
            if (holdHigh != (hold.LastLevel != 0)) {
                hold.LastLevel = holdHigh;
                Send(holdHigh ? "H0\r" : "H1\r");
            }
        }
        // Goes out at every step, with remote on or off, and after any settings of the same step.
        Send("D0\r");
    } catch (const std::exception&) {
    }
}

// ---- TBK1856DDataPort

TBK1856DDataPort::TBK1856DDataPort()
{
    PortName = "DATA";
    AddPin("VALUE", "V", 0.0L, 5.0L, false);
    AddPin("$DATA", "$D", 0.0L, 5.0L, false);
    AddPin("$UNIT", "$U", 0.0L, 5.0L, false);
    SetInputPort(true);
}

void TBK1856DDataPort::TakeByte(Byte value)
{
    // Feeding single bytes means that at most one line can be complete afterwards, so one Take is
    // enough. Until the CR arrives the pins keep the previous reading.
    Lines.Feed(LineBuffer, TDeviceBytes::Of(value), &Refused);
    const std::optional<TDeviceBytes> line = Lines.Take(LineBuffer, &Refused);
    if (!line)
        return;
    const TBK1856DReading reading = DecodeBK1856DLine(*line);
    ChannelAt(BKDataText).Text = reading.Data;
    ChannelAt(BKUnitText).Text = reading.Unit;
    ChannelAt(BKValue).SetValue(reading.Value);
}

void TBK1856DDataPort::MachEsJetzt()
{
    if (!Comm || Comm->Port() == NoPort)
        return;
    // A failed read leaves LineBuffer as it is, so a line already begun goes on with the bytes of
    // a later step.
    try {
        for (const char c : Transport().Read(BKBytesPerStep))
            TakeByte(static_cast<Byte>(c));
    } catch (const std::exception&) {
    }
}

void TBK1856DDataPort::SimStart()
{
    TSerialPort::SimStart();
    Refused.Start();
}

std::optional<TRefusedReport> TBK1856DDataPort::RefusedReport()
{
    return Refused.Report(ByLanguage<const char*>("des Zählers"_ansi, "of the counter", "du compteur"_ansi));
}

// ---- TBK1856D

TBK1856D::TBK1856D() : TBK1856D(BKRows[0].Device) {}

TBK1856D::TBK1856D(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    // Control() and Data() cast Ports[0] and Ports[1] without a check, so this order is fixed.
    Ports.push_back(std::make_unique<TBK1856DControlPort>());
    Ports.push_back(std::make_unique<TBK1856DDataPort>());
    BuildPinList();
    updatePorts();
}
