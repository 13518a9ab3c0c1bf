// What the UAD 8 converter sends back, read as the driver reads it: the bytes
// of each read (the first input byte sets how many a read brings, at most 90)
// fed to its reply framer, every frame judged. A frame never outgrows a
// reply, and a reading is four digits between STX and ETX: the frame the
// codec builds of those digits reads back to the same millivolts, and a
// reading's frame is never taken for one too long while its ETX is to come.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/elv/ElvFrame.h"

#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::size_t chunk = input.Byte() % 90 + 1;
    std::string_view bytes = input.Rest();
    TDeviceBytes held;
    while (!bytes.empty()) {
        const std::string_view read = bytes.substr(0, chunk);
        bytes.remove_prefix(read.size());
        Uad8Replies.Feed(held, TDeviceBytes(read));
        while (const std::optional<TDeviceBytes> frame = Uad8Replies.Take(held)) {
            const std::string_view reply = frame->View();
            FUZZ_CHECK(reply.size() <= Uad8Replies.Limit);
            FUZZ_CHECK(static_cast<Byte>(reply.back()) == ElvEtx);
            if (const auto millivolts = Uad8Millivolts(*frame)) {
                FUZZ_CHECK(*millivolts <= 9999);
                // Never too long while its ETX was on its way, from its STX.
                const std::size_t stx = reply.find(char(ElvStx));
                FUZZ_CHECK(!Uad8Overlong(frame->Part(stx, reply.size() - 1 - stx)));
                char digits[11];
                std::snprintf(digits, sizeof digits, "%04u", unsigned(*millivolts));
                FUZZ_CHECK(Uad8Millivolts(ElvFrame(TDeviceBytes(std::string_view(digits)))) == millivolts);
            }
        }
        FUZZ_CHECK(held.Size() <= Uad8Replies.Limit);
    }
    return 0;
}
