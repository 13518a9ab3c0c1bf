// The DEDITEC modules on the fake "delib.dll": the functions as rows, the
// rotation that serves every DELIB device of a run once per step whichever
// device is called, handles two devices share closed once, the range codes,
// the analogue output's volt and milliampere rules, the time-out keep-alive,
// the special command on a falling clock; the library missing.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/deditec/DLL_Delib.h"
#include "drivers/vendors/deditec/IO_DEDITEC.h"
#include "platform/ClassRegistry.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the DEDITEC device classes on a TDriverBench and judges them mainly by the call strings the
// fake library records. A test sets a device up through its settings page, sets inputs, then
// starts, steps and stops the bench, and compares those strings, arguments included. The handle in
// them is 4096 plus the module number, so 4097 belongs to module 1 and 4110 to module 14. Tests
// about sharing add a second device outside the bench, which they must start, call and stop
// themselves. The last two tests cover records with values out of range and a bench without the
// library.
constexpr Extended NaN = std::numeric_limits<Extended>::quiet_NaN();
constexpr Extended Inf = std::numeric_limits<Extended>::infinity();

using TDelibCalls = std::vector<std::string>;

class DeditecTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TDEDITECInterface& Device(TDriverBench& bench) { return bench.DeviceAs<TDEDITECInterface>(); }
    // Sets the rows by caption and accepts the page with Ok. The optional callback runs on the
    // same page after module and device number, so its rows are accepted together with them.
    static void Choose(TDriverBench& bench, Integer module, Integer devNo = 0,
                       const std::function<void(TSettingsPage&)>& more = {})
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("Interface", module);
            page.Set("DevNo", devNo);
            if (more)
                more(page);
        });
    }
    // A second DELIB device beside the bench's, on the same library.
    static std::unique_ptr<TDEDITECInterface> Another(const char* className, Integer module, Integer devNo = 0)
    {
        // The name must belong to a registered class derived from TDEDITECInterface, because the
        // cast result is used at once. The fields are set directly, without a settings page, and
        // have to be in place before SimStart. The caller owns the device.
        std::unique_ptr<TDEDITECInterface> device(
            dynamic_cast<TDEDITECInterface*>(CreateObjectByName(className)));
        device->ModuleType = module;
        device->DevNo = devNo;
        return device;
    }
    static std::size_t Count(const TFakeVendorState& fake, const std::string& call)
    {
        // Compares the whole string, so the same function called with another handle or value is
        // not counted.
        return std::size_t(std::count(fake.Calls.begin(), fake.Calls.end(), call));
    }
};

TEST_F(DeditecTest, FunctionsAsRows)
{
    // A null Start skips the check of the start call; an empty Functions list stands for a device
    // without a "Funktion" row.
    const struct {
        const char* Class;
        const char* Name;
        Integer Inputs;
        Integer Outputs;
        std::vector<AnsiString> Functions;
        const char* Start;   // the call the start makes after opening; none
    } cases[] = {
        {"TDEDITEC_ReadDI", "DELIB - Digital In", 0, 8,
         {"DapiDIGet1", "DapiDIGet8", "DapiDIGet16", "DapiDIGet32", "DapiDOReadback32"}, nullptr},
        {"TDEDITEC_WriteDO", "DELIB - DapiDOSet", 8, 0, {"DapiDOSet1", "DapiDOSet8", "DapiDOSet16", "DapiDOSet32"},
         nullptr},
        {"TDEDITEC_WriteDA", "DELIB - Analog Out", 1, 0, {"DASet", "DASetVolt", "DASetmA", "DASetMode"},
         "DapiDASetMode(4097,0,0)"},
        {"TDEDITEC_ReadAD", "DELIB - Analogue In", 0, 1, {"ADGet", "ADGetVolt", "ADGetmA"},
         "DapiADSetMode(4097,0,0)"},
        // The time-out row left as shown keeps the stored 0 (below its range).
        {"TDEDITEC_Timeout", "DELIB - Timeout", 1, 0, {}, "DapiSpecialCommand(4097,2,1,0,0)"},
        {"TDEDITEC_SpecialCmd", "DELIB - Special Command", 5, 1, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class, "delib");
        EXPECT_EQ(bench.Device().PortName, c.Name);
        EXPECT_EQ(bench.Device().Praefix(), "DELIB");
        EXPECT_EQ(bench.Device().HelpContext, 36011);
        EXPECT_EQ(bench.Hardware().InputCount, c.Inputs);
        EXPECT_EQ(bench.Hardware().OutputCount, c.Outputs);
        Choose(bench, 1, 3);
        // Stays null when no row has that caption. The comparison below then uses an empty list,
        // which is what the time-out and special command cases expect.
        const TSettingsRow* functions = nullptr;
        for (const TSettingsRow& row : bench.LastRows)
            if (row.Caption == "Funktion")
                functions = &row;
        EXPECT_EQ(functions ? functions->Items : std::vector<AnsiString>{}, c.Functions);
        bench.Start();
        TFakeVendorState& fake = bench.Fake<TDelib>();
        EXPECT_EQ(fake.CallsOf("DapiOpenModule"), (TDelibCalls{"DapiOpenModule(1,3)"}));
        if (c.Start) {
            EXPECT_EQ(Count(fake, c.Start), 1u);
        }
        // Steps before stopping, so that the single open and single close hold for a run that also
        // transferred something.
        bench.Step(2);
        bench.Stop();
        EXPECT_EQ(fake.CallsOf("DapiCloseModule"), (TDelibCalls{"DapiCloseModule(4097)"}));
        EXPECT_TRUE(bench.RecordReadsBack());
    }
}

TEST_F(DeditecTest, RangeCodes)
{
    // The codes run on within three groups, starting at index 0 with 0x00, at 3 with 0x40 and at 6
    // with 0x80. Index 10 thus gives 0x80 + (10 - 6) = 0x84. An index below 0 or above 10 falls
    // back to 0x00, the code of index 0.
    const struct {
        Integer Index;
        Cardinal Mode;
    } cases[] = {{0, 0x00}, {1, 0x01}, {2, 0x02}, {3, 0x40}, {5, 0x42}, {6, 0x80}, {7, 0x81}, {10, 0x84},
                 {11, 0x00}, {-1, 0x00}, {1000, 0x00}};
    for (const auto& c : cases)
        EXPECT_EQ(DelibRangeMode(c.Index), c.Mode) << c.Index;
}

// Two devices: whichever device each of a step's two calls comes from, each
// device is served once; a step nested in a request delay transfers nothing.
TEST_F(DeditecTest, RotationServesEachDeviceOncePerStep)
{
    const struct {
        const char* Calls;   // 'b' the bench's device, 'o' the other one
    } cases[] = {{"bb"}, {"oo"}, {"bo"}, {"ob"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Calls);
        TDriverBench bench("TDEDITEC_ReadDI", "delib");
        Choose(bench, 1);
        // A different module number gives this device the handle 4098, which lets the counts below
        // tell the two devices apart.
        auto other = Another("TDEDITEC_ReadDI", 2);
        bench.Start();
        other->SimStart();
        // Its waits step the board as the bench's device's do.
        other->Port().OnIdle = bench.Device().Ports[0]->OnIdle;
        TFakeVendorState& fake = bench.Fake<TDelib>();
        bench.Watched = &fake;
        for (Integer step = 1; step <= 3; ++step) {
            for (const char* from = c.Calls; *from; ++from) {
                // The bench steps its own device; the other one is unknown to it and has to be
                // called directly.
                if (*from == 'b')
                    bench.Step();
                else
                    other->MachEsJetzt();
            }
            // The call list is not cleared between steps, so the expected count equals the step
            // number. With "bb" the other device is never called itself, yet its read with handle
            // 4098 must still appear once per step; with "oo" the same holds for the bench's
            // device.
            EXPECT_EQ(Count(fake, "DapiDIGet8(4097,0)"), std::size_t(step));
            EXPECT_EQ(Count(fake, "DapiDIGet8(4098,0)"), std::size_t(step));
        }
        EXPECT_EQ(bench.Reentries, 0);
        other->SimStop();
        bench.Stop();
    }
}

TEST_F(DeditecTest, SharedHandleClosedOnce)
{
    TDriverBench bench("TDEDITEC_WriteDO", "delib");
    Choose(bench, 14, 0);
    // Same module 14 but device number 1 instead of 0: the fake returns the same handle, 4110, for
    // both, which is the situation under test.
    auto other = Another("TDEDITEC_ReadDI", 14, 1);
    bench.Start();
    other->SimStart();
    other->Port().OnIdle = bench.Device().Ports[0]->OnIdle;
    EXPECT_EQ(other->ModuleHandle, Device(bench).ModuleHandle);
    bench.Step();
    other->SimStop();
    bench.Stop();
    // Checked after both stops, so it proves one close in total but not which of the two stops
    // made it.
    EXPECT_EQ(bench.Fake<TDelib>().CallsOf("DapiCloseModule"), (TDelibCalls{"DapiCloseModule(4110)"}));
}

TEST_F(DeditecTest, OutputPatternWrittenOnceWhileTheDelayRunsEveryStep)
{
    TDriverBench bench("TDEDITEC_WriteDO", "delib");
    Choose(bench, 1, 0, [](TSettingsPage& page) { page.Set("Channel", 8); });
    bench.SetInput(2, true);
    bench.Start();
    bench.Step(4);
    TFakeVendorState& fake = bench.Fake<TDelib>();
    // Input 2 is bit 2 of the pattern, hence the value 4, and the 8 before it is the chosen
    // channel. Four steps with an unchanged pattern leave a single write.
    EXPECT_EQ(fake.CallsOf("DapiDOSet8"), (TDelibCalls{"DapiDOSet8(4097,8,4)"}));
    // Each step waits its 5 ms.
    EXPECT_GE(bench.IdleSteps, 4 * 5);
    // Switching the input off changes the pattern from 4 to 0, and the 0 must be written too, or
    // the output would stay on.
    bench.SetInput(2, false);
    bench.Step();
    EXPECT_EQ(fake.CallsOf("DapiDOSet8").back(), "DapiDOSet8(4097,8,0)");
    bench.Stop();
}

TEST_F(DeditecTest, AnalogueOutputVoltAndMilliampereRules)
{
    // Function is the index in the "Funktion" row: 0 DASet, 1 DASetVolt, 2 DASetmA. In range 1,
    // 7.3 V is cut to 5 and sent once. In range 7, 2 mA is raised to 4 and sent again in all three
    // steps, while 12 mA lies within the range and goes out once. DASet rounds halves to even, so
    // 2.5 becomes 2. The lower limit -2147483648 shows as 2147483648 because the fake's string has
    // the 32 bits unsigned.
    const struct {
        Integer Function;
        Integer Range;
        Extended Input;
        const char* Call;
        std::size_t Sent;   // in three steps
    } cases[] = {
        {1, 1, 7.3L, "DapiDASetVolt(4097,0,5)", 1},
        {2, 7, 2.0L, "DapiDASetmA(4097,0,4)", 3},
        {2, 7, 12.0L, "DapiDASetmA(4097,0,12)", 1},
        {0, 0, 2.5L, "DapiDASet(4097,0,2)", 1},
        // Integers limited to 32 bits; no number sends 0.
        {0, 0, NaN, "DapiDASet(4097,0,0)", 1},
        {0, 0, Inf, "DapiDASet(4097,0,2147483647)", 1},
        {0, 0, -1e300L, "DapiDASet(4097,0,2147483648)", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Function << " " << double(c.Input));
        TDriverBench bench("TDEDITEC_WriteDA", "delib");
        Choose(bench, 1, 0, [&](TSettingsPage& page) {
            page.Set("Funktion", c.Function);
            page.Set("Mode", c.Range);
        });
        // Set before the start, so the first step already sees the value and no call with a
        // default input disturbs the count.
        bench.SetInputValue(0, c.Input);
        bench.Start();
        bench.Step(3);
        EXPECT_EQ(Count(bench.Fake<TDelib>(), c.Call), c.Sent);
        bench.Stop();
    }
}

TEST_F(DeditecTest, TimeoutKeepAliveEveryHalfTimeoutAndAtOnceOnAChange)
{
    TDriverBench bench("TDEDITEC_Timeout", "delib");
    Choose(bench, 1, 0, [](TSettingsPage& page) { page.Set("Timeout [s]", 10); });
    bench.SetInput(0, true);
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TDelib>();
    // The start passes on the 10 s and then sends the command with 3, although the input is
    // already on. The command with 2 follows in the first step.
    EXPECT_EQ(fake.CallsOf("DapiSpecialCommand"),
              (TDelibCalls{"DapiSpecialCommand(4097,2,1,10,0)", "DapiSpecialCommand(4097,2,3,0,0)"}));
    const std::string enable = "DapiSpecialCommand(4097,2,2,0,0)";
    bench.Step();
    EXPECT_EQ(Count(fake, enable), 1u);
    // Half of 10 s is 5000 ms. At 4990 ms nothing may be repeated; the 20 ms added below pass the
    // limit and bring the second call.
    bench.Clock().AdvanceMs(4990);
    bench.Step();
    EXPECT_EQ(Count(fake, enable), 1u);
    bench.Clock().AdvanceMs(20);
    bench.Step();
    EXPECT_EQ(Count(fake, enable), 2u);
    // The interval counts anew from the repeat, so further steps without clock time send nothing.
    bench.Step(3);
    EXPECT_EQ(Count(fake, enable), 2u);
    // A change of the input does not wait for the half time-out: the very next step sends the
    // command with 3.
    bench.SetInput(0, false);
    bench.Step();
    EXPECT_EQ(fake.CallsOf("DapiSpecialCommand").back(), "DapiSpecialCommand(4097,2,3,0,0)");
    bench.Stop();
}

TEST_F(DeditecTest, SpecialCommandOnAFallingClockOnly)
{
    TDriverBench bench("TDEDITEC_SpecialCmd", "delib");
    Choose(bench, 1);
    bench.SetInputValue(0, 7.0L);
    bench.SetInputValue(1, 1e12L);   // limited to 32 bits
    bench.SetInputValue(2, -3.0L);   // limited to 0
    bench.SetInputValue(3, 2.5L);    // halves to even
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TDelib>();
    // A clock that has been low since the start is no falling edge. The rise and the high level
    // after it must not send anything either.
    bench.Step();
    bench.SetInput(4, true);
    bench.Step(2);
    EXPECT_TRUE(fake.CallsOf("DapiSpecialCommand").empty());
    // Scripted before the edge, so that the one call takes this result. Read as a signed 32-bit
    // number, 0xFFFFFFFE is 4294967294 - 4294967296 = -2, the value expected at the output.
    bench.Script<TDelib>("DapiSpecialCommand", {0xFFFFFFFE});
    bench.SetInput(4, false);
    // Three steps after the fall still give one call, since the level staying low is no new edge.
    bench.Step(3);
    EXPECT_EQ(fake.CallsOf("DapiSpecialCommand"), (TDelibCalls{"DapiSpecialCommand(4097,7,4294967295,0,2)"}));
    EXPECT_EQ(bench.Hardware().Outputs[0].Value, -2.0L);
    // No number sends 0; the infinities go to the ends of the range.
    bench.SetInputValue(0, NaN);
    bench.SetInputValue(1, Inf);
    bench.SetInputValue(2, -Inf);
    // Where long double has 80 bits, this is a finite number far beyond the range of double, so
    // the limiting has to cope with it without being handed an infinity. It ends at 4294967295.
    bench.SetInputValue(3, 1e4000L);
    // The clock must be seen high in one step before it can fall again.
    bench.SetInput(4, true);
    bench.Step();
    bench.SetInput(4, false);
    bench.Step();
    EXPECT_EQ(fake.CallsOf("DapiSpecialCommand").back(), "DapiSpecialCommand(4097,0,4294967295,0,4294967295)");
    bench.Stop();
}

TEST_F(DeditecTest, DamagedRecordIsRefused)
{
    // In each case one field lies outside its range and the others are 0, so the refusal can be
    // traced to that field. Range 11 is one past the last index that has its own code.
    const struct {
        const char* Class;
        Integer Module, DevNo, Channel, Range;
    } cases[] = {{"TDEDITEC_ReadDI", 33, 0, 0, 0}, {"TDEDITEC_ReadDI", 0, 256, 0, 0},
                 {"TDEDITEC_WriteDO", 0, 0, 256, 0}, {"TDEDITEC_WriteDA", 0, 0, 0, 11},
                 {"TDEDITEC_ReadAD", -1, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Class);
        TDriverBench bench(c.Class);
        // The fields are written directly, past the settings page. Recording takes them as they
        // are; the check under test happens when a second device of the same class reads the
        // record.
        Device(bench).ModuleType = c.Module;
        Device(bench).DevNo = c.DevNo;
        Device(bench).Port().Channel = c.Channel;
        Device(bench).Port().RangeIndex = c.Range;
        const std::vector<Byte> record = bench.Record();
        TDriverBench copy(c.Class);
        EXPECT_THROW(copy.ReadRecord(record), EReadError);
    }
}

TEST_F(DeditecTest, MissingLibraryWarnsAndTheDeviceStaysInactive)
{
    // Without the library name the bench has no fake "delib", so opening the settings and starting
    // each find it missing. That is why the warning count goes from 1 to 2.
    TDriverBench bench("TDEDITEC_ReadDI");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) { page.Set("Interface", 1); });
    EXPECT_EQ(bench.DriverMissing("DELIB"), 1);
    // The settings page still shows its rows, so the device can be set up without the library.
    EXPECT_FALSE(bench.LastRows.empty());
    bench.Start();
    EXPECT_EQ(bench.DriverMissing("DELIB"), 2);
    EXPECT_EQ(Device(bench).ModuleHandle, 0u);
    bench.Step(2);
    // An inactive device returns from its step without waiting, so no idle steps are counted.
    EXPECT_EQ(bench.IdleSteps, 0);
    bench.Stop();
}

} // namespace
