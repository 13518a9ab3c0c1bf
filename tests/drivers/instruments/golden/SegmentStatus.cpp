// The segment and status-bit meters: VC 820/840 LCD segment frames and
// VC 830/850 digit-and-status frames, each on the serial decoder and its USB
// twin: digits, points, sign, the symbol bits and their order, the end byte.
#include "GoldenFrames.h"

#include <map>

namespace {

// ---- VC 820/840: 14 bytes, byte i's high nibble i + 1, its low nibble four
// LCD bits; byte 13 whole E1h (°C) or E8h.

// Segments a..g of the digits as bits a = 1 ... g = 64.
const std::map<char, int> Segments = {{'0', 63}, {'1', 6},   {'2', 91}, {'3', 79},  {'4', 102}, {'5', 109},
                                      {'6', 125}, {'7', 7}, {'8', 127}, {'9', 111}, {' ', 0}};

// A symbol by its byte and bit.
struct TBit {
    int Byte, Bit;
};
constexpr TBit AC{0, 3}, DC{0, 2}, Micro{9, 3}, Nano{9, 2}, Kilo{9, 1}, Milli{10, 3}, Pct{10, 2}, Mega{10, 1},
    Farad{11, 3}, Ohm{11, 2}, Amp{12, 3}, Volt{12, 2}, Hertz{12, 1};

// digits: four characters; points: the digits a point follows (1..3).
std::string VC8x0(const std::string& digits, bool minus, std::initializer_list<int> points,
                  std::initializer_list<TBit> symbols, int end = 0xE8)
{
    int low[14] = {};
    for (int k = 1; k <= 4; ++k) {
        const int s = Segments.at(digits[static_cast<std::size_t>(k - 1)]);
        const int a = s & 1, b = s >> 1 & 1, c = s >> 2 & 1, d = s >> 3 & 1, e = s >> 4 & 1, f = s >> 5 & 1,
                  g = s >> 6 & 1;
        low[2 * k - 1] = a | f << 1 | e << 2;
        low[2 * k] = b | g << 1 | c << 2 | d << 3;
    }
    if (minus)
        low[1] |= 8;
    for (const int p : points)
        low[2 * p + 1] |= 8;
    for (const TBit& symbol : symbols)
        low[symbol.Byte] |= 1 << symbol.Bit;
    std::string frame;
    for (int i = 0; i < 13; ++i)
        frame += static_cast<char>((i + 1) << 4 | low[i]);
    return frame + static_cast<char>(end);
}

// ---- VC 830/850: sign, four digits, blank, point code, status bytes 7..10,
// byte 11, CR LF.

std::string VC850(char sign, const std::string& digits, int point, int b7, int b8, int b9, int b10)
{
    return std::string(1, sign) + digits + ' ' + char(0x30 | point) + char(b7) + char(b8) + char(b9) + char(b10) +
           '0';
}

std::vector<TGoldenFrame> SegmentStatusFrames()
{
    std::vector<TGoldenFrame> frames;
    const auto segment = [&](const std::string& name, const std::string& frame, double value, const AnsiString& display) {
        AddTwin(frames, "VC8x0_" + name, 14, 2, frame, frame, {value}, display);
    };
    segment("MinusMilliVolt", VC8x0("1234", true, {1}, {Milli, Volt, DC}), -0.001234, "DC -1.234 mV");
    segment("KiloOhm", VC8x0("1234", false, {2}, {Kilo, Ohm}), 12340, " 12.34 KOhm");
    segment("ACVolt", VC8x0("0567", false, {3}, {AC, Volt}), 56.7, "AC  056.7 V");
    segment("ACAndDC", VC8x0("0567", false, {3}, {AC, DC, Volt}), 56.7, "DC AC  056.7 V");
    segment("BlankDigit", VC8x0(" 123", false, {}, {Mega, Ohm}), 0, "  O.L MOhm");
    segment("KiloAndMega", VC8x0("1000", false, {1}, {Kilo, Mega, Ohm}), 1E6, " 1.000 MOhm");
    segment("MicroThenNano", VC8x0("4700", false, {2}, {Micro, Nano, Farad}), 47E-9, " 47.00 nF");
    segment("MicroAmp", VC8x0("0012", false, {}, {Micro, Amp}), 12E-6, " 0012 uA");
    segment("KiloHertz", VC8x0("9999", false, {1}, {Kilo, Hertz}), 9999, " 9.999 KHz");
    segment("Percent", VC8x0("0500", false, {2}, {Pct, Volt}), 5, " 05.00 %");
    segment("Celsius", VC8x0("0234", false, {3}, {AC, Volt}, 0xE1), 23.4, " 023.4 \xB0" "C");
    segment("UnitsInOrder", VC8x0("1111", false, {}, {Farad, Ohm, Hertz, Volt, Amp}), 1111, " 1111 AVHzOhmF");
    // A frame taken from the middle of a transmission and a short one.
    frames.push_back(PresetFrame("VC8x0_WrongEnd", TMeterBus::Serial, 14, VC8x0("1234", false, {}, {Volt}, 0xE5), {Unchanged},
                      UnchangedText));
    frames.push_back(PresetFrame("VC8x0_Short", TMeterBus::Serial, 14, VC8x0("1234", false, {}, {Volt}).substr(1), {Unchanged},
                      UnchangedText));

    const auto status = [&](const std::string& name, const std::string& line, double value, double overrange,
                            const AnsiString& display) {
        AddTwin(frames, "VC850_" + name, 31, 5, line + "\r\n", line, {value, overrange}, display);
    };
    status("Volt", VC850('+', "0123", 2, 0x31, 0x30, 0x00, 0x00), 1.23, 0, " 01.23 V");
    // The VC850 model's own decoder type on USB (the VC830's is 5).
    frames.push_back(PresetFrame("VC850_Volt_USB6", TMeterBus::Usb, 6, VC850('+', "0123", 2, 0x31, 0x30, 0x00, 0x00),
                                 {1.23, 0}, " 01.23 V"));
    status("MicroAmp", VC850('+', "1234", 1, 0x30, 0x30, 0x80, 0x40), 1.234E-6, 0, " 1.234 \xB5" "A");
    status("MinusMilliVolt", VC850('-', "0456", 4, 0x31, 0x30, 0x40, 0x00), -0.0456, 0, "-045.6 mV");
    status("NoPoint", VC850('+', "1234", 0, 0x30, 0x30, 0x20, 0x20), 1234E3, 0, " 1234  KOhm");
    status("MegaOhm", VC850('+', "1234", 1, 0x30, 0x30, 0x10, 0x20), 1.234E6, 0, " 1.234 MOhm");
    status("Hertz", VC850('+', "5000", 2, 0x30, 0x30, 0x00, 0x08), 50, 0, " 50.00 Hz");
    status("NanoFarad", VC850('+', "1000", 1, 0x30, 0x32, 0x00, 0x04), 1E-9, 0, " 1.000 nF");
    status("Percent", VC850('+', "0500", 2, 0x30, 0x32, 0x00, 0x00), 5, 0, " 05.00 %");
    status("Celsius", VC850('-', "0125", 4, 0x30, 0x30, 0x02, 0x00), -12.5, 0, "-012.5 \xB0" "C");
    status("Fahrenheit", VC850('+', "0770", 4, 0x30, 0x30, 0x01, 0x00), 77, 0, " 077.0 \xB0" "F");
    status("Overload", VC850('+', "?000", 1, 0x30, 0x30, 0x10, 0x20), 0, 5, " O.L MOhm");
    frames.push_back(PresetFrame("VC850_Short", TMeterBus::Serial, 31, VC850('+', "0123", 2, 0x31, 0x30, 0x00, 0x00).substr(0, 11),
                      {Unchanged, Unchanged}, UnchangedText));
    frames.push_back(PresetFrame("VC850_Short_USB", TMeterBus::Usb, 6, VC850('+', "0123", 2, 0x31, 0x30, 0x00, 0x00).substr(0, 10),
                      {Unchanged, Unchanged}, UnchangedText));
    return frames;
}

const TGoldenRegistration SegmentStatusRegistered(&SegmentStatusFrames);

} // namespace
