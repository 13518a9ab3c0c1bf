// What the CH341A chip library gives back to a call, through the device's
// result decoding: one byte picks the function (outside 0..21 too), then the
// status word, the count of bytes the library reports, the byte read, the
// call's success, a length from a pin and the "$w" text (up to a zero byte);
// the rest is the exchange buffer. "$r" never holds more than the buffer, a
// status always reads as eight hexadecimal digits with its four bytes on
// ra..rd, ERR is 0 or 5, and lengths taken from the pins stay within the
// buffer and the text.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/quorin/IO_CH341A.h"
#include "platform/AnsiUtf8.h"

#include <algorithm>
#include <cctype>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Integer function = static_cast<std::int8_t>(input.Byte());
    TCH341AExchange exchange;
    exchange.Status = input.Value<Cardinal>();
    exchange.Length = input.Value<Cardinal>();
    exchange.Value = input.Byte();
    exchange.Ok = input.Byte() & 1;
    const Integer pinLength = input.Value<Integer>();
    const AnsiString text(input.Text(2000));
    const std::string_view rest = input.Rest();
    std::copy_n(rest.begin(), std::min<std::size_t>(rest.size(), exchange.Buffer.size()), exchange.Buffer.begin());

    FUZZ_CHECK(CH341AReadLength(pinLength) <= TCH341AExchange::BufferSize);
    FUZZ_CHECK(CH341AWriteLength(pinLength, text) <= text.size());

    TCH341APort port;
    port.PutResults(function, exchange);
    const auto& pins = port.Pins;
    // The text holds the buffer's bytes, each one character.
    FUZZ_CHECK(AnsiToDeviceBytes(pins[TCH341APort::TextOut]->Text).size() <= TCH341AExchange::BufferSize);
    const Extended error = pins[TCH341APort::Error]->GetValue();
    FUZZ_CHECK(error == (exchange.Ok ? 0.0L : 5.0L));
    for (Integer i = TCH341APort::ra; i <= TCH341APort::rd; ++i) {
        const Extended value = pins[i]->GetValue();
        FUZZ_CHECK(value >= 0 && value <= 255);
    }
    if (function == 9 || function == 10) {
        const AnsiString& hex = pins[TCH341APort::TextOut]->Text;
        FUZZ_CHECK(hex.size() == 8);
        FUZZ_CHECK(std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(Byte(c)); }));
        FUZZ_CHECK(pins[TCH341APort::ra]->GetValue() == (exchange.Status & 0xFF));
        FUZZ_CHECK(pins[TCH341APort::rd]->GetValue() == (exchange.Status >> 24));
    }
    return 0;
}
