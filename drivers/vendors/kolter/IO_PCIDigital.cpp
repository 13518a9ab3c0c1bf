/*
 * Drives PCI cards with relay, opto and TTL lines, using one port class whose behaviour comes from
 * a table. CardType picks a row of PCIDigitalCards, BuildPorts makes one TKolterDigitalPort for
 * each kind in that row, and the kind picks the captions, pin count, direction and polarity from
 * KolterDigitalPorts. In a step, an output port writes its pins as one word and an input port
 * reads two bytes into its pins. A change of type replaces the port objects, so the pins editor
 * and the pin list have to be given the new ones.
 */
#include "drivers/vendors/kolter/IO_PCIDigital.h"

#include "engine/AnsiLiteral.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/TableTexts.h"
#include "platform/Stream.h"

#include <iterator>
#include <string>

namespace {

// Declared ahead for the field table, because PCIDigitalCards is defined further down.
const std::vector<AnsiString>& PciDigitalTypeTexts(const TIOPort&);

// The record before the device's: the card type, which makes the ports the
// record fills. Its row (while stopped) makes them at once.
const TDeviceField PciDigitalFields[] = {
    {.Access = {.Get = [](const TIOPort& device) {
                    return Integer(static_cast<const TPCIDigitalkarte&>(device).CardType);
                },
                .Set = [](TIOPort& device, Integer type) {
                    // A type beyond the table is none: the record refuses it before.
                    if (type < 0 || type >= TPCIDigitalkarte::CardTypes)
                        return;
                    auto& card = static_cast<TPCIDigitalkarte&>(device);
                    card.CardType = Byte(type);
                    // The ports are made anew even if the type is unchanged, so pin data can be
                    // filled in only after this.
                    card.BuildPorts(type);
                }},
     .Place = TFieldPlace::BeforeDevice,
     .Caption = {"Typ", "Type", "Type"},
     .Min = 0,
     .Max = TPCIDigitalkarte::CardTypes - 1,
     .Width = 160,
     .StoppedOnly = true,
     .Choices = PciDigitalTypeTexts,
     .Changed = [](TIOPort& device, Integer type) { static_cast<TPCIDigitalkarte&>(device).TypeChanged(type); }},
    BaseAddressHexField,
};

// The default constructor of the card takes row 0.
const TDeviceRow PCIDigitalRowTable[] = {
    {.Class = DeviceRowClass<TPCIDigitalkarte>("TPCIDigitalkarte"),
     .PortName = {"Digitale Kolter PCI-Karte", "Digital Kolter PCI card", "Carte digitale PCI Kolter"},
     .Praefix = "PCI-D-",
     .BiboName = {"Kolter\rPCI-Digitalkarte", "Kolter\rPCI-digital card", "Carte digitale PCI\rKolter"},
     .Beschriftung = {"Kolter PCI-Digital"},
     .OlderName = "TBTPCI_Digital"},
};

// Registers, offsets from B.
enum : Integer { PCIOutputs = 0, PCIInputs = 4, PCIDigitalSpan = 6 };

// A port kind: caption, pin description and short name before the number,
// the first number, the pin count, an input port, inverted (active low).
struct TKolterDigitalRow {
    // One text for each language. A row may give just the first, as "DATA-OUT " does; the other
    // two pointers are then null.
    const char* Caption[3];
    const char* Description[3];
    const char* ShortName;
    // Affects the names only: with First = 1 the pin at index 0 is called "Re1", yet it still
    // belongs to bit 0.
    Integer First;
    Integer Count;
    bool Input;
    bool Inverted;
};

// Indexed by TKind, so the rows must stand in the order of that enum: 8 relays, 16 relays, opto
// outputs, TTL outputs, opto inputs, TTL inputs.
const TKolterDigitalRow KolterDigitalPorts[] = {
    {{"8 Relaisausgänge"_ansi, "8 Relay outputs", "8 sorties relais"}, {"Relais ", "Relay ", "Relais "}, "Re", 1, 8,
     false, false},
    {{"16 Relaisausgänge"_ansi, "16 Relay outputs", "16 sorties relais"}, {"Relais ", "Relay ", "Relais "}, "R", 1, 16,
     false, false},
    {{"16 Optoausgänge"_ansi, "16 Digital outputs", "16 sorties digitales"}, {"Optokanal ", "Output ", "Sortie "},
     "OA", 0, 16, false, false},
    {{"16 TTL-Ausgänge"_ansi, "16 TTL outputs", "16 sorties TTL"}, {"DATA-OUT "}, "DO", 0, 16, false, false},
    {{"16 Optoeingänge"_ansi, "16 Digital inputs", "16 entrées digitales"_ansi},
     {"Optokanal ", "Input ", "Entrée "_ansi}, "OI", 0, 16, true, true},
    {{"16 TTL-Eingänge"_ansi, "16 TTL inputs", "16 entrées TTL"_ansi}, {"DATA-IN "}, "DI", 0, 16, true, false},
};

// One card type: its text in the type row and the kinds of its ports.
struct TPCIDigitalCardRow {
    const char* Text;
    std::vector<TKolterDigitalPort::TKind> Ports;
};

// The position is the stored CardType, so reordering would change saved cards. A row has at most
// one output and one input kind, because all output ports write the same word at B and all input
// ports read the same two bytes.
const TPCIDigitalCardRow PCIDigitalCards[] = {
    {"8 REL", {TKolterDigitalPort::Rel8}},
    {"16 REL", {TKolterDigitalPort::Rel16}},
    {"16 REL / 16 OPTO-IN", {TKolterDigitalPort::Rel16, TKolterDigitalPort::Opto16In}},
    {"16 IN  / 16 OUT (TTL)", {TKolterDigitalPort::TTL16In, TKolterDigitalPort::TTL16Out}},
    {"16 IN  / 16 OUT (OPTO)", {TKolterDigitalPort::Opto16In, TKolterDigitalPort::Opto16Out}},
};

const std::vector<AnsiString>& PciDigitalTypeTexts(const TIOPort& device)
{
    return TableTexts<PCIDigitalCards, &TPCIDigitalCardRow::Text>(device);
}
// Ties the list to CardTypes, the limit that the field table and BuildPorts check against.
static_assert(std::size(PCIDigitalCards) == TPCIDigitalkarte::CardTypes);

} // namespace

std::vector<const TDeviceRow*> PCIDigitalRows()
{
    return DeviceRowList(PCIDigitalRowTable);
}

// ---- Port

TKolterDigitalPort::TKolterDigitalPort(TKind kind, const TPortAccess& access) : Kind(kind), access_(access)
{
    // The kind is used as an index without a check, so it must be one of the TKind values.
    const TKolterDigitalRow& row = KolterDigitalPorts[kind];
    PortName = RowText(row.Caption);
    const AnsiString description = RowText(row.Description);
    // Gives 1 to 16 for the kind Rel16 and 0 to 15 for the opto and TTL kinds.
    for (Integer n = row.First; n < row.First + row.Count; ++n)
        AddPin(description + std::to_string(n), row.ShortName + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(row.Input);
}

void TKolterDigitalPort::MachEsJetzt()
{
    // A card without a configured address has Address 0 and must not reach any I/O port.
    if (Address < LowestPort)
        return;
    const TKolterDigitalRow& row = KolterDigitalPorts[Kind];
    // Outputs and inputs part here: an output port is finished after its single write.
    if (!row.Input) {
        // The 8-relay card has no relay above bit 7.
        const Word mask = Word((1u << row.Count) - 1);
        // With Count 8 the mask is 0x00FF, with Count 16 it is 0xFFFF. The word is written whole,
        // so bits without a pin go out as 0.
        access_.PortWriteWord(Address + PCIOutputs, Word(GetPinsAsMask16() & mask));
        return;
    }
    // Byte k holds the pins 8k to 8k + 7: bit 3 of the second byte, read at B + 5, is pin 11.
    for (Integer k = 0; k < 2; ++k) {
        Byte lines = access_.PortReadByte(Address + PCIInputs + k);
        // The complement is calculated as an int, so the cast cuts it back to eight bits: 0xFE
        // becomes 0x01, and only the lowest line reads as high.
        if (row.Inverted)
            lines = Byte(~lines);
        for (Integer bit = 0; bit < 8; ++bit)
            if (TPin* pin = PinAt(8 * k + bit))
                pin->SetLogic((lines >> bit & 1) != 0);
    }
}

// ---- Device

TPCIDigitalkarte::TPCIDigitalkarte() : TPCIDigitalkarte(PCIDigitalRowTable[0]) {}

// CardType has its default of 4 here. Address is set after the ports are made, so updatePorts has
// to run once more before the pin list is built.
TPCIDigitalkarte::TPCIDigitalkarte(const TDeviceRow& row) : TKolterPortInterface(row, PCIDigitalSpan)
{
    BuildPorts(CardType);
    Address = 0;
    updatePorts();
    BuildPinList();
}

// Clears the ports in any case and makes new ones, so values held by the old pins are gone. An
// unknown type leaves the card without ports.
void TPCIDigitalkarte::BuildPorts(Integer type)
{
    clearPorts();
    if (type < 0 || type >= CardTypes)
        return;
    for (const TKolterDigitalPort::TKind kind : PCIDigitalCards[type].Ports)
        Ports.push_back(std::make_unique<TKolterDigitalPort>(kind, Access));
    updatePorts();
}

// Ignores an invalid type and keeps card and ports. The pins editor gets the list in either case;
// after a rebuild it needs it, since the ports it showed no longer exist.
void TPCIDigitalkarte::TypeChanged(Integer type)
{
    if (type >= 0 && type < CardTypes) {
        CardType = Byte(type);
        BuildPorts(CardType);
    }
    SetPinEditorPorts(Ports);
}

std::span<const TDeviceField> TPCIDigitalkarte::Fields() const
{
    return PciDigitalFields;
}

void TPCIDigitalkarte::applyKonfigData()
{
    // The type row rebuilt the ports when it changed, so the pins edited in
    // the same dialog stay as they are.
    TKolterPortInterface::applyKonfigData();
    // Ports may have been replaced while the dialog was open, so the list is made from the present
    // ones.
    BuildPinList();
}
