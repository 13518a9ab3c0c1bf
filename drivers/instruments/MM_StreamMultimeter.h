// What the meter frame families share beside the decoder base: the line of
// a model as a row, the fixed-notation display texts, the strict integer
// reading of frame fields, and the decoders that take their port's bytes
// themselves instead of through the frame window: those fed by their own
// receive event, and those that poll the port in their watchdog tick and
// count their own silent polls.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"

#include <optional>
#include <string_view>

// The value with `decimals` places after rounding to 12 significant digits,
// with the locale's decimal separator; with grouping, also its thousands
// separators. From 1E12 on scientific with 12 digits; non-finite values give
// "NAN", "INF", "-INF".
AnsiString MeterFixedText(Extended value, int decimals, bool grouping = false);

// A decimal integer: an optional sign and at least one digit, nothing else.
std::optional<Integer> MeterStrToInt(std::string_view text);

// The field of `length` bytes at `position` (counted from 1), or nothing
// when the frame ends before the field does.
std::optional<AnsiString> FrameField(const AnsiString& frame, std::size_t position, std::size_t length);

// A decoder that cuts its frames out of the port's byte stream itself. It
// only listens.
class TStreamMultimeter : public TSerialMultimeter {
public:
    // Bytes from the port, in the order they arrived: collected, cut into
    // frames, each frame decoded.
    virtual void TakeBytes(const AnsiString& bytes) = 0;
    void Request() override {}
};

// How a polling decoder polls: its period, the silent polls after which its
// values fall, the mask every byte read is and-ed with.
struct TPollRow {
    Cardinal IntervalMs = 300;
    Integer SilentLimit = 20;
    Byte Mask = 0xFF;
};

// Reads its port in the watchdog tick (main thread) instead of a receive
// event; a frame decoded sets FrameSeen, and SilentLimit polls in a row
// without one clear the values and HasData together.
class TPolledMultimeter : public TStreamMultimeter {
public:
    explicit TPolledMultimeter(const TPollRow& row);
    // Nothing while the port is closed; else every byte waiting to
    // TakeBytes, then the silent-poll count.
    void WatchdogTick() override;

private:
    const TPollRow& row_;
};
