// Cuts frames out of the bytes a line or a connection delivers. The bytes
// wait in a buffer of the caller's (a port's line buffer, a connection's
// input), so whoever else reads that buffer sees what the framer left.
// A frame is found by what its protocol gives it:
// - a delimiter of one or more bytes ends it;
// - it is a fixed number of bytes;
// - both: it is exactly Length bytes, its delimiter included, counted from
//   the end of the frame before it, so a reception that starts inside a
//   frame, or a byte lost, added or garbled, costs that frame only (a run
//   shorter than a frame, or longer by one byte, is refused; a longer run
//   ends in a whole frame after what is left of one cut short or one that
//   lost its delimiter or a part of it);
// - its own content: Length bytes whose fields fit (Fits), found wherever
//   they begin, so the framer comes back to the records after any shift.
// Peers are outside: Limit bounds a frame whose delimiter does not come, and
// Backlog bounds the frames that wait in the buffer. What the framer drops
// it counts where the caller asks it to (a device's report, an error pin).
#pragma once

#include "hardware/framework/RefusedBytes.h"
#include "platform/DeviceBytes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class TTransport;

struct TLineFramer {
    static constexpr std::size_t Unlimited = static_cast<std::size_t>(-1);

    // What becomes of a frame that grows past Limit before it ends.
    enum class TAtLimit : unsigned char {
        Cut,         // a frame of its first Limit bytes; the rest begins the next one
        KeepStart,   // its first Limit bytes; the rest up to the delimiter is dropped
        KeepEnd,     // its last Limit bytes: the oldest go as new ones come
    };

    std::string Delimiter;          // empty: frames of Length bytes
    std::size_t Length = 0;         // 0: no frame ever ends without a delimiter, any length with one
    std::size_t Limit = Unlimited;  // the longest frame, a kept delimiter included
    TAtLimit AtLimit = TAtLimit::Cut;
    bool KeepDelimiter = false;     // the delimiter stays at the end of its frame
    std::size_t DropAfter = 0;      // bytes dropped after a delimiter, as far as they have come
    std::size_t Backlog = Unlimited;   // more bytes waiting: the oldest whole frames go
    // A record of Length bytes whose first Length - Loose bytes hold fields
    // that fit: those bytes are the frame, taken as soon as they came. The
    // last Loose bytes carry nothing the protocol reads; whether they come or
    // were lost, the next record is found where it begins. Without a
    // delimiter only.
    bool (*Fits)(std::string_view record) = nullptr;
    std::size_t Loose = 0;

    // The bytes onto the buffer, then the oldest whole frames dropped while
    // the buffer holds more than Backlog. The buffer is the device's bytes
    // and gives its frames as bytes: no text function takes them before
    // their Text.
    void Feed(TDeviceBytes& held, const TDeviceBytes& bytes, TRefusedBytes* refused = nullptr) const;
    // What waits on a text line (up to TextReadLimit bytes), up to its first
    // zero byte, fed onto the buffer; nothing while nothing waits. What the
    // zero byte cut off is added to refused as well.
    static constexpr std::size_t TextReadLimit = 1000;
    void FeedText(TTransport& line, TDeviceBytes& held, TRefusedBytes* refused = nullptr) const;
    // The first frame of the buffer, taken out of it; none while the buffer
    // holds no whole one (it then holds at most Limit bytes of an open frame
    // when the frame keeps its start or end). Bytes it drops on the way are
    // added to refused.
    std::optional<TDeviceBytes> Take(TDeviceBytes& held, TRefusedBytes* refused = nullptr) const;

    // The most bytes the buffer needs for Take to give a frame (or cut one):
    // a reader that reads while it holds fewer never stalls on a frame.
    std::size_t Span() const;

private:
    // An open frame past the limit cut as AtLimit says.
    void Bound(TDeviceBytes& held, TRefusedBytes* refused) const;
    // The bytes from the front of the buffer up to the end of the delimiter
    // at `at`, and those dropped after it.
    std::size_t Through(std::string_view held, std::size_t at) const;
    // How many bytes at the end of bytes are a part of the delimiter (its
    // first or its last bytes, not all of them); 0 none.
    std::size_t DelimiterPartAtEnd(std::string_view bytes) const;
    std::optional<TDeviceBytes> TakeEnded(TDeviceBytes& held, TRefusedBytes* refused) const;
    std::optional<TDeviceBytes> TakeFitting(TDeviceBytes& held, TRefusedBytes* refused) const;
};
