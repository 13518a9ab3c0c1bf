// The VC 608 texts carry the display bits as character pairs: digits 0 1 6
// 8 9 at bits 45, 53, 61, 89, 97, "m" (119) and "V" (114), the point at bit
// 68 (or 60 in the "point at 60" frame); the bad frame has a pattern outside
// the table in its third digit. The tagged frames read 1.234 mV. The golden
// frames and the segment meters' runs share them.
#pragma once

#include <string>

namespace SegmentFrame {
inline const std::string HC608Point68 = "[0=0=0=0=0=0<5=5<>=0=0=?4;40=21]";
inline const std::string HC608Point60 = "[0=0=0=0=0=0<5==<6=0=0=?4;40=21]";
inline const std::string HC608Bad = "[0=0=0=0=0=0<5=5>8=0=0=?4;40=21]";
inline const std::string DT4000ZC = "\x10 5M[a\x7F\x82\x97\xA0\xB8\xC0\xD4\xE0";
inline const std::string VA18B15 = "\x10 :K]h\x7F\x84\x9E\xA0\xB1\xC0\xD2\xE0\xF0";
} // namespace SegmentFrame
