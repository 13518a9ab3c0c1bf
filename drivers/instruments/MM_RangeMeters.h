// Decoders of the short ASCII frames many meter chips send: a range
// character, four or five digits without a point, a function character,
// status characters with flag bits, CR LF. The scale of a reading comes from
// the pair (function, range) by a table of rules; sign and overload from the
// status bits. The DPM 8xx panel meters, the Benning MM10 and the PeakTech
// 3430 poll their port; the UT70B takes the base frame window.
#pragma once

#include "drivers/instruments/MM_StreamMultimeter.h"

#include <span>

// One rule of a function's scale: for the ranges From..To, the unit and the
// factor 10^(Exponent), or 10^(range + Exponent) when ByRange.
struct TScaleRule {
    Integer From;
    Integer To;
    const char* Unit;
    Integer Exponent;
    bool ByRange;
};
// A function character (or code) and its rules, the first matching wins.
struct TFunctionScale {
    Integer Function;
    std::span<const TScaleRule> Rules;
};
struct TScale {
    AnsiString Unit;
    Extended Factor;
};
// The scale of (function, range) by the table; the fallback rules for a
// function the table does not list.
TScale FindScale(std::span<const TFunctionScale> table, std::span<const TScaleRule> other, Integer function,
                 Integer range);

// How a polling range meter cuts its frames.
enum class TRangeFraming : Byte {
    Every11,    // 11 bytes from the first byte on, whatever they hold
    LineOf14,   // lines up to LF, taken when exactly 14 bytes long
};

struct TRangePollRow {
    TPollRow Poll;
    TMeterLine Line;
    TRangeFraming Framing;
};

class TRangePolledMeter : public TPolledMultimeter {
public:
    explicit TRangePolledMeter(const TRangePollRow& row);
    // The frames by the row's framing, each decoded as it completes.
    void TakeBytes(const AnsiString& bytes) override;

private:
    const TRangePollRow& range_;
};

// Panel meters: range "0".."6", digits 2-5, function 6, sign at 7 bit 2,
// CR LF at 10-11.
class TDPM8xx : public TRangePolledMeter {
public:
    TDPM8xx();
    // A frame without CR LF at its end purges the line: the next frame
    // starts clean.
    void Decode() override;
};

class TBenningMM10 : public TRangePolledMeter {
public:
    TBenningMM10();
    // The range in the low nibble of position 1; unit and factor by the
    // function at 6.
    void Decode() override;
};

class TPeakTech3430 : public TRangePolledMeter {
public:
    TPeakTech3430();
    // The range of the previous frame: a reading shows only when its range is
    // that of the frame before.
    Integer LastRange = -1000;
    void Decode() override;
};

class TUT70B : public TSerialMultimeter {
public:
    TUT70B();
    // Frames of 12 bytes or more: point and prefix by (function, range),
    // overload on channel 2.
    void Decode() override;
    void Request() override {}
};
