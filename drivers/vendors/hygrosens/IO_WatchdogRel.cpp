/*
 * Drives a relay card by direct access to three neighbouring port addresses: the relay byte at the
 * base address, the input status one above it and the strobe two above it. The output port repeats
 * its byte and strobe on a timer of its own, while the input port reads at every step. Both use
 * the access object of the device that owns them, and neither touches the hardware while its
 * address is below LowestPort.
 */
#include "drivers/vendors/hygrosens/IO_WatchdogRel.h"

#include "drivers/vendors/common/LPT.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Clock.h"

#include <string>

namespace {

const TDeviceRow WatchdogRelRowTable[] = {
    {.Class = DeviceRowClass<TWatchdogRel>("TWatchdogRel"),
     .PortName = {"Relaiskarte mit Watchdog", "Relay card with watchdog", "Carte relais avec watchdog"},
     .Praefix = "Rel-",
     .BiboName = {"HYGROSENS-Relais\rmit Watchdog", "HYGROSENS-Relay\rwith Watchdog", "Relais HYGROSENS\ravec Watchdog"},
     .Beschriftung = {"HYGROSENS Relais", "HYGROSENS relay", "Relais HYGROSENS"},
     .HelpContext = 37000,
     .ListAtEnd = 1,
     .OlderName = "TBTWatchdogRelaiskarte"},
};

// The status bits of inputs 1..4 and whether the line is active low.
struct TWatchdogRelInput {
    Byte Bit;
    bool Inverted;
};

// In pin order. A status of 0x30 makes inputs 1 and 2 high, and input 3 as well because its bit
// 0x80 is clear and inverted; input 4 stays low.
constexpr TWatchdogRelInput WatchdogRelInputs[] = {{0x20, false}, {0x10, false}, {0x80, true}, {0x08, false}};

} // namespace

std::vector<const TDeviceRow*> WatchdogRelRows()
{
    return DeviceRowList(WatchdogRelRowTable);
}

// ---- Ports

TWatchdogRelOutPort::TWatchdogRelOutPort(const TPortAccess& access) : access_(access)
{
    clearPins();
    PortName = ByLanguage("Relais", "Relays", "Relais");
    for (Integer n = 1; n <= 8; ++n)
        AddPin(ByLanguage("Relais ", "Relay ", "Relais ") + std::to_string(n), "R" + std::to_string(n), 0.0L, 5.0L,
               false);
    SetInputPort(false);
}

void TWatchdogRelOutPort::SimStart()
{
    TDOutPort::SimStart();
    // Makes the first write wait until more than 5 ms after the start.
    LastWriteTick = GetTickCount();
}

void TWatchdogRelOutPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    const Cardinal now = GetTickCount();
    // The unsigned difference also holds when the tick count wraps: from 4294967295 to 5 it is 6,
    // so the byte is written.
    if (now - LastWriteTick <= 5)
        return;
    LastWriteTick = now;
    // The data must stand at the port before the strobe rises, since the strobe takes it over. The
    // wait keeps the strobe up for 2 ms and holds up the step for that time.
    access_.PortWriteByte(Address, Byte(GetPinsAsMask16()));
    // The strobe latches the byte and feeds the watchdog.
    access_.PortWriteByte(Address + 2, 1);
    WaitMs(2.0);
    access_.PortWriteByte(Address + 2, 0);
}

TWatchdogRelInPort::TWatchdogRelInPort(const TPortAccess& access) : access_(access)
{
    clearPins();
    PortName = ByLanguage("Eingänge (220V!)"_ansi, "Inputs (220V!)", "Entrées (220V!)"_ansi);
    for (Integer n = 1; n <= 4; ++n)
        AddPin(ByLanguage("Eingang ", "Input ", "Entrée "_ansi) + std::to_string(n),
               ByLanguage("E", "I", "I") + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(true);
}

void TWatchdogRelInPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    // One read serves all four inputs, so they show the same moment.
    const Byte status = access_.PortReadByte(Address + 1);
    for (Integer k = 0; k < 4; ++k)
        if (TPin* pin = PinAt(k))
            pin->SetLogic(((status & WatchdogRelInputs[k].Bit) != 0) != WatchdogRelInputs[k].Inverted);
}

// ---- Device

TWatchdogRel::TWatchdogRel() : TWatchdogRel(WatchdogRelRowTable[0]) {}

TWatchdogRel::TWatchdogRel(const TDeviceRow& row) : TTVicInterface(row, 4)
{
    IdleWithoutAccess = true;
    // The ports keep a reference to the device's Access, which belongs to the base and so exists
    // before them.
    Ports.push_back(std::make_unique<TWatchdogRelOutPort>(Access));
    Ports.push_back(std::make_unique<TWatchdogRelInPort>(Access));
    BuildPinList();
    InputCount = 8;
    Address = 0;
    updatePorts();
}

std::span<const TDeviceField> TWatchdogRel::BaseFields() const
{
    return LptAddressRows;
}
