/*
 * Builds the text commands for a board channel and extracts the numbers from its replies, without
 * keeping any state. Top16Command writes the outgoing side; Top16ReplyLength says how many bytes
 * to wait for, and Top16ReplyValue checks that length before it reads fields through
 * Top16HexField. Channels are clamped on both sides, so the shifts by channel - 1 stay within 0 to
 * 7.
 */
#include "drivers/vendors/tctec/Top16Protocol.h"

#include "engine/Publics.h"
#include "platform/AnsiUtf8.h"
#include "platform/DeviceBytes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

std::string Top16HexByte(Integer value)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(value >> 4) & 0xF], digits[value & 0xF]};
}

Integer Top16LimitedChannel(Integer channel)
{
    return std::clamp(channel, 1, Top16Channels);
}

} // namespace

Byte Top16PinByte(Extended value)
{
    if (!std::isfinite(value))
        return 0;
    // The low byte of the rounded value, also of one beyond any integer.
    const Extended low = std::fmod(std::nearbyint(value), 256.0L);
    // fmod keeps the sign, so a negative remainder is lifted into 0..255: -3 gives 253, while 300
    // gives 44.
    return Byte(Integer(low < 0 ? low + 256.0L : low));
}

TDeviceBytes Top16Command(TTop16Function function, Integer channel, Byte value)
{
    channel = Top16LimitedChannel(channel);
    const std::string number = std::to_string(channel);
    const std::string bit = Top16HexByte(1 << (channel - 1));
    std::string command;
    switch (function) {
    case TTop16Function::DigitalIn:
        command = "#0000";
        break;
    case TTop16Function::DigitalOut:
        // The level byte comes first, then the channel's own bit: channel 3 sends #0404 for on and
        // #0004 for off.
        command = "#" + (value ? bit : "00") + bit;
        break;
    case TTop16Function::AnalogIn:
        // The gain letters run backwards from Z, so gain 2 on channel 3 sends #X3.
        command = "#" + std::string(1, char('Z' - std::min(value, Top16MaxGain))) + number;
        break;
    case TTop16Function::PwmOut:
        command = "#P" + number + Top16HexByte(value);
        break;
    case TTop16Function::CounterIn:
        command = "#I" + number;
        break;
    }
    return TDeviceBytes::FromText(command + '\r');
}

Cardinal Top16HexField(const TDeviceBytes& reply, std::size_t first, std::size_t last)
{
    if (first < 1 || last < first || last > reply.Size())
        return 0;
    const std::size_t digits = last - first + 1;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case from eight digits on.
    // Four digits allow 65535.
    const Extended largest = digits >= 8 ? Extended(std::numeric_limits<Cardinal>::max())
                                         : Extended((Cardinal(1) << (4 * digits)) - 1);
    // The board's digits as the number reading of the program takes them; a
    // field with other characters reads what that reading makes of it, each
    // byte a character of its own.
    const Extended value = ParseValueText("$" + reply.Part(first - 1, digits).Text());
    // Written as a negated test so that NaN reads 0 too, like zero and negative values.
    if (!(value > 0))
        return 0;
    return Cardinal(std::nearbyint(std::min(value, largest)));
}

std::size_t Top16ReplyLength(TTop16Function function)
{
    return function == TTop16Function::PwmOut ? 4 : 6;
}

std::optional<Cardinal> Top16ReplyValue(TTop16Function function, Integer channel, const TDeviceBytes& reply)
{
    if (reply.Size() != Top16ReplyLength(function))
        return std::nullopt;
    switch (function) {
    case TTop16Function::DigitalIn:
    case TTop16Function::DigitalOut:
        // Bytes 2 and 3 carry the levels as one mask: for 0x14, channel 3 shifts by 2 to get 5,
        // whose lowest bit is 1.
        return (Top16HexField(reply, 2, 3) >> (Top16LimitedChannel(channel) - 1)) & 1;
    case TTop16Function::PwmOut:
        return 0;
    case TTop16Function::AnalogIn:
    case TTop16Function::CounterIn:
        break;
    }
    return Top16HexField(reply, 2, 5);
}

Cardinal Top16CountUp(Cardinal total, Cardinal count)
{
    // Compares with the room left instead of adding first, because the unsigned sum would wrap to
    // a small total.
    return count > std::numeric_limits<Cardinal>::max() - total ? std::numeric_limits<Cardinal>::max()
                                                                 : total + count;
}
