// A TCP port on 127.0.0.1 that the kernel keeps for one test while the
// object lives: a socket bound to it and not listening. Tests of a run share
// the machine's ports, so a number found free and let go could be taken by
// another test process before it is used; a port held bound is never handed
// out again. A connection to it is refused until something listens there;
// the socket allows a reused address, so the server under test (which binds
// with SO_REUSEADDR, as QTcpServer and the TCP links do) can listen on it.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

class TReservedPort {
public:
    TReservedPort()
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof local;
        const int on = 1;
        bound_ = socket_ >= 0 && ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                 ::bind(socket_, reinterpret_cast<const sockaddr*>(&local), size) == 0 &&
                 ::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size) == 0;
        port_ = bound_ ? ntohs(local.sin_port) : 0;
    }
    ~TReservedPort()
    {
        if (socket_ >= 0)
            ::close(socket_);
    }
    TReservedPort(const TReservedPort&) = delete;
    TReservedPort& operator=(const TReservedPort&) = delete;

    bool Bound() const { return bound_; }
    std::uint16_t Port() const { return port_; }

private:
    int socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool bound_ = false;
    std::uint16_t port_ = 0;
};
