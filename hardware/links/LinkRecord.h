// The record of the channel link between program instances: 16 bytes in
// both directions, the value as the ten bytes of an 80-bit float
// (little-endian mantissa, then sign and exponent), the kind, the channel
// and four bytes sent as 0.
#pragma once

#include "platform/SysTypes.h"

#include <array>
#include <cstddef>

struct TLinkRecord {
    static constexpr std::size_t Size = 16;
    enum : Byte { ValueKind = 0, RequestKind = 1 };

    Extended Value = 0;
    Byte Kind = ValueKind;
    Byte Channel = 0;

    std::array<Byte, Size> Encode() const;
    // Any 16 bytes give a record; a kind other than 0 and 1 is the reader's
    // to ignore.
    static TLinkRecord Decode(const Byte* bytes);
};
