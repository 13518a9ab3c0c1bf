// Network modules on the other end of the link: responders bound to
// 127.0.0.x that answer on a thread of their own (the link blocks the main
// thread while it waits), a module that answers probe, configuration and
// version requests as scripted, a discovery responder, and the Garlo's
// registers that both the network and the serial model keep; the rigs that
// put a module's model, network or serial, and its device on a bench.
#pragma once

#include "drivers/vendors/quorin/QuorinModule.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "engine/Globals.h"
#include "hardware/framework/TcpSocket.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"
#include "support/DriverBench.h"
#include "support/UdpPeer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A socket on address:port whose datagrams are answered, on its thread, with
// whatever Answer gives (none, one or more datagrams, back to the sender).
// The thread ends and is joined before the responder goes.
class TUdpResponder {
public:
    using TAnswer = std::function<std::vector<std::string>(const std::string& request)>;

    TUdpResponder(const char* address, std::uint16_t port, TAnswer answer)
        : peer_(address, port), answer_(std::move(answer)), thread_([this] { Run(); })
    {
    }
    ~TUdpResponder()
    {
        stop_ = true;
        thread_.join();
    }
    TUdpResponder(const TUdpResponder&) = delete;
    TUdpResponder& operator=(const TUdpResponder&) = delete;

    bool Bound() const { return peer_.Bound(); }
    std::uint16_t Port() const { return peer_.Port(); }

private:
    void Run()
    {
        while (!stop_) {
            const auto request = peer_.Receive(10);
            if (!request)
                continue;
            for (const std::string& reply : answer_(request->Bytes))
                peer_.SendTo(request->From, reply);
        }
    }

    TUdpPeer peer_;
    TAnswer answer_;
    std::atomic<bool> stop_{false};
    std::thread thread_;   // last: starts when the rest is ready, joined first
};

// The four octets of a dotted address, first octet first.
inline std::string AddressOctets(const std::string& dotted)
{
    std::string octets;
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = dotted.find('.', at);
        octets += static_cast<char>(std::stoi(dotted.substr(at, end - at)));
        at = end + 1;
    }
    return octets;
}

// What a module answers the discovery with: "Ravlin!" and its address.
inline std::string DiscoveryAnswer(const std::string& dotted)
{
    return "Ravlin!" + AddressOctets(dotted);
}

// A network module as the link sees it: "Ravlin!" to "Ravlin?", its
// configuration record to "GETCONFIG" (port, address, name), its version to
// "VERSINFO" (type in byte 1), and data frames answered by Frame.
struct TRavlinScript {
    std::string ProbeAnswer = "Ravlin!";
    std::size_t ConfigSize = 40;   // another length: a misbehaving module
    bool Version = true;           // false: no answer to "VERSINFO"
    bool Silent = false;           // answers nothing at all
};

class TRavlinModuleModel {
public:
    using TScript = TRavlinScript;
    // The frame's payload and expected length; the reply datagrams.
    using TFrame = std::function<std::vector<std::string>(std::string_view payload, unsigned char expected)>;

    TRavlinModuleModel(const char* address, std::uint16_t port, std::string name, unsigned char type,
                       TScript script = {}, TFrame frame = {})
        : Address(address), name_(std::move(name)), type_(type), script_(std::move(script)), frame_(std::move(frame)),
          responder_(address, port, [this](const std::string& request) { return Answer(request); })
    {
    }

    const std::string Address;
    std::uint16_t Port() const { return responder_.Port(); }
    bool Bound() const { return responder_.Bound(); }
    // Every request in order.
    std::vector<std::string> Requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string ConfigRecord() const
    {
        std::string record(40, '\0');
        record[0] = static_cast<char>(Port() & 0xFF);
        record[1] = static_cast<char>(Port() >> 8);
        record.replace(2, 4, AddressOctets(Address));
        record.replace(22, std::min<std::size_t>(name_.size(), 18), name_.substr(0, 18));
        record.resize(script_.ConfigSize, 'x');
        return record;
    }

private:
    std::vector<std::string> Answer(const std::string& request)
    {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        if (script_.Silent)
            return {};
        if (request == "Ravlin?")
            return {script_.ProbeAnswer};
        if (request == "GETCONFIG")
            return {ConfigRecord()};
        if (request == "VERSINFO")
        {
            if (!script_.Version)
                return {};
            std::string version(8, '\1');
            version[1] = static_cast<char>(type_);
            return {version};
        }
        if (frame_ && request.size() >= 8 && request.compare(0, 6, "TXDATA") == 0)
            return frame_(std::string_view(request).substr(6, request.size() - 8),
                          static_cast<unsigned char>(request[request.size() - 2]));
        return {};
    }

    std::string name_;
    unsigned char type_;
    TScript script_;
    TFrame frame_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    TUdpResponder responder_;   // last: answers only once the rest is there
};

// A module of the family on the network whose registers answer every frame
// of RequestSize bytes (TRegs::Answer); replies scripted in place of the
// module's own go first (an empty one: silence).
template <class TRegs, std::size_t RequestSize>
class TRegisterModuleModel {
public:
    TRegisterModuleModel(const char* address, std::uint16_t port, const char* name, unsigned char type)
        : Module(address, port, name, type, {},
                 [this](std::string_view payload, unsigned char) { return Frame(payload); })
    {
    }

    // Under the lock: the registers and the scripted replies.
    template <class F>
    auto With(F change)
    {
        std::lock_guard lock(mutex_);
        return change(registers_, scripted_);
    }
    TRegs Registers()
    {
        return With([](TRegs& r, auto&) { return r; });
    }

private:
    std::vector<std::string> Frame(std::string_view payload)
    {
        std::lock_guard lock(mutex_);
        if (payload.size() != RequestSize)
            return {};
        const std::string answer = registers_.Answer(payload);
        if (scripted_.empty())
            return {answer};
        const std::string reply = scripted_.front();
        scripted_.pop_front();
        return reply.empty() ? std::vector<std::string>{} : std::vector<std::string>{reply};
    }

    std::mutex mutex_;
    TRegs registers_;
    std::deque<std::string> scripted_;

public:
    // Last: its thread answers only once the registers exist, and ends first.
    TRavlinModuleModel Module;
};

// A network module's model at host, and a bench whose device of class
// deviceClass is pointed at it.
template <class TModel, class TDevice>
struct TRavlinNetRig {
    TRavlinNetRig(const char* deviceClass, const char* host, std::uint16_t port) : Model(host, port), Bench(deviceClass)
    {
        Device.Host = host;
        Device.Port = port;
    }
    TModel Model;
    TDriverBench Bench;
    TDevice& Device = Bench.DeviceAs<TDevice>();
};

// A module's serial model on a pty behind COM 3, and a bench whose device of
// class deviceClass uses that port.
template <class TModel, class TDevice>
struct TQuorinSerialRig {
    explicit TQuorinSerialRig(const char* deviceClass) : Bench(deviceClass)
    {
        Folder.Map({{3, Pty.PortName()}});
        Device.SetComPort(3);
    }
    TPtyPair Pty;
    TDriverBench Bench;
    // After the bench, whose program folder it replaces.
    TComPortFolder Folder;
    TModel Model{Pty.Device};
    TDevice& Device = Bench.DeviceAs<TDevice>();
};

// What the module's port row of the settings tells for a text that is no port.
inline AnsiString PortRowMessage(const AnsiString& typed)
{
    try {
        PortNumberFromText(typed);
    } catch (const EConvertError& refused) {
        return refused.what();
    }
    return "(taken)";
}

// Modules on 127.0.0.x, the list file in a folder of the test's own, and
// short waits.
class RavlinNetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        TUdpPeer free("127.0.0.1");
        port_ = free.Port();
        RavlinNet().ModulePort = port_;
        RavlinNet().SilenceMs = 600;
        RavlinNet().AnswerMs = 1200;
        // The modules' threads get real time in each pass of a wait.
        TDriverBench::PeerIdleRealTime = std::chrono::microseconds(200);
    }
    void TearDown() override
    {
        TDriverBench::PeerIdleRealTime = {};
        qunsetenv("XDG_DATA_HOME");
        ResetGlobals();
    }
    // Steps until the device sent its next request, then until its reply
    // was looked at, in at most receiveSteps steps.
    static void Exchange(TDriverBench& bench, Integer receiveSteps = 1)
    {
        auto& device = bench.DeviceAs<TQuorinModule>();
        for (Integer i = 0; i < 30000 && !device.Awaiting(); ++i)
            bench.Step();
        ASSERT_TRUE(device.Awaiting());
        for (Integer i = 0; i < receiveSteps && device.Awaiting(); ++i)
            bench.Step();
        EXPECT_FALSE(device.Awaiting());
    }
    void WriteList(const std::string& lines)
    {
        QFile file(QString::fromStdString(RavlinConfigFolder() + RavlinListFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.data(), qint64(lines.size()));
    }
    std::string Listed(const std::string& address) const
    {
        return address + " - " + std::to_string(port_);
    }

    QTemporaryDir data_;
    std::uint16_t port_ = 0;
};

