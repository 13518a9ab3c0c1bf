/*
 * State machines that turn line edges into the behaviour of converters and shift registers. The
 * bus calls Edge, Byte and Poll; a model looks up other lines with Level, keeps its position in
 * the frame between calls and answers on CTS through Drive. Finished frames end up in public logs
 * and counters that a test can read.
 */
#include "fakes/FakeLineChips.h"

bool TPoweredChip::Powered() const
{
    // A chip that is not on a bus counts as unpowered.
    return Bus && Bus->Level(TBusLine::Break);
}

// ---- SERAI 1-8

void TSerai18Chip::Edge(TBusLine line, bool level)
{
    if (!Powered()) {
        Bus->Drive(TBusLine::Cts, false);
        return;
    }
    if (line == TBusLine::Rts && !level) {
        // The select pulse ends: sample and put out the MSB.
        shift_ = Value;
        // Bit 7 is out as soon as RTS falls, so seven DTR pulses bring the other bits and an
        // eighth leaves CTS low.
        bit_ = 7;
        ++Conversions;
    } else if (line == TBusLine::Dtr && !level && bit_ >= 0) {
        --bit_;
    } else {
        return;
    }
    Bus->Drive(TBusLine::Cts, bit_ >= 0 && ((shift_ >> bit_) & 1));
}

// ---- SERAI 6-10

void TSerai610Chip::Edge(TBusLine line, bool level)
{
    if (line != TBusLine::Dtr || !Powered())
        return;
    if (level) {
        // Only the first four clocks carry the address, high bit first: RTS levels 0, 1, 0, 1 give
        // 5.
        if (clock_ < 4)
            address_ = static_cast<uint8_t>(address_ * 2 + (Bus->Level(TBusLine::Rts) ? 1 : 0));
        // The count moves on at the falling edge, so the ten rising edges see 0 to 9 and put out
        // bits 9 to 0.
        Bus->Drive(TBusLine::Cts, (output_ >> (9 - clock_)) & 1);
        return;
    }
    if (++clock_ < 10)
        return;
    // The frame is complete: convert the addressed channel for the next one.
    const uint8_t address = address_ & 15;
    Addresses.push_back(address);
    // This result goes out during the next frame; the first frame after construction therefore
    // reads 0.
    output_ = Values[address] & 0x3FF;
    address_ = 0;
    clock_ = 0;
}

// ---- SERAI 8-12

void TSerai812Chip::Edge(TBusLine line, bool level)
{
    if (line != TBusLine::Dtr || !Powered())
        return;
    if (!reading_) {
        if (level) {
            control_ = static_cast<uint8_t>(control_ * 2 + (Bus->Level(TBusLine::Rts) ? 1 : 0));
            ++clock_;
            return;
        }
        // The eighth clock ends: the conversion starts.
        if (clock_ < 8)
            return;
        Controls.push_back(control_);
        // Select bits 6..4 (odd/sign, select 1, select 0) to the channel.
        static constexpr uint8_t Channel[] = {7, 5, 3, 1, 6, 4, 2, 0};
        // For example, control byte 0x90 has select bits 001, and entry 1 of the table is channel
        // 5.
        result_ = Values[Channel[(control_ >> 4) & 7]] & 0xFFF;
        reading_ = true;
        clock_ = 0;
        control_ = 0;
        return;
    }
    if (level)
        return;
    // The falling edge that ended the control byte put out nothing; the next twelve bring bits 11
    // to 0 and the last four a low level.
    Bus->Drive(TBusLine::Cts, clock_ < 12 && ((result_ >> (11 - clock_)) & 1));
    if (++clock_ == 16) {
        reading_ = false;
        clock_ = 0;
    }
}

// ---- Conrad 8-channel

void TConrad8Chip::Edge(TBusLine line, bool level)
{
    if (line == TBusLine::Dtr && level) {
        // A 12-bit shift register: a clock before the frame (the line's
        // open raising DTR) falls out at the front.
        bits_.push_back(Bus->Level(TBusLine::Rts));
        if (bits_.size() > 12)
            bits_.erase(bits_.begin());
        // The result, inverted, MSB first.
        const Integer n = 12 - ++clock_;
        Bus->Drive(TBusLine::Cts, n < 0 || !((output_ >> n) & 1));
        return;
    }
    // RTS rising while DTR is high latches the command (within the frame
    // RTS changes only while DTR is low).
    if (line == TBusLine::Rts && level && Bus->Level(TBusLine::Dtr) && bits_.size() == 12) {
        // Sending order b1..b12: b2, b4 and b3 select the channel.
        const Integer channel = (bits_[1] ? 1 : 0) + (bits_[3] ? 2 : 0) + (bits_[2] ? 4 : 0);
        Commands.push_back(bits_);
        output_ = Values[channel] & 0xFFF;
        bits_.clear();
        clock_ = 0;
    }
}

// ---- ADS12

void TADS12Chip::Edge(TBusLine line, bool level)
{
    if (line == TBusLine::Break) {
        if (!level && !selected_) {
            selected_ = true;
            clock_ = 0;
            control_ = 0;
            return;
        }
        if (level && selected_) {
            selected_ = false;
            // The end of a select decides what it was. A control frame with fewer than eight
            // clocks is dropped, and a result frame ends here however many bits were read.
            if (!reading_ && clock_ == 8) {
                Controls.push_back(control_);
                // Bit 6 is the lowest channel bit and bits 5 and 4 the upper two: 0xD0 gives 1 +
                // 2, channel 3.
                const Integer channel = ((control_ >> 6) & 1) | (((control_ >> 4) & 3) << 1);
                result_ = Values[channel] & 0xFFF;
                reading_ = true;
            } else if (reading_) {
                reading_ = false;
            }
        }
        return;
    }
    if (line != TBusLine::Rts || !selected_)
        return;
    if (!reading_) {
        if (level && clock_ < 8) {
            control_ = static_cast<uint8_t>(control_ * 2 + (Bus->Level(TBusLine::Dtr) ? 1 : 0));
            ++clock_;
        }
        return;
    }
    if (level)
        return;
    // Clocks 0 to 11 carry bits 11 to 0. The trailing positions are 0, which the inversion below
    // shows as CTS on, except for position 14 with TrailingOne.
    const bool bit = clock_ < 12 ? ((result_ >> (11 - clock_)) & 1) != 0 : TrailingOne && clock_ == 14;
    Bus->Drive(TBusLine::Cts, !bit);
    ++clock_;
}

// ---- LTC2400

void TLTC2400Chip::SetReading(bool sign, bool extended, uint32_t data28)
{
    // Bits 31 and 30 stay 0. A reading under way is not disturbed, since it shifts a copy taken at
    // its select pulse.
    word_ = (sign ? 1u << 29 : 0u) | (extended ? 1u << 28 : 0u) | (data28 & 0x0FFFFFFF);
}

void TLTC2400Chip::StartConversion()
{
    converting_ = true;
    readyAt_ = (Bus ? Bus->Now() : 0) + ConversionNs;
    if (Bus)
        Bus->Drive(TBusLine::Cts, true);
}

void TLTC2400Chip::Poll()
{
    // The conversion ends only when the program polls the status after the time is up. Setting the
    // bit index to -1 makes DTR pulses count for nothing until RTS selects.
    if (converting_ && Powered() && Bus->Now() >= readyAt_) {
        converting_ = false;
        bit_ = -1;
        Bus->Drive(TBusLine::Cts, false);
    }
}

void TLTC2400Chip::Edge(TBusLine line, bool level)
{
    if (converting_ || !Powered())
        return;
    if (line == TBusLine::Rts && !level) {
        shift_ = word_;
        bit_ = 31;
    } else if (line == TBusLine::Dtr && !level && bit_ >= 0) {
        // Bit 31 came with the select, so 31 pulses bring the rest and the thirty-second starts
        // the next conversion. Returning there avoids a shift by -1.
        if (--bit_ < 0) {
            ++Reads;
            StartConversion();
            return;
        }
    } else {
        return;
    }
    Bus->Drive(TBusLine::Cts, (shift_ >> bit_) & 1);
}

// ---- Shift registers

TShiftChip::TShiftChip(TClock clock, bool needsWakeUp, bool invertedData)
    : clock_(clock), inverted_(invertedData), awake_(!needsWakeUp)
{
}

void TShiftChip::Edge(TBusLine line, bool level)
{
    const bool framing = Bus->Level(TBusLine::Rts);
    if (line == TBusLine::Rts) {
        if (level) {
            in_ = 0;
            inBits_ = 0;
            // Tells a frame with data from an empty one when RTS falls. While the module sleeps, a
            // clocked frame is dropped and does not reset the count of empty ones.
            clocked_ = false;
        } else if (!clocked_) {
            // An empty frame: part of the wake-up.
            if (!awake_ && ++emptyFrames_ >= 8)
                awake_ = true;
        } else if (awake_) {
            emptyFrames_ = 0;
            Words.emplace_back(in_, inBits_);
            Written(in_, inBits_);
        }
        return;
    }
    if (line == TBusLine::Dtr && !level && !framing && awake_) {
        // The load pulse.
        ++Loads;
        // Bit 0 is on CTS right after the load, so the first shift brings bit 1.
        out_ = Load();
        Present();
        return;
    }
    // Latch acts only with RTS on and Shift only with it off, so with RTS steady one pulse does
    // one of the two.
    if (line == TBusLine::Break && clock_ == TClock::BreakPulse) {
        if (level)
            Latch();
        else
            Shift();
    }
}

void TShiftChip::Byte(uint8_t value)
{
    if (clock_ != TClock::ZeroByte || value != 0)
        return;
    const TLineSettings line = Bus->Settings();
    if (line.BaudRate != 256000 || line.DataBits != 7)
        return;   // not a clock-length start bit and seven zeros
    if (Bus->Level(TBusLine::Rts))
        Latch();
    else
        Shift();
}

void TShiftChip::Latch()
{
    if (!Bus->Level(TBusLine::Rts))
        return;
    clocked_ = true;
    // Bits past the sixteenth are counted but not stored, so Words still shows the real length of
    // the frame.
    if (inBits_ < 16)
        in_ = static_cast<uint16_t>(in_ | ((Bus->Level(TBusLine::Dtr) ? 1u : 0u) << inBits_));
    ++inBits_;
}

void TShiftChip::Shift()
{
    if (Bus->Level(TBusLine::Rts) || !awake_)
        return;
    // Zeros move in from the top, so after sixteen shifts the word reads as 0.
    out_ = static_cast<uint16_t>(out_ >> 1);
    Present();
}

void TShiftChip::Present()
{
    Bus->Drive(TBusLine::Cts, ((out_ & 1) != 0) != inverted_);
}

void TMiniCounterChip::Written(uint16_t word, Integer)
{
    // The two words must follow each other directly; another word between them cancels the clear.
    if (word == 0x0000 && last_ == 0x6000) {
        Count = 0;
        ++Resets;
    }
    if (word == 0x0000)
        high_ = false;
    else if (word == 0x8000)
        high_ = true;
    last_ = word;
}

uint16_t TMiniCounterChip::Load()
{
    // Count is not frozen between the halves: 0x00012345 loads as 0x2345 or 0x0001, whichever half
    // is selected at that moment.
    return static_cast<uint16_t>(high_ ? Count >> 16 : Count & 0xFFFF);
}

void TVModulADChip::Written(uint16_t word, Integer bits)
{
    // Other words leave the previous result in place. An accepted one takes the value now, so a
    // later change to Values shows only after a new request.
    if (bits != 8 || word < 1 || word > 16)
        return;
    Requests.push_back(word - 1);
    result_ = Values[word - 1];
}
