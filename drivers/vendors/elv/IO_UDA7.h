// The ELV UDA 7: eight D/A channels of 0 .. 2.55 V behind an FTDI chip. One
// channel per simulation step goes out, in a frame STX, channel digit, value
// in hundredths of a volt, ETX, and only when its value changed; right after
// the start every channel goes out once.
#pragma once

#include "drivers/vendors/elv/IO_ElvConverter.h"

#include <vector>

class TUDA7AOutPort : public TIOPort {
    ZK_CLASS(TUDA7AOutPort, TIOPort)

public:
    TUDA7AOutPort();
};

class TUDA7 : public TElvConverter {
    ZK_ROW_BASE_CLASS(TUDA7, TElvConverter, Row() ? &Row()->Class : nullptr)

public:
    TUDA7();
    explicit TUDA7(const TDeviceRow& row);

    TIOPort& Port() const { return *Ports[0]; }
    void SimStart() override;
    // The next channel, when its value changed since it was sent.
    void MachEsJetzt() override;
};

// The value byte of a channel value: hundredths of a volt, limited to 0 .. 255.
Byte UDA7ValueByte(Extended volts);

std::vector<const TDeviceRow*> UDA7Rows();
