/*
 * Connects circuit channels to MIDI messages, for a device that sends, receives or passes messages
 * straight through. A sending port compares its channel values at each step and hands a short
 * message to the backend when the data changes or its clock falls. On the receiving side, the
 * platform's callback goes through the administrator to every port on that device, which filters
 * the message and queues it; the circuit's steps later take messages off the queue one by one and
 * pulse the clock for each. Devices on the same MIDI input or output share one handle, opened for
 * the first and closed with the last. Settings and record both build the port for the message type
 * first and set its filters afterwards.
 */
#include "hardware/links/IO_MIDI.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceChoices.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/IniFile.h"
#include "platform/Midi.h"
#include "platform/Stream.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace {

// The position in this table decides the role: the constructor compares the row's address with
// Rows[1] (receive) and Rows[2] (thru) and takes anything else as send. Reordering the rows, or
// passing a copy of one, changes what a device does.
const TDeviceRow Rows[] = {
    {.Class = DeviceRowClass<TMIDIInterface>("TMIDIInterface"),
     .PortName = {"MIDI OUT message"},
     .Praefix = "MIDI-",
     .BiboName = {"MIDI OUT"},
     .Beschriftung = {"MIDI"},
     .HelpContext = 35991},
    {.Class = DeviceRowClass<TMIDIInterface>("TMIDIReceiveInterface"),
     .PortName = {"MIDI IN message"},
     .Praefix = "MIDI-",
     .BiboName = {"MIDI IN"},
     .Beschriftung = {"MIDI"},
     .HelpContext = 35991},
    {.Class = DeviceRowClass<TMIDIInterface>("TMIDIThruInterface"),
     .PortName = {"MIDI THRU"},
     .Praefix = "MIDI-",
     .BiboName = {"MIDI THRU"},
     .Beschriftung = {"MIDI"},
     .HelpContext = 35991},
};

// The settings rows, by role (ForRoles). The record is written by hand (see
// the class). The message type, the address and the filters are rows on the
// page's copies, which applyKonfigData hands over by the role and the run.
template <TMIDIInterface::TRole... Roles>
void ForRoles(const TIOPort& device, TDeviceField& row)
{
    // The fold is true only if the device's role differs from every role listed. With SendRole and
    // ReceiveRole listed, a thru device matches neither and the caption is cleared; a send device
    // fails the first comparison and the row stays as it is.
    const TMIDIInterface::TRole role = static_cast<const TMIDIInterface&>(device).Role();
    if (((role != Roles) && ...))
        row.Caption[0] = nullptr;
}

const std::vector<AnsiString>& MidiInputChoices(const TIOPort&)
{
    // Static because the caller gets a reference. The list is read anew on each call, so a
    // reference from an earlier call shows the new contents too.
    static std::vector<AnsiString> items;
    items = MidiInputList();
    return items;
}

const std::vector<AnsiString>& MidiOutputChoices(const TIOPort&)
{
    static std::vector<AnsiString> items;
    items = MidiOutputList();
    return items;
}

const std::vector<AnsiString>& MidiTypeChoices(const TIOPort& device)
{
    // The list belongs to the device and is filled by getKonfigData, so it is empty until the
    // settings have been fetched once.
    return static_cast<const TMIDIInterface&>(device).TypeList;
}

// The message type acts on the receive page's filter rows while it is open.
const TDeviceField MidiMessageRow = {
    .Access = FieldOf<TMIDIInterface, &TMIDIInterface::MsgIndex>,
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"MSG"},
    .Width = 200,
    .StoppedOnly = true,
    .Choices = MidiTypeChoices,
    .ForModel = ForRoles<TMIDIInterface::SendRole, TMIDIInterface::ReceiveRole>,
    .Changed =
        [](TIOPort& device, Integer) {
            // Only a receive device changes its port while the page is open, because its filter
            // rows depend on the type. A send device takes the chosen type over in
            // applyKonfigData.
            auto& midi = static_cast<TMIDIInterface&>(device);
            if (midi.Role() == TMIDIInterface::ReceiveRole)
                midi.MessageTypeChanged();
        },
};
// This row and the message and filter rows are constants of their own, not just entries of
// MidiFields, because MessageTypeChanged names them to find their editors.
const TDeviceField MidiFilterHeading = {
    .Place = TFieldPlace::Heading,
    .Caption = {"Filter", "Filter", "Filtre"},
    .StoppedOnly = true,
    .ForModel = ForRoles<TMIDIInterface::ReceiveRole>,
};
const TDeviceField MidiChannelFilterRow = {
    .Access = FieldOf<TMIDIInterface, &TMIDIInterface::ChannelFilterCopy>,
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"Channel"},
    .StoppedOnly = true,
    .ForModel = ForRoles<TMIDIInterface::ReceiveRole>,
};
// The caption is only the starting text: MessageTypeChanged sets it to Note, Control or Program to
// suit the message type.
const TDeviceField MidiDataFilterRow = {
    .Access = FieldOf<TMIDIInterface, &TMIDIInterface::DataFilterCopy>,
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"Note"},
    .StoppedOnly = true,
    .ForModel = ForRoles<TMIDIInterface::ReceiveRole>,
};

// Input and Output both edit KonfigAddress, but their role lists don't overlap, so a device has
// one or the other. Thru takes its input from KonfigAddress and its output from ThruOutput.
const TDeviceField MidiFields[] = {
    {.Access = FieldOf<TIOPort, &TIOPort::PortName>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Name", "Name", "Nom"},
     .Width = 200,
     .ForModel = ForRoles<TMIDIInterface::SendRole, TMIDIInterface::ReceiveRole>},
    {.Place = TFieldPlace::Heading, .Caption = {"MIDI"}},
    {.Access = FieldOf<TIOInterface, &TIOInterface::KonfigAddress>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Eingang", "Input", "Entrée"_ansi},
     .Width = 200,
     .Choices = MidiInputChoices,
     .ForModel = ForRoles<TMIDIInterface::ReceiveRole, TMIDIInterface::ThruRole>,
     .OutsideShowsFirst = true},
    {.Access = FieldOf<TIOInterface, &TIOInterface::KonfigAddress>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Ausgang", "Output", "Sortie"},
     .Width = 200,
     .Choices = MidiOutputChoices,
     .ForModel = ForRoles<TMIDIInterface::SendRole>,
     .OutsideShowsFirst = true},
    {.Access = FieldOf<TMIDIInterface, &TMIDIInterface::ThruOutput>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Thru to"},
     .Width = 200,
     .Choices = MidiOutputChoices,
     .ForModel = ForRoles<TMIDIInterface::ThruRole>,
     .OutsideShowsFirst = true},
    MidiMessageRow,
    MidiFilterHeading,
    MidiChannelFilterRow,
    MidiDataFilterRow,
};

// What a channel is on a receive port: always an output, a filter (an input
// while its filter is on), or the program number (the data filter's channel,
// an output at first).
enum class TUse : Byte { Output, Filter, FilterOutput };

// One channel of a message kind. Short is the key by which the port's code finds the channel, and
// Max is the upper end of its value range.
struct TChannelDef {
    const char* Short;
    const char* Long;
    Extended Max;
    TUse Use = TUse::Output;
};

// Everything that distinguishes one channel message kind from another. The order of Send and
// Receive is the order in which the pins are created, and TMidiPort::Channel relies on it to turn
// a short name into a pin index. DataFilter must be the Short of an entry in Receive, or nullptr
// if the kind can be filtered by channel only.
struct TKindDef {
    const char* SendName;
    const char* ReceiveName;
    Byte Status;          // the status of channel 0; Note takes 0x80..0x9F
    Byte StatusSpan;      // how many status bytes it accepts
    const char* DataFilter;   // the short name of the data filter's channel
    std::vector<TChannelDef> Send;
    std::vector<TChannelDef> Receive;
};

// Shared by the send and receive lists. The filter use matters on receive ports only; on a send
// port BuildChannels makes every channel a component input.
const TChannelDef Chn = {"CHN", "Channel", 15, TUse::Filter};

// The kind is used directly as the index, so the rows must stand in the order of TMidiKind. Others
// has no row here: callers must deal with it before they ask.
const TKindDef& KindDef(TMidiKind kind)
{
    static const TKindDef defs[] = {
        {"Send Note ON/OFF", "Receive Note ON/OFF", 0x80, 32, "NOTE",
         {{"ON", "ON/OFF", 5}, Chn, {"NOTE", "Note", 127}, {"VEL", "Velocity", 127}, {"|CLK", "Clock", 5}},
         {{"ON", "ON/OFF", 5}, Chn, {"NOTE", "Note", 127, TUse::Filter}, {"VEL", "Velocity", 127},
          {"|CLK", "Clock", 5}}},
        {"Send Poly Aftertouch", "Receive Poly Aftertouch", 0xA0, 16, "NOTE",
         {Chn, {"NOTE", "Note", 127}, {"PAT", "Polyphonic Aftertouch", 127}, {"|CLK", "Clock", 0}},
         {Chn, {"NOTE", "Note", 127, TUse::Filter}, {"PAT", "PolyAftertouch", 127}, {"|CLK", "Clock", 0}}},
        {"Send Control Change", "Receive Control Change", 0xB0, 16, "CTL",
         {Chn, {"CTL", "Control", 127}, {"VAL", "Value", 127}, {"|CLK", "Clock", 0}},
         {Chn, {"CTL", "Control", 127, TUse::Filter}, {"VAL", "Value", 127}, {"|CLK", "Clock", 0}}},
        {"Send Program Change", "Receive Program Change", 0xC0, 16, "PRG",
         {Chn, {"PRG", "Program", 127}, {"|CLK", "Clock", 0}},
         {Chn, {"PRG", "Program", 127, TUse::FilterOutput}, {"|CLK", "Clock", 0}}},
        {"Send Channel Aftertouch", "Receive Channel Aftertouch", 0xD0, 16, nullptr,
         {Chn, {"CAT", "Channel Aftertouch", 127}, {"|CLK", "Clock", 0}},
         {Chn, {"CAT", "Channel Aftertouch", 127}, {"|CLK", "Clock", 0}}},
        {"Send Pitchwheel", "Receive Pitchwheel", 0xE0, 16, nullptr,
         {Chn, {"PTCH", "Pitchwheel", 16383}, {"|CLK", "Clock", 0}},
         {Chn, {"PTCH", "Pitchwheel", 127}, {"|CLK", "Clock", 0}}},
    };
    return defs[static_cast<int>(kind)];
}

// The system messages: their names after "Send " or "Receive ".
const char* SystemName(Byte kind)
{
    // The kind is the low half of the status byte: 8 stands for 0xF8, the timing clock.
    switch (kind) {
    case 2: return "Song Position";
    case 3: return "Song Select";
    case 6: return "Tune Request";
    case 8: return "Timing Clock";
    case 10: return "Start";
    case 11: return "Continue";
    case 12: return "Stop";
    case 14: return "Active Sensing";
    case 15: return "System Reset";
    default: return "System";
    }
}

Integer ClampRounded(Extended value, Integer max)
{
    // Written as a negated comparison because every comparison with NaN is false; a plain value <=
    // 0 would let NaN through to the cast.
    if (!(value > 0))   // below 0 and NaN
        return 0;
    // Tested before the cast, so a huge or infinite value never reaches the conversion to Integer,
    // where it could overflow.
    if (value >= max)
        return max;
    // Rounds to the nearest whole number, and in the default rounding mode halves go to the even
    // neighbour: 2.4 gives 2, 2.5 gives 2 and 3.5 gives 4.
    return static_cast<Integer>(std::nearbyint(value));
}

} // namespace

Integer ClampMidiChannel(Extended value)
{
    return ClampRounded(value, 15);
}

Integer ClampMidiData(Extended value)
{
    return ClampRounded(value, 127);
}

Integer MidiValue14(Extended value)
{
    return ClampRounded(value, 16383);
}

const std::vector<AnsiString>& MidiTypeNames()
{
    // The index in this list is the message type that is stored in the record and passed to
    // SetMessageType. The first six match TMidiKind and the rest match the table in MidiTypeKind,
    // so a new name can't be inserted without shifting the meaning of stored types.
    static const std::vector<AnsiString> names = {
        "Note On/Off", "Poly Aftertouch", "Control Change", "Program Change", "Channel Aftertouch",
        "Pitchwheel", "Tune Request", "Timing Clock", "Start", "Continue", "Stop", "Active Sensing",
        "System Reset", "Song Select", "Song Position"};
    return names;
}

Byte MidiTypeKind(Byte type)
{
    // Types 6 and up are system messages, and the table gives the low half of their status byte.
    // Type 7, Timing Clock, gives 8 and so status 0xF8; type 13, Song Select, gives 3 and so 0xF3.
    // Types 0 to 5 and those out of range give 0. The table needs one entry for each type from 6
    // to MidiMessageTypes - 1.
    static constexpr Byte kinds[] = {6, 8, 10, 11, 12, 14, 15, 3, 2};
    return type >= 6 && type < MidiMessageTypes ? kinds[type - 6] : 0;
}

std::vector<const TDeviceRow*> MidiRows()
{
    return DeviceRowList(Rows);
}

// ---- TMidiPort

TMidiPort::TMidiPort()
{
    PortName = "MIDI";
    SetInputPort(false);
}

TMidiPort::TMidiPort(bool receive, TMidiKind kind, Byte systemKind)
    : receive_(receive), kind_(kind), systemKind_(systemKind)
{
    BuildChannels();
}

void TMidiPort::SetSystemKind(Byte kind)
{
    systemKind_ = kind;
    BuildChannels();
}

// Creates the pins from scratch, in the order of the kind's list. Whatever the old pins held, such
// as names given by the user, is gone afterwards, which is why readFromStream puts the stored pins
// back itself. Directions are seen from the hardware: PinHardwareOutput is a component input,
// PinHardwareInput a component output.
void TMidiPort::BuildChannels()
{
    clearPins();
    SetInputPort(receive_);
    const auto add = [this](const TChannelDef& def) {
        TPin& pin = AddPin(def.Long, def.Short, 0.0L, def.Max, false);
        // Filter channels are component inputs until the settings say otherwise.
        pin.Direction = receive_ && def.Use != TUse::Filter ? PinHardwareInput : PinHardwareOutput;
    };
    if (kind_ == TMidiKind::Others) {
        PortName = AnsiString(receive_ ? "Receive " : "Send ") + SystemName(systemKind_);
        // Only these two system messages carry data. Their data channel comes before the clock, so
        // the clock is pin 1 here and pin 0 for all other system messages; Channel counts on the
        // same layout.
        if (systemKind_ == 2)
            add({"POS", receive_ ? "Song Position" : "Position", 0});
        else if (systemKind_ == 3)
            add({"SONG", "Song", 0});
        add({"|CLK", "Clock", 0});
        return;
    }
    const TKindDef& def = KindDef(kind_);
    PortName = receive_ ? def.ReceiveName : def.SendName;
    for (const TChannelDef& channel : receive_ ? def.Receive : def.Send)
        add(channel);
}

TPin* TMidiPort::Channel(const char* shortName) const
{
    // By its place in the kind's list: a short name the user gave the channel
    // is the user's, and the channels stay what they are.
    const std::string_view name = shortName;
    // Stays -1 for a name the kind doesn't have, and the caller gets nullptr. Send asks for CHN
    // even on system messages, so this is an ordinary case.
    Integer index = -1;
    if (kind_ == TMidiKind::Others) {
        const bool data = systemKind_ == 2 || systemKind_ == 3;
        if (name == "|CLK")
            index = data ? 1 : 0;
        else if (data && name == (systemKind_ == 2 ? "POS" : "SONG"))
            index = 0;
    } else {
        const TKindDef& def = KindDef(kind_);
        const std::vector<TChannelDef>& channels = receive_ ? def.Receive : def.Send;
        for (std::size_t i = 0; i < channels.size(); ++i)
            if (name == channels[i].Short)
                index = static_cast<Integer>(i);
    }
    return index >= 0 ? PinAt(index) : nullptr;
}

bool TMidiPort::HasDataFilter() const
{
    return kind_ != TMidiKind::Others && KindDef(kind_).DataFilter != nullptr;
}

void TMidiPort::SetChannelFilter(bool on)
{
    // The flag is kept on every port, but only a receive port for channel messages acts on it.
    // There the channel turns into a component input that supplies the wanted MIDI channel, or
    // back into an output that reports the received one.
    ChannelFilter = on;
    if (!receive_ || kind_ == TMidiKind::Others)
        return;
    if (TPin* pin = Channel("CHN"))
        pin->Direction = on ? PinHardwareOutput : PinHardwareInput;
    PublishFilters();
}

void TMidiPort::SetDataFilter(bool on)
{
    DataFilter = on;
    if (!receive_ || !HasDataFilter())
        return;
    // The pin depends on the kind: NOTE, CTL or PRG. Kinds without a data filter have already
    // returned above.
    if (TPin* pin = Channel(KindDef(kind_).DataFilter))
        pin->Direction = on ? PinHardwareOutput : PinHardwareInput;
    PublishFilters();
}

// Copies the filter settings into two atomics, because QueueMessage runs on the input thread and
// must not read the pins while the circuit changes them. -1 means that everything is accepted;
// otherwise the value is the clamped number to match. Relaxed order is enough since each number
// stands by itself, though a message arriving between the two stores may be checked against one
// new and one old value.
void TMidiPort::PublishFilters()
{
    if (!receive_ || kind_ == TMidiKind::Others)
        return;
    const TPin* chn = Channel("CHN");
    acceptChannel_.store(ChannelFilter && chn ? ClampMidiChannel(chn->GetValue()) : -1, std::memory_order_relaxed);
    const TPin* data = HasDataFilter() ? Channel(KindDef(kind_).DataFilter) : nullptr;
    acceptData_.store(DataFilter && data ? ClampMidiData(data->GetValue()) : -1, std::memory_order_relaxed);
}

// Called on the input thread through Dispatch; it touches only the atomics, the queue and the
// port's fixed kind. Example: 0x403C91 has status 0x91, data 0x3C and 0x40. A Note port accepts
// 0x80 to 0x9F, so the status fits; a channel filter of 1 matches the low half of 0x91, and a note
// filter of 60 matches 0x3C. With any other filter number the message is dropped before it takes
// up room in the queue.
void TMidiPort::QueueMessage(Cardinal message)
{
    if (!receive_)
        return;
    const Byte status = message & 0xFF;
    if (kind_ == TMidiKind::Others) {
        if (status == 0xF0 + systemKind_)
            Queue.Push(message);
        return;
    }
    const TKindDef& def = KindDef(kind_);
    if (status < def.Status || status >= def.Status + def.StatusSpan)
        return;
    const int channel = acceptChannel_.load(std::memory_order_relaxed);
    if (channel >= 0 && (status & 0x0F) != channel)
        return;
    const int data = acceptData_.load(std::memory_order_relaxed);
    if (data >= 0 && HasDataFilter() && Byte((message >> 8) & 0xFF) != data)
        return;
    Queue.Push(message);
}

// A filtered channel is a component input at this time, so its value belongs to the circuit and
// must not be overwritten with the received one.
void TMidiPort::SetOutput(const char* shortName, Extended value, bool filtered)
{
    if (filtered)
        return;
    if (TPin* pin = Channel(shortName))
        pin->SetValue(value);
}

// Spreads a message that has passed the filters over the output channels. The first data byte is
// in bits 8 to 15, the second in bits 16 to 23, and each carries seven bits.
void TMidiPort::OutputMessage(Cardinal message)
{
    const Byte status = message & 0xFF;
    const Integer channel = status & 0x0F;
    const Integer d1 = (message >> 8) & 0x7F;
    const Integer d2 = (message >> 16) & 0x7F;
    switch (kind_) {
    case TMidiKind::Note:
        SetOutput("VEL", d2, false);
        // By the MIDI standard a Note On with velocity 0 means Note Off, so ON goes high only for
        // status 0x9n with a velocity above 0.
        SetOutput("ON", (status & 0xF0) == 0x90 && d2 > 0 ? 5.0L : 0.0L, false);
        SetOutput("CHN", channel, ChannelFilter);
        SetOutput("NOTE", d1, DataFilter);
        break;
    case TMidiKind::PolyAftertouch:
        SetOutput("CHN", channel, ChannelFilter);
        SetOutput("NOTE", d1, DataFilter);
        SetOutput("PAT", d2, false);
        break;
    case TMidiKind::ControlChange:
        SetOutput("CHN", channel, ChannelFilter);
        SetOutput("CTL", d1, DataFilter);
        SetOutput("VAL", d2, false);
        break;
    case TMidiKind::ProgramChange:
        SetOutput("CHN", channel, ChannelFilter);
        SetOutput("PRG", d1, DataFilter);
        break;
    case TMidiKind::ChannelAftertouch:
        SetOutput("CHN", channel, ChannelFilter);
        SetOutput("CAT", d1, false);
        break;
    case TMidiKind::Pitchwheel:
        SetOutput("CHN", channel, ChannelFilter);
        // The first data byte holds the low seven bits: 0 and 64 give 0 + 64 * 128 = 8192, the
        // wheel's centre position.
        SetOutput("PTCH", d1 + d2 * 128, false);
        break;
    case TMidiKind::Others:
        if (systemKind_ == 2)
            SetOutput("POS", d1 + d2 * 128, false);
        else if (systemKind_ == 3)
            SetOutput("SONG", d1, false);
        break;
    }
}

void TMidiPort::SimStart()
{
    // Starting from high, a clock input that is low at the first step counts as a falling edge.
    LastClockLevel = true;
    PulseCountdown = 0;
    // Messages left over from the previous run must not appear in this one.
    Queue.Clear();
    PublishFilters();
    TIOPort::SimStart();
}

// Handles the clock in both directions. As a component input it is watched for a falling edge, and
// ClockEdge is true for that one step only. As an output it paces the queue: a message is put out
// and the clock goes low, it stays low for five waiting steps, goes high on the sixth, and five
// more waiting steps pass before the next message can follow. Queued messages therefore appear
// twelve steps apart.
void TMidiPort::ClockStep()
{
    ClockEdge = false;
    TPin* clock = ClockPin();
    if (!clock)
        return;
    if (clock->Direction == PinHardwareOutput) {
        const bool level = clock->GetLogic();
        if (level != LastClockLevel) {
            LastClockLevel = level;
            ClockEdge = !level;
        }
        return;
    }
    if (PulseCountdown > 0) {
        --PulseCountdown;
        return;
    }
    if (clock->GetLogic()) {
        Cardinal message = 0;
        // With an empty queue the clock stays high and the queue is looked at again on the next
        // step.
        if (Queue.Pop(message)) {
            // The data channels are set before the clock falls, so a circuit that acts on the
            // falling edge finds the values of this message.
            OutputMessage(message);
            clock->SetValue(0.0L);
            PulseCountdown = 5;
        }
    } else {
        clock->SetValue(5.0L);
        PulseCountdown = 5;
    }
}

void TMidiPort::MachEsJetzt()
{
    // The circuit may have changed the filter inputs since the last step. Messages already in the
    // queue were checked against the earlier values and stay there.
    if (receive_)
        PublishFilters();
    // Must come before Send, which reads the ClockEdge this call sets.
    ClockStep();
    if (!receive_)
        Send();
}

// Sends at most one message per step. Only the kind's main value triggers it: a new channel, note,
// control number or velocity alone sends nothing, but goes out with the next change of the main
// value or the next falling clock. System messages go out on a falling clock only.
void TMidiPort::Send()
{
    const auto value = [this](const char* shortName) -> Extended {
        const TPin* pin = Channel(shortName);
        return pin ? pin->GetValue() : 0.0L;
    };
    const Integer channel = ClampMidiChannel(value("CHN"));
    const auto send = [this](Integer status, Integer d1, Integer d2) {
        MidiBackend().SendShort(MidiHandle, MakeMidiShortMessage(Byte(status), Byte(d1), Byte(d2)));
    };
    // The data value of the one-value kinds, sent on a change or a falling clock.
    const auto sendOnChange = [&](Integer v, Integer status, Integer d1, Integer d2) {
        // Compares the rounded value, so small movements cause no traffic: after 64, an input of
        // 64.3 still rounds to 64 and nothing is sent unless the clock falls.
        if (v != LastSent || ClockEdge)
            send(status, d1, d2);
        LastSent = v;
    };
    switch (kind_) {
    case TMidiKind::Note: {
        const TPin* on = Channel("ON");
        const Integer level = on && on->GetLogic() ? 1 : 0;
        if (level != LastSent || ClockEdge) {
            LastSent = level;
            send((level ? 0x90 : 0x80) + channel, ClampMidiData(value("NOTE")), ClampMidiData(value("VEL")));
        }
        break;
    }
    case TMidiKind::PolyAftertouch: {
        const Integer v = ClampMidiData(value("PAT"));
        sendOnChange(v, 0xA0 + channel, ClampMidiData(value("NOTE")), v);
        break;
    }
    case TMidiKind::ControlChange: {
        const Integer v = ClampMidiData(value("VAL"));
        sendOnChange(v, 0xB0 + channel, ClampMidiData(value("CTL")), v);
        break;
    }
    case TMidiKind::ProgramChange: {
        const Integer v = ClampMidiData(value("PRG"));
        sendOnChange(v, 0xC0 + channel, v, 0);
        break;
    }
    case TMidiKind::ChannelAftertouch: {
        const Integer v = ClampMidiData(value("CAT"));
        sendOnChange(v, 0xD0 + channel, v, 0);
        break;
    }
    case TMidiKind::Pitchwheel: {
        const Integer v = MidiValue14(value("PTCH"));
        // Splits the 14-bit value into seven-bit halves, low half first: 8192 becomes 0 and 64.
        // OutputMessage puts them together the same way.
        sendOnChange(v, 0xE0 + channel, v & 0x7F, v >> 7);
        break;
    }
    case TMidiKind::Others:
        if (!ClockEdge)
            break;
        if (systemKind_ == 2) {
            // Split like the pitch wheel: position 300 is sent as 44 and 2, since 2 * 128 + 44 =
            // 300.
            const Integer v = MidiValue14(value("POS"));
            send(0xF2, v & 0x7F, v >> 7);
        } else if (systemKind_ == 3) {
            send(0xF3, ClampMidiData(value("SONG")), 0);
        } else {
            send(0xF0 + systemKind_, 0, 0);
        }
        break;
    }
}

// ---- Administrator

TMidiAdministrator& MidiAdministrator()
{
    static TMidiAdministrator administrator;
    return administrator;
}

void MidiInputCallback(Integer id, Cardinal message)
{
    MidiAdministrator().Dispatch(id, message);
}

// Registers the device for the input with this id and returns the handle, shared with any client
// that already has the input open. A failed open is registered with handle 0, so CloseInput still
// finds the device; the next client for the same id doesn't reuse the 0 but tries to open again.
Integer TMidiAdministrator::OpenInput(TMIDIInterface* device, Integer id)
{
    Integer handle = 0;
    {
        std::lock_guard guard(lock_);
        for (const TMidiClient& client : InClients)
            if (client.DeviceId == id && client.Handle) {
                handle = client.Handle;
                break;
            }
    }
    // Opened outside the lock: the platform may deliver at once.
    if (!handle)
        handle = MidiBackend().OpenInput(id, [id](Cardinal message) { MidiInputCallback(id, message); });
    // The lock is taken again only for the list. Until the entry is in place, Dispatch doesn't
    // find this device and messages pass it by.
    std::lock_guard guard(lock_);
    InClients.push_back({device, id, handle});
    return handle;
}

// Takes the device off the list first, so that Dispatch no longer reaches it, and closes the input
// only if no other client uses the same id. With two devices on one input, the first call returns
// inside the loop and the second closes the handle. A device that isn't registered is ignored.
void TMidiAdministrator::CloseInput(TMIDIInterface* device)
{
    Integer handle = 0;
    {
        std::lock_guard guard(lock_);
        const auto it = std::find_if(InClients.begin(), InClients.end(),
                                     [device](const TMidiClient& client) { return client.Interface == device; });
        if (it == InClients.end())
            return;
        const Integer id = it->DeviceId;
        handle = it->Handle;
        InClients.erase(it);
        for (const TMidiClient& client : InClients)
            if (client.DeviceId == id)
                return;
    }
    // Outside the lock: the input thread may be inside Dispatch until it returns.
    if (handle)
        MidiBackend().CloseInput(handle);
}

Integer TMidiAdministrator::OpenOutput(TMIDIInterface* device, Integer id)
{
    // Addresses count from 1 with 0 for none, so a device without an output arrives here with -1
    // and is not registered.
    if (id < 0)
        return 0;
    Integer handle = 0;
    // No lock is taken for the output list, because Dispatch, which runs on the input thread,
    // reads only InClients.
    for (const TMidiClient& client : OutClients)
        if (client.DeviceId == id && client.Handle) {
            handle = client.Handle;
            break;
        }
    if (!handle)
        handle = MidiBackend().OpenOutput(id);
    OutClients.push_back({device, id, handle});
    return handle;
}

void TMidiAdministrator::CloseOutput(TMIDIInterface* device)
{
    const auto it = std::find_if(OutClients.begin(), OutClients.end(),
                                 [device](const TMidiClient& client) { return client.Interface == device; });
    if (it == OutClients.end())
        return;
    const Integer id = it->DeviceId;
    const Integer handle = it->Handle;
    OutClients.erase(it);
    // Another client still sends through the shared handle, so it stays open.
    for (const TMidiClient& client : OutClients)
        if (client.DeviceId == id)
            return;
    if (handle)
        MidiBackend().CloseOutput(handle);
}

void TMidiAdministrator::Dispatch(Integer id, Cardinal message)
{
    // Held until every port has queued the message. CloseInput needs the same lock to remove a
    // device, so a device can't leave the list while its port is in use here.
    std::lock_guard guard(lock_);
    for (const TMidiClient& client : InClients)
        if (client.DeviceId == id && client.Interface)
            if (TMidiPort* port = client.Interface->Port())
                port->QueueMessage(message);
}

std::size_t TMidiAdministrator::InClientCount() const
{
    std::lock_guard guard(lock_);
    return InClients.size();
}

// ---- The device

TMIDIInterface::TMIDIInterface() : TMIDIInterface(Rows[0]) {}

TMIDIInterface::TMIDIInterface(const TDeviceRow& row) : TIOInterface(row)
{
    role_ = &row == &Rows[1] ? ReceiveRole : &row == &Rows[2] ? ThruRole : SendRole;
    Address = 0;
    // SetMessageType returns at once if the type is unchanged. Starting from 1 makes the call with
    // 0 take effect and build the first port.
    MessageType = 1;
    SetMessageType(0);
    BuildPinList();
}

TMIDIInterface::~TMIDIInterface()
{
    // The administrator keeps a plain pointer to this device while it runs, so it must be signed
    // off before the object is gone.
    if (Running)
        SimStop();
}

TMidiPort* TMIDIInterface::Port() const
{
    // nullptr for a thru device, which has no port. SetMessageType replaces the port, so a pointer
    // taken before that call must not be used after it.
    return Ports.empty() ? nullptr : static_cast<TMidiPort*>(Ports.front().get());
}

void TMIDIInterface::SetMessageType(Byte type)
{
    // The same type keeps the existing port with its channel names and filters, while a real
    // change starts with a new one. Types out of range are ignored.
    if (type == MessageType || type >= MidiMessageTypes)
        return;
    MessageType = type;
    clearPorts();
    if (role_ != ThruRole) {
        const bool receive = role_ == ReceiveRole;
        const auto kind = type < 6 ? static_cast<TMidiKind>(type) : TMidiKind::Others;
        Ports.push_back(std::make_unique<TMidiPort>(receive, kind, MidiTypeKind(type)));
    }
    BuildPinList();
}

void TMIDIInterface::OpenMidi()
{
    TMidiAdministrator& administrator = MidiAdministrator();
    switch (role_) {
    case ReceiveRole:
        // The backend counts from 0 and Address from 1: Address 3 opens id 2, and 0 opens nothing.
        if (Address > 0)
            InHandle = administrator.OpenInput(this, Address - 1);
        break;
    // InHandle holds the output's handle for a send device, so SimStart can pass the same field to
    // the port in either role.
    case SendRole: InHandle = administrator.OpenOutput(this, Address - 1); break;
    case ThruRole:
        if (Address > 0) {
            InHandle = administrator.OpenInput(this, Address - 1);
            OutHandle = administrator.OpenOutput(this, ThruOutput - 1);
            MidiBackend().Connect(InHandle, OutHandle);
        }
        break;
    }
}

void TMIDIInterface::CloseMidi()
{
    TMidiAdministrator& administrator = MidiAdministrator();
    switch (role_) {
    case ThruRole:
        // The connection is undone while both handles are still valid; closing either end first
        // would leave it attached to a closed device.
        MidiBackend().Disconnect(InHandle, OutHandle);
        administrator.CloseInput(this);
        administrator.CloseOutput(this);
        break;
    case ReceiveRole: administrator.CloseInput(this); break;
    case SendRole: administrator.CloseOutput(this); break;
    }
    InHandle = OutHandle = 0;
}

void TMIDIInterface::SimStart()
{
    // A second start would register the device twice, while closing removes only one entry and
    // would leave the other behind.
    if (Running)
        return;
    updatePorts();
    OpenMidi();
    // The port needs the handle before the run begins, because Send passes it to the backend with
    // every message.
    if (TMidiPort* port = Port())
        port->MidiHandle = InHandle;
    TIOInterface::SimStart();
}

void TMIDIInterface::SimStop()
{
    if (!Running)
        return;
    TIOInterface::SimStop();
    CloseMidi();
}

// ---- Settings

void TMIDIInterface::getKonfigData()
{
    TIOInterface::getKonfigData();
    BuildMidiDeviceLists();
    if (TypeList.empty())
        TypeList = MidiTypeNames();
    // The page edits copies, and the port's filters stay untouched until applyKonfigData hands the
    // copies over. A device without a port shows both filters as off.
    MsgIndex = MessageType;
    const TMidiPort* port = Port();
    ChannelFilterCopy = port && port->ChannelFilter;
    DataFilterCopy = port && port->DataFilter;
    if (!KonfigDialog)
        return;
    // By hand: the pin button. The filter rows' visibility and caption
    // follow the message type while the page is open (its row's hook).
    if (role_ == ThruRole) {
        KonfigDialog->PinBtn->hide();
        return;
    }
    KonfigDialog->PinBtn->show();
    SetPinEditorPorts(Ports);
    if (role_ != ReceiveRole || IsCompiledRun || IsSimulating)
        return;
    // The rows must exist before MessageTypeChanged is called, since it looks up their editors and
    // does nothing without them.
    AddFieldRows();
    MessageTypeChanged();
}

std::span<const TDeviceField> TMIDIInterface::Fields() const
{
    return MidiFields;
}

// Switches the device to the type chosen in the list straight away, so that the pin editor and the
// filter rows match it while the page is open.
void TMIDIInterface::MessageTypeChanged()
{
    const auto* message = FieldEditor<TComboPropEditor>(MidiMessageRow);
    if (!message)
        return;
    const Integer index = message->Combo->currentIndex();
    if (index >= 0)
        SetMessageType(static_cast<Byte>(index));
    // The previous port may have been replaced just now, so the pin editor is given the current
    // ones.
    SetPinEditorPorts(Ports);
    TPropEditor* heading = FieldEditor(MidiFilterHeading);
    auto* channel = FieldEditor<TCheckPropEditor>(MidiChannelFilterRow);
    auto* data = FieldEditor<TCheckPropEditor>(MidiDataFilterRow);
    if (!heading || !channel || !data)
        return;
    // Indexes 0 to 5 are the channel messages. A system message has no MIDI channel to filter by,
    // and -1, no selection, hides the rows as well.
    heading->setVisible(index >= 0 && index < 6);
    channel->setVisible(index >= 0 && index < 6);
    channel->NameLabel->setText("Channel");
    // Only the first four types have a data filter: Note and Poly Aftertouch by note, Control
    // Change by control, Program Change by program. This has to agree with the DataFilter entries
    // in KindDef.
    data->setVisible(index >= 0 && index < 4);
    data->NameLabel->setText(index <= 1 ? "Note" : index == 2 ? "Control" : "Program");
    data->NameLabel->adjustSize();
    if (KonfigDialog)
        KonfigDialog->FitToRows();
}

void TMIDIInterface::applyKonfigData()
{
    // First: the rows hand their values to the copies taken here.
    TIOInterface::applyKonfigData();
    const Integer address = Address;
    Address = KonfigAddress;
    if (role_ != ThruRole && !IsCompiledRun && !IsSimulating) {
        // The clamp turns a missing selection of -1 into type 0. The type comes before the
        // filters, because a change of type creates a new port and settings made on the old one
        // would be lost.
        SetMessageType(static_cast<Byte>(std::clamp<Integer>(MsgIndex, 0, MidiMessageTypes - 1)));
        if (role_ == ReceiveRole)
            if (TMidiPort* port = Port()) {
                port->SetChannelFilter(ChannelFilterCopy);
                port->SetDataFilter(DataFilterCopy);
            }
    }
    // Compared with the address saved above, so the ports are updated only when the user has
    // chosen another device.
    if (Address != address)
        updatePorts();
    BuildPinList();
}

// ---- Record

void TMIDIInterface::writeToStream(TStream& stream, TWriter& writer)
{
    TIOInterface::writeToStream(stream, writer);
    writer.WriteInteger(MessageType);
    writer.WriteInteger(ThruOutput);
    // The filters are written only if there is a port, so a thru record ends after ThruOutput.
    // readFromStream relies on the same rule and order.
    if (const TMidiPort* port = Port()) {
        writer.WriteBoolean(port->ChannelFilter);
        writer.WriteBoolean(port->DataFilter);
    }
}

void TMIDIInterface::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    const Integer type = reader.ReadInteger();
    const Integer thru = reader.ReadInteger();
    // Checked before the type is used: the cast to Byte would otherwise turn 256 into 0 and a
    // damaged record would pass as a valid one.
    if (type < 0 || type >= MidiMessageTypes || thru < 0 || Address < 0)
        throw EReadError(SInvalidPropertyValue);
    // The channels the record filled are the user's (their names above all):
    // the port of the stored type takes them over as they were read; their
    // directions follow the stored filters below.
    TChannelList stored;
    std::optional<AnsiString> storedName;
    std::vector<std::pair<AnsiString, AnsiString>> storedPinNames;
    Integer version = 0;
    if (TMidiPort* port = Port()) {
        // The pins are moved out before SetMessageType, which discards the port if the stored type
        // differs from the current one.
        stored = std::exchange(port->Pins, {});
        storedName = port->StoredName;
        storedPinNames = port->StoredPinNames;
        version = port->LoadedVersion;
    }
    SetMessageType(static_cast<Byte>(type));
    if (TMidiPort* port = Port()) {
        // They must be the type's channels.
        const TMidiPort shape(port->IsReceive(), port->Kind(), port->SystemKind());
        const bool fits = stored.size() == shape.Pins.size();
        // The pins are put back before the check can throw, so even a rejected record doesn't
        // leave the port without channels.
        port->Pins = std::move(stored);
        if (!fits)
            throw EReadError(SInvalidPropertyValue);
        port->StoredName = std::move(storedName);
        port->StoredPinNames = std::move(storedPinNames);
        port->LoadedVersion = version;
    }
    ThruOutput = thru;
    if (TMidiPort* port = Port()) {
        // The direction of the port comes from its role, not from the record. The filters follow
        // last, since they set the direction of the individual pins that were just put in place.
        port->SetInputPort(port->IsReceive());
        const bool channel = reader.ReadBoolean();
        const bool data = reader.ReadBoolean();
        port->SetChannelFilter(channel);
        port->SetDataFilter(data);
    }
    BuildPinList();
}

void TMIDIInterface::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    // A send device keeps its only address under MIDIOUT. Thru uses both keys, MIDIIN for its
    // input and MIDIOUT for the output it passes messages to.
    if (role_ == SendRole) {
        ini.WriteInteger(section, "MIDIOUT", Address);
        return;
    }
    ini.WriteInteger(section, "MIDIIN", Address);
    if (role_ == ThruRole)
        ini.WriteInteger(section, "MIDIOUT", ThruOutput);
}

void TMIDIInterface::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    PortName = ini.ReadString(section, "Name", PortName);
    // A missing key or a negative number becomes 0, which means that no device is chosen.
    Address = std::max<Integer>(0, ini.ReadInteger(section, role_ == SendRole ? "MIDIOUT" : "MIDIIN", 0));
    if (role_ == ThruRole)
        ThruOutput = std::max<Integer>(0, ini.ReadInteger(section, "MIDIOUT", 0));
    updatePorts();
}
