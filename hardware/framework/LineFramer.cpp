#include "hardware/framework/LineFramer.h"

#include "hardware/framework/Transport.h"

#include <algorithm>
#include <cstring>

namespace {

// The buffer's few operations, alike for a string and the device's bytes.
std::string_view View(const std::string& held) { return held; }
std::string_view View(const TDeviceBytes& held) { return held.View(); }
void Erase(std::string& held, std::size_t first, std::size_t count) { held.erase(first, count); }
void Erase(TDeviceBytes& held, std::size_t first, std::size_t count) { held.Erase(first, count); }
void Append(std::string& held, std::string_view bytes) { held.append(bytes); }
void Append(TDeviceBytes& held, std::string_view bytes) { held.AppendBytes(bytes); }
std::string Part(const std::string& held, std::size_t first, std::size_t count) { return held.substr(first, count); }
TDeviceBytes Part(const TDeviceBytes& held, std::size_t first, std::size_t count) { return held.Part(first, count); }

void Count(TRefusedBytes* refused, std::size_t bytes)
{
    if (refused)
        refused->Add(bytes);
}

// The first `size` bytes of the buffer go, counted.
template <class Held>
void Drop(Held& held, std::size_t size, TRefusedBytes* refused)
{
    Count(refused, size);
    Erase(held, 0, size);
}

} // namespace

std::size_t TLineFramer::Through(std::string_view held, std::size_t at) const
{
    const std::size_t end = at + Delimiter.size();
    return end + std::min(DropAfter, held.size() - end);
}

template <class Held>
void TLineFramer::FeedBytes(Held& held, std::string_view bytes, TRefusedBytes* refused) const
{
    Append(held, bytes);
    while (View(held).size() > Backlog && !Delimiter.empty()) {
        const std::size_t at = View(held).find(Delimiter);
        if (at == std::string::npos)
            break;
        Drop(held, Through(View(held), at), refused);
    }
}

void TLineFramer::Feed(std::string& held, std::string_view bytes, TRefusedBytes* refused) const
{
    FeedBytes(held, bytes, refused);
}

void TLineFramer::Feed(TDeviceBytes& held, const TDeviceBytes& bytes, TRefusedBytes* refused) const
{
    FeedBytes(held, bytes.View(), refused);
}

void TLineFramer::FeedText(TTransport& line, std::string& held, TRefusedBytes* refused) const
{
    const TDeviceBytes bytes = line.Read(TextReadLimit);
    if (bytes.Empty())
        return;
    const std::size_t text = strnlen(bytes.Data(), bytes.Size());
    Count(refused, bytes.Size() - text);
    Feed(held, bytes.View().substr(0, text), refused);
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

template <class Held>
void TLineFramer::Bound(Held& held, TRefusedBytes* refused) const
{
    const std::size_t size = View(held).size();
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
            Erase(held, Limit, size - tail - Limit);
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

template <class Held>
std::optional<Held> TLineFramer::TakeEnded(Held& held, TRefusedBytes* refused) const
{
    for (std::size_t at = View(held).find(Delimiter); at != std::string::npos; at = View(held).find(Delimiter)) {
        const std::size_t stop = at + Delimiter.size();
        // Longer than a frame by two bytes or more: a frame ends here and the
        // bytes before it are what is left of one that was cut short or lost
        // its delimiter (they alone are refused). One byte longer is a frame
        // with a byte added, refused whole (its last Length bytes would be it
        // shifted), unless that byte is the rest of the delimiter before.
        const bool cutBefore =
            stop > Length + 1 ||
            (stop == Length + 1 && DelimiterPartAtEnd(View(held).substr(0, 1)) > 0);
        if (cutBefore) {
            Drop(held, stop - Length, refused);
        } else if (stop != Length) {
            Drop(held, stop, refused);
            continue;
        }
        Held frame = Part(held, 0, KeepDelimiter ? Length : Length - Delimiter.size());
        Erase(held, 0, Length);
        return frame;
    }
    // A run that is already longer than a frame and a byte holds a frame at
    // its end at most: that and one byte more are kept, so the run still
    // counts as longer by two when its delimiter comes.
    if (View(held).size() > Length + 1)
        Drop(held, View(held).size() - (Length + 1), refused);
    return std::nullopt;
}

template <class Held>
std::optional<Held> TLineFramer::TakeFitting(Held& held, TRefusedBytes* refused) const
{
    const std::size_t looked = Length - Loose;
    const std::string_view bytes = View(held);
    for (std::size_t at = 0; at + looked <= bytes.size(); ++at) {
        if (!Fits(bytes.substr(at, looked)))
            continue;
        // Up to Loose bytes before a record are the loose end of the one
        // before it.
        Count(refused, at > Loose ? at - Loose : 0);
        Held frame = Part(held, at, looked);
        Erase(held, 0, at + looked);
        return frame;
    }
    // Where no record fits, none begins: what could still begin one stays.
    if (bytes.size() >= looked) {
        const std::size_t gone = bytes.size() - looked + 1;
        Count(refused, gone > Loose ? gone - Loose : 0);
        Erase(held, 0, gone);
    }
    return std::nullopt;
}

template <class Held>
std::optional<Held> TLineFramer::TakeFrom(Held& held, TRefusedBytes* refused) const
{
    const auto take = [&held](std::size_t from, std::size_t size, std::size_t through) {
        Held frame = Part(held, from, size);
        Erase(held, 0, through);
        return frame;
    };
    if (Fits)
        return TakeFitting(held, refused);
    if (Delimiter.empty()) {
        if (Length > 0 && View(held).size() >= Length)
            return take(0, Length, Length);
        Bound(held, refused);
        return std::nullopt;
    }
    if (Length > 0)
        return TakeEnded(held, refused);
    const std::size_t kept = KeepDelimiter ? Delimiter.size() : 0;
    const std::size_t at = View(held).find(Delimiter);
    if (at != std::string::npos && at + kept <= Limit)
        return take(0, at + kept, Through(View(held), at));
    if (AtLimit == TAtLimit::Cut) {
        // No delimiter ends a frame within the limit, nor can one still come.
        if (at != std::string::npos || (Limit != Unlimited && View(held).size() >= Limit + Delimiter.size() - kept))
            return take(0, Limit, Limit);
        return std::nullopt;
    }
    if (at == std::string::npos) {
        Bound(held, refused);
        return std::nullopt;
    }
    const std::size_t length = at + kept;
    Count(refused, length - Limit);
    return take(AtLimit == TAtLimit::KeepEnd ? length - Limit : 0, Limit, Through(View(held), at));
}

std::optional<std::string> TLineFramer::Take(std::string& held, TRefusedBytes* refused) const
{
    return TakeFrom(held, refused);
}

std::optional<TDeviceBytes> TLineFramer::Take(TDeviceBytes& held, TRefusedBytes* refused) const
{
    return TakeFrom(held, refused);
}

std::size_t TLineFramer::Span() const
{
    if (Fits)
        return Length - Loose;
    if (Delimiter.empty() || Length > 0)
        return Length > 0 ? Length : Limit;
    return Limit > Unlimited - Delimiter.size() ? Unlimited : Limit + Delimiter.size();
}
