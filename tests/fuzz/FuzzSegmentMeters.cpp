// The LCD-segment decoders on frames of any bytes and length (see
// FuzzMeters.h); the VC 608 keeps a bounded text while no "]" comes,
// the tagged meters less than a frame.
#include "FuzzMeters.h"

#include "drivers/instruments/MM_SegmentMeters.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static constexpr Byte Types[] = {15, 20, 24};
    TFuzzInput input(data, size);
    FuzzMeterFrames(Types, input, [](TSerialMultimeter& decoder) {
        if (const auto* hc608 = dynamic_cast<const THC608*>(&decoder.Decoder())) {
            FUZZ_CHECK(hc608->SegmentBuffer.Size() <= 1000);
            FUZZ_CHECK(hc608->LastRange >= 0 && hc608->LastRange <= 4);
        }
        if (dynamic_cast<const TDT_4000ZC*>(&decoder.Decoder()))
            FUZZ_CHECK(decoder.FrameText.Size() < 14);
        if (const auto* va = dynamic_cast<const TVA18B*>(&decoder.Decoder())) {
            FUZZ_CHECK(va->FrameLength <= 15 && va->LastPosition <= 15);
            FUZZ_CHECK(decoder.WatchdogTimer.Interval() == (va->Variant == 2 ? 100u : 300u));
        }
    });
    return 0;
}
