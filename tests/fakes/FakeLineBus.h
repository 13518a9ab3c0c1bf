// A bus of modem lines between the program and a bit-level model of a chip:
// the model sees every edge the program makes on DTR, RTS and the break
// state (and every byte it writes, which a USB module takes as a clock) and
// drives CTS, DSR, RI and DCD back. Every edge on the bus is recorded with
// its time stamp. The bus runs on a clock that moves a little on every
// read, so the drivers' waits end without sleeping and the recorded times
// are the ones the drivers measured.
#pragma once

#include "fakes/FakeSerialLine.h"
#include "platform/Clock.h"

#include <atomic>
#include <memory>
#include <vector>

enum class TBusLine : Byte { Dtr, Rts, Break, Cts, Dsr, Ri, Dcd };

struct TBusEdge {
    Int64 Ns;        // the clock when the line changed
    TBusLine Line;
    bool Level;
};

// A clock that advances by Step on every read.
class TSteppingClock : public TClock {
public:
    explicit TSteppingClock(Int64 stepNs = 20'000) : step_(stepNs) {}
    Int64 Nanoseconds() override { return now_.fetch_add(step_) + step_; }
    TDateTime Now() override { return 46000.0 + static_cast<double>(now_.load()) / 86'400e9; }
    Int64 Peek() const { return now_.load(); }
    void Advance(Int64 ns) { now_ += ns; }
    void AdvanceMs(Int64 ms) { Advance(ms * 1'000'000); }

private:
    std::atomic<Int64> now_{0};
    const Int64 step_;
};

class TFakeLineBus;

// A chip on the bus. The program's thread calls it.
class TLineChip {
public:
    virtual ~TLineChip() = default;
    // The program changed DTR, RTS or the break state.
    virtual void Edge(TBusLine, bool) {}
    // The program wrote a byte.
    virtual void Byte(uint8_t) {}
    // The program is about to read the status lines.
    virtual void Poll() {}

protected:
    friend class TFakeLineBus;
    TFakeLineBus* Bus = nullptr;
};

class TFakeLineBus {
public:
    // The chip on the device; the clock is installed while the bus exists.
    TFakeLineBus(std::shared_ptr<TFakeLineDevice> device, TLineChip& chip, Int64 clockStepNs = 20'000);
    ~TFakeLineBus();
    TFakeLineBus(const TFakeLineBus&) = delete;
    TFakeLineBus& operator=(const TFakeLineBus&) = delete;

    // What a chip drives: CTS, DSR, RI or DCD.
    void Drive(TBusLine line, bool level);
    bool Level(TBusLine line) const;
    TLineSettings Settings() const { return device_->Settings(); }
    Int64 Now() const { return clock_.Peek(); }
    TSteppingClock& Clock() { return clock_; }

    const std::vector<TBusEdge>& Edges() const { return edges_; }
    // Escape functions (each a system call) and bytes since the last Clear.
    Integer Escapes() const { return escapes_; }
    Integer BytesWritten() const { return bytes_; }
    void Clear();
    // The levels of data at every edge of clock to level (true: rising),
    // from the recorded edges.
    std::vector<bool> Sampled(TBusLine data, TBusLine clock, bool rising = true) const;

private:
    void Control();

    std::shared_ptr<TFakeLineDevice> device_;
    TLineChip& chip_;
    TSteppingClock clock_;
    TScopedClock scope_;
    bool dtr_ = false, rts_ = false, break_ = false;
    std::vector<TBusEdge> edges_;
    Integer escapes_ = 0;
    Integer bytes_ = 0;
};
