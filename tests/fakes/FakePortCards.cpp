/*
 * Simulates I/O cards by decoding each port offset into latches, inputs and counters that a test
 * can set or inspect. Analogue cards share one converter model: a card's own trigger calls Start,
 * which fixes the result, and status reads call Poll, which lets the busy time run down. Wide
 * values are split over byte registers, and on several cards the last byte written commits the
 * whole, so the order of writes matters. Accesses a card does not decode are counted in Stray, and
 * such reads give 0xFF.
 */
#include "fakes/FakePortCards.h"

// ---- 8255

TFake8255::TFake8255(Word base, Word span)
{
    Base = base;
    Span = span;
}

// Port C has a direction per half, which is why the bit is asked for; ports A and B ignore it.
bool TFake8255::IsInput(TPort port, Integer bit) const
{
    switch (port) {
    case A:
        return ControlWord & 0x10;
    case B:
        return ControlWord & 0x02;
    case C:
        return ControlWord & (bit < 4 ? 0x01 : 0x08);
    }
    return true;
}

Byte TFake8255::Pins(TPort port) const
{
    Byte pins = 0;
    for (Integer bit = 0; bit < 8; ++bit) {
        // Chosen bit by bit for a split port C. With control word 0x81, Lines[C] 0x05 and Latch[C]
        // 0xA0 the pins read 0xA5.
        const Byte source = IsInput(port, bit) ? Lines[port] : Latch[port];
        pins |= Byte(source & (1u << bit));
    }
    return pins;
}

Byte TFake8255::Read(Word offset)
{
    if (offset < 3)
        return Pins(TPort(offset));
    if (offset > 3)
        ++Stray;
    return 0xFF;
}

void TFake8255::Write(Word offset, Byte value)
{
    if (offset < 3) {
        // Stored even while the port is an input; the value reaches the pins only where the
        // direction is output.
        Latch[offset] = value;
        return;
    }
    if (offset > 3) {
        ++Stray;
        return;
    }
    Commands.push_back(value);
    if (value & 0x80) {
        // These bits select the modes other than 0. Such a word is counted, yet its direction bits
        // still apply.
        if (value & 0x64)
            ++OtherModes;
        ControlWord = value;
        // A mode word clears all three latches, so outputs must be written after it.
        Latch = {};
        return;
    }
    // Without bit 7 the command sets or clears one bit of port C: 0x0F sets bit 7, 0x0E clears it.
    const Integer bit = value >> 1 & 7;
    Latch[C] = value & 1 ? Byte(Latch[C] | 1u << bit) : Byte(Latch[C] & ~(1u << bit));
}

// ---- Converter

void TFakeConverter::Start(Integer channel)
{
    Conversions.push_back(channel);
    // The value is taken at the start, so changing Values during a conversion does not alter its
    // result. The mask keeps the index within 0 to 15, while Conversions records the channel as
    // given.
    Result = Values[std::size_t(channel & 15)];
    busy_ = BusyPolls;
}

bool TFakeConverter::Poll()
{
    // Returns without counting, so the busy polls left are still due once HoldReady is cleared.
    if (HoldReady)
        return true;
    // With BusyPolls 2, two polls report busy and the third reports ready.
    if (busy_ > 0) {
        --busy_;
        return false;
    }
    return true;
}

// ---- Kolter PCI analogue

TFakeKolterAnalogCard::TFakeKolterAnalogCard(Word base)
{
    Base = base;
    Span = 0x3D;
}

Byte TFakeKolterAnalogCard::Read(Word offset)
{
    switch (offset) {
    case 0x00:
        // The last command picks the byte: 3 gives the low one, any other value the high one.
        return command_ == 3 ? Byte(Converter.Result) : Byte(Converter.Result >> 8);
    case 0x01:
        return Converter.Poll() ? 0x01 : 0x00;
    case 0x11:
        return DigitalIn ? 0x02 : 0x00;
    case 0x1D:
        ++DAUpdates;
        return 0;
    default:
        ++Stray;
        return 0xFF;
    }
}

void TFakeKolterAnalogCard::Write(Word offset, Byte value)
{
    if (offset == 0x00) {
        // A conversion starts when command 1 is followed by 0, on the channel in Mux at that
        // moment, so the channel must be selected first.
        if (command_ == 1 && value == 0)
            Converter.Start(Mux);
        command_ = value;
    } else if (offset == 0x04) {
        Mux = value & 15;
        MuxWrites.push_back(value);
    } else if (offset == 0x10) {
        DigitalOut = value;
    } else if (offset >= 0x20 && offset < 0x40 && offset % 8 == 0) {
        // The low byte only waits here; the write four offsets higher commits it. For channel 1,
        // 0x34 at 0x28 and then 0x0A at 0x2C give 0xA34.
        low_[std::size_t((offset - 0x20) / 8)] = value;
    } else if (offset >= 0x24 && offset < 0x40 && offset % 8 == 4) {
        const std::size_t channel = std::size_t((offset - 0x24) / 8);
        DA[channel] = Word(low_[channel] | (value & 0x0F) << 8);
    } else {
        ++Stray;
    }
}

// ---- Kolter PCI digital

TFakeKolterDigitalCard::TFakeKolterDigitalCard(Word base)
{
    Base = base;
    Span = 6;
}

Byte TFakeKolterDigitalCard::Read(Word offset)
{
    if (offset == 4 || offset == 5)
        return Inputs[std::size_t(offset - 4)];
    ++Stray;
    return 0xFF;
}

void TFakeKolterDigitalCard::Write(Word offset, Byte value)
{
    if (offset == 0)
        Outputs = Word((Outputs & 0xFF00) | value);
    else if (offset == 1)
        Outputs = Word((Outputs & 0x00FF) | value << 8);
    else
        ++Stray;
}

// ---- Kolter AD12LC

TFakeAD12LC::TFakeAD12LC(Word base) : TFake8255(base, 8) {}

Byte TFakeAD12LC::Read(Word offset)
{
    switch (offset) {
    case 2:
        // Bit 7 of port C is the busy line, high during a conversion. It shows only while the
        // upper half of port C is an input, since Pins otherwise returns the latch.
        Lines[C] = Converter.Poll() ? Byte(Lines[C] & 0x7F) : Byte(Lines[C] | 0x80);
        return TFake8255::Read(offset);
    case 4:
        // The read itself is the trigger; the channel is the low four bits on port B's pins.
        Converter.Start(Pins(B) & 15);
        return 0xFF;
    case 6:
        // The 12-bit result is left-aligned over two bytes: 0xABC reads as 0xAB here and 0xC0 at
        // offset 7.
        return Byte(Converter.Result >> 4);
    case 7:
        return Byte(Converter.Result << 4);
    case 5:
        ++Stray;
        return 0xFF;
    default:
        return TFake8255::Read(offset);
    }
}

// ---- Kolter ADGVT

TFakeADGVT::TFakeADGVT(Word base)
{
    Base = base;
    Span = 2;
}

Byte TFakeADGVT::Read(Word offset)
{
    if (offset != 0) {
        ++Stray;
        return 0xFF;
    }
    if (!(lines_ & 1))
        return Converter.Poll() ? 0x00 : 0x01;
    if (bit_ > 15)
        return ZeroBit;
    return Converter.Result >> bit_ & 1 ? 0xFF : ZeroBit;
}

void TFakeADGVT::Write(Word offset, Byte value)
{
    if (offset == 0) {
        Mux = value & 15;
        return;
    }
    if (offset != 1) {
        ++Stray;
        return;
    }
    // Must be worked out before lines_ takes the new value, or no edge would ever be seen.
    const bool rising = (value & 2) && !(lines_ & 2);
    lines_ = value & 3;
    if (!rising)
        return;
    if (!(lines_ & 1)) {
        Converter.Start(Mux);
        shifting_ = false;
        // Position 16 lies before the top bit, so reads give ZeroBit until shifting reaches bit
        // 15.
        bit_ = 16;
    } else if (!shifting_) {
        shifting_ = true;
    } else if (bit_ > 0) {
        --bit_;
    }
}

// ---- ELV PIO32

TFakePIO32::TFakePIO32(Word base)
{
    Base = base;
    Span = 5;
}

Byte TFakePIO32::Read(Word offset)
{
    if (offset < 4)
        return Byte(Inputs >> (8 * offset));
    ++Stray;
    return 0xFF;
}

void TFakePIO32::Write(Word offset, Byte value)
{
    if (offset >= 4) {
        ++Stray;
        return;
    }
    const Integer shift = 8 * offset;
    // Replaces one byte and keeps the rest: offset 2 changes bits 16 to 23.
    Outputs = (Outputs & ~(Cardinal(0xFF) << shift)) | Cardinal(value) << shift;
}

// ---- ELV ADA8

TFakeADA8::TFakeADA8(Word base)
{
    Base = base;
    Span = 7;
}

Byte TFakeADA8::Read(Word offset)
{
    if (offset == 0)
        return Byte(Converter.Result);
    ++Stray;
    return 0xFF;
}

void TFakeADA8::Write(Word offset, Byte value)
{
    switch (offset) {
    case 0:
        // The value written is ignored; the channel comes from bits 3 to 5 of the last control
        // byte, so 0x18 means channel 3.
        Converter.Start(control_ >> 3 & 7);
        break;
    case 2:
        value_ = value;
        break;
    case 3:
        // The falling edge of bit 6 stores the waiting value, with the channel taken from the new
        // byte: 0x42 then 0x02 loads DA[2]. control_ must still hold the old byte here.
        if ((control_ & 0x40) && !(value & 0x40))
            DA[std::size_t(value & 7)] = value_;
        control_ = value;
        Controls.push_back(value);
        break;
    default:
        ++Stray;
    }
}

// ---- ELV ADA16-2

TFakeADA162::TFakeADA162(Word base)
{
    Base = base;
    Span = 7;
}

Byte TFakeADA162::Read(Word offset)
{
    switch (offset) {
    case 0:
        return Byte(Converter.Result);
    case 1:
        return Byte(Converter.Result >> 8);
    case 2:
        // Each status read uses up one busy poll, even if only the other bits are wanted.
        return Byte((Converter.Poll() ? 0x01 : 0) | (Overrange ? 0x02 : 0) | (Positive ? 0x04 : 0));
    default:
        ++Stray;
        return 0xFF;
    }
}

void TFakeADA162::Write(Word offset, Byte value)
{
    switch (offset) {
    case 0:
        Commands.push_back(value);
        Converter.Start(value & 15);
        break;
    case 1:
        // Completes the value begun at offset 2, which must be written first: 0x2A there and 0x34
        // here put 0xA34 into DA[2].
        DA[std::size_t(select_ >> 4 & 7)] = Word((select_ & 0x0F) << 8 | value);
        break;
    case 2:
        select_ = value;
        break;
    default:
        ++Stray;
    }
}

// ---- Kolter Opto-3

TFakeOpto3::TFakeOpto3(Word base)
{
    Base = base;
    Span = 7;
}

Byte TFakeOpto3::Read(Word offset)
{
    if (offset < 2)
        return Inputs[offset];
    ++Stray;
    return 0xFF;
}

void TFakeOpto3::Write(Word offset, Byte value)
{
    // Each write replaces one half of the 16 outputs and keeps the other.
    if (offset == 2)
        Outputs = Word((Outputs & 0xFF00) | value);
    else if (offset == 3)
        Outputs = Word((Outputs & 0x00FF) | value << 8);
    else if (offset == 4 && value == 0)
        ++Strobes;
    else
        ++Stray;
}

// ---- Kolter DAC-4 and PCI-DAC 416/412

TFakeKolterDA::TFakeKolterDA(Word base, bool pci) : pci_(pci), stride_(pci ? 4 : 2)
{
    Base = base;
    Span = pci ? 0x51 : 9;
}

Byte TFakeKolterDA::Read(Word offset)
{
    if (!pci_ && offset == 0)
        ++Updates;
    else
        ++Stray;
    return 0xFF;
}

void TFakeKolterDA::Write(Word offset, Byte value)
{
    const Integer channel = offset / stride_;
    // A channel has its low and high byte at the start of each stride. Offset 4 is thus the low
    // byte of channel 1 with stride 4, but of channel 2 with stride 2.
    if (channel < 4 && offset % stride_ < 2) {
        if (offset % stride_ == 0)
            low_[std::size_t(channel)] = value;
        else
            DA[std::size_t(channel)] = Word(low_[std::size_t(channel)] | value << 8);
    } else if (pci_ && offset == 0x38 && value == 0) {
        // The PCI card counts an update on this write, the other one on a read of offset 0.
        ++Updates;
    } else if (pci_ && offset == 0x3C) {
        Digital = value;
    } else {
        ++Stray;
    }
}

// ---- Kolter PCI-COUNTER

TFakeKolterCounter::TFakeKolterCounter(Word base)
{
    Base = base;
    Span = 0x100;
}

Byte TFakeKolterCounter::Read(Word offset)
{
    // Each counter owns a block of 32 offsets, so offset 40 is register 8 of counter 1.
    const std::size_t counter = offset / 32;
    if (counter < 3) {
        switch (offset % 32) {
        case 0:
            ++Latches;
            return 0;
        case 4:
        case 8:
        case 12:
            // Registers 4, 8 and 12 give shifts of 0, 8 and 16, the low byte first.
            return Byte(Counts[counter] >> (2 * (offset % 32) - 8));
        case 16:
            return Sign[counter];
        }
    }
    ++Stray;
    return 0xFF;
}

void TFakeKolterCounter::Write(Word offset, Byte value)
{
    // Only a zero written to the start of a counter's block clears it; another value there counts
    // as stray.
    if (offset < 96 && offset % 32 == 0 && value == 0) {
        Counts[offset / 32] = 0;
        Cleared.push_back(offset / 32);
    } else if (offset == 0xF8) {
        OscillatorSelect = value;
    } else if (offset == 0xFC) {
        Outputs = value;
    } else {
        ++Stray;
    }
}
