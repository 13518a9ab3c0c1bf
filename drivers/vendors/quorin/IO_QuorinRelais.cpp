/*
 * Sends relay changes over the serial line, looking at one relay per step in a ring. The pin's
 * LastLevel holds the state last sent, so an unchanged relay costs no byte, just the pause.
 */
#include "drivers/vendors/quorin/IO_QuorinRelais.h"

#include "engine/Language.h"

#include <string>

namespace {

const TModuleRow QuorinRelaisRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TQuorinRelais>("TQuorinRelais"),
                .PortName = {"QUORIN USB-Relaiskarte", "QUORIN USB relay card", "Carte relais USB QUORIN"},
                .Praefix = "UREL1-",
                .BiboName = {"QUORIN\rUSB-Relaiskarte", "QUORIN\rUSB relay card", "QUORIN\rCarte relais USB"},
                .Beschriftung = {"USB-Relaiskarte", "USB relay card", "Carte relais USB"},
                .HelpContext = 37000,
                .ListAtEnd = 1},
     .Line = {.Baud = 9600},
     .ComInteger = true},
};

constexpr Integer QuorinRelays = 8;
constexpr Byte QuorinRelayOn = 0x80;
constexpr double QuorinRelaisPauseMs = 10;

} // namespace

std::vector<const TDeviceRow*> QuorinRelaisRows()
{
    return DeviceRowList(QuorinRelaisRowTable);
}

// ---- TQuorinRelaisOutPort

TQuorinRelaisOutPort::TQuorinRelaisOutPort()
{
    PortName = Translate("Relais");
    const AnsiString relay = ByLanguage("Relais ", "Relay ", "Relais ");
    for (Integer n = 1; n <= QuorinRelays; ++n)
        AddPin(relay + std::to_string(n), "RL" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TQuorinRelaisOutPort::MachEsJetzt()
{
    if (!Transport().IsOpen() || Pins.size() < std::size_t(QuorinRelays))
        return;
    // NextRelay is public; a value outside 1 to 8 starts the round again at relay 1.
    const Integer n = NextRelay >= 1 && NextRelay <= QuorinRelays ? NextRelay : 1;
    TPin& relay = ChannelAt(n - 1);
    const bool on = relay.GetLogic();
    if (on != (relay.LastLevel != 0)) {
        // Relay 3 sends 83h for on and 03h for off.
        Transport().Write(TDeviceBytes::Of(static_cast<Byte>(n + (on ? QuorinRelayOn : 0))));
        relay.LastLevel = on ? 1 : 0;
    }
    // Relay 8 is followed by 1 (8 % 8 + 1). A change waits until its relay's turn, up to a round
    // of eight visits with 10 ms of pause after each.
    NextRelay = n % QuorinRelays + 1;
    WaitMs(QuorinRelaisPauseMs);
}

// ---- TQuorinRelais

TQuorinRelais::TQuorinRelais() : TQuorinRelais(QuorinRelaisRowTable[0].Device) {}

TQuorinRelais::TQuorinRelais(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    // Ports left by the base go first: Port() casts Ports[0] to the relay port without a check.
    clearPorts();
    Ports.push_back(std::make_unique<TQuorinRelaisOutPort>());
    BuildPinList();
    Address = 0;
    updatePorts();
}
