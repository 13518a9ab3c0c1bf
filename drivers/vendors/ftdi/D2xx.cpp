/*
 * Offers the FT_ calls to the drivers on top of one exchangeable backend. LoadFtd2xxDll finds the
 * backend and must succeed before a device can be opened; the opening calls then register the
 * backend's handle under a number of this layer, and the later calls translate that number back.
 * Without a backend, listing and opening answer FT_DEVICE_NOT_FOUND and calls on a handle
 * FT_INVALID_HANDLE. FreeFtd2xxDll closes whatever is still open and drops the backend.
 */
#include "drivers/vendors/ftdi/D2xx.h"

#include "drivers/vendors/ftdi/D2xxLibFtdi.h"
#include "drivers/vendors/ftdi/DLL_Ftd2xx.h"
#include "engine/Globals.h"
#include "platform/VendorLibraries.h"

#include <algorithm>
#include <map>

namespace {

// Owns the backend; being set is what "loaded" means throughout this code.
std::unique_ptr<TD2xxBackend> D2xxBackend;
// Replaced for a time by TD2xxHook. A null finder is allowed and makes loading fail.
TD2xxFinder D2xxFinder = &FindD2xxBackend;

// The layer's handles: never given out twice, so a handle closed by one
// driver and closed again by another cannot reach a device opened since.
std::map<FT_HANDLE, TD2xxBackend::THandle> D2xxHandles;
// 0 is never given out, since the opening calls use it for "no handle".
FT_HANDLE D2xxNextHandle = 1;

// The backend's handle of an open one; nullptr when it is not open.
TD2xxBackend::THandle D2xxHandleOf(FT_HANDLE handle)
{
    const auto found = D2xxHandles.find(handle);
    return D2xxBackend && found != D2xxHandles.end() ? found->second : nullptr;
}

// Turns the result of a backend's open into a handle of this layer. A success without a backend
// handle is reported as FT_DEVICE_NOT_OPENED, so FT_OK always comes with a usable handle.
FT_STATUS D2xxAddHandle(FT_STATUS status, TD2xxBackend::THandle opened, FT_HANDLE* handle)
{
    if (status != FT_OK || !opened) {
        *handle = 0;
        return status != FT_OK ? status : FT_DEVICE_NOT_OPENED;
    }
    if (D2xxNextHandle == 0)   // after 2^32 - 1 opens
        D2xxNextHandle = 1;
    *handle = D2xxNextHandle++;
    D2xxHandles[*handle] = opened;
    return FT_OK;
}

// A call on an open handle; FT_INVALID_HANDLE for any other.
template <class Call>
FT_STATUS D2xxOnHandle(FT_HANDLE handle, Call call)
{
    TD2xxBackend::THandle backendHandle = D2xxHandleOf(handle);
    // A handle found implies a backend, as D2xxHandleOf checks both, so the dereference needs no
    // test of its own.
    return backendHandle ? call(*D2xxBackend, backendHandle) : FT_INVALID_HANDLE;
}

AnsiString D2xxCut(const std::string& text)
{
    // Ends at the first NUL or at FT_STRING_LENGTH, whichever comes first. Without a NUL, find
    // returns npos, the largest value, and the length limit decides.
    const std::string cut = text.substr(0, std::min(text.find('\0'), FT_STRING_LENGTH));
    return cut;
}

// Registered while the program's static objects are set up. Only this reset starts the numbering
// at 1 again; a plain FreeFtd2xxDll lets it run on, so that handles from before stay invalid after
// a reload.
const bool D2xxResetAdded = AddGlobalsReset([] {
    FreeFtd2xxDll();
    D2xxNextHandle = 1;
});

} // namespace

std::unique_ptr<TD2xxBackend> FindD2xxBackend()
{
    // The vendor's library has precedence; libftdi is tried only when that gives no backend.
    if (auto vendor = Ftd2xxBackend())
        return vendor;
    return LibFtdiBackend();
}

// Drops a loaded backend first, or LoadFtd2xxDll would keep it and never ask the new finder. Hooks
// must end in reverse order of their creation, as each one restores the finder it met.
TD2xxHook::TD2xxHook(TD2xxFinder finder) : previous_(D2xxFinder)
{
    FreeFtd2xxDll();
    D2xxFinder = finder;
}

TD2xxHook::~TD2xxHook()
{
    // The hook's backend goes together with its finder; the next load searches with the restored
    // one.
    FreeFtd2xxDll();
    D2xxFinder = previous_;
}

bool LoadFtd2xxDll()
{
    // With a backend loaded this does nothing. A failed search is not remembered, so the next call
    // searches again, and the release is registered only after a success.
    if (!D2xxBackend && D2xxFinder && (D2xxBackend = D2xxFinder()))
        AddVendorLibrary(&FreeFtd2xxDll, ReleaseFtd2xx);
    return D2xxBackend != nullptr;
}

bool Ftd2xxLoaded()
{
    return D2xxBackend != nullptr;
}

void FreeFtd2xxDll()
{
    // The open handles belong to the backend, so they are closed before it is destroyed. The
    // answers are ignored, since the handles are forgotten either way.
    if (D2xxBackend)
        for (const auto& [handle, opened] : D2xxHandles)
            D2xxBackend->Close(opened);
    D2xxHandles.clear();
    D2xxBackend.reset();
}

namespace D2xx {

FT_STATUS FT_ListDevices(DWORD* count, DWORD flags)
{
    // This overload only counts; the one with an index reads a device's text.
    if (!count || !(flags & FT_LIST_NUMBER_ONLY))
        return FT_INVALID_PARAMETER;
    *count = 0;
    return D2xxBackend ? D2xxBackend->Count(*count) : FT_DEVICE_NOT_FOUND;
}

FT_STATUS FT_ListDevices(DWORD index, AnsiString* text, DWORD flags)
{
    // Exactly one of the two flags must be set. With both, the masked value equals neither of them
    // and the call is refused.
    const DWORD by = flags & (FT_OPEN_BY_SERIAL_NUMBER | FT_OPEN_BY_DESCRIPTION);
    if (!text || !(flags & FT_LIST_BY_INDEX) || (by != FT_OPEN_BY_SERIAL_NUMBER && by != FT_OPEN_BY_DESCRIPTION))
        return FT_INVALID_PARAMETER;
    // Cleared before the backend is asked, so any later failure leaves an empty text and not the
    // caller's old one.
    text->clear();
    if (!D2xxBackend)
        return FT_DEVICE_NOT_FOUND;
    TD2xxDevice device;
    const FT_STATUS status = D2xxBackend->Device(index, device);
    if (status == FT_OK)
        *text = D2xxCut(by == FT_OPEN_BY_DESCRIPTION ? device.Description : device.SerialNumber);
    return status;
}

FT_STATUS FT_Open(DWORD index, FT_HANDLE* handle)
{
    if (!handle)
        return FT_INVALID_PARAMETER;
    *handle = 0;
    if (!D2xxBackend)
        return FT_DEVICE_NOT_FOUND;
    TD2xxBackend::THandle opened = nullptr;
    const FT_STATUS status = D2xxBackend->Open(index, opened);
    // Needed on failure too: it passes the backend's status on and leaves the handle at 0.
    return D2xxAddHandle(status, opened, handle);
}

FT_STATUS FT_OpenEx(const AnsiString& key, DWORD by, FT_HANDLE* handle)
{
    if (!handle)
        return FT_INVALID_PARAMETER;
    *handle = 0;
    // Checked before the backend, so a wrong selector is an invalid parameter even when nothing is
    // loaded.
    if (by != FT_OPEN_BY_SERIAL_NUMBER && by != FT_OPEN_BY_DESCRIPTION)
        return FT_INVALID_PARAMETER;
    if (!D2xxBackend)
        return FT_DEVICE_NOT_FOUND;
    TD2xxBackend::THandle opened = nullptr;
    const FT_STATUS status = D2xxBackend->OpenEx(key, by, opened);
    return D2xxAddHandle(status, opened, handle);
}

FT_STATUS FT_Close(FT_HANDLE handle)
{
    // Fetched before the entry is erased, as the backend still needs its own handle for the close.
    // A second close finds no entry and answers FT_INVALID_HANDLE without reaching the backend.
    TD2xxBackend::THandle opened = D2xxHandleOf(handle);
    if (!opened)
        return FT_INVALID_HANDLE;
    // Gone from the layer whatever the backend answers: an unplugged board's
    // handle fails its close, yet it is closed.
    D2xxHandles.erase(handle);
    return D2xxBackend->Close(opened);
}

FT_STATUS FT_ResetDevice(FT_HANDLE handle)
{
    // Like the setting calls below, this only translates the handle and returns the backend's
    // status unchanged.
    return D2xxOnHandle(handle, [](TD2xxBackend& b, TD2xxBackend::THandle h) { return b.ResetDevice(h); });
}

FT_STATUS FT_SetBaudRate(FT_HANDLE handle, ULONG baud)
{
    return D2xxOnHandle(handle, [&](TD2xxBackend& b, TD2xxBackend::THandle h) { return b.SetBaudRate(h, baud); });
}

FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, UCHAR bits, UCHAR stopBits, UCHAR parity)
{
    return D2xxOnHandle(handle, [&](TD2xxBackend& b, TD2xxBackend::THandle h) {
        return b.SetDataCharacteristics(h, bits, stopBits, parity);
    });
}

FT_STATUS FT_SetFlowControl(FT_HANDLE handle, USHORT flow, UCHAR xon, UCHAR xoff)
{
    return D2xxOnHandle(handle,
                        [&](TD2xxBackend& b, TD2xxBackend::THandle h) { return b.SetFlowControl(h, flow, xon, xoff); });
}

FT_STATUS FT_SetChars(FT_HANDLE handle, UCHAR eventChar, UCHAR eventEnabled, UCHAR errorChar, UCHAR errorEnabled)
{
    return D2xxOnHandle(handle, [&](TD2xxBackend& b, TD2xxBackend::THandle h) {
        return b.SetChars(h, eventChar, eventEnabled, errorChar, errorEnabled);
    });
}

FT_STATUS FT_SetTimeouts(FT_HANDLE handle, ULONG readMs, ULONG writeMs)
{
    return D2xxOnHandle(handle,
                        [&](TD2xxBackend& b, TD2xxBackend::THandle h) { return b.SetTimeouts(h, readMs, writeMs); });
}

FT_STATUS FT_SetLatencyTimer(FT_HANDLE handle, UCHAR ms)
{
    return D2xxOnHandle(handle, [&](TD2xxBackend& b, TD2xxBackend::THandle h) { return b.SetLatencyTimer(h, ms); });
}

FT_STATUS FT_Purge(FT_HANDLE handle, ULONG mask)
{
    return D2xxOnHandle(handle, [&](TD2xxBackend& b, TD2xxBackend::THandle h) { return b.Purge(h, mask); });
}

FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, DWORD length, DWORD* written)
{
    // A null buffer is accepted for a length of 0. The count is mandatory and set to 0 before the
    // call, so an invalid handle reports nothing written.
    if (!written || (!buffer && length))
        return FT_INVALID_PARAMETER;
    *written = 0;
    return D2xxOnHandle(handle,
                        [&](TD2xxBackend& b, TD2xxBackend::THandle h) { return b.Write(h, buffer, length, *written); });
}

FT_STATUS FT_Read(FT_HANDLE handle, void* buffer, DWORD length, DWORD* received)
{
    if (!received || (!buffer && length))
        return FT_INVALID_PARAMETER;
    *received = 0;
    // The status is kept apart from the count: both are handed on, so bytes received before an
    // error still reach the caller.
    const FT_STATUS status = D2xxOnHandle(
        handle, [&](TD2xxBackend& b, TD2xxBackend::THandle h) { return b.Read(h, buffer, length, *received); });
    // A backend never hands out more than was asked for.
    *received = std::min(*received, length);
    // The count is now within the caller's buffer: had the backend reported 70 for a length of 64,
    // it would be 64.
    return status;
}

FT_STATUS FT_GetQueueStatus(FT_HANDLE handle, DWORD* waiting)
{
    // Here a missing result pointer is refused before the handle is looked at.
    if (!waiting)
        return FT_INVALID_PARAMETER;
    *waiting = 0;
    return D2xxOnHandle(handle,
                        [&](TD2xxBackend& b, TD2xxBackend::THandle h) { return b.GetQueueStatus(h, *waiting); });
}

FT_STATUS FT_SetBitMode(FT_HANDLE handle, UCHAR mask, UCHAR mode)
{
    return D2xxOnHandle(handle, [&](TD2xxBackend& b, TD2xxBackend::THandle h) { return b.SetBitMode(h, mask, mode); });
}

FT_STATUS FT_GetBitMode(FT_HANDLE handle, UCHAR* pins)
{
    // The result is cleared after this test, so a failed call leaves 0; only the status tells that
    // from pins that are all low.
    if (!pins)
        return FT_INVALID_PARAMETER;
    *pins = 0;
    return D2xxOnHandle(handle, [&](TD2xxBackend& b, TD2xxBackend::THandle h) { return b.GetBitMode(h, *pins); });
}

} // namespace D2xx
