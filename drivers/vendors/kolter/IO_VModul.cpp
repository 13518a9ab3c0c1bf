/*
 * Drives modules that hang on a serial line but send no serial data: DTR carries the bits out, RTS
 * frames them, CTS brings bits in, and the transmit line gives the clock. A row of Rows decides
 * the ports and whether the module is a USB or an RS232 one, which changes the clock, the waits
 * and the polarity of A/D data. SimStart opens the line and hands it to the ports as a
 * TVModulLine; from then on their MachEsJetzt shifts words in and out. The device owns the handle
 * and the ports only borrow it, so it must be taken from them before it is closed.
 */
#include "drivers/vendors/kolter/IO_VModul.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/SerialModule.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/Comm.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/TableTexts.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

using TPortList = std::vector<std::unique_ptr<TIOPort>>;

// A device row together with what this family needs. FamilyRow leads from the device row back to
// this one, so a TVModulDevice has to be constructed with the Device of an entry in Rows.
struct TVModulRow {
    TDeviceRow Device;
    bool Usb = false;
    // Makes the ports for one device; called in the constructor of TVModulDevice.
    TPortList (*MakePorts)();
    Integer InputCount = 0;
};

constexpr Integer VModulHelp = 37140;
// Limits the list on the page only: OpenLine accepts numbers up to 127.
constexpr Integer MaxComChoice = 19;

// Clock pulse lengths on RS232, and the USB A/D module's pause after a clock.
constexpr double IoBreakMs = 3.0;
constexpr double AdBreakMs = 1.0;
constexpr double AdUsbClockMs = 2.0;

// Makes a port with 16 pins named 1 to 16; the pin at index 0 has the number 1 and is the first
// bit shifted. The port class decides the direction.
template <class Port>
std::unique_ptr<Port> DigitalPort(const AnsiString& name, const AnsiString& word, const char* shortWord)
{
    auto port = std::make_unique<Port>();
    port->PortName = name;
    port->clearPins();
    for (Integer n = 1; n <= 16; ++n)
        port->AddPin(word + std::to_string(n), shortWord + std::to_string(n), 0.0L, 5.0L, false);
    port->SetInputPort(std::is_base_of_v<TVModulInPort, Port>);
    return port;
}

AnsiString RelayWord()
{
    return ByLanguage("Relais ", "Relay ", "Relais ");
}

AnsiString InputWord()
{
    return ByLanguage("Eingang ", "Input ", "Entrée "_ansi);
}

TPortList IoPorts()
{
    TPortList ports;
    ports.push_back(DigitalPort<TVModulOutPort>(ByLanguage("Relais", "Relays", "Relais"), RelayWord(), "R"));
    ports.push_back(DigitalPort<TVModulInPort>(ByLanguage("Optoeingänge"_ansi, "Opto inputs", "Entrées Opto"_ansi),
                                               InputWord(), "I"));
    return ports;
}

TPortList IoUsbPorts()
{
    TPortList ports;
    ports.push_back(DigitalPort<TVModulOutPort>(
        ByLanguage("Relais des VModul-I/O", "VModul relays", "Relais VModul"), RelayWord(), "R"));
    ports.push_back(DigitalPort<TVModulInPort>(
        ByLanguage("Opto-Eingänge des VModul-I/O"_ansi, "VModul inputs", "Entrées VModul"_ansi), InputWord(), "I"));
    return ports;
}

TPortList ProtoPorts()
{
    TPortList ports;
    ports.push_back(DigitalPort<TVModulOutPort>(ByLanguage("TTL-Ausgänge"_ansi, "TTL outputs", "Sorties TTL"),
                                                ByLanguage("Ausgang ", "Output ", "Sortie "), "O"));
    ports.push_back(DigitalPort<TVModulInPort>(ByLanguage("TTL-Eingänge"_ansi, "TTL inputs", "Entrées TTL"_ansi),
                                               InputWord(), "I"));
    return ports;
}

// Makes an A/D port with count pins at the first range. A count of 0 gives a port without pins, to
// which MiniAdPorts adds its own.
std::unique_ptr<TVModulADAInPort> AnalogPort(const AnsiString& name, Integer count)
{
    auto port = std::make_unique<TVModulADAInPort>();
    port->PortName = name;
    port->clearPins();
    const AnsiString word = ByLanguage("Analog ", "Analogue ", "Analogique ");
    for (Integer n = 0; n < count; ++n)
        port->AddPin(word + std::to_string(n), "A" + std::to_string(n), -10.0L, 10.0L, false);
    port->SetInputPort(true);
    port->SetRange(0);
    return port;
}

TPortList AdPorts()
{
    TPortList ports;
    ports.push_back(AnalogPort(ByLanguage("Analogeingänge"_ansi, "Analogue inputs", "Entrées analogiques"_ansi), 16));
    return ports;
}

TPortList MiniAdPorts()
{
    TPortList ports;
    const AnsiString name = ByLanguage("Analogeingang", "Analogue input", "Entrée analogique"_ansi);
    auto port = AnalogPort(name, 0);
    port->AddPin(name, "A", -10.0L, 10.0L, false);
    port->SetInputPort(true);
    // Needed again: the call inside AnalogPort ran before this pin existed and so set no limits.
    port->SetRange(0);
    ports.push_back(std::move(port));
    return ports;
}

// The default constructors take Rows[0] for TVModul and Rows[3] for TVModulAD, so those two places
// must keep an entry of the matching class.
const TVModulRow Rows[] = {
    {.Device = {.Class = DeviceRowClass<TVModul>("TVModul"),
                .PortName = {"VModul-I/O"},
                .Praefix = "VModul",
                .BiboName = {"Kolter\rVModul-I/O"},
                .Beschriftung = {"Kolter VModul-I/O (RS232)"},
                .HelpContext = VModulHelp,
                .OlderName = "TBTVModul"},
     .Usb = false,
     .MakePorts = &IoPorts,
     .InputCount = 16},
    {.Device = {.Class = DeviceRowClass<TVModul>("TVModulUSB"),
                .PortName = {"VModul-I/O-USB"},
                .Praefix = "VM",
                .BiboName = {"Kolter\rVModul-I/O-USB"},
                .Beschriftung = {"Kolter VModul-I/O-USB"},
                .HelpContext = VModulHelp,
                .OlderName = "TBTVModulUSB"},
     .Usb = true,
     .MakePorts = &IoUsbPorts,
     .InputCount = 16},
    {.Device = {.Class = DeviceRowClass<TVModul>("TxcomUSB"),
                .PortName = {"Kolter USB-PROTO"},
                .Praefix = "Proto",
                .BiboName = {"Kolter\rUSB-PROTO"},
                .Beschriftung = {"Kolter USB-Proto"},
                .HelpContext = VModulHelp,
                .OlderName = "TBTxcomUSB"},
     .Usb = true,
     .MakePorts = &ProtoPorts,
     .InputCount = 16},
    {.Device = {.Class = DeviceRowClass<TVModulAD>("TVModulAD"),
                .PortName = {"Kolter VModul A/D"},
                .Praefix = "VM-AD",
                .BiboName = {"Kolter\rVModul-A/D"},
                .Beschriftung = {"Kolter VModul A/D (RS232)"},
                .HelpContext = VModulHelp,
                .OlderName = "TBTVModulAD"},
     .Usb = false,
     .MakePorts = &AdPorts},
    {.Device = {.Class = DeviceRowClass<TVModulAD>("TVModulADUSB"),
                .PortName = {"VModul A/D-USB"},
                .Praefix = "VM-AD",
                .BiboName = {"Kolter\rVModul-A/D-USB"},
                .Beschriftung = {"Kolter VModul A/D-USB"},
                .HelpContext = VModulHelp,
                .OlderName = "TBTVModulADUSB"},
     .Usb = true,
     .MakePorts = &AdPorts},
    {.Device = {.Class = DeviceRowClass<TVModulAD>("TMini_AD"),
                .PortName = {"VModul A/D-USB -mini-"},
                .Praefix = "VAD",
                .BiboName = {"Kolter mini\rVModul-A/D-USB"},
                .Beschriftung = {"A/D"},
                .HelpContext = VModulHelp,
                .OlderName = "TBT_USB_AD"},
     .Usb = true,
     .MakePorts = &MiniAdPorts},
};

// The jumper ranges by code.
struct TRange {
    Extended Min, Max;
    const char* Text;
};
// The stored RangeCode is the position in this list; the first row also serves for codes beyond
// the end.
constexpr TRange Ranges[] = {
    {-10.0L, 10.0L, "+/- 10,0 V"}, {0.0L, 10.0L, "0...10,0 V"}, {-5.0L, 5.0L, "+/-  5,0 V"},
    {0.0L, 5.0L, "0 .. 5,0 V"},    {0.0L, 2.5L, "0 .. 2,5 V"},  {0.0L, 25.0L, "0 .. 25 mA (Shunt)"},
};

// The COM row (the base record holds the number); a row that shows no choice
// keeps the number.
constexpr TDeviceField VModulComField = {
    .Access = {[](const TIOPort& device) { return device.Address; },
               [](TIOPort& device, Integer number) {
                   // A negative number, as from a row without a selection, is ignored; 0 means no
                   // port.
                   if (number >= 0)
                       device.Address = number;
               }},
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"COM"},
    .Width = 130,
    .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
        return static_cast<const TVModulDevice&>(device).ComNumberList;
    },
};

const TDeviceField VModulFields[] = {VModulComField};

// The A/D module's rows: the COM and its jumper range, which the record
// holds before the device's, taken as a byte (a stored code beyond the list
// is kept; the range follows again once the channels are read).
const TDeviceField VModulADRows[] = {
    VModulComField,
    {.Access = {[](const TIOPort& device) { return Integer(static_cast<const TVModulAD&>(device).RangeCode); },
                [](TIOPort& device, Integer code) { static_cast<TVModulAD&>(device).SetRangeCode(Byte(code)); }},
     .Place = TFieldPlace::BeforeDevice,
     .Caption = {"Bereich [Jumper]", "Range [Jumper]", "Gamme [Jumper]"},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Width = 130,
     .Outside = TOutside::Keep,
     .Choices = TableTexts<Ranges, &TRange::Text>},
};

// Blocks the calling thread, unlike the ports' transfers, which wait with their own WaitMs. WakeUp
// uses it.
void Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Milliseconds since mark by the tick count, modulo 2^32: a count that
// wrapped since the mark gives the time passed all the same.
Cardinal SincePoll(Cardinal mark)
{
    // With mark 0xFFFFFFF0 and a count of 5 the result is 21.
    return GetTickCount() - mark;
}

} // namespace

std::vector<const TDeviceRow*> VModulRows()
{
    return DeviceRowList(Rows);
}

// ---- Lines

void TVModulLine::Dtr(bool on) const
{
    if (Handle)
        Handle->Escape(on ? SETDTR : CLRDTR);
}

void TVModulLine::Rts(bool on) const
{
    if (Handle)
        Handle->Escape(on ? SETRTS : CLRRTS);
}

void TVModulLine::Break(bool on) const
{
    if (Handle)
        Handle->Escape(on ? SETBREAK : CLRBREAK);
}

// Reads as false without a handle and also when the status query fails.
bool TVModulLine::Cts() const
{
    Cardinal bits = 0;
    return Handle && Handle->ModemStatus(bits) && (bits & MS_CTS_ON);
}

// Gives one clock pulse on the transmit line. RS232 modules get a break of breakMs, with the break
// cleared first so that there is an edge. USB modules get a zero byte instead: its start bit and
// seven zero data bits hold the line for 8 / 256000 s, about 31 microseconds, at the settings of
// SetUsbLine. usbWaitMs and usbBreakOff have no effect on RS232.
void TVModulLine::Clock(TIOPort& port, double breakMs, double usbWaitMs, bool usbBreakOff) const
{
    if (!Handle)
        return;
    if (!Usb) {
        Break(false);
        Break(true);
        port.WaitMs(breakMs);
        Break(false);
        return;
    }
    if (usbBreakOff)
        Break(false);
    const Byte zero = 0;
    Handle->Write(&zero, 1, 1000);
    if (usbWaitMs > 0)
        port.WaitMs(usbWaitMs);
}

// ---- Digital ports

void TVModulOutPort::set_relais(Word word)
{
    // RTS stays high for the whole word and falls after the last bit. With the waits given, a word
    // takes about 5 + 16 * (1 + 3) + 1 = 70 ms on RS232 and 18 ms plus the writes on USB.
    Line.Rts(true);
    WaitMs(Line.Usb ? 1.0 : 5.0);
    for (Integer i = 0; i < 16; ++i) {
        // Lowest bit first. The bit is on DTR for 1 ms before the clock takes it.
        Line.Dtr(((word >> i) & 1) != 0);
        WaitMs(1.0);
        Line.Clock(*this, IoBreakMs, 0, true);
    }
    Line.Rts(false);
    WaitMs(1.0);
}

void TVModulOutPort::MachEsJetzt()
{
    if (!Line)
        return;
    const Word word = GetPinsAsMask16();
    // A transfer is slow, so an unchanged word is not sent again.
    if (word == LastWord)
        return;
    set_relais(word);
    LastWord = word;
}

// Reads the 16 inputs, one bit per clock, once the pause since the last poll is over: more than 15
// ms on USB, more than 10 ms on RS232.
void TVModulInPort::MachEsJetzt()
{
    if (!Line)
        return;
    Cardinal now = GetTickCount();
    // A tick count below the mark means that the count has wrapped; the mark is set back to now
    // and the poll waits for a later step.
    if (Line.Usb && now < LastPoll)
        LastPoll = now;
    if (now - LastPoll <= (Line.Usb ? 15u : 10u))
        return;
    // The load pulse takes the inputs into the module's shift register.
    Line.Rts(false);
    // The load pulse is given on DTR while RTS is low; in set_relais RTS is high while DTR carries
    // data.
    Line.Dtr(true);
    WaitMs(1.0);
    Line.Dtr(false);
    if (Line.Usb)
        Line.Rts(false);
    for (std::size_t n = 0; n < Pins.size() && n < 16; ++n) {
        // The load pulse already puts the first input on CTS, so the line is read before the clock
        // that moves on to the next.
        ChannelAt(n).SetValue(Line.Cts() ? 5.0L : 0.0L);
        Line.Clock(*this, IoBreakMs, 7.0, true);
    }
    // On RS232 the pause counts from the end of the transfer, on USB from its start.
    if (!Line.Usb)
        now = GetTickCount();
    LastPoll = now;
}

// ---- Analogue port

void TVModulADAInPort::SetRange(Byte code)
{
    // A code beyond the list falls back to +/-10 V; the port does not keep the code.
    const TRange& range = code < std::size(Ranges) ? Ranges[code] : Ranges[0];
    for (const auto& pin : Pins) {
        pin->RawMin = 0;
        pin->RawMax = 65535;
        pin->Min = range.Min;
        pin->Max = range.Max;
    }
}

void TVModulADAInPort::KanalAnfordern()
{
    // The byte Channel + 1, least significant bit first, framed by RTS.
    const Byte request = static_cast<Byte>(Channel + 1);
    // Makes the next step that is due a Receive, which fetches what is asked for here.
    Requested = true;
    Line.Rts(true);
    WaitMs(Line.Usb ? 1.0 : 2.0);
    for (Integer i = 0; i < 8; ++i) {
        // For channel 4 the byte is 5, so DTR goes 1, 0, 1 and then 0 five times.
        Line.Dtr(((request >> i) & 1) != 0);
        WaitMs(1.0);
        Line.Clock(*this, AdBreakMs, AdUsbClockMs, false);
    }
    Line.Rts(false);
}

void TVModulADAInPort::Receive()
{
    // Loads the result into the shift register; the first bit is then on CTS before any clock.
    Line.Dtr(true);
    WaitMs(1.0);
    Line.Dtr(false);
    Integer value = 0;
    for (Integer i = 0; i < 16; ++i) {
        // The USB modules send their data inverted.
        if (Line.Cts() != Line.Usb)
            value |= 1 << i;
        Line.Clock(*this, AdBreakMs, AdUsbClockMs, false);
    }
    // Channel still names the channel that was requested, so the value must be stored before it
    // moves on.
    if (TPin* pin = PinAt(Channel))
        pin->SetRawValue(value);
    // After channel 15 of 16 comes 0 again; the mini module with its single pin stays at 0.
    Channel = Channel + 1u < Pins.size() ? static_cast<Byte>(Channel + 1) : Byte(0);
    Requested = false;
}

// Alternates between request and receipt, one of them per call and at least 9 ms apart, which
// leaves the module time between the two. Sixteen channels therefore take 32 such steps.
void TVModulADAInPort::MachEsJetzt()
{
    if (!Line)
        return;
    if (SincePoll(LastPoll) <= 8)
        return;
    if (!Requested)
        KanalAnfordern();
    else
        Receive();
    // Read afresh, so the pause starts when the transfer has ended.
    LastPoll = GetTickCount();
}

// ---- TVModulDevice

TVModulDevice::TVModulDevice(const TDeviceRow& row) : TIOInterface(row)
{
    // Made in the base class so that the ports exist when the constructors of the derived classes
    // build the pin list.
    Ports = FamilyRow<TVModulRow>(row).MakePorts();
}

bool TVModulDevice::Usb() const
{
    const TDeviceRow* row = Row();
    // Without a row the module counts as an RS232 one.
    return row && FamilyRow<TVModulRow>(*row).Usb;
}

void TVModulDevice::getKonfigData()
{
    TIOInterface::getKonfigData();
    // Filled once. The position in the list is the COM number itself, with entry 0 for no port.
    if (ComNumberList.empty()) {
        ComNumberList.push_back(Translate("Kein"));
        for (Integer n = 1; n <= MaxComChoice; ++n)
            ComNumberList.push_back("COM " + std::to_string(n));
    }
    if (!KonfigDialog)
        return;
    SetPinEditorPorts(Ports);
}

void TVModulDevice::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteInteger(section, "COM", Address);
}

void TVModulDevice::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    const Integer number = ini.ReadInteger(section, "COM", 0);
    // Anything outside 0 to 127 becomes 0, no port: 200 in the file leaves the module unconnected.
    Address = number >= 0 && number < 128 ? number : 0;
    updatePorts();
}

void TVModulDevice::OpenLine()
{
    // The ports hold a plain pointer to the handle, so they are given an empty line before the
    // handle goes.
    HandOut({});
    ComHandle.reset();
    if (Address > 0 && Address < 128) {
        int error = 0;
        ComHandle = OpenSerialLine(Address, error);
    }
    // If no line was opened, the pointer is null and the ports skip their transfers.
    HandOut({ComHandle.get(), Usb()});
}

void TVModulDevice::SetUsbLine()
{
    if (!ComHandle)
        return;
    TLineSettings settings;
    settings.BaudRate = 256000;
    // Seven data bits keep the zero byte that Clock sends, and so the clock pulse, short.
    settings.DataBits = 7;
    settings.Parity = 0;
    settings.StopBits = 0;
    // DTR and RTS are switched by hand as data and frame, so the driver must not control them.
    settings.DtrControl = false;
    settings.RtsControl = false;
    ComHandle->SetLine(settings);
}

// Gives eight RTS pulses of 3 ms with DTR low and no clock, so no data is shifted. It blocks for
// about 5 + 8 * 3 = 29 ms and does nothing without an open line.
void TVModulDevice::WakeUp()
{
    const TVModulLine line{ComHandle.get(), Usb()};
    if (!line)
        return;
    line.Break(false);
    line.Dtr(false);
    line.Rts(false);
    Pause(5);
    for (Integer i = 0; i < 8; ++i) {
        line.Dtr(false);
        line.Rts(true);
        Pause(3);
        line.Dtr(false);
        line.Rts(false);
    }
}

void TVModulDevice::SimStop()
{
    TIOInterface::SimStop();
    // First the ports lose the line, then the handle is closed; the other order would leave them a
    // dangling pointer.
    HandOut({});
    ComHandle.reset();
}

void TVModulDevice::MachEsJetzt()
{
    // The ports of a module share the same control lines. While one is still waiting inside a
    // transfer the whole step is dropped, so that no second transfer mixes with it.
    for (const auto& port : Ports)
        if (port->Waiting)
            return;
    TIOInterface::MachEsJetzt();
}

// ---- TVModul

TVModul::TVModul() : TVModul(Rows[0].Device) {}

TVModul::TVModul(const TDeviceRow& row) : TVModulDevice(row)
{
    BuildPinList();
    InputCount = FamilyRow<TVModulRow>(row).InputCount;
    Address = 0;
    updatePorts();
}

// Both ports get a copy of the same line, so their transfers have to follow one another.
void TVModul::HandOut(const TVModulLine& line)
{
    OutPort().Line = line;
    InPort().Line = line;
}

void TVModul::SimStart()
{
    // Closes a handle left from before, so the COM port is free when OpenLine asks for it.
    ComHandle.reset();
    TIOInterface::SimStart();
    OpenLine();
    OutPort().LastWord = 1;
    InPort().LastPoll = 0;
    if (Usb()) {
        // Needs the handle from OpenLine, and comes before WakeUp so that the pulses run on the
        // final settings.
        SetUsbLine();
        WakeUp();
    }
}

void TVModul::resetValues()
{
    ResetThroughRestart();
}

std::span<const TDeviceField> TVModulDevice::Fields() const
{
    return VModulFields;
}

void TVModul::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // The COM port is opened only in SimStart, so a changed number takes effect through a restart.
    if (KonfigChanged())
        resetValues();
}

// ---- TVModulAD

TVModulAD::TVModulAD() : TVModulAD(Rows[3].Device) {}

TVModulAD::TVModulAD(const TDeviceRow& row) : TVModulDevice(row)
{
    BuildPinList();
    InputCount = 0;
    Address = 0;
    updatePorts();
}

void TVModulAD::HandOut(const TVModulLine& line)
{
    InPort().Line = line;
}

std::span<const TDeviceField> TVModulAD::Fields() const
{
    return VModulADRows;
}

void TVModulAD::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The base class has just read the channels, so the limits for the stored code are set again
    // on their pins.
    SetRangeCode(RangeCode);
}

// Keeps the code even if the list lacks it: 9 stays 9 in the record while the pins use +/-10 V.
// The pin list is built again after the limits have changed.
void TVModulAD::SetRangeCode(Byte code)
{
    RangeCode = code;
    InPort().SetRange(code);
    BuildPinList();
}

void TVModulAD::SimStart()
{
    ComHandle.reset();
    TIOInterface::SimStart();
    OpenLine();
    TVModulADAInPort& port = InPort();
    // Starts with a request for channel 0; a request left over from an earlier run would otherwise
    // make the first step a Receive.
    port.Requested = false;
    port.Channel = 0;
    port.LastPoll = 0;
    // Given to both module kinds; a USB module gets the pulses a second time once its line
    // settings are in place.
    WakeUp();
    if (Usb()) {
        SetUsbLine();
        WakeUp();
    }
}
