#include "drivers/vendors/teracom/SnmpAgent.h"

#include "hardware/framework/SnmpMessage.h"


#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace {

// The port on 127.0.0.1 a UDP socket of the process is bound to; 0 while it
// has none.
Word BoundUdpPort(pid_t pid)
{
    const std::string process = "/proc/" + std::to_string(pid);
    std::set<std::string> sockets;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(process + "/fd", error)) {
        std::error_code unread;
        const std::string target = std::filesystem::read_symlink(fd.path(), unread).string();
        if (target.starts_with("socket:[") && target.ends_with("]"))
            sockets.insert(target.substr(8, target.size() - 9));
    }
    std::ifstream table(process + "/net/udp");
    std::string line;
    std::getline(table, line);   // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (sockets.count(inode) && local.starts_with("0100007F:"))
            return static_cast<Word>(std::stoul(local.substr(9), nullptr, 16));
    }
    return 0;
}

// One get of oid to the agent; true when a response came within waitMs.
bool Answers(Word port, const AnsiString& oid, int waitMs)
{
    Snmp::TMessage request;
    request.Community = TDeviceBytes::FromText("tarvel");
    request.Add(oid, "", Snmp::TagNull);
    const TDeviceBytes bytes = *Snmp::Encode(request);
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in agent{};
    agent.sin_family = AF_INET;
    agent.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    agent.sin_port = htons(port);
    ::sendto(s, bytes.Data(), bytes.Size(), 0, reinterpret_cast<sockaddr*>(&agent), sizeof agent);
    pollfd ready{s, POLLIN, 0};
    const bool answered = ::poll(&ready, 1, waitMs) > 0;
    ::close(s);
    return answered;
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

} // namespace

bool TSnmpAgent::Installed()
{
    return ::access(Program, X_OK) == 0;
}

std::vector<std::string> SnmpEnvironment(const std::string& folder)
{
    // The persistent files in a folder of their own: snmpd writes its state
    // there under the name of its configuration file.
    return {"SNMP_PERSISTENT_DIR=" + folder + "/state", "SNMPCONFPATH=" + folder, "MIBS=", "MIBDIRS=" + folder};
}

TSnmpAgent::TSnmpAgent(const AnsiString& prefix, const std::map<AnsiString, AnsiString>& values,
                       const std::vector<std::string>& communities)
{
    const std::string dir = Folder();
    std::string lines;
    for (const auto& [oid, value] : values)
        lines += "." + oid + " " + value + "\n";
    if (!values.empty())
        probeOid_ = values.begin()->first;
    WriteFile(dir + "/values", lines);
    WriteFile(dir + "/sets", "");
    // One process for the agent's life, answering on its pipe: get gives the
    // OID, its type and value (NONE: the agent answers "no such name"); set
    // is noted and taken. Bash builtins only, so an answer costs no process.
    WriteFile(dir + "/module.sh",
              "dir='" + dir + "'\n"
              "declare -A values\n"
              "while read -r oid type value; do values[$oid]=\"$type $value\"; done < \"$dir/values\"\n"
              "while read -r command; do\n"
              "  case \"$command\" in\n"
              "  PING) echo PONG;;\n"
              "  get) read -r oid\n"
              "    if [ -n \"${values[$oid]+set}\" ]; then\n"
              "      echo \"$oid\"; echo \"${values[$oid]%% *}\"; echo \"${values[$oid]#* }\"\n"
              "    else echo NONE; fi;;\n"
              "  set) read -r oid; read -r type value\n"
              "    echo \"$oid $value\" >> \"$dir/sets\"; values[$oid]=\"$type $value\"; echo DONE;;\n"
              "  *) read -r oid; echo NONE;;\n"
              "  esac\n"
              "done\n");
    // A quoted community may hold blanks.
    std::string more;
    for (const std::string& community : communities)
        more += "rwcommunity \"" + community + "\" 127.0.0.1\n";
    configuration_ = "rocommunity tarvel 127.0.0.1\n"
                     "rwcommunity mondrak 127.0.0.1\n" + more +
                     "pass_persist ." + prefix + " /bin/bash " + dir + "/module.sh\n";
}

std::string TSnmpAgent::Folder() const
{
    return folder_.path().toStdString();
}

bool TSnmpAgent::Start()
{
    const std::string dir = Folder();
    // The first start binds a port the system gives the agent, which no other
    // test process can hold; the agent's sockets tell which. A start after a
    // stop takes that port again, held for it meanwhile.
    held_.reset();
    WriteFile(dir + "/agent.conf", "[snmp] persistentDir " + dir + "/state\n"
                                   "agentaddress udp:127.0.0.1:" + std::to_string(port_) + "\n" + configuration_);
    std::vector<std::string> arguments = SnmpEnvironment(dir);
    arguments.insert(arguments.end(), {Program, "-f", "-C", "-c", dir + "/agent.conf", "-Lf", dir + "/log"});
    process_ = std::make_unique<TChildProcess>("env", arguments);
    const Word given = port_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && !process_->Ended()) {
        const Word bound = BoundUdpPort(process_->Pid());
        if (bound != 0 && (given == 0 || bound == given) && Answers(bound, probeOid_, 200)) {
            port_ = bound;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void TSnmpAgent::Stop()
{
    process_.reset();
    if (port_ != 0)
        held_ = std::make_unique<TUdpPeer>("127.0.0.1", port_);
}

std::vector<AnsiString> TSnmpAgent::Sets() const
{
    std::vector<AnsiString> sets;
    std::ifstream file(Folder() + "/sets");
    for (std::string line; std::getline(file, line);)
        sets.push_back(line);
    return sets;
}
