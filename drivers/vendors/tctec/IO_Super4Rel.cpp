/*
 * Turns the states of four relay pins into one byte for the lines of an FTDI chip. SimStart resets
 * the chip and starts the long first interval; MachEsJetzt then compares the pins' pattern with
 * the last one written on each elapsed interval, and writes only a different one.
 */
#include "drivers/vendors/tctec/IO_Super4Rel.h"

#include "platform/Clock.h"

#include <string>

namespace {

const TDeviceRow Super4RelRowTable[] = {
    {.Class = DeviceRowClass<TSuper4Rel>("TSuper4Rel"),
     .PortName = {"Super-4"},
     .Praefix = "SUP4",
     .BiboName = {"Super-4"},
     .Beschriftung = {"Super-4"},
     .HelpContext = 37070},
};

// The board powers up with its relays undefined: the first pattern waits a
// second, later ones follow as fast as the board takes them.
constexpr Cardinal Super4FirstInterval = 1000;
constexpr Cardinal Super4Interval = 5;

} // namespace

std::vector<const TDeviceRow*> Super4RelRows()
{
    return DeviceRowList(Super4RelRowTable);
}

TSuper4Rel_Port::TSuper4Rel_Port()
{
    PortName = "Relays";
    for (Integer n = 1; n <= 4; ++n)
        AddPin("REL " + std::to_string(n), "REL" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(false);
}

TSuper4Rel::TSuper4Rel() : TSuper4Rel(Super4RelRowTable[0]) {}

TSuper4Rel::TSuper4Rel(const TDeviceRow& row) : TFTDIDevice(row, "TCTEC USB RELAY")
{
    Ports.push_back(std::make_unique<TSuper4Rel_Port>());
    BuildPinList();
}

Byte TSuper4Rel::Pattern(Word relays)
{
    // The relays are active low: relays 1 and 3 on are mask 0x05 and give 0xFA. Bits above the
    // fourth are masked off first, so the upper four lines stay high.
    return Byte(~(relays & 0x0F));
}

void TSuper4Rel::MachEsJetzt()
{
    if (!Running || !IntervalElapsed(Interval))
        return;
    Interval = Super4Interval;
    const Byte pattern = Pattern(Ports[0]->GetPinsAsMask16());
    if (pattern == LastPattern)
        return;
    // The mask 0xFF makes all eight lines outputs; the mode must be set before the byte is
    // written, or it would not appear as line levels.
    D2xx::FT_SetBitMode(Handle, 0xFF, FT_BITMODE_ASYNC_BITBANG);
    Line.Write(TDeviceBytes::Of(pattern));
    LastPattern = pattern;
}

void TSuper4Rel::SimStart()
{
    if (!ensureDriver())
        return;
    TFTDIDevice::SimStart();
    if (Handle)
        D2xx::FT_ResetDevice(Handle);
    LastPattern = Byte(~LastPattern);
    Interval = Super4FirstInterval;
    // Set last, so the time spent on opening and resetting the chip does not count towards the
    // first interval.
    IntervalMark = QueryPerformanceCounter();
}
