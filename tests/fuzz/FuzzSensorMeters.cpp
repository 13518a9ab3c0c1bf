// The sensor, gauge and balance decoders on frames of any bytes and length
// (see FuzzMeters.h); the four-channel thermometer keeps less than a
// record and at most one line of text between frames.
#include "FuzzMeters.h"

#include "drivers/instruments/MM_SensorMeters.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr Byte Types[] = {9, 10, 12, 16, 17, 18, 22, 34, 35};
    TFuzzInput input(data, size);
    FuzzMeterFrames(Types, input, [](TSerialMultimeter& decoder) {
        if (const auto* pce = dynamic_cast<const TPCE_T390*>(&decoder.Decoder())) {
            FUZZ_CHECK(pce->RecordBuffer.Size() < 16);
            FUZZ_CHECK(pce->DisplayAccumulator.size() <= 4 * 64);
        }
    });
    return 0;
}
