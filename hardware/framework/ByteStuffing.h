// Byte stuffing of a framed protocol: a data byte of the table is sent as
// the escape byte followed by its code; every other byte as it is. Shared by
// the serial modules and the USB modules that frame their bytes alike.
#pragma once

#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <array>
#include <cstddef>
#include <utility>

struct TByteStuffing {
    Byte Escape = 0;
    std::array<std::pair<Byte, Byte>, 3> Codes{};   // data byte, code

    void Append(TDeviceBytes& frame, Byte value) const;
    // The data byte of a code; 0 for a code not in the table.
    Byte Unstuff(Byte code) const;
    // The data byte of a frame's bytes at at (unstuffing an escape pair),
    // at moved past it; false when the bytes end first.
    bool Take(const TDeviceBytes& bytes, std::size_t& at, Byte& value) const;
};

// ELV's framed modules, on a COM port and on USB alike: 02h, 03h and 05h
// travel as 05h followed by the byte + 10h.
inline constexpr TByteStuffing ElvEscaping = {.Escape = 0x05, .Codes = {{{0x02, 0x12}, {0x03, 0x13}, {0x05, 0x15}}}};
