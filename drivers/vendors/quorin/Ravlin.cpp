/*
 * Exchanges UDP datagrams with Ravlin modules, finds modules on the network and in the user's list
 * file, and converts the texts and numbers this needs. A data exchange drains the link, sends a
 * wrapped frame and accepts one reply of the expected length. Discovery first collects the
 * addresses that answer a broadcast, then probes each one and every line of the list file. A probe
 * asks for the answer text, the configuration and the version in that order, over a client the
 * module borrows meanwhile. Timeouts, the module port and the discovery address come from the
 * shared settings behind RavlinNet.
 */
#include "drivers/vendors/quorin/Ravlin.h"

#include "engine/Globals.h"
#include "hardware/framework/Transport.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

TRavlinNet RavlinNetNow;
// The constant exists for its initializer, which registers the reset at program start; it puts the
// settings above back to their defaults.
const bool RavlinNetResetAdded = AddGlobalsReset([] { RavlinNetNow = {}; });

constexpr std::string_view RavlinQuestion = "Ravlin?";
constexpr std::string_view RavlinAnswer = "Ravlin!";
// The 7 characters of the answer text and 4 address bytes.
constexpr std::size_t DiscoveryAnswerSize = 11;
constexpr std::size_t ListFieldLimit = 100;
// Large enough for any UDP datagram: a drain never cuts one.
constexpr Integer LargestDatagram = 65536;
// A drain takes at most this many drain times, however much keeps coming.
constexpr int DrainBudget = 10;
// The discovery looks at this many datagrams at most and probes at most
// this many addresses: a peer that floods answers cannot hold it for good.
constexpr int DiscoveryDatagramLimit = 1024;
constexpr std::size_t DiscoveryAddressLimit = 256;

// A decimal integer as written: an optional sign and digits, nothing else.
bool ParseRavlinDecimal(const std::string& text, Integer& port)
{
    // Steps over one sign. An empty text or a lone sign then leaves no digits and is refused.
    std::size_t at = text.empty() || (text[0] != '-' && text[0] != '+') ? 0 : 1;
    if (at == text.size())
        return false;
    long long value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        value = value * 10 + (text[at] - '0');
        // Tested at each digit, so a long text cannot overflow value. The limit is one above the
        // largest Integer to let -2147483648 through; the test after the sign is applied refuses
        // +2147483648.
        if (value > 0x7FFFFFFFLL + 1)
            return false;
    }
    value = text[0] == '-' ? -value : value;
    if (value > 0x7FFFFFFFLL)
        return false;
    port = static_cast<Integer>(value);
    return true;
}

// Whether a probe's result goes into the list for the wanted type.
bool RavlinWanted(const TRavlin& module, Byte wanted)
{
    return wanted == rmtAny || module.Version.Type() == wanted;
}

// Drops what waits on a discovery's or probe's client, as RavlinDrain does on a link.
void DrainClient(TUdpClient& client)
{
    TDeviceBytes sink;
    // With a DrainMs of 20 the drain ends after about 200 ms at the latest, or at the first 20 ms
    // without a datagram.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(DrainBudget * RavlinNet().DrainMs);
    while (client.Receive(sink, LargestDatagram, RavlinNet().DrainMs) > 0 && std::chrono::steady_clock::now() < end) {
    }
}

} // namespace

TRavlinNet& RavlinNet()
{
    return RavlinNetNow;
}

Cardinal TRavlinConfigRecord::Address() const
{
    // The first address byte is the lowest: C0 A8 00 05 becomes 0x0500A8C0, which
    // RavlinAddressText prints as 192.168.0.5.
    return Cardinal(Bytes[2]) | Cardinal(Bytes[3]) << 8 | Cardinal(Bytes[4]) << 16 | Cardinal(Bytes[5]) << 24;
}

AnsiString TRavlinConfigRecord::Name() const
{
    const auto* first = reinterpret_cast<const char*>(Bytes.data() + 22);
    // A name that fills all NameSize bytes has no zero byte, so the search for its end is bounded.
    return TDeviceBytes(Bytes.data() + 22, strnlen(first, NameSize)).Text();
}

// ---- Datagrams

TUdpTransport& TRavlinLink::To(const AnsiString& host, Integer port)
{
    // Compares the port as given, not as converted below, so a port out of range does not make a
    // new transport on every call.
    if (!link_ || host != host_ || port != port_) {
        host_ = host;
        port_ = port;
        // A port outside 1..65535 becomes 0 here instead of being cut to 16 bits, where 65537
        // would turn into port 1.
        link_ = std::make_unique<TUdpTransport>(host, Word(port >= 1 && port <= 65535 ? port : 0), 0);
    }
    link_->Open();
    return *link_;
}

bool TRavlinLink::IsOpen() const
{
    return link_ && link_->IsOpen();
}

void TRavlinLink::Close()
{
    if (link_)
        link_->Close();
}

void RavlinDrain(TTransport& link)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(DrainBudget * RavlinNet().DrainMs);
    // Available waits up to DrainMs for something to arrive, so even a quiet link costs that time
    // before each frame.
    while (link.Available(RavlinNet().DrainMs) > 0 && std::chrono::steady_clock::now() < end)
        link.Purge();
}

void RavlinSendText(TRavlin& module, std::string_view text)
{
    // Returns without a sign of failure, as it does when the send fails; callers notice by the
    // reply that does not come.
    if (!module.Client)
        return;
    // Set on each send, because the address comes from the list entry or from the configuration,
    // depending on the module's class.
    module.Client->Host = RavlinHost(module);
    module.Client->Port = RavlinPort(module);
    DrainClient(*module.Client);
    module.Client->Send(TDeviceBytes::FromText(text));
}

bool RavlinSendFrame(TTransport& link, const Byte* payload, Integer n, Byte expected)
{
    // Checked before the drain, so a refused length leaves the link untouched.
    if (n < 0 || n > 255)
        return false;
    RavlinDrain(link);
    TDeviceBytes frame = TDeviceBytes::FromText("TXDATA");
    // The reply length and a zero byte close the frame: a payload of 20 bytes goes out as 6 + 20 +
    // 1 + 1 = 28.
    frame.Append(payload, static_cast<std::size_t>(n)).Append(expected).Append(0);
    return link.Write(frame);
}

bool RavlinReceive(TUdpTransport& link, Byte* destination, Byte expected, Integer waitMs)
{
    // An expected length of 0 fails at once and leaves any datagram where it is.
    if (expected == 0 || link.Available(waitMs) <= 0)
        return false;
    // Kept per thread: the datagram's storage is swapped in, not allocated
    // per exchange.
    thread_local TDeviceBytes reply;
    // The datagram is read before its size is judged, so one of the wrong length is gone from the
    // queue too. For 255 any length from 1 to 255 passes, and destination needs room for all 255
    // bytes.
    const bool taken = link.ReadDatagram(reply) &&
                       (expected == 255 ? !reply.Empty() && reply.Size() <= 255 : reply.Size() == expected);
    if (taken)
        std::memcpy(destination, reply.Data(), reply.Size());
    return taken;
}

bool RavlinExchange(TUdpTransport& link, const Byte* payload, Integer n, Byte* destination, Byte expected,
                    Integer waitMs)
{
    return RavlinSendFrame(link, payload, n, expected) && RavlinReceive(link, destination, expected, waitMs);
}

void RavlinReadVersion(TRavlin& module, Byte* destination)
{
    // The record stays all 0xFF unless a complete version arrives; a short answer is not copied in
    // part.
    std::fill_n(destination, TRavlinVersionRecord::Size, Byte(0xFF));
    RavlinSendText(module, "VERSINFO");
    if (!module.Client)
        return;
    TDeviceBytes version;
    if (module.Client->Receive(version, TRavlinVersionRecord::Size, RavlinNet().AnswerMs) ==
        Integer(TRavlinVersionRecord::Size))
        std::copy(version.begin(), version.end(), destination);
}

// ---- Finding modules

std::unique_ptr<TRavlin> RavlinProbe(const AnsiString& host, Integer port, bool listed)
{
    TUdpClient client;
    std::unique_ptr<TRavlin> module;
    if (listed) {
        auto ext = std::make_unique<TExtRavlin>();
        ext->ListedHost = host;
        ext->ListedPort = port;
        module = std::move(ext);
    } else {
        module = std::make_unique<TRavlin>();
    }
    // Borrowed from this function's stack for RavlinReadVersion; it has to be cleared again before
    // the module is returned.
    module->Client = &client;
    client.Host = host;
    client.Port = port;
    DrainClient(client);
    client.ReceiveTimeout = RavlinNet().AnswerMs;
    TDeviceBytes answer;
    const Integer answerSize = Integer(RavlinAnswer.size());
    const bool answered = client.Send(TDeviceBytes::FromText(RavlinQuestion)) && client.Receive(answer, answerSize) == answerSize;
    // A listed module is returned even when it stays silent; one found by broadcast needs its
    // configuration or an unknown answer of the same length.
    bool keep = listed;
    if (answered && answer.View() == RavlinAnswer) {
        client.ReceiveTimeout = RavlinNet().AnswerMs;
        TDeviceBytes config;
        const Integer configSize = Integer(TRavlinConfigRecord::Size);
        if (client.Send(TDeviceBytes::FromText("GETCONFIG")) && client.Receive(config, configSize) == configSize) {
            // Has to precede the version request: for a module that is not listed, RavlinSendText
            // takes host and port from this configuration.
            std::copy(config.begin(), config.end(), module->Config.Bytes.data());
            RavlinReadVersion(*module, module->Version.Bytes.data());
            keep = true;
        }
    } else if (answered) {
        // Seven bytes that are not the answer: someone is there, of no known kind.
        keep = true;
    }
    module->Client = nullptr;
    return keep ? std::move(module) : nullptr;
}

TRavlinList RavlinDiscover(Byte wanted)
{
    TRavlinList found;
    std::vector<AnsiString> addresses;
    {
        TUdpClient client;
        DrainClient(client);
        client.BroadcastAddress = RavlinNet().DiscoveryAddress;
        client.SetActive(true);
        client.SetBroadcastEnabled(true);
        client.Broadcast(TDeviceBytes::FromText(RavlinQuestion), RavlinNet().ModulePort);
        client.SetBroadcastEnabled(false);
        TDeviceBytes answer;
        for (int datagram = 0; datagram < DiscoveryDatagramLimit && addresses.size() < DiscoveryAddressLimit;
             ++datagram) {
            client.ReceiveTimeout = RavlinNet().SilenceMs;
            const Integer got = client.Receive(answer, Integer(DiscoveryAnswerSize));
            // A silence of SilenceMs ends the collection; each datagram starts that time anew.
            if (got <= 0)
                break;
            if (got == Integer(DiscoveryAnswerSize) && answer.View().substr(0, RavlinAnswer.size()) == RavlinAnswer) {
                Cardinal address = 0;
                // Bytes 7 to 10 hold the address, first byte lowest: 10, 0, 0, 7 gives 0x0700000A
                // and the text 10.0.0.7.
                for (int i = 3; i >= 0; --i)
                    address = address << 8 | answer[std::size_t(7 + i)];
                addresses.push_back(RavlinAddressText(address));
            }
        }
        client.SetActive(false);
    }
    // Probing begins after the broadcast client is gone, and each probe has a client of its own,
    // so late broadcast answers cannot be read as a probe's.
    for (const AnsiString& address : addresses) {
        auto module = RavlinProbe(address, RavlinNet().ModulePort, false);
        if (module && RavlinWanted(*module, wanted))
            found.push_back(std::move(module));
    }
    // The user's text file, in UTF-8 or Windows-1252: its hosts as written.
    std::ifstream list(LocalFileName(ResolvePath(RavlinConfigFolder() + RavlinListFileName)), std::ios::binary);
    // A list file that cannot be opened gives an empty text, and the loop does not run.
    const AnsiString text = AnsiFromFileText(std::string(std::istreambuf_iterator<char>(list), {}));
    for (std::size_t start = 0; start < text.size();) {
        // The last line may lack a line feed; the end of the text then stands in for it, and start
        // moves past the size, which ends the loop. A final line feed adds no empty line.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        AnsiString line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line that cannot be read is not skipped: it is probed as host "invalid" with port 0
        // and stays listed unless the wanted type excludes it.
        const TRavlinListed listed = ParseRavlinListLine(line);
        auto module = RavlinProbe(listed.Host, listed.Port, true);
        if (module && RavlinWanted(*module, wanted))
            found.push_back(std::move(module));
    }
    return found;
}

// ---- Names and addresses

AnsiString RavlinTypeName(Byte type)
{
    static const char* const names[] = {"CLEAR", "KALVO", "GARLO", "FREQ", "PINDLE", "MARDO"};
    // The top bit is no part of the code: 0x85 and 0x05 both give MARDO, while 6 and above give
    // UNKNOWN.
    const Byte code = type & 0x7F;
    return code < std::size(names) ? names[code] : "UNKNOWN";
}

AnsiString RavlinHost(const TRavlin& module)
{
    if (const auto* listed = dynamic_cast<const TExtRavlin*>(&module))
        return listed->ListedHost;
    return RavlinAddressText(module.Config.Address());
}

Integer RavlinPort(const TRavlin& module)
{
    if (const auto* listed = dynamic_cast<const TExtRavlin*>(&module))
        return listed->ListedPort;
    return module.Config.Port();
}

bool RavlinIsUsable(const TRavlin* module)
{
    // A module from the broadcast counts as usable as it is. A listed one may never have answered,
    // which its configuration port of 0 shows.
    return module && (!dynamic_cast<const TExtRavlin*>(module) || module->Config.Port() != 0);
}

AnsiString RavlinAddressText(Cardinal address)
{
    return std::to_string(address & 0xFF) + "." + std::to_string(address >> 8 & 0xFF) + "." +
           std::to_string(address >> 16 & 0xFF) + "." + std::to_string(address >> 24);
}

AnsiString RavlinListLine(const TRavlin& module)
{
    return "Ravln /" + RavlinTypeName(module.Version.Type()) + ": " + module.Config.Name() + " (" +
           RavlinHost(module) + " - " + std::to_string(RavlinPort(module)) + ")";
}

// ---- The list file

AnsiString RavlinConfigFolder()
{
    AnsiString folder = QStringToAnsi(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (folder.empty())
        folder = ProgramFolder();
    if (folder.back() != '/')
        folder += '/';
    folder += "RAVLIN_CONFIG/";
    // The result is ignored because mkdir also returns false when the folder already exists. Only
    // this last level is created.
    QDir().mkdir(AnsiToQString(folder));
    return folder;
}

TRavlinListed ParseRavlinListLine(const AnsiString& line)
{
    const std::size_t last = line.rfind(',');
    AnsiString host = line;
    AnsiString portText = line;
    if (last != AnsiString::npos) {
        // For a comma in first place, last - 1 would wrap and the search would find that same
        // comma again.
        const std::size_t before = last == 0 ? AnsiString::npos : line.rfind(',', last - 1);
        const std::size_t from = before == AnsiString::npos ? 0 : before + 1;
        host = line.substr(from, last - from);
        portText = line.substr(last + 1);
    }
    TRavlinListed listed;
    // A space beside the number makes the line invalid; a sign is accepted, and the port range is
    // not checked here.
    if (!ParseRavlinDecimal(portText.substr(0, ListFieldLimit), listed.Port))
        return {"invalid", 0};
    listed.Host = host.substr(0, ListFieldLimit);
    return listed;
}

std::optional<Integer> RavlinPortText(const AnsiString& text)
{
    if (const auto port = ReadTypedWhole(text, 0, 65535))
        return static_cast<Integer>(*port);
    return std::nullopt;
}

Cardinal ParseHexText(const AnsiString& text)
{
    if (text.size() > 8)
        return 0;
    Cardinal value = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Works from the right, so k is the digit's place. A character that is no hex digit counts
        // as zero but keeps its place: "1G2" gives 0x102.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[text.size() - 1 - k])));
        Cardinal digit = 0;
        if (c >= '0' && c <= '9')
            digit = Cardinal(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = Cardinal(c - 'A' + 10);
        value += digit << (4 * k);
    }
    return value;
}

Cardinal MillisecondClock()
{
    // Dividing by the ticks per millisecond avoids a multiplication that could overflow; at
    // 10000000 ticks a second the divisor is 10000. The cast wraps after about 49.7 days, which
    // RequestDue allows for.
    return static_cast<Cardinal>(QueryPerformanceCounter() / (QueryPerformanceFrequency() / 1000));
}
