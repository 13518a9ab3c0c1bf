// "ME9x_32.dll": the ME-94/95/96 ports; an output port reads back its byte.
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "fakes/meilhaus/FakeMeilhausCard.h"

// Serves three card models from one set of registers, where a byte written to a port is stored
// under its card and port. The interrupt calls are only logged and answered.
ZK_FAKE_VENDOR_EXPORTS(ME9X_EXPORTS);

using namespace FakeMeilhaus;

Integer me94DisableInt(Cardinal card)
{
    return FakeAnswer(__func__, 0, card);
}
Integer me96DisableInt(Cardinal card)
{
    return FakeAnswer(__func__, 0, card);
}
Integer me94DIGetByte(Cardinal card, Cardinal port, Word* value)
{
    FakeRecord(__func__, card, port);
    Read(__func__, value, Key(card, port));
    return 0;
}
Integer me96DIGetByte(Cardinal card, Cardinal port, Word* value)
{
    FakeRecord(__func__, card, port);
    Read(__func__, value, Key(card, port));
    return 0;
}
Integer me95DOSetByte(Cardinal card, Cardinal port, Cardinal value)
{
    FakeRecord(__func__, card, port, value);
    // The key does not hold the model: card 0, port 1 is the same register for the me94, me95 and
    // me96 calls, so a test using several models should give them different card numbers.
    Register(Key(card, port)) = value;
    return 0;
}
Integer me96DOSetByte(Cardinal card, Cardinal port, Cardinal value)
{
    FakeRecord(__func__, card, port, value);
    Register(Key(card, port)) = value;
    return 0;
}
