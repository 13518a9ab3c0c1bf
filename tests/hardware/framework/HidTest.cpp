// The USB HID device base on scripted devices: the list with its names and
// filters, the choice by ids and ordinal, opening at the start and closing at
// the stop with the handle handed to the ports, re-enumeration while open,
// the connection entry, the report calls of the platform on the handle and
// a transport over it.
#include "hardware/framework/IO_HID.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "fakes/FakeHid.h"
#include "hardware/framework/Transport.h"
#include "platform/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace {

// A driver of the base: one port that keeps the handle it is given.
class THidTestPort : public THIDPort {
public:
    std::vector<THidHandle> Handles;
    void SetHandle(THidHandle handle) override
    {
        THIDPort::SetHandle(handle);
        Handles.push_back(handle);
    }
};

class THidTestDevice : public THIDInterface {
public:
    THidTestDevice()
    {
        Ports.push_back(std::make_unique<THidTestPort>());
        BuildPinList();
    }
    THidTestPort& Port() { return static_cast<THidTestPort&>(*Ports[0]); }
};

std::vector<AnsiString> Names(const std::vector<TDeviceInfo>& list)
{
    std::vector<AnsiString> names;
    for (const TDeviceInfo& info : list)
        names.push_back(info.DisplayName);
    return names;
}

class HidTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetGlobals();
        LanguageIndex = 0;
    }

    TFakeHidBackend hid;
};

TEST_F(HidTest, TheListNamesEveryDeviceAfterTheNoneEntry)
{
    hid.Add("/dev/hidraw0", "Acme", 0x1111, 0x2222, "Meter");
    hid.Add("/dev/hidraw1", "Locked", 0x1111, 0x2222, "Hidden").Openable = false;
    hid.Add("/dev/hidraw2", "Cable", 0x0925, 0x1234, "USB Adapter");
    const struct {
        Integer Language;
        const char* None;
    } cases[] = {{0, "Kein"}, {1, "None"}, {2, "Aucun"}};
    for (const auto& c : cases) {
        LanguageIndex = c.Language;
        THidTestDevice device;
        EXPECT_EQ(Names(device.Devices),
                  (std::vector<AnsiString>{c.None, "Acme: Meter", "Locked: ", "Cable: USB Adapter[3] = M-3890D USB"}));
        EXPECT_EQ(device.PortName, ByLanguage<AnsiString>("HID-Schnittstelle", "HID Interface", "Interface HID"));
    }
    LanguageIndex = 0;
    THidTestDevice device;
    EXPECT_EQ(device.InputCount, 0);
    EXPECT_EQ(device.Handle, InvalidHidHandle);
    // A path that cannot be opened has no ids.
    EXPECT_EQ(device.Devices[2].VendorId, 0);
    EXPECT_EQ(device.Devices[2].ProductId, 0);
    EXPECT_EQ(device.Devices[1].Path, "/dev/hidraw0");
    EXPECT_EQ(device.Devices[0].Path, "");
    // Enumerating left no device open.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(hid.Device(i).OpenHandles, 0);
}

TEST_F(HidTest, FiltersKeepTheirIdsAndThePairAlsoProductFour)
{
    hid.Add("a", "A", 7015, 10, "Ten");
    hid.Add("b", "B", 7015, 4, "Four");
    hid.Add("c", "C", 1234, 4, "Other four");
    hid.Add("d", "D", 7015, 11, "Eleven");
    hid.Add("e", "E", 1234, 10, "Other ten");
    const struct {
        Word Vendor, Product;
        std::vector<AnsiString> Paths;
    } cases[] = {
        {0, 0, {"", "a", "b", "c", "d", "e"}},
        {7015, 0, {"", "a", "b", "d"}},
        {0, 10, {"", "a", "e"}},
        {7015, 11, {"", "d"}},
        {7015, 10, {"", "a", "b", "c"}},   // product 4 of any maker
        {1234, 4, {"", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Vendor) + "/" + std::to_string(c.Product));
        std::vector<TDeviceInfo> list;
        THIDInterface::EnumerateDevices(list, c.Vendor, c.Product);
        std::vector<AnsiString> paths;
        for (const TDeviceInfo& info : list)
            paths.push_back(info.Path);
        EXPECT_EQ(paths, c.Paths);
    }
}

// Two identical devices: ordinal 1 opens the first, 2 the second; with one
// of them left, ordinal 2 opens nothing.
TEST_F(HidTest, TheOrdinalChoosesAmongIdenticalDevices)
{
    hid.Add("other", "X", 0x0001, 0x0001, "Other");
    TFakeHidDevice& first = hid.Add("first", "M", 0x04D8, 0xF00D, "Meter");
    TFakeHidDevice& second = hid.Add("second", "M", 0x04D8, 0xF00D, "Meter");
    THidTestDevice device;
    const struct {
        std::size_t Entry;
        Word Ordinal;
        TFakeHidDevice* Opened;
    } cases[] = {{2, 1, &first}, {3, 2, &second}};
    for (const auto& c : cases) {
        device.ChooseDevice(c.Entry);
        EXPECT_EQ(device.ChosenDevice.Ordinal, c.Ordinal);
        EXPECT_EQ(device.Address, c.Ordinal);
        EXPECT_EQ(device.ChosenDevice.Path, device.Devices[c.Entry].Path);
        device.openDevice();
        device.SimStart();
        EXPECT_NE(device.Handle, InvalidHidHandle);
        EXPECT_EQ(c.Opened->OpenHandles, 1);
        EXPECT_EQ(first.OpenHandles + second.OpenHandles, 1);
        device.SimStop();
        EXPECT_EQ(device.Handle, InvalidHidHandle);
        EXPECT_EQ(c.Opened->OpenHandles, 0);
    }
    // The first one gone: ordinal 2 finds nothing, ordinal 1 the one left.
    first.Plugged = false;
    device.openDevice();
    device.SimStart();
    EXPECT_EQ(device.Handle, InvalidHidHandle);
    device.SimStop();
    device.ChosenDevice.Ordinal = 1;
    device.openDevice();
    device.SimStart();
    EXPECT_EQ(second.OpenHandles, 1);
    device.SimStop();
    // Nothing chosen (a connection entry read gives ordinal 1) opens
    // nothing, not even a device without readable ids.
    hid.Add("locked", "L", 0, 0, "").Openable = false;
    device.ChooseDevice(0);
    device.ChosenDevice.Ordinal = 1;
    device.openDevice();
    ASSERT_EQ(device.Devices.back().Path, "locked");
    EXPECT_EQ(device.FindDeviceIndex(device.ChosenDevice), 0);
}

TEST_F(HidTest, TheHandleReachesThePortsAndSurvivesReEnumeration)
{
    TFakeHidDevice& meter = hid.Add("meter", "M", 0x04D8, 0xF00D, "Meter");
    meter.Reports = {{1, 2, 3}, {4, 5}};
    THidTestDevice device;
    device.ChooseDevice(1);
    device.openDevice();
    device.SimStart();
    const THidHandle handle = device.Handle;
    ASSERT_NE(handle, InvalidHidHandle);
    EXPECT_EQ(device.Port().Handle, handle);
    // A second start while open keeps the one handle.
    device.OpenDevice("meter");
    EXPECT_EQ(device.Handle, handle);
    EXPECT_EQ(meter.OpenHandles, 1);
    // The settings during a run list the devices again.
    THIDInterface::EnumerateDevices(device.Devices);
    EXPECT_EQ(meter.OpenHandles, 1);
    Byte report[8] = {};
    EXPECT_EQ(HidRead(device.Port().Handle, report, sizeof report), 3);
    EXPECT_EQ(report[2], 3);
    device.SimStop();
    EXPECT_EQ(device.Port().Handles.back(), InvalidHidHandle);
    EXPECT_EQ(device.Port().Handle, InvalidHidHandle);
    EXPECT_EQ(meter.OpenHandles, 0);
    // The closed handle reads as a failing device.
    EXPECT_EQ(HidRead(handle, report, sizeof report), -1);
}

// The reports of a driver go through a transport over the handle the device
// base opens at the start and closes at the stop: it follows that handle,
// and closing the transport leaves the device to the base.
TEST_F(HidTest, ATransportOverTheBasesHandleFollowsItsStartAndStop)
{
    TFakeHidDevice& meter = hid.Add("meter", "M", 0x04D8, 0xF00D, "Meter");
    THidTestDevice device;
    THidTransport reports(device.Handle, 16);
    THidTransport portReports(device.Port().Handle, 16);
    TDeviceBytes report;
    for (THidTransport* transport : {&reports, &portReports}) {
        EXPECT_FALSE(transport->Open());
        EXPECT_EQ(transport->ReadReport(report), -1);
        EXPECT_FALSE(transport->Write(TDeviceBytes::Of({0x00, 0x01})));
    }
    device.ChooseDevice(1);
    device.openDevice();
    device.SimStart();
    meter.Reports = {{0x21}, {0x22}};
    for (THidTransport* transport : {&reports, &portReports}) {
        EXPECT_TRUE(transport->Open());
        EXPECT_GT(transport->ReadReport(report), 0);
        EXPECT_TRUE(transport->Write(TDeviceBytes::Of({0x00, 0x01})));
        transport->Close();
        EXPECT_TRUE(transport->IsOpen());
    }
    EXPECT_EQ(report.View(), std::string("\0\x22", 2));
    EXPECT_EQ(meter.Written.size(), 2u);
    EXPECT_EQ(meter.OpenHandles, 1);
    device.SimStop();
    EXPECT_EQ(meter.OpenHandles, 0);
    for (THidTransport* transport : {&reports, &portReports}) {
        EXPECT_FALSE(transport->IsOpen());
        EXPECT_EQ(transport->ReadReport(report, 1000 * 1000), -1);
    }
}

TEST_F(HidTest, ReportsAreReadWithoutWaitingAndFeaturesByNumber)
{
    TFakeHidDevice& meter = hid.Add("meter", "M", 1, 2, "Meter");
    meter.Reports = {{0xA1, 0xB2, 0xC3, 0xD4}, {}, {0x55}};
    meter.Features[3] = {3, 0x10, 0x20};
    const THidHandle handle = HidOpen("meter");
    ASSERT_NE(handle, InvalidHidHandle);
    Word vendor = 0, product = 0;
    EXPECT_TRUE(HidGetAttributes(handle, vendor, product));
    EXPECT_EQ(vendor, 1);
    EXPECT_EQ(product, 2);
    EXPECT_EQ(HidGetProductString(handle), "Meter");
    Byte buffer[3] = {};
    // A report longer than the buffer gives what fits.
    EXPECT_EQ(HidRead(handle, buffer, sizeof buffer), 3);
    EXPECT_EQ(buffer[2], 0xC3);
    EXPECT_EQ(HidRead(handle, buffer, sizeof buffer), 0);
    EXPECT_EQ(HidRead(handle, buffer, 0), 0);
    // Nothing waiting: at once, nothing.
    HidFlushQueue(handle);
    EXPECT_EQ(HidRead(handle, buffer, sizeof buffer), 0);
    Byte feature[8] = {3};
    EXPECT_EQ(HidGetFeature(handle, feature, sizeof feature), 3);
    EXPECT_EQ(feature[2], 0x20);
    Byte unknown[4] = {9};
    EXPECT_EQ(HidGetFeature(handle, unknown, sizeof unknown), -1);
    const Byte set[] = {4, 1, 2};
    EXPECT_EQ(HidSetFeature(handle, set, sizeof set), 3);
    EXPECT_EQ(meter.FeaturesSet.back(), (THidReport{4, 1, 2}));
    const Byte out[] = {0, 0x42};
    EXPECT_EQ(HidWrite(handle, out, sizeof out), 2);
    EXPECT_EQ(HidWrite(handle, out, 0), -1);
    EXPECT_EQ(meter.Written.back(), (THidReport{0, 0x42}));
    // Unplugged under an open handle.
    meter.Plugged = false;
    EXPECT_EQ(HidRead(handle, buffer, sizeof buffer), -1);
    HidClose(handle);
    HidClose(handle);
    EXPECT_EQ(HidOpen("nowhere"), InvalidHidHandle);
}

// hidraw gives a device's reports without the number when it does not
// number them; read as reports, both kinds count their offsets from the
// number, as their writes do.
TEST_F(HidTest, ReportOffsetsCountFromTheReportNumberOnEitherKindOfDevice)
{
    TFakeHidDevice& plain = hid.Add("plain", "P", 1, 2, "Sensor");
    TFakeHidDevice& numbered = hid.Add("numbered", "N", 1, 3, "Panel");
    numbered.Numbered = true;
    plain.Reports = {{0x11, 0x22, 0x34, 0x12}, {}};
    numbered.Reports = {{1, 5, 0, 0, 0, 0, 0x02, 0}};
    const THidHandle plainHandle = HidOpen("plain");
    const THidHandle numberedHandle = HidOpen("numbered");

    Byte report[8] = {};
    EXPECT_EQ(HidReadReport(plainHandle, report, sizeof report), 5);
    EXPECT_EQ(report[0], 0);
    EXPECT_EQ(report[3] | report[4] << 8, 0x1234);
    EXPECT_EQ(HidReadReport(plainHandle, report, sizeof report), 0);
    EXPECT_EQ(HidReadReport(numberedHandle, report, sizeof report), 8);
    EXPECT_EQ(report[1], 5);
    EXPECT_EQ(report[6], 0x02);
    // Nothing waiting: nothing after the time-out; a gone device at once.
    EXPECT_EQ(HidReadReport(numberedHandle, report, sizeof report, 20), 0);
    numbered.Plugged = false;
    EXPECT_EQ(HidReadReport(numberedHandle, report, sizeof report, 1000 * 1000), -1);
    numbered.Plugged = true;
    // A buffer holding no more than the number reads nothing.
    plain.Reports = {{0x11}};
    EXPECT_EQ(HidReadReport(plainHandle, report, 1), -1);

    // Writes carry the number in byte 0 on both kinds.
    const Byte plainOut[] = {0, 0x11, 0x22};
    const Byte numberedOut[] = {1, 1, 0xDC};
    EXPECT_EQ(HidWrite(plainHandle, plainOut, sizeof plainOut), 3);
    EXPECT_EQ(HidWrite(numberedHandle, numberedOut, sizeof numberedOut), 3);
    EXPECT_EQ(plain.Written.back(), (THidReport{0, 0x11, 0x22}));
    EXPECT_EQ(numbered.Written.back(), (THidReport{1, 1, 0xDC}));
    HidClose(plainHandle);
    HidClose(numberedHandle);
}

TEST(HidDescriptor, ReportIdsAreFoundAmongTheItems)
{
    const struct {
        std::vector<Byte> Descriptor;
        bool Numbered;
    } cases[] = {
        // Usage page, usage, collection, report size and count, input, end.
        {{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x40, 0x81, 0x02, 0xC0}, false},
        {{0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x01, 0x75, 0x08, 0x81, 0x02, 0xC0}, true},
        // 0x85 only as data of other items, and inside a long item.
        {{0x26, 0x85, 0x85, 0xFE, 0x02, 0x10, 0x85, 0x85, 0x81, 0x02}, false},
        // Cut short after a prefix.
        {{0x06, 0x00}, false},
        {{0xFE}, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HidDescriptorNumbersReports(c.Descriptor.data(), c.Descriptor.size()), c.Numbered);
}

TEST_F(HidTest, TheConnectionEntryIsTheOrdinal)
{
    QTemporaryDir folder;
    TIniFile ini(folder.filePath("TEMP.INI").toStdString());
    THidTestDevice device;
    device.Address = 2;
    device.writeConnection(ini, "1.HID1");
    EXPECT_EQ(ini.ReadString("1.HID1", "DeviceIndex", ""), "0002");
    EXPECT_EQ(ini.ReadString("1.HID1", "Name", ""), "HID-Schnittstelle");
    ini.WriteString("1.HID1", "DeviceIndex", "000A");
    device.readConnection(ini, "1.HID1");
    EXPECT_EQ(device.Address, 10);
    EXPECT_EQ(device.ChosenDevice.Ordinal, 10);
    // Without the key: the first device of its ids.
    device.readConnection(ini, "1.HID2");
    EXPECT_EQ(device.ChosenDevice.Ordinal, 1);
    EXPECT_EQ(device.Ports[0]->Address, 1);
}

// Without the HID library: only the none entry, nothing opens.
TEST(HidWithoutLibrary, ListsOnlyTheNoneEntry)
{
    ASSERT_FALSE(HidApiBound());
    THidTestDevice device;
    ASSERT_EQ(device.Devices.size(), 1u);
    device.ChosenDevice.VendorId = 1;
    device.ChosenDevice.Ordinal = 1;
    device.SimStart();
    EXPECT_EQ(device.Handle, InvalidHidHandle);
    EXPECT_EQ(HidOpen("/dev/hidraw0"), InvalidHidHandle);
    device.SimStop();
}

} // namespace
