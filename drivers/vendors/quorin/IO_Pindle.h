// The Pindle module: three 32-bit counters CN1..CN3 and three 16-bit
// counters Z1..Z3, each reset and loaded by the circuit, and the digital
// lines of ports B, C and D, of which D is written with its directions and a
// byte for line D6. One protocol, a 5-byte command answered by 21 bytes,
// reaches it on a COM port (row TQUORIN_Dadu) or inside the network link's
// data frames (row TQUORIN_Pindle_NET); the links differ in how the device
// sees the edges of the reset and load pins.
#pragma once

#include "drivers/vendors/quorin/IO_Garlo.h"
#include "drivers/vendors/quorin/QuorinModule.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>


// A counter: its value read and to load, its Load and Reset pins.
class TQUORIN_PindleCounterPort : public TSerialPort {
    ZK_CLASS(TQUORIN_PindleCounterPort, TSerialPort)
public:
    enum : Integer { Count = 0, Write = 1, Load = 2, Reset = 3 };
    // "CN" or "Z", 1..3.
    void SetCounter(const AnsiString& prefix, Integer n);
};

// The Garlo's letter-built ports; the write port of D ("J") has the FREQ pin.
class TQUORIN_PindleDigitalPort : public TGarloDigitalPort {
    ZK_CLASS(TQUORIN_PindleDigitalPort, TGarloDigitalPort)
public:
    void SetLetter(char letter);
};

// The module's ports, the command made from the pins and the reply put onto
// them.
class TPindleProtocol {
public:
    static constexpr std::size_t CommandSize = 5;
    static constexpr std::size_t ReplySize = 21;
    static constexpr Integer Counters = 6;
    // Edges 0..5 reset the counters CN1..Z3, 6..11 load them; the command
    // letter of edge k is 'A' + k.
    static constexpr Integer Edges = 2 * Counters;
    enum : Integer { ReadB = 6, WriteD = 9, DirectionD = 10, FreqPin = 6 };

    Integer RequestDelay = 0;   // ms
    // The bytes last sent with "X", "Y" and "Z"; none for Y and Z after a
    // start, as the module's registers are not known then.
    Byte SentX = 0;
    std::optional<Byte> SentY;
    std::optional<Byte> SentZ;

    static void MakePorts(TIOInterface& device);
    // The Reset (k < 6) or Load pin of edge k.
    static TPin& EdgePin(TIOInterface& device, Integer edge);
    // The command for edge k, or when edge is negative the first register
    // that changed ("Z", "Y", "X", remembered as sent), else the plain poll.
    TDeviceBytes Command(TIOInterface& device, Integer edge);
    // "Z" and "Y" go out again after a start.
    void ForgetRegisters();
    void TakeReply(TIOInterface& device, const TDeviceBytes& reply) const;
};

// The module has no write bar.
class TQUORIN_Pindle : public TQuorinModule {
    ZK_ROW_BASE_CLASS(TQUORIN_Pindle, TSerialInterface, Row() ? &Row()->Class : nullptr)
public:
    static constexpr double StepPauseMs = 20;

    TQUORIN_Pindle();
    explicit TQUORIN_Pindle(const TDeviceRow& row);

    TPindleProtocol Pindle;
    // On the network: falling edges not yet sent, in the order of
    // TPindleProtocol's edges.
    std::array<bool, TPindleProtocol::Edges> Pending{};

    void SimStart() override;
    // On a COM port (opened, running): a command when not awaiting, else the
    // reply once all of it is queued; no time-out of its own: a slow reply
    // is read, one that never comes whole is given up and asked again.
    // On the network: edges at every call; a send step or a receive step,
    // then 20 ms.
    void MachEsJetzt() override;
    // "Optionen" with the request delay, the module's record.
    std::span<const TDeviceField> Fields() const override;

protected:
    // The command of the first edge, else the next register or the poll;
    // on a COM port only the plain poll waits for the request delay.
    void SendStep() override;
    void ReceiveStep() override;
    void ReplyGivenUp() override;

private:
    // On a COM port: the first edge of a pin that changed since the last
    // look; a change after it waits for the next command. -1: none.
    Integer TakeEdge();
    // On the network: the first pending edge, taken; -1: none.
    Integer TakePending();
    void RecordEdges();
};

std::vector<const TDeviceRow*> PindleRows();
