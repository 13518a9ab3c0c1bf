// "ME630.dll": the relay word the card was last told is what it reads back.
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "fakes/meilhaus/FakeMeilhausCard.h"

// Each kind of signal has its own register prefix, so relays, TTL inputs and opto inputs of one
// card do not mix. Only the relay word has a setter.
ZK_FAKE_VENDOR_EXPORTS(ME630_EXPORTS);

using namespace FakeMeilhaus;

Integer _me630DIGetRelayWord(Cardinal card, Word* relays)
{
    FakeRecord(__func__, card);
    Read(__func__, relays, "relays." + Key(card));
    return 0;
}
Integer _me630DOSetRelayWord(Cardinal card, Cardinal relays)
{
    FakeRecord(__func__, card, relays);
    Register("relays." + Key(card)) = relays;
    return 0;
}
Integer _me630DIGetTTLByte(Cardinal card, Byte* inputs)
{
    FakeRecord(__func__, card);
    // No entry here writes this register, so the input levels are up to the test.
    Read(__func__, inputs, "ttl." + Key(card));
    return 0;
}
Integer _me630DIGetOptoByte(Cardinal card, Byte* inputs)
{
    FakeRecord(__func__, card);
    Read(__func__, inputs, "opto." + Key(card));
    return 0;
}
