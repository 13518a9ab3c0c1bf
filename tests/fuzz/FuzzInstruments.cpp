// The oscilloscope's and the logic analyser's outside bytes: their elements'
// and components' records in a project file, and a browser's form values.
// Input: a selector byte (0 the scope element, 1 the analyser element, 2 the
// scope component, 3 the analyser component, 4 a scope web value, 5 an
// analyser web value), for a record the file version, then the bytes. A
// record that reads round-trips to the same bytes; a component's record is
// also read with its element linked, whose window takes the settings and is
// painted. Web values leave every list on one of its entries. Its seeds of
// older versions: fuzz_replay instruments --write-seeds <corpus folder>.
#include "FuzzCheck.h"
#include "FuzzComponentRecord.h"
#include "FuzzElementRecord.h"
#include "FuzzSupport.h"

#include "engine/ComponentRow.h"
#include "panel/instruments/Analyser.h"
#include "panel/instruments/BT_Logikanalyser.h"
#include "panel/instruments/BT_Oszillograph.h"
#include "panel/instruments/FP_Analyser.h"
#include "panel/instruments/FP_Scope.h"
#include "panel/instruments/InstrumentClasses.h"
#include "panel/instruments/Oscillograph.h"
#include "platform/Stream.h"

#include <QComboBox>
#include <QImage>

#include <memory>

namespace {

const std::vector<TFuzzElementClass> Classes = {
    {0, "scope-element", [] { return std::make_unique<TFP_Scope>(); }},
    {1, "analyser-element", [] { return std::make_unique<TFP_Analyser>(); }},
};

template <class Element>
void LinkedRecord(const char* className, Byte version, std::string_view bytes)
{
    std::unique_ptr<TIOBauteil> component(CreateComponent(className));
    Element element;
    element.SetBounds(0, 0, 400, 250);
    component->SetPanelElement(&element);
    try {
        TMemoryStream stream(std::vector<Byte>(bytes.begin(), bytes.end()));
        TReader reader(stream);
        component->ReadData(stream, reader, version);
    } catch (const EFilerError&) {
        component->SetPanelElement(nullptr);
        FuzzCheckElementBounds(element);
        return;
    }
    FuzzCheckElementBounds(element);
    QImage picture;
    element.PaintToBitmap(picture);
    component->SetPanelElement(nullptr);
}

bool OnAnEntry(const QComboBox& list)
{
    return list.currentIndex() >= 0 && list.currentIndex() < list.count();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    RegisterInstrumentClasses();
    RegisterRows(ScopeRows());
    RegisterRows(AnalyserRows());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte selector = input.Byte();
    if (const TFuzzElementClass* c = FuzzElementClassOf(Classes, selector)) {
        const Byte version = input.Byte();
        FuzzElementRecord(c->Make, version, input.Rest());
    } else if (selector == 2 || selector == 3) {
        const Byte version = input.Byte();
        const char* name = selector == 2 ? "TBT_Scope" : "TBT_Analyser";
        CheckComponentRecord(name, version, input.Rest());
        if (selector == 2)
            LinkedRecord<TFP_Scope>(name, version, input.Rest());
        else
            LinkedRecord<TFP_Analyser>(name, version, input.Rest());
    } else if (selector == 4) {
        TFP_Scope element;
        element.WebSetValue(AnsiString(input.Rest()));
        const TOscillograph& w = *element.Window;
        FUZZ_CHECK(OnAnEntry(*w.CB_TimeBase) && OnAnEntry(*w.TriggerCombo));
        FUZZ_CHECK(w.RangeACombo->currentIndex() < w.RangeACombo->count());
        FUZZ_CHECK(w.RangeBCombo->currentIndex() < w.RangeBCombo->count());
    } else if (selector == 5) {
        TFP_Analyser element;
        element.WebSetValue(AnsiString(input.Rest()));
        const TMyAnalyser& w = *element.Window;
        FUZZ_CHECK(OnAnEntry(*w.CB_TimeBase) && OnAnEntry(*w.CB_Systemtakt) && OnAnEntry(*w.TriggerCombo));
    }
    return 0;
}

extern "C" int FuzzWriteSeeds(const char* folder)
{
    return FuzzWriteElementSeeds(Classes, folder);
}
