#include "DeviceScene.h"

#include "support/DriverBench.h"
#include "support/LoopbackOnly.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace {

// A line far longer than any device's reply.
const std::string LongLine = std::string(3000, '7') + "\r\n";

std::string Hex(const std::string& bytes)
{
    std::string text;
    for (const unsigned char c : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", c);
        text += digits;
    }
    return text;
}

// The device's own answer, else the echo or the long line, of a peer that
// logs what it took.
THostilePty::TAnswer LoggedAnswer(std::shared_ptr<TDeviceScene::TPeerLog> log, const char* peer, bool longLines,
                                  THostilePty::TAnswer own)
{
    return [log, peer, longLines, own = std::move(own)](const std::string& request) -> std::optional<std::string> {
        log->Add(peer, request);
        if (own)
            return own(request);
        return longLines ? LongLine : request;
    };
}

} // namespace

void TDeviceScene::TPeerLog::Add(const char* peer, const std::string& bytes)
{
    const std::lock_guard lock(Lock);
    Entries.push_back(std::string(peer) + " " + Hex(bytes));
}

TDeviceScene::TDeviceScene(bool longLines, const TAnswers& answers)
    : pty_(pair_.Device.Fd(), answers.Line ? TPtyMisbehaviour::Honest : TPtyMisbehaviour::Duplicate,
           LoggedAnswer(log_, "line", longLines, answers.Line)),
      tcp_(THostileBehaviour::Honest,
           [longLines, log = log_](std::string& received) -> std::optional<std::string> {
               if (received.empty())
                   return std::nullopt;
               log->Add("tcp", received);
               // A request without a line end still gets a line.
               std::string answer = longLines ? LongLine : received + "\r\n";
               received.clear();
               return answer;
           }),
      udp_(TUdpMisbehaviour::Duplicate, LoggedAnswer(log_, "udp", longLines, answers.Datagram))
{
    ports_.Space().Logging = false;
    for (const char* description : {"ELV USB-AD-Wandler", "ELV USB-DA-Wandler", "ELV CSI 8", "TCTEC TOP16DIO",
                                    "TCTEC USB RELAY", "USB <-> Serial", "ROBO Interface SN:2002"})
        ftdi_.Attach(description, "Z1");
    // Every COM number is the pseudo-terminal.
    std::ofstream ini(FakeLibraryFolder(EveryFakeLibrary) + "ComPorts.ini", std::ios::trunc);
    ini << "[COM]\n";
    for (int n = 0; n <= 256; ++n)
        ini << n << '=' << pair_.PortName() << '\n';
    RedirectToLoopback(tcp_.Port(), udp_.Port());
}

std::size_t TDeviceScene::TPeerLog::Size()
{
    const std::lock_guard lock(Lock);
    return Entries.size();
}

void TDeviceScene::Settle()
{
    for (std::size_t before = log_->Size();; before = log_->Size()) {
        // A line's bytes and datagrams that were read are logged by then,
        // however late the peers' threads run, and their answers so far are
        // in the device's queue, not still on their way to it.
        const bool waiting = pty_.Unread() > 0 || udp_.Unanswered();
        DeliverPty(pair_.Port.Fd());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!waiting && log_->Size() == before)
            return;
    }
}

std::vector<std::string> TDeviceScene::Sent()
{
    Settle();
    std::vector<std::string> sent;
    {
        const std::lock_guard lock(log_->Lock);
        // A stream's reads cut its bytes where the peer's thread happened
        // to read: its bytes in a row are one entry.
        for (const std::string& entry : log_->Entries)
            if (!sent.empty() && !entry.starts_with("udp ") &&
                sent.back().substr(0, 4) == entry.substr(0, 4))
                sent.back() += entry.substr(entry.find(' ') + 1);
            else
                sent.push_back(entry);
        log_->Entries.clear();
    }
    for (std::size_t b = 0; b < ftdi_.BoardCount(); ++b) {
        auto& calls = ftdi_.Board(b).Calls;
        for (const std::string& call : calls)
            if (call.starts_with("FT_Write"))
                sent.push_back(ftdi_.Board(b).Description + " " + call);
        calls.clear();
    }
    return sent;
}

std::vector<std::string> TDeviceScene::BoardWrites(const std::string& description)
{
    std::vector<std::string> writes;
    for (std::size_t b = 0; b < ftdi_.BoardCount(); ++b) {
        auto& calls = ftdi_.Board(b).Calls;
        if (ftdi_.Board(b).Description != description)
            continue;
        std::erase_if(calls, [&writes](const std::string& call) {
            if (!call.starts_with("FT_Write"))
                return false;
            writes.push_back(call);
            return true;
        });
    }
    return writes;
}
