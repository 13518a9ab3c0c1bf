#include "hardware/framework/LineFramer.h"

#include "hardware/framework/Transport.h"

#include <algorithm>
#include <cstring>

namespace {

void Count(TRefusedBytes* refused, std::size_t bytes)
{
    if (refused)
        refused->Add(bytes);
}

// The first `size` bytes of the buffer go, counted.
void Drop(TDeviceBytes& held, std::size_t size, TRefusedBytes* refused)
{
    Count(refused, size);
    held.DropFront(size);
}

} // namespace

std::size_t TLineFramer::Through(std::string_view held, std::size_t at) const
{
    const std::size_t end = at + Delimiter.size();
    return end + std::min(DropAfter, held.size() - end);
}

void TLineFramer::Feed(TDeviceBytes& held, const TDeviceBytes& bytes, TRefusedBytes* refused) const
{
    held += bytes;
    while (held.Size() > Backlog && !Delimiter.empty()) {
        const std::size_t at = held.View().find(Delimiter);
        if (at == std::string::npos)
            break;
        Drop(held, Through(held.View(), at), refused);
    }
}

void TLineFramer::FeedText(TTransport& line, TDeviceBytes& held, TRefusedBytes* refused) const
{
    const TDeviceBytes bytes = line.Read(TextReadLimit);
    if (bytes.Empty())
        return;
    const std::size_t text = strnlen(bytes.Data(), bytes.Size());
    Count(refused, bytes.Size() - text);
    Feed(held, bytes.Part(0, text), refused);
}

void TLineFramer::Bound(TDeviceBytes& held, TRefusedBytes* refused) const
{
    const std::size_t size = held.View().size();
    if (size <= Limit)
        return;
    if (AtLimit == TAtLimit::KeepEnd) {
        Drop(held, size - Limit, refused);
    } else if (AtLimit == TAtLimit::KeepStart) {
        // The last bytes may be a delimiter's first ones: they stay, so a
        // delimiter split across reads is still found.
        const std::size_t tail = Delimiter.empty() ? 0 : Delimiter.size() - 1;
        if (size - tail > Limit) {
            Count(refused, size - tail - Limit);
            held.Erase(Limit, size - tail - Limit);
        }
    }
}

std::size_t TLineFramer::DelimiterPartAtEnd(std::string_view bytes) const
{
    const std::string_view delimiter(Delimiter);
    for (std::size_t part = Delimiter.size() - 1; part > 0; --part)
        if (bytes.ends_with(delimiter.substr(0, part)) || bytes.ends_with(delimiter.substr(Delimiter.size() - part)))
            return part;
    return 0;
}

std::optional<TDeviceBytes> TLineFramer::TakeEnded(TDeviceBytes& held, TRefusedBytes* refused) const
{
    for (std::size_t at = held.View().find(Delimiter); at != std::string::npos; at = held.View().find(Delimiter)) {
        const std::size_t stop = at + Delimiter.size();
        // Longer than a frame by two bytes or more: a frame ends here and the
        // bytes before it are what is left of one that was cut short or lost
        // its delimiter (they alone are refused). One byte longer is a frame
        // with a byte added, refused whole (its last Length bytes would be it
        // shifted), unless that byte is the rest of the delimiter before.
        const bool cutBefore =
            stop > Length + 1 ||
            (stop == Length + 1 && DelimiterPartAtEnd(held.View().substr(0, 1)) > 0);
        if (cutBefore) {
            Drop(held, stop - Length, refused);
        } else if (stop != Length) {
            Drop(held, stop, refused);
            continue;
        }
        TDeviceBytes frame = held.Part(0, KeepDelimiter ? Length : Length - Delimiter.size());
        held.DropFront(Length);
        return frame;
    }
    // A run that is already longer than a frame and a byte holds a frame at
    // its end at most: that and one byte more are kept, so the run still
    // counts as longer by two when its delimiter comes.
    if (held.View().size() > Length + 1)
        Drop(held, held.View().size() - (Length + 1), refused);
    return std::nullopt;
}

std::optional<TDeviceBytes> TLineFramer::TakeFitting(TDeviceBytes& held, TRefusedBytes* refused) const
{
    const std::size_t looked = Length - Loose;
    const std::string_view bytes = held.View();
    for (std::size_t at = 0; at + looked <= bytes.size(); ++at) {
        if (!Fits(bytes.substr(at, looked)))
            continue;
        // Up to Loose bytes before a record are the loose end of the one
        // before it.
        Count(refused, at > Loose ? at - Loose : 0);
        TDeviceBytes frame = held.Part(at, looked);
        held.DropFront(at + looked);
        return frame;
    }
    // Where no record fits, none begins: what could still begin one stays.
    if (bytes.size() >= looked) {
        const std::size_t gone = bytes.size() - looked + 1;
        Count(refused, gone > Loose ? gone - Loose : 0);
        held.DropFront(gone);
    }
    return std::nullopt;
}

std::optional<TDeviceBytes> TLineFramer::Take(TDeviceBytes& held, TRefusedBytes* refused) const
{
    const auto take = [&held](std::size_t from, std::size_t size, std::size_t through) {
        TDeviceBytes frame = held.Part(from, size);
        held.DropFront(through);
        return frame;
    };
    if (Fits)
        return TakeFitting(held, refused);
    if (Delimiter.empty()) {
        if (Length > 0 && held.View().size() >= Length)
            return take(0, Length, Length);
        Bound(held, refused);
        return std::nullopt;
    }
    if (Length > 0)
        return TakeEnded(held, refused);
    const std::size_t kept = KeepDelimiter ? Delimiter.size() : 0;
    const std::size_t at = held.View().find(Delimiter);
    if (at != std::string::npos && at + kept <= Limit)
        return take(0, at + kept, Through(held.View(), at));
    if (AtLimit == TAtLimit::Cut) {
        // No delimiter ends a frame within the limit, nor can one still come.
        if (at != std::string::npos || (Limit != Unlimited && held.View().size() >= Limit + Delimiter.size() - kept))
            return take(0, Limit, Limit);
        return std::nullopt;
    }
    if (at == std::string::npos) {
        Bound(held, refused);
        return std::nullopt;
    }
    const std::size_t length = at + kept;
    Count(refused, length - Limit);
    return take(AtLimit == TAtLimit::KeepEnd ? length - Limit : 0, Limit, Through(held.View(), at));
}

std::size_t TLineFramer::Span() const
{
    if (Fits)
        return Length - Loose;
    if (Delimiter.empty() || Length > 0)
        return Length > 0 ? Length : Limit;
    return Limit > Unlimited - Delimiter.size() ? Unlimited : Limit + Delimiter.size();
}
