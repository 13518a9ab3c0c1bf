// The pairing of a request on a line with its reply, for every device that
// asks and reads an answer: what waits before a request is dropped, so a
// late or an extra byte cannot begin the next reply; the wait runs while
// bytes keep coming (bytes moved, not the count waiting) and covers the
// device's own time to answer; a reply that stays incomplete for the
// time-out is given up, and the answer of a given-up request is dropped
// when it still comes: the next request goes out only once the line stayed
// quiet for the time-out. Refused replies and dropped bytes are told once
// per run. One lost, extra or late reply then costs a poll, not the rest of
// the run, and no answer is ever taken for the request after its own.
#pragma once

#include "hardware/framework/RefusedBytes.h"
#include "hardware/framework/Transport.h"

#include <cstddef>
#include <optional>

class TReplyWait {
public:
    // The line's share of the wait: long enough for the slowest reply read
    // a byte a step (the wait starts over with every byte that comes).
    static constexpr Cardinal DefaultTimeoutMs = 1000;

    // ownMs: the device's own time to answer beyond the line's (a module
    // that measures for a while before it answers).
    explicit TReplyWait(Cardinal ownMs = 0) : timeoutMs_(DefaultTimeoutMs + ownMs) {}
    // A wait of timeoutMs in all, where a link's Part gives the whole time
    // (a datagram comes whole: no byte moves it on).
    static TReplyWait Whole(Cardinal timeoutMs);
    // A wait without a time-out, for a device whose own rules give none: the
    // request waits for its reply as long as it takes (the device keeps its
    // phase and the step goes on), so a slow reply is read as its own.
    static TReplyWait Endless();

    Cardinal TimeoutMs() const { return timeoutMs_; }

    // A run's start: nothing awaited or given up, nothing refused, the
    // report armed.
    void Start();
    // The line was opened anew inside the run: no answer of a request on
    // the old one can come, so nothing is awaited or given up (the counts
    // stay for the run's report).
    void LineRenewed() { state_ = TState::Idle; }
    // A request is out and its reply not yet taken or given up.
    bool Awaiting() const { return state_ == TState::Awaiting; }
    // Whether a request may go out: not while one is awaited, nor while the
    // answer of a given-up one may still come; what comes meanwhile is
    // dropped from line (and counted).
    bool Ready(TTransport& line);
    // The same where the caller looks at its line itself: waiting, the bytes
    // there now, which the caller drops when the answer is false (they are
    // counted).
    bool Ready(Integer waiting);
    // Just before a request goes out on line: what waits there is dropped
    // (and counted), the wait begins.
    void Request(TTransport& line);
    // The same where the caller looks at its line itself: stray, the bytes
    // the caller drops from it before the request.
    void Request(Integer stray);
    // The wait begins for a request that went out already.
    void Await();
    // The whole reply was taken.
    void Taken();
    // True once no byte came for the time-out since the request or the last
    // byte: the reply is refused and given up (its answer, should it come,
    // is dropped), so the caller asks again when the wait is ready. Never
    // for an endless wait.
    bool Expired(TTransport& line) { return Expired(line.Arrived()); }
    // The same where the caller counts: arrived counts every byte that
    // reached the program there (those waiting plus those read), so a reply
    // read as fast as it comes still moves the wait.
    bool Expired(std::size_t arrived);
    // One turn of a port that sends its request in its step and reads the
    // reply over later steps; the step calls Await when its request went
    // out, Taken when the reply is in, Refuse when it refuses one. Before a
    // step that may send, what waits is dropped; while a given-up answer may
    // still come, the step does not run. Over: the reply came or the step
    // asked nothing; Refused: the step or the time-out gave the reply up.
    enum class TTurn { Waiting, Over, Refused };
    template <class Step>
    TTurn Turn(TTransport& line, Step&& step)
    {
        if (!Awaiting()) {
            if (!Ready(line))
                return TTurn::Waiting;
            Drop(line);
        }
        const std::size_t refused = refused_;
        step();
        if (refused_ != refused)
            return TTurn::Refused;
        if (!Awaiting())
            return TTurn::Over;
        return Expired(line) ? TTurn::Refused : TTurn::Waiting;
    }
    // Bytes the device's own framing passed over (before a reply's start,
    // after its end): counted.
    void Dropped(std::size_t bytes) { dropped_ += bytes; }
    // A reply the device gave up on by its own rule (its own time-out, an
    // answer longer than any, one that names another request): counted and
    // given up as an expired one is. An endless wait keeps no time to let a
    // given-up answer pass: there the next request may go at once, as after
    // Rejected (it drops what waits before it).
    void Refuse();
    // A whole reply the device refused by its content (its length came, all
    // that waited was read): counted; nothing more of it is on its way, so
    // the next request may go at once.
    void Rejected();
    // The refused replies and dropped bytes since the start, the first time
    // it is asked after one (then none until the next start): the device
    // hands it to the hardware component, which asks after the step. Its
    // reason is no answer while every reply given up had not begun and no
    // byte was dropped.
    std::optional<TRefusedReport> RefusedReport();

private:
    enum class TState { Idle, Awaiting, GivenUp };
    // What waits on line goes, counted.
    void Drop(TTransport& line);

    Cardinal timeoutMs_;
    bool endless_ = false;
    TState state_ = TState::Idle;
    Cardinal since_ = 0;             // the tick count of the request, the give-up or the last byte
    std::size_t lastArrived_ = 0;    // the bytes arrived at the last look
    bool arrivedKnown_ = false;      // false until the first look after the request
    bool begun_ = false;             // a byte came since the request
    std::size_t refused_ = 0;
    std::size_t unanswered_ = 0;     // of those refused: given up before a byte came
    std::size_t dropped_ = 0;
    bool reported_ = false;
};
