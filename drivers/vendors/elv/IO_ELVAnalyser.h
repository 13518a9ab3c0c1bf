// The ELV-Analyzer board on a parallel port at B: twelve latched digital
// outputs written as two bytes with strobes on the control register, twelve
// digital inputs read one at a time through a multiplexer on the status
// register's ACK line. One step reads the inputs, the next writes the
// outputs; each transfer waits 1 ms per strobe while the board steps on.
#pragma once

#include "drivers/vendors/common/LPT.h"

class TELVAnalyserDOutPort : public TDOutPort {
    ZK_ABSTRACT_CLASS(TELVAnalyserDOutPort, TDOutPort)

public:
    explicit TELVAnalyserDOutPort(const TPortAccess& access);
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

class TELVAnalyserDInPort : public TDInPort {
    ZK_ABSTRACT_CLASS(TELVAnalyserDInPort, TDInPort)

public:
    explicit TELVAnalyserDInPort(const TPortAccess& access);
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

class TELVAnalyser : public TLPTInterface {
    ZK_ROW_BASE_CLASS(TELVAnalyser, TLPTInterface, Row() ? &Row()->Class : nullptr)

public:
    TELVAnalyser();
    explicit TELVAnalyser(const TDeviceRow& row);

    // The next step's transfer: false the inputs, true the outputs.
    bool Phase = false;

    void MachEsJetzt() override;
    // Clears both output latches after the claim.
    void SimStart() override;
    // Leaves the control lines at 4.
    void SimStop() override;
    // Every pin 0; a device not running is started for it and stopped again.
    void resetValues() override;
};

std::vector<const TDeviceRow*> ELVAnalyserRows();
