/*
 * Builds and reads the byte frames of the module. Outgoing frames are put together from fixed
 * bytes and the output byte, with the part between the markers passed through Csi8Escaped so that
 * no data byte looks like a marker. Csi8Inputs goes the other way and unescapes just the start of
 * a reply.
 */
#include "drivers/vendors/elv/ELV_CSI8Frame.h"

namespace {

// What an escape byte turns the byte after it into; 0: no escaped byte.
Byte Csi8EscapedByte(Byte second)
{
    switch (second) {
    case 0x11:
        return Csi8FrameStart;
    case 0x14:
        return Csi8FrameEnd;
    case 0x20:
        return Csi8Escape;
    default:
        return 0;
    }
}

} // namespace

TDeviceBytes Csi8Escaped(const TDeviceBytes& bytes)
{
    TDeviceBytes escaped;
    for (const Byte b : bytes) {
        if (b == Csi8FrameStart || b == Csi8FrameEnd || b == Csi8Escape)
            escaped.Append(Csi8Escape).Append(Byte(b + 0x10));
        else
            escaped.Append(b);
    }
    return escaped;
}

TDeviceBytes Csi8Unescaped(const TDeviceBytes& bytes)
{
    TDeviceBytes plain;
    for (std::size_t i = 0; i < bytes.Size(); ++i) {
        const Byte b = bytes[i];
        // The size test comes first, so an escape that is the last byte is never looked up and is
        // kept as it is.
        const Byte escaped = b == Csi8Escape && i + 1 < bytes.Size() ? Csi8EscapedByte(bytes[i + 1]) : 0;
        if (escaped) {
            plain.Append(escaped);
            ++i;
        } else {
            plain.Append(b);
        }
    }
    return plain;
}

TDeviceBytes Csi8OutputFrame(Byte outputs)
{
    // The third byte is the XOR of 0x01, 0x41 and the outputs. Outputs 0x01 give 0x41 there, and
    // the frame goes out as 01 41 10 11 41 04.
    return TDeviceBytes::Of(Csi8FrameStart) + Csi8Escaped(TDeviceBytes::Of({0x41, outputs, Byte(outputs ^ 0x40)})) +
           TDeviceBytes::Of(Csi8FrameEnd);
}

TDeviceBytes Csi8InputRequest()
{
    return TDeviceBytes::Of({Csi8FrameStart, 0x44, 0x45, Csi8FrameEnd});
}

std::optional<Byte> Csi8Inputs(const TDeviceBytes& frame)
{
    if (frame.Size() < 2 || frame[0] != Csi8FrameStart)
        return std::nullopt;
    // Two bytes are enough, since one input byte takes at most two when escaped.
    return Csi8Unescaped(frame.Part(1, 2))[0];
}
