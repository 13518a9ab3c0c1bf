// "QLIB32.dll" for tests, behaving like the Quancom cards and boxes: opening
// a card gives a handle (the test may script 0, a card that is not there),
// every call is logged, the input reads and the special function answer what
// the test scripted (0 without).
#include "drivers/vendors/quancom/DLL_QLib.h"
#include "fakes/FakeVendorLibrary.h"

ZK_FAKE_VENDOR_EXPORTS(QLIB_EXPORTS);

namespace {

// A handle no box type and card number share.
constexpr Cardinal HandleOf(Cardinal cardId, Cardinal cardNumber)
{
    return 0x1000 + cardId * 16 + cardNumber;
}

} // namespace

Cardinal QAPIExtOpenCard(Cardinal cardId, Cardinal cardNumber)
{
    return FakeAnswer(__func__, HandleOf(cardId, cardNumber), cardId, cardNumber);
}

void QAPIExtCloseCard(Cardinal handle) { FakeRecord(__func__, handle); }

void QAPIExtWriteDO1(Cardinal handle, Cardinal channel, Cardinal value, Cardinal mode)
{
    FakeRecord(__func__, handle, channel, value, mode);
}
void QAPIExtWriteDO8(Cardinal handle, Cardinal channel, Cardinal value, Cardinal mode)
{
    FakeRecord(__func__, handle, channel, value, mode);
}
void QAPIExtWriteDO16(Cardinal handle, Cardinal channel, Cardinal value, Cardinal mode)
{
    FakeRecord(__func__, handle, channel, value, mode);
}
void QAPIExtWriteDO32(Cardinal handle, Cardinal channel, Cardinal value, Cardinal mode)
{
    FakeRecord(__func__, handle, channel, value, mode);
}
void QAPIExtWriteDO64(Cardinal handle, Cardinal channel, std::uint64_t value, Cardinal mode)
{
    FakeRecord(__func__, handle, channel, value, mode);
}

Cardinal QAPIExtReadDI1(Cardinal handle, Cardinal channel, Cardinal mode)
{
    return FakeAnswer(__func__, Cardinal(0), handle, channel, mode);
}
Cardinal QAPIExtReadDI8(Cardinal handle, Cardinal channel, Cardinal mode)
{
    return FakeAnswer(__func__, Cardinal(0), handle, channel, mode);
}
Cardinal QAPIExtReadDI16(Cardinal handle, Cardinal channel, Cardinal mode)
{
    return FakeAnswer(__func__, Cardinal(0), handle, channel, mode);
}
Cardinal QAPIExtReadDI32(Cardinal handle, Cardinal channel, Cardinal mode)
{
    return FakeAnswer(__func__, Cardinal(0), handle, channel, mode);
}
std::uint64_t QAPIExtReadDI64(Cardinal handle, Cardinal channel, Cardinal mode)
{
    return FakeAnswer(__func__, std::uint64_t(0), handle, channel, mode);
}

void QAPIExtWriteDA(Cardinal handle, Cardinal channel, Cardinal value, Cardinal mode)
{
    FakeRecord(__func__, handle, channel, value, mode);
}
void QAPIExtLatchDA(Cardinal handle) { FakeRecord(__func__, handle); }

Integer QAPIExtReadAD(Cardinal handle, Cardinal channel, Cardinal mode)
{
    return FakeAnswer(__func__, Integer(0), handle, channel, mode);
}

void QAPIGetLastErrorStringEx(char* text, Cardinal size)
{
    FakeRecord(__func__, size);
    if (text && size)
        text[0] = '\0';
}

Integer QAPIExtSpecial(Cardinal handle, Cardinal job, Cardinal parameter1, Cardinal parameter2)
{
    return FakeAnswer(__func__, Integer(0), handle, job, parameter1, parameter2);
}
