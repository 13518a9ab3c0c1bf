// The meters' lines as the meters send them, written from what each meter
// sends and shows, not from the decoders: per meter two good frames of
// different readings, what each reads on every channel and on the display,
// the lengths a frame may have, and the lengths that make no reading.
#pragma once

#include <string>
#include <vector>

struct TMeterReading {
    std::vector<double> Values;  // channels 1.., the overrange channel included
    std::string Display;
};

struct TTableLine {
    const char* Name;
    unsigned char Type;
    std::string First;           // a good frame ...
    TMeterReading FirstReading;  // ... and what it reads
    std::string Next;            // another one, read after it
    TMeterReading NextReading;
    // Frames in a row before one reads (a meter that waits for the same
    // function and range, or for the next frame's start).
    int Repeat = 1;
    // The frame's last byte shows on the display as it came.
    bool EndShown = false;
    // Nothing the meter sends marks its frame's length, and no field of it
    // is tested: a byte lost or added among its data shifts the bytes after
    // it, which are read where they fall.
    bool ReadsShifted = false;
    // Next with bytes appended that still reads as Next (the frame may be
    // longer), and Next cut or lengthened so that it makes no reading.
    std::vector<std::string> LongerReads = {};
    std::vector<std::string> NoReading = {};
    // Nothing marks the frame's start, end or length: a record cut short,
    // or the rest of one a reception starts inside, reads what it holds.
    bool ReadsCut = false;
    // What the display shows of two frames that came as one; empty: Next's.
    std::string MergedDisplay = {};
    // Deliveries (each the writes that one frame window, read or poll takes)
    // that the protocol read as it stands turns into a reading that is
    // neither First's nor Next's: after First, each changes nothing.
    std::vector<std::vector<std::string>> Damaged = {};
    // The disturbances that take the next frame with it: the frames start
    // again only after the next end (or the next reads).
    std::vector<std::string> NextLostAfter = {};
};

inline std::string Cr(const std::string& s) { return s + "\r"; }
inline std::string CrLf(const std::string& s) { return s + "\r\n"; }

// A 23-byte VC 870 frame: function, mode, range, main digits, second digits,
// flags at 15 and 20 ("0": none of them set).
inline std::string Vc870(const std::string& mainDigits)
{
    return "0" "0" "1" + mainDigits + "00000" "00" "0" "0000" "0" "00";
}

// A PCE-T390 set: channels 1 to 4, degrees C, point position 1 (channel 3:
// 2), channel 2 negative.
inline std::string PceSet(const std::string& d1, const std::string& d2, const std::string& d3, const std::string& d4)
{
    return "00101" "01" + d1 + "\r" + "00201" "11" + d2 + "\r" + "00301" "02" + d3 + "\r" + "00401" "01" + d4 + "\r";
}

inline const std::vector<TTableLine>& MeterLines()
{
    static const std::vector<TTableLine> lines = {
        // A record: mode 1-2, number 3-9, unit 10-13, CR. Damaged: a window
        // that began inside a record and ended inside the next (its CR among
        // the digits), a letter or a zero byte (in the window's end) among them.
        {.Name = "Metex", .Type = 0, .First = Cr("DC -1.234   V"), .FirstReading = {{-1.234, 0.0}, "DC -1.234   V\r"},
         .Next = Cr("DC  5.678   V"), .NextReading = {{5.678, 0.0}, "DC  5.678   V\r"}, .EndShown = true,
         .NoReading = {"DC  5.678   V", Cr("DC  5.678   V") + "x"},
         .Damaged = {{".234   V\r", "DC  5"}, {" -1.234   V\r", "DC"}, {"\r", "DC  5.678   V"}, {Cr("DC  5.6X8   V")},
                     {Cr("DC  X.678   V")},
                     {"DC  5", std::string(".6\0" "78   V\r", 9)}}},
        {.Name = "MetexFourRecords", .Type = 1,
         .First = Cr("DC  01.23  mV") + Cr("    01.00    ") + Cr("AC  00.10   A") + Cr("TE   0023   C"),
         .FirstReading = {{0.00123, 0.001, 0.10, 23.0, 0.0}, "DC  01.23  mV\r"},
         .Next = Cr("DC  02.50  mV") + Cr("    03.00    ") + Cr("AC  00.20   A") + Cr("TE   0030   C"),
         .NextReading = {{0.0025, 0.003, 0.2, 30.0, 0.0}, "DC  02.50  mV\r"},
         .NoReading = {Cr("DC  02.50  mV") + Cr("    03.00    ") + Cr("AC  00.20   A")},
         .Damaged = {{Cr("DC  02.50  mV") + Cr("    03.00    ") + Cr("AC  00.X0   A") + Cr("TE   0030   C")}}},
        {.Name = "ME22", .Type = 4, .First = Cr("DC -1.234   V"), .FirstReading = {{-1.234, 0.0}, "DC -1.234   V\r"},
         .Next = Cr("DC  5.678   V"), .NextReading = {{5.678, 0.0}, "DC  5.678   V\r"}, .EndShown = true,
         .Damaged = {{".234   V\r", "DC  5"}, {Cr("DC  5.6X8   V")}}},
        {.Name = "ME32", .Type = 5, .First = Cr("DC -1.234   V"), .FirstReading = {{-1.234, 0.0}, "DC -1.234   V\r"},
         .Next = Cr("DC  5.678   V"), .NextReading = {{5.678, 0.0}, "DC  5.678   V\r"}, .EndShown = true,
         .Damaged = {{".234   V\r", "DC  5"}, {Cr("DC  5.6X8   V")}}},
        {.Name = "ME42", .Type = 11, .First = Cr("DC -1.234   V"), .FirstReading = {{-1.234, 0.0}, "DC -1.234   V\r"},
         .Next = Cr("DC  5.678   V"), .NextReading = {{5.678, 0.0}, "DC  5.678   V\r"}, .EndShown = true,
         .Damaged = {{".234   V\r", "DC  5"}, {Cr("DC  5.6X8   V")}}},
        {.Name = "VC6x0", .Type = 7, .First = Cr("FR  1.234  Hz"), .FirstReading = {{1234.0}, "FR  1.234 kHz\r"},
         .Next = Cr("DC  12.34   V"), .NextReading = {{12.34}, "DC  12.34   V\r"}, .EndShown = true,
         .NoReading = {"DC  12.34   V"},
         .Damaged = {{"34  Hz\r", "DC  12."}, {"\r", "DC  12.34   V"}, {Cr("DC  1X.34   V")}, {"DC  12", std::string(".\0" "4   V\r", 7)}}},
        // Number 1-8, unit 9-11 (F8h the degree sign), more than 11 bytes with
        // a blank or "z" at 11. Damaged: a window begun inside a line, a zero
        // byte (in the window's end) among the digits.
        {.Name = "VC350Old", .Type = 6, .First = Cr(" 1.234  kHz"), .FirstReading = {{1234.0, 0.0}, " 1.234  kHz"},
         .Next = Cr("  23.5  \xF8" "C "), .NextReading = {{23.5, 0.0}, "  23.5  \xB0" "C "},
         .LongerReads = {Cr("  23.5  \xF8" "C ") + "\n"},
         .Damaged = {{"Hz\r" + Cr("  23.5  \xF8" "C ")}, {"  2", std::string("\0.5  \xF8" "C \r", 9)}}},
        {.Name = "VC350New", .Type = 8, .First = Cr(" 1.234  kHz"), .FirstReading = {{1234.0, 0.0}, " 1.234  kHz"},
         .Next = Cr("  23.5  \xF8" "C "), .NextReading = {{23.5, 0.0}, "  23.5  \xB0" "C "},
         .LongerReads = {Cr("  23.5  \xF8" "C ") + "\n"}, .Damaged = {{"Hz\r" + Cr("  23.5  \xF8" "C ")}}},
        // Mode 1-2, the number from 3 to its last digit, the unit; up to CR LF.
        // Damaged: a line whose start was missed, a garbled or zero byte among
        // the digits, a line cut short joined to the next. Nothing marks a
        // line's start: a line cut short joins the next, which its own rule
        // (at most 14 characters before the CR) drops with it.
        {.Name = "VC6x5", .Type = 13, .First = CrLf("  -0.5  mV"), .FirstReading = {{-0.0005}, "  -0.5  mV"},
         .Next = CrLf("DC+12.5 V"), .NextReading = {{12.5}, "DC+12.5 V"}, .ReadsShifted = true,
         .Damaged = {{"-0.5  mV\r\n"}, {"mV\r\n"}, {"2.5 V\r\n"}, {CrLf("DC+1X.5 V")},
                     {std::string("DC+1\0" "2.5 V\r\n", 11)}, {"  1", CrLf("  5.678 V")}},
         .NextLostAfter = {"CutShort"}},
        // STX, mode, number 3-8, unit 9-12, number 15-20, unit 21-24: a frame
        // reads at the next one's STX. Damaged: a frame cut short, one without
        // its second reading, none at all, a garbled or zero byte among the
        // digits. A byte lost or added moves the fields: a frame of another
        // length than the fields' is no reading.
        {.Name = "GDM703", .Type = 3, .First = "\x02" "DC 1.234V      50.00Hz  ",
         .FirstReading = {{1.234, 50.0}, "1.234 V"}, .Next = "\x02" "DC50.000kOhm    1.00kHz ",
         .NextReading = {{50000.0, 1000.0}, "50.000 kOhm"}, .Repeat = 2,
         .Damaged = {{"\x02" "DC 4.5"}, {"\x02" "DC 1.234V   "}, {"\x02"}, {"\x02" "DC 1X234V      50.00Hz  "},
                     {std::string("\x02" "DC 1.\0" "34V      50.00Hz  ", 25)}}},
        {.Name = "DMM750", .Type = 19, .First = "\x02" "DC 1.234V      50.00Hz  ",
         .FirstReading = {{1.234, 50.0}, "1.234 V"}, .Next = "\x02" "DC50.000kOhm    1.00kHz ",
         .NextReading = {{50000.0, 1000.0}, "50.000 kOhm"}, .Repeat = 2,
         .Damaged = {{"\x02" "DC 4.5"}, {"\x02" "DC 1X234V      50.00Hz  "}}},
        {"VC9x0", 21, CrLf("123402400"), {{1234.0}, " 1.234 kOhm"}, CrLf("123451104"), {{-1.2345}, "-1.2345 V"}, 1,
         false, true, {"123451104", "123451104\r", CrLf("123451104") + "0000"}},
        {"UT803", 27, CrLf("000234<00"), {{-23.0, 0.0}, "-0023  \xB0" "C"}, CrLf("012341800"), {{1.234, 0.0}, " 1.234 V"},
         1, false, true, {"012341800", "012341800\r", CrLf("012341800") + "0"}},
        {"UT803II", 32, CrLf("000234<00"), {{-23.0, 0.0}, "-0023  \xB0" "C"}, CrLf("012341800"),
         {{1.234, 0.0}, " 1.234 V"}, 1, false, true, {"012341800", "012341800\r", CrLf("012341800") + "0"}},
        {.Name = "UT61E", .Type = 33, .First = CrLf("012345;00000"), .FirstReading = {{1.2345, 0.0}, " 1.2345 V"},
         .Next = CrLf("112345;00000"), .NextReading = {{12.345, 0.0}, " 12.345 V"}},
        // Segment bits in the low nibbles, the byte's place in the high ones,
        // E8h the end: "DC 1.234 V", then "AC 12.34 V".
        {.Name = "VC8x0", .Type = 14,
         .First = "\x14\x20\x35\x4D\x5B\x61\x7F\x82\x97\xA0\xB0\xC0\xD4\xE8", .FirstReading = {{1.234}, "DC  1.234 V"},
         .Next = "\x18\x20\x35\x45\x5B\x69\x7F\x82\x97\xA0\xB0\xC0\xD4\xE8", .NextReading = {{12.34}, "AC  12.34 V"},
         .LongerReads = {"\x18\x20\x35\x45\x5B\x69\x7F\x82\x97\xA0\xB0\xC0\xD4\xE8\x55"},
         .NoReading = {"\x18\x20\x35\x45\x5B\x69\x7F\x82\x97\xA0\xB0\xC0\xD4"}},
        // Each byte's place in its high nibble, four segment bits in the low
        // one: "1.234 V", then "-12.340 V". Fourteen bytes from a first tag
        // on are a frame, and what came with them is dropped: a frame that
        // lost a byte or was cut short takes the next one's start with it.
        {.Name = "DT4000ZC", .Type = 20,
         .First = "\x14\x20\x35\x4D\x5B\x61\x7F\x82\x97\xA0\xB0\xC0\xD4\xE0", .FirstReading = {{1.234}, "1.234 V"},
         .Next = "\x14\x28\x35\x45\x5B\x69\x7F\x82\x97\xA0\xB0\xC0\xD4\xE0", .NextReading = {{-12.34}, "-12.340 V"},
         .NextLostAfter = {"LostByte", "CutShort"}},
        // Character pairs of the display bits between "[" and "]": five
        // digits with the point at bit 68, "m" and "V". The first text of a
        // range only records it.
        {.Name = "VC608", .Type = 15, .First = "[0=0=0=0=0=0<5=5<>=0=0=?4;40=21]", .FirstReading = {{0.01689}, "016.89 mV"},
         .Next = "[0=0=0=0=0=0=5:36?=0=0=24;30=21]", .NextReading = {{0.12345}, "123.45 mV"}, .Repeat = 2},
        {"VC870", 30, Vc870("12345"), {{12.345, 0.0, 0.0}, " 12.345 V"}, Vc870("23456"), {{23.456, 0.0, 0.0}, " 23.456 V"},
         3, false, true, {Vc870("23456") + "0", CrLf(Vc870("23456")), Vc870("23456") + "0000000000"},
         {Vc870("23456").substr(0, 22)}},
        {"VC850", 31, CrLf(std::string("+0123") + "0\x32\x31\x01\x04\x01" "0"), {{1.23, 0.0}, " 01.23 V"},
         CrLf(std::string("-0456") + "0\x34\x31\x01\x04\x01" "0"), {{-45.6, 0.0}, "-045.6 V"}, 1, false, true,
         {std::string("-0456") + "0\x34\x31\x01\x04\x01" "0", CrLf(std::string("-0456") + "0\x34\x31\x01\x04\x01" "0") + "00"},
         {std::string("-0456") + "0\x34\x31\x01\x04\x01"}},
        // A frame that does not end in CR LF purges the line: what came
        // after it goes too.
        {.Name = "DPM8xx", .Type = 25, .First = CrLf("41234; xx"), .FirstReading = {{1234.0}, " 1234 V"},
         .Next = CrLf("31500;$xx"), .NextReading = {{-150.0}, "-1500 V"}, .NextLostAfter = {"CutShort"}},
        {.Name = "BenningMM10", .Type = 26, .First = CrLf("215003 xx"), .FirstReading = {{15000.0}, "15.000 KOhm"},
         .Next = CrLf("012341 xx"), .NextReading = {{1.234}, "1.234 V"}},
        // A line is exactly 14 bytes up to its LF: one cut short or without
        // its LF joins the next, which its own rule drops with it.
        {.Name = "PeakTech3430", .Type = 36, .First = CrLf("112345100000"), .FirstReading = {{1.2345, 0.0}, "1.2345 V"},
         .Next = CrLf("123456100000"), .NextReading = {{2.3456, 0.0}, "2.3456 V"}, .Repeat = 2,
         .NextLostAfter = {"GarbledEnd", "CutShort"}},
        // Range, digits, function, flags (bit 2 minus), at least 12 bytes.
        {"UT70B", 29, CrLf("101233000000"), {{123.0, 0.0}, " 0.123 kOhm"}, CrLf("056781400000"),
         {{-5.678, 0.0}, "-5.678 V"}, 1, false, true, {"056781400000", CrLf("056781400000") + "00"},
         {"05678140000"}},
        // Function code, range code, flags (bit 4 minus), digits 7-10; at least 12 bytes.
        {"UT70D", 28, CrLf("0\xE0\x8A" "0\x80" "01234"), {{1234.0, 0.0}, " 1.234 kOhm"},
         CrLf("0\xD8" "\x80" "0\x90" "05678"), {{-5.678, 0.0}, "-5.678 V"}, 1, false, true,
         {CrLf("0\xD8" "\x80" "0\x90" "05678") + "00"}, {std::string("0\xD8" "\x80" "0\x90" "05678\r")}},
        // Function, point code and sign, main digits, sub flags and digits: 9 bytes.
        {"MS1280", 23, std::string("\x00\x01\x08\x12\x34\x08\x56\x78\x00", 9), {{1.234, 5.678, 0.0}, "1.234 V"},
         std::string("\x00\x01\x14\x05\x67\x02\x02\x50\x00", 9), {{-5.67, 25.0, 0.0}, "-05.67 V"}, 1, false,
         false, {}, {std::string("\x00\x01\x14\x05\x67\x02\x02\x50", 8)}},
        // Code 4-5, sign 6, point 7, digits 8-15: the first 16 characters of
        // a window. Damaged: a record that lost a byte with the next one in
        // its window, a letter, "E" or a zero byte (in the window's end) among the digits.
        {.Name = "Manometer910", .Type = 34, .First = Cr("\x02" "418601" "00010235"),
         .FirstReading = {{102350.0, 1023.5}, "1023.500 mbar"}, .Next = Cr("\x02" "418612" "00012345"),
         .NextReading = {{-12345.0, -123.45}, "-123.450 mbar"}, .ReadsShifted = true,
         .LongerReads = {Cr("\x02" "418612" "00012345") + "\n"}, .NoReading = {"\x02" "418612" "00012345"},
         .Damaged = {{Cr("\x02" "418601" "0010235") + Cr("\x02" "418612" "00012345")},
                     {Cr("\x02" "418601" "0001X235")}, {Cr("\x02" "418601" "0001E235")},
                     {"\x02" "4186010", std::string("001\0" "235\r", 8)}}},
        // Four 16-character records, channel at 3, unit code 4-5 (1: degrees
        // C), sign 6, point 7, digits 8-15; the line shows at channel 4, with
        // what came of it (a line missing a damaged record shows the others,
        // one a reception starts inside the records it holds).
        // Damaged: channel 4's record with an unknown code.
        {.Name = "PCET390", .Type = 35, .First = PceSet("00000235", "00000052", "00001234", "00001000"),
         .FirstReading = {{23.5, -5.2, 12.34, 100.0}, "23.500;-5.200;12.340;100.000;\xB0" "C"},
         .Next = PceSet("00000241", "00000053", "00001235", "00001001"),
         .NextReading = {{24.1, -5.3, 12.35, 100.1}, "24.100;-5.300;12.350;100.100;\xB0" "C"}, .ReadsCut = true,
         .Damaged = {{PceSet("00000241", "00000053", "00001235", "00001001").replace(51, 2, "03")}}},
        // Mode word, number, unit word; more than 5 characters.
        {.Name = "PR506", .Type = 2, .First = Cr("DC -0.123 V"), .FirstReading = {{-0.123, 0.0}, "-0.123 V\r"},
         .Next = Cr("DC 5.678 V"), .NextReading = {{5.678, 0.0}, " 5.678 V\r"}, .EndShown = true, .ReadsShifted = true,
         .ReadsCut = true, .MergedDisplay = " 5.678  V"},
        // Speed at 9-16, the second reading at 1-7 with its prefix at 7.
        {.Name = "Anemometer8903", .Type = 9, .First = "  1.2 k   23.4 C", .FirstReading = {{23.4, 1200.0}, ""},
         .Next = "  3.5     12.5 C", .NextReading = {{12.5, 3.5}, ""}, .ReadsShifted = true, .ReadsCut = true},
        // Temperature ending in C within 1-9, humidity ending in % within 8-15.
        {.Name = "Hygrometer8711", .Type = 10, .First = Cr(" 23.4C  45.6%  "), .FirstReading = {{45.6, 23.4}, ""},
         .Next = Cr(" 21.0C  50.5%  "), .NextReading = {{50.5, 21.0}, ""}, .ReadsShifted = true, .ReadsCut = true},
        // Sign, number at 3-10, unit at 12-14: a unit means the reading is ready.
        {.Name = "Sartorius", .Type = 12, .First = CrLf("-    12.34 g"), .FirstReading = {{-12.34, 5.0}, ""},
         .Next = CrLf("+    56.78 g"), .NextReading = {{56.78, 5.0}, ""}, .ReadsShifted = true, .ReadsCut = true},
        {.Name = "Thermometer8851", .Type = 16, .First = Cr("  23.5 C"), .FirstReading = {{23.5}, ""},
         .Next = Cr(" -10.2 C"), .NextReading = {{-10.2}, ""}, .ReadsShifted = true, .ReadsCut = true},
        // The second sensor at 10-23.
        {.Name = "Thermometer8856", .Type = 18, .First = Cr("  23.5 C   -10.2 C"), .FirstReading = {{23.5, -10.2}, ""},
         .Next = Cr("  25.0 C    30.5 C"), .NextReading = {{25.0, 30.5}, ""}, .ReadsShifted = true, .ReadsCut = true},
        {.Name = "Manometer82xxx", .Type = 17, .First = Cr("1013.2 mbar"), .FirstReading = {{1013.2}, ""},
         .Next = Cr(" 998.7 mbar"), .NextReading = {{998.7}, ""}, .ReadsShifted = true, .ReadsCut = true},
        // Exactly 16 characters: unit at 5, range at 7, count at 12-15.
        {.Name = "LX1108", .Type = 22, .First = "0000501" "0000" "1234" "0", .FirstReading = {{123.4, 0.0, 0.0, 5.0}, "123.4 Lux"},
         .Next = "0000002" "0000" "5678" "0", .NextReading = {{56.78, 0.0, 0.0, 0.0}, "56.78 Fc"},
         .NoReading = {"0000002" "0000" "5678", "0000002" "0000" "5678" "00"}},
    };
    return lines;
}

// The serial meter of the type loses the whole frame after one the
// disturbance hit (a frame that lost its end is one cut short).
inline bool NextFrameLost(unsigned char type, std::string disturbance)
{
    if (disturbance == "LostEndByte")
        disturbance = "CutShort";
    if (disturbance == "GarbledEndByte")
        disturbance = "GarbledEnd";
    if (disturbance == "ShiftedStart")
        disturbance = "StartInside";
    if (disturbance == "ExtraByte")
        disturbance = "AddedByte";
    for (const TTableLine& line : MeterLines())
        if (line.Type == type)
            for (const std::string& name : line.NextLostAfter)
                if (name == disturbance)
                    return true;
    return false;
}
