// The round trip of one panel element record, shared by the element
// targets: the record read into an element of the class (a reader may only
// end with the stream error), its bounds checked, the element painted,
// written, read into a new element and written again: both writes must be
// equal. Also the targets' seeds: each class's record as every older file
// version stores it.
#pragma once

#include "FuzzCheck.h"

#include "dialogs/DLG_Frame.h"
#include "panel/framework/FP_Element.h"
#include "platform/Stream.h"
#include "support/OldRecord.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using TMakeElement = std::function<std::unique_ptr<TFP_Element>()>;

inline std::vector<Byte> FuzzWrittenRecord(TFP_Element& element)
{
    TMemoryStream stream;
    TWriter writer(stream);
    element.WriteData(stream, writer);
    writer.FlushBuffer();
    return stream.Bytes();
}

// What a record may give an element, however its reader adds things up: a
// size (frame included) within the largest element, frame widths the look
// dialog can set, a position within a container's reach.
inline void FuzzCheckElementBounds(const TFP_Element& element)
{
    FUZZ_CHECK(element.width() >= 0 && element.width() <= MaxElementWidth);
    FUZZ_CHECK(element.height() >= 0 && element.height() <= MaxElementHeight);
    FUZZ_CHECK(element.BorderWidth >= 0 && element.BorderWidth <= MaxBorderWidth);
    FUZZ_CHECK(element.BevelWidth >= 0 && element.BevelWidth <= MaxBevelWidth);
    FUZZ_CHECK(std::abs(element.x()) <= MaxElementPosition && std::abs(element.y()) <= MaxElementPosition);
}

// work runs on the element between its read and its picture (values pushed,
// ticks), as a running panel would.
inline void FuzzElementRecord(const TMakeElement& make, Byte version, std::string_view bytes,
                              const std::function<void(TFP_Element&)>& work = {})
{
    std::unique_ptr<TFP_Element> element = make();
    try {
        TMemoryStream stream(std::vector<Byte>(bytes.begin(), bytes.end()));
        TReader reader(stream);
        element->ReadData(stream, reader, version);
    } catch (const EReadError&) {
        FuzzCheckElementBounds(*element);
        return;
    }
    FuzzCheckElementBounds(*element);
    if (work)
        work(*element);
    QImage picture;
    element->PaintToBitmap(picture);
    const std::vector<Byte> first = FuzzWrittenRecord(*element);
    std::unique_ptr<TFP_Element> copy = make();
    TMemoryStream stream(first);
    {
        TReader reader(stream);
        copy->ReadData(stream, reader, 255);
    }
    FuzzCheckElementBounds(*copy);
    FUZZ_CHECK(FuzzWrittenRecord(*copy) == first);
}

// ---- Seeds

// One element class of a target: the selector byte its input starts with
// (the file version follows) and the name of its seed files.
struct TFuzzElementClass {
    Byte Selector;
    const char* Name;
    TMakeElement Make;
};

inline const TFuzzElementClass* FuzzElementClassOf(const std::vector<TFuzzElementClass>& classes, Byte selector)
{
    for (const TFuzzElementClass& c : classes)
        if (c.Selector == selector)
            return &c;
    return nullptr;
}

// The versions on either side of every gate of the element readers: the
// base's 3, 40 and 43, the elements' own 2, 3, 40, 41 and 44 (later ones read
// the current layout).
inline constexpr Byte FuzzSeedVersions[] = {1, 2, 3, 39, 40, 41, 42, 43};

// Reads a record at a version; the bytes the reader took, or -1 when it
// failed.
inline long FuzzRecordTaken(const TMakeElement& make, const std::vector<Byte>& bytes, Byte version)
{
    std::unique_ptr<TFP_Element> element = make();
    TMemoryStream stream(bytes);
    try {
        TReader reader(stream);
        element->ReadData(stream, reader, version);
    } catch (const EReadError&) {
        return -1;
    }
    return static_cast<long>(stream.Position());
}

// A new element's record as a file of an older version stores it: the base
// part of that version (z-order and transparency only before 3; then page,
// hint and run-time flag, the size words from 39 on; the look and hotkeys
// from 40; the web tail from 43), then as much of the element's own part as
// that version's reader takes (own fields are appended from version to
// version). Empty when the version's reader cannot take it.
inline std::vector<Byte> FuzzOldRecord(const TMakeElement& make, Byte version)
{
    std::unique_ptr<TFP_Element> element = make();
    const std::vector<Byte> full = FuzzWrittenRecord(*element);
    TMemoryStream baseStream;
    {
        TWriter writer(baseStream);
        element->TFP_Element::WriteData(baseStream, writer);
    }
    const std::vector<Byte>& base = baseStream.Bytes();
    std::vector<Byte> record;
    if (version >= 40) {
        const std::size_t tail = version >= 43 ? 0 : TWebTailOf::Size(*element);
        record.assign(base.begin(), base.end() - static_cast<std::ptrdiff_t>(tail));
    } else {
        record = OldBasePart(*element, version, element->ZOrder(), true);
    }
    const std::size_t baseSize = record.size();
    record.insert(record.end(), full.begin() + static_cast<std::ptrdiff_t>(base.size()), full.end());
    const long taken = FuzzRecordTaken(make, record, version);
    if (taken < static_cast<long>(baseSize))
        return {};
    record.resize(static_cast<std::size_t>(taken));
    // What the reader takes must be what it needs: read again, to its end.
    FUZZ_CHECK(FuzzRecordTaken(make, record, version) == taken);
    return record;
}

// Writes "<name>-layout-<version>" for every class and older version into
// folder; the number of files.
inline int FuzzWriteElementSeeds(const std::vector<TFuzzElementClass>& classes, const char* folder)
{
    int files = 0;
    for (const TFuzzElementClass& c : classes) {
        for (const Byte version : FuzzSeedVersions) {
            const std::vector<Byte> record = FuzzOldRecord(c.Make, version);
            if (record.empty()) {
                std::fprintf(stderr, "%s: no record of version %d\n", c.Name, version);
                continue;
            }
            QByteArray bytes;
            bytes.append(char(c.Selector));
            bytes.append(char(version));
            bytes.append(reinterpret_cast<const char*>(record.data()), qsizetype(record.size()));
            QFile file(QDir(QString::fromLocal8Bit(folder))
                           .filePath(QStringLiteral("%1-layout-%2").arg(QLatin1String(c.Name)).arg(version)));
            FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            ++files;
        }
    }
    return files;
}
