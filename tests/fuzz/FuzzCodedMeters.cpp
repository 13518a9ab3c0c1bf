// The coded-byte and BCD decoders on frames of any bytes and length (see
// FuzzMeters.h); the MS-1280 empties its frame after every window.
#include "FuzzMeters.h"

#include "drivers/instruments/MM_CodedMeters.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr Byte Types[] = {23, 28};
    TFuzzInput input(data, size);
    FuzzMeterFrames(Types, input, [](TSerialMultimeter& decoder) {
        if (dynamic_cast<const TMetexMS1280*>(&decoder.Decoder()))
            FUZZ_CHECK(decoder.FrameText.Empty());
    });
    return 0;
}
