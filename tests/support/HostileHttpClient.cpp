/*
 * Opens loopback connections to a server and misuses them in the way Run is told. Run builds on
 * Connect for a non-blocking socket, SendSome for a bounded send and Drain for a bounded read.
 * Both of these call Wait while the socket has nothing for them, so a server on the same thread
 * gets its turn through the pump. Connections that must stay open are collected in held_ until
 * Release, which the destructor calls too; the other behaviours close their own before Run
 * returns.
 */
#include "support/HostileHttpClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <thread>

namespace {

// How long a send or a read waits for the server before the client moves on:
// a behaviour's pace, never a measurement.
constexpr auto Patience = std::chrono::milliseconds(300);

} // namespace

const std::vector<THostileHttpClient::TBehaviour>& THostileHttpClient::AllBehaviours()
{
    // This list, Name and the switch in Run each spell out the behaviours, so a new one has to be
    // added in all three.
    static const std::vector<TBehaviour> all{TBehaviour::Silence,  TBehaviour::Flood,      TBehaviour::Duplicates,
                                             TBehaviour::Garbage,  TBehaviour::Truncation, TBehaviour::CloseMidRequest};
    return all;
}

const char* THostileHttpClient::Name(TBehaviour behaviour)
{
    switch (behaviour) {
    case TBehaviour::Silence: return "Silence";
    case TBehaviour::Flood: return "Flood";
    case TBehaviour::Duplicates: return "Duplicates";
    case TBehaviour::Garbage: return "Garbage";
    case TBehaviour::Truncation: return "Truncation";
    case TBehaviour::CloseMidRequest: return "CloseMidRequest";
    }
    return "?";
}

THostileHttpClient::THostileHttpClient(int port, std::function<void()> pump) : port_(port), pump_(std::move(pump)) {}

THostileHttpClient::~THostileHttpClient()
{
    Release();
}

std::string THostileHttpClient::Request(const std::string& target)
{
    // The empty line at the end completes the request, so copies can be joined into one pipelined
    // stream. For the target "/" it is 77 bytes long.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: hostile\r\nAccept-Language: de\r\n\r\n";
}

void THostileHttpClient::Release()
{
    for (const int fd : held_)
        ::close(fd);
    held_.clear();
}

int THostileHttpClient::Connect() const
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The connect itself still blocks; the socket turns non-blocking afterwards. SendSome and
    // Drain need that, since a blocking call would not come back to look at the clock.
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

void THostileHttpClient::Wait() const
{
    if (pump_)
        pump_();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::size_t THostileHttpClient::SendSome(int fd, const std::string& bytes) const
{
    std::size_t sent = 0;
    // The clock restarts whenever bytes are taken, so Patience limits one stall and not the whole
    // send: a slow server that keeps reading gets everything.
    auto stalled = std::chrono::steady_clock::now();
    while (sent < bytes.size() && std::chrono::steady_clock::now() - stalled < Patience) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            stalled = std::chrono::steady_clock::now();
        } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            break;
        } else {
            Wait();
        }
    }
    return sent;
}

void THostileHttpClient::Drain(int fd) const
{
    auto quiet = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - quiet < Patience) {
        char data[65536];
        const ssize_t n = ::recv(fd, data, sizeof data, 0);
        // errno means something only after a negative result, so the close (n == 0) is tested
        // before it.
        if (n > 0)
            quiet = std::chrono::steady_clock::now();
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return;
        else
            Wait();
    }
}

void THostileHttpClient::Run(TBehaviour behaviour, const std::string& target, int count)
{
    const std::string request = Request(target);
    switch (behaviour) {
    case TBehaviour::Silence:
        for (int i = 0; i < count; ++i)
            if (const int fd = Connect(); fd >= 0)
                held_.push_back(fd);
        break;
    case TBehaviour::Flood: {
        const int fd = Connect();
        if (fd < 0)
            break;
        held_.push_back(fd);
        std::string all;
        for (int i = 0; i < count; ++i)
            all += request;
        // The division counts whole requests: at 77 bytes each, 200 bytes sent give 2. They were
        // taken by the socket, which does not mean the server has read them.
        sent_ = static_cast<int>(SendSome(fd, all) / request.size());
        break;
    }
    case TBehaviour::Duplicates: {
        const int fd = Connect();
        if (fd < 0)
            break;
        std::string all;
        for (int i = 0; i < count; ++i)
            all += request;
        // Read while sending: the answers are taken, only the requests repeat.
        for (std::size_t at = 0; at < all.size();) {
            // Small pieces leave room to read in between: 40000 bytes go out as 16384, 16384 and
            // 7232. With the answers unread, the server could block on its own sending and stop
            // taking requests.
            const std::size_t piece = std::min<std::size_t>(all.size() - at, 16384);
            const std::size_t sent = SendSome(fd, all.substr(at, piece));
            // Nothing was taken for the whole of Patience, or the connection failed: the remaining
            // requests are given up.
            if (sent == 0)
                break;
            at += sent;
            char data[65536];
            while (::recv(fd, data, sizeof data, 0) > 0) {
            }
        }
        Drain(fd);
        ::close(fd);
        break;
    }
    case TBehaviour::Garbage: {
        // The seed is fixed and set anew in each Run, so a failure can be repeated with the same
        // bytes.
        std::mt19937 random(20261213);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int i = 0; i < count; ++i) {
            const int fd = Connect();
            if (fd < 0)
                continue;
            // Sizes lie between 1024 and 5119: connection 0 sends 1024 bytes, connection 1 sends
            // 1121, and connection 43 wraps round to 1099, as 43 * 97 is 4171.
            std::string bytes(1024 + static_cast<std::size_t>(i) * 97 % 4096, '\0');
            for (char& c : bytes)
                c = static_cast<char>(byte(random));
            // Half of them start like a request and go wrong in the headers.
            if (i % 2 == 1)
                bytes = "GET " + target + " HTTP/1.1\r\n" + bytes;
            SendSome(fd, bytes);
            Drain(fd);
            ::close(fd);
        }
        break;
    }
    case TBehaviour::Truncation:
        // One connection for each cut; count plays no part. A request of 77 bytes takes 77
        // connections that send 0 to 76 bytes, so the whole request never goes out.
        for (std::size_t length = 0; length < request.size(); ++length) {
            const int fd = Connect();
            if (fd < 0)
                continue;
            SendSome(fd, request.substr(0, length));
            ::close(fd);
        }
        break;
    case TBehaviour::CloseMidRequest:
        // Even turns send the first half, 38 of 77 bytes, and odd turns the whole request.
        for (int i = 0; i < count; ++i) {
            const int fd = Connect();
            if (fd < 0)
                continue;
            // Half a request, or a whole one whose answer is never read.
            SendSome(fd, i % 2 == 0 ? request.substr(0, request.size() / 2) : request);
            ::close(fd);
        }
        break;
    }
}
