// The HYGROSENS relay card with watchdog on a parallel port at B, by direct
// port I/O: eight relays written to the data register and latched by a
// strobe on the control register, four mains inputs read from the status
// register. The card's watchdog drops the relays when the strobes stop, so
// the byte goes again whenever more than 5 ms passed, changed or not.
#pragma once

#include "hardware/framework/PortAccess.h"

#include <vector>

class TWatchdogRelOutPort : public TDOutPort {
    ZK_ABSTRACT_CLASS(TWatchdogRelOutPort, TDOutPort)

public:
    explicit TWatchdogRelOutPort(const TPortAccess& access);
    void SimStart() override;
    void MachEsJetzt() override;

    Cardinal LastWriteTick = 0;   // tick count of the last write

private:
    const TPortAccess& access_;
};

class TWatchdogRelInPort : public TDInPort {
    ZK_ABSTRACT_CLASS(TWatchdogRelInPort, TDInPort)

public:
    explicit TWatchdogRelInPort(const TPortAccess& access);
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

class TWatchdogRel : public TTVicInterface {
    ZK_ROW_BASE_CLASS(TWatchdogRel, TTVicInterface, Row() ? &Row()->Class : nullptr)

public:
    TWatchdogRel();
    explicit TWatchdogRel(const TDeviceRow& row);

    std::span<const TDeviceField> BaseFields() const override;
};

std::vector<const TDeviceRow*> WatchdogRelRows();
