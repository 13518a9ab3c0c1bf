// What a TOP16DIO board sends back: a reply of the channel's function read
// for its value. Input: the function (mod 5), the channel (any byte), the
// value a command carries, a counter total (32 bits), then the reply. A value
// never exceeds its field, a total never wraps, and every command reads back
// the level or byte it was built from through the same field reading.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/tctec/Top16Protocol.h"

#include <algorithm>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const auto function = TTop16Function(input.Byte() % Top16Functions);
    const Integer channel = static_cast<std::int8_t>(input.Byte());
    const Byte value = input.Byte();
    const Cardinal total = input.Value<Cardinal>();
    const TDeviceBytes reply(input.Rest());

    const auto read = Top16ReplyValue(function, channel, reply);
    FUZZ_CHECK(read.has_value() == (reply.Size() == Top16ReplyLength(function)));
    if (read) {
        switch (function) {
        case TTop16Function::DigitalIn:
        case TTop16Function::DigitalOut:
            FUZZ_CHECK(*read <= 1);
            break;
        case TTop16Function::PwmOut:
            FUZZ_CHECK(*read == 0);
            break;
        default:
            FUZZ_CHECK(*read <= 0xFFFF);
        }
        const Cardinal sum = Top16CountUp(total, *read);
        FUZZ_CHECK(sum >= total && sum >= *read);
    }
    for (std::size_t first = 1; first <= 3; ++first)
        FUZZ_CHECK(Top16HexField(reply, first, first + 1) <= 0xFF);

    const TDeviceBytes command = Top16Command(function, channel, value);
    FUZZ_CHECK(command.Size() >= 4 && command[0] == '#' && command[command.Size() - 1] == '\r');
    const Integer number = std::clamp(channel, 1, Top16Channels);
    switch (function) {
    case TTop16Function::DigitalOut:
        // The output command, read as the board's digital reply, carries the level set.
        FUZZ_CHECK(Top16ReplyValue(function, channel, command) == Cardinal(value != 0));
        FUZZ_CHECK(Top16HexField(command, 4, 5) == Cardinal(1u << (number - 1)));
        break;
    case TTop16Function::AnalogIn:
        FUZZ_CHECK(Byte('Z' - command[1]) == std::min(value, Top16MaxGain));
        break;
    case TTop16Function::PwmOut:
        FUZZ_CHECK(Top16HexField(command, 4, 5) == value);
        break;
    default:
        break;
    }
    if (function != TTop16Function::DigitalIn && function != TTop16Function::DigitalOut)
        FUZZ_CHECK(command[command.Size() - (function == TTop16Function::PwmOut ? 4 : 2)] == Byte('0' + number));
    return 0;
}
