/*
 * Reads sixteen analogue channels of a converter whose 16-bit result is clocked out serially. The
 * port does the transfers: its channel choice, start and result all drive the card through Put,
 * which repeats each level. The device holds the address and passes range choices to the port,
 * where the range index lives. SetRange and ShownRange both treat an index outside the table as
 * the widest range.
 */
#include "drivers/vendors/kolter/IO_ADGVT.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/TableTexts.h"
#include "platform/Stream.h"

#include <iterator>
#include <string>

namespace {

const TDeviceRow ADGVTRowTable[] = {
    {.Class = DeviceRowClass<TADGVT>("TADGVT"),
     .PortName = {"Kolter ADGVT"},
     .Praefix = "ADGVT-",
     .BiboName = {"Kolter\rADGVT 12/16 (ISA)"},
     .Beschriftung = {"Kolter - ADGVT 12/16 Bit"},
     .OlderName = "TBTADGVT"},
};

// Registers, offsets from B, and the levels of the control lines.
enum : Integer { ADGVTData = 0, ADGVTLines = 1, ADGVTSpan = 2 };
// Sets the length of each level on the bus. One result costs 18 writes for the lead-in and 12 for
// each of 16 bits, 210 in all, so a larger number slows every reading.
constexpr Integer ADGVTRepeats = 6;
constexpr Integer ADGVTDefaultAddress = 0x300;

struct TADGVTRange {
    const char* Text;
    double Limit;
};

// The index into this table is what records store, so reordering the entries would change the
// meaning of saved settings. The first limit is 3.333 V, which its text shortens.
constexpr TADGVTRange ADGVTRanges[] = {{"+/- 3.3 Volt", 10.0 / 3}, {"+/- 5 Volt", 5}, {"+/- 10 Volt", 10}};
// SetRange checks an index against Ranges before it reads the table, so the two sizes must agree.
static_assert(std::size(ADGVTRanges) == TADGVTAInPort::Ranges);

// The inputs' record after the port's: the range's index (the stored pins keep their ranges).
const TDeviceField ADGVTInFields[] = {
    {.Access = FieldOf<TADGVTAInPort, &TADGVTAInPort::RangeIndex>, .Min = 0, .Max = 0xFF},
};

// The card's rows: the address and the inputs' range (the port's record
// holds it; one the card does not have shows as +/-10 V).
const TDeviceField ADGVTFields[] = {
    BaseAddressHexField,
    {.Access = {.Get = [](const TIOPort& device) { return static_cast<const TADGVT&>(device).ShownRange(); },
                .Set = [](TIOPort& device, Integer index) { static_cast<TADGVT&>(device).Port().SetRange(index); }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Bereich", "Range", "Gamme"},
     .Width = 160,
     .Choices = TableTexts<ADGVTRanges, &TADGVTRange::Text>},
};

} // namespace

std::vector<const TDeviceRow*> ADGVTRows()
{
    return DeviceRowList(ADGVTRowTable);
}

// ---- Port

TADGVTAInPort::TADGVTAInPort(const TPortAccess& access) : TKolterADPort(access)
{
    PortName = ByLanguage("ADGVT Analogeingänge"_ansi, "ADGVT analogue inputs", "Entrées analogiques ADGVT"_ansi);
    clearPins();
    const AnsiString description = ByLanguage("Kanal ", "Channel ", "Canal ");
    for (Integer n = 1; n <= 16; ++n)
        AddPin(description + std::to_string(n), "K" + std::to_string(n), -10, 10, false);
    // Follows the AddPin loop because SetRange works on the pins that exist.
    SetRange(2);
    SetInputPort(true);
}

void TADGVTAInPort::SetRange(Integer index)
{
    // An unknown index is replaced, not kept: 7 stores 2 and gives -10 .. +10 V. Index 1 gives -5
    // .. +5 V over raw 0 .. 65535.
    const bool known = index >= 0 && index < Ranges;
    RangeIndex = Byte(known ? index : 2);
    const Extended limit = known ? Extended(ADGVTRanges[index].Limit) : 10.0L;
    for (const auto& pin : Pins) {
        pin->Min = -limit;
        pin->Max = limit;
        pin->RawMin = 0;
        pin->RawMax = 65535;
    }
}

std::span<const TDeviceField> TADGVTAInPort::Fields() const
{
    return ADGVTInFields;
}

void TADGVTAInPort::Put(Integer offset, std::initializer_list<Byte> levels) const
{
    // A level is repeated in full before the next one: {0, 2, 0} becomes six writes of 0, six of 2
    // and six of 0.
    for (const Byte level : levels)
        for (Integer k = 0; k < ADGVTRepeats; ++k)
            Access.PortWriteByte(Address + offset, level);
}

bool TADGVTAInPort::Ready()
{
    // Bit 0 of the data register is 0 when the converter is ready.
    return (Access.PortReadByte(Address + ADGVTData) & 1) == 0;
}

void TADGVTAInPort::SelectChannel()
{
    Put(ADGVTData, {Channel});
}

void TADGVTAInPort::StartConversion()
{
    // Pulses line bit 1 while bit 0 stays low; ReadResult keeps bit 0 high during its clocking,
    // which sets the two sequences apart.
    Put(ADGVTLines, {0, 2, 0});
}

Word TADGVTAInPort::ReadResult()
{
    // One clock pulse with bit 0 high comes before the data, and nothing is sampled during it.
    Put(ADGVTLines, {1, 3, 1});
    Word value = 0;
    // The highest bit comes first and moves up with each shift: a 1 in the first sample alone
    // gives 0x8000. Each sample is taken while the clock line is high, before the next Put lowers
    // it.
    for (Integer bit = 0; bit < 16; ++bit) {
        Put(ADGVTLines, {3});
        // Only a data line read as all ones is a 1.
        value = Word(value << 1 | (Access.PortReadByte(Address + ADGVTData) == 0xFF ? 1 : 0));
        Put(ADGVTLines, {1});
    }
    return value;
}

// ---- Device

TADGVT::TADGVT() : TADGVT(ADGVTRowTable[0]) {}

TADGVT::TADGVT(const TDeviceRow& row) : TKolterPortInterface(row, ADGVTSpan)
{
    Ports.push_back(std::make_unique<TADGVTAInPort>(Access));
    Address = ADGVTDefaultAddress;
    updatePorts();
    BuildPinList();
}

void TADGVT::resetValues()
{
    Port().ChannelSelected = false;
    Port().ConversionStarted = false;
    TKolterPortInterface::resetValues();
}

void TADGVT::SimStart()
{
    TKolterPortInterface::SimStart();
    // Without a usable address the reset at the start is left out.
    if (Address >= LowestPort)
        resetValues();
}

std::span<const TDeviceField> TADGVT::Fields() const
{
    return ADGVTFields;
}

Integer TADGVT::ShownRange() const
{
    // A record may hold any byte as the index, so a stored 200 shows as 2 while RangeIndex itself
    // stays unchanged.
    return Port().RangeIndex < TADGVTAInPort::Ranges ? Port().RangeIndex : 2;
}

void TADGVT::applyKonfigData()
{
    TKolterPortInterface::applyKonfigData();
    // A range the card does not have showed as +/-10 V, and OK takes it so.
    if (ShownRange() != Port().RangeIndex)
        Port().SetRange(ShownRange());
    BuildPinList();
}
