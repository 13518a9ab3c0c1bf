#include "hardware/framework/LineFramer.h"

#include <algorithm>

std::size_t TLineFramer::Through(const std::string& held, std::size_t at) const
{
    const std::size_t end = at + Delimiter.size();
    return end + std::min(DropAfter, held.size() - end);
}

void TLineFramer::Feed(std::string& held, std::string_view bytes) const
{
    held.append(bytes);
    while (held.size() > Backlog && !Delimiter.empty()) {
        const std::size_t at = held.find(Delimiter);
        if (at == std::string::npos)
            break;
        held.erase(0, Through(held, at));
    }
}

void TLineFramer::Bound(std::string& held) const
{
    if (held.size() <= Limit)
        return;
    if (AtLimit == TAtLimit::KeepEnd) {
        held.erase(0, held.size() - Limit);
    } else if (AtLimit == TAtLimit::KeepStart) {
        // The last bytes may be a delimiter's first ones: they stay, so a
        // delimiter split across reads is still found.
        const std::size_t tail = Delimiter.empty() ? 0 : Delimiter.size() - 1;
        if (held.size() - tail > Limit)
            held.erase(Limit, held.size() - tail - Limit);
    }
}

std::optional<std::string> TLineFramer::Take(std::string& held) const
{
    const auto take = [&held](std::size_t from, std::size_t size, std::size_t through) {
        std::string frame = held.substr(from, size);
        held.erase(0, through);
        return frame;
    };
    if (Delimiter.empty()) {
        if (Length > 0 && held.size() >= Length)
            return take(0, Length, Length);
        Bound(held);
        return std::nullopt;
    }
    const std::size_t kept = KeepDelimiter ? Delimiter.size() : 0;
    const std::size_t at = held.find(Delimiter);
    if (at != std::string::npos && at + kept <= Limit)
        return take(0, at + kept, Through(held, at));
    if (AtLimit == TAtLimit::Cut) {
        // No delimiter ends a frame within the limit, nor can one still come.
        if (at != std::string::npos || (Limit != Unlimited && held.size() >= Limit + Delimiter.size() - kept))
            return take(0, Limit, Limit);
        return std::nullopt;
    }
    if (at == std::string::npos) {
        Bound(held);
        return std::nullopt;
    }
    const std::size_t length = at + kept;
    return take(AtLimit == TAtLimit::KeepEnd ? length - Limit : 0, Limit, Through(held, at));
}

std::size_t TLineFramer::Span() const
{
    if (Delimiter.empty())
        return Length > 0 ? Length : Limit;
    return Limit > Unlimited - Delimiter.size() ? Unlimited : Limit + Delimiter.size();
}
