#include "platform/UdpClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>

TUdpClient::~TUdpClient()
{
    SetActive(false);
}

void TUdpClient::SetActive(bool active)
{
    if (active) {
        Open();
    } else if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

bool TUdpClient::Open()
{
    if (socket_ >= 0)
        return true;
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    const int permit = broadcast_ ? 1 : 0;
    if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &permit, sizeof permit) != 0) {
        ::close(s);
        return false;
    }
    socket_ = s;
    return true;
}

void TUdpClient::SetBroadcastEnabled(bool enabled)
{
    broadcast_ = enabled;
    if (socket_ >= 0) {
        const int permit = enabled ? 1 : 0;
        ::setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &permit, sizeof permit);
    }
}

bool TUdpClient::SendTo(const AnsiString& host, Integer port, const TDeviceBytes& bytes, bool anyHost)
{
    // A send that fails leaves nobody to take replies from.
    replyPort_ = 0;
    // Port 0 takes no datagram: refused before the name is looked up.
    if (port <= 0 || port > 0xFFFF || !Open())
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    // A dotted address (what a module's settings hold) needs no look-up: an
    // exchange per step then allocates nothing for it. Names, and the short
    // forms only the resolver reads, are looked up at every send.
    if (inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
            return false;
        const std::unique_ptr<addrinfo, void (*)(addrinfo*)> remote(found, freeaddrinfo);
        to = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    }
    replyAddress_ = anyHost ? 0 : to.sin_addr.s_addr;
    replyPort_ = to.sin_port;
    const ssize_t sent =
        ::sendto(socket_, bytes.Data(), bytes.Size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    return sent == static_cast<ssize_t>(bytes.Size());
}

bool TUdpClient::Send(const TDeviceBytes& bytes)
{
    return SendTo(Host, Port, bytes, false);
}

bool TUdpClient::Broadcast(const TDeviceBytes& bytes, Integer port)
{
    // A stand-in address of the tests is no broadcast address for the
    // socket: the permission is checked here, not left to the kernel.
    return broadcast_ && SendTo(BroadcastAddress, port, bytes, true);
}

Integer TUdpClient::Receive(TDeviceBytes& datagram, Integer most, Integer timeoutMs)
{
    if (most < 0) {
        datagram.Clear();
        return -1;
    }
    return datagram.Receive(static_cast<std::size_t>(most),
                            [&](Byte* place) { return ReceiveInto(place, most, timeoutMs); });
}

Integer TUdpClient::ReceiveInto(Byte* buffer, Integer size, Integer timeoutMs)
{
    if (!Open())
        return -1;
    using TSteady = std::chrono::steady_clock;
    const auto deadline = TSteady::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TSteady::now()).count();
        pollfd fd{socket_, POLLIN, 0};
        const int ready = ::poll(&fd, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;
        iovec part{buffer, static_cast<std::size_t>(size)};
        sockaddr_in from{};
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        const ssize_t got = ::recvmsg(socket_, &message, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got < 0)
            return -1;
        // Another sender's datagram is dropped whole; the wait goes on, but
        // not past its end however many of them come.
        const bool fromPeer = replyPort_ != 0 && from.sin_port == replyPort_ &&
                              (replyAddress_ == 0 || from.sin_addr.s_addr == replyAddress_);
        if (!fromPeer) {
            if (TSteady::now() >= deadline)
                return 0;
            continue;
        }
        if (message.msg_flags & MSG_TRUNC)
            return -1;
        return static_cast<Integer>(got);
    }
}
