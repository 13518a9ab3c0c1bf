// A "*.KALVO" file: whatever its bytes, a damaged configuration changes
// nothing, and a file read gives a trailer within the dialogs' lists.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/quorin/KalvoConfig.h"
#include "platform/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TMemoryStream stream;
    stream.Write(data, size);
    stream.Seek(0, TSeekOrigin::soBeginning);
    TKalvoConfig config;
    config.Channel(0).Name = "Keep";
    try {
        const TKalvoFileTrailer trailer = ReadKalvoFile(stream, config);
        FUZZ_CHECK(trailer.Com >= 0 && trailer.Com <= 255);
        FUZZ_CHECK(trailer.Language >= 0 && trailer.Language <= 1);
        FUZZ_CHECK(trailer.Memory >= 0 && trailer.Memory <= 1);
        FUZZ_CHECK(trailer.Host.has_value() == trailer.Port.has_value());
    } catch (const EFilerError&) {
        FUZZ_CHECK(config.Channel(0).Name == "Keep");
    }
    return 0;
}
