// The transports against real peers: a pseudo-terminal behind a COM number,
// a listening socket and a datagram socket on 127.0.0.1, and a scripted HID
// device. Every transport keeps the same contract (open, write, wait, read
// in parts, purge, close); the UDP socket's datagrams are checked apart.
#include "hardware/framework/ByteStuffing.h"
#include "hardware/framework/LineFramer.h"
#include "hardware/framework/ReplyWait.h"
#include "hardware/framework/SnmpMessage.h"
#include "hardware/framework/Transport.h"
#include "hardware/framework/ValueLine.h"
#include "platform/UdpClient.h"

#include "fakes/ComPortFolder.h"
#include "fakes/FakeHid.h"
#include "fakes/PtyPair.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// The doors to a device take and give its bytes only: a text or a string of
// any bytes reaches none of them without FromText or the byte constructor,
// and nothing read is a string a text function takes.
template <class Door, class Bytes>
concept Writes = requires(Door& door, const Bytes& bytes) { door.Write(bytes); };
template <class Door, class Bytes>
concept Sends = requires(Door& door, const Bytes& bytes) { door.Send(bytes); };
static_assert(Writes<TTransport, TDeviceBytes> && Writes<TTcpConnection, TDeviceBytes>);
static_assert(!Writes<TTransport, std::string> && !Writes<TTransport, std::string_view> &&
              !Writes<TTransport, const char*>);
static_assert(!Writes<TTcpConnection, std::string> && !Writes<TTcpConnection, std::string_view>);
static_assert(Sends<TUdpClient, TDeviceBytes> && !Sends<TUdpClient, std::string> &&
              !Sends<TUdpClient, std::string_view>);
static_assert(std::is_same_v<decltype(std::declval<TTransport&>().Read(1)), TDeviceBytes>);
static_assert(!std::is_invocable_v<decltype(&TTransport::ReadInto), TTransport&, std::string&, std::size_t>);
// What is read, received, held or cut into frames above the transports is
// the device's bytes as well: no read fills a string or a raw buffer.
template <class Door, class Into>
concept ReceivesInto = requires(Door& door, Into into) { door.Receive(into, Integer(1), Integer(0)); };
static_assert(ReceivesInto<TUdpClient, TDeviceBytes&> && !ReceivesInto<TUdpClient, std::string&> &&
              !ReceivesInto<TUdpClient, char*>);
static_assert(std::is_same_v<decltype(TTcpConnection::Input), TDeviceBytes>);
template <class Held>
concept RestAfter = requires(TReplyWait& wait, TTransport& line, const Held& held) {
    { wait.ReadRest(line, held, 1, 1) } -> std::same_as<std::optional<TDeviceBytes>>;
};
static_assert(RestAfter<TDeviceBytes> && !RestAfter<std::string>);
template <class Held>
concept AnswerOn = requires(TReplyWait& wait, TTransport& line, const TLineFramer& framer, Held& held) {
    { wait.AnswerFrame(line, framer, held) } -> std::same_as<std::optional<TDeviceBytes>>;
};
static_assert(AnswerOn<TDeviceBytes> && !AnswerOn<std::string>);
template <class Frame>
concept AnswerAmong = requires(TReplyWait& wait, std::vector<Frame> frames) {
    { wait.Answer(std::move(frames), 1, false) } -> std::same_as<std::optional<TDeviceBytes>>;
};
static_assert(AnswerAmong<TDeviceBytes> && !AnswerAmong<std::string>);
// A frame's shape is judged on its bytes, never on a text.
static_assert(std::is_constructible_v<TReplyWait::TFits, bool (*)(const TDeviceBytes&)> &&
              !std::is_constructible_v<TReplyWait::TFits, bool (*)(std::string_view)>);
static_assert(std::is_same_v<decltype(std::declval<const TLineFramer&>().Take(std::declval<TDeviceBytes&>())),
                             std::optional<TDeviceBytes>>);
template <class Report>
concept ReportInto = requires(THidTransport& hid, Report& report) { hid.ReadReport(report); };
static_assert(ReportInto<TDeviceBytes> && !ReportInto<std::string>);
// The readers of what a device sent (a value line, a stuffed frame, a
// datagram) take its bytes: a string or a literal handed to one does not
// compile, and the packet that goes out is the device's bytes.
template <class Reader, class... Args>
concept ReadsWith = std::is_invocable_v<Reader, Args...>;
static_assert(ReadsWith<decltype(&SetChannelsFromLine), TIOPort&, const TDeviceBytes&, Byte> &&
              !ReadsWith<decltype(&SetChannelsFromLine), TIOPort&, const std::string&, Byte> &&
              !ReadsWith<decltype(&SetChannelsFromLine), TIOPort&, std::string_view, Byte> &&
              !ReadsWith<decltype(&SetChannelsFromLine), TIOPort&, const char*, Byte>);
static_assert(ReadsWith<decltype(&SplitValueLine), const TDeviceBytes&, Byte> &&
              !ReadsWith<decltype(&SplitValueLine), const std::string&, Byte> &&
              !ReadsWith<decltype(&SplitValueLine), const char (&)[4], Byte>);
static_assert(ReadsWith<decltype(&TByteStuffing::Take), const TByteStuffing&, const TDeviceBytes&, std::size_t&, Byte&> &&
              !ReadsWith<decltype(&TByteStuffing::Take), const TByteStuffing&, std::string_view, std::size_t&, Byte&>);
template <class Bytes>
concept SnmpDecodes = requires(const Bytes& bytes, Snmp::TMessage& message) { Snmp::Decode(bytes, message); };
static_assert(SnmpDecodes<TDeviceBytes> && !SnmpDecodes<std::string> && !SnmpDecodes<std::string_view>);
template <class Bytes>
concept SnmpEncodesInto = requires(const Snmp::TMessage& message, Bytes& out) { Snmp::Encode(message, out); };
static_assert(SnmpEncodesInto<TDeviceBytes> && !SnmpEncodesInto<std::string>);
static_assert(std::is_same_v<decltype(Snmp::Encode(std::declval<const Snmp::TMessage&>())),
                             std::optional<TDeviceBytes>>);
static_assert(std::is_same_v<decltype(Snmp::TMessage::Community), TDeviceBytes>);

constexpr int PeerWaitMs = 5000;
// The longest reply of the test's TCP protocol.
constexpr std::size_t TcpKeep = 1000;

std::string AllByteValues()
{
    std::string bytes(256, '\0');
    for (int i = 0; i < 256; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(i);
    return bytes;
}

// A socket of the test on 127.0.0.1, closed with the object.
class TSocket {
public:
    explicit TSocket(int type) : fd_(::socket(AF_INET, type | SOCK_CLOEXEC, 0))
    {
        if (fd_ < 0)
            throw std::runtime_error("no socket");
    }
    explicit TSocket(int fd, bool) : fd_(fd) {}
    ~TSocket() { ::close(fd_); }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;

    int Fd() const { return fd_; }
    // Binds to 127.0.0.1 on a free port; the port.
    Word BindLoopback()
    {
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no port");
        return ntohs(address.sin_port);
    }
    // What arrives until count bytes are there or the wait ran out.
    std::string Receive(std::size_t count) const
    {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PeerWaitMs);
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd fd{fd_, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            char chunk[2048];
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got <= 0)
                break;
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        return bytes;
    }

    static sockaddr_in Loopback(Word port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

private:
    int fd_;
};

// One transport with the peer at its other end.
class TRig {
public:
    virtual ~TRig() = default;
    std::unique_ptr<TTransport> Transport;
    // Called once after the transport opened.
    virtual void Opened() {}
    virtual void PeerSend(const std::string& bytes) = 0;
    virtual std::string PeerReceive(std::size_t count) = 0;
};

class TComRig : public TRig {
public:
    static constexpr TPort Com = 5;
    TComRig()
    {
        folder_.Map({{Com, pty_.PortName()}});
        Transport = std::make_unique<TComTransport>(Com);
    }
    ~TComRig() override { Transport.reset(); }
    void PeerSend(const std::string& bytes) override { pty_.Device.Write(bytes); }
    std::string PeerReceive(std::size_t count) override { return pty_.Device.Read(count, PeerWaitMs); }

private:
    TComPortFolder folder_;
    TPtyPair pty_;
};

class TTcpRig : public TRig {
public:
    TTcpRig()
    {
        const Word port = listener_.BindLoopback();
        if (::listen(listener_.Fd(), 1) != 0)
            throw std::runtime_error("no listener");
        Transport = std::make_unique<TTcpTransport>("127.0.0.1", port, PeerWaitMs, TcpKeep);
    }
    void Opened() override { peer_ = std::make_unique<TSocket>(::accept4(listener_.Fd(), nullptr, nullptr, SOCK_CLOEXEC), true); }
    void PeerSend(const std::string& bytes) override { ::send(peer_->Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    std::string PeerReceive(std::size_t count) override { return peer_->Receive(count); }

private:
    TSocket listener_{SOCK_STREAM};
    std::unique_ptr<TSocket> peer_;
};

class TUdpRig : public TRig {
public:
    TUdpRig() { Transport = std::make_unique<TUdpTransport>("127.0.0.1", peer_.BindLoopback(), 0); }
    void PeerSend(const std::string& bytes) override
    {
        const sockaddr_in to = TSocket::Loopback(static_cast<TUdpTransport&>(*Transport).LocalPort());
        ::sendto(peer_.Fd(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    std::string PeerReceive(std::size_t count) override { return peer_.Receive(count); }

private:
    TSocket peer_{SOCK_DGRAM};
};

class THidRig : public TRig {
public:
    THidRig()
    {
        device_ = &hid_.Add("/dev/hidraw0", "Acme", 0x1111, 0x2222, "Meter");
        Transport = std::make_unique<THidTransport>("/dev/hidraw0");
    }
    ~THidRig() override { Transport.reset(); }
    void PeerSend(const std::string& bytes) override { device_->Reports.emplace_back(bytes.begin(), bytes.end()); }
    std::string PeerReceive(std::size_t) override
    {
        std::string bytes;
        for (const THidReport& report : device_->Written)
            bytes.append(report.begin(), report.end());
        return bytes;
    }

private:
    TFakeHidBackend hid_;
    TFakeHidDevice* device_ = nullptr;
};

struct TTransportCase {
    std::string Name;
    std::function<std::unique_ptr<TRig>()> Make;
    bool HasLine;   // serial parameters apply
};

class TransportContract : public ::testing::TestWithParam<TTransportCase> {
protected:
    void SetUp() override
    {
        rig_ = GetParam().Make();
        ASSERT_TRUE(Transport().Open());
        rig_->Opened();
    }
    TTransport& Transport() { return *rig_->Transport; }
    // Waits until count bytes are waiting (or the wait ran out); the count.
    Integer WaitFor(Integer count)
    {
        Integer n = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PeerWaitMs);
        while ((n = Transport().Available(50)) >= 0 && n < count && std::chrono::steady_clock::now() < deadline) {
        }
        return n;
    }

    std::unique_ptr<TRig> rig_;
};

TEST_P(TransportContract, BytesGoOutAndComeInUnchanged)
{
    EXPECT_TRUE(Transport().IsOpen());
    const std::string all = AllByteValues();
    ASSERT_TRUE(Transport().Write(TDeviceBytes(all)));
    EXPECT_EQ(rig_->PeerReceive(all.size()), all);

    EXPECT_EQ(Transport().Available(), 0);
    rig_->PeerSend(all);
    ASSERT_EQ(WaitFor(256), 256);
    // Read in parts, never more than asked or than waits.
    EXPECT_EQ(Transport().Read(100).View(), all.substr(0, 100));
    EXPECT_EQ(Transport().Read(1000).View(), all.substr(100));
    EXPECT_EQ(Transport().Available(), 0);
    EXPECT_EQ(Transport().Read(10).View(), "");
}

TEST_P(TransportContract, PurgeDropsOnlyWhatWaits)
{
    rig_->PeerSend("old");
    ASSERT_EQ(WaitFor(3), 3);
    Transport().Purge();
    EXPECT_EQ(Transport().Available(), 0);
    rig_->PeerSend("new");
    ASSERT_EQ(WaitFor(3), 3);
    EXPECT_EQ(Transport().Read(10).View(), "new");
}

TEST_P(TransportContract, ClosedItTakesAndGivesNothing)
{
    Transport().Close();
    EXPECT_FALSE(Transport().IsOpen());
    EXPECT_EQ(Transport().Available(), -1);
    EXPECT_FALSE(Transport().Write(TDeviceBytes::FromText("x")));
    EXPECT_EQ(Transport().Read(10).View(), "");
}

TEST_P(TransportContract, OnlyALineTakesSerialParameters)
{
    EXPECT_EQ(Transport().SetLine(TSerialParams{.Baud = 8, .Parity = TParity::Even}), GetParam().HasLine);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, TransportContract,
    ::testing::Values(TTransportCase{"ComLine", [] { return std::unique_ptr<TRig>(new TComRig); }, true},
                      TTransportCase{"Tcp", [] { return std::unique_ptr<TRig>(new TTcpRig); }, false},
                      TTransportCase{"Udp", [] { return std::unique_ptr<TRig>(new TUdpRig); }, false},
                      TTransportCase{"HidReports", [] { return std::unique_ptr<TRig>(new THidRig); }, false}),
    TRowName());

// A peer that sends far more than the reader takes at once: what waits stays
// within the longest reply and one read, and every byte still comes, in order.
TEST(TcpTransport, WhatWaitsStaysWithinOneReplyAndOneRead)
{
    TTcpRig rig;
    ASSERT_TRUE(rig.Transport->Open());
    rig.Opened();
    std::string sent(1 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>(i % 251);
    std::thread peer([&] { rig.PeerSend(sent); });
    std::string got;
    Integer most = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.size() < sent.size() && std::chrono::steady_clock::now() < deadline) {
        const Integer waiting = rig.Transport->Available(50);
        if (waiting < 0)
            break;
        most = std::max(most, waiting);
        got += rig.Transport->Read(static_cast<std::size_t>(waiting)).View();
    }
    peer.join();
    EXPECT_LT(most, static_cast<Integer>(TcpKeep + TTcpConnection::ReadChunk));
    EXPECT_TRUE(got == sent) << got.size();
}

TEST(UdpTransport, EachWriteIsOneDatagramAndDatagramsReadInOrder)
{
    TSocket peer(SOCK_DGRAM);
    TUdpTransport udp("127.0.0.1", peer.BindLoopback(), 0);
    ASSERT_TRUE(udp.Open());
    ASSERT_TRUE(udp.Write(TDeviceBytes::FromText("first")));
    ASSERT_TRUE(udp.Write(TDeviceBytes::FromText("second")));
    char datagram[64];
    EXPECT_EQ(::recv(peer.Fd(), datagram, sizeof datagram, 0), 5);
    EXPECT_EQ(::recv(peer.Fd(), datagram, sizeof datagram, 0), 6);

    const sockaddr_in to = TSocket::Loopback(udp.LocalPort());
    for (const char* text : {"one", "two"})
        ::sendto(peer.Fd(), text, 3, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    std::string got;
    for (int i = 0; i < 100 && got.size() < 6; ++i)
        if (udp.Available(50) > 0)
            got += udp.Read(100).View();
    EXPECT_EQ(got, "onetwo");
}

} // namespace

namespace {

// The transport hears its peer only: a datagram from another port of the
// same host never reaches the reader, and a flood of datagrams (empty ones
// included) is kept within the queue's bounds while the peer's datagram
// after a purge is read whole.
TEST(UdpTransport, OnlyThePeerIsHeardAndAFloodStaysWithinTheQueue)
{
    TSocket peer(SOCK_DGRAM);
    TSocket other(SOCK_DGRAM);
    TUdpTransport udp("127.0.0.1", peer.BindLoopback(), 0);
    other.BindLoopback();
    ASSERT_TRUE(udp.Open());
    const sockaddr_in to = TSocket::Loopback(udp.LocalPort());
    const auto send = [&](const TSocket& from, const std::string& bytes) {
        ::sendto(from.Fd(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };
    send(other, "stranger");
    send(peer, "module");
    TDeviceBytes got;
    bool read = false;
    for (int i = 0; i < 100 && !read; ++i) {
        udp.Available(20);
        read = udp.ReadDatagram(got);
    }
    EXPECT_EQ(got.View(), "module");
    udp.Available(20);
    EXPECT_FALSE(udp.ReadDatagram(got));

    for (std::size_t i = 0; i < 3 * TUdpTransport::QueueDatagrams; ++i)
        send(peer, std::string(i % 3 == 0 ? 0 : 700, 'f'));
    ASSERT_GE(udp.Available(50), 0);
    std::size_t queued = 0;
    std::size_t bytes = 0;
    TDeviceBytes datagram;
    while (udp.ReadDatagram(datagram)) {
        ++queued;
        bytes += datagram.Size();
    }
    EXPECT_GT(queued, 0u);
    EXPECT_LE(queued, TUdpTransport::QueueDatagrams);
    EXPECT_LE(bytes, TUdpTransport::QueueBytes);

    send(peer, "stale");
    udp.Available(50);
    udp.Purge();
    send(peer, "fresh");
    read = false;
    for (int i = 0; i < 100 && !read; ++i) {
        udp.Available(20);
        read = udp.ReadDatagram(got);
    }
    EXPECT_EQ(got.View(), "fresh");
}

} // namespace

namespace {

std::string Text(const THidReport& report)
{
    return std::string(report.begin(), report.end());
}

// One by one, whole, the number first on either kind of device, cut to the
// report size; nothing within the wait when silent; a gone or closed device
// fails at once.
TEST(HidTransport, ReportsComeWholeOneByOneWithinTheReportSize)
{
    const THidReport longReport(70, 0x5A);
    const struct {
        std::string Name;
        bool Numbered;
        std::vector<THidReport> Sent;
        std::vector<std::string> Read;
    } cases[] = {
        {"Plain", false, {{0x11, 0x22, 0x33}, longReport, {0x44}},
         {std::string("\0\x11\x22\x33", 4), std::string(1, '\0') + std::string(7, 0x5A), std::string("\0\x44", 2)}},
        {"Numbered", true, {{1, 5, 6}, longReport, {2}}, {"\x01\x05\x06", std::string(8, 0x5A), "\x02"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeHidBackend hid;
        TFakeHidDevice& device = hid.Add("/dev/hidraw0", "Acme", 0x1111, 0x2222, "Panel");
        device.Numbered = c.Numbered;
        THidTransport transport("/dev/hidraw0", 8);
        TDeviceBytes report = TDeviceBytes::FromText("stale");
        EXPECT_EQ(transport.ReadReport(report), -1);
        EXPECT_EQ(report.View(), "");
        ASSERT_TRUE(transport.Open());
        for (const THidReport& sent : c.Sent)
            device.Reports.push_back(sent);
        for (const std::string& expected : c.Read) {
            EXPECT_EQ(transport.ReadReport(report, 20), static_cast<Integer>(expected.size()));
            EXPECT_EQ(report.View(), expected);
        }
        EXPECT_EQ(transport.ReadReport(report, 20), 0);
        EXPECT_EQ(report.View(), "");
        // The stream cuts a report to the same size.
        device.Reports.push_back(longReport);
        EXPECT_EQ(transport.Available(), 8);
        transport.Purge();
        device.Plugged = false;
        EXPECT_EQ(transport.ReadReport(report, 1000 * 1000), -1);
        EXPECT_EQ(report.View(), "");
        device.Plugged = true;
        transport.Close();
        EXPECT_EQ(transport.ReadReport(report), -1);
        EXPECT_EQ(device.OpenHandles, 0);
    }
}

// A device that sends without pause: the stream keeps no more than its
// limit, and every byte still comes, in order, as the reader takes them.
TEST(HidTransport, AFloodStaysWithinWhatTheStreamKeeps)
{
    TFakeHidBackend hid;
    TFakeHidDevice& device = hid.Add("/dev/hidraw0", "Acme", 0x1111, 0x2222, "Meter");
    constexpr std::size_t ReportSize = 64;
    constexpr std::size_t Reports = 3 * THidTransport::KeptBytes / ReportSize;
    std::string sent;
    for (std::size_t r = 0; r < Reports; ++r) {
        THidReport report(ReportSize);
        for (std::size_t i = 0; i < ReportSize; ++i)
            report[i] = Byte((r * ReportSize + i) % 251);
        sent += Text(report);
        device.Reports.push_back(std::move(report));
    }
    THidTransport transport("/dev/hidraw0", ReportSize);
    ASSERT_TRUE(transport.Open());
    std::string got;
    Integer most = 0;
    for (Integer waiting; (waiting = transport.Available()) > 0;) {
        most = std::max(most, waiting);
        got += transport.Read(1000).View();
    }
    EXPECT_LE(most, static_cast<Integer>(THidTransport::KeptBytes));
    EXPECT_TRUE(got == sent) << got.size();
}

TEST(HidTransport, FeatureReportsByNumberWithinTheReportSize)
{
    TFakeHidBackend hid;
    TFakeHidDevice& device = hid.Add("/dev/hidraw0", "Acme", 0x1111, 0x2222, "Box");
    device.Features[3] = {3, 0x10, 0x20};
    device.Features[4] = THidReport(40, 4);
    THidTransport transport("/dev/hidraw0", 8);
    ASSERT_TRUE(transport.Open());
    const struct {
        Byte Number;
        Integer Size;
        std::string Report;
    } cases[] = {
        {3, 3, "\x03\x10\x20"},
        {4, 8, std::string(8, 4)},
        {9, -1, ""},
    };
    TDeviceBytes report;
    for (const auto& c : cases) {
        EXPECT_EQ(transport.GetFeature(c.Number, report), c.Size) << int(c.Number);
        EXPECT_EQ(report.View(), c.Report) << int(c.Number);
    }
    // A report set goes whole, whatever the size read back.
    const std::string set(33, '\x05');
    EXPECT_TRUE(transport.SetFeature(TDeviceBytes(set)));
    EXPECT_EQ(Text(device.FeaturesSet.back()), set);
    transport.Close();
    EXPECT_EQ(transport.GetFeature(3, report), -1);
    EXPECT_FALSE(transport.SetFeature(TDeviceBytes(set)));
    EXPECT_EQ(device.FeaturesSet.size(), 1u);
}

} // namespace
