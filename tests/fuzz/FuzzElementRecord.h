// The round trip of one panel element record, shared by the element
// targets: the record read into an element of the class (a reader may only
// end with the stream error), the element painted, written, read into a new
// element and written again: both writes must be equal.
#pragma once

#include "FuzzCheck.h"

#include "panel/framework/FP_Element.h"
#include "platform/Stream.h"

#include <QImage>

#include <memory>
#include <string_view>
#include <vector>

inline std::vector<Byte> FuzzWrittenRecord(TFP_Element& element)
{
    TMemoryStream stream;
    TWriter writer(stream);
    element.WriteData(stream, writer);
    writer.FlushBuffer();
    return stream.Bytes();
}

template <class Make>
void FuzzElementRecord(const Make& make, Byte version, std::string_view bytes)
{
    std::unique_ptr<TFP_Element> element = make();
    try {
        TMemoryStream stream(std::vector<Byte>(bytes.begin(), bytes.end()));
        TReader reader(stream);
        element->ReadData(stream, reader, version);
    } catch (const EReadError&) {
        return;
    }
    QImage picture;
    element->PaintToBitmap(picture);
    const std::vector<Byte> first = FuzzWrittenRecord(*element);
    std::unique_ptr<TFP_Element> copy = make();
    TMemoryStream stream(first);
    {
        TReader reader(stream);
        copy->ReadData(stream, reader, 255);
    }
    FUZZ_CHECK(FuzzWrittenRecord(*copy) == first);
}
