// The SNMP modules against a module that misbehaves (silence, a flood,
// duplicate and late replies, garbage, replies cut at every byte, a reply
// from another sender): the step returns, the resident size stays bounded,
// each reply shows the value of its own request, and a reply that is not
// the request's (late, cut, another sender's) is never taken.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/teracom/IO_TeracomSNMP.h"
#include "drivers/vendors/teracom/SnmpPeer.h"
#include "support/DriverBench.h"
#include "support/HostileUdpPeer.h"
#include "support/StepGuard.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

struct TSnmpFamily {
    const char* Name;
    const char* Class;
    std::size_t Shown;   // the read pin that shows the value of the reply's text bindings
};

const TSnmpFamily SnmpFamilies[] = {
    {"Tcw110", "TCW110", 3},
};

// The module's answer: every OID asked for with the number of the request
// (1, 2, ...) as its text.
class TNumberedAnswers {
public:
    std::optional<std::string> operator()(const std::string& request)
    {
        const auto message = Snmp::Decode(TDeviceBytes(request));
        if (!message)
            return std::nullopt;
        const std::string number = std::to_string(++count_);
        std::vector<Snmp::TBinding> bindings;
        for (const Snmp::TBinding& asked : message->Bindings)
            bindings.push_back({asked.Oid, number, Snmp::TagOctetString});
        const auto reply = Snmp::Encode(ResponseTo(*message, bindings));
        return reply ? std::optional<std::string>(reply->View()) : std::nullopt;
    }
    int Count() const { return count_; }

private:
    std::atomic<int> count_{0};
};

// Steps until a request went out, then until its reply was taken or, once
// the peer had the request and a moment passed, until the wait ran out on
// the clock.
void Exchange(TDriverBench& bench, const THostileUdpPeer& peer)
{
    auto& device = bench.DeviceAs<TSNMPC>();
    const std::size_t before = peer.Requests();
    for (int i = 0; i < 100 && !device.AwaitingReply; ++i)
        bench.Step();
    ASSERT_TRUE(device.AwaitingReply);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (peer.Requests() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(peer.Requests(), before);
    for (int i = 0; i < 30 && device.AwaitingReply; ++i) {
        bench.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (device.AwaitingReply) {
        bench.Clock().AdvanceMs(TSNMPC::ReplyWaitMs);
        bench.Step();
    }
    ASSERT_FALSE(device.AwaitingReply);
}

class HostileSnmpModule : public ::testing::TestWithParam<std::tuple<TSnmpFamily, TUdpBehaviourRow>> {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
};

TEST_P(HostileSnmpModule, StepReturnsMemoryStaysBoundedAndEachReplyIsItsRequests)
{
    const auto& [family, behaviour] = GetParam();
    TNumberedAnswers answers;
    THostileUdpPeer peer(behaviour.Behaviour, std::ref(answers));
    ASSERT_TRUE(peer.Bound());
    TDriverBench bench(family.Class);
    auto& device = OnLoopback(bench, peer.Port(), 0);
    const long long resident = ResidentBytes();
    {
        TStepDeadline deadline(family.Name, 60);
        bench.Start();
        for (int exchange = 0; exchange < 4; ++exchange) {
            SCOPED_TRACE(exchange);
            ASSERT_NO_FATAL_FAILURE(Exchange(bench, peer));
            const AnsiString shown = device.StatusReadPort().Pins[family.Shown]->Text;
            switch (behaviour.Behaviour) {
            case TUdpMisbehaviour::Duplicate:
            case TUdpMisbehaviour::Garbage:
                EXPECT_EQ(shown, std::to_string(answers.Count()));
                break;
            case TUdpMisbehaviour::Late:
            case TUdpMisbehaviour::Truncation:
            case TUdpMisbehaviour::OtherSender:
            case TUdpMisbehaviour::Silence:
                EXPECT_EQ(shown, "no reply");
                break;
            case TUdpMisbehaviour::Flood:
                break;
            }
        }
        bench.Stop();
    }
    EXPECT_LT(ResidentBytes() - resident, ResidentGrowthLimit);
}

INSTANTIATE_TEST_SUITE_P(Families, HostileSnmpModule,
                         ::testing::Combine(::testing::ValuesIn(SnmpFamilies), ::testing::ValuesIn(UdpBehaviours())),
                         TRowPairName());

} // namespace
