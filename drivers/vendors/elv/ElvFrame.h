// The frames of ELV's USB modules behind an FTDI chip (the UAD 8 and UIO88
// here, the UDA 7 among the other makers' devices): STX, the body, ETX.
// Inside a frame the bytes 02h, 03h and 05h travel as 05h followed by the
// byte + 10h. The UAD 8's digits never need that, and its reply is read as
// it comes; the UIO88 escapes both ways, the UDA 7 only what it sends.
#pragma once

#include "hardware/framework/ByteStuffing.h"
#include "hardware/framework/LineFramer.h"

#include <cstddef>
#include <optional>

inline constexpr Byte ElvStx = 0x02;
inline constexpr Byte ElvEtx = 0x03;

// STX, the body's bytes escaped, ETX: the bytes that go out.
TDeviceBytes ElvFrame(const TDeviceBytes& body);
// The body of one whole frame unescaped (an escape with an unknown code
// gives 0). None when the bytes are not STX .. ETX, hold a bare STX or ETX
// inside, or end within an escape.
std::optional<TDeviceBytes> ElvFrameBody(const TDeviceBytes& frame);

// Collects a reply byte by byte into held: a STX starts the frame anew,
// bytes before it belong to no frame and are dropped, and bytes that reach
// maxSize without their ETX are dropped. True when the byte was the ETX
// that ends the frame in held.
bool ElvCollect(TDeviceBytes& held, Byte value, std::size_t maxSize);

// The UAD 8's reply: STX, four decimal digits (millivolts), ETX; the zero
// bytes the converter may add carry nothing. Its frames end with ETX; one
// longer than two replies keeps its last twelve bytes, where a reply after
// line noise stands.
inline constexpr std::size_t Uad8ReplySize = 6;
inline const TLineFramer Uad8Replies{.Delimiter = "\x03", .Limit = 2 * Uad8ReplySize,
                                     .AtLimit = TLineFramer::TAtLimit::KeepEnd, .KeepDelimiter = true};
// The millivolts of a reply frame (zero bytes, which carry nothing, left
// out); none when it is not exactly STX, four digits and ETX.
std::optional<Word> Uad8Millivolts(const TDeviceBytes& reply);
// Whether a reply begun on held (its STX first, its ETX not yet come) holds
// more than its four digits (zero bytes left out): no byte after them but
// the ETX is part of it.
bool Uad8Overlong(const TDeviceBytes& held);

// The UIO88's input reply: STX, "I", the input byte (escaped), ETX.
inline constexpr std::size_t Uio88ReplyMaxSize = 5;
std::optional<Byte> Uio88Inputs(const TDeviceBytes& frame);
