// "ME4000.dll": the ME-4600's analogue and digital calls and its counters.
// An input channel converts to the scripted count, and a count to
// count / 1000 volts unless a real reply is scripted; an output count is
// the volts times 100 (a negative one as its 16 bits).
#include "drivers/vendors/meilhaus/DLL_Meilhaus.h"
#include "fakes/meilhaus/FakeMeilhausCard.h"

#include <cstdint>

#define ME4000_ALL(X) ME4000_EXPORTS(X) ME4000_COUNTER_EXPORTS(X)
ZK_FAKE_VENDOR_EXPORTS(ME4000_ALL);

using namespace FakeMeilhaus;

Integer me4000AISingle(Cardinal card, Cardinal channel, Cardinal range, Cardinal mode, Cardinal trigger,
                       Cardinal edge, Cardinal timeOut, Word* count)
{
    FakeRecord(__func__, card, channel, range, mode, trigger, edge, timeOut);
    Read(__func__, count, "ai." + Key(card, channel));
    return 0;
}
Integer me4000AIDigitToVolt(Cardinal count, Cardinal range, double* volts)
{
    FakeRecord(__func__, count, range);
    if (volts)
        *volts = FakeReplyReal(__func__, count / 1000.0);
    return 0;
}
Integer me4000AOVoltToDigit(double volts, Word* count)
{
    FakeRecord(__func__, volts);
    if (count)
        *count = Word(static_cast<std::int16_t>(volts * 100));
    return 0;
}
Integer me4000AOSingle(Cardinal card, Cardinal channel, Cardinal trigger, Cardinal edge, Cardinal timeOut,
                       Cardinal count)
{
    FakeRecord(__func__, card, channel, trigger, edge, timeOut, count);
    Register("ao." + Key(card, channel)) = count;
    return 0;
}
Integer me4000DIOConfig(Cardinal card, Cardinal port, Cardinal mode)
{
    return FakeAnswer(__func__, 0, card, port, mode);
}
Integer me4000DIOGetByte(Cardinal card, Cardinal port, Byte* value)
{
    FakeRecord(__func__, card, port);
    Read(__func__, value, "dio." + Key(card, port));
    return 0;
}
Integer me4000DIOSetByte(Cardinal card, Cardinal port, Cardinal value)
{
    FakeRecord(__func__, card, port, value);
    Register("dio." + Key(card, port)) = value;
    return 0;
}
Integer me4000CntWrite(Cardinal card, Cardinal counter, Cardinal mode, Cardinal value)
{
    FakeRecord(__func__, card, counter, mode, value);
    Register("cnt." + Key(card, counter)) = value;
    return 0;
}
Integer me4000CntRead(Cardinal card, Cardinal counter, Cardinal* value)
{
    FakeRecord(__func__, card, counter);
    Read(__func__, value, "cnt." + Key(card, counter));
    return 0;
}
