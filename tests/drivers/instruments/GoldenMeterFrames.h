// A golden frame: the bytes a meter of a type code sends (one or more frames,
// fed in order to a fresh decoder) and what the decoder shows after the last:
// every channel's value and, where the decoder sets one, the display text.
// The tables of the frame families (SensorFrames.h ...) are lists of these;
// the decoder tests and the benchmark run them.
#pragma once

#include "drivers/instruments/IO_DMM.h"
#include "drivers/instruments/MM_StreamMultimeter.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

struct TFrameSequence {
    const char* Case;
    Byte TypeCode;
    std::vector<std::string> Frames;
    std::vector<double> Values;               // channels 1..n
    std::optional<std::string> Display = {};  // none: not looked at
};

// A frame given as its byte values (zero bytes included).
inline std::string FrameBytes(std::initializer_list<unsigned> bytes)
{
    std::string frame;
    for (const unsigned b : bytes)
        frame += static_cast<char>(b);
    return frame;
}

// One frame into a decoder by the way its port would bring it: the bytes
// of a stream meter's port, or a frame window's text.
inline void FeedFrame(TSerialMultimeter& decoder, const std::string& bytes)
{
    if (auto* stream = dynamic_cast<TStreamMultimeter*>(&decoder)) {
        stream->TakeBytes(bytes);
        return;
    }
    decoder.FrameText = bytes;
    decoder.Decode();
}

// A fresh decoder of the frame's type code, its timers stopped and its port
// closed, after all the frame's bytes.
inline TDecoderPtr RunGolden(const TFrameSequence& golden)
{
    TDecoderPtr decoder = CreateDecoder(golden.TypeCode);
    decoder->StopTimers();
    for (const std::string& frame : golden.Frames)
        FeedFrame(*decoder, frame);
    return decoder;
}
