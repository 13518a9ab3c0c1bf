// A serial device on the device end of a pseudo-terminal that misbehaves in
// one of the ways a device on a real line can: it stays silent, writes
// without pause (lines, or bytes without any line end), answers twice,
// answers late (each request with the previous one's reply), sends garbage
// before the reply, or cuts its replies (after 0, 1, 2 ... bytes in turn).
// A request is what arrived in one read; the good reply comes from the
// test's answer function. An honest device answers each request once. It runs on a thread of its own, joined before it
// goes; the descriptor stays the caller's.
#pragma once

#include "platform/SerialLine.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Waits until the bytes written to the other end of a pseudo-terminal are
// in this end's queue, where a count or a read sees them; takes none.
void DeliverPty(int fd);

enum class TPtyMisbehaviour { Silence, FloodLines, FloodBytes, Duplicate, Late, Garbage, Truncation, Honest };

struct TPtyBehaviourRow {
    const char* Name;
    TPtyMisbehaviour Behaviour;
};

// Every misbehaviour once: the rows of a family's table.
const std::vector<TPtyBehaviourRow>& PtyBehaviours();

class THostilePty {
public:
    // The good reply to a request; none: the request is not answered.
    using TAnswer = std::function<std::optional<std::string>(const std::string& request)>;

    // deviceFd: the device end of the pair (the master).
    THostilePty(int deviceFd, TPtyMisbehaviour behaviour, TAnswer answer);
    ~THostilePty();
    THostilePty(const THostilePty&) = delete;
    THostilePty& operator=(const THostilePty&) = delete;

    // Requests taken so far.
    std::size_t Requests() const { return requests_; }
    // The bytes on the line the peer has not taken yet, those still on
    // their way from the device included; none: every byte that came was
    // read and answered (its answer function returned).
    int Unread();

private:
    void Run();
    void Answer(const std::string& request);
    // Writes what the line takes within a few milliseconds; the rest is
    // dropped (a device that floods does not wait for its reader).
    void Write(const std::string& bytes);

    int fd_;
    int flags_;
    TPtyMisbehaviour behaviour_;
    TAnswer answer_;
    std::atomic<std::size_t> requests_{0};
    // Held from a read to its answer, so Unread never falls between them.
    std::mutex turn_;
    std::size_t cut_ = 0;
    std::optional<std::string> previous_;
    std::atomic<bool> stop_{false};
    std::thread thread_;   // started once the descriptor does not block
};

// While it lives, a line opened on a pseudo-terminal takes the modem-line
// calls a pty refuses: the escape functions succeed and the status lines
// read CTS and DSR on, so the devices that drive DTR and RTS run on a pty
// too. Everything else is the pty's own. The escape functions can be kept,
// so a test sees what a module that is driven through its modem lines took.
class TPtyModemLines {
public:
    TPtyModemLines();
    ~TPtyModemLines();
    TPtyModemLines(const TPtyModemLines&) = delete;
    TPtyModemLines& operator=(const TPtyModemLines&) = delete;

    // The escape functions of every such line since the last call, in
    // order; none are kept before the first call (a scene that lives for a
    // whole fuzz run does not pile them up).
    std::vector<Integer> TakeEscapes();

    struct TEscapeLog {
        std::mutex Lock;
        bool Keeping = false;
        std::vector<Integer> Functions;
    };

private:
    std::shared_ptr<TEscapeLog> escapes_ = std::make_shared<TEscapeLog>();
};
