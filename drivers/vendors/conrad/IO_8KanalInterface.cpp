/*
 * Reads an eight-channel 12-bit converter by switching a UART's modem lines bit by bit.
 * MachEsJetzt makes one exchange, which requests Channel and returns the conversion asked for one
 * exchange earlier, stores the result one channel back and moves on. A full round thus takes eight
 * exchanges.
 */
#include "drivers/vendors/conrad/IO_8KanalInterface.h"

#include "engine/Language.h"
#include "platform/Clock.h"

#include <string>

T8KanalInterfaceAInPort::T8KanalInterfaceAInPort(const TPortAccess& access) : TUartConverterPort(access)
{
    // 4096 counts span the range, so the largest reading stays just below Max.
    for (Integer n = 0; n < 8; ++n)
        AddInput(ByLanguage("Kanal ", "Channel ", "Canal ") + std::to_string(n), "K" + std::to_string(n), 0.0L, 5.0L,
                 4096);
}

void T8KanalInterfaceAInPort::MachEsJetzt()
{
    if (Idle())
        return;
    const Cardinal now = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFE to 1 it is
    // 3.
    if (now - LastTick < 3)
        return;
    LastTick = now;
    const Integer value = Exchange(Channel);
    // The answer belongs to the previous request.
    if (TPin* pin = PinAt(Channel == 0 ? 7 : Channel - 1))
        pin->SetRawValue(value);
    Channel = Byte((Channel + 1) % 8);
}

// Channel 5, binary 101, sends 1, 1, 1, 0 before the fixed tail.
Integer T8KanalInterfaceAInPort::Exchange(Byte channel) const
{
    // A start bit, the channel's bits 0, 2 and 1, then 1110 1111.
    const bool bits[12] = {true, (channel & 1) != 0, (channel & 4) != 0, (channel & 2) != 0, true, true, true, false,
                           true, true, true, true};
    Integer result = 0;
    for (Integer k = 0; k < 12; ++k) {
        // Each bit is set up while the clock is low, and the answer is sampled after the clock has
        // risen. The first bit in is the highest, and a CTS that is off counts as 1.
        Line(UartDtr, false);
        Line(UartRts, bits[k]);
        Line(UartDtr, true);
        if (!Cts())
            result |= 1 << (11 - k);
    }
    // DTR stays on here, so this pulse on RTS clocks no further bit.
    Line(UartRts, false);
    Line(UartRts, true);
    return result;
}

// ---- Row

namespace {

const TUartConverterRow KanalInterfaceRowsTable[] = {
    {.Device = {.Class = DeviceRowClass<TUartConverter>("T8KanalInterface"),
                .PortName = {"Conrad 8-Kanal-Interface", "Conrad 8-Channel-Interface", "Interface Conrad 8 Canaux"},
                .Praefix = "C8K",
                .BiboName = {"CONRAD\r8-Kanal", "CONRAD\r8-Channel", "CONRAD\r8 Canaux"},
                .Beschriftung = {"Conrad-8"},
                .ListAtEnd = 1,
                .OlderName = "TBTConrad8"},
     .PortSpan = 7,
     .MakePort = &MakeUartConverterPort<T8KanalInterfaceAInPort>},
};

} // namespace

std::vector<const TDeviceRow*> KanalInterfaceRows()
{
    return UartConverterDeviceRows(KanalInterfaceRowsTable);
}
