/*
 * Plays the module's side of an SNMP exchange over one loopback UDP socket, on the caller's
 * thread. Take receives and decodes a datagram and leaves its source in sender_, where Send and
 * Answer direct their bytes, so a Take that received something has to come first.
 */
#include "drivers/vendors/teracom/SnmpPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TSnmpPeer::TSnmpPeer()
{
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The address still has port 0 here, so bind lets the system pick a free port and getsockname
    // reads it back for port_.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0
        || getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        ADD_FAILURE() << "no UDP socket on 127.0.0.1";
    port_ = ntohs(address.sin_port);
}

TSnmpPeer::~TSnmpPeer()
{
    if (socket_ >= 0)
        ::close(socket_);
}

std::optional<Snmp::TMessage> TSnmpPeer::Take(int waitMs)
{
    pollfd fd{socket_, POLLIN, 0};
    if (::poll(&fd, 1, waitMs) <= 0)
        return std::nullopt;
    // Larger than any UDP payload over IPv4, so a datagram is never cut.
    std::string bytes(65536, '\0');
    socklen_t size = sizeof sender_;
    const ssize_t got =
        ::recvfrom(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sender_), &size);
    if (got < 0)
        return std::nullopt;
    bytes.resize(std::size_t(got));
    auto request = Snmp::Decode(TDeviceBytes(bytes));
    EXPECT_TRUE(request) << "the device sent no SNMP message";
    return request;
}

bool TSnmpPeer::Quiet()
{
    pollfd fd{socket_, POLLIN, 0};
    // Only a timeout counts as quiet; a poll error (-1) gives false.
    return ::poll(&fd, 1, 20) == 0;
}

void TSnmpPeer::Send(const std::string& bytes)
{
    ::sendto(socket_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&sender_), sizeof sender_);
}

void TSnmpPeer::Answer(const Snmp::TMessage& request, const std::map<AnsiString, Snmp::TBinding>& values,
                       Integer errorStatus)
{
    std::vector<Snmp::TBinding> bindings;
    for (const Snmp::TBinding& asked : request.Bindings) {
        // The reply keeps the request's order and OIDs; with an empty map it has no bindings.
        const auto found = values.find(asked.Oid);
        if (found != values.end())
            bindings.push_back({asked.Oid, found->second.Value, found->second.Type});
    }
    Send(*Snmp::Encode(ResponseTo(request, bindings, errorStatus)));
}

Snmp::TMessage ResponseTo(const Snmp::TMessage& request, std::vector<Snmp::TBinding> bindings, Integer errorStatus)
{
    // Copying the request carries over its RequestId and Community.
    Snmp::TMessage reply = request;
    reply.PduType = Snmp::GetResponse;
    reply.ErrorStatus = errorStatus;
    reply.Bindings = std::move(bindings);
    return reply;
}
