// The ELV PIO32 extension card at a base address B, by direct port I/O: 32
// digital outputs written as two words (B, B + 2) and 32 digital inputs read
// as four bytes (B .. B + 3) in every step, on three connectors.
#pragma once

#include "hardware/framework/PortAccess.h"

#include <vector>

class TPIO32DOutPort : public TDOutPort {
    ZK_ABSTRACT_CLASS(TPIO32DOutPort, TDOutPort)

public:
    explicit TPIO32DOutPort(const TPortAccess& access);
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

class TPIO32DInPort : public TDInPort {
    ZK_ABSTRACT_CLASS(TPIO32DInPort, TDInPort)

public:
    explicit TPIO32DInPort(const TPortAccess& access);
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

class TPIO32 : public TTVicInterface {
    ZK_ROW_BASE_CLASS(TPIO32, TTVicInterface, Row() ? &Row()->Class : nullptr)

public:
    TPIO32();
    explicit TPIO32(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;
    // One line per register B .. B + 3 ("$0300"), or "keine" below LowestPort.
    void getResources() override;
};

std::vector<const TDeviceRow*> PIO32Rows();
