/*
 * Serves scripted HID devices from memory in place of the real backend. Add fills the list that
 * Enumerate and Open search, and a connection shares ownership of its device, so the script and
 * the logs stay valid for a handle that outlives the backend. Reads draw on the device's queue and
 * feature map, and writes go to its logs.
 */
#include "fakes/FakeHid.h"

#include <algorithm>
#include <cstring>

namespace {

// A report longer than the buffer is cut and the rest is lost: 64 bytes into a buffer of 8 give 8.
int CopyOut(const THidReport& report, Byte* buffer, std::size_t size)
{
    const std::size_t n = std::min(size, report.size());
    // An empty report may have a null data pointer, which memcpy must not get even for zero bytes.
    if (n)
        std::memcpy(buffer, report.data(), n);
    return int(n);
}

class TFakeConnection : public THidConnection {
public:
    explicit TFakeConnection(std::shared_ptr<TFakeHidDevice> device) : device_(std::move(device))
    {
        ++device_->OpenHandles;
        ++device_->Opened;
    }
    ~TFakeConnection() override { --device_->OpenHandles; }
    TFakeConnection(const TFakeConnection&) = delete;
    TFakeConnection& operator=(const TFakeConnection&) = delete;

    bool GetAttributes(Word& vendorId, Word& productId) override
    {
        if (!device_->Plugged)
            return false;
        vendorId = device_->VendorId;
        productId = device_->ProductId;
        return true;
    }
    AnsiString ProductString() override { return device_->Plugged ? device_->Product : AnsiString(); }
    int Read(Byte* buffer, std::size_t size) override
    {
        if (!device_->Plugged)
            return -1;
        THidReport report;
        {
            // Send may push from another thread, so the lock covers the test and the removal
            // together; the copy then works on a local report.
            const std::lock_guard lock(device_->ReportsLock);
            // No report waiting gives 0, which keeps it apart from the -1 of an unplugged device.
            if (device_->Reports.empty())
                return 0;
            report = std::move(device_->Reports.front());
            device_->Reports.pop_front();
        }
        return CopyOut(report, buffer, size);
    }
    int Write(const Byte* data, std::size_t size) override
    {
        if (!device_->Plugged)
            return -1;
        device_->Written.emplace_back(data, data + size);
        return int(size);
    }
    int GetFeature(Byte* buffer, std::size_t size) override
    {
        // The caller passes the report number in the first byte, which the copy below overwrites,
        // so the buffer needs at least one byte.
        const auto it = device_->Features.find(buffer[0]);
        if (!device_->Plugged || it == device_->Features.end())
            return -1;
        return CopyOut(it->second, buffer, size);
    }
    int SetFeature(const Byte* data, std::size_t size) override
    {
        if (!device_->Plugged)
            return -1;
        device_->FeaturesSet.emplace_back(data, data + size);
        // A later GetFeature with this number returns what was set here.
        device_->Features[data[0]] = THidReport(data, data + size);
        return int(size);
    }
    bool NumberedReports() override { return device_->Numbered; }

private:
    std::shared_ptr<TFakeHidDevice> device_;
};

} // namespace

TFakeHidBackend::TFakeHidBackend()
{
    SetHidBackend(this);
}

TFakeHidBackend::~TFakeHidBackend()
{
    SetHidBackend(nullptr);
}

TFakeHidDevice& TFakeHidBackend::Add(const AnsiString& path, const AnsiString& description, Word vendorId,
                                     Word productId, const AnsiString& product)
{
    auto device = std::make_shared<TFakeHidDevice>();
    device->Path = path;
    device->Description = description;
    device->VendorId = vendorId;
    device->ProductId = productId;
    device->Product = product;
    // The vector holds pointers, so the reference returned stays valid when further devices are
    // added.
    devices_.push_back(device);
    return *device;
}

std::vector<THidInterfaceEntry> TFakeHidBackend::Enumerate()
{
    std::vector<THidInterfaceEntry> entries;
    for (const auto& device : devices_)
        if (device->Plugged)
            entries.push_back({device->Path, device->Description});
    return entries;
}

std::unique_ptr<THidConnection> TFakeHidBackend::Open(const AnsiString& path)
{
    for (const auto& device : devices_)
        if (device->Path == path && device->Plugged && device->Openable)
            return std::make_unique<TFakeConnection>(device);
    return nullptr;
}
