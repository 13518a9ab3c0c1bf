// The PC parallel port as a device: 11 digital outputs (data D0..D7 and the
// control lines AUTOFEED, INIT, SELECT IN) and 5 status inputs, one transfer
// of each port every step through direct port access.
#pragma once

#include "hardware/framework/PortAccess.h"

class TLPTInterfaceDOutPort : public TDOutPort {
    ZK_ABSTRACT_CLASS(TLPTInterfaceDOutPort, TDOutPort)

public:
    explicit TLPTInterfaceDOutPort(const TPortAccess& access);
    // Data register, then the control lines over the control register's
    // upper bits; strobe stays 0.
    void MachEsJetzt() override;
    // Records of older versions carried a strobe channel "STR": dropped.
    void readFromStream(TStream& stream, TReader& reader) override;

private:
    const TPortAccess& access_;
};

class TLPTInterfaceDInPort : public TDInPort {
    ZK_ABSTRACT_CLASS(TLPTInterfaceDInPort, TDInPort)

public:
    explicit TLPTInterfaceDInPort(const TPortAccess& access);
    // ERROR, SELECT, PE, ACK from status bits 3..6; BUSY is bit 7 inverted.
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

class TLPTInterface : public TTVicInterface {
    ZK_ROW_BASE_CLASS(TLPTInterface, TTVicInterface, Row() ? &Row()->Class : nullptr)

public:
    TLPTInterface();
    explicit TLPTInterface(const TDeviceRow& row);

    std::span<const TDeviceField> BaseFields() const override;
    // "LPT 1" at 0378, "LPT 2" at 0278, "keine" up to 254, no line otherwise.
    void getResources() override;
};

std::vector<const TDeviceRow*> LptRows();
