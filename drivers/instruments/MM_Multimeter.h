// The meter base of the instruments. TMultimeter is the channel model a
// device's port reads in every step: one value per channel, the channel
// names, the display text and the data flag, with the number rule and the
// unit prefixes every decoder uses. TMeterDecoder is the parse function of a
// meter protocol: the frames its meter's frame assembly cuts go in, values
// come out; it owns no line or timer, so a format that reaches the computer
// both ways is one decoder. TSerialMultimeter is the frame assembly of a COM
// line, driven by its protocol's TMeterLineRow: the line, how frames are
// cut (the shared framer by what the protocol gives a frame, the receive
// event or a poll for a decoder that finds its own, or a 200 ms window
// opened by the first bytes of a burst where nothing else marks a frame),
// what is sent to ask and the watchdog.
#pragma once

#include "drivers/instruments/ClockTimer.h"
#include "hardware/framework/Comm.h"
#include "hardware/framework/MMTimer.h"
#include "hardware/framework/Transport.h"
#include "platform/DeviceBytes.h"
#include "platform/HandOffQueue.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

struct TLineFramer;

// Text as a meter sends or shows it: no zero byte. A frame of a meter that
// sends its display as text is damaged when it holds one; a text pin shows
// the display, which never holds one.
bool IsMeterText(std::string_view text);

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
    // A value an 8-byte float cannot hold is no reading: the channel keeps
    // its value, so every channel stays finite.
    Extended GetValue(Integer n) const;
    void SetValue(Integer n, Extended value);
    void ClearValues();
    // A text pin shows the display text: one holding a zero byte is no
    // display, the last one stays. The decoders build it from the meter's
    // bytes (its record as sent, digits, units), so each byte is one
    // character here: a byte 0x81 and those after it never read as a letter.
    AnsiString DisplayText() const;
    void SetDisplayText(const TDeviceBytes& shown);
    // "O.L" occurs in the display text.
    bool Overload() const { return overload_.Get(); }
    bool HasData() const { return hasData_.Get(); }
    void SetHasData(bool on) { hasData_.Put(on); }
    // Bytes came that make no frame (a reception that started inside one, a
    // byte lost, added or garbled) and no whole frame since: the error pin
    // says so until one comes. A decoder tells after each decode whether it
    // read a whole frame and whether it refused bytes.
    bool FramesRefused() const { return framesRefused_.Get(); }
    void FramesRead(bool whole, bool refused);
    void ClearFramesRefused() { framesRefused_.Put(false); }

    // The multiplier of a unit's prefix: "psi" and "" 1; by the first
    // character "p" 1E-12, "n" 1E-9, "u" and "µ" 1E-6, "m" 1E-3, "k" and "K"
    // 1E3, "M" 1E6, "G" 1E9; any other 1.
    static Extended UnitFactor(std::string_view unit);
    // Without leading and trailing blanks (20h only); at most 255 characters
    // are looked at.
    static AnsiString TrimSpaces(std::string_view text);
    // The first run of "+-.0123456789E" in the text; empty when there is none.
    static AnsiString ExtractNumber(std::string_view text);
    // The number rule: leading blanks, an optional sign, digits with at most
    // one ".", an optional exponent; the value of what was read up to the
    // first character that does not continue the number, 0.0 without a
    // digit (" O.L", "-") and for a number out of range.
    static Extended NumberValue(std::string_view text);

    // Stops the meter's timers: none may fire into a meter that is being
    // destroyed. Base: none.
    virtual void StopTimers() {}

    // What a decoder tells the line its frames came from; a meter without
    // a line of its own ignores them. A whole frame came (the watchdog is
    // content); what is queued belongs to a frame cut anywhere; the meter
    // sends at another pace, so the watchdog follows it (main thread).
    virtual void FrameDecoded() {}
    virtual void PurgeLine() {}
    virtual void SetWatchdogInterval(Cardinal) {}

private:
    const bool germanNames_;
    Integer kanalAnz_ = 0;
    std::unique_ptr<THandOffCell<double>[]> values_;
    THandOffCell<AnsiString> displayText_;
    THandOffCell<bool> overload_;
    THandOffCell<bool> hasData_;
    THandOffCell<bool> framesRefused_;
};

// n channels, the last one "Overrange" ("OL"): the meter's overload as a pin.
void SetOverrangeChannels(TMultimeter& meter, Integer n);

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
    // The frame is the meter's bytes, never a text: a display text is made
    // of them only through SetDisplayText. It reads no byte past the frame's
    // end and may consume what it has read (a stream of fixed blocks keeps
    // its unfinished block). Base: channel 1 := 0.
    virtual void Decode(TDeviceBytes& frame, TMultimeter& meter);
    // The line was opened anew: what was kept from the old one goes.
    virtual void Reset() {}
};

// A model's serial line.
struct TMeterLine {
    Cardinal Baud = 9600;
    Byte DataBits = 8;
    TParity Parity = TParity::None;
    TStopBits StopBits = TStopBits::_1;
};

// How a serial meter's bytes reach its decoder.
enum class TSerialFraming : Byte {
    // The first chunk of a burst (at most 99 bytes, cut at a zero byte)
    // opens the frame window; its end (timer thread) reads the rest and
    // decodes.
    Window,
    // The receive event only opens the window: a frame is exactly what the
    // window's end reads, zero bytes included.
    Whole,
    // The receive event reads what is waiting and decodes at once (main
    // thread); the decoder cuts its frames from what it is given.
    Receive,
    // No receive event: the watchdog tick reads what is waiting and decodes
    // (main thread).
    Polled,
};

// A serial meter protocol's line and how its meter asks and listens: a row
// per protocol (or per type code where the codes differ in these).
struct TMeterLineRow {
    TMeterLine Line = {};
    Integer BufferSize = 256;
    TSerialFraming Framing = TSerialFraming::Window;
    // Window: the first chunk is appended to what the last decode left (a
    // stream of fixed blocks) instead of replacing it.
    bool KeepFrameText = false;
    Cardinal WindowMs = 200;
    // 0: the watchdog waits for the device's start, which runs it every
    // 2000 ms: no silence is reported before the run.
    Cardinal WatchdogMs = 2000;
    // The bytes sent at every request; empty: the meter sends unasked.
    std::span<const Byte> Request = {};
    // Not 0: the watchdog's interval once the first request went out (the
    // meter answers at once when asked); before it, WatchdogMs.
    Cardinal AskedWatchdogMs = 0;
    // Requests sent when the port opens.
    Byte RequestsOnOpen = 1;
    // Each request goes out this long after the last call, every call
    // starting the pause anew (a meter that needs a pause between answers).
    Cardinal RequestDelayMs = 0;
    // The meter's optical link draws its power from DTR on and RTS off,
    // which every request holds while the port is open.
    bool LinePower = false;
    // The line's RTS on while open (the meter's interface needs it).
    bool RtsOn = false;
    // The frames its own protocol marks (their length, their end byte, their
    // fields): with the receive event, each whole frame the framer finds in
    // what came goes to the decoder alone, what follows it waits for its
    // rest, and an asked meter is asked again after it. None: the framing
    // hands the decoder what came.
    const TLineFramer* Frames = nullptr;
    // Receive and Polled: the most a read takes, so a flooding line cannot
    // hold the thread; every byte and-ed with Mask.
    std::size_t ReadLimit = 64 * 99;
    Byte Mask = 0xFF;
    // Silent watchdog ticks in a row after which the values clear (unless
    // the meter keeps its last reading); a meter that is asked loses
    // HasData and asks again at every silent tick, a polled one at the limit.
    Integer SilentLimit = 2;
    bool SilenceClears = true;
};

// The line on a port, which stays closed until it is chosen.
void SetMeterLine(TCate& comm, const TMeterLine& line);

class TSerialMultimeter : public TMultimeter {
public:
    // The plain meter: asks with "D", a decoder that reads channel 1 as 0.
    TSerialMultimeter();
    // The protocol's row (which outlives the meter) and its decoder.
    TSerialMultimeter(const TMeterLineRow& row, std::unique_ptr<TMeterDecoder> decoder);
    // The owner calls StopTimers first: a window must not end in a decoder
    // that is half destroyed.
    ~TSerialMultimeter() override;

    // The meter's own line: its bytes go through the transport; what only a
    // COM line has (the receive event, the modem lines, the buffers, the
    // meter line mode: DTR on, RTS off) is set on the line. Closed until
    // SetPort.
    TComTransport Line{NoPort};
    TCate& Comm() { return Line.Line(); }
    Byte PortNumber = 0;
    // The row's interval, from construction; the decoder may change it.
    TClockTimer WatchdogTimer;
    // The row's window from the first bytes of a burst, 10 ms resolution.
    TMMTimer FrameWindowTimer;
    // The row's pause before a request goes out.
    TMMTimer RequestDelayTimer;
    // The bytes not yet decoded. The receive event writes them while no
    // window is open, the window's end (timer thread) while one is; the
    // decoder reads and may consume them there.
    TDeviceBytes FrameText;
    std::atomic<bool> FrameSeen{false};   // a frame completed since the last watchdog tick
    Integer MissCount = 0;                // silent watchdog ticks in a row, 0..SilentLimit

    const TMeterLineRow& Row() const { return *row_; }
    TMeterDecoder& Decoder() const { return *decoder_; }

    // Opens the port of COM number n (0: closes it), starts the decoder
    // anew and sends the row's requests; an open window is dropped first.
    void SetPort(Integer n);
    // FrameText to the decoder, or each frame the row's framer cuts out of
    // it; on the window's end this runs on the timer thread, so no window or
    // dialog calls.
    void Decode();
    // Asks for the next reading as the row says; runs on both threads.
    void Request();
    // Main thread. A polling meter reads what is waiting first. A silent
    // period sets HasData false and sends a request; the row's silent limit
    // clears the values (a polling meter drops HasData only there), and as
    // many ticks without a byte forget a frame half received.
    void WatchdogTick();
    // Main thread, bytes are waiting: by the row's framing, opens the frame
    // window (with the first chunk) unless one is open, or reads and decodes.
    void RxChar();
    // Every timer off; a window running now has ended when this returns.
    void StopTimers() override;
    void FrameDecoded() override { FrameSeen = true; }
    void PurgeLine() override;
    void SetWatchdogInterval(Cardinal ms) override;
    bool WindowOpen() const { return windowOpen_.load(std::memory_order_acquire); }

private:
    // Starts the frame window; the receive event calls it while none is open.
    void OpenFrameWindow();
    // The window's end, on the timer thread.
    void FrameTimer();
    // At most `limit` of the bytes waiting, each and-ed with mask.
    TDeviceBytes ReadWaiting(Byte mask, std::size_t limit);
    void SendRequest();
    void SendDelayedRequest();
    // A request went out from the main thread: the watchdog takes the
    // row's pace for an asked meter.
    void Asked();

    const TMeterLineRow* row_;
    std::unique_ptr<TMeterDecoder> decoder_;
    std::atomic<bool> windowOpen_{false};
    std::size_t arrivedAtTick_ = 0;   // the line's bytes by the last watchdog tick
    Integer quietTicks_ = 0;          // watchdog ticks in a row without a byte
    // Whole frames the row's framer handed over, for the request after them.
    std::atomic<unsigned> framesTaken_{0};
    // Requests come from the frame window's thread and the main thread; the
    // delay timer is restarted by one at a time. Its handler sends the armed
    // request and stops the timer only when no restart is under way, so a
    // restart may wait for it.
    std::mutex delayLock_;
    std::atomic<bool> armed_{false};
};

// Frees a meter after stopping its timers.
struct TMeterDeleter {
    void operator()(TMultimeter* meter) const;
};
using TMeterPtr = std::unique_ptr<TMultimeter, TMeterDeleter>;
using TDecoderPtr = std::unique_ptr<TSerialMultimeter, TMeterDeleter>;
