/*
 * Drives an analogue and digital I/O card through the TMe4000 library binding. The constructor
 * creates six ports in a fixed order (analogue in, analogue out, digital A to D), and the
 * accessors find them by that position. At the start the ports turn their settings into what the
 * library takes: range and mode codes per input channel, a direction per digital port. In each
 * step inputs are read afresh, while outputs are sent when they differ from the value last
 * written. Dialog rows act on the ports at once, and the device's own pin list is then rebuilt
 * from the ports.
 */
#include "drivers/vendors/meilhaus/IO_Meilhaus_ME4600.h"

#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/ChannelFields.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>

namespace {

const TDeviceRow ME4600RowTable[] = {
    {.Class = DeviceRowClass<TME4600>("TME4600"),
     .PortName = {"Meilhaus ME-4600-Karte", "Meilhaus ME-4600 card", "Carte d\xB4" "extension Meilhaus ME-4600"},
     .Praefix = "ME4600-",
     .BiboName = {"Meilhaus\rME-4600"},
     .Beschriftung = {"ME-4600"},
     .ListAtEnd = 1},
};

// Range code by polarity and range index.
constexpr Cardinal ME4600RangeCodes[2][2] = {{0x20204, 0x20203}, {0x20202, 0x20201}};
// Indexed by DriverByte1: mode 0 gives 0x20301, mode 1 gives 0x20302.
constexpr Cardinal ME4600ModeCodes[2] = {0x20301, 0x20302};
constexpr Cardinal ME4600AnalogInTrigger = 0x20401;
constexpr Cardinal ME4600AnalogOutTrigger = 0x30101;
constexpr Cardinal ME4600DigitalInput = 0x40201;
constexpr Cardinal ME4600DigitalOutput = 0x40202;
// Outputs start at a value no pin holds, so the first step writes them all.
constexpr Extended ME4600NotWritten = -111.0L;
// Volts in either direction. The pins' range and the clamp before a write both use it, so the two
// cannot drift apart.
constexpr Extended ME4600OutputLimit = 10.0L;

AnsiString ME4600ChannelText(Integer k)
{
    return ByLanguage<AnsiString>("Kanal ", "Channel ", "Canal ") + std::to_string(k);
}

// A digital port's record after the port's: its direction.
const TDeviceField ME4600DFields[] = {
    {.Access = FieldOf<TME4600DPort, &TME4600DPort::Direction, &TME4600DPort::SetDirection>,
     .Min = 0,
     .Max = 1},
};

const std::vector<AnsiString>& ME4600DirectionTexts(const TIOPort&)
{
    // Static because the caller receives a reference; filled again at each call, so the texts are
    // translated anew.
    static std::vector<AnsiString> texts;
    texts = {Translate("Eingang"), Translate("Ausgang")};
    return texts;
}

// A digital port's direction row: it shows at once in the pins.
template <Integer Port>
constexpr TDeviceField ME4600DirectionRow(const char* caption)
{
    // The port number is a template argument because these lambdas capture nothing: each port gets
    // its own set of functions.
    return {.Access = {[](const TIOPort& device) {
                           return Integer(static_cast<const TME4600&>(device).DigitalPort(Port).Direction);
                       },
                       [](TIOPort& device, Integer direction) {
                           static_cast<TME4600&>(device).DigitalPort(Port).SetDirection(direction == 1 ? 1 : 0);
                       }},
            .Place = TFieldPlace::InBaseRecord,
            .Caption = {caption},
            .Width = 130,
            .Choices = ME4600DirectionTexts,
            .Changed = [](TIOPort& device, Integer direction) {
                static_cast<TME4600&>(device).DirectionChanged(Port, direction);
            }};
}

// The rows (the ports' records hold their values): the card, the channel
// count, which shows at once in the pins, and the directions.

const TDeviceField ME4600Fields[] = {
    MeilhausCardRow(130),
    {.Access = {}, .Place = TFieldPlace::Heading, .Caption = {"A/D", "ADC", "N/A"}},
    {.Access = {[](const TIOPort& device) {
                    // The count is not kept in a field of its own; the number of pins is the
                    // setting.
                    return Integer(static_cast<const TME4600&>(device).AnalogIn().Pins.size());
                },
                [](TIOPort& device, Integer count) { static_cast<TME4600&>(device).SetChannels(count); }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Kanäle"_ansi, "Channels", "Canaux"},
     .Min = 1,
     .Max = TME4600AInPort::MaxChannels,
     .Width = 50,
     .Changed = [](TIOPort& device, Integer count) { static_cast<TME4600&>(device).ChannelsChanged(count); }},
    {.Access = {}, .Place = TFieldPlace::Heading, .Caption = {"Richtung", "Direction", "Direction"}},
    ME4600DirectionRow<0>("Port A"),
    ME4600DirectionRow<1>("Port B"),
    ME4600DirectionRow<2>("Port C"),
    ME4600DirectionRow<3>("Port D"),
};
// The table above has one direction row written out per port, so another port count stops the
// build here until the rows are changed too.
static_assert(TME4600::DigitalPorts == 4);

} // namespace

std::vector<const TDeviceRow*> ME4600Rows()
{
    return DeviceRowList(ME4600RowTable);
}

// ---- TME4600AInPort

TME4600AInPort::TME4600AInPort()
{
    SetChannelCount(4);
}

// Adds and removes at the end of the list, so channels below the new count are untouched: from 4
// to 6 appends channels 4 and 5, from 6 to 2 drops 5 down to 2. A request for 0 becomes 1, one for
// 40 becomes 32. The device's pin list is not rebuilt here; the caller has to do that.
void TME4600AInPort::SetChannelCount(Integer n)
{
    n = std::clamp(n, 1, MaxChannels);
    while (Integer(Pins.size()) > n)
        Pins.pop_back();
    while (Integer(Pins.size()) < n) {
        const Integer k = Integer(Pins.size());
        TPin& channel = AddPin(ME4600ChannelText(k), "AD" + std::to_string(k), 0.0L, 0.0L, true);
        channel.Direction = PinHardwareInput;
    }
}

void TME4600AInPort::SimStart()
{
    TIOPort::SimStart();
    if (!TMe4000::Loaded())
        return;
    // The codes are looked up once, and the steps just pass them on. Both settings index the
    // tables, so they are checked first; a channel with a value outside keeps the codes it had.
    // Polarity 1 with range 0 gives ME4600RangeCodes[1][0], 0x20202.
    for (const auto& channel : Pins) {
        const Byte mode = channel->DriverByte1;
        const Byte polarity = channel->DriverByte2;
        const Integer range = channel->DriverInts[0];
        if (polarity <= 1 && range >= 0 && range <= 1)
            channel->DriverInts[1] = Integer(ME4600RangeCodes[polarity][range]);
        if (mode <= 1)
            channel->DriverInts[2] = Integer(ME4600ModeCodes[mode]);
    }
}

void TME4600AInPort::MachEsJetzt()
{
    if (!TMe4000::Loaded())
        return;
    for (std::size_t k = 0; k < Pins.size(); ++k) {
        TPin& channel = ChannelAt(k);
        const auto range = Cardinal(channel.DriverInts[1]);
        Word count = 0;
        TMe4000::Call(&TMe4000Exports::me4000AISingle, Cardinal(Address), Cardinal(k), range,
                      Cardinal(channel.DriverInts[2]), ME4600AnalogInTrigger, 0u, 0u, &count);
        double volts = 0;
        // The conversion needs the same range code as the reading, since one raw count stands for
        // different voltages in different ranges.
        TMe4000::Call(&TMe4000Exports::me4000AIDigitToVolt, Cardinal(count), range, &volts);
        channel.SetValue(volts);
    }
}

void TME4600AInPort::readFromStream(TStream& stream, TReader& reader)
{
    // The pins come out of the record, so their number is checked after the base has read them. An
    // empty list is refused as well, matching the lower limit of 1 in SetChannelCount.
    TAInPort::readFromStream(stream, reader);
    if (Pins.empty() || Integer(Pins.size()) > MaxChannels)
        throw EReadError(SInvalidPropertyValue);
}

// ---- TME4600AOutPort

TME4600AOutPort::TME4600AOutPort()
{
    PortName = ByLanguage("Analogausgänge"_ansi, "Analogue outputs", "Sorties analogiques");
    for (Integer n = 0; n < 4; ++n) {
        TPin& channel = AddPin(ME4600ChannelText(n), "DA" + std::to_string(n), -ME4600OutputLimit,
                               ME4600OutputLimit, false);
        // 4096 raw steps cover the 20 V span, about 4.9 mV for one step.
        channel.RawMin = 0;
        channel.RawMax = 4095;
    }
    SetInputPort(false);
}

void TME4600AOutPort::SimStart()
{
    TIOPort::SimStart();
    // A clamped value lies between -10 and 10 and so cannot equal -111. Without this an output
    // unchanged since the last run would not be written in the first step.
    for (const auto& channel : Pins)
        channel->LastSentValue = ME4600NotWritten;
}

void TME4600AOutPort::MachEsJetzt()
{
    if (!TMe4000::Loaded())
        return;
    for (std::size_t i = 0; i < Pins.size(); ++i) {
        TPin& channel = ChannelAt(i);
        // The pin holds what is written. The limited value is what is
        // compared, so a value out of range (NaN too) goes out once.
        const Extended given = channel.GetValue();
        // A pin at 12 V is set back to 10 V and 10 is written. If the circuit sets 12 V again, the
        // clamped 10 equals LastSentValue and nothing more is sent.
        const Extended value = ClampValue(given, -ME4600OutputLimit, ME4600OutputLimit);
        if (value != given)
            channel.SetValue(value);
        if (value == channel.LastSentValue)
            continue;
        Word count = 0;
        TMe4000::Call(&TMe4000Exports::me4000AOVoltToDigit, double(value), &count);
        TMe4000::Call(&TMe4000Exports::me4000AOSingle, Cardinal(Address), Cardinal(i), ME4600AnalogOutTrigger, 0u,
                      0u, Cardinal(count));
        channel.LastSentValue = value;
    }
}

// ---- TME4600DPort

void TME4600DPort::SetPortLetter(char letter)
{
    Letter = letter;
    // The old pins go first, so a second call leaves eight pins and not sixteen. PortName is not
    // touched here: SetDirection builds it from Letter and must therefore run afterwards.
    clearPins();
    for (Integer n = 0; n < 8; ++n)
        AddPin(AnsiString("Port ") + letter + " - Bit" + std::to_string(n), letter + std::to_string(n), 0.0L, 5.0L,
               false);
    SetInputPort(Direction == 0);
}

// Any value but 0 counts as output. Calling it with the present direction is useful too, as that
// rebuilds the name: letter B with direction 0 gives "Port B (Input)" in English.
void TME4600DPort::SetDirection(Byte direction)
{
    Direction = direction ? 1 : 0;
    SetInputPort(Direction == 0);
    PortName = AnsiString("Port ") + Letter +
               (Direction == 0 ? ByLanguage<AnsiString>(" (Eingang)", " (Input)", " (Entrée)"_ansi)
                               : ByLanguage<AnsiString>(" (Ausgang)", " (Output)", " (Sortie)"));
}

void TME4600DPort::SimStart()
{
    // The port has no wait: the base start is left out, as the card wants.
    if (!TMe4000::Loaded())
        return;
    // The library counts ports from 0, so 'C' gives 2. The steps use this number, so a start with
    // the library loaded has to come before them.
    PortNumber = Cardinal(Letter - 'A');
    TMe4000::Call(&TMe4000Exports::me4000DIOConfig, Cardinal(Address), PortNumber,
                  Direction == 0 ? ME4600DigitalInput : ME4600DigitalOutput);
}

void TME4600DPort::MachEsJetzt()
{
    if (!TMe4000::Loaded())
        return;
    if (Direction == 0) {
        Byte inputs = 0;
        TMe4000::Call(&TMe4000Exports::me4000DIOGetByte, Cardinal(Address), PortNumber, &inputs);
        // The byte widens to the 16-bit mask with zeros above bit 7; the port has eight pins.
        SetPinsFromMask16(inputs);
        return;
    }
    const Word mask = GetPinsAsMask16();
    if (mask == LastByte)
        return;
    LastByte = mask;
    TMe4000::Call(&TMe4000Exports::me4000DIOSetByte, Cardinal(Address), PortNumber, Cardinal(mask));
}

std::span<const TDeviceField> TME4600DPort::Fields() const
{
    return ME4600DFields;
}

void TME4600DPort::readFromStream(TStream& stream, TReader& reader)
{
    TIOPort::readFromStream(stream, reader);
    // The steps move a whole byte, so a record that leaves any other number of pins is refused.
    if (Pins.size() != 8)
        throw EReadError(SInvalidPropertyValue);
}

// ---- TME4600

TME4600::TME4600() : TME4600(ME4600RowTable[0]) {}

TME4600::TME4600(const TDeviceRow& row) : TMeilhausCard(row, {.Load = &LoadMeilhausDll<TMe4000>, .DriverName = "ME4600", .Files = LibraryFiles<TMe4000Exports>})
{
    // AnalogIn casts Ports[0] and DigitalPort(i) casts Ports[2 + i] without a check. A port
    // inserted or moved here would make those casts wrong.
    Ports.push_back(std::make_unique<TME4600AInPort>());
    Ports.push_back(std::make_unique<TME4600AOutPort>());
    for (Integer i = 0; i < DigitalPorts; ++i) {
        auto port = std::make_unique<TME4600DPort>();
        // The letter comes before the direction, because SetDirection writes the letter into the
        // port's name.
        port->SetPortLetter(char('A' + i));
        port->SetDirection(0);
        Ports.push_back(std::move(port));
    }
    // Built once all six ports exist, as the list is gathered from them.
    BuildPinList();
    InputCount = CountOutputPins();
    updatePorts();
}

void TME4600::SetChannels(Integer n)
{
    AnalogIn().SetChannelCount(n);
    BuildPinList();
}

Integer TME4600::CountOutputPins() const
{
    // The four analogue outputs are counted whatever the settings. With ports A and C as outputs
    // the result is 4 + 8 + 8 = 20.
    Integer count = 4;
    for (Integer i = 0; i < DigitalPorts; ++i)
        count += DigitalPort(i).Direction == 1 ? 8 : 0;
    return count;
}

// SetChannels changes the pins, then ShowPorts links the pin editor again, so the open page
// follows the new channels.
void TME4600::ChannelsChanged(Integer count)
{
    SetChannels(count);
    ShowPorts();
}

void TME4600::DirectionChanged(Integer port, Integer direction)
{
    DigitalPort(port).SetDirection(direction == 1 ? 1 : 0);
    ShowPorts();
}

void TME4600::ShowPorts()
{
    // Setting a port to the direction it already has changes no setting; it brings the port's name
    // and its pins' directions up to date.
    for (Integer i = 0; i < DigitalPorts; ++i)
        DigitalPort(i).SetDirection(DigitalPort(i).Direction);
    LinkPinEditor();
    BuildPinList();
}

Integer TME4600::showKonfigDialog()
{
    CheckDriver();
    return TIOInterface::showKonfigDialog();
}

void TME4600::getKonfigData()
{
    TIOInterface::getKonfigData();
    LinkPinEditor();
    // Without a dialog there is nothing to put rows into, and the ports need no refresh.
    if (!KonfigDialog)
        return;
    AddFieldRows();
    ShowPorts();
}

std::span<const TDeviceField> TME4600::Fields() const
{
    return ME4600Fields;
}

void TME4600::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // Comes after the base call, so that the list holds the channels left by the settings just
    // taken.
    BuildPinList();
}

void TME4600::SimStart()
{
    TIOInterface::SimStart();
    // The input port's start put the library's codes into its channels; the
    // device's own channel list is written with the record and must hold them
    // too, as reading a record rebuilds it from the ports.
    BuildPinList();
    updatePorts();
    CheckDriver();
}

namespace {

// An analogue input's page: range, polarity and mode.
const TChannelField ME4600ChannelFields[] = {
    {.Caption = {"Bereich", "Range", "Gamme"},
     .Choices = [](const TIOPort&, const TPin&) { return std::vector<AnsiString>{"2,5 V", "10 V"}; },
     .Get = [](const TPin& channel) { return channel.DriverInts[0]; },
     .Set = [](TPin& channel, Integer range) { channel.DriverInts[0] = std::clamp(range, 0, 1); },
     .Width = 120},
    {.Caption = {"Polarität"_ansi, "Polarity", "Polarité"_ansi},
     .Choices = [](const TIOPort&, const TPin&) {
         // The position in the list is the stored value: 0 unipolar, 1 bipolar. It is also the
         // first index into ME4600RangeCodes.
         return std::vector<AnsiString>{Translate("Unipolar"), Translate("Bipolar")};
     },
     .Get = [](const TPin& channel) { return Integer(channel.DriverByte2); },
     .Set = [](TPin& channel, Integer polarity) { channel.DriverByte2 = Byte(std::clamp(polarity, 0, 1)); },
     .Width = 120},
    {.Caption = {"Modus", "Mode", "Mode"},
     .Choices = [](const TIOPort&, const TPin&) { return std::vector<AnsiString>{"Single-ended", "Differential"}; },
     .Get = [](const TPin& channel) { return Integer(channel.DriverByte1); },
     .Set = [](TPin& channel, Integer mode) { channel.DriverByte1 = Byte(std::clamp(mode, 0, 1)); },
     .Width = 120},
};

} // namespace

// The page changes DriverInts[0] and the two driver bytes. The library codes in DriverInts[1] and
// [2] stay as they are until the next SimStart looks them up.
void TME4600::EditPin(TPin& channel)
{
    EditChannelFields(*this, channel, ME4600ChannelFields);
}

AnsiString TME4600::DescribePin(const TPin& channel) const
{
    // Range 1, polarity 0 and mode 0 read "10 Volt, unipolar, single-ended". A value other than 1
    // reads as the first choice.
    return AnsiString(channel.DriverInts[0] == 1 ? "10 Volt, " : "2.5 Volt, ") +
           (channel.DriverByte2 == 1 ? "bipolar, " : "unipolar, ") +
           (channel.DriverByte1 == 1 ? "differential" : "single-ended");
}
