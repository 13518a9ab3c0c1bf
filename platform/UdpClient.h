// A UDP client as the network modules use it: datagrams to a host and port
// named by text (resolved on every send), a blocking receive bounded by a
// time-out, and broadcasts only while they are permitted. Failures are
// results, never exceptions: a send gives false, a receive -1.
//
// A receive takes datagrams only from where the last send went: the host's
// address and port, or after a broadcast any host's datagram from the port
// it went to (the modules answer from their own addresses). Anything else
// that reaches the local port is dropped, so nobody but the module supplies
// its values.
//
// The address a broadcast goes to is a member, so tests point it at a
// loopback address of their own; nothing else in the class is fixed.
#pragma once

#include "platform/DeviceBytes.h"
#include "platform/SysTypes.h"

#include <cstdint>
#include <string_view>

class TUdpClient {
public:
    static constexpr const char* AllHosts = "255.255.255.255";

    TUdpClient() = default;
    ~TUdpClient();
    TUdpClient(const TUdpClient&) = delete;
    TUdpClient& operator=(const TUdpClient&) = delete;

    AnsiString Host;                 // a name or a dotted IPv4 address
    Integer Port = 0;
    Integer ReceiveTimeout = 0;      // ms; 0: a receive does not wait
    AnsiString BroadcastAddress = AllHosts;

    // The local socket: opened on first use anyway; closing it drops what
    // was received and not yet taken.
    bool Active() const { return socket_ >= 0; }
    void SetActive(bool active);
    bool BroadcastEnabled() const { return broadcast_; }
    void SetBroadcastEnabled(bool enabled);

    // The bytes as one datagram to Host:Port; false when the host does not
    // resolve, the port is not 1..65535 or the send fails.
    bool Send(const TDeviceBytes& bytes);
    // The bytes to BroadcastAddress:port; false unless broadcasts are enabled.
    bool Broadcast(const TDeviceBytes& bytes, Integer port);
    // One datagram of the last send's peer, of at most most bytes, into
    // datagram within timeoutMs: its length, 0 when nothing came (from
    // there), -1 on a socket error or when the datagram was longer than most
    // (it is lost then, as the socket cuts it); datagram then holds nothing.
    // Before the first send nothing is taken. A caller that keeps datagram
    // receives without allocating.
    Integer Receive(TDeviceBytes& datagram, Integer most, Integer timeoutMs);
    Integer Receive(TDeviceBytes& datagram, Integer most) { return Receive(datagram, most, ReceiveTimeout); }

private:
    bool Open();
    // anyHost: replies may come from any host (a broadcast).
    bool SendTo(const AnsiString& host, Integer port, const TDeviceBytes& bytes, bool anyHost);
    Integer ReceiveInto(Byte* place, Integer size, Integer timeoutMs);

    int socket_ = -1;
    bool broadcast_ = false;
    // Where replies may come from, in network order; address 0: any (after a
    // broadcast); port 0: nowhere yet.
    std::uint32_t replyAddress_ = 0;
    std::uint16_t replyPort_ = 0;
};
