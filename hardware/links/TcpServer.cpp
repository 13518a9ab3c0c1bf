#include "hardware/links/TcpServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
        const int s = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    listenThread_.join();
    ::close(listener_);
    ::close(wake_);
    listener_ = wake_ = -1;
    // No new session can start now: end and join the present ones.
    std::lock_guard lock(sessionLock_);
    for (TSession& session : sessions_) {
        session.Connection->Close();
        session.Connection->Wake();
    }
    for (TSession& session : sessions_)
        session.Thread.join();
    sessions_.clear();
    return true;
}

void TTcpServer::Listen()
{
    pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_, POLLIN, 0}};
    while (!stopping_) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR)
            break;
        if (stopping_ || ready <= 0 || !(fds[0].revents & POLLIN))
            continue;
        const int s = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0)
            continue;
        std::lock_guard lock(sessionLock_);
        ReapSessions();
        TSession& session = sessions_.emplace_back();
        session.Connection = std::make_shared<TTcpConnection>(s);
        session.Thread = std::thread([this, &session] { Serve(session); });
    }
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
