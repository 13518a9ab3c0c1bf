/*
 * Serves a loopback port for a test and spoils the answers on their way out. Serve is one poll
 * loop on its own thread: it accepts, reads into received, lets protocol_ cut requests off it and
 * gives each answer to handle, which puts bytes into out or late. Flush then sends out without
 * blocking, while floods bypass it. The connection's state lives in local variables of Serve, and
 * the test's thread follows it through atomics.
 */
#include "support/HostileTcpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace {

using TClock = std::chrono::steady_clock;

// The bytes go out as far as the socket takes them now; false when the
// connection is gone.
bool Flush(int fd, std::string& out)
{
    while (!out.empty()) {
        const ssize_t sent = ::send(fd, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            out.erase(0, std::size_t(sent));
            continue;
        }
        // A full socket is no failure: the unsent rest stays in out, and Serve waits for POLLOUT
        // to go on.
        return sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    }
    return true;
}

std::string FloodChunk(THostileBehaviour behaviour)
{
    const std::string unit = behaviour == THostileBehaviour::FloodLines ? "1\r\n" : "1";
    std::string chunk;
    // Whole units are added until 64 KiB is reached, so the chunk of lines has 21846 units, 65538
    // bytes, and ends with a line end.
    while (chunk.size() < 64 * 1024)
        chunk += unit;
    return chunk;
}

} // namespace

THostileTcpPeer::THostileTcpPeer(THostileBehaviour behaviour, TProtocol protocol)
    : behaviour_(behaviour), protocol_(std::move(protocol))
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in address is 0, so bind picks a free one and getsockname writes it back. Listening
    // starts before the thread does, so a client can connect as soon as the constructor returns.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 || ::listen(listener_, 4) != 0) {
        if (listener_ >= 0)
            ::close(listener_);
        throw std::runtime_error("no listening socket");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

THostileTcpPeer::~THostileTcpPeer()
{
    // The listener is closed after the join, because Serve polls it until then.
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void THostileTcpPeer::Serve()
{
    const bool flood = behaviour_ == THostileBehaviour::FloodLines || behaviour_ == THostileBehaviour::FloodBytes;
    const std::string floodChunk = flood ? FloodChunk(behaviour_) : std::string();
    int fd = -1;
    std::string received;
    std::string out;
    std::deque<std::pair<TClock::time_point, std::string>> late;
    // Counted over all connections, as drop does not reset it: a client that reconnects gets what
    // is left of the budget.
    std::size_t flooded = 0;
    // A connection is flooded once its first request is in: a device that
    // closes with the flood unread resets the connection, and the reset
    // would take the request's bytes with it before this thread read them.
    bool asked = false;
    std::size_t answered = 0;
    bool closedMidAnswer = false;
    std::uint32_t noise = 12345;
    // Forgets what belongs to one connection. The values of answered, noise and closedMidAnswer
    // stay, so cuts and garbage go on where they were after a reconnect.
    const auto drop = [&] {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        connected_ = false;
        received.clear();
        out.clear();
        late.clear();
    };
    const auto handle = [&](const std::string& answer) {
        switch (behaviour_) {
        case THostileBehaviour::Honest:
            out += answer;
            break;
        case THostileBehaviour::Silent:
        case THostileBehaviour::FloodLines:
        case THostileBehaviour::FloodBytes:
            break;
        case THostileBehaviour::Duplicate:
            out += answer + answer;
            break;
        case THostileBehaviour::Late:
            late.emplace_back(TClock::now() + std::chrono::milliseconds(LateMs), answer);
            break;
        case THostileBehaviour::Garbage:
            // As many bytes as the honest answer has, but at least one, so an empty answer yields
            // garbage too.
            for (std::size_t i = 0; i < std::max<std::size_t>(answer.size(), 1); ++i) {
                noise = noise * 1103515245u + 12345u;
                out += char(noise >> 16);
            }
            break;
        case THostileBehaviour::Truncated:
            // Answers of 5 bytes are cut to 0, 1, 2, 3, 4 and then 0 bytes again. The max avoids a
            // modulo by zero for an empty answer.
            out += answer.substr(0, answered % std::max<std::size_t>(answer.size(), 1));
            break;
        case THostileBehaviour::CloseMidAnswer:
            // The close happens once in the peer's life; later answers go out whole, so a device
            // that reconnects is served.
            if (closedMidAnswer) {
                out += answer;
                break;
            }
            closedMidAnswer = true;
            out += answer.substr(0, answer.size() / 2);
            // Sent right here, because drop clears out.
            Flush(fd, out);
            drop();
            break;
        }
        ++answered;
    };
    while (!stop_) {
        const bool floodOn = flood && asked && fd >= 0 && flooded < FloodBudget;
        // POLLOUT is asked for only while there is something to send. An idle socket is nearly
        // always writable, and poll would return at once each time.
        pollfd fds[2] = {{listener_, POLLIN, 0},
                         {fd, short(POLLIN | (floodOn || !out.empty() ? POLLOUT : 0)), 0}};
        if (::poll(fds, fd >= 0 ? 2 : 1, 5) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (accepted >= 0) {
                drop();
                fd = accepted;
                asked = false;
                connected_ = true;
                ++connections_;
                // The events in fds[1] belong to the replaced connection, so a new poll is needed
                // before the new socket is used.
                continue;
            }
        }
        if (fd < 0)
            continue;
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char chunk[4096];
            ssize_t got = 0;
            while ((got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
                received.append(chunk, std::size_t(got));
            // Requests that came with the close are still taken.
            const bool closed = got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            while (fd >= 0) {
                // The protocol has to remove the request it answers from received; if it left the
                // bytes there, this loop would answer them again without end. An empty string is
                // an answer, no value means wait for more.
                const std::optional<std::string> answer = protocol_(received);
                if (!answer)
                    break;
                ++requests_;
                asked = true;
                handle(*answer);
            }
            // Requests that arrived with the close are counted, but answers still waiting in out
            // or late are discarded.
            if (closed)
                drop();
            if (fd < 0)
                continue;
        }
        // Each answer waits the same LateMs, so the queue is in order of time and looking at the
        // front is enough. The poll limit of 5 ms gets the loop here soon after an answer is due.
        while (!late.empty() && late.front().first <= TClock::now()) {
            out += late.front().second;
            late.pop_front();
        }
        if (!Flush(fd, out)) {
            drop();
            continue;
        }
        // Runs until the socket is full or the budget is used up. Flooding behaviours put nothing
        // into out, so no answer mixes with the flood.
        while (flood && asked && flooded < FloodBudget) {
            const ssize_t sent = ::send(fd, floodChunk.data(), floodChunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent <= 0)
                break;
            flooded += std::size_t(sent);
        }
    }
    drop();
}

std::size_t ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The number follows the 6 characters of "VmRSS:"; stoul skips the blanks and stops before the
    // unit. Without such a line the result is 0.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoul(line.substr(6));
    return 0;
}
