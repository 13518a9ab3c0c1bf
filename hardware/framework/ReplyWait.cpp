#include "hardware/framework/ReplyWait.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Clock.h"

#include <algorithm>
#include <string>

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
    return wait;
}

TReplyWait TReplyWait::Patient()
{
    return Within(PatientMs);
}

void TReplyWait::Start()
{
    state_ = TState::Idle;
    refused_ = 0;
    unanswered_ = 0;
    dropped_ = 0;
    reported_ = false;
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
    const Integer waiting = line.Available();
    if (waiting > 0) {
        // The given-up answer (or more of it) came: the quiet starts over.
        line.Purge();
        dropped_ += std::size_t(waiting);
        since_ = now;
        return false;
    }
    if (now - since_ <= timeoutMs_)
        return false;
    state_ = TState::Idle;
    return true;
}

void TReplyWait::Await()
{
    state_ = TState::Awaiting;
    ++asked_;
    since_ = GetTickCount();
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
    state_ = TState::Idle;
}

void TReplyWait::Refuse()
{
    ++refused_;
    state_ = TState::GivenUp;
    since_ = GetTickCount();
}

bool TReplyWait::Overfull(TTransport& line, std::size_t rest)
{
    if (line.Available() <= Integer(rest))
        return false;
    Refuse();
    return true;
}

void TReplyWait::Rejected()
{
    ++refused_;
    state_ = TState::Idle;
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
        } else if (arrived != lastArrived_) {
            lastArrived_ = arrived;
            since_ = now;
            begun_ = true;
            return false;
        }
    }
    if (now - since_ <= timeoutMs_)
        return false;
    unanswered_ += !begun_;
    Refuse();
    return true;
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
