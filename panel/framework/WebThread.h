// The program's side of the link to the web-server add-on: a local socket
// in the user's runtime folder that a worker thread serves with a line
// protocol. The worker only reads and writes lines; whatever needs the panel
// (the window's caption, pages, actions, the stop on "ShutDown!") is a
// request it hands to the main thread, whose answer it waits for while
// watching its stop flag, so stopping the link on the main thread never waits
// for the main thread itself.
#pragma once

#include "platform/SysTypes.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QObject;

// Splits received bytes into lines: a line ends with a line feed, a carriage
// return before it is dropped; a line longer than MaxLine characters is split
// there. Any byte may be part of a line.
class TWebLineBuffer {
public:
    static constexpr std::size_t MaxLine = 100000;
    void Append(const char* data, std::size_t size);
    // The next line, or nothing until one is complete.
    std::optional<AnsiString> TakeLine();

private:
    AnsiString bytes_;
    std::size_t start_ = 0;   // where the bytes not yet taken begin
};

// "%" and two hexadecimal digits become that byte, then every "+" a blank.
AnsiString DecodeWebAction(const AnsiString& text);
// A decimal integer of the add-on (optional sign, digits, nothing else, in
// range), or nothing.
std::optional<Integer> WebNumber(const AnsiString& text);

// What the worker asks of the main thread.
struct TWebRequest {
    enum TKind {
        Name,           // First: the add-on's folder, Second: the action key
                        // (platform/WebLinkKey.h); answer: caption, client number
        ClientNumber,   // First: the number the add-on gave
        Page,           // First: the page's text, Second: a detail id; answer: the lines
        Action,         // First: the decoded action text, Second: the code's text
        ShutDown,       // the add-on asks the link to stop (not waited for)
    };
    TKind Kind = Name;
    AnsiString First;
    AnsiString Second;
    // Page: an action came since the last page head (its refresh is 5 s).
    bool AfterAction = false;
};
using TWebHandler = std::function<std::vector<AnsiString>(const TWebRequest&)>;

// A connection to the link's socket of the add-on with the number, or -1
// when nothing listens there, the listener takes no more connections now or
// runs under another account (the socket is then closed).
int ConnectWebPort(Integer port);

class TWebThread {
public:
    // Takes over the socket connected to the link; handler runs on the
    // thread of context (the main thread), through queued calls. Nothing
    // the peer says is taken before it proved it is this user's add-on
    // (platform/WebLinkKey.h).
    TWebThread(int socket, Integer port, QObject* context, TWebHandler handler);
    ~TWebThread();
    TWebThread(const TWebThread&) = delete;
    TWebThread& operator=(const TWebThread&) = delete;

    // Ends the connection and joins the worker (it answers within a tenth of
    // a second); safe to call more than once.
    void Stop();
    // The worker still serves the connection (false once the add-on closed it).
    bool Connected() const { return serving_; }
    // The peer on the link proved to be this user's add-on.
    bool Proven() const { return proven_; }

    // The head of a page: the refresh after an action, the configured one or
    // none, and the script that keeps the browser's scroll position.
    static void AddHtmlHead(std::vector<AnsiString>& lines, bool afterAction, Integer refreshSeconds);

private:
    struct TShared;
    std::shared_ptr<TShared> shared_;
    int socket_;
    Integer port_;
    QObject* context_;   // outlives the link: the window stops it when it goes
    std::atomic<bool> serving_{true};
    std::atomic<bool> proven_{false};
    TWebLineBuffer buffer_;
    std::thread worker_;

    void Execute();
    // Sends a challenge, checks the peer's first line against the key and
    // answers the peer's challenge, if it is a plain one; the action key of
    // the link, or empty when the peer is not our add-on.
    QByteArray PeerIsOurAddOn();
    // A line; "" when the read time-out passes first; nothing when the
    // connection is closed, broken or stopped.
    std::optional<AnsiString> ReadLine();
    std::optional<AnsiString> ReadNonEmptyLine();
    bool WriteLines(const std::vector<AnsiString>& lines);
    // The main thread's answer; nothing when the link stops first.
    std::optional<std::vector<AnsiString>> Ask(const TWebRequest& request);
    void Post(const TWebRequest& request);
};
