// The plain eight-relay card on a parallel port: the relays hang on the data
// lines D0..D7, which the system's printer device "LPT1" .. "LPT3" drives.
// The card reaches no port register: it writes one byte to the printer
// device, and only when the relay pattern changed.
#pragma once

#include "hardware/framework/IO_Interface.h"

#include <vector>

class TRelaiskarteOutPort : public TDOutPort {
    ZK_CLASS(TRelaiskarteOutPort, TDOutPort)

public:
    TRelaiskarteOutPort();
    void MachEsJetzt() override;
    // Forgets the byte last written and sets every relay off.
    void resetValues() override;

    Integer LastByte = -1;   // the byte the printer device last took; -1: none yet
};

class TRelaiskarte : public TIOInterface {
    ZK_ROW_BASE_CLASS(TRelaiskarte, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    TRelaiskarte();
    explicit TRelaiskarte(const TDeviceRow& row);

    // Address is the LPT number: 0 none, 1..3 "LPT1" .. "LPT3".
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void getResources() override;
    // "Name" and "LPT" (the number).
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void resetValues() override;
};

std::vector<const TDeviceRow*> RelaiskarteRows();
