// What the instrument tests share: a decoder that records every frame it is
// given (and shows its length as channel 1) and counts its receive events, a meter model on a pty behind
// COM 3, and waiting with a deadline while events are processed.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"
#include "fakes/ComPortFolder.h"
#include "fakes/PtyPair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

constexpr Integer MeterCom = 3;

// Keeps every frame it is given and shows its length as channel 1.
class TFrameRecorder : public TMeterDecoder {
public:
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override
    {
        {
            std::lock_guard guard(lock_);
            frames_.emplace_back(frame.View());
            meter.SetValue(1, static_cast<Extended>(frame.Size()));
            meter.SetDisplayText(frame);
        }
        if (AfterDecode)
            AfterDecode();
    }
    std::vector<std::string> Frames() const
    {
        std::lock_guard guard(lock_);
        return frames_;
    }
    std::function<void()> AfterDecode;

private:
    mutable std::mutex lock_;
    std::vector<std::string> frames_;
};

// A serial meter that asks with "D" and records its frames.
class TRecordingDecoder : public TSerialMultimeter {
public:
    TRecordingDecoder() : TSerialMultimeter(Row, std::make_unique<TFrameRecorder>())
    {
        // Every receive event counted, with a window open or not.
        Comm().OnRxChar = [this, taken = Comm().OnRxChar](TCustomComm& comm, Integer count) {
            ++RxEvents;
            taken(comm, count);
        };
    }
    std::vector<std::string> Frames() const { return Recorder().Frames(); }

    // On the window's thread after each frame, between the window's last
    // read and its close; set before the first window opens.
    std::function<void()>& AfterDecode = Recorder().AfterDecode;
    // The receive events taken, with a window open or not.
    std::atomic<int> RxEvents{0};

private:
    static constexpr Byte AskD[] = {'D'};
    static constexpr TMeterLineRow Row = {.Request = AskD};
    TFrameRecorder& Recorder() const { return static_cast<TFrameRecorder&>(Decoder()); }
};

// True once done holds; events are processed meanwhile (10 s at most).
inline bool WaitFor(const std::function<bool()>& done, int deadlineMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > deadlineMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Events processed for a while: what must not happen has had its chance.
inline void Linger(int ms)
{
    WaitFor([] { return false; }, ms);
}

// A meter on a pty that the decoder opens as COM 3.
struct TPtyMeter {
    TPtyMeter() { folder.Map({{MeterCom, pty.PortName()}}); }
    TComPortFolder folder;
    TPtyPair pty;
};
