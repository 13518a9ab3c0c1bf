/*
 * Drives eight relays and reads eight opto inputs over the registers of one parallel port. The
 * relay port writes its pins as one byte to B. The input port pulses the control register at B + 2
 * to load a shift register, then takes one bit at a time from the status register at B + 1.
 */
#include "drivers/vendors/elv/IO_CSI7001.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"

#include <string>

namespace {

const TDeviceRow CSI7001RowTable[] = {
    {.Class = DeviceRowClass<TCSI7001>("TCSI7001"),
     .PortName = {"ELV-CSI 7001"},
     .Praefix = "CSI",
     .BiboName = {"ELV-CSI-7001"},
     .Beschriftung = {"ELV-CSI-7001"},
     .HelpContext = 18750,
     .ListAtEnd = 1,
     .OlderName = "TBTCSI7001"},
};

// Control register bits: 1 loads the opto inputs into the shift register,
// 0 clocks the next one onto ACK.
constexpr Byte Csi7001Load = 0x02, Csi7001Clock = 0x01;

} // namespace

std::vector<const TDeviceRow*> CSI7001Rows()
{
    return DeviceRowList(CSI7001RowTable);
}

// ---- Ports

TCSI7001DOutPort::TCSI7001DOutPort(const TPortAccess& access) : TLPTInterfaceDOutPort(access), access_(access)
{
    clearPins();
    PortName = ByLanguage("Relaisaugänge"_ansi, "Relay outputs", "Sorties relais");
    for (Integer n = 1; n <= 8; ++n)
        AddPin(Translate("Relais") + " " + std::to_string(n), "R" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TCSI7001DOutPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    access_.PortWriteByte(Address, Byte(GetPinsAsMask16()));
}

TCSI7001DInPort::TCSI7001DInPort(const TPortAccess& access) : access_(access)
{
    clearPins();
    PortName = ByLanguage("Optoeingänge"_ansi, "Opto inputs", "Entrées opto"_ansi);
    for (Integer n = 1; n <= 8; ++n)
        AddPin(ByLanguage("Optoeingang ", "Input ", "Entrée "_ansi) + std::to_string(n), "IN" + std::to_string(n), 0.0L,
               5.0L, false);
    SetInputPort(true);
}

void TCSI7001DInPort::Control(Byte set, Byte mask) const
{
    // Reading first keeps the other control bits. A mask of 0xFF sets bits only, and a set of 0
    // clears only.
    const Byte value = access_.PortReadByte(Address + 2);
    access_.PortWriteByte(Address + 2, Byte((value | set) & mask));
}

void TCSI7001DInPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    // A pulse on bit 1 loads the inputs. Mask 0x0D ends it, clearing bits 4..7 as well.
    Control(Csi7001Load, 0xFF);
    Control(0, 0x0D);
    // IN8 comes first; ACK low is a lit opto input.
    Word result = 0;
    for (Integer k = 0; k < 8; ++k) {
        // The bit is read before the clock pulse, since the load already puts IN8 on ACK. Each
        // turn shifts the earlier bits up, so IN8 ends in bit 7 and IN1 in bit 0.
        result = Word(result * 2 + ((access_.PortReadByte(Address + 1) & 0x40) == 0 ? 1 : 0));
        Control(Csi7001Clock, 0xFF);
        Control(0, 0x0E);
    }
    SetPinsFromMask16(result);
}

// ---- Device

TCSI7001::TCSI7001() : TCSI7001(CSI7001RowTable[0]) {}

TCSI7001::TCSI7001(const TDeviceRow& row) : TLPTInterface(row)
{
    IdleWithoutAccess = true;
    // The port list is emptied first, so that it holds just the relay and input ports added here.
    clearPorts();
    Ports.push_back(std::make_unique<TCSI7001DOutPort>(Access));
    Ports.push_back(std::make_unique<TCSI7001DInPort>(Access));
    BuildPinList();
    InputCount = 8;
    Address = 0;
    updatePorts();
}
