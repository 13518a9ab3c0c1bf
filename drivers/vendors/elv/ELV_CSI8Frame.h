// The ELV CSI 8 module's framed bytes: a frame starts with 0x01 and ends with
// 0x04; inside it 0x01, 0x04 and 0x10 travel as 0x10 followed by 0x11, 0x14
// and 0x20. Bytes travel in std::string (each char one byte). Replies are
// outside bytes: the receiver keeps only what decoding needs.
#pragma once

#include "platform/SysTypes.h"

#include <optional>
#include <string>
#include <string_view>

constexpr Byte Csi8FrameStart = 0x01;
constexpr Byte Csi8FrameEnd = 0x04;
constexpr Byte Csi8Escape = 0x10;

// The bytes as they travel inside a frame, and back. Reading back, an escape
// byte before anything but 0x11, 0x14 or 0x20 stands for itself.
std::string Csi8Escaped(std::string_view bytes);
std::string Csi8Unescaped(std::string_view bytes);
// The frame that sets the eight outputs (bit i: output i+1).
std::string Csi8OutputFrame(Byte outputs);
// The frame that asks for the eight inputs.
std::string Csi8InputRequest();

// The input byte of a reply frame (its bytes before the 0x04; bit i: input
// i+1): the byte after the start byte, unescaped. None for a frame that does
// not begin with the start byte or ends before its input byte: line noise,
// or the acknowledgement of an output frame.
std::optional<Byte> Csi8Inputs(std::string_view frame);
