// The Teracom modules against a real SNMP agent (Debian's snmpd) on
// 127.0.0.1: channels read and relays written, the enterprise prefix found
// when the agent knows only the other one, the agent killed mid-run and
// back; the requests compared with those the snmp tools send for the same
// OIDs; every byte a module's strings hold kept as that byte, and
// communities typed in any script sent as single bytes.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/teracom/IO_TeracomSNMP.h"
#include "drivers/vendors/teracom/SnmpAgent.h"
#include "drivers/vendors/teracom/SnmpPeer.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "support/ByteSweep.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every channel of a TCW121 under prefix: relays on, inputs off, tenths.
std::map<AnsiString, AnsiString> Tcw121Values(const AnsiString& prefix)
{
    return {{prefix + ".3.3.0", "integer 1"},    {prefix + ".3.5.0", "integer 0"},
            {prefix + ".3.1.0", "integer 0"},    {prefix + ".3.2.0", "integer 1"},
            {prefix + ".3.7.0", "integer 123"},  {prefix + ".3.8.0", "integer 0"},
            {prefix + ".3.9.0", "string 25.5"},  {prefix + ".3.10.0", "integer -40"},
            {prefix + ".3.11.0", "integer 455"}, {prefix + ".3.12.0", "integer 0"}};
}

// Steps until done holds, the agent answering in real time meanwhile.
bool StepWithAgentUntil(TDriverBench& bench, const std::function<bool()>& done, int seconds = 20)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        bench.Step();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class TeracomAgentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TSnmpAgent::Installed())
            GTEST_SKIP() << "snmpd is missing (Debian package snmpd)";
        TDriverBench::RegisterRows(VendorDeviceRows());
    }
};

TEST_F(TeracomAgentTest, ReadsChannelsAndWritesRelays)
{
    TSnmpAgent agent(Prefix1, Tcw121Values(Prefix1));
    ASSERT_TRUE(agent.Start());
    TDriverBench bench("TCW121");
    auto& device = OnLoopback(bench, agent.Port(), 0);
    const auto& reads = device.StatusReadPort().Pins;
    bench.SetInput(2, true);   // |SR1 high, REL1 low
    bench.Start();
    ASSERT_TRUE(StepWithAgentUntil(bench, [&] { return reads[4]->Text == "123"; }));
    const Extended expected[] = {5, 0, 0, 5, 12.3L, 0, 2.55L, -4, 45.5L, 0};
    for (std::size_t i = 0; i < reads.size(); ++i)
        EXPECT_NEAR(double(reads[i]->Value), double(expected[i]), 1e-9) << reads[i]->ShortName;
    EXPECT_EQ(reads[6]->Text, "25.5");
    bench.SetInput(2, false);
    ASSERT_TRUE(StepWithAgentUntil(bench, [&] { return !agent.Sets().empty() && reads[0]->Value == 0.0L; }));
    EXPECT_EQ(agent.Sets(), (std::vector<AnsiString>{"." + Prefix1 + ".3.3.0 0"}));
    bench.Stop();
}

TEST_F(TeracomAgentTest, AgentOfTheOtherPrefixIsFoundAndKept)
{
    TSnmpAgent agent(Prefix0, Tcw121Values(Prefix0));
    ASSERT_TRUE(agent.Start());
    TDriverBench bench("TCW122");
    auto& device = OnLoopback(bench, agent.Port(), 0);
    ASSERT_EQ(device.Address, 1);
    bench.Start();
    // The agent answers the first get with "no such name": silence to the
    // device, which asks under the other prefix next.
    ASSERT_TRUE(StepWithAgentUntil(bench, [&] { return device.StatusReadPort().Pins[0]->Text == "no reply"; }));
    EXPECT_EQ(device.Address, 0);
    ASSERT_TRUE(StepWithAgentUntil(bench, [&] { return device.StatusReadPort().Pins[0]->Text == "1"; }));
    bench.Stop();
    TDriverBench reloaded("TCW122");
    reloaded.ReadRecord(bench.Record());
    EXPECT_EQ(reloaded.DeviceAs<TTeracomSNMP>().Address, 0);
}

TEST_F(TeracomAgentTest, AgentKilledMidRunAndBack)
{
    TSnmpAgent agent(Prefix1, Tcw121Values(Prefix1));
    ASSERT_TRUE(agent.Start());
    TDriverBench bench("TCW121");
    auto& device = OnLoopback(bench, agent.Port(), 0);
    const auto& reads = device.StatusReadPort().Pins;
    bench.Start();
    ASSERT_TRUE(StepWithAgentUntil(bench, [&] { return reads[4]->Text == "123"; }));
    agent.Stop();
    ASSERT_TRUE(StepWithAgentUntil(bench, [&] { return device.AwaitingReply; }));
    bench.Clock().AdvanceMs(10000);
    bench.Step();
    for (const auto& channel : reads) {
        EXPECT_EQ(channel->Text, "no reply");
        EXPECT_EQ(channel->Value, 0.0L);
    }
    ASSERT_TRUE(agent.Start());
    // The request sent while it was away is lost: the wait for it ends.
    bench.Clock().AdvanceMs(10000);
    ASSERT_TRUE(StepWithAgentUntil(bench, [&] { return reads[4]->Text == "123"; }));
    EXPECT_NEAR(double(reads[4]->Value), 12.3, 1e-9);
    bench.Stop();
}

// Strings of every byte a module may send, ten at a time on the ten read
// channels of a TCW121: each channel's text holds the bytes one character
// each, and bytes that spell no ASCII digit read as 0 whatever script's
// digits they would spell as UTF-8.
TEST_F(TeracomAgentTest, EveryByteOfAModulesStringsIsKeptAsThatByte)
{
    const std::vector<std::string> runs = DeviceByteRuns();
    for (std::size_t first = 0; first < runs.size(); first += 10) {
        const auto oids = Tcw121Values(Prefix1);
        std::map<AnsiString, AnsiString> values;
        std::vector<std::string> sent;
        std::size_t k = first;
        for (const auto& [oid, value] : oids) {
            sent.push_back(runs[k % runs.size()]);
            values[oid] = "octet " + QByteArray::fromStdString(sent.back()).toHex(' ').toStdString();
            ++k;
        }
        TSnmpAgent agent(Prefix1, values);
        ASSERT_TRUE(agent.Start());
        TDriverBench bench("TCW121");
        auto& device = OnLoopback(bench, agent.Port(), 0);
        bench.Start();
        // The device's channels in the order of their OIDs.
        std::vector<TPin*> channels;
        for (const auto& [oid, value] : oids) {
            const auto at = std::find(device.ReadOIDs.begin(), device.ReadOIDs.end(), oid);
            ASSERT_NE(at, device.ReadOIDs.end()) << oid;
            channels.push_back(device.StatusReadPort().Pins[at - device.ReadOIDs.begin()]);
        }
        ASSERT_TRUE(StepWithAgentUntil(bench, [&] {
            return std::all_of(channels.begin(), channels.end(), [](const TPin* c) { return !c->Text.empty(); });
        }));
        for (std::size_t i = 0; i < channels.size(); ++i) {
            const std::string& bytes = sent[i];
            SCOPED_TRACE(QByteArray::fromStdString(bytes).toHex(' ').toStdString());
            EXPECT_EQ(AnsiCharCount(channels[i]->Text), bytes.size());
            EXPECT_EQ(AnsiToDeviceBytes(channels[i]->Text), bytes);
            if (bytes.find_first_of("0123456789") == std::string::npos) {
                EXPECT_EQ(channels[i]->Value, 0.0L);
            }
        }
        bench.Stop();
    }
}

// Read and write communities typed in ten scripts reach the agent as single
// bytes, '?' for each letter beyond Windows-1252: an agent set up with
// those bytes answers the gets and takes the set of a relay.
TEST_F(TeracomAgentTest, CommunitiesTypedInAnyScriptGoAsSingleBytes)
{
    std::vector<std::string> communities;
    for (const TSweepText& script : SweepTexts)
        communities.push_back(script.Bytes);
    TSnmpAgent agent(Prefix1, Tcw121Values(Prefix1), communities);
    ASSERT_TRUE(agent.Start());
    for (const TSweepText& script : SweepTexts) {
        SCOPED_TRACE(script.Script);
        TDriverBench bench("TCW121");
        OnLoopback(bench, agent.Port(), 0);
        const AnsiString typed = QStringToAnsi(QString::fromUtf8(script.Utf8));
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) {
            page.SetText("Read Community", typed);
            page.SetText("Write Community", typed);
        });
        const auto& device = bench.DeviceAs<TTeracomSNMP>();
        ASSERT_EQ(device.ReadCommunity, typed);
        const auto& reads = device.StatusReadPort().Pins;
        const std::size_t sets = agent.Sets().size();
        bench.SetInput(2, true);   // |SR1 high, REL1 low
        bench.Start();
        ASSERT_TRUE(StepWithAgentUntil(bench, [&] { return reads[4]->Text == "123"; }));
        bench.SetInput(2, false);
        ASSERT_TRUE(StepWithAgentUntil(bench, [&] { return agent.Sets().size() > sets; }));
        bench.Stop();
    }
}

// The requests as another encoder writes them: snmpget and snmpset send to a
// listener of the test's, and the decoded messages equal the device's own.
TEST_F(TeracomAgentTest, RequestsEqualThoseOfTheSnmpTools)
{
    if (::access("/usr/bin/snmpget", X_OK) != 0)
        GTEST_SKIP() << "the snmp tools are missing (Debian package snmp)";
    TSnmpPeer peer;
    QTemporaryDir folder;
    const auto toolRequest = [&](const char* tool, std::vector<std::string> arguments) {
        std::vector<std::string> words = SnmpEnvironment(folder.path().toStdString());
        words.insert(words.end(), {tool, "-v1", "-r0", "-t1", "-On"});
        words.insert(words.end(), arguments.begin(), arguments.end());
        TChildProcess process("env", words);
        return peer.Take(10000);
    };
    const auto strip = [](Snmp::TMessage message) {
        message.RequestId = 0;
        return message;
    };

    TDriverBench bench("TCW100");
    OnLoopback(bench, peer.Port(), 10);
    bench.SetInput(0, true);   // REL1 on
    bench.SetInput(2, true);   // |SET
    bench.Start();
    bench.Step();
    const auto get = peer.Take();
    ASSERT_TRUE(get);
    peer.Answer(*get, {});
    std::vector<std::string> arguments{"-c", "tarvel", "127.0.0.1:" + std::to_string(peer.Port())};
    for (const Snmp::TBinding& binding : get->Bindings)
        arguments.push_back("." + binding.Oid);
    const auto toolGet = toolRequest("snmpget", arguments);
    ASSERT_TRUE(toolGet);
    EXPECT_EQ(strip(*toolGet), strip(*get));

    bench.Step(2);
    bench.SetInput(2, false);
    bench.Step();
    const auto set = peer.Take();
    ASSERT_TRUE(set);
    ASSERT_EQ(set->Bindings.size(), 2u);
    const auto toolSet = toolRequest("snmpset", {"-c", "mondrak", "127.0.0.1:" + std::to_string(peer.Port()),
                                                 "." + set->Bindings[0].Oid, "i", set->Bindings[0].Value,
                                                 "." + set->Bindings[1].Oid, "i", set->Bindings[1].Value});
    ASSERT_TRUE(toolSet);
    EXPECT_EQ(strip(*toolSet), strip(*set));
    bench.Stop();
}

} // namespace
