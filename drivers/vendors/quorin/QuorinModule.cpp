/*
 * Runs the turns, settings and record shared by serial and network modules, with the row's link
 * deciding which base class an override calls. MachEsJetzt hands control to replyWait_, which
 * calls back a step that goes on to the module's own SendStep or ReceiveStep. Those can use
 * SendRequest and TakeReply, which report the outcome to replyWait_, so its state decides what the
 * next turn does. LastRequest and BackOff pace new requests apart from that state. SimStart has to
 * prepare replyWait_ before the first turn, and the record is read in the order it is written.
 */
#include "drivers/vendors/quorin/QuorinModule.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/TcpSocket.h"
#include "platform/Stream.h"

#include <algorithm>
#include <limits>

namespace {

constexpr Integer StartPauseMs = 100;

const TQuorinRow& QuorinRowOf(const TIOPort& device)
{
    // The cast is unchecked: device must be a TQuorinModule, as it is for the callbacks of the
    // field table below.
    return FamilyRow<TQuorinRow>(*static_cast<const TQuorinModule&>(device).Row());
}

// The link's record after the device record: host and port on the network
// (their rows under "UDP"), the repeated COM number (as the row stores it)
// on a COM port; the module's own values follow it, then the write bar
// where the row has it, whose row comes after all the module's rows.
constexpr TDeviceField QuorinFields[] = {
    {.Place = TFieldPlace::Heading, .Caption = {"UDP"}},
    {.Access = FieldOf<TQuorinModule, &TQuorinModule::Host>,
     .Caption = {"IP / Host"},
     .Width = 220,
     .Present = [](const TIOPort& device, Integer) { return !static_cast<const TQuorinModule&>(device).Serial(); }},
    // A port text that is no port is refused with the port rows' message.
    {.Access = FieldOf<TQuorinModule, &TQuorinModule::Port>,
     .Caption = {"Port"},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Width = 220,
     .Present = [](const TIOPort& device, Integer) { return !static_cast<const TQuorinModule&>(device).Serial(); },
     .FromText = [](const AnsiString& text) -> Integer { return PortNumberFromText(text); }},
    {.Access = RepeatedCom,
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Present =
         [](const TIOPort& device, Integer) {
             // This entry and the next exclude each other through the row's Com, so a serial
             // record repeats the COM number in one form only.
             return static_cast<const TQuorinModule&>(device).Serial() &&
                    QuorinRowOf(device).Com == TQuorinComRecord::Integer;
         }},
    {.Access = AsRawByte(RepeatedCom),
     .Min = 0,
     .Max = 255,
     .Present =
         [](const TIOPort& device, Integer) {
             return static_cast<const TQuorinModule&>(device).Serial() &&
                    QuorinRowOf(device).Com == TQuorinComRecord::RawByte;
         }},
    {.Access = FieldOf<TQuorinModule, &TQuorinModule::ProhibitWrite>,
     .Caption = {"Schreibzugriff verbieten", "Prohibit Write Access", "Prohibit Write Access"},
     .Present = [](const TIOPort& device, Integer) { return QuorinRowOf(device).WriteBar; },
     .RowOrder = std::numeric_limits<Integer>::max()},
};
// These are positions in QuorinFields: the heading is 0, host 1, port 2, the two COM forms 3 and
// 4, the write bar 5. A field added or moved there has to be matched here.
constexpr std::size_t QuorinHostAt = 1;
constexpr std::size_t QuorinPortAt = 2;
constexpr std::size_t QuorinBarAt = 5;
constexpr std::span<const TDeviceField> QuorinLinkFields = std::span(QuorinFields).first(QuorinBarAt);
constexpr std::span<const TDeviceField> QuorinBarFields = std::span(QuorinFields).subspan(QuorinBarAt);

} // namespace

// row_ is a reference, so the row has to outlive the device.
TQuorinModule::TQuorinModule(const TDeviceRow& row) : TSerialInterface(row), row_(FamilyRow<TQuorinRow>(row))
{
    // Off where the row has no write bar, since the user would have no way to lift the prohibition
    // there.
    ProhibitWrite = row_.WriteBar;
}

void TQuorinModule::setDefaultComParams()
{
    TCate& comm = GetComm();
    if (comm.Port() != NoPort)
        comm.SetPort(NoPort);
    TComTransport(comm).SetLine(UlmoLine);
    comm.SetMultimeter(false);
    comm.SetBisteGDM(false);
}

void TQuorinModule::SimStart()
{
    if (Serial()) {
        TSerialInterface::SimStart();
        TComTransport line(GetComm());
        // Bytes queued before the run would otherwise be the first thing the reply wait finds.
        if (line.IsOpen())
            line.Purge();
    } else {
        // The link's answer time covers the module's own.
        replyWait_ = TReplyWait::Whole(Cardinal(std::max(RavlinNet().AnswerMs, 1)));
        TIOInterface::SimStart();
    }
    // Comes after the network branch, whose assignment replaces the whole reply wait and would
    // discard what Start set up.
    replyWait_.Start();
    StartModule();
}

void TQuorinModule::StartModule()
{
    WaitMs(StartPauseMs);
}

void TQuorinModule::SimStop()
{
    if (Serial()) {
        TSerialInterface::SimStop();
        return;
    }
    TIOInterface::SimStop();
    // Only the socket closes; the transport object stays, and the next NetLink call opens it
    // again.
    netLink_.Close();
}

TUdpTransport& TQuorinModule::NetLink()
{
    // The reference is good only until a call made after Host or Port changed, because To then
    // replaces the transport.
    return netLink_.To(Host, Port);
}

void TQuorinModule::MachEsJetzt()
{
    // The wait for a datagram lets the board step, which can lead back here; IsWaiting keeps a
    // second turn from starting inside the first.
    if (!Running || IsWaiting())
        return;
    ExchangeTurn();
}

std::optional<TRefusedReport> TQuorinModule::RefusedReport()
{
    if (auto report = replyWait_.RefusedReport()) {
        if (!Serial())
            report->Source = TRefusedReport::TSource::Network;
        return report;
    }
    // A module on the network has no COM line to miss.
    return Serial() ? TSerialInterface::RefusedReport() : TIOInterface::RefusedReport();
}

void TQuorinModule::ExchangeTurn()
{
    // Awaiting is asked when Turn runs the step, not when the lambda is made, so a change of state
    // inside Turn still counts.
    const auto step = [this] {
        if (Awaiting())
            ReceiveStep();
        else
            SendStep();
    };
    TReplyWait::TTurn turn;
    if (Serial()) {
        TComTransport line(GetComm());
        turn = replyWait_.Turn(line, step);
    } else {
        turn = replyWait_.Turn(NetLink(), step);
    }
    if (turn == TReplyWait::TTurn::Refused)
        ReplyGivenUp();
}

bool TQuorinModule::RequestDue(Integer requestDelay, Cardinal& now)
{
    now = MillisecondClock();
    // After the 32-bit clock wraps, the full delay runs again from now. True does not move
    // LastRequest; the caller stores now when it sends.
    if (now < LastRequest)
        LastRequest = now;
    // Summed in 64 bits: with LastRequest 4294967000, a delay of 500 and a back-off of 20000 the
    // request is due at 4294987500, which 32 bits would wrap to a small number and so report as
    // due at once.
    return Int64(now) >= Int64(LastRequest) + requestDelay + Int64(BackOff);
}

void TQuorinModule::Sent(bool sent)
{
    // A failed send leaves nothing awaited, so the next turn sends again once RequestDue allows
    // it. A successful one keeps an earlier back-off until a reply is taken.
    if (sent)
        replyWait_.Await();
    else
        BackOff = BackOffMs;
}

void TQuorinModule::Received(bool taken)
{
    BackOff = taken ? 0 : BackOffMs;
    if (taken)
        replyWait_.Taken();
    else
        replyWait_.Refuse();
}

void TQuorinModule::SendRequest(const TDeviceBytes& request, std::size_t replySize)
{
    if (Serial()) {
        TComTransport(GetComm()).Write(request);
        replyWait_.Await();
        return;
    }
    Sent(RavlinSendFrame(NetLink(), reinterpret_cast<const Byte*>(request.Data()), Integer(request.Size()),
                         Byte(replySize)));
}

const TDeviceBytes* TQuorinModule::TakeReply(std::size_t replySize)
{
    if (Serial()) {
        TComTransport line(GetComm());
        // A partial reply is left in the port's queue, so a later turn finds it complete without
        // any bytes being held here.
        if (line.Available() < Integer(replySize))
            return nullptr;
        // Nothing is held yet, so the rest to be read is the whole reply, in one piece.
        std::optional<TDeviceBytes> reply = replyWait_.ReadRest(line, {}, replySize, replySize);
        if (!reply)
            return nullptr;
        SerialReplyTaken();
        reply_.Swap(*reply);
        return &reply_;
    }
    return TakeDatagram(replySize);
}

// replySize stops at 254 because RavlinReceive takes 255 as any length up to 255 and 0 as no reply
// at all; the size stored in reply_ is replySize itself, which fits only an exact match.
const TDeviceBytes* TQuorinModule::TakeDatagram(std::size_t replySize)
{
    TUdpTransport& link = NetLink();
    bool taken = false;
    const auto look = [&] {
        // Looks without waiting; the time is spent in the loop below, where the board can step.
        const Integer waiting = link.Available(0);
        if (waiting <= 0)
            return;
        reply_.Receive(replySize, [&](Byte* place) {
            taken = RavlinReceive(link, place, Byte(replySize), 0);
            return taken ? int(replySize) : 0;
        });
        if (taken) {
            Received(true);
            return;
        }
        // A datagram of another length answers no request of this one
        // (the copy of an earlier reply that came after the drain):
        // dropped and counted, and the wait for this reply goes on.
        Dropped(std::size_t(waiting - std::max<Integer>(link.Available(0), 0)));
    };
    for (;;) {
        // WaitMs below can let the run stop, so this is tested again before each turn on the link.
        if (!Running) {
            // Stopped inside the wait: no answer of this run can come.
            replyWait_.LineRenewed();
            return nullptr;
        }
        // A turn after every datagram too, so a flood ends the wait in time.
        switch (replyWait_.Turn(link, look)) {
        case TReplyWait::TTurn::Over:
            // Over by itself does not prove a reply; only look sets taken, once reply_ is filled.
            if (taken)
                return &reply_;
            return nullptr;
        case TReplyWait::TTurn::Refused:
            // Turn has already refused the request, so only the pace is set; Received(false) would
            // refuse it a second time.
            BackOff = BackOffMs;
            return nullptr;
        case TReplyWait::TTurn::Waiting:
            break;
        }
        // Pauses only when nothing is queued, so datagrams that arrived together are worked off
        // without a millisecond between them.
        if (link.Available(0) <= 0)
            WaitMs(1);
    }
}

std::optional<TDeviceBytes> TQuorinModule::AnswerSerialFrame(const TLineFramer& framer, TDeviceBytes& held)
{
    TComTransport line(GetComm());
    return replyWait_.AnswerFrame(line, framer, held);
}

void TQuorinModule::SerialReplyTaken()
{
    replyWait_.Taken();
}

void TQuorinModule::ReplyRejected()
{
    // BackOff stays as it is: a reply refused for its content does not by itself delay the next
    // request.
    replyWait_.Rejected();
}

void TQuorinModule::Dropped(std::size_t bytes)
{
    replyWait_.Dropped(bytes);
}

std::optional<TDeviceBytes> TQuorinModule::SerialRest(const TDeviceBytes& held, std::size_t length, std::size_t most)
{
    TComTransport line(GetComm());
    return replyWait_.ReadRest(line, held, length, most);
}

// ---- The serial-device base's parts, for the serial row only

void TQuorinModule::resetValues()
{
    // Naming TIOInterface skips the serial base's version, which a network row must not run as it
    // has no COM port. The overrides below choose the same way.
    if (Serial())
        TSerialInterface::resetValues();
    else
        TIOInterface::resetValues();
}

void TQuorinModule::updatePorts()
{
    if (Serial())
        TSerialInterface::updatePorts();
    else
        TIOInterface::updatePorts();
}

void TQuorinModule::getResources()
{
    if (Serial())
        TSerialInterface::getResources();
    else
        TIOInterface::getResources();
}

void TQuorinModule::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    if (Serial())
        TSerialInterface::writeConnection(ini, section);
    else
        TIOInterface::writeConnection(ini, section);
}

void TQuorinModule::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    if (Serial())
        TSerialInterface::readConnection(ini, section);
    else
        TIOInterface::readConnection(ini, section);
}

// ---- Settings and record

std::span<const TDeviceField> TQuorinModule::BaseFields() const
{
    // No module on a COM port has the write bar.
    if (Serial())
        return TSerialInterface::BaseFields();
    // The bar is last, so cutting the list at 5 removes it. Without address rows the first five go
    // instead, which leaves the bar alone, or an empty list where the row has none.
    const auto fields = std::span(QuorinFields).first(row_.WriteBar ? std::size(QuorinFields) : QuorinBarAt);
    return AddressRows ? fields : fields.subspan(QuorinBarAt);
}

void TQuorinModule::getKonfigData()
{
    if (Serial()) {
        TSerialInterface::getKonfigData();
        return;
    }
    TIOInterface::getKonfigData();
    if (!KonfigDialog)
        return;
    if (!AddressRows)
        return;
    // Has to come before the select row, which looks up the editors made here.
    AddBaseFieldRows();
    // By hand: the select row is a button that fills the host and port rows.
    const auto edit = [this](std::size_t at) -> QLineEdit& {
        // The editor is dereferenced untested; host and port have one because both are present on
        // every network row.
        return *FieldEditor<TEditPropEditor>(QuorinFields[at])->Edit;
    };
    selectRow_.Add(*KonfigDialog->Props, KonfigDialog->Caption(), row_.ModuleType, edit(QuorinHostAt),
                   edit(QuorinPortAt));
}

void TQuorinModule::applyKonfigData()
{
    if (Serial())
        TSerialInterface::applyKonfigData();
    else
        TIOInterface::applyKonfigData();
}

void TQuorinModule::writeToStream(TStream& stream, TWriter& writer)
{
    WriteDeviceRecord(stream, writer);
    WriteFields(*this, QuorinLinkFields, TFieldPlace::AfterDevice, writer);
    // The bar follows without a marker, so a module that overrides WriteProtocol needs a
    // ReadProtocol that consumes exactly the same values.
    WriteProtocol(writer);
    WriteFields(*this, QuorinBarFields, TFieldPlace::AfterDevice, writer);
}

void TQuorinModule::WriteProtocol(TWriter& writer) const
{
    WriteFields(*this, Fields(), TFieldPlace::AfterDevice, writer);
}

void TQuorinModule::ReadProtocol(TReader& reader)
{
    ReadFields(*this, Fields(), TFieldPlace::AfterDevice, reader);
}

void TQuorinModule::readFromStream(TStream& stream, TReader& reader)
{
    ReadDeviceRecord(stream, reader);
    ReadFields(*this, QuorinLinkFields, TFieldPlace::AfterDevice, reader);
    ReadProtocol(reader);
    ReadFields(*this, QuorinBarFields, TFieldPlace::AfterDevice, reader);
    // Runs last, when the link's, the module's and the bar's values are all in place.
    updatePorts();
}
