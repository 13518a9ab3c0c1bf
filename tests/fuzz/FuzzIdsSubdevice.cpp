// What the driver system reports of a subdevice, turned into pins, rows and
// texts. Input: the type (one of the library's codes by the first byte, or
// any value), subtype, channel count and capabilities as 32-bit values, the
// subdevice number, a range's unit and limits, then the bytes of a name
// buffer. Pins, rows, names and texts stay bounded whatever is reported.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/meilhaus/DLL_meIDS.h"
#include "drivers/vendors/meilhaus/IdsSubdevice.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    constexpr Integer Types[] = {MeTypeAO, MeTypeAI, MeTypeDIO, MeTypeDO, MeTypeDI, MeTypeCounter, MeTypeExtIrq};
    const std::uint8_t pick = input.Byte();
    TIdsSubdevice subdevice;
    subdevice.Type = input.Value<Integer>();
    if (pick < std::size(Types))
        subdevice.Type = Types[pick];
    subdevice.Subtype = input.Value<Integer>();
    subdevice.Channels = input.Value<Integer>();
    subdevice.Caps = input.Value<Integer>();
    const Integer number = input.Value<Integer>();
    const Integer unit = input.Value<Integer>();
    const double min = input.Value<double>();
    const double max = input.Value<double>();
    const std::string_view name = input.Rest();

    const auto pins = IdsPinRows(subdevice);
    FUZZ_CHECK(pins.size() <= std::size_t(IdsMaxChannels));
    if (subdevice.Type == MeTypeCounter)
        FUZZ_CHECK(pins.size() == 4);
    else
        FUZZ_CHECK(Integer(pins.size()) == IdsCount(subdevice.Channels, IdsMaxChannels));
    for (const TIdsPinRow& pin : pins)
        FUZZ_CHECK(!pin.Description.empty() && !pin.ShortName.empty() && pin.ShortName.size() <= 8);

    const Integer width = IdsDirectionWidth(subdevice.Caps);
    FUZZ_CHECK(width == 0 || width == 1 || width == 8 || width == 16 || width == 32);
    const auto captions = IdsDirectionCaptions(subdevice.Caps, subdevice.Channels);
    FUZZ_CHECK(captions.size() == 4);
    // A shown row stands for a group that has pins; the first one always shows with a group width above 1.
    for (std::size_t g = 0; g < captions.size(); ++g)
        if (!captions[g].empty())
            FUZZ_CHECK(g == 0 || Integer(g) * width < subdevice.Channels);
    FUZZ_CHECK(captions[0].empty() == (width <= 1));

    FUZZ_CHECK(IdsClocks(subdevice.Caps).size() <= 4);
    FUZZ_CHECK(IdsSubdeviceEntry(number, subdevice).size() < 80);
    FUZZ_CHECK(IdsPortName(number, &subdevice).size() < 60);
    FUZZ_CHECK(IdsRangeText(unit, min, max).size() < 60);

    const AnsiString shown = IdsName(name.data(), name.size());
    FUZZ_CHECK(shown.size() <= std::size_t(IdsMaxNameLength) && shown.size() <= name.size());
    FUZZ_CHECK(shown.find('\0') == AnsiString::npos);
    return 0;
}
