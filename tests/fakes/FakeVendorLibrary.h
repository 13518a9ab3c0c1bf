// The fake of a vendor library in tests, built by zk_fake_vendor_library from
// the binding's own export list: ZK_FAKE_VENDOR_EXPORTS(LIST) before the
// definitions declares every export with C linkage, so a definition with
// another result or other arguments does not compile, and takes every
// export's address, so a fake that lacks one does not link.
//
// It also gives the fake a call log and scripted replies that the test reaches
// through the loaded library (FakeVendorStateOf): an export records itself
// with FakeRecord(__func__, arguments...) and answers FakeReply(__func__,
// default), the next reply the test scripted for that name or the default.
#pragma once

#include "fakes/FakeCallLog.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

using TFakeVendorExport = void (*)();

struct TFakeVendorState : TFakeCallLog {
    std::map<std::string, std::deque<std::int64_t>> Replies;  // by export name, taken in order

    void Clear()
    {
        Calls.clear();
        Replies.clear();
    }
};

#define ZK_FAKE_DECLARATION(name, result, arguments) extern "C" result name arguments;
#define ZK_FAKE_ADDRESS(name, result, arguments) reinterpret_cast<TFakeVendorExport>(&name),

#define ZK_FAKE_VENDOR_EXPORTS(LIST)                                                            \
    LIST(ZK_FAKE_DECLARATION)                                                                   \
    extern "C" [[gnu::visibility("default")]] TFakeVendorState* FakeVendorState()               \
    {                                                                                           \
        static TFakeVendorState state;                                                          \
        return &state;                                                                          \
    }                                                                                           \
    [[gnu::used]] static const TFakeVendorExport FakeVendorExports[] = {LIST(ZK_FAKE_ADDRESS)}

extern "C" TFakeVendorState* FakeVendorState();

namespace FakeVendor {

inline void Put(std::ostringstream& out, const char* text) { out << (text ? text : "null"); }
inline void Put(std::ostringstream& out, const void* pointer) { out << (pointer ? "ptr" : "null"); }
template <class T>
void Put(std::ostringstream& out, const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        out << (value ? "ptr" : "null");   // an address differs from run to run
    else if constexpr (sizeof(T) == 1 && std::is_integral_v<T>)
        out << int(value);
    else
        out << value;
}

} // namespace FakeVendor

// Logs "name(a,b,...)".
template <class... A>
void FakeRecord(const char* name, const A&... arguments)
{
    std::ostringstream out;
    out << name << '(';
    [[maybe_unused]] const char* separator = "";   // unread by an export without arguments
    ((out << separator, FakeVendor::Put(out, arguments), separator = ","), ...);
    out << ')';
    FakeVendorState()->Calls.push_back(out.str());
}

// The next reply scripted for name, or fallback when none is left.
template <class T>
T FakeReply(const char* name, T fallback)
{
    auto& replies = FakeVendorState()->Replies[name];
    if (replies.empty())
        return fallback;
    const std::int64_t reply = replies.front();
    replies.pop_front();
    return static_cast<T>(reply);
}

// An export that logs its call and answers the next scripted reply, or
// fallback: return FakeAnswer(__func__, 0, board, channel);
template <class T, class... A>
T FakeAnswer(const char* name, T fallback, const A&... arguments)
{
    FakeRecord(name, arguments...);
    return FakeReply(name, fallback);
}

// A real number scripted as a reply (the test pushes FakeRealReply(1.25)) and
// taken back by a fake that answers a real value, such as volts.
inline std::int64_t FakeRealReply(double value) { return std::bit_cast<std::int64_t>(value); }
inline double FakeReplyReal(const char* name, double fallback)
{
    return std::bit_cast<double>(FakeReply(name, FakeRealReply(fallback)));
}

// A buffer the program passed, for the log: its bytes as hexadecimal digits.
inline std::string FakeBytes(const void* buffer, std::size_t length)
{
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    for (std::size_t i = 0; bytes && i < length; ++i) {
        static constexpr char Digits[] = "0123456789ABCDEF";
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text;
}
// A buffer the library fills: each byte the next reply scripted for name,
// kept as it was when none is left.
inline void FakeFill(const char* name, void* buffer, std::size_t length)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (std::size_t i = 0; bytes && i < length; ++i)
        bytes[i] = FakeReply(name, bytes[i]);
}
