/*
 * Encodes bytes into a frame and decodes them again through the one table Codes; Escape must
 * itself be a data byte there, or Take would misread a plain one as a pair.
 */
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

bool TByteStuffing::Take(const TDeviceBytes& bytes, std::size_t& at, Byte& value) const
{
    if (at >= bytes.Size())
        return false;
    const Byte first = bytes[at++];
    if (first != Escape) {
        value = first;
        return true;
    }
    if (at >= bytes.Size())
        return false;
    // With ElvEscaping, 05h 13h gives 03h and moves at by two.
    value = Unstuff(bytes[at++]);
    return true;
}
