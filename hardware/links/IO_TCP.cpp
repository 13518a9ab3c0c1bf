/*
 * Brings one channel of the link into the simulated circuit. SimStart takes a shared server or
 * client from the pools, and MachEsJetzt then runs ServerStep or ClientStep. A step sends the
 * transmit value when it differs from LastSent and copies the channel's last received value to the
 * receive pins. Receiving itself happens on other threads, so a step only reads the pool object's
 * Values cell. The signal type fixes the number of pins in both ports, so after construction it
 * changes through SetSignalType, which rebuilds them.
 */
#include "hardware/links/IO_TCP.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Stream.h"

#include <QLabel>

#include <cmath>
#include <string>

// One flag for all devices: the wait after a send lets the circuit step, and without the flag a
// nested MachEsJetzt would start another send inside the first.
bool LinkSending = false;

namespace {

// The record after the device's, and the settings rows: the port's row
// (typed as a number) goes before the host's. The role enables the host row
// and the signal rebuilds the channels while the sheet is open.
const std::vector<AnsiString>& LinkRoleChoices(const TIOPort& device)
{
    // The cast is unchecked; it holds because only the TTCP field table names this function.
    return static_cast<const TTCP&>(device).RoleList;
}

// In the language of the moment.
const std::vector<AnsiString>& LinkSignalChoices(const TIOPort&)
{
    // Static because a reference is returned. Each call refills it, so references to its elements
    // must not be kept from one call to the next.
    static std::vector<AnsiString> items;
    items = {Translate("Analog"), Translate("Digital")};
    return items;
}

// Index of the host entry in LinkTcpFields, used by UpdateRows; it must follow the entry if the
// table is reordered.
constexpr std::size_t LinkHostField = 1;

const TDeviceField LinkTcpFields[] = {
    {.Access = FieldOf<TTCP, &TTCP::Role>,
     .Caption = {"Typ", "Type", "Type"},
     .Min = 0,
     .Max = 1,
     .Width = 120,
     .StoppedOnly = true,
     .Choices = LinkRoleChoices,
     .Changed = [](TIOPort& device, Integer role) {
         // Anything but ServerRole becomes ClientRole, so Role stays 0 or 1.
         auto& link = static_cast<TTCP&>(device);
         link.Role = static_cast<Byte>(role == TTCP::ServerRole);
         link.UpdateRows();
     }},
    {.Access = FieldOf<TTCP, &TTCP::Host>, .Caption = {"Host"}, .Width = 120, .RowOrder = 1},
    {.Access = FieldOf<TTCP, &TTCP::PortNumber>,
     .Caption = {"Port [TCP]"},
     .Min = 0,
     .Max = 65535,
     .Width = 60,
     .MaxLength = 6,
     .FromText = [](const AnsiString& text) -> Integer { return PortNumberFromText(text); }},
    {.Place = TFieldPlace::Heading, .Caption = {"Übertragung"_ansi, "Transmission", "Transmission"}, .RowOrder = 1},
    {.Access = FieldOf<TTCP, &TTCP::Channel>,
     .Caption = {"Kanal", "Channel", "Canal"},
     .Min = 0,
     .Max = 255,
     .Width = 60,
     .RowOrder = 1},
    // Read, the channels come from the port records. The row's changes
    // rebuild them at once, so the value is assigned alike.
    {.Access = FieldOf<TTCP, &TTCP::SignalType>,
     .Caption = {"Signal", "Signal", "Signal"},
     .Min = 0,
     .Max = 1,
     .Width = 120,
     .StoppedOnly = true,
     .Choices = LinkSignalChoices,
     .RowOrder = 1,
     .Changed = [](TIOPort& device, Integer signal) {
         auto& link = static_cast<TTCP&>(device);
         // SetSignalType compares with the old SignalType, so the field must not be assigned
         // before the call or the ports would keep their old shape.
         link.SetSignalType(static_cast<Byte>(signal == TTCP::DigitalSignal));
         link.UpdateRows();
     }},
};

// The default constructor uses entry 0, so the table must not become empty.
const TDeviceRow LinkTcpRowTable[] = {
    {.Class = DeviceRowClass<TTCP>("TTCP"),
     .PortName = {"Zentrika TCP"},
     .Praefix = "TCP",
     .BiboName = {"Zentrika TCP"},
     .Beschriftung = {"TCP"},
     .HelpContext = 35990},
};

constexpr int ConnectTimeout = 2000;
// Sixteen levels fill one Word, which is why Show accepts masks from 0 to 65535.
constexpr Integer DigitalChannels = 16;
// The wait after a send, with the circuit stepping meanwhile.
constexpr double SendWaitMs = 0.1;

} // namespace

std::vector<const TDeviceRow*> LinkTcpRows()
{
    return DeviceRowList(LinkTcpRowTable);
}

// ---- Ports

TTCPOutPort::TTCPOutPort(Byte signalType)
{
    PortName = "Tranmit";
    if (signalType == TTCP::DigitalSignal)
        for (Integer i = 0; i < DigitalChannels; ++i)
            AddPin("Transmit " + std::to_string(i), "TX" + std::to_string(i), 0.0L, 5.0L, false);
    else
        AddPin("Transmit", "TX", 0.0L, 5.0L, false);
    // Added last in both shapes, because Enabled reads the last channel whether the port has 2
    // pins or 17.
    AddPin("Transmit Enable", "EN", 0.0L, 5.0L, false);
    SetInputPort(false);
}

TTCPInPort::TTCPInPort(Byte signalType)
{
    PortName = "Receive";
    if (signalType == TTCP::DigitalSignal)
        for (Integer i = 0; i < DigitalChannels; ++i)
            AddPin("Receive " + std::to_string(i), "RX" + std::to_string(i), 0.0L, 5.0L, false);
    else
        AddPin("Receive", "RX", 0.0L, 5.0L, false);
    // Last here too: Show and SetConnected find it at Pins.size() - 1, which is 1 for analog and
    // 16 for digital.
    AddPin("Connected", "CN", 0.0L, 5.0L, false);
    SetInputPort(true);
}

// ---- The device

TTCP::TTCP() : TTCP(LinkTcpRowTable[0]) {}

TTCP::TTCP(const TDeviceRow& row) : TIOInterface(row)
{
    PortName = "Zentrika TCP";
    // SignalType already has its default, so a new device starts with analog ports. BuildPinList
    // follows once the ports exist, as in SetSignalType.
    BuildPorts();
    InputCount = 2;
    Address = 3389;
    updatePorts();
    HelpContext = 35990;
    BuildPinList();
}

void TTCP::BuildPorts()
{
    // The port objects are replaced, so references to the old ones must not be kept, and LastSent
    // starts again at 0. The order matters: TransmitPort casts Ports[0] and ReceivePort casts
    // Ports[1].
    clearPorts();
    Ports.push_back(std::make_unique<TTCPOutPort>(SignalType));
    Ports.push_back(std::make_unique<TTCPInPort>(SignalType));
    updatePorts();
}

void TTCP::SetSignalType(Byte type)
{
    // Choosing the present type again keeps the ports with their levels and LastSent.
    if (type == SignalType)
        return;
    SignalType = type;
    BuildPorts();
    BuildPinList();
}

Extended TTCP::Value() const
{
    const TTCPOutPort& out = TransmitPort();
    // A mask of 5 goes out as 5.1, and the rounding in Show turns it back into 5.
    if (SignalType == DigitalSignal)
        return static_cast<Extended>(out.GetPinsAsMask16()) + 0.1L;
    return out.ChannelAt(0).GetValue();
}

void TTCP::Show(double value)
{
    TTCPInPort& in = ReceivePort();
    if (SignalType != DigitalSignal) {
        in.setPinValue(0, value);
        return;
    }
    // Only a mask can set the levels: anything else from the peer keeps them.
    const double mask = std::nearbyint(value);
    // Written as a negated range so that NaN, which fails both comparisons, returns as well.
    // 65535.4 has been rounded to 65535 and passes; 65535.6 has become 65536 and is dropped.
    if (!(mask >= 0 && mask <= 65535))
        return;
    // The "CN" level is saved before the mask is written and put back after it, so received data
    // cannot change the connection state shown.
    const Integer connected = static_cast<Integer>(in.Pins.size()) - 1;
    const Extended cn = in.getPinValue(connected);
    in.SetPinsFromMask16(static_cast<Word>(mask));
    in.setPinValue(connected, cn);
}

bool TTCP::Enabled() const
{
    const TTCPOutPort& out = TransmitPort();
    return out.LastChannel().GetLogic();
}

void TTCP::SetConnected(bool connected)
{
    TTCPInPort& in = ReceivePort();
    in.setPinValue(static_cast<Integer>(in.Pins.size()) - 1, connected ? 5.0L : 0.0L);
}

void TTCP::ForceSend()
{
    TTCPOutPort& out = TransmitPort();
    // Shifts LastSent by 5, from 0 to 5 or from 3 to -2, so an unchanged value compares as
    // different. If the new value happens to equal the shifted one, FirstSend still makes the
    // client send.
    out.LastSent = out.LastSent >= 2.5L ? out.LastSent - 5 : out.LastSent + 5;
    FirstSend = true;
}

void TTCP::SimStart()
{
    if (Role == ClientRole) {
        // The other role's object is released, so a role changed between runs leaves no old link
        // behind.
        Server.reset();
        ForceSend();
        Client = Clients().GetClient(PortNumber, Host);
        // An earlier device with the same host and port may have connected the shared client
        // already.
        if (!Client->Connection.Connected())
            Client->Connection.Connect(ConnectTimeout);
    } else {
        Client.reset();
        // Only fetched here; StartLinkServers activates the pool's servers later.
        Server = Servers().GetServer(PortNumber);
    }
    TIOInterface::SimStart();
}

void TTCP::SimStop()
{
    TIOInterface::SimStop();
    if (Role == ClientRole && Client) {
        // The client is shared, so this ends reception for every device on it. A second device's
        // stop finds no thread to join.
        Clients().StopThread(*Client);
        Client->Connection.Disconnect();
    }
}

void TTCP::MachEsJetzt()
{
    if (!Running || LinkSending || IsWaiting())
        return;
    if (Role == ClientRole)
        ClientStep();
    else
        ServerStep();
}

void TTCP::Send(TTcpConnection& connection, const TLinkRecord& record)
{
    const auto bytes = record.Encode();
    // Only a record that was written is followed by the wait.
    if (!connection.Write(TDeviceBytes(bytes.data(), bytes.size())))
        return;
    LinkSending = true;
    WaitMs(SendWaitMs);
    LinkSending = false;
}

void TTCP::ClientStep()
{
    // The thread is gone once any device on this client has stopped; the others then neither send
    // nor reconnect.
    if (!Client || !Client->HasReceiveThread())
        return;
    // The local pointer keeps the connection object alive through the waits inside Send.
    const std::shared_ptr<TTcpConnection> connection = Client->Connection.Connection();
    if (connection && connection->Connected()) {
        TTCPOutPort& out = TransmitPort();
        // While "EN" is low LastSent stays as it was, so a value changed meanwhile goes out once
        // "EN" is high again. Reception goes on regardless.
        if (Enabled()) {
            const Extended v = Value();
            if (v != out.LastSent || FirstSend) {
                Send(*connection, {.Value = v, .Kind = TLinkRecord::ValueKind, .Channel = Channel});
                // Then the server's value of the channel, once per connection.
                if (FirstSend)
                    Send(*connection, {.Value = 0, .Kind = TLinkRecord::RequestKind, .Channel = Channel});
                FirstSend = false;
            }
            // Stores the value that was sent, not the pin's present one: a change during the wait
            // still differs and goes out in the next step.
            out.LastSent = v;
        }
        // Channel is a Byte and Values has 256 cells, so no index is out of range.
        Show(Client->Values[Channel].Get());
    } else {
        if (Reconnect.Due()) {
            // A new connection has seen neither value nor request, so both are made due again.
            ForceSend();
            Client = Clients().GetClient(PortNumber, Host);
            Client->Connection.StartConnect(ConnectTimeout);
        }
    }
    SetConnected(Client->Connection.Connected());
}

void TTCP::ServerStep()
{
    if (!Server)
        return;
    Show(Server->Values[Channel].Get());
    SetConnected(Server->TcpServer.ConnectionCount() > 0);
    if (!Enabled())
        return;
    TTCPOutPort& out = TransmitPort();
    const Extended v = Value();
    // Asked only after the "EN" test, so a request arriving while "EN" is low stays pending until
    // it is high. One send serves both a change and a request.
    const bool asked = Server->TakeRequest(Channel);
    if (v != out.LastSent || asked) {
        Server->SendToAll({.Value = v, .Kind = TLinkRecord::ValueKind, .Channel = Channel});
        LinkSending = true;
        WaitMs(SendWaitMs);
        LinkSending = false;
    }
    out.LastSent = v;
}

// ---- Settings

void TTCP::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (!KonfigDialog)
        return;
    // The rows must exist before UpdateRows looks up the host's editor.
    AddFieldRows();
    UpdateRows();
}

std::span<const TDeviceField> TTCP::Fields() const
{
    return LinkTcpFields;
}

void TTCP::UpdateRows()
{
    if (TPropEditor* host = FieldEditor(LinkTcpFields[LinkHostField]))
        host->SetRowEnabled(Role == ClientRole);
    // SetSignalType may have replaced the port objects, so the editor is given the present ones.
    SetPinEditorPorts(Ports);
}

// ---- Record

void TTCP::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    // The channels come from the port records: they must have the signal's shape.
    const std::size_t channels = SignalType == DigitalSignal ? DigitalChannels + 1 : 2;
    // The count is tested first because TransmitPort and ReceivePort index Ports unchecked.
    // Digital needs 17 pins in each port and analog 2; with other shapes Value and Show would
    // reach the wrong pins.
    if (Ports.size() != 2 || TransmitPort().Pins.size() != channels || ReceivePort().Pins.size() != channels)
        throw EReadError(SInvalidPropertyValue);
}
