// Bit-level models of the chips that hang on the modem lines of a COM port:
// the serial A/D converters of the converter boxes and the shift registers
// of the line-clocked modules (counter, D/A converter, digital I/O, A/D).
// Each reacts to the edges the program makes as the chip's datasheet has
// it and records what it was told, so a test checks the driver against the
// chip rather than against the driver's own arithmetic.
#pragma once

#include "fakes/FakeLineBus.h"

#include <array>
#include <cstdint>
#include <vector>

// The box is powered from TXD: with the break state off it is dead and
// leaves its data line low.
class TPoweredChip : public TLineChip {
public:
    bool Powered() const;
};

// SERAI 1-8: an 8-bit converter; an RTS pulse samples, each DTR pulse
// shifts the next bit (MSB first) onto CTS.
class TSerai18Chip : public TPoweredChip {
public:
    uint8_t Value = 0;
    Integer Conversions = 0;
    void Edge(TBusLine line, bool level) override;

private:
    uint8_t shift_ = 0;
    Integer bit_ = -1;
};

// SERAI 6-10: a 10-bit converter with a pipeline of one conversion: while
// the address of the next channel comes in on RTS (latched on DTR rising),
// the result of the previous one goes out on CTS. DSR on = ready.
class TSerai610Chip : public TPoweredChip {
public:
    std::array<uint16_t, 16> Values{};   // by address
    std::vector<uint8_t> Addresses;      // every address received
    void Edge(TBusLine line, bool level) override;

private:
    uint16_t output_ = 0;
    uint8_t address_ = 0;
    Integer clock_ = 0;
};

// SERAI 8-12: a 12-bit converter with an 8-bit control byte (start, single,
// three select bits) on RTS, latched on DTR rising; then the result MSB
// first on CTS after each falling DTR edge, sixteen clocks in all.
class TSerai812Chip : public TPoweredChip {
public:
    std::array<uint16_t, 8> Values{};   // by channel
    std::vector<uint8_t> Controls;      // every control byte received
    void Edge(TBusLine line, bool level) override;

private:
    uint8_t control_ = 0;
    Integer clock_ = 0;
    bool reading_ = false;
    uint16_t result_ = 0;
};

// Conrad 8-channel: a 12-bit command shifted in from RTS on DTR rising
// while the previous result goes out inverted on CTS; RTS rising while DTR
// is high latches the command.
class TConrad8Chip : public TLineChip {
public:
    std::array<uint16_t, 8> Values{};
    std::vector<std::vector<bool>> Commands;   // the RTS bits of each command, in order
    void Edge(TBusLine line, bool level) override;

private:
    std::vector<bool> bits_;
    Integer clock_ = 0;
    uint16_t output_ = 0;
};

// ELV ADS12: the break state is the chip select (off = selected), RTS the
// clock, DTR the data in; a select with eight clocks takes the control
// byte, the next one shifts out 12 bits and four trailing ones, inverted on
// CTS.
class TADS12Chip : public TLineChip {
public:
    std::array<uint16_t, 8> Values{};
    std::vector<uint8_t> Controls;
    bool TrailingOne = false;   // a faulty frame: a 1 among the trailing bits
    void Edge(TBusLine line, bool level) override;

private:
    bool selected_ = false;
    bool reading_ = false;
    uint8_t control_ = 0;
    Integer clock_ = 0;
    uint16_t result_ = 0;
};

// ELV LTC2400: CTS is the end-of-conversion output (on = busy); when ready,
// an RTS pulse selects and each DTR pulse shifts out one of 32 bits: EOC,
// a dummy bit, the sign, the extended range and 28 data bits. A reading
// starts the next conversion, ready after ConversionNs.
class TLTC2400Chip : public TPoweredChip {
public:
    Int64 ConversionNs = 133'000'000;
    // The reading the next conversion delivers.
    void SetReading(bool sign, bool extended, uint32_t data28);
    void StartConversion();
    Integer Reads = 0;
    void Edge(TBusLine line, bool level) override;
    void Poll() override;

private:
    uint32_t word_ = 0x20000000;
    uint32_t shift_ = 0;
    Integer bit_ = -1;
    bool converting_ = true;
    Int64 readyAt_ = 0;
};

// The shift register of the line-clocked modules. RTS on frames a write:
// each clock latches DTR (least significant bit first) and RTS off hands
// the word over. With RTS off, a DTR pulse loads the module's word and
// each clock shifts the next bit onto CTS. The clock is a break pulse
// (latch on break on, shift on break off) or, on the USB modules, a 0x00
// byte at 256000 baud, 7N1. A module that needs it stays deaf until eight
// empty RTS frames woke it up.
class TShiftChip : public TLineChip {
public:
    enum class TClock { BreakPulse, ZeroByte };
    TShiftChip(TClock clock, bool needsWakeUp, bool invertedData = false);

    bool Awake() const { return awake_; }
    std::vector<std::pair<uint16_t, Integer>> Words;   // every word written, with its bit count
    Integer Loads = 0;

    void Edge(TBusLine line, bool level) override;
    void Byte(uint8_t value) override;

protected:
    virtual void Written(uint16_t word, Integer bits) { (void)word, (void)bits; }
    virtual uint16_t Load() { return 0; }

private:
    void Latch();
    void Shift();
    void Present();

    const TClock clock_;
    const bool inverted_;
    bool awake_;
    Integer emptyFrames_ = 0;
    uint16_t in_ = 0;
    Integer inBits_ = 0;
    uint16_t out_ = 0;
    bool clocked_ = false;
};

// Digital outputs and inputs: the last word written and the inputs loaded.
class TShiftIOChip : public TShiftChip {
public:
    using TShiftChip::TShiftChip;
    uint16_t Outputs = 0;
    uint16_t Inputs = 0;

protected:
    void Written(uint16_t word, Integer) override { Outputs = word; }
    uint16_t Load() override { return Inputs; }
};

// The mini counter: 0x0000 selects the low half, 0x8000 the high half,
// 0x6000 followed by 0x0000 clears the count.
class TMiniCounterChip : public TShiftChip {
public:
    TMiniCounterChip() : TShiftChip(TClock::BreakPulse, true) {}
    uint32_t Count = 0;
    Integer Resets = 0;

protected:
    void Written(uint16_t word, Integer bits) override;
    uint16_t Load() override;

private:
    bool high_ = false;
    uint16_t last_ = 0;
};

// The mini D/A converter: the one's complement of the code.
class TMiniDacChip : public TShiftChip {
public:
    TMiniDacChip() : TShiftChip(TClock::BreakPulse, true) {}
    uint16_t Word = 0;
    double Volts() const { return -10.0 + (65535.0 - Word) * 20.0 / 65535.0; }

protected:
    void Written(uint16_t word, Integer) override { Word = word; }
};

// The VModul A/D module: a written byte n requests channel n - 1, the next
// load gives its 16-bit result.
class TVModulADChip : public TShiftChip {
public:
    using TShiftChip::TShiftChip;
    std::array<uint16_t, 16> Values{};
    std::vector<Integer> Requests;   // the channels requested

protected:
    void Written(uint16_t word, Integer bits) override;
    uint16_t Load() override { return result_; }

private:
    uint16_t result_ = 0;
};
