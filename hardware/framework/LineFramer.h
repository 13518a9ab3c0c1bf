// Cuts frames out of the bytes a line or a connection delivers. The bytes
// wait in a buffer of the caller's (a port's line buffer, a connection's
// input), so whoever else reads that buffer sees what the framer left.
// A frame ends at a delimiter of one or more bytes or after a fixed number
// of bytes. Peers are outside: Limit bounds a frame whose delimiter does not
// come, and Backlog bounds the frames that wait in the buffer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct TLineFramer {
    static constexpr std::size_t Unlimited = static_cast<std::size_t>(-1);

    // What becomes of a frame that grows past Limit before it ends.
    enum class TAtLimit : unsigned char {
        Cut,         // a frame of its first Limit bytes; the rest begins the next one
        KeepStart,   // its first Limit bytes; the rest up to the delimiter is dropped
        KeepEnd,     // its last Limit bytes: the oldest go as new ones come
    };

    std::string Delimiter;          // empty: frames of Length bytes
    std::size_t Length = 0;         // without a delimiter; 0: no frame ever ends
    std::size_t Limit = Unlimited;  // the longest frame, a kept delimiter included
    TAtLimit AtLimit = TAtLimit::Cut;
    bool KeepDelimiter = false;     // the delimiter stays at the end of its frame
    std::size_t DropAfter = 0;      // bytes dropped after a delimiter, as far as they have come
    std::size_t Backlog = Unlimited;   // more bytes waiting: the oldest whole frames go

    // The bytes onto the buffer, then the oldest whole frames dropped while
    // the buffer holds more than Backlog.
    void Feed(std::string& held, std::string_view bytes) const;
    // The first frame of the buffer, taken out of it; none while the buffer
    // holds no whole one (it then holds at most Limit bytes of an open frame
    // when the frame keeps its start or end).
    std::optional<std::string> Take(std::string& held) const;

    // The most bytes the buffer needs for Take to give a frame (or cut one):
    // a reader that reads while it holds fewer never stalls on a frame.
    std::size_t Span() const;

private:
    // An open frame past the limit cut as AtLimit says.
    void Bound(std::string& held) const;
    // The bytes from the front of the buffer up to the end of the delimiter
    // at `at`, and those dropped after it.
    std::size_t Through(const std::string& held, std::size_t at) const;
};
