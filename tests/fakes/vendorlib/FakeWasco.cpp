// "Wasco.dll" for tests: boards 1 and 2 present unless the test scripts the
// answers of wasco_getBoardInfo, each named "WASCO board <n>" in its record
// (bytes scripted as "wasco_getBoardInfo.info" replace the record's first
// bytes); wasco_openBoard logs the name of the record it got and gives the
// handle scripted for it (0x51 unless told); the port reads answer the
// scripted replies (0 unless told), the writes are logged.
#include "drivers/vendors/wasco/DLL_Wasco.h"
#include "fakes/FakeVendorLibrary.h"

#include <cstdio>

ZK_FAKE_VENDOR_EXPORTS(WASCO_EXPORTS);

Integer wasco_getBoardInfo(Integer board, void* info)
{
    const Integer result = FakeAnswer(__func__, board == 1 || board == 2 ? 0 : 1, board);
    if (result == 0) {
        std::snprintf(static_cast<char*>(info), WascoBoardInfoSize, "WASCO board %d", int(board));
        FakeFill("wasco_getBoardInfo.info", info, WascoBoardInfoSize);
    }
    return result;
}

void wasco_openBoard(Word* handle, void* info)
{
    FakeRecord(__func__, static_cast<const char*>(info));
    *handle = FakeReply(__func__, Word(0x51));
}

Byte wasco_inportB(Word handle, Integer reg)
{
    return FakeAnswer(__func__, Byte(0), handle, reg);
}
Word wasco_inportW(Word handle, Integer reg)
{
    return FakeAnswer(__func__, Word(0), handle, reg);
}
Cardinal wasco_inportD(Word handle, Integer reg)
{
    return FakeAnswer(__func__, Cardinal(0), handle, reg);
}
void wasco_outportB(Word handle, Integer reg, Byte value) { FakeRecord(__func__, handle, reg, value); }
void wasco_outportW(Word handle, Integer reg, Word value) { FakeRecord(__func__, handle, reg, value); }
void wasco_outportD(Word handle, Integer reg, Cardinal value) { FakeRecord(__func__, handle, reg, value); }
