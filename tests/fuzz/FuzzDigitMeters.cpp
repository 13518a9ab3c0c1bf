// The digit-and-range meters' frames (VC 920/940/960, UT803 and UT803-V2,
// UT61E, VC 870) through their serial decoders; the UT61E keeps the bytes of
// an unfinished block, which must stay under one block. The USB twins run
// the same decode behind their cables in fuzz_hidMeters.
#include "FuzzMeters.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr Byte Types[] = {21, 27, 32, 30, 33};
    TFuzzInput input(data, size);
    FuzzMeterFrames(Types, input);
    return 0;
}
