// Every module that reads a COM line against a device that misbehaves on the line
// (silence, a flood of lines or of bytes without a line end, duplicate and
// late replies, garbage, replies cut short): the step returns and the
// resident size stays bounded. The device echoes each request as its reply,
// which is the shape of a reply for every protocol here: a frame of the
// request's size.
#include "drivers/vendors/ModuleFamilies.h"
#include "drivers/vendors/SerialModule.h"
#include "drivers/vendors/common/IO_LineADC.h"
#include "drivers/vendors/kolter/IO_KolterUSB.h"
#include "drivers/vendors/kolter/IO_VModul.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"
#include "platform/Paths.h"
#include "support/DriverBench.h"
#include "support/HostilePty.h"
#include "support/ModuleGroups.h"
#include "support/StepGuard.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr Integer HostileCom = 3;

struct TComFamily {
    std::string Name;
};

// The modules that read bytes from their line; those clocked bit by bit
// through the modem lines take none.
std::vector<TComFamily> ComFamilies()
{
    std::set<const TDeviceRow*> clocked;
    for (const TDeviceRow* row : ModuleRowsOf(TModuleGroup::ClockedLines))
        clocked.insert(row);
    std::vector<TComFamily> families;
    for (const TDeviceRow* row : ModuleDeviceRows())
        if (!clocked.count(row))
            families.push_back({row->Class.Name});
    return families;
}

class HostileComModule : public ::testing::TestWithParam<std::tuple<TComFamily, TPtyBehaviourRow>> {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows(ModuleDeviceRows());
        folder_.Map({{HostileCom, pty_.PortName()}});
    }
    void TearDown() override { SetModuleSleep(nullptr); }

    TComPortFolder folder_;
    TPtyPair pty_;
    TPtyModemLines modemLines_;
};

TEST_P(HostileComModule, StepReturnsAndMemoryStaysBounded)
{
    const auto& [family, behaviour] = GetParam();
    THostilePty device(pty_.Device.Fd(), behaviour.Behaviour, [](const std::string& request) { return request; });
    TDriverBench bench(family.Name.c_str());
    SetProgramFolder(folder_.File(""));
    auto& serial = dynamic_cast<TSerialInterface&>(bench.Device());
    serial.SetComPort(HostileCom);
    SetModuleSleep([](Cardinal) {});
    const long long resident = ResidentBytes();
    {
        TStepDeadline deadline(family.Name.c_str(), 60);
        bench.Start();
        for (int step = 0; step < 40; ++step) {
            bench.Clock().AdvanceMs(50);
            bench.Step();
        }
        bench.Stop();
    }
    EXPECT_LT(ResidentBytes() - resident, ResidentGrowthLimit);
}

INSTANTIATE_TEST_SUITE_P(Families, HostileComModule,
                         ::testing::Combine(::testing::ValuesIn(ComFamilies()), ::testing::ValuesIn(PtyBehaviours())),
                         TRowPairName());

// What the scenes settle on: once the device's peer counts nothing unread,
// it has read and answered every byte the device wrote, also those the
// pseudo-terminal was still handing over to it.
TEST(HostilePtyPeer, NothingUnreadMeansEveryWrittenByteWasAnswered)
{
    TPtyPair pair;
    std::atomic<std::size_t> answered{0};
    THostilePty peer(pair.Device.Fd(), TPtyMisbehaviour::Silence,
                     [&answered](const std::string& request) -> std::optional<std::string> {
                         answered += request.size();
                         return std::nullopt;
                     });
    const std::string request = "0123456789";
    for (std::size_t written = request.size(); written <= 1000 * request.size(); written += request.size()) {
        pair.Port.Write(request);
        while (peer.Unread() > 0)
            std::this_thread::yield();
        ASSERT_EQ(answered, written);
    }
}

} // namespace
