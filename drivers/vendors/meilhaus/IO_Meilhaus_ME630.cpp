/*
 * Steps a card of 16 relays and two groups of eight inputs through the TMe630 binding. The device
 * builds three ports, and each one transfers its pins in its own MachEsJetzt and then waits. The
 * relay port keeps no last value of its own but compares with what the card reports. The two input
 * ports share one class and differ in the library entry they call.
 */
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME630.h"

#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "engine/Language.h"

#include <string>

namespace {

// The card as a number: the card row's value without its choices.
const TDeviceField ME630Fields[] = {
    [] {
        // Starts from the shared card row, so the access to the card number stays the same.
        // Numbers count from 0, so the highest is one below Cards.
        TDeviceField row = MeilhausCardRow(50);
        row.Caption[0] = "Board number";
        row.Caption[1] = row.Caption[2] = nullptr;
        row.Max = TMeilhausCard::Cards - 1;
        row.Choices = nullptr;
        return row;
    }(),
};

const TDeviceRow ME630RowTable[] = {
    {.Class = DeviceRowClass<TME630>("TME630"),
     .PortName = {"Meilhaus ME-630"},
     .Praefix = "ME630-",
     .BiboName = {"Meilhaus\rME-630"},
     .Beschriftung = {"ME-630"},
     .ListAtEnd = 1},
};

// The card needs these pauses after a transfer; the circuit steps meanwhile.
constexpr double ME630RelayPauseMs = 50;
constexpr double ME630InputPauseMs = 1;

} // namespace

std::vector<const TDeviceRow*> ME630Rows()
{
    return DeviceRowList(ME630RowTable);
}

TME630Relais::TME630Relais()
{
    PortName = ByLanguage<AnsiString>("Relais", "Relays", "Relais");
    clearPins();
    for (Integer n = 0; n < 16; ++n)
        AddPin("Relais " + std::to_string(n), "REL" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TME630Relais::MachEsJetzt()
{
    if (!TMe630::Loaded())
        return;
    const Word wanted = GetPinsAsMask16();
    // Preset to the wanted word: if the read leaves it untouched, the comparison finds no
    // difference and nothing is written. If 0x0005 is wanted and 0x0004 is read back, the whole
    // word 0x0005 is sent.
    Word relays = wanted;
    TMe630::Call(&TMe630Exports::_me630DIGetRelayWord, Cardinal(Address), &relays);
    if (relays != wanted)
        TMe630::Call(&TMe630Exports::_me630DOSetRelayWord, Cardinal(Address), Cardinal(wanted));
    WaitMs(ME630RelayPauseMs);
}

TME630InPort::TME630InPort(const char* name, const char* description, char letter, bool opto) : Opto(opto)
{
    PortName = name;
    clearPins();
    for (Integer n = 0; n < 8; ++n)
        AddPin(description + std::to_string(n), letter + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(true);
}

void TME630InPort::MachEsJetzt()
{
    if (!TMe630::Loaded())
        return;
    Byte inputs = 0;
    // Both entries take the same arguments, so the flag just picks the function.
    TMe630::Call(Opto ? &TMe630Exports::_me630DIGetOptoByte : &TMe630Exports::_me630DIGetTTLByte,
                 Cardinal(Address), &inputs);
    SetPinsFromMask16(inputs);
    WaitMs(ME630InputPauseMs);
}

TME630::TME630() : TME630(ME630RowTable[0]) {}

TME630::TME630(const TDeviceRow& row) : TMeilhausCard(row, {.Load = &LoadMeilhausDll<TMe630>, .DriverName = "ME630", .Files = LibraryFiles<TMe630Exports>})
{
    Ports.push_back(std::make_unique<TME630Relais>());
    Ports.push_back(std::make_unique<TME630InPort>("Port A (TTL)", "TTL ", 'A', false));
    Ports.push_back(std::make_unique<TME630InPort>("Port B (Opto)", "OPTO ", 'B', true));
    BuildPinList();
    updatePorts();
}

void TME630::getKonfigData()
{
    TIOInterface::getKonfigData();
    LinkPinEditor();
}

std::span<const TDeviceField> TME630::Fields() const
{
    return ME630Fields;
}

void TME630::SimStart()
{
    TIOInterface::SimStart();
    updatePorts();
    CheckDriver();
}
