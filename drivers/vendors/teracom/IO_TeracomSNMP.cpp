/*
 * Reads and switches relay and sensor modules over SNMP, driven by tables instead of a class per
 * model. The constructor turns a model's row into three ports, and BuildOIDLists turns the same
 * row into OID lists whose indexes match the pins. In an idle step WriteDue collects trigger edges
 * in WriteMask; BuildRequest then fills a set request from that mask, or a get request when it is
 * zero. OnReply sorts values back to the read pins by OID, while OnNoReply marks them and changes
 * the prefix for the next attempt.
 */
#include "drivers/vendors/teracom/IO_TeracomSNMP.h"

#include "engine/AnsiLiteral.h"
#include "engine/Publics.h"
#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <string>

// Address is the index into this list, and a project keeps its address, so the order of the two
// entries must stay as it is.
const std::array<const char*, 2> TeracomEnterpriseList = {"1.3.6.1.4.1.17095", "1.3.6.1.4.1.38783"};

namespace {

using C = TTeracomConversion;

// ---- TCW120
constexpr TTeracomChannel Tcw120Writes[] = {
    {"REL1", "RL1", ".3.1.1.0"},
    {"REL2", "RL2", ".3.1.2.0"},
};
// The position in the table is the pin number and the OID index at once: DIN1 is entry 2, so it is
// pin 2 of the read port and ReadOIDs[2]. The relays stand here as well as in the write table, so
// their state is read back from the module.
constexpr TTeracomChannel Tcw120Reads[] = {
    {"REL1", "RL1", ".3.1.1.0"},
    {"REL2", "RL2", ".3.1.2.0"},
    {"DIN1", "DI1", ".3.3.1.0"},
    {"DIN2", "DI2", ".3.3.2.0"},
    {"AIN1", "A1", ".3.2.1.0", C::Value},
    {"AIN2", "A2", ".3.2.3.0", C::Value},
    {"TEMP [°C]"_ansi, "T", ".3.4.0", C::Value},
};
// An entry's position is its bit in WriteMask; the third column is a mask of write channels. A
// falling edge on Set REL sends REL1 and REL2 together, as 0b11 names both. The pulse rows name no
// relays and write 1 to an OID of their own.
constexpr TTeracomTrigger Tcw120Triggers[] = {
    {"Set REL", "|SET", 0b11},
    {"Pulse REL1", "|PR1", 0, ".3.1.3.0"},
    {"Pulse REL2", "|PR2", 0, ".3.1.4.0"},
};

// ---- TCW110
constexpr TTeracomChannel Tcw110Writes[] = {
    {"REL1", "RL1", ".3.1.1.0"},
};
// The relay is called REL here and REL1 in the write table, which does no harm: replies are
// matched by OID, not by name.
constexpr TTeracomChannel Tcw110Reads[] = {
    {"REL", "RL", ".3.1.1.0"},
    {"DIN", "DI", ".3.3.1.0"},
    {"AIN", "AI", ".3.2.1.0", C::Value},
    {"TEMP [°C]"_ansi, "T", ".3.4.0", C::Value},
};
constexpr TTeracomTrigger Tcw110Triggers[] = {
    {"Set REL", "|SET", 0b1},
    {"Pulse REL", "|PR1", 0, ".3.1.3.0"},
};

// ---- TCW180, TCW181: relay n has .3.(n+1).0, its pulse .3.(n+9).0
constexpr TTeracomChannel Tcw180Writes[] = {
    {"REL1", "RL1", ".3.2.0"}, {"REL2", "RL2", ".3.3.0"}, {"REL3", "RL3", ".3.4.0"}, {"REL4", "RL4", ".3.5.0"},
    {"REL5", "RL5", ".3.6.0"}, {"REL6", "RL6", ".3.7.0"}, {"REL7", "RL7", ".3.8.0"}, {"REL8", "RL8", ".3.9.0"},
};
// The relays fill pins 0 to 7, so the digital input is pin 8.
constexpr TTeracomChannel Tcw180Reads[] = {
    {"REL1", "RL1", ".3.2.0"}, {"REL2", "RL2", ".3.3.0"}, {"REL3", "RL3", ".3.4.0"}, {"REL4", "RL4", ".3.5.0"},
    {"REL5", "RL5", ".3.6.0"}, {"REL6", "RL6", ".3.7.0"}, {"REL7", "RL7", ".3.8.0"}, {"REL8", "RL8", ".3.9.0"},
    {"DIN", "DI", ".3.1.0"},
};
// Set and pulse alternate, so the bit in WriteMask is not the relay number: Set REL3 is entry 4
// and waits as bit 4, while its relay mask is 1u << 2. The three ALL rows write their own OIDs and
// take no account of the write channels. The table has 19 entries, and WriteMask needs a bit for
// each.
constexpr TTeracomTrigger Tcw180Triggers[] = {
    {"Set REL1", "|SR1", 1u << 0}, {"Pulse REL1", "|PR1", 0, ".3.10.0"},
    {"Set REL2", "|SR2", 1u << 1}, {"Pulse REL2", "|PR2", 0, ".3.11.0"},
    {"Set REL3", "|SR3", 1u << 2}, {"Pulse REL3", "|PR3", 0, ".3.12.0"},
    {"Set REL4", "|SR4", 1u << 3}, {"Pulse REL4", "|PR4", 0, ".3.13.0"},
    {"Set REL5", "|SR5", 1u << 4}, {"Pulse REL5", "|PR5", 0, ".3.14.0"},
    {"Set REL6", "|SR6", 1u << 5}, {"Pulse REL6", "|PR6", 0, ".3.15.0"},
    {"Set REL7", "|SR7", 1u << 6}, {"Pulse REL7", "|PR7", 0, ".3.16.0"},
    {"Set REL8", "|SR8", 1u << 7}, {"Pulse REL8", "|PR8", 0, ".3.17.0"},
    {"ALL ON", "A1", 0, ".3.18.0"},
    {"ALL OFF", "A0", 0, ".3.19.0"},
    {"ALL PULSE", "AP", 0, ".3.20.0"},
};

// ---- TCW121, TCW122
constexpr TTeracomChannel Tcw121Writes[] = {
    {"REL1", "RL1", ".3.3.0"},
    {"REL2", "RL2", ".3.5.0"},
};
constexpr TTeracomChannel Tcw121Reads[] = {
    {"REL1", "RL1", ".3.3.0"},
    {"REL2", "RL2", ".3.5.0"},
    {"DIN1", "DI1", ".3.1.0"},
    {"DIN2", "DI2", ".3.2.0"},
    {"Volt1", "V1", ".3.7.0", C::Tenths},
    {"Volt2", "V2", ".3.8.0", C::Tenths},
    {"Temp1", "T1", ".3.9.0", C::Tenths},
    {"Temp2", "T2", ".3.10.0", C::Tenths},
    {"Humi1", "H1", ".3.11.0", C::Tenths},
    {"Humi2", "H2", ".3.12.0", C::Tenths},
};
constexpr TTeracomTrigger Tcw121Triggers[] = {
    {"Set REL1", "|SR1", 1u << 0},
    {"Pulse REL1", "|PR1", 0, ".3.4.0"},
    {"Set REL2", "|SR2", 1u << 1},
    {"Pulse REL2", "|PR2", 0, ".3.6.0"},
};

// ---- TCW112
constexpr TTeracomChannel Tcw112Writes[] = {
    {"REL1", "RL1", ".3.2.0"},
};
// Humidity is the one channel in these tables with a maximum of its own, 100; the others keep the
// default of 5.
constexpr TTeracomChannel Tcw112Reads[] = {
    {"REL", "RL", ".3.2.0"},
    {"DIN", "DI", ".3.1.0"},
    {"AIN", "AI", ".3.4.0", C::Tenths},
    {"TEMP [°C]"_ansi, "T", ".3.5.0", C::Tenths},
    {"HUM [%]", "RH", ".3.6.0", C::Tenths, 100},
};
constexpr TTeracomTrigger Tcw112Triggers[] = {
    {"Set REL", "|SET", 0b1},
    {"Pulse REL", "|PR1", 0, ".3.3.0"},
};

// ---- TCW240B
constexpr TTeracomChannel Tcw240Writes[] = {
    {"REL1", "RL1", ".1.3.4.1.1.0"},
    {"REL2", "RL2", ".1.3.4.2.1.0"},
    {"REL3", "RL3", ".1.3.4.3.1.0"},
    {"REL4", "RL4", ".1.3.4.4.1.0"},
};
// Tcw240Pages refers to these entries by index, so inserting or moving a channel means adapting
// the page limits too.
constexpr TTeracomChannel Tcw240Reads[] = {
    {"REL1", "RL1", ".1.3.4.1.1.0"},
    {"REL2", "RL2", ".1.3.4.2.1.0"},
    {"REL3", "RL3", ".1.3.4.3.1.0"},
    {"REL4", "RL4", ".1.3.4.4.1.0"},
    {"DIN1", "DI1", ".1.3.3.1.0"},
    {"DIN2", "DI2", ".1.3.3.2.0"},
    {"DIN3", "DI3", ".1.3.3.3.0"},
    {"DIN4", "DI4", ".1.3.3.4.0"},
    {"Volt1", "V1", ".1.3.2.1.0", C::Tenths},
    {"Volt2", "V2", ".1.3.2.2.0", C::Tenths},
    {"Volt3", "V3", ".1.3.2.3.0", C::Tenths},
    {"Volt4", "V4", ".1.3.2.4.0", C::Tenths},
    {"Sens1a", "S1a", ".1.3.1.1.1.0", C::Tenths},
    {"Sens2a", "S2a", ".1.3.1.2.1.0", C::Tenths},
    {"Sens3a", "S3a", ".1.3.1.3.1.0", C::Tenths},
    {"Sens4a", "S4a", ".1.3.1.4.1.0", C::Tenths},
    {"Sens5a", "S5a", ".1.3.1.5.1.0", C::Tenths},
    {"Sens6a", "S6a", ".1.3.1.6.1.0", C::Tenths},
    {"Sens7a", "S7a", ".1.3.1.7.1.0", C::Tenths},
    {"Sens8a", "S8a", ".1.3.1.8.1.0", C::Tenths},
    {"Sens1b", "S1b", ".1.3.1.1.2.0", C::Tenths},
    {"Sens2b", "S2b", ".1.3.1.2.2.0", C::Tenths},
    {"Sens3b", "S3b", ".1.3.1.3.2.0", C::Tenths},
    {"Sens4b", "S4b", ".1.3.1.4.2.0", C::Tenths},
    {"Sens5b", "S5b", ".1.3.1.5.2.0", C::Tenths},
    {"Sens6b", "S6b", ".1.3.1.6.2.0", C::Tenths},
    {"Sens7b", "S7b", ".1.3.1.7.2.0", C::Tenths},
    {"Sens8b", "S8b", ".1.3.1.8.2.0", C::Tenths},
};
// The last column is the relay's slot in PulseDuration. That array has four entries, so only 0 to
// 3 may stand here. The pulse rows send the stored duration instead of 1, because this model's row
// sets TimedPulses.
constexpr TTeracomTrigger Tcw240Triggers[] = {
    {"Set REL1", "|SR1", 1u << 0}, {"Pulse REL1", "|PR1", 0, ".1.3.4.1.2.0", 0},
    {"Set REL2", "|SR2", 1u << 1}, {"Pulse REL2", "|PR2", 0, ".1.3.4.2.2.0", 1},
    {"Set REL3", "|SR3", 1u << 2}, {"Pulse REL3", "|PR3", 0, ".1.3.4.3.2.0", 2},
    {"Set REL4", "|SR4", 1u << 3}, {"Pulse REL4", "|PR4", 0, ".1.3.4.4.2.0", 3},
};
// The sensors' first values, their second values, then relays, inputs and voltages.
constexpr TTeracomPage Tcw240Pages[] = {{12, 19}, {20, 27}, {0, 11}};

// The first row is the one the default constructor takes, so its position matters. Models with the
// same OIDs share their tables: TCW181 uses those of TCW180, and TCW122 those of TCW121, so a
// change to one reaches both.
const TTeracomRow TeracomRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TTeracomSNMP>("TCW100"),
                .PortName = {"Teracom TCW120"},
                .Praefix = "TCW2B-",
                .BiboName = {"Teracom TCW120"},
                .Beschriftung = {"TCW120"},
                .HelpContext = 37300,
                .ListAtEnd = 1},
     .DefaultHost = "192.168.32.182",
     .Writes = Tcw120Writes,
     .Reads = Tcw120Reads,
     .Triggers = Tcw120Triggers},
    {.Device = {.Class = DeviceRowClass<TTeracomSNMP>("TCW110"),
                .PortName = {"Teracom TCW110"},
                .Praefix = "TCW110-",
                .BiboName = {"Teracom TCW110"},
                .Beschriftung = {"TCW110"},
                .HelpContext = 37300,
                .ListAtEnd = 1},
     .DefaultHost = "192.168.1.2",
     .Writes = Tcw110Writes,
     .Reads = Tcw110Reads,
     .Triggers = Tcw110Triggers},
    {.Device = {.Class = DeviceRowClass<TTeracomSNMP>("TCW180"),
                .PortName = {"Teracom TCW180"},
                .Praefix = "TCW180-",
                .BiboName = {"Teracom TCW180"},
                .Beschriftung = {"TCW180"},
                .HelpContext = 37300,
                .ListAtEnd = 1},
     .DefaultHost = "192.168.1.2",
     .Writes = Tcw180Writes,
     .Reads = Tcw180Reads,
     .Triggers = Tcw180Triggers,
     .BusyClearedOnNoReply = true},
    {.Device = {.Class = DeviceRowClass<TTeracomSNMP>("TCW181"),
                .PortName = {"Teracom TCW181"},
                .Praefix = "TCW181-",
                .BiboName = {"Teracom TCW181"},
                .Beschriftung = {"TCW181"},
                .HelpContext = 37300},
     .DefaultHost = "192.168.1.2",
     .Writes = Tcw180Writes,
     .Reads = Tcw180Reads,
     .Triggers = Tcw180Triggers,
     .BusyClearedOnNoReply = true},
    {.Device = {.Class = DeviceRowClass<TTeracomSNMP>("TCW121"),
                .PortName = {"Teracom TCW121"},
                .Praefix = "TCW121-",
                .BiboName = {"Teracom TCW121"},
                .Beschriftung = {"TCW121"},
                .HelpContext = 37300,
                .ListAtEnd = 1},
     .DefaultHost = "192.168.1.2",
     .Writes = Tcw121Writes,
     .Reads = Tcw121Reads,
     .Triggers = Tcw121Triggers,
     .BusyClearedOnNoReply = true},
    {.Device = {.Class = DeviceRowClass<TTeracomSNMP>("TCW112"),
                .PortName = {"Teracom TCW112"},
                .Praefix = "TCW112-",
                .BiboName = {"Teracom TCW112"},
                .Beschriftung = {"TCW112"},
                .HelpContext = 37300},
     .DefaultHost = "192.168.1.2",
     .Writes = Tcw112Writes,
     .Reads = Tcw112Reads,
     .Triggers = Tcw112Triggers},
    {.Device = {.Class = DeviceRowClass<TTeracomSNMP>("TCW122"),
                .PortName = {"Teracom TCW122"},
                .Praefix = "TCW122-",
                .BiboName = {"Teracom TCW122"},
                .Beschriftung = {"TCW122"},
                .HelpContext = 37300},
     .DefaultHost = "192.168.1.2",
     .Writes = Tcw121Writes,
     .Reads = Tcw121Reads,
     .Triggers = Tcw121Triggers,
     .BusyClearedOnNoReply = true},
    {.Device = {.Class = DeviceRowClass<TTeracomSNMP>("TCW240B"),
                .PortName = {"Teracom TCW240B"},
                .Praefix = "TCW240B-",
                .BiboName = {"Teracom TCW240B"},
                .Beschriftung = {"TCW240B"},
                .HelpContext = 37300},
     .DefaultHost = "192.168.1.2",
     .Writes = Tcw240Writes,
     .Reads = Tcw240Reads,
     .Triggers = Tcw240Triggers,
     .BusyClearedOnNoReply = true,
     .Pages = Tcw240Pages,
     .TimedPulses = true},
};

std::unique_ptr<TIOPort> TeracomPort(const char* name, std::span<const TTeracomChannel> channels, bool input)
{
    auto port = std::make_unique<TIOPort>();
    port->PortName = name;
    // One pin is added per channel, in table order; the request and reply code relies on pin i
    // belonging to entry i.
    for (const TTeracomChannel& channel : channels)
        port->AddPin(channel.Long, channel.Short, 0, channel.Max, false);
    port->SetInputPort(input);
    return port;
}

// Turns the text of a reply into the channel's value. With Tenths "235" becomes 23.5, with Logic
// "1" becomes 5.0, the high level of a digital channel, and with Value the number stays as it is.
Extended TeracomValue(const AnsiString& text, TTeracomConversion conversion)
{
    const Extended number = ParseValueText(text);
    switch (conversion) {
    case TTeracomConversion::Logic:
        return number != 0 ? 5.0L : 0.0L;
    case TTeracomConversion::Tenths:
        return number / 10;
    case TTeracomConversion::Value:
        break;
    }
    return number;
}

} // namespace

std::vector<const TDeviceRow*> TeracomRows()
{
    return DeviceRowList(TeracomRowTable);
}

TTeracomSNMP::TTeracomSNMP() : TTeracomSNMP(TeracomRowTable[0].Device) {}

TTeracomSNMP::TTeracomSNMP(const TDeviceRow& row) : TSNMPC(row)
{
    const TTeracomRow& model = Model();
    Address = 1;
    Host = model.DefaultHost;
    // StatusWritePort, StatusReadPort and ControlPort find their ports by the fixed indexes 0, 1
    // and 2, so the order of the three insertions must not change.
    Ports.push_back(TeracomPort("Status (Write)", model.Writes, false));
    Ports.push_back(TeracomPort("Status (Read)", model.Reads, true));
    auto control = std::make_unique<TIOPort>();
    control->PortName = "Control";
    for (const TTeracomTrigger& trigger : model.Triggers)
        control->AddPin(trigger.Long, trigger.Short, 0, 5, false);
    control->SetInputPort(false);
    // Busy has to be added after the triggers: Busy() takes the last channel, and the loops over
    // the triggers leave out the last pin. It is the one pin of this port that the driver sets
    // itself, hence the input direction.
    control->AddPin("Busy", "BSY", 0, 5, false).Direction = PinHardwareInput;
    Ports.push_back(std::move(control));
    updatePorts();
    BuildOIDLists();
    BuildPinList();
}

// Leads from the device part of the row back to the whole model row that contains it, so this
// class must be built from a row of TeracomRowTable.
const TTeracomRow& TTeracomSNMP::Model() const
{
    return FamilyRow<TTeracomRow>(*Row());
}

// The suffix brings its own leading dot: with Address 1, ".3.1.1.0" becomes
// "1.3.6.1.4.1.38783.3.1.1.0".
AnsiString TTeracomSNMP::MapID(const char* suffix) const
{
    return TeracomEnterpriseList[Address == 1 ? 1 : 0] + AnsiString(suffix);
}

AnsiString TTeracomSNMP::EnterpiseID() const
{
    return MapID(".");
}

// Has to run after every change of Address, since the lists hold complete OIDs with the prefix
// already in them. Without it requests would go on using the old prefix, and OnReply would look
// for the old OIDs.
void TTeracomSNMP::BuildOIDLists()
{
    if (Address != 0 && Address != 1) {
        Address = 0;
        updatePorts();
    }
    ReadOIDs.clear();
    WriteOIDs.clear();
    for (const TTeracomChannel& channel : Model().Reads)
        ReadOIDs.push_back(MapID(channel.Suffix));
    for (const TTeracomChannel& channel : Model().Writes)
        WriteOIDs.push_back(MapID(channel.Suffix));
}

// ---- Requests

void TTeracomSNMP::BuildRequest()
{
    // The base clears the request first; otherwise the bindings of the last request would go out
    // again with the new ones.
    TSNMPC::BuildRequest();
    Busy().SetValue(5.0L);
    // The mask stays set here. WriteDue reads it in the next idle step as the sign that a set
    // request went before, and clears it then.
    if (WriteMask != 0)
        AddSetBindings();
    else
        AddGetBindings();
}

void TTeracomSNMP::AddGetBindings()
{
    // The agent compares the community byte for byte: single bytes, a letter
    // beyond them '?', never the mark of a kept letter.
    Request.Community = TDeviceBytes::FromText(ReadCommunity);
    Request.PduType = Snmp::GetRequest;
    // The smaller of the two counts keeps the index valid for both the OID list and the pins. With
    // neither filled, last is -1 and no binding is added.
    const Integer count = Integer(std::min(ReadOIDs.size(), StatusReadPort().Pins.size()));
    Integer first = 0;
    Integer last = count - 1;
    if (!Model().Pages.empty()) {
        const TTeracomPage& page = Model().Pages[ReadPage % Model().Pages.size()];
        first = page.First;
        last = std::min(page.Last, last);
        // The page moves on when the request is built, not when it is answered. If the request for
        // channels 12 to 19 gets no reply, the next get asks for 20 to 27, and the first page has
        // its turn again after 0 to 11.
        ReadPage = Byte((ReadPage + 1) % Model().Pages.size());
    }
    for (Integer i = first; i <= last; ++i)
        Request.Add(ReadOIDs[i], "", Snmp::TagNull);
}

void TTeracomSNMP::AddSetBindings()
{
    Request.Community = TDeviceBytes::FromText(WriteCommunity);
    Request.PduType = Snmp::SetRequest;
    const auto triggers = Model().Triggers;
    // The relay masks of all waiting triggers are merged first, so a relay named by several of
    // them is written once. On a TCW121 a mask of 0b101 means Set REL1 and Set REL2, which gives
    // relays 0b11.
    Cardinal relays = 0;
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        if (WriteMask & (1u << i))
            relays |= triggers[i].Relays;
    }
    const TIOPort& writes = StatusWritePort();
    for (std::size_t r = 0; r < writes.Pins.size() && r < WriteOIDs.size(); ++r) {
        // The level is taken from the write channel now, when the request is built, and not at the
        // moment of the trigger's edge.
        if (relays & (1u << r))
            Request.Add(WriteOIDs[r], writes.ChannelAt(r).GetLogic() ? "1" : "0", Snmp::TagInteger);
    }
    // Pulses and the ALL commands follow the relay states in the same request, in table order.
    // Triggers without a suffix were dealt with above and are passed over.
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        const TTeracomTrigger& trigger = triggers[i];
        if (!(WriteMask & (1u << i)) || !trigger.Suffix)
            continue;
        const bool timed = Model().TimedPulses && trigger.PulseRelay >= 0;
        Request.Add(MapID(trigger.Suffix), timed ? std::to_string(PulseDuration[trigger.PulseRelay]) : "1",
                    Snmp::TagInteger);
    }
}

void TTeracomSNMP::OnReply()
{
    Busy().SetValue(0.0L);
    const TIOPort& reads = StatusReadPort();
    for (const Snmp::TBinding& binding : Reply.Bindings) {
        // Values are assigned by OID, so the order of the bindings does not matter and a page may
        // hold any part of the list. The answer to a set request passes through here too: its
        // relay OIDs are also read channels and update them, while pulse OIDs are not in the list
        // and are skipped.
        const auto found = std::find(ReadOIDs.begin(), ReadOIDs.end(), binding.Oid);
        const std::size_t i = std::size_t(found - ReadOIDs.begin());
        if (found == ReadOIDs.end() || i >= reads.Pins.size())
            continue;
        // A string's bytes came as characters of their own: a module's bytes
        // that would spell another script's digits are no digits.
        TPin& channel = reads.ChannelAt(i);
        channel.Text = binding.Value;
        channel.SetValue(TeracomValue(channel.Text, Model().Reads[i].Conversion));
    }
}

void TTeracomSNMP::OnNoReply()
{
    // Models without this flag keep Busy high through a silence, until a reply arrives.
    if (Model().BusyClearedOnNoReply)
        Busy().SetValue(0.0L);
    for (const auto& channel : StatusReadPort().Pins) {
        channel->Text = "no reply";
        channel->SetValue(0.0L);
    }
    // The module may speak only the other prefix.
    Address = Address == 0 ? 1 : 0;
    // The lists must be rebuilt after the change of Address, so that the next request carries the
    // other prefix. As each failure changes it again, a silent module is asked under both prefixes
    // in turn.
    updatePorts();
    BuildOIDLists();
}

bool TTeracomSNMP::WriteDue()
{
    // A set request has just gone out: read the module back at once.
    if (WriteMask != 0) {
        // Clearing the mask makes BuildRequest choose a get request. New edges are not looked at
        // in this step; LastLevel is left alone, so a level that still differs is found in the
        // next idle step.
        WriteMask = 0;
        return true;
    }
    bool due = false;
    const auto triggers = Model().Triggers;
    const TIOPort& control = ControlPort();
    // The limit i + 1 leaves out Busy, the last pin, which has no trigger entry.
    for (std::size_t i = 0; i < triggers.size() && i + 1 < control.Pins.size(); ++i) {
        TPin& pin = control.ChannelAt(i);
        const bool high = pin.GetLogic();
        if (high == bool(pin.LastLevel))
            continue;
        // A falling edge only sets its bit, and the loop goes on, so several edges found in one
        // step share one request. A rising edge sends nothing; with timed pulses it stores the
        // duration that the later falling edge sends. A value of 2500 ms is stored as 25, within
        // the limits 1 and 864000.
        if (!high) {
            WriteMask |= 1u << i;
            due = true;
        } else if (Model().TimedPulses && triggers[i].PulseRelay >= 0) {
            // In tenths of a second; no number gives the shortest pulse.
            PulseDuration[triggers[i].PulseRelay] =
                SaturatedRound(pin.GetValue() / 100, MinPulseMs / 100, MaxPulseMs / 100);
        }
        pin.LastLevel = high;
    }
    return due;
}

// ---- Settings, record, run

void TTeracomSNMP::readFromStream(TStream& stream, TReader& reader)
{
    // The base may bring in another Address, so the OIDs made in the constructor have to be
    // replaced.
    TSNMPC::readFromStream(stream, reader);
    BuildOIDLists();
}

void TTeracomSNMP::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    TSNMPC::readConnection(ini, section);
    BuildOIDLists();
}

void TTeracomSNMP::SimStart()
{
    TSNMPC::SimStart();
    if (!Model().TimedPulses)
        return;
    TIOPort& control = ControlPort();
    // Busy is left out again. A trigger already high at the start now counts as a rising edge in
    // the first WriteDue, which stores its pulse duration before the first falling edge can send
    // it.
    for (std::size_t i = 0; i + 1 < control.Pins.size(); ++i)
        control.ChannelAt(i).LastLevel = 0;
}
