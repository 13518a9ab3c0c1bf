#include "webaddon/WebServer.h"

#include "platform/AnsiUtf8.h"
#include "platform/HtmlText.h"
#include "platform/IniFile.h"
#include "platform/WebLinkKey.h"
#include "platform/WebPageScript.h"
#include "webaddon/ProgramLink.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalSocket>
#include <QNetworkInterface>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <set>

namespace {

// The add-on's own texts in the language of the program it is installed
// with, as the panels' pages speak it: German, English, French.
enum TWebTextId { PanelsTitle, NotAvailableTitle, NotAvailableText, NotFoundText, RefusedText };

const char* WebAddOnText(TWebTextId id, int language)
{
    static const std::array<std::array<const char*, 3>, 5> Texts{{
        {"Ver&ouml;ffentlichte Frontplatten", "Published front panels", "Faces avant publi&eacute;es"},
        {"Nicht verf&uuml;gbar", "Not available", "Non disponible"},
        {"Das Programm ist nicht verf&uuml;gbar. Die Seite versucht es gleich noch einmal.",
         "The program is not available. The page tries again shortly.",
         "Le programme n'est pas disponible. La page r&eacute;essaie bient&ocirc;t."},
        {"Nicht gefunden", "Not found", "Introuvable"},
        {"Ung&uuml;ltige Anfrage", "Bad request", "Requ&ecirc;te invalide"},
    }};
    return Texts[id][static_cast<std::size_t>(std::clamp(language, 0, 2))];
}

const char* StatusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 421: return "Misdirected Request";
    case 414: return "URI Too Long";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    }
    return "Error";
}

// The program's 8-bit texts as the pages carry them: UTF-8, so that the
// browser shows every kept letter and sends what a user types into a form
// back as UTF-8 too.
std::string PageText(std::string_view text)
{
    return AnsiToUtf8(text);
}

std::string SimplePage(const std::string& title, const std::string& body, int refreshSeconds = 0)
{
    std::string page = "<html><head><title>" + title + "</title>";
    if (refreshSeconds > 0)
        page += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(refreshSeconds) + "\">";
    return page + "</head><body>" + body + "</body></html>\r\n";
}

std::string ContentTypeOf(const std::string& name)
{
    static const std::pair<const char*, const char*> Types[] = {
        {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".png", "image/png"}, {".gif", "image/gif"},
        {".bmp", "image/bmp"},  {".htm", "text/html"},   {".html", "text/html"}, {".pdf", "application/pdf"},
        {".txt", "text/plain"}, {".chm", "application/vnd.ms-htmlhelp"},
    };
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        for (const auto& [ending, type] : Types)
            if (strcasecmp(name.c_str() + dot, ending) == 0)
                return type;
    return "application/octet-stream";
}

// A file directly in TempFiles/ of the folder, its name matched without
// regard to letter case as the programs' pages name it; neither the folder
// TempFiles nor the file may be a symbolic link, so nothing outside the
// folder is ever read.
std::optional<std::string> ReadTempFile(const std::string& folder, const std::string& name, qint64 maxSize)
{
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::nullopt;
    const int base = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0)
        return std::nullopt;
    const int temp = ::openat(base, "TempFiles", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(base);
    if (temp < 0)
        return std::nullopt;
    std::string found;
    if (DIR* dir = ::fdopendir(::dup(temp))) {
        while (const dirent* entry = ::readdir(dir))
            if (strcasecmp(entry->d_name, name.c_str()) == 0 && (found.empty() || name == entry->d_name))
                found = entry->d_name;
        ::closedir(dir);
    }
    const int file = found.empty() ? -1 : ::openat(temp, found.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(temp);
    if (file < 0)
        return std::nullopt;
    struct stat status {};
    std::optional<std::string> bytes;
    if (::fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= maxSize) {
        bytes.emplace(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t got = 0;
        while (got < bytes->size()) {
            const ssize_t n = ::read(file, bytes->data() + got, bytes->size() - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes->resize(got);
    }
    ::close(file);
    return bytes;
}

// What every answer carries: no page of another site may frame the add-on's
// pages (and have them clicked unseen); no script runs in them but the
// panel pages' own, whatever markup a project put into its pages; nothing
// such markup names is fetched from another site (pictures, style sheets,
// fonts, frames), so a page only looked at tells no one anything; and
// their addresses go to no other site.
const std::string& SecurityHeaders()
{
    static const std::string headers = [] {
        const auto hash = [](const std::string& text) {
            return "'sha256-" +
                   QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
                       .toBase64()
                       .toStdString() +
                   "'";
        };
        // The script as the browser reads it: the line end after its start
        // tag and between its lines, each as a line feed.
        std::string script;
        for (const char* line : WebPageScript::Lines)
            script += std::string("\n") + line;
        return "Content-Security-Policy: default-src 'self'; script-src " + hash(script) + " 'unsafe-hashes' " +
               hash(WebPageScript::OnLoad) + " " + hash(WebPageScript::OnUnload) +
               "; style-src 'self' 'unsafe-inline'; img-src 'self' data:; object-src 'none'; base-uri 'none'; "
               "form-action 'self'; frame-ancestors 'none'\r\n"
               "X-Frame-Options: DENY\r\nReferrer-Policy: same-origin\r\n";
    }();
    return headers;
}

// The bytes written to the socket that its peer has not taken yet.
int UnsentInSystem(const QTcpSocket& socket)
{
    int queued = 0;
    if (::ioctl(static_cast<int>(socket.socketDescriptor()), SIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

// Where descriptors have run out (a flood, which the add-on must outlast),
// the checked build's test of a member call looks at the object through a
// pipe of its own, finds none to open and takes the live listener for no
// object at all, which ends the add-on there. These calls skip that test.
__attribute__((no_sanitize("vptr"))) void SetNotifierEnabled(QSocketNotifier* notifier, bool enabled)
{
    notifier->setEnabled(enabled);
}

__attribute__((no_sanitize("vptr"))) void ResumeAccepting(QTcpServer* listener)
{
    listener->resumeAccepting();
}

} // namespace

TWebServerSettings TWebServerSettings::Read(const std::string& iniFile, const std::string& defaultFolder)
{
    TWebServerSettings settings;
    // The program's language file, in the folder the add-on's folder lies in.
    std::string programFolder = defaultFolder;
    while (!programFolder.empty() && programFolder.back() == '/')
        programFolder.pop_back();
    programFolder.erase(programFolder.find_last_of('/') + 1);
    settings.Language = TIniFile(programFolder + "SPRACHE.INI").ReadInteger("Sprache", "Sprache", settings.Language);
    TIniFile ini(iniFile);
    settings.Address = ini.ReadString("Server", "Address", settings.Address);
    settings.Port = ini.ReadInteger("Server", "Port", settings.Port);
    settings.LinkPort = ini.ReadInteger("Server", "LinkPort", settings.LinkPort);
    settings.Folder = ini.ReadString("Server", "Folder", defaultFolder);
    return settings;
}

struct TWebServer::TBrowser {
    QTcpSocket* Socket = nullptr;
    THttpRequestParser Parser;
    // Runs from the connection's last progress either way.
    QTimer Idle;
    // Runs while the next request's header is awaited.
    QTimer Header;
    int Queued = 0;          // the answers' bytes the system held then
    bool Busy = false;       // a request is being answered
    bool Closed = false;
    bool Closing = false;    // the last answer is written; nothing more is read
    bool Head = false;
    bool KeepAlive = false;
};

TWebServer::TWebServer(TWebServerSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)), http_(new QTcpServer(this))
{
    if (!settings_.Folder.empty() && settings_.Folder.back() != '/')
        settings_.Folder += '/';
    connect(http_, &QTcpServer::newConnection, this, &TWebServer::AcceptBrowser);
    connect(http_, &QTcpServer::acceptError, this, [this] { ResumeAfterFailedAccept(http_); });
}

void TWebServer::ResumeAfterFailedAccept(QTcpServer* listener)
{
    // Qt stops listening after a failed accept (descriptors used up): the
    // connections that come once some are free must still be taken.
    QTimer::singleShot(AcceptRetryMs, listener, [listener] { ResumeAccepting(listener); });
}

std::size_t TWebServer::LinkCount() const
{
    return static_cast<std::size_t>(
        std::count_if(programs_.begin(), programs_.end(), [](const TProgramLink* p) { return p->Proven(); }));
}

TWebServer::~TWebServer()
{
    for (TProgramLink* program : programs_)
        delete program;
    CloseLink();
}

void TWebServer::CloseLink()
{
    delete linkReady_;
    linkReady_ = nullptr;
    if (link_ >= 0) {
        ::close(link_);
        ::unlink(linkPath_.constData());
    }
    link_ = -1;
    if (linkLock_ >= 0)
        ::close(linkLock_);
    linkLock_ = -1;
}

bool TWebServer::ListenOnLink(int number, std::string& error)
{
    const QString socketPath = WebLinkSocketPath(number);
    if (socketPath.isEmpty()) {
        error = "no runtime folder for the link: " +
                (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ? std::string("XDG_RUNTIME_DIR is not set")
                                                                : qgetenv("XDG_RUNTIME_DIR").toStdString()) +
                " and " + UserRuntimeFallbackFolder().toStdString() + " are no folders of this user's alone";
        return false;
    }
    // The lock, not the socket file, says who holds the number: a socket
    // left behind by an add-on that was killed holds nothing.
    const QByteArray lockPath = QFile::encodeName(socketPath.left(socketPath.size() - 4) + "lock");
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        error = "link " + std::to_string(number) + ": " + (lock < 0 ? std::strerror(errno) : "another add-on holds it");
        if (lock >= 0)
            ::close(lock);
        return false;
    }
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool listening = std::size_t(path.size()) < sizeof address.sun_path && listener >= 0;
    if (listening) {
        std::copy(path.begin(), path.end(), address.sun_path);
        ::unlink(path.constData());
        // The socket file too is this user's alone, whatever the folder's mode.
        listening = ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    ::chmod(path.constData(), 0600) == 0 && ::listen(listener, SOMAXCONN) == 0;
    }
    if (!listening) {
        error = "link " + socketPath.toStdString() + ": " + std::strerror(errno);
        if (listener >= 0)
            ::close(listener);
        ::close(lock);
        return false;
    }
    link_ = listener;
    linkPath_ = path;
    linkLock_ = lock;
    linkPort_ = number;
    linkReady_ = new QSocketNotifier(link_, QSocketNotifier::Read, this);
    connect(linkReady_, &QSocketNotifier::activated, this, &TWebServer::AcceptProgram);
    return true;
}

bool TWebServer::Listen(std::string& error)
{
    const QHostAddress address(QString::fromStdString(settings_.Address));
    if (address.isNull()) {
        error = "not an address: " + settings_.Address;
        return false;
    }
    if (settings_.Port < 0 || settings_.Port > 65535 || settings_.LinkPort < 0 || settings_.LinkPort > 65535) {
        error = "port out of range";
        return false;
    }
    // The link's number is the add-on's mark: a second add-on finds it
    // taken. Without one, the first number no add-on holds from a place of
    // the process's own.
    bool linked = false;
    if (settings_.LinkPort > 0) {
        linked = ListenOnLink(settings_.LinkPort, error);
    } else {
        for (int tries = 0, number = 40000 + ::getpid() % 20000; !linked && tries < 1000; ++tries)
            linked = ListenOnLink(number + tries, error);
    }
    if (!linked)
        return false;
    if (!http_->listen(address, static_cast<quint16>(settings_.Port))) {
        error = "port " + std::to_string(settings_.Port) + ": " + http_->errorString().toStdString();
        CloseLink();
        return false;
    }
    // Written only now: an add-on that found the number taken leaves the
    // running one's key alone.
    linkKey_ = WriteWebLinkKey(linkPort_);
    if (linkKey_.isEmpty()) {
        error = "link key " + WebLinkKeyPath(linkPort_).toStdString() + ": " + std::strerror(errno);
        http_->close();
        CloseLink();
        return false;
    }
    return true;
}

quint16 TWebServer::HttpPort() const
{
    return http_->serverPort();
}

std::vector<const TProgramLink*> TWebServer::Programs() const
{
    std::vector<const TProgramLink*> named;
    for (const TProgramLink* program : programs_)
        if (program->Named())
            named.push_back(program);
    return named;
}

void TWebServer::ShutDown()
{
    const std::vector<TProgramLink*> programs = programs_;
    for (TProgramLink* program : programs)
        program->ShutDown();
}

int TWebServer::ChooseClientNumber(const TProgramLink* link, int proposed) const
{
    // A program that comes back keeps its number, so the browsers' links
    // still reach it.
    std::set<int> used;
    for (const TProgramLink* program : programs_)
        if (program != link && program->Named())
            used.insert(program->ClientNumber());
    if (proposed > 0 && !used.contains(proposed))
        return proposed;
    int number = 1;
    while (used.contains(number))
        ++number;
    return number;
}

void TWebServer::AcceptProgram()
{
    for (;;) {
        const int connection = ::accept4(link_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0 && errno == EINTR)
            continue;
        if (connection < 0) {
            // No descriptor left: the connection waits in the backlog, and
            // is taken a little later.
            if (errno != EAGAIN && errno != EWOULDBLOCK && linkReady_) {
                SetNotifierEnabled(linkReady_, false);
                QTimer::singleShot(AcceptRetryMs, linkReady_,
                                   [ready = linkReady_] { SetNotifierEnabled(ready, true); });
            }
            return;
        }
        // The kernel names the peer's account: another account's program
        // never takes a place, a caption or a number of this user's.
        if (static_cast<int>(LinkCount()) >= MaxPrograms || !PeerIsThisUser(connection)) {
            ::close(connection);
            continue;
        }
        auto* socket = new QLocalSocket;
        socket->setSocketDescriptor(connection);
        std::vector<TProgramLink*> unproven;
        for (TProgramLink* program : programs_)
            if (!program->Proven())
                unproven.push_back(program);
        // The oldest first: its Gone takes it from the list.
        if (static_cast<int>(unproven.size()) >= MaxUnproven)
            unproven.front()->ShutDown();
        auto* program = new TProgramLink(
            socket, settings_.Folder, linkKey_,
            [this](const TProgramLink* link, int proposed) { return ChooseClientNumber(link, proposed); }, this);
        programs_.push_back(program);
        connect(program, &TProgramLink::Gone, this, [this, program] {
            std::erase(programs_, program);
            program->deleteLater();
            emit ProgramGone();
        });
    }
}

TProgramLink* TWebServer::Program(const std::string& query) const
{
    const std::optional<int> number = QueryNumber(QueryValue(query, "ClientNo").value_or(""));
    for (TProgramLink* program : programs_)
        if (number && program->Named() && program->ClientNumber() == *number)
            return program;
    return nullptr;
}

void TWebServer::AcceptBrowser()
{
    while (QTcpSocket* socket = http_->nextPendingConnection()) {
        if (browsers_ >= MaxConnections) {
            TurnAway(socket);
            continue;
        }
        ++browsers_;
        auto browser = std::make_shared<TBrowser>();
        browser->Socket = socket;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Qt takes no more from the system than the requests waiting to be
        // read: a client that sends and never reads is held back by TCP.
        socket->setReadBufferSize(ReadChunk);
        browser->Idle.setSingleShot(true);
        Progress(*browser);
        browser->Header.setSingleShot(true);
        browser->Header.start(settings_.HeaderTimeoutMs);
        connect(&browser->Header, &QTimer::timeout, socket, [this, browser] {
            if (browser->Busy || browser->Closed || browser->Closing)
                return;
            browser->Busy = true;
            browser->KeepAlive = false;
            browser->Head = false;
            Answer(browser, 408, "text/html",
                   SimplePage(StatusText(408), WebAddOnText(RefusedText, settings_.Language)));
        });
        // The socket's handlers hold the browser; it goes with the socket.
        connect(&browser->Idle, &QTimer::timeout, socket, [this, browser] {
            // What the system still holds of the answers counts too: a
            // reader that takes them slowly is not idle.
            if (const int queued = UnsentInSystem(*browser->Socket); queued > 0 && queued < browser->Queued) {
                Progress(*browser);
                return;
            }
            // Reset: what the system holds for a client that does not read
            // is dropped now, not sent on for minutes after the close.
            const linger reset{1, 0};
            ::setsockopt(static_cast<int>(browser->Socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset,
                         sizeof reset);
            browser->Socket->abort();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, browser] { ServeNext(browser); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, browser] {
            if (browser->Closed)
                return;
            Progress(*browser);
            // The answer has left: the next request's time begins.
            if (!browser->Busy && browser->Socket->bytesToWrite() == 0)
                browser->Header.start(settings_.HeaderTimeoutMs);
            ServeNext(browser);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, browser] {
            if (browser->Closed)
                return;
            browser->Closed = true;
            browser->Idle.stop();
            browser->Header.stop();
            --browsers_;
            browser->Socket->deleteLater();
        });
    }
}

void TWebServer::Progress(TBrowser& browser)
{
    browser.Queued = UnsentInSystem(*browser.Socket);
    browser.Idle.start(settings_.IdleTimeoutMs);
}

void TWebServer::TurnAway(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (turnedAway_ >= MaxConnections) {
        socket->abort();
        return;
    }
    ++turnedAway_;
    connect(socket, &QObject::destroyed, this, [this] { --turnedAway_; });
    // The browser's request is read and dropped until it closes: a socket
    // closed with its request unread resets the connection, and the browser
    // shows the reset instead of this answer.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->skip(socket->bytesAvailable()); });
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    });
    QTimer::singleShot(TurnAwayLingerMs, socket, [socket] { socket->abort(); });
    socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

void TWebServer::ServeNext(const std::shared_ptr<TBrowser>& browser)
{
    // One request at a time, and none while the client leaves its answers
    // unread: its requests wait in the socket.
    if (browser->Busy || browser->Closed || browser->Closing || browser->Socket->bytesToWrite() > MaxUnsentBytes)
        return;
    THttpRequestParser::TResult next = browser->Parser.Next();
    while (next.Kind == THttpRequestParser::TResult::More && browser->Socket->bytesAvailable() > 0) {
        const QByteArray bytes = browser->Socket->read(ReadChunk);
        Progress(*browser);
        browser->Parser.Append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        next = browser->Parser.Next();
    }
    if (next.Kind == THttpRequestParser::TResult::More)
        return;
    browser->Header.stop();
    browser->Busy = true;
    if (next.Kind == THttpRequestParser::TResult::Error) {
        browser->KeepAlive = false;
        browser->Head = false;
        Answer(browser, next.Status, "text/html",
               SimplePage(StatusText(next.Status), WebAddOnText(RefusedText, settings_.Language)));
        return;
    }
    browser->KeepAlive = next.Request.KeepAlive;
    browser->Head = next.Request.Method == "HEAD";
    Serve(browser, next.Request);
}

void TWebServer::Serve(const std::shared_ptr<TBrowser>& browser, const THttpRequest& request)
{
    if (request.LeavesFolder) {
        Answer(browser, 404, "text/html", SimplePage(StatusText(404), WebAddOnText(NotFoundText, settings_.Language)));
        return;
    }
    const std::string& path = request.Path;
    // A page of another site whose name was made to lead here (DNS
    // rebinding) would count as the add-on's own page: only requests for
    // the add-on's own names are taken.
    if (!OwnHost(request.Host)) {
        Answer(browser, 421, "text/html", SimplePage(StatusText(421), WebAddOnText(RefusedText, settings_.Language)));
        return;
    }
    // Actions change the running board: only the add-on's own pages work
    // them, never a page of another site through its links or forms.
    const bool action = (path == "/Details" && QueryValue(request.Query, "Action")) || path == "/Submit";
    if (action && !(request.Origin.empty() ? OwnPage(request.Referer) : OwnPage(request.Origin))) {
        Answer(browser, 403, "text/html", SimplePage(StatusText(403), WebAddOnText(RefusedText, settings_.Language)));
        return;
    }
    if (path == "/") {
        ServeIndex(browser);
    } else if (path == "/Front" || path == "/Details") {
        TProgramLink* program = Program(request.Query);
        if (!program) {
            AnswerNotAvailable(browser);
            return;
        }
        if (path == "/Details")
            ServeDetails(browser, program, request);
        else
            ServePage(browser, program, QueryNumber(QueryValue(request.Query, "FPLNo").value_or("0")).value_or(0), {});
    } else if (path == "/Submit") {
        ServeSubmit(browser, request);
    } else if (path.starts_with("/TempFiles/")) {
        ServeFile(browser, path.substr(11));
    } else {
        Answer(browser, 404, "text/html", SimplePage(StatusText(404), WebAddOnText(NotFoundText, settings_.Language)));
    }
}

bool TWebServer::OwnHost(const std::string& host) const
{
    // HTTP/1.0 may leave it out; no browser does.
    if (host.empty())
        return true;
    const std::size_t colon = host.rfind(':');
    const std::size_t bracket = host.rfind(']');
    const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
    if (hasPort && QueryNumber(host.substr(colon + 1)) != HttpPort())
        return false;
    const QString name = QString::fromStdString(hasPort ? host.substr(0, colon) : host).toLower();
    if (name == QLatin1String("localhost"))
        return true;
    const bool bracketed = name.startsWith('[') && name.endsWith(']');
    const QHostAddress address(bracketed ? name.mid(1, name.size() - 2) : name);
    if (address.isNull() || bracketed != (address.protocol() == QAbstractSocket::IPv6Protocol))
        return false;
    if (address.isLoopback() || address == http_->serverAddress())
        return true;
    // Listening on every address, the add-on is this machine's on each.
    return (http_->serverAddress() == QHostAddress::AnyIPv4 || http_->serverAddress() == QHostAddress::AnyIPv6 ||
            http_->serverAddress() == QHostAddress::Any) &&
           QNetworkInterface::allAddresses().contains(address);
}

bool TWebServer::OwnPage(const std::string& url) const
{
    constexpr std::string_view scheme = "http://";
    if (!url.starts_with(scheme))
        return false;
    const std::string host = url.substr(scheme.size(), url.find('/', scheme.size()) - scheme.size());
    return !host.empty() && OwnHost(host);
}

void TWebServer::ServeDetails(const std::shared_ptr<TBrowser>& browser, TProgramLink* program,
                              const THttpRequest& request)
{
    const std::string control = QueryValue(request.Query, "Control").value_or("");
    if (QueryValue(request.Query, "Action")) {
        // The action is done once; the browser goes on to the page without
        // it, so that the page's refresh, a reload or a second look only
        // show. A HEAD request changes nothing.
        if (QueryValue(request.Query, "Key") != program->ActionKey()) {
            Answer(browser, 403, "text/html", SimplePage(StatusText(403), WebAddOnText(RefusedText, settings_.Language)));
            return;
        }
        const std::optional<int> action = QueryNumber(QueryValue(request.Query, "Action").value_or(""));
        if (action && !browser->Head)
            program->SendAction(ProgramQuery(control), *action);
        const std::string page = "/Details?" + QueryWithout(QueryWithout(request.Query, "Action"), "Key");
        const std::string link = HtmlEscaped(page);
        Answer(browser, 303, "text/html", SimplePage("303", "<a href=\"" + link + "\">" + link + "</a>"), page);
        return;
    }
    // The program decodes an action's text itself; the detail page's id is
    // compared as it stands, so it is decoded here by the same rule.
    const std::string programControl = ProgramQuery(control);
    ServePage(browser, program, QueryNumber(QueryValue(request.Query, "FPLNo").value_or("0")).value_or(0),
              DecodeQueryComponent(programControl).value_or(programControl));
}

void TWebServer::ServePage(const std::shared_ptr<TBrowser>& browser, TProgramLink* program, int page,
                           const std::string& detail)
{
    const QPointer<TProgramLink> link(program);
    program->RequestPage(page, detail, [this, browser, link](TProgramLink::TPage lines) {
        if (!lines || !link) {
            AnswerNotAvailable(browser);
            return;
        }
        std::string body;
        for (const std::string& line : *lines)
            body += line + "\r\n";
        Answer(browser, 200, "text/html; charset=utf-8", PageText(body));
    });
}

void TWebServer::ServeSubmit(const std::shared_ptr<TBrowser>& browser, const THttpRequest& request)
{
    // The form's fields are named "Client<n>.FPL<page>.<element>": the first
    // such name says which program and page the form came from.
    const std::string& query = request.Query;
    std::size_t at = 0;
    while (at <= query.size()) {
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string field = query.substr(at, end - at);
        const std::string name = DecodeQueryComponent(field.substr(0, field.find('='))).value_or("");
        at = end + 1;
        const std::size_t dot = name.find(".FPL");
        if (!name.starts_with("Client") || dot == std::string::npos)
            continue;
        const std::optional<int> number = QueryNumber(name.substr(6, dot - 6));
        const std::size_t pageEnd = name.find('.', dot + 4);
        const std::optional<int> page =
            pageEnd == std::string::npos ? std::nullopt : QueryNumber(name.substr(dot + 4, pageEnd - dot - 4));
        if (!number || !page)
            continue;
        TProgramLink* program = Program("ClientNo=" + std::to_string(*number));
        if (!program) {
            AnswerNotAvailable(browser);
            return;
        }
        if (QueryValue(query, "Key") != program->ActionKey()) {
            Answer(browser, 403, "text/html", SimplePage(StatusText(403), WebAddOnText(RefusedText, settings_.Language)));
            return;
        }
        program->SendAction(ProgramQuery(QueryWithout(query, "Key")), 12);
        const std::string front = "/Front?ClientNo=" + std::to_string(*number) + "&FPLNo=" + std::to_string(*page);
        Answer(browser, 303, "text/html", SimplePage("303", "<a href=\"" + front + "\">" + front + "</a>"), front);
        return;
    }
    Answer(browser, 400, "text/html", SimplePage(StatusText(400), WebAddOnText(RefusedText, settings_.Language)));
}

void TWebServer::ServeFile(const std::shared_ptr<TBrowser>& browser, const std::string& name)
{
    const std::optional<std::string> bytes = ReadTempFile(settings_.Folder, name, MaxFileSize);
    if (!bytes) {
        Answer(browser, 404, "text/html", SimplePage(StatusText(404), WebAddOnText(NotFoundText, settings_.Language)));
        return;
    }
    Answer(browser, 200, ContentTypeOf(name), *bytes);
}

void TWebServer::ServeIndex(const std::shared_ptr<TBrowser>& browser)
{
    const std::vector<const TProgramLink*> programs = Programs();
    if (programs.empty()) {
        AnswerNotAvailable(browser);
        return;
    }
    const std::string title = WebAddOnText(PanelsTitle, settings_.Language);
    std::string body = "<h2>" + title + "</h2>";
    for (const TProgramLink* program : programs) {
        const std::string number = std::to_string(program->ClientNumber());
        body += "<p><img src=\"/TempFiles/" + number + ".JPG\" alt=\"\"> <a href=\"/Front?ClientNo=" + number +
                "&amp;FPLNo=0\">" + PageText(HtmlEscaped(program->Caption())) + "</a></p>";
    }
    Answer(browser, 200, "text/html; charset=utf-8", SimplePage(title, body));
}

void TWebServer::AnswerNotAvailable(const std::shared_ptr<TBrowser>& browser)
{
    // The program reconnects by itself within ten seconds; the page asks again.
    const int language = settings_.Language;
    Answer(browser, 503, "text/html",
           SimplePage(WebAddOnText(NotAvailableTitle, language), WebAddOnText(NotAvailableText, language), 5));
}

void TWebServer::Answer(const std::shared_ptr<TBrowser>& browser, int status, const std::string& type,
                        const std::string& body, const std::string& location)
{
    browser->Busy = false;
    if (browser->Closed)
        return;
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + StatusText(status) + "\r\n";
    head += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    // Pages and pictures change with every request.
    head += "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n" + SecurityHeaders();
    if (!location.empty())
        head += "Location: " + location + "\r\n";
    head += browser->KeepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    // One write: head and body leave together.
    if (!browser->Head)
        head += body;
    browser->Socket->write(head.data(), static_cast<qint64>(head.size()));
    if (!browser->KeepAlive) {
        browser->Closing = true;
        browser->Socket->disconnectFromHost();
        return;
    }
    // Requests that came meanwhile.
    QTimer::singleShot(0, browser->Socket, [this, browser] { ServeNext(browser); });
}
