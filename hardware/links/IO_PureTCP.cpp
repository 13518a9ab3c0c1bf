/*
 * Exchanges text frames with TCP peers, as a client or as a server. SimStart turns the byte
 * definitions into bytes and takes a shared client or server from the pools; each step then goes
 * to ClientStep or ServerStep, which watch the two clocks for falling edges to send or to arm a
 * reception. A client cuts its frame from the connection's input itself, while a server device
 * picks up frames from the shared server by their version. The field table serves both the
 * settings page and the record, so its order is part of the stored format.
 */
#include "hardware/links/IO_PureTCP.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/AnsiUtf8.h"
#include "platform/Clock.h"
#include "platform/DeviceBytes.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <QComboBox>

#include <cstring>

namespace {

const std::vector<AnsiString>& RoleChoices(const TIOPort& device)
{
    // The list belongs to the device, so a derived family can offer other names; the cast requires
    // that the device is a TPureTCP.
    return static_cast<const TPureTCP&>(device).RoleList;
}

// In the language of the moment.
const std::vector<AnsiString>& FramingChoices(const TIOPort&)
{
    // Refilled at each call because the caller gets a reference. The order of the entries matters:
    // UpdateRows compares the chosen index with the framing modes.
    static std::vector<AnsiString> items;
    items = {Translate("Trennzeichen"), Translate("Fest") + " (n Bytes)"};
    return items;
}

void UpdateRowsOf(TIOPort& device, Integer)
{
    static_cast<TPureTCP&>(device).UpdateRows();
}

// The rows the page enables by the role and the framing shown.
enum PureTcpField : std::size_t {
    // These are places in PureTcpFields counted from 0 with the headings: the "TCP" heading is 0,
    // the role 1, the host 2. A row added or removed before one of them shifts its number.
    PureTcpHostField = 2,
    PureTcpFramingRow = 5,
    PureTcpLengthField = 7,
    PureTcpDelimiterField = 8,
};

// The record after the device's, with the settings rows. The rows that go
// after the delimiter's (RowOrder 1) stand before it in the record. The
// role takes effect while the sheet is open (the host row, the pins); the
// framing row enables the delimiter's or the length's.
constexpr TDeviceField PureTcpFields[] = {
    {.Place = TFieldPlace::Heading, .Caption = {"TCP"}},
    {.Access = FieldOf<TPureTCP, &TPureTCP::Role>,
     .Caption = {"Typ", "Type", "Type"},
     .Min = 0,
     .Max = 1,
     .Width = 120,
     .StoppedOnly = true,
     .Choices = RoleChoices,
     .Changed =
         [](TIOPort& device, Integer role) {
             // The role goes straight into the device, since UpdateRows reads it from there.
             // Anything but the server role counts as client.
             auto& tcp = static_cast<TPureTCP&>(device);
             tcp.Role = role == TPureTCP::ServerRole ? TPureTCP::ServerRole : TPureTCP::ClientRole;
             tcp.UpdateRows();
         }},
    {.Access = FieldOf<TPureTCP, &TPureTCP::Host>, .Caption = {"Host"}, .Width = 120},
    [] {
        // The shared port row is marked as belonging to the base record; for this device the port
        // is stored among its own fields, so a copy gets the other place.
        TDeviceField port = PureTcpPortRow;
        port.Place = TFieldPlace::AfterDevice;
        return port;
    }(),
    {.Place = TFieldPlace::Heading, .Caption = {"RX"}},
    // The row offers the two line framings: a stored other one (Modbus)
    // shows as none, which OK makes the delimiter's.
    {.Access = {.Get = [](const TIOPort& device) -> Integer { return static_cast<const TPureTCP&>(device).FramingMode; },
                .Set =
                    [](TIOPort& device, Integer framing) {
                        static_cast<TPureTCP&>(device).FramingMode =
                            framing == TFraming::FixedLength ? TFraming::FixedLength : TFraming::Delimited;
                    }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Synchronisation"},
     .Width = 120,
     .Choices = FramingChoices,
     .Changed = UpdateRowsOf},
    {.Access = FieldOf<TPureTCP, &TPureTCP::FramingMode>, .Min = 0, .Max = TFraming::Modbus},
    {.Access = FieldOf<TPureTCP, &TPureTCP::FixedLength>,
     .Caption = {"Fest (n Bytes)", "Fixed (n Bytes)", "Fixe (n Bytes)"},
     .Min = 1,
     .Max = static_cast<Integer>(TFraming::MaxFrameLength),
     .Width = 60,
     .RowOrder = 1},
    {.Access = FieldOf<TPureTCP, &TPureTCP::Delimiter>,
     .Caption = {"Trennzeichen", "Separator", "Séparateur"_ansi},
     .TextRow = TTextRow::Sync},
    {.Place = TFieldPlace::Heading, .Caption = {"TX"}, .RowOrder = 1},
    {.Access = FieldOf<TPureTCP, &TPureTCP::Prefix>,
     .Caption = {"Rahmen", "Frame", "Cadre"},
     .RowOrder = 1,
     .TextRow = TTextRow::Frame,
     .FrameSuffix = FieldOf<TPureTCP, &TPureTCP::Suffix>},
    {.Access = FieldOf<TPureTCP, &TPureTCP::Suffix>},
    {.Access = FieldOf<TPureTCP, &TPureTCP::Timeout>, .Min = 0, .Max = AnyInteger[1]},
    {.Place = TFieldPlace::Heading, .Caption = {"Optionen", "Options", "Options"}, .RowOrder = 1},
};

const TDeviceRow PureTcpRowTable[] = {
    {.Class = DeviceRowClass<TPureTCP>("TPureTCP"),
     .PortName = {"$TCP"},
     .Praefix = "$TCP",
     .BiboName = {"$TCP"},
     .Beschriftung = {"$TCP"},
     .HelpContext = 35990},
};

// The start waits up to these 20 seconds for the peer, while a later reconnection gets 10 seconds
// and is not waited for.
constexpr int StartConnectTimeout = 20000;
constexpr int ReconnectTimeout = 10000;
constexpr Int64 SendCheckInterval = 1'000'000;   // 1 ms of the performance counter

// Shared by every server-role device: a send clock is looked at at most once
// a millisecond.
Int64 PureServerLastSendCheck = 0;
// The variable exists only so that the reset is registered while the program's statics are set up.
const bool SendCheckReset = AddGlobalsReset([] { PureServerLastSendCheck = 0; });

// Takes the bytes up to the first zero, or the whole buffer if it has none: 13, 10, 0, 0 gives two
// characters. The prefix and the suffix go by their stored lengths instead and may contain zeros.
AnsiString Text(const TByteDefinitionBuffer& bytes)
{
    const auto* chars = reinterpret_cast<const char*>(bytes.data());
    return AnsiString(chars, strnlen(chars, bytes.size()));
}

} // namespace

std::vector<const TDeviceRow*> PureTcpRows()
{
    return DeviceRowList(PureTcpRowTable);
}

// ---- Ports

TPureTCPOutPort::TPureTCPOutPort()
{
    PortName = "Transmit";
    // The pins must stand in the order of the enum TX, SND, REC, because the steps address them by
    // number.
    AddPin("Transmit Data", "$TX", 0.0L, 5.0L, false);
    AddPin("Send clock", "|SND", 0.0L, 5.0L, false);
    AddPin("Receive clock", "|REC", 0.0L, 5.0L, false);
    SetInputPort(false);
}

TPureTCPInPort::TPureTCPInPort()
{
    PortName = "Receive";
    // Same rule as for the transmit port: the order is that of RX, CN, BSY.
    AddPin("Receive Data", "$RX", 0.0L, 5.0L, false);
    AddPin("Connected", "CN", 0.0L, 5.0L, false);
    AddPin("Busy", "BSY", 0.0L, 5.0L, false);
    SetInputPort(true);
}

// ---- The device

TPureTCP::TPureTCP() : TPureTCP(PureTcpRowTable[0]) {}

TPureTCP::TPureTCP(const TDeviceRow& row) : TIOInterface(row)
{
    // Transmit first, receive second: TransmitPort and ReceivePort cast these two places without a
    // check.
    Ports.push_back(std::make_unique<TPureTCPOutPort>());
    Ports.push_back(std::make_unique<TPureTCPInPort>());
    InputCount = 3;
    Address = 3389;
    updatePorts();
    BuildPinList();
}

TLineFramer TPureTCP::Framer() const
{
    // Uses the delimiter bytes parsed by SimStart, so a delimiter edited later counts from the
    // next start.
    return TFraming{.Mode = FramingMode, .Delimiter = Text(DelimiterBytes), .Length = FixedLength}.Framer();
}

TDeviceBytes TPureTCP::Frame() const
{
    // The text of "$TX" is taken at the moment of sending, between prefix and suffix bytes that
    // were fixed at the start.
    return TDeviceBytes(PrefixBytes.data(), static_cast<std::size_t>(PrefixLength)) +
           TDeviceBytes::FromText(TransmitPort().getStringInput(TPureTCPOutPort::TX)) +
           TDeviceBytes(SuffixBytes.data(), static_cast<std::size_t>(SuffixLength));
}

void TPureTCP::ConnectClient(int timeoutMs, bool wait)
{
    // The client may be shared: if another device has already connected it, its time-out and
    // framing stay as they are.
    if (!Connection || Connection->Client.Connected())
        return;
    Connection->Client.ReadTimeout = Timeout;
    // Set before connecting, as ClientStep cuts the input with the framer found in the shared
    // client.
    Connection->Framer = Framer();
    if (wait)
        Connection->Client.Connect(timeoutMs);
    else
        Connection->Client.StartConnect(timeoutMs);
}

void TPureTCP::StartClient()
{
    Connection = PureClients().GetClient(PortNumber, Host, Protocol());
    ConnectClient(StartConnectTimeout, true);
}

void TPureTCP::SimStart()
{
    // Parsing comes first because Framer() and Frame() below and in the steps work on the parsed
    // bytes.
    PrefixLength = ParseByteDefinition(Prefix, PrefixBytes);
    SuffixLength = ParseByteDefinition(Suffix, SuffixBytes);
    ParseByteDefinition(Delimiter, DelimiterBytes);
    // With both levels noted as low, a clock that rests low at the start causes no edge; it has to
    // go high and fall.
    TransmitPort().SendLevel = TransmitPort().ReceiveLevel = 0;
    clientArmed_ = false;
    if (Role == ClientRole) {
        // Drops the share in the other role's pool object, which may be left from a run before the
        // role was changed.
        Server.reset();
        StartClient();
    } else {
        Connection.reset();
        Server = PureServers().GetServer(PortNumber);
        Server->SetFramer(Framer());
        // The shared server may already hold a frame from before this start. Taking its version as
        // seen keeps that frame off "$RX".
        frameVersion_ = Server->Received.Version();
    }
    TIOInterface::SimStart();
    ReceivePort().setPinValue(TPureTCPInPort::BSY, 0.0L);
}

void TPureTCP::SimStop()
{
    // Only a running client disconnects; a server device leaves the shared server alone, as others
    // may be using it.
    if (Running && Role == ClientRole && Connection)
        Connection->Client.Disconnect();
    TIOInterface::SimStop();
}

bool TPureTCP::SendEdge()
{
    // Looking also notes the new level, so an edge is reported once and each clock should be asked
    // at one place per step.
    return TakeFallingEdge(TransmitPort().SendLevel, TransmitPort().PinHigh(TPureTCPOutPort::SND));
}

bool TPureTCP::ReceiveEdge()
{
    return TakeFallingEdge(TransmitPort().ReceiveLevel, TransmitPort().PinHigh(TPureTCPOutPort::REC));
}

void TPureTCP::MachEsJetzt()
{
    if (!Running)
        return;
    if (Role == ClientRole)
        ClientStep();
    else
        ServerStep();
}

void TPureTCP::ClientStep()
{
    TPureTCPInPort& in = ReceivePort();
    // The local pointer keeps the connection alive through this step even if the client lets go of
    // it meanwhile.
    const std::shared_ptr<TTcpConnection> connection = Connection ? Connection->Client.Connection() : nullptr;
    if (connection && connection->CheckAlive()) {
        if (SendEdge())
            connection->Write(Frame());
        if (ReceiveEdge()) {
            in.setPinValue(TPureTCPInPort::BSY, 5.0L);
            clientArmed_ = true;
        }
        // The frame is cut with the framing every connect hands to the shared
        // client; what follows it waits for the next reception.
        std::optional<TDeviceBytes> frame;
        // The conditions below work from left to right: an unarmed device leaves the input unread,
        // and Take gives nothing until a whole frame has come. The device stays armed over as many
        // steps as that needs.
        const TLineFramer& framer = Connection->Framer;
        if (clientArmed_ && connection->ReceiveNow(framer.Span()) && (frame = framer.Take(connection->Input))) {
            // The text is set before BSY falls, so that a low BSY goes with the new frame.
            // Disarming limits each "|REC" edge to one frame.
            in.setStringValue(TPureTCPInPort::RX, frame->Text());
            in.setPinValue(TPureTCPInPort::BSY, 0.0L);
            clientArmed_ = false;
        }
    } else if (Reconnect.Due()) {
        // The pool is asked again with the present host and port. The connection is only begun
        // here, so the circuit keeps stepping.
        Connection = PureClients().GetClient(PortNumber, Host, Protocol());
        ConnectClient(ReconnectTimeout, false);
    }
    // Asked anew after the branches above, so a connection found dead or just being made shows its
    // present state.
    in.setPinValue(TPureTCPInPort::CN, Connection && Connection->Client.Connected() ? 5.0L : 0.0L);
}

void TPureTCP::ServerStep()
{
    if (!Server)
        return;
    TPureTCPInPort& in = ReceivePort();
    // While the server is armed nothing is copied and BSY stays high; once it is no longer armed,
    // the frame and the low BSY appear in the same step.
    if (!Server->Armed()) {
        // A new frame is copied once; the same one stays on "$RX".
        if (TDeviceBytes frame; Server->Received.TakeChanged(frame, frameVersion_))
            in.setStringValue(TPureTCPInPort::RX, frame.Text());
        in.setPinValue(TPureTCPInPort::BSY, 0.0L);
    }
    in.setPinValue(TPureTCPInPort::CN, Server->TcpServer.ConnectionCount() > 0 ? 5.0L : 0.0L);
    // Stands before the send check, whose early return would otherwise hold back the receive clock
    // too.
    if (ReceiveEdge()) {
        in.setPinValue(TPureTCPInPort::BSY, 5.0L);
        Server->Arm();
    }
    const Int64 now = QueryPerformanceCounter();
    // A mark ahead of the clock (another clock was in use) counts as passed.
    if (now >= PureServerLastSendCheck && now - PureServerLastSendCheck < SendCheckInterval)
        return;
    // One mark serves all server devices: with the mark at 5,000,000, a step at 5,400,000 returns
    // above and one at 6,000,000 looks at its clock. A device that returns has not touched its
    // noted level, so a clock still low at its next look counts as fallen.
    PureServerLastSendCheck = now;
    if (SendEdge()) {
        // Built once, so all connected peers get the same bytes. With no peer connected the edge
        // is used up and nothing is sent.
        const TDeviceBytes frame = Frame();
        Server->TcpServer.ForEachConnection([&frame](TTcpConnection& connection) { connection.Write(frame); });
    }
}

// ---- Settings

void TPureTCP::getKonfigData()
{
    TIOInterface::getKonfigData();
    if (!KonfigDialog)
        return;
    // The rows have to exist before UpdateRows can enable or disable them.
    AddFieldRows();
    UpdateRows();
}

std::span<const TDeviceField> TPureTCP::Fields() const
{
    return PureTcpFields;
}

void TPureTCP::UpdateRows()
{
    const auto enable = [this](std::size_t field, bool enabled) {
        // A derived family's page may lack some of these rows; a field without an editor is passed
        // over.
        if (TPropEditor* row = FieldEditor(PureTcpFields[field]))
            row->SetRowEnabled(enabled);
    };
    const auto* framing = FieldEditor<TComboPropEditor>(PureTcpFields[PureTcpFramingRow]);
    // The combo box counts while the page is open, because its choice is not yet in FramingMode.
    // With nothing selected Qt gives -1, which turns off both the delimiter's and the length's
    // row.
    const Integer mode = framing ? framing->Combo->currentIndex() : FramingMode;
    enable(PureTcpHostField, Role == ClientRole);
    enable(PureTcpDelimiterField, mode == TFraming::Delimited);
    enable(PureTcpLengthField, mode == TFraming::FixedLength);
    SetPinEditorPorts(Ports);
}

// ---- Record

namespace {

// A derived family's own list (its page's), whose fields follow the
// connection's in the record; none for the raw device, whose list they are.
std::span<const TDeviceField> FamilyFields(const TPureTCP& device)
{
    const std::span<const TDeviceField> fields = device.Fields();
    // The same table address means that the fields are already handled as the connection's;
    // returning them again would store each one twice.
    if (fields.data() == std::data(PureTcpFields))
        return {};
    return fields;
}

} // namespace

void TPureTCP::writeToStream(TStream& stream, TWriter& writer)
{
    // Device record, connection fields, family fields: readFromStream takes them back in the same
    // order.
    WriteDeviceRecord(stream, writer);
    WriteFields(*this, PureTcpFields, TFieldPlace::AfterDevice, writer);
    WriteFields(*this, FamilyFields(*this), TFieldPlace::AfterDevice, writer);
}

void TPureTCP::readFromStream(TStream& stream, TReader& reader)
{
    ReadDeviceRecord(stream, reader);
    // The steps address the channels by place: a record with other ports is damaged.
    if (!PortsFit())
        throw EReadError(SInvalidPropertyValue);
    ReadFields(*this, PureTcpFields, TFieldPlace::AfterDevice, reader);
    ReadFields(*this, FamilyFields(*this), TFieldPlace::AfterDevice, reader);
}

bool TPureTCP::PortsFit() const
{
    // The number of ports is tested first, since the two accessors index the list without a check.
    return Ports.size() == 2 && TransmitPort().Pins.size() == 3 && ReceivePort().Pins.size() == 3 && InputCount == 3;
}

void TPureTCP::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // The name is written but not read back: readConnection takes only the address.
    ini.WriteString(section, "Name", PortName);
    ini.WriteString(section, "ADDRESS", Host);
}

void TPureTCP::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    // A section without the key sets the host to "0" and does not keep the former one.
    Host = ini.ReadString(section, "ADDRESS", "0");
}
