// The AVR-NET-IO Ethernet board: a short text protocol over one pooled TCP
// connection of the raw TCP device. Eight digital outputs are written when
// they change, four digital inputs and four analogue inputs are read back;
// each due step serves one of the three ports in turn, so a slow board holds
// a step for one port's exchange at most. A lost connection is tried again
// only in the seconds 0 and 30 of each minute.
#pragma once

#include "hardware/framework/ReplyWait.h"
#include "hardware/links/IO_PureTCP.h"

#include <optional>
#include <string>

// The board's answers, which are outside bytes.
namespace AvrNetIo {
// The longest answer line taken; a longer one is cut there.
constexpr std::size_t MaxAnswer = 64;
// The line framer of the answers: up to a line feed, a carriage return
// before it dropped by Answer.
TLineFramer AnswerFramer();
TDeviceBytes Answer(const TDeviceBytes& line);
// "GETPORT": the first byte "1" or "0"; anything else: none.
std::optional<bool> InputLevel(const TDeviceBytes& answer);
// "GETADC": a decimal integer of at most 9 digits (a sign allowed); none
// otherwise.
std::optional<Integer> AdcCount(const TDeviceBytes& answer);
} // namespace AvrNetIo

class TNetAVRTCP;

// The connection the device hands to its ports before each transfer.
class TNetAVRPort : public TIOPort {
    ZK_CLASS(TNetAVRPort, TIOPort)
public:
    TNetAVRTCP* Device = nullptr;
    // The port's pass went only part of its way: its turn comes again.
    virtual bool PassOpen() const { return false; }
};

// Its record is the port record, then its field list's: the reference
// voltage. A command whose answer did not come leaves its pin, and the pass
// goes on with the next command at the port's next turn.
class TNetAVRAINPort : public TNetAVRPort {
    ZK_CLASS(TNetAVRAINPort, TNetAVRPort)
public:
    TNetAVRAINPort();
    Integer Vref = 5000;   // mV
    // 0: the stale first conversion; i: the command of pin i - 1.
    std::size_t NextCommand = 0;
    void MachEsJetzt() override;
    bool PassOpen() const override { return NextCommand != 0; }
    std::span<const TDeviceField> Fields() const override;
};

class TNetAVRDOUTPort : public TNetAVRPort {
    ZK_CLASS(TNetAVRDOUTPort, TNetAVRPort)
public:
    TNetAVRDOUTPort();
    void MachEsJetzt() override;
};

class TNetAVRDINPort : public TNetAVRPort {
    ZK_CLASS(TNetAVRDINPort, TNetAVRPort)
public:
    TNetAVRDINPort();
    void MachEsJetzt() override;
};

class TNetAVRTCP : public TPureTCP {
    ZK_ROW_BASE_CLASS(TNetAVRTCP, TPureTCP, Row() ? &Row()->Class : nullptr)

public:
    static constexpr int ReconnectTimeoutMs = 3000;

    TNetAVRTCP();
    explicit TNetAVRTCP(const TDeviceRow& row);

    Integer PortTurn = 0;       // 0 analogue in, 1 digital out, 2 digital in
    Integer RequestDelay = 0;   // ms for a full turn of the three ports
    Cardinal TurnMark = 0;

    TNetAVRAINPort& AnalogPort() const { return static_cast<TNetAVRAINPort&>(*Ports[0]); }

    // The command as bare text, then one answer line within the time-out
    // (on the program's clock; each byte that comes starts it over): the
    // line; none when the time-out passed or the connection is lost (Lost).
    // An answer names no command: a command whose wait ended is given up,
    // the port's pass stops there (the analogue port's goes on from the next
    // command at its next turn), and no command goes out until the line
    // stayed quiet for the time-out, so its late answer is dropped, never
    // taken for the next command.
    std::optional<TDeviceBytes> Ask(const AnsiString& command);
    // A port's transfer lost the connection.
    bool Lost = false;
    // The rest of answers longer than MaxAnswer, dropped in this run.
    std::size_t Dropped = 0;
    TReplyWait Wait;

    void MachEsJetzt() override;
    // The first drop of a run.
    std::optional<TRefusedReport> RefusedReport() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void SimStart() override;

protected:
    bool PortsFit() const override;
    TPureProtocol Protocol() const override { return TPureProtocol::AvrNetIo; }

private:
    bool droppedReported_ = false;
    TDeviceBytes answer_;   // the answer line so far
};

std::vector<const TDeviceRow*> AvrNetIoRows();
