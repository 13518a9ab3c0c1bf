// A TCP server on 127.0.0.1 that misbehaves as a test asks: the far end of
// a network device that floods, stays silent, answers twice, late, with
// garbage, in pieces or not to the end. The test's protocol cuts requests
// from what arrives and makes their honest answers; the behaviour decides
// what of them goes out. One connection at a time: a new one replaces the
// present one. Everything runs on the peer's thread, joined with the peer.
#pragma once

#include "platform/SysTypes.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <thread>

enum class THostileBehaviour : unsigned char {
    Honest,           // each answer once, at once
    Silent,           // reads everything, sends nothing
    FloodLines,       // "1\r\n" without end from a connection's first request on, as fast as the socket takes it
    FloodBytes,       // "1" without end (from the first request on): no line end ever
    Duplicate,        // each answer twice
    Late,             // each answer LateMs after its request
    Garbage,          // bytes of a fixed pseudo-random run instead of each answer
    Truncated,        // answer k cut after k mod its length bytes: every cut in turn
    CloseMidAnswer,   // the first half of the first answer, then the connection closed
};

class THostileTcpPeer {
public:
    // Cuts the first whole request off the bytes received and gives its
    // answer; none while no whole request has come.
    using TProtocol = std::function<std::optional<std::string>(std::string& received)>;

    static constexpr int LateMs = 150;
    // A flood stops after this many bytes: a reader without bounds would
    // otherwise take the machine's memory before the test can fail.
    static constexpr std::size_t FloodBudget = std::size_t(256) << 20;

    THostileTcpPeer(THostileBehaviour behaviour, TProtocol protocol);
    ~THostileTcpPeer();
    THostileTcpPeer(const THostileTcpPeer&) = delete;
    THostileTcpPeer& operator=(const THostileTcpPeer&) = delete;

    Word Port() const { return port_; }
    int Connections() const { return connections_.load(); }
    // A connection is open now (the peer has not closed it, nor its device).
    bool Connected() const { return connected_.load(); }
    // The whole requests received.
    int Requests() const { return requests_.load(); }

private:
    void Serve();

    const THostileBehaviour behaviour_;
    const TProtocol protocol_;
    int listener_ = -1;
    Word port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<bool> connected_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// The resident size of this process in kB (VmRSS of /proc/self/status).
std::size_t ResidentKb();
