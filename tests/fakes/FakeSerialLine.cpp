/*
 * Connects a program's serial line to a device model that a test controls from the other side. The
 * factory installed by TFakeSerialLines looks up the path and returns a TFakeLine sharing the
 * TFakeLineDevice; bytes, line states and pending events all live in the device under its mutex.
 * Test calls such as Send and SetModem set event bits and wake WaitEvent, which takes them out
 * again. The callbacks run with the mutex released, so they may call the device's own methods.
 */
#include "fakes/FakeSerialLine.h"

#include <algorithm>
#include <cerrno>
#include <utility>

// The program's side of a fake device.
class TFakeLine : public TSerialLine {
public:
    explicit TFakeLine(std::shared_ptr<TFakeLineDevice> device) : device_(std::move(device)) {}

    // Closing only frees the path for another open; the device keeps its bytes, settings and
    // escape history, so a test can still check them afterwards.
    ~TFakeLine() override
    {
        std::lock_guard guard(device_->mutex_);
        device_->open_ = false;
    }

    bool SetLine(const TLineSettings& settings) override
    {
        {
            std::lock_guard guard(device_->mutex_);
            device_->settings_ = settings;
        }
        // Escape locks the same non-recursive mutex, hence the inner block above. Going through it
        // also records both functions in the escape history and calls OnControl for each.
        Escape(settings.DtrControl ? SETDTR : CLRDTR);
        Escape(settings.RtsControl ? SETRTS : CLRRTS);
        return true;
    }

    Integer Read(Byte* buffer, Integer count) override
    {
        std::lock_guard guard(device_->mutex_);
        std::string& queue = device_->toProgram_;
        // Takes what is queued without waiting: a count of 10 with 3 bytes queued returns 3, and
        // an empty queue returns 0.
        const Integer n = std::min<Integer>(count, static_cast<Integer>(queue.size()));
        std::copy_n(queue.begin(), n, buffer);
        queue.erase(0, n);
        return n;
    }

    Integer Write(const Byte* buffer, Integer count, Integer) override
    {
        {
            std::lock_guard guard(device_->mutex_);
            device_->fromProgram_.append(reinterpret_cast<const char*>(buffer), count);
        }
        // Called after the bytes are stored and the lock is gone, so a model can answer with Send
        // at once and the reply is queued before Write returns. The view is valid only during the
        // call.
        if (device_->OnWrite)
            device_->OnWrite(*device_, std::string_view(reinterpret_cast<const char*>(buffer), count));
        return count;
    }

    Integer InQueue() override
    {
        std::lock_guard guard(device_->mutex_);
        return static_cast<Integer>(device_->toProgram_.size());
    }

    Integer OutQueue() override { return 0; }

    void Purge(bool input, bool) override
    {
        std::lock_guard guard(device_->mutex_);
        if (input)
            device_->toProgram_.clear();
    }

    bool Escape(Integer function) override
    {
        {
            std::lock_guard guard(device_->mutex_);
            // A failing device neither records the function nor changes a line, and OnControl is
            // not called. An unknown function, by contrast, is recorded before it is rejected with
            // EINVAL.
            if (device_->failing_) {
                LastError = EIO;
                return false;
            }
            device_->escapes_.push_back(function);
            switch (function) {
            case SETDTR: device_->dtr_ = true; break;
            case CLRDTR: device_->dtr_ = false; break;
            case SETRTS: device_->rts_ = true; break;
            case CLRRTS: device_->rts_ = false; break;
            case SETBREAK: device_->break_ = true; break;
            case CLRBREAK: device_->break_ = false; break;
            default: LastError = EINVAL; return false;
            }
        }
        if (device_->OnControl)
            device_->OnControl(*device_);
        return true;
    }

    bool ModemStatus(Cardinal& bits) override
    {
        // Runs before the lock is taken, so a SetModem made here already shows in the bits this
        // call returns.
        if (device_->OnStatus)
            device_->OnStatus(*device_);
        std::lock_guard guard(device_->mutex_);
        if (device_->failing_) {
            LastError = EIO;
            return false;
        }
        bits = device_->modem_;
        return true;
    }

    Cardinal WaitEvent(Cardinal mask, Byte evChar) override
    {
        // An Interrupt before the wait ends it too, as the system's does.
        std::unique_lock lock(device_->mutex_);
        device_->wake_.wait(lock, [&] { return device_->interrupts_ != 0 || (device_->events_ & mask) != 0; });
        // An interrupt wins over pending events, which stay for the next wait. Several interrupts
        // raised before this point end just one wait, because the count is reset rather than
        // decremented.
        if (device_->interrupts_ != 0) {
            device_->interrupts_ = 0;
            return 0;
        }
        // The event character among the bytes sent since the last event.
        if ((device_->events_ & EV_RXCHAR) && device_->unseen_.find(static_cast<char>(evChar)) != std::string::npos)
            device_->events_ |= EV_RXFLAG;
        // Each sent byte is searched for the event character once only; the bytes themselves
        // remain in toProgram_ until Read takes them.
        device_->unseen_.clear();
        const Cardinal events = device_->events_ & mask;
        // Events outside the mask stay pending: with EV_CTS and EV_RXCHAR set and a mask of
        // EV_CTS, EV_RXCHAR is left for a later wait.
        device_->events_ &= ~mask;
        return events;
    }

    void Interrupt() override
    {
        std::lock_guard guard(device_->mutex_);
        ++device_->interrupts_;
        device_->wake_.notify_all();
    }

    Cardinal TakeErrors() override
    {
        std::lock_guard guard(device_->mutex_);
        // Reading the errors clears them, so each raised error is reported once.
        return std::exchange(device_->errors_, 0);
    }

private:
    std::shared_ptr<TFakeLineDevice> device_;
};

bool TFakeLineDevice::Dtr() const
{
    std::lock_guard guard(mutex_);
    return dtr_;
}

bool TFakeLineDevice::Rts() const
{
    std::lock_guard guard(mutex_);
    return rts_;
}

bool TFakeLineDevice::Break() const
{
    std::lock_guard guard(mutex_);
    return break_;
}

TLineSettings TFakeLineDevice::Settings() const
{
    std::lock_guard guard(mutex_);
    return settings_;
}

std::vector<Integer> TFakeLineDevice::Escapes() const
{
    std::lock_guard guard(mutex_);
    return escapes_;
}

std::string TFakeLineDevice::Received() const
{
    std::lock_guard guard(mutex_);
    return fromProgram_;
}

bool TFakeLineDevice::IsOpen() const
{
    std::lock_guard guard(mutex_);
    return open_;
}

Integer TFakeLineDevice::Opens() const
{
    std::lock_guard guard(mutex_);
    return opens_;
}

Cardinal TFakeLineDevice::Modem() const
{
    std::lock_guard guard(mutex_);
    return modem_;
}

void TFakeLineDevice::SetModem(Cardinal msBits)
{
    std::lock_guard guard(mutex_);
    // Only lines whose level differs raise an event: going from MS_CTS_ON to MS_DSR_ON raises both
    // EV_CTS and EV_DSR, while setting the same bits again raises none.
    const Cardinal changed = modem_ ^ msBits;
    modem_ = msBits;
    if (changed & MS_CTS_ON)
        events_ |= EV_CTS;
    if (changed & MS_DSR_ON)
        events_ |= EV_DSR;
    if (changed & MS_RLSD_ON)
        events_ |= EV_RLSD;
    // Ring is reported at the end of the signal only, when the line goes from on to off.
    if ((changed & MS_RING_ON) && !(msBits & MS_RING_ON))
        events_ |= EV_RING;
    wake_.notify_all();
}

void TFakeLineDevice::Send(std::string_view bytes)
{
    std::lock_guard guard(mutex_);
    toProgram_.append(bytes);
    events_ |= EV_RXCHAR;
    // A second copy for WaitEvent's search, since Read may empty toProgram_ before the event is
    // taken.
    unseen_.append(bytes);
    wake_.notify_all();
}

void TFakeLineDevice::Raise(Cardinal events, Cardinal errors)
{
    std::lock_guard guard(mutex_);
    // Both sets accumulate until taken. Errors passed without an event do not end a wait, as its
    // condition looks only at events and interrupts.
    events_ |= events;
    errors_ |= errors;
    wake_.notify_all();
}

void TFakeLineDevice::SetFailing(bool failing)
{
    std::lock_guard guard(mutex_);
    failing_ = failing;
}

TFakeSerialLines::TFakeSerialLines()
    : devices_(std::make_shared<std::vector<std::pair<AnsiString, std::shared_ptr<TFakeLineDevice>>>>())
{
    // The lambda shares ownership of the list, so devices added after installation are found too.
    // If a path was added twice, the first device answers.
    SetSerialLineFactory([devices = devices_](const AnsiString& path, int& error) -> std::unique_ptr<TSerialLine> {
        for (const auto& [name, device] : *devices) {
            if (name != path)
                continue;
            std::lock_guard guard(device->mutex_);
            if (device->open_) {
                error = EBUSY;
                return nullptr;
            }
            device->open_ = true;
            // Interrupts left from an earlier opening would make the new line's first WaitEvent
            // return 0 at once. Pending events and queued bytes are kept across openings.
            device->interrupts_ = 0;
            ++device->opens_;
            error = 0;
            return std::make_unique<TFakeLine>(device);
        }
        return OpenTtyLine(path, error);
    });
}

TFakeSerialLines::~TFakeSerialLines()
{
    SetSerialLineFactory({});
}

std::shared_ptr<TFakeLineDevice> TFakeSerialLines::Add(const AnsiString& devicePath)
{
    auto device = std::make_shared<TFakeLineDevice>();
    devices_->emplace_back(devicePath, device);
    return device;
}
