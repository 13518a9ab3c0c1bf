// The Kalvo configuration record in either order: whatever its bytes, a
// record read whole gives sixteen channels in their places within the
// module's ranges, builds its upload blocks and reads back as it wrote.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/quorin/KalvoConfig.h"
#include "platform/Stream.h"

#include <vector>

namespace {

std::vector<Byte> KalvoRecordBytes(const TKalvoConfig& config)
{
    TMemoryStream stream;
    {
        TWriter writer(stream);
        config.WriteToStream(writer);
    }
    std::vector<Byte> bytes(std::size_t(stream.Size()));
    stream.Seek(0, TSeekOrigin::soBeginning);
    stream.Read(bytes.data(), bytes.size());
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TMemoryStream stream;
    stream.Write(data, size);
    stream.Seek(0, TSeekOrigin::soBeginning);
    TKalvoConfig config;
    try {
        TReader reader(stream);
        config.ReadFromStream(reader);
    } catch (const EFilerError&) {
        return 0;
    }
    for (Integer i = 0; i < KalvoChannels; ++i) {
        const TChannelData& channel = config.Channel(i);
        FUZZ_CHECK(channel.Number == i);
        FUZZ_CHECK(channel.Mode < KalvoModes && channel.AlarmCondition < 48 && channel.AlarmMode <= 1);
        FUZZ_CHECK(channel.VrefSource <= 2 && channel.VrefMillivolts >= 1 && channel.VrefMillivolts <= 5500);
    }
    FUZZ_CHECK(config.UploadBlocks(true, 0).size() == 26);
    const std::vector<Byte> written = KalvoRecordBytes(config);
    TMemoryStream again;
    again.Write(written.data(), written.size());
    again.Seek(0, TSeekOrigin::soBeginning);
    TKalvoConfig back;
    {
        TReader reader(again);
        back.ReadFromStream(reader);
    }
    FUZZ_CHECK(KalvoRecordBytes(back) == written);
    return 0;
}
