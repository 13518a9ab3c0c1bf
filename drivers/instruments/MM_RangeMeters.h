// Decoders of the short ASCII frames many meter chips send: a range
// character, four or five digits without a point, a function character,
// status characters with flag bits, CR LF. The scale of a reading comes from
// the pair (function, range) by a table of rules; sign and overload from the
// status bits. The DPM 8xx panel meters, the Benning MM10 and the PeakTech
// 3430 are polled and cut their frames from what each poll brings; the
// UT70B's frames come through the frame window.
#pragma once

#include <string_view>

#include "drivers/instruments/MM_MeterText.h"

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

// The lines of the four meters: the DPM, the Benning and the PeakTech are
// polled, the UT70B sends unasked into the frame window.
extern const TMeterLineRow DPM8xxLine;
extern const TMeterLineRow BenningMM10Line;
extern const TMeterLineRow PeakTech3430Line;
extern const TMeterLineRow UT70BLine;

// Panel meters: frames of 11 bytes cut from the start of what came, CR LF
// at 10-11; range "0".."6", digits 2-5, function 6, sign at 7 bit 2. A frame
// without its CR LF empties what waits on the line, and the frames start
// again after the next CR LF.
class TDPM8xx : public TMeterDecoder {
public:
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;

private:
    void DecodeFrame(std::string_view block, TMultimeter& meter);
};

// Frames of 11 bytes cut from the start of the stream, CR LF at 10-11.
class TBenningMM10 : public TMeterDecoder {
public:
    // The range in the low nibble of position 1; unit and factor by the
    // function at 6.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};

// Lines up to LF, taken when exactly 14 bytes long.
class TPeakTech3430 : public TMeterDecoder {
public:
    void SetChannels(TMultimeter& meter) const override;
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
    // The range of the previous frame: a reading shows only when its range is
    // that of the frame before.
    Integer LastRange = -1000;

private:
    void DecodeLine(std::string_view line, TMultimeter& meter);
};

// Off the shared framer: nothing but the pause after a burst marks its frames (no length, end or
// field of its own), so the base frame window hands it each burst as one frame.
class TUT70B : public TMeterDecoder {
public:
    void SetChannels(TMultimeter& meter) const override;
    // Frames of 12 bytes or more: point and prefix by (function, range),
    // overload on channel 2.
    void Decode(TDeviceBytes& frame, TMultimeter& meter) override;
};
