/*
 * Converts a record to and from its bytes: the value in bytes 0 to 9, the kind in 10, the channel
 * in 11.
 */
#include "hardware/links/LinkRecord.h"

#include "platform/Stream.h"

std::array<Byte, TLinkRecord::Size> TLinkRecord::Encode() const
{
    std::array<Byte, Size> bytes{};
    ExtendedToBytes(Value, bytes.data());
    bytes[10] = Kind;
    bytes[11] = Channel;
    return bytes;
}

TLinkRecord TLinkRecord::Decode(const Byte* bytes)
{
    TLinkRecord record;
    record.Value = ExtendedFromBytes(bytes);
    record.Kind = bytes[10];
    record.Channel = bytes[11];
    return record;
}
