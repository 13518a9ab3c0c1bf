// The UDP client against a peer on loopback: datagrams whole in both
// directions, the host resolved on each send, silence and oversized
// datagrams told apart from replies, and broadcasts only when permitted.
#include "platform/UdpClient.h"

#include "support/UdpPeer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A client pointed at a fresh peer, with one exchange done so the peer
// knows where the client listens.
struct TClientAndPeer {
    TUdpPeer Peer;
    TUdpClient Client;
    sockaddr_in ClientAddress{};

    TClientAndPeer()
    {
        Client.Host = "127.0.0.1";
        Client.Port = Peer.Port();
        Client.Send(TDeviceBytes::FromText("hello"));
        if (const auto first = Peer.Receive(2000))
            ClientAddress = first->From;
    }
};

TEST(UdpClient, SendsEachBufferAsOneDatagramAndResolvesTheHostOnEverySend)
{
    TUdpPeer first;
    TUdpPeer second("127.0.0.2");
    ASSERT_TRUE(first.Bound() && second.Bound());
    TUdpClient client;
    client.Host = "localhost";
    client.Port = first.Port();
    ASSERT_TRUE(client.Send(TDeviceBytes(std::string("TXDATA\0\x0f\0", 9))));
    const auto got = first.Receive(2000);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Bytes, std::string("TXDATA\0\x0f\0", 9));

    // The next send goes where Host and Port point now.
    client.Host = "127.0.0.2";
    client.Port = second.Port();
    ASSERT_TRUE(client.Send(TDeviceBytes::FromText("VERSINFO")));
    EXPECT_EQ(second.Receive(2000)->Bytes, "VERSINFO");
    EXPECT_FALSE(first.Receive(0));

    client.Host = "bad name";
    EXPECT_FALSE(client.Send(TDeviceBytes::FromText("Ravlin?")));
    // No datagram goes to port 0 (and its host is not even looked up).
    client.Host = "127.0.0.2";
    client.Port = 0;
    EXPECT_FALSE(client.Send(TDeviceBytes::FromText("Ravlin?")));
}

TEST(UdpClient, ReceiveGivesTheLengthZeroOnSilenceAndFailsOnALongerDatagram)
{
    TClientAndPeer link;
    TDeviceBytes buffer;
    // Silence within the time-out.
    EXPECT_EQ(link.Client.Receive(buffer, 15, 30), 0);

    struct TCase {
        std::string Datagram;
        Integer Size;
        Integer Result;
    };
    const TCase cases[] = {
        {std::string(15, 'a'), 15, 15},   // exactly the size asked for
        {std::string(3, 'b'), 15, 3},     // shorter: its own length
        {std::string(16, 'c'), 15, -1},   // one byte too long: an error, not 15 bytes
        {std::string(24, 'd'), 5, -1},
    };
    for (const TCase& c : cases) {
        link.Peer.SendTo(link.ClientAddress, c.Datagram);
        // What the buffer held before never passes for a datagram.
        TDeviceBytes into = TDeviceBytes::FromText("old");
        EXPECT_EQ(link.Client.Receive(into, c.Size, 2000), c.Result) << c.Datagram;
        EXPECT_EQ(into.View(), c.Result > 0 ? std::string_view(c.Datagram) : std::string_view()) << c.Datagram;
    }
    // The cut datagrams are gone: what comes next is the next datagram.
    link.Peer.SendTo(link.ClientAddress, "next");
    EXPECT_EQ(link.Client.Receive(buffer, 15, 2000), 4);
    EXPECT_EQ(buffer.View(), "next");
}

TEST(UdpClient, ClosingTheSocketDropsWhatWasNotTaken)
{
    TClientAndPeer link;
    link.Peer.SendTo(link.ClientAddress, "stale");
    TDeviceBytes buffer;
    link.Client.SetActive(false);
    EXPECT_FALSE(link.Client.Active());
    EXPECT_EQ(link.Client.Receive(buffer, 8, 20), 0);
    EXPECT_TRUE(link.Client.Active());
}

TEST(UdpClient, BroadcastsOnlyWhileEnabledToItsBroadcastAddress)
{
    TUdpPeer stand("127.0.0.3");
    ASSERT_TRUE(stand.Bound());
    TUdpClient client;
    client.BroadcastAddress = "127.0.0.3";
    EXPECT_FALSE(client.Broadcast(TDeviceBytes::FromText("Ravlin?"), stand.Port()));
    EXPECT_FALSE(stand.Receive(20));

    client.SetBroadcastEnabled(true);
    EXPECT_TRUE(client.Broadcast(TDeviceBytes::FromText("Ravlin?"), stand.Port()));
    EXPECT_EQ(stand.Receive(2000)->Bytes, "Ravlin?");
    client.SetBroadcastEnabled(false);
    EXPECT_FALSE(client.Broadcast(TDeviceBytes::FromText("Ravlin?"), stand.Port()));
}

// Only the peer the last send went to supplies a reply: a datagram of
// another port or another host is dropped whole and the wait goes on; after
// a broadcast any host's datagram from the port it went to is an answer.
TEST(UdpClient, ReceiveTakesOnlyWhatComesFromWhereTheLastSendWent)
{
    TClientAndPeer link;
    TUdpPeer otherPort;
    TUdpPeer otherHost("127.0.0.2");
    ASSERT_TRUE(otherPort.Bound() && otherHost.Bound());
    TDeviceBytes buffer;
    otherPort.SendTo(link.ClientAddress, "forged");
    otherHost.SendTo(link.ClientAddress, "forged too");
    EXPECT_EQ(link.Client.Receive(buffer, 15, 50), 0);
    otherPort.SendTo(link.ClientAddress, "forged");
    link.Peer.SendTo(link.ClientAddress, "module");
    EXPECT_EQ(link.Client.Receive(buffer, 15, 2000), 6);
    EXPECT_EQ(buffer.View(), "module");
    // Datagrams of another sender that never stop do not hold the receive
    // past its wait.
    for (int i = 0; i < 200; ++i)
        otherPort.SendTo(link.ClientAddress, "flood");
    EXPECT_EQ(link.Client.Receive(buffer, 15, 0), 0);

    // A send that failed leaves nobody to hear.
    link.Client.Host = "bad name";
    EXPECT_FALSE(link.Client.Send(TDeviceBytes::FromText("x")));
    link.Peer.SendTo(link.ClientAddress, "late");
    EXPECT_EQ(link.Client.Receive(buffer, 15, 50), 0);

    TUdpPeer module("127.0.0.3");
    TUdpPeer stranger("127.0.0.4");
    ASSERT_TRUE(module.Bound() && stranger.Bound());
    TUdpClient client;
    client.BroadcastAddress = "127.0.0.3";
    client.SetBroadcastEnabled(true);
    ASSERT_TRUE(client.Broadcast(TDeviceBytes::FromText("Ravlin?"), module.Port()));
    const auto question = module.Receive(2000);
    ASSERT_TRUE(question);
    TUdpPeer answering("127.0.0.5", module.Port());
    ASSERT_TRUE(answering.Bound());
    stranger.SendTo(question->From, "wrong port");
    answering.SendTo(question->From, "Ravlin!");
    EXPECT_EQ(client.Receive(buffer, 15, 2000), 7);
    EXPECT_EQ(buffer.View(), "Ravlin!");
}

} // namespace
