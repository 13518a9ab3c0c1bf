/*
 * Drives the parallel port's three registers: data at the base address, status at base + 1 and
 * control at base + 2. The device owns one output and one input port object, and both go through
 * its shared port access. Channels are matched to register bits by position alone, so the order in
 * which the constructors add them must follow the line tables. Below LowestPort neither port
 * touches the hardware.
 */
#include "drivers/vendors/common/LPT.h"

#include "hardware/framework/DLG_PinPort.h"

#include <algorithm>

namespace {

const TDeviceRow LptRowTable[] = {
    {.Class = DeviceRowClass<TLPTInterface>("TLPTInterface"),
     .PortName = {"LPT-Port", "LPT port", "Port LPT"},
     .Praefix = "LPT",
     .BiboName = {"LPT-Port", "LPT port", "Port LPT"},
     .Beschriftung = {"LPT-Port", "LPT port", "Port LPT"},
     .HelpContext = 18750,
     .ListAtEnd = 1,
     .OlderName = "TBTLPT"},
};

// A control or status line: its channel, its register bit and whether the
// connector inverts it.
struct TLine {
    const char* ShortName;
    const char* Description;
    Byte Bit;
    bool Inverted;
};
// The output channels after the data bits, in the control register.
constexpr TLine ControlLines[] = {
    {"AF", "Pin 14 - AUTOFEED", 1, true},
    {"IT", "Pin 16 - INIT", 2, false},
    {"SLI", "Pin 17 - SELECT IN", 3, true},
};

// The input channels, in the status register.
constexpr TLine StatusLines[] = {
    {"ERR", "Pin 15 - ERROR", 3, false}, {"SLT", "Pin 13 - SELECT", 4, false}, {"PE", "Pin 12 - PE", 5, false},
    {"ACK", "Pin 10 - ACK", 6, false},   {"BSY", "Pin 11 - BUSY", 7, true},
};

} // namespace

// ---- Ports

TLPTInterfaceDOutPort::TLPTInterfaceDOutPort(const TPortAccess& access) : access_(access)
{
    clearPins();
    for (int n = 0; n < 8; ++n)
        AddPin("Pin " + std::to_string(n + 2) + "  - DATA " + std::to_string(n), "D" + std::to_string(n), 0, 5,
               false);
    for (const TLine& line : ControlLines)
        AddPin(line.Description, line.ShortName, 0, 5, false);
    SetInputPort(false);
}

void TLPTInterfaceDOutPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    // Channel i drives bit i, so D0 and D2 high with the rest low give 0x05.
    Byte data = 0;
    for (std::size_t i = 0; i < 8 && i < Pins.size(); ++i)
        if (ChannelAt(i).GetLogic())
            data |= Byte(1u << i);
    access_.PortWriteByte(Address, data);
    // The upper four bits are kept as read and the lower four are rebuilt, which leaves bit 0 at
    // 0. With all three control channels low, the two inverted lines still set their bits 1 and 3,
    // so the low half becomes 0x0A.
    Byte control = access_.PortReadByte(Address + 2) & 0xF0;
    for (std::size_t k = 0; k < std::size(ControlLines) && 8 + k < Pins.size(); ++k)
        if (ChannelAt(8 + k).GetLogic() != ControlLines[k].Inverted)
            control |= Byte(1u << ControlLines[k].Bit);
    access_.PortWriteByte(Address + 2, control);
}

void TLPTInterfaceDOutPort::readFromStream(TStream& stream, TReader& reader)
{
    TDOutPort::readFromStream(stream, reader);
    Pins.remove_if([](const TPin& pin) { return pin.ShortName == "STR"; });
    // Dropping a channel shifts those behind it, so each index is set again to match the position
    // the transfer relies on.
    for (std::size_t i = 0; i < Pins.size(); ++i)
        ChannelAt(i).PinIndex = static_cast<Integer>(i);
}

TLPTInterfaceDInPort::TLPTInterfaceDInPort(const TPortAccess& access) : access_(access)
{
    clearPins();
    for (const TLine& line : StatusLines)
        AddPin(line.Description, line.ShortName, 0, 5, false);
    SetInputPort(true);
}

void TLPTInterfaceDInPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    const Byte status = access_.PortReadByte(Address + 1);
    // An inverted line reads high when its bit is 0: status 0x80 gives BSY low, and 0x00 gives it
    // high.
    for (std::size_t k = 0; k < std::size(StatusLines) && k < Pins.size(); ++k)
        ChannelAt(k).SetLogic(((status >> StatusLines[k].Bit) & 1) != StatusLines[k].Inverted);
}

// ---- Device

TLPTInterface::TLPTInterface() : TLPTInterface(LptRowTable[0]) {}

TLPTInterface::TLPTInterface(const TDeviceRow& row) : TTVicInterface(row, 4)
{
    // The ports hold references to Access, not copies, so they must not outlive the device.
    Ports.push_back(std::make_unique<TLPTInterfaceDOutPort>(Access));
    Ports.push_back(std::make_unique<TLPTInterfaceDInPort>(Access));
    BuildPinList();
    updatePorts();
}

std::span<const TDeviceField> TLPTInterface::BaseFields() const
{
    return LptAddressRows;
}

void TLPTInterface::getResources()
{
    // Cleared first, so that repeated calls do not pile up lines.
    Resources.clear();
    if (Address == 0x378)
        Resources.push_back(PortName + ": LPT 1");
    else if (Address == 0x278)
        Resources.push_back(PortName + ": LPT 2");
    else if (Address <= 254)
        Resources.push_back(PortName + ": keine");
}

std::vector<const TDeviceRow*> LptRows()
{
    return DeviceRowList(LptRowTable);
}
