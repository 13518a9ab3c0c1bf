// The FREQ module's 33-byte reply: whatever its bytes, the measured values
// are finite and not negative, the count stays within 32 bits and the read
// ports get six lines each.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/quorin/IO_Freq.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    std::string reply(input.Rest().substr(0, TFreqProtocol::ReplySize));
    reply.resize(TFreqProtocol::ReplySize, '\0');
    TQuorinFreq freq;
    freq.Freq.TakeReply(freq, TDeviceBytes(reply));
    for (const auto& pin : freq.Ports[TFreqProtocol::Counter]->Pins) {
        const Extended value = pin->GetValue();
        FUZZ_CHECK(std::isfinite(double(value)) && value >= 0);
    }
    FUZZ_CHECK(freq.Ports[TFreqProtocol::Counter]->Pins[TFreqProtocol::Count]->GetValue() <= 4294967295.0L);
    for (const auto& pin : freq.Ports[TFreqProtocol::Adc]->Pins)
        FUZZ_CHECK(std::isfinite(double(pin->GetValue())) && pin->GetValue() >= 0);
    for (Integer k = 0; k < 3; ++k)
        FUZZ_CHECK((freq.Ports[std::size_t(TFreqProtocol::ReadB + k)]->GetPinsAsMask16() & ~0x3F) == 0);
    return 0;
}
