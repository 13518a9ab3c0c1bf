// The Meilhaus ME-94, ME-95 and ME-96 digital cards through "ME9x_32.dll",
// their ports fixed by the model: ME-94 ports A, B and C (bits 2 and 4) as
// inputs; ME-95 ports A and B as outputs; ME-96 port A an output, B and C
// inputs. An output is written when its byte changed, and in the first step
// of every run; every port pauses 2 ms after its transfer.
#pragma once

#include "drivers/vendors/meilhaus/MeilhausCard.h"

struct TME9xRow {
    TDeviceRow Device;
    Byte Variant = 0;   // 0 ME-94, 1 ME-95, 2 ME-96
};

class TME9xDIOPort : public TIOPort {
    ZK_CLASS(TME9xDIOPort, TIOPort)

public:
    TME9xDIOPort() = default;
    // letter 'A' .. 'C'; port C has the bits 2 and 4 only.
    TME9xDIOPort(Byte variant, char letter, bool output);

    Byte Variant = 0;
    Cardinal PortNumber = 0;
    Integer LastMask = -1;   // the byte last written; -1 from each start

    void SimStart() override;
    void MachEsJetzt() override;
};

class TME9x : public TMeilhausCard {
    ZK_ROW_BASE_CLASS(TME9x, TMeilhausCard, Row() ? &Row()->Class : nullptr)

public:
    TME9x() : TME9x(*DefaultRow()) {}
    explicit TME9x(const TDeviceRow& row);

    Byte Variant = 0;

    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    // The interrupts of the ME-94 and ME-96 off.
    void SimStart() override;

private:
    static const TDeviceRow* DefaultRow();
};

std::vector<const TDeviceRow*> ME9xRows();
