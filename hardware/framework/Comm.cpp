#include "hardware/framework/Comm.h"

#include "platform/HandOffQueue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <thread>
#include <utility>

const Cardinal BaudRateTable[BaudRateCount] = {
    110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000, 230400,
    460800, 921600,
};

ECommError::ECommError(const std::string& text, int errorCode)
    : std::runtime_error(text + " (Error: " + std::to_string(errorCode) + ") "), ErrorCode(errorCode)
{
}

namespace {

// Which port object the event sets of one event thread belong to;
// cleared when that thread stops, so a set that arrives after Close, a
// re-open or the object's end is dropped.
struct TCommEventTarget {
    std::atomic<TCustomComm*> Owner;
};

} // namespace

// Waits for the line's events and hands each set to the main thread. Its
// last act on the line is the purge, before Close closes the line.
class TCustomComm::TCommEventThread {
public:
    TCommEventThread(TCustomComm& owner, TSerialLine& line, std::mutex& lock, Cardinal mask, Byte evtChar)
        : Target(std::make_shared<TCommEventTarget>()), line_(line), lock_(lock), mask_(mask), evtChar_(evtChar),
          onMainThread_(QCoreApplication::instance() &&
                        QThread::currentThread() == QCoreApplication::instance()->thread())
    {
        Target->Owner = &owner;
        if (onMainThread_)
            TMailbox::Instance().Watch();
        thread_ = std::thread([this] { Run(); });
    }
    ~TCommEventThread() { Stop(); }

    // Drops the sets still on their way, wakes the wait and joins the thread.
    void Stop()
    {
        Target->Owner = nullptr;
        stop_ = true;
        line_.Interrupt();
        if (thread_.joinable())
            thread_.join();
    }

    // The event character applies from the next wait on; a wait under way
    // is ended so the new one starts with it.
    void SetEvtChar(Byte evtChar)
    {
        if (evtChar_.exchange(evtChar) != evtChar)
            line_.Interrupt();
    }

    const std::shared_ptr<TCommEventTarget> Target;

    // Only the sets of a line opened on the main thread go there: a line a
    // worker opened is read by that worker, and its handlers must not run on
    // another thread (nor a notifier be made on a thread without an event
    // loop, which would keep every line's sets from the main thread).
    void Post(Cardinal events)
    {
        if (onMainThread_)
            TMailbox::Instance().Post(Target, events);
    }

private:
    void Run()
    {
        while (!stop_) {
            const Cardinal events = line_.WaitEvent(mask_, evtChar_);
            if (events != 0 && !stop_)
                Post(events);
        }
        std::lock_guard guard(lock_);
        line_.Purge(true, true);
    }

    // The event sets on their way to the main thread, of every port. A
    // posted Qt call would carry them under Qt's own lock, which
    // ThreadSanitizer cannot see; this hands them over in a queue and
    // wakes the main thread's event loop through an eventfd that a socket
    // notifier there watches. One for the program, never freed.
    class TMailbox {
    public:
        static TMailbox& Instance()
        {
            static TMailbox* const mailbox = new TMailbox;
            return *mailbox;
        }

        // On the main thread before an event thread starts: a notifier
        // there, made again after the application was made anew.
        void Watch()
        {
            if (notifier_ || wake_ < 0 || !QCoreApplication::instance())
                return;
            notifier_ = new QSocketNotifier(wake_, QSocketNotifier::Read, QCoreApplication::instance());
            QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] { Deliver(); });
        }

        void Post(const std::shared_ptr<TCommEventTarget>& target, Cardinal events)
        {
            if (!QCoreApplication::instance() || wake_ < 0)
                return;
            queue_.Push({target, events});
            eventfd_write(wake_, 1);
        }

    private:
        TMailbox() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

        // One set at a time, so a handler that runs the event loop again
        // keeps the order.
        void Deliver()
        {
            eventfd_t count = 0;
            eventfd_read(wake_, &count);
            // Only the sets queued by now: a line that never pauses keeps
            // queueing, and a loop until the queue is empty would never
            // give the step back. The rest comes at the next wake.
            std::pair<std::shared_ptr<TCommEventTarget>, Cardinal> next;
            for (std::size_t left = queue_.Size(); left > 0 && queue_.Pop(next); --left) {
                // A handler's error must not unwind through the event loop;
                // handlers report their own errors, this keeps the loop alive.
                try {
                    if (TCustomComm* owner = next.first->Owner)
                        owner->Dispatch(next.second);
                } catch (const std::exception& error) {
                    qCritical("Serial port event: %s", error.what());
                } catch (...) {
                    qCritical("Serial port event: unknown exception");
                }
            }
            if (queue_.Size() > 0)
                eventfd_write(wake_, 1);
        }

        const int wake_;
        THandOffQueue<std::pair<std::shared_ptr<TCommEventTarget>, Cardinal>> queue_;
        QPointer<QSocketNotifier> notifier_;
    };

    TSerialLine& line_;
    std::mutex& lock_;
    const Cardinal mask_;
    std::atomic<Byte> evtChar_;
    const bool onMainThread_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TCustomComm::TCustomComm() = default;

TCustomComm::~TCustomComm()
{
    Close();
}

void TCustomComm::Open()
{
    if (!IsOpen())
        OpenHandle();
}

void TCustomComm::OpenHandle()
{
    if (port_ == NoPort)
        return;
    int error = 0;
    std::unique_ptr<TSerialLine> line = OpenSerialLine(ComLineNumber(port_), error);
    if (!line)
        return;
    {
        std::lock_guard guard(lock_);
        line_ = std::move(line);
        lineSettings_ = TLineSettings();
    }
    // An Open that raises leaves the port closed.
    try {
        ApplyLineSettings();
        auto thread = std::make_unique<TCommEventThread>(*this, *line_, lock_, events_ & AllCommEvents,
                                                         eventChars_.EvtChar);
        std::lock_guard guard(lock_);
        thread_ = std::move(thread);
    } catch (...) {
        Close();
        throw;
    }
    open_ = true;
}

void TCustomComm::Close()
{
    // The thread ends (and purges) before the line it waits on is closed;
    // it takes the lock to purge, so it is stopped outside it.
    std::unique_ptr<TCommEventThread> thread;
    {
        std::lock_guard guard(lock_);
        thread = std::move(thread_);
    }
    thread.reset();
    open_ = false;
    std::lock_guard guard(lock_);
    line_.reset();
}

void TCustomComm::PostRxChar()
{
    std::lock_guard guard(lock_);
    if (thread_)
        thread_->Post(evRxChar);
}

bool TCustomComm::IsOpen() const
{
    return open_;
}

Integer TCustomComm::Write(const void* buffer, Integer count)
{
    std::lock_guard guard(lock_);
    if (!line_ || count <= 0)
        return 0;
    const Integer written = line_->Write(static_cast<const Byte*>(buffer), count, WriteTimeout);
    if (written < 0)
        throw ECommError("Write error", line_->LastError);
    return written < count ? -1 : written;
}

Integer TCustomComm::Read(void* buffer, Integer count)
{
    std::lock_guard guard(lock_);
    if (!line_ || count <= 0)
        return 0;
    const Integer received = line_->Read(static_cast<Byte*>(buffer), count);
    if (received < 0)
        throw ECommError("Read error", line_->LastError);
    bytesRead_ += std::size_t(received);
    return received;
}

std::size_t TCustomComm::BytesRead()
{
    std::lock_guard guard(lock_);
    return bytesRead_;
}

Integer TCustomComm::InQueue()
{
    std::lock_guard guard(lock_);
    return line_ ? line_->InQueue() : -1;
}

Integer TCustomComm::OutQueue()
{
    std::lock_guard guard(lock_);
    return line_ ? line_->OutQueue() : -1;
}

void TCustomComm::PurgeIn()
{
    std::lock_guard guard(lock_);
    if (line_)
        line_->Purge(true, false);
}

void TCustomComm::PurgeOut()
{
    std::lock_guard guard(lock_);
    if (line_)
        line_->Purge(false, true);
}

bool TCustomComm::ModemStatus(Cardinal& bits)
{
    std::lock_guard guard(lock_);
    return line_ && line_->ModemStatus(bits);
}

namespace {

// The buffer sizes and the events belong to the open line.
template <class T>
void ChangeWhileClosed(bool open, T& setting, T value)
{
    if (value == setting)
        return;
    if (open)
        throw ECommError("Port already assigned (open)", -1);
    setting = value;
}

} // namespace

void TCustomComm::SetReadBufferSize(Integer size)
{
    ChangeWhileClosed(IsOpen(), readBufferSize_, size);
}

void TCustomComm::SetWriteBufferSize(Integer size)
{
    ChangeWhileClosed(IsOpen(), writeBufferSize_, size);
}

void TCustomComm::SetEvents(TCommEvents events)
{
    ChangeWhileClosed(IsOpen(), events_, events);
}

template <class T>
void TCustomComm::ChangeSetting(T& setting, T value)
{
    const T old = std::exchange(setting, value);
    try {
        ApplyLineSettings();
    } catch (...) {
        setting = old;
        throw;
    }
}

void TCustomComm::SetBaudRate(TBaudRate index)
{
    if (index >= 0 && index < BaudRateCount)
        ChangeSetting(baudRate_, index);
}

void TCustomComm::SetParity(TParity parity)
{
    if (parity <= TParity::Space)
        ChangeSetting(parity_, parity);
}

void TCustomComm::SetStopbits(TStopBits bits)
{
    if (bits <= TStopBits::_2)
        ChangeSetting(stopBits_, bits);
}

void TCustomComm::SetDatabits(TDataBits bits)
{
    if (bits <= TDataBits::_8)
        ChangeSetting(dataBits_, bits);
}

void TCustomComm::SetEventChars(const TCommEventChars& chars)
{
    ChangeSetting(eventChars_, chars);
    if (thread_)
        thread_->SetEvtChar(chars.EvtChar);
}

void TCustomComm::SetOptions(TCommOptions options)
{
    ChangeSetting(options_, options);
}

void TCustomComm::SetFlowControl(TFlowControl flow)
{
    ChangeSetting(flowControl_, flow);
}

void TCustomComm::SetMultimeter(bool on)
{
    ChangeSetting(multimeter_, on);
}

void TCustomComm::SetBisteGDM(bool on)
{
    ChangeSetting(bisteGDM_, on);
}

namespace {

// What a tty can do of the flow controls. It has no DTR/DSR handshake, and
// the line modes set no flow control of their own: the line then runs
// without one, as it is opened.
TLineFlow LineFlow(TFlowControl flow)
{
    switch (flow) {
    case TFlowControl::fcCTS: return TLineFlow::RtsCts;
    case TFlowControl::fcSoftware: return TLineFlow::XonXoff;
    case TFlowControl::fcNone:
    case TFlowControl::fcDTR:
    case TFlowControl::fcDefault: break;
    }
    return TLineFlow::None;
}

} // namespace

void TCustomComm::ApplyLineSettings()
{
    std::lock_guard guard(lock_);
    if (!line_)
        return;
    TLineSettings settings = lineSettings_;
    settings.BaudRate = BaudRateTable[baudRate_];
    settings.Parity = static_cast<Byte>(parity_);
    settings.StopBits = static_cast<Byte>(stopBits_);
    settings.DataBits = static_cast<Byte>(4 + static_cast<Byte>(dataBits_));
    // The line modes replace the control flags; without either the line
    // keeps the flags it has.
    if (multimeter_) {
        settings.DtrControl = true;
        settings.RtsControl = false;
    }
    if (bisteGDM_) {
        settings.DtrControl = false;
        settings.RtsControl = true;
    }
    settings.Flow = LineFlow(flowControl_);
    settings.XonChar = eventChars_.XonChar;
    settings.XoffChar = eventChars_.XoffChar;
    settings.ParityCheck = (options_ & coParityCheck) != 0;
    if (!line_->SetLine(settings))
        throw ECommError("Error updating DataControlBlock", line_->LastError);
    lineSettings_ = settings;
}

void TCustomComm::Dispatch(Cardinal events)
{
    // A handler may close, re-open or free this object: after each one the
    // rest is dropped unless the same event thread still serves it.
    const std::shared_ptr<TCommEventTarget> target = thread_->Target;
    const auto serving = [&] { return target->Owner.load() == this; };
    const auto notify = [&](Cardinal bit, const TCommNotify& handler) {
        if ((events & bit) && serving() && handler) {
            const TCommNotify call = handler;
            call(*this);
        }
    };
    // What ClearCommError gives: the line errors, which it clears, and the
    // bytes waiting.
    Cardinal errors = 0;
    Integer inQueue = -1;
    {
        std::lock_guard guard(lock_);
        if (line_) {
            errors = line_->TakeErrors();
            inQueue = line_->InQueue();
        }
    }
    notify(evBreak, OnBreak);
    notify(evCts, OnCts);
    notify(evDsr, OnDsr);
    if ((events & evError) && serving() && OnErr) {
        const TCommErrorEvent call = OnErr;
        call(*this, errors);
    }
    notify(evRing, OnRing);
    notify(evRlsd, OnRlsd);
    if ((events & evRxChar) && inQueue > 0 && serving() && OnRxChar) {
        const TCommRxCharEvent call = OnRxChar;
        call(*this, inQueue);
    }
    notify(evRxFlag, OnReceive);
    notify(evRxFlag, OnRxFlag);
    notify(evTxEmpty, OnTxEmpty);
}

void TCate::SetPort(TPort n)
{
    PurgeIn();
    PurgeOut();
    if (IsOpen())
        Close();
    SetPortNumber(n);
    if (n != NoPort)
        Open();
}

void TCate::SetDTR(bool on)
{
    if (IsOpen())
        Escape(on ? SETDTR : CLRDTR);
}

void TCate::SetRTS(bool on)
{
    if (IsOpen())
        Escape(on ? SETRTS : CLRRTS);
}

void TCate::SetBreak(bool on)
{
    if (!IsOpen())
        return;
    Escape(on ? SETBREAK : CLRBREAK);
    PurgeIn();
    PurgeOut();
}

void TCate::Escape(Integer function)
{
    std::lock_guard guard(LineLock());
    TSerialLine* line = Line();
    if (!line)
        throw ECommError("Port not open, unable to complete operation", -1);
    if (!line->Escape(function))
        throw ECommError("EscapeCommFunction failure", line->LastError);
}

Integer ComLineNumber(TPort n)
{
    return n & ~0x80;
}

bool GetModemLine(TCustomComm& port, Integer line)
{
    static constexpr Cardinal LineBits[] = {MS_CTS_ON, MS_DSR_ON, MS_RING_ON, MS_RLSD_ON};
    if (line < 1 || line > 4)
        return false;
    Cardinal bits = 0;
    return port.IsOpen() && port.ModemStatus(bits) && (bits & LineBits[line - 1]);
}
