// The range-and-function meters: DPM, Benning, PeakTech and UT70B as frame
// sequences on a fresh decoder: ranges and functions, signs, resyncs,
// frames cut across polls, the range that waits a frame.
#include "GoldenFrames.h"

namespace {

// The type code decides what the bytes mean: "41234; xx" is 1234 V on the DPM (25) and 0.1234 V on
// the Benning (26). Strings holding a zero byte pass their length, because a plain literal would
// end at that byte; a changed text needs its length recounted. The literal is split after "\0"
// because a following octal digit would join the escape, and "\xB0" is split from "C" because C is
// a hex digit.
std::vector<TGoldenFrame> RangeFunctionFrames()
{
    // DPM frames are a range digit, four digits, a function character and a sign, ending in CR LF:
    // "31234;" gives 123.4 V, and "$" makes "212349$" negative. PeakTech lines have 14 bytes and
    // need two in one range; the 13-byte line between two good ones does not clear the recorded
    // range, so 0.1234 still shows. Its overload keeps 0.1234 and puts 5 in channel 2. In the
    // UT70B's 12 bytes the seventh is 1 for the overload and 4 for the negative reading.
    return {
        {"DPM: volts in range 4", 25, {"41234; xx\r\n"}, {1234}, " 1234 V"},
        {"DPM: negative milliamps", 25, {"212349$xx\r\n"}, {-1.234}, "-1234 mA"},
        {"DPM: amps in range 6 scale by 1E5", 25, {"60012? xx\r\n"}, {1.2E6}, " 0012 A"},
        {"DPM: milliamps in range 6 scale by 1", 25, {"60012= xx\r\n"}, {12}, " 0012 mA"},
        {"DPM: an unlisted function has factor 1 and no unit", 25, {"40042A xx\r\n"}, {42}, " 0042 "},
        {"DPM: no CR LF at the end is refused", 25, {"41234; xx\n\r"}, {0}, ""},
        {"DPM: the frame after the resync", 25, {"41234; xx\n\r", "31234; xx\r\n", "31234; xx\r\n"}, {123.4}, " 1234 V"},
        {"DPM: two frames in one poll", 25, {"31234; xx\r\n41111; xx\r\n"}, {1111}, " 1111 V"},
        {"DPM: a frame that lost its LF takes the next with it", 25, {"41234; xx\r" "31111; xx\r\n"}, {0}, ""},
        {"DPM: the frame after those reads", 25, {"41234; xx\r" "31111; xx\r\n", "31111; xx\r\n"},
         {111.1}, " 1111 V"},
        {"DPM: the frame after one that lost its CR and the one after it", 25,
         {"41234; xx\n" "31111; xx\r\n", "31111; xx\r\n"}, {111.1}, " 1111 V"},
        {"DPM: a zero byte among the digits is a damaged frame", 25, {"41234; xx\r\n", std::string("412\0" "4; xx\r\n", 11)},
         {1234}, " 1234 V"},
        {"Benning: 15000 kOhm", 26, {"215003 xx\r\n"}, {15000}, "15.000 KOhm"},
        {"Benning: millivolts in range 4", 26, {"41234; xx\r\n"}, {0.1234}, "123.400 mV"},
        {"Benning: negative", 26, {"215003$xx\r\n"}, {-15000}, "-15.000 KOhm"},
        {"Benning: continuity has factor 1", 26, {"200425 xx\r\n"}, {42}, "42.000 Cont"},
        {"Benning: digits not decimal", 26, {"215003 xx\r\n", "21a003 xx\r\n"}, {15000}, "15.000 KOhm"},
        {"Benning: frames cut across polls", 26, {"21500", "3 xx\r\n41234", "; xx\r\n"}, {0.1234}, "123.400 mV"},
        {"PeakTech: the first frame only records the range", 36, {"401234100000\r\n"}, {0, 0}, ""},
        {"PeakTech: the second frame in the range shows", 36, {"401234100000\r\n", "401234100000\r\n"}, {0.1234, 0},
         "0.1234 V"},
        {"PeakTech: consecutive lines in one poll", 36, {"401234100000\r\n401234100000\r\n"}, {0.1234, 0}, "0.1234 V"},
        {"PeakTech: a range change waits a frame", 36,
         {"401234100000\r\n", "401234100000\r\n", "305678100000\r\n"}, {0.1234, 0}, "0.1234 V"},
        {"PeakTech: then the new range shows", 36,
         {"401234100000\r\n", "401234100000\r\n", "305678100000\r\n", "305678100000\r\n"}, {0.5678, 0}, "0.5678 V"},
        {"PeakTech: overload", 36, {"401234100000\r\n", "401234100000\r\n", "401234110000\r\n"}, {0.1234, 5}, "O.L "},
        {"PeakTech: kilohertz", 36, {"301234200000\r\n", "301234200000\r\n"}, {1234, 0}, "1.2340 KHz"},
        {"PeakTech: percent", 36, {"401234200010\r\n", "401234200010\r\n"}, {12.34, 0}, "12.3400 %"},
        {"PeakTech: a zero byte among the digits is a damaged line", 36,
         {"401234100000\r\n", "401234100000\r\n", std::string("4012\0" "4100000\r\n", 14)}, {0.1234, 0}, "0.1234 V"},
        {"PeakTech: a line of 13 bytes is dropped", 36, {"401234100000\r\n", "40123410000\r\n", "401234100000\r\n"},
         {0.1234, 0}, "0.1234 V"},
        {"UT70B: 0.123 kOhm", 29, {"101233000000"}, {123, 0}, " 0.123 kOhm"},
        {"UT70B: 11 bytes are ignored", 29, {"10123300000"}, {0, 0}, ""},
        {"UT70B: overload", 29, {"101233100000"}, {0, 5}, " O.L kOhm"},
        {"UT70B: negative millivolts", 29, {"01234;400000"}, {-0.1234, 0}, "-123.4 mV"},
        {"UT70B: degrees Celsius", 29, {"001234800000"}, {123, 0}, " 0123  \xB0" "C"},
    };
}

// The order of entries matters to FirstReadingFrames: for type 36 it passes over the first, whose
// values are all 0, and can take the second.
const TGoldenRegistration RangeFunctionRegistered(&RangeFunctionFrames);

} // namespace
