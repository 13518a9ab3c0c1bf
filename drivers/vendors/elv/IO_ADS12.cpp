/*
 * Reads a serial converter by switching single UART lines. For each of eight channels a step sends
 * a control byte, waits for the conversion and clocks the result in, so StartConversion and
 * ReadResult must alternate. Both leave the break on, which deselects the chip until the next
 * Select.
 */
#include "drivers/vendors/elv/IO_ADS12.h"

#include "engine/Language.h"

#include <string>

TADS12AInPort::TADS12AInPort(const TPortAccess& access) : TUartConverterPort(access)
{
    // 4095 counts over 4.095 V make one count 1 mV.
    for (Integer n = 0; n < 8; ++n)
        AddInput(ByLanguage("Kanal ", "Channel ", "Canal ") + std::to_string(n), "IN" + std::to_string(n), 0.0L,
                 4.095L, 4095, false);
}

void TADS12AInPort::MachEsJetzt()
{
    if (Idle())
        return;
    for (Integer k = 0; k < 8; ++k) {
        StartConversion(Channel);
        WaitMs(2.0);
        const Integer value = ReadResult();
        // A faulty reading shows beyond the range (10.0 V on 0..4.095 V), so
        // it cannot pass for a true full-scale count.
        if (TPin* pin = PinAt(Channel))
            pin->SetRawValue(value);
        Channel = Byte((Channel + 1) % 8);
    }
}

void TADS12AInPort::StartConversion(Byte channel) const
{
    // Channel bits 1 and 2 move to bits 4 and 5, and bit 0 to bit 6. These are clear in 0x8E, so
    // the sums never carry: channel 5 gives 0xEE.
    const Byte control = Byte(0x8E + (channel & 6) * 8 + (channel & 1) * 64);
    Change(UartLcr, UartBreak, true);
    Change(UartMcr, UartRts, false);
    Change(UartMcr, UartDtr, false);
    Select();
    Select();
    // Highest bit first; DTR is set before RTS rises, so the data line is steady at the clock
    // edge.
    for (Integer bit = 7; bit >= 0; --bit) {
        Change(UartMcr, UartDtr, (control >> bit & 1) != 0);
        Change(UartMcr, UartRts, true);
        Change(UartMcr, UartRts, false);
    }
    Change(UartMcr, UartDtr, false);
    Change(UartLcr, UartBreak, true);
}

Integer TADS12AInPort::ReadResult()
{
    Change(UartMcr, UartDtr, false);
    Select();
    Integer result = 0;
    // The first twelve clocks carry bits 11 to 0, so n = 15 adds 2048. A 1 in one of the last four
    // replaces the result with FaultyReading, and no later clock can undo that.
    for (Integer n = 15; n >= 0; --n) {
        Change(UartMcr, UartRts, true);
        WaitMs(-0.001);
        Change(UartMcr, UartRts, false);
        WaitMs(-0.001);
        if (!Cts())
            result = n >= 4 ? result | 1 << (n - 4) : FaultyReading;
    }
    Change(UartLcr, UartBreak, true);
    Change(UartMcr, UartDtr, false);
    return result;
}

// ---- Row

namespace {

const TUartConverterRow ADS12RowsTable[] = {
    // B .. B + 8: one port beyond the UART's eight.
    {.Device = {.Class = DeviceRowClass<TUartConverter>("TADS12"),
                .PortName = {"ADS 12 AD-Wandler", "ADS 12 AD-Converter", "Convertisseur A/N ADS12"},
                .Praefix = "ADS",
                .BiboName = {"ELV - ADS12"},
                .Beschriftung = {"ELV - ADS12"},
                .ListAtEnd = 1,
                .OlderName = "TBTADS12"},
     .PortSpan = 9,
     .MakePort = &MakeUartConverterPort<TADS12AInPort>},
};

} // namespace

std::vector<const TDeviceRow*> ADS12Rows()
{
    return UartConverterDeviceRows(ADS12RowsTable);
}
