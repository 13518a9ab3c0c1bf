/*
 * Turns what a subdevice reports about itself (type, channel count, capability bits, ranges, name)
 * into the pins and texts shown for it. The functions keep no state and call no driver. One table
 * of types supplies pin names, flags and type texts, and a type without a row gets a substitute
 * text instead of an error. Reported numbers are bounded where they decide how many pins are made
 * or how a limit is written out.
 */
#include "drivers/vendors/meilhaus/IdsSubdevice.h"

#include "drivers/vendors/meilhaus/DLL_meIDS.h"
#include "engine/Language.h"
#include "engine/Publics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

struct TIdsTypeRow {
    Integer Type;
    const char* Text;
    const char* Description;
    const char* ShortName;
    bool Configurable;
    bool Digital;
    bool Output;
};
// The counter row has no Description or ShortName, so code that joins these to a number must deal
// with counters first, as IdsPinRows does.
const TIdsTypeRow IdsTypes[] = {
    {MeTypeAO, "DAC OUT", "ANALOG OUT ", "AO", true, false, true},
    {MeTypeAI, "ADC IN", "ANALOG IN ", "AI", true, false, false},
    {MeTypeDIO, "DIGITAL I/O", "DIO ", "D", false, true, false},
    {MeTypeDO, "DIGITAL OUT", "DIGITAL OUT ", "DO", false, true, true},
    {MeTypeDI, "DIGITAL IN", "DIGITAL IN ", "DI", false, true, false},
    {MeTypeCounter, "COUNTER", nullptr, nullptr, false, false, false},
};

const TIdsTypeRow* IdsTypeRow(Integer type)
{
    const auto* row = std::find_if(std::begin(IdsTypes), std::end(IdsTypes),
                                   [type](const TIdsTypeRow& r) { return r.Type == type; });
    // The result points into the static table and needs no freeing; nullptr means the type has no
    // row, which callers must check.
    return row == std::end(IdsTypes) ? nullptr : row;
}

} // namespace

Integer IdsCount(Integer reported, Integer max)
{
    // A negative count becomes 0 and one above max becomes max; max itself must not be negative.
    return std::clamp(reported, 0, max);
}

std::vector<TIdsPinRow> IdsPinRows(const TIdsSubdevice& subdevice)
{
    // A counter has these four fixed pins whatever its channel count says.
    if (subdevice.Type == MeTypeCounter)
        return {{"COUNT (write)", "CW", false, false, true},
                {"COUNT (read)", "CR", false, false, false},
                {"/LOAD", "|LD", false, true, true},
                {"/RESET", "|RST", false, true, true}};
    std::vector<TIdsPinRow> pins;
    const Integer count = IdsCount(subdevice.Channels, IdsMaxChannels);
    const TIdsTypeRow* row = IdsTypeRow(subdevice.Type);
    for (Integer i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // Channel 3 of an analogue input becomes "ANALOG IN 3" with the short name "AI3"; for a
        // type without a row the short name is "nc3".
        if (row)
            pins.push_back({row->Description + n, row->ShortName + n, row->Configurable, row->Digital, row->Output});
        else
            pins.push_back({Translate("NOT SUPPORTED") + n, "nc" + n, false, false, false});
    }
    return pins;
}

Integer IdsDirectionWidth(Integer caps)
{
    constexpr Integer Widths[] = {1, 8, 16, 32};
    // The lowest set bit wins: caps 6 has bits 1 and 2 set and gives 8, not 16. With none of bits
    // 0..3 set the width is 0.
    for (Integer bit = 0; bit < 4; ++bit)
        if (caps & (1 << bit))
            return Widths[bit];
    return 0;
}

std::vector<AnsiString> IdsDirectionCaptions(Integer caps, Integer pins)
{
    // There are always four entries, and an empty one means no such group; widths 0 and 1 leave
    // all four empty.
    std::vector<AnsiString> captions(4);
    switch (IdsDirectionWidth(caps)) {
    case 8: {
        constexpr const char* Groups[] = {"DIR  0..7", "DIR  8..15", "DIR 16..23", "DIR 24..31"};
        for (Integer g = 0; g < 4; ++g)
            if (g == 0 || pins > 8 * g)
                captions[std::size_t(g)] = Groups[g];
        break;
    }
    case 16:
        captions[0] = "DIR  0..15";
        if (pins > 16)
            captions[1] = "DIR 16..31";
        break;
    case 32:
        captions[0] = "DIR 0..31";
        break;
    default:
        break;
    }
    return captions;
}

AnsiString IdsTypeText(Integer type)
{
    const TIdsTypeRow* row = IdsTypeRow(type);
    return row ? row->Text : "";
}

AnsiString IdsSubdeviceEntry(Integer subdevice, const TIdsSubdevice& description)
{
    AnsiString entry = "SUBDEVICE " + std::to_string(subdevice);
    // A known type follows a colon, anything else a semicolon, as in "SUBDEVICE 2: ADC IN;
    // CHANNELS: 16".
    if (const AnsiString type = IdsTypeText(description.Type); !type.empty())
        entry += ": " + type;
    else if (description.Type == MeTypeExtIrq)
        entry += "; IRQ";
    else
        entry += "; " + Translate("UNKNOWN");
    if (description.Channels > 0)
        entry += "; CHANNELS: " + std::to_string(description.Channels);
    return entry;
}

AnsiString IdsPortName(Integer subdevice, const TIdsSubdevice* description)
{
    // A null description is allowed and reads like an unknown type, ending in "NOT SUPPORTED".
    const AnsiString type = description ? IdsTypeText(description->Type) : AnsiString();
    return "SUBDEVICE " + std::to_string(subdevice) + (type.empty() ? "; NOT SUPPORTED" : ": " + type);
}

std::vector<std::pair<AnsiString, Integer>> IdsClocks(Integer caps)
{
    // The array order is the order of the choices, not that of the bits: caps 10 has bits 1 and 3
    // set and lists "EXTERNAL" before "INTERNAL 1MHz".
    const struct {
        Integer Bit;
        const char* Text;
        Integer Code;
    } clocks[] = {{3, "EXTERNAL", MeClockExternal},
                  {1, "INTERNAL 1MHz", MeClock1MHz},
                  {2, "INTERNAL 10MHz", MeClock10MHz},
                  {0, "PREVIOUS", MeClockPrevious}};
    std::vector<std::pair<AnsiString, Integer>> available;
    for (const auto& clock : clocks)
        if (caps & (1 << clock.Bit))
            available.emplace_back(clock.Text, clock.Code);
    return available;
}

AnsiString IdsRangeText(Integer unit, double min, double max)
{
    const char* unitText = unit == MeUnitVolt ? "V" : unit == MeUnitAmpere ? "A" : " ";
    // A reported limit that is no number or beyond any range is shown as 0.
    const auto fixed = [](double value) {
        char text[32];
        // The bound also keeps the text within the buffer: below 1e12 the sign, digits, point and
        // two decimals take at most 17 characters, while a huge value in fixed notation would need
        // hundreds.
        const double shown = std::isfinite(value) && std::fabs(value) < 1e12 ? value : 0.0;
        return LocaliseDecimalSeparator(
            AnsiString(text, std::to_chars(text, text + sizeof text, shown, std::chars_format::fixed, 2).ptr));
    };
    return fixed(min) + unitText + " ... " + fixed(max) + unitText;
}

AnsiString IdsName(const char* buffer, std::size_t size)
{
    // The search for the end stops at size, so a buffer without a terminator is not read past its
    // end; the name is then cut to IdsMaxNameLength.
    const std::size_t length = buffer ? strnlen(buffer, size) : 0;
    return AnsiString(buffer, std::min<std::size_t>(length, IdsMaxNameLength));
}
