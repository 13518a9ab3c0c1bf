// Nothing the device tests do leaves the machine: several network devices
// default to private addresses, and a device started before a test points it
// at its peer would send there. Every connect and every datagram of this test
// executable to an address off loopback fails the running test and is
// refused, unless a redirection sends it to a peer on loopback.
#include "LoopbackOnly.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>

namespace {

bool OffLoopback(const sockaddr* address)
{
    if (!address)
        return false;
    if (address->sa_family == AF_INET) {
        const auto& ip = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
        return (ntohl(ip.s_addr) >> 24) != 127;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&ip))
            return ip.s6_addr[12] != 127;
        return !IN6_IS_ADDR_LOOPBACK(&ip);
    }
    return false;
}

bool Refused(const sockaddr* address)
{
    if (!OffLoopback(address))
        return false;
    char text[INET6_ADDRSTRLEN] = "?";
    const void* ip = address->sa_family == AF_INET
                         ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr)
                         : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    inet_ntop(address->sa_family, ip, text, sizeof text);
    ADD_FAILURE() << "a device test reached " << text << ", off loopback";
    errno = ENETUNREACH;
    return true;
}

std::atomic<Word> RedirectedTcp{0};
std::atomic<Word> RedirectedUdp{0};

// An address off loopback redirected for the socket's type, or the address
// itself (the peers' own answers go to loopback addresses and stay).
const sockaddr* Redirected(int socket, const sockaddr* address, sockaddr_in& loopback)
{
    if (!OffLoopback(address))
        return address;
    int type = 0;
    socklen_t size = sizeof type;
    if (getsockopt(socket, SOL_SOCKET, SO_TYPE, &type, &size) != 0)
        return address;
    const Word port = type == SOCK_STREAM ? RedirectedTcp.load() : type == SOCK_DGRAM ? RedirectedUdp.load() : 0;
    if (port == 0)
        return address;
    loopback = {};
    loopback.sin_family = AF_INET;
    loopback.sin_port = htons(port);
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return reinterpret_cast<const sockaddr*>(&loopback);
}

template <class F>
F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

void RedirectToLoopback(Word tcpPort, Word udpPort)
{
    RedirectedTcp = tcpPort;
    RedirectedUdp = udpPort;
}

extern "C" int connect(int socket, const sockaddr* address, socklen_t size)
{
    static const auto next = Next<int (*)(int, const sockaddr*, socklen_t)>("connect");
    sockaddr_in loopback;
    address = Redirected(socket, address, loopback);
    if (address == reinterpret_cast<const sockaddr*>(&loopback))
        size = sizeof loopback;
    return Refused(address) ? -1 : next(socket, address, size);
}

extern "C" ssize_t sendto(int socket, const void* data, size_t size, int flags, const sockaddr* address,
                          socklen_t addressSize)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>("sendto");
    sockaddr_in loopback;
    address = Redirected(socket, address, loopback);
    if (address == reinterpret_cast<const sockaddr*>(&loopback))
        addressSize = sizeof loopback;
    return Refused(address) ? -1 : next(socket, data, size, flags, address, addressSize);
}
