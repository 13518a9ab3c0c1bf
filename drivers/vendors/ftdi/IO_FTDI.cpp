#include "drivers/vendors/ftdi/IO_FTDI.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/FoundDeviceField.h"
#include "drivers/vendors/ftdi/DLL_Ftd2xx.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"

#include <algorithm>
#include <string>

namespace {

// More FTDI devices than a USB tree holds: a count beyond it is no count.
constexpr Cardinal FtdiListLimit = 256;

const TDeviceField FtdiBoardFields[] = {
    FoundDeviceField([](const TIOPort& device) -> const std::vector<AnsiString>& {
        return static_cast<const TFTDIDevice&>(device).BoardItems();
    }, 220),
};

} // namespace

TFTDIDevice::TFTDIDevice(const TDeviceRow& row, const AnsiString& description)
    : TLibraryInterface(row, &LoadFtd2xxDll, LibraryFiles<TFtd2xxExports>), Description(description)
{
    // Boards may have come or gone since the list was read.
    FtdiDeviceNames.clear();
    InputCount = 0;
    Address = 0;
}

bool TFTDIDevice::ensureDriver()
{
    return CheckDriver();
}

bool TFTDIDevice::MatchesDescription(const AnsiString& description) const
{
    return Description.empty() || description == Description;
}

Integer TFTDIDevice::FindDeviceIndex()
{
    if (FtdiDeviceNames.empty()) {
        GetFtdiDeviceCount();
        for (DWORD i = 0; i < std::min(FtdiDeviceCount, FtdiListLimit); ++i) {
            AnsiString name;
            D2xx::FT_ListDevices(i, &name, FT_LIST_BY_INDEX | FT_OPEN_BY_DESCRIPTION);
            FtdiDeviceNames.push_back(name);
        }
    }
    Integer matching = 0;
    for (std::size_t i = 0; i < FtdiDeviceNames.size(); ++i)
        if (MatchesDescription(FtdiDeviceNames[i]) && ++matching == Address)
            return Integer(i);
    return -1;
}

Integer TFTDIDevice::showKonfigDialog()
{
    // Filling the page has warned already when the library is missing.
    return TIOInterface::showKonfigDialog();
}

std::span<const TDeviceField> TFTDIDevice::BaseFields() const
{
    return FtdiBoardFields;
}

void TFTDIDevice::getKonfigData()
{
    TIOInterface::getKonfigData();
    boardItems_ = {Translate("Kein")};
    if (ensureDriver()) {
        FtdiDeviceNames.clear();
        FindDeviceIndex();
        Integer matching = 0;
        for (const AnsiString& name : FtdiDeviceNames)
            if (MatchesDescription(name))
                boardItems_.push_back(Description + " #" + std::to_string(++matching));
    }
    if (KonfigDialog)
        KonfigDialog->SetCaption(Description);
}

void TFTDIDevice::SimStart()
{
    // Boards re-plugged between two runs may keep their number and swap
    // their places: each start finds its board in a list read anew.
    FtdiDeviceNames.clear();
    Handle = 0;
    const Integer index = FindDeviceIndex();
    if (index < 0)
        return;
    // A board that does not open leaves the handle 0; the boards look at it.
    D2xx::FT_Open(DWORD(index), &Handle);
    TIOInterface::SimStart();
}

void TFTDIDevice::SimStop()
{
    TIOInterface::SimStop();
    if (Handle)
        D2xx::FT_Close(Handle);
    Handle = 0;
}
