#include "hardware/framework/ByteStuffing.h"

void TByteStuffing::Append(TDeviceBytes& frame, Byte value) const
{
    for (const auto& [data, code] : Codes) {
        if (data == value) {
            frame.Append(Escape).Append(code);
            return;
        }
    }
    frame.Append(value);
}

Byte TByteStuffing::Unstuff(Byte code) const
{
    for (const auto& [data, stuffed] : Codes)
        if (stuffed == code)
            return data;
    return 0;
}

bool TByteStuffing::Take(std::string_view text, std::size_t& at, Byte& value) const
{
    if (at >= text.size())
        return false;
    const Byte first = static_cast<Byte>(text[at++]);
    if (first != Escape) {
        value = first;
        return true;
    }
    if (at >= text.size())
        return false;
    value = Unstuff(static_cast<Byte>(text[at++]));
    return true;
}
