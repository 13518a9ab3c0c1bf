// A module on 127.0.0.1 for what a real agent cannot be made to do: it takes
// the device's requests one by one and answers as the test says (a reply, an
// error status, a reply without bindings, bytes that are no message, a late
// reply, or nothing). It runs on the test's thread between the steps.
#pragma once

#include "drivers/vendors/teracom/IO_TeracomSNMP.h"
#include "hardware/framework/SnmpMessage.h"
#include "platform/SysTypes.h"
#include "support/DriverBench.h"

#include <netinet/in.h>

#include <map>
#include <optional>
#include <string>

class TSnmpPeer {
public:
    TSnmpPeer();
    ~TSnmpPeer();
    TSnmpPeer(const TSnmpPeer&) = delete;
    TSnmpPeer& operator=(const TSnmpPeer&) = delete;

    Word Port() const { return port_; }
    // The next request, waiting up to waitMs for it; its sender is the one
    // Send answers.
    std::optional<Snmp::TMessage> Take(int waitMs = 5000);
    // No request waits (after a short look).
    bool Quiet();
    void Send(const std::string& bytes);
    void Send(const TDeviceBytes& bytes) { Send(std::string(bytes.View())); }
    // The response to request: every binding whose OID has a value in values
    // (type and text), the others left out.
    void Answer(const Snmp::TMessage& request, const std::map<AnsiString, Snmp::TBinding>& values,
                Integer errorStatus = 0);

private:
    int socket_ = -1;
    Word port_ = 0;
    sockaddr_in sender_{};
};

// The response to request with the given bindings.
Snmp::TMessage ResponseTo(const Snmp::TMessage& request, std::vector<Snmp::TBinding> bindings,
                          Integer errorStatus = 0);

// The maker's two enterprise prefixes; a device starts with the first.
inline const AnsiString Prefix1 = "1.3.6.1.4.1.38783";
inline const AnsiString Prefix0 = "1.3.6.1.4.1.17095";

// No test starts a device with its private default address: it is pointed
// at the test's peer on 127.0.0.1 and port first.
inline TTeracomSNMP& OnLoopback(TDriverBench& bench, Word port, Integer delay)
{
    auto& device = bench.DeviceAs<TTeracomSNMP>();
    device.Host = "127.0.0.1";
    device.Port = port;
    device.RequestDelay = delay;
    return device;
}
