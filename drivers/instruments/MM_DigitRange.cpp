#include "drivers/instruments/MM_DigitRange.h"

#include "drivers/instruments/MM_MeterText.h"

#include <algorithm>
#include <optional>

namespace {

// ---- Tables

// Range columns 0..7 and the column of every other range.
constexpr std::size_t Others = 8;
// Function rows by code 0..15 and the row of every other function byte.
constexpr std::size_t OtherFunction = 16;

// One function of a format: the decimal point by range column (the others
// column adds the range where OthersAddRange says so), the unit and the
// prefix by range column (one character each, blank: none; "u" stands for
// micro as the meters write it).
struct TFunctionRow {
    Byte Point[9] = {};
    bool OthersAddRange = false;
    const char* Unit = "";
    const char* Prefix = "         ";
};

constexpr TFunctionRow Same(Byte p, const char* unit = "", const char* prefix = "         ")
{
    return {{p, p, p, p, p, p, p, p, p}, false, unit, prefix};
}

// p = the range for every range.
constexpr TFunctionRow ByRange(const char* unit = "", Byte add = 0)
{
    return {{Byte(add), Byte(1 + add), Byte(2 + add), Byte(3 + add), Byte(4 + add), Byte(5 + add), Byte(6 + add),
             Byte(7 + add), add},
            true,
            unit,
            "         "};
}

using TFunctionTable = TFunctionRow[17];

// VC 920/940/960: function and range are nibbles.
constexpr TFunctionTable VC9x0Rows = {
    /* 0 */ ByRange(),
    /* 1 */ ByRange("V"),
    /* 2 */ ByRange("V"),
    /* 3 */ {{3, 4, 5, 6, 7, 8, 9, 10, 3}, true, "V", "mmmmmmmmm"},
    /* 4 */ {{0, 3, 1, 2, 3, 1, 2, 7, 0}, true, "Ohm", "  kkkMM  "},
    /* 5 */ {{0, 2, 3, 1, 2, 3, 1, 2, 0}, true, "F", " nnuuumm "},
    /* 6 */ Same(4, "\xB0" "C"),
    /* 7 */ {{3, 4, 2, 3, 4, 5, 6, 7, 0}, true, "A", "uuuuuuuuu"},
    /* 8 */ {{2, 3, 2, 3, 4, 5, 6, 7, 0}, true, "A", "mmmmmmmmm"},
    /* 9 */ Same(2, "A"),
    /* 10 */ Same(3, "Ohm"),
    /* 11 */ Same(1, "V"),
    /* 12 */ {{2, 3, 1, 2, 3, 1, 2, 3, 0}, true, "Hz", "  kkkMMM "},
    /* 13 */ Same(4, "\xB0" "F"),
    /* 14 */ Same(4, "W"),
    /* 15 */ ByRange("%"),
    /* others */ ByRange(),
};

// UT803: function bytes "0".."?"; range a nibble. Function "4" is "°C" or
// "°F" by a flag.
constexpr TFunctionTable UT803Rows = {
    /* "0" */ ByRange("", 1),
    /* "1" */ Same(1, "V"),
    /* "2" */ {{4, 2, 3, 1, 2, 3, 4, 4, 1}, true, "Hz", " kkMM    "},
    /* "3" */ {{3, 1, 2, 3, 1, 2, 7, 8, 1}, true, "Ohm", " kkkMM   "},
    /* "4" */ Same(4, "\xB0" "C"),
    /* "5" */ Same(4, "Ohm"),
    /* "6" */ {{1, 2, 3, 1, 2, 3, 1, 8, 1}, true, "F", "nnnuuum  "},
    /* "7" */ ByRange("", 1),
    /* "8" */ ByRange("", 1),
    /* "9" */ Same(2, "A"),
    /* ":" */ ByRange("", 1),
    /* ";" */ {{1, 2, 3, 4, 3, 6, 7, 8, 1}, true, "V", "    m    "},
    /* "<" */ ByRange("", 1),
    /* "=" */ {{3, 4, 3, 4, 5, 6, 7, 8, 1}, true, "A", "uuuuuuuuu"},
    /* ">" */ Same(4),
    /* "?" */ {{2, 3, 3, 4, 5, 6, 7, 8, 1}, true, "A", "mmmmmmmmm"},
    /* others */ ByRange("", 1),
};

// UT61E: function bytes "0".."?"; range bytes "0".."7".
constexpr TFunctionTable UT61ERows = {
    /* "0" */ {{2, 3, 2, 2, 2, 2, 2, 2, 2}, false, "A"},
    /* "1" */ Same(1, "V"),
    /* "2" */ {{3, 4, 3, 2, 3, 1, 2, 3, 2}, false, "Hz", "   kkMMMM"},
    /* "3" */ {{3, 1, 2, 3, 1, 2, 3, 2, 2}, false, "Ohm", " kkkMMMMM"},
    /* "4" */ Same(4),
    /* "5" */ Same(3),
    /* "6" */ {{2, 3, 1, 2, 3, 1, 2, 3, 2}, false, "F", "nnuuummmm"},
    /* "7" */ Same(2),
    /* "8" */ Same(2),
    /* "9" */ Same(2, "", "mmmmmmmmm"),
    /* ":" */ Same(2),
    /* ";" */ {{1, 2, 3, 4, 3, 2, 2, 2, 2}, false, "V", "    m    "},
    /* "<" */ Same(2),
    /* "=" */ {{3, 4, 2, 2, 2, 2, 2, 2, 2}, false, "A", "uuuuuuuuu"},
    /* ">" */ Same(2),
    /* "?" */ {{2, 3, 2, 2, 2, 2, 2, 2, 2}, false, "mA"},
    /* others */ Same(2),
};

// VC 870: function bytes "0".."9"; range bytes "0".."7"; the alternate mode
// changes the rows of functions "1", "2", "5" and "9".
constexpr TFunctionTable VC870Rows = {
    /* "0" */ {{1, 2, 3, 4, 2, 2, 2, 2, 2}, false, "V"},
    /* "1" */ Same(3, "V", "mmmmmmmmm"),
    /* "2" */ {{3, 1, 3, 4, 2, 3, 2, 2, 2}, false, "Ohm", " kkkMMMMM"},
    /* "3" */ {{2, 3, 1, 2, 3, 4, 2, 2, 2}, false, "F", "nnnuuummm"},
    /* "4" */ Same(1, "V"),
    /* "5" */ {{2, 3, 1, 2, 3, 1, 2, 3, 2}, false, "Hz", "  kkkMMMM"},
    /* "6" */ {{3, 4, 2, 2, 2, 2, 2, 2, 2}, false, "A", "uuuuuuuuu"},
    /* "7" */ {{2, 3, 2, 2, 2, 2, 2, 2, 2}, false, "A", "mmmmmmmmm"},
    /* "8" */ Same(2, "A"),
    /* "9" */ Same(4, "W"),
    /* ":" .. "?" and others */ Same(2), Same(2), Same(2), Same(2), Same(2), Same(2), Same(2),
};
constexpr TFunctionRow VC870Alternate1 = Same(4, "\xB0");
constexpr TFunctionRow VC870Alternate2 = Same(3, "", " kkkMMMMM");
constexpr TFunctionRow VC870Alternate5 = Same(0, "%", "  kkkMMMM");
constexpr TFunctionRow VC870Alternate9 = Same(2);

// ---- Frame bytes

// A byte of the frame; 0 past its end.
Byte At(std::string_view frame, std::size_t i)
{
    return i < frame.size() ? static_cast<Byte>(frame[i]) : 0;
}

bool Bit(std::string_view frame, std::size_t i, unsigned bit)
{
    return (At(frame, i) >> bit & 1) != 0;
}

// Digit bytes give their low nibble as the character 30h + nibble ("0".."9",
// 10 ":", 15 "?").
std::string Digits(std::string_view frame, std::size_t first, std::size_t count)
{
    std::string digits;
    for (std::size_t i = first; i < first + count; ++i)
        digits += static_cast<char>(0x30 + (At(frame, i) & 0x0F));
    return digits;
}

// The row of a function byte "0".."?", other bytes the others row.
std::size_t CharRow(Byte function)
{
    return (function & 0xF0) == 0x30 ? function & 0x0F : OtherFunction;
}

// The column of a range byte "0".."7", other bytes the others column.
std::size_t CharColumn(Byte range)
{
    return range >= '0' && range <= '7' ? range - '0' : Others;
}

Integer PointOf(const TFunctionRow& row, std::size_t column, Integer range)
{
    return row.Point[column] + (column == Others && row.OthersAddRange ? range : 0);
}

std::string PrefixOf(const TFunctionRow& row, std::size_t column)
{
    const char prefix = row.Prefix[column];
    return prefix == ' ' ? std::string() : std::string(1, prefix);
}

// ---- The common assembly

// The digits with the point after the first p (before the first at 0, at the
// end at or beyond their number); p above blankAbove appends a blank instead.
std::string WithPoint(std::string digits, Integer p, Integer blankAbove)
{
    if (p > blankAbove)
        digits += ' ';
    else
        digits.insert(std::min<std::size_t>(static_cast<std::size_t>(p), digits.size()), 1, '.');
    return digits;
}

constexpr Integer NoBlank = 255;

struct TReading {
    std::string Number;   // with its point and sign
    std::string Unit;     // prefix and unit
    bool OverloadText = false;
    // The overrange channel (0: none) and its flag.
    Integer OverrangeChannel = 0;
    bool Overload = false;
};

void Show(TMultimeter& meter, const TReading& reading)
{
    const std::string number = reading.OverloadText ? std::string(" O.L") : reading.Number;
    meter.SetValue(1, TMultimeter::NumberValue(number) * TMultimeter::UnitFactor(reading.Unit));
    std::string display = number + " " + reading.Unit;
    if (reading.OverrangeChannel != 0) {
        meter.SetValue(reading.OverrangeChannel, reading.Overload ? 5.0L : 0.0L);
        if (reading.Overload)
            display = " O.L " + reading.Unit;
    }
    meter.SetDisplayText(TDeviceBytes(display));
}

std::string Signed(const std::string& number, bool minus)
{
    return (minus ? "-" : " ") + number;
}

// ---- The formats

void DecodeVC9x0(TDeviceBytes& bytes, TMultimeter& meter, TFormatMemory&)
{
    const std::string_view frame = bytes.View();
    const Integer function = At(frame, 6) & 0x0F;
    const Integer range = At(frame, 5) & 0x0F;
    const TFunctionRow& row = VC9x0Rows[function];
    const std::size_t column = range < 8 ? static_cast<std::size_t>(range) : Others;
    const std::string digits = Digits(frame, 0, function == 4 || function == 10 ? 4 : 5);
    TReading reading;
    reading.Number = Signed(WithPoint(digits, PointOf(row, column, range), NoBlank), Bit(frame, 8, 2));
    reading.OverloadText = digits[1] == ':';
    reading.Unit = PrefixOf(row, column) + row.Unit;
    Show(meter, reading);
}

void DecodeUT803(TDeviceBytes& bytes, TMultimeter& meter, TFormatMemory&)
{
    const std::string_view frame = bytes.View();
    const Byte function = At(frame, 5);
    const Integer range = At(frame, 0) & 0x0F;
    const TFunctionRow& row = UT803Rows[CharRow(function)];
    const std::size_t column = range < 8 ? static_cast<std::size_t>(range) : Others;
    const std::string digits = Digits(frame, 1, 4);
    TReading reading;
    reading.Number = Signed(WithPoint(digits, PointOf(row, column, range), 3), Bit(frame, 6, 2));
    reading.OverloadText = digits[1] == ':';
    const std::string unit = function == '4' && !Bit(frame, 6, 3) ? std::string("\xB0" "F") : std::string(row.Unit);
    reading.Unit = PrefixOf(row, column) + unit;
    reading.OverrangeChannel = 2;
    reading.Overload = Bit(frame, 6, 0);
    Show(meter, reading);
}

constexpr std::size_t UT61EBlock = 14;

void DecodeUT61EBlock(std::string_view block, TMultimeter& meter)
{
    const Byte function = At(block, 6);
    const std::size_t column = CharColumn(At(block, 0));
    const bool percent = Bit(block, 7, 3);
    const bool frequency = Bit(block, 10, 0);
    const TFunctionRow& row = UT61ERows[CharRow(function)];
    const TFunctionRow& frequencyRow = UT61ERows[2];
    const TFunctionRow& pointRow = frequency ? frequencyRow : row;
    Integer p = PointOf(pointRow, column, 0);
    std::string unit = row.Unit;
    std::string prefix = PrefixOf(row, column);
    if (frequency) {
        unit = "Hz";
        prefix = PrefixOf(frequencyRow, column);
    }
    if (percent) {
        unit = "%";
        prefix.clear();
        p = 4;
    }
    TReading reading;
    reading.Number = Signed(WithPoint(Digits(block, 1, 5), p, 4), Bit(block, 7, 2));
    reading.Overload = Bit(block, 7, 0);
    reading.OverloadText = reading.Overload;
    reading.Unit = prefix + unit;
    reading.OverrangeChannel = 2;
    Show(meter, reading);
}

// The stream is cut into 14-byte blocks from its first byte; the blocks cut
// off leave it, the last of them is read and a shorter rest waits.
void DecodeUT61E(TDeviceBytes& frame, TMultimeter& meter, TFormatMemory&)
{
    std::optional<std::string> last;
    ReadCrLfBlocks(frame, UT61EBlock, meter, [&](std::string_view block) { last = block; }, {.At = 1, .Count = 5});
    if (!last)
        return;
    meter.SetHasData(true);
    meter.FrameDecoded();
    DecodeUT61EBlock(*last, meter);
}

void DecodeVC870(TDeviceBytes& bytes, TMultimeter& meter, TFormatMemory& memory)
{
    const std::string_view frame = bytes.View();
    const Byte function = At(frame, 0);
    const Byte rangeByte = At(frame, 2);
    const Byte second = At(frame, 20) & 1;
    // A meter switching function or range sends frames of the old state.
    if (function != memory.Function) {
        memory.Function = function;
        return;
    }
    if (rangeByte != memory.Range) {
        memory.Range = rangeByte;
        return;
    }
    if (second != memory.Second) {
        memory.Second = second;
        return;
    }
    const bool alternate = Bit(frame, 1, 0);
    const std::size_t functionRow = CharRow(function) <= 9 ? CharRow(function) : OtherFunction;
    const TFunctionRow* row = &VC870Rows[functionRow];
    if (alternate) {
        switch (functionRow) {
        case 1: row = &VC870Alternate1; break;
        case 2: row = &VC870Alternate2; break;
        case 5: row = &VC870Alternate5; break;
        case 9: row = &VC870Alternate9; break;
        default: break;
        }
    }
    const std::size_t column = CharColumn(rangeByte);
    const Integer p = PointOf(*row, column, 0);
    TReading reading;
    reading.Number = Signed(WithPoint(Digits(frame, 3, 5), p, 4), Bit(frame, 15, 2));
    reading.Overload = Bit(frame, 15, 0);
    reading.OverloadText = reading.Overload;
    reading.Unit = PrefixOf(*row, column) + row->Unit;
    reading.OverrangeChannel = 3;
    Show(meter, reading);
    // The second display: no sign, the main display's unit but for the
    // power function's.
    if (second == 0) {
        meter.SetValue(2, 0.0L);
        return;
    }
    const Integer secondPoint = functionRow == 9 ? 4 : p;
    const std::string secondUnit = functionRow == 9 ? std::string(alternate ? "VA" : "Hz") : reading.Unit;
    const std::string secondNumber = WithPoint(Digits(frame, 8, 5), secondPoint, 4);
    meter.SetValue(2, TMultimeter::NumberValue(secondNumber) * TMultimeter::UnitFactor(secondUnit));
}

} // namespace

// The VC9x0's, UT803's and VC870's serial frames are "more than" so many
// bytes: no length or end of their own, so the base frame window hands
// each burst over as one frame, and every length above theirs reads.
const TMeterFormat VC9x0Format = {.Serial = {.Line = {.Baud = 2400}}, .Channels = 1, .SerialMoreThan = 8,
                                  .UsbMoreThan = 8, .Decode = DecodeVC9x0};
const TMeterFormat UT803Format = {.Serial = {.Line = {.Baud = 19200, .DataBits = 7, .Parity = TParity::Odd}},
                                  .Channels = 2, .Overrange = true, .SerialMoreThan = 8,
                                  .UsbMoreThan = 8, .Decode = DecodeUT803};
const TMeterFormat UT803IIFormat = {.Serial = {.Line = {.Baud = 19200, .DataBits = 7, .Parity = TParity::None}},
                                    .Channels = 2, .Overrange = true,
                                    .SerialMoreThan = 8, .UsbMoreThan = 8, .Decode = DecodeUT803};
// The blocks are cut by the decode, which the USB cable's lines share; the
// frame window's first chunk joins the rest the last decode left.
const TMeterFormat UT61EFormat = {.Serial = {.Line = {.Baud = 19200, .DataBits = 7, .Parity = TParity::Odd},
                                             .KeepFrameText = true, .LinePower = true},
                                  .Channels = 2, .Overrange = true, .SerialMoreThan = 13,
                                  .UsbMoreThan = 13, .Decode = DecodeUT61E};
const TMeterFormat VC870Format = {.Serial = {.Line = {.Baud = 9600}}, .Channels = 3, .Overrange = true,
                                  .SerialMoreThan = 22, .UsbMoreThan = 19, .Decode = DecodeVC870};
