// "ME1400.dll": the ports and the 8254 counters of the ME-1400.
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "fakes/meilhaus/FakeMeilhausCard.h"

// Models ports and counters as stored values, one register for each card and port or card and
// counter. Writes log the call and store the value, reads log the call and go to the same
// register, and the direction, source and interrupt calls are only logged and answered.
#define ME1400_ALL(X) ME1400_EXPORTS(X) ME1400_COUNTER_EXPORTS(X)
ZK_FAKE_VENDOR_EXPORTS(ME1400_ALL);

using namespace FakeMeilhaus;

Integer me1400DIOSetPortDirection(Cardinal card, Cardinal port, Cardinal output)
{
    return FakeAnswer(__func__, 0, card, port, output);
}
Integer me1400DIGetByte(Cardinal card, Cardinal port, Word* value)
{
    FakeRecord(__func__, card, port);
    Read(__func__, value, Key(card, port));
    return 0;
}
Integer me1400DOSetByte(Cardinal card, Cardinal port, Cardinal value)
{
    FakeRecord(__func__, card, port, value);
    Register(Key(card, port)) = value;
    return 0;
}
Integer me1400CntWrite(Cardinal card, Cardinal counter, Cardinal mode, Cardinal value)
{
    FakeRecord(__func__, card, counter, mode, value);
    // The prefix keeps counter 0 of card 0 apart from port 0 of card 0, whose Key(0, 0) is the
    // same. The mode is logged but not stored.
    Register("cnt." + Key(card, counter)) = value;
    return 0;
}
Integer me1400CntRead(Cardinal card, Cardinal counter, Cardinal* value)
{
    FakeRecord(__func__, card, counter);
    Read(__func__, value, "cnt." + Key(card, counter));
    return 0;
}
Integer me1400CntInitSrc(Cardinal card, Cardinal counter, Cardinal source)
{
    return FakeAnswer(__func__, 0, card, counter, source);
}
Integer me1400EnableInt(Cardinal card)
{
    return FakeAnswer(__func__, 0, card);
}
Integer me1400DisableInt(Cardinal card)
{
    return FakeAnswer(__func__, 0, card);
}
