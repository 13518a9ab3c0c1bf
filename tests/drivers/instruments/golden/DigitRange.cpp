// The digit-and-range meters: VC 920/940/960, UT803 and UT803-V2, UT61E,
// VC 870, each frame on the serial decoder and its USB twin. Every function
// row of the point tables, the prefix changes by range, the others columns,
// signs, overloads and the frames too short to read.
#include "GoldenFrames.h"

namespace {

// Packs each digit as 0x30 plus its low four bits. '0' to '9' come out as they went in, and ':'
// counts as ten and stays 0x3A, which is how the tables spell an overload digit. Other characters
// are folded into 0x30..0x3F and not rejected: 'a' would become '1'.
std::string DigitBytes(const std::string& digits)
{
    std::string bytes;
    for (const char d : digits)
        bytes += static_cast<char>(0x30 | ((d - '0') & 0x0F));
    return bytes;
}

// ---- VC 920/940/960: digits 0..4, range 5, function 6, flags 8 (bit 2 minus).

std::string VC9x0(const std::string& digits, int range, int function, bool minus = false)
{
    // Nine bytes, with the line end left to the caller: "12345", range 2, function 1 gives
    // "123452100", and minus turns the last byte into '4'. Functions 10 to 15 become ':' to '?'.
    // Range and function must stay within 0..15, since 16 would come out as 0x30 again.
    return DigitBytes(digits) + char(0x30 | range) + char(0x30 | function) + '0' + char(0x30 | (minus ? 4 : 0));
}

// One row is one frame and the reading expected from it; the number goes to channel 1 and the text
// to the display.
struct TVC9x0Case {
    const char* Name;
    const char* Digits;
    int Range, Function;
    bool Minus;
    // In the base unit whatever prefix the display shows: 123.45 mV is 0.12345 here.
    double Value;
    // The exact text: a minus or a blank first, then the digits, a blank and the unit.
    const char* Display;
};

// The resistance rows send a 0 as fifth digit and expect only four digits on the display: "12340"
// in range 2 reads 1234 and shows 1.234 kOhm. In the temperature texts the literal is split after
// \xB0, because a C or F right behind it would be read as more hex digits of the escape.
const TVC9x0Case VC9x0Cases[] = {
    {"None", "12345", 3, 0, false, 123.45, " 123.45 "},
    {"Volt", "12345", 2, 1, false, 12.345, " 12.345 V"},
    {"VoltOthers", "12345", 9, 2, false, 12345, " 12345. V"},
    {"MilliVolt", "12345", 0, 3, false, 0.12345, " 123.45 mV"},
    {"MilliVoltOthers", "12345", 9, 3, false, 12.345, " 12345. mV"},
    {"KiloOhm", "12340", 2, 4, false, 1234, " 1.234 kOhm"},
    {"MegaOhm", "12340", 5, 4, false, 1.234E6, " 1.234 MOhm"},
    {"OhmRange7", "12340", 7, 4, false, 1234, " 1234. Ohm"},
    {"NanoFarad", "12345", 1, 5, false, 12.345E-9, " 12.345 nF"},
    {"MicroFarad", "12345", 4, 5, false, 12.345E-6, " 12.345 uF"},
    {"MilliFarad", "12345", 7, 5, false, 12.345E-3, " 12.345 mF"},
    {"Celsius", "12345", 0, 6, true, -1234.5, "-1234.5 \xB0" "C"},
    {"MicroAmp", "12345", 1, 7, false, 1234.5E-6, " 1234.5 uA"},
    {"MilliAmp", "12345", 0, 8, false, 0.012345, " 12.345 mA"},
    {"Amp", "12345", 3, 9, false, 12.345, " 12.345 A"},
    {"Ohm", "12340", 0, 10, false, 123.4, " 123.4 Ohm"},
    {"Volt11", "12345", 5, 11, false, 1.2345, " 1.2345 V"},
    {"KiloHertz", "12345", 2, 12, false, 1234.5, " 1.2345 kHz"},
    {"MegaHertz", "12345", 6, 12, false, 12.345E6, " 12.345 MHz"},
    {"HertzOthers", "12345", 8, 12, false, 12345, " 12345. Hz"},
    {"Fahrenheit", "12345", 0, 13, false, 1234.5, " 1234.5 \xB0" "F"},
    {"Watt", "12345", 0, 14, false, 1234.5, " 1234.5 W"},
    {"Percent", "12345", 1, 15, false, 1.2345, " 1.2345 %"},
    {"Overload", "1:345", 2, 1, false, 0, " O.L V"},
};

// ---- UT803: range 0 (low nibble), digits 1..4, function 5, flags 6.

enum : int { Overload = 1, Minus = 4, Celsius = 8 };

std::string UT803(int range, const std::string& digits, char function, int flags)
{
    // Nine bytes again, but with the range in front and the function passed as its raw character.
    // Minus | Celsius is 12, so the MinusCelsius row becomes "000234<00".
    return char(0x30 | range) + DigitBytes(digits) + function + char(0x30 | flags) + "00";
}

struct TUT803Case {
    const char* Name;
    int Range;
    const char* Digits;
    char Function;
    int Flags;
    // Overrange is expected on channel 2: 5 when the overload flag is set, otherwise 0.
    double Value, Overrange;
    const char* Display;
};

// The two overload rows differ on purpose. The flag keeps the number 1.234 and raises channel 2 to
// 5, while a ':' among the digits gives 0 on both channels; the display is O.L either way. A
// reading without a decimal point has a second blank before its unit, as in " 1234  Hz".
const TUT803Case UT803Cases[] = {
    {"Volt", 0, "1234", '1', 0, 1.234, 0, " 1.234 V"},
    {"KiloHertz", 1, "1234", '2', 0, 12340, 0, " 12.34 kHz"},
    {"MegaHertz", 3, "1234", '2', 0, 1.234E6, 0, " 1.234 MHz"},
    {"HertzOthers", 9, "1234", '2', 0, 1234, 0, " 1234  Hz"},
    {"Ohm", 0, "1234", '3', 0, 123.4, 0, " 123.4 Ohm"},
    {"KiloOhm", 2, "1234", '3', 0, 12340, 0, " 12.34 kOhm"},
    {"MegaOhm", 4, "1234", '3', 0, 1.234E6, 0, " 1.234 MOhm"},
    {"MinusCelsius", 0, "0023", '4', Minus | Celsius, -23, 0, "-0023  \xB0" "C"},
    {"Fahrenheit", 0, "0023", '4', 0, 23, 0, " 0023  \xB0" "F"},
    {"Diode", 0, "1234", '5', 0, 1234, 0, " 1234  Ohm"},
    {"NanoFarad", 0, "1234", '6', 0, 1.234E-9, 0, " 1.234 nF"},
    {"MicroFarad", 4, "1234", '6', 0, 12.34E-6, 0, " 12.34 uF"},
    {"MilliFarad", 6, "1234", '6', 0, 1.234E-3, 0, " 1.234 mF"},
    {"Amp", 5, "1234", '9', 0, 12.34, 0, " 12.34 A"},
    {"MilliVolt", 4, "1234", ';', 0, 0.1234, 0, " 123.4 mV"},
    {"VoltRange0", 0, "1234", ';', 0, 1.234, 0, " 1.234 V"},
    {"MicroAmp", 1, "1234", '=', 0, 1234E-6, 0, " 1234  uA"},
    {"MilliAmp", 0, "1234", '?', 0, 0.01234, 0, " 12.34 mA"},
    {"Others", 2, "1234", '0', 0, 123.4, 0, " 123.4 "},
    {"OverloadFlag", 0, "1234", '1', Overload, 1.234, 5, " O.L V"},
    {"OverloadDigit", 0, "1:34", '1', 0, 0, 0, " O.L V"},
};

// ---- UT61E: range 0, digits 1..5, function 6, flags 7 (bit 0 overload,
// 2 minus, 3 percent), byte 10 bit 0 frequency mode, CR LF.

enum : int { Percent = 8 };

// Range and function go in as raw characters, so a row can send a range that is no digit, such as
// 'x'. Flag value 8 means percent here, where the UT803 has Celsius.
std::string UT61E(char range, const std::string& digits, char function, int flags, bool frequency = false)
{
    // The result is 14 bytes with CR LF already included, so callers must not append another line
    // end.
    return range + DigitBytes(digits) + function + char(0x30 | flags) + "00" + char(0x30 | (frequency ? 1 : 0)) +
           "0\r\n";
}

// There is no digits field because each row is sent with "12345"; only the scale and the unit
// vary.
struct TUT61ECase {
    const char* Name;
    char Range;
    char Function;
    int Flags;
    bool Frequency;
    double Value, Overrange;
    const char* Display;
};

// The last rows check which byte wins. FrequencyMode sends the ampere function with byte 10 set
// and must read as the KiloHertz row does; Percent sets the flag as well and must show % instead
// of a frequency.
const TUT61ECase UT61ECases[] = {
    {"Amp", '0', '0', 0, false, 12.345, 0, " 12.345 A"},
    {"AmpRange1", '1', '0', 0, false, 123.45, 0, " 123.45 A"},
    {"Volt", '0', '1', 0, false, 1.2345, 0, " 1.2345 V"},
    {"Hertz", '0', '2', 0, false, 123.45, 0, " 123.45 Hz"},
    {"KiloHertz", '3', '2', 0, false, 12345, 0, " 12.345 kHz"},
    {"MegaHertz", '6', '2', 0, false, 12.345E6, 0, " 12.345 MHz"},
    {"Ohm", '0', '3', 0, false, 123.45, 0, " 123.45 Ohm"},
    {"KiloOhm", '1', '3', 0, false, 1234.5, 0, " 1.2345 kOhm"},
    {"MegaOhm", '5', '3', 0, false, 12.345E6, 0, " 12.345 MOhm"},
    {"MegaOhmOthers", 'x', '3', 0, false, 12.345E6, 0, " 12.345 MOhm"},
    {"Function4", '0', '4', 0, false, 1234.5, 0, " 1234.5 "},
    {"Function5", '0', '5', 0, false, 123.45, 0, " 123.45 "},
    {"NanoFarad", '0', '6', 0, false, 12.345E-9, 0, " 12.345 nF"},
    {"MicroFarad", '2', '6', 0, false, 1.2345E-6, 0, " 1.2345 uF"},
    {"MilliFarad", '7', '6', 0, false, 0.12345, 0, " 123.45 mF"},
    {"Milli", '0', '9', 0, false, 0.012345, 0, " 12.345 m"},
    {"MilliVolt", '4', ';', 0, false, 0.12345, 0, " 123.45 mV"},
    {"VoltSemicolon", '0', ';', 0, false, 1.2345, 0, " 1.2345 V"},
    {"MicroAmp", '0', '=', 0, false, 123.45E-6, 0, " 123.45 uA"},
    {"MilliAmp", '1', '?', 0, false, 0.12345, 0, " 123.45 mA"},
    {"Percent", '3', '2', Percent, true, 1234.5, 0, " 1234.5 %"},
    {"FrequencyMode", '3', '0', 0, true, 12345, 0, " 12.345 kHz"},
    {"Minus", '0', '0', Minus, false, -12.345, 0, "-12.345 A"},
    {"Overload", '0', '3', Overload, false, 0, 5, " O.L Ohm"},
};

// ---- VC 870: function 0, mode 1 (bit 0 alternate), range 2, main digits
// 3..7, second digits 8..12, flags 15 (bit 0 overload, 2 minus), byte 20
// bit 0 second display; 23 bytes and CR LF.

std::string VC870(char function, bool alternate, char range, int flags = 0, bool second = false)
{
    // The string constructor around the first byte matters: adding two chars directly would sum
    // them as integers. Both displays have fixed digits, 12345 and 67890.
    return std::string(1, function) + char(0x30 | (alternate ? 1 : 0)) + range + DigitBytes("12345") +
           DigitBytes("67890") + "00" + char(0x30 | flags) + "0000" + char(0x30 | (second ? 1 : 0)) + "00";
}

struct TVC870Case {
    const char* Name;
    char Function;
    bool Alternate;
    char Range;
    int Flags;
    bool Second;
    // Channels 1 to 3 in this order. SecondValue is 0 unless Second is set.
    double Value, SecondValue, Overrange;
    const char* Display;
};

// The second reading has a scale of its own: SecondVolt turns 67890 into 6.789, in step with
// 1.2345, but VoltAmpere pairs 12.345 with 6789.
const TVC870Case VC870Cases[] = {
    {"Volt", '0', false, '0', 0, false, 1.2345, 0, 0, " 1.2345 V"},
    {"VoltRange3", '0', false, '3', 0, false, 1234.5, 0, 0, " 1234.5 V"},
    {"MilliVolt", '1', false, '0', 0, false, 0.12345, 0, 0, " 123.45 mV"},
    {"Degree", '1', true, '0', 0, false, 1234.5, 0, 0, " 1234.5 \xB0"},
    {"Ohm", '2', false, '0', 0, false, 123.45, 0, 0, " 123.45 Ohm"},
    {"KiloOhm", '2', false, '1', 0, false, 1234.5, 0, 0, " 1.2345 kOhm"},
    {"MegaOhm", '2', false, '4', 0, false, 12.345E6, 0, 0, " 12.345 MOhm"},
    {"AlternateOhm", '2', true, '1', 0, false, 123450, 0, 0, " 123.45 k"},
    {"NanoFarad", '3', false, '0', 0, false, 12.345E-9, 0, 0, " 12.345 nF"},
    {"MicroFarad", '3', false, '4', 0, false, 123.45E-6, 0, 0, " 123.45 uF"},
    {"Volt4", '4', false, '2', 0, false, 1.2345, 0, 0, " 1.2345 V"},
    {"Hertz", '5', false, '0', 0, false, 12.345, 0, 0, " 12.345 Hz"},
    {"KiloHertz", '5', false, '3', 0, false, 12345, 0, 0, " 12.345 kHz"},
    {"DutyCycle", '5', true, '0', 0, false, 0.12345, 0, 0, " .12345 %"},
    {"MicroAmp", '6', false, '0', 0, false, 123.45E-6, 0, 0, " 123.45 uA"},
    {"MilliAmp", '7', false, '1', 0, false, 0.12345, 0, 0, " 123.45 mA"},
    {"Amp", '8', false, '5', 0, false, 12.345, 0, 0, " 12.345 A"},
    {"Watt", '9', false, '0', 0, true, 1234.5, 6789.0, 0, " 1234.5 W"},
    {"VoltAmpere", '9', true, '0', 0, true, 12.345, 6789.0, 0, " 12.345 "},
    {"SecondVolt", '0', false, '0', 0, true, 1.2345, 6.789, 0, " 1.2345 V"},
    {"SecondMilliVolt", '1', false, '0', 0, true, 0.12345, 0.6789, 0, " 123.45 mV"},
    {"OtherFunction", ':', false, '0', 0, false, 12.345, 0, 0, " 12.345 "},
    {"Minus", '0', false, '0', Minus, false, -1.2345, 0, 0, "-1.2345 V"},
    {"Overload", '0', false, '0', Overload, false, 0, 0, 5, " O.L V"},
};

// Builds the frames from the tables, each row once for the serial decoder and once for its USB
// twin, then adds the single V2 row and the short frames.
std::vector<TGoldenFrame> DigitRangeFrames()
{
    std::vector<TGoldenFrame> frames;
    for (const TVC9x0Case& c : VC9x0Cases) {
        const std::string frame = VC9x0(c.Digits, c.Range, c.Function, c.Minus);
        // The two numbers are the serial and the USB type code. The serial frame ends in CR LF,
        // the USB one in CR alone.
        AddTwin(frames, std::string("VC9x0_") + c.Name, 21, 1, frame + "\r\n", frame + "\r", {c.Value}, c.Display);
    }
    for (const TUT803Case& c : UT803Cases) {
        const std::string frame = UT803(c.Range, c.Digits, c.Function, c.Flags);
        // The USB twin gets the nine bytes with no line end.
        AddTwin(frames, std::string("UT803_") + c.Name, 27, 4, frame + "\r\n", frame, {c.Value, c.Overrange},
             c.Display);
    }
    for (const TUT61ECase& c : UT61ECases) {
        const std::string frame = UT61E(c.Range, "12345", c.Function, c.Flags, c.Frequency);
        // Both sides get the same bytes, since the builder has already added CR LF.
        AddTwin(frames, std::string("UT61E_") + c.Name, 33, 9, frame, frame, {c.Value, c.Overrange}, c.Display);
    }
    // Two frames of a switching meter are ignored: the fourth of a steady
    // run is read whether or not the second display is on.
    for (const TVC870Case& c : VC870Cases) {
        const std::string frame = VC870(c.Function, c.Alternate, c.Range, c.Flags, c.Second);
        // The closing 4 is the length of the steady run, without which the reading would not be
        // taken.
        AddTwin(frames, std::string("VC870_") + c.Name, 30, 7, frame + "\r\n", frame, {c.Value, c.SecondValue, c.Overrange},
             c.Display, 4);
    }
    // The V2 meter and its cable decode as the UT803.
    const std::string v2 = UT803(2, "1234", '3', 0);
    AddTwin(frames, "UT803II_KiloOhm", 32, 8, v2 + "\r\n", v2, {12340, 0}, " 12.34 kOhm");
    // Frames too short for their format change nothing.
    const std::vector<double> none{Unchanged};
    // One entry a channel, so the meters with an overrange channel need two. The reading check
    // skips entries marked Unchanged.
    const std::vector<double> none2{Unchanged, Unchanged};
    // Eight of nine bytes: the flags byte that carries the sign is missing.
    frames.push_back(PresetFrame("VC9x0_Short", TMeterBus::Serial, 21, VC9x0("12345", 2, 1).substr(0, 8), none, UnchangedText));
    frames.push_back(PresetFrame("UT803_Short", TMeterBus::Serial, 27, UT803(0, "1234", '1', 0).substr(0, 8), none2, UnchangedText));
    // Thirteen of fourteen bytes, so only the final LF is missing.
    frames.push_back(PresetFrame("UT61E_Short", TMeterBus::Serial, 33, UT61E('0', "12345", '1', 0).substr(0, 13), none2,
                      UnchangedText));
    // One byte short of 23. The run of 4 is kept so that the length, not the wait for steady
    // frames, is what stops the reading.
    frames.push_back(PresetFrame("VC870_Short", TMeterBus::Serial, 30, VC870('0', false, '0').substr(0, 22),
                      {Unchanged, Unchanged, Unchanged}, UnchangedText, 4));
    // Cut to 19 bytes, which also removes byte 20 with the second display's bit.
    frames.push_back(PresetFrame("VC870_Short_USB", TMeterBus::Usb, 7, VC870('0', false, '0').substr(0, 19),
                      {Unchanged, Unchanged, Unchanged}, UnchangedText, 4));
    return frames;
}

// Defining this object is what hands the builder over, during static initialisation. The case
// tables hold only constants, so they are ready however early the function is called.
const TGoldenRegistration DigitRangeRegistered(&DigitRangeFrames);

} // namespace
