// The web-server add-on: serves the programs' published front panels over
// HTTP to browsers and asks each program for its pages through its link (the
// programs of this user connect to the add-on's local socket in the user's
// runtime folder; platform/WebLinkKey.h). One event loop
// does everything; there is no thread of its own.
//
// Browser paths: "/" lists the programs; "/Front?ClientNo=&FPLNo=" is a
// panel page; "/Details?ClientNo=&FPLNo=&Control=" is an element's detail
// page, and with "&Action=" the element's action is done once and the browser
// is sent to the page without it; "/Submit?<fields>" hands the form's
// fields to the program (their names start with "Client<n>.FPL<page>.") and
// sends the browser back to the page; "/TempFiles/<name>" is a picture or
// file the programs wrote below the add-on's folder.
#pragma once

#include "webaddon/HttpRequest.h"

#include <QHostAddress>
#include <QObject>

#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class TProgramLink;

struct TWebServerSettings {
    // Only this machine's browsers, unless the user names other addresses.
    std::string Address = "127.0.0.1";
    int Port = 8080;
    // Names the link's socket and key (0: a number of its own that no
    // other add-on holds).
    int LinkPort = 31234;
    // The folder the programs write their pictures below (TempFiles/).
    std::string Folder;
    // A browser's connection that moves no byte either way for this long is
    // closed (not in the settings file; tests shorten it).
    int IdleTimeoutMs = 30000;
    // A request's header must be there whole this long after the connection
    // came or the previous answer left, however it trickles in; else the
    // browser is told 408 and the connection closed, so that slow clients
    // cannot hold every connection (not in the settings file either).
    int HeaderTimeoutMs = 10000;
    // The language of the program the add-on is installed with (0 German,
    // 1 English, 2 French), from its language file: the add-on's own pages
    // speak it as the panels' pages do.
    int Language = 0;

    // The [Server] section of the settings file; the folder defaults to the
    // one given, the add-on's, and the language is that of the program in
    // the folder above it.
    static TWebServerSettings Read(const std::string& iniFile, const std::string& defaultFolder);
};

class TWebServer : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxConnections = 64;
    // Programs linked at once, and connections on the link still to
    // prove themselves; above the second the oldest of them goes, so a
    // flood of silent ones neither exhausts the add-on's descriptors nor
    // keeps a program that proves itself at once from linking.
    static constexpr int MaxPrograms = 64;
    static constexpr int MaxUnproven = 16;
    // A listener that could not take a connection (no descriptor left)
    // tries again after this long.
    static constexpr int AcceptRetryMs = 200;
    static constexpr qint64 MaxFileSize = 64 << 20;
    // A browser's answers not yet sent: above this its next requests wait
    // until it reads (a client that asks and never reads costs no more).
    static constexpr qint64 MaxUnsentBytes = 256 << 10;
    // What is taken from a browser's connection at a time.
    static constexpr qint64 ReadChunk = 64 << 10;
    // How long a browser turned away with a full house is given to read its
    // answer and close.
    static constexpr int TurnAwayLingerMs = 5000;

    explicit TWebServer(TWebServerSettings settings, QObject* parent = nullptr);
    ~TWebServer() override;

    // Opens the HTTP port and the link's socket; false with the reason when
    // one is taken (another add-on runs) or the address is not this
    // machine's.
    bool Listen(std::string& error);
    quint16 HttpPort() const;
    int LinkPort() const { return linkPort_; }
    // The connected programs that finished their name exchange.
    std::vector<const TProgramLink*> Programs() const;
    // Programs linked that proved to be this user's, named or not yet.
    std::size_t LinkCount() const;
    // Tells every program to stop its link ("ShutDown!").
    void ShutDown();

signals:
    // A program's link ended.
    void ProgramGone();

private:
    struct TBrowser;
    TWebServerSettings settings_;
    QTcpServer* http_;
    // The link's listening socket, its file and number, and the lock held
    // while the add-on owns the number (-1: none).
    int link_ = -1;
    QSocketNotifier* linkReady_ = nullptr;
    QByteArray linkPath_;
    int linkPort_ = 0;
    int linkLock_ = -1;
    // The proof's key, written for the link once it is ours.
    QByteArray linkKey_;
    std::vector<TProgramLink*> programs_;
    int browsers_ = 0;
    int turnedAway_ = 0;

    void AcceptProgram();
    // The listener takes connections again a little later.
    void ResumeAfterFailedAccept(QTcpServer* listener);
    // Takes the link's number (locks it, replaces a socket left behind by an
    // add-on that ended, listens); false when another add-on holds it.
    bool ListenOnLink(int number, std::string& error);
    void CloseLink();
    void AcceptBrowser();
    void TurnAway(QTcpSocket* socket);
    // The connection moved a byte: its idle time starts again.
    void Progress(TBrowser& browser);
    int ChooseClientNumber(const TProgramLink* link, int proposed) const;
    TProgramLink* Program(const std::string& query) const;
    // A Host header that names the add-on: 127.0.0.1, localhost, another
    // loopback address or the configured one (each of this machine's when
    // it listens on all), with the add-on's port or none.
    bool OwnHost(const std::string& host) const;
    // An Origin or Referer that is a page of the add-on (http, its host).
    bool OwnPage(const std::string& url) const;
    void ServeNext(const std::shared_ptr<TBrowser>& browser);
    void Serve(const std::shared_ptr<TBrowser>& browser, const THttpRequest& request);
    void ServeDetails(const std::shared_ptr<TBrowser>& browser, TProgramLink* program, const THttpRequest& request);
    void ServePage(const std::shared_ptr<TBrowser>& browser, TProgramLink* program, int page,
                   const std::string& detail);
    void ServeSubmit(const std::shared_ptr<TBrowser>& browser, const THttpRequest& request);
    void ServeFile(const std::shared_ptr<TBrowser>& browser, const std::string& name);
    void ServeIndex(const std::shared_ptr<TBrowser>& browser);
    void Answer(const std::shared_ptr<TBrowser>& browser, int status, const std::string& type, const std::string& body,
                const std::string& location = {});
    void AnswerNotAvailable(const std::shared_ptr<TBrowser>& browser);
};
