// The USB HID devices' settings and the device chosen in them: while that
// device is not plugged in, the list shows the "none" entry for it, and OK
// with the list left so, or Cancel, keeps the choice (the record names the
// same device and it opens again once it is back); another entry chosen is
// taken.
#include "drivers/instruments/DriverInstrumentFamilies.h"
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/elv/IO_ELV_BAT.h"
#include "drivers/vendors/toradex/IO_Toradex_Oak_Sensors.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "fakes/FakeHid.h"
#include "hardware/framework/IO_HID.h"
#include "platform/Stream.h"
#include "platform/StoredLimits.h"
#include "platform/Utf8Literal.h"
#include "support/DriverBench.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

struct THidClass {
    const char* Name;
    Word VendorId, ProductId;
    const char* Row;   // the German caption of the device list's row
};

void PrintTo(const THidClass& row, std::ostream* out)
{
    *out << row.Name;
}

const THidClass HidClasses[] = {
    {"TELV_BAT", ElvBatVendorId, ElvBatProductId, "Gerät"_ansi},
    {"TOak_Feuchte", OakVendorId, 1, "Gerät"_ansi},
    {"THID_DMM", 0x1A86, 0xE008, "Treiber [HID]"},
};

class HidDeviceChoice : public ::testing::TestWithParam<THidClass> {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows(VendorDeviceRows());
        TDriverBench::RegisterRows(DriverInstrumentDeviceRows());
    }
    void TearDown() override { LanguageIndex = 0; }

    TFakeHidBackend hid;
};

TEST_P(HidDeviceChoice, AnUnpluggedDeviceKeepsItsChoiceThroughItsSettings)
{
    const THidClass& c = GetParam();
    TFakeHidDevice& first = hid.Add("/dev/hidraw1", "Maker", c.VendorId, c.ProductId, "Device");
    TFakeHidDevice& second = hid.Add("/dev/hidraw2", "Maker", c.VendorId, c.ProductId, "Device");
    TDriverBench bench(c.Name);
    auto& device = bench.DeviceAs<THIDInterface>();
    bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set(c.Row, 2); });
    ASSERT_EQ(device.ChosenDevice.Ordinal, 2);
    const std::vector<Byte> chosen = bench.Record();

    second.Plugged = false;
    for (const TDriverBench::TButton button : {TDriverBench::Ok, TDriverBench::Cancel}) {
        SCOPED_TRACE(button == TDriverBench::Ok ? "OK" : "Cancel");
        bench.Settings(button);
        EXPECT_EQ(device.ChosenDevice.VendorId, c.VendorId);
        EXPECT_EQ(device.ChosenDevice.ProductId, c.ProductId);
        EXPECT_EQ(device.ChosenDevice.Ordinal, 2);
        EXPECT_EQ(bench.Record(), chosen);
    }

    // Back again: the device list of the next opening finds it.
    second.Plugged = true;
    device.openDevice();
    bench.Start();
    EXPECT_EQ(first.OpenHandles, 0);
    EXPECT_EQ(second.OpenHandles, 1);
    bench.Stop();

    // Chosen anew while the device is away: the entry chosen is taken.
    second.Plugged = false;
    bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set(c.Row, 1); });
    EXPECT_EQ(device.ChosenDevice.Ordinal, 1);
    EXPECT_NE(bench.Record(), chosen);
}

// A stranger's record whose chosen device's number no device can have (a
// number of 16 bits holds it): refused, naming the row, never read as the
// device whose number its low bits spell.
TEST_P(HidDeviceChoice, ARecordsDeviceNumberBeyondSixteenBitsIsRefused)
{
    const THidClass& c = GetParam();
    hid.Add("/dev/hidraw1", "Maker", c.VendorId, c.ProductId, "Device");
    TDriverBench bench(c.Name);
    auto& device = bench.DeviceAs<THIDInterface>();
    const auto recordWith = [&](Integer number) {
        TMemoryStream stream;
        {
            TWriter writer(stream);
            device.Address = number;
            device.TIOInterface::writeToStream(stream, writer);
            device.WriteChosenIds(writer);
        }
        return stream.Bytes();
    };
    for (const Integer number : {0, 1, 65535}) {
        bench.ReadRecord(recordWith(number));
        EXPECT_EQ(device.ChosenDevice.Ordinal, number);
    }
    for (const Integer number : {65536, 65537, 131074, -1, -65535, std::numeric_limits<Integer>::max(),
                                 std::numeric_limits<Integer>::min()}) {
        SCOPED_TRACE(number);
        try {
            bench.ReadRecord(recordWith(number));
            ADD_FAILURE() << "read as device " << device.ChosenDevice.Ordinal;
        } catch (const EStoredOutside& refused) {
            EXPECT_NE(std::string(refused.what()).find("Gerät"_utf8), std::string::npos) << refused.what();
            EXPECT_NE(std::string(refused.what()).find(std::to_string(number)), std::string::npos) << refused.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UsbDevices, HidDeviceChoice, ::testing::ValuesIn(HidClasses), TRowName());

} // namespace
