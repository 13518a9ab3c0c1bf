// How the raw TCP devices' settings cut text frames from received bytes: up
// to a delimiter (which is dropped), one byte when there is no delimiter, or
// a fixed number of bytes. Frames come from a peer: a frame is never longer
// than MaxFrameLength, so a peer that sends no delimiter cannot make a reader
// keep bytes without end.
#pragma once

#include "hardware/framework/LineFramer.h"
#include "platform/SysTypes.h"

#include <cstddef>

struct TFraming {
    static constexpr std::size_t MaxFrameLength = 1000;
    // Modbus: what a Modbus TCP device's run puts in; its replies are cut by
    // the Modbus codec, so it means nothing to a framer (cut as Delimited).
    enum : Byte { Delimited = 0, FixedLength = 1, Modbus = 2 };

    Byte Mode = Delimited;
    AnsiString Delimiter;   // the bytes up to the definition's first 0 byte
    Integer Length = 1;     // FixedLength: 1 .. MaxFrameLength, others clamped

    // A delimited frame whose delimiter does not come within MaxFrameLength
    // bytes is cut there.
    TLineFramer Framer() const;
};
