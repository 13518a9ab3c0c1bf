#include "hardware/links/TcpServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// How long the listening thread waits before it accepts again when the
// system had no descriptor, memory or thread for a connection.
constexpr int AcceptPauseMs = 100;

} // namespace

TTcpServer::TTcpServer(Word defaultPort, THandlers handlers) : DefaultPort(defaultPort), handlers_(std::move(handlers))
{
}

TTcpServer::~TTcpServer()
{
    SetActive(false);
}

bool TTcpServer::SetActive(bool active)
{
    if (active == Active())
        return true;
    if (active) {
        // Non-blocking: a connection that goes before it is taken leaves
        // the listening thread waiting in poll, not in accept.
        const int s = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int off = 0;
        const int on = 1;
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(DefaultPort);
        // Both families on one socket; a new run binds the port again at once.
        if (s < 0 || setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0 ||
            setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 16) != 0) {
            if (s >= 0)
                ::close(s);
            return false;
        }
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        listener_ = s;
        stopping_ = false;
        listenThread_ = std::thread([this] { Listen(); });
        return true;
    }
    stopping_ = true;
    Signal();
    listenThread_.join();
    ::close(listener_);
    listener_ = -1;
    // No new session can start now: end and join the present ones.
    {
        std::lock_guard lock(sessionLock_);
        for (TSession& session : sessions_) {
            session.Connection->Close();
            session.Connection->Wake();
        }
        for (TSession& session : sessions_)
            session.Thread.join();
        sessions_.clear();
    }
    // Only now: an ending session signals through it.
    ::close(wake_);
    wake_ = -1;
    return true;
}

void TTcpServer::Signal()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
}

void TTcpServer::Listen()
{
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    // After the system had no room for a connection, that connection still
    // waits in the queue and keeps the listener readable: for a while only
    // the wake-up is watched, or the thread would spin on it.
    for (bool pause = false; !stopping_;) {
        fds[0].revents = fds[1].revents = 0;
        const int ready = pause ? ::poll(&fds[1], 1, AcceptPauseMs) : ::poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
        }
        if (stopping_)
            break;
        // Ended connections go at once, their descriptors with them.
        {
            std::lock_guard lock(sessionLock_);
            ReapSessions();
        }
        if (pause || (fds[0].revents & POLLIN))
            pause = !Accept();
    }
}

bool TTcpServer::Accept()
{
    const int s = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (s < 0)
        return errno != EMFILE && errno != ENFILE && errno != ENOMEM && errno != ENOBUFS;
    std::lock_guard lock(sessionLock_);
    if (sessions_.size() >= MaxConnections) {
        ::close(s);
        return true;
    }
    std::shared_ptr<TTcpConnection> connection;
    try {
        connection = std::make_shared<TTcpConnection>(s);
    } catch (const std::bad_alloc&) {
        // make_shared allocates before it constructs: the socket is not taken.
        ::close(s);
        return false;
    }
    try {
        TSession& session = sessions_.emplace_back();
        session.Connection = connection;
        session.Thread = std::thread([this, &session] { Serve(session); });
    } catch (const std::exception&) {
        // No memory or no thread for it: the connection closes.
        if (!sessions_.empty() && sessions_.back().Connection == connection)
            sessions_.pop_back();
        return false;
    }
    return true;
}

void TTcpServer::ReapSessions()
{
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (it->Done.load()) {
            it->Thread.join();
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}

void TTcpServer::Serve(TSession& session)
{
    TTcpConnection& connection = *session.Connection;
    // A handler's error ends this connection, never the program.
    try {
        if (handlers_.Connect)
            handlers_.Connect(connection);
        {
            std::lock_guard lock(listLock_);
            connections_.push_back(&connection);
        }
        while (!stopping_ && connection.Connected() && handlers_.Execute)
            handlers_.Execute(connection);
    } catch (...) {
    }
    connection.Close();
    {
        std::lock_guard lock(listLock_);
        connections_.erase(std::remove(connections_.begin(), connections_.end(), &connection), connections_.end());
    }
    try {
        if (handlers_.Disconnect)
            handlers_.Disconnect(connection);
    } catch (...) {
    }
    session.Done = true;
    Signal();
}

Integer TTcpServer::ConnectionCount() const
{
    std::lock_guard lock(listLock_);
    return static_cast<Integer>(connections_.size());
}

void TTcpServer::ForEachConnection(const std::function<void(TTcpConnection&)>& function) const
{
    std::lock_guard lock(listLock_);
    for (TTcpConnection* connection : connections_)
        function(*connection);
}
