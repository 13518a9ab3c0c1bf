// The SNMP client device: the base of network I/O modules read and written
// by SNMP version 1 get and set requests over UDP. One request at most is in
// flight; the step only polls the socket, so a silent module never holds the
// circuit. A model fills the request, takes the reply apart and says when a
// write cannot wait for the poll interval. One request, one reply: what
// waits is dropped before a request goes out, the socket takes datagrams from
// the module's host and port only, and the reply is the response that
// carries the request's id; anything else that arrives meanwhile (a late or
// repeated answer, bytes that are no message) is dropped, so a module that
// answers twice or late never shifts the values to older requests.
#pragma once

#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/IO_Interface.h"
#include "hardware/framework/SnmpMessage.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TUdpTransport;

// Not on the shared reply wait: the protocol's request id pairs each reply
// with its request, so a late answer is known by its id at any time, not
// only while the link stays quiet.
class TSNMPC : public TIOInterface {
    ZK_ROW_BASE_CLASS(TSNMPC, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Cardinal ReplyWaitMs = 10000;
    static constexpr Cardinal DelayUnitMs = 100;

    TSNMPC();
    explicit TSNMPC(const TDeviceRow& row);
    ~TSNMPC() override;

    AnsiString Host = "127.0.0.1";
    Integer Port = 161;
    AnsiString ReadCommunity = "tarvel";
    AnsiString WriteCommunity = "mondrak";
    bool AwaitingReply = false;
    Cardinal PollMark = 0;       // tick count of the last send
    Integer RequestDelay = 10;   // poll interval in steps of DelayUnitMs
    std::vector<AnsiString> ReadOIDs;    // entry i: pin i of the model's read port
    std::vector<AnsiString> WriteOIDs;   // entry i: pin i of the model's write port
    Snmp::TMessage Request;
    Snmp::TMessage Reply;

    // Fills the request; the base clears it.
    virtual void BuildRequest();
    // A reply without error status is in Reply.
    virtual void OnReply() {}
    // Silence for ReplyWaitMs, an error status, a datagram that is no
    // message, or a request that could not be sent.
    virtual void OnNoReply() {}
    // Asked in every idle step: a request must go out now, whether the poll
    // interval has passed or not (a write waits).
    virtual bool WriteDue() { return false; }

    void MachEsJetzt() override;
    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;
    void SimStop() override;

private:
    void Idle(Cardinal now);
    void Await(Cardinal now);
    // Encodes and sends the request; false when it could not go out.
    bool Send();
    // The response to the request among the datagrams waiting, into
    // incoming_; every other datagram taken on the way is dropped.
    bool Receive();

    std::unique_ptr<TUdpTransport> socket_;
    // The request as encoded, each datagram in and the message decoded from
    // one: kept from request to request, so a running device allocates
    // nothing for them.
    TDeviceBytes encoded_;
    TDeviceBytes bytes_;
    Snmp::TMessage incoming_;
    bool dueNow_ = false;   // the next request goes out in the next idle step
};
