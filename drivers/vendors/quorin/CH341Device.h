// A device on a CH341 bridge chip (or the maker's library that speaks for
// one), chosen by its device index: the library's open and close around a
// run, the "Gerät" row, and the missing-library warning with the device's
// name at the settings and at the start, after which the device does nothing.
#pragma once

#include "engine/AnsiLiteral.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/LibraryInterface.h"

// The calls every such device makes of its library.
struct TCH341Link {
    TLibraryInterface::TLoader Load;
    bool (*Bound)();
    void (*Open)(Cardinal index);
    void (*Close)(Cardinal index);
    std::span<const char* const> Files;   // what a compiled program takes along
};
// "CH341DLL.dll".
const TCH341Link& CH341Link();

class TCH341Device : public TLibraryInterface {
    ZK_ROW_BASE_CLASS(TCH341Device, TLibraryInterface, Row() ? &Row()->Class : nullptr)

public:
    TCH341Device() = default;
    // lastIndex: the highest device index the row offers; warningName: the
    // name the missing-library warning shows, when not the device's.
    TCH341Device(const TDeviceRow& row, const TCH341Link& link, Integer lastIndex = 255,
                 const char* warningName = nullptr);

    Cardinal Index() const { return Cardinal(Address); }
    bool LibraryBound() const { return link_ && link_->Bound(); }
    // Bound and started: what a transfer needs.
    bool Active() const { return Running && LibraryBound(); }

    Integer LastIndex() const { return lastIndex_; }

    // The "Gerät" row (CH341DeviceField); a family with fields of its own
    // lists that field first.
    std::span<const TDeviceField> Fields() const override;
    // The base rows and the pin editor's ports.
    void applyKonfigData() override;
    // Without the library: the warning, and the device is not started.
    void SimStart() override;
    // The device is closed only when this run opened it.
    void SimStop() override;

protected:
    // After the device was opened and the ports started.
    virtual void Started() {}

private:
    const TCH341Link* link_ = nullptr;
    Integer lastIndex_ = 255;
    bool opened_ = false;
};

// The device index (the device's address), up to the row's highest.
inline constexpr TDeviceField CH341DeviceField = {
    .Access = FieldOf<TIOPort, &TIOPort::Address>,
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"Gerät"_ansi, "Device", "Appareil"},
    .Min = 0,
    .Max = 255,
    .Width = 60,
    .Outside = TOutside::Keep,   // limited to the row's highest index when applied
    .ForModel = [](const TIOPort& device, TDeviceField& row) {
        row.Max = static_cast<const TCH341Device&>(device).LastIndex();
    },
};
