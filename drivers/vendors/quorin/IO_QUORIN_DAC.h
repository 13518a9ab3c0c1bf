// The maker's two-channel 12-bit USB DAC: a CH341 bridge whose lines D0..D5
// are bit-banged as an SPI bus. A change of either channel sends both, one
// 24-bit frame each.
#pragma once

#include "drivers/vendors/quorin/CH341Device.h"

#include <vector>

// "DAC A" and "DAC B", 0..4.095 V in 4096 steps.
class TQUORIN_DAC_Port : public TIOPort {
    ZK_CLASS(TQUORIN_DAC_Port, TIOPort)

public:
    TQUORIN_DAC_Port();
    // The raw values last sent; -1 after a start, so the first step sends.
    Integer LastA = -1;
    Integer LastB = -1;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TQUORIN_DAC : public TCH341Device {
    ZK_ROW_BASE_CLASS(TQUORIN_DAC, TCH341Device, Row() ? &Row()->Class : nullptr)

public:
    TQUORIN_DAC();
    explicit TQUORIN_DAC(const TDeviceRow& row);

    TQUORIN_DAC_Port& Port() const { return static_cast<TQUORIN_DAC_Port&>(*Ports[0]); }

protected:
    // Select high, the data lines as outputs.
    void Started() override;
};

std::vector<const TDeviceRow*> QuorinDACRows();
