// The wait for the reply to a request on a COM line whose replies carry
// nothing a reader could realign on, or whose end byte can be lost: what
// waits before a request is dropped, so a late or an extra byte cannot
// begin the next reply; a reply that stays incomplete for the time-out is
// refused and its request goes out again; refused replies and dropped
// bytes are told once per run. One lost or extra byte then costs a poll,
// not the rest of the run.
#pragma once

#include "hardware/framework/Comm.h"
#include "hardware/framework/RefusedBytes.h"
#include "hardware/framework/Transport.h"

#include <cstddef>
#include <optional>

class TReplyWait {
public:
    // Long enough for the slowest reply read a byte a step: the wait starts
    // over whenever the bytes waiting change.
    static constexpr Cardinal DefaultTimeoutMs = 1000;

    explicit TReplyWait(Cardinal timeoutMs = DefaultTimeoutMs) : timeoutMs_(timeoutMs) {}

    // A run's start: nothing awaited, nothing refused, the report armed.
    void Start();
    // Just before a request goes out on line: what waits there is dropped
    // (and counted), the wait begins.
    void Request(TCate& line);
    // The same on a line of another kind: stray, the bytes the caller drops
    // from it before the request.
    void Request(Integer stray);
    // The wait begins for a request that went out already.
    void Await();
    // The whole reply was taken.
    void Taken();
    // True once no byte came or went on line for the time-out since the
    // request or the last change: the reply is refused and nothing is
    // awaited any more, so the caller asks again.
    bool Expired(TCate& line) { return Expired(line.InQueue()); }
    // The same by the bytes waiting on a line of another kind.
    bool Expired(Integer queued);
    // One turn of a port that sends its request in its step and reads the
    // reply over later steps, awaiting while the flag is set: what waits is
    // dropped before the request, a reply that stays incomplete ends the
    // wait (the port asks again on its next turn). Over: the reply came or
    // the port asked nothing.
    enum class TTurn { Waiting, Over, Refused };
    template <class Step>
    TTurn Turn(TCate& line, bool& awaiting, Step&& step)
    {
        if (!awaiting)
            Request(line);
        else if (!awaiting_)
            Await();   // a request the port sent at its start
        step();
        if (!awaiting) {
            Taken();
            return TTurn::Over;
        }
        if (!Expired(line))
            return TTurn::Waiting;
        awaiting = false;
        return TTurn::Refused;
    }
    // Bytes the device's own framing passed over (before a reply's start,
    // after its end): counted.
    void Dropped(std::size_t bytes) { dropped_ += bytes; }
    // A reply the device gave up on by its own rule (its own time-out, an
    // answer longer than any): counted, nothing awaited.
    void Refuse();
    // The refused replies and dropped bytes since the start, the first time
    // it is asked after one (then none until the next start): the device
    // hands it to the hardware component, which asks after the step.
    std::optional<TRefusedReport> RefusedReport();

private:
    Cardinal timeoutMs_;
    bool awaiting_ = false;
    Cardinal since_ = 0;       // the tick count of the request or the last change
    Integer lastQueued_ = 0;   // the bytes waiting at the last look
    std::size_t refused_ = 0;
    std::size_t dropped_ = 0;
    bool reported_ = false;
};
