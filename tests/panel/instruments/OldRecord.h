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
    TMemoryStream old;
    {
        TWriter writer(old);
        writer.WriteInteger(0);          // z-order
        writer.WriteBoolean(false);      // transparent
        if (version >= 3) {
            writer.WriteInteger(0);      // page, no size of its own
            writer.WriteString(element.Hint());
            writer.WriteBoolean(false);  // adjustable at run time
        }
        writer.FlushBuffer();
    }
    std::vector<Byte> bytes = old.Bytes();
    const std::size_t own = std::min(all.size() - start, ownBytes);
    bytes.insert(bytes.end(), all.begin() + std::ptrdiff_t(start), all.begin() + std::ptrdiff_t(start + own));
    return bytes;
}
