// What the meter frame families share beside the decoder base: the
// fixed-notation display texts, the strict integer reading of frame fields,
// the fields of a frame, the overload a display shows and what a meter that
// sends its display as text can send.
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

// The display shows an overload: "OL" or "O.L" in it.
bool ShowsOverload(const AnsiString& display);

// A number field as a text meter sends it: an optional sign, digits with
// at most one point and an optional exponent ("E", sign, digits) between
// blanks, read by the number rule; a field without a digit (" O.L", "----")
// reads 0 as the rule has it. Nothing for any other form (a letter among the
// digits, a zero byte, an exponent no value holds): the meter cannot send
// it, so its frame is damaged.
std::optional<Extended> DisplayedNumber(std::string_view field);

// Frames of `size` bytes that end in `end` (and begin with `lead`, unless
// it is 0), found in a stream by their ends: a frame is whole when exactly
// `size` bytes lead from the previous end (or from the stream's start) to its
// own, so a reception that starts inside a frame, or a byte lost, added or
// garbled into an end, costs that frame only. Each whole frame goes to
// `read` in order and leaves the stream; what follows the last end waits for
// its rest unless it is already too long for a frame. The meter learns
// whether a whole frame came and whether bytes were refused.
template <class F>
void ReadEndedFrames(AnsiString& stream, std::size_t size, std::string_view end, TMultimeter& meter, F read,
                     char lead = '\0')
{
    bool whole = false;
    bool refused = false;
    std::size_t done = 0;
    for (auto at = stream.find(end); at != AnsiString::npos; at = stream.find(end, done)) {
        const std::size_t stop = at + end.size();
        if (stop - done == size && (lead == '\0' || stream[done] == lead)) {
            read(stream.substr(done, size));
            whole = true;
        } else {
            refused = true;
        }
        done = stop;
    }
    if (stream.size() - done >= size) {
        refused = true;
        done = stream.size();
    }
    stream.erase(0, done);
    meter.FramesRead(whole, refused);
}
