// The Mardo tool's recent file: whatever its bytes, a record is read whole or
// not at all, with the language 0 or 1, a COM index of the list and texts of
// at most 255 characters.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/quorin/DLG_Mardo_Config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto recent = ReadMardoRecent(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!recent)
        return 0;
    FUZZ_CHECK(recent->LanguageIndex == 0 || recent->LanguageIndex == 1);
    FUZZ_CHECK(recent->ComIndex >= 0 && recent->ComIndex <= 99);
    FUZZ_CHECK(recent->Host.size() <= 255 && recent->Port.size() <= 255);
    // What is read is written back the same way.
    const auto again = ReadMardoRecent(WriteMardoRecent(*recent));
    FUZZ_CHECK(again && again->Host == recent->Host && again->Port == recent->Port &&
               again->ComIndex == recent->ComIndex && again->UseCom == recent->UseCom);
    return 0;
}
