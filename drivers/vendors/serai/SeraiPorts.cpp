/*
 * Reads three kinds of converter box by switching the UART's output lines by hand and taking the
 * answer bit by bit from CTS. In each port class the constructor adds the inputs with their range
 * and highest raw count, SimStart sets the lines to their resting state, and MachEsJetzt fetches a
 * value and hands it to a pin. The multi-channel ports read one channel per completed exchange and
 * keep their place in Channel between calls. The register work is skipped while Idle() holds. The
 * table at the end ties each port class to its device row.
 */
#include "drivers/vendors/serai/SeraiPorts.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Clock.h"

#include <iterator>
#include <string>

// ---- SERAI 1-8

TSerai18AInPort::TSerai18AInPort(const TPortAccess& access) : TUartConverterPort(access)
{
    PortName = ByLanguage("Analog-Eingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
    AddInput(ByLanguage("Eingang E1", "Input E1", "Entrée E1"_ansi), "E1", 0.0L, 5.0L, 255);
}

void TSerai18AInPort::SimStart()
{
    TUartConverterPort::SimStart();
    if (!Idle())
        Out(UartLcr, UartBreak);   // the box's supply
}

void TSerai18AInPort::MachEsJetzt()
{
    if (Idle())
        return;
    // The start pulse on RTS samples.
    Out(UartMcr, UartRts);
    Pause();
    Out(UartMcr, 0);
    Pause();
    Integer value = 0;
    // The most significant bit comes first. CTS is read before the DTR pulse, because the start
    // pulse has already brought the first bit and each DTR pulse brings the next. CTS on for the
    // first and third bit only gives 128 + 32 = 160.
    for (Integer weight = 128; weight > 0; weight /= 2) {
        if (Cts())
            value += weight;
        Out(UartMcr, UartDtr);
        Pause();
        Out(UartMcr, 0);
        Pause();
    }
    ChannelAt(0).SetRawValue(value);
}

// ---- SERAI 6-10

namespace {

struct TSerai610Terminal {
    Extended Min, Max;
};

// The position in this table is the channel number Exchange sends, 0 to 5, and also the index of
// the pin, so reordering the entries changes which terminal gets which range.
constexpr TSerai610Terminal Serai610Terminals[] = {{-5, 5}, {0, 10}, {-10, 10}, {-10, 10}, {0, 10}, {-5, 5}};

} // namespace

TSerai610AInPort::TSerai610AInPort(const TPortAccess& access) : TUartConverterPort(access)
{
    // Numbering starts at 2, so the six entries become K2 to K7.
    Integer number = 2;
    for (const TSerai610Terminal& terminal : Serai610Terminals) {
        const AnsiString n = std::to_string(number++);
        AddInput(ByLanguage("Klemme ", "Connector ", "Connecteur ") + n, "K" + n, terminal.Min, terminal.Max, 1023);
    }
}

void TSerai610AInPort::SimStart()
{
    TUartConverterPort::SimStart();
    if (Idle())
        return;
    // 9600 baud (divisor 12), 8 data bits, no parity, 1 stop bit, no
    // interrupts; then the lines low and the supply on.
    Out(UartLcr, UartDlab);
    // While DLAB is set, this address and the next take the low and high byte of the divisor:
    // 115200 / 12 = 9600.
    Out(UartRbr, 12);
    Out(UartIer, 0);
    Out(UartLcr, 0x03);
    // The line control write above cleared DLAB, so the same address is now the interrupt enable
    // register.
    Out(UartIer, 0);
    Out(UartMcr, 0);
    // Reading the receive buffer discards characters left from before the start.
    for (Integer k = 0; k < 3; ++k)
        In(UartRbr);
    Change(UartMcr, UartRts, false);
    Change(UartMcr, UartDtr, false);
    Change(UartLcr, UartBreak, true);
}

void TSerai610AInPort::MachEsJetzt()
{
    if (Idle())
        return;
    const Cardinal now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFF to 2 it is 3.
    if (now - LastTick < 3)
        return;
    // Noted before DSR is tested, so a box that is not ready is also asked only every 3 ms;
    // Channel stays as it is until an exchange took place.
    LastTick = now;
    if (!Dsr())
        return;
    const Integer value = Exchange(Channel);
    // The answer belongs to the conversion the previous exchange requested.
    constexpr Integer count = std::size(Serai610Terminals);
    // With Channel 3 the answer is for channel 2; with Channel 0 it is for the last one, 5.
    if (TPin* pin = PinAt(Channel == 0 ? count - 1 : Channel - 1))
        pin->SetRawValue(value);
    Channel = Byte((Channel + 1) % count);
}

// Sends the channel and receives the previous result in the same ten clocks. DTR is the clock: RTS
// is set while it is low, CTS is read while it is high. Ten bits give 0 to 1023, the highest raw
// count the pins were added with.
Integer TSerai610AInPort::Exchange(Byte channel) const
{
    Change(UartMcr, UartDtr, false);
    // The four channel bits go out first, most significant first.
    Integer bits = channel << 4;
    Integer result = 0;
    for (Integer k = 0; k < 10; ++k) {
        Change(UartMcr, UartRts, (bits & 0x80) != 0);
        result *= 2;
        Change(UartMcr, UartDtr, true);
        if (Cts())
            ++result;
        Change(UartMcr, UartDtr, false);
        bits *= 2;
    }
    return result;
}

// ---- SERAI 8-12

TSerai812AInPort::TSerai812AInPort(const TPortAccess& access) : TUartConverterPort(access)
{
    // 4095 counts over 4.095 V make one count a millivolt.
    for (Integer n = 1; n <= 8; ++n)
        AddInput(ByLanguage("Kanal ", "Channel ", "Canal ") + std::to_string(n), "CH" + std::to_string(n), 0.0L,
                 4.095L, 4095);
}

void TSerai812AInPort::SimStart()
{
    TUartConverterPort::SimStart();
    if (Idle())
        return;
    Out(UartMcr, 0);
    Out(UartLcr, UartBreak);
}

void TSerai812AInPort::MachEsJetzt()
{
    if (Idle())
        return;
    // The converter's select bits in the order of its channels.
    static constexpr Byte Select[] = {7, 3, 6, 2, 5, 1, 4, 0};
    // Channel 1 selects 3, so the byte is 0x80 + 0x30 + 0x0E = 0xBE. The select value is at most 7
    // and so never reaches the top bit or the low four.
    Transfer(Byte(0x80 + Select[Channel % 8] * 16 + 0x0E));
    const Integer high = Transfer(0);
    const Integer low = Transfer(0);
    // The result is left-aligned in the two bytes, the low four bits being dropped: 0xAB and 0xC0
    // give 2736 + 12 = 2748, or 0xABC.
    if (TPin* pin = PinAt(Channel))
        pin->SetRawValue(high * 16 + low / 16);
    Channel = Byte((Channel + 1) % 8);
}

// The data bit stays on RTS through the whole DTR pulse, and CTS is read only after DTR has fallen
// again. Input and output share one weight, so both run most significant bit first.
Byte TSerai812AInPort::Transfer(Byte out) const
{
    Integer in = 0;
    for (Integer weight = 128; weight > 0; weight /= 2) {
        const Byte data = (out & weight) != 0 ? UartRts : 0;
        Out(UartMcr, data);
        Pause();
        Out(UartMcr, Byte(data | UartDtr));
        Pause();
        Out(UartMcr, data);
        Pause();
        if (Cts())
            in += weight;
    }
    Out(UartMcr, 0);
    return Byte(in);
}

// ---- Rows

namespace {

// The first row is also the one a default-constructed TUartConverter takes, so its position
// matters.
const TUartConverterRow SeraiConverterRowsTable[] = {
    {.Device = {.Class = DeviceRowClass<TUartConverter>("TSerai18"),
                .PortName = {"SERAI 1-8"},
                .Praefix = "SE-",
                .BiboName = {"SERAI 1-8"},
                .Beschriftung = {""},
                .ListAtEnd = 1,
                .OlderName = "TBTSERAI18"},
     .PortSpan = 7,
     .MakePort = &MakeUartConverterPort<TSerai18AInPort>},
    {.Device = {.Class = DeviceRowClass<TUartConverter>("TSerai610"),
                .PortName = {"SERAI 6-10"},
                .Praefix = "S610-",
                .BiboName = {"SERAI 6-10"},
                .Beschriftung = {"SERAI 6-10"},
                .ListAtEnd = 1,
                .OlderName = "TBTSERAI610"},
     .PortSpan = 7,
     .MakePort = &MakeUartConverterPort<TSerai610AInPort>},
    {.Device = {.Class = DeviceRowClass<TUartConverter>("TSerai812"),
                .PortName = {"SERAI 8-12"},
                .Praefix = "S812-",
                .BiboName = {"SERAI 8-12"},
                .Beschriftung = {"SERAI 8-12"},
                .ListAtEnd = 1,
                .OlderName = "TBTSERAI812"},
     .PortSpan = 7,
     .MakePort = &MakeUartConverterPort<TSerai812AInPort>},
};

} // namespace

std::vector<const TDeviceRow*> SeraiConverterRows()
{
    return UartConverterDeviceRows(SeraiConverterRowsTable);
}

TUartConverter::TUartConverter() : TUartConverter(SeraiConverterRowsTable[0].Device) {}
