// The records of the panel's indicator and operating elements (LEDs, lamp, switch, meter,
// counter, seven-segment digit) as a project file brings them. Input: the element class (table below), the file
// version, then the record's bytes; each goes through the element record round trip.
// Its seeds of older versions: fuzz_replay panelElements --write-seeds <corpus folder>.
#include "FuzzElementRecord.h"
#include "FuzzSupport.h"

#include "panel/elements/FP_7Segment.h"
#include "panel/elements/FP_Counter.h"
#include "panel/elements/FP_LED.h"
#include "panel/elements/FP_Lampe.h"
#include "panel/elements/FP_Meter.h"
#include "panel/elements/FP_Schalter.h"


namespace {

const std::vector<TFuzzElementClass> Classes = {
    {0, "led", [] { return std::make_unique<TPLED>(); }},
    {1, "duo-led", [] { return std::make_unique<TDuoLED>(); }},
    {2, "rgb-led", [] { return std::make_unique<TRGBLED>(); }},
    {3, "lamp", [] { return std::make_unique<TPLampe>(); }},
    {4, "switch", [] { return std::make_unique<TSchalter>(); }},
    {5, "meter", [] { return std::make_unique<TMeter>(); }},
    {6, "counter", [] { return std::make_unique<TCounter>(); }},
    {7, "seven-segment", [] { return std::make_unique<T7Segment>(); }},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte selector = input.Byte();
    const Byte version = input.Byte();
    if (const TFuzzElementClass* c = FuzzElementClassOf(Classes, selector))
        FuzzElementRecord(c->Make, version, input.Rest());
    return 0;
}

extern "C" int FuzzWriteSeeds(const char* folder)
{
    return FuzzWriteElementSeeds(Classes, folder);
}
