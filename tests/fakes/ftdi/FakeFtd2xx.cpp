// The maker's D2XX library for tests, with one board attached ("Fake D2XX
// board", serial number "FAKE1") that opens as handle 1: every call is
// logged and answers FT_OK unless the test scripted a status for it; a write
// logs its bytes, a read gives the bytes scripted for "FT_Read".
#include "drivers/vendors/ftdi/DLL_Ftd2xx.h"
#include "fakes/FakeVendorLibrary.h"

#include <cstdint>
#include <cstring>

// Plays the D2XX interface for a single board that is found by index, serial number or
// description. An entry logs its arguments first, then fills its outputs with fixed or scripted
// values, and last looks up its status under its own name. Apart from the script there is no
// device state: settings, EEPROM writes and closing change nothing that a later call reports. The
// handle is logged but not checked, so the fake does not enforce that a board is opened before it
// is used.
ZK_FAKE_VENDOR_EXPORTS(FTD2XX_EXPORTS);

namespace {

// A number in the form of a pointer: it must not be dereferenced, and only has to differ from the
// null stored when an open finds no board.
void* const FakeBoardHandle = reinterpret_cast<void*>(std::uintptr_t(1));
// The serial number is at 0 and the description at 1; FT_ListDevices and FT_OpenEx both select by
// that order.
constexpr const char* FakeBoardStrings[] = {"FAKE1", "Fake D2XX board"};

FT_STATUS Answer(const char* name)
{
    // The name has to come from the entry's own __func__: taken in here it would be "Answer", and
    // the entries could no longer be scripted one by one.
    return FakeReply<FT_STATUS>(name, FT_OK);
}

} // namespace

FT_STATUS FT_ListDevices(void* arg1, void* arg2, DWORD flags)
{
    // Logged before the branches, so that calls turned down below also appear in the log.
    FakeRecord(__func__, flags);
    // This has to be tested first because arg1 changes its meaning: here it points to the count to
    // fill, below it is the board index itself, carried in the pointer.
    if (flags & FT_LIST_NUMBER_ONLY) {
        *static_cast<DWORD*>(arg1) = 1;
        return Answer(__func__);
    }
    // Only index 0 exists. Index 1 returns here with arg2 untouched and without a look at the
    // scripted status.
    if (reinterpret_cast<std::uintptr_t>(arg1) != 0)
        return FT_DEVICE_NOT_FOUND;
    // The copy has no length limit, so arg2 must hold the whole text with its terminating zero: 6
    // bytes for the serial number, 16 for the description.
    std::strcpy(static_cast<char*>(arg2), FakeBoardStrings[(flags & FT_OPEN_BY_DESCRIPTION) ? 1 : 0]);
    return Answer(__func__);
}
FT_STATUS FT_Open(int index, void** handle)
{
    FakeRecord(__func__, index);
    *handle = index == 0 ? FakeBoardHandle : nullptr;
    // A scripted status applies only to index 0, and by then the handle is already stored: a
    // scripted failure still leaves the board's handle in the output.
    return index == 0 ? Answer(__func__) : FT_DEVICE_NOT_FOUND;
}
FT_STATUS FT_OpenEx(void* key, DWORD flags, void** handle)
{
    // The key is read as a zero-terminated string, both here and in the comparison, whatever the
    // flags say.
    FakeRecord(__func__, static_cast<const char*>(key), flags);
    // An exact comparison, unlike the bit test in FT_ListDevices: any other flags value makes the
    // key count as a serial number.
    const char* wanted = FakeBoardStrings[flags == FT_OPEN_BY_DESCRIPTION ? 1 : 0];
    const bool found = std::strcmp(static_cast<const char*>(key), wanted) == 0;
    *handle = found ? FakeBoardHandle : nullptr;
    return found ? Answer(__func__) : FT_DEVICE_NOT_FOUND;
}
FT_STATUS FT_Close(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_Read(void* handle, void* buffer, DWORD length, DWORD* received)
{
    // Logs the length asked for, not the data, which the test already knows from its script.
    FakeRecord(__func__, handle, length);
    // The name "FT_Read" selects the bytes for the buffer here, which is why the status below is a
    // constant and not looked up under the same name.
    FakeFill(__func__, buffer, length);
    *received = length;
    return FT_OK;
}
FT_STATUS FT_Write(void* handle, void* buffer, DWORD length, DWORD* written)
{
    // The bytes are logged ahead of the length, an order that expected log entries have to follow.
    // The full length is reported as written even if a failing status is scripted.
    FakeRecord(__func__, handle, FakeBytes(buffer, length), length);
    *written = length;
    return Answer(__func__);
}
FT_STATUS FT_ResetDevice(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_SetBaudRate(void* handle, ULONG baud) { FakeRecord(__func__, handle, baud); return Answer(__func__); }
FT_STATUS FT_SetDivisor(void* handle, USHORT divisor)
{
    FakeRecord(__func__, handle, divisor);
    return Answer(__func__);
}
FT_STATUS FT_SetDataCharacteristics(void* handle, UCHAR bits, UCHAR stopBits, UCHAR parity)
{
    FakeRecord(__func__, handle, bits, stopBits, parity);
    return Answer(__func__);
}
FT_STATUS FT_SetFlowControl(void* handle, USHORT flow, UCHAR xon, UCHAR xoff)
{
    FakeRecord(__func__, handle, flow, xon, xoff);
    return Answer(__func__);
}
FT_STATUS FT_SetDtr(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_ClrDtr(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_SetRts(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_ClrRts(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_GetModemStatus(void* handle, ULONG* status)
{
    FakeRecord(__func__, handle);
    *status = 0;
    return Answer(__func__);
}
FT_STATUS FT_SetChars(void* handle, UCHAR eventChar, UCHAR eventEnabled, UCHAR errorChar, UCHAR errorEnabled)
{
    FakeRecord(__func__, handle, eventChar, eventEnabled, errorChar, errorEnabled);
    return Answer(__func__);
}
FT_STATUS FT_Purge(void* handle, ULONG mask) { FakeRecord(__func__, handle, mask); return Answer(__func__); }
FT_STATUS FT_SetTimeouts(void* handle, ULONG readMs, ULONG writeMs)
{
    FakeRecord(__func__, handle, readMs, writeMs);
    return Answer(__func__);
}
// The count is scripted under "waiting" and the status under "FT_GetQueueStatus". The count is not
// worked out from the bytes scripted for "FT_Read", so a test that polls before it reads scripts
// both to match.
FT_STATUS FT_GetQueueStatus(void* handle, DWORD* waiting)
{
    FakeRecord(__func__, handle);
    *waiting = FakeReply<DWORD>("waiting", 0);
    return Answer(__func__);
}
FT_STATUS FT_SetBreakOn(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_SetBreakOff(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_GetStatus(void* handle, DWORD* received, DWORD* toSend, DWORD* events)
{
    // The three counts are zero even when "waiting" is scripted; only FT_GetQueueStatus uses that
    // key.
    FakeRecord(__func__, handle);
    *received = *toSend = *events = 0;
    return Answer(__func__);
}
FT_STATUS FT_SetEventNotification(void* handle, DWORD mask, void* parameter)
{
    FakeRecord(__func__, handle, mask, parameter);
    return Answer(__func__);
}
FT_STATUS FT_GetDeviceInfo(void* handle, ULONG* type, DWORD* id, char* serialNumber, char* description, void* reserved)
{
    FakeRecord(__func__, handle);
    return Answer(__func__);
}
FT_STATUS FT_SetResetPipeRetryCount(void* handle, DWORD count)
{
    FakeRecord(__func__, handle, count);
    return Answer(__func__);
}
FT_STATUS FT_StopInTask(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_RestartInTask(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_ResetPort(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_CyclePort(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
// The count agrees with the one board that FT_ListDevices reports; change both together.
FT_STATUS FT_CreateDeviceInfoList(DWORD* count) { FakeRecord(__func__); *count = 1; return Answer(__func__); }
FT_STATUS FT_GetDeviceInfoList(void* nodes, DWORD* count) { FakeRecord(__func__); return Answer(__func__); }
FT_STATUS FT_GetDeviceInfoDetail(DWORD index, DWORD* flags, DWORD* type, DWORD* id, DWORD* location,
                                 void* serialNumber, void* description, void** handle)
{
    FakeRecord(__func__, index);
    return Answer(__func__);
}
FT_STATUS FT_GetDriverVersion(void* handle, DWORD* version)
{
    FakeRecord(__func__, handle);
    *version = 0;
    return Answer(__func__);
}
FT_STATUS FT_GetLibraryVersion(DWORD* version) { FakeRecord(__func__); *version = 0; return Answer(__func__); }
FT_STATUS FT_EE_Read(void* handle, void* data) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_EE_Program(void* handle, void* data) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_ReadEE(void* handle, DWORD offset, USHORT* value)
{
    // The word read is 0 at each offset, also after FT_WriteEE has been given another value for
    // it.
    FakeRecord(__func__, handle, offset);
    *value = 0;
    return Answer(__func__);
}
FT_STATUS FT_WriteEE(void* handle, DWORD offset, USHORT value)
{
    FakeRecord(__func__, handle, offset, value);
    return Answer(__func__);
}
FT_STATUS FT_EraseEE(void* handle) { FakeRecord(__func__, handle); return Answer(__func__); }
FT_STATUS FT_EE_UARead(void* handle, UCHAR* data, DWORD length, DWORD* read)
{
    FakeRecord(__func__, handle, length);
    *read = 0;
    return Answer(__func__);
}
FT_STATUS FT_EE_UAWrite(void* handle, UCHAR* data, DWORD length)
{
    FakeRecord(__func__, handle, length);
    return Answer(__func__);
}
FT_STATUS FT_EE_UASize(void* handle, DWORD* size) { FakeRecord(__func__, handle); *size = 0; return Answer(__func__); }
FT_STATUS FT_GetLatencyTimer(void* handle, UCHAR* ms)
{
    // The answer is a fixed 16, so a value passed to FT_SetLatencyTimer can be checked in the log
    // but not read back.
    FakeRecord(__func__, handle);
    *ms = 16;
    return Answer(__func__);
}
FT_STATUS FT_SetLatencyTimer(void* handle, UCHAR ms) { FakeRecord(__func__, handle, ms); return Answer(__func__); }
FT_STATUS FT_GetBitMode(void* handle, UCHAR* pins)
{
    // The pin levels come from the key "pins", apart from the status, and do not follow bytes sent
    // with FT_Write.
    FakeRecord(__func__, handle);
    *pins = FakeReply<UCHAR>("pins", 0);
    return Answer(__func__);
}
FT_STATUS FT_SetBitMode(void* handle, UCHAR mask, UCHAR mode)
{
    FakeRecord(__func__, handle, mask, mode);
    return Answer(__func__);
}
FT_STATUS FT_SetUSBParameters(void* handle, ULONG inSize, ULONG outSize)
{
    FakeRecord(__func__, handle, inSize, outSize);
    return Answer(__func__);
}
