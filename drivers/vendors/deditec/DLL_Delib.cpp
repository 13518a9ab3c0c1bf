/*
 * Keeps the output ranges a DELIB channel can have and translates a range's list index into its
 * mode code, and that code into its limits.
 */
#include "drivers/vendors/deditec/DLL_Delib.h"

#include <iterator>

namespace {

struct TDelibRange {
    Cardinal Mode;
    float Min, Max;
};

// In the order of the range list on the settings page: index 7, "4-20mA", gives 0x81 and the
// limits 4 and 20.
constexpr TDelibRange DelibRanges[] = {
    {0x00, 0, 10},  {0x01, 0, 5},   {0x02, 0, 2.5f}, {0x40, -10, 10}, {0x41, -5, 5}, {0x42, -2.5f, 2.5f},
    {0x80, 0, 20},  {0x81, 4, 20},  {0x82, 0, 24},   {0x83, 0, 25},   {0x84, 0, 50},
};

} // namespace

bool LoadDelibDll()
{
    return TDelib::Load();
}

Cardinal DelibRangeMode(Integer index)
{
    return index >= 0 && index < Integer(std::size(DelibRanges)) ? DelibRanges[index].Mode : 0x00;
}

void DelibRangeLimits(Cardinal mode, float& min, float& max)
{
    min = DelibRanges[0].Min;
    max = DelibRanges[0].Max;
    for (const TDelibRange& range : DelibRanges)
        if (range.Mode == mode) {
            min = range.Min;
            max = range.Max;
        }
}
