// A device's UDP peer on 127.0.0.1 that misbehaves in one of the ways a
// module on a real network can: it stays silent, floods datagrams without
// pause, answers twice, answers late (each request with the previous one's
// reply), sends garbage before the reply, sends its reply cut at every byte
// (each cut one datagram, shortest first, and nothing whole), or lets
// another socket on the same host send the reply. The good reply comes from the
// test's answer function. It runs on a thread of its own, joined before it
// goes. A silent peer keeps the last reply it held back, which the test may
// send when it chooses (a reply that comes after its request was given up).
#pragma once

#include "support/UdpPeer.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

enum class TUdpMisbehaviour { Silence, Flood, Duplicate, Late, Garbage, Truncation, OtherSender };

struct TUdpBehaviourRow {
    const char* Name;
    TUdpMisbehaviour Behaviour;
};

// Every behaviour once: the rows of a family's table.
const std::vector<TUdpBehaviourRow>& UdpBehaviours();

class THostileUdpPeer {
public:
    // The good reply to a request; none: the request is not answered.
    using TAnswer = std::function<std::optional<std::string>(const std::string& request)>;

    THostileUdpPeer(TUdpMisbehaviour behaviour, TAnswer answer);
    ~THostileUdpPeer();
    THostileUdpPeer(const THostileUdpPeer&) = delete;
    THostileUdpPeer& operator=(const THostileUdpPeer&) = delete;

    bool Bound() const { return module_.Bound() && other_.Bound(); }
    std::uint16_t Port() const { return module_.Port(); }
    // Requests taken so far.
    std::size_t Requests() const { return requests_; }
    // A silent peer's last reply held back, sent now to the last client;
    // false when it holds none.
    bool SendHeld();
    // Whether a datagram that came is not yet taken and answered (its answer
    // function returned).
    bool Unanswered();

private:
    void Run();
    void Answer(const TUdpPeer::TDatagram& request);

    TUdpMisbehaviour behaviour_;
    TAnswer answer_;
    TUdpPeer module_;
    TUdpPeer other_;   // the other sender on the same host
    std::atomic<std::size_t> requests_{0};
    std::mutex mutex_;   // the test's SendHeld and the thread's Answer
    // Held from a receive to its answer, so Unanswered never falls between them.
    std::mutex turn_;
    std::optional<std::string> previous_;
    std::optional<sockaddr_in> client_;
    std::atomic<bool> stop_{false};
    std::thread thread_;   // last: starts when the rest is ready, joined first
};
