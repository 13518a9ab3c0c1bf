// The pairing of a request on a line with its reply, for every device that
// asks and reads an answer: what waits before a request is dropped, so a
// late or an extra byte cannot begin the next reply; the wait covers the
// device's own time to answer and runs on while the bytes the device keeps
// keep coming (bytes moved, not the count waiting; bytes its framing passes
// over move nothing); a reply not begun within the time-out, or one whose
// rest stays away longer than its pace allows (TReplyPace), is given up,
// and the answer of a given-up request is dropped when it still comes:
// the next request goes out only once the line stayed quiet for the
// time-out since its last byte, or after three time-outs on a line that
// never goes quiet. Where several replies wait, a first asking's
// answer is the first whole one (what follows it answers nothing), a
// re-ask's the newest whole one, or none. Refused replies and dropped bytes are told once per
// run. One lost, extra or late reply then costs a poll, not the rest of the
// run; a device asks the given-up request again, so an answer later than
// the time-out is at worst read as its own re-ask's, and a prompt device's
// time-out follows the time its answers take.
#pragma once

#include "hardware/framework/LineFramer.h"
#include "hardware/framework/RefusedBytes.h"
#include "hardware/framework/Transport.h"

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How long a begun reply's rest is waited for, as the device's rules frame
// its replies.
struct TReplyPace {
    enum class TKind {
        // The line's own pace: a reply that neither a mark nor a check tells
        // from stray bytes comes as one burst, each byte within a character's
        // time and the adapter's latency of the last.
        Line,
        // Its end is marked (an end byte, a frame's marks): the rest may take
        // Ms since the last byte (0: the wait's time-out).
        SinceByte,
        // The device's rules give the whole reply Ms since its request.
        SinceRequest,
        // The device takes its reply in one read that waits Ms (its read
        // time-out) for all of it: a reply short of it once Ms passed since
        // its first byte is given up, however closely more bytes follow.
        InOneRead,
    };
    TKind Kind = TKind::SinceByte;
    Cardinal Ms = 0;

    static constexpr TReplyPace Line() { return {TKind::Line, 0}; }
    static constexpr TReplyPace Marked(Cardinal ms = 0) { return {TKind::SinceByte, ms}; }
    static constexpr TReplyPace Whole(Cardinal ms) { return {TKind::SinceRequest, ms}; }
    static constexpr TReplyPace Read(Cardinal ms) { return {TKind::InOneRead, ms}; }
};

// The askings of one request a device never gives up (it asks at its pace
// and takes each answer whenever it comes, in order): an answer answers the
// oldest asking whose answer may still come, within the patient wait of
// it; an answer beyond them (a copy sent after the answer) answers none.
class TOpenAskings {
public:
    void Clear() { askedAt_.clear(); }
    // A request went out now.
    void Asked(Cardinal now) { askedAt_.push_back(now); }
    // An answer came now: whether an asking was left for it (it is answered).
    bool Answered(Cardinal now);

private:
    std::deque<Cardinal> askedAt_;   // oldest first
};

class TReplyWait {
public:
    // The line's share of the wait: long enough for the slowest reply read
    // a byte a step (the wait starts over with every byte that comes).
    static constexpr Cardinal DefaultTimeoutMs = 1000;
    // The patient wait's: a reply 3 s late, and the steps that read it.
    static constexpr Cardinal PatientMs = 3550;
    // What the machine adds to a prompt device's own answer time: a USB
    // adapter's latency timer and a busy machine's scheduling.
    static constexpr Cardinal LatencyMs = 200;

    // ownMs: the device's own time to answer beyond the line's (a module
    // that measures for a while before it answers).
    explicit TReplyWait(Cardinal ownMs = 0) : timeoutMs_(DefaultTimeoutMs + ownMs) {}
    // A wait of timeoutMs in all, where a link's Part gives the whole time
    // (a datagram comes whole: no byte moves it on).
    static TReplyWait Whole(Cardinal timeoutMs);
    // A wait of timeoutMs since the request or the last byte, where the
    // device's rules give the time (a begun reply's rest too).
    static TReplyWait Within(Cardinal timeoutMs);
    // A wait of timeoutMs since the request for the whole reply, where the
    // device's rules time it so: a reply that pauses is read within it.
    static TReplyWait ByRequest(Cardinal timeoutMs);
    // The wait of a device whose own rules give no time-out: PatientMs since
    // the request, so a slow reply is read as its own (the device keeps its
    // phase and the step goes on meanwhile); once the reply began, its rest
    // comes at the line's pace (its replies have neither mark nor check: a
    // stray byte, then another in place of a lost one, is no reply of it).
    // A reply that stopped coming, or none at all, is then given up, told
    // once per run and asked again once the line stayed as long quiet. A
    // device slower than that is followed as a prompt one is (below), up to
    // twice PatientMs.
    static TReplyWait Patient();
    // The wait of a device that answers within answerMs (the request's and
    // the reply's time on its line and its own time to answer): given up
    // LatencyMs later, so a lost byte or a lost reply costs a fraction of a
    // second before its outputs go out again. A device slower than that is
    // slow, not lost: each answer taken sets the time-out to the time it
    // took to begin and LatencyMs, never below this bound nor above PatientMs (an
    // answer to a request asked again counts from its first asking), and
    // bytes that come after a give-up raise it to their time since the
    // request, so a slow device is read at its own pace and a prompt one is
    // given up soon again. pace: how its replies are framed, and so how long
    // a begun one's rest is waited for.
    static TReplyWait Answering(Cardinal answerMs, TReplyPace pace = TReplyPace::Marked());

    Cardinal TimeoutMs() const { return timeoutMs_; }
    // A device whose own time to answer changed (a measurement it shows):
    // the wait covers it as the constructor's does.
    void Measuring(Cardinal ownMs) { timeoutMs_ = DefaultTimeoutMs + ownMs; }

    // A run's start: nothing awaited or given up, nothing refused, the
    // report armed, a prompt device's time-out its bound again.
    void Start();
    // The line was opened anew inside the run: no answer of a request on
    // the old one can come, so nothing is awaited or given up, and the next
    // request is a first asking, its answer its own (the counts stay for the
    // run's report).
    void LineRenewed();
    // A request is out and its reply not yet taken or given up.
    bool Awaiting() const { return state_ == TState::Awaiting; }
    // The request about to go out asks again for a reply given up or
    // refused: a device with several requests (channels, phases) then sends
    // the same one, so an answer later than the wait is read as its own.
    bool AskingAgain() const { return askingAgain_; }
    // The wait begins for a request that went out (inside a turn's step,
    // just after the request was written). replyBytes: its reply's length
    // on the line where the device's rules fix it (0: not fixed). Once as
    // many bytes came after it was given up unanswered, its answer came
    // whole and nothing more of it is on its way: the re-ask need not wait
    // for the line to stay quiet.
    void Await(std::size_t replyBytes = 0);
    // The whole reply was taken. Where it answered a request asked again
    // after a give-up that heard nothing of the answer, it may be the first
    // asking's, and the re-asks' may still come: the next request waits
    // until the line stayed quiet for as long as this answer took since the
    // asking before (between one and two time-outs), and, asked more than
    // twice and another answer came in that quiet, until a burst of bytes
    // came for each further re-ask or the last could have come (as late
    // after it as this one after the first asking); three time-outs at most
    // in all. What comes meanwhile is dropped. The same holds once bytes of
    // a given-up answer come in the quiet before its re-ask.
    void Taken();
    // One turn of a port that sends its request in its step and reads the
    // reply over later steps; the step calls Await when its request went
    // out, Taken when the reply is in, Refuse when it refuses one. Before a
    // step that may send, what waits is dropped (counted); while a given-up
    // answer may still come, the step does not run. After the step the
    // wait's time-out is looked at: bytes that came since the request move
    // it on (except for a whole wait), and a reply incomplete for the
    // time-out is refused and given up. Over: the reply came or the step
    // asked nothing; Refused: the step or the time-out gave the reply up. A
    // step may run a turn of its own while it waits within itself for its
    // reply (that turn finds the reply awaited).
    enum class TTurn { Waiting, Over, Refused };
    template <class Step>
    TTurn Turn(TTransport& line, Step&& step)
    {
        if (Awaiting())
            return Finish(line, std::nullopt, step);
        if (!Ready(line))
            return TTurn::Waiting;
        Drop(line);
        return Finish(line, line.Arrived(), step);
    }
    // The turn of a device that reads its line every turn and asks again in
    // the turn its reply came: take runs first (the awaited reply, or what
    // else the line carries, which take counts as Dropped when it answers
    // nothing); once nothing is awaited and the wait is ready, what still
    // waits is dropped (counted) and ask runs (calling Await when its
    // request went out, and it may read the reply's start at once); then the
    // time-out is looked at as in Turn. A take that refused ends the turn:
    // the request goes out at the next.
    template <class Take, class Ask>
    TTurn Turn(TTransport& line, Take&& take, Ask&& ask)
    {
        const std::size_t refused = refused_;
        {
            const TDepth inside(depth_);
            take();
        }
        if (refused_ != refused)
            return TTurn::Refused;
        if (!Awaiting()) {
            if (!Ready(line))
                return TTurn::Waiting;
            Drop(line);
            return Finish(line, line.Arrived(), ask);
        }
        return Expired(line) ? TTurn::Refused : TTurn::Waiting;
    }
    // Bytes the device's own framing passed over (before a reply's start,
    // after its end): counted.
    void Dropped(std::size_t bytes) { dropped_ += bytes; }
    // A reply the device gave up on by its own rule (an answer longer than
    // any, one that names another request, its own time-out): counted and
    // given up as an expired one is; its bytes just came, so the quiet
    // before the re-ask counts from now. heard: bytes came for it (the
    // request was answered, by them or by what comes in the quiet, so the
    // re-ask's answer is its own); false for a time-out of the device's own.
    void Refuse(bool heard = true);
    // A device's read of its reply of a known length, held the part of it
    // read before: at most most bytes of its rest, as far as they wait
    // (none while none waits). Where more bytes wait than the rest, which
    // of them answer this request is unknown (the end of an earlier answer,
    // then a whole one), so the reply is refused (nothing) and asked again
    // once the line is quiet, never read from the wrong bytes; but bytes
    // beyond the rest that are whole copies of the reply (held and the
    // rest) are no other answer: a device that sent its answer again at
    // once answered this request each time, so the rest is read (all of
    // it) and the copies are dropped (counted), never the request asked again.
    std::optional<TDeviceBytes> ReadRest(TTransport& line, const TDeviceBytes& held, std::size_t length,
                                         std::size_t most);
    // Whether bytes are one reply of length sent twice, or thrice where the
    // reply is not itself a shorter burst over and over (one byte, or a few):
    // a device or its link that sends an answer again does so once or
    // twice; a longer run of one burst is a stuck line or its noise as
    // likely as a reply.
    static constexpr std::size_t MostCopies = 3;
    static bool Copies(std::string_view bytes, std::size_t length);
    // Whether a whole frame is the awaited reply's shape (none: every frame is).
    using TFits = std::function<bool(const TDeviceBytes&)>;
    // The whole frame that answers the awaited request: what waits on line
    // (a bounded read) is fed onto held and every whole frame is cut out;
    // frames not of the reply's shape (fits) are dropped (counted) and the
    // wait goes on. Of the others the first is the answer of a first asking:
    // what follows it came after its answer and answers nothing, so it is
    // dropped with held's rest. A request asked again, or asked while the
    // answer of one given up before it began may still come, may see that
    // answer first (bytes in the quiet may have been strays, not it): there
    // the newest is read, none while bytes of a newer one follow it (they
    // stay on held). start: the byte every reply begins with, where the protocol
    // has one; bytes held before it begin no reply and are dropped.
    std::optional<TDeviceBytes> AnswerFrame(TTransport& line, const TLineFramer& framer, TDeviceBytes& held,
                                            const TFits& fits = {}, std::optional<Byte> start = std::nullopt);
    // The same choice among frames a device cut out itself (oldest first,
    // each overhead bytes longer on the line than its text); newerBegun:
    // bytes of a newer frame follow the last.
    std::optional<TDeviceBytes> Answer(std::vector<TDeviceBytes> frames, std::size_t overhead, bool newerBegun,
                                       const TFits& fits = {});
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
    // Counted and given up; the quiet counts from since_.
    void GiveUp();
    // The awaited request is given up before its answer began: the answer
    // is owed for as long as it may follow its asking (ReachMs), unless
    // bytes come for it in the quiet.
    void Owe();
    bool Owed(Cardinal now) const;
    // The first asking's answer came now (taken or heard): the re-asks'
    // answers are still to come, the last by the hold's end, margin added;
    // only askings whose answers may still come count, and where the
    // askings outlasted that (the device was off), the hold ends with the
    // quiet's three time-outs at the latest, unless a re-ask's answer
    // follows (the device is slow: then each kept asking's answer is
    // waited for, as late as the first after the newest asking forgotten).
    void ExpectTwins(Cardinal now, Cardinal marginMs);
    // The time-out of a device whose answer took answerMs.
    Cardinal Following(Cardinal answerMs) const;
    // The latest an answer may follow its asking: the most the time-out
    // follows a slow device, or the device's own time-out.
    Cardinal ReachMs() const;
    // The askings of the awaited request older than ReachMs at now are
    // forgotten: their answers can no longer come.
    void Forget(Cardinal now);
    // The awaited request is a first asking.
    void NewAskings();
    // The first asking left (the last asking when none is).
    Cardinal FirstAsking() const { return askingsKept_ > 0 ? askings_[0] : askedAt_; }
    int Askings() const { return int(askingsKept_); }
    // Whether a request may go out: not while one is awaited, nor while the
    // answer of a given-up one may still come (for three time-outs at most);
    // what comes meanwhile is dropped from line (and counted).
    bool Ready(TTransport& line);
    // What waits on line goes, counted.
    void Drop(TTransport& line);
    // How long a begun reply on line may pause here, and whether it is
    // overdue since its request by its device's rules.
    Cardinal PauseMs(TTransport& line) const;
    bool Overdue(Cardinal now) const;
    // True once no byte came for the time-out since the request or the last
    // byte (a whole wait: since the request), or three time-outs passed
    // since the request while bytes that answer nothing came: the reply is
    // refused and given up (its answer, should it come, is dropped).
    bool Expired(TTransport& line);
    // The rest of a turn: the step, then the time-out. before: the bytes
    // arrived on line before the step, where a request it sends begins
    // (none while a reply was awaited: the line is not asked for nothing).
    template <class Step>
    TTurn Finish(TTransport& line, std::optional<std::size_t> before, Step& step)
    {
        const std::size_t refused = refused_;
        const std::size_t asked = asked_;
        const Cardinal start = Tick();
        {
            const TDepth inside(depth_);
            step();
        }
        if (refused_ != refused)
            return TTurn::Refused;
        if (!Awaiting())
            return TTurn::Over;
        if (asked_ != asked) {
            if (before)
                Asked(*before, start);
            return TTurn::Waiting;
        }
        return Expired(line) ? TTurn::Refused : TTurn::Waiting;
    }
    static Cardinal Tick();
    // The turns running (a step may run a turn of its own inside its turn).
    struct TDepth {
        explicit TDepth(int& depth) : depth_(depth) { ++depth_; }
        ~TDepth() { --depth_; }
        TDepth(const TDepth&) = delete;
        TDepth& operator=(const TDepth&) = delete;
        int& depth_;
    };
    // A request went out in a step that began at start with before bytes
    // arrived: the wait runs from before it was written, and bytes that came
    // while the step wrote it are its reply's (seen at the next look).
    void Asked(std::size_t before, Cardinal start);

    Cardinal timeoutMs_;
    Cardinal boundMs_ = 0;           // the least time-out of one that follows its device; 0: it stays
    bool whole_ = false;             // no byte moves the wait on
    TReplyPace pace_;                // how long a begun reply's rest is waited for
    TState state_ = TState::Idle;
    Cardinal since_ = 0;             // the tick count of the request or the last byte
    Cardinal quietMs_ = 0;           // the quiet a given-up or doubled request waits for
    Cardinal quietFrom_ = 0;         // the tick count the quiet began
    Cardinal quietCapMs_ = 0;        // the longest it holds a request back
    Cardinal askedAt_ = 0;           // the tick count of the last request
    Cardinal priorAsk_ = 0;          // and of the one before it
    // The tick counts of the awaited request's askings since its first,
    // oldest first (the oldest go when it is full).
    std::array<Cardinal, 16> askings_{};
    std::size_t askingsKept_ = 0;
    bool outlasted_ = false;         // askings of it were forgotten unanswered
    Cardinal lastForgotten_ = 0;     // the tick count of the newest asking forgotten
    int twins_ = 0;                  // answers of its re-asks still to come
    Cardinal holdMs_ = 0;            // since quietFrom_, the longest they are waited for
    Cardinal slowHoldMs_ = 0;        // the same for a device that is slow, not back from being off
    bool cameBefore_ = false;        // bytes came by the last look in the quiet
    bool twinsHeld_ = false;         // an answer of theirs came: the next request waits for them
    std::size_t lastArrived_ = 0;    // the bytes arrived at the last look
    bool arrivedKnown_ = false;      // false until the first look after the request
    std::size_t asked_ = 0;          // the requests awaited since the wait was made
    bool begun_ = false;             // a byte came since the request
    Cardinal begunAt_ = 0;           // the tick count its first byte was seen
    std::size_t refused_ = 0;
    std::size_t unanswered_ = 0;     // of those refused: given up before a byte came
    std::size_t dropped_ = 0;
    std::size_t droppedAtAsk_ = 0;   // dropped_ when the last request went out
    std::size_t droppedAtLook_ = 0;  // dropped_ at the last look while awaited
    std::size_t lastRead_ = 0;       // the bytes read off the line by the last look
    bool reported_ = false;
    bool askingAgain_ = false;
    bool heard_ = false;             // bytes came for the given-up request
    std::size_t replyBytes_ = 0;     // the awaited reply's fixed length; 0: none
    std::size_t cameSinceGiveUp_ = 0;   // bytes of its answer since it was given up unanswered
    bool unheardGiveUp_ = false;     // given up before a byte of its answer came
    bool reasked_ = false;           // the awaited request asks again, its first asking unanswered
    bool reasking_ = false;          // the awaited request asks again for one given up or refused
    bool owed_ = false;              // a request was given up before its answer began
    Cardinal owedAskedAt_ = 0;       // the tick count it was asked at
    int depth_ = 0;                  // turns running
};
