/*
 * Serves four port I/O cards from tables: a card row names up to two port rows, and the
 * constructor makes a port object of the matching kind from each. A port's MachEsJetzt works out
 * its registers from its row and leaves the card alone below LowestPort. The settings reach the
 * ranged outputs and the counters through Analog and Counters, which give null on cards without
 * them. A new range or mode goes straight to the pins, whereas the oscillator choice reaches the
 * card in resetValues.
 */
#include "drivers/vendors/kolter/IO_KolterCards.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Dialogs.h"
#include "platform/Stream.h"

#include <string>

namespace {

// Declared ahead because the field table refers to both functions, while their text tables come
// further down.
const std::vector<AnsiString>& KolterOscillatorTexts(const TIOPort&);
const std::vector<AnsiString>& KolterRangeTexts(const TIOPort&);

// Refilled on each call, so the texts follow the current language. Index 0 must stay unipolar, as
// the mode field's getter and setter count on it.
const std::vector<AnsiString>& KolterModeTexts(const TIOPort&)
{
    static std::vector<AnsiString> texts;
    texts = {Translate("Unipolar"), Translate("Bipolar")};
    return texts;
}

// Takes the caption from the range and mode rows on a card without a ranged port. Their getters
// and setters use Analog() without a null check, so these rows must not be used on such a card.
void NoRowWithoutRanges(const TIOPort& device, TDeviceField& row)
{
    if (!static_cast<const TKolterCard&>(device).Analog())
        row.Caption[0] = nullptr;
}

// The record after the device's: the counters' oscillator, on a card with
// counters. The rows: the address, then the oscillator on such a card (a row
// that shows no choice keeps it), then range and mode on a ranged card.

const TDeviceField KolterCardFields[] = {
    BaseAddressHexField,
    {.Access = {.Get = [](const TIOPort& device) {
                    // Counters() is used without a null check here; Present and ForModel below
                    // keep this field to cards that have counters.
                    return Integer(static_cast<const TKolterCard&>(device).Counters()->Oscillator);
                },
                .Set = [](TIOPort& device, Integer oscillator) {
                    // A number outside the list, such as -1 for no choice, keeps the stored
                    // oscillator.
                    if (oscillator >= 0 && oscillator < TKolterCounterPort::Oscillators)
                        static_cast<TKolterCard&>(device).Counters()->Oscillator = Byte(oscillator);
                }},
     .Caption = {"Oszillator", "Oscillator", "Oscillateur"},
     .Min = 0,
     .Max = TKolterCounterPort::Oscillators - 1,
     .Width = 100,
     .Choices = KolterOscillatorTexts,
     .Present = [](const TIOPort& device, Integer) {
         return static_cast<const TKolterCard&>(device).Counters() != nullptr;
     },
     .ForModel = [](const TIOPort& device, TDeviceField& row) {
         if (!static_cast<const TKolterCard&>(device).Counters())
             row.Caption[0] = nullptr;
     }},
    // The ranged port's range and mode (its record holds them): a change
    // shows at once in the pins.
    {.Access = {.Get = [](const TIOPort& device) {
                    return Integer(static_cast<const TKolterCard&>(device).Analog()->RangeIndex);
                },
                .Set = [](TIOPort& device, Integer range) {
                    static_cast<TKolterCard&>(device).Analog()->RangeIndex = Byte(range);
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Bereich", "Range", "Gamme"},
     .Width = 100,
     .Choices = KolterRangeTexts,
     .ForModel = NoRowWithoutRanges,
     .OutsideShowsFirst = true,
     .Changed = [](TIOPort& device, Integer range) { static_cast<TKolterCard&>(device).RangeChanged(range); }},
    {.Access = {.Get = [](const TIOPort& device) {
                    return Integer(static_cast<const TKolterCard&>(device).Analog()->Unipolar ? 0 : 1);
                },
                .Set = [](TIOPort& device, Integer mode) {
                    static_cast<TKolterCard&>(device).Analog()->Unipolar = mode == 0;
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Modus", "Mode", "Mode"},
     .Width = 100,
     .Choices = KolterModeTexts,
     .ForModel = NoRowWithoutRanges,
     .Changed = [](TIOPort& device, Integer mode) { static_cast<TKolterCard&>(device).ModeChanged(mode); }},
};

// An analogue output port's record after the port's, on a card with ranges:
// the range's index and the polarity (the stored pins keep their ranges).
bool HasRanges(const TIOPort& port, Integer)
{
    // The cast holds because this test serves only the field table of TKolterAOutPort.
    return static_cast<const TKolterAOutPort&>(port).PortRow.Ranged;
}

// Both fields depend on the port row: the DAC4 outputs have fixed limits and store neither, the
// DAC 416 outputs store both.
const TDeviceField KolterAOutFields[] = {
    {.Access = FieldOf<TKolterAOutPort, &TKolterAOutPort::RangeIndex>,
     .Min = 0,
     .Max = TKolterAOutPort::Ranges - 1,
     .Present = HasRanges},
    {.Access = FieldOf<TKolterAOutPort, &TKolterAOutPort::Unipolar>, .Present = HasRanges},
};

// The Opto-3's connector pins, by bit.
constexpr Integer Opto3OutPins[16] = {11, 30, 12, 31, 13, 32, 14, 33, 34, 16, 35, 17, 36, 18, 37, 19};
// The index is the data bit and the value the connector pin: bit 0 is on pin 2, bit 8 on pin 25.
// The short names count bits, not connector pins.
constexpr Integer Opto3InPins[16] = {2, 21, 3, 22, 4, 23, 5, 24, 25, 7, 26, 8, 27, 9, 28, 10};

// All 16 outputs go out as one word at B + 2, after the strobe write to B + 4.
const TKolterPortRow Opto3Outputs = {
    .Kind = TKolterPortKind::DOut,
    .Caption = {"Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales"},
    .Names = {{"Pin "}, "", "OA", 0, Opto3OutPins},
    .Count = 16, .Min = 0, .Max = 5, .RawMax = 255, .Configurable = false,
    .Register = 2, .Stride = 0, .Word16 = true, .Strobe = 4, .EndRegister = -1, .EndRead = false, .Ranged = false};
// The 16 inputs are read as two bytes, at B and B + 1, after a strobe write to the same B + 4 the
// outputs use.
const TKolterPortRow Opto3Inputs = {
    .Kind = TKolterPortKind::DIn,
    .Caption = {"Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi},
    .Names = {{"Pin "}, "", "OI", 0, Opto3InPins},
    .Count = 16, .Min = 0, .Max = 5, .RawMax = 255, .Configurable = false,
    .Register = 0, .Stride = 1, .Word16 = false, .Strobe = 4, .EndRegister = -1, .EndRead = false, .Ranged = false};
// The four channel words go to B, B + 2, B + 4 and B + 6, followed by a byte read at B.
const TKolterPortRow DAC4Outputs = {
    .Kind = TKolterPortKind::AOut,
    .Caption = {"DAC4 Analogausgänge"_ansi, "DAC4 Analogue outputs", "Sorties analogiques DAC4"},
    .Names = {{"Kanal ", "Channel ", "Canal "}, "", "K", 1, nullptr},
    .Count = 4, .Min = -10, .Max = 10, .RawMax = 4095, .Configurable = false,
    .Register = 0, .Stride = 2, .Word16 = true, .Strobe = -1, .EndRegister = 0, .EndRead = true, .Ranged = false};
// The counters' register blocks start at B, B + 32 and B + 64. EndRegister has another use here
// than on the analogue outputs: resetValues writes the oscillator choice to it.
const TKolterPortRow CounterInputs = {
    .Kind = TKolterPortKind::Counter,
    .Caption = {"Zählereingänge"_ansi, "Counter inputs", "Entrées compteur"_ansi},
    .Names = {{"Zähler "_ansi, "Counter ", "Compteur "}, "", "Z", 1, nullptr},
    .Count = 3, .Min = 0, .Max = 5, .RawMax = 255, .Configurable = false,
    .Register = 0, .Stride = 32, .Word16 = false, .Strobe = -1, .EndRegister = 0xF8, .EndRead = false,
    .Ranged = false};
const TKolterPortRow CounterOutputs = {
    .Kind = TKolterPortKind::DOut,
    .Caption = {"Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales"},
    .Names = {{"Out "}, "", "DIO", 1, nullptr},
    .Count = 3, .Min = 0, .Max = 5, .RawMax = 255, .Configurable = false,
    .Register = 0xFC, .Stride = 0, .Word16 = false, .Strobe = -1, .EndRegister = -1, .EndRead = false,
    .Ranged = false};
// The channel words go to B, B + 4, B + 8 and B + 12, followed by a zero byte to B + 0x38. Min and
// Max here are only initial values, since the constructor calls SetRange on a ranged port. Without
// a caption the port keeps its PortName.
const TKolterPortRow DAC416Outputs = {
    .Kind = TKolterPortKind::AOut,
    .Caption = {},
    .Names = {{"DAC "}, " out", "DA", 1, nullptr},
    .Count = 4, .Min = -2.5L, .Max = 2.5L, .RawMax = 65535, .Configurable = true,
    .Register = 0, .Stride = 4, .Word16 = true, .Strobe = -1, .EndRegister = 0x38, .EndRead = false, .Ranged = true};
const TKolterPortRow DAC416Digital = {
    .Kind = TKolterPortKind::DOut,
    .Caption = {"Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales"},
    .Names = {{"Digital "}, " out", "D", 0, nullptr},
    .Count = 2, .Min = 0, .Max = 5, .RawMax = 255, .Configurable = false,
    .Register = 0x3C, .Stride = 0, .Word16 = false, .Strobe = -1, .EndRegister = -1, .EndRead = false,
    .Ranged = false};

// In the order German, English, French, as showKonfigDialog passes them to ByLanguage.
const char* const DAC4Description[3] = {
    "4 Analogausgänge\nAusgangsspannung: -10V..+10V\nAuflösung: 12 Bit\nBasisadresse:   $300 (fest)"_ansi,
    "4 Anlogue outputs\nOutput range: -10V..+10V\nResolution: 12 Bit\nPort address:   $300 (fixed)",
    "4 sorties analogiques\nPlage sortie: -10V..+10V\nRésolution: 12 Bits\nAdresse port:   $300 (fixed)"_ansi,
};

// The first row is the default constructor's. Span goes to the base class, and the registers a
// card's ports use lie below it: the counter card's highest is 0xFC under a span of 0x100. A null
// in Ports means the card has one port only.
const TKolterCardRow KolterCardTable[] = {
    {.Device = {.Class = DeviceRowClass<TKolterCard>("TOpto3"),
                .PortName = {"Kolter Opto-3 Karte", "Kolter Opto-3 card", "Carte Kolter Opto-3"},
                .Praefix = "Opto3-",
                .BiboName = {"Kolter\rOpto3"},
                .Beschriftung = {"Kolter - Opto3"},
                .OlderName = "TBTOpto_3"},
     .Ports = {&Opto3Outputs, &Opto3Inputs},
     .Span = 7, .Address = 0, .FixedDescription = nullptr, .ResetAtStart = false},
    {.Device = {.Class = DeviceRowClass<TKolterCard>("TDAC4"),
                .PortName = {"Kolter DAC4"},
                .Praefix = "DAC4-",
                .BiboName = {"Kolter\rDAC-4"},
                .Beschriftung = {"DAC-4"},
                .OlderName = "TBTDAC4"},
     .Ports = {&DAC4Outputs, nullptr},
     .Span = 9, .Address = 0x300, .FixedDescription = DAC4Description, .ResetAtStart = true},
    {.Device = {.Class = DeviceRowClass<TKolterCard>("TCounter1"),
                .PortName = {"Kolter PCI-COUNTER"},
                .Praefix = "CNT",
                .BiboName = {"Kolter\rPCI-Counter"},
                .Beschriftung = {"CNT"},
                .OlderName = "TBTCounter1"},
     .Ports = {&CounterInputs, &CounterOutputs},
     .Span = 0x100, .Address = 0xC000, .FixedDescription = nullptr, .ResetAtStart = true},
    {.Device = {.Class = DeviceRowClass<TKolterCard>("TDAC416"),
                .PortName = {"Kolter PCI-DAC 416/412"},
                .Praefix = "DA",
                .BiboName = {"Kolter\rPCI-DAC 416/412"},
                .Beschriftung = {"PCI-DAC 416/412"},
                .OlderName = "TBTDAC416"},
     .Ports = {&DAC416Outputs, &DAC416Digital},
     .Span = 0x51, .Address = 0, .FixedDescription = nullptr, .ResetAtStart = false},
};

// The position is the stored oscillator number; the card gets that number plus 1, so the order
// must not change.
constexpr const char* KolterOscillators[TKolterCounterPort::Oscillators] = {"Ext. via [21]", "4 MHz (Option)",
                                                                           "20MHz"};
constexpr const char* KolterRanges[TKolterAOutPort::Ranges] = {"2,5 Volt", "5 Volt", "10 Volt"};

const std::vector<AnsiString>& KolterRangeTexts(const TIOPort&)
{
    // These texts are not translated, so one list built at the first call is enough.
    static const std::vector<AnsiString> texts(std::begin(KolterRanges), std::end(KolterRanges));
    return texts;
}

const std::vector<AnsiString>& KolterOscillatorTexts(const TIOPort&)
{
    static const std::vector<AnsiString> texts(std::begin(KolterOscillators), std::end(KolterOscillators));
    return texts;
}
// Runs parallel to KolterRanges: an index must mean the same voltage in both.
constexpr Extended KolterFullScale[TKolterAOutPort::Ranges] = {2.5L, 5, 10};

// Replaces the port's pins by those of the row. The limits come from the row as well, so a ranged
// port needs SetRange afterwards.
void AddKolterPins(TIOPort& port, const TKolterPortRow& row)
{
    port.clearPins();
    const TKolterPinNames& names = row.Names;
    const AnsiString description = RowText(names.Description);
    for (Integer i = 0; i < row.Count; ++i) {
        const Integer number = names.First + i;
        // The description shows the connector pin where the row has a list, while the short name
        // keeps the running number. Opto-3 input bit 2 becomes "Pin 3" with the short name OI2;
        // the first counter, numbered from 1, gets Z1.
        const Integer shown = names.Connector ? names.Connector[i] : number;
        TPin& pin = port.AddPin(description + std::to_string(shown) + names.Suffix,
                                names.ShortName + std::to_string(number), row.Min, row.Max, row.Configurable);
        pin.RawMin = 0;
        pin.RawMax = row.RawMax;
    }
    // A row without a caption leaves PortName as it was.
    if (row.Caption[0])
        port.PortName = RowText(row.Caption);
}

} // namespace

std::vector<const TDeviceRow*> KolterCardRows()
{
    return DeviceRowList(KolterCardTable);
}

// ---- Ports

TKolterAOutPort::TKolterAOutPort(const TKolterPortRow& row, const TPortAccess& access) : PortRow(row), access_(access)
{
    AddKolterPins(*this, row);
    SetInputPort(false);
}

// Writes the limits of all pins from RangeIndex and Unipolar, so it has to be called after either
// changes. Index 1 gives 0 .. 5 V unipolar and -5 .. +5 V bipolar.
void TKolterAOutPort::SetRange()
{
    // An index beyond the table falls back to 10 V instead of reading past its end.
    const Extended max = RangeIndex < Ranges ? KolterFullScale[RangeIndex] : 10;
    for (const auto& pin : Pins) {
        pin->Max = max;
        pin->Min = Unipolar ? 0 : -max;
        pin->RawMin = 0;
        pin->RawMax = PortRow.RawMax;
    }
}

void TKolterAOutPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    // Runs over the row's channels, not the pins, so a channel without a pin is written as 0.
    // Channel 2 of the DAC 416 goes to B + 4 * 2 = B + 8.
    for (Integer i = 0; i < PortRow.Count; ++i) {
        const TPin* pin = PinAt(i);
        access_.PortWriteWord(Address + PortRow.Register + PortRow.Stride * i, Word(pin ? pin->GetRawValue() : 0));
    }
    // One closing access after all channel words, not one per channel. Its kind depends on the
    // card: the DAC4 needs a read, whose value is dropped, the DAC 416 a write of 0.
    if (PortRow.EndRead)
        access_.PortReadByte(Address + PortRow.EndRegister);
    else
        access_.PortWriteByte(Address + PortRow.EndRegister, 0);
}

std::span<const TDeviceField> TKolterAOutPort::Fields() const
{
    return KolterAOutFields;
}

TKolterDOutPort::TKolterDOutPort(const TKolterPortRow& row, const TPortAccess& access) : PortRow(row), access_(access)
{
    AddKolterPins(*this, row);
    SetInputPort(false);
}

void TKolterDOutPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    // A negative Strobe means the card has none; where there is one, it is written before the
    // outputs.
    if (PortRow.Strobe >= 0)
        access_.PortWriteByte(Address + PortRow.Strobe, 0);
    const Word outputs = GetPinsAsMask16();
    // The width comes from the row: a byte write would lose outputs 8 to 15 of the Opto-3.
    if (PortRow.Word16)
        access_.PortWriteWord(Address + PortRow.Register, outputs);
    else
        access_.PortWriteByte(Address + PortRow.Register, Byte(outputs));
}

TKolterDInPort::TKolterDInPort(const TKolterPortRow& row, const TPortAccess& access) : PortRow(row), access_(access)
{
    AddKolterPins(*this, row);
    SetInputPort(true);
}

void TKolterDInPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    if (PortRow.Strobe >= 0)
        access_.PortWriteByte(Address + PortRow.Strobe, 0);
    // Counts bytes: 16 inputs give k = 0 and 1, which cover pins 0..7 and 8..15.
    for (Integer k = 0; 8 * k < PortRow.Count; ++k) {
        // The inputs are active low, so the byte is inverted: 0xFE read gives 0x01, and only the
        // first pin of the group is on.
        const Byte active = Byte(~access_.PortReadByte(Address + PortRow.Register + PortRow.Stride * k));
        for (Integer bit = 0; bit < 8; ++bit)
            if (TPin* pin = PinAt(8 * k + bit))
                pin->SetLogic((active >> bit & 1) != 0);
    }
}

TKolterCounterPort::TKolterCounterPort(const TKolterPortRow& row, const TPortAccess& access)
    : PortRow(row), access_(access)
{
    AddKolterPins(*this, row);
    SetInputPort(true);
}

void TKolterCounterPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    for (Integer i = 0; i < PortRow.Count; ++i) {
        // Counter 1, the second one, has its block at B + 32.
        const Integer block = Address + PortRow.Register + PortRow.Stride * i;
        access_.PortReadByte(block);   // latches the reading
        // Has to follow the latching read above. The count is 24 bits wide, lowest byte at offset
        // 4: the bytes 0x10, 0x02 and 0x00 give 0x210 = 528.
        const Integer count = access_.PortReadByte(block + 4) | access_.PortReadByte(block + 8) << 8 |
                              access_.PortReadByte(block + 12) << 16;
        // The sign comes apart from the count, which is a magnitude: 528 with a nonzero sign byte
        // becomes -528, not a two's complement value.
        const bool negative = access_.PortReadByte(block + 16) != 0;
        if (TPin* pin = PinAt(i))
            pin->SetValue(negative ? -Extended(count) : Extended(count));
    }
}

void TKolterCounterPort::resetValues()
{
    if (Address >= LowestPort) {
        // Oscillator numbers 0 to 2 go to the card as 1 to 3.
        access_.PortWriteByte(Address + PortRow.EndRegister, Byte(Oscillator + 1));
        // Writes 0 to the first register of each counter's block, the same address whose read
        // latches the reading.
        for (Integer i = 0; i < PortRow.Count; ++i)
            access_.PortWriteByte(Address + PortRow.Register + PortRow.Stride * i, 0);
    }
    // Runs without a usable address too, so the pins are reset even when the card cannot be
    // reached.
    TDInPort::resetValues();
}

// ---- Device

TKolterCard::TKolterCard() : TKolterCard(KolterCardTable[0].Device) {}

// The row must be the Device part of a TKolterCardRow, because FamilyRow reads the card's span
// through it.
TKolterCard::TKolterCard(const TDeviceRow& row)
    : TKolterPortInterface(row, FamilyRow<TKolterCardRow>(row).Span)
{
    for (const TKolterPortRow* port : CardRow().Ports) {
        if (!port)
            continue;
        switch (port->Kind) {
        case TKolterPortKind::AOut: {
            auto analog = std::make_unique<TKolterAOutPort>(*port, Access);
            // Puts the port's default range over the row's limits, so pins and RangeIndex agree
            // from the start. The fixed-range DAC4 keeps the limits of its row.
            if (port->Ranged)
                analog->SetRange();
            Ports.push_back(std::move(analog));
            break;
        }
        case TKolterPortKind::DOut:
            Ports.push_back(std::make_unique<TKolterDOutPort>(*port, Access));
            break;
        case TKolterPortKind::DIn:
            Ports.push_back(std::make_unique<TKolterDInPort>(*port, Access));
            break;
        case TKolterPortKind::Counter:
            Ports.push_back(std::make_unique<TKolterCounterPort>(*port, Access));
            break;
        }
    }
    // Set once the ports exist, so that updatePorts finds them and the pin list covers them all.
    Address = CardRow().Address;
    updatePorts();
    BuildPinList();
}

const TKolterCardRow& TKolterCard::CardRow() const
{
    return FamilyRow<TKolterCardRow>(*Row());
}

// Finds an analogue port only if its row is ranged, so the DAC4 gives null although it has
// analogue outputs. Callers use null to tell that there is no range to set.
TKolterAOutPort* TKolterCard::Analog() const
{
    for (const auto& port : Ports)
        if (auto* analog = dynamic_cast<TKolterAOutPort*>(port.get()); analog && analog->PortRow.Ranged)
            return analog;
    return nullptr;
}

// Null on a card without counters; the oscillator field is offered by this test.
TKolterCounterPort* TKolterCard::Counters() const
{
    for (const auto& port : Ports)
        if (auto* counters = dynamic_cast<TKolterCounterPort*>(port.get()))
            return counters;
    return nullptr;
}

// Needs a card with a ranged port. A range outside the list, such as -1, keeps the old index, and
// the pins are shown again from that.
void TKolterCard::RangeChanged(Integer range)
{
    if (range >= 0 && range < TKolterAOutPort::Ranges)
        Analog()->RangeIndex = Byte(range);
    ShowRange();
}

void TKolterCard::ModeChanged(Integer mode)
{
    Analog()->Unipolar = mode == 0;
    ShowRange();
}

// The limits are renewed first, so the pins editor gets ports that already carry the new range.
void TKolterCard::ShowRange()
{
    Analog()->SetRange();
    SetPinEditorPorts(Ports);
}

std::span<const TDeviceField> TKolterCard::Fields() const
{
    // A card that shows its description instead has no page, only the record.
    return KolterCardFields;
}

Integer TKolterCard::showKonfigDialog()
{
    // A card with a fixed description shows it in a message box and reports OK without opening the
    // settings page, so nothing can be changed there.
    const char* const* description = CardRow().FixedDescription;
    if (!description)
        return TKolterPortInterface::showKonfigDialog();
    MessageBox(ByLanguage(description[0], description[1], description[2]), "Kolter DAC-4", MB_OK);
    return mrOk;
}

void TKolterCard::applyKonfigData()
{
    TKolterPortInterface::applyKonfigData();
    // An OK that changed the settings sets the pins to the range, also over
    // limits the pins editor changed.
    if (TKolterAOutPort* analog = Analog(); analog && !CardRow().FixedDescription && KonfigChanged()) {
        // The pin list is rebuilt after the limits have changed. Without a change in the settings
        // neither happens, and limits set in the pins editor remain.
        analog->SetRange();
        BuildPinList();
    }
}

void TKolterCard::SimStart()
{
    TKolterPortInterface::SimStart();
    // The counter card depends on this: resetValues is where its oscillator choice is written and
    // its counters are set to 0. The Opto-3 and DAC 416 rows start without a reset.
    if (CardRow().ResetAtStart)
        resetValues();
}
