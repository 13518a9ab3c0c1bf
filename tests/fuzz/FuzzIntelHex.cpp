// Intel-HEX text, as the firmware of a box comes: a text whose records are
// refused leaves the image as it was; an accepted one writes only below the
// count it gives, which never passes the image's end.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/serai/IntelHex.h"

#include <algorithm>
#include <array>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::array<Byte, 401> image;
    image.fill(0xA5);
    const auto before = image;
    const auto count = DecodeIntelHex(IntelHexRecords(text), image);
    if (!count) {
        FUZZ_CHECK(image == before);
        return 0;
    }
    FUZZ_CHECK(*count >= 0 && std::size_t(*count) <= image.size());
    FUZZ_CHECK(std::equal(image.begin() + *count, image.end(), before.begin() + *count));
    return 0;
}
