/*
 * Drives three digital cards through one library, with a variant number from the card table
 * choosing both the ports and the library calls. The interface's constructor makes the ports its
 * variant lists, and its start switches interrupts off where the variant has such a call. A port's
 * own start marks its output as unwritten; from then on its step writes the pins' mask when that
 * differs from LastMask, or reads the card into the pins, and ends with a pause.
 */
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME9x.h"

#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "engine/Language.h"

#include <iterator>
#include <string>

namespace {

const TDeviceField ME9xFields[] = {MeilhausCardRow(130)};

const TME9xRow ME9xRowTable[] = {
    {{.Class = DeviceRowClass<TME9x>("TME94"),
      .PortName = {"Meilhaus ME-94"},
      .Praefix = "ME94-",
      .BiboName = {"Meilhaus\rME-94"},
      .Beschriftung = {"ME-94"},
      .ListAtEnd = 1},
     0},
    {{.Class = DeviceRowClass<TME9x>("TME95"),
      .PortName = {"Meilhaus ME-95"},
      .Praefix = "ME95-",
      .BiboName = {"Meilhaus\rME-95"},
      .Beschriftung = {"ME-95"},
      .ListAtEnd = 1},
     1},
    {{.Class = DeviceRowClass<TME9x>("TME96"),
      .PortName = {"Meilhaus ME-96"},
      .Praefix = "ME96-",
      .BiboName = {"Meilhaus\rME-96"},
      .Beschriftung = {"ME-96"},
      .ListAtEnd = 1},
     2},
};

// The ports of a variant: letter and direction, as many as it has.
struct TME9xPortRow {
    char Letter;
    bool Output;
};
// Indexed by Variant, so the rows keep the order 0, 1, 2 of the card table; a zero letter is an
// empty place the constructor skips, as in variant 1 with its two ports.
constexpr TME9xPortRow ME9xPorts[3][3] = {
    {{'A', false}, {'B', false}, {'C', false}},
    {{'A', true}, {'B', true}, {0, false}},
    {{'A', true}, {'B', false}, {'C', false}},
};

// The card needs the pause after a transfer; the circuit steps meanwhile.
constexpr double ME9xPauseMs = 2;
// The two lines of port C: bit 2 and bit 4 of its byte.
constexpr Integer ME9xPortCBits[] = {2, 4};

} // namespace

std::vector<const TDeviceRow*> ME9xRows()
{
    return DeviceRowList(ME9xRowTable);
}

// ---- TME9xDIOPort

TME9xDIOPort::TME9xDIOPort(Byte variant, char letter, bool output)
    : Variant(variant), PortNumber(Cardinal(letter - 'A'))
{
    PortName = AnsiString("Port ") + letter;
    if (letter == 'C') {
        for (const Integer bit : ME9xPortCBits)
            AddPin("Port C, Bit " + std::to_string(bit), "C" + std::to_string(bit), 0.0L, 5.0L, false);
    } else {
        for (Integer n = 0; n < 8; ++n)
            AddPin(AnsiString("Port ") + letter + ", Bit " + std::to_string(n), letter + std::to_string(n), 0.0L,
                   5.0L, false);
    }
    SetInputPort(!output);
}

void TME9xDIOPort::SimStart()
{
    TIOPort::SimStart();
    // Eight pins give a mask of 0 .. 255, which -1 cannot match, so the first step writes even
    // when the pins are low.
    LastMask = -1;
}

void TME9xDIOPort::MachEsJetzt()
{
    if (!TMe9x::Loaded())
        return;
    const Cardinal card = Cardinal(Address);
    if (!IsInputPort) {
        const Integer mask = GetPinsAsMask16();
        if (mask != LastMask) {
            // Variants 1 and 2 alone have output ports, so two calls are enough here; reading
            // likewise concerns variants 0 and 2.
            TMe9x::Call(Variant == 1 ? &TMe9xExports::me95DOSetByte : &TMe9xExports::me96DOSetByte, card, PortNumber,
                        Cardinal(mask));
            LastMask = mask;
        }
    } else {
        Word inputs = 0;
        TMe9x::Call(Variant == 0 ? &TMe9xExports::me94DIGetByte : &TMe9xExports::me96DIGetByte, card, PortNumber,
                    &inputs);
        // Port C's pins have the indices 0 and 1 but sit on bits 2 and 4: a byte of 0x10 sets the
        // first low and the second high.
        if (PortNumber == 2) {
            // A record may bring other pins: only the two lines are set.
            for (std::size_t i = 0; i < Pins.size() && i < std::size(ME9xPortCBits); ++i)
                ChannelAt(i).SetLogic((inputs >> ME9xPortCBits[i]) & 1);
        } else {
            SetPinsFromMask16(Byte(inputs));
        }
    }
    WaitMs(ME9xPauseMs);
}

// ---- TME9x

const TDeviceRow* TME9x::DefaultRow()
{
    return &ME9xRowTable[0].Device;
}

TME9x::TME9x(const TDeviceRow& row)
    : TMeilhausCard(row, {.Load = &LoadMeilhausDll<TMe9x>, .Files = LibraryFiles<TMe9xExports>}), Variant(FamilyRow<TME9xRow>(row).Variant)
{
    for (const TME9xPortRow& port : ME9xPorts[Variant])
        if (port.Letter)
            Ports.push_back(std::make_unique<TME9xDIOPort>(Variant, port.Letter, port.Output));
    BuildPinList();
    updatePorts();
}

void TME9x::getKonfigData()
{
    TIOInterface::getKonfigData();
    LinkPinEditor();
}

std::span<const TDeviceField> TME9x::Fields() const
{
    return ME9xFields;
}

// Variant 1 has outputs only and gets no interrupt call; without the driver the start ends before
// the card is addressed.
void TME9x::SimStart()
{
    TIOInterface::SimStart();
    updatePorts();
    if (!CheckDriver())
        return;
    if (Variant == 0)
        TMe9x::Call(&TMe9xExports::me94DisableInt, Cardinal(Address));
    else if (Variant == 2)
        TMe9x::Call(&TMe9xExports::me96DisableInt, Cardinal(Address));
}
