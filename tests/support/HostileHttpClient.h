// An HTTP client that misbehaves, for servers that must survive it: it keeps
// connections silent, floods pipelined requests and never reads, repeats one
// request, sends garbage, cuts a request off after every one of its bytes,
// and closes in the middle of a request or of the answer. Plain sockets on
// 127.0.0.1; while it waits it calls the pump it was given (a server on the
// test's own thread needs its event loop run).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class THostileHttpClient {
public:
    enum class TBehaviour { Silence, Flood, Duplicates, Garbage, Truncation, CloseMidRequest };
    static const std::vector<TBehaviour>& AllBehaviours();
    static const char* Name(TBehaviour behaviour);

    // pump: called while it waits; empty: a short sleep.
    explicit THostileHttpClient(int port, std::function<void()> pump = {});
    ~THostileHttpClient();
    THostileHttpClient(const THostileHttpClient&) = delete;
    THostileHttpClient& operator=(const THostileHttpClient&) = delete;

    // A GET of the target as a browser sends it (keep-alive).
    static std::string Request(const std::string& target);

    // Runs the behaviour against the target, count times where a count
    // applies (connections kept silent, requests flooded or repeated,
    // garbage connections). Silence and Flood keep their connections open
    // until Release.
    void Run(TBehaviour behaviour, const std::string& target, int count);
    // Closes every connection it keeps.
    void Release();
    // Flood: the requests the server took before its socket was full.
    int RequestsSent() const { return sent_; }

private:
    int port_;
    std::function<void()> pump_;
    std::vector<int> held_;
    int sent_ = 0;

    int Connect() const;
    void Wait() const;
    // Sends what the socket takes within a short while; the bytes sent.
    std::size_t SendSome(int fd, const std::string& bytes) const;
    // Reads until the server closes or nothing comes for a while.
    void Drain(int fd) const;
};
