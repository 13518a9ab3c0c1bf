// Golden frames of the LCD-segment decoders. The VC 608 texts carry the
// display bits as character pairs: digits 0 1 6 8 9 at bits 45, 53, 61, 89,
// 97, "m" (119) and "V" (114), the point at bit 68 (or 60 in the "point at
// 60" frame); the bad frame has a pattern outside the table in its third
// digit. The tagged frames read 1.234 mV.
#pragma once

#include "GoldenMeterFrames.h"

namespace SegmentFrame {
inline const std::string HC608Point68 = "[0=0=0=0=0=0<5=5<>=0=0=?4;40=21]";
inline const std::string HC608Point60 = "[0=0=0=0=0=0<5==<6=0=0=?4;40=21]";
inline const std::string HC608Bad = "[0=0=0=0=0=0<5=5>8=0=0=?4;40=21]";
inline const std::string DT4000ZC = "\x10 5M[a\x7F\x82\x97\xA0\xB8\xC0\xD4\xE0";
inline const std::string VA18B15 = "\x10 :K]h\x7F\x84\x9E\xA0\xB1\xC0\xD2\xE0\xF0";
} // namespace SegmentFrame

inline const std::vector<TFrameSequence> SegmentFrames = {
    {"VC 608: the first frame only records the range", 15, {SegmentFrame::HC608Point68}, {0}, ""},
    {"VC 608: 016.89 mV on the second frame", 15, {SegmentFrame::HC608Point68, SegmentFrame::HC608Point68},
     {0.01689}, "016.89 mV"},
    {"VC 608: the frame after the point moved is dropped", 15,
     {SegmentFrame::HC608Point60, SegmentFrame::HC608Point60, SegmentFrame::HC608Point68}, {0.001689}, "01.689 mV"},
    {"VC 608: the next one in the new range shows", 15,
     {SegmentFrame::HC608Point60, SegmentFrame::HC608Point60, SegmentFrame::HC608Point68, SegmentFrame::HC608Point68},
     {0.01689}, "016.89 mV"},
    {"VC 608: a pattern outside the table", 15, {SegmentFrame::HC608Bad, SegmentFrame::HC608Bad}, {0}, " O.L mV"},
    {"VC 608: a frame in pieces", 15,
     {SegmentFrame::HC608Point68 + "[0=0=0=0=0=0<5", "=5<>=0=0=?4;40=21]"}, {0.01689}, "016.89 mV"},
    {"VC 608: a text too short for the display", 15, {"[0=0=]", "[0=0=]"}, {0}, ""},
    {"DT 4000 ZC: garbage before the sync byte", 20, {"\x05\xA3" + SegmentFrame::DT4000ZC}, {0.001234}, "1.234 mV"},
    {"DT 4000 ZC: 13 bytes wait for the 14th", 20, {SegmentFrame::DT4000ZC.substr(0, 13)}, {0}, ""},
    {"DT 4000 ZC: the 14th completes it", 20, {SegmentFrame::DT4000ZC.substr(0, 13), "\xE0"}, {0.001234}, "1.234 mV"},
    {"VA18B: a frame ends at the next frame's start", 24, {SegmentFrame::DT4000ZC}, {0}, ""},
    {"VA18B: 14-byte frames", 24, {SegmentFrame::DT4000ZC, SegmentFrame::DT4000ZC}, {0.001234}, "1.234 mV"},
    {"VA18B: 15-byte frames", 24, {SegmentFrame::VA18B15, SegmentFrame::VA18B15}, {0.001234}, "1.234 mV"},
    {"VA18B: a frame too short for the display", 24, {"\x10\x20\x30", "\x10"}, {0}, ""},
};
