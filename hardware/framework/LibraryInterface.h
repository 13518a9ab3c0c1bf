// A device reached through its maker's library, which a binding's loader
// binds at run time: placing the device loads the library without a word;
// while it is missing, its settings are refused and its start warns.
#pragma once

#include "hardware/framework/IO_Interface.h"

class TLibraryInterface : public TIOInterface {
    ZK_ROW_BASE_CLASS(TLibraryInterface, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    using TLoader = bool (*)();

    TLibraryInterface() = default;
    // Runs the loader once; the device is placed whether it finds the library or not.
    TLibraryInterface(const TDeviceRow& row, TLoader load);

    // Runs the loader; false after the missing-driver warning with the
    // device's name while the library is still missing. A driver's start
    // calls it where its start warns: last, or first when the missing
    // library leaves out the opening of the device.
    bool CheckDriver();
    // No dialog and cancel (2) without the library.
    Integer showKonfigDialog() override;

private:
    TLoader load_ = nullptr;
};
