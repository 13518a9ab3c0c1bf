// The AUX lines' reply to "GETAUX": only exactly four characters are taken,
// and whatever they are, they set only the READ port's 13 lines.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "drivers/vendors/quorin/IO_AuxNet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const TDeviceBytes reply(input.Rest());
    TQUORIN_AUX_NET aux;
    aux.Ports[TQUORIN_AUX_NET::Read]->SetPinsFromMask16(0x1FFF);
    const bool taken = aux.TakeReply(reply);
    FUZZ_CHECK(taken == (reply.Size() == 4));
    const Word mask = aux.Ports[TQUORIN_AUX_NET::Read]->GetPinsAsMask16();
    FUZZ_CHECK((mask & ~0x1FFF) == 0);
    FUZZ_CHECK(taken || mask == 0x1FFF);
    return 0;
}
