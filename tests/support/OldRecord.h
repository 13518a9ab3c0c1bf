// An element's record as an older project version stored it: the base part
// of that version (no web tail before version 43, position and hint only
// before 40, nothing but the z-order and transparency before 3), then the
// first ownBytes bytes of the element's own fields as the current writer
// writes them.
#pragma once

#include "panel/framework/FP_Element.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// The base's web tail, reached through a class of the family.
struct TWebTailOf : TFP_Element {
    static std::size_t Size(TFP_Element& element)
    {
        TMemoryStream stream;
        TWriter writer(stream);
        (element.*(&TWebTailOf::WriteWebTail))(writer);
        writer.FlushBuffer();
        return stream.Bytes().size();
    }
};

// The base part of a record before version 40: the z-order and transparency,
// from 3 on the page, hint and run-time flag. ownSize: from 39 on the page
// -10000 says the size words follow.
inline std::vector<Byte> OldBasePart(const TFP_Element& element, Byte version, Integer zOrder = 0,
                                     bool ownSize = false)
{
    TMemoryStream old;
    {
        TWriter writer(old);
        writer.WriteInteger(zOrder);
        writer.WriteBoolean(false);      // transparent
        if (version >= 3) {
            const bool sizeWords = ownSize && version >= 39;
            writer.WriteInteger(sizeWords ? -10000 : 0);
            if (sizeWords) {
                WriteRawWord(writer, element.width());
                WriteRawWord(writer, element.height());
            }
            writer.WriteString(element.Hint());
            writer.WriteBoolean(false);  // adjustable at run time
        }
        writer.FlushBuffer();
    }
    return old.Bytes();
}

inline std::vector<Byte> OldRecord(TFP_Element& element, Byte version, std::size_t ownBytes)
{
    TMemoryStream full, base;
    {
        TWriter writer(full);
        element.WriteData(full, writer);
        writer.FlushBuffer();
    }
    {
        TWriter writer(base);
        element.TFP_Element::WriteData(base, writer);
        writer.FlushBuffer();
    }
    const std::size_t start = base.Bytes().size();
    const std::vector<Byte>& all = full.Bytes();
    if (version >= 40) {
        const std::size_t tail = version >= 43 ? 0 : TWebTailOf::Size(element);
        std::vector<Byte> bytes(all.begin(), all.begin() + std::ptrdiff_t(start - tail));
        const std::size_t own = std::min(all.size() - start, ownBytes);
        bytes.insert(bytes.end(), all.begin() + std::ptrdiff_t(start), all.begin() + std::ptrdiff_t(start + own));
        return bytes;
    }
    std::vector<Byte> bytes = OldBasePart(element, version);
    const std::size_t own = std::min(all.size() - start, ownBytes);
    bytes.insert(bytes.end(), all.begin() + std::ptrdiff_t(start), all.begin() + std::ptrdiff_t(start + own));
    return bytes;
}
