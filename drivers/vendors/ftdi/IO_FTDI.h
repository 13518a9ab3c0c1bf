// The base of the USB boards built around an FTDI chip and driven through
// D2XX: the n-th attached board with the driver's USB description is chosen
// in the settings, opened at the start and closed at the stop. The boards
// derive from it; it is not registered itself.
//
//   class TMyBoard : public TFTDIDevice {
//       TMyBoard(const TDeviceRow& row) : TFTDIDevice(row, "My USB board") { Ports...; BuildPinList(); }
//       void SimStart() override
//       {
//           if (!ensureDriver())
//               return;
//           TFTDIDevice::SimStart();
//           if (Handle)
//               D2xx::FT_SetBitMode(Handle, 0xFF, FT_BITMODE_ASYNC_BITBANG);
//       }
//   };
#pragma once

#include "drivers/vendors/ftdi/D2xx.h"
#include "drivers/vendors/ftdi/FtdiTransport.h"
#include "hardware/framework/LibraryInterface.h"
#include "hardware/framework/ReplyWait.h"

#include <vector>

// The boards' ports; nothing of their own.
class TFTDIPort : public TIOPort {
    ZK_CLASS(TFTDIPort, TIOPort)
};

class TFTDIDevice : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TFTDIDevice, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    TFTDIDevice() = default;
    // description: the boards served; empty: every FTDI device.
    TFTDIDevice(const TDeviceRow& row, const AnsiString& description);

    AnsiString Description;   // also the caption of the settings page
    FT_HANDLE Handle = 0;     // 0: not open
    TFtdiTransport Line{Handle};   // the open board's bytes
    // Address: the chosen board's ordinal among the attached boards of this
    // description (1 = the first in D2XX index order), 0 = none.

    // Loads the layer; false after the missing-driver warning without it.
    bool ensureDriver();
    // An empty Description matches every device; otherwise exact, case-sensitive.
    bool MatchesDescription(const AnsiString& description) const;
    // The D2XX index of the chosen board, or -1 (always for address 0). Lists
    // the devices' descriptions first when FtdiDeviceNames is empty.
    Integer FindDeviceIndex();

    // The settings open without the library as well (after its warning),
    // with only "Kein" to choose.
    Integer showKonfigDialog() override;
    // The board row, before a board's own rows: its address is the chosen entry.
    std::span<const TDeviceField> BaseFields() const override;
    // "Kein", then the attached boards of this description.
    const std::vector<AnsiString>& BoardItems() const { return boardItems_; }
    void getKonfigData() override;
    // The chosen board found in the devices' list read anew and opened,
    // then the device started; a board not found leaves the device stopped,
    // without a word. A board's start calls ensureDriver first.
    void SimStart() override;
    void SimStop() override;

protected:
    // Built by the settings page before its rows are added.
    std::vector<AnsiString> boardItems_;
};
