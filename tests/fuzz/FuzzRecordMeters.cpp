// The fixed 14-character records (types 0, 1, 4, 5, 11 and 7) through their
// decoders: frames of any length and bytes.
#include "FuzzMeters.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr Byte Types[] = {0, 1, 4, 5, 11, 7};
    TFuzzInput input(data, size);
    FuzzMeterFrames(Types, input);
    return 0;
}
