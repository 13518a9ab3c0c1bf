/*
 * Connects a BMC box to the circuit through a control that is acquired by device name when the
 * simulation starts. The device opens it, hands the pointer to each of its ports and takes it back
 * before releasing it at the stop. In between, the ports work independently, each with its own 50
 * ms interval: the analogue input reads one channel per turn and adapts its range, the other three
 * go through all their pins at once. Outputs remember the last value written successfully, so a
 * failed write is tried again at the next transfer.
 */
#include "drivers/vendors/bmc/IO_BMC_Device.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <QToolButton>

#include <cmath>
#include <string>

namespace {

// The record after the device's: the name the control opens.
const TDeviceField BmcDeviceFields[] = {
    {.Access = FieldOf<TBMC_Device, &TBMC_Device::DeviceName>, .Caption = {"Open"}, .Width = 120, .MaxLength = 15},
};

// The default constructor of TAD16f takes the first row.
const TDeviceRow BmcDeviceRowTable[] = {
    {.Class = DeviceRowClass<TAD16f>("TAD16f"),
     .PortName = {"USB-AD16f"},
     .Praefix = "AD16f-",
     .BiboName = {"BMC\rUSB-AD16f"},
     .Beschriftung = {"USB-AD16f"},
     .HelpContext = 37160,
     .ListAtEnd = 1},
};

constexpr Cardinal BmcTransferIntervalMs = 50;
// The device name the USB-AD16f starts with and its page offers for none.
constexpr const char* DefaultDeviceName = "usbbase";
// Channels are numbered from 1, bits from 0; the digital inputs are port 1,
// the outputs port 2.
constexpr Integer BmcDigitalInPort = 1;
constexpr Integer BmcDigitalOutPort = 2;

// Pin names count from 0, so "DOut" with a count of 4 gives DOut0 to DOut3. The analogue calls add
// 1 to reach the device's channel number.
void AddBmcPins(TIOPort& port, const char* description, const char* shortName, Integer count, Extended min,
                Extended max, bool isInput)
{
    for (Integer i = 0; i < count; ++i)
        port.AddPin(description + std::to_string(i), shortName + std::to_string(i), min, max, false);
    port.SetInputPort(isInput);
}

} // namespace

std::vector<const TDeviceRow*> BmcDeviceRows()
{
    return DeviceRowList(BmcDeviceRowTable);
}

// ---- TBMC_DevicePort

bool TBMC_DevicePort::TransferDue()
{
    // The interval is asked last, so a port that is stopped or has no control leaves it untouched.
    return Running && Control && IntervalElapsed(BmcTransferIntervalMs);
}

// ---- TBMC_Device

TBMC_Device::TBMC_Device(const TDeviceRow& row) : TIOInterface(row)
{
    InputCount = 0;
}

void TBMC_Device::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (!KonfigDialog)
        return;
    // The page's pin button is hidden for these devices; without a dialog there is nothing to
    // hide.
    KonfigDialog->PinBtn->hide();
}

std::span<const TDeviceField> TBMC_Device::Fields() const
{
    return BmcDeviceFields;
}

void TBMC_Device::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

void TBMC_Device::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The base class has just read the ports from the record, so they are updated first and the
    // pin list is then built from them.
    updatePorts();
    BuildPinList();
}

void TBMC_Device::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteString(section, "ADDRESS", DeviceName);
}

void TBMC_Device::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // A missing entry gives an empty name, not the default one; TAD16f offers its default when the
    // settings page opens.
    DeviceName = ini.ReadString(section, "ADDRESS", "");
}

void TBMC_Device::SimStart()
{
    // If the control can't be had or doesn't open, the start ends here: no port gets the pointer
    // and the base class is not started, so no transfer takes place.
    TLIBADX* control = hold_.Acquire(DeviceName);
    if (!control || !control->Open(DeviceName))
        return;
    // The cast is unchecked, so every port a derived device adds must be a TBMC_DevicePort.
    for (const auto& port : Ports)
        static_cast<TBMC_DevicePort&>(*port).Control = control;
    TIOInterface::SimStart();
}

void TBMC_Device::SimStop()
{
    // The reverse of the start: the ports stop, then lose their pointer, and only then is the
    // control released, so that no port is left pointing at a control that has been given up.
    TIOInterface::SimStop();
    for (const auto& port : Ports)
        static_cast<TBMC_DevicePort&>(*port).Control = nullptr;
    hold_.Release();
}

// ---- TAD16f ports

TAD16f_AinPort::TAD16f_AinPort()
{
    PortName = "Analog IN (AutoRange)";
    Ranges.fill(TopRange);
    AddBmcPins(*this, "AIn", "AI", Channels, -10.0L, 10.0L, true);
}

// Returns whether the device delivered a value; on failure the pin keeps its old one.
bool TAD16f_AinPort::Read(TPin& pin, Integer channel, Integer range)
{
    const auto value = Control->AnalogIn(channel + 1, range);
    if (value)
        pin.SetValue(*value);
    return value.has_value();
}

void TAD16f_AinPort::MachEsJetzt()
{
    // A record may bring fewer channels than the box has.
    const Integer channels = std::min<Integer>(Channels, Integer(Pins.size()));
    // The test for no channels also protects the modulo at the end from a division by zero.
    if (!Running || !Control || channels == 0)
        return;
    if (NextChannel < 0 || NextChannel >= channels)
        NextChannel = 0;
    const Integer c = NextChannel;
    TPin& pin = ChannelAt(c);
    // An unused pin is passed over without waiting for the interval. With all 16 in use a full
    // round takes at least 16 x 50 = 800 ms.
    if (pin.Used) {
        // NextChannel is not advanced here, so the same channel is tried again at the next step.
        if (!IntervalElapsed(BmcTransferIntervalMs))
            return;
        // A reference, so the range found here is where this channel starts in the next round.
        Integer& range = Ranges[std::size_t(c)];
        const Extended last = std::fabs(pin.GetValue());
        // The three tests build on each other and can narrow the range by several steps at once:
        // from range 3 a last value of 0.4 goes to 2, 1 and 0, a value of 1.5 stops at 1.
        if (last < 5 && range > 2)
            --range;
        if (last < 2 && range > 1)
            --range;
        if (last < 1 && range > 0)
            --range;
        // Up again while the new value is too large for the range; a failed
        // read keeps the value and ends the call.
        const auto tooLarge = [&] {
            const Extended v = std::fabs(pin.GetValue());
            return (v > 1 && range == 0) || (v > 2 && range < 2) || (v > 5 && range < TopRange);
        };
        bool ok = Read(pin, c, range);
        // Ends at TopRange at the latest, since none of the conditions holds there. Starting at
        // range 0 with readings of 3, it reads at 0, 1 and 2 and stops, as 3 is not above 5.
        while (ok && tooLarge()) {
            ++range;
            ok = Read(pin, c, range);
        }
    }
    NextChannel = (c + 1) % channels;
}

TAD16f_AoutPort::TAD16f_AoutPort()
{
    PortName = "Analog OUT";
    AddBmcPins(*this, "AOut", "AO", 2, -10.0L, 10.0L, false);
}

void TAD16f_AoutPort::MachEsJetzt()
{
    if (!TransferDue())
        return;
    // Running is asked again for each pin, so a stop in the middle of the loop ends the transfer.
    for (std::size_t i = 0; i < Pins.size() && Running; ++i) {
        TPin& pin = ChannelAt(i);
        // A value that is no number would differ from the last one at every
        // transfer: it goes out as its limit, once.
        const Extended value = FiniteValue(pin.GetValue(), pin.Min, pin.Max);
        // The unrounded value is remembered, not the float that was sent; 0.1 as a float differs
        // from 0.1 and would be written at every transfer.
        if (value != pin.LastSentValue && Control->AnalogOut(Integer(i) + 1, 0, float(value)))
            pin.LastSentValue = value;
    }
}

TAD16f_DinPort::TAD16f_DinPort()
{
    PortName = "Digital IN";
    AddBmcPins(*this, "DIn", "DI", 4, 0.0L, 5.0L, true);
}

void TAD16f_DinPort::MachEsJetzt()
{
    if (!TransferDue())
        return;
    // A line that can't be read leaves its pin at the previous level.
    for (std::size_t i = 0; i < Pins.size() && Running; ++i)
        if (const auto high = Control->DigitalInLine(BmcDigitalInPort, Integer(i)))
            ChannelAt(i).SetLogic(*high);
}

TAD16f_DoutPort::TAD16f_DoutPort()
{
    PortName = "Digital OUT";
    AddBmcPins(*this, "DOut", "DO", 4, 0.0L, 5.0L, false);
}

void TAD16f_DoutPort::MachEsJetzt()
{
    if (!TransferDue())
        return;
    for (std::size_t i = 0; i < Pins.size() && Running; ++i) {
        TPin& pin = ChannelAt(i);
        const bool high = pin.GetLogic();
        // The level is noted only when the write succeeds, so a failed one is repeated at the next
        // transfer.
        if (high != bool(pin.LastLevel) && Control->DigitalOutLine(BmcDigitalOutPort, Integer(i), high))
            pin.LastLevel = high;
    }
}

// ---- TAD16f

TAD16f::TAD16f() : TAD16f(BmcDeviceRowTable[0]) {}

TAD16f::TAD16f(const TDeviceRow& row) : TBMC_Device(row)
{
    // A new box has the name its page offers, so an untouched page keeps it.
    DeviceName = DefaultDeviceName;
    // AinPort() casts Ports[0] without a check, so the analogue input must stay first.
    Ports.push_back(std::make_unique<TAD16f_AinPort>());
    Ports.push_back(std::make_unique<TAD16f_AoutPort>());
    Ports.push_back(std::make_unique<TAD16f_DinPort>());
    Ports.push_back(std::make_unique<TAD16f_DoutPort>());
    InputCount = 6;
    Address = 0;
    updatePorts();
    BuildPinList();
}

void TAD16f::getKonfigData()
{
    // Noted before the name is filled in, because afterwards an empty name can't be told from a
    // chosen "usbbase".
    offered_ = DeviceName.empty();
    if (offered_)
        DeviceName = DefaultDeviceName;
    TBMC_Device::getKonfigData();
}

void TAD16f::restoreKonfigData()
{
    TBMC_Device::restoreKonfigData();
    // Comes after the base class has restored its fields, which could otherwise put the offered
    // name back.
    if (offered_)
        DeviceName.clear();
    offered_ = false;
}
