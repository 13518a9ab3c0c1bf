// What the maker's modules have in common, on a COM port or on the network
// link alike: the link their row names, the request pace with its back-off
// after a failed exchange, a request out and its reply in over that link,
// the settings' rows and the record's frame. A module is one class of its
// protocol with a serial row and a network row; the row says which link a
// device has, the module supplies its rows, its record values and its turn.
//
// Serial row: the COM port of the serial-device base (shared line, "COM"
// row, connection key), 57600 baud 8N1; the record repeats the COM number
// after the base's address, as a raw byte or a typed integer by the row.
// Network row: host and port (the address rows for the row's module type),
// a UDP transport to them; the record holds host and port before the
// module's values and the write bar after them where the row has one.
//
// Both links pair a reply with its request through one reply wait: what
// waits before a request answered none and is dropped (counted), a reply
// that does not come within the module's time is given up and refused, and
// its answer, should it come later, is dropped before the next request,
// never taken for it. A module whose serial protocol has no time-out waits
// patiently (a reply 3 s late is read, a lost one given up and asked again). On the network the module's time is the link's
// answer time (3000 ms) and the board keeps stepping while it runs.
#pragma once

#include "drivers/vendors/quorin/DLG_SelectRavlin.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "hardware/framework/DeviceRow.h"
#include "hardware/framework/ReplyWait.h"
#include "hardware/framework/SerialInterface.h"
#include "hardware/framework/Transport.h"

#include <optional>
#include <string>
#include <string_view>


// The line of the modules on a COM port: 57600 baud, 8N1.
constexpr TSerialParams UlmoLine{.Baud = 11};

// The heading of a module's options and its request delay's row (0..max ms;
// the record limits a stored delay to them).
inline constexpr TDeviceField QuorinOptionsHeading = {.Place = TFieldPlace::Heading,
                                                      .Caption = {"Optionen", "Options", "Options"}};
constexpr TDeviceField QuorinDelayField(TFieldAccess access, Integer max, Integer width = 120)
{
    return {.Access = access, .Caption = {"Request Delay [ms] "}, .Max = max, .Width = width, .Outside = TOutside::Clamp};
}

enum class TQuorinLink : Byte { Serial, Network };
// How a serial row's record repeats the COM number.
enum class TQuorinComRecord : Byte { RawByte, Integer };

struct TQuorinRow {
    TDeviceRow Device;
    TQuorinLink Link = TQuorinLink::Network;
    Byte ModuleType = 6;       // the modules the address rows offer (a TRavlinModuleType)
    bool WriteBar = false;     // the "Prohibit Write Access" row and record value
    TQuorinComRecord Com = TQuorinComRecord::RawByte;
    Integer RequestDelay = 0;  // ms, a new device's
};

// No class record of its own: stored files and the class list see each
// module as a direct descendant of the serial-device base.
class TQuorinModule : public TSerialInterface {
public:
    static constexpr Cardinal BackOffMs = 20000;

    AnsiString Host = "0.0.0.0";
    Integer Port = 37155;
    bool ProhibitWrite = true;   // only where the row has the write bar
    Cardinal LastRequest = 0;    // MillisecondClock of the last request
    Cardinal BackOff = 0;

    bool Serial() const { return row_.Link == TQuorinLink::Serial; }
    // A request is out and its reply not yet taken or given up.
    bool Awaiting() const { return replyWait_.Awaiting(); }

    // The link opened (the COM port; the network link on the first request),
    // then the module's start (a pause of 100 ms unless it says otherwise).
    void SimStart() override;
    void SimStop() override;
    // While running and not inside its own wait, the receive step when a
    // reply is awaited, else the send step.
    void MachEsJetzt() override;
    // Refused replies and dropped bytes, on either link.
    std::optional<TRefusedReport> RefusedReport() override;
    // The COM port's 57600 baud 8N1, no meter line mode.
    void setDefaultComParams() override;
    void resetValues() override;
    void updatePorts() override;
    void getResources() override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    // The COM row (serial) or the address rows with the select row (network);
    // the module's rows and the write bar follow from the lists.
    void getKonfigData() override;
    // The COM row on a serial line; on the network the address rows (where
    // the module has them) and the write bar (where the row has it), whose
    // row comes after all the module's rows.
    std::span<const TDeviceField> BaseFields() const override;
    void applyKonfigData() override;
    // The module's protocol stands between the link's fields and the write
    // bar's in the record, which no field list says.
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;

protected:
    explicit TQuorinModule(const TDeviceRow& row);

    // A module whose configuration dialog edits its address has no address rows.
    bool AddressRows = true;

    // After the link's start: the module's own (a pause of 100 ms).
    virtual void StartModule();
    // The network link to host and port (made again when they changed,
    // opened again while it cannot be).
    TUdpTransport& NetLink();
    // Whether the request delay and the back-off passed since the last
    // request; a clock that went back restarts the pace. now: the clock read.
    bool RequestDue(Integer requestDelay, Cardinal& now);
    // A request went out over the network (the reply is awaited) or not
    // (back-off).
    void Sent(bool sent);
    // The reply was taken or refused by a link of the module's own (back-off);
    // nothing is awaited after it.
    void Received(bool taken);
    // The request over the link: on the COM port as it is, after the bytes
    // waiting were dropped (the reply is awaited whatever the line did);
    // inside a data frame announcing a reply of replySize on the network (Sent).
    void SendRequest(const TDeviceBytes& request, std::size_t replySize);
    // The reply of replySize: on the COM port once all of it is queued (none
    // before; a reply that stays short for the reply wait's time-out, or
    // more bytes than one reply but its copies, are refused and asked again), on the
    // network as TakeDatagram. The bytes stay the module's until its next
    // reply; none: null.
    const TDeviceBytes* TakeReply(std::size_t replySize);
    // On the network: the reply datagram of replySize bytes (1..254), waited
    // for while the board steps, up to the link's answer time. A datagram of
    // another length is refused, and so is silence for that time; either
    // backs off (a taken reply clears the back-off). None: refused, or the
    // run stopped inside the wait.
    const TDeviceBytes* TakeDatagram(std::size_t replySize);
    // On the COM port: the whole frame that answers the awaited request, the
    // bytes read onto held (TReplyWait::AnswerFrame).
    std::optional<TDeviceBytes> AnswerSerialFrame(const TLineFramer& framer, TDeviceBytes& held);
    // On the COM port: the reply read so far is whole.
    void SerialReplyTaken();
    // A whole reply the module's protocol refuses by its content: counted,
    // nothing more of it is awaited.
    void ReplyRejected();
    // Bytes the module's own framing passed over: counted.
    void Dropped(std::size_t bytes);
    // On the COM port, for a reply of length read in parts (held so far):
    // at most most bytes of its rest, none where more bytes than the rest
    // wait and the reply is refused (TReplyWait::ReadRest).
    std::optional<TDeviceBytes> SerialRest(const TDeviceBytes& held, std::size_t length, std::size_t most);
    // The turn gave the awaited reply up (refused or timed out): what the
    // module assumed the request did is unknown.
    virtual void ReplyGivenUp() {}
    // One turn of the exchange through the reply wait: the receive step while
    // a reply is awaited, else the send step once no given-up answer may
    // still come (what waited on the link is dropped and counted first); a
    // reply on the COM port that stays short for the time-out is refused and
    // asked again once the line stayed quiet.
    void ExchangeTurn();
    // The wait for a reply on the COM port: the module's own time to answer
    // beyond the line's (its measuring), or none where its protocol has no
    // time-out.
    void SetSerialWait(const TReplyWait& wait) { replyWait_ = wait; }

    // The two steps of the turn: a request out, the reply of the request in flight.
    virtual void SendStep() = 0;
    virtual void ReceiveStep() = 0;
    // The module's values after the link's in the record: the fields of
    // Fields() there, unless a module's record keeps them otherwise.
    virtual void WriteProtocol(TWriter& writer) const;
    virtual void ReadProtocol(TReader& reader);

private:
    const TQuorinRow& row_;
    TRavlinSelectRow selectRow_;
    TRavlinLink netLink_;
    TDeviceBytes reply_;   // kept, so a running module takes its replies without allocating
    TReplyWait replyWait_;
};
