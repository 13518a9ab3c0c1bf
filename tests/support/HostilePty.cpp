/*
 * Plays a serial device on one end of a pseudo-terminal while the code under test uses the other.
 * The thread of THostilePty reads a request, gets the good reply from the test's function and has
 * Answer spoil it as the behaviour says; floods are written by Run itself between reads.
 * TPtyModemLines works apart from that: it installs a line factory whose lines wrap a real tty
 * line, and shares one log of escape functions with them.
 */
#include "support/HostilePty.h"

#include "support/HostileBytes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

namespace {

// Printable bytes without any line end or frame end a protocol here knows.
std::string Endless(std::size_t n, std::size_t seed)
{
    std::string bytes = HostileGarbage(n, seed);
    // Each byte becomes one of the 43 characters from '0' to 'Z': 200 % 43 is 28, which gives 'L'.
    // CR, LF and other control bytes cannot come out.
    for (char& c : bytes)
        c = static_cast<char>('0' + static_cast<unsigned char>(c) % 43);
    return bytes;
}

// Hands its calls on to the wrapped tty line, except Escape and ModemStatus, which it answers
// itself without touching the tty.
class TModemLineTty : public TSerialLine {
public:
    TModemLineTty(std::unique_ptr<TSerialLine> tty, std::shared_ptr<TPtyModemLines::TEscapeLog> escapes)
        : tty_(std::move(tty)), escapes_(std::move(escapes))
    {
    }

    bool SetLine(const TLineSettings& settings) override { return Forward(tty_->SetLine(settings)); }
    Integer Read(Byte* buffer, Integer count) override { return Forward(tty_->Read(buffer, count)); }
    Integer Write(const Byte* buffer, Integer count, Integer timeoutMs) override
    {
        return Forward(tty_->Write(buffer, count, timeoutMs));
    }
    Integer InQueue() override { return Forward(tty_->InQueue()); }
    Integer OutQueue() override { return Forward(tty_->OutQueue()); }
    void Purge(bool input, bool output) override { tty_->Purge(input, output); }
    bool Escape(Integer function) override
    {
        // The log is shared by all lines of one factory and by the test that calls TakeEscapes, so
        // it is touched under its lock.
        const std::lock_guard lock(escapes_->Lock);
        if (escapes_->Keeping)
            escapes_->Functions.push_back(function);
        return true;
    }
    bool ModemStatus(Cardinal& bits) override
    {
        bits = MS_CTS_ON | MS_DSR_ON;
        return true;
    }
    // Runs on the line's event thread: like the real line it leaves
    // LastError, which belongs to the owning thread, alone.
    Cardinal WaitEvent(Cardinal mask, Byte evChar) override { return tty_->WaitEvent(mask, evChar); }
    void Interrupt() override { tty_->Interrupt(); }
    Cardinal TakeErrors() override { return tty_->TakeErrors(); }

private:
    template <class T>
    T Forward(T result)
    {
        // Users of the wrapper read its own LastError, so the wrapped line's value is copied after
        // each forwarded call, whether that succeeded or not.
        LastError = tty_->LastError;
        return result;
    }

    std::unique_ptr<TSerialLine> tty_;
    std::shared_ptr<TPtyModemLines::TEscapeLog> escapes_;
};

} // namespace

TPtyModemLines::TPtyModemLines()
{
    // The lambda holds the shared log and not this, so a line that outlives the TPtyModemLines
    // still has a log to write to. A null from OpenTtyLine is passed on unwrapped.
    SetSerialLineFactory([escapes = escapes_](const AnsiString& path, int& error) -> std::unique_ptr<TSerialLine> {
        auto tty = OpenTtyLine(path, error);
        return tty ? std::make_unique<TModemLineTty>(std::move(tty), escapes) : nullptr;
    });
}

TPtyModemLines::~TPtyModemLines()
{
    SetSerialLineFactory({});
}

std::vector<Integer> TPtyModemLines::TakeEscapes()
{
    const std::lock_guard lock(escapes_->Lock);
    // The first call switches the keeping on and returns an empty list, so a test calls once
    // before the part it wants to watch.
    escapes_->Keeping = true;
    return std::exchange(escapes_->Functions, {});
}

const std::vector<TPtyBehaviourRow>& PtyBehaviours()
{
    static const std::vector<TPtyBehaviourRow> rows = {
        {"Silence", TPtyMisbehaviour::Silence},     {"FloodLines", TPtyMisbehaviour::FloodLines},
        {"FloodBytes", TPtyMisbehaviour::FloodBytes}, {"Duplicate", TPtyMisbehaviour::Duplicate},
        {"Late", TPtyMisbehaviour::Late},           {"Garbage", TPtyMisbehaviour::Garbage},
        {"Truncation", TPtyMisbehaviour::Truncation},
    };
    return rows;
}

THostilePty::THostilePty(int deviceFd, TPtyMisbehaviour behaviour, TAnswer answer)
    : fd_(deviceFd), flags_(::fcntl(deviceFd, F_GETFL)), behaviour_(behaviour), answer_(std::move(answer))
{
    // A write never blocks the thread: what the line does not take is dropped.
    ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
}

THostilePty::~THostilePty()
{
    // The thread must end before the old flags return: without O_NONBLOCK a write could block, and
    // the join would wait for it.
    stop_ = true;
    thread_.join();
    ::fcntl(fd_, F_SETFL, flags_);
}

int THostilePty::Unread()
{
    const std::lock_guard turn(turn_);
    // What the device wrote reaches this end's queue later, from a kernel
    // worker, and no count shows it on the way: a busy machine holds it back
    // for many milliseconds. A poll waits for that hand-over.
    DeliverPty(fd_);
    int unread = 0;
    return ::ioctl(fd_, FIONREAD, &unread) == 0 ? unread : 0;
}

void DeliverPty(int fd)
{
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 0);
}

void THostilePty::Write(const std::string& bytes)
{
    std::size_t at = 0;
    while (at < bytes.size() && !stop_) {
        pollfd fd{fd_, POLLOUT, 0};
        // No room within 5 ms ends the write, and the rest of the bytes is dropped.
        if (::poll(&fd, 1, 5) <= 0)
            return;
        const ssize_t n = ::write(fd_, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
        // After EINTR or EAGAIN n is -1, which counts as 0 bytes here, and the loop polls again.
        at += static_cast<std::size_t>(std::max<ssize_t>(n, 0));
    }
}

void THostilePty::Run()
{
    const bool flood = behaviour_ == TPtyMisbehaviour::FloodLines || behaviour_ == TPtyMisbehaviour::FloodBytes;
    std::size_t sent = 0;
    while (!stop_) {
        pollfd fd{fd_, POLLIN, 0};
        // A flood does not wait for requests. Otherwise the 5 ms limit lets the loop look at stop_
        // regularly, so the destructor is not held up by a quiet line.
        if (::poll(&fd, 1, flood ? 0 : 5) > 0 && (fd.revents & POLLIN)) {
            const std::lock_guard turn(turn_);
            char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0)
                Answer(std::string(buffer, static_cast<std::size_t>(n)));
        }
        // The lines run "0.5", "1.5" and so on to "99999.5", then start again at "0.5".
        if (behaviour_ == TPtyMisbehaviour::FloodLines)
            Write(std::to_string(sent++ % 100000) + ".5\r\n");
        else if (behaviour_ == TPtyMisbehaviour::FloodBytes)
            Write(Endless(256, sent++));
    }
}

void THostilePty::Answer(const std::string& request)
{
    // Counted before the answer function runs, so requests that get no reply are included. With an
    // empty function no request gets one.
    ++requests_;
    const std::optional<std::string> reply = answer_ ? answer_(request) : std::nullopt;
    if (!reply)
        return;
    switch (behaviour_) {
    case TPtyMisbehaviour::Silence:
    case TPtyMisbehaviour::FloodLines:
    case TPtyMisbehaviour::FloodBytes:
        break;
    case TPtyMisbehaviour::Duplicate:
        Write(*reply + *reply);
        break;
    case TPtyMisbehaviour::Late:
        // The first request gets nothing, the second gets the first one's reply, and so on; the
        // last reply is never sent.
        if (previous_)
            Write(*previous_);
        previous_ = reply;
        break;
    case TPtyMisbehaviour::Garbage:
        // The request count sets both length and seed: 1 to 64 bytes of garbage, 2 of them before
        // the first reply.
        Write(HostileGarbage(1 + requests_ % 64, requests_) + *reply);
        break;
    case TPtyMisbehaviour::Truncation:
        // A reply of 3 bytes is cut to 0, 1, 2, then 0 bytes again, never sent whole. The max
        // keeps an empty reply from dividing by zero.
        Write(reply->substr(0, cut_++ % std::max<std::size_t>(reply->size(), 1)));
        break;
    case TPtyMisbehaviour::Honest:
        Write(*reply);
        break;
    }
}
