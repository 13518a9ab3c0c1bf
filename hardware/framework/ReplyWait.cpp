#include "hardware/framework/ReplyWait.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Clock.h"

#include <string>

void TReplyWait::Start()
{
    awaiting_ = false;
    refused_ = 0;
    dropped_ = 0;
    reported_ = false;
}

void TReplyWait::Request(TCate& line)
{
    const Integer stray = line.InQueue();
    if (stray > 0)
        line.PurgeIn();
    Request(stray);
}

void TReplyWait::Request(Integer stray)
{
    if (stray > 0)
        dropped_ += std::size_t(stray);
    Await();
}

void TReplyWait::Await()
{
    awaiting_ = true;
    since_ = GetTickCount();
    lastQueued_ = 0;
}

void TReplyWait::Taken()
{
    awaiting_ = false;
}

void TReplyWait::Refuse()
{
    ++refused_;
    awaiting_ = false;
}

bool TReplyWait::Expired(Integer queued)
{
    if (!awaiting_)
        return false;
    const Cardinal now = GetTickCount();
    if (queued != lastQueued_) {
        lastQueued_ = queued;
        since_ = now;
        return false;
    }
    if (now - since_ <= timeoutMs_)
        return false;
    Refuse();
    return true;
}

std::optional<TRefusedReport> TReplyWait::RefusedReport()
{
    if (reported_ || (refused_ == 0 && dropped_ == 0))
        return std::nullopt;
    reported_ = true;
    const std::string refused = std::to_string(refused_);
    const std::string dropped = std::to_string(dropped_);
    return TRefusedReport{.Detail = ByLanguage<AnsiString>(
        refused + " Antworten wurden verworfen und neu angefragt; " + dropped +
            " Bytes beantworteten keine Anfrage und wurden verworfen.",
        refused + " replies were refused and asked again; " + dropped + " bytes answered no request and were dropped.",
        refused + " réponses ont été rejetées et redemandées ; "_ansi + dropped +
            " octets ne répondaient à aucune demande et ont été rejetés."_ansi)};
}
