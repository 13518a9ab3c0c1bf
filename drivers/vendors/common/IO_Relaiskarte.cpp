#include "drivers/vendors/common/IO_Relaiskarte.h"

#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/IniFile.h"
#include "platform/PrinterDevice.h"

#include <string>

namespace {

const TDeviceRow RelaiskarteRowTable[] = {
    {.Class = DeviceRowClass<TRelaiskarte>("TRelaiskarte"),
     .PortName = {"LPT-Relaiskarte", "Relay card (LPT)", "Carte relais (LPT)"},
     .Praefix = "PREL",
     .BiboName = {"Relaiskarte\ran LPT", "Relay card\r(parallel)", "Carte relais\r(parallèle)"_ansi},
     .Beschriftung = {"Relaiskarte an LPT", "Relay card (LPT)", "Carte relais (LPT)"},
     .HelpContext = 37000,
     .ListAtEnd = 1,
     .OlderName = "TBTRelaiskarte"},
};

const std::vector<AnsiString>& RelaiskartePortList(const TIOPort&)
{
    static std::vector<AnsiString> items;
    items = {Translate("Kein"), "LPT 1", "LPT 2", "LPT 3"};
    return items;
}

// A number from a hand-edited connection names no printer device.
bool IsRelaiskartePort(Integer number)
{
    return number >= 0 && number <= 3;
}

// The printer port is the device's address; a number outside the list
// shows as none.
const TDeviceField RelaiskarteFields[] = {
    {.Access = {.Get = [](const TIOPort& device) { return IsRelaiskartePort(device.Address) ? device.Address : 0; },
                .Set = [](TIOPort& device, Integer number) { device.Address = number; }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"LPT", "LPT", "LPT"},
     .Width = 130,
     .Choices = RelaiskartePortList},
};

} // namespace

std::vector<const TDeviceRow*> RelaiskarteRows()
{
    return DeviceRowList(RelaiskarteRowTable);
}

// ---- Port

TRelaiskarteOutPort::TRelaiskarteOutPort()
{
    clearPins();
    PortName = ByLanguage("Relais der Relaiskarte", "Relay outputs", "Sorties relais");
    for (Integer n = 0; n < 8; ++n)
        AddPin(ByLanguage("Relais an D", "Relay at D", "Relais en D") + std::to_string(n), "RL" + std::to_string(n + 1),
               0.0L, 5.0L, false);
    SetInputPort(false);
}

void TRelaiskarteOutPort::MachEsJetzt()
{
    if (PrinterDevicePath(Address).empty())
        return;
    const Integer byte = GetPinsAsMask16() & 0xFF;
    if (byte == LastByte)
        return;
    // A byte the device does not take (no port, port in use, printer
    // offline) is tried again in the next step, so the relays never stay
    // behind the pins unnoticed.
    if (WritePrinterDevice(Address, TDeviceBytes::Of(Byte(byte))))
        LastByte = byte;
}

void TRelaiskarteOutPort::resetValues()
{
    LastByte = -1;
    TDOutPort::resetValues();
}

// ---- Device

TRelaiskarte::TRelaiskarte() : TRelaiskarte(RelaiskarteRowTable[0]) {}

TRelaiskarte::TRelaiskarte(const TDeviceRow& row) : TIOInterface(row)
{
    Ports.push_back(std::make_unique<TRelaiskarteOutPort>());
    BuildPinList();
    InputCount = 8;
    Address = 0;
    updatePorts();
}

std::span<const TDeviceField> TRelaiskarte::Fields() const
{
    return RelaiskarteFields;
}

void TRelaiskarte::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // The row showed a number outside the list as none: OK takes none.
    if (!IsRelaiskartePort(Address)) {
        Address = 0;
        updatePorts();
    }
}

void TRelaiskarte::getResources()
{
    Resources.clear();
    Resources.push_back(PortName + ": " + (Address >= 1 && Address <= 3 ? "LPT " + std::to_string(Address) : "keine"));
}

void TRelaiskarte::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteInteger(section, "LPT", Address);
}

void TRelaiskarte::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    Address = ini.ReadInteger(section, "LPT", 0);
    updatePorts();
}

void TRelaiskarte::resetValues()
{
    ResetThroughRestart();
}
