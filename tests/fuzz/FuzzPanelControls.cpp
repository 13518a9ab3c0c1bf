// The records of the panel's knob, slider and numeric input (and their
// digital forms), lists, joystick and thumbwheel as a project file brings
// them. Input: the element class
// (table below), the file version, then the record's bytes; each goes
// through the element record round trip. Its seeds of older versions:
// fuzz_replay panelControls --write-seeds <corpus folder>.
#include "FuzzElementRecord.h"
#include "FuzzSupport.h"

#include "panel/elements/FP_Auswahlliste.h"
#include "panel/elements/FP_Joystick.h"
#include "panel/elements/FP_NumEingabe.h"
#include "panel/elements/FP_Poti.h"
#include "panel/elements/FP_Slider.h"


namespace {

const std::vector<TFuzzElementClass> Classes = {
    {0, "knob", [] { return std::make_unique<TPoti>(); }},
    {1, "digital-knob", [] { return std::make_unique<TDPoti>(); }},
    {2, "slider", [] { return std::make_unique<TSlider>(); }},
    {3, "digital-slider", [] { return std::make_unique<TDSlider>(); }},
    {4, "numeric-input", [] { return std::make_unique<TNumEingabe>(); }},
    {5, "selection-list", [] { return std::make_unique<TAuswahlliste>(); }},
    {6, "settings-list", [] { return std::make_unique<TSetliste>(); }},
    {7, "joystick", [] { return std::make_unique<TFPJoystick>(); }},
    {8, "thumbwheel", [] { return std::make_unique<TFPRaendel>(); }},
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
