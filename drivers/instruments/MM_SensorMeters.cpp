#include "drivers/instruments/MM_SensorMeters.h"

#include "engine/Language.h"

#include <algorithm>

namespace {

constexpr TMeterLine Line2400 = {.Baud = 2400};
constexpr TMeterLine Line9600 = {.Baud = 9600};

const TSensorRow AnemometerRow = {.Line = Line2400, .Channels = 2, .WatchdogMs = 3000};
const TSensorRow HygrometerRow = {.Line = {.Baud = 1200, .DataBits = 7}, .Channels = 2, .WatchdogMs = 3000,
                                  .WindowMs = 300};
const TSensorRow Thermometer1Row = {.Line = Line2400, .Channels = 1};
const TSensorRow Thermometer2Row = {.Line = Line2400, .Channels = 2};
const TSensorRow ManometerRow = {.Line = Line2400, .Channels = 1};
// One channel first: the balance's names come with its second channel.
const TSensorRow SartoriusRow = {.Line = {.Baud = 1200, .DataBits = 7, .Parity = TParity::Odd}, .Channels = 1};
const TSensorRow Manometer910Row = {.Line = Line9600, .Channels = 2};
const TSensorRow PCE_T390Row = {.Line = Line9600, .Channels = 4};
const TSensorRow LX1108Row = {.Line = Line9600,
                              .Channels = 4,
                              .BufferSize = 2048,
                              .Names = {{{2, "Overrange", "O"}, {3, "Underrange", "U"}, {4, "Lux/Fc", "Lux"}}}};

// The number rule on the first number run of a text.
Extended NumberIn(const AnsiString& text)
{
    return TMultimeter::NumberValue(TMultimeter::ExtractNumber(text));
}

// Positions first .. last - 1 of a piece (counted from 1), where last is the
// position of a mark found in it.
AnsiString Before(const AnsiString& piece, std::size_t first, std::size_t mark)
{
    return mark > first ? piece.substr(first - 1, mark - first) : AnsiString();
}

// Digits with "." inserted for a point position 1..8 (dp 1 turns "12345678"
// into "1234567.8", dp 8 into ".12345678"); nothing for a position the eight
// digits cannot take.
std::optional<AnsiString> PlacePoint(AnsiString digits, Integer dp)
{
    if (dp < 0 || dp > static_cast<Integer>(digits.size()))
        return std::nullopt;
    if (dp > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(dp), ".");
    return digits;
}

} // namespace

TSensorMeter::TSensorMeter(const TSensorRow& row)
{
    SetMeterLine(Comm, row.Line);
    Comm.SetReadBufferSize(row.BufferSize);
    Comm.SetWriteBufferSize(row.BufferSize);
    SetKanalAnz(row.Channels);
    for (const TChannelName& name : row.Names) {
        if (name.Channel < 1 || name.Channel > KanalAnz())
            continue;
        LongNames[static_cast<std::size_t>(name.Channel - 1)] = name.Long;
        ShortNames[static_cast<std::size_t>(name.Channel - 1)] = name.Short;
    }
    WatchdogTimer.SetInterval(row.WatchdogMs);
    FrameWindowTimer.SetInterval(row.WindowMs);
}

// ---- HYGROSENS

TAnemometer8903::TAnemometer8903() : TSensorMeter(AnemometerRow) {}

void TAnemometer8903::Decode()
{
    const auto speed = FrameField(FrameText, 9, 8);
    if (!speed)
        return;
    const AnsiString piece = FrameText.substr(0, 7);
    const AnsiString unit = piece.size() >= 7 ? TrimSpaces(piece.substr(6, 1)) : AnsiString();
    SetValue(1, NumberIn(*speed));
    SetValue(2, UnitFactor(unit) * NumberIn(piece));
}

THygrometer8711::THygrometer8711() : TSensorMeter(HygrometerRow) {}

void THygrometer8711::Decode()
{
    const auto humidity = FrameField(FrameText, 8, 8);
    if (!humidity)
        return;
    const auto percent = humidity->find('%');
    if (percent == AnsiString::npos)
        return;
    SetValue(1, NumberValue(TrimSpaces(Before(*humidity, 2, percent + 1))));
    const AnsiString temperature = FrameText.substr(0, 9);
    auto degree = temperature.find('C');
    if (degree == AnsiString::npos)
        degree = temperature.find('F');
    if (degree == AnsiString::npos)
        return;
    // Degrees as the instrument shows them, Celsius or Fahrenheit.
    SetValue(2, NumberValue(TrimSpaces(Before(temperature, 2, degree + 1))));
}

TThermometer8851::TThermometer8851(Byte typeCode)
    : TSensorMeter(typeCode == 18 ? Thermometer2Row : Thermometer1Row)
{
}

void TThermometer8851::Decode()
{
    static constexpr std::size_t Pieces[2][2] = {{1, 9}, {10, 14}};
    for (Integer k = 1; k <= std::min<Integer>(KanalAnz(), 2); ++k) {
        const auto piece = FrameField(FrameText, Pieces[k - 1][0], Pieces[k - 1][1]);
        if (!piece || piece->find_first_of("CF") == AnsiString::npos)
            return;
        SetValue(k, NumberIn(*piece));
    }
}

TManometer82xxx::TManometer82xxx() : TSensorMeter(ManometerRow) {}

void TManometer82xxx::Decode()
{
    SetValue(1, NumberValue(ExtractNumber(FrameText).substr(0, 8)));
}

// ---- Sartorius

TSartoriusWaage::TSartoriusWaage() : TSensorMeter(SartoriusRow)
{
    SetKanalAnz(2);
}

void TSartoriusWaage::SetKanalAnz(Integer n)
{
    TSensorMeter::SetKanalAnz(n);
    if (n < 2)
        return;
    ShortNames[0] = "Z";
    LongNames[0] = ByLanguage("Wert", "Value", "Valeur");
    ShortNames[1] = "RDY";
    LongNames[1] = "Ready";
}

void TSartoriusWaage::SetPort(Integer n)
{
    TSensorMeter::SetPort(n);
    try {
        Request();
    } catch (const ECommError&) {
    }
}

void TSartoriusWaage::Decode()
{
    const auto number = FrameField(FrameText, 3, 8);
    if (!number)
        return;
    const AnsiString record = FrameText.substr(0, 13);
    const AnsiString unit = record.size() > 11 ? TrimSpaces(record.substr(11, 3)) : AnsiString();
    Extended value = NumberValue(TrimSpaces(*number));
    if (record[0] == '-')
        value = -value;
    SetValue(1, value);
    SetValue(2, unit.empty() ? 0.0L : 5.0L);
}

void TSartoriusWaage::Request()
{
    static constexpr Byte Print[] = {0x1B, 'P', 0x0D, 0x0A};
    Comm.Write(Print, sizeof Print);
}

// ---- PCE

namespace {

struct TPressureUnit {
    Integer Code;
    const char* Text;
    double ToPascal;
};

constexpr TPressureUnit PressureUnits[] = {
    {23, "psi", 6894.757293178},     {25, "inch(H2O)", 249.08891},  {26, "Atm", 101325},
    {77, "Kg/cm\xB2", 98066.5},      {78, "mm(Hg)", 133.3223684211}, {79, "m(H2O)", 9806.65},
    {80, "inch(Hg)", 3386.388157896}, {86, "mbar", 100},
};

// The fields the PCE records share: unit code (4-5), sign (6), point
// position (7), eight digits (8-15).
struct TPceRecord {
    Integer Code = 0;
    AnsiString Digits;   // with the point placed
    bool NoSensor = false;
};

std::optional<TPceRecord> ReadPceRecord(const AnsiString& record)
{
    const auto code = MeterStrToInt(std::string_view(record).substr(3, 2));
    const auto dp = MeterStrToInt(std::string_view(record).substr(6, 1));
    if (!code || !dp)
        return std::nullopt;
    const AnsiString digits = record.substr(7, 8);
    const auto placed = PlacePoint(digits, *dp);
    if (!placed)
        return std::nullopt;
    return TPceRecord{*code, *placed, digits.substr(4, 4) == "\x18\x18\x18\x18"};
}

// The sign field: 1 negative, any other digit positive.
std::optional<Extended> SignedValue(const AnsiString& record, const AnsiString& digits)
{
    const auto sign = MeterStrToInt(std::string_view(record).substr(5, 1));
    if (!sign)
        return std::nullopt;
    const Extended value = TMultimeter::NumberValue(digits);
    return *sign == 1 ? -value : value;
}

constexpr std::size_t PceRecordSize = 16;
// The longest half-built display line of the four-channel thermometer: with
// its unit it stays within 256 characters.
constexpr std::size_t MaxLineSize = 254;

} // namespace

TManometer910::TManometer910() : TSensorMeter(Manometer910Row) {}

void TManometer910::Decode()
{
    struct TEmptied {
        AnsiString& Text;
        ~TEmptied() { Text.clear(); }
    } emptied{FrameText};
    if (FrameText.size() < PceRecordSize)
        return;
    const AnsiString record = FrameText.substr(0, PceRecordSize);
    const auto fields = ReadPceRecord(record);
    if (!fields)
        return;
    const auto unit = std::find_if(std::begin(PressureUnits), std::end(PressureUnits),
                                   [&](const TPressureUnit& u) { return u.Code == fields->Code; });
    if (unit == std::end(PressureUnits))
        return;
    const auto value = SignedValue(record, fields->Digits);
    if (!value)
        return;
    SetValue(1, *value * unit->ToPascal);
    SetValue(2, *value);
    SetDisplayText(MeterFixedText(*value, 3) + " " + unit->Text);
}

TPCE_T390::TPCE_T390() : TSensorMeter(PCE_T390Row) {}

void TPCE_T390::SetPort(Integer n)
{
    TSensorMeter::SetPort(n);
    // The window is closed now: nothing decodes while the line is emptied.
    // A part of a record from the old port would shift every record after it.
    RecordBuffer.clear();
    DisplayAccumulator.clear();
}

void TPCE_T390::Decode()
{
    RecordBuffer += FrameText;
    FrameText.clear();
    std::size_t at = 0;
    for (; RecordBuffer.size() - at >= PceRecordSize; at += PceRecordSize) {
        const AnsiString record = RecordBuffer.substr(at, PceRecordSize);
        const auto channel = MeterStrToInt(std::string_view(record).substr(2, 1));
        if (!channel || *channel < 1 || *channel > 4)
            continue;
        const auto fields = ReadPceRecord(record);
        if (!fields || (fields->Code != 1 && fields->Code != 2))
            continue;
        AnsiString entry = "-----;";
        if (fields->NoSensor) {
            SetValue(*channel, 0.0L);
        } else {
            const auto value = SignedValue(record, fields->Digits);
            if (!value)
                continue;
            SetValue(*channel, *value);
            entry = MeterFixedText(*value, 3) + ";";
        }
        // Only channel 4 ends a line; a line that never ends (no record of
        // channel 4 comes) is dropped before it grows without bound.
        if (DisplayAccumulator.size() + entry.size() > MaxLineSize)
            DisplayAccumulator.clear();
        DisplayAccumulator += entry;
        if (*channel == 4) {
            SetDisplayText(DisplayAccumulator + (fields->Code == 1 ? "\xB0" "C" : "\xB0" "F"));
            DisplayAccumulator.clear();
        }
    }
    RecordBuffer.erase(0, at);
}

// ---- LX 1108

namespace {

struct TLightRange {
    char Code;
    double Factor;
    std::size_t Point;      // "." inserted before this position of the digits (1-based); 0 none
    const char* Zeros;      // appended to the digits
};

constexpr TLightRange LightRanges[] = {
    {'0', 1, 0, ""},  {'1', 0.1, 4, ""}, {'2', 0.01, 3, ""}, {'3', 0.001, 2, ""},
    {'7', 10, 0, "0"}, {'8', 100, 0, "00"},
};

} // namespace

TLX1108::TLX1108() : TSensorMeter(LX1108Row)
{
    Comm.SetBisteGDM(false);
}

void TLX1108::Decode()
{
    if (FrameText.size() != 16)
        return;
    AnsiString digits = FrameText.substr(11, 4);
    // An underrange mark zeroes the digits before the overrange mark is looked for.
    const bool under = digits.find('\x19') != AnsiString::npos;
    const bool over = !under && digits.find('\x18') != AnsiString::npos;
    if (under || over)
        digits = "0000";
    const auto count = MeterStrToInt(digits);
    if (!count)
        return;
    const bool lux = FrameText[4] == '5';
    // A range without a row reads as range 0.
    const auto range = std::find_if(std::begin(LightRanges), std::end(LightRanges),
                                    [&](const TLightRange& r) { return r.Code == FrameText[6]; });
    const TLightRange& taken = range != std::end(LightRanges) ? *range : LightRanges[0];
    if (taken.Point > 0)
        digits.insert(taken.Point - 1, ".");
    digits += taken.Zeros;
    SetValue(1, *count * taken.Factor);
    SetValue(2, over ? 5.0L : 0.0L);
    SetValue(3, under ? 5.0L : 0.0L);
    SetValue(4, lux ? 5.0L : 0.0L);
    SetDisplayText(digits + (lux ? " Lux" : " Fc"));
}
