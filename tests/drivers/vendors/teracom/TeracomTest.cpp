// The Teracom modules against a module of the test's on 127.0.0.1: the poll
// (one request in flight, the reply wait, the interval and its wrap, writes
// seen after the reply), each model's channels from its replies, trigger
// edges collected into one set request, and the enterprise prefix found
// again after silence.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/teracom/IO_TeracomSNMP.h"
#include "drivers/vendors/teracom/SnmpPeer.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/AllocationCount.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Snmp::TBinding;

std::vector<AnsiString> OidsOf(const Snmp::TMessage& message)
{
    std::vector<AnsiString> oids;
    for (const TBinding& binding : message.Bindings)
        oids.push_back(binding.Oid);
    return oids;
}

class TeracomTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }

    TSnmpPeer peer;
};

TEST_F(TeracomTest, PollOneRequestInFlightIntervalAndWait)
{
    TDriverBench bench("TCW110");
    auto& device = OnLoopback(bench, peer.Port(), 10);
    bench.Start();
    bench.Step();
    // The first request goes out in the first step: a get of every channel.
    auto request = peer.Take();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Version, 0);
    EXPECT_EQ(request->Community.View(), "tarvel");
    EXPECT_EQ(request->PduType, Snmp::GetRequest);
    EXPECT_EQ(OidsOf(*request), (std::vector<AnsiString>{Prefix1 + ".3.1.1.0", Prefix1 + ".3.3.1.0",
                                                         Prefix1 + ".3.2.1.0", Prefix1 + ".3.4.0"}));
    EXPECT_EQ(device.Busy().Value, 5.0L);
    // Nothing more while it is out, however long the step is.
    bench.Clock().AdvanceMs(9000);
    bench.Step();
    EXPECT_TRUE(peer.Quiet());
    peer.Answer(*request, {{Prefix1 + ".3.4.0", {"", "23.5", Snmp::TagOctetString}}});
    bench.Step();
    EXPECT_FALSE(device.AwaitingReply);
    EXPECT_EQ(device.Busy().Value, 0.0L);
    EXPECT_EQ(device.StatusReadPort().Pins[3]->Text, "23.5");
    EXPECT_DOUBLE_EQ(double(device.StatusReadPort().Pins[3]->Value), 23.5);
    // Delay 10: the next poll is due a second after the previous send,
    // which was 9 s ago.
    bench.Step();
    request = peer.Take();
    ASSERT_TRUE(request);
    peer.Answer(*request, {});
    bench.Step();
    bench.Clock().AdvanceMs(990);
    bench.Step();
    EXPECT_TRUE(peer.Quiet());
    bench.Step(10);
    EXPECT_TRUE(peer.Take());
    bench.Stop();
}

// Request after request the device reuses its messages, their bytes and the
// transport's queue: once the first exchanges sized them, neither the step
// that sends nor the one that takes the reply allocates.
TEST_F(TeracomTest, ARunningDeviceAllocatesNothingPerRequest)
{
    TDriverBench bench("TCW121");
    auto& device = OnLoopback(bench, peer.Port(), 0);
    bench.Start();
    long allocations = 0;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // The first three size what is kept.
        const auto counted = [&](const std::function<void()>& step) {
            const long n = AllocationsDuring(step);
            if (i >= 3)
                allocations += n;
        };
        counted([&] { bench.Step(); });
        const auto request = peer.Take();
        ASSERT_TRUE(request);
        peer.Answer(*request, {{Prefix1 + ".3.1.0", {"", i % 2 ? "1" : "0", Snmp::TagInteger}},
                               {Prefix1 + ".3.7.0", {"", std::to_string(230 + i), Snmp::TagInteger}}});
        counted([&] { bench.Step(); });
        ASSERT_FALSE(device.AwaitingReply);
        EXPECT_EQ(device.StatusReadPort().Pins[2]->Text, i % 2 ? "1" : "0");
        EXPECT_EQ(device.StatusReadPort().Pins[4]->Text, std::to_string(230 + i));
    }
    EXPECT_EQ(allocations, 0);
    bench.Stop();
}

TEST_F(TeracomTest, DelayZeroSendsInTheStepAfterEachReplyOrTimeOut)
{
    TDriverBench bench("TCW110");
    auto& device = OnLoopback(bench, peer.Port(), 0);
    bench.Start();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        bench.Step();
        const auto request = peer.Take();
        ASSERT_TRUE(request);
        peer.Answer(*request, {});
        bench.Step();
        EXPECT_FALSE(device.AwaitingReply);
    }
    // Silence: 10 s after the send the wait ends, and the step after it sends.
    bench.Step();
    ASSERT_TRUE(peer.Take());
    bench.Clock().AdvanceMs(9990);
    bench.Step(8);
    EXPECT_TRUE(device.AwaitingReply);
    bench.Step(2);
    EXPECT_FALSE(device.AwaitingReply);
    EXPECT_EQ(device.StatusReadPort().Pins[0]->Text, "no reply");
    bench.Step();
    EXPECT_TRUE(peer.Take());
    bench.Stop();
}

// With a delay of 0 every idle step is due; a trigger edge is seen all the
// same and its set request goes out in the step after the reply.
TEST_F(TeracomTest, TriggersAtDelayZero)
{
    TDriverBench bench("TCW112");
    OnLoopback(bench, peer.Port(), 0);
    bench.SetInput(0, true);   // REL1
    bench.SetInput(1, true);   // |SET
    bench.Start();
    bench.Step();
    auto request = peer.Take();
    ASSERT_TRUE(request);
    bench.SetInput(1, false);
    peer.Answer(*request, {});
    bench.Step(2);
    request = peer.Take();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->PduType, Snmp::SetRequest);
    EXPECT_EQ(request->Bindings, (std::vector<TBinding>{{Prefix1 + ".3.2.0", "1", Snmp::TagInteger}}));
    bench.Stop();
}

TEST_F(TeracomTest, WrappedTickCountRestartsTheInterval)
{
    TDriverBench bench("TCW110");
    auto& device = OnLoopback(bench, peer.Port(), 10);
    bench.Clock().SetTickCount(0xFFFFFF00u);
    bench.Start();
    bench.Step();
    const auto request = peer.Take();
    ASSERT_TRUE(request);
    peer.Answer(*request, {});
    bench.Step();
    ASSERT_FALSE(device.AwaitingReply);
    // The counter wraps below the mark: the interval starts again there.
    bench.Clock().SetTickCount(5);
    bench.Step();
    EXPECT_TRUE(peer.Quiet());
    bench.Clock().AdvanceMs(990);
    bench.Step(3);
    EXPECT_TRUE(peer.Quiet());
    bench.Step(10);
    EXPECT_TRUE(peer.Take());
    bench.Stop();
}

TEST_F(TeracomTest, WriteWhileARequestIsOutGoesAfterTheReply)
{
    TDriverBench bench("TCW110");
    auto& device = OnLoopback(bench, peer.Port(), 10);
    bench.SetInput(0, true);   // REL1
    bench.SetInput(1, true);   // |SET
    bench.Start();
    bench.Step();
    auto first = peer.Take();
    ASSERT_TRUE(first);
    peer.Answer(*first, {});
    bench.Step(2);   // the reply, then an idle step that sees |SET high
    bench.Clock().AdvanceMs(1000);
    bench.Step();
    const auto get = peer.Take();
    ASSERT_TRUE(get);
    bench.SetInput(1, false);
    bench.Step(3);
    EXPECT_TRUE(peer.Quiet());
    peer.Answer(*get, {});
    bench.Step();
    EXPECT_TRUE(peer.Quiet());
    // The first idle step sees the edge and sends at once.
    bench.Step();
    const auto set = peer.Take();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Community.View(), "mondrak");
    EXPECT_EQ(set->PduType, Snmp::SetRequest);
    EXPECT_EQ(set->Bindings, (std::vector<TBinding>{{Prefix1 + ".3.1.1.0", "1", Snmp::TagInteger}}));
    // Its answer is followed by a get at once: the module read back.
    peer.Answer(*set, {{Prefix1 + ".3.1.1.0", {"", "1", Snmp::TagInteger}}});
    bench.Step();
    EXPECT_EQ(device.StatusReadPort().Pins[0]->Value, 5.0L);
    bench.Step();
    const auto readBack = peer.Take();
    ASSERT_TRUE(readBack);
    EXPECT_EQ(readBack->PduType, Snmp::GetRequest);
    bench.Stop();
}

// Each way a reply can fail is silence to the model: "no reply" and 0.0 on
// every channel, the other prefix next time. An error status says so at
// once; bytes that are no reply of the request are dropped and the wait
// goes on until it runs out.
TEST_F(TeracomTest, ErrorStatusMalformedAndLateReplies)
{
    const struct {
        const char* Name;
        std::function<void(TSnmpPeer&, const Snmp::TMessage&)> Answer;
        bool Dropped;
    } cases[] = {
        {"error status", [](TSnmpPeer& p, const Snmp::TMessage& r) { p.Answer(r, {}, 2); }, false},
        {"no message", [](TSnmpPeer& p, const Snmp::TMessage&) { p.Send("\x30\x05garbage"); }, true},
        {"message cut short",
         [](TSnmpPeer& p, const Snmp::TMessage& r) {
             const std::string bytes(Snmp::Encode(ResponseTo(r, {}))->View());
             p.Send(bytes.substr(0, bytes.size() - 1));
         },
         true},
        {"another request's id",
         [](TSnmpPeer& p, const Snmp::TMessage& r) {
             Snmp::TMessage other = r;
             other.RequestId = (r.RequestId + 1) & 0xFFFF;
             p.Answer(other, {});
         },
         true},
        {"a request, not a response",
         [](TSnmpPeer& p, const Snmp::TMessage& r) { p.Send(*Snmp::Encode(r)); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDriverBench bench("TCW180");
        auto& device = OnLoopback(bench, peer.Port(), 10);
        bench.Start();
        device.StatusReadPort().Pins[0]->Text = "1";
        device.StatusReadPort().Pins[0]->SetValue(5.0L);
        bench.Step();
        const auto request = peer.Take();
        ASSERT_TRUE(request);
        c.Answer(peer, *request);
        // The datagram is there before the step looks.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bench.Step();
        EXPECT_EQ(device.AwaitingReply, c.Dropped);
        if (c.Dropped) {
            bench.Clock().AdvanceMs(TSNMPC::ReplyWaitMs);
            bench.Step();
            EXPECT_FALSE(device.AwaitingReply);
        }
        for (const auto& channel : device.StatusReadPort().Pins) {
            EXPECT_EQ(channel->Text, "no reply");
            EXPECT_EQ(channel->Value, 0.0L);
        }
        EXPECT_EQ(device.Busy().Value, 0.0L);
        EXPECT_EQ(device.Address, 0);
        EXPECT_EQ(device.ReadOIDs[0], Prefix0 + ".3.2.0");
        bench.Stop();
    }

    // A reply after the wait, once the next request is out, is the earlier
    // request's: dropped, and the next request's own reply is taken.
    TDriverBench bench("TCW180");
    auto& device = OnLoopback(bench, peer.Port(), 0);
    bench.Start();
    bench.Step();
    const auto first = peer.Take();
    ASSERT_TRUE(first);
    bench.Clock().AdvanceMs(10000);
    bench.Step();
    EXPECT_EQ(device.Address, 0);
    bench.Step();
    const auto second = peer.Take();
    ASSERT_TRUE(second);
    peer.Answer(*first, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bench.Step();
    EXPECT_TRUE(device.AwaitingReply);
    peer.Answer(*second, {});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bench.Step();
    EXPECT_FALSE(device.AwaitingReply);
    EXPECT_EQ(device.Address, 0);   // taken as a reply, not silence
    bench.Stop();
}

// A module that answered several times (a burst of stale replies) does not
// put later values behind: what waits is dropped before each request, and a
// garbage datagram beside the reply does not cost the reply.
TEST_F(TeracomTest, StaleRepliesAndGarbageNeverDelayTheValueOfTheRequest)
{
    TDriverBench bench("TCW110");
    auto& device = OnLoopback(bench, peer.Port(), 0);
    bench.Start();
    const AnsiString value = Prefix1 + ".3.4.0";
    const auto shown = [&] { return device.StatusReadPort().Pins[3]->Text; };
    bench.Step();
    auto request = peer.Take();
    ASSERT_TRUE(request);
    for (int i = 0; i < 5; ++i)
        peer.Answer(*request, {{value, {"", "1.5", Snmp::TagOctetString}}});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bench.Step();
    EXPECT_EQ(shown(), "1.5");
    for (const char* next : {"2.5", "3.5", "4.5"}) {
        SCOPED_TRACE(next);
        bench.Step();
        request = peer.Take();
        ASSERT_TRUE(request);
        peer.Send("\x30\x03" "abc");
        peer.Answer(*request, {{value, {"", next, Snmp::TagOctetString}}});
        peer.Send(std::string(40, '\xff'));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bench.Step();
        EXPECT_FALSE(device.AwaitingReply);
        EXPECT_EQ(shown(), next);
    }
    bench.Stop();
}

TEST_F(TeracomTest, AReplyWithoutBindingsChangesOnlyBusy)
{
    TDriverBench bench("TCW121");
    auto& device = OnLoopback(bench, peer.Port(), 10);
    bench.Start();
    for (const auto& channel : device.StatusReadPort().Pins) {
        channel->Text = "7";
        channel->SetValue(0.7L);
    }
    bench.Step();
    const auto request = peer.Take();
    ASSERT_TRUE(request);
    EXPECT_EQ(device.Busy().Value, 5.0L);
    peer.Answer(*request, {});
    bench.Step();
    EXPECT_EQ(device.Busy().Value, 0.0L);
    for (const auto& channel : device.StatusReadPort().Pins) {
        EXPECT_EQ(channel->Text, "7");
        EXPECT_EQ(channel->Value, 0.7L);
    }
    EXPECT_EQ(device.Address, 1);
    bench.Stop();
}

// Every model: the OIDs of its first get request, one value of each
// conversion from the reply, and whether BSY falls after silence.
TEST_F(TeracomTest, ModelsReadTheirChannels)
{
    struct TRead {
        const char* Suffix;
        TBinding Value;   // its type and text
        Integer Channel;
        Extended Expected;
    };
    const struct {
        const char* Class;
        std::vector<const char*> Asked;   // suffixes of the first get
        std::vector<TRead> Reads;
        bool BusyFallsOnSilence;
    } models[] = {
        {"TCW100",
         {".3.1.1.0", ".3.1.2.0", ".3.3.1.0", ".3.3.2.0", ".3.2.1.0", ".3.2.3.0", ".3.4.0"},
         {{".3.1.2.0", {"", "1", Snmp::TagInteger}, 1, 5.0L},
          {".3.3.1.0", {"", "0", Snmp::TagInteger}, 2, 0.0L},
          {".3.2.3.0", {"", "3.25", Snmp::TagOctetString}, 5, 3.25L},
          {".3.4.0", {"", "-4", Snmp::TagInteger}, 6, -4.0L}},
         false},
        {"TCW110",
         {".3.1.1.0", ".3.3.1.0", ".3.2.1.0", ".3.4.0"},
         {{".3.3.1.0", {"", "1", Snmp::TagInteger}, 1, 5.0L}, {".3.2.1.0", {"", "12", Snmp::TagGauge}, 2, 12.0L}},
         false},
        {"TCW180",
         {".3.2.0", ".3.3.0", ".3.4.0", ".3.5.0", ".3.6.0", ".3.7.0", ".3.8.0", ".3.9.0", ".3.1.0"},
         {{".3.9.0", {"", "1", Snmp::TagInteger}, 7, 5.0L}, {".3.1.0", {"", "2", Snmp::TagInteger}, 8, 5.0L}},
         true},
        {"TCW181",
         {".3.2.0", ".3.3.0", ".3.4.0", ".3.5.0", ".3.6.0", ".3.7.0", ".3.8.0", ".3.9.0", ".3.1.0"},
         {{".3.2.0", {"", "1", Snmp::TagInteger}, 0, 5.0L}},
         true},
        {"TCW121",
         {".3.3.0", ".3.5.0", ".3.1.0", ".3.2.0", ".3.7.0", ".3.8.0", ".3.9.0", ".3.10.0", ".3.11.0", ".3.12.0"},
         {{".3.2.0", {"", "1", Snmp::TagInteger}, 3, 5.0L},
          {".3.10.0", {"", "-123", Snmp::TagInteger}, 7, -12.3L},
          {".3.12.0", {"", "456", Snmp::TagOctetString}, 9, 45.6L}},
         true},
        {"TCW122",
         {".3.3.0", ".3.5.0", ".3.1.0", ".3.2.0", ".3.7.0", ".3.8.0", ".3.9.0", ".3.10.0", ".3.11.0", ".3.12.0"},
         {{".3.7.0", {"", "50", Snmp::TagInteger}, 4, 5.0L}},
         true},
        {"TCW112",
         {".3.2.0", ".3.1.0", ".3.4.0", ".3.5.0", ".3.6.0"},
         {{".3.2.0", {"", "1", Snmp::TagInteger}, 0, 5.0L}, {".3.6.0", {"", "655", Snmp::TagInteger}, 4, 65.5L}},
         false},
        {"TCW240B",
         {".1.3.1.1.1.0", ".1.3.1.2.1.0", ".1.3.1.3.1.0", ".1.3.1.4.1.0", ".1.3.1.5.1.0", ".1.3.1.6.1.0",
          ".1.3.1.7.1.0", ".1.3.1.8.1.0"},
         {{".1.3.1.8.1.0", {"", "215", Snmp::TagInteger}, 19, 21.5L}},
         true},
    };
    for (const auto& model : models) {
        SCOPED_TRACE(model.Class);
        TDriverBench bench(model.Class);
        auto& device = OnLoopback(bench, peer.Port(), 10);
        bench.Start();
        bench.Step();
        const auto request = peer.Take();
        ASSERT_TRUE(request);
        std::vector<AnsiString> asked;
        for (const char* suffix : model.Asked)
            asked.push_back(Prefix1 + suffix);
        EXPECT_EQ(OidsOf(*request), asked);
        std::map<AnsiString, TBinding> values;
        for (const TRead& read : model.Reads)
            values[Prefix1 + read.Suffix] = read.Value;
        peer.Answer(*request, values);
        bench.Step();
        for (const TRead& read : model.Reads) {
            SCOPED_TRACE(read.Suffix);
            const TPin& channel = *device.StatusReadPort().Pins[read.Channel];
            EXPECT_EQ(channel.Text, read.Value.Value);
            EXPECT_NEAR(double(channel.Value), double(read.Expected), 1e-9);
        }
        // Silence.
        bench.Clock().AdvanceMs(1000);
        bench.Step();
        ASSERT_TRUE(peer.Take());
        bench.Clock().AdvanceMs(10000);
        bench.Step();
        EXPECT_EQ(device.Busy().Value, model.BusyFallsOnSilence ? 0.0L : 5.0L);
        EXPECT_EQ(device.StatusReadPort().Pins[0]->Text, "no reply");
        bench.Stop();
    }
}

TEST_F(TeracomTest, Tcw240bReadsInThreePages)
{
    TDriverBench bench("TCW240B");
    OnLoopback(bench, peer.Port(), 0);
    bench.Start();
    const std::size_t sizes[] = {8, 8, 12, 8};
    const char* firsts[] = {".1.3.1.1.1.0", ".1.3.1.1.2.0", ".1.3.4.1.1.0", ".1.3.1.1.1.0"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        bench.Step();
        const auto request = peer.Take();
        ASSERT_TRUE(request);
        ASSERT_EQ(request->Bindings.size(), sizes[i]);
        EXPECT_EQ(request->Bindings[0].Oid, Prefix1 + firsts[i]);
        peer.Answer(*request, {});
        bench.Step();
    }
    bench.Stop();
}

// Falling trigger edges of one step make one set request: relays from their
// "Status (Write)" channels, then the commands in trigger order.
TEST_F(TeracomTest, TriggersMakeOneSetRequest)
{
    struct TInput {
        Integer Input;
        Extended Value;   // while high
    };
    const struct {
        const char* Name;
        const char* Class;
        std::vector<Integer> RelaysOn;   // component inputs held high
        std::vector<TInput> Falling;     // high from the start, low together
        std::vector<std::pair<const char*, const char*>> Bindings;
    } cases[] = {
        {"TCW120 |SET writes both relays", "TCW100", {1}, {{2, 5}}, {{".3.1.1.0", "0"}, {".3.1.2.0", "1"}}},
        {"TCW120 set and pulse together", "TCW100", {0}, {{4, 5}, {2, 5}},
         {{".3.1.1.0", "1"}, {".3.1.2.0", "0"}, {".3.1.4.0", "1"}}},
        {"TCW180 ALL ON", "TCW180", {}, {{8 + 16, 5}}, {{".3.18.0", "1"}}},
        {"TCW180 two in one step", "TCW180", {2}, {{8 + 5, 5}, {8 + 4, 5}}, {{".3.4.0", "1"}, {".3.12.0", "1"}}},
        {"TCW121 relay 2", "TCW121", {1}, {{2 + 2, 5}}, {{".3.5.0", "1"}}},
        {"TCW112 pulse", "TCW112", {}, {{1 + 1, 5}}, {{".3.3.0", "1"}}},
        {"TCW240B pulse of 1500 ms", "TCW240B", {}, {{4 + 3, 1500}}, {{".1.3.4.2.2.0", "15"}}},
        {"TCW240B logic pulse", "TCW240B", {}, {{4 + 1, 5}}, {{".1.3.4.1.2.0", "1"}}},
        {"TCW240B longest pulse", "TCW240B", {}, {{4 + 7, 1e12}}, {{".1.3.4.4.2.0", "864000"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TDriverBench bench(c.Class);
        OnLoopback(bench, peer.Port(), 10);
        for (const Integer relay : c.RelaysOn)
            bench.SetInput(relay, true);
        for (const TInput& input : c.Falling)
            bench.SetInputValue(input.Input, input.Value);
        bench.Start();
        bench.Step();
        const auto get = peer.Take();
        ASSERT_TRUE(get);
        peer.Answer(*get, {});
        bench.Step(2);   // the reply, then an idle step that sees the triggers high
        for (const TInput& input : c.Falling)
            bench.SetInput(input.Input, false);
        bench.Step();
        const auto set = peer.Take();
        ASSERT_TRUE(set);
        EXPECT_EQ(set->PduType, Snmp::SetRequest);
        std::vector<TBinding> expected;
        for (const auto& [suffix, value] : c.Bindings)
            expected.push_back({Prefix1 + suffix, value, Snmp::TagInteger});
        EXPECT_EQ(set->Bindings, expected);
        EXPECT_TRUE(peer.Quiet());
        bench.Stop();
    }
}

TEST_F(TeracomTest, PrefixFoundAfterSilenceIsKeptInTheProject)
{
    TDriverBench bench("TCW110");
    auto& device = OnLoopback(bench, peer.Port(), 0);
    ASSERT_EQ(device.Address, 1);
    bench.Start();
    bench.Step();
    // The module knows only the other prefix: it answers with an error.
    auto request = peer.Take();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Bindings[0].Oid, Prefix1 + ".3.1.1.0");
    peer.Answer(*request, {}, 2);
    bench.Step();
    bench.Step();
    request = peer.Take();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Bindings[0].Oid, Prefix0 + ".3.1.1.0");
    peer.Answer(*request, {{Prefix0 + ".3.1.1.0", {"", "1", Snmp::TagInteger}}});
    bench.Step();
    EXPECT_EQ(device.StatusReadPort().Pins[0]->Value, 5.0L);
    bench.Stop();
    // Saved and read again: the prefix that answered.
    TDriverBench reloaded("TCW110");
    reloaded.ReadRecord(bench.Record());
    auto& again = reloaded.DeviceAs<TTeracomSNMP>();
    EXPECT_EQ(again.Address, 0);
    EXPECT_EQ(again.ReadOIDs[0], Prefix0 + ".3.1.1.0");
    EXPECT_EQ(again.Host, "127.0.0.1");
    EXPECT_EQ(again.Port, peer.Port());
}

TEST_F(TeracomTest, ConnectionSelectorOtherThanZeroOrOneMeansZero)
{
    QTemporaryDir folder;
    TIniFile ini(folder.filePath("HARDWARE.INI").toStdString());
    for (const auto& [stored, expected] : {std::pair{"0000", 0}, {"0001", 1}, {"0005", 0}, {"FFFF", 0}}) {
        SCOPED_TRACE(stored);
        ini.WriteString("Device", "Basisadresse", stored);
        TDriverBench bench("TCW112");
        auto& device = bench.DeviceAs<TTeracomSNMP>();
        device.readConnection(ini, "Device");
        EXPECT_EQ(device.Address, expected);
        EXPECT_EQ(device.ReadOIDs[0], (expected ? Prefix1 : Prefix0) + ".3.2.0");
    }
}

// A host name no resolver can look up: no request goes out, which counts as
// silence, and the next attempt waits for the poll interval.
TEST_F(TeracomTest, UnresolvableHostIsSilenceRetriedAtTheInterval)
{
    TDriverBench bench("TCW110");
    auto& device = OnLoopback(bench, peer.Port(), 10);
    device.Host = std::string(70, 'x') + ".invalid";
    bench.Start();
    bench.Step();
    EXPECT_FALSE(device.AwaitingReply);
    EXPECT_EQ(device.StatusReadPort().Pins[0]->Text, "no reply");
    EXPECT_EQ(device.Address, 0);
    bench.Step(998);
    EXPECT_EQ(device.Address, 0);   // no attempt in between
    bench.Step(2);
    EXPECT_EQ(device.Address, 1);
    bench.Stop();
}

// The host and port changed in the settings while the device runs take the
// next request there; the old port hears nothing more.
TEST_F(TeracomTest, APortChangedWhileRunningTakesTheNextRequest)
{
    TSnmpPeer moved;
    TDriverBench bench("TCW110");
    auto& device = OnLoopback(bench, peer.Port(), 10);
    bench.Start();
    bench.Step();
    auto request = peer.Take();
    ASSERT_TRUE(request);
    peer.Answer(*request, {});
    bench.Step();
    bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.Set("SNMP Port", moved.Port()); });
    EXPECT_EQ(device.Port, moved.Port());
    bench.Clock().AdvanceMs(1000);
    bench.Step();
    request = moved.Take();
    ASSERT_TRUE(request);
    EXPECT_TRUE(peer.Quiet());
    moved.Answer(*request, {{Prefix1 + ".3.4.0", {"", "21.5", Snmp::TagOctetString}}});
    bench.Step();
    EXPECT_EQ(device.StatusReadPort().Pins[3]->Text, "21.5");
    bench.Stop();
}

TEST_F(TeracomTest, SettingsRowsAndRecord)
{
    TDriverBench bench("TCW240B");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.SetText("IP", "127.0.0.1");
        page.Set("SNMP Port", 1161);
        page.Set("Request Delay [x 100ms]", 3);
        page.SetText("Read Community", "r");
        page.SetText("Write Community", "w");
    });
    std::vector<AnsiString> captions;
    for (const TSettingsRow& row : bench.LastRows)
        captions.push_back(row.Caption);
    EXPECT_EQ(captions, (std::vector<AnsiString>{"Host", "IP", "SNMP Port", "Request Delay [x 100ms]", "SNMP",
                                                 "Read Community", "Write Community", "Zur Laufzeit einstellbar"}));
    const auto& device = bench.DeviceAs<TTeracomSNMP>();
    EXPECT_EQ(device.Host, "127.0.0.1");
    EXPECT_EQ(device.Port, 1161);
    EXPECT_EQ(device.RequestDelay, 3);
    EXPECT_EQ(device.ReadCommunity, "r");
    EXPECT_EQ(device.WriteCommunity, "w");
    EXPECT_TRUE(bench.RecordReadsBack());
    EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) {
        page.SetText("IP", "10.0.0.1");
        page.SetText("Write Community", "x");
    }));
}

} // namespace
