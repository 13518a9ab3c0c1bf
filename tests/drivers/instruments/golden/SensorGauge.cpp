// The sensor, gauge and balance meters: anemometer, hygrometer,
// thermometers, manometers, balance, PCE-T390 and LX 1108, each as frame
// sequences on a fresh decoder: fields, units, short and broken records.
#include "GoldenFrames.h"

namespace {

// Entries without a display text leave it unchecked, while "" demands an empty one. Damaged frames
// mostly follow a good one, so the expected values are the good frame's and show that nothing was
// overwritten. PresetFrame serves where 0 would not tell an untouched channel from one set to 0:
// "1E308 G" multiplies by 1E9, past the largest double of about 1.8E308, so the speed stays
// Unchanged while 23.4 is still read. "\x02" is split from the digits after it because a hex
// escape takes every hex digit that follows, and a zero byte needs the explicit length.
std::vector<TGoldenFrame> SensorGaugeFrames()
{
    // Values follow the channels, not the text: the hygrometer sends temperature first but has
    // humidity in channel 1. A manometer 910 record holds a two-digit unit code, sign, point
    // position and eight digits: 86, 0, 1, 00010235 is 1023.5 mbar, with 102350 Pa in channel 1. A
    // PCE-T390 record has the probe number, unit, sign, point position and digits: 2, 01, 1, 1,
    // 00000100 is -10.0 °C. A repeated probe overwrites its channel, yet both texts stay in the
    // display. For the LX 1108, 5 in channel 2 marks overrange, in channel 3 underrange.
    return {
        {"anemometer: speed with its prefix, temperature", 9, {"  1.2 k   23.4 C"}, {23.4, 1200}},
        // No length is given: a speed field the frame does not hold has no digit, so 0.
        {"anemometer: a frame shorter than its fields reads the positions it holds", 9, {"  1.2 k   23.4 C", "  9.9 k  "},
         {0, 9900}},
        {"anemometer: a zero byte among the digits is a damaged frame", 9,
         {"  1.2 k   23.4 C", std::string("  1.2 k   2\0" ".4 C", 16)}, {23.4, 1200}},
        // No channel holds a value an 8-byte float cannot: the speed stays.
        PresetFrame("anemometer: a speed beyond any value", TMeterBus::Serial, 9, "1E308 G   23.4 C", {23.4, Unchanged},
                    UnchangedText),
        {"hygrometer: humidity and temperature", 10, {" 23.4C  45.6%  \r"}, {45.6, 23.4}},
        {"hygrometer: no % leaves both", 10, {" 23.4C  45.6%  \r", " 11.1C  22.2   \r"}, {45.6, 23.4}},
        {"hygrometer: Fahrenheit as shown", 10, {" 74.1F  45.6%  \r"}, {45.6, 74.1}},
        {"hygrometer: a zero byte among the digits is a damaged frame", 10,
         {" 23.4C  45.6%  \r", std::string(" 23.4C  4\0" ".6%  \r", 16)}, {45.6, 23.4}},
        {"thermometer 8851", 16, {"  21.5 C \r"}, {21.5}},
        {"thermometer 8851: a zero byte among the digits is a damaged frame", 16,
         {"  21.5 C \r", std::string("  2\0" ".5 C \r", 10)}, {21.5}},
        {"thermometer 8856: two probes", 18, {"  21.5 C      -3.2 C   \r"}, {21.5, -3.2}},
        {"thermometer 8856: first probe without C or F leaves both", 18,
         {"  21.5 C      -3.2 C   \r", "  99.9 X      -7.7 C   \r"}, {21.5, -3.2}},
        {"manometer 82...: the first number", 17, {"P 1013.25 hPa\r"}, {1013.25}},
        {"manometer 82...: eight characters of it", 17, {"123456789"}, {12345678}},
        {"manometer 82...: a zero byte among the digits is a damaged frame", 17,
         {"P 1013.25 hPa\r", std::string("P 10\0" "3.25 hPa\r", 14)}, {1013.25}},
        {"balance: negative weight with unit", 12, {"-    12.34 g\r\n"}, {-12.34, 5.0}},
        {"balance: no unit, not ready", 12, {"+    12.34      \r\n"}, {12.34, 0.0}},
        {"balance: a zero byte among the digits is a damaged frame", 12,
         {"-    12.34 g\r\n", std::string("-    1\0" ".34 g\r\n", 14)}, {-12.34, 5.0}},
        {"manometer 910: 1023.5 mbar", 34, {"\x02" "41860100010235\r"}, {102350, 1023.5}, "1023.500 mbar"},
        {"manometer 910: negative psi", 34, {"\x02" "41231200001500\r"}, {-15.0 * 6894.757293178, -15.0}, "-15.000 psi"},
        {"manometer 910: unknown unit code", 34, {"\x02" "41860100010235\r", "\x02" "41990100020000\r"},
         {102350, 1023.5}, "1023.500 mbar"},
        {"manometer 910: code not a number", 34, {"\x02" "41860100010235\r", "\x02" "41X60100020000\r", "\x02" "418x0100020000\r"},
         {102350, 1023.5}, "1023.500 mbar"},
        {"manometer 910: a zero byte among the digits is a damaged record", 34,
         {"\x02" "41860100010235\r", std::string("\x02" "418601000\0" "0235\r", 16)}, {102350, 1023.5}, "1023.500 mbar"},
        {"manometer 910: short record", 34, {"\x02" "4186010001023"}, {0, 0}, ""},
        // The point stands before position 9 - dp of the eight digits.
        {"manometer 910: point position 0", 34, {"\x02" "41860012345678\r"}, {1234567800, 12345678}, "12345678.000 mbar"},
        {"manometer 910: point position 4", 34, {"\x02" "41860412345678\r"}, {123456.78, 1234.5678}, "1234.568 mbar"},
        {"manometer 910: point position 7", 34, {"\x02" "41860712345678\r"}, {123.45678, 1.2345678}, "1.235 mbar"},
        {"manometer 910: point position 8", 34, {"\x02" "41860812345678\r"}, {12.345678, 0.12345678}, "0.123 mbar"},
        {"manometer 910: negative, point position 8", 34, {"\x02" "41861812345678\r"}, {-12.345678, -0.12345678},
         "-0.123 mbar"},
        PresetFrame("manometer 910: point position 9 is dropped", TMeterBus::Serial, 34, "\x02" "41860912345678\r",
                    {Unchanged, Unchanged}, UnchangedText),
        {"PCE-T390: four probes in one window", 35,
         {"\x02" "41010100000235\r" "\x02" "42011100000100\r" "\x02" "43010100001000\r" "\x02" "44010200000012\r"},
         {23.5, -10.0, 100.0, 0.12}, "23.500;-10.000;100.000;0.120;\xB0" "C"},
        {"PCE-T390: a probe missing", 35,
         {"\x02" "41010100000235\r" "\x02" "420101" "0000\x18\x18\x18\x18\r" "\x02" "43010100001000\r"
          "\x02" "44010200000012\r"},
         {23.5, 0.0, 100.0, 0.12}, "23.500;-----;100.000;0.120;\xB0" "C"},
        {"PCE-T390: records split across windows", 35,
         {"\x02" "41020100000235\r" "\x02" "42020", "100000100\r" "\x02" "43020100001000\r" "\x02" "44020100000012\r"},
         {23.5, 10.0, 100.0, 1.2}, "23.500;10.000;100.000;1.200;\xB0" "F"},
        // Channel 1 begins a line: what came of a line that lost its last
        // records is not shown with the next one.
        {"PCE-T390: a line whose last records were lost ends at the next channel 1", 35,
         {"\x02" "41010100000235\r" "\x02" "42010100000100\r" "\x02" "41010100000111\r" "\x02" "42010100000222\r"
          "\x02" "43010100000333\r" "\x02" "44010100000444\r"},
         {11.1, 22.2, 33.3, 44.4}, "11.100;22.200;33.300;44.400;\xB0" "C"},
        {"PCE-T390: a repeated channel stays in the line", 35,
         {"\x02" "42010100000100\r" "\x02" "42010100000200\r" "\x02" "43010100001000\r" "\x02" "44010200000012\r"},
         {0, 20.0, 100.0, 0.12}, "10.000;20.000;100.000;0.120;\xB0" "C"},
        {"PCE-T390: point positions 8, 0, 4 and 2", 35,
         {"\x02" "41010812345678\r" "\x02" "42010000000012\r" "\x02" "43011400001000\r" "\x02" "44010200000012\r"},
         {0.12345678, 12.0, -0.1, 0.12}, "0.123;12.000;-0.100;0.120;\xB0" "C"},
        {"PCE-T390: channel 5 dropped", 35, {"\x02" "45010100000235\r"}, {0, 0, 0, 0}, ""},
        // Nothing but the length and the fields marks a record: other bytes
        // at positions 1, 2 and 16 read the same.
        {"PCE-T390: records read by their fields alone", 35,
         {"AB1010100000235Z" "  2011100000100 " "AB3010100001000Z" "AB4010200000012Z"},
         {23.5, -10.0, 100.0, 0.12}, "23.500;-10.000;100.000;0.120;\xB0" "C"},
        {"PCE-T390: a record that lost its 16th character costs nothing", 35,
         {"\x02" "41010100000235" "\x02" "42011100000100\r" "\x02" "43010100001000\r" "\x02" "44010200000012\r"},
         {23.5, -10.0, 100.0, 0.12}, "23.500;-10.000;100.000;0.120;\xB0" "C"},
        // A line that lost a record shows the records that came; the next
        // whole one shows whole.
        {"PCE-T390: a line that lost a record shows the others", 35,
         {"\x02" "41010100000235\r" "\x02" "4201110000100\r" "\x02" "43010100001000\r" "\x02" "44010200000012\r"},
         {23.5, 0, 100.0, 0.12}, "23.500;100.000;0.120;\xB0" "C"},
        {"PCE-T390: the line after a line that lost a record", 35,
         {"\x02" "41010100000235\r" "\x02" "4201110000100\r" "\x02" "43010100001000\r" "\x02" "44010200000012\r",
          "\x02" "41010100000111\r" "\x02" "42010100000222\r" "\x02" "43010100000333\r" "\x02" "44010100000444\r"},
         {11.1, 22.2, 33.3, 44.4}, "11.100;22.200;33.300;44.400;\xB0" "C"},
        {"LX 1108: 123.4 Lux", 22, {"\x02" "40150100001234\r"}, {123.4, 0, 0, 5}, "123.4 Lux"},
        {"LX 1108: foot-candles, range 8", 22, {"\x02" "40140800000012\r"}, {1200, 0, 0, 0}, "001200 Fc"},
        {"LX 1108: overrange", 22, {"\x02" "4015010000\x18\x18\x18\x18\r"}, {0, 5, 0, 5}, "000.0 Lux"},
        {"LX 1108: underrange", 22, {"\x02" "4015020000\x19\x19\x18\x18\r"}, {0, 0, 5, 5}, "00.00 Lux"},
        {"LX 1108: unknown range reads as range 0", 22, {"\x02" "40150500001234\r"}, {1234, 0, 0, 5}, "1234 Lux"},
        {"LX 1108: digits not decimal", 22, {"\x02" "40150100001234\r", "\x02" "401501000012a4\r"}, {123.4, 0, 0, 5},
         "123.4 Lux"},
        {"LX 1108: not 16 characters", 22, {"\x02" "40150100001234\r\n"}, {0, 0, 0, 0}, ""},
    };
}

// Registration keeps the function's address, so the table is built when AllGoldenFrames asks for
// it. Entries can be added freely, but a new one placed before the others of its type may become
// the one FirstReadingFrames picks. For type 34 that is now the 1023.5 mbar record: a single frame
// of at least four bytes with a value that is neither 0 nor Unchanged. Entries with differing
// frames, such as a good record followed by a damaged one, are passed over.
const TGoldenRegistration SensorGaugeRegistered(&SensorGaugeFrames);

} // namespace
