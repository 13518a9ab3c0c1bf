// HID devices as they present themselves and the reports they send: scripted
// devices (ids, openable or not, texts of any bytes, input and feature
// reports of any length) through the device list, the choice by ordinal, the
// start and stop, the report calls on the handle with buffers of any size,
// and a transport over the handle. Input: a filter selector, a device count
// (at most 6), then per device vendor and product (2 bytes each), flags,
// path, description and product texts, a report count (at most 8) and each
// report as a length byte and its bytes; then the chosen entry and buffer
// sizes; the rest is a report descriptor.
#include "FuzzCheck.h"
#include "FuzzSupport.h"

#include "fakes/FakeHid.h"
#include "hardware/framework/IO_HID.h"
#include "hardware/framework/Transport.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class TFuzzPort : public THIDPort {};

class TFuzzDevice : public THIDInterface {
public:
    TFuzzDevice() { Ports.push_back(std::make_unique<TFuzzPort>()); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    TFakeHidBackend hid;
    const Byte filter = input.Byte();
    const std::size_t count = input.Byte() % 7;
    for (std::size_t d = 0; d < count; ++d) {
        const Word vendor = input.Value<Word>();
        const Word product = input.Value<Word>();
        const Byte flags = input.Byte();
        const AnsiString path(input.Text(64));
        const AnsiString description(input.Text(64));
        TFakeHidDevice& device = hid.Add(path, description, vendor, product, AnsiString(input.Text(300)));
        device.Openable = (flags & 1) == 0;
        device.Numbered = (flags & 4) != 0;
        const std::size_t reports = input.Byte() % 9;
        for (std::size_t r = 0; r < reports; ++r) {
            const std::string_view bytes = input.Text(input.Byte());
            device.Reports.emplace_back(bytes.begin(), bytes.end());
        }
        if (flags & 2)
            device.Features[Byte(flags >> 4)] = device.Reports.empty() ? THidReport{} : device.Reports.front();
    }

    TFuzzDevice device;
    FUZZ_CHECK(!device.Devices.empty() && device.Devices[0].Path.empty());
    FUZZ_CHECK(device.Devices.size() <= count + 1);
    // The drivers' filters: any, the first device's ids, the pair with product 4.
    if (filter % 3 == 1 && count > 0)
        THIDInterface::EnumerateDevices(device.Devices, hid.Device(0).VendorId, hid.Device(0).ProductId);
    else if (filter % 3 == 2)
        THIDInterface::EnumerateDevices(device.Devices, 7015, 10);
    const std::size_t chosen = input.Byte() % (device.Devices.size() + 1);
    device.ChooseDevice(chosen);
    if (chosen < device.Devices.size() && chosen > 0) {
        const TDeviceInfo& info = device.Devices[chosen];
        FUZZ_CHECK(device.ChosenDevice.Ordinal >= 1);
        // The ordinal finds the entry again unless its ids could not be read.
        if (info.VendorId != 0 || info.ProductId != 0)
            FUZZ_CHECK(device.FindDeviceIndex(device.ChosenDevice) == chosen);
    }
    device.SimStart();
    const THidHandle handle = device.Handle;
    FUZZ_CHECK(static_cast<TFuzzPort&>(*device.Ports[0]).Handle == handle);
    for (int round = 0; round < 4; ++round) {
        const std::size_t bufferSize = input.Byte();
        std::vector<Byte> buffer(bufferSize + 1, 0xEE);
        const int read = HidRead(handle, buffer.data(), bufferSize);
        FUZZ_CHECK(read >= -1 && read <= int(bufferSize));
        // Nothing is written past the buffer.
        FUZZ_CHECK(buffer[bufferSize] == 0xEE);
        // Read as a report, the number first on either kind of device.
        buffer.assign(bufferSize + 1, 0xEE);
        const int report = HidReadReport(handle, buffer.data(), bufferSize);
        FUZZ_CHECK(report >= -1 && report <= int(bufferSize));
        FUZZ_CHECK(buffer[bufferSize] == 0xEE);
        buffer.assign(bufferSize + 1, 0xEE);
        if (bufferSize > 0)
            buffer[0] = input.Byte();
        const int feature = HidGetFeature(handle, buffer.data(), bufferSize);
        FUZZ_CHECK(feature >= -1 && feature <= int(bufferSize));
        FUZZ_CHECK(buffer[bufferSize] == 0xEE);
    }
    // What is left as a driver's transport over the handle reads it: every
    // report and feature report within the report size, the stream within
    // what it keeps.
    THidTransport reports(device.Handle, 2 + filter % 64);
    TDeviceBytes report;
    const Integer first = reports.ReadReport(report);
    FUZZ_CHECK(first <= Integer(reports.ReportSize()) && report.Size() == std::size_t(std::max<Integer>(first, 0)));
    const Integer feature = reports.GetFeature(filter, report);
    FUZZ_CHECK(feature <= Integer(reports.ReportSize()) &&
               report.Size() == std::size_t(std::max<Integer>(feature, 0)));
    const Integer waiting = reports.Available();
    FUZZ_CHECK(waiting <= Integer(THidTransport::KeptBytes));
    FUZZ_CHECK(reports.Read(THidTransport::KeptBytes).Size() == std::size_t(std::max<Integer>(waiting, 0)));
    HidFlushQueue(handle);
    // The rest as a report descriptor.
    const std::string_view descriptor = input.Text(4096);
    HidDescriptorNumbersReports(reinterpret_cast<const Byte*>(descriptor.data()), descriptor.size());
    device.SimStop();
    FUZZ_CHECK(device.Handle == InvalidHidHandle);
    for (std::size_t d = 0; d < count; ++d)
        FUZZ_CHECK(hid.Device(d).OpenHandles == 0);
    return 0;
}
