// The segment and status-bit meters' frames (VC 820/840 LCD segments,
// VC 830/850 status bits) through their serial decoders. The USB twins run
// the same decode behind their cables in fuzz_hidMeters.
#include "FuzzMeters.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr Byte Types[] = {14, 31};
    TFuzzInput input(data, size);
    FuzzMeterFrames(Types, input);
    return 0;
}
