/*
 * Turns bodies into STX .. ETX frames and takes replies apart again. ElvCollect gathers a reply
 * from single bytes; a frame it completes has the shape ElvFrameBody asks for, and Uio88Inputs
 * reads its input byte from that body. The UAD 8 functions work on the raw bytes instead, skipping
 * zero bytes and undoing no escapes.
 */
#include "drivers/vendors/elv/ElvFrame.h"

#include <algorithm>

TDeviceBytes ElvFrame(const TDeviceBytes& body)
{
    TDeviceBytes frame = TDeviceBytes::Of(ElvStx);
    for (const Byte b : body)
        ElvEscaping.Append(frame, b);
    frame.Append(ElvEtx);
    return frame;
}

std::optional<TDeviceBytes> ElvFrameBody(const TDeviceBytes& frame)
{
    if (frame.Size() < 2 || frame[0] != ElvStx || frame[frame.Size() - 1] != ElvEtx)
        return std::nullopt;
    const TDeviceBytes inside = frame.Part(1, frame.Size() - 2);
    TDeviceBytes body;
    // Take moves at past what it consumed, one byte or an escape pair, so the loop has no step of
    // its own.
    for (std::size_t at = 0; at < inside.Size();) {
        const Byte raw = inside[at];
        if (raw == ElvStx || raw == ElvEtx)
            return std::nullopt;
        Byte value = 0;
        if (!ElvEscaping.Take(inside, at, value))
            return std::nullopt;
        body.Append(value);
    }
    return body;
}

bool ElvCollect(TDeviceBytes& held, Byte value, std::size_t maxSize)
{
    if (value == ElvStx)
        held.Clear();
    else if (held.Empty())
        return false;
    held.Append(value);
    // Tested before the size limit, so an ETX that arrives as byte number maxSize still completes
    // the frame.
    if (value == ElvEtx)
        return true;
    if (held.Size() >= maxSize)
        held.Clear();
    return false;
}

std::optional<Word> Uad8Millivolts(const TDeviceBytes& reply)
{
    TDeviceBytes shown;
    for (const Byte b : reply)
        if (b != 0)
            shown.Append(b);
    if (shown.Size() != Uad8ReplySize || shown[0] != ElvStx || shown[Uad8ReplySize - 1] != ElvEtx)
        return std::nullopt;
    // Four digits give at most 9999, which fits a Word; "1234" grows as 1, 12, 123, 1234.
    Word millivolts = 0;
    for (std::size_t i = 1; i + 1 < Uad8ReplySize; ++i) {
        const Byte digit = shown[i];
        if (digit < '0' || digit > '9')
            return std::nullopt;
        millivolts = Word(millivolts * 10 + (digit - '0'));
    }
    return millivolts;
}

bool Uad8Overlong(const TDeviceBytes& held)
{
    // The test for empty must come first, because begin() + 1 skips the STX and needs at least one
    // byte.
    return !held.Empty() &&
           std::size_t(std::count_if(held.begin() + 1, held.end(), [](Byte b) { return b != 0; })) > Uad8ReplySize - 2;
}

std::optional<Byte> Uio88Inputs(const TDeviceBytes& frame)
{
    const auto body = ElvFrameBody(frame);
    if (!body || body->Size() != 2 || (*body)[0] != 'I')
        return std::nullopt;
    return (*body)[1];
}
