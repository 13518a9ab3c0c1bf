// The LCD-segment meters: VC 608 (see SegmentFrames.h for its display
// texts), DT 4000 ZC and VA18B as frame sequences on a fresh decoder: the
// range that waits a frame, patterns outside the table, frames in pieces.
#include "GoldenFrames.h"
#include "SegmentFrames.h"

namespace {

// No entry here is preset, so an expected 0 with an empty text means the fresh decoder has shown
// nothing yet. The VC 608 entries need two frames in the same range: the 31-character case stays
// at 0 because its refused second text does not count as that second frame.
std::vector<TGoldenFrame> LcdSegmentFrames()
{
    // With the point at bit 60 the digits 01689 read 01.689 mV, 0.001689 V; at bit 68 they read
    // 016.89 mV. One frame at 68 after two at 60 therefore still expects 0.001689. The VA18B
    // closes a frame on the next start byte, so its 14-byte and 15-byte frames are sent twice,
    // while the DT 4000 ZC shows at its 14th byte.
    return {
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
        {"VC 608: two frames in one piece read in turn", 15,
         {SegmentFrame::HC608Point68 + SegmentFrame::HC608Point68}, {0.01689}, "016.89 mV"},
        {"VC 608: two frames in one piece, then an overload", 15,
         {SegmentFrame::HC608Point68 + SegmentFrame::HC608Point68, SegmentFrame::HC608Bad}, {0}, " O.L mV"},
        {"VC 608: a text of 31 characters before its \"]\" is refused", 15,
         {SegmentFrame::HC608Point68, SegmentFrame::HC608Point68.substr(0, 5) + "0" + SegmentFrame::HC608Point68.substr(5)},
         {0}, ""},
        {"VC 608: noise past the buffer's limit without a \"]\" is dropped", 15,
         {std::string(1001, '0'), SegmentFrame::HC608Point68, SegmentFrame::HC608Point68}, {0.01689}, "016.89 mV"},
        {"DT 4000 ZC: garbage before the sync byte", 20, {"\x05\xA3" + SegmentFrame::DT4000ZC}, {0.001234}, "1.234 mV"},
        {"DT 4000 ZC: 13 bytes wait for the 14th", 20, {SegmentFrame::DT4000ZC.substr(0, 13)}, {0}, ""},
        {"DT 4000 ZC: the 14th completes it", 20, {SegmentFrame::DT4000ZC.substr(0, 13), "\xE0"}, {0.001234}, "1.234 mV"},
        {"VA18B: a frame ends at the next frame's start", 24, {SegmentFrame::DT4000ZC}, {0}, ""},
        {"VA18B: 14-byte frames", 24, {SegmentFrame::DT4000ZC, SegmentFrame::DT4000ZC}, {0.001234}, "1.234 mV"},
        {"VA18B: 15-byte frames", 24, {SegmentFrame::VA18B15, SegmentFrame::VA18B15}, {0.001234}, "1.234 mV"},
        {"VA18B: a frame too short for the display", 24, {"\x10\x20\x30", "\x10"}, {0}, ""},
    };
}

// Nothing refers to this object by name: linked from a static library, the file could be left out
// and its frames would silently go missing.
const TGoldenRegistration LcdSegmentRegistered(&LcdSegmentFrames);

} // namespace
