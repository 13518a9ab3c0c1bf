// An element's record as the container writes and reads it, its round trip,
// and its picture once the throttled repaints are done: what the element
// tests compare.
#pragma once

#include "support/StreamBytes.h"

#include "panel/framework/DisplayThrottle.h"
#include "panel/framework/FP_Element.h"
#include "platform/Stream.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstddef>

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
    // The record ends with the element's own part as the test spells it,
    // and a copy read from it writes the same record again.
    static bool RecordRoundTrip(const TBytes& bytes, const TBytes& own, TFP_Element& copy)
    {
        if (bytes.size() < own.size()) {
            ADD_FAILURE() << "the record (" << bytes.size() << " bytes) is shorter than its own part";
            return false;
        }
        EXPECT_EQ(TBytes(bytes.end() - static_cast<std::ptrdiff_t>(own.size()), bytes.end()), own);
        Read(copy, bytes, 255);
        EXPECT_EQ(Record(copy), bytes);
        return true;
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
