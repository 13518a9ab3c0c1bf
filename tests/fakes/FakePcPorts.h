// The serial and parallel ports of a PC as cards in the simulated port
// space, for the boxes and boards that a driver clocks bit by bit through
// the port's registers.
#pragma once

#include "fakes/FakePortSpace.h"
#include "fakes/FakeSerialLine.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

// A 16550 UART at offsets 0..7. Its modem lines are a fake serial line, so
// a TFakeLineBus with one of the chip models of FakeLineChips.h plugs
// behind it: the MCR's DTR (bit 0) and RTS (bit 1) and the LCR's break
// (bit 6) become edges on the bus, and the MSR reads CTS (bit 4), DSR (5),
// RI (6) and DCD (7) from what the chip drives. The receiver, the
// transmitter and the interrupts do nothing; with DLAB (LCR bit 7) set,
// offsets 0 and 1 are the divisor.
class TFakeUart : public TFakePortCard {
public:
    explicit TFakeUart(Word base);

    std::shared_ptr<TFakeLineDevice> Line = std::make_shared<TFakeLineDevice>();
    Byte Lcr = 0, Mcr = 0, Ier = 0;
    Word Divisor = 0;
    Integer Stray = 0;   // writes to the status registers
    // When set, answers every MSR read in place of the line (a stuck or
    // garbled line); the chip still sees the read.
    std::function<Byte()> OnMsr;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;

private:
    void Lines();
};

// A PC parallel port at offsets 0..2: the data latch, the status lines and
// the control latch. A board behind it sees every write and drives the
// status lines; the plain port reads StatusLines.
class TFakeParallelPort : public TFakePortCard {
public:
    explicit TFakeParallelPort(Word base);

    Byte Data = 0, Control = 0;
    Byte StatusLines = 0;
    Integer Stray = 0;

    Byte Read(Word offset) override;
    void Write(Word offset, Byte value) override;

protected:
    // The register at offset (0 data, 2 control) was written; before is its
    // previous value.
    virtual void Written(Word offset, Byte before) { (void)offset, (void)before; }
    virtual Byte Status() { return StatusLines; }
};

// The HYGROSENS relay card with watchdog: a rising strobe (control bit 0)
// latches the data lines into the relays and feeds the watchdog; inputs 1,
// 2 and 4 drive status bits 5, 4 and 3 high, input 3 drives bit 7 low.
class TFakeWatchdogRelayCard : public TFakeParallelPort {
public:
    using TFakeParallelPort::TFakeParallelPort;
    Byte Relays = 0;
    Integer Strobes = 0;
    std::array<bool, 4> Inputs{};

protected:
    void Written(Word offset, Byte before) override;
    Byte Status() override;
};

// The ELV-Analyzer: control 0 then 6 latches the data lines into outputs
// A1 .. A8, 5 then 6 the low nibble into A9 .. A12; the data lines address
// the input multiplexer (0x80 + n: E1 .. E8, 0x08 + 0x10 n: E9 .. E12) and
// ACK (status bit 6) reads the addressed input low when it is high.
class TFakeElvAnalyzer : public TFakeParallelPort {
public:
    using TFakeParallelPort::TFakeParallelPort;
    Word Outputs = 0;
    std::array<bool, 12> Inputs{};
    std::vector<Integer> Selected;   // the input of every status read; -1: no address

protected:
    void Written(Word offset, Byte before) override;
    Byte Status() override;
};

// The ELV CSI 7001: the data lines drive the relays; control bit 1 set
// then cleared loads the opto inputs into a shift register whose first bit
// (IN8) is at once on ACK, each rising control bit 0 shifts the next; a lit
// input reads ACK low.
class TFakeCsi7001 : public TFakeParallelPort {
public:
    using TFakeParallelPort::TFakeParallelPort;
    Byte Inputs = 0;   // bit n - 1: INn lit
    Integer Loads = 0;

protected:
    void Written(Word offset, Byte before) override;
    Byte Status() override;

private:
    Byte shift_ = 0;
    Integer bit_ = -1;
};
