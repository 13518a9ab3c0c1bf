// The meter base of the instruments. TMultimeter is the channel model a
// device's port reads in every step: one value per channel, the channel
// names, the display text and the data flag, with the number rule and the
// unit prefixes every decoder uses. TMeterDecoder is the parse function of
// one frame that a meter's frame assembly hands its frames to (the HID
// meters' and the formats that reach the computer both ways).
// TSerialMultimeter is the meter on a COM line: its own serial port, the
// frame assembly (the first bytes of a burst open a 200 ms window on the
// multimedia timer, whose end reads the rest and decodes on the timer's
// thread), the request and the 2 s watchdog. A serial protocol (an MM_ class
// per frame family) derives from it and overrides Decode and Request, and
// where its framing needs it SetPort, WatchdogTick or RxChar.
#pragma once

#include "drivers/instruments/ClockTimer.h"
#include "hardware/framework/Comm.h"
#include "hardware/framework/MMTimer.h"
#include "platform/HandOffQueue.h"

#include <atomic>
#include <memory>
#include <vector>


class TMultimeter {
public:
    // germanNames: the channel names are German whatever the language.
    explicit TMultimeter(bool germanNames = false);
    virtual ~TMultimeter();
    TMultimeter(const TMultimeter&) = delete;
    TMultimeter& operator=(const TMultimeter&) = delete;

    // Main thread, before the port opens: n channels named "Kanal 1" /
    // "Channel 1" / "Canal 1" ("K1", "CH1"), all 0.0. A decoder with names
    // of its own replaces entries of both lists afterwards.
    virtual void SetKanalAnz(Integer n);
    Integer KanalAnz() const { return kanalAnz_; }
    std::vector<AnsiString> LongNames;
    std::vector<AnsiString> ShortNames;

    // Values, display text and data flag are written by the decoding thread
    // and read by the step: each read sees a whole value and a whole text.
    // Channel n counts from 1; outside 1..KanalAnz reads 0.0 and writes nothing.
    Extended GetValue(Integer n) const;
    void SetValue(Integer n, Extended value);
    void ClearValues();
    AnsiString DisplayText() const;
    void SetDisplayText(const AnsiString& text);
    // "O.L" occurs in the display text.
    bool Overload() const { return overload_.Get(); }
    bool HasData() const { return hasData_.Get(); }
    void SetHasData(bool on) { hasData_.Put(on); }

    // The multiplier of a unit's prefix: "psi" and "" 1; by the first
    // character "p" 1E-12, "n" 1E-9, "u" and "µ" 1E-6, "m" 1E-3, "k" and "K"
    // 1E3, "M" 1E6, "G" 1E9; any other 1.
    static Extended UnitFactor(const AnsiString& unit);
    // Without leading and trailing blanks (20h only); at most 255 characters
    // are looked at.
    static AnsiString TrimSpaces(const AnsiString& text);
    // The first run of "+-.0123456789E" in the text; empty when there is none.
    static AnsiString ExtractNumber(const AnsiString& text);
    // The number rule: leading blanks, an optional sign, digits with at most
    // one ".", an optional exponent; the value of what was read up to the
    // first character that does not continue the number, 0.0 without a
    // digit (" O.L", "-") and for a number out of range.
    static Extended NumberValue(const AnsiString& text);

    // Stops the meter's timers: none may fire into a meter that is being
    // destroyed. Base: none.
    virtual void StopTimers() {}

private:
    const bool germanNames_;
    Integer kanalAnz_ = 0;
    std::unique_ptr<THandOffCell<double>[]> values_;
    THandOffCell<AnsiString> displayText_;
    THandOffCell<bool> overload_;
    THandOffCell<bool> hasData_;
};

// A meter protocol's parse function: one frame in, the meter's values and
// display text out. It owns no line or timer: the device's frame assembly
// (a serial line's frame window, a HID cable's report framing) cuts the
// frames and hands each over, so a format that reaches the computer both
// ways is one decoder. What it keeps between frames is the protocol's own
// state (a reading that must settle first).
class TMeterDecoder {
public:
    virtual ~TMeterDecoder() = default;
    // The meter's channels and their names. Base: one channel.
    virtual void SetChannels(TMultimeter& meter) const;
    // It reads no byte past the frame's end and may consume what it has
    // read (a stream of fixed blocks keeps its unfinished block). Base:
    // channel 1 := 0.
    virtual void Decode(AnsiString& frame, TMultimeter& meter);
};

class TSerialMultimeter : public TMultimeter {
public:
    TSerialMultimeter();
    // The owner calls StopTimers first: a window must not end in a decoder
    // that is half destroyed.
    ~TSerialMultimeter() override;

    // The decoder's own port: 256-byte buffers, meter line mode (DTR on,
    // RTS off), no parity, closed until SetPort.
    TCate Comm;
    Byte PortNumber = 0;
    // 2000 ms, from construction; a model may change its interval.
    TClockTimer WatchdogTimer;
    // 200 ms from the first bytes of a burst, 10 ms resolution.
    TMMTimer FrameWindowTimer;
    // The bytes of the current frame, one character per byte. The receive
    // event writes it while no window is open, the window's end (timer
    // thread) while one is; Decode reads it there.
    AnsiString FrameText;
    std::atomic<bool> FrameSeen{false};   // a frame completed since the last watchdog tick
    Integer MissCount = 0;                // silent watchdog ticks in a row, 0..2

    // Opens the port of COM number n (0: closes it) and sends a request;
    // an open window is dropped first.
    virtual void SetPort(Integer n);
    // FrameText into channel values and DisplayText; runs on the timer
    // thread, so no window or dialog calls. Base: channel 1 := 0.
    virtual void Decode();
    // Asks for the next reading, through Comm only; runs on both threads, so
    // a model keeps no state here but atomics. Base: the byte "D".
    virtual void Request();
    // Main thread: a silent period sets HasData false and sends a request;
    // the second and every further one clears the values.
    virtual void WatchdogTick();
    // Main thread, bytes are waiting: opens the frame window with the first
    // chunk (at most 99 bytes, cut at a zero byte) unless one is open.
    virtual void RxChar(Integer count);
    // Both timers off; a window running now has ended when this returns.
    void StopTimers() override;
    bool WindowOpen() const { return windowOpen_.load(std::memory_order_acquire); }
    bool KeepsFrameText() const { return KeepFrameText; }
    // A model's line (baud as a number of the baud table), then the port
    // closed again, as every model's constructor leaves it.
    void SetLine(Cardinal baud, TDataBits dataBits, TParity parity, TStopBits stopBits);

protected:
    // Bytes per read: a 100-byte buffer with room for the end mark.
    static constexpr Integer ChunkSize = 99;
    // Starts the frame window; the receive event calls it while none is open.
    void OpenFrameWindow();
    // The receive event appends the first chunk of a burst to what Decode
    // left in FrameText instead of replacing it (a stream of fixed blocks).
    bool KeepFrameText = false;

private:
    // The window's end, on the timer thread.
    void FrameTimer();

    std::atomic<bool> windowOpen_{false};
};

// Frees a meter after stopping its timers.
struct TMeterDeleter {
    void operator()(TMultimeter* meter) const;
};
using TMeterPtr = std::unique_ptr<TMultimeter, TMeterDeleter>;
using TDecoderPtr = std::unique_ptr<TSerialMultimeter, TMeterDeleter>;
