// A listening TCP server with one thread per accepted connection and a locked
// list of the live connections. The connection's thread calls Execute again
// and again while the connection lives; Execute waits on the connection (it
// must not return at once without waiting, or the thread would spin).
// A connection's thread is joined and its descriptors closed as soon as the
// connection ends; every thread is joined when the server stops listening or
// goes.
#pragma once

#include "hardware/framework/TcpSocket.h"

#include <list>
#include <vector>

class TTcpServer {
public:
    struct THandlers {
        std::function<void(TTcpConnection&)> Connect;
        std::function<void(TTcpConnection&)> Execute;
        std::function<void(TTcpConnection&)> Disconnect;
    };

    // The most connections a server holds at once; one more is accepted and
    // closed at once. Each peer program or device holds one connection per
    // server (clients share theirs per host and port), so a plant stays far
    // below it, while a peer that opens connections without end takes no
    // more than this many threads and twice as many descriptors, and a send
    // to every connection costs no more than this many writes.
    static constexpr std::size_t MaxConnections = 64;

    TTcpServer(Word defaultPort, THandlers handlers);
    ~TTcpServer();
    TTcpServer(const TTcpServer&) = delete;
    TTcpServer& operator=(const TTcpServer&) = delete;

    const Word DefaultPort;

    // Listens on every interface, or stops listening and closes every
    // connection. False when the port cannot be bound.
    bool SetActive(bool active);
    bool Active() const { return listener_ >= 0; }

    Integer ConnectionCount() const;
    // The function for every live connection, the list locked meanwhile.
    void ForEachConnection(const std::function<void(TTcpConnection&)>& function) const;

private:
    struct TSession {
        std::shared_ptr<TTcpConnection> Connection;
        std::thread Thread;
        std::atomic<bool> Done{false};
    };

    void Listen();
    // Takes one waiting connection; false when the system had no room for
    // it (no descriptor, memory or thread).
    bool Accept();
    void Serve(TSession& session);
    void ReapSessions();   // with sessionLock_ held
    // Wakes the listening thread.
    void Signal();

    const THandlers handlers_;
    int listener_ = -1;
    int wake_ = -1;   // the stop and every ended connection
    std::atomic<bool> stopping_{false};
    std::thread listenThread_;
    mutable std::mutex sessionLock_;
    std::list<TSession> sessions_;
    mutable std::mutex listLock_;
    std::vector<TTcpConnection*> connections_;
};
