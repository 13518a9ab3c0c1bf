// Every network module family against a module that misbehaves (silence, a
// flood, duplicate and late replies, garbage, replies cut at every byte, a
// reply from another sender): the step returns, the resident size stays
// bounded, a reply of another sender is never taken and every duplicated
// reply is.
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/quorin/IO_QUORIN_Kalvo.h"
#include "drivers/vendors/quorin/RavlinModels.h"
#include "support/DriverBench.h"
#include "support/HostileUdpPeer.h"
#include "support/StepGuard.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <functional>
#include <optional>
#include <string>
#include <tuple>

namespace {

struct TNetFamily {
    const char* Name;
    const char* Class;
    std::function<void(TIOInterface&)> Prepare;   // beyond host, port and delay
    // Whether the device counts its last exchange as missed; by default it
    // then backs off at once.
    std::function<bool(TIOInterface&)> Missed = [](TIOInterface& d) {
        return dynamic_cast<TQuorinModule&>(d).BackOff != 0;
    };
};

// A network Kalvo keeps a miss marked until its next due poll, which then
// backs off instead of sending.
bool KalvoMissed(TIOInterface& d)
{
    auto& kalvo = dynamic_cast<TQUORIN_Kalvo&>(d);
    return kalvo.BackOff != 0 || kalvo.Kalvo.Config.Failed;
}

const TNetFamily NetFamilies[] = {
    {"Garlo", "TQUORIN_Garlo_NET", {}},
    {"Pindle", "TQUORIN_Pindle_NET", {}},
    {"Freq", "TQuorinFreqNet", {}},
    {"Aux", "TQUORIN_AUX_NET", {}},
    {"Kalvo", "TQUORIN_KalvoNET", [](TIOInterface& d) { dynamic_cast<TQUORIN_Kalvo&>(d).Kalvo.AutoUpload = false; },
     KalvoMissed},
    {"Mardo", "TQUORIN_Mardo", {}},
};

// A module's good reply: a frame of the length the request asks for (eight
// bytes for "any length"), four hexadecimal digits to the AUX poll; the AUX
// output texts get none.
std::optional<std::string> GoodReply(const std::string& request)
{
    if (request == "GETAUX")
        return "0000";
    if (request.size() >= 8 && request.compare(0, 6, "TXDATA") == 0) {
        const auto expected = static_cast<unsigned char>(request[request.size() - 2]);
        return std::string(expected == 255 ? 8 : expected, '\x01');
    }
    return std::nullopt;
}

class HostileUdpModule : public RavlinNetTest,
                         public ::testing::WithParamInterface<std::tuple<TNetFamily, TUdpBehaviourRow>> {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        TDriverBench::RegisterRows(QuorinDeviceRows());
        RavlinNet().DrainMs = 2;
        RavlinNet().AnswerMs = 60;
    }

    // Steps until the device sent a request (its back-off and delay passed
    // on the clock), then until its reply was looked at.
    static void Exchange(TDriverBench& bench)
    {
        auto& device = bench.DeviceAs<TQuorinModule>();
        for (Integer i = 0; i < 100 && !device.Awaiting; ++i) {
            bench.Clock().AdvanceMs(TQuorinModule::BackOffMs);
            bench.Step();
        }
        ASSERT_TRUE(device.Awaiting);
        for (Integer i = 0; i < 5000 && device.Awaiting; ++i)
            bench.Step();
        ASSERT_FALSE(device.Awaiting);
    }
};

TEST_P(HostileUdpModule, StepReturnsMemoryStaysBoundedAndOnlyTheModuleIsHeard)
{
    const auto& [family, behaviour] = GetParam();
    THostileUdpPeer peer(behaviour.Behaviour, GoodReply);
    ASSERT_TRUE(peer.Bound());
    TDriverBench bench(family.Class);
    auto& device = bench.DeviceAs<TQuorinModule>();
    device.Host = "127.0.0.1";
    device.Port = peer.Port();
    if (family.Prepare)
        family.Prepare(device);
    const long long resident = ResidentBytes();
    {
        TStepDeadline deadline(family.Name, 60);
        bench.Start();
        for (int exchange = 0; exchange < 4; ++exchange) {
            SCOPED_TRACE(exchange);
            ASSERT_NO_FATAL_FAILURE(Exchange(bench));
            if (behaviour.Behaviour == TUdpMisbehaviour::OtherSender)
                EXPECT_TRUE(family.Missed(device)) << "a reply of another sender was taken";
            if (behaviour.Behaviour == TUdpMisbehaviour::Duplicate)
                EXPECT_FALSE(family.Missed(device)) << "a reply was lost";
        }
        bench.Stop();
    }
    EXPECT_GT(peer.Requests(), 0u);
    EXPECT_LT(ResidentBytes() - resident, ResidentGrowthLimit);
}

INSTANTIATE_TEST_SUITE_P(Families, HostileUdpModule,
                         ::testing::Combine(::testing::ValuesIn(NetFamilies), ::testing::ValuesIn(UdpBehaviours())),
                         TRowPairName());

} // namespace
