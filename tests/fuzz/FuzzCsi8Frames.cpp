// What an ELV CSI 8 module sends back, and the escaping both ways. Input: an
// output byte, then bytes. Escaped bytes carry no frame marker and read back
// as they were; an output frame reads back to its command; a frame that does
// not begin with the start byte gives no inputs, and a reply frame gives its
// input byte.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/elv/ELV_CSI8Frame.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte outputs = input.Byte();
    const std::string_view bytes = input.Rest();

    const std::string escaped = Csi8Escaped(bytes);
    FUZZ_CHECK(escaped.find(char(Csi8FrameStart)) == std::string::npos);
    FUZZ_CHECK(escaped.find(char(Csi8FrameEnd)) == std::string::npos);
    FUZZ_CHECK(Csi8Unescaped(escaped) == bytes);
    FUZZ_CHECK(Csi8Unescaped(bytes).size() <= bytes.size());

    const std::string frame = Csi8OutputFrame(outputs);
    FUZZ_CHECK(Byte(frame.front()) == Csi8FrameStart && Byte(frame.back()) == Csi8FrameEnd);
    const std::string_view body = std::string_view(frame).substr(1, frame.size() - 2);
    FUZZ_CHECK(body.find(char(Csi8FrameStart)) == std::string::npos);
    FUZZ_CHECK(body.find(char(Csi8FrameEnd)) == std::string::npos);
    const char command[] = {0x41, char(outputs), char(outputs ^ 0x40)};
    FUZZ_CHECK(Csi8Unescaped(body) == std::string_view(command, sizeof command));

    // Whatever a frame holds, at most its input byte comes of it; the reply
    // to an input request gives its input byte.
    if (const std::optional<Byte> inputs = Csi8Inputs(bytes))
        FUZZ_CHECK(Byte(bytes[0]) == Csi8FrameStart && bytes.size() >= 2);
    const std::string reply = char(Csi8FrameStart) + Csi8Escaped({reinterpret_cast<const char*>(&outputs), 1});
    FUZZ_CHECK(Csi8Inputs(reply) == outputs);
    FUZZ_CHECK(!Csi8Inputs(std::string(1, char(Csi8FrameStart))));
    return 0;
}
