// The other end of a UDP test: a socket bound to a loopback address (port 0:
// one the system picks) that takes datagrams with their sender and answers
// any address. Tests bind nothing but 127.0.0.x. The port is the peer's
// alone: a socket that allowed its address to be reused could be given a
// port another test process holds, and the newer of the two takes every
// datagram sent to it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TUdpPeer {
public:
    struct TDatagram {
        std::string Bytes;
        sockaddr_in From{};
    };

    explicit TUdpPeer(const char* address = "127.0.0.1", std::uint16_t port = 0)
    {
        socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &local.sin_addr);
        // A port of the system's choice is one no socket holds on any
        // address: tests put more peers at the same port on other loopback
        // addresses (modules of one net, a reply from another address),
        // where a port chosen free on this address alone may be another test
        // process's.
        for (int tries = 0; tries < 100 && !bound_; ++tries) {
            local.sin_port = htons(port != 0 ? port : PortFreeOnEveryAddress());
            bound_ = ::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
            if (port != 0)
                break;
        }
        socklen_t size = sizeof local_;
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local_), &size);
    }
    ~TUdpPeer() { ::close(socket_); }
    TUdpPeer(const TUdpPeer&) = delete;
    TUdpPeer& operator=(const TUdpPeer&) = delete;

    bool Bound() const { return bound_; }
    std::uint16_t Port() const { return ntohs(local_.sin_port); }
    std::string Address() const
    {
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &local_.sin_addr, text, sizeof text);
        return text;
    }

    // Whether a datagram waits within waitMs (an empty one too).
    bool Readable(int waitMs)
    {
        pollfd fd{socket_, POLLIN, 0};
        return ::poll(&fd, 1, waitMs) > 0;
    }
    // The next datagram within waitMs (at most 64 KiB), or none.
    std::optional<TDatagram> Receive(int waitMs)
    {
        if (!Readable(waitMs))
            return std::nullopt;
        TDatagram datagram;
        datagram.Bytes.resize(65536);
        socklen_t size = sizeof datagram.From;
        const ssize_t got = ::recvfrom(socket_, datagram.Bytes.data(), datagram.Bytes.size(), MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&datagram.From), &size);
        if (got < 0)
            return std::nullopt;
        datagram.Bytes.resize(static_cast<std::size_t>(got));
        return datagram;
    }
    void SendTo(const sockaddr_in& to, std::string_view bytes)
    {
        ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // To address:port of the loopback net (the program's client listens on
    // every address).
    void SendTo(const char* address, std::uint16_t port, std::string_view bytes)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &to.sin_addr);
        SendTo(to, bytes);
    }

private:
    static std::uint16_t PortFreeOnEveryAddress()
    {
        const int any = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t size = sizeof local;
        const bool found = any >= 0 && ::bind(any, reinterpret_cast<const sockaddr*>(&local), size) == 0 &&
                           ::getsockname(any, reinterpret_cast<sockaddr*>(&local), &size) == 0;
        if (any >= 0)
            ::close(any);
        return found ? ntohs(local.sin_port) : 0;
    }

    int socket_ = -1;
    bool bound_ = false;
    sockaddr_in local_{};
};
