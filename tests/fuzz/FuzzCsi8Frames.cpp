// What an ELV CSI 8 module sends back, and the escaping both ways. Input: an
// output byte, then bytes. Escaped bytes carry no frame marker and read back
// as they were; an output frame reads back to its command; a frame that does
// not begin with the start byte gives no inputs, and a reply frame gives its
// input byte.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/elv/ELV_CSI8Frame.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte outputs = input.Byte();
    const TDeviceBytes bytes(input.Rest());

    const TDeviceBytes escaped = Csi8Escaped(bytes);
    FUZZ_CHECK(escaped.View().find(char(Csi8FrameStart)) == std::string::npos);
    FUZZ_CHECK(escaped.View().find(char(Csi8FrameEnd)) == std::string::npos);
    FUZZ_CHECK(Csi8Unescaped(escaped) == bytes);
    FUZZ_CHECK(Csi8Unescaped(bytes).Size() <= bytes.Size());

    const TDeviceBytes frame = Csi8OutputFrame(outputs);
    FUZZ_CHECK(frame[0] == Csi8FrameStart && frame[frame.Size() - 1] == Csi8FrameEnd);
    const TDeviceBytes body = frame.Part(1, frame.Size() - 2);
    FUZZ_CHECK(body.View().find(char(Csi8FrameStart)) == std::string::npos);
    FUZZ_CHECK(body.View().find(char(Csi8FrameEnd)) == std::string::npos);
    FUZZ_CHECK(Csi8Unescaped(body) == TDeviceBytes::Of({0x41, outputs, Byte(outputs ^ 0x40)}));

    // Whatever a frame holds, at most its input byte comes of it; the reply
    // to an input request gives its input byte.
    if (const std::optional<Byte> inputs = Csi8Inputs(bytes))
        FUZZ_CHECK(bytes[0] == Csi8FrameStart && bytes.Size() >= 2);
    const TDeviceBytes reply = TDeviceBytes::Of(Csi8FrameStart) + Csi8Escaped(TDeviceBytes::Of(outputs));
    FUZZ_CHECK(Csi8Inputs(reply) == outputs);
    FUZZ_CHECK(!Csi8Inputs(TDeviceBytes::Of(Csi8FrameStart)));
    return 0;
}
