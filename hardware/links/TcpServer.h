// A listening TCP server with one thread per accepted connection and a locked
// list of the live connections. The connection's thread calls Execute again
// and again while the connection lives; Execute waits on the connection (it
// must not return at once without waiting, or the thread would spin).
// Every thread is joined when the server stops listening or goes.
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
    void Serve(TSession& session);
    void ReapSessions();   // with sessionLock_ held

    const THandlers handlers_;
    int listener_ = -1;
    int wake_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread listenThread_;
    mutable std::mutex sessionLock_;
    std::list<TSession> sessions_;
    mutable std::mutex listLock_;
    std::vector<TTcpConnection*> connections_;
};
