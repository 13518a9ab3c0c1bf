// The K8061 card on the fake "K8061.dll": the library bound at every start
// and freed at every stop, all eight analogue outputs in one call, outputs
// written on change with their pause, the card address limited to 0..7.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/velleman/DLL_K8061.h"
#include "drivers/vendors/velleman/IO_K8061.h"
#include "engine/Language.h"
#include "platform/Stream.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using TK8061Calls = std::vector<std::string>;

// The component's inputs: AO1 .. AO8, DO1 .. DO8, PWM; its outputs AI1 ..
// AI8, DI1 .. DI8.
constexpr Integer K8061AO1 = 0;
constexpr Integer K8061DO1 = 8;
constexpr Integer K8061PWM = 16;
constexpr Integer K8061AI1 = 0;
constexpr Integer K8061DI1 = 8;

class K8061Test : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }
    static AnsiString AddressRow() { return Translate("Adresse") + " [0..7]"; }
};

// Whether the process still maps the fake library's file.
bool FakeK8061Mapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("K8061") != std::string::npos)
            return true;
    return false;
}

TEST_F(K8061Test, OutputsWrittenOnChangeWithTheirPause)
{
    TDriverBench bench("TK8061", "K8061");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(AddressRow(), 5); });
    bench.SetInputValue(K8061PWM, 100.0L);
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TK8061Lib>();
    EXPECT_EQ(fake.Calls, TK8061Calls(8, "OpenDevice()"));
    bench.Watched = &fake;
    fake.Calls.clear();
    bench.Step();
    EXPECT_EQ(fake.Calls, (TK8061Calls{"ReadAllAnalog(5)", "ReadAllDigital(5)", "OutputAllAnalog(5,0,0,0,0,0,0,0,0)",
                                       "OutputAllDigital(5,0)", "OutputPWM(5,1023)"}));
    // With nothing changed only the inputs and the analogue outputs pause,
    // and nothing is written.
    fake.Calls.clear();
    bench.IdleSteps = 0;
    bench.Step();
    EXPECT_EQ(fake.Calls, (TK8061Calls{"ReadAllAnalog(5)", "ReadAllDigital(5)"}));
    EXPECT_GE(bench.IdleSteps, 6);
    EXPECT_LT(bench.IdleSteps, 8);
    fake.Calls.clear();
    bench.SetInputValue(K8061AO1 + 2, 10.0L);
    bench.SetInput(K8061DO1, true);
    bench.SetInputValue(K8061PWM, 50.0L);
    bench.Step(3);
    EXPECT_EQ(fake.CallsOf("OutputAllAnalog"), (TK8061Calls{"OutputAllAnalog(5,0,0,255,0,0,0,0,0)"}));
    EXPECT_EQ(fake.CallsOf("OutputAllDigital"), (TK8061Calls{"OutputAllDigital(5,1)"}));
    EXPECT_EQ(fake.CallsOf("OutputPWM"), (TK8061Calls{"OutputPWM(5,512)"}));
    EXPECT_EQ(bench.Reentries, 0);
    fake.Calls.clear();
    bench.Stop();
    EXPECT_FALSE(K8061DllLoaded());
    EXPECT_TRUE(bench.Boxes().empty());
}

// The counts are the library's: of each its low 16 bits, limited to 0..1023;
// bits beyond the eight inputs go nowhere.
TEST_F(K8061Test, InputsTakeWhatTheLibraryReturnsWithinTheirRange)
{
    TDriverBench bench("TK8061", "K8061");
    bench.Start();
    bench.Script<TK8061Lib>("ReadAllAnalog", {-1, 0x10005, 1024, -5, 0, 0, 0, 1023});
    bench.Script<TK8061Lib>("ReadAllDigital", {0x7FFFFF01});
    bench.Step();
    TIOInterface& device = bench.Device();
    const Extended volts[8] = {10.0L, 5 * 10.0L / 1023, 10.0L, 10.0L, 0.0L, 0.0L, 0.0L, 10.0L};
    for (Integer i = 0; i < 8; ++i)
        EXPECT_NEAR(double(device.getOutputValue(K8061AI1 + i)), double(volts[i]), 1e-9) << i;
    for (Integer i = 0; i < 8; ++i)
        EXPECT_EQ(device.getOutputValue(K8061DI1 + i), i == 0 ? 5.0L : 0.0L) << i;
    bench.Stop();
}

// Every run binds the library and frees it again: after many runs no handle
// is left, and the first card to stop frees it for every other.
TEST_F(K8061Test, LibraryBoundPerRunAndFreedByTheFirstCardToStop)
{
    {
        TDriverBench bench("TK8061", "K8061");
        TK8061 other;
        for (Integer run = 0; run < 100; ++run) {
            bench.Start();
            other.SimStart();
            ASSERT_TRUE(K8061DllLoaded());
            TFakeVendorState& fake = bench.Fake<TK8061Lib>();
            EXPECT_EQ(fake.CallsOf("OpenDevice").size(), 16u);
            bench.Step();
            EXPECT_TRUE(fake.CallsOf("CloseDevices").empty());
            bench.Stop();
            ASSERT_FALSE(K8061DllLoaded());
            // The other card's steps and stop call nothing any more.
            other.MachEsJetzt();
            other.SimStop();
            EXPECT_FALSE(K8061DllLoaded());
        }
    }
    EXPECT_FALSE(FakeK8061Mapped());
}

TEST_F(K8061Test, WithoutTheLibraryTheStartEndsSilently)
{
    TDriverBench bench("TK8061");
    bench.Settings(TDriverBench::Cancel);
    ASSERT_FALSE(bench.LastRows.empty());
    EXPECT_EQ(bench.LastRows[0].Caption, AddressRow());
    bench.Start();
    bench.Step(3);
    EXPECT_EQ(bench.IdleSteps, 0);
    bench.Stop();
    EXPECT_FALSE(K8061DllLoaded());
    EXPECT_TRUE(bench.Boxes().empty());
    EXPECT_EQ(bench.DriverMissing("Velleman K8061"), 0);
}

// A library that lacks one of its entries is still loaded: the card runs
// with the entries it has, and the missing one is a call that goes nowhere.
TEST_F(K8061Test, ALibraryWithoutAnEntryRunsTheCardWithTheOthers)
{
    TDriverBench bench("TK8061", "K8061WithoutPWM");
    bench.SetInput(K8061DO1, true);
    bench.SetInputValue(K8061PWM, 50.0L);
    bench.Start();
    ASSERT_TRUE(K8061DllLoaded());
    TFakeVendorState& fake = bench.Fake<TK8061Lib>();
    EXPECT_EQ(fake.Calls, TK8061Calls(8, "OpenDevice()"));
    bench.Script<TK8061Lib>("ReadAllDigital", {0x02});
    bench.Step();
    EXPECT_EQ(fake.CallsOf("OutputAllDigital"), (TK8061Calls{"OutputAllDigital(0,1)"}));
    EXPECT_TRUE(fake.CallsOf("OutputPWM").empty());
    EXPECT_EQ(bench.Device().getOutputValue(K8061DI1 + 1), 5.0L);
    bench.Stop();
    EXPECT_FALSE(K8061DllLoaded());
    EXPECT_TRUE(bench.Boxes().empty());
}

TEST_F(K8061Test, CardAddressesAreZeroToSeven)
{
    TDriverBench bench("TK8061", "K8061");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(AddressRow(), 9); });
    EXPECT_LE(bench.Device().Address, 7);
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set(AddressRow(), 7); });
    EXPECT_EQ(bench.Device().Address, 7);
    EXPECT_TRUE(bench.RecordReadsBack());
    for (const Integer address : {8, -1, 0xFFFF}) {
        SCOPED_TRACE(address);
        bench.Device().Address = address;
        TDriverBench damaged("TK8061");
        EXPECT_THROW(damaged.ReadRecord(bench.Record()), EReadError);
    }
}

} // namespace
