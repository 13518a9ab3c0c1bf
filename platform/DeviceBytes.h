// Bytes of the outside world: what a line, a socket, a DDE peer, a file read
// as bytes or a module's record gives or takes. They are a type of their own,
// not a text, so no text operation (counting, cutting, searching, a number
// reader) takes them by mistake and no text leaves for a receiver of single
// bytes in the program's stored form (AnsiChars.h): a text becomes bytes only
// through FromText and bytes become a text only through Text, and whatever a
// transport reads or writes passes one of the two.
#pragma once

#include "platform/SysTypes.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

class TDeviceBytes {
public:
    TDeviceBytes() = default;
    // The bytes as the outside world gave them.
    explicit TDeviceBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    explicit TDeviceBytes(std::string_view bytes) : bytes_(bytes) {}
    explicit TDeviceBytes(const char* bytes) = delete;   // a literal is a text: FromText
    TDeviceBytes(const Byte* bytes, std::size_t count) : bytes_(reinterpret_cast<const char*>(bytes), count) {}

    // What a text sends to a receiver of single bytes: each character the
    // code-page byte it stands for (U+0081 the byte 0x81 again), each other
    // letter the one byte replacement.
    static TDeviceBytes FromText(std::string_view text, char replacement = '?');
    // One byte.
    static TDeviceBytes Of(Byte byte) { return TDeviceBytes(&byte, 1); }
    // A protocol's fixed bytes.
    static TDeviceBytes Of(std::initializer_list<Byte> bytes) { return TDeviceBytes(std::data(bytes), bytes.size()); }

    // The bytes as a text: each byte one character of its own, whatever a
    // run of them would spell in another encoding.
    AnsiString Text() const;

    // For the transport that writes them.
    std::string_view View() const { return bytes_; }
    const char* Data() const { return bytes_.data(); }
    std::size_t Size() const { return bytes_.size(); }
    bool Empty() const { return bytes_.empty(); }
    Byte operator[](std::size_t i) const { return static_cast<Byte>(bytes_[i]); }
    const Byte* begin() const { return reinterpret_cast<const Byte*>(bytes_.data()); }
    const Byte* end() const { return begin() + bytes_.size(); }

    // For building a frame byte by byte.
    TDeviceBytes& Append(Byte byte)
    {
        bytes_.push_back(static_cast<char>(byte));
        return *this;
    }
    TDeviceBytes& Append(const Byte* bytes, std::size_t count)
    {
        bytes_.append(reinterpret_cast<const char*>(bytes), count);
        return *this;
    }
    // For a protocol that writes a length before what it measures: the byte
    // at i (one of those held) replaced, count bytes inserted before at.
    void Put(std::size_t i, Byte byte) { bytes_[i] = static_cast<char>(byte); }
    void Insert(std::size_t at, std::size_t count, Byte byte)
    {
        bytes_.insert(std::min(at, bytes_.size()), count, static_cast<char>(byte));
    }
    // Bytes a protocol built in a string of its own (a PDU, a record), as
    // the constructor takes them: never a text.
    TDeviceBytes& AppendBytes(std::string_view bytes)
    {
        bytes_.append(bytes);
        return *this;
    }
    // For a transport that receives into kept storage: fill writes up to
    // most bytes from the place it is given and says how many it wrote
    // (below 0: a failure, none), which are then the bytes; the result is
    // fill's.
    template <class Fill>
    int Receive(std::size_t most, Fill fill)
    {
        bytes_.resize(most);
        const int got = fill(reinterpret_cast<Byte*>(bytes_.data()));
        bytes_.resize(std::min(most, static_cast<std::size_t>(std::max(got, 0))));
        return got;
    }
    // The same after the bytes held: they stay, and what fill wrote follows.
    template <class Fill>
    int ReceiveMore(std::size_t most, Fill fill)
    {
        const std::size_t start = bytes_.size();
        bytes_.resize(start + most);
        const int got = fill(reinterpret_cast<Byte*>(bytes_.data() + start));
        bytes_.resize(start + std::min(most, static_cast<std::size_t>(std::max(got, 0))));
        return got;
    }
    // The first count bytes go (all when fewer).
    void DropFront(std::size_t count) { bytes_.erase(0, std::min(count, bytes_.size())); }
    // The count bytes from first go (fewer at the end).
    void Erase(std::size_t first, std::size_t count) { bytes_.erase(std::min(first, bytes_.size()), count); }
    std::size_t Capacity() const { return bytes_.capacity(); }
    void Swap(TDeviceBytes& other) noexcept { bytes_.swap(other.bytes_); }
    // Empty again; the storage stays for the next frame.
    void Clear() { bytes_.clear(); }
    void Reserve(std::size_t count) { bytes_.reserve(count); }
    // The count bytes from first (fewer at the end).
    TDeviceBytes Part(std::size_t first, std::size_t count = std::string::npos) const
    {
        return TDeviceBytes(View().substr(std::min(first, Size()), count));
    }

    TDeviceBytes& operator+=(const TDeviceBytes& more)
    {
        bytes_ += more.bytes_;
        return *this;
    }
    friend TDeviceBytes operator+(TDeviceBytes a, const TDeviceBytes& b) { return a += b; }
    friend bool operator==(const TDeviceBytes&, const TDeviceBytes&) = default;

private:
    std::string bytes_;
};
