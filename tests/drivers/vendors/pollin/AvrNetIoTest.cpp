// The AVR-NET-IO board driver against a board of the test's on 127.0.0.1
// speaking the board's text protocol: one port per due step, the commands as
// bare text, the answers read up to a line feed, the analogue counts scaled
// by Vref, and a board that closes its socket reconnected only in the
// seconds 0 and 30 of the wall clock.
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/pollin/IO_Pollin_AVR_NET_IO.h"
#include "platform/Clock.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The board: answers "GETPORT n" with its input n, "GETADC n" with its count
// n (or a text set for it), "SETPORT n.v" with "OK"; keeps every command as
// it came. One connection at a time; Hangup closes the present one.
class TAvrBoard {
public:
    TAvrBoard()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        ::listen(listener_, 4);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TAvrBoard()
    {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }

    Word Port() const { return port_; }
    std::vector<std::string> Commands()
    {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    std::string Bytes()
    {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        commands_.clear();
        bytes_.clear();
    }
    void SetInput(int n, const std::string& answer)
    {
        std::lock_guard lock(mutex_);
        inputs_[std::size_t(n - 1)] = answer;
    }
    void SetAdc(int n, const std::string& answer)
    {
        std::lock_guard lock(mutex_);
        adc_[std::size_t(n - 1)] = answer;
    }
    void Hangup() { hangup_ = true; }
    int Connections() const { return connections_; }

private:
    void Serve()
    {
        int connection = -1;
        std::string held;
        while (!stop_) {
            if (connection >= 0 && hangup_) {
                ::close(connection);
                connection = -1;
                hangup_ = false;
            }
            pollfd ready{connection >= 0 ? connection : listener_, POLLIN, 0};
            if (::poll(&ready, 1, 5) <= 0)
                continue;
            if (connection < 0) {
                connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                ++connections_;
                held.clear();
                continue;
            }
            char buffer[256];
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ::close(connection);
                connection = -1;
                continue;
            }
            held.append(buffer, std::size_t(got));
            std::lock_guard lock(mutex_);
            bytes_.append(buffer, std::size_t(got));
            for (std::string command; !(command = Cut(held)).empty();) {
                commands_.push_back(command);
                const std::string answer = Answer(command);
                ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
        }
        if (connection >= 0)
            ::close(connection);
    }
    // Commands have no end mark: each is known by its form.
    static std::string Cut(std::string& held)
    {
        for (const auto& [start, size] : {std::pair{"SETPORT ", 11u}, {"GETPORT ", 9u}, {"GETADC ", 8u}}) {
            if (held.rfind(start, 0) == 0 && held.size() >= size) {
                const std::string command = held.substr(0, size);
                held.erase(0, size);
                return command;
            }
        }
        return {};
    }
    std::string Answer(const std::string& command) const
    {
        const std::size_t n = std::size_t(command[command.rfind(' ') + 1] - '1');
        if (command.rfind("GETPORT", 0) == 0)
            return n < 4 ? inputs_[n] : "";
        if (command.rfind("GETADC", 0) == 0)
            return n < 4 ? adc_[n] : "";
        return "OK\r\n";
    }

    int listener_ = -1;
    Word port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> commands_;
    std::string bytes_;
    std::array<std::string, 4> inputs_{"0\r\n", "0\r\n", "0\r\n", "0\r\n"};
    std::array<std::string, 4> adc_{"0\r\n", "0\r\n", "0\r\n", "0\r\n"};
    std::atomic<bool> hangup_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// No test starts the board with its private default address.
TNetAVRTCP& OnBoard(TDriverBench& bench, Word port)
{
    auto& device = bench.DeviceAs<TNetAVRTCP>();
    device.Host = "127.0.0.1";
    device.PortNumber = port;
    return device;
}

// A wall clock at hh:mm:ss of some day.
TDateTime AtSecond(int minute, int second)
{
    return 46000 + (10 * 3600 + minute * 60 + second) / 86400.0;
}

class AvrNetIoTest : public ::testing::Test {
protected:
    void SetUp() override { TDriverBench::RegisterRows(VendorDeviceRows()); }
    TAvrBoard board;
};

TEST_F(AvrNetIoTest, OnePortPerStepFullCycleInThreeSteps)
{
    TDriverBench bench("TNetAVRTCP");
    auto& device = OnBoard(bench, board.Port());
    board.SetAdc(1, "1023\r\n");
    board.SetAdc(2, "512\r\n");
    board.SetInput(1, "1\r\n");
    board.SetInput(3, "x\r\n");
    bench.SetInput(3, true);   // DO3
    bench.Start();
    ASSERT_TRUE(device.Connection && device.Connection->Client.Connected());
    const auto& analog = device.Ports[0]->Pins;
    const auto& inputs = device.Ports[2]->Pins;
    bench.Step();
    EXPECT_EQ(board.Commands(),
              (std::vector<std::string>{"GETADC 1", "GETADC 1", "GETADC 2", "GETADC 3", "GETADC 4"}));
    EXPECT_DOUBLE_EQ(double(analog[0]->Value), 5.0);
    EXPECT_NEAR(double(analog[1]->Value), 2.502, 0.0005);
    EXPECT_EQ(analog[2]->Value, 0.0L);
    board.Clear();
    bench.Step();
    // Only the output that changed, as bare text.
    EXPECT_EQ(board.Bytes(), "SETPORT 4.1");
    board.Clear();
    bench.Step();
    EXPECT_EQ(board.Commands(), (std::vector<std::string>{"GETPORT 1", "GETPORT 2", "GETPORT 3", "GETPORT 4"}));
    EXPECT_TRUE(inputs[0]->GetLogic());
    EXPECT_FALSE(inputs[1]->GetLogic());
    board.Clear();
    bench.Step();
    EXPECT_EQ(board.Commands().size(), 5u);   // the analogue port again
    board.Clear();
    bench.Step();
    EXPECT_TRUE(board.Commands().empty());   // no output changed
    bench.Stop();
}

// The start is the board's own: the board is a client whatever role its
// record holds, and the raw TCP device's start, which would reset its
// transmit and receive ports (here the board's ports of other classes) and
// write into them as if they were, is not run.
TEST_F(AvrNetIoTest, TheStartIsTheBoardsOwnAsAClient)
{
    TDriverBench bench("TNetAVRTCP");
    auto& device = OnBoard(bench, board.Port());
    device.Role = TPureTCP::ServerRole;
    for (const auto& port : device.Ports)
        static_cast<TNetAVRPort&>(*port).Device = &device;
    bench.Start();
    ASSERT_TRUE(device.Connection && device.Connection->Client.Connected());
    for (const auto& port : device.Ports)
        EXPECT_EQ(static_cast<TNetAVRPort&>(*port).Device, &device);
    EXPECT_EQ(device.AnalogPort().Vref, 5000);
    bench.Stop();
    EXPECT_FALSE(device.Connection->Client.Connected());
}

TEST_F(AvrNetIoTest, RequestDelayPacesTheTurns)
{
    TDriverBench bench("TNetAVRTCP");
    auto& device = OnBoard(bench, board.Port());
    device.RequestDelay = 300;
    bench.Start();
    bench.Step(99);
    EXPECT_TRUE(board.Commands().empty());
    bench.Step();
    EXPECT_EQ(board.Commands().size(), 5u);
    bench.Step(99);
    EXPECT_EQ(board.Commands().size(), 5u);
    bench.Stop();
}

TEST_F(AvrNetIoTest, AnswersThatAreNoValues)
{
    TDriverBench bench("TNetAVRTCP");
    auto& device = OnBoard(bench, board.Port());
    device.Timeout = 300;
    board.SetAdc(1, "100\r\n");
    board.SetAdc(2, "abc\r\n");
    board.SetInput(1, "1\r\n");
    board.SetInput(2, "");   // silent: the pass ends
    board.SetInput(3, "1\r\n");
    bench.Start();
    const auto& analog = device.Ports[0]->Pins;
    analog[1]->SetValue(1.5L);
    bench.Step();
    EXPECT_NEAR(double(analog[0]->Value), 100 * 5.0 / 1023, 1e-9);
    EXPECT_EQ(analog[1]->Value, 1.5L);
    bench.Step(2);
    EXPECT_EQ(board.Commands().back(), "GETPORT 2");
    EXPECT_TRUE(device.Ports[2]->Pins[0]->GetLogic());
    EXPECT_FALSE(device.Ports[2]->Pins[2]->GetLogic());
    EXPECT_TRUE(device.Connection->Client.Connected());
    bench.Stop();
}

// A second answer to one command and the rest of an answer longer than any
// are dropped and counted; the run reports the first drop once.
TEST_F(AvrNetIoTest, BytesThatAnswerNoCommandAreDroppedAndReportedOnce)
{
    TDriverBench bench("TNetAVRTCP");
    auto& device = OnBoard(bench, board.Port());
    board.SetAdc(1, "1\r\n1\r\n");
    board.SetAdc(2, std::string(100, '7') + "\r\n");
    bench.Start();
    const auto& analog = device.Ports[0]->Pins;
    analog[1]->SetValue(1.5L);
    bench.Step();
    // Twice the three bytes of the second "1", then 36 digits and the
    // carriage return past the longest answer.
    EXPECT_EQ(device.Dropped, 3u + 3u + 37u);
    EXPECT_NEAR(double(analog[0]->Value), 5.0 / 1023, 1e-9);
    EXPECT_EQ(analog[1]->Value, 1.5L);
    bench.Step(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(bench.Boxes().size(), 1u);
    bench.Stop();
}

TEST_F(AvrNetIoTest, ClosedSocketReconnectsAtSecondZeroOrThirty)
{
    TDriverBench bench("TNetAVRTCP");
    auto& device = OnBoard(bench, board.Port());
    bench.Clock().SetNow(AtSecond(5, 10));
    bench.Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (board.Connections() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(board.Connections(), 1);
    bench.Step();
    board.Hangup();
    // The next exchange finds the connection closed.
    while (device.Connection->Client.Connected() && std::chrono::steady_clock::now() < deadline)
        bench.Step();
    ASSERT_FALSE(device.Connection->Client.Connected());
    bench.Clock().SetNow(AtSecond(5, 29));
    bench.Step(500);
    EXPECT_EQ(board.Connections(), 1);
    bench.Clock().SetNow(AtSecond(5, 30));
    while (board.Connections() < 2 && std::chrono::steady_clock::now() < deadline)
        bench.Step();
    EXPECT_EQ(board.Connections(), 2);
    bench.Stop();
}

// An output that changed while the connection broke reaches the board after
// the reconnect; the turn stays with the port whose exchange failed.
TEST_F(AvrNetIoTest, AnOutputTheLostConnectionDidNotTakeIsSentAfterTheReconnect)
{
    TDriverBench bench("TNetAVRTCP");
    auto& device = OnBoard(bench, board.Port());
    bench.Clock().SetNow(AtSecond(7, 10));
    bench.Start();
    ASSERT_TRUE(device.Connection && device.Connection->Client.Connected());
    bench.Step();   // the analogue port
    board.Hangup();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));   // the board has closed its end
    bench.SetInput(0, true);   // DO0
    bench.Step();
    ASSERT_FALSE(device.Connection->Client.Connected());
    EXPECT_EQ(device.PortTurn, 1);
    board.Clear();
    bench.Clock().SetNow(AtSecond(7, 30));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!device.Connection->Client.Connected() && std::chrono::steady_clock::now() < deadline)
        bench.Step();
    ASSERT_TRUE(device.Connection->Client.Connected());
    bench.Step();
    // The output port's turn comes first after the reconnect.
    ASSERT_FALSE(board.Commands().empty());
    EXPECT_EQ(board.Commands().front(), "SETPORT 1.1");
    bench.Stop();
}

TEST_F(AvrNetIoTest, SettingsRowsAndRecord)
{
    TDriverBench bench("TNetAVRTCP");
    bench.Settings(TDriverBench::Ok, [](TSettingsPage& page) {
        page.SetText("Host [IP]", "127.0.0.1");
        page.SetText("Port [TCP]", "5000");
        page.Set("Request Delay [ms]", 600);
        page.Set("Vref [mV]", 4096);
    });
    const auto& device = bench.DeviceAs<TNetAVRTCP>();
    EXPECT_EQ(device.Host, "127.0.0.1");
    EXPECT_EQ(device.PortNumber, 5000);
    EXPECT_EQ(device.RequestDelay, 600);
    EXPECT_EQ(device.AnalogPort().Vref, 4096);
    EXPECT_TRUE(bench.RecordReadsBack());
    EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) { page.Set("Vref [mV]", 1000); }));
}

// The board's own name and help page, not those of the raw TCP device it
// is built on: on the symbol's device list, as the settings' title.
TEST_F(AvrNetIoTest, NamedAndHelpedAsTheBoard)
{
    TDriverBench bench("TNetAVRTCP");
    EXPECT_EQ(bench.Device().PortName, "AVR-NET-IO");
    EXPECT_EQ(bench.Device().HelpContext, 37310);
    bench.Settings(TDriverBench::Cancel, [](TSettingsPage& page) {
        EXPECT_EQ(page.Dialog().windowTitle(), QStringLiteral("AVR-NET-IO"));
    });
}

} // namespace
