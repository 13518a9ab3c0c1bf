// A real SNMP agent for the device tests: Debian's snmpd, started by the test
// on 127.0.0.1 and a port of its own with a configuration of its own (the modules'
// default read and write communities and any others the test names, from
// 127.0.0.1 only). A script it keeps running for one enterprise prefix serves
// the module's OIDs from a value file and notes every set request in a file
// the test reads. The agent is stopped by its pid, and can be stopped and
// started again on the same port.
#pragma once

#include "platform/SysTypes.h"
#include "support/ChildProcess.h"
#include "support/UdpPeer.h"

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

class TSnmpAgent {
public:
    static constexpr const char* Program = "/usr/sbin/snmpd";
    // Whether snmpd is installed: tests without it are skipped.
    static bool Installed();

    // values: OID -> "integer 1", "string 25.5", "octet 81 C4 9B" (the
    // agent's type and value, an octet string's bytes in hexadecimal pairs).
    // communities: further read-write communities, byte for byte (no '"').
    TSnmpAgent(const AnsiString& prefix, const std::map<AnsiString, AnsiString>& values,
               const std::vector<std::string>& communities = {});
    ~TSnmpAgent() = default;

    Word Port() const { return port_; }
    // Starts it and waits until it answers; false when it does not.
    bool Start();
    // Stopped, its port held for its next start.
    void Stop();
    // The set requests it was sent: "OID value" each.
    std::vector<AnsiString> Sets() const;
    std::string Folder() const;

private:
    QTemporaryDir folder_;
    AnsiString probeOid_;
    std::string configuration_;   // the agent's lines after its address
    Word port_ = 0;   // 0 until the agent first bound one
    std::unique_ptr<TChildProcess> process_;
    std::unique_ptr<TUdpPeer> held_;   // the port while the agent is stopped
};

// The environment the snmp programs of a test run in: their files in folder,
// no MIB files read.
std::vector<std::string> SnmpEnvironment(const std::string& folder);
