#include "drivers/instruments/MM_Metex.h"

#include "drivers/instruments/MM_MeterText.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr std::size_t RecordLength = 14;
// The most records a frame holds (type 1).
constexpr Integer MaxRecords = 4;

// 7N2, asked with "D", twice when the port opens. An answer is what the
// frame window after its first byte collects: nothing in the records marks
// where an answer ends, so a window of another length (an answer cut short,
// two answers in one window) is no frame, and the window's end asks again.
constexpr Byte AskD[] = {'D'};
constexpr TMeterLineRow RecordLine(Cardinal baud, Cardinal requestDelayMs = 0, Cardinal windowMs = 200)
{
    return {.Line = {.Baud = baud, .DataBits = 7, .StopBits = TStopBits::_2},
            .WindowMs = windowMs,
            .Request = AskD,
            .RequestsOnOpen = 2,
            .RequestDelayMs = requestDelayMs};
}

struct TRecord {
    AnsiString Mode, Unit;
    // None for a field without a digit (" O.L", "----"): the display shows
    // no reading, so the channel keeps its last one.
    std::optional<Extended> Number;
};

// Record i of the frame, its texts without their blanks. Nothing when it
// does not end in its CR (a window that began inside a record and ended
// inside the next) or its number field (3-9) is in no form the meter shows
// (a garbled or zero byte among the digits): the number rule would read
// either as a reading the meter never showed.
std::optional<TRecord> RecordOf(std::string_view frame, std::size_t i)
{
    const std::string_view record = frame.substr(i * RecordLength, RecordLength);
    const std::string_view field = record.substr(2, 7);
    const auto number = DisplayedNumber(field);
    if (record.back() != '\r' || !number)
        return std::nullopt;
    const bool digit = std::any_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
    return TRecord{TMultimeter::TrimSpaces(record.substr(0, 2)), TMultimeter::TrimSpaces(record.substr(9, 4)),
                   digit ? number : std::nullopt};
}

// The display of a temperature gets its degree sign before the "C"; while
// it holds "DB", its first "D" is spelt "d" (so the unit reads "dB", and
// the mode of a "DC" record "dC").
TDeviceBytes MetexDisplay(std::string_view record)
{
    std::string display(record);
    if (display.find("TM") != std::string::npos || display.find("TE") != std::string::npos) {
        const auto c = display.find('C');
        if (c != std::string::npos && c >= 1)
            display[c - 1] = '\xB0';
    }
    while (display.find("DB") != std::string::npos)
        display[display.find('D')] = 'd';
    return TDeviceBytes(std::move(display));
}

} // namespace

constexpr TMeterLineRow MetexLine = RecordLine(1200);
constexpr TMeterLineRow Metex4660Line = RecordLine(9600);
constexpr TMeterLineRow ME22Line = RecordLine(2400, 400);
constexpr TMeterLineRow ME32Line = RecordLine(600, 400, 400);
constexpr TMeterLineRow VC6x0Line = RecordLine(4800);

// ---- TMetex

TMetex::TMetex(Byte typeCode) : records_(typeCode == 1 ? MaxRecords : 1) {}

void TMetex::SetChannels(TMultimeter& meter) const
{
    SetOverrangeChannels(meter, records_ + 1);
}

void TMetex::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    if (frame.size() != static_cast<std::size_t>(records_) * RecordLength)
        return;
    std::array<TRecord, MaxRecords> records;
    for (Integer i = 0; i < records_; ++i) {
        const auto record = RecordOf(frame, static_cast<std::size_t>(i));
        if (!record)
            return;
        records[static_cast<std::size_t>(i)] = *record;
    }
    const TDeviceBytes display = MetexDisplay(frame.substr(0, RecordLength));
    meter.SetDisplayText(display);
    const bool overrange = ShowsOverload(display.View());
    meter.SetValue(records_ + 1, overrange ? 5.0L : 0.0L);
    if (overrange)
        return;
    // A record without a unit takes the factor of the record before it.
    Extended factor = 1.0L;
    for (Integer i = 0; i < records_; ++i) {
        const TRecord& record = records[static_cast<std::size_t>(i)];
        if (!record.Unit.empty())
            factor = TMultimeter::UnitFactor(record.Unit);
        if (record.Number)
            meter.SetValue(i + 1, factor * *record.Number);
    }
}

// ---- TVC6x0

void TVC6x0::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    if (frame.Size() != RecordLength)
        return;
    auto record = RecordOf(frame.View(), 0);
    if (!record)
        return;
    std::string display(frame.View());
    // The meter shows kilohertz but sends "Hz" outside its frequency-generator mode.
    if (record->Unit == "Hz" && record->Mode != "FG") {
        record->Unit = "kHz";
        const auto hz = display.find("Hz");
        if (hz != std::string::npos && hz >= 1)
            display[hz - 1] = 'k';
    }
    const Extended factor = record->Unit.empty() ? 1.0L : TMultimeter::UnitFactor(record->Unit);
    if (record->Number)
        meter.SetValue(1, factor * *record->Number);
    meter.SetDisplayText(TDeviceBytes(std::move(display)));
}
