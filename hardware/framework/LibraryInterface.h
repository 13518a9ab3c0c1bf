// A device reached through its maker's library, which a binding's loader
// binds at run time. The binding says what a missing library does: the
// name the missing-driver warning shows, whether placing the device loads
// it already, and what the settings do while it is missing.
#pragma once

#include "hardware/framework/IO_Interface.h"

#include <span>

struct TLibraryBinding {
    // The settings while the library is missing.
    enum class TSettings : Byte {
        Refused,   // the warning, no dialog, cancel (2)
        Warned,    // the warning, then the dialog
        Shown,     // the dialog without a word
    };
    bool (*Load)() = nullptr;
    const char* DriverName = nullptr;   // the warning's name; nullptr: the device's own
    TSettings Settings = TSettings::Refused;
    bool LoadWhenPlaced = true;         // false: the device loads it when it needs it
    // What a compiled program takes along: the library the loader binds
    // (LibraryFiles of its export list) and the files it needs beside it.
    std::span<const char* const> Files = {};
};

// The library files of export lists, each its list's DllName.
template <class... Exports>
inline constexpr const char* LibraryFiles[] = {Exports::DllName...};

class TLibraryInterface : public TIOInterface {
    ZK_ROW_BASE_CLASS(TLibraryInterface, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    using TLoader = bool (*)();

    TLibraryInterface() = default;
    // Placing the device runs the loader once when the binding says so,
    // without a word; the device is placed whether it finds the library or not.
    TLibraryInterface(const TDeviceRow& row, const TLibraryBinding& binding);
    // A binding of the loader and its files: loaded when placed, settings refused.
    TLibraryInterface(const TDeviceRow& row, TLoader load, std::span<const char* const> files);

    // Runs the loader without a word: true when the library is bound.
    bool LoadLibrary() const;
    // Runs the loader; false after the missing-driver warning while the
    // library is still missing. A driver's start calls it where its start
    // warns: last, or first when the missing library leaves out the opening
    // of the device.
    bool CheckDriver();
    // The binding's settings while the library is missing.
    Integer showKonfigDialog() override;
    std::span<const char* const> CompiledFiles() const override { return binding_.Files; }

protected:
    // A device whose library follows a setting binds another.
    void SetBinding(const TLibraryBinding& binding) { binding_ = binding; }

private:
    TLibraryBinding binding_;
};
