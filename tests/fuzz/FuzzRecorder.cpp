// The recorders' outside bytes: graph files, the Y(t) and XY elements'
// records in a project file, and a browser's form value. Input: a selector
// byte (0 a graph file, 1 the Y(t) record, 2 the XY record, 3 a web value),
// for a record the file version, then the bytes. A graph file that reads is
// written, read and written again: both writes must be equal, and it is
// applied to a recorder and painted. A record that reads is written, read
// into a new element and written again: both writes must be equal. Readers
// may only end with their own errors. Its seeds of older versions:
// fuzz_replay recorder --write-seeds <corpus folder>.
#include "FuzzCheck.h"
#include "FuzzElementRecord.h"
#include "FuzzSupport.h"

#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/FP_XY.h"
#include "panel/instruments/GraphFile.h"
#include "panel/instruments/YT_Control.h"

#include <QImage>

namespace {

const std::vector<TFuzzElementClass> Classes = {
    {1, "yt-recorder", [] { return std::make_unique<TFPGraf>(); }},
    {2, "xy-recorder", [] { return std::make_unique<TFPXY>(); }},
};

void GraphFile(std::string_view bytes)
{
    TGraphFile file;
    try {
        file = ParseGraphFile(std::string(bytes));
    } catch (const EGraphFileError&) {
        return;
    }
    const std::string first = WriteGraphFile(file);
    FUZZ_CHECK(WriteGraphFile(ParseGraphFile(first)) == first);
    TFPGraf element;
    element.SetBounds(0, 0, 500, 200);
    element.ApplyGraphFile(file);
    QImage picture;
    element.PaintToBitmap(picture);
}

// A form value from a browser: the sampling entry stays inside the table.
void WebValue(std::string_view bytes)
{
    TFPGraf element;
    element.WebSetValue(AnsiString(bytes));
    FUZZ_CHECK(element.TimebaseIndex >= 0 && element.TimebaseIndex < TimebaseCount);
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
    if (selector == 0) {
        GraphFile(input.Rest());
    } else if (const TFuzzElementClass* c = FuzzElementClassOf(Classes, selector)) {
        const Byte version = input.Byte();
        FuzzElementRecord(c->Make, version, input.Rest());
    } else if (selector == 3) {
        WebValue(input.Rest());
    }
    return 0;
}

extern "C" int FuzzWriteSeeds(const char* folder)
{
    return FuzzWriteElementSeeds(Classes, folder);
}
