// HID devices for the tests (this machine has none): a backend in place of
// hidapi that lists scripted devices and replays their scripted input and
// feature reports, and logs what the driver sends. Installed for the life of
// the object.
#pragma once

#include "platform/Hid.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <memory>
#include <vector>

using THidReport = std::vector<Byte>;

struct TFakeHidDevice {
    AnsiString Path;
    AnsiString Description;
    Word VendorId = 0;
    Word ProductId = 0;
    AnsiString Product;
    bool Openable = true;        // false: the path cannot be opened
    // false: gone from the list, its open handles fail (set while a
    // driver's thread may read)
    std::atomic<bool> Plugged{true};
    bool Numbered = false;       // its reports start with their number
    // Input reports as hidraw gives them (the number first only on a device
    // that numbers them), read in order.
    std::deque<THidReport> Reports;
    // Queues an input report while a driver's thread may read (Reports
    // only while none does).
    void Send(THidReport report)
    {
        const std::lock_guard lock(ReportsLock);
        Reports.push_back(std::move(report));
    }
    std::mutex ReportsLock;
    std::map<Byte, THidReport> Features;       // by report number, the number first
    std::vector<THidReport> Written;           // output reports, as sent
    std::vector<THidReport> FeaturesSet;       // feature reports, as sent
    int OpenHandles = 0;         // connections open now
    int Opened = 0;              // connections ever opened
};

class TFakeHidBackend : public THidBackend {
public:
    TFakeHidBackend();
    ~TFakeHidBackend() override;
    TFakeHidBackend(const TFakeHidBackend&) = delete;
    TFakeHidBackend& operator=(const TFakeHidBackend&) = delete;

    // A device at the end of the enumeration order.
    TFakeHidDevice& Add(const AnsiString& path, const AnsiString& description, Word vendorId, Word productId,
                        const AnsiString& product);
    TFakeHidDevice& Device(std::size_t index) { return *devices_.at(index); }

    std::vector<THidInterfaceEntry> Enumerate() override;
    std::unique_ptr<THidConnection> Open(const AnsiString& path) override;

private:
    std::vector<std::shared_ptr<TFakeHidDevice>> devices_;
};
