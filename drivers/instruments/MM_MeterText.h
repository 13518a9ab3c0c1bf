// What the meter frame families share beside the decoder base: the
// fixed-notation display texts, the strict integer reading of frame fields,
// the fields of a frame, the overload a display shows and what a meter that
// sends its display as text can send.
#pragma once

#include "drivers/instruments/MM_Multimeter.h"
#include "hardware/framework/LineFramer.h"

#include <algorithm>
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
std::optional<std::string_view> FrameField(std::string_view frame, std::size_t position, std::size_t length);

// The display shows an overload: "OL" or "O.L" in it.
bool ShowsOverload(std::string_view display);

// A number field as a text meter sends it: an optional sign, digits with
// at most one point and an optional exponent ("E", sign, digits) between
// blanks, read by the number rule; a field without a digit (" O.L", "----")
// reads 0 as the rule has it. Nothing for any other form (a letter among the
// digits, a zero byte, an exponent no value holds): the meter cannot send
// it, so its frame is damaged.
std::optional<Extended> DisplayedNumber(std::string_view field);

// Every whole frame the framer finds in the stream goes to `read` (as its
// bytes, which it may consume) in order and leaves the stream; what follows the last one waits for its rest, as
// the framer keeps it. The meter learns whether a whole frame came and
// whether bytes were refused (its error pin).
template <class F>
void ReadFrames(TDeviceBytes& stream, const TLineFramer& framer, TMultimeter& meter, F read)
{
    TRefusedBytes refused;
    bool whole = false;
    while (std::optional<TDeviceBytes> frame = framer.Take(stream, &refused)) {
        read(*frame);
        whole = true;
    }
    meter.FramesRead(whole, refused.Count() > 0);
}

// Where a block holds its digits (from its first byte): a block found
// after bytes out of step is read only when they are digits.
struct TBlockDigits {
    std::size_t At = 0;
    std::size_t Count = 0;   // 0: no block is looked for after them
};

// Blocks of `size` bytes, each ending in CR LF, cut from the stream's start:
// each whole one goes to `read` (a view of its bytes, valid during the call)
// in order and leaves the stream, a shorter rest
// waits. A block without its CR LF end is out of step (a reception that began
// inside one, a byte lost or added, a block cut short): read, it and every
// block after it would show bytes of the wrong places, so it is refused and
// the blocks start again after the next CR LF. When at least a block and two
// more bytes came up to that CR LF, the block ending there is the whole one
// after a block cut short: with its digits where `digits` says, it is read
// (fewer bytes are one block with a byte added, whose last bytes are no
// block); bytes out of step wait for their CR LF then, up to a few blocks,
// and are dropped otherwise. The
// meter learns whether a whole block came and whether bytes were refused
// (its error pin); so does the caller.
template <class F>
bool ReadCrLfBlocks(TDeviceBytes& held, std::size_t size, TMultimeter& meter, F read, TBlockDigits digits = {})
{
    static constexpr std::string_view End = "\r\n";
    const std::string_view stream = held.View();
    bool whole = false;
    bool refused = false;
    std::size_t at = 0;
    while (stream.size() - at >= size) {
        if (stream.substr(at + size - End.size(), End.size()) == End) {
            read(stream.substr(at, size));
            whole = true;
            at += size;
            continue;
        }
        refused = true;
        const std::size_t end = stream.find(End, at);
        if (end == std::string_view::npos && digits.Count == 0) {
            at = stream.size() - (stream.back() == '\r' ? 1 : 0);
            break;
        }
        if (end == std::string_view::npos) {
            // The CR LF is still to come: a few blocks wait for it.
            at = std::max(at, stream.size() - std::min(stream.size(), 3 * size));
            break;
        }
        const std::size_t next = end + End.size();
        const std::string_view block = stream.substr(next - std::min(next, size), size);
        const bool digitsThere = digits.Count > 0 && block.size() == size &&
                                 std::all_of(block.begin() + digits.At, block.begin() + digits.At + digits.Count,
                                             [](char c) { return c >= '0' && c <= '9'; });
        if (next - at >= size + 2 && digitsThere) {
            read(block);
            whole = true;
        }
        at = next;
    }
    held.DropFront(at);
    meter.FramesRead(whole, refused);
    return refused;
}
