// "ME1000.dll": the 32-bit ports of the ME-1000.
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "fakes/meilhaus/FakeMeilhausCard.h"

// Keeps one register per card and port: me1000DOSetLong stores into the register that
// me1000DIGetLong names for its read. The port direction is only logged and does not decide
// whether a port can be read or written.
ZK_FAKE_VENDOR_EXPORTS(ME1000_EXPORTS);

using namespace FakeMeilhaus;

Integer me1000DIOSetPortDirection(Cardinal card, Cardinal port, Cardinal output)
{
    return FakeAnswer(__func__, 0, card, port, output);
}
Integer me1000DIGetLong(Cardinal card, Cardinal port, Cardinal* value)
{
    FakeRecord(__func__, card, port);
    Read(__func__, value, Key(card, port));
    return 0;
}
Integer me1000DOSetLong(Cardinal card, Cardinal port, Cardinal value)
{
    FakeRecord(__func__, card, port, value);
    Register(Key(card, port)) = value;
    return 0;
}
