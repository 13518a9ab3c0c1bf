// The records of the panel's knob, slider and numeric input (and their
// digital forms), lists, joystick and thumbwheel as a project file brings
// them. Input: the element class
// (table below), the file version, then the record's bytes; each goes
// through the element record round trip.
#include "FuzzElementRecord.h"
#include "FuzzSupport.h"

#include "panel/elements/FP_Auswahlliste.h"
#include "panel/elements/FP_Joystick.h"
#include "panel/elements/FP_NumEingabe.h"
#include "panel/elements/FP_Poti.h"
#include "panel/elements/FP_Slider.h"

#include <functional>

namespace {

const std::function<std::unique_ptr<TFP_Element>()> Classes[] = {
    [] { return std::make_unique<TPoti>(); },   [] { return std::make_unique<TDPoti>(); },
    [] { return std::make_unique<TSlider>(); }, [] { return std::make_unique<TDSlider>(); },
    [] { return std::make_unique<TNumEingabe>(); }, [] { return std::make_unique<TAuswahlliste>(); },
    [] { return std::make_unique<TSetliste>(); },   [] { return std::make_unique<TFPJoystick>(); },
    [] { return std::make_unique<TFPRaendel>(); },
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
    if (selector < std::size(Classes))
        FuzzElementRecord(Classes[selector], version, input.Rest());
    return 0;
}
