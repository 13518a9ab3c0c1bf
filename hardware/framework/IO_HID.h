// The device base of every driver that reaches its hardware as a USB HID
// device. It lists the devices present, remembers the chosen one by vendor
// id, product id and ordinal (so the choice survives re-plugging and another
// enumeration order of unlike devices), opens it at the start, hands the
// handle to its ports and closes it at the stop. Reports are read and written
// by the drivers on that handle (platform/Hid.h).
#pragma once

#include "hardware/framework/IO_Interface.h"
#include "platform/Hid.h"

#include <atomic>

class TDeviceInfo {
public:
    Word VendorId = 0;
    Word ProductId = 0;
    AnsiString Path;          // the device interface path
    AnsiString DisplayName;
    Word Ordinal = 0;         // 1-based among the present devices of the same ids

    // Display name, path and ids; not the ordinal.
    void Assign(const TDeviceInfo& other);
};

// A port of a HID driver: it gets the device's handle at every change.
class THIDPort : public TIOPort {
    ZK_CLASS(THIDPort, TIOPort)

public:
    // Read by drivers on timer threads too; changes only at start, stop and
    // destruction.
    std::atomic<THidHandle> Handle{InvalidHidHandle};

    // Drivers that need the handle elsewhere override it, calling this first.
    virtual void SetHandle(THidHandle handle) { Handle = handle; }
};

class THIDInterface : public TIOInterface {
    ZK_ROW_BASE_CLASS(THIDInterface, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    THIDInterface();
    // A driver's row; its name, where the row has none, is the base's.
    explicit THIDInterface(const TDeviceRow& row);
    ~THIDInterface() override;

    std::atomic<THidHandle> Handle{InvalidHidHandle};
    std::vector<TDeviceInfo> Devices;   // entry 0 is always the "none" entry
    TDeviceInfo ChosenDevice;           // the device to open

    // Fills list with the "none" entry and every present device that passes
    // the filter (0: any). The pair (7015, 10) also keeps every device of
    // product 4. Each path is opened briefly with a handle of its own, so an
    // open device stays open; a path that cannot be opened is listed with
    // ids 0 and no product name.
    static void EnumerateDevices(std::vector<TDeviceInfo>& list, Word vendorFilter = 0, Word productFilter = 0);
    // Nothing while a device is open; a path that cannot be opened leaves
    // the handle invalid.
    void OpenDevice(const AnsiString& path);
    void CloseDevice();
    // The handle, and every HID port's.
    void SetHandle(THidHandle handle);
    // The index in Devices of the chosen ids' device of that ordinal; 0 (the
    // "none" entry) when it is absent or nothing is chosen.
    Word FindDeviceIndex(const TDeviceInfo& info) const;
    // What a driver's settings do on OK with entry index of Devices: the
    // entry becomes the chosen device, its ordinal (and Address) the count
    // of entries with its ids up to it.
    void ChooseDevice(std::size_t index);
    // OK of a driver's settings with the entry its device list shows: another
    // entry than the one the chosen device is listed at becomes the chosen
    // device; that entry (the "none" entry while the device is not plugged
    // in) keeps the choice.
    void ChooseListedDevice(Integer entry);

    // The chosen device's vendor and product ids as a record keeps them
    // after the device record: 2 raw bytes each, low byte first. The read
    // takes the chosen device's ordinal from the base record's address,
    // refusing one no device can have.
    void WriteChosenIds(TWriter& writer) const;
    void ReadChosenIds(TReader& reader);

    void openDevice() override;
    void SimStart() override;
    void SimStop() override;
    // "DeviceIndex": the ordinal as 4 hex digits.
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;

private:
    void Init();
};
