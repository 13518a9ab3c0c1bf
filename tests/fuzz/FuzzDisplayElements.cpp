// The records of the panel's bar graphs and displays (LED bar, light bar,
// numeric, LED and text display) as a project file brings them. Input: the
// element class (table below), the file version, then the record's bytes;
// each goes through the element record round trip, with the bars' timers
// ticked in both directions and a value shown before the picture. Its seeds
// of older versions: fuzz_replay displayElements --write-seeds <corpus folder>.
#include "FuzzElementRecord.h"
#include "FuzzSupport.h"

#include "panel/elements/FP_Balken.h"
#include "panel/elements/FP_NumDisplay.h"
#include "panel/framework/DisplayThrottle.h"

#include <memory>

namespace {

const std::vector<TFuzzElementClass> Classes = {
    {0, "led-bar", [] { return std::make_unique<TLEDBAR>(); }},
    {1, "light-bar", [] { return std::make_unique<TLeuchtbalken>(); }},
    {2, "numeric-display", [] { return std::make_unique<TNumDisplay>(); }},
    {3, "led-display", [] { return std::make_unique<TLEDDisplay>(); }},
    {4, "text-display", [] { return std::make_unique<TTDisplay>(); }},
};

void ShowValues(TFP_Element& element)
{
    if (auto* bar = dynamic_cast<TBalken*>(&element)) {
        bar->SetWert(50);
        for (int i = 0; i < 3; ++i) {
            bar->FallTick();
            bar->RiseTick();
        }
    }
    if (auto* display = dynamic_cast<TNumDisplay*>(&element))
        display->SetNDValue(-1.5e-7);
    FlushDisplayRepaints();
}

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
        FuzzElementRecord(c->Make, version, input.Rest(), ShowValues);
    return 0;
}

extern "C" int FuzzWriteSeeds(const char* folder)
{
    return FuzzWriteElementSeeds(Classes, folder);
}
