#include "DeviceScene.h"

#include "support/DriverBench.h"
#include "support/LoopbackOnly.h"

#include <fstream>
#include <optional>
#include <string>

namespace {

// A line far longer than any device's reply.
const std::string LongLine = std::string(3000, '7') + "\r\n";

std::optional<std::string> EchoAnswer(const std::string& request)
{
    return request;
}

std::optional<std::string> LongLineAnswer(const std::string&)
{
    return LongLine;
}

} // namespace

TDeviceScene::TDeviceScene(bool longLines)
    : pty_(pair_.Device.Fd(), TPtyMisbehaviour::Duplicate, longLines ? LongLineAnswer : EchoAnswer),
      tcp_(THostileBehaviour::Honest,
           [longLines](std::string& received) -> std::optional<std::string> {
               if (received.empty())
                   return std::nullopt;
               // A request without a line end still gets a line.
               std::string answer = longLines ? LongLine : received + "\r\n";
               received.clear();
               return answer;
           }),
      udp_(TUdpMisbehaviour::Duplicate, longLines ? LongLineAnswer : EchoAnswer)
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
