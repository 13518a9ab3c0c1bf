/*
 * Drives an 8255 in mode 0 through direct port I/O, with one T8255Port each for A, B and the two
 * halves of C. The control word is the source of the directions: the direction rows change its
 * bits, and PortsFromControlWord carries them to the ports when the device is built, loaded or
 * reconfigured. updatePorts derives the port addresses from the base address, so it has to follow
 * a change of that address. At a start the control word goes to the card, and from then on each
 * port transfers its own lines in MachEsJetzt.
 */
#include "drivers/vendors/common/IO_8255.h"

#include "drivers/vendors/common/DirectionChoices.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Stream.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

const TDeviceRow Chip8255RowTable[] = {
    {.Class = DeviceRowClass<T8255Interface>("T8255Interface"),
     .PortName = {"8255-Chip"},
     .Praefix = "8255-",
     .BiboName = {"8255-Port", "8255 port", "Port 8255"},
     .Beschriftung = {"8255"},
     .HelpContext = 18760,
     .ListAtEnd = 1,
     .OlderName = "TBTChip8255"},
};

// The four groups in port order: the letter and first bit of their pins,
// the pin count, the control word's input bit, the register offset their
// port address has from B, the direction row and the caption's bit range.
struct T8255GroupRow {
    const char* Letter;
    Integer FirstBit;
    Integer Count;
    Byte InputBit;
    Integer Offset;
    const char* DirectionRow;
    const char* Bits;
};

// The order must match TGroup and the order of Ports, because both are indexed by the same group
// number. The two halves of C share offset 3, the control register, through which their bits are
// written.
constexpr T8255GroupRow Chip8255Groups[] = {
    {"A", 0, 8, 0x10, 0, "Port A", ""},
    {"B", 0, 8, 0x02, 1, "Port B", ""},
    {"C", 0, 4, 0x01, 3, "Port CL", " (Bit 0..3)"},
    {"C", 4, 4, 0x08, 3, "Port CH", " (Bit 4..7)"},
};

const T8255GroupRow& Chip8255Group(Integer group)
{
    // The remainder keeps an index outside 0..3 within the table instead of reading past its end.
    return Chip8255Groups[std::size_t(group) % std::size(Chip8255Groups)];
}

// A group's direction as its bit of the control word (0 input, 1 output);
// the row turns the port at once, so the pins editor shows it.
template <Integer Group>
constexpr TDeviceField Chip8255DirectionRow = {
    .Access = {.Get =
                   [](const TIOPort& device) {
                       const Byte word = static_cast<const T8255Interface&>(device).ControlWord;
                       return Integer(word & Chip8255Groups[Group].InputBit ? 0 : 1);
                   },
               .Set =
                   [](TIOPort& device, Integer output) {
                       Byte& word = static_cast<T8255Interface&>(device).ControlWord;
                       const Byte bit = Chip8255Groups[Group].InputBit;
                       // An input is a set bit and an output a cleared one. Turning port A to
                       // input changes 0x8A to 0x9A; turning port B to output changes 0x8A to
                       // 0x88.
                       word = output ? Byte(word & ~bit) : Byte(word | bit);
                   }},
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {Chip8255Groups[Group].DirectionRow, Chip8255Groups[Group].DirectionRow,
                Chip8255Groups[Group].DirectionRow},
    .Width = 100,
    .StoppedOnly = true,
    .Choices = InputOutputChoices,
    .Changed =
        [](TIOPort& device, Integer output) {
            auto& chip = static_cast<T8255Interface&>(device);
            if (output)
                chip.Port(Group).SetAsOutput();
            else
                chip.Port(Group).SetAsInput();
            SetPinEditorPorts(chip.Ports);
        },
};

// The record after the device's: the control word (its mode bits are the
// chip's own). The rows: the address, then each group's direction.
const TDeviceField Pio8255Fields[] = {
    {.Access = FieldOf<T8255Interface, &T8255Interface::ControlWord>, .Min = 0, .Max = 0xFF},
    BaseAddressHexField,
    {.Place = TFieldPlace::Heading, .Caption = {"Richtung", "Direction", "Direction"}, .StoppedOnly = true},
    Chip8255DirectionRow<0>,
    Chip8255DirectionRow<1>,
    Chip8255DirectionRow<2>,
    Chip8255DirectionRow<3>,
};

} // namespace

std::vector<const TDeviceRow*> Chip8255Rows()
{
    return DeviceRowList(Chip8255RowTable);
}

// ---- T8255Port

T8255Port::T8255Port(TGroup group, const TPortAccess& access) : Group(group), access_(access)
{
    const T8255GroupRow& row = Chip8255Group(group);
    // The upper half of C starts at bit 4, so its pins are named C4 to C7 although their indices
    // in Pins are 0 to 3.
    for (Integer bit = row.FirstBit; bit < row.FirstBit + row.Count; ++bit) {
        const AnsiString number = std::to_string(bit);
        AddPin("Port " + AnsiString(row.Letter) + " - Bit " + number, row.Letter + number, 0.0L, 5.0L, false);
    }
    SetAsOutput();
}

Byte T8255Port::InputBit() const
{
    return Chip8255Group(Group).InputBit;
}

void T8255Port::SetAsInput()
{
    SetDirection(true);
}

void T8255Port::SetAsOutput()
{
    SetDirection(false);
}

void T8255Port::SetDirection(bool input)
{
    const T8255GroupRow& row = Chip8255Group(Group);
    const AnsiString way = input ? ByLanguage(" als Eingang"_ansi, " as input", " comme entrée"_ansi)
                                 : ByLanguage(" als Ausgang"_ansi, " as output", " comme sortie");
    PortName = "8255 Port " + AnsiString(row.Letter) + way + row.Bits;
    // The short names are rebuilt from the table on each change of direction, so a name changed
    // elsewhere does not survive it.
    for (std::size_t i = 0; i < Pins.size(); ++i)
        ChannelAt(i).ShortName = row.Letter + std::to_string(row.FirstBit + Integer(i));
    SetInputPort(input);
}

void T8255Port::MachEsJetzt()
{
    if (Address < LowestPort)
        return;
    const T8255GroupRow& row = Chip8255Group(Group);
    // A and B each own a full register, so one access moves all eight lines at once.
    if (Group == PortA || Group == PortB) {
        if (IsInputPort)
            SetPinsFromMask16(access_.PortReadByte(Address));
        else
            access_.PortWriteByte(Address, Byte(GetPinsAsMask16()));
        return;
    }
    // Port C is read at B + 2 and written one bit at a time, so the other
    // half keeps its lines.
    const std::size_t count = std::min<std::size_t>(Pins.size(), std::size_t(row.Count));
    if (IsInputPort) {
        // Address is B + 3 for both halves of C, so one below it is the data register B + 2. The
        // shift by FirstBit picks this half's lines out of the common byte.
        const Byte lines = access_.PortReadByte(Address - 1);
        for (std::size_t i = 0; i < count; ++i)
            ChannelAt(i).SetLogic((lines >> (row.FirstBit + Integer(i)) & 1) != 0);
        return;
    }
    // A set/reset command holds the bit number times two plus the level: C5 high is 5 * 2 + 1 =
    // 11. The largest value is 15, so bit 7 stays clear and the chip does not take the command for
    // a new control word.
    for (std::size_t i = 0; i < count; ++i)
        access_.PortWriteByte(Address, Byte((row.FirstBit + Integer(i)) * 2 + (ChannelAt(i).GetLogic() ? 1 : 0)));
}

// ---- T8255Interface

T8255Interface::T8255Interface() : T8255Interface(Chip8255RowTable[0]) {}

T8255Interface::T8255Interface(const TDeviceRow& row) : TTVicInterface(row, 4)
{
    IdleWithoutAccess = true;
    // The ports must be added in the order of TGroup, since Port(group) finds them by position,
    // and they must exist before the directions and addresses are handed out.
    for (const T8255Port::TGroup group : {T8255Port::PortA, T8255Port::PortB, T8255Port::PortCL, T8255Port::PortCH})
        Ports.push_back(std::make_unique<T8255Port>(group, Access));
    PortsFromControlWord();
    Address = 0;
    updatePorts();
    BuildPinList();
}

void T8255Interface::PortsFromControlWord()
{
    for (std::size_t group = 0; group < Ports.size(); ++group) {
        T8255Port& port = Port(Integer(group));
        if (ControlWord & port.InputBit())
            port.SetAsInput();
        else
            port.SetAsOutput();
    }
}

// With a base address of 0x300, A gets 0x300, B 0x301 and both halves of C 0x303.
void T8255Interface::updatePorts()
{
    TTVicInterface::updatePorts();
    for (std::size_t group = 0; group < Ports.size(); ++group)
        Ports[group]->Address = Address + Chip8255Group(Integer(group)).Offset;
}

// The control word is written before the base class resets the pins, so the directions are in
// place by then. Below LowestPort nothing is written to the card.
void T8255Interface::resetValues()
{
    if (Address >= LowestPort)
        Access.PortWriteByte(Address + 3, ControlWord);
    TTVicInterface::resetValues();
}

void T8255Interface::SimStart()
{
    TTVicInterface::SimStart();
    resetValues();
}

std::span<const TDeviceField> T8255Interface::Fields() const
{
    return Pio8255Fields;
}

void T8255Interface::applyKonfigData()
{
    TTVicInterface::applyKonfigData();
    // Directions and addresses are derived again only after a real change, while the pin list is
    // rebuilt in either case.
    if (KonfigChanged()) {
        PortsFromControlWord();
        updatePorts();
    }
    BuildPinList();
}

void T8255Interface::readFromStream(TStream& stream, TReader& reader)
{
    TTVicInterface::readFromStream(stream, reader);
    // 0x1B gathers the four direction bits (0x10, 0x08, 0x02, 0x01), and 0x80 marks the byte as a
    // mode command. A stored 0xFF becomes 0x9B, all inputs in mode 0; a stored 0 becomes 0x80, all
    // outputs.
    ControlWord = Byte(0x80 | (ControlWord & 0x1B));
    PortsFromControlWord();
    updatePorts();
    BuildPinList();
}
