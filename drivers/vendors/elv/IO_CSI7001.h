// The ELV CSI 7001 board on a parallel port at B: eight relays on the data
// lines and eight opto inputs shifted in serially through the status
// register's ACK line, clocked by the control register, every step.
#pragma once

#include "drivers/vendors/common/LPT.h"

// The relay port; it drops the strobe channel "STR" of older files as the
// plain parallel port does.
class TCSI7001DOutPort : public TLPTInterfaceDOutPort {
    ZK_ABSTRACT_CLASS(TCSI7001DOutPort, TLPTInterfaceDOutPort)

public:
    explicit TCSI7001DOutPort(const TPortAccess& access);
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

class TCSI7001DInPort : public TDInPort {
    ZK_ABSTRACT_CLASS(TCSI7001DInPort, TDInPort)

public:
    explicit TCSI7001DInPort(const TPortAccess& access);
    void MachEsJetzt() override;

private:
    // Reads the control register, sets the bits, keeps those of the mask
    // and writes it back.
    void Control(Byte set, Byte mask) const;
    const TPortAccess& access_;
};

class TCSI7001 : public TLPTInterface {
    ZK_ROW_BASE_CLASS(TCSI7001, TLPTInterface, Row() ? &Row()->Class : nullptr)

public:
    TCSI7001();
    explicit TCSI7001(const TDeviceRow& row);
};

std::vector<const TDeviceRow*> CSI7001Rows();
