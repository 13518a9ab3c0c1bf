// What the meter family targets share. Input: the decoder (an index into the
// family's type codes), then frames, each a length byte and its bytes, fed in
// order to a fresh decoder the way its port brings them (a stream meter's
// bytes, or a frame window's text). Values stay finite, the frame text and
// the display text stay bounded. The corpus seeds are the golden frames.
#pragma once

#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/instruments/GoldenMeterFrames.h"

#include <cmath>
#include <functional>
#include <span>

inline void FuzzMeterFamily(const std::uint8_t* data, std::size_t size, std::span<const Byte> types,
                            const std::function<void(TSerialMultimeter&)>& check = {})
{
    TFuzzInput input(data, size);
    const Byte type = types[input.Byte() % types.size()];
    const TDecoderPtr decoder = CreateDecoder(type);
    decoder->StopTimers();
    for (int frame = 0; frame < 64 && !input.Empty(); ++frame) {
        const std::size_t length = input.Byte();
        std::string bytes;
        for (std::size_t k = 0; k < length && !input.Empty(); ++k)
            bytes += static_cast<char>(input.Byte());
        FeedFrame(*decoder, bytes);
        for (Integer k = 1; k <= decoder->KanalAnz(); ++k)
            FUZZ_CHECK(std::isfinite(static_cast<double>(decoder->GetValue(k))));
        FUZZ_CHECK(decoder->FrameText.size() <= 256);
        FUZZ_CHECK(decoder->DisplayText().size() <= 256);
        if (check)
            check(*decoder);
    }
}
