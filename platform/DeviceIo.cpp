/*
 * Keeps one process-wide table of backends and open devices, and routes requests through it.
 * Opening a name walks the backends in registration order, lets the first match create a driver
 * and files that driver under a new handle. Requests and closes then look up the handle alone, and
 * removing a backend also drops the devices filed under its id.
 */
#include "platform/DeviceIo.h"

#include "platform/AnsiText.h"

#include <algorithm>
#include <map>

namespace {

struct TDeviceBackend {
    Integer Id;
    AnsiString Pattern;
    TDeviceDriverOpen Open;
};

struct TOpenDevice {
    // Holds the backend's Id, not its position in Backends, so removing another backend leaves it
    // valid.
    Integer Backend;
    // Shared with a request under way, which a close from inside the device
    // must not pull away.
    std::shared_ptr<TDeviceDriver> Driver;
};

struct TDeviceIo {
    std::vector<TDeviceBackend> Backends;
    std::map<TDeviceHandle, TOpenDevice> Devices;
    Integer NextBackend = 1;
    TDeviceHandle NextHandle = 1;
};

TDeviceIo& DeviceIo()
{
    static TDeviceIo deviceIo;
    return deviceIo;
}

// '*' matches any run of characters, '?' one; letter case is ignored.
bool DeviceNameMatches(std::string_view pattern, std::string_view name)
{
    // star is the latest '*' seen, and resume is where in name the text after it is being tried.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || AnsiUpperChar(pattern[p]) == AnsiUpperChar(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest '*' swallows one more character and matching restarts
            // behind it. "*_0" against "a_1_0" fails at '1', goes back, and succeeds from the
            // second '_'.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be '*', each matching nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

Integer AddDeviceDriver(std::string_view pattern, TDeviceDriverOpen open)
{
    TDeviceIo& deviceIo = DeviceIo();
    deviceIo.Backends.push_back({deviceIo.NextBackend, AnsiString(pattern), std::move(open)});
    return deviceIo.NextBackend++;
}

void RemoveDeviceDriver(Integer backend)
{
    TDeviceIo& deviceIo = DeviceIo();
    std::erase_if(deviceIo.Backends, [&](const TDeviceBackend& b) { return b.Id == backend; });
    std::erase_if(deviceIo.Devices, [&](const auto& device) { return device.second.Backend == backend; });
}

TDeviceHandle OpenDeviceFile(std::string_view deviceName)
{
    TDeviceIo& deviceIo = DeviceIo();
    const auto backend = std::find_if(deviceIo.Backends.begin(), deviceIo.Backends.end(),
                                      [&](const TDeviceBackend& b) { return DeviceNameMatches(b.Pattern, deviceName); });
    if (backend == deviceIo.Backends.end())
        return InvalidDeviceHandle;
    // Copied: the backend may register another while it opens.
    const Integer id = backend->Id;
    const TDeviceDriverOpen open = backend->Open;
    std::shared_ptr<TDeviceDriver> driver;
    // An exception from the backend counts as a refusal and does not reach the caller.
    try {
        driver = open(deviceName);
    } catch (...) {
        return InvalidDeviceHandle;
    }
    if (!driver)
        return InvalidDeviceHandle;
    // Numbers count up and are not reused after a close, so an old handle cannot reach a newer
    // device.
    const TDeviceHandle handle = deviceIo.NextHandle++;
    deviceIo.Devices.emplace(handle, TOpenDevice{id, std::move(driver)});
    return handle;
}

bool DeviceIoControl(TDeviceHandle handle, Cardinal code, std::span<const Byte> in, std::span<Byte> out,
                     Cardinal& bytesReturned)
{
    bytesReturned = 0;
    const auto device = DeviceIo().Devices.find(handle);
    if (device == DeviceIo().Devices.end())
        return false;
    const std::shared_ptr<TDeviceDriver> driver = device->second.Driver;
    // The device answers into a copy of the caller's buffer: whatever it
    // writes, only out's size comes back.
    std::vector<Byte> data(out.begin(), out.end());
    Cardinal returned = 0;
    bool done = false;
    try {
        done = driver->Control(code, in, data, returned);
    } catch (...) {
        done = false;
    }
    if (!done)
        return false;
    // The device may have shrunk or grown data. With an 8-byte out, a 3-byte answer replaces only
    // the first three bytes, and a reported count of 20 becomes 8.
    std::copy_n(data.begin(), std::min(data.size(), out.size()), out.begin());
    bytesReturned = Cardinal(std::min<std::size_t>(returned, out.size()));
    return true;
}

void CloseDeviceFile(TDeviceHandle handle)
{
    // The driver is destroyed here unless a running request still shares it; then it goes when
    // that request ends.
    DeviceIo().Devices.erase(handle);
}
