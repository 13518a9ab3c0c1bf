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
    const TDeviceBytes command = ElvFrame(TDeviceBytes::Of({Byte('o'), output}));
    FUZZ_CHECK(ElvFrameBody(command) == TDeviceBytes::Of({Byte('o'), output}));
    TDeviceBytes held;
    for (const char c : input.Rest()) {
        const bool complete = ElvCollect(held, static_cast<Byte>(c), Uio88ReplyMaxSize);
        FUZZ_CHECK(held.Size() <= Uio88ReplyMaxSize);
        if (!complete)
            continue;
        FUZZ_CHECK(held[0] == ElvStx && held[held.Size() - 1] == ElvEtx);
        if (const auto body = ElvFrameBody(held))
            FUZZ_CHECK(ElvFrameBody(ElvFrame(*body)) == body);
        if (const auto inputs = Uio88Inputs(held))
            FUZZ_CHECK(Uio88Inputs(ElvFrame(TDeviceBytes::Of({Byte('I'), *inputs}))) == inputs);
        held.Clear();
    }
    return 0;
}
