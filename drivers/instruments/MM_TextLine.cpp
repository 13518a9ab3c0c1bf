#include "drivers/instruments/MM_TextLine.h"

#include "drivers/instruments/MM_MeterText.h"

#include <algorithm>

namespace {

constexpr char Degree = '\xB0';
constexpr char MeterDegree = '\xF8';
constexpr char MeterOmega = '\xEA';
constexpr char Stx = '\x02';
// The GDM frame's last field ends at position 24.
constexpr std::size_t GDMFieldsEnd = 24;
// A line or poll buffer that has grown this long without its end is
// garbage: it is dropped, so a meter that never ends its lines costs no
// more memory than this (and one read).
constexpr std::size_t LineLimit = 2048;

// Bytes first .. first + count - 1 (0-based), as far as the frame goes.
std::string_view Field(std::string_view text, std::size_t first, std::size_t count)
{
    return first < text.size() ? text.substr(first, count) : std::string_view();
}

std::string Trimmed(std::string_view text, std::size_t first, std::size_t count)
{
    return TMultimeter::TrimSpaces(Field(text, first, count));
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void ReplaceFirst(std::string& bytes, char from, char to)
{
    const auto at = bytes.find(from);
    if (at != std::string::npos)
        bytes[at] = to;
}

// The meter's Omega ends the display with "Ohm".
void SpellOhm(std::string& bytes)
{
    const auto at = bytes.find(MeterOmega);
    if (at != std::string::npos)
        bytes = bytes.substr(0, at) + "Ohm";
}

// The GDM's: polled every 10 ms, never asked; some 2000 bytes a poll at most.
// Silent 101 polls (1 s after the last byte's poll), it has no data but
// keeps its values.
constexpr TMeterLineRow GDMLine(bool rtsOn)
{
    return {.Line = {.Baud = 9600},
            .BufferSize = 2048,
            .Framing = TSerialFraming::Polled,
            .WatchdogMs = 10,
            .RtsOn = rtsOn,
            .ReadLimit = 2000,
            .SilentLimit = 101,
            .SilenceClears = false};
}

} // namespace

constexpr Byte AskD[] = {'D'};
constexpr Byte AskVC350Old[] = {0xE0, 0xFF};
constexpr Byte AskVC350New[] = {0xE0, 0x0D};
constexpr TMeterLineRow PR506Line = {.Line = {.Baud = 1200, .DataBits = 7, .StopBits = TStopBits::_2}, .Request = AskD};
// The VC 350 answers quickly: once it was asked, a silent 300 ms asks
// again. Its answer is what the frame window collects; the window's end
// asks again.
constexpr TMeterLineRow VC350OldLine = {.Line = {.Baud = 1200}, .Request = AskVC350Old, .AskedWatchdogMs = 300};
constexpr TMeterLineRow VC350NewLine = {.Line = {.Baud = 1200}, .Request = AskVC350New, .AskedWatchdogMs = 300};
// A receive event reads at most 99 bytes; the rest waits for the next one.
constexpr TMeterLineRow VC6x5Line = {.Line = {.Baud = 2400}, .Framing = TSerialFraming::Receive, .ReadLimit = 99};
constexpr TMeterLineRow GDM703Line = GDMLine(true);
constexpr TMeterLineRow GDM70xLine = GDMLine(false);

// ---- TPR506

void TPR506::SetChannels(TMultimeter& meter) const
{
    SetOverrangeChannels(meter, 2);
}

void TPR506::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    if (frame.size() <= 5 || !IsMeterText(frame))
        return;
    // The mode word goes; the number is the next word; the unit the last
    // word with the blank before it, without the line's end.
    const auto modeEnd = frame.find(' ');
    const std::string_view line = Field(frame, modeEnd == std::string_view::npos ? 0 : modeEnd + 1, 100);
    const auto numberEnd = line.find(' ');
    std::string number(numberEnd == std::string_view::npos ? std::string_view() : line.substr(0, std::min<std::size_t>(numberEnd, 8)));
    const std::string_view rest = numberEnd == std::string_view::npos ? line : line.substr(numberEnd + 1);
    if (number.empty() || number[0] != '-')
        number = (" " + number).substr(0, 8);
    std::size_t p = rest.size();
    while (p > 1 && rest[p - 1] == ' ')
        --p;
    while (p > 1 && rest[p - 1] != ' ')
        --p;
    const std::string_view unit = p > 1 ? rest.substr(p - 1, rest.size() - p) : rest;
    const auto shown = DisplayedNumber(number);
    if (!shown)
        return;
    const Extended value = TMultimeter::UnitFactor(unit) * *shown;
    std::string display = number + " " + std::string(unit);
    ReplaceFirst(display, '^', Degree);
    const auto ohm = display.find("ohm");
    if (ohm != std::string::npos)
        display[ohm] = 'O';
    meter.SetDisplayText(TDeviceBytes(display));
    if (ShowsOverload(display)) {
        meter.SetValue(2, 5.0L);
        return;
    }
    meter.SetValue(2, 0.0L);
    meter.SetValue(1, value);
}

// ---- TVC350

void TVC350::SetChannels(TMultimeter& meter) const
{
    SetOverrangeChannels(meter, 2);
}

void TVC350::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    if (ShowsOverload(frame)) {
        meter.SetValue(2, 5.0L);
        return;
    }
    // Only a line of the meter's display ends the overrange and shows: a
    // piece of one, a line read from its middle (a CR among its characters)
    // or one with a zero byte would show what the meter never did.
    if (frame.size() <= 11 || (frame[10] != ' ' && frame[10] != 'z'))
        return;
    const std::string_view raw = frame.substr(0, 11);
    if (std::any_of(raw.begin(), raw.end(), [](char c) { return static_cast<Byte>(c) < 0x20; }))
        return;
    meter.SetValue(2, 0.0L);
    std::string display(raw);
    ReplaceFirst(display, MeterDegree, Degree);
    SpellOhm(display);
    meter.SetDisplayText(TDeviceBytes(std::move(display)));
    // A number or unit with a character no reading has leaves channel 1.
    const std::string unit = Trimmed(raw, 8, 3);
    const std::string number = Trimmed(raw, 0, 8);
    const bool numberOk = std::all_of(number.begin(), number.end(), [](char c) { return c == '-' || c == '.' || IsDigit(c); });
    const bool unitOk = std::all_of(unit.begin(), unit.end(), [](char c) {
        return c == ' ' || IsLetter(c) || c == MeterOmega || c == MeterDegree;
    });
    if (numberOk && unitOk)
        meter.SetValue(1, (unit.empty() ? 1.0L : TMultimeter::UnitFactor(unit)) * TMultimeter::NumberValue(number));
}

// ---- TVC6x5

namespace {

// The record, the characters before the first CR (1 to 14 of them): its
// display and value, or nothing changes.
// Whether the record was read (a reading or an overload display).
bool DecodeVC6x5Record(std::string_view record, TMultimeter& meter)
{
    const std::size_t n = record.size();
    // The number ends at the last digit, the unit follows it.
    std::size_t j = n;
    while (j >= 1 && !IsDigit(record[j - 1]))
        --j;
    // The number field begins at position 3, after the mode: a digit, point
    // or sign among the mode's two characters, or no digit from position 3
    // on, is the tail of a line whose start was missed, which the number
    // rule would read as a number the meter never showed.
    const auto inNumber = [](char c) { return IsDigit(c) || c == '.' || c == '+' || c == '-'; };
    if (n >= 2 && (inNumber(record[0]) || inNumber(record[1])))
        return false;
    std::string display(record);
    SpellOhm(display);
    ReplaceFirst(display, MeterDegree, Degree);
    if (j < 3) {
        // An overload display shows no number: the channel keeps its reading.
        if (!ShowsOverload(record))
            return false;
        meter.SetDisplayText(TDeviceBytes(display));
        return true;
    }
    const std::string unit = TMultimeter::TrimSpaces(Field(record, j, n - j)).substr(0, 5);
    std::string number = TMultimeter::TrimSpaces(Field(record, 2, j - 2)).substr(0, 8);
    // Blanks stand only between a sign and the digits: one among the digits
    // joins a line cut short to the next one.
    const std::size_t digits = number.find_first_not_of("+- ");
    if (digits != std::string::npos && number.find(' ', digits) != std::string::npos)
        return false;
    number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
    ReplaceFirst(number, '+', ' ');
    // A number in no form the display shows (a garbled or zero byte among
    // the digits) would read as its start. A zero byte stays in the text for
    // this: cut there, the line would lose its middle and read as the rest.
    const auto value = DisplayedNumber(number);
    if (!value)
        return false;
    meter.SetDisplayText(TDeviceBytes(display));
    meter.SetValue(1, *value * TMultimeter::UnitFactor(unit));
    return true;
}

} // namespace

void TVC6x5::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    // A read that ends no line waits for the rest; a meter that never ends
    // its lines costs no more memory than the limit.
    const auto lastLf = frame.rfind('\n');
    if (lastLf == std::string_view::npos) {
        if (frame.size() > LineLimit) {
            bytes.Clear();
            meter.FramesRead(false, true);
        }
        return;
    }
    // One record a read: the characters before the text's first CR. Only a
    // record read tells that the meter is there: damaged lines and noise let
    // the watchdog find it silent and clear the old reading.
    const auto cr = frame.find('\r');
    const bool read = cr != std::string_view::npos && cr != 0 && cr <= 14 && DecodeVC6x5Record(frame.substr(0, cr), meter);
    meter.FramesRead(read, !read);
    if (read) {
        meter.SetHasData(true);
        meter.FrameDecoded();
    }
    // The lines after the first go; what follows the last LF is the start
    // of the next line, kept so that line is not read from its tail.
    bytes.DropFront(lastLf + 1);
}

// ---- TGDM70x

void TGDM70x::SetChannels(TMultimeter& meter) const
{
    meter.SetKanalAnz(2);
}

void TGDM70x::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    // Only a frame read tells that the meter is there: damaged frames and
    // noise let the watchdog find it silent and clear the old reading.
    const auto last = frame.rfind(Stx);
    const auto before = last == std::string_view::npos || last == 0 ? std::string_view::npos : frame.rfind(Stx, last - 1);
    if (before == std::string_view::npos) {
        if (frame.size() > LineLimit) {
            bytes.Clear();
            meter.FramesRead(false, true);
        }
        return;
    }
    const std::string text(frame.substr(before + 1, last - before - 1));
    bytes.DropFront(last);
    // A frame cut short before its last field (positions 21-24) lacks a
    // reading, one longer than it had a byte added: its fields would read
    // bytes of other places as one the meter never showed, so it is skipped
    // like an older one.
    if (text.size() != GDMFieldsEnd) {
        meter.FramesRead(false, true);
        return;
    }
    const std::string unit1 = Trimmed(text, 8, 4);
    const std::string number1 = Trimmed(text, 2, 6);
    const std::string unit2 = Trimmed(text, 20, 4);
    const std::string number2 = Trimmed(text, 14, 6);
    const auto value1 = DisplayedNumber(number1);
    const auto value2 = DisplayedNumber(number2);
    // A damaged frame (a garbled byte among the digits, a zero byte, which
    // stays in the text for this: cut there, a frame would join the rest of
    // another) is skipped like an older one: the values stay.
    const bool whole = IsMeterText(text) && value1 && value2;
    meter.FramesRead(whole, !whole);
    if (!whole)
        return;
    meter.SetHasData(true);
    meter.FrameDecoded();
    meter.SetValue(1, TMultimeter::UnitFactor(unit1) * *value1);
    std::string display = (number1 + " " + unit1).substr(0, 14);
    const auto ohm = display.find("OHM");
    if (ohm != std::string::npos)
        display.replace(ohm, 3, "Ohm");
    meter.SetDisplayText(TDeviceBytes(std::move(display)));
    meter.SetValue(2, TMultimeter::UnitFactor(unit2) * *value2);
}
