// The TCP links against real sockets on 127.0.0.1: the framing and the
// channel-link record, the raw TCP device in both roles against a peer of the
// test, shared connections, two channel-link devices linked through a server,
// a peer that sends garbage or goes away, many runs that leave no thread
// and no socket behind, and peers that open connections without end.
#include "hardware/links/IO_PureTCP.h"
#include "hardware/links/IO_TCP.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/ModalForm.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "platform/Dialogs.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "hardware/framework/BT_Hardware.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/AnsiUtf8.h"
#include "platform/Clock.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"
#include "support/ByteSweep.h"
#include "support/ReservedPort.h"
#include "support/ChildProcess.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits up to a generous deadline for the condition, stepping meanwhile.
bool Eventually(const std::function<bool()>& condition, const std::function<void()>& step = {},
                std::chrono::seconds patience = 10s)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (step)
            step();
        if (condition())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// A port on 127.0.0.1 that no other test process of the run can take: held
// bound until this process ends, and free for the link under test to listen on.
Word HeldPort()
{
    static std::deque<TReservedPort> held;
    return held.emplace_back().Port();
}

// The test's own peer: a listening or a connecting socket on 127.0.0.1.
class TPeer {
public:
    ~TPeer()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (listener_ >= 0)
            ::close(listener_);
    }
    Word Listen()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 4);
        socklen_t size = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size);
        return ntohs(a.sin_port);
    }
    bool Accept()
    {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return false;
        fd_ = ::accept(listener_, nullptr, nullptr);
        return fd_ >= 0;
    }
    bool Connect(Word port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    void Send(const std::string& bytes) { ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }
    // What arrives within a short while (the bytes of one frame come at once).
    std::string Receive(int timeoutMs = 10000)
    {
        std::string got;
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, got.empty() ? timeoutMs : 50) > 0) {
            char chunk[4096];
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            got.append(chunk, static_cast<std::size_t>(n));
        }
        return got;
    }
    void Close()
    {
        ::close(fd_);
        fd_ = -1;
    }

private:
    int listener_ = -1;
    int fd_ = -1;
};

std::size_t Entries(const char* folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

class TcpLinkTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        StopLinkPools();
        ResetGlobals();
    }
};

// ---- Codecs

TEST(TcpFramingTest, FramesAreCutAsTheModeSays)
{
    const std::string longLine(1200, 'a');
    struct TCase {
        TFraming Framing;
        std::string Input;
        bool Taken;
        std::string Frame;
        std::string Rest;
    } cases[] = {
        {{TFraming::Delimited, "\r\n", 1}, "xy\r\nz", true, "xy", "z"},
        {{TFraming::Delimited, "\r\n", 1}, "xy\r", false, "", "xy\r"},
        {{TFraming::Delimited, "", 1}, "xy", true, "x", "y"},
        {{TFraming::Delimited, "", 1}, "", false, "", ""},
        {{TFraming::FixedLength, "\r", 3}, "abcd", true, "abc", "d"},
        {{TFraming::FixedLength, "\r", 3}, "ab", false, "", "ab"},
        {{TFraming::FixedLength, "", 5000}, std::string(999, 'b'), false, "", std::string(999, 'b')},
        {{TFraming::Delimited, "\r", 1}, longLine, true, std::string(1000, 'a'), std::string(200, 'a')},
        {{TFraming::Delimited, "\r", 1}, std::string(1000, 'a') + "\r", true, std::string(1000, 'a'), ""},
    };
    for (const TCase& c : cases) {
        TDeviceBytes input(c.Input);
        const std::optional<TDeviceBytes> frame = c.Framing.Framer().Take(input);
        EXPECT_EQ(frame.has_value(), c.Taken) << c.Input.size();
        EXPECT_EQ(frame.value_or(TDeviceBytes()).View(), c.Frame);
        EXPECT_EQ(input.View(), c.Rest);
    }
}

TEST(LinkRecordTest, TheRecordIsTheTablesSixteenBytes)
{
    const TLinkRecord record{.Value = 1.0L, .Kind = TLinkRecord::RequestKind, .Channel = 255};
    const std::array<Byte, 16> expected = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F, 1, 255, 0, 0, 0, 0};
    EXPECT_EQ(record.Encode(), expected);
    const TLinkRecord back = TLinkRecord::Decode(expected.data());
    EXPECT_EQ(back.Value, 1.0L);
    EXPECT_EQ(back.Kind, 1);
    EXPECT_EQ(back.Channel, 255);
    const auto minus = TLinkRecord{.Value = -9.1L}.Encode();
    EXPECT_EQ(TLinkRecord::Decode(minus.data()).Value, -9.1L);
}

TEST(PortTextTest, OnlyWholeNumbersUpTo65535AreTaken)
{
    EXPECT_EQ(PortNumberFromText(" 31000 "), 31000);
    EXPECT_EQ(PortNumberFromText("0"), 0);
    for (const char* bad : {"", "abc", "65536", "12a", "-1", "999999"})
        EXPECT_THROW(PortNumberFromText(bad), EConvertError) << bad;
}

TEST(PortTextTest, TheMessageIsInTheProgramsLanguageAndItsTextBytes)
{
    const struct {
        Integer Language;
        AnsiString Text;
    } cases[] = {
        {0, "\"x\" ist keine gültige Portnummer (0 bis 65535)."_ansi},
        {1, "\"x\" is not a valid port number (0 to 65535)."},
        {2, "\"x\" n'est pas un numéro de port valide (0 à 65535)."_ansi},
    };
    for (const auto& c : cases) {
        LanguageIndex = c.Language;
        try {
            PortNumberFromText("x");
            ADD_FAILURE() << c.Language;
        } catch (const EConvertError& error) {
            EXPECT_EQ(AnsiString(error.what()), c.Text) << c.Language;
        }
    }
    LanguageIndex = 0;
}

// ---- Raw TCP

// The device's channels: inputs $TX, |SND, |REC; outputs $RX, CN, BSY.
void Clock(TPureTCP& device, Integer channel, bool high)
{
    device.setPinValue(channel, high ? 5.0L : 0.0L);
    device.MachEsJetzt();
}

TEST_F(TcpLinkTest, AClientSendsItsFrameOnAFallingEdgeOnly)
{
    TPeer peer;
    TPureTCP device;
    device.PortNumber = peer.Listen();
    device.Prefix = "2";
    device.Suffix = "3";
    device.setStringValue(0, "ABC");
    device.SimStart();
    ASSERT_TRUE(peer.Accept());
    Clock(device, 1, false);   // no edge yet: the level was never high
    Clock(device, 1, true);
    EXPECT_EQ(device.getOutputValue(1), 5.0L);
    EXPECT_EQ(peer.Receive(200), "");
    Clock(device, 1, false);
    EXPECT_EQ(peer.Receive(), std::string("\x02" "ABC" "\x03"));
    device.SimStop();
}

TEST_F(TcpLinkTest, AClientReceivesAFrameAndLowersBusy)
{
    TPeer peer;
    TPureTCP device;
    device.PortNumber = peer.Listen();
    device.Delimiter = "13 10";
    device.SimStart();
    ASSERT_TRUE(peer.Accept());
    Clock(device, 2, true);
    Clock(device, 2, false);
    EXPECT_EQ(device.getOutputValue(2), 5.0L);
    peer.Send("xy\r\nnext\r\n");
    EXPECT_TRUE(Eventually([&] { return device.getOutputValue(2) == 0.0L; }, [&] { device.MachEsJetzt(); }));
    EXPECT_EQ(device.getStringInput(0), "xy");
    // The rest waits for the next reception.
    Clock(device, 2, true);
    Clock(device, 2, false);
    EXPECT_TRUE(Eventually([&] { return device.getOutputValue(2) == 0.0L; }, [&] { device.MachEsJetzt(); }));
    EXPECT_EQ(device.getStringInput(0), "next");
    // A peer that closes mid-frame: the device stays with its last frame.
    Clock(device, 2, true);
    Clock(device, 2, false);
    peer.Send("par");
    peer.Close();
    EXPECT_TRUE(Eventually([&] { return device.getOutputValue(1) == 0.0L; }, [&] { device.MachEsJetzt(); }));
    EXPECT_EQ(device.getStringInput(0), "next");
    device.SimStop();
}

// Bytes the peer sends are one character each on "$RX", and that text sent
// goes back as the same bytes; a typed text goes with one '?' for each
// letter beyond Windows-1252, never with a mark of the program's texts.
TEST_F(TcpLinkTest, EveryByteComesBackAsThatByteAndLettersGoAsSingleBytes)
{
    TPeer peer;
    TPureTCP device;
    device.PortNumber = peer.Listen();
    device.Delimiter = "13";
    device.SimStart();
    ASSERT_TRUE(peer.Accept());
    const auto send = [&](const AnsiString& text) {
        device.setStringValue(0, text);
        Clock(device, 1, true);
        Clock(device, 1, false);
        return peer.Receive();
    };
    for (const std::string& bytes : DeviceByteRuns()) {
        SCOPED_TRACE(QByteArray::fromStdString(bytes).toHex(' ').toStdString());
        Clock(device, 2, true);
        Clock(device, 2, false);
        peer.Send(bytes + "\r");
        ASSERT_TRUE(Eventually([&] { return device.getOutputValue(2) == 0.0L; }, [&] { device.MachEsJetzt(); }));
        const AnsiString received = device.getStringInput(0);
        EXPECT_EQ(AnsiCharCount(received), bytes.size());
        EXPECT_EQ(send(received), bytes);
    }
    for (const TSweepText& script : SweepTexts)
        EXPECT_EQ(send(QStringToAnsi(QString::fromUtf8(script.Utf8))), script.Bytes) << script.Script;
    device.SimStop();
}

// Frames and delimiters typed with letters of other scripts: each letter
// goes as the one byte a receiver of single bytes reads, U+0081 as the byte
// 0x81 and another script's digits as the number they spell.
TEST_F(TcpLinkTest, TypedFramesAndDelimitersAreTheBytesTheySpell)
{
    const auto typed = [](const char* utf8) { return QStringToAnsi(QString::fromUtf8(utf8)); };
    TPeer peer;
    TPureTCP device;
    device.PortNumber = peer.Listen();
    device.Prefix = typed("\"Měř\" ٢"_utf8);
    device.Suffix = typed("\"\xC2\x81\" ۱۳"_utf8);
    device.Delimiter = typed("\"\xC2\x81\""_utf8);
    device.setStringValue(0, "x");
    device.SimStart();
    ASSERT_TRUE(peer.Accept());
    Clock(device, 1, true);
    Clock(device, 1, false);
    EXPECT_EQ(peer.Receive(), HexBytes("4D 3F 3F 02 78 81 0D"));
    peer.Send(HexBytes("41 81 42 81"));
    for (const char* frame : {"A", "B"}) {
        Clock(device, 2, true);
        Clock(device, 2, false);
        ASSERT_TRUE(Eventually([&] { return device.getOutputValue(2) == 0.0L; }, [&] { device.MachEsJetzt(); }));
        EXPECT_EQ(device.getStringInput(0), frame);
    }
    device.SimStop();
}

TEST_F(TcpLinkTest, AServerTakesOneFramePerReceiveEdge)
{
    struct TCase {
        const char* Delimiter;
        std::string Sent;
        std::vector<std::string> Frames;
    } cases[] = {
        {"13 10", "xy\r\n", {"xy"}},
        {"", "ab", {"a", "b"}},
    };
    for (const TCase& c : cases) {
        TPureTCP device;
        device.Role = TPureTCP::ServerRole;
        device.PortNumber = HeldPort();
        device.Delimiter = c.Delimiter;
        device.SimStart();
        StartLinkServers();
        TPeer peer;
        ASSERT_TRUE(peer.Connect(device.PortNumber));
        EXPECT_TRUE(Eventually([&] { return device.getOutputValue(1) == 5.0L; }, [&] { device.MachEsJetzt(); }));
        peer.Send(c.Sent);
        for (const std::string& frame : c.Frames) {
            Clock(device, 2, true);
            Clock(device, 2, false);
            EXPECT_EQ(device.getOutputValue(2), 5.0L);
            EXPECT_TRUE(Eventually([&] { return device.getOutputValue(2) == 0.0L; }, [&] { device.MachEsJetzt(); }));
            EXPECT_EQ(device.getStringInput(0), frame);
        }
        device.SimStop();
        StopLinkPools();
    }
}

TEST_F(TcpLinkTest, AServerSendsToEveryPeerAndNothingWithoutOne)
{
    TFakeClock clock;
    TScopedClock scope(clock);
    TPureTCP device;
    device.Role = TPureTCP::ServerRole;
    device.PortNumber = HeldPort();
    device.Suffix = "13";
    device.setStringValue(0, "go");
    device.SimStart();
    StartLinkServers();
    const auto send = [&] {
        for (bool high : {true, false}) {
            clock.AdvanceMs(2);
            Clock(device, 1, high);
        }
    };
    send();   // no peer: nothing to send to
    EXPECT_EQ(device.getOutputValue(1), 0.0L);
    TPeer a, b;
    ASSERT_TRUE(a.Connect(device.PortNumber));
    ASSERT_TRUE(b.Connect(device.PortNumber));
    EXPECT_TRUE(Eventually([&] { return PureServers().GetServer(device.PortNumber)->TcpServer.ConnectionCount() == 2; }));
    send();
    EXPECT_EQ(a.Receive(), "go\r");
    EXPECT_EQ(b.Receive(), "go\r");
    device.SimStop();
}

TEST_F(TcpLinkTest, TwoClientsShareOneConnection)
{
    TPeer peer;
    const Word port = peer.Listen();
    TPureTCP first, second;
    for (TPureTCP* device : {&first, &second}) {
        device->PortNumber = port;
        device->SimStart();
    }
    ASSERT_TRUE(peer.Accept());
    EXPECT_EQ(first.Connection, second.Connection);
    EXPECT_EQ(PureClients().Count(), 1u);
    first.SimStop();
    second.MachEsJetzt();
    EXPECT_EQ(second.getOutputValue(1), 0.0L);
}

TEST_F(TcpLinkTest, TheRecordReadsBackAndADamagedOneIsRefused)
{
    TPureTCP device;
    device.Role = TPureTCP::ServerRole;
    device.Host = "10.0.0.7";
    device.PortNumber = 4321;
    device.FramingMode = TFraming::FixedLength;
    device.FixedLength = 12;
    device.Delimiter = "$0A";
    device.Prefix = "\"<\"";
    device.Suffix = "62";
    device.Timeout = 500;
    TMemoryStream stream;
    {
        TWriter writer(stream);
        device.writeToStream(stream, writer);
    }
    TPureTCP copy;
    stream.SetPosition(0);
    {
        TReader reader(stream);
        copy.readFromStream(stream, reader);
    }
    EXPECT_EQ(copy.Role, TPureTCP::ServerRole);
    EXPECT_EQ(copy.Host, "10.0.0.7");
    EXPECT_EQ(copy.PortNumber, 4321);
    EXPECT_EQ(copy.FixedLength, 12);
    EXPECT_EQ(copy.Delimiter, "$0A");
    EXPECT_EQ(copy.Prefix, "\"<\"");
    EXPECT_EQ(copy.Suffix, "62");
    EXPECT_EQ(copy.Timeout, 500);

    device.FixedLength = 5000;
    TMemoryStream damaged;
    {
        TWriter writer(damaged);
        device.writeToStream(damaged, writer);
    }
    damaged.SetPosition(0);
    TReader reader(damaged);
    EXPECT_THROW(copy.readFromStream(damaged, reader), EReadError);
}

// ---- Channel link

TEST_F(TcpLinkTest, DigitalLevelsTravelAsOneValueBothWays)
{
    TTCP server, client;
    server.Role = TTCP::ServerRole;
    server.PortNumber = client.PortNumber = HeldPort();
    for (TTCP* device : {&server, &client}) {
        device->SetSignalType(TTCP::DigitalSignal);
        device->Channel = 7;
    }
    server.SimStart();
    StartLinkServers();
    client.SimStart();
    // TX0 and TX3 high on the client (unconnected inputs read high: the rest low).
    for (Integer i = 0; i < 16; ++i)
        client.setPinValue(i, i == 0 || i == 3 ? 5.0L : 0.0L);
    client.setPinValue(16, 5.0L);   // EN
    for (Integer i = 0; i < 16; ++i)
        server.setPinValue(i, i == 15 ? 5.0L : 0.0L);
    server.setPinValue(16, 5.0L);
    const auto step = [&] {
        client.MachEsJetzt();
        server.MachEsJetzt();
    };
    ASSERT_TRUE(Eventually([&] { return server.getOutputValue(0) == 5.0L && server.getOutputValue(3) == 5.0L; }, step));
    EXPECT_DOUBLE_EQ(Servers().GetServer(server.PortNumber)->Values[7].Get(), 9.1);
    for (Integer i = 0; i < 16; ++i)
        EXPECT_EQ(server.getOutputValue(i), i == 0 || i == 3 ? 5.0L : 0.0L) << i;
    // The server answers the client's request with its own value.
    ASSERT_TRUE(Eventually([&] { return client.getOutputValue(15) == 5.0L; }, step));
    EXPECT_EQ(client.getOutputValue(0), 0.0L);
    EXPECT_EQ(client.getOutputValue(16), 5.0L);   // CN
    EXPECT_EQ(server.getOutputValue(16), 5.0L);
    client.SimStop();
    server.SimStop();
}

// Two processes of this test program linked over 127.0.0.1: this one serves
// an analog and a digital channel on one port; the other instance (this
// program again, running only the peer test below) is the client of both.
// The analog values travel both ways; once the peer has the server's value
// it raises its TX0 and TX3, which arrive here as RX0 and RX3.
constexpr Byte PeerDigitalChannel = 1;
constexpr Byte PeerAnalogChannel = 200;
constexpr Extended PeerValue = 2.75L;
constexpr Extended ServerValue = -4.5L;
const char* const PeerPortVariable = "ZK_LINK_PEER_PORT";

// The two devices of either side.
struct TLinkPair {
    explicit TLinkPair(Byte role, Word port)
    {
        digital.SetSignalType(TTCP::DigitalSignal);
        digital.Channel = PeerDigitalChannel;
        analog.Channel = PeerAnalogChannel;
        for (TTCP* device : {&digital, &analog}) {
            device->Role = role;
            device->PortNumber = port;
            device->SimStart();
        }
        SetDigital(false);
        digital.setPinValue(16, 5.0L);   // EN
        analog.setPinValue(0, role == TTCP::ServerRole ? ServerValue : PeerValue);
        analog.setPinValue(1, 5.0L);
    }
    void SetDigital(bool levels)
    {
        for (Integer i = 0; i < 16; ++i)
            digital.setPinValue(i, levels && (i == 0 || i == 3) ? 5.0L : 0.0L);
    }
    void Step()
    {
        digital.MachEsJetzt();
        analog.MachEsJetzt();
    }
    void Stop()
    {
        digital.SimStop();
        analog.SimStop();
    }
    TTCP digital, analog;
};

TEST_F(TcpLinkTest, TwoProcessesExchangeChannelValues)
{
    // The peer starts once the server listens: it connects at its start.
    const Word port = HeldPort();
    TLinkPair server(TTCP::ServerRole, port);
    StartLinkServers();
    ::setenv(PeerPortVariable, std::to_string(port).c_str(), 1);
    TChildProcess peer(QCoreApplication::applicationFilePath().toStdString(),
                       {"--gtest_filter=TcpLinkTest.DISABLED_PeerInstance", "--gtest_also_run_disabled_tests"});
    ::unsetenv(PeerPortVariable);

    EXPECT_TRUE(Eventually(
        [&] {
            return server.analog.getOutputValue(0) == PeerValue && server.digital.getOutputValue(0) == 5.0L &&
                   server.digital.getOutputValue(3) == 5.0L;
        },
        [&] { server.Step(); }, 120s));
    for (Integer i = 0; i < 16; ++i)
        EXPECT_EQ(server.digital.getOutputValue(i), i == 0 || i == 3 ? 5.0L : 0.0L) << i;
    EXPECT_EQ(server.digital.getOutputValue(16), 5.0L);   // CN
    // The hang-up ends the peer, which checks what it received.
    server.Stop();
    StopLinkPools();
    std::string output = peer.Read(120000).toStdString();
    const int exitCode = peer.ExitCode();
    output += peer.Read(0).toStdString();
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// The client side of the test above, run only as its peer process.
TEST_F(TcpLinkTest, DISABLED_PeerInstance)
{
    const QString port = qEnvironmentVariable(PeerPortVariable);
    ASSERT_FALSE(port.isEmpty()) << "run by TwoProcessesExchangeChannelValues";
    TLinkPair client(TTCP::ClientRole, static_cast<Word>(port.toUInt()));
    EXPECT_TRUE(Eventually([&] { return client.analog.getOutputValue(0) == ServerValue; }, [&] { client.Step(); }, 120s));
    EXPECT_EQ(client.analog.getOutputValue(1), 5.0L);   // CN
    for (Integer i = 0; i < 16; ++i)
        EXPECT_EQ(client.digital.getOutputValue(i), 0.0L) << i;
    client.SetDigital(true);
    // Until the server hangs up; the values received stay.
    EXPECT_TRUE(Eventually([&] { return client.analog.getOutputValue(1) == 0.0L; }, [&] { client.Step(); }, 120s));
    EXPECT_EQ(client.analog.getOutputValue(0), ServerValue);
    client.Stop();
}

TEST_F(TcpLinkTest, GarbageFromAPeerKeepsTheChannels)
{
    TTCP server;
    server.Role = TTCP::ServerRole;
    server.PortNumber = HeldPort();
    server.Channel = 3;
    server.SimStart();
    StartLinkServers();
    TPeer peer;
    ASSERT_TRUE(peer.Connect(server.PortNumber));
    auto record = TLinkRecord{.Value = 2.5L, .Kind = TLinkRecord::ValueKind, .Channel = 3}.Encode();
    peer.Send(std::string(record.begin(), record.end()));
    ASSERT_TRUE(Eventually([&] { return server.getOutputValue(0) == 2.5L; }, [&] { server.MachEsJetzt(); }));
    // Unknown kinds are ignored; a record cut off by the hang-up is dropped.
    std::string garbage(16, '\xEE');
    garbage += std::string(record.begin(), record.begin() + 9);
    peer.Send(garbage);
    peer.Close();
    ASSERT_TRUE(Eventually([&] { return server.getOutputValue(1) == 0.0L; }, [&] { server.MachEsJetzt(); }));
    EXPECT_EQ(server.getOutputValue(0), 2.5L);
    server.SimStop();
}

// A request for a channel no device serves holds up no other channel's sends.
TEST_F(TcpLinkTest, AnUnservedRequestHoldsUpNoOtherChannel)
{
    TTCP server;
    server.Role = TTCP::ServerRole;
    server.PortNumber = HeldPort();
    server.Channel = 3;
    server.SimStart();
    StartLinkServers();
    server.setPinValue(1, 5.0L);   // EN
    TPeer peer;
    ASSERT_TRUE(peer.Connect(server.PortNumber));
    ASSERT_TRUE(Eventually([&] { return server.getOutputValue(1) == 5.0L; }, [&] { server.MachEsJetzt(); }));
    const auto request = [&](Byte channel) {
        const auto bytes = TLinkRecord{.Value = 0, .Kind = TLinkRecord::RequestKind, .Channel = channel}.Encode();
        peer.Send(std::string(bytes.begin(), bytes.end()));
    };
    const auto valueRecord = [](Extended value) {
        const auto bytes = TLinkRecord{.Value = value, .Kind = TLinkRecord::ValueKind, .Channel = 3}.Encode();
        return std::string(bytes.begin(), bytes.end());
    };
    request(9);
    ASSERT_TRUE(Eventually([&] { return Servers().GetServer(server.PortNumber)->Requested[9].Get(); }, [] {}));
    server.setPinValue(0, 1.5L);
    server.MachEsJetzt();
    EXPECT_EQ(peer.Receive(), valueRecord(1.5L));
    // Its own channel's request is answered with the unchanged value.
    request(3);
    ASSERT_TRUE(Eventually([&] { return Servers().GetServer(server.PortNumber)->Requested[3].Get(); }, [] {}));
    server.MachEsJetzt();
    EXPECT_EQ(peer.Receive(), valueRecord(1.5L));
    server.SimStop();
}

TEST_F(TcpLinkTest, ARecordOfTheWrongShapeIsRefused)
{
    TTCP device;
    device.SetSignalType(TTCP::DigitalSignal);
    device.Channel = 255;
    device.Host = "h";
    TMemoryStream stream;
    {
        TWriter writer(stream);
        device.writeToStream(stream, writer);
    }
    TTCP copy;
    stream.SetPosition(0);
    {
        TReader reader(stream);
        copy.readFromStream(stream, reader);
    }
    EXPECT_EQ(copy.SignalType, TTCP::DigitalSignal);
    EXPECT_EQ(copy.Channel, 255);
    EXPECT_EQ(copy.getPinCount(), 34);
    // Digital ports with a record that claims the analog signal.
    device.SignalType = TTCP::AnalogSignal;
    TMemoryStream damaged;
    {
        TWriter writer(damaged);
        device.writeToStream(damaged, writer);
    }
    damaged.SetPosition(0);
    TReader reader(damaged);
    EXPECT_THROW(copy.readFromStream(damaged, reader), EReadError);
}

// ---- Settings

// The rows of the settings, the rows the role and the framing enable, and
// the port text taken on OK; a port text that is no number leaves the device
// as it was. ZK_LOOK_DIR set: each sheet in each language as a picture there.
TEST_F(TcpLinkTest, TheSettingsRowsFollowTheRoleAndTheFraming)
{
    RegisterClass(TBTHardware::StaticClass());
    for (const auto rows : {&PureTcpRows, &LinkTcpRows})
        for (const TDeviceRow* row : rows())
            RegisterClass(row->Class);
    const QString look = qEnvironmentVariable("ZK_LOOK_DIR");
    struct TCase {
        const char* Class;
        std::vector<AnsiString> Captions;
    } cases[] = {
        {"TPureTCP", {"TCP", "Typ", "Host", "Port [TCP]", "RX", "Synchronisation", "Trennzeichen", "Fest (n Bytes)", "TX",
                      "Rahmen", "Optionen", "Zur Laufzeit einstellbar"}},
        {"TTCP", {"Typ", "Port [TCP]", "Host", "Übertragung"_ansi, "Kanal", "Signal", "Zur Laufzeit einstellbar"}},
    };
    for (const TCase& c : cases) {
        for (Byte language : {0, 1, 2}) {
            LanguageIndex = language;
            std::unique_ptr<TBTHardware> hardware(
                TBTHardware::CreateHolding(static_cast<TIOInterface*>(CreateObjectByName(c.Class))));
            std::vector<AnsiString> captions;
            TFormHook hook({[&](TModalForm& form) {
                auto& dlg = static_cast<TDefault_Dlg&>(form);
                for (const auto& row : dlg.Props->Rows)
                    captions.push_back(row->Caption);
                // Server: no host.
                auto* role = dlg.Props->Rows[c.Class == std::string("TTCP") ? 0 : 1]->Editor;
                static_cast<TComboPropEditor*>(role)->Combo->setCurrentIndex(1);
                for (const auto& row : dlg.Props->Rows) {
                    if (row->Caption == "Host") {
                        EXPECT_FALSE(row->Editor->PropPanel->isEnabled());
                    }
                }
                if (!look.isEmpty()) {
                    // The scroll bars follow the sheet's size in a queued call,
                    // which the dialog's event loop makes before it is seen.
                    QCoreApplication::processEvents();
                    dlg.grab().save(look + "/" + c.Class + "-" + QString::number(language) + ".png");
                }
                for (const auto& row : dlg.Props->Rows)
                    if (row->Caption == "Port [TCP]")
                        row->Editor->findChild<QLineEdit*>()->setText("4711");
                QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
            }});
            EXPECT_EQ(hardware->EditProperties(), mrOk);
            if (language == 0) {
                EXPECT_EQ(captions, c.Captions);
            }
            auto* device = hardware->Device();
            if (auto* raw = dynamic_cast<TPureTCP*>(device)) {
                EXPECT_EQ(raw->Role, TPureTCP::ServerRole);
                EXPECT_EQ(raw->PortNumber, 4711);
            } else if (auto* link = dynamic_cast<TTCP*>(device)) {
                EXPECT_EQ(link->Role, TTCP::ServerRole);
                EXPECT_EQ(link->PortNumber, 4711);
            }
        }
    }
    LanguageIndex = 0;
    auto* device = new TPureTCP;
    std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(device));
    bool refused = false;
    TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        static_cast<TComboPropEditor*>(dlg.Props->Rows[1]->Editor)->Combo->setCurrentIndex(TPureTCP::ServerRole);
        for (const auto& row : dlg.Props->Rows)
            if (row->Caption == "Port [TCP]")
                row->Editor->findChild<QLineEdit*>()->setText("31x");
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        refused = dlg.isVisible();
    }});
    EXPECT_EQ(hardware->EditProperties(), mrCancel);
    EXPECT_TRUE(refused);
    EXPECT_EQ(person.Requests().size(), 1u);
    EXPECT_EQ(device->Role, TPureTCP::ClientRole);
    EXPECT_EQ(device->PortNumber, 31000);
}

// The framing row enables the delimiter's or the length's while the sheet is
// open; OK takes the framing shown, a stored Modbus framing (no choice of the
// row) becoming the delimiter's.
TEST_F(TcpLinkTest, TheFramingRowEnablesItsRowsAndOkTakesTheFramingShown)
{
    const struct {
        const char* Name;
        Byte Stored;
        int Chosen;   // the row's index set; -1: left as shown
        bool DelimiterEnabled, LengthEnabled;
        Byte Taken;
    } cases[] = {
        {"fixed length chosen", TFraming::Delimited, TFraming::FixedLength, false, true, TFraming::FixedLength},
        {"delimiter chosen", TFraming::FixedLength, TFraming::Delimited, true, false, TFraming::Delimited},
        {"fixed length kept", TFraming::FixedLength, -1, false, true, TFraming::FixedLength},
        {"a stored Modbus framing", TFraming::Modbus, -1, false, false, TFraming::Delimited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* device = new TPureTCP;
        device->FramingMode = c.Stored;
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(device));
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            std::map<AnsiString, TPropEditor*> rows;
            for (const auto& row : dlg.Props->Rows)
                rows[row->Caption] = row->Editor;
            auto* framing = dynamic_cast<TComboPropEditor*>(rows["Synchronisation"]);
            ASSERT_TRUE(framing && rows["Trennzeichen"] && rows["Fest (n Bytes)"]);
            if (c.Chosen >= 0)
                framing->Combo->setCurrentIndex(c.Chosen);
            EXPECT_EQ(rows["Trennzeichen"]->PropPanel->isEnabled(), c.DelimiterEnabled);
            EXPECT_EQ(rows["Fest (n Bytes)"]->PropPanel->isEnabled(), c.LengthEnabled);
            // Taken on OK only.
            EXPECT_EQ(device->FramingMode, c.Stored);
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
        }});
        EXPECT_EQ(hardware->EditProperties(), mrOk);
        EXPECT_EQ(device->FramingMode, c.Taken);
    }
}

// The channel link's signal row rebuilds the channels while the sheet is
// open; a port text that is no port number is refused at OK, the sheet
// staying open with the role and the signal as chosen; cancelled, the role,
// the signal and the port stay as they were.
TEST_F(TcpLinkTest, TheSignalRowActsAtOnceAndAPortTextThatIsNoNumberChangesNothing)
{
    RegisterClass(TBTHardware::StaticClass());
    for (const TDeviceRow* row : LinkTcpRows())
        RegisterClass(row->Class);
    const struct {
        const char* Port;
        Integer Taken;   // -1: refused
    } cases[] = {{"4711", 4711}, {" 65535 ", 65535}, {"31x", -1}, {"", -1}, {"65536", -1}, {"-1", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Port);
        std::unique_ptr<TBTHardware> hardware(TBTHardware::CreateHolding(new TTCP));
        auto& link = static_cast<TTCP&>(*hardware->Device());
        Integer channelsWhileOpen = 0;
        bool stayedOpen = false;
        TModalHook person([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            QComboBox* role = nullptr;
            QComboBox* signal = nullptr;
            for (const auto& row : dlg.Props->Rows) {
                if (row->Caption == "Typ") {
                    role = static_cast<TComboPropEditor*>(row->Editor)->Combo;
                    role->setCurrentIndex(TTCP::ServerRole);
                } else if (row->Caption == "Signal") {
                    signal = static_cast<TComboPropEditor*>(row->Editor)->Combo;
                    signal->setCurrentIndex(TTCP::DigitalSignal);
                } else if (row->Caption == "Port [TCP]")
                    row->Editor->findChild<QLineEdit*>()->setText(c.Port);
            }
            ASSERT_TRUE(role && signal);
            channelsWhileOpen = link.getPinCount();
            QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
            stayedOpen = dlg.isVisible();
            if (stayedOpen) {
                EXPECT_EQ(role->currentIndex(), TTCP::ServerRole);
                EXPECT_EQ(signal->currentIndex(), TTCP::DigitalSignal);
            }
        }});
        EXPECT_EQ(hardware->EditProperties(), c.Taken < 0 ? mrCancel : mrOk);
        EXPECT_EQ(stayedOpen, c.Taken < 0);
        EXPECT_EQ(person.Requests().size(), c.Taken < 0 ? 1u : 0u);
        EXPECT_EQ(channelsWhileOpen, 34);
        const bool taken = c.Taken >= 0;
        EXPECT_EQ(link.Role, taken ? TTCP::ServerRole : TTCP::ClientRole);
        EXPECT_EQ(link.SignalType, taken ? TTCP::DigitalSignal : TTCP::AnalogSignal);
        EXPECT_EQ(link.getPinCount(), taken ? 34 : 4);
        EXPECT_EQ(link.PortNumber, taken ? c.Taken : 30000);
    }
}

// ---- Resources

TEST_F(TcpLinkTest, HundredRunsLeaveNoThreadAndNoSocket)
{
    const Word linkPort = HeldPort();
    const Word rawPort = HeldPort();
    std::size_t threads = 0, files = 0;
    // Counted after the first run, whose first use sets up what stays.
    for (int cycle = 0; cycle < 101; ++cycle) {
        if (cycle == 1) {
            threads = Entries("/proc/self/task");
            files = Entries("/proc/self/fd");
        }
        TTCP server, client;
        TPureTCP rawServer, rawClient;
        server.Role = TTCP::ServerRole;
        rawServer.Role = TPureTCP::ServerRole;
        server.PortNumber = client.PortNumber = linkPort;
        rawServer.PortNumber = rawClient.PortNumber = rawPort;
        server.SimStart();
        rawServer.SimStart();
        StartLinkServers();
        client.SimStart();
        rawClient.SimStart();
        ASSERT_TRUE(Eventually([&] {
            server.MachEsJetzt();
            rawServer.MachEsJetzt();
            return server.getOutputValue(1) == 5.0L && rawServer.getOutputValue(1) == 5.0L;
        })) << cycle;
        for (TIOInterface* device : std::initializer_list<TIOInterface*>{&client, &rawClient, &server, &rawServer})
            device->SimStop();
        StopLinkPools();
    }
    EXPECT_EQ(Entries("/proc/self/task"), threads);
    EXPECT_EQ(Entries("/proc/self/fd"), files);
}

// ---- Peers that open connections without end

// The two listening servers: the channel link's and the raw TCP device's.
struct TListeningServer {
    const char* Name;
    // A device of the server role on the port, started.
    std::unique_ptr<TIOInterface> (*Start)(Word port);
    TTcpServer& (*Server)(Word port);
};

template <class Device>
std::unique_ptr<TIOInterface> StartServerDevice(Word port)
{
    auto device = std::make_unique<Device>();
    device->Role = Device::ServerRole;
    device->PortNumber = port;
    device->SimStart();
    return device;
}

void PrintTo(const TListeningServer& server, std::ostream* out)
{
    *out << server.Name;
}

const TListeningServer ListeningServers[] = {
    {"ChannelLink", StartServerDevice<TTCP>, [](Word port) -> TTcpServer& { return Servers().GetServer(port)->TcpServer; }},
    {"RawTcp", StartServerDevice<TPureTCP>,
     [](Word port) -> TTcpServer& { return PureServers().GetServer(port)->TcpServer; }},
};

std::set<std::string> Tasks()
{
    std::set<std::string> tasks;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        tasks.insert(entry.path().filename().string());
    return tasks;
}

// The processor time a thread of this process has used, in clock ticks.
long CpuTicks(const std::string& task)
{
    std::ifstream file("/proc/self/task/" + task + "/stat");
    std::string stat;
    std::getline(file, stat);
    // After the name in parentheses: fields 3 and on; utime and stime are 14 and 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14)
            ticks += std::stol(field);
    return ticks;
}

// A descriptor limit of 1024 (the common default of a desktop session) for
// this process and the processes it starts, the former one back at the end.
class TDescriptorLimit {
public:
    TDescriptorLimit()
    {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min<rlim_t>(1024, saved_.rlim_max);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~TDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
    TDescriptorLimit(const TDescriptorLimit&) = delete;
    TDescriptorLimit& operator=(const TDescriptorLimit&) = delete;

private:
    rlimit saved_{};
};

class TcpServerFlood : public ::testing::TestWithParam<TListeningServer> {
protected:
    void TearDown() override
    {
        if (device_)
            device_->SimStop();
        StopLinkPools();
        ResetGlobals();
    }
    // The server listens on a free port; the listening thread is among the
    // tasks that came with it (ThreadSanitizer's runtime starts a thread of
    // its own beside the process's first one).
    TTcpServer& Listen()
    {
        port_ = HeldPort();
        device_ = GetParam().Start(port_);
        const std::set<std::string> before = Tasks();
        StartLinkServers();
        for (const std::string& task : Tasks())
            if (!before.count(task))
                listener_.push_back(task);
        return GetParam().Server(port_);
    }

    Word port_ = 0;
    std::unique_ptr<TIOInterface> device_;
    std::vector<std::string> listener_;
};

// A peer of many connections: another process of this test program (its own
// descriptors are not this one's), which opens them, says so and holds them
// until it is ended.
constexpr int FloodConnections = 600;
const char* const FloodPortVariable = "ZK_FLOOD_PEER_PORT";
const char* const FloodOpened = "connections opened";

// Connections beyond the most a server holds are closed at once, so they
// take no descriptor and no thread for long: the program still opens files
// while the peer holds its connections, and once the peer has gone its
// connections are freed and the listening thread waits without working.
TEST_P(TcpServerFlood, APeerOfMoreConnectionsThanTheMostLeavesTheProgramItsDescriptors)
{
    const TDescriptorLimit limit;
    TTcpServer& server = Listen();
    ASSERT_FALSE(listener_.empty());
    const std::size_t threads = Entries("/proc/self/task");
    const std::size_t files = Entries("/proc/self/fd");
    {
        ::setenv(FloodPortVariable, std::to_string(port_).c_str(), 1);
        TChildProcess peer(QCoreApplication::applicationFilePath().toStdString(),
                           {"--gtest_filter=TcpServerFloodPeer.DISABLED_OpensConnectionsAndHoldsThem",
                            "--gtest_also_run_disabled_tests"});
        ::unsetenv(FloodPortVariable);
        std::string output;
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (output.find(FloodOpened) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            const QByteArray bytes = peer.Read(1000);
            if (bytes.isEmpty())
                std::this_thread::sleep_for(10ms);
            output += bytes.toStdString();
        }
        ASSERT_NE(output.find(FloodOpened), std::string::npos) << output;
        EXPECT_TRUE(Eventually([&] { return server.ConnectionCount() == Integer(TTcpServer::MaxConnections); }))
            << server.ConnectionCount();
        const int file = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
        EXPECT_GE(file, 0) << std::strerror(errno);
        if (file >= 0)
            ::close(file);
        EXPECT_LE(Entries("/proc/self/fd"), files + 2 * TTcpServer::MaxConnections + 2);
    }   // the peer is ended: its connections close
    EXPECT_TRUE(Eventually([&] {
        return server.ConnectionCount() == 0 && Entries("/proc/self/task") == threads &&
               Entries("/proc/self/fd") == files;
    })) << server.ConnectionCount();
    const auto listenerTicks = [&] {
        long ticks = 0;
        for (const std::string& task : listener_)
            ticks += CpuTicks(task);
        return ticks;
    };
    const long ticks = listenerTicks();
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(listenerTicks() - ticks, 3);
}

// Connections opened and closed again, round after round: each closed
// connection's thread and descriptors go with it, not at the next accept.
TEST_P(TcpServerFlood, ClosedConnectionsLeaveNoThreadAndNoDescriptor)
{
    TTcpServer& server = Listen();
    const std::size_t threads = Entries("/proc/self/task");
    const std::size_t files = Entries("/proc/self/fd");
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        {
            // Fewer than the listen queue holds: no connect waits for a retry.
            std::vector<TPeer> peers(12);
            for (TPeer& peer : peers)
                ASSERT_TRUE(peer.Connect(port_));
            ASSERT_TRUE(Eventually([&] { return server.ConnectionCount() == 12; }));
        }
        EXPECT_TRUE(Eventually([&] {
            return server.ConnectionCount() == 0 && Entries("/proc/self/task") == threads &&
                   Entries("/proc/self/fd") == files;
        })) << Entries("/proc/self/fd") << " descriptors, " << files << " before";
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, TcpServerFlood, ::testing::ValuesIn(ListeningServers), TRowName());

// The peer of the flood test above, run only as its peer process: it ends
// with this test program's process that started it.
TEST(TcpServerFloodPeer, DISABLED_OpensConnectionsAndHoldsThem)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const QString port = qEnvironmentVariable(FloodPortVariable);
    ASSERT_FALSE(port.isEmpty()) << "run by TcpServerFlood";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<Word>(port.toUInt()));
    // One after the other, each connected before the next and with a pause
    // for the server to take it: a burst would overflow the listen queue and
    // wait for the system's retries. A connect that a server no longer
    // taking connections leaves waiting ends it.
    for (int i = 0; i < FloodConnections; ++i, std::this_thread::sleep_for(200us)) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(s, 0) << std::strerror(errno);
        if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            continue;
        pollfd connecting{s, POLLOUT, 0};
        if (errno != EINPROGRESS || ::poll(&connecting, 1, 5000) <= 0)
            break;
    }
    std::cout << FloodOpened << std::endl;
    std::this_thread::sleep_for(120s);
}

} // namespace
