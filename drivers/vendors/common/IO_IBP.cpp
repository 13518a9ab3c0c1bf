/*
 * Polls an analogue input module on a serial line and spreads each answer line over the channels.
 * MachEsJetzt alternates between two states held in AwaitingLine: it sends the poll, then collects
 * bytes in LineText over as many steps as the line takes. WatchdogTick runs once a second in the
 * same steps and restarts the module through SimStop and SimStart when SilentTicks is not reset by
 * a line in time. A change of the channel count goes through TIBP, which rebuilds its pin list
 * afterwards.
 */
#include "drivers/vendors/common/IO_IBP.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"

#include <algorithm>
#include <exception>

namespace {

constexpr double IBPLineWaitMs = 500;
constexpr Cardinal IBPSettleMs = 500;
constexpr std::size_t IBPReadChunk = 1000;
constexpr Integer IBPSilentLimit = 4;

const TDeviceField IBPFields[] = {
    {.Access = {[](const TIOPort& device) { return static_cast<const TIBP&>(device).ChannelCount(); },
                [](TIOPort& device, Integer count) { static_cast<TIBP&>(device).SetChannelCount(count); }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Kanäle"_ansi, "Channels", "Canaux"},
     .Min = 1,
     .Max = TIBPAInPort::MaxChannels},
};

const TModuleRow IBPDeviceRows[] = {
    {.Device = {.Class = DeviceRowClass<TIBP>("TIBP"),
                .PortName = {"IBP"},
                .Praefix = "IBP-",
                .BiboName = {"IBP"},
                .Beschriftung = {"IBP"},
                .HelpContext = 35500},
     .Line = {.Baud = 9600}},
};

} // namespace

std::vector<const TDeviceRow*> IBPRows()
{
    return DeviceRowList(IBPDeviceRows);
}

// ---- TIBPAInPort

TIBPAInPort::TIBPAInPort()
{
    PortName = ByLanguage("Kanäle"_ansi, "Channels", "Canaux");
    SetChannelCount(2);
}

// A count outside the range is moved into it: 0 gives one channel, 50 gives MaxChannels, 40. Going
// from 2 to 4, the first loop adds CH3 and CH4.
void TIBPAInPort::SetChannelCount(Integer count)
{
    count = std::clamp(count, 1, MaxChannels);
    const AnsiString channel = ByLanguage("Kanal ", "Channel ", "Canal ");
    while (Integer(Pins.size()) < count) {
        const AnsiString n = std::to_string(Pins.size() + 1);
        AddPin(channel + n, "CH" + n, 0.0L, 5.0L, false);
        SetInputPort(true);
    }
    while (Integer(Pins.size()) > count)
        Pins.pop_back();
}

void TIBPAInPort::SendText(std::string_view text)
{
    Transport().Write(TDeviceBytes::FromText(text));
}

void TIBPAInPort::SimStart()
{
    SilentTicks = 0;
    LineText.Clear();
    Refused.Start();
    TSerialPort::SimStart();
    ModuleSleep(IBPSettleMs);
    try {
        if (Transport().IsOpen()) {
            Transport().Purge();
            SendText("HDMCMO\r");
        }
    } catch (const std::exception&) {
        resetValues();
    }
    AwaitingLine = false;
}

void TIBPAInPort::SimStop()
{
    // A failing write is swallowed so that the base class's stop still runs. DrainOutput comes
    // ahead of that stop, to get the switch-off command out first.
    try {
        if (Transport().IsOpen()) {
            SendText("HDMCMF\r");
            DrainOutput(*this, 100);
        }
    } catch (const std::exception&) {
    }
    TSerialPort::SimStop();
}

void TIBPAInPort::WatchdogTick()
{
    // Ticks one to four only count; the fifth exceeds IBPSilentLimit and restarts. SimStart sets
    // SilentTicks back to 0, so a module that stays silent gets its next restart after five more.
    if (++SilentTicks <= IBPSilentLimit)
        return;
    SimStop();
    ModuleSleep(IBPSettleMs);
    SimStart();
}

void TIBPAInPort::ReceiveLine()
{
    // What is queued now, once per step: a line that never pauses would
    // otherwise hold the step for good. A line not yet whole goes on at the
    // next step.
    if (Running && Transport().Available() > 0) {
        // An answer line ends with a line feed; one that does not end keeps its start.
        ValueLines.Feed(LineText, Transport().Read(IBPReadChunk), &Refused);
        while (const std::optional<TDeviceBytes> line = ValueLines.Take(LineText, &Refused)) {
            SilentTicks = 0;
            SetChannelsFromLine(*this, *line, '/');
            // The circuit steps during this wait, so the run may have ended when it returns; hence
            // the test of Running before another line is taken. AwaitingLine falls only
            // afterwards, which holds the next poll back until the values have stood for the 500
            // ms.
            WaitMs(IBPLineWaitMs);
            AwaitingLine = false;
            if (!Running)
                return;
        }
    }
}

std::optional<TRefusedReport> TIBPAInPort::RefusedReport()
{
    return Refused.Report(ByLanguage<const char*>("des Moduls", "of the module", "du module"));
}

void TIBPAInPort::MachEsJetzt()
{
    // The watchdog's seconds pass in the port's own steps, never inside its wait.
    if (Running && IntervalElapsed(1000))
        WatchdogTick();
    if (!Transport().IsOpen())
        return;
    try {
        if (!AwaitingLine) {
            // What waits, and a line begun, answer no poll: the start of
            // the next answer must not join them.
            Refused.Add(LineText.Size() + std::size_t(std::max(Transport().Available(), 0)));
            LineText.Clear();
            Transport().Purge();
            SendText("hdm\r");
            AwaitingLine = true;
        } else {
            ReceiveLine();
        }
    } catch (const std::exception&) {
        // The next step polls afresh and drops whatever part of a line had come.
        AwaitingLine = false;
    }
}

// ---- TIBP

TIBP::TIBP() : TIBP(IBPDeviceRows[0].Device) {}

TIBP::TIBP(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    Ports.push_back(std::make_unique<TIBPAInPort>());
    BuildPinList();
    updatePorts();
}

std::span<const TDeviceField> TIBP::Fields() const
{
    return IBPFields;
}

void TIBP::SetChannelCount(Integer count)
{
    In().SetChannelCount(count);
    BuildPinList();
}
