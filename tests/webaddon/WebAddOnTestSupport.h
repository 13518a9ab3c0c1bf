// What the add-on's tests speak with it: a browser's request on a socket of
// its own and a program's side of the link, each waiting with a deadline
// while the event loop runs (the add-on and the program's panel answer on
// the test's main thread).
#pragma once

#include "platform/WebLinkKey.h"
#include "support/ReservedPort.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace webtest {

inline void Pump(int ms = 2)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QThread::msleep(static_cast<unsigned long>(ms));
}

template <class F>
bool WaitUntil(F condition, int timeoutMs = 15000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Pump();
    }
    return true;
}

// A process's scheduling state from /proc ('S' asleep, 'R' running, 'Z'
// ended and not yet waited for), '?' when there is none.
inline char ProcessState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// A socket connected to 127.0.0.1 at the port, non-blocking; -1 when refused.
inline int ConnectLocal(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// A socket connected to the add-on's link with the number (its local socket
// in the runtime folder), non-blocking; -1 when refused.
inline int ConnectLink(int number)
{
    const QByteArray path = QFile::encodeName(WebLinkSocketPath(number));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Sends all bytes, pumping while the socket is full.
inline bool SendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    return WaitUntil([&] {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        return sent == bytes.size() || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }) && sent == bytes.size();
}

struct THttpReply {
    int Status = 0;          // 0: no answer
    std::string Head;
    std::string Body;

    std::string Header(const std::string& name) const { return HeaderOf(Head, name).value_or(""); }

    // A header's value in a head (the name in any letter case, blanks
    // after the colon or none).
    static std::optional<std::string> HeaderOf(const std::string& head, const std::string& name)
    {
        std::string lower = head;
        std::string key = "\r\n" + name + ":";
        for (std::string* text : {&lower, &key})
            for (char& c : *text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t at = lower.find(key);
        if (at == std::string::npos)
            return std::nullopt;
        std::size_t start = at + key.size();
        while (start < head.size() && head[start] == ' ')
            ++start;
        return head.substr(start, head.find("\r\n", start) - start);
    }
};

// The request's bytes as they are; the reply read until the add-on closes
// the connection or its Content-Length is complete.
inline THttpReply HttpExchange(int port, const std::string& request, int timeoutMs = 15000)
{
    THttpReply reply;
    const int fd = ConnectLocal(port);
    if (fd < 0 || !SendAll(fd, request)) {
        if (fd >= 0)
            ::close(fd);
        return reply;
    }
    std::string bytes;
    WaitUntil(
        [&] {
            char data[65536];
            const ssize_t n = ::recv(fd, data, sizeof data, 0);
            if (n > 0)
                bytes.append(data, static_cast<std::size_t>(n));
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            const std::size_t end = bytes.find("\r\n\r\n");
            if (end == std::string::npos)
                return false;
            const std::optional<std::string> length = THttpReply::HeaderOf(bytes.substr(0, end + 2), "Content-Length");
            return length && bytes.size() >= end + 4 + std::stoul(*length);
        },
        timeoutMs);
    ::close(fd);
    const std::size_t end = bytes.find("\r\n\r\n");
    if (bytes.starts_with("HTTP/1.1 ") && end != std::string::npos) {
        reply.Status = std::stoi(bytes.substr(9, 3));
        reply.Head = bytes.substr(0, end + 2);
        reply.Body = bytes.substr(end + 4);
    }
    return reply;
}

inline THttpReply HttpGet(int port, const std::string& target, const std::string& headers = {})
{
    return HttpExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n");
}

// A program's end of the link, spoken by hand (for programs that misbehave).
class TLinkPeer {
public:
    explicit TLinkPeer(int port) : port_(port), fd_(ConnectLink(port)) {}
    ~TLinkPeer() { Close(); }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    TLinkPeer(const TLinkPeer&) = delete;
    TLinkPeer& operator=(const TLinkPeer&) = delete;

    bool Connected() const { return fd_ >= 0; }
    bool Send(const std::string& bytes) { return fd_ >= 0 && SendAll(fd_, bytes); }
    // A line without its end; nothing at the deadline or when the add-on closed.
    std::optional<std::string> ReadLine(int timeoutMs = 15000)
    {
        std::optional<std::string> line;
        WaitUntil(
            [&] {
                if (const std::size_t feed = received_.find('\n'); feed != std::string::npos) {
                    line = received_.substr(0, feed > 0 && received_[feed - 1] == '\r' ? feed - 1 : feed);
                    received_.erase(0, feed + 1);
                    return true;
                }
                return !Receive();
            },
            timeoutMs);
        return line;
    }
    // Whether the add-on closed the connection within the time.
    bool Closed(int timeoutMs = 15000)
    {
        return WaitUntil([&] { return !Receive(); }, timeoutMs);
    }
    // The add-on's proof for a challenge (platform/WebLinkKey.h), this
    // program's proof of the add-on's challenge, then the name exchange; the number the add-on gave, nothing when the proof is
    // not the one this user's key gives.
    std::optional<int> Name(const std::string& caption, int proposed)
    {
        const QByteArray challenge = WebLinkChallenge();
        Send(challenge.toStdString() + "\r\n");
        const QByteArray key = ReadWebLinkKey(port_);
        if (ReadLine() != WebLinkProof(key, challenge).toStdString())
            return std::nullopt;
        const std::optional<std::string> theirs = ReadLine();
        if (!theirs)
            return std::nullopt;
        Send(WebLinkProgramProof(key, QByteArray::fromStdString(*theirs)).toStdString() + "\r\n");
        actionKey_ = WebLinkActionKey(key, challenge, QByteArray::fromStdString(*theirs)).toStdString();
        if (ReadLine() != "Name?" || !ReadLine())
            return std::nullopt;
        Send(caption + "\r\n" + std::to_string(proposed) + "\r\n");
        const std::optional<std::string> number = ReadLine();
        return number ? std::optional<int>(std::stoi(*number)) : std::nullopt;
    }

    // What this program writes into its own action links and forms.
    const std::string& ActionKey() const { return actionKey_; }

private:
    int port_;
    int fd_;
    std::string received_;
    std::string actionKey_;

    // false when the connection is closed.
    bool Receive()
    {
        char data[65536];
        const ssize_t n = ::recv(fd_, data, sizeof data, 0);
        if (n > 0)
            received_.append(data, static_cast<std::size_t>(n));
        return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    }
};

} // namespace webtest
