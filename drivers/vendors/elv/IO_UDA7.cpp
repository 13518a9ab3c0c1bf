#include "drivers/vendors/elv/IO_UDA7.h"

#include "drivers/vendors/elv/ElvFrame.h"
#include "drivers/vendors/ftdi/DLL_Ftd2xx.h"

#include <cmath>
#include <string>

namespace {

const TDeviceRow UDA7RowTable[] = {
    {.Class = DeviceRowClass<TUDA7>("TUDA7"),
     .PortName = {"ELV-UDA 7"},
     .Praefix = "UDA7-",
     .BiboName = {"ELV-UDA 7"},
     .Beschriftung = {"ELV-UDA 7"},
     .HelpContext = 37150,
     .ListAtEnd = 1},
};

constexpr Extended UDA7MaxVolts = 2.55L;

} // namespace

std::vector<const TDeviceRow*> UDA7Rows()
{
    return DeviceRowList(UDA7RowTable);
}

Byte UDA7ValueByte(Extended volts)
{
    // Not a number goes out as 0 V, as a negative value does.
    if (!(volts > 0))
        return 0;
    // Halves go to the even count, as every value sent as an integer.
    return Byte(std::nearbyint(std::fmin(volts, UDA7MaxVolts) * 100));
}

TUDA7AOutPort::TUDA7AOutPort()
{
    PortName = "ELV-UDA 7";
    for (Integer n = 0; n < 8; ++n)
        AddPin("DA " + std::to_string(n), "DA" + std::to_string(n), 0.0L, UDA7MaxVolts, false);
    SetInputPort(false);
}

TUDA7::TUDA7() : TUDA7(UDA7RowTable[0]) {}

TUDA7::TUDA7(const TDeviceRow& row) : TElvConverter(row, "ELV USB-DA-Wandler")
{
    Ports.push_back(std::make_unique<TUDA7AOutPort>());
    InputCount = 0;
    BuildPinList();
    Address = 0;
    updatePorts();
}

void TUDA7::SimStart()
{
    if (!StartConverter(19200))
        return;
    for (const auto& pin : Port().Pins)
        pin->LastSentValue = pin->Value - 1;
}

void TUDA7::MachEsJetzt()
{
    if (!Ftd2xxLoaded() || !Opened())
        return;
    NextChannel();
    TPin& pin = Port().ChannelAt(Channel - 1);
    // A value that is no number or infinite goes as a limit, once.
    const Extended value = FiniteValue(pin.Value, pin.Min, pin.Max);
    if (value == pin.LastSentValue)
        return;
    pin.LastSentValue = value;
    Send(ElvFrame(TDeviceBytes::Of({Byte('0' + Channel), Byte(UDA7ValueByte(value))})));
}
