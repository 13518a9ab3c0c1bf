// A device's address as a user's hardware connections (HARDWARE.INI) and a
// project bring it: whatever address a connection names, the project that
// the device is then saved in reads back with the address it was saved with;
// and a device whose settings limit its address keeps those limits on a
// record as its field says (refused, limited or kept), so a family written
// anew cannot let an address in through one door that another door refuses.
#include "EveryDeviceRow.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"
#include "hardware/framework/IO_Port.h"
#include "platform/AnsiText.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ConnectionDeviceClasses()
{
    std::vector<std::string> names;
    for (const TDeviceRow* row : EveryRegisteredDeviceRow())
        names.emplace_back(row->Class.Name);
    return names;
}

class ConnectionAddressTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { TDriverBench::RegisterRows(EveryRegisteredDeviceRow()); }
};

// Addresses a hand-edited or older HARDWARE.INI may hold: the largest four
// hexadecimal digits, one past a card's range, and the first.
TEST_P(ConnectionAddressTest, AnyConnectedAddressIsSavedInAProjectThatReadsBack)
{
    TDriverBench bench(GetParam().c_str(), EveryFakeLibrary);
    TIOInterface& device = bench.Device();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* written : {"FFFF", "0008", "0100", "0000"}) {
        SCOPED_TRACE(written);
        {
            TIniFile ini(QStringToAnsi(folder.filePath("HARDWARE.INI")));
            device.writeConnection(ini, "Device");
            if (!ini.ValueExists("Device", device.AddressKey))
                continue;   // a device whose connection names no address
            ini.WriteString("Device", device.AddressKey, written);
            device.readConnection(ini, "Device");
        }
        const Integer connected = device.Address;
        const std::vector<Byte> record = bench.Record();
        EXPECT_NO_THROW(bench.ReadRecord(record)) << "connected address " << connected << " makes a project that fails to read";
        EXPECT_EQ(device.Address, connected);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDevice, ConnectionAddressTest, ::testing::ValuesIn(ConnectionDeviceClasses()),
                         [](const auto& info) { return info.param; });

// An address typed on the settings page where the row takes four
// hexadecimal digits (the cards on the PC's port space): the device takes it
// as typed, and the project it is saved in reads back with it; or, where the
// device cannot take it, the OK is refused with a message that names the row,
// the typed address and the device's highest, the sheet staying open, and
// cancelled then, nothing changes. Another address is never taken in its
// place.
TEST(ConnectionAddressSheetTest, ATypedBaseAddressIsTakenAsTypedOrRefusedWithAMessage)
{
    TDriverBench::RegisterRows(EveryRegisteredDeviceRow());
    int sheets = 0;
    int refusedPages = 0;
    for (const TDeviceRow* row : EveryRegisteredDeviceRow()) {
        SCOPED_TRACE(row->Class.Name);
        TDriverBench bench(row->Class.Name, EveryFakeLibrary);
        AnsiString hexRow;
        bench.Settings(TDriverBench::Cancel, [&](TSettingsPage& page) {
            for (const TSettingsRow& shown : page.Rows())
                if (shown.Kind == TSettingsRow::TKind::Edit && shown.Caption.find("[hex]") != AnsiString::npos)
                    hexRow = shown.Caption;
        });
        if (hexRow.empty())
            continue;
        ++sheets;
        bool refusedAny = false;
        for (const char* typed : {"0100", "FFFF", "FFFD", "FFFC", "FF00", "0000"}) {
            SCOPED_TRACE(typed);
            const Integer before = bench.Device().Address;
            const std::vector<Byte> recordBefore = bench.Record();
            bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.SetText(hexRow, typed); });
            if (bench.StayedOpen) {
                refusedAny = true;
                const std::string message = bench.Boxes().back();
                EXPECT_NE(message.find(hexRow), std::string::npos) << message;
                EXPECT_NE(message.find(typed), std::string::npos) << message;
                EXPECT_NE(message.find(AddressHex(bench.Device().HighestAddress())), std::string::npos) << message;
                EXPECT_EQ(bench.Device().Address, before);
                EXPECT_EQ(bench.Record(), recordBefore) << "the refused page changed the device";
                continue;
            }
            EXPECT_EQ(AddressHex(bench.Device().Address), typed) << "another address was taken";
            const Integer typedAddress = bench.Device().Address;
            const std::vector<Byte> record = bench.Record();
            EXPECT_NO_THROW(bench.ReadRecord(record)) << "address " << typed << " makes a project that fails to read";
            EXPECT_EQ(bench.Device().Address, typedAddress);
        }
        refusedPages += refusedAny;
    }
    EXPECT_GE(sheets, 14) << "the port cards' sheets were not found";
    EXPECT_GE(refusedPages, 14) << "the cards whose ports lie above their base refuse the highest addresses";
}

} // namespace
