// The EASYBUS device on the fake "B32E.drv": a call on a falling trigger edge
// running on its worker while the circuit steps, the turn over all EASYBUS
// devices, a second edge while pending absorbed, the send values taken when
// the call starts, a stop during a call that does not return, the library
// missing.
#include "drivers/vendors/DaqFamilies.h"
#include "drivers/vendors/easybus/DLL_EasyBus.h"
#include "drivers/vendors/easybus/IO_EasyBus.h"
#include "platform/ClassRegistry.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using TEasyBusCalls = std::vector<std::string>;

class EasyBusTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(DaqDeviceRows()); }

    static TEasyBus& Device(TDriverBench& bench) { return bench.DeviceAs<TEasyBus>(); }
    static void Choose(TDriverBench& bench, Integer address, Integer function = 0)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.Set("COM", 3);
            page.Set("Adresse [0..255]", address);
            page.Set("Function", function);
        });
    }
    // Steps (each also steps the others) until done holds; the worker runs
    // in real time, so the wait has a deadline instead of a count.
    static void StepUntil(TDriverBench& bench, const std::function<bool()>& done,
                          const std::vector<TEasyBus*>& others = {})
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            bench.Step();
            for (TEasyBus* other : others)
                other->MachEsJetzt();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(done());
    }
    // Receive's VAL, INT, PRI, BSY.
    static Extended Received(TDriverBench& bench, Integer i) { return Device(bench).ReceivePort().Pins[std::size_t(i)]->Value; }
    static void Trigger(TDriverBench& bench)
    {
        bench.SetInput(3, true);
        bench.Step();
        bench.SetInput(3, false);
    }
    // Both devices see a falling trigger in the same steps: the bench's
    // device takes the turn, the other waits for it.
    static void TriggerBoth(TDriverBench& bench, TEasyBus& other)
    {
        for (const bool high : {true, false}) {
            bench.SetInput(3, high);
            other.SendPort().Pins[3]->SetValue(high ? 5.0L : 0.0L);
            bench.Step();
            other.MachEsJetzt();
        }
    }
};

TEST_F(EasyBusTest, FallingTriggerCallsTheFunctionOnTheWorker)
{
    TDriverBench bench("TEasyBus", "B32E");
    Choose(bench, 5, 1);
    bench.Start();
    TFakeVendorState& fake = bench.Fake<TEasyBus_Dll>();
    EXPECT_EQ(fake.CallsOf("EBOpenCom"), (TEasyBusCalls{"EBOpenCom(3,4800,8)"}));
    bench.SetInputValue(0, 1.5L);
    bench.SetInputValue(1, 2.5L);   // halves to even
    bench.SetInputValue(2, 3.0L);
    bench.Script<TEasyBus_Dll>("EBTransmit.sleepMs", {30});
    Trigger(bench);
    bench.Step();
    EXPECT_EQ(Received(bench, 3), 5.0L);   // BSY
    StepUntil(bench, [&] { return !Device(bench).Pending; });
    EXPECT_EQ(fake.CallsOf("EBTransmit"), (TEasyBusCalls{"EBTransmit(5,1,3,1.5,2)"}));
    EXPECT_EQ(Received(bench, 0), 2.5L);
    EXPECT_EQ(Received(bench, 1), 3.0L);
    EXPECT_EQ(Received(bench, 2), 3.0L);
    bench.Step();
    EXPECT_EQ(Received(bench, 3), 0.0L);
    bench.Stop();
    EXPECT_EQ(fake.CallsOf("EBCloseCom").size(), 1u);
}

// The integer and the priority go out rounded within 32 bits; no number
// sends 0.
TEST_F(EasyBusTest, IntegersAtTheLimitsOfTheNumbersGoOutLimited)
{
    const struct {
        Extended Integer, Priority;
        const char* Call;
    } cases[] = {
        {std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::infinity(),
         "EBTransmit(5,1,2147483647,1.5,0)"},
        {-1e300L, std::numeric_limits<Extended>::quiet_NaN(), "EBTransmit(5,1,0,1.5,-2147483648)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Call);
        TDriverBench bench("TEasyBus", "B32E");
        Choose(bench, 5, 1);
        bench.Start();
        bench.SetInputValue(0, 1.5L);
        bench.SetInputValue(1, c.Integer);
        bench.SetInputValue(2, c.Priority);
        Trigger(bench);
        bench.Step();
        StepUntil(bench, [&] { return !Device(bench).Pending; });
        EXPECT_EQ(bench.Fake<TEasyBus_Dll>().CallsOf("EBTransmit"), (TEasyBusCalls{c.Call}));
        bench.Stop();
    }
}

TEST_F(EasyBusTest, SecondEdgeWhilePendingIsAbsorbed)
{
    TDriverBench bench("TEasyBus", "B32E");
    Choose(bench, 1);
    bench.Start();
    bench.Script<TEasyBus_Dll>("EBTransmit.sleepMs", {50});
    Trigger(bench);
    bench.Step();
    Trigger(bench);
    bench.Step();
    StepUntil(bench, [&] { return !Device(bench).Pending; });
    bench.Step(3);
    EXPECT_EQ(bench.Fake<TEasyBus_Dll>().CallsOf("EBTransmit").size(), 1u);
    bench.Stop();
}

// Both triggered in one step: the one at the turn first; the other starts
// only after the first took over its results, with its send values of then.
TEasyBus* Second(std::unique_ptr<TPersistent>& holder)
{
    holder.reset(CreateObjectByName("TEasyBus"));
    return dynamic_cast<TEasyBus*>(holder.get());
}

TEST_F(EasyBusTest, TheTurnServesOneDeviceAtATime)
{
    TDriverBench bench("TEasyBus", "B32E");
    Choose(bench, 1);
    std::unique_ptr<TPersistent> holder;
    TEasyBus& other = *Second(holder);
    other.Address = 2;
    bench.Start();
    other.SimStart();
    bench.Script<TEasyBus_Dll>("EBTransmit.sleepMs", {40, 0});
    TriggerBoth(bench, other);
    EXPECT_TRUE(Device(bench).Transfer);
    EXPECT_FALSE(other.Transfer);
    EXPECT_TRUE(other.Pending);
    // Taken when its call starts, not at its trigger.
    other.SendPort().Pins[0]->SetValue(7.0L);
    StepUntil(bench, [&] { return !Device(bench).Pending && !other.Pending; }, {&other});
    EXPECT_EQ(bench.Fake<TEasyBus_Dll>().CallsOf("EBTransmit"),
              (TEasyBusCalls{"EBTransmit(1,0,0,0,0)", "EBTransmit(2,0,0,7,0)"}));
    EXPECT_EQ(other.ReceivePort().Pins[0]->Value, 8.0L);
    other.SimStop();
    bench.Stop();
}

// The stop ends the run's call with its trigger; a trigger that still waited
// for its turn made no call and goes out in the next run.
TEST_F(EasyBusTest, ATriggerWaitingForItsTurnGoesOutInTheNextRun)
{
    TDriverBench bench("TEasyBus", "B32E");
    Choose(bench, 1);
    std::unique_ptr<TPersistent> holder;
    TEasyBus& other = *Second(holder);
    other.Address = 2;
    bench.Start();
    other.SimStart();
    TriggerBoth(bench, other);
    ASSERT_TRUE(Device(bench).Transfer);
    ASSERT_FALSE(other.Transfer);
    other.SimStop();
    bench.Stop();
    EXPECT_FALSE(Device(bench).Pending);
    EXPECT_TRUE(other.Pending);
    bench.Start();
    other.SimStart();
    StepUntil(bench, [&] { return !other.Pending; }, {&other});
    EXPECT_EQ(bench.Fake<TEasyBus_Dll>().CallsOf("EBTransmit"),
              (TEasyBusCalls{"EBTransmit(1,0,0,0,0)", "EBTransmit(2,0,0,0,0)"}));
    other.SimStop();
    bench.Stop();
}

// The bus is shared: whichever device stops first, the bus closes only once
// the call on it has returned, also when that call is another device's.
TEST_F(EasyBusTest, TheBusClosesOnlyWhenNoCallRunsOnIt)
{
    TDriverBench bench("TEasyBus", "B32E");
    Choose(bench, 1);
    std::unique_ptr<TPersistent> holder;
    TEasyBus& other = *Second(holder);
    other.Address = 2;
    bench.Start();
    other.SimStart();
    bench.Script<TEasyBus_Dll>("EBTransmit.sleepMs", {300});
    // Only the bench's device is triggered; the other passes the turn back.
    for (const bool high : {true, false}) {
        bench.SetInput(3, high);
        bench.Step();
        other.MachEsJetzt();
    }
    ASSERT_TRUE(Device(bench).Transfer);
    ASSERT_FALSE(Device(bench).Transfer->Finished());
    other.SimStop();
    EXPECT_EQ(bench.Fake<TEasyBus_Dll>().CallsOf("EBCloseCom").size(), 1u);
    ASSERT_TRUE(Device(bench).Transfer);
    EXPECT_TRUE(Device(bench).Transfer->Finished()) << "the bus closed under a call";
    EXPECT_TRUE(bench.Boxes().empty());
    bench.Stop();
    EXPECT_FALSE(Device(bench).Transfer);
    EXPECT_FALSE(Device(bench).Pending);
}

TEST_F(EasyBusTest, StopDuringACallThatNeverReturnsEndsWithAMessage)
{
    TDriverBench bench("TEasyBus", "B32E");
    Choose(bench, 1);
    bench.Start();
    bench.Script<TEasyBus_Dll>("EBTransmit.sleepMs", {-1});
    Trigger(bench);
    bench.Step();
    ASSERT_TRUE(Device(bench).Transfer);
    bench.Stop();
    EXPECT_FALSE(Device(bench).Transfer);
    EXPECT_FALSE(Device(bench).Active);
    EXPECT_FALSE(Device(bench).Pending);
    ASSERT_EQ(bench.Boxes().size(), 1u);
    EXPECT_NE(bench.Boxes()[0].find("EBTransmit"), AnsiString::npos);
    // The stopped run's results are dropped.
    EXPECT_EQ(Received(bench, 0), 0.0L);
    EXPECT_EQ(bench.Fake<TEasyBus_Dll>().CallsOf("EBCloseCom").size(), 1u);
}

TEST_F(EasyBusTest, MissingLibraryWarnsAndTheDeviceStaysInactive)
{
    TDriverBench bench("TEasyBus");
    bench.Start();
    EXPECT_EQ(bench.DriverMissing("EasyBus - EBTransmit"), 1);
    Trigger(bench);
    bench.Step(2);
    EXPECT_FALSE(Device(bench).Transfer);
    EXPECT_EQ(Received(bench, 3), 0.0L);
    bench.Stop();
}

TEST_F(EasyBusTest, DamagedRecordIsRefused)
{
    const struct {
        Integer Converter, Com, Function;
    } cases[] = {{20, 0, 0}, {0, 31, 0}, {0, 0, 513}, {-1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Converter << " " << c.Com << " " << c.Function);
        TDriverBench bench("TEasyBus");
        Device(bench).Converter = c.Converter;
        Device(bench).ComIndex = c.Com;
        Device(bench).FunctionCode = c.Function;
        const std::vector<Byte> record = bench.Record();
        TDriverBench copy("TEasyBus");
        EXPECT_THROW(copy.ReadRecord(record), EReadError);
    }
}

} // namespace
