// The K8055 board on the fake "K8055D.dll": one call per port with its pause,
// outputs written on change, the counters' active-low resets, the card
// address and the library's values outside their range.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/velleman/DLL_K8055D.h"
#include "drivers/vendors/velleman/IO_K8055.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

using TK8055Calls = std::vector<std::string>;

// The component's inputs: AO1, AO2, DO1 .. DO8, /RC1, /RC2; its outputs:
// AI1, AI2, DI1 .. DI5, C1, C2.
constexpr Integer AO1 = 0;
constexpr Integer DO1 = 2;
constexpr Integer RC1 = 10;
constexpr Integer AI1 = 0;
constexpr Integer DI1 = 2;
constexpr Integer C1 = 7;

class K8055Test : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }
    static AnsiString AddressRow() { return Translate("Adresse") + " [0..3]"; }
};

TEST_F(K8055Test, EachPortCallsOnceAndOutputsOnlyWhenChanged)
{
    TDriverBench bench("TK8055", "K8055D");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(AddressRow(), 3); });
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TK8055D>();
    EXPECT_EQ(fake.Calls, (TK8055Calls{"OpenDevice(3)"}));
    bench.Watched = &fake;
    fake.Calls.clear();
    bench.Step();
    // Both reset inputs are unconnected, that is low: each counter is reset once.
    EXPECT_EQ(fake.Calls, (TK8055Calls{"ReadAllAnalog()", "ReadAllDigital()", "OutputAllAnalog(0,0)",
                                       "WriteAllDigital(0)", "ReadCounter(1)", "ReadCounter(2)", "ResetCounter(1)",
                                       "ResetCounter(2)"}));
    EXPECT_GE(bench.IdleSteps, 70);
    const TK8055Calls quiet = {"ReadAllAnalog()", "ReadAllDigital()", "ReadCounter(1)", "ReadCounter(2)"};
    for (Integer step = 0; step < 2; ++step) {
        fake.Calls.clear();
        bench.IdleSteps = 0;
        bench.Step();
        EXPECT_EQ(fake.Calls, quiet);
        // Only the three input ports pause.
        EXPECT_GE(bench.IdleSteps, 30);
        EXPECT_LT(bench.IdleSteps, 40);
    }
    fake.Calls.clear();
    bench.SetInputValue(AO1, 2.5L);
    bench.SetInput(DO1 + 7, true);
    bench.Step();
    EXPECT_EQ(fake.CallsOf("OutputAllAnalog"), (TK8055Calls{"OutputAllAnalog(128,0)"}));
    EXPECT_EQ(fake.CallsOf("WriteAllDigital"), (TK8055Calls{"WriteAllDigital(128)"}));
    // A counter is reset when its input falls again, not while it stays high.
    fake.Calls.clear();
    bench.SetInput(RC1, true);
    bench.Step(2);
    EXPECT_TRUE(fake.CallsOf("ResetCounter").empty());
    bench.SetInput(RC1, false);
    bench.Step(2);
    EXPECT_EQ(fake.CallsOf("ResetCounter"), (TK8055Calls{"ResetCounter(1)"}));
    EXPECT_EQ(bench.Reentries, 0);
    fake.Calls.clear();
    bench.Stop();
    EXPECT_EQ(fake.Calls, (TK8055Calls{"CloseDevice()"}));
    // A new run writes the outputs and resets the low counters again.
    fake.Calls.clear();
    bench.Start();
    bench.Step();
    EXPECT_EQ(fake.CallsOf("OutputAllAnalog"), (TK8055Calls{"OutputAllAnalog(128,0)"}));
    EXPECT_EQ(fake.CallsOf("ResetCounter"), (TK8055Calls{"ResetCounter(1)", "ResetCounter(2)"}));
    bench.Stop();
    EXPECT_TRUE(bench.Boxes().empty());
}

// The library's answers are outside data: counts beyond 8 bits are limited,
// bits beyond the five inputs go nowhere.
TEST_F(K8055Test, InputsTakeWhatTheLibraryReturnsWithinTheirRange)
{
    TDriverBench bench("TK8055", "K8055D");
    bench.Start();
    bench.Script<TK8055D>("ReadAllAnalog.data1", {-1, 0});
    bench.Script<TK8055D>("ReadAllAnalog.data2", {0x10080, 0});
    bench.Script<TK8055D>("ReadAllDigital", {0x7FFFFFE5, 0});
    bench.Script<TK8055D>("ReadCounter", {-5, 0x7FFFFFFF});
    bench.Step();
    TIOInterface& device = bench.Device();
    EXPECT_EQ(device.getOutputValue(AI1), 5.0L);
    EXPECT_NEAR(double(device.getOutputValue(AI1 + 1)), 128 * 5.0 / 255, 1e-9);
    const bool high[5] = {true, false, true, false, false};
    for (Integer i = 0; i < 5; ++i)
        EXPECT_EQ(device.getOutputValue(DI1 + i), high[i] ? 5.0L : 0.0L) << i;
    EXPECT_EQ(device.getOutputValue(C1), -5.0L);
    EXPECT_EQ(device.getOutputValue(C1 + 1), 2147483647.0L);
    bench.Step();
    EXPECT_EQ(device.getOutputValue(AI1), 0.0L);
    EXPECT_EQ(device.getOutputValue(DI1), 0.0L);
    bench.Stop();
}

TEST_F(K8055Test, StoredAddressIsPassedAsItIs)
{
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    TDriverBench bench("TK8055", "K8055D");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(AddressRow(), 2); });
    bench.Device().writeConnection(ini, "1");
    EXPECT_EQ(ini.ReadString("1", "Name", ""), "Velleman K8055");
    EXPECT_EQ(ini.ReadString("1", "Device", ""), "0002");
    ini.WriteString("1", "Device", "0007");
    bench.Device().readConnection(ini, "1");
    EXPECT_EQ(bench.Device().Address, 7);
    EXPECT_TRUE(bench.RecordReadsBack());
    bench.Start();
    EXPECT_EQ(bench.Fake<TK8055D>().CallsOf("OpenDevice"), (TK8055Calls{"OpenDevice(7)"}));
    bench.Stop();
}

// The board's page hands its ports to "Pins & Ports"; OK gives them the
// address the row took.
TEST_F(K8055Test, ThePageHandsItsPortsToPinsAndPortsAndOkGivesThemTheAddress)
{
    TDriverBench bench("TK8055", "K8055D");
    std::vector<TIOPort*> edited;
    bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
        edited = PinPortDlg().PinEdit->Portliste();
        page.Set(AddressRow(), 3);
    });
    std::vector<TIOPort*> ports;
    for (const auto& port : bench.Device().Ports)
        ports.push_back(port.get());
    EXPECT_EQ(edited, ports);
    for (const auto& port : bench.Device().Ports)
        EXPECT_EQ(port->Address, 3);
}

TEST_F(K8055Test, WithoutTheLibraryNothingStartsAndNothingIsSaid)
{
    TDriverBench bench("TK8055");
    bench.Settings(TDriverBench::Cancel);
    EXPECT_FALSE(bench.LastRows.empty());
    EXPECT_EQ(bench.LastRows[0].Caption, AddressRow());
    bench.Start();
    bench.Step(3);
    EXPECT_EQ(bench.IdleSteps, 0);
    bench.Stop();
    EXPECT_FALSE(K8055DllLoaded());
    EXPECT_TRUE(bench.Boxes().empty());
    EXPECT_EQ(bench.DriverMissing("Velleman K8055"), 0);
}

} // namespace
