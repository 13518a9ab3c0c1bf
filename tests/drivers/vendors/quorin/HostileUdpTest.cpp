// Every network module family against a module that misbehaves (silence, a
// flood, duplicate and late replies, garbage, replies cut at every byte, a
// reply from another sender): the step returns, the resident size stays
// bounded, a reply of another sender is never taken and every duplicated
// reply is, and the run tells what it refused once. A reply that comes after
// its request was given up is dropped, never taken for the next request,
// and the board steps while the module takes its time.
#include "drivers/vendors/QuorinFamilies.h"
#include "drivers/vendors/quorin/IO_QUORIN_Kalvo.h"
#include "drivers/vendors/quorin/RavlinModels.h"
#include "support/DriverBench.h"
#include "support/HostileUdpPeer.h"
#include "support/StepGuard.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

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
    // On the link's reply wait, which tells what it refused once per run.
    bool Paired = true;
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
    // Its own links wait for and drain its frames, as its Part gives them.
    {"Mardo", "TQUORIN_Mardo", {}, [](TIOInterface& d) { return dynamic_cast<TQuorinModule&>(d).BackOff != 0; },
     false},
};

// A module's good reply: a frame of the length the request asks for (eight
// bytes for "any length"; a Kalvo's value line ends in CR LF), four
// hexadecimal digits to the AUX poll; the AUX output texts get none.
std::optional<std::string> GoodReply(const std::string& request)
{
    if (request == "GETAUX")
        return "0000";
    if (request.size() >= 8 && request.compare(0, 6, "TXDATA") == 0) {
        const auto expected = static_cast<unsigned char>(request[request.size() - 2]);
        std::string reply(expected == 255 ? 8 : expected, '\x01');
        if (reply.size() == KalvoLineSize)
            reply.replace(KalvoLineSize - 2, 2, "\r\n");
        return reply;
    }
    return std::nullopt;
}

class HostileUdpModule : public RavlinNetTest,
                         public ::testing::WithParamInterface<std::tuple<TNetFamily, TUdpBehaviourRow>> {
public:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        TDriverBench::RegisterRows(QuorinDeviceRows());
        RavlinNet().DrainMs = 2;
        // The link's answer time runs on the clock while the board steps,
        // a pass a millisecond: long enough for a loaded machine's peer.
        RavlinNet().AnswerMs = 1000;
    }

    // Steps until the device sent a request (its back-off and delay passed
    // on the clock), then until its reply was taken or given up.
    static void Exchange(TDriverBench& bench)
    {
        auto& device = bench.DeviceAs<TQuorinModule>();
        for (Integer i = 0; i < 100 && !device.Awaiting(); ++i) {
            bench.Clock().AdvanceMs(TQuorinModule::BackOffMs);
            bench.Step();
        }
        ASSERT_TRUE(device.Awaiting());
        for (Integer i = 0; i < 5000 && device.Awaiting(); ++i)
            bench.Step();
        ASSERT_FALSE(device.Awaiting());
    }
};

class HostileUdpReply : public RavlinNetTest, public ::testing::WithParamInterface<TNetFamily> {
protected:
    void SetUp() override
    {
        RavlinNetTest::SetUp();
        TDriverBench::RegisterRows(QuorinDeviceRows());
        RavlinNet().DrainMs = 2;
        // The link's answer time runs on the clock while the board steps,
        // a pass a millisecond: long enough for a loaded machine's peer.
        RavlinNet().AnswerMs = 1000;
    }
};

void PrintTo(const TNetFamily& family, std::ostream* out)
{
    *out << family.Name;
}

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
    QCoreApplication::processEvents();
    const std::size_t earlierBoxes = bench.Boxes().size();
    const long long resident = ResidentBytes();
    {
        TStepDeadline deadline(family.Name, 60);
        bench.Start();
        for (int exchange = 0; exchange < 4; ++exchange) {
            SCOPED_TRACE(exchange);
            ASSERT_NO_FATAL_FAILURE(Exchange(bench));
            if (behaviour.Behaviour == TUdpMisbehaviour::OtherSender) {
                EXPECT_TRUE(family.Missed(device)) << "a reply of another sender was taken";
            }
            if (behaviour.Behaviour == TUdpMisbehaviour::Duplicate) {
                EXPECT_FALSE(family.Missed(device)) << "a reply was lost";
            }
        }
        bench.Stop();
    }
    EXPECT_GT(peer.Requests(), 0u);
    EXPECT_LT(ResidentBytes() - resident, ResidentGrowthLimit);
    // Every behaviour costs a refused reply or dropped bytes: told once.
    QCoreApplication::processEvents();
    if (family.Paired) {
        EXPECT_EQ(bench.Boxes().size() - earlierBoxes, 1u);
    }
}

// A module silent on its first request whose reply comes once the request
// was given up: the board stepped while the module took its time, the late
// reply is dropped before the next request (whose silence is refused in its
// turn), and the run tells it once.
TEST_P(HostileUdpReply, AReplyAfterItsRequestWasGivenUpIsDroppedAndToldOnce)
{
    const TNetFamily& family = GetParam();
    THostileUdpPeer peer(TUdpMisbehaviour::Silence, GoodReply);
    ASSERT_TRUE(peer.Bound());
    TDriverBench bench(family.Class);
    auto& device = bench.DeviceAs<TQuorinModule>();
    device.Host = "127.0.0.1";
    device.Port = peer.Port();
    if (family.Prepare)
        family.Prepare(device);
    QCoreApplication::processEvents();
    const std::size_t earlierBoxes = bench.Boxes().size();
    bench.Start();
    const Integer idleBefore = bench.IdleSteps;
    ASSERT_NO_FATAL_FAILURE(HostileUdpModule::Exchange(bench));
    EXPECT_GT(bench.IdleSteps, idleBefore) << "the board did not step while the module took its time";
    EXPECT_TRUE(family.Missed(device));
    // The peer's thread holds the reply once it took the request.
    QElapsedTimer held;
    held.start();
    while (!peer.SendHeld() && held.elapsed() < 5000)
        QThread::msleep(1);
    ASSERT_LT(held.elapsed(), 5000);
    for (int exchange = 0; exchange < 2; ++exchange) {
        ASSERT_NO_FATAL_FAILURE(HostileUdpModule::Exchange(bench));
        EXPECT_TRUE(family.Missed(device)) << "the reply of a given-up request was taken for the next";
    }
    bench.Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(bench.Boxes().size() - earlierBoxes, 1u);
}

// Families whose own links wait for and drain their frames give no request up.
std::vector<TNetFamily> PairedFamilies()
{
    std::vector<TNetFamily> paired;
    std::copy_if(std::begin(NetFamilies), std::end(NetFamilies), std::back_inserter(paired),
                 [](const TNetFamily& f) { return f.Paired; });
    return paired;
}

INSTANTIATE_TEST_SUITE_P(Families, HostileUdpReply, ::testing::ValuesIn(PairedFamilies()), TRowName());

INSTANTIATE_TEST_SUITE_P(Families, HostileUdpModule,
                         ::testing::Combine(::testing::ValuesIn(NetFamilies), ::testing::ValuesIn(UdpBehaviours())),
                         TRowPairName());

} // namespace

namespace {

// The peers of a whole parallel test run, each on a port the system picked,
// as the other test processes on the machine hold them meanwhile.
std::size_t PeersTheMachineHolds()
{
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    ::getrlimit(RLIMIT_NOFILE, &files);
    return std::min<std::size_t>(1500, files.rlim_cur > 200 ? files.rlim_cur - 200 : 0);
}

} // namespace

// A datagram sent to a peer's port reaches that peer, whatever other peers
// were bound after it: two peers that shared a port would lose one the
// other's datagrams, and a device's traffic would go to another test.
TEST(UdpPeerPorts, EveryPeerHearsWhatIsSentToItsPortWhileManyOthersAreBound)
{
    const std::size_t count = PeersTheMachineHolds();
    if (count < 500)
        GTEST_SKIP() << "this machine allows a process too few descriptors to hold the peers of a parallel run";
    std::vector<std::unique_ptr<TUdpPeer>> peers;
    for (std::size_t i = 0; i < count; ++i) {
        peers.push_back(std::make_unique<TUdpPeer>());
        ASSERT_TRUE(peers.back()->Bound());
    }
    // One datagram on its way at a time: a burst could overflow the
    // loopback's queue on a busy machine.
    TUdpPeer sender;
    std::size_t unheard = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sender.SendTo("127.0.0.1", peers[i]->Port(), "to " + std::to_string(i));
        std::vector<std::string> heard;
        for (auto datagram = peers[i]->Receive(200); datagram; datagram = peers[i]->Receive(0))
            heard.push_back(datagram->Bytes);
        if (heard != std::vector<std::string>{"to " + std::to_string(i)}) {
            ++unheard;
            ADD_FAILURE() << "peer " << i << " on port " << peers[i]->Port() << " heard " << heard.size()
                          << " datagrams" << (heard.empty() ? "" : ", the first: " + heard.front());
        }
        if (unheard >= 5)
            break;
    }
}

// What the device scenes settle on: once the peer has nothing unanswered, it
// has taken and answered every datagram sent to it.
TEST(HostileUdpPeerTurn, NothingUnansweredMeansEverySentDatagramWasAnswered)
{
    std::atomic<std::size_t> answered{0};
    THostileUdpPeer peer(TUdpMisbehaviour::Silence, [&answered](const std::string&) -> std::optional<std::string> {
        ++answered;
        return std::nullopt;
    });
    TUdpPeer device;
    for (std::size_t sent = 1; sent <= 1000; ++sent) {
        device.SendTo("127.0.0.1", peer.Port(), "request " + std::to_string(sent));
        while (peer.Unanswered())
            std::this_thread::yield();
        ASSERT_EQ(answered, sent);
    }
}
