/*
 * Drives PCI cards whose A/D inputs, D/A outputs and digital lines depend on the card type, by
 * reads and writes of I/O ports. CardType picks a row of PCICards, BuildPorts turns that row into
 * port objects, and RangeIndex sets the limits of the A/D pins. The A/D port supplies the hardware
 * steps (select, start, ready, read) to its base class, while the other ports do their whole
 * transfer in MachEsJetzt. Settings page and stored record both work through the field table,
 * where the type has to come first: it makes the ports that the range and the pin data then go to.
 */
#include "drivers/vendors/kolter/IO_PCIAnalog.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/TableTexts.h"
#include "platform/Stream.h"

#include <QComboBox>

#include <iterator>
#include <string>

namespace {

// Declared ahead because the field tables below name them, while the lists they read, PCIRanges
// and PCICards, are defined after those tables.
const std::vector<AnsiString>& PciTypeTexts(const TIOPort&);
const std::vector<AnsiString>& PciRangeTexts(const TIOPort&);

// The range's row: a stored range the card does not have shows as the
// first; a PCI-DA keeps its stored byte.
const TDeviceField PciRangeRow = {
    .Access = {.Get = [](const TIOPort& device) {
                   return Integer(static_cast<const TPCIAnalogkarte&>(device).RangeIndex);
               },
               .Set = [](TIOPort& device, Integer range) {
                   auto& card = static_cast<TPCIAnalogkarte&>(device);
                   if (card.CardType != TPCIAnalogkarte::DAOnly)
                       card.RangeIndex = Byte(range);
               }},
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"Bereich [Jumper]", "Range [Jumper]", "Gamme [Jumper]"},
    .Width = 130,
    .Choices = PciRangeTexts,
    .OutsideShowsFirst = true,
    .Changed = [](TIOPort& device, Integer range) { static_cast<TPCIAnalogkarte&>(device).RangeChanged(range); },
};

// The record before the device's: the card type, which makes the ports the record
// fills, and the range (any byte is kept for a PCI-DA, which has no range;
// another card reads one outside the table as +/-10 V). The rows: the type
// (while stopped), the address, the range; a type or range chosen shows at
// once in the ports.
const TDeviceField PciAnalogFields[] = {
    {.Access = {.Get = [](const TIOPort& device) {
                    return Integer(static_cast<const TPCIAnalogkarte&>(device).CardType);
                },
                .Set = [](TIOPort& device, Integer type) {
                    // A type beyond the table is none: the record refuses it before.
                    if (type < 0 || type >= TPCIAnalogkarte::CardTypes)
                        return;
                    auto& card = static_cast<TPCIAnalogkarte&>(device);
                    card.CardType = Byte(type);
                    // BuildPorts keeps ports that already fit, so a record of the card's present
                    // type fills the objects that are there.
                    card.BuildPorts(type);
                }},
     .Place = TFieldPlace::BeforeDevice,
     .Caption = {"Typ", "Type", "Type"},
     .Min = 0,
     .Max = TPCIAnalogkarte::CardTypes - 1,
     .Width = 130,
     .StoppedOnly = true,
     .Choices = PciTypeTexts,
     .Changed = [](TIOPort& device, Integer type) { static_cast<TPCIAnalogkarte&>(device).TypeChanged(type); }},
    {.Access = FieldOf<TPCIAnalogkarte, &TPCIAnalogkarte::RangeIndex, &TPCIAnalogkarte::SetRangeIndex>,
     .Place = TFieldPlace::BeforeDevice,
     .Min = 0,
     .Max = 0xFF},
    BaseAddressHexField,
    PciRangeRow,
};

// The default constructor of the card takes row 0 of this table.
const TDeviceRow PCIAnalogRowTable[] = {
    {.Class = DeviceRowClass<TPCIAnalogkarte>("TPCIAnalogkarte"),
     .PortName = {"Analoge Kolter PCI-Karte", "Analogue Kolter PCI card", "Carte analogique PCI Kolter"},
     .Praefix = "PCI-A-",
     .BiboName = {"Kolter\rPCI-Analogkarte", "Kolter\rPCI-AD/DA card", "Carte PCI-AN/NA\rKolter"},
     .Beschriftung = {"Kolter PCI-Analog", "Kolter PCI-AD/DA", "Kolter PCI-AN/NA"},
     .OlderName = "TBTPCI_Analog"},
};

// Registers, offsets from B.
enum : Integer {
    PCICommand = 0x00,   // write: 1 then 0 starts; 1 high byte, 3 low byte; read: the byte chosen
    PCIStatus = 0x01,    // bit 0: conversion complete
    PCIMux = 0x04,
    PCIDigitalOut = 0x10,
    PCIDigitalIn = 0x11,   // bit 1
    PCIDAUpdate = 0x1D,    // read once after the D/A channels
    PCIDALow = 0x20,       // + 8 i
    PCIDAHigh = 0x24,      // + 8 i
    PCISpan = 0x3D,
};

// One jumper range: the text shown in the combo box and the limits SetRange copies to the A/D
// pins.
struct TPCIRange {
    const char* Text;
    Extended Min, Max;
};

// RangeIndex, which the record stores, is the position in this list. Reordering the rows would
// give saved cards another range; index 4, for example, is 0 to 2.5 V.
constexpr TPCIRange PCIRanges[] = {
    {"+/- 10,0 V", -10, 10}, {"0...10,0 V", 0, 10}, {"+/-  5,0 V", -5, 5},
    {"0 .. 5,0 V", 0, 5},    {"0 .. 2,5 V", 0, 2.5L}, {"0 .. 25 mA (Shunt)", 0, 25},
};
// SetRange checks an index against Ranges before it reads the list, so the two sizes have to
// agree.
static_assert(std::size(PCIRanges) == TPCIAnalogkarte::Ranges);

enum class TPCIPortKind { AD, DA, DigitalOut, DigitalIn };

// One card type: its text in the type row and the kinds of its ports in the order BuildPorts makes
// them.
struct TPCICardRow {
    const char* Text;
    std::vector<TPCIPortKind> Ports;
};

// The position is the stored CardType, and DAOnly (2) and PCIADGVT (3) name rows by number, so the
// order is fixed. Where a card has an A/D port it must stay first, because ApplyRange looks for it
// in Ports[0] alone.
const TPCICardRow PCICards[] = {
    {"PCI-AD", {TPCIPortKind::AD, TPCIPortKind::DigitalOut, TPCIPortKind::DigitalIn}},
    {"PCI-AD/DA", {TPCIPortKind::AD, TPCIPortKind::DA, TPCIPortKind::DigitalOut, TPCIPortKind::DigitalIn}},
    {"PCI-DA", {TPCIPortKind::DA, TPCIPortKind::DigitalOut, TPCIPortKind::DigitalIn}},
    {"PCI-ADGVT", {TPCIPortKind::AD}},
};
// Keeps the type limits in the field table and in BuildPorts within the list.
static_assert(std::size(PCICards) == TPCIAnalogkarte::CardTypes);

const std::vector<AnsiString>& PciTypeTexts(const TIOPort& device)
{
    return TableTexts<PCICards, &TPCICardRow::Text>(device);
}

const std::vector<AnsiString>& PciRangeTexts(const TIOPort& device)
{
    return TableTexts<PCIRanges, &TPCIRange::Text>(device);
}

// Position of the PCI-ADGVT in PCICards.
constexpr Integer PCIADGVT = 3;
// Also the mark by which BuildPorts recognises this card's A/D port, so it must differ from the
// 0.05 ms default of SettleMs.
constexpr double PCIADGVTSettleMs = 0.3;

} // namespace

std::vector<const TDeviceRow*> PCIAnalogRows()
{
    return DeviceRowList(PCIAnalogRowTable);
}

// ---- Ports

TADInPort::TADInPort(const TPortAccess& access) : TKolterADPort(access)
{
    clearPins();
    const AnsiString description = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (Integer n = 0; n < 16; ++n)
        AddPin(description + std::to_string(n), "A" + std::to_string(n), -10, 10, false);
    // AddPin was given only the voltage limits; this call also sets the raw limits of the 16 pins.
    SetRange(0);
    SetInputPort(true);
}

// Pairs the raw limits 0 and 65535 with the chosen voltages. With index 1 they stand for 0 and 10
// V; with an unknown index such as -1 or 6 they stand for -10 and +10 V, and PCIRanges is not
// read.
void TADInPort::SetRange(Integer index)
{
    const bool known = index >= 0 && index < TPCIAnalogkarte::Ranges;
    for (const auto& pin : Pins) {
        pin->Min = known ? PCIRanges[index].Min : -10;
        pin->Max = known ? PCIRanges[index].Max : 10;
        pin->RawMin = 0;
        pin->RawMax = 65535;
    }
}

bool TADInPort::Ready()
{
    // Only bit 0 counts; the other status bits are masked off.
    return Access.PortReadByte(Address + PCIStatus) & 1;
}

// The wait follows the multiplexer write so that the new channel's voltage has settled before a
// conversion: 0.05 ms by default, 0.3 ms on the PCI-ADGVT.
void TADInPort::SelectChannel()
{
    Access.PortWriteByte(Address + PCIMux, Channel);
    WaitMs(SettleMs);
}

void TADInPort::StartConversion()
{
    Access.PortWriteByte(Address + PCICommand, 1);
    Access.PortWriteByte(Address + PCICommand, 0);
}

// Fetches the 16-bit result in two halves, each chosen by a write to the command register just
// before its read. High 0x12 and low 0x34 give 0x1234. The 1 written here is followed by 3 and not
// by 0, so it is not the sequence StartConversion uses.
Word TADInPort::ReadResult()
{
    Access.PortWriteByte(Address + PCICommand, 1);
    const Byte high = Access.PortReadByte(Address + PCICommand);
    Access.PortWriteByte(Address + PCICommand, 3);
    const Byte low = Access.PortReadByte(Address + PCICommand);
    return Word(high << 8 | low);
}

TDAOutPort::TDAOutPort(const TPortAccess& access) : access_(access)
{
    clearPins();
    for (const char letter : {'A', 'B', 'C', 'D'}) {
        TPin& pin = AddPin("DAC " + std::string(1, letter) + " out", "DA" + std::string(1, letter), -10, 10, false);
        // Twelve bits: full scale is count 4095.
        pin.RawMax = 4095;
    }
    SetInputPort(false);
}

// Writes the channels one after the other and ends with the update read. Count 4095 (0xFFF) goes
// out as low byte 0xFF and high byte 0x0F; channel 2 uses the offsets 0x30 and 0x34.
void TDAOutPort::MachEsJetzt()
{
    // The constructor of the card leaves Address at 0, so a card without a configured address must
    // not touch any I/O port.
    if (Address < LowestPort)
        return;
    for (Integer i = 0; i < 4; ++i) {
        const TPin* pin = PinAt(i);
        // A channel without a pin is written as count 0.
        const Integer count = pin ? pin->GetRawValue() : 0;
        access_.PortWriteByte(Address + PCIDALow + 8 * i, Byte(count));
        access_.PortWriteByte(Address + PCIDAHigh + 8 * i, Byte(count >> 8));
    }
    // The access itself matters here; the byte read is not used.
    access_.PortReadByte(Address + PCIDAUpdate);
}

TDigitalOutPort::TDigitalOutPort(const TPortAccess& access) : access_(access)
{
    PortName = ByLanguage("Digitalausgang", "Digital output", "Sortie digitale");
    clearPins();
    AddPin("Digital Out", "DO", 0, 5, false);
    SetInputPort(false);
}

void TDigitalOutPort::MachEsJetzt()
{
    // The register is written as a whole, with 1 for a high pin and 0 for a low one.
    if (Address >= LowestPort)
        access_.PortWriteByte(Address + PCIDigitalOut, PinHigh(0) ? 1 : 0);
}

TDigitalInPort::TDigitalInPort(const TPortAccess& access) : access_(access)
{
    PortName = ByLanguage("Digitaleingang", "Digital input", "Entrée digitale"_ansi);
    clearPins();
    AddPin("Digital In", "DI", 0, 5, false);
    SetInputPort(true);
}

void TDigitalInPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    // The input is bit 1, hence the mask 2: a byte of 0x02 reads as high, 0x01 as low.
    if (TPin* pin = PinAt(0))
        pin->SetLogic((access_.PortReadByte(Address + PCIDigitalIn) & 2) != 0);
}

// ---- Device

TPCIAnalogkarte::TPCIAnalogkarte() : TPCIAnalogkarte(PCIAnalogRowTable[0]) {}

// CardType already has its default of 1 here, so a new card starts with the ports of the
// PCI-AD/DA. updatePorts runs again after Address is set, since BuildPorts called it before that,
// and the pin list is built once the ports are final.
TPCIAnalogkarte::TPCIAnalogkarte(const TDeviceRow& row) : TKolterPortInterface(row, PCISpan)
{
    BuildPorts(CardType);
    Address = 0;
    updatePorts();
    BuildPinList();
}

// Makes the ports of a type, or leaves them alone if they fit. New port objects replace the old
// ones, so whoever holds pointers to ports must get the list again afterwards, as RangeFollowsType
// does for the pins editor.
void TPCIAnalogkarte::BuildPorts(Integer type)
{
    // Ports that are the type's already stay, with their channels and values:
    // the page opened on the card's own type changes nothing.
    const auto fits = [&] {
        // Comparing the sizes first keeps the loop inside both lists. PCI-AD and PCI-DA both have
        // three ports and are told apart by the class of the first.
        if (type < 0 || type >= CardTypes || Ports.size() != PCICards[type].Ports.size())
            return false;
        for (std::size_t i = 0; i < Ports.size(); ++i) {
            const TIOPort* port = Ports[i].get();
            switch (PCICards[type].Ports[i]) {
            case TPCIPortKind::AD: {
                const auto* ad = dynamic_cast<const TADInPort*>(port);
                // The settle time was assigned from the same constant and not calculated, so
                // comparing for equality is exact.
                if (!ad || (ad->SettleMs == PCIADGVTSettleMs) != (type == PCIADGVT))
                    return false;
                break;
            }
            case TPCIPortKind::DA:
                if (!dynamic_cast<const TDAOutPort*>(port))
                    return false;
                break;
            case TPCIPortKind::DigitalOut:
                if (!dynamic_cast<const TDigitalOutPort*>(port))
                    return false;
                break;
            case TPCIPortKind::DigitalIn:
                if (!dynamic_cast<const TDigitalInPort*>(port))
                    return false;
                break;
            }
        }
        return true;
    };
    if (fits())
        return;
    clearPorts();
    // An unknown type has lost its ports by now and gets no new ones.
    if (type < 0 || type >= CardTypes)
        return;
    for (const TPCIPortKind kind : PCICards[type].Ports) {
        switch (kind) {
        case TPCIPortKind::AD: {
            auto port = std::make_unique<TADInPort>(Access);
            if (type == PCIADGVT)
                port->SettleMs = PCIADGVTSettleMs;
            Ports.push_back(std::move(port));
            break;
        }
        case TPCIPortKind::DA:
            Ports.push_back(std::make_unique<TDAOutPort>(Access));
            break;
        case TPCIPortKind::DigitalOut:
            Ports.push_back(std::make_unique<TDigitalOutPort>(Access));
            break;
        case TPCIPortKind::DigitalIn:
            Ports.push_back(std::make_unique<TDigitalInPort>(Access));
            break;
        }
    }
    updatePorts();
}

// Gives RangeIndex to the A/D port, if there is one. An index outside the table is passed on as it
// is, and SetRange turns it into +/-10 V.
void TPCIAnalogkarte::ApplyRange()
{
    if (CardType == DAOnly || Ports.empty())
        return;
    if (auto* ad = dynamic_cast<TADInPort*>(Ports[0].get()))
        ad->SetRange(RangeIndex);
}

void TPCIAnalogkarte::TypeChanged(Integer type)
{
    // An invalid type becomes 1, PCI-AD/DA, so CardType can always index PCICards after this call;
    // the field's Set, in contrast, ignores such a value.
    CardType = Byte(type >= 0 && type < CardTypes ? type : 1);
    BuildPorts(CardType);
    RangeFollowsType();
}

void TPCIAnalogkarte::SetRangeIndex(Byte range)
{
    RangeIndex = range;
    ApplyRange();
}

void TPCIAnalogkarte::RangeFollowsType()
{
    // The pins get their limits first, so the pins editor below is handed ports that already show
    // the range.
    ApplyRange();
    if (auto* row = FieldEditor<TComboPropEditor>(PciRangeRow)) {
        // A stored index outside the table has no entry to select, so the combo box stays as it
        // is.
        if (CardType != DAOnly && RangeIndex < Ranges && row->Combo->currentIndex() != RangeIndex)
            row->Combo->setCurrentIndex(RangeIndex);
        row->setEnabled(CardType != DAOnly);
    }
    SetPinEditorPorts(Ports);
}

// Takes a choice from the range row. An index outside the table, such as -1 for no selection,
// keeps the old RangeIndex, which is then applied again; a PCI-DA keeps its byte untouched.
void TPCIAnalogkarte::RangeChanged(Integer range)
{
    if (CardType == DAOnly)
        return;
    if (range >= 0 && range < Ranges)
        RangeIndex = Byte(range);
    ApplyRange();
    SetPinEditorPorts(Ports);
}

void TPCIAnalogkarte::getKonfigData()
{
    TKolterPortInterface::getKonfigData();
    if (!KonfigDialog)
        return;
    // The rows must exist before the calls below, which look up the editor of the range row.
    AddFieldRows();
    // The page opens as its rows set the card: a stopped card's ports made
    // anew for its type, the range row enabled by it, the range shown taken.
    if (!IsCompiledRun && !IsSimulating)
        TypeChanged(CardType);
    else
        RangeFollowsType();
    // Runs last so that card and page agree: a stored range of 9 shows as the first entry, and the
    // card's RangeIndex becomes 0 here.
    if (auto* row = FieldEditor<TComboPropEditor>(PciRangeRow))
        RangeChanged(row->Combo->currentIndex());
}

std::span<const TDeviceField> TPCIAnalogkarte::Fields() const
{
    return PciAnalogFields;
}

void TPCIAnalogkarte::applyKonfigData()
{
    // The type row rebuilt the ports when it changed, so the pins edited in
    // the same dialog stay as they are; an OK that changed the settings sets
    // the A/D pins to the range, also over limits the pins editor changed.
    TKolterPortInterface::applyKonfigData();
    // Without a change the pins keep the limits set in the pins editor.
    if (KonfigChanged())
        ApplyRange();
    BuildPinList();
}
