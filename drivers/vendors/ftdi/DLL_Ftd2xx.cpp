/*
 * Passes the layer's D2XX calls to the maker's bound library and gives the drivers their loaders,
 * the shared device count and the error box. Ftd2xxBackend binds the library first and only then
 * makes the backend object, whose calls go through Ftd2xxCall to one export each and whose
 * destructor releases the library. The functions for the drivers enter from the other side:
 * GetFtdiDeviceCount asks D2xx::FT_ListDevices, so it works with whichever backend is loaded. A
 * status comes back as the library gave it, and ends as text in FtdiStatusText when it is shown.
 */
#include "drivers/vendors/ftdi/DLL_Ftd2xx.h"

#include "engine/Globals.h"
#include "platform/Dialogs.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

Cardinal FtdiDeviceCount = 0;
std::vector<AnsiString> FtdiDeviceNames;

namespace {

// The constant exists for its initialiser, which registers the reset during static initialisation.
// Count and names are cleared together, so neither outlives the other across a reset.
const bool FtdiListResetAdded = AddGlobalsReset([] {
    FtdiDeviceCount = 0;
    FtdiDeviceNames.clear();
});

// A call through an entry the library lacks is a failed call.
template <class R, class... P, class... A>
FT_STATUS Ftd2xxCall(R (*TFtd2xxExports::*entry)(P...), A&&... arguments)
{
    // Call yields an optional status, empty when there is no entry to call; the caller then gets
    // 17 like any other failure and needs no check of its own.
    return TFtd2xx::Call(entry, std::forward<A>(arguments)...).value_or(FT_OTHER_ERROR);
}

// The layer's backend over the bound library: its handles are the library's.
class TFtd2xxBackend final : public TD2xxBackend {
public:
    ~TFtd2xxBackend() override { TFtd2xx::Release(); }

    FT_STATUS Count(DWORD& count) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_ListDevices, &count, nullptr, FT_LIST_NUMBER_ONLY);
    }
    FT_STATUS Device(DWORD index, TD2xxDevice& device) override
    {
        // The serial number is asked for only after the description succeeded, so a failure can
        // leave the device half filled; use it only on FT_OK.
        FT_STATUS status = Text(index, FT_OPEN_BY_DESCRIPTION, device.Description);
        if (status == FT_OK)
            status = Text(index, FT_OPEN_BY_SERIAL_NUMBER, device.SerialNumber);
        return status;
    }
    FT_STATUS Open(DWORD index, THandle& handle) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_Open, int(index), &handle);
    }
    FT_STATUS OpenEx(const std::string& key, DWORD by, THandle& handle) override
    {
        // The export takes an untyped, non-const key, hence the cast. It receives a plain C
        // string, without the key's length.
        return Ftd2xxCall(&TFtd2xxExports::FT_OpenEx, const_cast<char*>(key.c_str()), by, &handle);
    }
    FT_STATUS Close(THandle handle) override { return Ftd2xxCall(&TFtd2xxExports::FT_Close, handle); }
    FT_STATUS ResetDevice(THandle handle) override { return Ftd2xxCall(&TFtd2xxExports::FT_ResetDevice, handle); }
    FT_STATUS SetBaudRate(THandle handle, ULONG baud) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_SetBaudRate, handle, baud);
    }
    FT_STATUS SetDataCharacteristics(THandle handle, UCHAR bits, UCHAR stopBits, UCHAR parity) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_SetDataCharacteristics, handle, bits, stopBits, parity);
    }
    FT_STATUS SetFlowControl(THandle handle, USHORT flow, UCHAR xon, UCHAR xoff) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_SetFlowControl, handle, flow, xon, xoff);
    }
    FT_STATUS SetChars(THandle handle, UCHAR eventChar, UCHAR eventEnabled, UCHAR errorChar,
                       UCHAR errorEnabled) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_SetChars, handle, eventChar, eventEnabled, errorChar, errorEnabled);
    }
    FT_STATUS SetTimeouts(THandle handle, ULONG readMs, ULONG writeMs) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_SetTimeouts, handle, readMs, writeMs);
    }
    FT_STATUS SetLatencyTimer(THandle handle, UCHAR ms) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_SetLatencyTimer, handle, ms);
    }
    FT_STATUS Purge(THandle handle, ULONG mask) override { return Ftd2xxCall(&TFtd2xxExports::FT_Purge, handle, mask); }
    FT_STATUS Write(THandle handle, const void* buffer, DWORD length, DWORD& written) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_Write, handle, const_cast<void*>(buffer), length, &written);
    }
    FT_STATUS Read(THandle handle, void* buffer, DWORD length, DWORD& received) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_Read, handle, buffer, length, &received);
    }
    FT_STATUS GetQueueStatus(THandle handle, DWORD& waiting) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_GetQueueStatus, handle, &waiting);
    }
    FT_STATUS SetBitMode(THandle handle, UCHAR mask, UCHAR mode) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_SetBitMode, handle, mask, mode);
    }
    FT_STATUS GetBitMode(THandle handle, UCHAR& pins) override
    {
        return Ftd2xxCall(&TFtd2xxExports::FT_GetBitMode, handle, &pins);
    }

private:
    // One string of a device by index; the library fills at most
    // FT_STRING_LENGTH bytes, the last one kept zero here in any case.
    static FT_STATUS Text(DWORD index, DWORD by, std::string& text)
    {
        // One byte more than FT_STRING_LENGTH, all zero at the start, so a text of the full 64
        // characters still has its terminator.
        std::array<char, FT_STRING_LENGTH + 1> buffer{};
        // The index travels as the value of the pointer argument itself, not as an address to
        // read. By description the flags are 0x40000000 | 2 = 0x40000002.
        const FT_STATUS status = Ftd2xxCall(&TFtd2xxExports::FT_ListDevices,
                                            reinterpret_cast<void*>(std::uintptr_t(index)), buffer.data(),
                                            FT_LIST_BY_INDEX | by);
        buffer.back() = '\0';
        // Assigned whatever the status: a failed call that wrote nothing leaves an empty text, not
        // the previous one.
        text = buffer.data();
        return status;
    }
};

// The texts of the statuses 1 to 17, as the drivers show them.
constexpr const char* FtdiStatusTexts[] = {
    " - Invalid handle...",          " - Device not found...",        " - Device not opened...",
    " - General IO error...",        " - Insufficient resources...",  " - Invalid parameter...",
    " - Invalid baud rate...",       " Device not opened for erase...", " Device not opened for write...",
    " - Failed to write...",         " - EEPROM read failed...",      " - EEPROM write failed...",
    " - EEPROM erase failed...",     " - EEPROM not present...",      " - EEPROM not programmed...",
    " - Invalid arguments...",       " - Other error ...",
};
// Ties the table to the enum: status s has its text at s - 1, so a status added or removed without
// its text stops the build.
static_assert(std::size(FtdiStatusTexts) == FT_OTHER_ERROR);

} // namespace

std::unique_ptr<TD2xxBackend> Ftd2xxBackend()
{
    // Released by the layer's end, which closes the handles first.
    if (!TFtd2xx::Load(&FreeFtd2xxDll))
        return nullptr;
    return std::make_unique<TFtd2xxBackend>();
}

bool LoadElvUad8Dll()
{
    return LoadFtd2xxDll();
}

bool LoadUio88Dll()
{
    return LoadFtd2xxDll();
}

FT_STATUS GetFtdiDeviceCount()
{
    DWORD count = 0;
    const FT_STATUS status = D2xx::FT_ListDevices(&count, FT_LIST_NUMBER_ONLY);
    // Stored before the status is looked at: a failed call that leaves count untouched sets the
    // shared count to 0. FtdiDeviceNames is not refreshed here.
    FtdiDeviceCount = count;
    ShowFtdiError("GetFTDeviceCount", status);
    return status;
}

AnsiString FtdiStatusText(FT_STATUS status)
{
    // FT_OK must leave first, because status - 1 would wrap around for 0 and index far outside the
    // table.
    if (status == FT_OK)
        return {};
    // Status 7 takes entry 6, " - Invalid baud rate..."; 18 is past the table and gives " -
    // Unknown error 18...".
    if (status <= FT_OTHER_ERROR)
        return FtdiStatusTexts[status - 1];
    // The maker's library has statuses beyond those named above.
    return " - Unknown error " + std::to_string(status) + "...";
}

void ShowFtdiError(const AnsiString& operation, FT_STATUS status)
{
    // Success is filtered here, so callers may pass on every status unchecked. Status 2 from
    // GetFtdiDeviceCount reads "GetFTDeviceCount - Device not found...".
    if (status != FT_OK)
        MessageBox(operation + FtdiStatusText(status), "FTDI", MB_OK | MB_ICONERROR);
}
