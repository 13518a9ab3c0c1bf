// What the UIO88 module sends back, one byte per read as the driver reads
// it: frames collected from the bytes never outgrow the longest reply, a
// frame's body read back from the codec's own frame is the same body, and an
// input byte read is what the frame the codec builds for it reads as. The
// output command the driver builds reads back to its data byte as well.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/elv/ElvFrame.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte output = input.Byte();
    const TDeviceBytes command = ElvFrame(std::string{'o', static_cast<char>(output)});
    FUZZ_CHECK(ElvFrameBody(command.View()) == std::string({'o', static_cast<char>(output)}));
    std::string text;
    for (const char c : input.Rest()) {
        const bool complete = ElvCollect(text, static_cast<Byte>(c), Uio88ReplyMaxSize);
        FUZZ_CHECK(text.size() <= Uio88ReplyMaxSize);
        if (!complete)
            continue;
        FUZZ_CHECK(static_cast<Byte>(text.front()) == ElvStx && static_cast<Byte>(text.back()) == ElvEtx);
        if (const auto body = ElvFrameBody(text))
            FUZZ_CHECK(ElvFrameBody(ElvFrame(*body).View()) == body);
        if (const auto inputs = Uio88Inputs(text))
            FUZZ_CHECK(Uio88Inputs(ElvFrame(std::string{'I', static_cast<char>(*inputs)}).View()) == inputs);
        text.clear();
    }
    return 0;
}
