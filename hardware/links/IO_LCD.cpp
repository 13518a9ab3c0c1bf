/*
 * Composes pages of text from inserts and port values and sends them to a character LCD on a
 * parallel port. The device has three ports: one drives the display's lines, one selects the page,
 * one supplies the values and the backlight. Once the command queue is empty, the selected page is
 * rendered and the lines that differ from those last sent are queued; the control port then
 * executes one command per step and waits out its delay. SimStart links the values and queues the
 * initialisation, SimStop sends what is left. The settings dialog works on copies of the pages,
 * and the record stores them insert by insert.
 */
#include "hardware/links/IO_LCD.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Formats.h"
#include "engine/Language.h"
#include "engine/ClockTexts.h"
#include "engine/Publics.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/links/DLG_LCD.h"
#include "platform/AnsiGraphemes.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <QCheckBox>
#include <QComboBox>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

namespace {

// Only the heading: the display's settings are edited in its own dialog.
const TDeviceField LcdFields[] = {
    {.Place = TFieldPlace::Heading, .Caption = {"LCD"}},
};

// The default constructor of TLCD takes entry 0, so this row has to stay first.
const TDeviceRow LcdRowTable[] = {
    {.Class = DeviceRowClass<TLCD>("TLCD"),
     .PortName = {"LCD"},
     .Praefix = "LCD",
     .BiboName = {"LCD-Display", "LCD display", "LCD"},
     .Beschriftung = {"LCD-Display", "LCD display", "LCD"},
     .HelpContext = 18835,
     .ListAtEnd = 1},
};

// Digit counts come from records; no display shows more, and a wild count
// must not ask for a huge text.
constexpr Integer MaxInsertDigits = 255;
// The pause of the stop's drain before each command.
constexpr Integer DrainPauseMs = 5;

// Indexed by the insert type, so the rows must keep the order of the ik constants. The names also
// appear in TInsert::Description.
const TInsertKindInfo KindInfos[InsertKindCount] = {
    // Name       Channel Digits Decimals HighLow Sign   Zeros  RightAlign
    {"TEXT", false, false, false, false, false, false, false},
    {"INT", true, true, false, false, true, true, true},
    {"FIXED", true, true, true, false, true, true, true},
    {"FLOAT", true, true, false, false, true, true, true},
    {"EXP", true, true, false, false, true, false, true},
    {"HEX", true, true, false, false, false, false, false},
    {"BOOL", true, false, false, true, false, false, false},
    {"BIN", true, true, false, true, false, false, false},
    {"%BAR", true, true, false, false, false, false, true},
    {"TIME", false, false, false, false, false, false, false},
    {"DATE", false, false, false, false, false, false, false},
    {"STRING", true, true, false, false, false, false, false},
};

// Rows and Columns decide how much of a page ShowScreen sends. The addresses lack the command bit
// 0x80, which SetAddress adds.
struct TLcdType {
    const char* Name;
    Byte Rows, Columns;
    std::array<Byte, 4> Address;   // start of display line 1..4
};
const TLcdType LcdTypes[LcdTypeCount] = {
    {"1x8", 1, 8, {0x00, 0x00, 0x00, 0x00}},     {"1x16", 1, 16, {0x00, 0x00, 0x00, 0x00}},
    {"8+8", 1, 16, {0x00, 0x40, 0x00, 0x40}},    {"1x20", 1, 20, {0x00, 0x00, 0x00, 0x00}},
    {"1x40", 1, 40, {0x00, 0x00, 0x00, 0x00}},   {"2x8", 2, 8, {0x00, 0x40, 0x00, 0x40}},
    {"2x12", 2, 12, {0x00, 0x40, 0x00, 0x40}},   {"2x16", 2, 16, {0x00, 0x40, 0x00, 0x40}},
    {"2x20", 2, 20, {0x00, 0x40, 0x00, 0x40}},   {"2x24", 2, 24, {0x00, 0x40, 0x00, 0x40}},
    {"2x40", 2, 40, {0x00, 0x40, 0x00, 0x40}},   {"4x16", 4, 16, {0x00, 0x40, 0x10, 0x50}},
    {"4x20", 4, 20, {0x00, 0x40, 0x14, 0x54}},
};

// Null for a type outside the table, which a record may carry; the lookups built on it then answer
// with an empty name, one row, one column and address 0.
const TLcdType* LcdType(Integer type)
{
    return type >= 0 && type < LcdTypeCount ? &LcdTypes[type] : nullptr;
}

// A negative count gives an empty text; SampleValue relies on this when it asks for n - 1 nines
// with n = 0.
AnsiString Repeated(char c, Integer count)
{
    return AnsiString(static_cast<std::size_t>(std::max(count, 0)), c);
}

// Blanks in front until the text is width long.
AnsiString PadLeft(AnsiString text, Integer width)
{
    // The lengths are compared before subtracting, as the unsigned difference would wrap for a
    // text that is already longer.
    if (static_cast<Integer>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

AnsiString Trimmed(const AnsiString& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == AnsiString::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Round half to even into 32 bits; nothing for NaN and values beyond.
std::optional<Integer> RoundedInteger(Extended v)
{
    const Extended r = std::nearbyint(v);
    // Written as a negated range test because comparisons with NaN are false, so NaN ends up here
    // too. Testing the rounded value lets 2147483647.4 through as 2147483647.
    if (!(r >= std::numeric_limits<Integer>::min() && r <= std::numeric_limits<Integer>::max()))
        return std::nullopt;
    return static_cast<Integer>(r);
}

// The sample a kind shows without a value input: its widest case.
Extended SampleValue(const TInsert& insert, Integer n, Integer d)
{
    const AnsiString sign = insert.ShowSign ? "-" : "";
    // With the sign shown, three digits give -999 for INT, and with two decimals -999.99 for
    // FIXED. FLOAT spends one digit behind the point: four digits give -999.9. BAR takes 100 to
    // fill its whole width.
    switch (insert.InsertType) {
    case ikInt: return ParseValueText(sign + Repeated('9', n));
    case ikFixed: return ParseValueText(sign + Repeated('9', n) + "." + Repeated('9', d));
    case ikFloat: return ParseValueText(sign + Repeated('9', n - 1) + ".9");
    case ikExp: return -1.2345678E12L;
    case ikHex: return ParseValueText(Repeated('9', n));
    case ikBar: return 100;
    default: return 0;
    }
}

// Gives n + 1 characters whose letters advance at every second place: n = 5 yields $ABBCC, which
// FormatText cuts to $ABBC.
AnsiString SampleText(Integer n)
{
    AnsiString text = "$";
    for (Integer i = 1; i <= n; ++i)
        text += static_cast<char>(65 + i / 2);
    return text;
}

// FIXED, FLOAT and EXP: the number format's text without blanks, the minus
// dropped when no sign is shown, right-aligned to the width.
AnsiString NumberText(const TInsert& insert, TFormatOptions options, Integer n, Integer d, Extended v, Integer width)
{
    if (!insert.LeadingZeros)
        options.Include(TFormatOption::NoZero);
    AnsiString t = Trimmed(FormatValue(options, n, d, static_cast<double>(v)));
    // Without a sign the magnitude stays visible: -2.5 shows as 2.5, whereas IntText shows a
    // negative value as 0.
    if (!insert.ShowSign && v < 0 && !t.empty() && t[0] == '-')
        t.erase(0, 1);
    // The width leaves out the sign, so a shown sign gets one more column and the digits keep
    // their place.
    if (insert.RightAlign)
        t = PadLeft(std::move(t), insert.ShowSign ? width + 1 : width);
    return t;
}

// Digits, zeros, sign and alignment are applied in this order, so the sign stands before the zeros
// and the blanks before the sign. With n = 3, the sign shown and leading zeros, -7 becomes 7, 007
// and then -007; without zeros but right-aligned it becomes two blanks and -7.
AnsiString IntText(const TInsert& insert, Integer n, Extended v)
{
    if (!insert.ShowSign && v < 0)
        v = 0;
    AnsiString t;
    bool negative = false;
    // The sign is taken from the rounded number, so -0.4 shows 0 without a minus.
    if (const std::optional<Integer> k = RoundedInteger(v)) {
        t = std::to_string(*k);
        negative = t[0] == '-';
        if (negative)
            t.erase(0, 1);
    } else {
        negative = v < 0;
        t = Repeated('>', n + 1);   // longer than n: the overflow below
    }
    // A number too long for its field shows as a row of > instead of being cut to a wrong value:
    // 1234 with three digits gives >>>, and -1234 with the sign shown gives ->>>.
    if (static_cast<Integer>(t.size()) > n)
        t = Repeated('>', n);
    else if (insert.LeadingZeros)
        t.insert(0, static_cast<std::size_t>(n) - t.size(), '0');
    if (insert.ShowSign)
        t.insert(0, 1, negative ? '-' : ' ');
    if (insert.RightAlign)
        t = PadLeft(std::move(t), insert.ShowSign ? n + 1 : n);
    return t;
}

// Negative values appear in two's complement: -1 is FFFFFFFF and needs eight digits, fewer show >.
// Shorter numbers are always filled with zeros, so 255 in four digits is 00FF.
AnsiString HexText(Integer n, Extended v)
{
    const std::optional<Integer> k = RoundedInteger(v);
    if (!k)
        return Repeated('>', n);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<Cardinal>(*k));
    AnsiString t = buffer;
    if (static_cast<Integer>(t.size()) > n)
        return Repeated('>', n);
    return Repeated('0', n - static_cast<Integer>(t.size())) + t;
}

// Empty texts are replaced in the insert itself, not in a copy, because the code below takes the
// first cell of each. This is why FormatText cannot be const.
AnsiString BinText(TInsert& insert, Integer n, Extended v)
{
    if (insert.HighText.empty())
        insert.HighText = "1";
    if (insert.LowText.empty())
        insert.LowText = "0";
    const std::optional<Integer> k = RoundedInteger(v);
    // n digits hold values from 0 to 2^n - 1: with n = 4, 15 is shown as 1111 and 16 as >>>>.
    if (!k || *k < 0 || static_cast<long double>(*k) >= std::ldexp(1.0L, n))
        return Repeated('>', n);
    const char high = AnsiDisplayCells(insert.HighText, LcdMissingSign)[0];
    const char low = AnsiDisplayCells(insert.LowText, LcdMissingSign)[0];
    AnsiString t;
    // Highest bit first, so 5 in four digits is 0101. Digits from bit 32 up are low without
    // shifting, as a shift by the full width of the type is undefined.
    for (Integer bit = n - 1; bit >= 0; --bit)
        t += bit < 32 && (static_cast<Cardinal>(*k) >> bit & 1u) ? high : low;
    return t;
}

AnsiString BarText(const TInsert& insert, Integer n, Extended v)
{
    if (!(v >= 0 && v <= 100))
        return Repeated('>', n);
    // n / 100 x v, computed as n x v / 100 so that exact halves stay exact.
    AnsiString t = Repeated(LcdFullBlock, static_cast<Integer>(std::nearbyint(n * v / 100)));
    if (insert.RightAlign)
        t = PadLeft(std::move(t), n);
    return t;
}

} // namespace

const TInsertKindInfo* InsertKindInfo(Integer kind)
{
    return kind >= 0 && kind < InsertKindCount ? &KindInfos[kind] : nullptr;
}

const char* LcdTypeName(Integer type)
{
    const TLcdType* t = LcdType(type);
    return t ? t->Name : "";
}

Integer LcdRows(Integer type)
{
    const TLcdType* t = LcdType(type);
    return t ? t->Rows : 1;
}

Integer LcdColumns(Integer type)
{
    const TLcdType* t = LcdType(type);
    return t ? t->Columns : 1;
}

Byte LcdLineAddress(Integer type, Integer line)
{
    const TLcdType* t = LcdType(type);
    return t && line >= 1 && line <= 4 ? t->Address[static_cast<std::size_t>(line - 1)] : 0;
}

// Despite the shared name this overload has nothing to do with display lines: it returns the
// device rows of the table above.
std::vector<const TDeviceRow*> LcdRows()
{
    return DeviceRowList(LcdRowTable);
}

// ---- Inserts

AnsiString TInsert::FormatText(const TIOPort* values)
{
    // Only these local copies are limited; the fields keep the numbers they were given and are
    // written back to the record unchanged.
    const Integer n = std::clamp(Digits, 0, MaxInsertDigits);
    const Integer d = std::clamp(Decimals, 0, MaxInsertDigits);
    Extended v = 0;
    AnsiString s;
    // Without a port the insert shows its sample. With a port but no pin at the channel, value 0
    // and an empty text remain.
    if (values) {
        if (const TPin* input = values->PinAt(Channel)) {
            v = input->Value;   // the stored value: no median
            s = input->Text;
        }
    } else {
        v = SampleValue(*this, n, d);
        s = SampleText(n);
    }
    // One cell per character: a letter the controller has no sign for shows
    // its replacement sign.
    const auto cells = [](const AnsiString& text) { return AnsiDisplayCells(text, LcdMissingSign); };
    // The last argument of NumberText is the width without the sign: FIXED with three digits and
    // two decimals needs 3 + 2 + 1 = 6 for 999.99. BOOL changes above 2.5, half of the pins' 5 V,
    // so exactly 2.5 still shows LowText.
    switch (InsertType) {
    case ikText: return cells(Text);
    case ikInt: return IntText(*this, n, v);
    case ikFixed: return NumberText(*this, {TFormatOption::Fixed}, n, d, v, n + d + 1);
    case ikFloat: return NumberText(*this, {TFormatOption::Float}, n, d, v, n + 1);
    case ikExp: return NumberText(*this, {TFormatOption::Expo}, n, d, v, n + 5);
    case ikHex: return HexText(n, v);
    case ikBool: return cells(v > 2.5L ? HighText : LowText);
    case ikBin: return BinText(*this, n, v);
    case ikBar: return BarText(*this, n, v);
    case ikTime: return cells(LongTimeText(Now()));
    case ikDate: return cells(ShortDateText(Now()));
    // The text is cut after its conversion to cells, so n counts places on the display and not
    // bytes of the source text.
    case ikString: return RightAlign ? PadLeft(cells(s).substr(0, static_cast<std::size_t>(n)), n)
                                     : cells(s).substr(0, static_cast<std::size_t>(n));
    default: return {};
    }
}

AnsiString TInsert::Description() const
{
    switch (InsertType) {
    case ikText: return "TEXT(\"" + Text + "\")";
    case ikTime: return "TIME";
    case ikDate: return "DATE";
    case ikString: return "$STRING";
    default: break;
    }
    if (const TInsertKindInfo* info = InsertKindInfo(InsertType))
        return AnsiString(info->Name) + "(IN" + std::to_string(Channel) + ")";
    return "???";
}

void TInsert::Assign(const TInsert& other)
{
    *this = other;
}

// ---- Pages

TLCDScreen::TLCDScreen()
{
    // A new page holds one insert, which the constructor of TLCD counts on when it sets the text
    // of the front one.
    Inserts.push_back(std::make_unique<TInsert>());
}

// Every call starts from blank lines, and inserts are drawn in list order, so a later one
// overwrites an earlier one where they overlap.
void TLCDScreen::Render(const TIOPort* values)
{
    Lines.fill(AnsiString(LcdLineLength, ' '));
    for (const auto& insert : Inserts) {
        const AnsiString t = insert->FormatText(values);
        if (insert->Row < 1 || insert->Row > 4)
            continue;
        AnsiString& line = Lines[static_cast<std::size_t>(insert->Row - 1)];
        for (std::size_t i = 0; i < t.size(); ++i) {
            // Computed in 64 bits, as a column near the 32-bit limit plus the offset would
            // overflow. Cells left of column 1 are skipped: ABCD at column -1 shows CD in columns
            // 1 and 2.
            const Int64 column = Int64{insert->Column} + static_cast<Int64>(i);
            if (column > LcdLineLength)
                break;
            if (column >= 1)
                line[static_cast<std::size_t>(column - 1)] = t[i];
        }
    }
}

// Copies every insert, so the two pages share nothing afterwards. The other page must be a
// different object, because the own inserts are cleared before the other's are read.
void TLCDScreen::Assign(const TLCDScreen& other)
{
    Lines = other.Lines;
    Inserts.clear();
    for (const auto& insert : other.Inserts) {
        auto copy = std::make_unique<TInsert>();
        copy->Assign(*insert);
        Inserts.push_back(std::move(copy));
    }
}

// ---- The control port

TLCDControlPort::TLCDControlPort(const TPortAccess& access) : access_(access)
{
    PortName = "LCD control";
    clearPins();
    // The data pins come first because Execute sets pin n from bit n of the byte.
    for (int n = 0; n < 8; ++n)
        AddPin("LCD data " + std::to_string(n), "D" + std::to_string(n), 0, 5, false);
    AddPin("LCD register select", "RS", 0, 5, false);
    AddPin("LCD read/write", "R/W", 0, 5, false);
    AddPin("LCD enable/clk", "E", 0, 5, false);
    SetInputPort(true);
}

// The delay is the wait after the command, before the next one is taken from the queue.
void TLCDControlPort::Enqueue(Byte line, Byte value, Integer delayMs)
{
    Commands.push_back({line, value, delayMs});
}

std::optional<TOutputCommand> TLCDControlPort::Dequeue()
{
    if (Commands.empty())
        return std::nullopt;
    const TOutputCommand command = Commands.front();
    Commands.pop_front();
    return command;
}

// The controller takes over the byte on the falling edge of E, so RS and the data have to be
// queued before the pulse.
void TLCDControlPort::PulseEnable()
{
    Enqueue(TOutputCommand::E, 1, 1);
    Enqueue(TOutputCommand::E, 0, 1);
}

void TLCDControlPort::WriteByte(Byte b, Integer delayMs)
{
    Enqueue(TOutputCommand::Data, b, delayMs);
    PulseEnable();
}

// RS low marks the byte as an instruction, and bit 7 makes it a set-address command: line address
// 0x40 goes out as 0xC0.
void TLCDControlPort::SetAddress(Byte address)
{
    Enqueue(TOutputCommand::RS, 0, 0);
    WriteByte(Byte(address | 0x80), 1);
}

// RS high marks the bytes as characters. The address is set once per text, since the entry mode
// chosen in InitDisplay moves the controller on by itself; each character takes three commands.
void TLCDControlPort::WriteText(const AnsiString& text)
{
    Enqueue(TOutputCommand::RS, 1, 1);
    for (const char c : text)
        WriteByte(static_cast<Byte>(c), 0);
}

void TLCDControlPort::InitDisplay()
{
    // R/W is set low here and by no later command, so the display is in write mode for the whole
    // run.
    Enqueue(TOutputCommand::RW, 0, 0);
    Enqueue(TOutputCommand::RS, 0, 0);
    // 8-bit bus, two lines: said once with a long settling time, then four
    // times more, as the controller needs after power-up.
    WriteByte(0x3C, 10);
    for (int i = 0; i < 4; ++i)
        WriteByte(0x3C, 1);
    WriteByte(0x08, 1);   // display off
    WriteByte(0x01, 1);   // clear
    WriteByte(0x06, 1);   // entry mode: increment
    WriteByte(0x0C, 1);   // display on, no cursor
}

// ShownLines records what has been queued, not what is already visible, so the queue must not be
// dropped without resetting it, as SimStart does. An unchanged line costs no commands.
void TLCDControlPort::ShowScreen(TLCDScreen& page)
{
    page.Render(Values);
    const Integer type = DisplayType;
    const auto columns = static_cast<std::size_t>(LcdColumns(type));
    for (Integer i = 1; i <= LcdRows(type); ++i) {
        AnsiString t = page.Lines[static_cast<std::size_t>(i - 1)].substr(0, columns);
        // Makes the line exactly as long as the display is wide, so a shorter new text also
        // overwrites the rest of the old one.
        t.resize(columns, ' ');
        AnsiString& shown = ShownLines[static_cast<std::size_t>(i - 1)];
        if (t != shown) {
            if (type == 2) {
                // "8+8": the two halves of the line are two controller lines.
                SetAddress(LcdLineAddress(type, i));
                WriteText(t.substr(0, 8));
                SetAddress(LcdLineAddress(type, i + 1));
                WriteText(t.substr(8, 8));
            } else {
                SetAddress(LcdLineAddress(type, i));
                WriteText(t);
            }
        }
        shown = std::move(t);
    }
}

// The lowest address itself counts as no port. The pins still follow the commands then, but no
// register is read or written.
bool TLCDControlPort::HasPort() const
{
    return Address > LowestPort;
}

// The control register is read first so that the bits of E, RS and R/W survive: with 0x0C in it,
// backlight on writes 0x04 and backlight off 0x0C.
void TLCDControlPort::WriteBacklight()
{
    if (!HasPort())
        return;
    // Select-in is inverted in the port: bit 3 clear puts the line high.
    const Byte control = access_.PortReadByte(Address + 2);
    access_.PortWriteByte(Address + 2, Backlight ? Byte(control & ~0x08) : Byte(control | 0x08));
}

// Mirrors a command on the pins as 0 or 5 V, then puts it on the port. Data goes whole to the base
// address; E, RS and R/W each change one bit of the control register at base + 2.
void TLCDControlPort::Execute(const TOutputCommand& command)
{
    const bool high = command.Value != 0;
    // The control line's register bit and whether the port inverts it.
    Byte bit = 0;
    bool inverted = false;
    switch (command.Line) {
    case TOutputCommand::E:
        setPinValue(E, high ? 5.0L : 0.0L);
        bit = 0x01;   // strobe
        inverted = true;
        break;
    case TOutputCommand::RS:
        setPinValue(RS, high ? 5.0L : 0.0L);
        bit = 0x04;   // init
        break;
    case TOutputCommand::RW:
        setPinValue(RW, high ? 5.0L : 0.0L);
        bit = 0x02;   // auto-feed
        inverted = true;
        break;
    default:
        for (Integer n = 0; n < 8; ++n)
            setPinValue(n, (command.Value >> n & 1) ? 5.0L : 0.0L);
        if (HasPort())
            access_.PortWriteByte(Address, command.Value);
        return;
    }
    if (!HasPort())
        return;
    const Byte control = access_.PortReadByte(Address + 2);
    // The bit is set when exactly one of high and inverted holds: RS high sets 0x04, while E high
    // clears 0x01, because the port turns that line round.
    access_.PortWriteByte(Address + 2, high != inverted ? Byte(control | bit) : Byte(control & ~bit));
}

// Runs at most one command per call and then starts its delay, so the simulation goes on between
// commands. The backlight is written even with an empty queue and so follows its pin at once.
void TLCDControlPort::MachEsJetzt()
{
    if (Waiting)
        return;
    WriteBacklight();
    const std::optional<TOutputCommand> command = Dequeue();
    if (!command)
        return;
    Execute(*command);
    WaitMs(command->DelayMs);
}

// Commands left from an earlier run are dropped. An empty entry in ShownLines differs from any
// line of the display, so the first page is sent in full after the clear.
void TLCDControlPort::SimStart()
{
    TDInPort::SimStart();
    Commands.clear();
    InitDisplay();
    ShownLines.fill(AnsiString());
}

// Blocks the caller until the queue is empty, sleeping where MachEsJetzt would wait. InitDisplay
// alone queues 29 commands: 145 ms of pauses plus 36 ms of their own delays.
void TLCDControlPort::Drain()
{
    while (const std::optional<TOutputCommand> command = Dequeue()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(DrainPauseMs));
        WriteBacklight();
        Execute(*command);
        if (command->DelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(command->DelayMs));
    }
}

// ---- The input ports

TLCDSelectScreenPort::TLCDSelectScreenPort()
{
    PortName = "Screen select";
    clearPins();
    // The pins are read as a binary number to choose the page: SC0 and SC1 high select page 3,
    // before the remainder by the page count is taken.
    for (int n = 0; n < 8; ++n)
        AddPin("Screen select " + std::to_string(n), "SC" + std::to_string(n), 0, 5, false);
    SetInputPort(false);
}

TLCDAnalogPort::TLCDAnalogPort()
{
    PortName = "Analogue channels";
    clearPins();
    // Inserts address these pins by their channel number, so the inputs come before the backlight
    // pin.
    for (int n = 0; n < 8; ++n)
        AddPin("Input " + std::to_string(n), "$IN" + std::to_string(n), 0, 5, false);
    AddPin("Backlight", "BL", 0, 5, false);
    SetInputPort(false);
}

// ---- The device

TLCD::TLCD() : TLCD(LcdRowTable[0]) {}

TLCD::TLCD(const TDeviceRow& row) : TTVicInterface(row, 4)
{
    Ports.push_back(std::make_unique<TLCDControlPort>(Access));
    Ports.push_back(std::make_unique<TLCDSelectScreenPort>());
    Ports.push_back(std::make_unique<TLCDAnalogPort>());
    // Gives each page a visible number until it is edited; page 3 shows [#3].
    for (Integer n = 0; n < LcdScreenCount; ++n)
        Screens[static_cast<std::size_t>(n)].Inserts.front()->Text = "[#" + std::to_string(n) + "]";
    BuildPinList();
    updatePorts();
}

// The backlight is taken over before the base's step. A page is rendered only once the queue is
// empty, so commands of two pages never mix, and a value that changes meanwhile is picked up at
// the next rendering.
void TLCD::MachEsJetzt()
{
    if (IsWaiting())
        return;
    TLCDControlPort& control = ControlPort();
    control.Backlight = AnalogPort().PinHigh(TLCDAnalogPort::BL);
    TTVicInterface::MachEsJetzt();
    // A record may carry more select channels than there are pages.
    if (control.Commands.empty())
        control.ShowScreen(Screens[SelectPort().GetPinsAsMask16() % LcdScreenCount]);
}

void TLCD::SimStart()
{
    // The inserts read the value inputs by channel number, so a rebuilt
    // channel list leaves nothing dangling.
    ControlPort().Values = &AnalogPort();
    TTVicInterface::SimStart();
}

// The clearing commands line up behind those still queued, and the backlight goes off with the
// drain's first write. Without ClearOnStop the rest is still sent, so a half-written line is
// completed. Values is unlinked last.
void TLCD::SimStop()
{
    TLCDControlPort& control = ControlPort();
    if (ClearOnStop) {
        control.InitDisplay();
        control.Backlight = false;
    }
    control.Waiting = false;
    control.Drain();
    TTVicInterface::SimStop();
    control.Values = nullptr;
}

// ---- Settings

TDefault_Dlg* TLCD::createKonfigDialog()
{
    TDefault_Dlg* dialog = TTVicInterface::createKonfigDialog();
    TLCDDlg& editor = LCDDialog();
    // The editor works on copies; the device's pages stay as they are until applyKonfigData copies
    // them back.
    for (std::size_t n = 0; n < Screens.size(); ++n)
        editor.Screens[n].Assign(Screens[n]);
    return dialog;
}

void TLCD::getKonfigData()
{
    TTVicInterface::getKonfigData();
    if (!KonfigDialog)
        return;
    AddFieldRows();
    // By hand: the display type, the screens and the stop's clearing are a dialog of their own.
    TLCDDlg& editor = LCDDialog();
    editor.TypeCombo->setCurrentIndex(ControlPort().DisplayType);
    editor.DisplayType = ControlPort().DisplayType;
    editor.cbScreen->setCurrentIndex(EditorScreen);
    editor.cb_clearOnStop->setChecked(ClearOnStop);
    KonfigDialog->Props->AddDialog(Translate("Konfiguration"), editorResult_, &editor);
}

std::span<const TDeviceField> TLCD::Fields() const
{
    return LcdFields;
}

std::span<const TDeviceField> TLCD::BaseFields() const
{
    return LptAddressRows;
}

Integer TLCD::showKonfigDialog()
{
    if (KonfigDialog)
        KonfigDialog->SetCaption(PortName);
    return TTVicInterface::showKonfigDialog();
}

void TLCD::applyKonfigData()
{
    // The editor's form first: the base then sees whether the record changed.
    TLCDDlg& editor = LCDDialog();
    for (std::size_t n = 0; n < Screens.size(); ++n)
        Screens[n].Assign(editor.Screens[n]);
    // An index of -1 means nothing is selected and leaves the old setting. EditorScreen just
    // remembers the page open in the editor and is not part of the record.
    if (editor.TypeCombo->currentIndex() >= 0)
        ControlPort().DisplayType = static_cast<Byte>(editor.TypeCombo->currentIndex());
    if (editor.cbScreen->currentIndex() >= 0)
        EditorScreen = editor.cbScreen->currentIndex();
    ClearOnStop = editor.cb_clearOnStop->isChecked();
    TTVicInterface::applyKonfigData();
}

// ---- Record

void TLCD::writeToStream(TStream& stream, TWriter& writer)
{
    // The order of the fields is the format: readFromStream must read them in the same sequence.
    // Each page starts with its insert count, but the number of pages is not stored, so changing
    // LcdScreenCount would change the format.
    TTVicInterface::writeToStream(stream, writer);
    writer.WriteInteger(ControlPort().DisplayType);
    for (const TLCDScreen& page : Screens) {
        writer.WriteInteger(static_cast<Integer>(page.Inserts.size()));
        for (const auto& insert : page.Inserts) {
            writer.WriteInteger(insert->Row);
            writer.WriteInteger(insert->Column);
            writer.WriteInteger(insert->InsertType);
            writer.WriteString(insert->Text);
            writer.WriteInteger(insert->Channel);
            writer.WriteInteger(insert->Digits);
            writer.WriteInteger(insert->Decimals);
            writer.WriteBoolean(insert->ShowSign);
            writer.WriteBoolean(insert->LeadingZeros);
            writer.WriteBoolean(insert->RightAlign);
            writer.WriteString(insert->HighText);
            writer.WriteString(insert->LowText);
        }
    }
    writer.WriteBoolean(ClearOnStop);
    writer.WriteInteger(0);
}

void TLCD::readFromStream(TStream& stream, TReader& reader)
{
    TTVicInterface::readFromStream(stream, reader);
    const Integer displayType = reader.ReadInteger();
    // Read whole before anything changes: a short record leaves the pages.
    std::array<std::vector<std::unique_ptr<TInsert>>, LcdScreenCount> pages;
    for (auto& inserts : pages) {
        const Integer count = reader.ReadInteger();
        // A count of 0 is valid and leaves a page without inserts, which renders blank.
        if (count < 0)
            throw EReadError(SInvalidPropertyValue);
        for (Integer i = 0; i < count; ++i) {
            auto insert = std::make_unique<TInsert>();
            insert->Row = reader.ReadInteger();
            insert->Column = reader.ReadInteger();
            // An unknown type is kept rather than rejected; FormatText gives an empty text for it.
            insert->InsertType = static_cast<Byte>(reader.ReadInteger());
            insert->Text = reader.ReadString();
            insert->Channel = reader.ReadInteger();
            insert->Digits = reader.ReadInteger();
            insert->Decimals = reader.ReadInteger();
            insert->ShowSign = reader.ReadBoolean();
            insert->LeadingZeros = reader.ReadBoolean();
            insert->RightAlign = reader.ReadBoolean();
            insert->HighText = reader.ReadString();
            insert->LowText = reader.ReadString();
            inserts.push_back(std::move(insert));
        }
    }
    const bool clearOnStop = reader.ReadBoolean();
    reader.ReadInteger();   // reserved
    // All reading is done by now, so the type, the pages and the flag change together or, after an
    // exception above, not at all.
    ControlPort().DisplayType = static_cast<Byte>(displayType);
    for (std::size_t n = 0; n < pages.size(); ++n)
        Screens[n].Inserts = std::move(pages[n]);
    ClearOnStop = clearOnStop;
}
