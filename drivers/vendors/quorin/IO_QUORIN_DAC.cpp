/*
 * Sends the two output values of a CH341-based DAC as bit-banged SPI frames. At each run step the
 * port compares both raw values with those last sent and, when either differs, builds one buffer
 * with a frame per channel and hands it to the bridge in a single call. The device's start puts
 * the bridge's lines at their idle level.
 */
#include "drivers/vendors/quorin/IO_QUORIN_DAC.h"

#include "drivers/vendors/quorin/DLL_CH341A.h"

#include <array>
#include <cstddef>

namespace {

const TDeviceRow QuorinDACRowTable[] = {
    {.Class = DeviceRowClass<TQUORIN_DAC>("TQUORIN_DAC"),
     .PortName = {"USB DAC"},
     .Praefix = "DAC-",
     .BiboName = {"QUORIN\rUSB DAC"},
     .Beschriftung = {"DAC"},
     .HelpContext = 37330},
};

// Line bits of one output step: D0 chip select, D2 clock, D4 data.
constexpr Byte DacSelect = 0x01;
constexpr Byte DacClock = 0x04;
constexpr Byte DacData = 0x10;
constexpr Byte DacCommandA = 0x00;
constexpr Byte DacCommandB = 0x21;
constexpr std::size_t DacFrameBytes = 1 + 2 * 24 + 1;

// One 24-bit frame (command byte, 16-bit data word), most significant bit
// first: select low, each bit set with the clock low and taken on its rise,
// select high.
Byte* PutDacFrame(Byte* out, Byte command, Integer raw)
{
    // The 12-bit value sits left-aligned in the data word: 1000 (0x3E8) for B makes 0x213E80. The
    // mask keeps a value above 4095 from spilling into the command byte.
    const Cardinal word = (Cardinal(command) << 16) | ((Cardinal(raw) << 4) & 0xFFFF);
    *out++ = 0x00;
    for (Integer bit = 23; bit >= 0; --bit) {
        const Byte data = (word >> bit) & 1 ? DacData : 0x00;
        *out++ = data;
        *out++ = data | DacClock;
    }
    *out++ = DacSelect;
    return out;
}

} // namespace

std::vector<const TDeviceRow*> QuorinDACRows()
{
    return DeviceRowList(QuorinDACRowTable);
}

// ---- TQUORIN_DAC_Port

TQUORIN_DAC_Port::TQUORIN_DAC_Port()
{
    PortName = "DAC";
    for (const char* name : {"A", "B"}) {
        TPin& pin = AddPin(AnsiString("DAC ") + name, name, 0.0L, 4.095L, true);
        pin.RawMax = 4095;
    }
    SetInputPort(false);
}

void TQUORIN_DAC_Port::SimStart()
{
    TIOPort::SimStart();
    LastA = -1;
    LastB = -1;
}

void TQUORIN_DAC_Port::MachEsJetzt()
{
    if (!Running || !CH341DllLoaded() || Pins.size() < 2)
        return;
    const Integer a = ChannelAt(0).GetRawValue();
    const Integer b = ChannelAt(1).GetRawValue();
    if (a == LastA && b == LastB)
        return;
    LastA = a;
    LastB = b;
    std::array<Byte, 2 * DacFrameBytes> steps{};
    // The inner call returns the end of A's 50 bytes, which is where B's frame begins.
    PutDacFrame(PutDacFrame(steps.data(), DacCommandA, a), DacCommandB, b);
    TCH341::Call(&TCH341Exports::CH341BitStreamSPI, Cardinal(Address), Cardinal(steps.size()), steps.data());
}

// ---- TQUORIN_DAC

TQUORIN_DAC::TQUORIN_DAC() : TQUORIN_DAC(QuorinDACRowTable[0]) {}

TQUORIN_DAC::TQUORIN_DAC(const TDeviceRow& row) : TCH341Device(row, CH341Link())
{
    Ports.push_back(std::make_unique<TQUORIN_DAC_Port>());
    BuildPinList();
}

void TQUORIN_DAC::Started()
{
    // Only D0 is high, the level each frame ends on, so the opening 0x00 of the first frame pulls
    // select low.
    TCH341::Call(&TCH341Exports::CH341Set_D5_D0, Index(), 0x3Fu, 0x01u);
}
