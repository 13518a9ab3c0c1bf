// An element's record as the container writes and reads it, and its picture
// once the throttled repaints are done: what the element tests compare.
#pragma once

#include "support/StreamBytes.h"

#include "panel/framework/DisplayThrottle.h"
#include "panel/framework/FP_Element.h"
#include "platform/Stream.h"

#include <QImage>

struct TElementRecords {
    static TBytes Record(TFP_Element& element)
    {
        TMemoryStream stream;
        {
            TWriter writer(stream);
            element.WriteData(stream, writer);
        }
        return stream.Bytes();
    }
    static void Read(TFP_Element& element, const TBytes& bytes, Byte version)
    {
        TMemoryStream stream(bytes);
        TReader reader(stream);
        element.ReadData(stream, reader, version);
    }
    // The size of the base record, where the element's own part begins.
    static std::size_t BaseSize(TFP_Element& element)
    {
        TMemoryStream stream;
        {
            TWriter writer(stream);
            element.TFP_Element::WriteData(stream, writer);
        }
        return stream.Bytes().size();
    }
    static QImage Painted(TFP_Element& element)
    {
        FlushDisplayRepaints();
        QImage image;
        element.PaintToBitmap(image);
        return image;
    }
};
