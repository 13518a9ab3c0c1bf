#include "drivers/instruments/MM_TextLine.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

constexpr char Degree = '\xB0';
constexpr char MeterDegree = '\xF8';
constexpr char MeterOmega = '\xEA';
constexpr char Stx = '\x02';
// A line or poll buffer that has grown this long without its end is
// garbage: it is dropped, so a meter that never ends its lines costs no
// more memory than this.
constexpr std::size_t LineLimit = 2048;

// Characters first .. first + count - 1 (0-based), as far as the text goes.
AnsiString Field(const AnsiString& text, std::size_t first, std::size_t count)
{
    return first < text.size() ? text.substr(first, count) : AnsiString();
}

AnsiString Trimmed(const AnsiString& text, std::size_t first, std::size_t count)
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

void ReplaceFirst(AnsiString& text, char from, char to)
{
    const auto at = text.find(from);
    if (at != AnsiString::npos)
        text[at] = to;
}

// The meter's Omega ends the text with "Ohm".
void SpellOhm(AnsiString& text)
{
    const auto at = text.find(MeterOmega);
    if (at != AnsiString::npos)
        text = text.substr(0, at) + "Ohm";
}

bool ShowsOverload(const AnsiString& text)
{
    return text.find("OL") != AnsiString::npos || text.find("O.L") != AnsiString::npos;
}

void NameOverrange(TMultimeter& meter)
{
    meter.LongNames.back() = "Overrange";
    meter.ShortNames.back() = "OL";
}

bool OnMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

// ---- TPR506

TPR506::TPR506()
{
    SetLine(1200, TDataBits::_7, TParity::None, TStopBits::_2);
    SetKanalAnz(2);
    NameOverrange(*this);
}

void TPR506::Decode()
{
    if (FrameText.size() <= 5)
        return;
    // The mode word goes; the number is the next word; the unit the last
    // word with the blank before it, without the line's end.
    const auto modeEnd = FrameText.find(' ');
    const AnsiString line = Field(FrameText, modeEnd == AnsiString::npos ? 0 : modeEnd + 1, 100);
    const auto numberEnd = line.find(' ');
    AnsiString number = numberEnd == AnsiString::npos ? AnsiString() : line.substr(0, std::min<std::size_t>(numberEnd, 8));
    const AnsiString rest = numberEnd == AnsiString::npos ? line : line.substr(numberEnd + 1);
    if (number.empty() || number[0] != '-')
        number = (" " + number).substr(0, 8);
    std::size_t p = rest.size();
    while (p > 1 && rest[p - 1] == ' ')
        --p;
    while (p > 1 && rest[p - 1] != ' ')
        --p;
    const AnsiString unit = p > 1 ? rest.substr(p - 1, rest.size() - p) : rest;
    const Extended value = UnitFactor(unit) * NumberValue(number);
    AnsiString display = number + " " + unit;
    ReplaceFirst(display, '^', Degree);
    const auto ohm = display.find("ohm");
    if (ohm != AnsiString::npos)
        display[ohm] = 'O';
    SetDisplayText(display);
    if (ShowsOverload(display)) {
        SetValue(2, 5.0L);
        return;
    }
    SetValue(2, 0.0L);
    SetValue(1, value);
}

// ---- TVC350

TVC350::TVC350(Byte typeCode) : TypeCode(typeCode)
{
    const bool known = typeCode == 6 || typeCode == 8;
    if (known) {
        SetKanalAnz(2);
        NameOverrange(*this);
    }
    SetLine(known ? 1200 : BaudRateTable[Comm.BaudRate()], TDataBits::_8, TParity::None, TStopBits::_1);
}

void TVC350::Request()
{
    // The watchdog is a window timer: only the main thread may change it,
    // and the first request comes from there (opening the port).
    if (OnMainThread() && WatchdogTimer.Interval() != 300)
        WatchdogTimer.SetInterval(300);
    const Byte old[] = {0xE0, 0xFF};
    const Byte current[] = {0xE0, 0x0D};
    if (TypeCode == 6)
        Comm.Write(old, 2);
    else if (TypeCode == 8)
        Comm.Write(current, 2);
}

void TVC350::Decode()
{
    if (ShowsOverload(FrameText)) {
        SetValue(2, 5.0L);
        return;
    }
    SetValue(2, 0.0L);
    if (FrameText.size() <= 11 || (FrameText[10] != ' ' && FrameText[10] != 'z'))
        return;
    const AnsiString raw = FrameText.substr(0, 11);
    AnsiString display = raw;
    ReplaceFirst(display, MeterDegree, Degree);
    SpellOhm(display);
    SetDisplayText(display);
    const AnsiString unit = Trimmed(raw, 8, 3);
    const AnsiString number = Trimmed(raw, 0, 8);
    const bool numberOk = std::all_of(number.begin(), number.end(), [](char c) { return c == '-' || c == '.' || IsDigit(c); });
    const bool unitOk = std::all_of(unit.begin(), unit.end(), [](char c) {
        return c == ' ' || IsLetter(c) || c == MeterOmega || c == MeterDegree;
    });
    if (numberOk && unitOk)
        SetValue(1, (unit.empty() ? 1.0L : UnitFactor(unit)) * NumberValue(number));
}

// ---- TVC6x5

TVC6x5::TVC6x5(Byte typeCode)
{
    if (typeCode == 13) {
        SetLine(2400, TDataBits::_8, TParity::None, TStopBits::_1);
        SetKanalAnz(1);
    }
}

void TVC6x5::Request() {}

void TVC6x5::RxChar(Integer)
{
    Byte buffer[ChunkSize + 1] = {};
    try {
        const Integer waiting = std::min(Comm.InQueue(), ChunkSize);
        if (waiting > 0)
            Comm.Read(buffer, waiting);
    } catch (const ECommError&) {
    }
    FrameText.append(reinterpret_cast<const char*>(buffer));
    if (FrameText.find('\n') == AnsiString::npos) {
        if (FrameText.size() > LineLimit)
            FrameText.clear();
        return;
    }
    SetHasData(true);
    FrameSeen = true;
    Decode();
    FrameText.clear();
}

void TVC6x5::Decode()
{
    const auto cr = FrameText.find('\r');
    if (cr == AnsiString::npos || cr == 0 || cr > 14)
        return;
    const std::size_t n = cr;
    const AnsiString record = FrameText.substr(0, n);
    AnsiString display = record;
    SpellOhm(display);
    ReplaceFirst(display, MeterDegree, Degree);
    SetDisplayText(display);
    // The number ends at the last digit, the unit follows it.
    std::size_t j = n;
    while (j >= 1 && !IsDigit(record[j - 1]))
        --j;
    const AnsiString unit = TrimSpaces(Field(record, j, n - j)).substr(0, 5);
    AnsiString number = j >= 3 ? TrimSpaces(Field(record, 2, j - 2)).substr(0, 8) : AnsiString();
    number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
    ReplaceFirst(number, '+', ' ');
    SetValue(1, NumberValue(number) * UnitFactor(unit));
}

// ---- TGDM70x

TGDM70x::TGDM70x(Byte typeCode) : TypeCode(typeCode)
{
    WatchdogTimer.SetInterval(10);
    SetKanalAnz(2);
    Comm.OnRxChar = nullptr;
    Comm.SetReadBufferSize(2048);
    Comm.SetWriteBufferSize(2048);
    Comm.SetBisteGDM(typeCode == 3);
    SetLine(9600, TDataBits::_8, TParity::None, TStopBits::_1);
}

void TGDM70x::Request() {}

void TGDM70x::WatchdogTick()
{
    if (SilentTicks >= 100)
        SetHasData(false);
    else
        ++SilentTicks;
    Integer queued = 0;
    try {
        queued = Comm.InQueue();
    } catch (const ECommError&) {
    }
    if (queued <= 0)
        return;
    SilentTicks = 0;
    const Integer count = std::min<Integer>(queued, 2000);
    std::vector<Byte> buffer(static_cast<std::size_t>(count) + 1, 0);
    try {
        Comm.Read(buffer.data(), count);
    } catch (const ECommError&) {
    }
    PollBuffer.append(reinterpret_cast<const char*>(buffer.data()));
    const auto last = PollBuffer.rfind(Stx);
    const auto before = last == AnsiString::npos || last == 0 ? AnsiString::npos : PollBuffer.rfind(Stx, last - 1);
    if (before == AnsiString::npos) {
        if (PollBuffer.size() > LineLimit)
            PollBuffer.clear();
        return;
    }
    FrameText = PollBuffer.substr(before + 1, last - before - 1);
    Decode();
    PollBuffer.erase(0, last);
    SetHasData(true);
}

void TGDM70x::Decode()
{
    const AnsiString unit1 = Trimmed(FrameText, 8, 4);
    const AnsiString number1 = Trimmed(FrameText, 2, 6);
    SetValue(1, UnitFactor(unit1) * NumberValue(number1));
    AnsiString display = (number1 + " " + unit1).substr(0, 14);
    const auto ohm = display.find("OHM");
    if (ohm != AnsiString::npos)
        display.replace(ohm, 3, "Ohm");
    SetDisplayText(display);
    const AnsiString unit2 = Trimmed(FrameText, 20, 4);
    const AnsiString number2 = Trimmed(FrameText, 14, 6);
    SetValue(2, UnitFactor(unit2) * NumberValue(number2));
}
