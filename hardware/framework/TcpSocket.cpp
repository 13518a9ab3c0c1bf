/*
 * Carries the TCP traffic of the devices without blocking on a peer, and also reads port numbers
 * and times the retries of lost links. Written bytes pass through pending_ under writeLock_, while
 * received ones gather in Input, which has no lock and belongs to the reading thread. Every way a
 * connection ends leads to Lost, which clears connected_, shuts the socket down and wakes a
 * waiting thread. A client connects on its own thread and publishes the result under lock_;
 * cancel_ calls the attempt off, and the thread is joined before another one starts.
 */
#include "hardware/framework/TcpSocket.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/ShellHooks.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// A peer that leaves this much unsent is not reading: the link is dropped
// rather than the memory growing.
constexpr std::size_t MaxPending = 1 << 20;
// A connect attempt looks at its cancel flag this often.
constexpr int CancelCheckMs = 50;

} // namespace

Word PortNumberFromText(const AnsiString& text)
{
    const auto value = ReadTypedWhole(text, 0, 65535);
    if (!value)
        throw EConvertError(ByLanguage<AnsiString>("\"" + text + "\" ist keine gültige Portnummer (0 bis 65535)."_ansi,
                                                    "\"" + text + "\" is not a valid port number (0 to 65535).",
                                                    "\"" + text + "\" n'est pas un numéro de port valide (0 à 65535)."_ansi));
    // The range given above is that of a Word, so the cast loses nothing.
    return static_cast<Word>(*value);
}

bool TRetrySlot::Due()
{
    // Now() counts in days. The half millisecond lifts a time that floating point left just below
    // a whole second, which floor would otherwise put into the second before.
    const Int64 second = static_cast<Int64>(std::floor(static_cast<double>(Now()) * 86400.0 + 0.0005));
    // Division rounded down for negative times too: with 20 seconds, -1 falls into slot -1, where
    // plain division would give 0.
    const Int64 slot = second >= 0 ? second / seconds_ : (second - seconds_ + 1) / seconds_;
    // The first look: due only in such a second itself.
    const bool due = started_ ? slot > last_ : second - slot * seconds_ == 0;
    started_ = true;
    // Stored even when the slot went back, so after the clock is set back the next slot boundary
    // is due again.
    last_ = slot;
    return due;
}

// ---- TTcpConnection

TTcpConnection::TTcpConnection(int socket)
    : socket_(socket), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    const int on = 1;
    // Small requests go out at once instead of being held back to be joined with later ones.
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
}

// The descriptors are closed only here, when the last holder lets go of the connection, so no
// thread still using it can hit a reused number.
TTcpConnection::~TTcpConnection()
{
    ::close(socket_);
    if (wake_ >= 0)
        ::close(wake_);
}

void TTcpConnection::Lost()
{
    // The exchange lets just one caller shut the socket, however many threads notice the loss.
    // Wake follows in any case, so a thread in Wait returns.
    if (connected_.exchange(false))
        ::shutdown(socket_, SHUT_RDWR);
    Wake();
}

bool TTcpConnection::Flush()
{
    while (!pending_.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the program.
        const ssize_t sent = ::send(socket_, pending_.data(), pending_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            pending_.erase(0, static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        // The socket is full: the rest stays for the next Write, and the size limit is applied
        // only at this point, to what could not be sent.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return pending_.size() <= MaxPending;
        return false;
    }
    return true;
}

bool TTcpConnection::Write(const TDeviceBytes& bytes)
{
    if (!Connected())
        return false;
    bool ok = false;
    {
        std::lock_guard lock(writeLock_);
        // Appended behind older leftovers, so the bytes keep their order even when an earlier
        // message was only partly sent.
        pending_.append(bytes.View());
        ok = Flush();
        if (!ok)
            pending_.clear();
    }
    if (!ok)
        Lost();
    return ok;
}

bool TTcpConnection::Wait(TWait what, int timeoutMs)
{
    // A wake_ of -1, if no eventfd could be made, is ignored by poll; the wait then ends on the
    // socket or the time-out alone.
    pollfd fds[2] = {{socket_, static_cast<short>(what == TWait::Data ? POLLIN | POLLRDHUP : POLLRDHUP), 0},
                     {wake_, POLLIN, 0}};
    int ready = 0;
    do
        ready = ::poll(fds, 2, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0)
        return false;
    if (fds[1].revents) {
        // Reading resets the eventfd's counter, so several Wake calls before this point count as
        // one and the next Wait can block again.
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
    }
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))
        Lost();
    else if (what == TWait::HangUp && (fds[0].revents & POLLRDHUP))
        Lost();
    // A peer's hang-up counts as readable as well: the reader then fetches the remaining bytes,
    // and ReceiveNow meets the end of the stream and marks the loss.
    return what == TWait::Data && (fds[0].revents & (POLLIN | POLLRDHUP));
}

bool TTcpConnection::ReceiveNow(std::size_t keep)
{
    if (!Connected())
        return false;
    // With keep 100 and 99 bytes held, one more read is made, so Input ends with at most 99 + 4096
    // bytes.
    while (Input.Size() < keep) {
        ssize_t got = 0;
        Input.ReceiveMore(ReadChunk, [&](Byte* place) {
            got = ::recv(socket_, place, ReadChunk, MSG_DONTWAIT);
            return int(got);
        });
        if (got > 0) {
            // A short read means the socket had no more for now, which saves a further call just
            // to learn that.
            if (static_cast<std::size_t>(got) < ReadChunk)
                return true;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        // Reached when recv returned 0, the peer's end, or failed for good. Bytes received earlier
        // stay in Input.
        Lost();
        return false;
    }
    return true;
}

void TTcpConnection::DiscardNow(std::size_t most)
{
    Input.Clear();
    if (!Connected())
        return;
    char chunk[ReadChunk];
    for (std::size_t dropped = 0; dropped < most;) {
        const ssize_t got = ::recv(socket_, chunk, std::min(sizeof chunk, most - dropped), MSG_DONTWAIT);
        if (got > 0) {
            dropped += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // The zero is tested first because errno says nothing after a recv that returned 0.
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            Lost();
        return;
    }
}

bool TTcpConnection::CheckAlive()
{
    if (!Connected())
        return false;
    pollfd fd{socket_, POLLRDHUP, 0};
    // A peer that has closed only its sending side counts as gone too, even while bytes from it
    // are still unread.
    if (::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLRDHUP | POLLERR | POLLHUP | POLLNVAL)))
        Lost();
    return Connected();
}

void TTcpConnection::Wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void TTcpConnection::Close()
{
    Lost();
}

// ---- TTcpClient

TTcpClient::TTcpClient(AnsiString host, Word port, int readTimeoutMs)
    : Host(std::move(host)), Port(port), ReadTimeout(readTimeoutMs)
{
}

TTcpClient::~TTcpClient()
{
    Disconnect();
}

bool TTcpClient::Connected() const
{
    std::lock_guard lock(lock_);
    return connection_ && connection_->Connected();
}

std::shared_ptr<TTcpConnection> TTcpClient::Connection() const
{
    std::lock_guard lock(lock_);
    return connection_;
}

void TTcpClient::JoinAttempt()
{
    if (attempt_.joinable())
        attempt_.join();
}

// Does nothing while an attempt runs or a connection stands; the running attempt then keeps its
// own time-out.
void TTcpClient::StartConnect(int timeoutMs)
{
    if (connecting_.load() || Connected())
        return;
    // The last thread has ended its work but is still joinable, and assigning to a joinable
    // std::thread would terminate the program.
    JoinAttempt();
    cancel_ = false;
    connecting_ = true;
    attempt_ = std::thread([this, timeoutMs] {
        // An exception leaving the thread's function would end the whole program.
        try {
            Attempt(timeoutMs);
        } catch (...) {
            // A failed attempt leaves the client unconnected.
        }
        {
            // Changed under the lock so that a waiter cannot check the flag, miss the notification
            // and then sleep on.
            const std::lock_guard ended(attemptLock_);
            connecting_ = false;
        }
        attemptEnded_.notify_all();
    });
}

bool TTcpClient::AttemptEnded(int waitMs)
{
    std::unique_lock ended(attemptLock_);
    return attemptEnded_.wait_for(ended, std::chrono::milliseconds(waitMs), [this] { return !connecting_.load(); });
}

bool TTcpClient::Connect(int timeoutMs)
{
    StartConnect(timeoutMs);
    // A peer that does not answer takes the whole time-out: meanwhile the
    // windows paint and take their input, and a stop or a close calls the
    // connect off.
    for (bool told = false; !AttemptEnded(CancelCheckMs); told = true) {
        if (!told && ShellHooks.Progress.SetTitle)
            ShellHooks.Progress.SetTitle(ByLanguage("Verbinde mit ", "Connecting to ", "Connexion à "_ansi) + Host + ":" +
                                         std::to_string(Port) + "...");
        if (ShellHooks.Progress.Yield && !ShellHooks.Progress.Yield()) {
            Disconnect();
            throw EOperationCancelled();
        }
    }
    JoinAttempt();
    return Connected();
}

// Must not be called on the connecting thread, for instance from OnConnected, since it joins that
// thread.
void TTcpClient::Disconnect()
{
    cancel_ = true;
    // Joining before connection_ is read matters: an attempt that succeeds at the last moment has
    // stored its connection by then, and it gets closed too.
    JoinAttempt();
    std::shared_ptr<TTcpConnection> connection;
    {
        std::lock_guard lock(lock_);
        connection = connection_;
    }
    if (connection)
        connection->Close();
}

void TTcpClient::Attempt(int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &found) != 0 || !found)
        return;
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, freeaddrinfo);
    // One deadline for all addresses: if the first uses 3 of 5 seconds, 2 are left for the others.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (const addrinfo* a = found; a && !cancel_; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        bool made = ::connect(s, a->ai_addr, a->ai_addrlen) == 0;
        if (!made && errno == EINPROGRESS) {
            pollfd fd{s, POLLOUT, 0};
            while (!cancel_) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now()).count();
                if (left <= 0)
                    break;
                // Short waits, so that cancel_ is seen within about 50 ms even when the peer stays
                // silent.
                const int ready = ::poll(&fd, 1, static_cast<int>(std::min<long long>(left, CancelCheckMs)));
                if (ready > 0) {
                    int error = 0;
                    socklen_t size = sizeof error;
                    // The socket also becomes writable when the connect failed; only SO_ERROR
                    // tells the two apart.
                    made = getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
                    break;
                }
            }
        }
        if (made && !cancel_) {
            // From here the connection object owns the descriptor, which is why this path returns
            // without reaching the close below.
            auto connection = std::make_shared<TTcpConnection>(s);
            {
                std::lock_guard lock(lock_);
                // Holders of the former connection keep a valid object, but find it no longer
                // connected.
                if (connection_)
                    connection_->Close();
                connection_ = std::move(connection);
            }
            // Called after lock_ is released, so the handler can call Connection() without a
            // deadlock. Connecting() is still true while it runs.
            if (OnConnected)
                OnConnected();
            return;
        }
        ::close(s);
    }
}
