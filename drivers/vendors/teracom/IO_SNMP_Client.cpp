#include "drivers/vendors/teracom/IO_SNMP_Client.h"

#include "dialogs/DLG_Default.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/Transport.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

namespace {

// The record after the device's: the host's three fields, then the
// communities, each part under its heading.
const TDeviceField SnmpClientFields[] = {
    {.Place = TFieldPlace::Heading, .Caption = {"Host", "Host", "Host"}},
    {.Access = FieldOf<TSNMPC, &TSNMPC::Host>, .Caption = {"IP"}, .Width = 120},
    {.Access = FieldOf<TSNMPC, &TSNMPC::Port>,
     .Caption = {"SNMP Port"},
     .Min = 0,
     .Max = 65535,
     .Width = 120},
    {.Access = FieldOf<TSNMPC, &TSNMPC::RequestDelay>,
     .Caption = {"Request Delay [x 100ms]"},
     .Min = 0,
     .Max = 65535,
     .Width = 120},
    {.Place = TFieldPlace::Heading, .Caption = {"SNMP", "SNMP", "SNMP"}},
    {.Access = FieldOf<TSNMPC, &TSNMPC::ReadCommunity>, .Caption = {"Read Community"}, .Width = 120},
    {.Access = FieldOf<TSNMPC, &TSNMPC::WriteCommunity>, .Caption = {"Write Community"}, .Width = 120},
};

} // namespace

TSNMPC::TSNMPC() = default;

TSNMPC::TSNMPC(const TDeviceRow& row) : TIOInterface(row)
{
    InputCount = 0;
    Address = 0;
}

TSNMPC::~TSNMPC() = default;

void TSNMPC::BuildRequest()
{
    Request.Clear();
}

// ---- The poll, once per step

void TSNMPC::MachEsJetzt()
{
    if (!Running)
        return;
    const Cardinal now = GetTickCount();
    if (AwaitingReply)
        Await(now);
    else
        Idle(now);
}

void TSNMPC::Idle(Cardinal now)
{
    // A tick count that wrapped restarts the interval; a request due at once
    // (the mark set an interval back) is not taken for a wrap, as it would
    // be while the counter is still below one interval.
    if (now < PollMark && !dueNow_)
        PollMark = now;
    const bool due = dueNow_ || now - PollMark >= Cardinal(RequestDelay) * DelayUnitMs;
    // Asked in every idle step, due or not: with an interval shorter than
    // the replies take, every idle step is due, and edges asked for only
    // between polls would never be seen.
    const bool write = WriteDue();
    if (!due && !write)
        return;
    BuildRequest();
    Request.Version = 0;
    Request.RequestId = Integer(now & 0xFFFF);
    Reply.Clear();
    PollMark = GetTickCount();
    dueNow_ = false;
    // A request that cannot go out (a host name that does not resolve) is
    // silence: tried again at the poll interval, not in every step.
    if (!Send()) {
        OnNoReply();
        return;
    }
    AwaitingReply = true;
}

void TSNMPC::Await(Cardinal now)
{
    const bool reply = Receive();
    if (!reply) {
        if (now < PollMark)
            PollMark = now;
        if (now - PollMark < ReplyWaitMs)
            return;
        // Timed out: the next request is due at once.
        PollMark = now - Cardinal(RequestDelay) * DelayUnitMs;
        dueNow_ = true;
    }
    AwaitingReply = false;
    if (!reply || incoming_.ErrorStatus != 0) {
        OnNoReply();
        return;
    }
    // The storage of the last reply takes the next.
    std::swap(Reply, incoming_);
    OnReply();
}

bool TSNMPC::Send()
{
    if (!socket_)
        socket_ = std::make_unique<TUdpTransport>(Host, Word(Port), 0);
    if (!Snmp::Encode(Request, encoded_) || !socket_->Open())
        return false;
    // Answers to earlier requests are no answer to this one.
    socket_->Purge();
    return socket_->Write(encoded_);
}

bool TSNMPC::Receive()
{
    // An empty datagram counts no bytes but still waits in the queue.
    if (!socket_ || socket_->Available() < 0)
        return false;
    // The transport's queue bounds what one step looks at.
    while (socket_->ReadDatagram(bytes_))
        if (Snmp::Decode(bytes_, incoming_) && incoming_.PduType == Snmp::GetResponse &&
            incoming_.RequestId == Request.RequestId)
            return true;
    return false;
}

// ---- Settings

void TSNMPC::getKonfigData()
{
    TIOInterface::getKonfigData();
}

std::span<const TDeviceField> TSNMPC::Fields() const
{
    return SnmpClientFields;
}

void TSNMPC::applyKonfigData()
{
    Address = KonfigAddress;
    TIOInterface::applyKonfigData();
    // The next request goes to the host and port as they are now.
    socket_.reset();
}

// ---- Record

void TSNMPC::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    socket_.reset();
}

// ---- Run

void TSNMPC::SimStart()
{
    AwaitingReply = false;
    PollMark = GetTickCount() - Cardinal(RequestDelay) * DelayUnitMs;
    dueNow_ = true;
    socket_ = std::make_unique<TUdpTransport>(Host, Word(Port), 0);
    socket_->Open();
    TIOInterface::SimStart();
}

void TSNMPC::SimStop()
{
    TIOInterface::SimStop();
    socket_.reset();
}
