// The ELV converter cards ADA8 and ADA16-2 at a base address B (new 0300) by
// direct port I/O: eight analogue outputs and eight analogue inputs each.
// The ADA8 updates one output over two steps and converts all eight inputs
// in every step with short busy waits; the ADA16-2 writes one 12-bit output
// per step and converts one input over two steps at a chosen resolution.
#pragma once

#include "hardware/framework/PortAccess.h"

#include <vector>

class TComboPropEditor;

// ---- ADA8

// The ADA8's control register at B + 3 is write-only, so each card keeps
// what it wrote last: bits 0..2 the D/A channel, bits 3..5 the A/D
// multiplexer, bit 6 the D/A latch. Both ports of one card share it; another
// card has its own.
class TADA8AOutPort : public TAOutPort {
    ZK_ABSTRACT_CLASS(TADA8AOutPort, TAOutPort)

public:
    TADA8AOutPort(const TPortAccess& access, Byte& control);

    Byte Channel = 0;
    bool StrobePending = false;

    // One channel in two steps: latch set with the channel and the count,
    // then the latch cleared.
    void MachEsJetzt() override;
    void SimStart() override;

private:
    const TPortAccess& access_;
    Byte& control_;
};

class TADA8AInPort : public TAInPort {
    ZK_ABSTRACT_CLASS(TADA8AInPort, TAInPort)

public:
    TADA8AInPort(const TPortAccess& access, Byte& control);

    Byte Channel = 0;

    // All eight channels, each with busy waits that never step the board.
    void MachEsJetzt() override;
    void SimStart() override;

private:
    const TPortAccess& access_;
    Byte& control_;
};

class TADA8 : public TTVicInterface {
    ZK_ROW_BASE_CLASS(TADA8, TTVicInterface, Row() ? &Row()->Class : nullptr)

public:
    TADA8();
    explicit TADA8(const TDeviceRow& row);

    Byte ControlShadow = 0;   // the last byte written to B + 3

    std::span<const TDeviceField> Fields() const override;
    void SimStart() override;
};

// ---- ADA16-2

class TADA162AOutPort : public TAOutPort {
    ZK_ABSTRACT_CLASS(TADA162AOutPort, TAOutPort)

public:
    explicit TADA162AOutPort(const TPortAccess& access);

    Byte Channel = 0;

    // One channel per step: channel and bits 11..8 to B + 2, the low byte to B + 1.
    void MachEsJetzt() override;
    void SimStart() override;

private:
    const TPortAccess& access_;
};

// Its record is the port record, then its field list's: the resolution's
// index.
class TADA162AInPort : public TAInPort {
    ZK_ABSTRACT_CLASS(TADA162AInPort, TAInPort)

public:
    static constexpr Integer Resolutions = 8;   // 16 bit .. 9 bit

    explicit TADA162AInPort(const TPortAccess& access);

    Byte Resolution = 0;   // 0: 16 bit
    Byte Channel = 0;
    bool Converting = false;
    Byte Status = 0;       // bit 0 ready, bit 1 overrange, bit 2 positive

    // Every pin's raw range by the resolution table.
    void SetResolution(Integer index);
    // Start a conversion, or poll it and read it; a converter that is not
    // ready leaves the pins as they are until the next step.
    void MachEsJetzt() override;
    void SimStart() override;
    // A resolution outside the table is a damaged record.
    std::span<const TDeviceField> Fields() const override;

private:
    void StartConversion();
    const TPortAccess& access_;
};

class TADA162 : public TTVicInterface {
    ZK_ROW_BASE_CLASS(TADA162, TTVicInterface, Row() ? &Row()->Class : nullptr)

public:
    TADA162();
    explicit TADA162(const TDeviceRow& row);

    TADA162AInPort& Inputs() const;

    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void SimStart() override;
};

std::vector<const TDeviceRow*> ADARows();
