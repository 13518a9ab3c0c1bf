#include "platform/SerialLine.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"

// termios2 carries any baud rate; <termios.h> would clash with it, so this
// file speaks to the tty through ioctl alone.
#include <algorithm>
#include <asm/termbits.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/serial.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

TSerialLineFactory& Factory()
{
    static TSerialLineFactory factory;
    return factory;
}

// How often the event wait looks at the status lines and error counters,
// which a tty cannot wait for together with its data.
constexpr int StatusPollMs = 10;
// Received bytes held for the reader; beyond this the tty's own buffer fills.
constexpr std::size_t HeldBytesLimit = 1 << 20;

struct TStandardRate {
    Cardinal Baud;
    unsigned Code;
};
constexpr TStandardRate StandardRates[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300}, {600, B600},
    {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
    {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

unsigned RateCode(Cardinal baud)
{
    for (const TStandardRate& rate : StandardRates) {
        if (rate.Baud == baud)
            return rate.Code;
    }
    return BOTHER;
}

Cardinal ModemBitsOf(int tiocm)
{
    Cardinal bits = 0;
    if (tiocm & TIOCM_CTS)
        bits |= MS_CTS_ON;
    if (tiocm & TIOCM_DSR)
        bits |= MS_DSR_ON;
    if (tiocm & TIOCM_RNG)
        bits |= MS_RING_ON;
    if (tiocm & TIOCM_CD)
        bits |= MS_RLSD_ON;
    return bits;
}

// No echo, no line editing, no flow control, reads that return at once.
void MakeRaw(termios2& t)
{
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

class TTtyLine : public TSerialLine {
public:
    TTtyLine(int fd, int wake) : fd_(fd), wake_(wake)
    {
        Cardinal bits = 0;
        if (ReadModem(bits))
            modem_ = bits;
        serial_icounter_struct counts{};
        if (ioctl(fd_, TIOCGICOUNT, &counts) == 0)
            counts_ = counts;
    }

    ~TTtyLine() override
    {
        close(wake_);
        close(fd_);
    }

    bool SetLine(const TLineSettings& settings) override
    {
        termios2 t{};
        if (ioctl(fd_, TCGETS2, &t) != 0)
            return Fail();
        unsigned cflag = 0;
        if (!LineControlFlags(settings, cflag))
            return Fail(EINVAL);
        MakeRaw(t);
        t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CBAUD | (CBAUD << IBSHIFT) | CRTSCTS);
        t.c_cflag |= cflag;
        if (settings.Flow == TLineFlow::XonXoff)
            t.c_iflag |= IXON | IXOFF;
        if (settings.ParityCheck)
            t.c_iflag |= INPCK;
        t.c_cc[VSTART] = settings.XonChar;
        t.c_cc[VSTOP] = settings.XoffChar;
        t.c_ispeed = t.c_ospeed = settings.BaudRate;
        if (ioctl(fd_, TCSETS2, &t) != 0)
            return Fail();
        // A pty has no modem lines: their absence does not fail the settings.
        Escape(settings.DtrControl ? SETDTR : CLRDTR);
        Escape(settings.RtsControl ? SETRTS : CLRRTS);
        return true;
    }

    Integer Read(Byte* buffer, Integer count) override
    {
        if (count <= 0)
            return 0;
        std::lock_guard guard(mutex_);
        Integer taken = static_cast<Integer>(std::min<std::size_t>(HeldCount(), count));
        std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(heldAt_), taken, buffer);
        TakeHeld(static_cast<std::size_t>(taken));
        if (taken < count) {
            const ssize_t n = read(fd_, buffer + taken, count - taken);
            if (n > 0)
                taken += static_cast<Integer>(n);
            else if (taken == 0 && ((n < 0 && errno != EAGAIN && errno != EINTR) || (n == 0 && HungUp())))
                return Fail(n < 0 ? errno : EIO), -1;
        }
        return taken;
    }

    Integer Write(const Byte* buffer, Integer count, Integer timeoutMs) override
    {
        Integer written = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
        while (written < count) {
            const ssize_t n = write(fd_, buffer + written, count - written);
            if (n > 0) {
                written += static_cast<Integer>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return Fail(), -1;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, static_cast<int>(left.count()));
        }
        if (written > 0)
            txPending_ = true;
        return written;
    }

    Integer InQueue() override
    {
        // Counted under the lock the event thread pulls under: a pull
        // between the two counts would count its bytes twice.
        std::lock_guard guard(mutex_);
        int n = 0;
        if (ioctl(fd_, FIONREAD, &n) != 0)
            return Fail(), -1;
        return static_cast<Integer>(HeldCount()) + n;
    }

    Integer OutQueue() override
    {
        const Integer n = Unsent();
        if (n < 0)
            Fail();
        return n;
    }

    void Purge(bool input, bool output) override
    {
        if (!input && !output)
            return;
        // Held bytes and the tty's queue are dropped under one lock: the
        // event thread pulls under it too, and a pull between the two would
        // carry purged bytes past the flush.
        std::lock_guard guard(mutex_);
        if (input)
            TakeHeld(HeldCount());
        ioctl(fd_, TCFLSH, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH);
    }

    bool Escape(Integer function) override
    {
        int bits = 0;
        switch (function) {
        case SETDTR: bits = TIOCM_DTR; return Control(TIOCMBIS, bits);
        case CLRDTR: bits = TIOCM_DTR; return Control(TIOCMBIC, bits);
        case SETRTS: bits = TIOCM_RTS; return Control(TIOCMBIS, bits);
        case CLRRTS: bits = TIOCM_RTS; return Control(TIOCMBIC, bits);
        case SETBREAK: return ioctl(fd_, TIOCSBRK) == 0 || Fail();
        case CLRBREAK: return ioctl(fd_, TIOCCBRK) == 0 || Fail();
        default: return Fail(EINVAL);
        }
    }

    bool ModemStatus(Cardinal& bits) override
    {
        return ReadModem(bits) || Fail();
    }

    Cardinal WaitEvent(Cardinal mask, Byte evChar) override
    {
        for (;;) {
            Cardinal events = StatusEvents(mask);
            pollfd p[2] = {{wake_, POLLIN, 0}, {fd_, 0, 0}};
            const bool wantData = !hungUp_ && (mask & (EV_RXCHAR | EV_RXFLAG | EV_ERR)) != 0 && !HeldFull();
            if (wantData)
                p[1].events = POLLIN;
            const bool watchStatus = (mask & (EV_CTS | EV_DSR | EV_RING | EV_RLSD | EV_BREAK | EV_ERR)) != 0 ||
                                     ((mask & EV_TXEMPTY) && txPending_);
            if (events == 0 && poll(p, wantData ? 2 : 1, watchStatus || HeldFull() ? StatusPollMs : -1) < 0 &&
                errno != EINTR)
                return 0;
            if (p[0].revents & POLLIN) {
                eventfd_t value;
                eventfd_read(wake_, &value);
                return 0;
            }
            if (p[1].revents & POLLIN)
                events |= Pull(evChar) & mask;
            if (p[1].revents & (POLLHUP | POLLERR)) {
                // The other end is gone: said once, then the wait is only for Interrupt.
                hungUp_ = true;
                if (mask & EV_ERR)
                    events |= EV_ERR;
            }
            if ((mask & EV_TXEMPTY) && txPending_ && Unsent() == 0) {
                txPending_ = false;
                events |= EV_TXEMPTY;
            }
            if (events != 0)
                return events;
        }
    }

    void Interrupt() override
    {
        eventfd_write(wake_, 1);
    }

    Cardinal TakeErrors() override
    {
        return errors_.exchange(0);
    }

private:
    // The bytes not yet sent, -1 on error. The event thread asks it too, so
    // it leaves LastError, which belongs to the owning thread, alone.
    Integer Unsent() const
    {
        int n = 0;
        return ioctl(fd_, TIOCOUTQ, &n) == 0 ? n : -1;
    }

    bool Fail(int error = errno)
    {
        LastError = error;
        return false;
    }

    bool Control(unsigned long request, int bits)
    {
        return ioctl(fd_, request, &bits) == 0 || Fail();
    }

    bool ReadModem(Cardinal& bits)
    {
        int tiocm = 0;
        if (ioctl(fd_, TIOCMGET, &tiocm) != 0)
            return false;
        bits = ModemBitsOf(tiocm);
        return true;
    }

    // A tty whose other end is gone reads as empty; only poll tells.
    bool HungUp()
    {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
    }

    // Under the lock.
    std::size_t HeldCount() const { return held_.size() - heldAt_; }
    // Bytes taken from the front move a read mark; the text is shortened
    // only once half of it is read, so a reader taking byte by byte from a
    // full buffer costs each byte one move, not the whole buffer.
    void TakeHeld(std::size_t count)
    {
        heldAt_ += count;
        if (heldAt_ == held_.size()) {
            held_.clear();
            heldAt_ = 0;
        } else if (heldAt_ >= held_.size() / 2) {
            held_.erase(0, heldAt_);
            heldAt_ = 0;
        }
    }

    bool HeldFull()
    {
        std::lock_guard guard(mutex_);
        return HeldCount() >= HeldBytesLimit;
    }

    // Takes what arrived into the held bytes, so the next wait blocks until
    // more arrives; EV_RXFLAG when the event character was among it.
    Cardinal Pull(Byte evChar)
    {
        Byte chunk[4096];
        // Under the lock: a Read between this read and the append would
        // overtake the bytes taken here.
        std::lock_guard guard(mutex_);
        const ssize_t n = read(fd_, chunk, sizeof chunk);
        if (n <= 0) {
            // Empty is also what a Read leaves that took the bytes since
            // the poll: only a tty whose other end is gone has hung up.
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || (n == 0 && HungUp()))
                hungUp_ = true;
            return hungUp_ ? Cardinal(EV_ERR) : 0u;
        }
        held_.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(n));
        const bool flag = std::find(chunk, chunk + n, evChar) != chunk + n;
        return EV_RXCHAR | (flag ? Cardinal(EV_RXFLAG) : 0u);
    }

    // Changes of the status lines and new line errors since the last look.
    Cardinal StatusEvents(Cardinal mask)
    {
        Cardinal events = 0;
        Cardinal bits = 0;
        if ((mask & (EV_CTS | EV_DSR | EV_RING | EV_RLSD)) && ReadModem(bits)) {
            const Cardinal changed = bits ^ modem_;
            modem_ = bits;
            if (changed & MS_CTS_ON)
                events |= EV_CTS;
            if (changed & MS_DSR_ON)
                events |= EV_DSR;
            if (changed & MS_RLSD_ON)
                events |= EV_RLSD;
            // The ring event comes with the end of a ring.
            if ((changed & MS_RING_ON) && !(bits & MS_RING_ON))
                events |= EV_RING;
        }
        serial_icounter_struct counts{};
        if ((mask & (EV_BREAK | EV_ERR)) && ioctl(fd_, TIOCGICOUNT, &counts) == 0) {
            Cardinal errors = 0;
            if (counts.brk != counts_.brk)
                errors |= CE_BREAK, events |= EV_BREAK;
            if (counts.frame != counts_.frame)
                errors |= CE_FRAME;
            if (counts.overrun != counts_.overrun)
                errors |= CE_OVERRUN;
            if (counts.parity != counts_.parity)
                errors |= CE_RXPARITY;
            if (counts.buf_overrun != counts_.buf_overrun)
                errors |= CE_RXOVER;
            counts_ = counts;
            if (errors & ~CE_BREAK)
                events |= EV_ERR;
            errors_ |= errors;
        }
        return events & mask;
    }

    const int fd_;
    const int wake_;
    std::mutex mutex_;
    std::string held_;                  // received; read up to heldAt_
    std::size_t heldAt_ = 0;
    std::atomic<bool> txPending_{false};
    std::atomic<Cardinal> errors_{0};
    // The event thread's own view of the line.
    Cardinal modem_ = 0;
    serial_icounter_struct counts_{};
    bool hungUp_ = false;
};

} // namespace

std::unique_ptr<TSerialLine> OpenTtyLine(const AnsiString& path, int& error)
{
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    termios2 t{};
    // A line is the program's alone, also against another process of it
    // (a lock holds for root, where the tty's exclusive mode does not).
    if (ioctl(fd, TCGETS2, &t) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK ? EBUSY : errno;
        close(fd);
        return nullptr;
    }
    ioctl(fd, TIOCEXCL);
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) {
        error = errno;
        close(fd);
        return nullptr;
    }
    auto line = std::make_unique<TTtyLine>(fd, wake);
    // Raw from the start: no echo or line editing of what arrives before
    // the settings.
    MakeRaw(t);
    ioctl(fd, TCSETS2, &t);
    error = 0;
    return line;
}

bool LineControlFlags(const TLineSettings& settings, unsigned& cflag)
{
    // A tty has neither 4 data bits nor 1.5 stop bits; the UART sends 1.5
    // stop bits when asked for 2 with 5 data bits, so that pair is kept.
    if (settings.DataBits < 5 || settings.DataBits > 8 || settings.BaudRate == 0 || settings.Parity > 4 ||
        settings.StopBits > 2 || (settings.StopBits == 1 && settings.DataBits != 5))
        return false;
    static constexpr unsigned Sizes[] = {CS5, CS6, CS7, CS8};
    static constexpr unsigned Parities[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD, PARENB | CMSPAR};
    const unsigned code = RateCode(settings.BaudRate);
    cflag = Sizes[settings.DataBits - 5] | (settings.StopBits != 0 ? CSTOPB : 0u) | Parities[settings.Parity] |
            code | (code << IBSHIFT) | (settings.Flow == TLineFlow::RtsCts ? unsigned(CRTSCTS) : 0u);
    return true;
}

AnsiString SerialDevicePath(Integer comNumber)
{
    if (comNumber <= 0)
        return {};
    TIniFile ini(ProgramFolder() + ComPortsFileName);
    const AnsiString path = ini.ReadString("COM", std::to_string(comNumber), "");
    return path.empty() ? "/dev/ttyS" + std::to_string(comNumber - 1) : path;
}

std::unique_ptr<TSerialLine> OpenSerialLine(Integer n, int& error)
{
    if (n <= 0) {
        error = ENOENT;
        return nullptr;
    }
    const AnsiString path = SerialDevicePath(n);
    return Factory() ? Factory()(path, error) : OpenTtyLine(path, error);
}

void SetSerialLineFactory(TSerialLineFactory factory)
{
    Factory() = std::move(factory);
}
