/*
 * Drives two converter cards by port reads and writes, one device class per card with an output
 * port and an input port. A port keeps its place between steps in Channel, which wraps from 7 to
 * 0, and in a flag where a transfer takes two steps. The two ADA8 ports change different bits of
 * one shared control byte, so each must leave the other's bits as they are. The ADA16-2 ports
 * share no state; there the resolution decides both the command sent and the raw limits of the
 * input pins.
 */
#include "drivers/vendors/elv/IO_ADA.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/HexAddressField.h"
#include "hardware/framework/TableTexts.h"
#include "platform/Stream.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// The default constructors pick their row by index, TADA8 the first and TADA162 the second, so the
// order of the rows matters.
const TDeviceRow ADARowTable[] = {
    {.Class = DeviceRowClass<TADA8>("TADA8"),
     .PortName = {"ELV ADA8 Wandlerkarte", "ELV ADA8 extension card", "Carte d´exetension ELV ADA8"_ansi},
     .Praefix = "ADA8-",
     .BiboName = {"ELV - ADA 8"},
     .Beschriftung = {"ELV - ADA 8"},
     .ListAtEnd = 1,
     .OlderName = "TBTADA8"},
    {.Class = DeviceRowClass<TADA162>("TADA162"),
     .PortName = {"ELV ADA16-2 Karte", "ELV ADA16-2 card", "Carte ELV ADA16-2"},
     .Praefix = "ADA16-",
     .BiboName = {"ELV ADA 16-2"},
     .Beschriftung = {"ELV ADA 16-2"},
     .ListAtEnd = 1,
     .OlderName = "TBTADA16_2"},
};

// Both cards take B .. B + 6.
constexpr Integer ADASpan = 7;

// Offsets from B. The result register is written to begin a conversion and read to fetch its
// count.
enum : Integer { ADA8Result = 0, ADA8DAValue = 2, ADA8Control = 3 };
enum : Byte { ADA8Latch = 0x40, ADA8DAChannel = 0x07, ADA8Mux = 0x38 };

// Offsets from B, named for the input side. Reading Command gives the low byte of the result, and
// the output port writes its low byte to High and its channel with the upper four bits to Status.
enum : Integer { ADA162Command = 0, ADA162High = 1, ADA162Status = 2 };
enum : Byte { ADA162Ready = 0x01, ADA162Overrange = 0x02, ADA162Positive = 0x04 };

struct TADA162Resolution {
    const char* Text;
    Word RawMax;
};

// The index of an entry is also the resolution code sent to the card and the value held in the
// record, so the order must not change.
constexpr TADA162Resolution ADA162Resolutions[] = {
    {"16 Bit", 65535}, {"15 Bit", 32767}, {"14 Bit", 16383}, {"13 Bit", 8191},
    {"12 Bit", 4095},  {"11 Bit", 2047},  {"10 Bit", 1023},  {"  9 Bit", 511},
};
static_assert(std::size(ADA162Resolutions) == TADA162AInPort::Resolutions);

// "Kanal 0" / "DA0" .. for eight pins of the range and counts given.
void AddADAPins(TIOPort& port, const char* prefix, Extended min, Extended max, bool configurable, Word rawMax)
{
    port.clearPins();
    const AnsiString description = ByLanguage("Kanal ", "Channel ", "Canal ");
    for (Integer n = 0; n < 8; ++n) {
        TPin& pin = port.AddPin(description + std::to_string(n), prefix + std::to_string(n), min, max, configurable);
        pin.RawMin = 0;
        pin.RawMax = rawMax;
    }
}

Byte NextADAChannel(Byte channel)
{
    return Byte((channel + 1) % 8);
}

// The analogue inputs' record after the port's: the resolution's index.
const TDeviceField ADAInFields[] = {
    {.Access = FieldOf<TADA162AInPort, &TADA162AInPort::Resolution, &TADA162AInPort::SetResolution>,
     .Min = 0,
     .Max = TADA162AInPort::Resolutions - 1},
};
const TDeviceField ADA8Fields[] = {BaseAddressHexField};

// The address, then the resolution, which the analogue inputs' record holds.
const TDeviceField ADA162Fields[] = {
    BaseAddressHexField,
    {.Access = {.Get = [](const TIOPort& device) -> Integer {
                    // The cast holds because this list is handed out by TADA162::Fields alone.
                    return static_cast<const TADA162&>(device).Inputs().Resolution;
                },
                .Set = [](TIOPort& device, Integer index) {
                    // Set through SetResolution, so that the pins' raw limits change together with
                    // the index.
                    static_cast<TADA162&>(device).Inputs().SetResolution(index);
                }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Auflösung"_ansi, "Resolution", "Résolution"_ansi},
     .Width = 90,
     .Choices = TableTexts<ADA162Resolutions, &TADA162Resolution::Text>},
};

} // namespace

std::vector<const TDeviceRow*> ADARows()
{
    return DeviceRowList(ADARowTable);
}

// ---- ADA8

TADA8AOutPort::TADA8AOutPort(const TPortAccess& access, Byte& control) : access_(access), control_(control)
{
    // 255 counts over 2.55 V make one count 10 mV.
    AddADAPins(*this, "DA", 0, 2.55L, true, 255);
    SetInputPort(false);
}

void TADA8AOutPort::SimStart()
{
    // A restart begins at channel 0 with no strobe owed; a pending one left from the last run
    // would spend the first step on clearing the latch.
    Channel = 0;
    StrobePending = false;
    TAOutPort::SimStart();
}

void TADA8AOutPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    // Second step: clearing the latch bit ends the transfer begun in the step before. Channel has
    // already moved on by then, but the channel bits in the control byte still name the output
    // just written.
    if (StrobePending) {
        control_ = Byte(control_ & ~ADA8Latch);
        access_.PortWriteByte(Address + ADA8Control, control_);
        StrobePending = false;
        return;
    }
    const TPin* pin = PinAt(Channel);
    const Integer count = pin ? pin->GetRawValue() : 0;
    // The latch is set in a write of its own before the channel bits change, and the count follows
    // last. With channel 3 and a control byte of 0x28 the card gets 0x68, then 0x6B, then the
    // count; the next step sends 0x2B if the multiplexer bits have not changed.
    control_ = Byte(control_ | ADA8Latch);
    access_.PortWriteByte(Address + ADA8Control, control_);
    control_ = Byte((control_ & ~ADA8DAChannel) | Channel);
    access_.PortWriteByte(Address + ADA8Control, control_);
    access_.PortWriteByte(Address + ADA8DAValue, Byte(count));
    Channel = NextADAChannel(Channel);
    StrobePending = true;
}

TADA8AInPort::TADA8AInPort(const TPortAccess& access, Byte& control) : access_(access), control_(control)
{
    AddADAPins(*this, "AD", 0, 2.55L, true, 255);
    SetInputPort(true);
}

void TADA8AInPort::SimStart()
{
    Channel = 0;
    TAInPort::SimStart();
}

void TADA8AInPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    for (Integer n = 0; n < 8; ++n) {
        // Only the multiplexer bits are replaced, so a latch the output port has set survives the
        // input pass. Channel 5 puts 0x28 into bits 3..5.
        control_ = Byte((control_ & ~ADA8Mux) | Channel << 3);
        access_.PortWriteByte(Address + ADA8Control, control_);
        // A negative time is a busy wait. The board does not step meanwhile, so the output port
        // cannot change the shared control byte between the selection and the read.
        WaitMs(-0.1);
        access_.PortWriteByte(Address + ADA8Result, 0);
        WaitMs(-0.3);
        const Byte count = access_.PortReadByte(Address + ADA8Result);
        if (TPin* pin = PinAt(Channel))
            pin->SetRawValue(count);
        Channel = NextADAChannel(Channel);
    }
}

TADA8::TADA8() : TADA8(ADARowTable[0]) {}

TADA8::TADA8(const TDeviceRow& row) : TTVicInterface(row, ADASpan)
{
    // Both ports hold references to this card's Access and ControlShadow, so what one writes to
    // the control register is known to the other.
    Ports.push_back(std::make_unique<TADA8AOutPort>(Access, ControlShadow));
    Ports.push_back(std::make_unique<TADA8AInPort>(Access, ControlShadow));
    BuildPinList();
    Address = 0x300;
    updatePorts();
}

std::span<const TDeviceField> TADA8::Fields() const
{
    return ADA8Fields;
}

void TADA8::SimStart()
{
    // ControlShadow is not reset here: the register cannot be read back, so the shadow goes on
    // from the last byte written.
    TTVicInterface::SimStart();
    updatePorts();
}

// ---- ADA16-2

TADA162AOutPort::TADA162AOutPort(const TPortAccess& access) : access_(access)
{
    // The 4095 counts span 4 V, from -2 V at count 0 to +2 V at 4095.
    AddADAPins(*this, "DA", -2.0L, 2.0L, false, 4095);
    SetInputPort(false);
}

void TADA162AOutPort::SimStart()
{
    Channel = 0;
    TAOutPort::SimStart();
}

void TADA162AOutPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    const TPin* pin = PinAt(Channel);
    const Integer count = pin ? pin->GetRawValue() : 0;
    // Channel 3 with count 0xABC sends 0x3A to B + 2 and then 0xBC to B + 1.
    access_.PortWriteByte(Address + ADA162Status, Byte(Channel << 4 | (count >> 8 & 0x0F)));
    access_.PortWriteByte(Address + ADA162High, Byte(count));
    Channel = NextADAChannel(Channel);
}

TADA162AInPort::TADA162AInPort(const TPortAccess& access) : access_(access)
{
    AddADAPins(*this, "AD", 0, 2.0L, false, 65535);
    SetInputPort(true);
}

void TADA162AInPort::SetResolution(Integer index)
{
    // An index outside the table changes nothing; it would otherwise read past the table's end
    // below.
    if (index < 0 || index >= Resolutions)
        return;
    Resolution = Byte(index);
    for (const auto& pin : Pins) {
        pin->RawMin = 0;
        // The same voltage range is now spread over fewer or more counts: index 4 makes 4095 the
        // full scale of 2 V.
        pin->RawMax = ADA162Resolutions[index].RawMax;
    }
}

void TADA162AInPort::SimStart()
{
    Channel = 0;
    // No conversion is taken over from an earlier run, so the first step starts one instead of
    // polling.
    Converting = false;
    TAInPort::SimStart();
}

void TADA162AInPort::StartConversion()
{
    // The resolution's index goes above the channel: index 4 (12 bit) and channel 2 send 0x42.
    access_.PortWriteByte(Address + ADA162Command, Byte(Resolution << 4 | Channel));
}

void TADA162AInPort::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    if (!Converting) {
        StartConversion();
        WaitMs(2.0);
        Converting = true;
        return;
    }
    Status = access_.PortReadByte(Address + ADA162Status);
    // Converting and Channel stay as they are, so the next step polls the same conversion again.
    if (!(Status & ADA162Ready))
        return;
    if (TPin* pin = PinAt(Channel)) {
        // Full scale is the value for an overrange, in which case the result registers are not
        // read at all.
        Integer count = pin->RawMax;
        if (!(Status & ADA162Overrange)) {
            const Integer high = access_.PortReadByte(Address + ADA162High);
            const Integer low = access_.PortReadByte(Address + ADA162Command);
            // At 12 bit, bytes 0x12 and 0x34 make 4660, which is cut to 4095 below.
            count = high << 8 | low;
            // All ones is what the card gives for no result; a count above
            // the resolution's maximum is taken as full scale.
            count = count == 0xFFFF ? 0 : std::min<Integer>(count, pin->RawMax);
        }
        pin->SetRawValue(count);
        // The count carries the magnitude only, on a range that starts at 0. The sign comes from
        // the status bit, so it is applied to the scaled value after the count has been stored.
        if (!(Status & ADA162Positive))
            pin->SetValue(-pin->GetValue());
    }
    Channel = NextADAChannel(Channel);
    Converting = false;
    StartConversion();
    WaitMs(1.0);
}

std::span<const TDeviceField> TADA162AInPort::Fields() const
{
    return ADAInFields;
}

TADA162::TADA162() : TADA162(ADARowTable[1]) {}

TADA162::TADA162(const TDeviceRow& row) : TTVicInterface(row, ADASpan)
{
    // The output port must be added first, because Inputs() takes the port at index 1.
    Ports.push_back(std::make_unique<TADA162AOutPort>(Access));
    Ports.push_back(std::make_unique<TADA162AInPort>(Access));
    BuildPinList();
    Address = 0x300;
    updatePorts();
}

TADA162AInPort& TADA162::Inputs() const
{
    // The cast is unchecked and relies on the order in which the constructor adds the ports.
    return static_cast<TADA162AInPort&>(*Ports[1]);
}

std::span<const TDeviceField> TADA162::Fields() const
{
    return ADA162Fields;
}

void TADA162::applyKonfigData()
{
    TTVicInterface::applyKonfigData();
    // The channels' raw limits follow the resolution anew.
    if (KonfigChanged())
        Inputs().SetResolution(Inputs().Resolution);
    BuildPinList();
}

void TADA162::SimStart()
{
    TTVicInterface::SimStart();
    updatePorts();
}
