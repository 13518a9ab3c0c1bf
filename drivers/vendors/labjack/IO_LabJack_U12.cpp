/*
 * Drives the box as ten ports that share one ActiveX control owned by the device. The constructor
 * makes one port per kind in enum order, and updatePorts lends each port the control's pointer.
 * SimStart hands out the pointers before the analogue port needs them to fetch its list codes.
 * From then on MachEsJetzt paces Transfer, which turns pin values into bit masks and voltages,
 * sends them, and writes the answers back to the input pins. Sample makes the analogue calls with
 * the codes stored at the start.
 */
#include "drivers/vendors/labjack/IO_LabJack_U12.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/ChannelFields.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/ActiveXControl.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace {

using U = TLabJackU12PortKind;

const TDeviceRow LabJackU12RowTable[] = {
    {.Class = DeviceRowClass<TLabJack_U12>("TLabJack_U12"),
     .PortName = {"LabJack U12"},
     .Praefix = "LJ",
     .BiboName = {"LabJack U12"},
     .Beschriftung = {"LabJack U12"},
     .HelpContext = 18820,
     .OlderName = "TBTLabJack_U12"},
};

// What the driver calls of the U12 control.
enum : Integer {
    U12Sample = 1,     // four analogue readings of a channel list
    U12ListCode = 2,   // four channels or gains as one list code
    U12Transfer = 6,   // directions, output states, counter and analogue outputs in one call
};
constexpr Integer U12Channels = 4;
constexpr Integer U12FirstPair = 8;   // the channel numbers of the differential pairs
// The ranges by index, which is also the gain code.
constexpr Extended U12RangeVolts[] = {20, 10, 5, 4, 2.5L, 2, 1.25L, 1};
// Has to keep the order and length of U12RangeVolts: the chosen text's index is stored as the
// range and picks the volts.
const char* const U12RangeTexts[] = {"+/- 20 V",  "+/- 10 V", "+/- 5 V",    "+/- 4 V",
                                     "+/- 2,5 V", "+/- 2 V",  "+/- 1,25 V", "+/- 1 V"};

// The index is held to 0..7, so -1 gives 20 V and 9 gives 1 V.
Extended U12Range(Integer index)
{
    return U12RangeVolts[std::size_t(std::clamp<Integer>(index, 0, Integer(std::size(U12RangeVolts)) - 1))];
}

AnsiString U12Number(Integer n)
{
    return std::to_string(n);
}

// A call's own answer: 0 is done, anything else the control's error code.
bool U12Done(const TOleResult& result)
{
    // An answer that holds no integer counts as 1 and so as failed.
    return result.As<Integer>().value_or(1) == 0;
}

// The Local ID the box is opened with, typed as a decimal number.
const TDeviceField U12Fields[] = {
    {.Access = FieldOf<TIOPort, &TIOPort::Address>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Local ID (LJControlPanel)"},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Width = 50,
     .MaxLength = 4,
     .FromText = DecimalFromText},
};

} // namespace

std::vector<const TDeviceRow*> LabJackU12Rows()
{
    return DeviceRowList(LabJackU12RowTable);
}

// ---- TLabJack_U12Port

TLabJack_U12Port::TLabJack_U12Port(TLabJackU12PortKind kind) : Kind(kind)
{
    // Adds numbered 0..5 V pins; their order fixes which bit each one has in HighMask and
    // SetFromMask.
    const auto lines = [this](const AnsiString& description, const AnsiString& shortName, Integer count, bool input) {
        for (Integer n = 0; n < count; ++n)
            AddPin(description + U12Number(n), shortName + U12Number(n), 0.0L, 5.0L, false);
        SetInputPort(input);
    };
    switch (kind) {
    case U::AIn:
        PortName = ByLanguage<AnsiString>("Analog IN", "Analogue IN", "Analogique IN");
        // Gain index 1 stands for 10 V in U12RangeVolts and so matches the -10..10 span. Even pins
        // differ in the last argument because they carry the mode and range of their pair.
        for (Integer n = 0; n < 8; ++n)
            AddPin(PortName + U12Number(n), "AI" + U12Number(n), -10.0L, 10.0L, n % 2 == 0).DriverInts[2] = 1;
        SetInputPort(true);
        break;
    case U::AOut:
        PortName = ByLanguage<AnsiString>("Analog OUT", "Analogue OUT", "Analogique OUT");
        lines(PortName, "AO", 2, false);
        break;
    case U::IOIn:
        PortName = "Digital IN IO0..IO3";
        lines("Digital IN IO", "IO", 4, true);
        break;
    case U::IOOut:
        PortName = "Digital OUT IO0..IO3";
        lines("Digital OUT IO", "IO", 4, false);
        break;
    case U::IODirection:
        PortName = ByLanguage<AnsiString>("Richtung DIO0..DIO3 (Low=Ausgang)", "Direction DIO0..DIO3 (Low=Output)",
                                          "Direction DIO0..DIO3 (Low=Output)");
        lines(ByLanguage<AnsiString>("Richtung IO", "Direction IO", "Direction IO"), "DIO", 4, false);
        break;
    case U::DIn:
        PortName = "Digital IN D0..D15";
        lines("Digital IN D", "DI", 16, true);
        break;
    case U::DOut:
        PortName = "Digital OUT D0..D15";
        lines("Digital OUT D", "DO", 16, false);
        break;
    case U::DDirection:
        PortName = ByLanguage<AnsiString>("Richtung DD0..DD15 (Low=Ausgang)", "Direction DD0..DD15 (Low=Output)",
                                          "Direction DD0..DD15 (Low=Output)");
        lines(ByLanguage<AnsiString>("Richtung D", "Direction D", "Direction D"), "DD", 16, false);
        break;
    case U::Control:
        PortName = ByLanguage<AnsiString>("Steuerung", "Control", "Commande");
        // Transfer takes pin 0 as the reset and pin 1 as the LED, so these two must stay in this
        // order.
        AddPin("Reset counter", "/RES", 0.0L, 5.0L, false);
        AddPin("LED", "LED", 0.0L, 5.0L, false);
        SetInputPort(false);
        break;
    case U::Counter:
        PortName = ByLanguage<AnsiString>("Zähler"_ansi, "Counter", "Compteur");
        AddPin(ByLanguage<AnsiString>("Zählerstand"_ansi, "Count", "Compteur"), "CNT", 0.0L, 0.0L, false);
        SetInputPort(true);
        break;
    }
}

// Pins 0 and 2 at 5.0 with the rest at 0 give 1 | 4 = 5. The limit of 32 keeps the shift within
// the width of a Cardinal.
Cardinal TLabJack_U12Port::HighMask() const
{
    Cardinal mask = 0;
    for (std::size_t n = 0; n < Pins.size() && n < 32; ++n)
        if (ChannelAt(n).GetValue() > 2.5L)
            mask |= 1u << n;
    return mask;
}

// The counterpart of HighMask: mask 5 sets pins 0 and 2 to 5.0 and the others to 0.0.
void TLabJack_U12Port::SetFromMask(Cardinal mask)
{
    for (std::size_t n = 0; n < Pins.size() && n < 32; ++n)
        ChannelAt(n).SetValue((mask >> n) & 1 ? 5.0L : 0.0L);
}

// Fetches the codes once per run, so that Transfer need not ask for them at each sampling. Other
// ports, and a port without a control, stop after the base class's start.
void TLabJack_U12Port::SimStart()
{
    TIOPort::SimStart();
    if (Kind != U::AIn || !Control)
        return;
    const auto code = [this](Integer a, Integer b, Integer c, Integer d) {
        // An answer without an integer leaves the code at 0.
        return Control->Call(U12ListCode, a, b, c, d).As<Integer>().value_or(0);
    };
    CodesSE0 = code(0, 1, 2, 3);
    CodesSE4 = code(4, 5, 6, 7);
    CodesDiff = code(U12FirstPair, U12FirstPair + 1, U12FirstPair + 2, U12FirstPair + 3);
    // Pair k keeps its gain on its even pin 2k; a missing pin counts as gain index 0.
    const auto gain = [this](std::size_t pin) { return pin < Pins.size() ? ChannelAt(pin).DriverInts[2] : 0; };
    GainsDiff = code(gain(0), gain(2), gain(4), gain(6));
}

// ---- TLabJack_U12

TLabJack_U12::TLabJack_U12() : TLabJack_U12(LabJackU12RowTable[0]) {}

TLabJack_U12::TLabJack_U12(const TDeviceRow& row)
    : TIOInterface(row), control_(TActiveXControl::Create(LabJackU12ClassId))
{
    // Port() casts and indexes Ports by kind, so the order must be that of the enum and Counter
    // must stay its last entry, or this bound has to change.
    for (Integer kind = 0; kind <= Integer(U::Counter); ++kind)
        Ports.push_back(std::make_unique<TLabJack_U12Port>(TLabJackU12PortKind(kind)));
    Address = 0;
    AddressKey = "Device";
    updatePorts();
    BuildPinList();
}

// Defined here because the header only declares TActiveXControl, and the unique_ptr needs the full
// type to delete it.
TLabJack_U12::~TLabJack_U12() = default;

// The ports only borrow the pointer, control_ keeps the ownership. Without a control they get
// null, which the port's SimStart checks.
void TLabJack_U12::updatePorts()
{
    TIOInterface::updatePorts();
    for (const auto& port : Ports)
        static_cast<TLabJack_U12Port&>(*port).Control = control_.get();
}

Integer TLabJack_U12::showKonfigDialog()
{
    if (!control_)
        ShowDriverMissing(PortName);
    return TIOInterface::showKonfigDialog();
}

void TLabJack_U12::getKonfigData()
{
    TIOInterface::getKonfigData();
    OfferChannelPages();
}

std::span<const TDeviceField> TLabJack_U12::Fields() const
{
    return U12Fields;
}

void TLabJack_U12::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

namespace {

// The page of an even analogue input: its mode and its range.
const TChannelField U12ChannelFields[] = {
    {.Caption = {"Modus", "Mode", "Mode"},
     .Choices = [](const TIOPort&, const TPin&) {
         // The position in this list is the mode that Get and Set exchange: 0 is single ended, 1
         // differential.
         return std::vector<AnsiString>{"Single ended", "Differential"};
     },
     .Get = [](const TPin& channel) { return Integer(channel.DriverByte1 ? 1 : 0); },
     .Set = [](TPin& channel, Integer mode) { channel.DriverByte1 = Byte(mode == 1); }},
    {.Caption = {"Bereich", "Range", "Gamme"},
     .Choices = [](const TIOPort&, const TPin&) {
         return std::vector<AnsiString>(std::begin(U12RangeTexts), std::end(U12RangeTexts));
     },
     .Get = [](const TPin& channel) { return channel.DriverInts[2]; },
     .Set =
         [](TPin& channel, Integer range) {
             // The limits follow from the held index: 2 gives Max 5 and Min -5. The gain codes are
             // built from this index in the port's SimStart, so a new range reaches the box with
             // the next start.
             channel.DriverInts[2] = std::clamp<Integer>(range, 0, Integer(std::size(U12RangeVolts)) - 1);
             channel.Max = U12Range(channel.DriverInts[2]);
             channel.Min = -channel.Max;
         }},
};

} // namespace

void TLabJack_U12::EditPin(TPin& channel)
{
    EditChannelFields(*this, channel, U12ChannelFields);
}

void TLabJack_U12::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The range index decides the span, whatever Min the record holds.
    const TIOPort& inputs = Port(U::AIn);
    for (std::size_t i = 0; i < inputs.Pins.size(); ++i) {
        // The span is made symmetrical from the loaded Max: a Max of 5 gives a Min of -5.
        inputs.ChannelAt(i).Min = -inputs.ChannelAt(i).Max;
        inputs.ChannelAt(i).Configurable = i % 2 == 0;
    }
    updatePorts();
    BuildPinList();
}

void TLabJack_U12::SimStart()
{
    // Has to come before the base class's start, as a port whose Control is null fetches no list
    // codes.
    updatePorts();
    // Counting from now puts the first transfer more than 100 ms after the start.
    LastTransfer = GetTickCount();
    TIOInterface::SimStart();
}

void TLabJack_U12::MachEsJetzt()
{
    const Cardinal now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x64 it is
    // 116, and a transfer is due. Exactly 100 still waits.
    if (Cardinal(now - LastTransfer) <= TransferIntervalMs)
        return;
    // Set before the transfer, so that a failing one also waits the full interval before the next
    // try.
    LastTransfer = now;
    if (!control_)
        return;
    // A control that raises ends this transfer; the next one tries again.
    try {
        Transfer();
    } catch (...) {
    }
}

// Address is copied because the control gets the Local ID by reference and may write to it. The
// readings are cleared first, so none of the previous group's values remain, and the stamp is the
// time just before the call.
bool TLabJack_U12::Sample(Integer channels, Integer gains, Integer led, std::array<float, 4>& readings, Int64& stamp)
{
    Integer localId = Address;
    Integer state = 0;
    Integer unused = 0;
    readings = {};
    stamp = QueryPerformanceCounter();
    return U12Done(control_->Call(U12Sample, OleRef(localId), Integer(0), OleRef(state), Integer(0), led,
                                  U12Channels, channels, gains, Integer(0), OleRef(unused), OleRef(readings[0]),
                                  OleRef(readings[1]), OleRef(readings[2]), OleRef(readings[3])));
}

// Sends the outputs first, then samples. The first failed call returns at once, and pins already
// written in this round keep their new values.
bool TLabJack_U12::Transfer()
{
    TLabJack_U12Port& control = Port(U::Control);
    // The reset is active low: a low pin, or a port without pins, sends 1.
    const Integer reset = control.Pins.empty() || control.ChannelAt(0).ReadsLow() ? 1 : 0;
    const Integer led = control.PinHigh(1) ? 1 : 0;
    // A direction pin that is low makes its line an output (bit set).
    const Integer dirIO = Integer(~Port(U::IODirection).HighMask() & 0x000F);
    const Integer dirD = Integer(~Port(U::DDirection).HighMask() & 0xFFFF);
    // Both states travel by reference: they go in as the output pins' bits, and what they hold
    // after the call fills the digital input ports at the end.
    Integer stateIO = Integer(Port(U::IOOut).HighMask());
    Integer stateD = Integer(Port(U::DOut).HighMask());
    const TIOPort& outputs = Port(U::AOut);
    std::array<float, 2> analog{};
    for (std::size_t i = 0; i < analog.size() && i < outputs.Pins.size(); ++i) {
        const TPin& output = outputs.ChannelAt(i);
        const Extended value = ClampValue(output.GetValue(), output.Min, output.Max);
        // A value that is not finite even after clamping is sent as the pin's Min; an output
        // without a pin stays at 0.
        analog[i] = std::isfinite(double(value)) ? float(value) : float(output.Min);
    }
    Integer localId = Address;
    double count = 0;
    if (!U12Done(control_->Call(U12Transfer, OleRef(localId), Integer(0), dirD, dirIO, OleRef(stateD),
                                OleRef(stateIO), Integer(1), reset, OleRef(count), analog[0], analog[1])))
        return false;
    if (std::isfinite(count) && !Port(U::Counter).Pins.empty())
        Port(U::Counter).ChannelAt(0).SetValue(count);

    TLabJack_U12Port& inputs = Port(U::AIn);
    std::array<float, 4> readings{};
    Int64 stamp = 0;
    // All eight inputs are read single ended with gain 0, in two groups of four; reading k of the
    // second group belongs to pin 4 + k.
    for (const Integer first : {0, 4}) {
        if (!Sample(first == 0 ? inputs.CodesSE0 : inputs.CodesSE4, 0, led, readings, stamp))
            return false;
        for (Integer k = 0; k < U12Channels; ++k) {
            const std::size_t pin = std::size_t(first + k);
            if (pin < inputs.Pins.size() && std::isfinite(readings[std::size_t(k)])) {
                inputs.ChannelAt(pin).SetValue(readings[std::size_t(k)]);
                inputs.ChannelAt(pin).TimeStamp = stamp;
            }
        }
    }
    // Sampled after the single-ended groups, so that a differential pair's reading replaces the
    // values just written to its two pins.
    if (!Sample(inputs.CodesDiff, inputs.GainsDiff, led, readings, stamp))
        return false;
    // A differential pair shows its reading on both of its pins.
    for (std::size_t k = 0; k < std::size_t(U12Channels) && 2 * k + 1 < inputs.Pins.size(); ++k) {
        // The mode sits on the even pin: pair 1 is decided by pin 2 and written to pins 2 and 3.
        // Pairs in single-ended mode keep their own readings.
        if (!inputs.ChannelAt(2 * k).DriverByte1 || !std::isfinite(readings[k]))
            continue;
        for (const std::size_t pin : {2 * k, 2 * k + 1}) {
            inputs.ChannelAt(pin).SetValue(readings[k]);
            inputs.ChannelAt(pin).TimeStamp = stamp;
        }
    }
    // Reached only when the combined call and all three samplings succeeded.
    Port(U::IOIn).SetFromMask(Cardinal(stateIO));
    Port(U::DIn).SetFromMask(Cardinal(stateD));
    return true;
}
