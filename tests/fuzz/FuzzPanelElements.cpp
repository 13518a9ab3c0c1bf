// The records of the panel's indicator and operating elements (LEDs, lamp, switch, meter,
// counter, seven-segment digit) as a project file brings them. Input: the element class (table below), the file
// version, then the record's bytes; each goes through the element record round trip.
#include "FuzzElementRecord.h"
#include "FuzzSupport.h"

#include "panel/elements/FP_7Segment.h"
#include "panel/elements/FP_Counter.h"
#include "panel/elements/FP_LED.h"
#include "panel/elements/FP_Lampe.h"
#include "panel/elements/FP_Meter.h"
#include "panel/elements/FP_Schalter.h"

#include <functional>

namespace {

const std::function<std::unique_ptr<TFP_Element>()> Classes[] = {
    [] { return std::make_unique<TPLED>(); },
    [] { return std::make_unique<TDuoLED>(); },
    [] { return std::make_unique<TRGBLED>(); },
    [] { return std::make_unique<TPLampe>(); },
    [] { return std::make_unique<TSchalter>(); },
    [] { return std::make_unique<TMeter>(); },
    [] { return std::make_unique<TCounter>(); },
    [] { return std::make_unique<T7Segment>(); },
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
    if (selector >= std::size(Classes))
        return 0;
    FuzzElementRecord(Classes[selector], version, input.Rest());
    return 0;
}
