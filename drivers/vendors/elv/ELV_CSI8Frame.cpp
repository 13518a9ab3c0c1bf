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

std::string Csi8Escaped(std::string_view bytes)
{
    std::string escaped;
    for (const char c : bytes) {
        const Byte b = Byte(c);
        if (b == Csi8FrameStart || b == Csi8FrameEnd || b == Csi8Escape) {
            escaped += char(Csi8Escape);
            escaped += char(b + 0x10);
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string Csi8Unescaped(std::string_view bytes)
{
    std::string plain;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const Byte b = Byte(bytes[i]);
        const Byte escaped = b == Csi8Escape && i + 1 < bytes.size() ? Csi8EscapedByte(Byte(bytes[i + 1])) : 0;
        if (escaped) {
            plain += char(escaped);
            ++i;
        } else {
            plain += char(b);
        }
    }
    return plain;
}

std::string Csi8OutputFrame(Byte outputs)
{
    const char body[] = {0x41, char(outputs), char(outputs ^ 0x40)};
    return char(Csi8FrameStart) + Csi8Escaped({body, sizeof body}) + char(Csi8FrameEnd);
}

std::string Csi8InputRequest()
{
    return {char(Csi8FrameStart), 0x44, 0x45, char(Csi8FrameEnd)};
}

std::optional<Byte> Csi8Inputs(std::string_view frame)
{
    if (frame.size() < 2 || Byte(frame[0]) != Csi8FrameStart)
        return std::nullopt;
    return Byte(Csi8Unescaped(frame.substr(1, 2))[0]);
}
