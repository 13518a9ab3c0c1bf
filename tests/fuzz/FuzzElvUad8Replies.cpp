// What the UAD 8 converter sends back, read as the driver reads it: the bytes
// of each read (the first input byte sets how many a read brings, at most the
// driver's 90) collected until six characters are there, then judged. A
// reading is four digits between STX and ETX, and the frame the codec builds
// of those digits is the reply read and reads back to the same millivolts.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/elv/ElvFrame.h"

#include <algorithm>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const std::size_t chunk = input.Byte() % 90 + 1;
    std::string_view bytes = input.Rest();
    std::string reply;
    while (!bytes.empty()) {
        const std::string_view read = bytes.substr(0, chunk);
        bytes.remove_prefix(read.size());
        if (!Uad8Collect(reply, read)) {
            FUZZ_CHECK(reply.size() < Uad8ReplySize);
            continue;
        }
        FUZZ_CHECK(reply.size() < Uad8ReplySize + chunk);
        FUZZ_CHECK(std::find(reply.begin(), reply.end(), '\0') == reply.end());
        if (const auto millivolts = Uad8Millivolts(reply)) {
            FUZZ_CHECK(*millivolts <= 9999);
            char digits[11];
            std::snprintf(digits, sizeof digits, "%04u", unsigned(*millivolts));
            const std::string frame = ElvFrame(digits);
            FUZZ_CHECK(reply.compare(0, Uad8ReplySize, frame) == 0);
            FUZZ_CHECK(Uad8Millivolts(frame) == millivolts);
        }
        reply.clear();
    }
    return 0;
}
