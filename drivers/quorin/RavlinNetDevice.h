// What the maker's modules reached through the network link have in common:
// the link's address, the UDP client, the request pace with its back-off
// after a failed exchange, the address rows of the settings and the record's
// frame (host and port before the module's own values, the write bar after
// them). The modules supply their rows and their record's values.
#pragma once

#include "drivers/quorin/DLG_SelectRavlin.h"
#include "hardware/framework/IO_Interface.h"
#include "platform/UdpClient.h"

class TPropScrollbox;

// No class record of its own: stored files and the class list see each
// module as a direct descendant of TIOInterface.
class TRavlinNetDevice : public TIOInterface {
public:
    static constexpr Cardinal BackOffMs = 20000;

    AnsiString Host = "0.0.0.0";
    Integer Port = 37155;
    bool ProhibitWrite = true;   // only where the module has the write bar
    bool Awaiting = false;
    Cardinal LastRequest = 0;    // MillisecondClock of the last request
    Cardinal BackOff = 0;
    TUdpClient Client;

    // The link's address into the client, then a pause of 100 ms.
    void SimStart() override;
    // While running, the receive step when a reply is awaited, else the send step.
    void MachEsJetzt() override;
    // Address rows for modules of rowType, the module's rows, the write bar.
    void getKonfigData() override;
    void applyKonfigData() override;
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;

protected:
    // writeBar: the module has the "Prohibit Write Access" row and record value.
    TRavlinNetDevice(const TDeviceRow& row, Byte rowType, bool writeBar);

    // A module whose configuration dialog edits host and port has no address rows.
    bool AddressRows = true;

    // Whether the request delay and the back-off passed since the last
    // request; a clock that went back restarts the pace. now: the clock read.
    bool RequestDue(Integer requestDelay, Cardinal& now);
    // A request went out (the reply is awaited) or not (back-off).
    void Sent(bool sent);
    // The reply was taken or not (back-off); nothing is awaited after it.
    void Received(bool taken);
    // expected bytes of a reply frame into reply, then Received.
    bool ReceiveFrame(Byte* reply, std::size_t expected);

    // The two steps of the turn: a request out, the reply of the request in flight.
    virtual void SendStep() = 0;
    virtual void ReceiveStep() = 0;
    // The module's settings rows between the address rows and the write bar.
    virtual void AddProtocolRows(TPropScrollbox& props) = 0;
    // The module's values between port and write bar in the record.
    virtual void WriteProtocol(TWriter& writer) const = 0;
    virtual void ReadProtocol(TReader& reader) = 0;

private:
    TRavlinAddressRows addressRows_;
    Byte rowType_;
    bool writeBar_;
};
