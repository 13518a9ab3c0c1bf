// The ELV CSI 8 module's framed bytes: a frame starts with 0x01 and ends with
// 0x04; inside it 0x01, 0x04 and 0x10 travel as 0x10 followed by 0x11, 0x14
// and 0x20. Replies are outside bytes: the receiver keeps only what
// decoding needs.
#pragma once

#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <optional>

constexpr Byte Csi8FrameStart = 0x01;
constexpr Byte Csi8FrameEnd = 0x04;
constexpr Byte Csi8Escape = 0x10;

// The bytes as they travel inside a frame, and back. Reading back, an escape
// byte before anything but 0x11, 0x14 or 0x20 stands for itself.
TDeviceBytes Csi8Escaped(const TDeviceBytes& bytes);
TDeviceBytes Csi8Unescaped(const TDeviceBytes& bytes);
// The frame that sets the eight outputs (bit i: output i+1).
TDeviceBytes Csi8OutputFrame(Byte outputs);
// The frame that asks for the eight inputs.
TDeviceBytes Csi8InputRequest();

// The input byte of a reply frame (its bytes before the 0x04; bit i: input
// i+1): the byte after the start byte, unescaped. None for a frame that does
// not begin with the start byte or ends before its input byte: line noise,
// or the acknowledgement of an output frame.
std::optional<Byte> Csi8Inputs(const TDeviceBytes& frame);
