/*
 * Reads small analogue-to-digital converters by switching a COM port's handshake lines by hand
 * instead of sending bytes. Each device row pairs the module's description with a factory for its
 * port class, and TLineADC builds the one port its row names. In a port's MachEsJetzt a conversion
 * is clocked through DTR or RTS, its bits are taken from CTS, and the result goes to a pin. Ports
 * with several inputs keep their place in ChannelIndex between steps. Some converters return the
 * result of the channel addressed one read earlier, so their values go to the pin before the
 * current one.
 */
#include "drivers/vendors/common/IO_LineADC.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Clock.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

// TLineADC's constructor gets from a plain TDeviceRow back to this type, so a row given to it must
// be the Device part of a TLineADCRow.
struct TLineADCRow {
    TModuleRow Module;
    std::unique_ptr<TLineADCPort> (*MakePort)();
};

// Gives every port class a factory of the same signature, so that the table can hold them as plain
// function pointers; the caller owns the new port.
template <class Port>
std::unique_ptr<TLineADCPort> MakePort()
{
    return std::make_unique<Port>();
}

constexpr Integer HelpContext = 37128;

// The first row is also the device of TLineADC's default constructor, so putting another row first
// changes what that constructor builds.
const TLineADCRow Rows[] = {
    {.Module = {.Device = {.Class = DeviceRowClass<TLineADC>("TSerai18_API"),
                           .PortName = {"SERAI 1-8"},
                           .Praefix = "SE-",
                           .BiboName = {"SERAI 1-8"},
                           .Beschriftung = {""},
                           .HelpContext = HelpContext,
                           .ListAtEnd = 1,
                           .OlderName = "TBTSERAI18API"}},
     .MakePort = &MakePort<TSerai18_APIAInPort>},
    {.Module = {.Device = {.Class = DeviceRowClass<TLineADC>("TSerai610_API"),
                           .PortName = {"SERAI 6-10"},
                           .Praefix = "S610-",
                           .BiboName = {"SERAI 6-10"},
                           .Beschriftung = {"SERAI 6-10"},
                           .HelpContext = HelpContext,
                           .ListAtEnd = 0,
                           .OlderName = "TBTSERAI610API"}},
     .MakePort = &MakePort<TSerai610_APIAInPort>},
    {.Module = {.Device = {.Class = DeviceRowClass<TLineADC>("TSerai812_API"),
                           .PortName = {"SERAI 8-12"},
                           .Praefix = "S812-",
                           .BiboName = {"SERAI 8-12"},
                           .Beschriftung = {"SERAI 8-12"},
                           .HelpContext = HelpContext,
                           .ListAtEnd = 0,
                           .OlderName = "TBTSERAI812API"}},
     .MakePort = &MakePort<TSerai812_APIAInPort>},
    {.Module = {.Device = {.Class = DeviceRowClass<TLineADC>("T8KanalInterface_API"),
                           .PortName = {"Conrad 8-Kanal", "Conrad 8 Channel", "8 canaux Conrad"},
                           .Praefix = "C8K",
                           .BiboName = {"CONRAD\r8-Kanal", "CONRAD\r8-Channel", "8 Canaux\rCONRAD"},
                           .Beschriftung = {"Conrad-8"},
                           .HelpContext = HelpContext,
                           .ListAtEnd = 1,
                           .OlderName = "TBTConrad8_API"}},
     .MakePort = &MakePort<T8KanalInterface_APIAInPort>},
    {.Module = {.Device = {.Class = DeviceRowClass<TLineADC>("TADS12_API"),
                           .PortName = {"ADS 12 AD-Wandler", "ADS 12 AD-Converter", "Convertisseur A/N ADS12"},
                           .Praefix = "ADS",
                           .BiboName = {"ELV - ADS12"},
                           .Beschriftung = {"ELV - ADS12"},
                           .HelpContext = HelpContext,
                           .ListAtEnd = 1,
                           .OlderName = "TBTADS12_API"}},
     .MakePort = &MakePort<TADS12_APIAInPort>},
    {.Module = {.Device = {.Class = DeviceRowClass<TLineADC>("TLTC2400"),
                           .PortName = {"LTC2400"},
                           .Praefix = "LTC-",
                           .BiboName = {"ELV-24Bit-AD\r(LTC 2400)"},
                           .Beschriftung = {""},
                           .HelpContext = HelpContext,
                           .ListAtEnd = 1}},
     .MakePort = &MakePort<TLTC2400AInPort>},
};

// The word ends in a blank because the channel number is appended directly.
AnsiString ChannelWord()
{
    return ByLanguage("Kanal ", "Channel ", "Canal ");
}

// Adds a pin whose raw counts 0 to rawMax stand for min to max. With 4.095 V and 4095 counts, for
// example, one count is 1 mV.
TPin& AddInput(TIOPort& port, const AnsiString& description, const AnsiString& shortName, Extended min,
               Extended max, Word rawMax, bool configurable = true)
{
    TPin& pin = port.AddPin(description, shortName, min, max, configurable);
    pin.RawMin = 0;
    pin.RawMax = rawMax;
    return pin;
}

void AddInputE1(TIOPort& port, Word rawMax)
{
    AddInput(port, ByLanguage("Eingang E1", "Input E1", "Entrée E1"_ansi), "E1", 0.0L, 5.0L, rawMax);
}

} // namespace

std::vector<const TDeviceRow*> LineADCRows()
{
    return DeviceRowList(Rows);
}

// ---- Line helpers

void TLineADCPort::Dtr(bool on) const
{
    Transport().SetDTR(on);
}

void TLineADCPort::Rts(bool on) const
{
    Transport().SetRTS(on);
}

void TLineADCPort::Break(bool on) const
{
    Transport().SetBreak(on);
}

bool TLineADCPort::Cts() const
{
    return Transport().ModemLine(1);
}

bool TLineADCPort::Dsr() const
{
    return Transport().ModemLine(2);
}

// Steps through the pins and returns to 0 after the last: with six pins, 4 goes to 5 and 5 to 0.
// With no pins, or an index beyond them, the result is 0 as well.
void TLineADCPort::NextChannel()
{
    ChannelIndex = ChannelIndex + 1u < Pins.size() ? static_cast<Byte>(ChannelIndex + 1) : Byte(0);
}

// The pin for a result that arrives one read late. At index 0 it is the last pin, so with six pins
// the value read while addressing channel 0 goes to pin 5. Without pins it is null, which callers
// must check.
TPin* TLineADCPort::PreviousChannel() const
{
    if (Pins.empty())
        return nullptr;
    return PinAt(ChannelIndex == 0 ? static_cast<Integer>(Pins.size()) - 1 : ChannelIndex - 1);
}

// ---- SERAI 1-8

TSerai18_APIAInPort::TSerai18_APIAInPort()
{
    PortName = AnalogInputsCaption();
    AddInputE1(*this, 255);
    SetInputPort(true);
}

void TSerai18_APIAInPort::SimStart()
{
    TLineADCPort::SimStart();
    if (IsOpen())
        Break(true);   // the box's supply
}

void TSerai18_APIAInPort::MachEsJetzt()
{
    if (!IsOpen())
        return;
    const Integer v = Read8();
    if (TPin* pin = PinAt(0))
        pin->SetRawValue(v);
    WaitMs(5);
}

// Shifts in eight bits, highest first, after a pulse on RTS. CTS is sampled before each DTR pulse,
// so the first bit must be there before any clock. The bits 1000 0001 give 128 + 1 = 129. The 2 ms
// wait in each clock makes a read last about 16 ms.
Integer TSerai18_APIAInPort::Read8()
{
    Rts(true);
    Rts(false);
    Integer v = 0;
    for (Integer w = 128; w > 0; w /= 2) {
        const bool bit = Cts();
        Dtr(true);
        WaitMs(2);
        Dtr(false);
        if (bit)
            v += w;
    }
    return v;
}

// ---- SERAI 6-10

TSerai610_APIAInPort::TSerai610_APIAInPort()
{
    PortName = AnalogInputsCaption();
    const AnsiString word = ByLanguage("Klemme ", "Connector ", "Connecteur ");
    // Voltage ranges of terminals 2 to 7 in order, indexed by n - 2; terminal 2 thus has -5 to 5
    // V, with raw 0 at -5 V and 1023 at 5 V.
    static constexpr Extended Ranges[][2] = {{-5, 5}, {0, 10}, {-10, 10}, {-10, 10}, {0, 10}, {-5, 5}};
    for (Integer n = 2; n <= 7; ++n)
        AddInput(*this, word + std::to_string(n), "K" + std::to_string(n), Ranges[n - 2][0], Ranges[n - 2][1], 1023);
    SetInputPort(true);
}

void TSerai610_APIAInPort::SimStart()
{
    TLineADCPort::SimStart();
    if (!IsOpen())
        return;
    Rts(false);
    Dtr(false);
    Break(true);
}

void TSerai610_APIAInPort::MachEsJetzt()
{
    if (!IsOpen())
        return;
    // At most one conversion every 3 ms.
    const Cardinal now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFFF to 2 it is 3,
    // and the conversion goes ahead.
    if (now - LastTick <= 2)
        return;
    LastTick = now;
    // With DSR off the step ends before NextChannel, so the same channel is tried again and none
    // is skipped. LastTick is already set, so the next try also waits its 3 ms.
    if (!Dsr())
        return;
    const Integer v = Read10(ChannelIndex);
    if (TPin* pin = PreviousChannel())
        pin->SetRawValue(v);
    NextChannel();
}

// Sends the next channel's address and takes in the previous result during the same ten clocks,
// hence PreviousChannel in the caller. The address is the upper half of a byte, highest bit first:
// channel 5 gives 0x50, so RTS goes 0, 1, 0, 1 and then stays 0. RTS is set before DTR rises, and
// CTS is read while DTR is on.
Integer TSerai610_APIAInPort::Read10(Byte channel)
{
    Dtr(false);
    Byte a = static_cast<Byte>(channel * 16);
    Integer v = 0;
    for (Integer i = 0; i < 10; ++i) {
        Rts((a & 0x80) != 0);
        Dtr(true);
        const bool bit = Cts();
        Dtr(false);
        v = v * 2 + (bit ? 1 : 0);
        a = static_cast<Byte>(a * 2);
    }
    return v;
}

// ---- SERAI 8-12

TSerai812_APIAInPort::TSerai812_APIAInPort()
{
    PortName = AnalogInputsCaption();
    const AnsiString word = ChannelWord();
    const AnsiString shortWord = ByLanguage("K", "CH", "C");
    for (Integer n = 1; n <= 8; ++n)
        AddInput(*this, word + std::to_string(n), shortWord + std::to_string(n), 0.0L, 4.095L, 4095);
    SetInputPort(true);
}

void TSerai812_APIAInPort::SimStart()
{
    TLineADCPort::SimStart();
    if (!IsOpen())
        return;
    Break(true);
    // The clock must rest low: Read12 begins with a rising DTR edge and does not lower the line
    // first.
    Dtr(false);
    Rts(false);
}

// Here the command and its result belong to the same read, so the value goes to the current
// channel's pin. ChannelIndex moves on only after the wait, and a step that finds Waiting set does
// nothing.
void TSerai812_APIAInPort::MachEsJetzt()
{
    if (!IsOpen() || Waiting)
        return;
    const Integer v = Read12(ChannelIndex);
    if (TPin* pin = PinAt(ChannelIndex))
        pin->SetRawValue(v);
    WaitMs(1);
    NextChannel();
}

Integer TSerai812_APIAInPort::Read12(Byte channel)
{
    // Start bit, single-ended, the channel's select bits, MSB first, 12 bits.
    static constexpr Byte Select[] = {7, 3, 6, 2, 5, 1, 4, 0};
    // Bits 4 to 6 of 0x8E are clear, so adding the select value there never carries: channel 0
    // gives 0xFE, channel 1 gives 0xBE and channel 7 gives 0x8E.
    const Byte control = static_cast<Byte>(0x8E + 16 * Select[channel & 7]);
    for (Integer bit = 7; bit >= 0; --bit) {
        Rts(((control >> bit) & 1) != 0);
        WaitMs(-0.01);
        Dtr(true);
        WaitMs(-0.01);
        Dtr(false);
        WaitMs(-0.01);
    }
    Rts(false);
    WaitMs(0.01);
    Integer v = 0;
    // Sixteen clocks; the last four carry nothing.
    for (Integer w = 0x800, i = 0; i < 16; ++i, w /= 2) {
        Dtr(true);
        WaitMs(-0.01);
        Dtr(false);
        WaitMs(-0.01);
        // The weight starts at 2048 and has been halved to 0 by the thirteenth clock, so the last
        // four clocks add nothing whatever CTS shows.
        if (Cts())
            v += w;
    }
    return v;
}

// ---- Conrad 8-channel

T8KanalInterface_APIAInPort::T8KanalInterface_APIAInPort()
{
    PortName = ByLanguage("Analog-Eingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi);
    const AnsiString word = ChannelWord();
    for (Integer n = 0; n <= 7; ++n)
        AddInput(*this, word + std::to_string(n), "K" + std::to_string(n), 0.0L, 5.0L, 4096);
    SetInputPort(true);
}

void T8KanalInterface_APIAInPort::MachEsJetzt()
{
    // At most one conversion every 2 ms.
    const Cardinal now = GetTickCount();
    // As an unsigned difference this also holds when the tick count wraps.
    if (now - LastTick < 2)
        return;
    LastTick = now;
    if (!IsOpen())
        return;
    const Integer v = Read12(ChannelIndex);
    if (TPin* pin = PreviousChannel())
        pin->SetRawValue(v);
    NextChannel();
}

// Each of the twelve clocks sends a command bit on RTS and takes in a result bit, which belongs to
// the channel addressed one read earlier. Channel 1's text 111101110011 therefore goes out as
// 110011101111. The result comes highest bit first and inverted: CTS off counts as 1.
Integer T8KanalInterface_APIAInPort::Read12(Byte channel)
{
    // The commands as the box's manual writes them; they go out from the
    // last character to the first.
    static constexpr const char* Commands[] = {
        "111101110001", "111101110011", "111101111001", "111101111011",
        "111101110101", "111101110111", "111101111101", "111101111111",
    };
    const char* command = Commands[channel & 7];
    Integer v = 0;
    for (Integer i = 1; i <= 12; ++i) {
        Dtr(false);
        Rts(command[12 - i] == '1');
        Dtr(true);
        if (!Cts())
            v |= 1 << (12 - i);
    }
    Rts(false);
    Rts(true);
    return v;
}

// ---- ADS12

TADS12_APIAInPort::TADS12_APIAInPort()
{
    PortName = AnalogInputsCaption();
    const AnsiString word = ChannelWord();
    for (Integer n = 0; n <= 7; ++n)
        AddInput(*this, word + std::to_string(n), "IN" + std::to_string(n), 0.0L, 4.095L, 4095, false);
    SetInputPort(true);
}

// One step reads all eight channels, with a 2 ms wait for each. ChannelIndex, not n, selects the
// channel, so a pass cut short by the port closing goes on later from the channel it had reached.
void TADS12_APIAInPort::MachEsJetzt()
{
    for (Integer n = 0; n < 8 && IsOpen(); ++n) {
        StartConversion();
        WaitMs(2);
        // The port is checked again because it may have been closed during the wait.
        if (!IsOpen())
            return;
        const Integer v = ReadResult();
        if (TPin* pin = PinAt(ChannelIndex))
            pin->SetRawValue(v);
        NextChannel();
    }
}

void TADS12_APIAInPort::StartConversion()
{
    const Integer c = ChannelIndex;
    // The channel's lowest bit goes to bit 6 and its upper two to bits 4 and 5. Channel 5 gives
    // 0x8E + 0x40 + 0x20 = 0xEE.
    const Byte control = static_cast<Byte>(0x8E | ((c & 1) * 64) | ((c & 6) * 8));
    Break(true);
    Rts(false);
    Dtr(false);
    Break(false);
    Break(false);
    for (Integer bit = 7; bit >= 0; --bit) {
        // The data bit is on DTR before the RTS pulse clocks it; this device has clock and data
        // the other way round from the SERAI boxes.
        Dtr(((control >> bit) & 1) != 0);
        Rts(true);
        Rts(false);
    }
    Dtr(false);
    // Break is off during a transfer and on between transfers; ReadResult clears it again to fetch
    // the result.
    Break(true);
}

Integer TADS12_APIAInPort::ReadResult()
{
    // A 1 among the four trailing bits marks a faulty frame: a count above
    // the 12-bit range.
    constexpr Integer Marker = 10000;
    Dtr(false);
    Break(false);
    Integer v = 0;
    for (Integer n = 15; n >= 0; --n) {
        Rts(true);
        WaitMs(-0.001);
        Rts(false);
        WaitMs(-0.001);
        const bool d = !Cts();
        // Clocks 15 down to 4 carry result bits 11 to 0, inverted on CTS. The four after them come
        // last, so once one of them has put the marker in v, no data bit is merged into it.
        if (n >= 4) {
            if (d)
                v |= 1 << (n - 4);
        } else if (d) {
            v = Marker;
        }
    }
    Break(true);
    Dtr(false);
    return v;
}

// ---- LTC2400

TLTC2400AInPort::TLTC2400AInPort()
{
    PortName = AnalogInputsCaption();
    AddInputE1(*this, 255);
    SetInputPort(true);
}

void TLTC2400AInPort::SimStart()
{
    TLineADCPort::SimStart();
    if (!IsOpen())
        return;
    // Break set, cleared and set again straight on the line (no purge), then
    // the chip select pulse.
    TComTransport line = Transport();
    line.Escape(SETBREAK);
    line.Escape(CLRBREAK);
    line.Escape(SETBREAK);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Rts(true);
    Rts(false);
}

void TLTC2400AInPort::MachEsJetzt()
{
    // CTS on: the conversion has not finished.
    if (!IsOpen() || Cts())
        return;
    const Integer v = Read32();
    // The value is set directly in volts, past the pin's raw range, since a 28-bit count does not
    // fit a Word. Full scale is 2^28 - 1, so a count of 134217728 gives about 2.5 V on the 5 V
    // input.
    if (TPin* pin = PinAt(0))
        pin->SetValue(static_cast<Extended>(v) / 268435455.0L * pin->Max);
}

// Clocks out the 32-bit result after an RTS pulse, sampling CTS before each DTR pulse. The bits
// are kept as text first because the four leading ones are flags and must not enter the number.
Integer TLTC2400AInPort::Read32()
{
    Rts(true);
    Rts(false);
    std::string s;
    for (Integer i = 0; i < 32; ++i) {
        s += Cts() ? '1' : '0';
        Dtr(true);
        Dtr(false);
    }
    // End of conversion, a dummy bit, the sign, the extended range, then 28
    // data bits, MSB first.
    Integer m = 0;
    for (std::size_t i = 4; i < 32; ++i)
        m = m * 2 + (s[i] == '1' ? 1 : 0);
    // A sign bit of 0 means a negative input, whose data bits are in two's complement: all 28 set
    // give 268435455 - 268435456 = -1.
    if (s[2] == '0')
        return m - 0x10000000;
    if (s[3] == '1')
        return m + 0x0FFFFFFF;
    return m;
}

// ---- TLineADC

TLineADC::TLineADC() : TLineADC(Rows[0].Module.Device) {}

TLineADC::TLineADC(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    const TLineADCRow& own = FamilyRow<TLineADCRow>(row);
    // The port is made before BuildPinList and updatePorts, since the inputs are created in the
    // port's own constructor.
    Ports.push_back(own.MakePort());
    BuildPinList();
    InputCount = 0;
    Address = 0;
    updatePorts();
}

void TLineADC::setDefaultComParams()
{
    // Calls TSerialInterface directly, past the immediate base class TSerialModule.
    TSerialInterface::setDefaultComParams();
}
