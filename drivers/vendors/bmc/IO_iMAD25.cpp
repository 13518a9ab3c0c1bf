/*
 * Drives a BMC iM-AD25a through a shared LIBADX control. SimStart acquires the control and hands
 * its bare pointer to both ports, whose MachEsJetzt then moves values between pins and control;
 * SimStop takes the pointers back before the hold is released. Both ports ask TransferDue first,
 * which thins out the transfers. A run can end during the pause after a channel, so both loops
 * test Running before they touch the control again. The address and the input range are the two
 * settings, described by the field table that Fields returns.
 */
#include "drivers/vendors/bmc/IO_iMAD25.h"

#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <string>

namespace {

const TDeviceRow BmcAD25ARowTable[] = {
    {.Class = DeviceRowClass<TBMC_AD25A>("TBMC_AD25A"),
     .PortName = {"BMC iM-AD25a"},
     .Praefix = "iM-",
     .BiboName = {"BMC\riM-AD25a"},
     .Beschriftung = {"BMC iM-AD25a"},
     .HelpContext = 37160,
     .ListAtEnd = 1},
};

// With 100, step 1 transfers, steps 2 to 101 count down to 0 and step 102 transfers again.
constexpr Cardinal AD25ASkippedSteps = 100;
// A full scan of the 16 inputs spends 16 x 25 = 400 ms in these waits.
constexpr double AD25AChannelPauseMs = 25;
// The field's Max and the check in applyKonfigData both follow from this count, so the list of
// choices must keep the same number of entries.
constexpr Integer AD25ARanges = 2;

// The record after the device's: the address, then the inputs' range.
const TDeviceField AD25AFields[] = {
    {.Access = FieldOf<TBMC_AD25A, &TBMC_AD25A::IPAddress>,
     .Caption = {"Adresse (IP)", "Address (IP)", "Adresse (IP)"},
     .Width = 120,
     // The row takes 15 characters; a longer stored address still reads.
     .ForModel = [](const TIOPort&, TDeviceField& row) { row.MaxLength = 15; }},
    {.Place = TFieldPlace::Heading, .Caption = {"Spannung", "Voltage", "Tension"}},
    {.Access = FieldIn<TBMC_AD25A, &TBMC_AD25A::AInPort, &TBMC_AD25A_AInPort::RangeIndex>,
     .Caption = {"Bereich", "Range", "Gamme"},
     .Min = 0,
     .Max = AD25ARanges - 1,
     .Width = 130,
     .Choices = [](const TIOPort&) -> const std::vector<AnsiString>& {
         // Static because the caller gets a reference, which must outlive this call.
         static const std::vector<AnsiString> items = {"+/-  5.12 V", "+/- 10.24 V"};
         return items;
     }},
};

// The digital outputs are lines 0..3 of the module's digital port 1.
constexpr Integer AD25ADigitalPort = 1;

} // namespace

std::vector<const TDeviceRow*> BmcAD25ARows()
{
    return DeviceRowList(BmcAD25ARowTable);
}

// ---- Ports

bool TBMC_AD25APort::TransferDue()
{
    // Without a control the countdown stands still.
    if (!Control)
        return false;
    if (Countdown > 0) {
        --Countdown;
        return false;
    }
    // Set before the transfer begins, so that a call arriving during the channel pauses counts
    // down instead of starting a second transfer at once.
    Countdown = AD25ASkippedSteps;
    return true;
}

TBMC_AD25A_AInPort::TBMC_AD25A_AInPort()
{
    PortName = "AIN";
    for (Integer n = 1; n <= 16; ++n)
        AddPin("Anal. In" + std::to_string(n), "An" + std::to_string(n), 0.0L, 10.0L, false);
    SetInputPort(true);
}

void TBMC_AD25A_AInPort::MachEsJetzt()
{
    if (!TransferDue())
        return;
    // Channels are numbered from 1. A failed read keeps the channel's value.
    for (std::size_t k = 0; k < Pins.size() && Running; ++k) {
        if (const auto value = Control->AnalogIn(Integer(k) + 1, RangeIndex))
            ChannelAt(k).SetValue(*value);
        WaitMs(AD25AChannelPauseMs);
    }
}

TBMC_AD25A_Digital1bis4::TBMC_AD25A_Digital1bis4()
{
    PortName = "DOUT";
    for (Integer n = 1; n <= 4; ++n)
        AddPin("DOUT " + std::to_string(n), "D" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TBMC_AD25A_Digital1bis4::MachEsJetzt()
{
    if (!TransferDue())
        return;
    for (std::size_t k = 0; k < Pins.size(); ++k) {
        TPin& pin = ChannelAt(k);
        // The level is read when the line's turn comes, not at the start of the loop. An unchanged
        // line costs neither a call nor a pause.
        const bool high = pin.GetLogic();
        if (high == bool(pin.LastLevel))
            continue;
        // An earlier line's pause may have outlasted the run, and SimStop sets Control to null.
        if (!Running)
            return;
        // A line that failed is tried again at the next transfer.
        if (Control->DigitalOutLine(AD25ADigitalPort, Integer(k), high))
            pin.LastLevel = high;
        WaitMs(AD25AChannelPauseMs);
    }
}

// ---- TBMC_AD25A

TBMC_AD25A::TBMC_AD25A() : TBMC_AD25A(BmcAD25ARowTable[0]) {}

TBMC_AD25A::TBMC_AD25A(const TDeviceRow& row) : TIOInterface(row)
{
    // AInPort() and DOutPort() cast Ports[0] and Ports[1] without a check, so the order of these
    // two lines is fixed.
    Ports.push_back(std::make_unique<TBMC_AD25A_AInPort>());
    Ports.push_back(std::make_unique<TBMC_AD25A_Digital1bis4>());
    Address = 0;
    InputCount = 4;
    updatePorts();
    BuildPinList();
}

std::span<const TDeviceField> TBMC_AD25A::Fields() const
{
    return AD25AFields;
}

void TBMC_AD25A::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // A combo left without a choice keeps to the wider range.
    if (AInPort().RangeIndex < 0 || AInPort().RangeIndex >= AD25ARanges)
        AInPort().RangeIndex = 1;
    BuildPinList();
}

void TBMC_AD25A::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    updatePorts();
    BuildPinList();
}

void TBMC_AD25A::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteString(section, "ADDRESS", IPAddress);
}

void TBMC_AD25A::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    IPAddress = ini.ReadString(section, "ADDRESS", "0.0.0.0");
}

void TBMC_AD25A::SimStart()
{
    TLIBADX* control = hold_.Acquire(DeviceName());
    // Done before the base class starts the run, so the ports have their control from the first
    // step. The pointer may be null, in which case TransferDue holds them back.
    for (const auto& port : Ports)
        static_cast<TBMC_AD25APort&>(*port).Control = control;
    TIOInterface::SimStart();
}

void TBMC_AD25A::SimStop()
{
    TIOInterface::SimStop();
    // The ports do not own the control, and releasing the last hold destroys it, so their pointers
    // are cleared first.
    for (const auto& port : Ports)
        static_cast<TBMC_AD25APort&>(*port).Control = nullptr;
    hold_.Release();
}
