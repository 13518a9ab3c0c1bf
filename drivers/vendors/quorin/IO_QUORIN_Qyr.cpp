/*
 * Drives the relay board by setting all its output lines at once through the CH341 library. A step
 * compares the pins' pattern with the one last latched and shifts out a changed one, waiting
 * between the line changes.
 */
#include "drivers/vendors/quorin/IO_QUORIN_Qyr.h"

#include "drivers/vendors/quorin/DLL_CH341A.h"

#include <string>

namespace {

const TDeviceRow QuorinQyrRowTable[] = {
    {.Class = DeviceRowClass<TQUORIN_Qyr>("TQUORIN_Qyr"),
     .PortName = {"USB Qyr"},
     .Praefix = "Qyr-",
     .BiboName = {"QUORIN\rUSB Qyr"},
     .Beschriftung = {"REL"},
     .HelpContext = 37330},
};

// The lines of the data byte: D5 data, D3 shift clock, D0 latch.
constexpr Byte QyrData = 0x20;
constexpr Byte QyrClock = 0x08;
constexpr Byte QyrLatch = 0x01;
constexpr Cardinal QyrLines = 0x3F;
constexpr double QyrPulseMs = 5;

} // namespace

std::vector<const TDeviceRow*> QuorinQyrRows()
{
    return DeviceRowList(QuorinQyrRowTable);
}

// ---- TQUORIN_Qyr_Port

TQUORIN_Qyr_Port::TQUORIN_Qyr_Port()
{
    PortName = "REL";
    for (Integer n = 1; n <= 8; ++n) {
        const AnsiString name = "REL" + std::to_string(n);
        AddPin(name, name, 0.0L, 5.0L, false);
    }
    SetInputPort(false);
}

void TQUORIN_Qyr_Port::MachEsJetzt()
{
    if (!Running || !CH341DllLoaded())
        return;
    // The pattern is copied before the transfer, as the pins may change during its waits. LastSent
    // follows after a complete transfer, so a broken one is sent again in the next run.
    const Byte pattern = Byte(GetPinsAsMask16());
    if (pattern != LastSent && Transfer(pattern))
        LastSent = pattern;
}

void TQUORIN_Qyr_Port::Put(Byte data)
{
    TCH341::Call(&TCH341Exports::CH341SetOutput, Cardinal(Address), QyrLines, QyrLines, Cardinal(data));
}

bool TQUORIN_Qyr_Port::Pulse(Byte high, Byte low)
{
    Put(high);
    WaitMs(QyrPulseMs);
    Put(low);
    return Running;
}

bool TQUORIN_Qyr_Port::Transfer(Byte pattern)
{
    Put(0x00);
    Put(0x00);
    // The data line is set before the clock rises and held until it has fallen: a 1 bit puts out
    // 20h, 28h, 20h, a 0 bit 00h, 08h, 00h.
    for (Integer bit = 7; bit >= 0; --bit) {
        const Byte data = (pattern >> bit) & 1 ? QyrData : 0x00;
        Put(data);
        if (!Pulse(data | QyrClock, data))
            return false;
    }
    Put(0x00);
    // The outputs take the new pattern with this pulse, after all eight bits are in.
    return Pulse(QyrLatch, 0x00);
}

// ---- TQUORIN_Qyr

TQUORIN_Qyr::TQUORIN_Qyr() : TQUORIN_Qyr(QuorinQyrRowTable[0]) {}

TQUORIN_Qyr::TQUORIN_Qyr(const TDeviceRow& row) : TCH341Device(row, CH341Link())
{
    Ports.push_back(std::make_unique<TQUORIN_Qyr_Port>());
    BuildPinList();
}
