// The I2C master sequencer: a step program (START, addresses, data bytes,
// acknowledges, STOP, one loop) that a falling edge on "|NOW" expands into a
// queue of bus micro-steps, carried out one per clock event on the
// open-drain style outputs "/SCL" and "/SDA" (true pulls the line low). The
// line is read back on "SDA", the device address comes from "ADR", the bytes
// to send from "$WR", and the received bytes appear on "$RD".
#pragma once

#include "components/digital/BT_Digital.h"
#include "platform/DeviceBytes.h"

#include <cstddef>
#include <deque>
#include <vector>

// The steps of a program, as stored in the record.
enum I2cStepCode : Integer {
    I2cStart = 0,
    I2cSendReadAddress = 1,
    I2cSendWriteAddress = 2,
    I2cSendDataByte = 3,
    I2cReceiveDataByte = 4,
    I2cStop = 5,
    I2cAcknowledge = 6,
    I2cWaitAcknowledge = 7,
    I2cNoAcknowledge = 8,
    I2cLoopStart = 9,
    I2cLoopEnd = 10,
};
inline constexpr Integer I2cStepCodeCount = 11;

// The micro-steps of the queue.
enum I2cBusStep : Byte {
    I2cSclLow = 0,
    I2cSclRelease = 1,
    I2cSdaLow = 2,
    I2cSdaRelease = 3,
    I2cSampleBit0 = 4,   // 4..11: sample bit (code - 4); bit 0 ends the byte
    I2cWaitAck = 12,
};

// The text of a step in the program list.
const char* I2cStepText(Integer code);

// True from the start of an expansion until some master empties its queue:
// a falling edge on "|NOW" of any master is ignored meanwhile.
extern bool I2cSequenceActive;

class TBT_I2C_Master : public TGrundBT {
public:
    static constexpr Integer SdaInput = 0;
    static constexpr Integer SclInput = 1;
    static constexpr Integer AddressInput = 2;
    static constexpr Integer WriteInput = 3;
    static constexpr Integer ClockInput = 4;
    static constexpr Integer StartInput = 5;
    static constexpr Integer ErrorOutput = 0;
    static constexpr Integer BusyOutput = 1;
    static constexpr Integer ReadOutput = 2;
    static constexpr Integer SclOutput = 3;
    static constexpr Integer SdaOutput = 4;

    static constexpr Integer MaxLoopCount = 100000;
    static constexpr Cardinal AckTimeoutMs = 1000;
    // A longer program in a record is damaged.
    static constexpr Integer MaxProgramSteps = 65536;

    std::vector<Integer> Program;   // I2cStepCode each
    bool InternalClock = true;      // a micro-step in every step instead of per "CLK" change
    Integer LoopCount = 1;
    bool LastClock = false;
    bool LastStart = false;
    Byte ReceivedByte = 0;
    AnsiString ReceivedText;
    Cardinal AckWaitStart = 0;      // tick count when the running acknowledge wait began
    bool AckWaiting = false;        // a tick count of 0 is a valid start too

    using TGrundBT::TGrundBT;

    // The micro-steps still to come, the head first, and their number: what
    // the program has still to queue is expanded on a copy (a test's view).
    std::vector<Byte> PendingSteps() const;
    std::size_t QueueSize() const;

    void Draw(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void Calculate() override;
    void ResetForStart() override;

private:
    static constexpr std::size_t Done = static_cast<std::size_t>(-1);   // no program step left
    // One expansion of the program: the micro-steps of its current program
    // step and where its walk stands. The program is walked step by step as
    // the bus takes the micro-steps, so a long loop costs no memory and
    // every pass runs.
    struct TExpansion {
        std::vector<Byte> Steps;   // the micro-steps not yet carried out begin at Head
        std::size_t Head = 0;
        std::size_t Next = Done;   // the program step to expand next
        Integer Address = 0;       // the write address, 0..254
        TDeviceBytes WriteBytes;   // "$WR" as the bus takes it at the expansion
        Integer DataPointer = 1;   // 1-based, the next data byte in WriteBytes
        Integer LoopCounter = 0;   // passes left
        bool PassQueued = false;   // the running loop pass queued a micro-step
    };

    void Expand();
    // The micro-steps of the next program steps that queue any; false when
    // the program ends without one.
    bool Refill(TExpansion& e) const;
    void ExpandStep(TExpansion& e) const;
    void ClockEvent();
    void RemoveHead();

    // Several only when another master's end released a new start while
    // this one's sequence still ran; each ends before the next begins.
    std::deque<TExpansion> pending_;
};

// TBT_I2C_Master.
TRowList I2cRows();
