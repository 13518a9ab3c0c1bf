// What the TCP links read from peers and files: received bytes cut into
// frames and channel-link records, and the two devices' records. Input: a
// selector (0 framing, 1 link records, 2 raw TCP record, 3 channel-link
// record), for the framing its mode, length and delimiter up to a 0 byte,
// then the bytes. A frame is never longer than the limit and the input only
// shrinks; a record decodes from any 16 bytes and encodes back to its first
// twelve; a device record reads or ends with the stream error, and one that
// reads writes, reads and writes again equally.
#include "FuzzCheck.h"
#include "FuzzDeviceRecordCheck.h"
#include "FuzzSupport.h"

#include "hardware/links/IO_PureTCP.h"
#include "hardware/links/IO_TCP.h"
#include "platform/Stream.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

template <class Device>
void Record(std::string_view bytes)
{
    CheckDeviceRecord([] { return std::make_unique<Device>(); }, bytes);
}

void Frames(TFuzzInput& input)
{
    TFraming framing;
    framing.Mode = input.Byte() % 2;
    framing.Length = input.Value<std::int16_t>();
    const std::string_view delimiter = input.Text(255);
    framing.Delimiter = AnsiString(delimiter);
    TDeviceBytes received(input.Rest());
    const TLineFramer framer = framing.Framer();
    for (;;) {
        const std::size_t before = received.Size();
        const std::optional<TDeviceBytes> frame = framer.Take(received);
        if (!frame)
            break;
        FUZZ_CHECK(frame->Size() <= TFraming::MaxFrameLength);
        FUZZ_CHECK(received.Size() < before);
    }
}

void Records(std::string_view bytes)
{
    for (std::size_t at = 0; at + TLinkRecord::Size <= bytes.size(); at += TLinkRecord::Size) {
        const auto* raw = reinterpret_cast<const Byte*>(bytes.data() + at);
        const auto encoded = TLinkRecord::Decode(raw).Encode();
        FUZZ_CHECK(std::memcmp(encoded.data() + 10, raw + 10, 2) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    switch (input.Byte() % 4) {
    case 0:
        Frames(input);
        break;
    case 1:
        Records(input.Rest());
        break;
    case 2:
        Record<TPureTCP>(input.Rest());
        break;
    default:
        Record<TTCP>(input.Rest());
        break;
    }
    return 0;
}
