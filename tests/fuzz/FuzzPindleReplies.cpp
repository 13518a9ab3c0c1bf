// The Pindle module's 21-byte reply: whatever its bytes, the read ports get
// six lines each and the counters whole numbers within their widths.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/quorin/IO_Pindle.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    std::string reply(input.Rest().substr(0, TPindleProtocol::ReplySize));
    reply.resize(TPindleProtocol::ReplySize, '\0');
    TQUORIN_Pindle pindle;
    pindle.Pindle.TakeReply(pindle, TDeviceBytes(reply));
    for (Integer k = 0; k < 3; ++k)
        FUZZ_CHECK((pindle.Ports[std::size_t(TPindleProtocol::ReadB + k)]->GetPinsAsMask16() & ~0x3F) == 0);
    for (std::size_t k = 0; k < 6; ++k) {
        const Extended value = pindle.Ports[k]->Pins[0]->GetValue();
        const Extended limit = k < 3 ? 2147483648.0L : 32768.0L;
        FUZZ_CHECK(value == Extended(Int64(value)) && value >= -limit && value < limit);
    }
    return 0;
}
