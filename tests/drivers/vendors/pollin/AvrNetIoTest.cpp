// The AVR-NET-IO board driver against a board of the test's on 127.0.0.1
// speaking the board's text protocol: one port per due step, the commands as
// bare text, the answers read up to a line feed, the analogue counts scaled
// by Vref, and a board that closes its socket reconnected only in the
// seconds 0 and 30 of the wall clock.
#include "dialogs/DLG_Default.h"
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/pollin/IO_Pollin_AVR_NET_IO.h"
#include "platform/Clock.h"
#include "support/DriverBench.h"
#include "support/ReadsBytes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <ostream>
#include <functional>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The board's answers are read as its bytes.
static_assert(ReadsOnlyBytes<decltype(&AvrNetIo::InputLevel)> && ReadsOnlyBytes<decltype(&AvrNetIo::AdcCount)> &&
              ReadsOnlyBytes<decltype(&AvrNetIo::Answer)>);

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
    // How the board answers command k of the connection (0 first), on the
    // program's fake clock: late by that many ms (an answer later than the
    // device's time-out waits until Release finds it due), trickling a byte
    // per 100 ms, twice, or not at all. The board moves the clock while the
    // device waits in its step, as the time of a late or missing answer.
    enum class THow { AtOnce, Late, Trickle, Twice, Never, Paused };
    struct TAnswering {
        THow How = THow::AtOnce;
        Int64 LateMs = 0;
    };
    void AnswerOnClock(TFakeClock& clock, Int64 timeoutMs, std::function<TAnswering(std::size_t)> how)
    {
        std::lock_guard lock(mutex_);
        clock_ = &clock;
        timeoutMs_ = timeoutMs;
        how_ = std::move(how);
    }
    // Sends the late answers that are due on the clock: between the
    // device's steps (an answer that comes inside another command's
    // exchange cannot be told from that command's: no answer names its
    // command). It returns once the device's end has them, so they do not
    // slip into the next step's exchange on the way.
    void Release()
    {
        std::lock_guard lock(mutex_);
        SendDue();
    }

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
                // An answer goes out as it is sent, not held for the last one's acknowledgement.
                const int on = 1;
                ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                std::lock_guard lock(mutex_);
                connection_ = connection;
                ++connections_;
                asked_ = 0;
                due_.clear();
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
                Send(Answer(command));
            }
        }
        if (connection >= 0)
            ::close(connection);
    }
    void Put(const std::string& bytes) { ::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // With mutex_ held.
    void Send(const std::string& answer)
    {
        if (!clock_) {
            Put(answer);
            return;
        }
        TAnswering how = how_(asked_++);
        if (answer.empty())
            how.How = THow::Never;
        const Int64 now = clock_->Nanoseconds() / 1'000'000;
        switch (how.How) {
        case THow::AtOnce:
            Put(answer);
            break;
        case THow::Twice:
            Put(answer + answer);
            break;
        case THow::Paused:
            // The line's first half, its end LateMs later.
            Put(answer.substr(0, answer.size() / 2));
            clock_->AdvanceMs(how.LateMs);
            Put(answer.substr(answer.size() / 2));
            break;
        case THow::Trickle:
            for (const char byte : answer) {
                clock_->AdvanceMs(100);
                Put(std::string(1, byte));
            }
            break;
        case THow::Late:
            if (how.LateMs <= timeoutMs_) {
                clock_->AdvanceMs(how.LateMs);
                Put(answer);
                break;
            }
            due_.emplace_back(now + how.LateMs, answer);
            [[fallthrough]];
        case THow::Never:
            clock_->AdvanceMs(timeoutMs_ + 1);
            break;
        }
    }
    // With mutex_ held.
    void SendDue()
    {
        const Int64 now = clock_->Nanoseconds() / 1'000'000;
        bool sent = false;
        while (!due_.empty() && due_.front().first <= now) {
            Put(due_.front().second);
            due_.erase(due_.begin());
            sent = true;
        }
        // Until the device's end acknowledged them (nothing unacknowledged
        // left in the send queue), bounded for a connection gone meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (int unacked = 0; sent && ::ioctl(connection_, SIOCOUTQ, &unacked) == 0 && unacked > 0 &&
                              std::chrono::steady_clock::now() < deadline;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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
    int connection_ = -1;
    TFakeClock* clock_ = nullptr;
    Int64 timeoutMs_ = 0;
    std::function<TAnswering(std::size_t)> how_;
    std::size_t asked_ = 0;
    std::vector<std::pair<Int64, std::string>> due_;   // late answers: at that many ms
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
    board.AnswerOnClock(bench.Clock(), 300, [](std::size_t) { return TAvrBoard::TAnswering{}; });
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

// A command of the analogue pass whose answer does not come within the
// time-out leaves its pin as it was, and the pass goes on with the next
// command (once the line stayed quiet for the time-out, so the late answer
// is never read for it): every channel the board answers is read before the
// turn moves on. Counts 100, 200, 300, 1023 (Vref 5000 mV).
TEST_F(AvrNetIoTest, TheAnaloguePassGoesOnAfterATimeOut)
{
    struct TCase {
        const char* Name;
        std::size_t Silent;   // the command of the connection that gets no answer
        std::size_t Kept;     // the pin that keeps its start value (4: none)
    };
    for (const TCase c : {TCase{"TheFirstConversion", 0, 4}, TCase{"Channel3", 3, 2}}) {
        SCOPED_TRACE(c.Name);
        TAvrBoard peer;
        TDriverBench bench("TNetAVRTCP");
        auto& device = OnBoard(bench, peer.Port());
        const std::array<const char*, 4> counts{"100\r\n", "200\r\n", "300\r\n", "1023\r\n"};
        for (int n = 1; n <= 4; ++n)
            peer.SetAdc(n, counts[std::size_t(n - 1)]);
        peer.AnswerOnClock(bench.Clock(), 1000, [c](std::size_t command) {
            return command == c.Silent ? TAvrBoard::TAnswering{TAvrBoard::THow::Never} : TAvrBoard::TAnswering{};
        });
        bench.Start();
        const auto& analog = device.Ports[0]->Pins;
        const auto commands = [&] {
            std::vector<std::string> analogue;
            for (const std::string& command : peer.Commands()) {
                if (command.rfind("GETADC", 0) != 0)
                    break;
                analogue.push_back(command);
            }
            return analogue;
        };
        for (int step = 0; step < 100 && peer.Commands().size() == commands().size(); ++step) {
            bench.Clock().AdvanceMs(100);
            peer.Release();
            bench.Step();
        }
        EXPECT_EQ(commands(), (std::vector<std::string>{"GETADC 1", "GETADC 1", "GETADC 2", "GETADC 3", "GETADC 4"}));
        const std::array<Extended, 4> volts{100 * 5.0L / 1023, 200 * 5.0L / 1023, 300 * 5.0L / 1023, 5.0L};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(double(analog[i]->Value), i == c.Kept ? 0.0 : double(volts[i]), 1e-9) << "AI" << i;
        bench.Stop();
    }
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
    // Twice the three bytes of the second "1", and what came of the answer
    // longer than any before it was given up (the rest goes from the line
    // while the wait for quiet lasts).
    EXPECT_GT(device.Dropped, 3u + 3u);
    EXPECT_LT(device.Dropped, 3u + 3u + 37u);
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

// How the board answers: the first read command of the run (the analogue
// pass's stale conversion is the first command; the second is channel 1's)
// or every command.
struct TAnsweringRow {
    const char* Name;
    TAvrBoard::THow How;
    Int64 LateMs = 0;
    bool Always = false;
};

void PrintTo(const TAnsweringRow& row, std::ostream* out)
{
    *out << row.Name;
}

const TAnsweringRow AnsweringRows[] = {
    {"Late500", TAvrBoard::THow::Late, 500},
    {"Late1100", TAvrBoard::THow::Late, 1100},
    {"Late2500", TAvrBoard::THow::Late, 2500},
    {"Late5000", TAvrBoard::THow::Late, 5000},
    {"AlwaysLate500", TAvrBoard::THow::Late, 500, true},
    {"AlwaysLate1100", TAvrBoard::THow::Late, 1100, true},
    {"Twice", TAvrBoard::THow::Twice},
    {"AlwaysTwice", TAvrBoard::THow::Twice, 0, true},
    {"TricklingByteEvery100ms", TAvrBoard::THow::Trickle, 0, true},
    // A line whose end comes after its first half, within the time-out.
    {"PausedMidway300", TAvrBoard::THow::Paused, 300},
    {"PausedMidway800", TAvrBoard::THow::Paused, 800},
    {"AlwaysPausedMidway300", TAvrBoard::THow::Paused, 300, true},
    {"AlwaysPausedMidway800", TAvrBoard::THow::Paused, 800, true},
    {"Silent", TAvrBoard::THow::Never},
    {"AlwaysSilent", TAvrBoard::THow::Never, 0, true},
};

class AvrAnswering : public AvrNetIoTest, public ::testing::WithParamInterface<TAnsweringRow> {};

// Counts 1023, 512, 256 and 100 on the analogue channels (Vref 5000 mV:
// count x 5 / 1023 V), inputs 1, 0, 1, 1; read time-out 1000 ms. An answer
// within the time-out is read; a later one never, for no command: every
// value a pin shows, at every step, is its start value or its own right
// one, and once the board answers in time again every pin reads right.
TEST_P(AvrAnswering, EachAnswerReadsOnItsOwnChannelOrNotAtAll)
{
    const TAnsweringRow& row = GetParam();
    TDriverBench bench("TNetAVRTCP");
    auto& device = OnBoard(bench, board.Port());
    const std::array<const char*, 4> counts{"1023\r\n", "512\r\n", "256\r\n", "100\r\n"};
    const std::array<Extended, 4> volts{5.0L, 512 * 5.0L / 1023, 256 * 5.0L / 1023, 100 * 5.0L / 1023};
    const std::array<bool, 4> levels{true, false, true, true};
    for (int n = 1; n <= 4; ++n) {
        board.SetAdc(n, counts[std::size_t(n - 1)]);
        board.SetInput(n, levels[std::size_t(n - 1)] ? "1\r\n" : "0\r\n");
    }
    board.AnswerOnClock(bench.Clock(), 1000, [row](std::size_t command) {
        return command == 1 || row.Always ? TAvrBoard::TAnswering{row.How, row.LateMs} : TAvrBoard::TAnswering{};
    });
    bench.Start();
    ASSERT_TRUE(device.Connection && device.Connection->Client.Connected());
    const auto& analog = device.Ports[0]->Pins;
    const auto& inputs = device.Ports[2]->Pins;
    for (int step = 0; step < 100; ++step) {
        SCOPED_TRACE(step);
        bench.Clock().AdvanceMs(100);
        board.Release();
        bench.Step();
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(analog[i]->Value == 0.0L || std::abs(double(analog[i]->Value - volts[i])) < 1e-9)
                << "AI" << i << " " << double(analog[i]->Value);
            EXPECT_TRUE(!inputs[i]->GetLogic() || levels[i]) << "DI" << i;
        }
    }
    const bool neverRead = row.Always && (row.How == TAvrBoard::THow::Never || row.LateMs > 1000);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(double(analog[i]->Value), neverRead ? 0.0 : double(volts[i]), 1e-9) << "AI" << i;
        EXPECT_EQ(inputs[i]->GetLogic(), !neverRead && levels[i]) << "DI" << i;
    }
    EXPECT_TRUE(device.Connection->Client.Connected());
    bench.Stop();
}

INSTANTIATE_TEST_SUITE_P(Answers, AvrAnswering, ::testing::ValuesIn(AnsweringRows),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
