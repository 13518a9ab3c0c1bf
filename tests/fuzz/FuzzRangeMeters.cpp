// The range-and-function decoders on frames of any bytes and length (see
// FuzzMeters.h); the polling meters keep at most a frame and one byte
// between polls (a run one byte longer than a frame is held until its end
// shows it refused), but for the Benning MM10, whose bytes out of step wait
// up to three frames for the CR LF that ends the whole frame after them.
#include "FuzzMeters.h"

#include "drivers/instruments/MM_RangeMeters.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr Byte Types[] = {25, 26, 29, 36};
    TFuzzInput input(data, size);
    FuzzMeterFrames(Types, input, [](TSerialMultimeter& decoder) {
        if (dynamic_cast<const TPeakTech3430*>(&decoder.Decoder()))
            FUZZ_CHECK(decoder.FrameText.Size() <= 15);
        else if (dynamic_cast<const TBenningMM10*>(&decoder.Decoder()))
            FUZZ_CHECK(decoder.FrameText.Size() <= 3 * 11);
        else if (decoder.Row().Framing == TSerialFraming::Polled)
            FUZZ_CHECK(decoder.FrameText.Size() <= 12);
    });
    return 0;
}
