// What the meter decoders' fuzz targets share: frames of any bytes through
// the serial decoders of a family. Input: the decoder (a byte indexing the
// family's type codes), then frames as a length byte and that many bytes,
// fed in order to a fresh decoder the way its port brings them (what a
// receive event or a poll reads, or a frame window's text, after what the
// decoder kept).
// Values stay finite, the overrange channel reads 0 or 5, the frame text
// and the display text stay bounded, the display holds no zero byte; a
// family's own check looks at what its decoders keep. The corpus seeds are
// the golden frames.
#pragma once

#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/golden/GoldenFrames.h"
#include "platform/AnsiChars.h"

#include <cmath>
#include <functional>
#include <span>

constexpr int MaxMeterFrames = 64;

inline void CheckMeter(const TSerialMultimeter& decoder)
{
    for (Integer k = 1; k <= decoder.KanalAnz(); ++k)
        FUZZ_CHECK(std::isfinite(static_cast<double>(decoder.GetValue(k))));
    if (decoder.KanalAnz() > 1 && decoder.LongNames.back() == "Overrange") {
        const Extended overrange = decoder.GetValue(decoder.KanalAnz());
        FUZZ_CHECK(overrange == 0.0L || overrange == 5.0L);
    }
    FUZZ_CHECK(AnsiCharCount(decoder.DisplayText()) <= 256);
    // The display goes to a text pin.
    FUZZ_CHECK(IsMeterText(decoder.DisplayText()));
}

inline void FuzzMeterFrames(std::span<const Byte> types, TFuzzInput& input,
                            const std::function<void(TSerialMultimeter&)>& check = {})
{
    const Byte type = types[input.Byte() % types.size()];
    const TDecoderPtr decoder = CreateDecoder(type);
    decoder->StopTimers();
    for (int frame = 0; frame < MaxMeterFrames && !input.Empty(); ++frame) {
        const std::size_t length = input.Byte();
        const std::string bytes(input.Rest().substr(0, length));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            input.Byte();
        FeedFrame(*decoder, bytes);
        CheckMeter(*decoder);
        // What a decoder keeps is less than a frame of the port's.
        FUZZ_CHECK(decoder->FrameText.Size() <= (decoder->Row().KeepFrameText ? 255u + 255u : 256u));
        if (check)
            check(*decoder);
    }
}
