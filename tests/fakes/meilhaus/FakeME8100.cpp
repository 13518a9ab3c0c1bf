// "ME8100.dll": the 16-bit ports with their driver mode and tristate, and the
// 8254 counters of the ME-8100.
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "fakes/meilhaus/FakeMeilhausCard.h"

// Keeps the last word written to a port and the last value written to a counter in registers that
// the matching reads name again. Driver mode, tristate and interrupt calls are logged and answered
// but do not touch those registers, so a port set to tristate still takes and holds a written
// word.
#define ME8100_ALL(X) ME8100_EXPORTS(X) ME8100_COUNTER_EXPORTS(X)
ZK_FAKE_VENDOR_EXPORTS(ME8100_ALL);

using namespace FakeMeilhaus;

Integer me8100DIGetWord(Cardinal card, Cardinal port, Integer* value)
{
    FakeRecord(__func__, card, port);
    Read(__func__, value, Key(card, port));
    return 0;
}
Integer me8100DOSetWord(Cardinal card, Cardinal port, Cardinal value)
{
    FakeRecord(__func__, card, port, value);
    Register(Key(card, port)) = value;
    return 0;
}
Integer me8100SetSinkSourceMode(Cardinal card, Cardinal port, Cardinal source)
{
    return FakeAnswer(__func__, 0, card, port, source);
}
Integer me8100DIOSetTristateON(Cardinal card, Cardinal port)
{
    return FakeAnswer(__func__, 0, card, port);
}
Integer me8100DIOSetTristateOFF(Cardinal card, Cardinal port)
{
    return FakeAnswer(__func__, 0, card, port);
}
Integer me8100CntWrite(Cardinal card, Cardinal counter, Cardinal mode, Cardinal value)
{
    FakeRecord(__func__, card, counter, mode, value);
    // Counters need the prefix because ports use the bare Key(card, port); without it, writing
    // counter 1 would overwrite port 1 of the same card.
    Register("cnt." + Key(card, counter)) = value;
    return 0;
}
Integer me8100CntRead(Cardinal card, Cardinal counter, Cardinal* value)
{
    FakeRecord(__func__, card, counter);
    Read(__func__, value, "cnt." + Key(card, counter));
    return 0;
}
Integer me8100EnableInt(Cardinal card)
{
    return FakeAnswer(__func__, 0, card);
}
Integer me8100DisableInt(Cardinal card)
{
    return FakeAnswer(__func__, 0, card);
}
