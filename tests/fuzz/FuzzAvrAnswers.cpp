// What the AVR-NET-IO board sends back. Input: the bytes of its answers. The
// framer gives no answer longer than the limit and keeps no more than that of
// an open one; an input level is read only from "0" or "1" first; a count is
// within nine digits and written again reads back the same.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/pollin/IO_Pollin_AVR_NET_IO.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = TFuzzInput(data, size).Rest();
    const TLineFramer framer = AvrNetIo::AnswerFramer();
    TDeviceBytes held;
    // In pieces of up to 7 bytes, as a connection may deliver them.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        held += TDeviceBytes(bytes.substr(at, 7));
        while (auto line = framer.Take(held)) {
            FUZZ_CHECK(line->Size() <= AvrNetIo::MaxAnswer);
            const TDeviceBytes answer = AvrNetIo::Answer(*line);
            if (const auto level = AvrNetIo::InputLevel(answer))
                FUZZ_CHECK(answer[0] == (*level ? '1' : '0'));
            if (const auto count = AvrNetIo::AdcCount(answer)) {
                FUZZ_CHECK(*count > -1000000000 && *count < 1000000000);
                FUZZ_CHECK(AvrNetIo::AdcCount(TDeviceBytes(std::to_string(*count))) == count);
            }
        }
        FUZZ_CHECK(held.Size() <= AvrNetIo::MaxAnswer);
    }
    return 0;
}
