// The PSP laboratory power supply: 3-byte commands (command, high, low).
// Each step asks for the device type; once the supply answers, the step
// also sends key lock, the three read-back requests and the limited set
// values, each followed by a 100 ms wait in which the circuit steps. The
// read port takes the 3-byte replies and scales them by the device type.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <array>
#include <string>

// A device type's limits and scale factors (types 1..3; any other, 0
// included, has the last row).
struct TPSPType {
    Integer Type;
    Extended VoltageLimit;
    Extended CurrentLimit;
    Extended UOutFactor;
    Extended UMaxFactor;
    Extended IMaxFactor;
    Extended UDivisor;
    Extended IDivisor;
};
const TPSPType& PSPType(Integer type);

// A frame: command, value high byte, value low byte.
TDeviceBytes PSPFrame(Byte command, Word value);

class TPSVCGetPort : public TSerialPort {
    ZK_CLASS(TPSVCGetPort, TSerialPort)

public:
    static constexpr Integer Replies = 10;   // WRITE steps a reply keeps the supply present

    TPSVCGetPort();

    Integer DeviceType = 0;
    Integer ReplyCountdown = 0;
    std::string Pending;   // bytes of a reply not yet whole
    // Type requests not answered yet: a type reply answers one, whenever it
    // comes. One stays unanswered until the next step reads its reply; more
    // for the reply wait's time-out means one went unanswered: refused.
    Integer TypeUnanswered = 0;
    bool Behind = false;        // more than one unanswered since BehindSince
    Cardinal BehindSince = 0;
    Cardinal LastLook = 0;      // the tick count of the last read
    // Bytes passed over and type requests refused, told once per run. The
    // supply answers a frame within the 100 ms its step waits after it
    // (2400 baud: 25 ms for a frame and its reply): its bound. A reply's
    // three bytes come at the line's pace.
    TReplyWait ReplyWait = TReplyWait::Answering(100, TReplyPace::Line());

    // A type request went out.
    void TypeAsked();
    // A request went out: a read-back's askings count it.
    void Asked(Byte command);
    // The askings of each read-back command (voltage, current,
    // over-temperature, type) whose answers may still come.
    std::array<TOpenAskings, 4> Askings;
    // The askings of a read-back command; none for another command.
    TOpenAskings* AskingsOf(Byte command);
    // The whole replies queued, each taken for the oldest asking of its
    // command; a reply beyond them answers none.
    void TakeWaiting();

    // One reply; false for a triple of no known command.
    bool TakeReply(Byte command, Byte high, Byte low);
    // The replies queued; a byte that begins no known reply is passed over,
    // so a lost or extra byte costs one reply, not every later one.
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override { return ReplyWait.RefusedReport(); }
    void SimStart() override;
};

class TPSVCSetPort : public TSerialPort {
    ZK_CLASS(TPSVCSetPort, TSerialPort)

public:
    TPSVCSetPort();

    TPSVCGetPort* Read = nullptr;   // the device's READ port
    bool ForceEnable = false;   // the next output-enable frame goes out

    void MachEsJetzt() override;
    void SimStart() override;

private:
    // Sends, waits 100 ms; false when the run stopped meanwhile.
    bool SendAndWait(Byte command, Word value);
    // The pin limited to 0..limit (the pin keeps it), scaled and rounded.
    Word Limited(Integer pin, Extended limit, Extended factor);
};

// Off the shared reply pairing: each reply names its command in its first
// byte, so a reply is taken by what it answers whenever it comes, and the
// supply is asked every step (its Part's pace); the wait only counts.
class TPSVC : public TSerialModule {
    ZK_ROW_BASE_CLASS(TPSVC, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TPSVC();
    explicit TPSVC(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;

    bool AutoOff = false;

    TPSVCSetPort& Write() const { return static_cast<TPSVCSetPort&>(*Ports[0]); }
    TPSVCGetPort& Read() const { return static_cast<TPSVCGetPort&>(*Ports[1]); }

    void readFromStream(TStream& stream, TReader& reader) override;
    // The supply's output off (with AutoOff) and its keys free again, on a
    // line of its own after the shared one closed.
    void SimStop() override;
};

std::vector<const TDeviceRow*> PSPRows();
