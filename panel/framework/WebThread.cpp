/*
 * Carries the link to the web-server add-on from the connected socket to the answered request.
 * ConnectWebPort opens the socket and TWebThread takes it over; the worker first runs the mutual
 * proof and only then reads commands, until the link ends or is shut down. Bytes pass from recv
 * through the line buffer to ReadLine, and requests go as queued calls to the handler on the
 * context's thread; Ask waits for the answer, Post does not. What both threads need lives in
 * TShared, so a queued call that runs after the link is gone still finds it.
 */
#include "panel/framework/WebThread.h"

#include "panel/framework/FrontplatteGlobals.h"
#include "platform/AnsiText.h"
#include "platform/QueuedCall.h"
#include "platform/WebLinkKey.h"
#include "platform/WebPageScript.h"

#include <QObject>
#include <QPointer>

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <future>

// ---- Lines

void TWebLineBuffer::Append(const char* data, std::size_t size)
{
    if (start_ > 0 && start_ == bytes_.size()) {
        bytes_.clear();
        start_ = 0;
    } else if (start_ > MaxLine) {
        bytes_.erase(0, start_);
        start_ = 0;
    }
    bytes_.append(data, size);
}

std::optional<AnsiString> TWebLineBuffer::TakeLine()
{
    const std::size_t available = bytes_.size() - start_;
    const std::size_t feed = bytes_.find('\n', start_);
    std::size_t length;
    std::size_t next;
    // A feed counts only up to MaxLine characters after start_. Of 100005 characters and a feed,
    // the first 100000 come out as one line and the other 5 as the next.
    if (feed != AnsiString::npos && feed - start_ <= MaxLine) {
        length = feed - start_;
        next = feed + 1;
        if (length > 0 && bytes_[feed - 1] == '\r')
            --length;
    } else if (available >= MaxLine) {
        length = MaxLine;
        next = start_ + MaxLine;
    } else {
        return std::nullopt;
    }
    AnsiString line = bytes_.substr(start_, length);
    start_ = next;
    return line;
}

// A single pass, so a plus sign that came encoded stays one: "a%2Bb+c" gives "a+b c". A percent
// sign without two hexadecimal digits after it, as in "5%" or "%zz", is kept as it stands.
AnsiString DecodeWebAction(const AnsiString& text)
{
    AnsiString result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = AnsiHexDigit(text[i + 1]);
            const int low = AnsiHexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                result += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        result += text[i] == '+' ? ' ' : text[i];
    }
    return result;
}

std::optional<Integer> WebNumber(const AnsiString& text)
{
    Integer value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    // from_chars takes a minus sign but no plus, hence the skip above. It also stops at the first
    // foreign character without an error, so "12x" is turned down by comparing end with last.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last)
        return std::nullopt;
    return value;
}

int ConnectWebPort(Integer port)
{
    const QByteArray path = QFile::encodeName(WebLinkSocketPath(port));
    sockaddr_un address{};
    // Strictly less than the field's size: at least one zero byte from the initialisation must
    // remain after the path to end it.
    if (port <= 0 || path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // A local connect is made or refused at once (a listener whose backlog
    // is full refuses too: the main thread never waits here); the kernel
    // names the listener's account, and only this user's add-on is spoken
    // to. The worker waits in poll with its own time-outs.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !PeerIsThisUser(fd) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// ---- The worker

struct TWebThread::TShared {
    std::atomic<bool> Stop{false};
    TWebHandler Handler;
};

TWebThread::TWebThread(int socket, Integer port, QObject* context, TWebHandler handler)
    : shared_(std::make_shared<TShared>()), socket_(socket), port_(port), context_(context)
{
    shared_->Handler = std::move(handler);
    // Started last, when the handler is in place, because Execute may ask it at once.
    worker_ = std::thread([this] { Execute(); });
}

TWebThread::~TWebThread()
{
    Stop();
}

// The order matters: the flag first, so that a woken worker sees it, then the shutdown, the join
// and only then the close, since a descriptor closed earlier could be given to another file while
// the worker still uses it. A second call finds no socket and no joinable thread.
void TWebThread::Stop()
{
    shared_->Stop = true;
    // Wakes the worker in a read or a write.
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
    if (worker_.joinable())
        worker_.join();
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    serving_ = false;
}

QByteArray TWebThread::PeerIsOurAddOn()
{
    const QByteArray challenge = WebLinkChallenge();
    if (!WriteLines({challenge.toStdString()}))
        return {};
    // The key is read once the answer is there: the add-on writes it right
    // after it took the link.
    const std::optional<AnsiString> proof = ReadLine();
    const QByteArray key = proof ? ReadWebLinkKey(port_) : QByteArray();
    // Without a line the key is empty, and *proof may not be read; this relies on WebLinkProof
    // giving nothing for an empty key. A time-out gives an empty line, which matches no expected
    // proof.
    const QByteArray expected = WebLinkProof(key, challenge);
    if (expected.isEmpty() || *proof != expected.toStdString())
        return {};
    // The add-on takes this program only once it proved itself in turn; a
    // challenge that is no plain one is signed by no one.
    const std::optional<AnsiString> line = ReadLine();
    const QByteArray theirs = line ? QByteArray::fromStdString(*line) : QByteArray();
    const QByteArray answer = WebLinkProgramProof(key, theirs);
    if (answer.isEmpty() || !WriteLines({answer.toStdString()}))
        return {};
    return WebLinkActionKey(key, challenge, theirs);
}

void TWebThread::Execute()
{
    const QByteArray actionKey = PeerIsOurAddOn();
    if (actionKey.isEmpty()) {
        ::shutdown(socket_, SHUT_RDWR);
        serving_ = false;
        return;
    }
    proven_ = true;
    bool afterAction = false;
    while (!shared_->Stop) {
        // A read time-out comes back as an empty line and is passed over here, so an idle link
        // stays open.
        const std::optional<AnsiString> command = ReadNonEmptyLine();
        if (!command)
            break;
        if (*command == "ShutDown!") {
            Post({TWebRequest::ShutDown, {}, {}});
            break;
        }
        if (*command == "Action!") {
            const std::optional<AnsiString> text = ReadLine();
            const std::optional<AnsiString> code = text ? ReadNonEmptyLine() : std::nullopt;
            // Decoded part by part by the panel (TDesign::DispatchWebAction).
            if (!code || !Ask({TWebRequest::Action, *text, *code}))
                break;
            afterAction = true;
        } else if (*command == "Name?") {
            const std::optional<AnsiString> folder = ReadLine();
            const auto answer = folder ? Ask({TWebRequest::Name, *folder, actionKey.toStdString()}) : std::nullopt;
            if (!answer || !WriteLines(*answer))
                break;
            const std::optional<AnsiString> number = ReadNonEmptyLine();
            if (!number || !Ask({TWebRequest::ClientNumber, *number, {}}))
                break;
        } else if (command->starts_with("FPL=")) {
            const std::optional<AnsiString> detail = ReadLine();
            if (!detail)
                break;
            // The page's text is cut to 20 characters after the prefix; starts_with has made sure
            // that position 4 exists.
            TWebRequest request{TWebRequest::Page, command->substr(4, 20), *detail, afterAction};
            auto answer = Ask(request);
            if (!answer)
                break;
            // Only a request without a detail id uses up the mark; requests for details leave it
            // standing for the next page.
            if (detail->empty())
                afterAction = false;
            // The number of lines goes first, so three lines are sent as "3" and the three, and an
            // empty answer as "0". The next command is read only after the add-on has sent a line
            // in return.
            answer->insert(answer->begin(), std::to_string(answer->size()));
            if (!WriteLines(*answer) || !ReadNonEmptyLine())
                break;
        }
    }
    serving_ = false;
}

std::optional<AnsiString> TWebThread::ReadLine()
{
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole line, however many pieces it comes in; what has arrived by then
    // stays in the buffer for the next call.
    const auto deadline = Clock::now() + std::chrono::milliseconds(WebReadTimeoutMs);
    for (;;) {
        if (shared_->Stop)
            return std::nullopt;
        if (std::optional<AnsiString> line = buffer_.TakeLine())
            return line;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return AnsiString();
        pollfd p{socket_, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return std::nullopt;
        if (ready == 0)
            continue;
        char data[65536];
        const ssize_t got = ::recv(socket_, data, sizeof data, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        buffer_.Append(data, static_cast<std::size_t>(got));
    }
}

std::optional<AnsiString> TWebThread::ReadNonEmptyLine()
{
    for (;;) {
        std::optional<AnsiString> line = ReadLine();
        if (!line || !line->empty())
            return line;
    }
}

bool TWebThread::WriteLines(const std::vector<AnsiString>& lines)
{
    AnsiString bytes;
    for (const AnsiString& line : lines)
        bytes += line + "\r\n";
    for (std::size_t sent = 0; sent < bytes.size();) {
        if (shared_->Stop)
            return false;
        // A send may take only part of the bytes, so the loop goes on from there. MSG_NOSIGNAL
        // turns a closed peer into an error instead of a signal that would end the program.
        const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void TWebThread::Post(const TWebRequest& request)
{
    // The call holds the shared state and not this, because the link may be deleted before the
    // event loop gets to it.
    PostQueuedCall(context_, [shared = shared_, request] {
        if (shared->Stop)
            return;
        try {
            shared->Handler(request);
        } catch (...) {
            // Nothing of a request may leave the event loop.
        }
    });
}

std::optional<std::vector<AnsiString>> TWebThread::Ask(const TWebRequest& request)
{
    // Shared by both sides, since the worker may give up while the call is still queued. The copy
    // held here also means that a dropped call breaks no promise: the stop flag then ends the
    // wait.
    auto promise = std::make_shared<std::promise<std::vector<AnsiString>>>();
    std::future<std::vector<AnsiString>> answer = promise->get_future();
    PostQueuedCall(context_, [shared = shared_, request, promise] {
        std::vector<AnsiString> lines;
        if (!shared->Stop) {
            try {
                lines = shared->Handler(request);
            } catch (...) {
                // An exception counts as an empty answer, not as the end of the link: Execute goes
                // on serving.
                lines.clear();
            }
        }
        promise->set_value(std::move(lines));
    });
    // The main thread may itself be stopping the link: the stop flag ends
    // the wait, so the worker can be joined.
    while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (shared_->Stop)
            return std::nullopt;
    return answer.get();
}

void TWebThread::AddHtmlHead(std::vector<AnsiString>& lines, bool afterAction, Integer refreshSeconds)
{
    lines.emplace_back("<head>");
    if (afterAction)
        lines.emplace_back("<meta http-equiv=\"refresh\" content=\"5\">");
    else if (refreshSeconds > 0)
        lines.push_back("<head><meta http-equiv=\"refresh\" content=\"" + std::to_string(refreshSeconds) + "\">");
    lines.emplace_back("<meta http-equiv=\"cache-control\" content=\"no-cache\">");
    lines.emplace_back("<script type=\"text/JavaScript\">");
    lines.insert(lines.end(), std::begin(WebPageScript::Lines), std::end(WebPageScript::Lines));
    // Joined to the last script line, so the end of the head adds no line to the count that
    // Execute sends.
    lines.back() += "</script></head>";
    lines.push_back(AnsiString("<body onload=\"") + WebPageScript::OnLoad + "\" onunload=\"" + WebPageScript::OnUnload +
                    "\">");
}
