/*
 * Drives small USB modules by shifting words bit by bit over the modem lines of a serial port. A
 * table row describes each module and names the function that builds its ports; the device
 * constructor looks that row up and takes the ports from it. On each circuit step the device
 * passes control to one port, which turns its pins into a word for WriteBits or fills them from
 * ReadBits. Both rest on ClockPulse, whose wait lets the circuit step again, so the device gives
 * no port a turn while one is still waiting. A start resets the cursor, runs the base start and
 * then pulses the lines.
 */
#include "drivers/vendors/kolter/IO_KolterUSB.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"

#include <chrono>
#include <string>
#include <thread>

namespace {

// A module's ports, in order.
using TPortList = std::vector<std::unique_ptr<TIOPort>>;

// The constructor gets only a TDeviceRow and finds this row from it through FamilyRow, so the row
// passed in must be the Device inside a TKolterRow, not one standing alone.
struct TKolterRow {
    TModuleRow Module;
    TPortList (*MakePorts)();
    // Copied to the device once its ports exist. In the table it equals the number of output
    // channels: 2 for the relay module, 0 for the one with inputs only.
    Integer InputCount = 0;
};

constexpr Integer KolterHelp = 38000;
// Parity and stop bits are left at TModuleLine's defaults, which setDefaultComParams copies along
// with these two.
constexpr TModuleLine KolterLine = {.Baud = 256000, .DataBits = TDataBits::_7};

// Outputs or inputs of a word module: count channels named by prefix and
// number (from first on), short names by shortPrefix.
template <class Port>
std::unique_ptr<Port> WordPort(const AnsiString& name, Byte topBit, const AnsiString& prefix,
                               const AnsiString& shortPrefix, Integer first, bool input)
{
    // The port gets topBit + 1 channels: topBit 1 with first 1 gives numbers 1 and 2, topBit 15
    // with first 0 gives 0 to 15.
    auto port = std::make_unique<Port>();
    port->PortName = name;
    port->TopBit = topBit;
    port->clearPins();
    for (Integer n = first; n <= topBit + first; ++n)
        port->AddPin(prefix + std::to_string(n), shortPrefix + std::to_string(n), 0.0L, 5.0L, false);
    // The base constructor marks every port as an input, so an output port has to be turned round
    // here.
    port->SetInputPort(input);
    return port;
}

// The count port has index 0 and the reset port index 1. The device moves its cursor before
// serving, so after a start the reset port gets the first turn.
TPortList CounterPorts()
{
    TPortList ports;
    ports.push_back(std::make_unique<TMini_CounterInPort>());
    ports.push_back(std::make_unique<TMini_CounterOutPort>());
    return ports;
}

TPortList DacPorts()
{
    TPortList ports;
    ports.push_back(std::make_unique<TMini_DACOutPort>());
    return ports;
}

TPortList IoPorts()
{
    TPortList ports;
    ports.push_back(WordPort<TKolterWordOutPort>(
        ByLanguage("Relaisausgänge"_ansi, "Relay outputs", "Sorties relais"), 1, "Relais ", "R", 1, false));
    ports.push_back(WordPort<TKolterWordInPort>(
        ByLanguage("Optoeingänge"_ansi, "Opto inputs", "Entrées Opto"_ansi), 1, "Opto ", "O", 1, true));
    return ports;
}

TPortList ProtoPorts()
{
    TPortList ports;
    ports.push_back(WordPort<TKolterWordOutPort>(ByLanguage("TTL-Ausgänge"_ansi, "TTL outputs", "Sorties TTL"), 15,
                                                 ByLanguage("TTL-Ausgang ", "TTL output ", "Sortie TTL "), "O", 0,
                                                 false));
    ports.push_back(WordPort<TKolterWordInPort>(ByLanguage("TTL-Eingänge"_ansi, "TTL inputs", "Entrées TTL"_ansi), 15,
                                                ByLanguage("TTL-Eingang ", "TTL input ", "Entrée TTL "_ansi), "I", 0,
                                                true));
    return ports;
}

TPortList Opto4OutPorts()
{
    TPortList ports;
    ports.push_back(WordPort<TKolterWordOutPort>(ByLanguage("Ausgänge"_ansi, "Outputs", "Sorties"), 3, "Opto ", "O",
                                                 1, false));
    return ports;
}

TPortList Opto4InPorts()
{
    TPortList ports;
    ports.push_back(WordPort<TKolterWordInPort>(ByLanguage("Eingänge"_ansi, "Inputs", "Entrées"_ansi), 3, "Opto ",
                                                "O", 1, true));
    return ports;
}

// The default constructor takes the first row, so moving another module to the top changes what a
// plain TKolterUSBInterface is.
const TKolterRow Rows[] = {
    {.Module = {.Device = {.Class = DeviceRowClass<TKolterUSBInterface>("TMini_Counter"),
                           .PortName = {"Kolter USB-Counter"},
                           .Praefix = "CNT",
                           .BiboName = {"Kolter mini\rUSB-Counter "},
                           .Beschriftung = {"CNT"},
                           .HelpContext = KolterHelp,
                           .OlderName = "TBTUSB_Counter"},
                .Line = KolterLine},
     .MakePorts = &CounterPorts,
     .InputCount = 1},
    {.Module = {.Device = {.Class = DeviceRowClass<TKolterUSBInterface>("TMini_DAC"),
                           .PortName = {"Kolter USB-DAC1"},
                           .Praefix = "DAC",
                           .BiboName = {"Kolter mini\rVModul-D/A-USB"},
                           .Beschriftung = {"DAC"},
                           .HelpContext = KolterHelp,
                           .OlderName = "TBT_USB_DAC"},
                .Line = KolterLine},
     .MakePorts = &DacPorts,
     .InputCount = 1},
    {.Module = {.Device = {.Class = DeviceRowClass<TKolterUSBInterface>("TMini_IO"),
                           .PortName = {"Kolter USB-IO"},
                           .Praefix = "I/O",
                           .BiboName = {"Kolter mini\rVModul-I/O-USB"},
                           .Beschriftung = {"I/O"},
                           .HelpContext = KolterHelp,
                           .OlderName = "TBT_USB_IO"},
                .Line = KolterLine},
     .MakePorts = &IoPorts,
     .InputCount = 2},
    {.Module = {.Device = {.Class = DeviceRowClass<TKolterUSBInterface>("TMini_Proto"),
                           .PortName = {"Kolter USB-Proto"},
                           .Praefix = "I/O",
                           .BiboName = {"Kolter mini\rVModul-Proto-USB"},
                           .Beschriftung = {"USB-PROTO"},
                           .HelpContext = KolterHelp,
                           .OlderName = "TBT_USB_Proto"},
                .Line = KolterLine},
     .MakePorts = &ProtoPorts,
     .InputCount = 16},
    {.Module = {.Device = {.Class = DeviceRowClass<TKolterUSBInterface>("TOpto4Out"),
                           .PortName = {"Kolter USB Opto-4 Out"},
                           .Praefix = "OUT",
                           .BiboName = {"Kolter mini\rUSB OPTO-4 OUT"},
                           .Beschriftung = {"OPTO-4"},
                           .HelpContext = KolterHelp,
                           .OlderName = "TBT_USB_Opto4_Out"},
                .Line = KolterLine},
     .MakePorts = &Opto4OutPorts,
     .InputCount = 4},
    {.Module = {.Device = {.Class = DeviceRowClass<TKolterUSBInterface>("TOpto4In"),
                           .PortName = {"Kolter USB Opto-4 In"},
                           .Praefix = "INP",
                           .BiboName = {"Kolter mini\rUSB OPTO-4 INP"},
                           .Beschriftung = {"OPTO-4"},
                           .HelpContext = KolterHelp,
                           .OlderName = "TBT_USB_Opto4_In"},
                .Line = KolterLine},
     .MakePorts = &Opto4InPorts,
     .InputCount = 0},
};

// Counter command words.
constexpr Word SelectLow = 0x0000;
constexpr Word SelectHigh = 0x8000;
constexpr Word ResetCount = 0x6000;

// Blocks the calling thread, so unlike WaitMs it does not let the circuit step meanwhile.
void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

std::vector<const TDeviceRow*> KolterUSBRows()
{
    return DeviceRowList(Rows);
}

// ---- Line primitives

TKolterUSBPort::TKolterUSBPort()
{
    SetInputPort(true);
}

// The level stays on DTR until the next change, so the bit must be clocked before the following
// one is set.
void TKolterUSBPort::DataHigh()
{
    Transport().SetDTR(true);
}

void TKolterUSBPort::DataLow()
{
    Transport().SetDTR(false);
}

void TKolterUSBPort::ClockPulse()
{
    if (!Comm)
        return;
    TComTransport line = Transport();
    // Break is switched off first so that switching it on gives a real edge even if it had been
    // left on.
    line.SetBreak(false);
    line.SetBreak(true);
    // The circuit may call the device's MachEsJetzt again during this wait; the Waiting check
    // there keeps a second transfer from mixing its bits into this one.
    WaitMs(6.0);
    line.SetBreak(false);
}

void TKolterUSBPort::WriteBits(Word word, Byte topBit)
{
    // Without a serial object the word is dropped silently, and the caller is not told.
    if (!Comm)
        return;
    TComTransport line = Transport();
    line.SetRTS(true);
    WaitMs(1.0);
    // Bits above topBit are never sent: the word 5 with topBit 1 goes out as 1, then 0. For 16
    // bits the waits add up to 1 + 16 * 6 + 1 = 98 ms.
    for (Integer i = 0; i <= topBit; ++i) {
        if ((word >> i) & 1)
            DataHigh();
        else
            DataLow();
        ClockPulse();
    }
    line.SetRTS(false);
    WaitMs(1.0);
}

Word TKolterUSBPort::ReadBits(Byte topBit)
{
    // A missing serial object reads as 0, which the caller cannot tell from a real zero.
    if (!Comm)
        return 0;
    TComTransport line = Transport();
    // DTR still has the level of the last bit written. After SelectLow it is low and both edges
    // occur; after SelectHigh, whose last bit is 1, it is already high and only the falling edge
    // does. Either way it ends low.
    line.SetDTR(true);
    line.SetDTR(false);
    Word result = 0;
    // CTS is sampled before the clock pulse, so the first bit is taken straight after the DTR
    // pulse and each pulse moves on to the next. CTS on, off, on with topBit 2 gives 1 + 4 = 5.
    for (Integer i = 0; i <= topBit; ++i) {
        if (line.ModemLine(1))
            result = static_cast<Word>(result | (1u << i));
        ClockPulse();
    }
    return result;
}

// ---- Counter

TMini_CounterInPort::TMini_CounterInPort()
{
    PortName = ByLanguage("Zähler"_ansi, "Counter", "Compteur");
    AddPin(ByLanguage("Zählerstand"_ansi, "Count", "Compteur"), "Z", 0.0L, 5.0L, false);
    SetInputPort(true);
}

// Each read must directly follow its select word, since ReadBits itself does not say which half it
// wants. A high half of 1 and a low half of 2 give 65538. The four transfers wait 2 * (98 + 96) =
// 388 ms in all, and the circuit keeps stepping during that time.
Cardinal TMini_CounterInPort::ReadCounter()
{
    WriteBits(SelectLow, 15);
    const Word low = ReadBits(15);
    WriteBits(SelectHigh, 15);
    const Word high = ReadBits(15);
    return static_cast<Cardinal>(high) * 65536u + low;
}

void TMini_CounterInPort::MachEsJetzt()
{
    // With the port closed the pin keeps its last value.
    if (!IsOpen())
        return;
    const Cardinal count = ReadCounter();
    if (TPin* pin = PinAt(0))
        pin->SetValue(static_cast<Extended>(count));
}

TMini_CounterOutPort::TMini_CounterOutPort()
{
    PortName = "Reset";
    AddPin("Reset", "RST", 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TMini_CounterOutPort::SimStart()
{
    // Starting from false means that a pin low at the start is no edge and sends no reset.
    LastReset = false;
    TKolterUSBPort::SimStart();
}

void TMini_CounterOutPort::MachEsJetzt()
{
    if (!IsOpen())
        return;
    const bool state = PinHigh(0);
    if (state == LastReset)
        return;
    // Both edges are remembered but only the falling one sends. Pin states are compared from turn
    // to turn, so a pulse that rises and falls between two turns goes unnoticed.
    LastReset = state;
    if (!state) {
        WriteBits(ResetCount, 15);
        // The reset word is followed by the select word for the low half, so the reset command is
        // not left as the last word written.
        WriteBits(SelectLow, 15);
    }
}

// ---- D/A converter

TMini_DACOutPort::TMini_DACOutPort()
{
    PortName = ByLanguage("DAC-Ausgang", "DAC output", "Sortie DAC");
    TPin& pin = AddPin("DAC", "DAC", -10.0L, 10.0L, false);
    pin.RawMin = 0;
    pin.RawMax = 65535;
    SetInputPort(false);
}

void TMini_DACOutPort::SimStart()
{
    TKolterUSBPort::SimStart();
    // The previous run's word no longer counts, so an unchanged setting such as 1000 is sent
    // again.
    LastWord = 0xFFFF;
}

void TMini_DACOutPort::MachEsJetzt()
{
    if (!IsOpen())
        return;
    TPin* pin = PinAt(0);
    if (!pin)
        return;
    // The module's scale, whatever the pins editor made of the range.
    pin->Min = -10.0L;
    pin->Max = 10.0L;
    pin->RawMin = 0;
    pin->RawMax = 65535;
    // The scale runs backwards: raw 0, the -10 V end, becomes 65535, and raw 65535, the +10 V end,
    // becomes 0.
    const Word word = static_cast<Word>(65535 - pin->GetRawValue());
    // An unchanged word is skipped because sending it would hold the lines for about 98 ms.
    if (word == LastWord)
        return;
    LastWord = word;
    WriteBits(word, 15);
}

// ---- Word modules

void TKolterWordOutPort::SimStart()
{
    TKolterUSBPort::SimStart();
    LastWord = 0xFFFF;
}

void TKolterWordOutPort::MachEsJetzt()
{
    if (!IsOpen())
        return;
    const Word word = GetPinsAsMask16();
    if (word == LastWord)
        return;
    LastWord = word;
    // TopBit limits the transfer to the channels the module has: with 3, four bits go out and the
    // waits come to 1 + 4 * 6 + 1 = 26 ms.
    WriteBits(word, TopBit);
}

void TKolterWordInPort::MachEsJetzt()
{
    if (!IsOpen())
        return;
    // Bit 0, the first one read, belongs to channel 0. There is no change to test for beforehand,
    // so each turn costs a full read.
    SetPinsFromMask16(ReadBits(TopBit));
}

// ---- TKolterUSBInterface

TKolterUSBInterface::TKolterUSBInterface() : TKolterUSBInterface(Rows[0].Module.Device) {}

TKolterUSBInterface::TKolterUSBInterface(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    // The row's function creates the ports first, because the pin list and updatePorts work on
    // them.
    const TKolterRow& own = FamilyRow<TKolterRow>(row);
    Ports = own.MakePorts();
    BuildPinList();
    InputCount = own.InputCount;
    updatePorts();
}

void TKolterUSBInterface::setDefaultComParams()
{
    TCate& comm = GetComm();
    // Any assigned port is released before the line settings change.
    if (comm.Port() != NoPort)
        comm.SetPort(NoPort);
    // The setting is an index, not a rate, so the row's baud figure goes through BaudIndex.
    comm.SetBaudRate(BaudIndex(Line().Baud));
    comm.SetDatabits(Line().DataBits);
    comm.SetParity(Line().Parity);
    comm.SetStopbits(Line().StopBits);
}

// Sleeps 5 + 8 * 3 = 29 ms in the calling thread. DTR stays low throughout, so only RTS moves, and
// it ends low as WriteBits expects before it raises it.
void TKolterUSBInterface::wakeUpDevice()
{
    TComTransport line(GetComm());
    line.SetBreak(false);
    line.SetDTR(false);
    line.SetRTS(false);
    Pause(5);
    for (Integer i = 0; i < 8; ++i) {
        line.SetDTR(false);
        line.SetRTS(true);
        Pause(3);
        line.SetDTR(false);
        line.SetRTS(false);
    }
}

void TKolterUSBInterface::SimStart()
{
    PortCursor = 0;
    TSerialModule::SimStart();
    wakeUpDevice();
}

void TKolterUSBInterface::MachEsJetzt()
{
    // Called from the circuit stepping inside one of this device's waits:
    // the transfer under way finishes first.
    for (const auto& port : Ports)
        if (port->Waiting)
            return;
    if (Ports.empty())
        return;
    // The cursor moves before the port is served and wraps at the end. With two ports it goes 0,
    // 1, 0, so port 1 is served first after a start; with one port it stays at 0.
    PortCursor = PortCursor + 1 >= static_cast<Integer>(Ports.size()) ? 0 : PortCursor + 1;
    Ports[static_cast<std::size_t>(PortCursor)]->MachEsJetzt();
}
