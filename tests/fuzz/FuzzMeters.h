// What the meter decoders' fuzz targets share: frames of any bytes through
// the serial decoders of a family. Input: the decoder (a byte indexing the
// family's type codes), then frames as a length byte and that many bytes.
// Every frame is decoded as it stands; the decoder that keeps bytes between
// frames gets them appended. Values stay finite, the overrange channel reads
// 0 or 5, the display text and the kept bytes stay bounded.
#pragma once

#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/instruments/IO_DMM.h"

#include <cmath>
#include <span>

constexpr int MaxMeterFrames = 32;

inline void CheckMeter(const TSerialMultimeter& decoder)
{
    for (Integer k = 1; k <= decoder.KanalAnz(); ++k)
        FUZZ_CHECK(std::isfinite(static_cast<double>(decoder.GetValue(k))));
    if (decoder.KanalAnz() > 1 && decoder.LongNames.back() == "Overrange") {
        const Extended overrange = decoder.GetValue(decoder.KanalAnz());
        FUZZ_CHECK(overrange == 0.0L || overrange == 5.0L);
    }
    FUZZ_CHECK(decoder.DisplayText().size() <= 300);
}

// keepingType: the type whose decoder keeps bytes between frames.
inline void FuzzMeterFrames(std::span<const Byte> types, TFuzzInput& input, int keepingType = -1)
{
    const Byte type = types[input.Byte() % types.size()];
    const bool keepsBytes = type == keepingType;
    const TDecoderPtr decoder = CreateDecoder(type);
    decoder->StopTimers();
    for (int frame = 0; frame < MaxMeterFrames && !input.Empty(); ++frame) {
        const std::size_t length = input.Byte();
        const std::string_view bytes = input.Rest().substr(0, length);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            input.Byte();
        if (keepsBytes)
            decoder->FrameText.append(bytes);
        else
            decoder->FrameText.assign(bytes);
        decoder->Decode();
        CheckMeter(*decoder);
        FUZZ_CHECK(decoder->FrameText.size() <= 255 + 255);
    }
}
