// Models of plug-in cards on direct port I/O, each written from its card's
// register map and plugged into the simulated port space at its base
// address: a test sets what the card's connectors see and checks the card's
// state (latches, converter, lines) beside the space's ordered access log,
// not the driver's own arithmetic. Accesses the map does not know are
// counted as Stray.
#pragma once

#include "fakes/FakePortSpace.h"

#include <array>
#include <vector>

// An 8255 in mode 0 at offsets 0..3: ports A, B and C, the control register
// at 3 taking a control word (bit 7 set: the directions, all output latches
// cleared) or a bit set/reset command for port C (bit 7 clear: bit number in
// bits 3..1, level in bit 0). The control register reads 0xFF.
class TFake8255 : public TFakePortCard {
public:
    enum TPort { A, B, C };
    explicit TFake8255(Word base, Word span = 4);

    Byte ControlWord = 0x9B;        // after power-up every port is an input
    std::array<Byte, 3> Latch{};    // the output latches
    std::array<Byte, 3> Lines{};    // what the connector drives into input lines
    std::vector<Byte> Commands;     // every byte written to the control register
    Integer OtherModes = 0;         // control words asking for mode 1 or 2
    Integer Stray = 0;

    bool IsInput(TPort port, Integer bit = 0) const;
    // The levels on the connector's lines: output latches where the port or
    // half is an output, the driven lines where it is an input.
    Byte Pins(TPort port) const;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;
};

// A converter's 16 channels and its busy time: a conversion stays busy for
// BusyPolls reads of the status after it started (0: done at once); with
// HoldReady the status reads complete all the time.
struct TFakeConverter {
    std::array<Word, 16> Values{};
    Integer BusyPolls = 0;
    bool HoldReady = false;
    std::vector<Integer> Conversions;   // the channel of every conversion started

    void Start(Integer channel);
    // One status read: true when the conversion is complete.
    bool Poll();
    Word Result = 0;   // of the last conversion started

private:
    Integer busy_ = 0;
};

// The Kolter PCI analogue cards: A/D command at 0 (1 then 0 starts; 1 selects
// the high result byte, 3 the low one) with the result read at 0, status
// bit 0 at 1 (conversion complete), multiplexer at 4, digital output at
// 0x10, digital input bit 1 at 0x11, the D/A channels' low bytes at
// 0x20 + 8 i and high nibbles at 0x24 + 8 i, and the read of 0x1D that ends
// a D/A update.
class TFakeKolterAnalogCard : public TFakePortCard {
public:
    explicit TFakeKolterAnalogCard(Word base);

    TFakeConverter Converter;
    Byte Mux = 0;
    std::vector<Byte> MuxWrites;
    std::array<Word, 4> DA{};   // the counts, taken when the high nibble arrives
    Integer DAUpdates = 0;      // reads of 0x1D
    Byte DigitalOut = 0;
    bool DigitalIn = false;
    Integer Stray = 0;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;

private:
    Byte command_ = 0;
    std::array<Byte, 4> low_{};
};

// The Kolter PCI digital cards: all outputs as a word at 0..1, the inputs
// as bytes at 4 and 5 (the card's raw levels; opto inputs are active low).
class TFakeKolterDigitalCard : public TFakePortCard {
public:
    explicit TFakeKolterDigitalCard(Word base);

    Word Outputs = 0;
    std::array<Byte, 2> Inputs{};
    Integer Stray = 0;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;
};

// The Kolter AD12LC: an 8255 at 0..3 (port A the digital port, port B the
// multiplexer, port C bit 7 the converter's busy line), a read of 4 starts a
// conversion of the channel on port B, 6 and 7 give the 12-bit result
// (bits 11..4, then bits 3..0 in 7..4).
class TFakeAD12LC : public TFake8255 {
public:
    explicit TFakeAD12LC(Word base);

    TFakeConverter Converter;

    Byte Read(Word offset) override;
};

// The Kolter ADGVT: multiplexer written at 0, two control lines at 1. With
// line 0 low a rising line 1 starts a conversion, and 0 reads the busy flag
// in bit 0; with line 0 high the first rising line 1 loads the result and
// each further one puts its next bit (15 first) on the data line, which 0
// then reads as 0xFF for a 1 and as ZeroBit for a 0.
class TFakeADGVT : public TFakePortCard {
public:
    explicit TFakeADGVT(Word base);

    TFakeConverter Converter;
    Byte Mux = 0;
    Byte ZeroBit = 0xFE;
    Integer Stray = 0;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;

private:
    Byte lines_ = 0;
    bool shifting_ = false;
    Integer bit_ = 16;   // the bit on the data line; 16: none yet
};

// The ELV PIO32: 32 outputs written at 0..3 (two words), 32 inputs read as
// bytes at 0..3; offset 4 is part of the card's block but unused.
class TFakePIO32 : public TFakePortCard {
public:
    explicit TFakePIO32(Word base);

    Cardinal Outputs = 0;
    Cardinal Inputs = 0;
    Integer Stray = 0;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;
};

// The ELV ADA8: a read of 0 gives the 8-bit result of the conversion that a
// write of 0 there started on the multiplexer channel (control bits 3..5);
// 2 takes the D/A value, and the channel in control bits 0..2 takes it when
// the latch (control bit 6) falls; 3 is the write-only control register.
class TFakeADA8 : public TFakePortCard {
public:
    explicit TFakeADA8(Word base);

    TFakeConverter Converter;
    std::vector<Byte> Controls;   // every byte written to 3
    std::array<Byte, 8> DA{};
    Integer Stray = 0;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;

private:
    Byte control_ = 0;
    Byte value_ = 0;
};

// The ELV ADA16-2: a write of 0 starts a conversion (resolution index · 16 +
// channel), whose result reads low byte at 0 and high byte at 1; the status
// at 2 reads bit 0 ready, bit 1 overrange, bit 2 positive. A D/A channel
// takes channel · 16 + bits 11..8 at 2, then its low byte at 1.
class TFakeADA162 : public TFakePortCard {
public:
    explicit TFakeADA162(Word base);

    TFakeConverter Converter;
    std::vector<Byte> Commands;   // every byte written to 0
    bool Overrange = false;
    bool Positive = true;
    std::array<Word, 8> DA{};
    Integer Stray = 0;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;

private:
    Byte select_ = 0;
};

// The Kolter Opto-3: the inputs' raw levels (active low) read as bytes at 0
// and 1, the outputs written as a word at 2..3, and 4, where a 0 precedes
// every transfer.
class TFakeOpto3 : public TFakePortCard {
public:
    explicit TFakeOpto3(Word base);

    Word Outputs = 0;
    std::array<Byte, 2> Inputs{0xFF, 0xFF};
    Integer Strobes = 0;   // zeros written to 4
    Integer Stray = 0;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;
};

// The Kolter DAC-4 and PCI-DAC 416/412: four channels taking a word each at
// Stride · i (the count taken when its high byte arrives), and the access
// that ends an update: a read of 0 on the DAC-4, a 0 written to 0x38 on the
// PCI-DAC, whose digital outputs take bits 0 and 1 at 0x3C.
class TFakeKolterDA : public TFakePortCard {
public:
    TFakeKolterDA(Word base, bool pci);

    std::array<Word, 4> DA{};
    Integer Updates = 0;
    Byte Digital = 0;
    Integer Stray = 0;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;

private:
    bool pci_;
    Integer stride_;
    std::array<Byte, 4> low_{};
};

class TFakeDAC4 : public TFakeKolterDA {
public:
    explicit TFakeDAC4(Word base) : TFakeKolterDA(base, false) {}
};

class TFakeDAC416 : public TFakeKolterDA {
public:
    explicit TFakeDAC416(Word base) : TFakeKolterDA(base, true) {}
};

// The Kolter PCI-COUNTER: counter i at 32 · i (a read latches it, a 0
// written clears it), its bits 0..7, 8..15 and 16..23 at + 4, + 8 and + 12
// and its sign at + 16; the oscillator select at 0xF8 and the digital
// outputs at 0xFC.
class TFakeKolterCounter : public TFakePortCard {
public:
    explicit TFakeKolterCounter(Word base);

    std::array<Cardinal, 3> Counts{};
    std::array<Byte, 3> Sign{};
    std::vector<Integer> Cleared;   // the counters cleared, in order
    Byte OscillatorSelect = 0;
    Byte Outputs = 0;
    Integer Latches = 0;
    Integer Stray = 0;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;
};
