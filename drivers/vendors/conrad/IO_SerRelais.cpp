/*
 * Switches up to MaxCards relay cards on one serial line with four-byte frames. Each card is an
 * output port of eight relays with its own address, counting from 1, and sends its pattern only
 * when it differs from the last one sent. The card count decides how many ports exist, so setting
 * it rebuilds them all. SimStart lets the base class start first and then sends the initialising
 * frame.
 */
#include "drivers/vendors/conrad/IO_SerRelais.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Stream.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr Byte CommandInitialise = 1;
constexpr Byte CommandSetRelays = 3;

// The card count changes the ports, so it is not offered while the circuit
// runs; its row makes them at once, with the pins editor's.
const TDeviceField SerRelaisFields[] = {
    {.Access = FieldOf<TSerRelais, &TSerRelais::KartenAnz, &TSerRelais::SetKartenAnz>,
     .Place = TFieldPlace::BeforeDevice,
     .Caption = {"Karten", "Cards", "Cartes"},
     .Min = 1,
     .Max = TSerRelais::MaxCards,
     .StoppedOnly = true,
     // Its setter limits a stored count the same way.
     .Outside = TOutside::Clamp,
     .Changed =
         [](TIOPort& device, Integer count) {
             auto& relais = static_cast<TSerRelais&>(device);
             relais.SetKartenAnz(count);
             // SetKartenAnz has thrown the old ports away, so the editor must be given the new
             // ones at once.
             SetPinEditorPorts(relais.Ports);
         }},
};

const TModuleRow Rows[] = {
    {.Device = {.Class = DeviceRowClass<TSerRelais>("TSerRelais"),
                .PortName = {"serielle Relaiskarten", "Relay cards (COM)", "Carte relais (COM)"},
                .Praefix = "SREL",
                .BiboName = {"Relaiskarte\rseriell (CONRAD)", "Relay card\r(serial)", "Carte relais\r(série)"_ansi},
                .Beschriftung = {"Relaiskarte an COM", "Relay card (COM)", "Carte relais (COM)"},
                .HelpContext = 37000,
                .ListAtEnd = 1,
                .OlderName = "TBTRelaisSeriell"},
     .Line = {.Baud = 19200},
     .ComInteger = true},
};

} // namespace

std::vector<const TDeviceRow*> SerRelaisRows()
{
    return DeviceRowList(Rows);
}

TDeviceBytes SerRelaisFrame(Byte command, Byte address, Byte data)
{
    // The last byte is the XOR of the other three: 3, 1 and 5 give 7.
    return TDeviceBytes::Of({command, address, data, static_cast<Byte>(command ^ address ^ data)});
}

// ---- TSerRelaisOutPort

void TSerRelaisOutPort::SetCardAddress(Byte address)
{
    // Cleared first, so a second call replaces the channels instead of adding eight more. Relay 5
    // on card 2 gets the short name 2K5.
    clearPins();
    CardAddress = address;
    const AnsiString relay = ByLanguage("Relais ", "Relay ", "Relais ");
    for (Integer i = 1; i <= 8; ++i)
        AddPin(relay + std::to_string(i), std::to_string(address) + "K" + std::to_string(i), 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TSerRelaisOutPort::MachEsJetzt()
{
    if (!Comm || Comm->Port() == NoPort)
        return;
    const Byte pattern = static_cast<Byte>(GetPinsAsMask16() & 0xFF);
    // An unchanged pattern also saves the pause below, which blocks the calling thread.
    if (pattern == LastSent)
        return;
    Comm->SetBaudRate(BaudIndex(19200));
    Transport().Write(SerRelaisFrame(CommandSetRelays, CardAddress, pattern));
    LastSent = pattern;
    // The card needs the pause before the next command; the circuit waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// ---- TSerRelais

TSerRelais::TSerRelais() : TSerRelais(Rows[0].Device) {}

TSerRelais::TSerRelais(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    SetKartenAnz(1);
    Address = 0;
    updatePorts();
}

std::span<const TDeviceField> TSerRelais::Fields() const
{
    return SerRelaisFields;
}

void TSerRelais::SetKartenAnz(Integer count)
{
    // A count of 0 becomes 1, so there is at least one card. Pointers to the former ports must not
    // be used after clearPorts.
    KartenAnz = std::clamp(count, 1, MaxCards);
    clearPorts();
    const AnsiString card = ByLanguage("Relaiskarte ", "Relay card ", "Carte relais ");
    for (Integer c = 1; c <= KartenAnz; ++c) {
        auto port = std::make_unique<TSerRelaisOutPort>();
        port->PortName = card + std::to_string(c);
        port->SetCardAddress(static_cast<Byte>(c));
        Ports.push_back(std::move(port));
    }
    BuildPinList();
    updatePorts();
}

void TSerRelais::SimStart()
{
    TSerialModule::SimStart();
    // One frame goes out, through the first card's port and with address 1: the bytes 1, 1, 0 and
    // the checksum 0.
    if (!Ports.empty())
        Card(0).Transport().Write(SerRelaisFrame(CommandInitialise, 1, 0));
}
