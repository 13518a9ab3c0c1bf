// Every device family on a TCP client connection against a peer that
// misbehaves: the raw TCP device, the AVR-NET-IO board, the Modbus TCP
// device, the Modbus list (the TCP transport on a worker) and the channel
// link (a receive thread). For each family and behaviour the steps come back
// and the process's resident size stays within a bound, whatever the peer
// sends or leaves out.
#include "drivers/vendors/pollin/IO_Pollin_AVR_NET_IO.h"
#include "engine/Globals.h"
#include "hardware/links/IO_Modbus.h"
#include "hardware/links/IO_ModbusList.h"
#include "hardware/links/IO_PureTCP.h"
#include "hardware/links/IO_TCP.h"
#include "hardware/links/LinkPools.h"
#include "hardware/links/LinkRecord.h"
#include "hardware/links/ModbusFrame.h"
#include "support/HostileTcpPeer.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Each family's device answers within this; a late peer answers after it.
constexpr Integer DeviceTimeoutMs = 50;
static_assert(DeviceTimeoutMs < THostileTcpPeer::LateMs);
constexpr int Rounds = 40;
// What a run may add to the resident size: far less than a flood the peer sends.
constexpr std::size_t GrowthBoundKb = 64 * 1024;

// ---- The families' protocols, as the peer serves them

// A raw TCP frame ends at a carriage return.
std::optional<std::string> RawFrame(std::string& received)
{
    const std::size_t end = received.find('\r');
    if (end == std::string::npos)
        return std::nullopt;
    received.erase(0, end + 1);
    return std::string("pong\r");
}

// AVR-NET-IO commands have no end mark: each is known by its form.
std::optional<std::string> AvrCommand(std::string& received)
{
    for (const auto& [start, size, answer] : {std::tuple{"SETPORT ", 11u, "OK\r\n"},
                                              {"GETPORT ", 9u, "1\r\n"},
                                              {"GETADC ", 8u, "512\r\n"}}) {
        if (received.rfind(start, 0) == 0 && received.size() >= size) {
            received.erase(0, size);
            return std::string(answer);
        }
    }
    return std::nullopt;
}

// A Modbus TCP request (header, then as many bytes as its length says),
// answered with one holding register of 0x1234 under its transaction.
std::optional<std::string> ModbusRequest(std::string& received)
{
    if (received.size() < 7)
        return std::nullopt;
    const std::size_t total = 6 + (std::size_t(Byte(received[4])) << 8 | Byte(received[5]));
    if (received.size() < total)
        return std::nullopt;
    std::string answer = received.substr(0, 2) + std::string("\0\0\0\x05", 4) + received[6] + "\x03\x02\x12\x34";
    received.erase(0, total);
    return answer;
}

// A channel-link record, answered with the peer's value of channel 0.
std::optional<std::string> LinkRecord(std::string& received)
{
    if (received.size() < TLinkRecord::Size)
        return std::nullopt;
    received.erase(0, TLinkRecord::Size);
    const auto bytes = TLinkRecord{.Value = 42, .Kind = TLinkRecord::ValueKind, .Channel = 0}.Encode();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A deadline only to fail rather than hang.
bool StepUntil(const std::function<bool()>& condition, const std::function<void()>& step = [] {})
{
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// ---- The families' devices, each stepped through one exchange per round

class TFamilyRig {
public:
    virtual ~TFamilyRig() = default;
    virtual void Round(int round) = 0;
    // A step while the round's request is awaited at the peer.
    virtual void Step() {}
    virtual void Stop() = 0;
};

class TRawTcpRig : public TFamilyRig {
public:
    explicit TRawTcpRig(Word port)
    {
        device_.PortNumber = port;
        device_.Timeout = DeviceTimeoutMs;
        device_.Suffix = "13";
        device_.setStringValue(TPureTCPOutPort::TX, "ping");
        device_.SimStart();
    }
    void Round(int) override
    {
        for (const Extended level : {5.0L, 0.0L}) {
            device_.setPinValue(TPureTCPOutPort::SND, level);
            device_.setPinValue(TPureTCPOutPort::REC, level);
            device_.MachEsJetzt();
        }
    }
    void Stop() override { device_.SimStop(); }

private:
    TPureTCP device_;
};

class TAvrNetIoRig : public TFamilyRig {
public:
    explicit TAvrNetIoRig(Word port)
    {
        device_.Host = "127.0.0.1";
        device_.PortNumber = port;
        device_.Timeout = DeviceTimeoutMs;
        device_.SimStart();
    }
    void Round(int round) override
    {
        // An output that changes every round: the digital out port has work.
        device_.setPinValue(0, round % 2 ? 5.0L : 0.0L);
        Step();
    }
    // After a given-up command the next goes out only once the line stayed
    // quiet for the time-out: the steps go on until it is out.
    void Step() override
    {
        device_.MachEsJetzt();
        (void)device_.RefusedReport();   // the hardware component's to show
    }
    void Stop() override { device_.SimStop(); }

private:
    TNetAVRTCP device_;
};

class TModbusTcpRig : public TFamilyRig {
public:
    explicit TModbusTcpRig(Word port)
    {
        for (const TDeviceRow* row : ModbusDeviceRows())
            if (std::string_view(row->Class.Name) == "TModbus_ReadRegs")
                device_.reset(static_cast<TModbusTCP*>(row->Class.Create(row->Class)));
        device_->PortNumber = port;
        device_->Timeout = DeviceTimeoutMs;
        device_->SimStart();
    }
    // A request, then steps until it is answered or abandoned.
    void Round(int) override
    {
        for (const Extended level : {5.0L, 0.0L}) {
            device_->TransmitPort().Pins[0]->SetValue(level);
            device_->MachEsJetzt();
        }
        device_->MachEsJetzt();
        StepUntil([&] { return device_->ReceivePort().Pins[TModbusTCP::BSY]->Value == 0.0L; },
                  [&] { device_->MachEsJetzt(); });
    }
    void Stop() override { device_->SimStop(); }

private:
    std::unique_ptr<TModbusTCP> device_;
};

class TModbusListRig : public TFamilyRig {
public:
    explicit TModbusListRig(Word port)
    {
        device_.Sequence.push_back(std::make_unique<TModbusRequest>());
        TModbusRequest& request = *device_.Sequence.back();
        request.Name = "Register";
        request.FunctionIndex = 2;
        request.RegisterAddress = 1;
        request.ResponseTimeout = DeviceTimeoutMs;
        request.Connection->Port = port;
        device_.RebuildPorts();
        device_.SimStart();
    }
    // A run of the sequence, then steps until it is over.
    void Round(int) override
    {
        TPin& clock = *device_.ControlPort().Pins[TMB_ControlPort::CLK];
        for (const Extended level : {5.0L, 0.0L}) {
            clock.SetValue(level);
            device_.MachEsJetzt();
        }
        StepUntil([&] { return device_.ControlPort().Pins[TMB_ControlPort::BSY]->Value == 0.0L; },
                  [&] { device_.MachEsJetzt(); });
    }
    void Stop() override { device_.SimStop(); }

private:
    TModbusList device_;
};

class TChannelLinkRig : public TFamilyRig {
public:
    explicit TChannelLinkRig(Word port)
    {
        device_.PortNumber = port;
        device_.setPinValue(1, 5.0L);   // EN
        device_.SimStart();
    }
    void Round(int round) override
    {
        device_.setPinValue(0, round);   // a new value to send every round
        device_.MachEsJetzt();
    }
    void Stop() override { device_.SimStop(); }

private:
    TTCP device_;
};

struct TFamily {
    const char* Name;
    THostileTcpPeer::TProtocol Protocol;
    std::function<std::unique_ptr<TFamilyRig>(Word port)> Make;
};

template <class Rig>
std::unique_ptr<TFamilyRig> MakeRig(Word port)
{
    return std::make_unique<Rig>(port);
}

const TFamily Families[] = {
    {"RawTcp", RawFrame, MakeRig<TRawTcpRig>},
    {"AvrNetIo", AvrCommand, MakeRig<TAvrNetIoRig>},
    {"ModbusTcp", ModbusRequest, MakeRig<TModbusTcpRig>},
    {"ModbusList", ModbusRequest, MakeRig<TModbusListRig>},
    {"ChannelLink", LinkRecord, MakeRig<TChannelLinkRig>},
};

const struct {
    const char* Name;
    THostileBehaviour Behaviour;
} Behaviours[] = {
    {"Honest", THostileBehaviour::Honest},
    {"Silent", THostileBehaviour::Silent},
    {"FloodLines", THostileBehaviour::FloodLines},
    {"FloodBytes", THostileBehaviour::FloodBytes},
    {"Duplicate", THostileBehaviour::Duplicate},
    {"Late", THostileBehaviour::Late},
    {"Garbage", THostileBehaviour::Garbage},
    {"Truncated", THostileBehaviour::Truncated},
    {"CloseMidAnswer", THostileBehaviour::CloseMidAnswer},
};

struct TCase {
    std::string Name;
    const TFamily* Family;
    THostileBehaviour Behaviour;
};

std::vector<TCase> Cases()
{
    std::vector<TCase> cases;
    for (const TFamily& family : Families)
        for (const auto& behaviour : Behaviours)
            cases.push_back({std::string(family.Name) + "_" + behaviour.Name, &family, behaviour.Behaviour});
    return cases;
}

class HostileTcpPeer : public ::testing::TestWithParam<TCase> {
protected:
    void TearDown() override
    {
        StopLinkPools();
        ResetGlobals();
    }
};

TEST_P(HostileTcpPeer, StepsComeBackAndMemoryStaysBounded)
{
    const TCase& c = GetParam();
    THostileTcpPeer peer(c.Behaviour, c.Family->Protocol);
    const std::size_t before = ResidentKb();
    const auto rig = c.Family->Make(peer.Port());
    // Each round's request reaches the peer before the next round, unless
    // the connection is gone.
    int rounds = 0;
    while (rounds < Rounds) {
        const int requests = peer.Requests();
        rig->Round(rounds++);
        if (!StepUntil([&] { return peer.Requests() > requests || (peer.Connections() > 0 && !peer.Connected()); },
                       [&] { rig->Step(); }))
            break;
    }
    const std::size_t after = ResidentKb();
    rig->Stop();
    EXPECT_EQ(rounds, Rounds);
    EXPECT_GE(peer.Requests(), 1);
    EXPECT_LT(after - std::min(after, before), GrowthBoundKb) << before << " kB before, " << after << " kB after";
}

INSTANTIATE_TEST_SUITE_P(FamiliesAndBehaviours, HostileTcpPeer, ::testing::ValuesIn(Cases()), TRowName());

} // namespace
