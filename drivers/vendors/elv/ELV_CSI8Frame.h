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

// Collects the module's input reply byte by byte.
class TCsi8Receiver {
public:
    // The start byte and one escaped data byte: all a reply is read for.
    static constexpr std::size_t KeptBytes = 3;

    // True when b ended a frame; Inputs() then holds that frame's input byte.
    bool Add(Byte b);
    // The input byte of the last frame ended (bit i: input i+1); none when it
    // carried no byte, or none ended yet.
    std::optional<Byte> Inputs() const { return inputs_; }
    void Clear();

private:
    std::string kept_;
    std::optional<Byte> inputs_;
};
