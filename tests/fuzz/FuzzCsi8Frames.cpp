// What an ELV CSI 8 module sends back, and the escaping both ways. Input: an
// output byte, then bytes. Escaped bytes carry no frame marker and read back
// as they were; an output frame reads back to its command; the reply bytes
// end a frame at each 0x04 and nowhere else, and a reply frame after them
// gives its input byte.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/elv/ELV_CSI8Frame.h"

#include <algorithm>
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

    TCsi8Receiver receiver;
    std::size_t ends = 0;
    for (const char c : bytes) {
        if (receiver.Add(Byte(c)))
            ++ends;
    }
    FUZZ_CHECK(ends == std::size_t(std::count(bytes.begin(), bytes.end(), char(Csi8FrameEnd))));
    // A frame marker ends whatever came before; the reply after it reads whole.
    receiver.Add(Csi8FrameEnd);
    const std::string reply = char(Csi8FrameStart) + Csi8Escaped({reinterpret_cast<const char*>(&outputs), 1})
                            + char(Csi8FrameEnd);
    bool ended = false;
    for (const char c : reply)
        ended = receiver.Add(Byte(c));
    FUZZ_CHECK(ended && receiver.Inputs() == outputs);
    return 0;
}
