/*
 * Plays the serving end of a local stream socket inside the test's own thread. The constructor
 * binds and listens on a numbered socket file, Accept takes one connection and runs the key
 * handshake on it, and Send and ReadLine then exchange text with the program. The sockets are
 * non-blocking, so each wait polls through WaitFor and lets Qt events run between the tries.
 * received_ carries bytes read past one line over to the next ReadLine, until Disconnect clears
 * it. A port_ of 0 marks a listener that could not be set up.
 */
#include "support/WebAddOnPeer.h"

#include "platform/WebLinkKey.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

TWebAddOnPeer::TWebAddOnPeer(TKind kind)
{
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A number no other peer or add-on of the tests' runs holds: the
    // socket file's name is taken while it is bound.
    static int next = 0;
    for (int tries = 0; listener_ >= 0 && tries < 1000 && port_ == 0; ++tries) {
        // Gives 20000 to 39999. Process 1234 starts at 8638 + 20000 = 28638 and tries 28639 after
        // a failed bind; the static counter keeps a second peer in the process from starting at
        // the same number.
        const Integer number = 20000 + (::getpid() * 7 + next++) % 20000;
        const QByteArray path = QFile::encodeName(WebLinkSocketPath(number));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path needs room for its closing zero, which the zeroed address supplies; a longer
        // one leaves port_ at 0.
        if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path)
            return;
        std::copy(path.begin(), path.end(), address.sun_path);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            port_ = number;
    }
    if (port_ == 0 || ::listen(listener_, 4) != 0) {
        port_ = 0;
        return;
    }
    if (kind == OurAddOn)
        key_ = WriteWebLinkKey(port_);
}

TWebAddOnPeer::~TWebAddOnPeer()
{
    Disconnect();
    if (!key_.isEmpty())
        QFile::remove(WebLinkKeyPath(port_));
    if (port_ > 0)
        QFile::remove(WebLinkSocketPath(port_));
    if (listener_ >= 0)
        ::close(listener_);
}

void TWebAddOnPeer::ProcessEventsFor(int ms)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    // processEvents returns early when nothing is pending; the sleep makes the step last, as
    // WaitFor counts 5 ms for each.
    QThread::msleep(static_cast<unsigned long>(ms));
}

bool TWebAddOnPeer::Accept(int timeoutMs)
{
    Disconnect();
    if (!WaitFor(
            [this] {
                connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                return connection_ >= 0;
            },
            timeoutMs))
        return false;
    if (key_.isEmpty())
        return true;
    const std::optional<AnsiString> challenge = ReadLine();
    const QByteArray ours = WebLinkChallenge();
    if (!challenge || !SendLine(WebLinkProof(key_, QByteArray::fromStdString(*challenge)).toStdString()) ||
        !SendLine(ours.toStdString()))
        return false;
    // The program's proof of the add-on's challenge.
    const std::optional<AnsiString> proof = ReadLine();
    ProgramProven = proof && *proof == WebLinkProgramProof(key_, ours).toStdString();
    ActionKey = ProgramProven ? WebLinkActionKey(key_, QByteArray::fromStdString(*challenge), ours).toStdString() : "";
    return ProgramProven;
}

bool TWebAddOnPeer::Send(const AnsiString& bytes)
{
    std::size_t sent = 0;
    WaitFor(
        [&] {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the test process. A full buffer gives EAGAIN and is tried again from
            // the sent offset.
            const ssize_t n = ::send(connection_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            return sent == bytes.size() || (n < 0 && errno != EAGAIN);
        });
    return sent == bytes.size();
}

std::optional<AnsiString> TWebAddOnPeer::ReadLine(int timeoutMs)
{
    bool closed = false;
    std::size_t end = AnsiString::npos;
    WaitFor(
        [&] {
            // One recv may bring several lines, so the buffer is searched before reading: after
            // "a\r\nb\r\n" the second call returns b without touching the socket.
            end = received_.find("\r\n");
            if (end != AnsiString::npos)
                return true;
            char data[65536];
            const ssize_t n = ::recv(connection_, data, sizeof data, 0);
            if (n > 0)
                received_.append(data, static_cast<std::size_t>(n));
            closed = n == 0 || (n < 0 && errno != EAGAIN);
            end = received_.find("\r\n");
            return end != AnsiString::npos || closed;
        },
        timeoutMs);
    if (end == AnsiString::npos)
        return std::nullopt;
    AnsiString line = received_.substr(0, end);
    received_.erase(0, end + 2);
    return line;
}

bool TWebAddOnPeer::ClosedByProgram(int timeoutMs)
{
    return WaitFor(
        [this] {
            char data[4096];
            const ssize_t n = ::recv(connection_, data, sizeof data, 0);
            if (n > 0)
                received_.append(data, static_cast<std::size_t>(n));
            return n == 0 || (n < 0 && errno != EAGAIN);
        },
        timeoutMs);
}

std::optional<std::vector<AnsiString>> TWebAddOnPeer::RequestPage(const AnsiString& page, const AnsiString& detailId)
{
    if (!SendLine("FPL=" + page) || !SendLine(detailId))
        return std::nullopt;
    const std::optional<AnsiString> count = ReadLine();
    if (!count)
        return std::nullopt;
    std::vector<AnsiString> lines;
    // A count of 0 gives an empty list, unlike the nullopt of a failed exchange; a count that is
    // no number makes stoi throw.
    for (int i = 0, n = std::stoi(*count); i < n; ++i) {
        std::optional<AnsiString> line = ReadLine();
        if (!line)
            return std::nullopt;
        lines.push_back(*line);
    }
    SendLine("OK");
    return lines;
}

void TWebAddOnPeer::Disconnect()
{
    if (connection_ >= 0)
        ::close(connection_);
    connection_ = -1;
    received_.clear();
}
