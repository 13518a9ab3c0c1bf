#include "drivers/instruments/MM_SensorMeters.h"

#include "drivers/instruments/MM_MeterText.h"
#include "engine/Language.h"

#include <algorithm>
#include <iterator>

constexpr TMeterLineRow AnemometerLine = {.Line = {.Baud = 2400}, .WatchdogMs = 3000};
constexpr TMeterLineRow HygrometerLine = {.Line = {.Baud = 1200, .DataBits = 7}, .WindowMs = 300,
                                            .WatchdogMs = 3000};
constexpr TMeterLineRow GaugeLine = {.Line = {.Baud = 2400}};
// The balance prints its reading when asked: at the port's opening, at
// every window's end and at every silent watchdog tick.
constexpr Byte AskSartorius[] = {0x1B, 'P', '\r', '\n'};
constexpr TMeterLineRow SartoriusLine = {.Line = {.Baud = 1200, .DataBits = 7, .Parity = TParity::Odd},
                                           .Request = AskSartorius,
                                           .RequestsOnOpen = 2};
// The light meter's interface takes the multimeter line (DTR on, RTS off),
// not the GDM's RTS.
constexpr TMeterLineRow LX1108Line = {.Line = {.Baud = 9600}, .BufferSize = 2048, .RtsOn = false};

namespace {

// The number rule on the first number run of a text.
Extended NumberIn(std::string_view text)
{
    return TMultimeter::NumberValue(TMultimeter::ExtractNumber(text));
}

// Positions first .. last - 1 of a piece (counted from 1), where last is the
// position of a mark found in it.
std::string_view Before(std::string_view piece, std::size_t first, std::size_t mark)
{
    return mark > first ? piece.substr(first - 1, mark - first) : std::string_view();
}

// Digits with "." inserted for a point position 1..8 (dp 1 turns "12345678"
// into "1234567.8", dp 8 into ".12345678"); nothing for a position the eight
// digits cannot take.
std::optional<std::string> PlacePoint(std::string digits, Integer dp)
{
    if (dp < 0 || dp > static_cast<Integer>(digits.size()))
        return std::nullopt;
    if (dp > 0)
        digits.insert(digits.size() - static_cast<std::size_t>(dp), ".");
    return digits;
}

// Positions position .. position + length - 1 of a frame (counted from 1),
// as far as the frame holds them: these instruments' frames have no length
// of their own.
std::string_view Piece(std::string_view frame, std::size_t position, std::size_t length)
{
    return position <= frame.size() ? frame.substr(position - 1, length) : std::string_view();
}

} // namespace

void TSensorDecoder::SetChannels(TMultimeter& meter) const
{
    meter.SetKanalAnz(channels_);
}

// ---- HYGROSENS

void TAnemometer8903::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    if (!IsMeterText(frame))
        return;
    const std::string_view piece = Piece(frame, 1, 7);
    const std::string unit = TMultimeter::TrimSpaces(Piece(piece, 7, 1));
    meter.SetValue(1, NumberIn(Piece(frame, 9, 8)));
    meter.SetValue(2, TMultimeter::UnitFactor(unit) * NumberIn(piece));
}

void THygrometer8711::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    if (!IsMeterText(frame))
        return;
    const std::string_view humidity = Piece(frame, 8, 8);
    const auto percent = humidity.find('%');
    if (percent == std::string_view::npos)
        return;
    meter.SetValue(1, TMultimeter::NumberValue(TMultimeter::TrimSpaces(Before(humidity, 2, percent + 1))));
    const std::string_view temperature = Piece(frame, 1, 9);
    auto degree = temperature.find('C');
    if (degree == std::string_view::npos)
        degree = temperature.find('F');
    if (degree == std::string_view::npos)
        return;
    // Degrees as the instrument shows them, Celsius or Fahrenheit.
    meter.SetValue(2, TMultimeter::NumberValue(TMultimeter::TrimSpaces(Before(temperature, 2, degree + 1))));
}

void TThermometer8851::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    static constexpr std::size_t Pieces[2][2] = {{1, 9}, {10, 14}};
    const std::string_view frame = bytes.View();
    if (!IsMeterText(frame))
        return;
    for (Integer k = 1; k <= std::min<Integer>(meter.KanalAnz(), 2); ++k) {
        const std::string_view piece = Piece(frame, Pieces[k - 1][0], Pieces[k - 1][1]);
        if (piece.find_first_of("CF") == std::string_view::npos)
            return;
        meter.SetValue(k, NumberIn(piece));
    }
}

void TManometer82xxx::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    if (!IsMeterText(frame.View()))
        return;
    meter.SetValue(1, TMultimeter::NumberValue(TMultimeter::ExtractNumber(frame.View()).substr(0, 8)));
}

// ---- Sartorius

void TSartoriusWaage::SetChannels(TMultimeter& meter) const
{
    TSensorDecoder::SetChannels(meter);
    meter.ShortNames[0] = "Z";
    meter.LongNames[0] = ByLanguage("Wert", "Value", "Valeur");
    meter.ShortNames[1] = "RDY";
    meter.LongNames[1] = "Ready";
}

void TSartoriusWaage::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    if (frame.empty() || !IsMeterText(frame))
        return;
    const std::string_view record = Piece(frame, 1, 13);
    const std::string unit = TMultimeter::TrimSpaces(Piece(record, 12, 3));
    Extended value = TMultimeter::NumberValue(TMultimeter::TrimSpaces(Piece(record, 3, 8)));
    if (record[0] == '-')
        value = -value;
    meter.SetValue(1, value);
    meter.SetValue(2, unit.empty() ? 0.0L : 5.0L);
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
    {80, "inch(Hg)", 3386.388157896448}, {86, "mbar", 100},
};

// The fields the PCE records share: unit code (4-5), sign (6), point
// position (7), eight digits (8-15).
struct TPceRecord {
    Integer Code = 0;
    std::string Digits;   // with the point placed
    bool NoSensor = false;
};

std::optional<TPceRecord> ReadPceRecord(std::string_view record)
{
    const auto code = MeterStrToInt(record.substr(3, 2));
    const auto dp = MeterStrToInt(record.substr(6, 1));
    if (!code || !dp)
        return std::nullopt;
    const std::string_view digits = record.substr(7, 8);
    const auto placed = PlacePoint(std::string(digits), *dp);
    if (!placed)
        return std::nullopt;
    return TPceRecord{*code, *placed, digits.substr(4, 4) == "\x18\x18\x18\x18"};
}

// The sign field: 1 negative, any other digit positive. Nothing when the
// digits are not digits (a zero byte among them): a damaged record.
std::optional<Extended> SignedValue(std::string_view record, std::string_view digits)
{
    const auto sign = MeterStrToInt(record.substr(5, 1));
    const auto value = DisplayedNumber(digits);
    if (!sign || !value)
        return std::nullopt;
    return *sign == 1 ? -*value : *value;
}

constexpr std::size_t PceRecordSize = 16;
// The longest half-built display line of the four-channel thermometer: with
// its unit it stays within 256 characters.
constexpr std::size_t MaxLineSize = 254;

// A four-channel thermometer record as it reads: the channel (position 3,
// 1..4), the unit code 1 or 2, and the value or no sensor. None for a record
// the thermometer drops.
struct TChannelRecord {
    Integer Channel = 0;
    Integer Code = 0;
    std::optional<Extended> Value;   // none: no sensor
};

std::optional<TChannelRecord> ReadChannelRecord(std::string_view record)
{
    if (record.size() < PceRecordSize - 1)
        return std::nullopt;
    const auto channel = MeterStrToInt(record.substr(2, 1));
    if (!channel || *channel < 1 || *channel > 4)
        return std::nullopt;
    const auto fields = ReadPceRecord(record);
    if (!fields || (fields->Code != 1 && fields->Code != 2))
        return std::nullopt;
    if (fields->NoSensor)
        return TChannelRecord{*channel, fields->Code, std::nullopt};
    const auto value = SignedValue(record, fields->Digits);
    if (!value)
        return std::nullopt;
    return TChannelRecord{*channel, fields->Code, *value};
}

// The records are found by their own fields: nothing but their length and
// fields marks them, and their 16th character is never read, so a record
// that lost it leaves the next one whole. Cut every 16 characters from the
// first one received, a record cut short, a byte lost or added or a
// reception begun inside a record would shift every record after it for
// the rest of the run.
const TLineFramer PceChannelRecords{
    .Length = PceRecordSize,
    .Fits = [](std::string_view record) { return ReadChannelRecord(record).has_value(); },
    .Loose = 1};

} // namespace

// The PCE meters' bytes come through the frame window. The manometer's
// record is what one window collects: 16 characters or more, the first 16
// read. The thermometer cuts its records from what the windows bring, where
// it builds its line over four of them.
constexpr TMeterLineRow PceLine = {.Line = {.Baud = 9600}};
constexpr TMeterLineRow Pce910Line = PceLine;

void TManometer910::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    struct TEmptied {
        TDeviceBytes& Bytes;
        ~TEmptied() { Bytes.Clear(); }
    } emptied{frame};
    if (frame.Size() < PceRecordSize)
        return;
    const std::string_view record = frame.View().substr(0, PceRecordSize);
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
    meter.SetValue(1, *value * unit->ToPascal);
    meter.SetValue(2, *value);
    meter.SetDisplayText(TDeviceBytes::FromText(MeterFixedText(*value, 3) + " " + unit->Text));
}

void TPCE_T390::Reset()
{
    DisplayAccumulator.clear();
}

void TPCE_T390::Decode(TDeviceBytes& frame, TMultimeter& meter)
{
    RecordBuffer += frame;
    frame.Clear();
    TRefusedBytes refused;
    bool whole = false;
    while (const std::optional<TDeviceBytes> bytes = PceChannelRecords.Take(RecordBuffer, &refused)) {
        const TChannelRecord record = *ReadChannelRecord(bytes->View());
        whole = true;
        // Channel 1 begins a line: what came of the one before it (its
        // channel 4 record lost) does not join it.
        if (record.Channel == 1)
            DisplayAccumulator.clear();
        AnsiString entry = "-----;";
        meter.SetValue(record.Channel, record.Value.value_or(0.0L));
        if (record.Value)
            entry = MeterFixedText(*record.Value, 3) + ";";
        // Only channel 4 ends a line; a line that never ends (no record of
        // channel 4 comes) is dropped before it grows without bound.
        if (DisplayAccumulator.size() + entry.size() > MaxLineSize)
            DisplayAccumulator.clear();
        DisplayAccumulator += entry;
        if (record.Channel == 4) {
            meter.SetDisplayText(TDeviceBytes::FromText(DisplayAccumulator + (record.Code == 1 ? "\xB0" "C" : "\xB0" "F")));
            DisplayAccumulator.clear();
        }
    }
    meter.FramesRead(whole, refused.Count() > 0);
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

// The names of the channels after the reading.
constexpr struct {
    const char* Long;
    const char* Short;
} LightChannels[] = {{"Overrange", "O"}, {"Underrange", "U"}, {"Lux/Fc", "Lux"}};

} // namespace

void TLX1108::SetChannels(TMultimeter& meter) const
{
    TSensorDecoder::SetChannels(meter);
    for (std::size_t k = 0; k < std::size(LightChannels); ++k) {
        meter.LongNames[k + 1] = LightChannels[k].Long;
        meter.ShortNames[k + 1] = LightChannels[k].Short;
    }
}

void TLX1108::Decode(TDeviceBytes& bytes, TMultimeter& meter)
{
    const std::string_view frame = bytes.View();
    if (frame.size() != 16)
        return;
    std::string digits(frame.substr(11, 4));
    // An underrange mark zeroes the digits before the overrange mark is looked for.
    const bool under = digits.find('\x19') != std::string::npos;
    const bool over = !under && digits.find('\x18') != std::string::npos;
    if (under || over)
        digits = "0000";
    const auto count = MeterStrToInt(digits);
    if (!count)
        return;
    const bool lux = frame[4] == '5';
    // A range without a row reads as range 0.
    const auto range = std::find_if(std::begin(LightRanges), std::end(LightRanges),
                                    [&](const TLightRange& r) { return r.Code == frame[6]; });
    const TLightRange& taken = range != std::end(LightRanges) ? *range : LightRanges[0];
    if (taken.Point > 0)
        digits.insert(taken.Point - 1, ".");
    digits += taken.Zeros;
    meter.SetValue(1, *count * taken.Factor);
    meter.SetValue(2, over ? 5.0L : 0.0L);
    meter.SetValue(3, under ? 5.0L : 0.0L);
    meter.SetValue(4, lux ? 5.0L : 0.0L);
    meter.SetDisplayText(TDeviceBytes(digits + (lux ? " Lux" : " Fc")));
}
