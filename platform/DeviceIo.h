// Makers' kernel drivers, opened by their Windows device name
// ("\\.\CompuLABusb_0") and driven with DeviceIoControl. Linux has none of
// them: a backend registered for a pattern of device names stands in for one
// (tests register fakes); a name without one, or one its backend refuses,
// opens as on Windows: an invalid handle. Everything runs on the main thread.
#pragma once

#include "platform/SysTypes.h"

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// One open device of a backend.
class TDeviceDriver {
public:
    virtual ~TDeviceDriver() = default;
    // One request with its control code and input bytes. data holds the
    // caller's output buffer on entry and the device's answer on return (the
    // device may resize it); returned is the byte count it reports. False
    // fails the request.
    virtual bool Control(Cardinal code, std::span<const Byte> in, std::vector<Byte>& data, Cardinal& returned) = 0;
};

// Opens the device of a name; nullptr refuses it.
using TDeviceDriverOpen = std::function<std::unique_ptr<TDeviceDriver>(std::string_view deviceName)>;

// Registers a backend for the device names matching pattern ('*' any run of
// characters, '?' one, letter case ignored); the first registered that
// matches opens a name. The result identifies it for RemoveDeviceDriver,
// which also closes the devices it opened (their handles then fail).
Integer AddDeviceDriver(std::string_view pattern, TDeviceDriverOpen open);
void RemoveDeviceDriver(Integer backend);

using TDeviceHandle = Integer;
constexpr TDeviceHandle InvalidDeviceHandle = -1;

// CreateFile of a device name; InvalidDeviceHandle when no backend opens it.
TDeviceHandle OpenDeviceFile(std::string_view deviceName);
// One request: the device's answer goes to out, never past its end, and
// bytesReturned is the reported count clamped to out's size. False (count 0,
// out unchanged) for a failed request or a handle that is not open.
bool DeviceIoControl(TDeviceHandle handle, Cardinal code, std::span<const Byte> in, std::span<Byte> out,
                     Cardinal& bytesReturned);
// Nothing for a handle that is not open.
void CloseDeviceFile(TDeviceHandle handle);
