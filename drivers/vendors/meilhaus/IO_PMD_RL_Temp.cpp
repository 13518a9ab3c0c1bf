/*
 * Reads temperatures, and on one model also voltages and a counter, from RedLab boxes through the
 * Universal Library. The row given to the constructor decides which ports are built, and each port
 * then does its own transfer in MachEsJetzt. Temperature channels carry their scale and filter in
 * DriverInts, which the settings page writes and the next reading passes to the library.
 * ChannelMode marks them as temperatures, and ConfigurePin relies on that mark to choose the page.
 * Line directions are sent to the box before the ports start.
 */
#include "drivers/vendors/meilhaus/IO_PMD_RL_Temp.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/ChannelFields.h"

#include <QToolButton>

#include <cmath>
#include <string>

namespace {

// The TEMP/TC-AI has the voltage inputs and the counter.
struct TRedLabTempRow {
    // The constructor receives only this part and gets back to the whole row through FamilyRow, so
    // a row passed to TPMD_Temp must be the Device of a TRedLabTempRow.
    TDeviceRow Device;
    bool VoltageInputs = false;
};

const TRedLabTempRow RedLabTempRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TPMD_Temp>("TPMD_Temp"),
                .PortName = {"RedLab TEMP / TC"},
                .Praefix = "RLTEMP-",
                .BiboName = {"Meilhaus\rRedLab TEMP / TC"},
                .Beschriftung = {"RedLab TEMP / TC"},
                .HelpContext = 37170}},
    {.Device = {.Class = DeviceRowClass<TPMD_Temp>("TPMD_RLTempAI"),
                .PortName = {"RL TEMP/TC-AI"},
                .Praefix = "RLTEMP-",
                .BiboName = {"Meilhaus\rRL TEMP/TC-AI"},
                .Beschriftung = {"RL TEMP/TC-AI"},
                .HelpContext = 37170},
     .VoltageInputs = true},
    {.Device = {.Class = DeviceRowClass<TPMD_Temp>("TPMD_RL5201"),
                .PortName = {"RedLab RL5201"},
                .Praefix = "RLTEMP-",
                .BiboName = {"Meilhaus\rRedLab RL5201"},
                .Beschriftung = {"RedLab RL5201"},
                .HelpContext = 37170}},
    {.Device = {.Class = DeviceRowClass<TPMD_Temp>("TPMD_RL5203"),
                .PortName = {"RedLab RL5203"},
                .Praefix = "RLTEMP-",
                .BiboName = {"Meilhaus\rRedLab RL5203"},
                .Beschriftung = {"RedLab RL5203"},
                .HelpContext = 37170}},
};

// Temperatures and voltages: a reading at most once a second, the first one
// a second after the start.
constexpr Cardinal RedLabReadingMs = 999;
constexpr double RedLabCounterPauseMs = 2;
constexpr Integer TempChannelTemperature = 2;   // ChannelMode of a temperature
// The position in the list is stored in DriverInts[1] and handed to cbTIn as its scale: 0 Celsius,
// 1 Fahrenheit, 2 Kelvin. The order must therefore match the library's.
const std::vector<AnsiString> RedLabScales = {"Celsius", "Fahrenheit", "Kelvin"};

} // namespace

std::vector<const TDeviceRow*> RedLabTempRows()
{
    return DeviceRowList(RedLabTempRowTable);
}

// ---- TPMD_Temp_Temp

TPMD_Temp_Temp::TPMD_Temp_Temp(Integer thermocouples, Integer coldJunctions) : CJCCount(coldJunctions)
{
    PortName = Translate("Temperatur");
    for (Integer i = 0; i < thermocouples; ++i)
        AddPin(PortName + " " + std::to_string(i), "T" + std::to_string(i), -10000, 10000, true);
    for (Integer k = 0; k < coldJunctions; ++k) {
        // A single sensor is named "CJC" without a number; two are named "CJC0" and "CJC1".
        const AnsiString number = coldJunctions > 1 ? std::to_string(k) : "";
        AddPin(PortName + " CJC" + number, "CJC" + number, -10000, 10000, true);
    }
    for (const auto& pin : Pins)
        pin->ChannelMode = TempChannelTemperature;
    SetInputPort(true);
}

Integer TPMD_Temp_Temp::Channel(Integer i) const
{
    // The cold-junction pins are the last CJCCount ones, so the split is counted back from the
    // end. With 8 + 2 pins, pin 7 gives channel 7, pin 8 gives 128 and pin 9 gives 129; with 4 + 1
    // pins, pin 4 gives 128.
    const Integer thermocouples = getPinCount() - CJCCount;
    return i < thermocouples ? i : ColdJunctionChannel + (i - thermocouples);
}

void TPMD_Temp_Temp::MachEsJetzt()
{
    // The interval is asked for only when the library is loaded, and one elapsed interval serves
    // all channels of the port.
    if (!UniLabLoaded() || !IntervalElapsed(RedLabReadingMs))
        return;
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        TPin& pin = ChannelAt(i);
        float value = 0;
        // A channel that fails is passed over and the loop goes on, so one bad sensor does not
        // hold up the others.
        if (UniLabCall(&TUniLabExports::cbTIn, Address, Channel(Integer(i)), pin.DriverInts[1],
                       &value, pin.DriverInts[2]) &&
            std::isfinite(value))
            pin.SetValue(value);
    }
}

void TPMD_Temp_Temp::readFromStream(TStream& stream, TReader& reader)
{
    TIOPort::readFromStream(stream, reader);
    // Done after the base class has read the record, since a mode from the record would otherwise
    // stay and send ConfigurePin to the wrong page.
    for (const auto& pin : Pins)
        pin->ChannelMode = TempChannelTemperature;
}

// ---- TPMD_Temp_AIN

TPMD_Temp_AIN::TPMD_Temp_AIN()
{
    PortName = Translate("Analog");
    for (Integer i = 0; i < 4; ++i) {
        TPin& pin = AddPin(Translate("Spannung") + " " + std::to_string(i), "V" + std::to_string(i), -10, 10, true);
        pin.RawMin = 0;
        pin.RawMax = 65535;
    }
    SetInputPort(true);
}

void TPMD_Temp_AIN::MachEsJetzt()
{
    if (!UniLabLoaded() || !IntervalElapsed(RedLabReadingMs))
        return;
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        float volts = 0;
        // cbVIn delivers volts already, so the value goes to the pin without scaling; a failed or
        // non-finite reading keeps the old one.
        if (UniLabCall(&TUniLabExports::cbVIn, Address, Integer(i), BIP5VOLTS, &volts, 0) &&
            std::isfinite(volts))
            ChannelAt(i).SetValue(volts);
    }
}

// ---- TPMD_Temp_Counter

TPMD_Temp_Counter::TPMD_Temp_Counter()
{
    PortName = "Counter";
    AddPin("Counter value", "CNT", 0, 4294967295.0L, false);
    AddPin("Counter reset", "|RST", 0, 5, false);
    SetInputPort(true);
    // Set after SetInputPort so that the reset pin has its own direction within an input port.
    ChannelAt(1).Direction = PinHardwareOutput;
}

void TPMD_Temp_Counter::MachEsJetzt()
{
    // Both pins are used below by fixed index, so a port with fewer than two does nothing.
    if (!UniLabLoaded() || Pins.size() < 2)
        return;
    // The reset comes before the read, so the count fetched in the same step is already the one
    // after clearing.
    if (TakeFallingEdge(ChannelAt(1).LastLevel, ChannelAt(1).GetLogic()))
        TUniLab::Call(&TUniLabExports::cbCLoad32, Address, 1, 0u);
    Cardinal count = 0;
    if (UniLabCall(&TUniLabExports::cbCIn32, Address, 1, &count))
        ChannelAt(0).SetValue(count);
    WaitMs(RedLabCounterPauseMs);
}

// ---- TPMD_Temp

TPMD_Temp::TPMD_Temp() : TPMD_Temp(RedLabTempRowTable[0].Device) {}

TPMD_Temp::TPMD_Temp(const TDeviceRow& row) : TUniLabBox(row)
{
    auto lines = std::make_unique<TUniLabLinesPort>();
    // Taken before the port is moved into Ports, which owns it from then on; exactly one of the
    // two branches below does the move.
    lines_ = lines.get();
    if (FamilyRow<TRedLabTempRow>(row).VoltageInputs) {
        Ports.push_back(std::make_unique<TPMD_Temp_Temp>(4, 1));
        Ports.push_back(std::make_unique<TPMD_Temp_AIN>());
        Ports.push_back(std::move(lines));
        Ports.push_back(std::make_unique<TPMD_Temp_Counter>());
    } else {
        // The defaults give eight thermocouples and two cold-junction sensors, ten pins in all.
        Ports.push_back(std::make_unique<TPMD_Temp_Temp>());
        Ports.push_back(std::move(lines));
    }
    updatePorts();
    BuildPinList();
}

void TPMD_Temp::ApplyConfig()
{
    updatePorts();
    lines_->SetConfig();
    BuildPinList();
}

void TPMD_Temp::applyKonfigData()
{
    TUniLabBox::applyKonfigData();
    // Without a change in the configuration the directions are not sent again and the pin list
    // stays as it is.
    if (KonfigChanged())
        ApplyConfig();
}

void TPMD_Temp::SimStart()
{
    // Runs at each start, so the box has the current directions before any port begins its
    // transfers.
    ApplyConfig();
    TIOInterface::SimStart();
    CheckDriver();
}

namespace {

// A temperature channel's page: its unit and the filter.
const TChannelField TempChannelFields[] = {
    {.Caption = {"Einheit", "Unit", "Unité"_ansi},
     .Choices = [](const TIOPort&, const TPin&) { return RedLabScales; },
     .Get = [](const TPin& channel) { return channel.DriverInts[1]; },
     .Set = [](TPin& channel, Integer scale) { channel.DriverInts[1] = scale; },
     .Width = 120},
    {.Caption = {"Filter", "Filter", "Filtre"},
     .Kind = TChannelRowKind::Tick,
     .Get = [](const TPin& channel) { return Integer(channel.DriverInts[2] == TInFilterOption); },
     .Set = [](TPin& channel, Integer filter) { channel.DriverInts[2] = filter ? TInFilterOption : 0; }},
};

} // namespace

void TPMD_Temp::ConfigurePin(TPin& channel)
{
    // Only temperatures have settings of their own here; other channels get the page below, which
    // shows a note and writes nothing back to the channel.
    if (channel.ChannelMode == TempChannelTemperature) {
        EditChannelFields(*this, channel, TempChannelFields);
        return;
    }
    // A hand page: a caption row is no field of a list.
    TDefault_Dlg page;
    page.SetHelpContext(0);
    page.SetCaption(channel.Description);
    page.PinBtn->hide();
    page.Props->AddCaption("To be configured with InstaCal!");
    page.ShowModal();
}
