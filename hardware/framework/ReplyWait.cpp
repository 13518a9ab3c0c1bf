#include "hardware/framework/ReplyWait.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Clock.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

bool TOpenAskings::Answered(Cardinal now)
{
    while (!askedAt_.empty() && now - askedAt_.front() > TReplyWait::PatientMs)
        askedAt_.pop_front();
    if (askedAt_.empty())
        return false;
    askedAt_.pop_front();
    return true;
}

TReplyWait TReplyWait::Whole(Cardinal timeoutMs)
{
    TReplyWait wait;
    wait.timeoutMs_ = timeoutMs;
    wait.whole_ = true;
    return wait;
}

TReplyWait TReplyWait::Within(Cardinal timeoutMs)
{
    TReplyWait wait;
    wait.timeoutMs_ = timeoutMs;
    wait.pace_ = TReplyPace::Marked(timeoutMs);
    return wait;
}

TReplyWait TReplyWait::ByRequest(Cardinal timeoutMs)
{
    TReplyWait wait = Within(timeoutMs);
    wait.pace_ = TReplyPace::Whole(timeoutMs);
    return wait;
}

TReplyWait TReplyWait::Patient()
{
    TReplyWait wait = Within(PatientMs);
    wait.boundMs_ = PatientMs;
    wait.pace_ = TReplyPace::Line();
    return wait;
}

TReplyWait TReplyWait::Answering(Cardinal answerMs, TReplyPace pace)
{
    TReplyWait wait = Within(answerMs + LatencyMs);
    wait.boundMs_ = wait.timeoutMs_;
    wait.pace_ = pace;
    return wait;
}

Cardinal TReplyWait::PauseMs(TTransport& line) const
{
    switch (pace_.Kind) {
    case TReplyPace::TKind::Line:
        // A character's time and the adapter's latency, never beyond the
        // time-out: a line whose baud rate is not known is timed by that.
        return std::min(timeoutMs_, line.CharacterMs() + LatencyMs);
    case TReplyPace::TKind::SinceByte:
        return pace_.Ms > 0 ? pace_.Ms : timeoutMs_;
    case TReplyPace::TKind::InOneRead:
        return pace_.Ms;
    case TReplyPace::TKind::SinceRequest:
        break;
    }
    return timeoutMs_;
}

bool TReplyWait::Overdue(Cardinal now) const
{
    // A slow device's time-out, raised beyond its rules' time, covers its reply.
    return pace_.Kind == TReplyPace::TKind::SinceRequest && now - askedAt_ > std::max(pace_.Ms, timeoutMs_);
}

Cardinal TReplyWait::Following(Cardinal answerMs) const
{
    return std::clamp(answerMs + LatencyMs, boundMs_, ReachMs());
}

Cardinal TReplyWait::ReachMs() const
{
    return boundMs_ > 0 ? std::max(PatientMs, 2 * boundMs_) : timeoutMs_;
}

void TReplyWait::Forget(Cardinal now)
{
    // A device that was off for a while was asked again and again: only the
    // askings its answer could still be are waited for, never the outage.
    std::size_t stale = 0;
    while (stale < askingsKept_ && now - askings_[stale] > ReachMs())
        ++stale;
    if (stale > 0)
        lastForgotten_ = askings_[stale - 1];
    std::move(askings_.begin() + std::ptrdiff_t(stale), askings_.begin() + std::ptrdiff_t(askingsKept_),
              askings_.begin());
    askingsKept_ -= stale;
    outlasted_ = outlasted_ || stale > 0;
}

void TReplyWait::NewAskings()
{
    askingsKept_ = 0;
    outlasted_ = false;
}

void TReplyWait::Start()
{
    state_ = TState::Idle;
    owed_ = false;
    if (boundMs_ > 0)
        timeoutMs_ = boundMs_;
    askingAgain_ = false;
    heard_ = false;
    reasked_ = false;
    NewAskings();
    twins_ = 0;
    refused_ = 0;
    unanswered_ = 0;
    dropped_ = 0;
    reported_ = false;
}

void TReplyWait::LineRenewed()
{
    state_ = TState::Idle;
    owed_ = false;
    askingAgain_ = false;
    reasked_ = false;
    heard_ = false;
    askingsKept_ = 0;
    outlasted_ = false;
    twins_ = 0;
}

void TReplyWait::Drop(TTransport& line)
{
    const Integer stray = line.Available();
    if (stray > 0) {
        line.Purge();
        dropped_ += std::size_t(stray);
    }
}

bool TReplyWait::Ready(TTransport& line)
{
    if (state_ == TState::Awaiting)
        return false;
    if (state_ == TState::Idle)
        return true;
    const Cardinal now = GetTickCount();
    // What waits answers nothing. Where more of the given-up answer came
    // since the last look (waiting, or read by a device that reads its line
    // every turn), the quiet starts over; bytes that waited before (a
    // reply's start the device never read) do not move it.
    // (A count below the last is another transport's, made anew.)
    const Integer waiting = line.Available();
    const std::size_t arrived = line.Arrived();
    const bool counted = arrivedKnown_ && arrived >= lastArrived_;
    const bool came = counted ? arrived != lastArrived_ : waiting > 0;
    if (came)
        cameSinceGiveUp_ += counted ? arrived - lastArrived_ : std::size_t(waiting);
    if (waiting > 0) {
        line.Purge();
        dropped_ += std::size_t(waiting);
    }
    lastArrived_ = line.Arrived();
    arrivedKnown_ = true;
    if (came) {
        since_ = now;
        // The given-up request's answer may be what came: a device that
        // answers this late is waited for as long. The first bytes answer
        // its first asking, and each re-ask's answer may follow as late
        // after it; of what comes later, a burst is one of those.
        Forget(now);
        const Cardinal asked = heard_ ? askedAt_ : FirstAsking();
        bool answer = true;
        if (!heard_) {
            // The given-up answer came: none is owed any longer.
            owed_ = false;
            ExpectTwins(now, timeoutMs_);
            twinsHeld_ = true;
            // The given-up answer began: once its rest stopped for as long
            // as its rules let a begun reply pause, it is over, and its
            // request is asked again then, not a whole time-out later.
            quietMs_ = std::min(quietMs_, PauseMs(line));
        } else if (!cameBefore_ && twins_ > 0) {
            --twins_;
            twinsHeld_ = true;
            // A re-ask's answer followed the first: the device is slow, not
            // back from being off (its first asking's answer came just past
            // the reach), and the rest of them are waited for.
            holdMs_ = slowHoldMs_;
        } else {
            answer = false;
        }
        heard_ = true;
        // Only what may be an answer tells how late the device answers: the
        // rest of one (its start came before the give-up), or a stray byte
        // later in the quiet, tells nothing.
        if (boundMs_ > 0 && answer && !begun_)
            timeoutMs_ = std::max(timeoutMs_, Following(now - asked));
    }
    cameBefore_ = came;
    // A line that never stays quiet (another module's traffic, a device's
    // own status bytes, noise) holds the request back for three time-outs
    // at most, as long as they were when the quiet began (what came since
    // may have raised the time-out): then it goes out, and its answer is
    // paired as ever. The answers still due to re-asks of a slow device
    // hold it for their own bounded time.
    const bool stalled = now - quietFrom_ > quietCapMs_;
    const bool twinsDue = twins_ > 0 && twinsHeld_ && now - quietFrom_ <= holdMs_;
    // The one asking's answer came whole after its give-up: nothing more
    // of it comes, and the re-ask goes now.
    const bool whole = unheardGiveUp_ && replyBytes_ > 0 && cameSinceGiveUp_ >= replyBytes_ && twins_ == 0;
    if (!whole && (twinsDue || (!stalled && (came || now - since_ <= quietMs_))))
        return false;
    state_ = TState::Idle;
    twins_ = 0;
    return true;
}

void TReplyWait::ExpectTwins(Cardinal now, Cardinal marginMs)
{
    // The device answers in order, each asking as late as the first: the
    // last re-ask's answer comes as long after it as the first's came after
    // the first asking.
    Forget(now);
    const Cardinal first = FirstAsking();
    // Where the first askings were forgotten, what came answers one of
    // them: every asking kept may still be answered.
    twins_ = std::max(Askings() - (outlasted_ ? 0 : 1), 0);
    // (as late after the asking it answered: a forgotten one, where there are)
    slowHoldMs_ = now - quietFrom_ + (askedAt_ - (outlasted_ ? lastForgotten_ : first)) + marginMs;
    holdMs_ = slowHoldMs_;
    // A device unanswered for longer than any answer takes was off, not
    // slow: it is asked again within the quiet's bound, never held for as
    // long as the outage lasted (unless a re-ask's answer follows).
    if (outlasted_)
        holdMs_ = std::min(holdMs_, quietCapMs_);
    twinsHeld_ = false;
}

void TReplyWait::Await(std::size_t replyBytes)
{
    state_ = TState::Awaiting;
    replyBytes_ = replyBytes;
    unheardGiveUp_ = false;
    // Where bytes came for the given-up asking, its answer came (refused or
    // dropped in the quiet): the re-ask's answer is its own.
    reasked_ = askingAgain_ && !heard_;
    reasking_ = askingAgain_;
    heard_ = false;
    ++asked_;
    since_ = GetTickCount();
    // Once an answer came for the given-up askings, a re-ask's answer is
    // its own: it is a first asking.
    if (!reasked_)
        NewAskings();
    else
        Forget(since_);
    if (askingsKept_ == askings_.size()) {
        std::move(askings_.begin() + 1, askings_.end(), askings_.begin());
        --askingsKept_;
    }
    askings_[askingsKept_++] = since_;
    askingAgain_ = false;
    priorAsk_ = askedAt_;
    askedAt_ = since_;
    droppedAtAsk_ = dropped_;
    droppedAtLook_ = dropped_;
    arrivedKnown_ = false;
    begun_ = false;
}

Cardinal TReplyWait::Tick()
{
    return GetTickCount();
}

void TReplyWait::Asked(std::size_t before, Cardinal start)
{
    since_ = start;
    lastArrived_ = before;
    arrivedKnown_ = true;
}

void TReplyWait::Taken()
{
    const Cardinal now = GetTickCount();
    const Cardinal timeoutMs = timeoutMs_;
    // A prompt device's time-out follows the time this answer took to
    // begin (its rest comes at the line's pace): raised by a slow one (the
    // answer to a re-ask may be the first asking's, so it counts from
    // there), down again by a prompt one.
    const Cardinal began = begun_ ? begunAt_ : now;
    // An answer that began within an asking's reach answers it, however
    // long the device then takes to hand its bytes over.
    Forget(began);
    if (boundMs_ > 0)
        timeoutMs_ = Following(began - (reasked_ ? FirstAsking() : askedAt_));
    // A request asked twice on a stream may be answered twice: the other
    // answer is dropped while the line stays quiet, never read as the next
    // request's. (A whole wait is its link's exchange as the link's own
    // rules time it; a device that awaits its answers in a turn inside its
    // turn asks its next command in the same step, after the outer turn
    // found the line quiet.)
    if (!reasked_ || whole_ || depth_ > 1) {
        state_ = TState::Idle;
        return;
    }
    // The answer may be the asking's before, and the re-ask's as late after
    // the re-ask: the quiet lasts as long as this one came since the asking
    // before, the time-out it was asked with at least. A re-ask follows its
    // given-up asking within that time-out (or the asking before was lost
    // long ago), so twice it is the most it needs.
    state_ = TState::GivenUp;
    unheardGiveUp_ = false;
    since_ = now;
    quietFrom_ = now;
    quietMs_ = std::clamp(since_ - priorAsk_, timeoutMs, 2 * timeoutMs);
    // On a line that never goes quiet: three of the time-outs it was asked
    // with, not of the one this answer raised.
    quietCapMs_ = 3 * timeoutMs;
    arrivedKnown_ = false;
    // Asked more than twice, the other answers come one by one, each as
    // late after its asking, beyond that quiet: once one came in it, the
    // next request waits for them all (each a burst of bytes) or until the
    // last could have come. (Where none comes, or asked twice, the answer
    // may as well be the last re-ask's own, the others lost: the quiet
    // alone is the cost.)
    if (Askings() > 2) {
        ExpectTwins(now, timeoutMs);
        // Bytes dropped while it was awaited: another answer came with it.
        if (dropped_ != droppedAtAsk_)
            --twins_;
    }
    heard_ = true;
    cameBefore_ = false;
}

void TReplyWait::Owe()
{
    owed_ = true;
    owedAskedAt_ = askedAt_;
}

bool TReplyWait::Owed(Cardinal now) const
{
    return owed_ && now - owedAskedAt_ <= ReachMs();
}

void TReplyWait::GiveUp()
{
    cameSinceGiveUp_ = 0;
    unheardGiveUp_ = false;
    twins_ = 0;
    cameBefore_ = false;
    quietMs_ = timeoutMs_;
    quietCapMs_ = 3 * timeoutMs_;
    quietFrom_ = GetTickCount();
    ++refused_;
    state_ = TState::GivenUp;
    askingAgain_ = true;
}

void TReplyWait::Refuse(bool heard)
{
    GiveUp();
    heard_ = heard;
    unheardGiveUp_ = !heard;
    if (!heard)
        Owe();
    since_ = GetTickCount();
    // The device read its bytes itself: what comes after them is looked for anew.
    arrivedKnown_ = false;
}

bool TReplyWait::Copies(std::string_view bytes, std::size_t length)
{
    if (length == 0 || bytes.size() < 2 * length || bytes.size() > MostCopies * length || bytes.size() % length != 0)
        return false;
    const std::string_view reply = bytes.substr(0, length);
    for (std::size_t at = length; at < bytes.size(); at += length)
        if (bytes.substr(at, length) != reply)
            return false;
    if (bytes.size() == 2 * length)
        return true;
    for (std::size_t burst = 1; burst < length; ++burst) {
        if (length % burst != 0)
            continue;
        bool over = true;
        for (std::size_t at = burst; at < length && over; at += burst)
            over = reply.substr(at, burst) == reply.substr(0, burst);
        if (over)
            return false;
    }
    return true;
}

std::optional<TDeviceBytes> TReplyWait::ReadRest(TTransport& line, const TDeviceBytes& held, std::size_t length,
                                                 std::size_t most)
{
    const std::size_t rest = length - std::min(held.Size(), length);
    const Integer waiting = line.Available();
    if (waiting <= Integer(rest))
        return line.Read(std::min(most, std::size_t(std::max<Integer>(waiting, 0))));
    const TDeviceBytes bytes = line.Read(std::min(std::size_t(waiting), TLineFramer::TextReadLimit));
    if (bytes.Size() <= rest || !Copies((held + bytes).View(), length)) {
        // Read off the line, they answer nothing.
        dropped_ += bytes.Size();
        Refuse();
        return std::nullopt;
    }
    dropped_ += bytes.Size() - rest;
    return bytes.Part(0, rest);
}

void TReplyWait::Rejected()
{
    ++refused_;
    // It was its request's answer: the re-ask's answer is its own.
    heard_ = true;
    state_ = TState::Idle;
    askingAgain_ = true;
}

bool TReplyWait::Expired(TTransport& line)
{
    if (state_ != TState::Awaiting)
        return false;
    const Cardinal now = GetTickCount();
    if (!whole_) {
        const std::size_t arrived = line.Arrived();
        if (!arrivedKnown_) {
            // The first look after a request the turn did not see go out:
            // what came before it is the reply's start, the wait runs from
            // the request.
            lastArrived_ = arrived;
            arrivedKnown_ = true;
            begun_ = arrived > 0;
            begunAt_ = now;
        } else if (arrived != lastArrived_) {
            // Bytes the device's framing passed over since the last look
            // (a byte that begins no reply, one past the longest) answer
            // nothing: they do not move the wait on.
            const bool kept = arrived < lastArrived_ || arrived - lastArrived_ > dropped_ - droppedAtLook_;
            lastArrived_ = arrived;
            droppedAtLook_ = dropped_;
            if (kept) {
                since_ = now;
                if (!begun_)
                    begunAt_ = now;
                begun_ = true;
                // One read's time counts from the reply's first byte, however
                // many follow.
                if (pace_.Kind != TReplyPace::TKind::InOneRead)
                    return false;
            }
        }
    }
    droppedAtLook_ = dropped_;
    // Bytes that answer nothing and that the device keeps (another module's
    // traffic, noise) move the wait on as a reply's would: three time-outs
    // since the request end it.
    const bool straying = dropped_ != droppedAtAsk_ && now - askedAt_ > 3 * timeoutMs_;
    // Before its reply began the device has its time-out to answer; once it
    // began, the rest comes at its pace (the line's for a reply without a
    // mark, so a stray byte kept as a reply's start cannot hold the wait;
    // the device's own time where its rules give one), and a reply that
    // stops for longer is given up. While the device reads bytes that
    // waited at its own pace (a byte a step), the time-out since the last
    // byte holds.
    const Integer unread = whole_ ? 0 : line.Available();
    const std::size_t arrived = line.Arrived();
    const std::size_t queued = std::size_t(std::max<Integer>(unread, 0));
    const std::size_t read = arrived > queued ? arrived - queued : 0;
    const bool reading = unread > 0 && read != lastRead_;
    lastRead_ = read;
    const bool atItsPace = begun_ && !whole_ && !reading;
    if (atItsPace && pace_.Kind == TReplyPace::TKind::SinceRequest) {
        if (!Overdue(now) && !straying)
            return false;
    } else if (atItsPace && pace_.Kind == TReplyPace::TKind::InOneRead) {
        if (now - begunAt_ <= pace_.Ms && !straying)
            return false;
    } else if (now - since_ <= (atItsPace ? PauseMs(line) : timeoutMs_) && !straying) {
        return false;
    }
    unanswered_ += !begun_;
    // The line has been quiet for the time-out already: the re-ask need not
    // wait as long again. Its answer may still come, whole or its rest.
    GiveUp();
    heard_ = false;
    unheardGiveUp_ = !begun_;
    if (!begun_)
        Owe();
    // An answer had begun: the askings before were answered, no twin of
    // theirs is to come.
    if (begun_)
        NewAskings();
    return true;
}

std::optional<TDeviceBytes> TReplyWait::AnswerFrame(TTransport& line, const TLineFramer& framer, TDeviceBytes& held,
                                                    const TFits& fits, std::optional<Byte> start)
{
    TRefusedBytes passed;
    framer.Feed(held, line.Read(TLineFramer::TextReadLimit), &passed);
    std::vector<TDeviceBytes> frames;
    while (std::optional<TDeviceBytes> frame = framer.Take(held, &passed))
        frames.push_back(std::move(*frame));
    dropped_ += passed.Count();
    if (start) {
        // Bytes before a reply's start begin no reply, whether one ended or
        // not: the wait is not held for them.
        const std::size_t stray = std::min(held.View().find(char(*start)), held.Size());
        dropped_ += stray;
        held.DropFront(stray);
    }
    const std::size_t overhead = framer.KeepDelimiter ? 0 : framer.Delimiter.size();
    std::optional<TDeviceBytes> answer = Answer(std::move(frames), overhead, !held.Empty(), fits);
    if (answer && !held.Empty()) {
        // The start of another frame after the answer answers nothing.
        dropped_ += held.Size();
        held.Clear();
    }
    return answer;
}

std::optional<TDeviceBytes> TReplyWait::Answer(std::vector<TDeviceBytes> frames, std::size_t overhead, bool newerBegun,
                                               const TFits& fits)
{
    // A first asking's answer is the first that fits, the rest came after
    // it; but where a given-up answer may come first, the newest.
    const bool newest = reasking_ || Owed(GetTickCount());
    std::optional<TDeviceBytes> answer;
    for (TDeviceBytes& frame : frames) {
        const bool fit = !fits || fits(frame);
        if (!fit || (answer && !newest)) {
            dropped_ += frame.Size() + overhead;
            continue;
        }
        if (answer)
            dropped_ += answer->Size() + overhead;
        answer = std::move(frame);
    }
    if (answer && newest && newerBegun) {
        // A newer reply is on its way: the whole one before it may be the
        // given-up asking's.
        dropped_ += answer->Size() + overhead;
        return std::nullopt;
    }
    return answer;
}

std::optional<TRefusedReport> TReplyWait::RefusedReport()
{
    if (reported_ || (refused_ == 0 && dropped_ == 0))
        return std::nullopt;
    reported_ = true;
    const std::string refused = std::to_string(refused_);
    if (unanswered_ == refused_ && dropped_ == 0)
        return TRefusedReport{.Reason = TRefusedReport::TReason::NoAnswer,
                              .Detail = ByLanguage<AnsiString>(
                                  refused + " Anfragen blieben ohne Antwort und wurden neu gestellt.",
                                  refused + " requests got no answer and were asked again.",
                                  refused + " demandes sont restées sans réponse et ont été reposées."_ansi)};
    const std::string dropped = std::to_string(dropped_);
    return TRefusedReport{.Detail = ByLanguage<AnsiString>(
        refused + " Antworten wurden verworfen und neu angefragt; " + dropped +
            " Bytes beantworteten keine Anfrage und wurden verworfen.",
        refused + " replies were refused and asked again; " + dropped + " bytes answered no request and were dropped.",
        refused + " réponses ont été rejetées et redemandées ; "_ansi + dropped +
            " octets ne répondaient à aucune demande et ont été rejetés."_ansi)};
}
