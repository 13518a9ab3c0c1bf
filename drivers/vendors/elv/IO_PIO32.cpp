/*
 * Drives a port-mapped card with 32 outputs and 32 inputs. In a step the output port packs its
 * pins into one mask and writes it as two words, and the input port reads four bytes and spreads
 * their bits over its pins. Both ports work through the device's Access, held by reference, and
 * stay idle while their address is below LowestPort. One connector table names the pins of both
 * directions.
 */
#include "drivers/vendors/elv/IO_PIO32.h"

#include "engine/AnsiLiteral.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/HexAddressField.h"

#include <string>

namespace {

const TDeviceRow PIO32RowTable[] = {
    {.Class = DeviceRowClass<TPIO32>("TPIO32"),
     .PortName = {"ELV-PIO32-Karte", "ELV-PIO32 extension card", "Carte d´extension ELV-PIO32"_ansi},
     .Praefix = "PIO-",
     .BiboName = {"ELV-PIO-32"},
     .Beschriftung = {"ELV-PIO-32"},
     .ListAtEnd = 1,
     .OlderName = "TBTPIO32"},
};

// The pins of one connector: their count, the connector's number and the
// connector pin of the first output and of the first input.
struct TPIO32Connector {
    Integer Count;
    Integer Number;
    Integer FirstOut;
    Integer FirstIn;
};

const TDeviceField PIO32Fields[] = {BaseAddressHexField};

// The order fixes the bit of each pin, since pins are numbered as they are added: input 16 is
// connector 2, pin 15, and is read from the lowest bit of the third byte. The counts must add up
// to 32.
constexpr TPIO32Connector PIO32Connectors[] = {{16, 1, 1, 20}, {8, 2, 2, 15}, {8, 3, 2, 15}};

// The 32 pins of one direction, connector by connector: "Bu 1 - Pin 1" / "1A1".
void AddPIO32Pins(TIOPort& port, bool inputs)
{
    port.clearPins();
    for (const TPIO32Connector& connector : PIO32Connectors) {
        const AnsiString number = std::to_string(connector.Number);
        const Integer first = inputs ? connector.FirstIn : connector.FirstOut;
        for (Integer pin = first; pin < first + connector.Count; ++pin)
            port.AddPin("Bu " + number + " - Pin " + std::to_string(pin), number + (inputs ? "E" : "A") +
                        std::to_string(pin), 0.0L, 5.0L, false);
    }
    port.SetInputPort(inputs);
}

} // namespace

std::vector<const TDeviceRow*> PIO32Rows()
{
    return DeviceRowList(PIO32RowTable);
}

// ---- Ports

TPIO32DOutPort::TPIO32DOutPort(const TPortAccess& access) : access_(access)
{
    AddPIO32Pins(*this, false);
}

void TPIO32DOutPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    const Cardinal outputs = GetPinsAsMask32();
    access_.PortWriteWord(Address, Word(outputs));
    // Port addresses count bytes, so the upper 16 bits of the mask go two addresses further on.
    access_.PortWriteWord(Address + 2, Word(outputs >> 16));
}

TPIO32DInPort::TPIO32DInPort(const TPortAccess& access) : access_(access)
{
    AddPIO32Pins(*this, true);
}

void TPIO32DInPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    // Byte k feeds pins 8k to 8k + 7, lowest bit first: 05h read at Address + 1 sets pins 8 and 10
    // and clears the other six.
    for (Integer k = 0; k < 4; ++k) {
        const Byte lines = access_.PortReadByte(Address + k);
        for (Integer bit = 0; bit < 8; ++bit)
            if (TPin* pin = PinAt(8 * k + bit))
                pin->SetLogic((lines >> bit & 1) != 0);
    }
}

// ---- Device

TPIO32::TPIO32() : TPIO32(PIO32RowTable[0]) {}

TPIO32::TPIO32(const TDeviceRow& row) : TTVicInterface(row, 5)
{
    IdleWithoutAccess = true;
    Ports.push_back(std::make_unique<TPIO32DOutPort>(Access));
    Ports.push_back(std::make_unique<TPIO32DInPort>(Access));
    BuildPinList();
    Address = 0;
    updatePorts();
}

std::span<const TDeviceField> TPIO32::Fields() const
{
    return PIO32Fields;
}

void TPIO32::getResources()
{
    Resources.clear();
    if (Address < LowestPort) {
        Resources.push_back(PortName + ": keine");
        return;
    }
    // Four addresses cover both directions, as the two output words occupy the same four bytes the
    // inputs are read from.
    for (Integer k = 0; k < 4; ++k)
        Resources.push_back(PortName + ": $" + AddressHex(Address + k));
}
