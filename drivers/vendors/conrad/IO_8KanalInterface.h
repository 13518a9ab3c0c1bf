// The Conrad 8-channel interface on the UART's registers: a 12-bit command
// per exchange shifted out on RTS with DTR as the clock, the converter's
// answer to the previous command coming back inverted on CTS; one exchange
// per step at most every 3 ms.
#pragma once

#include "drivers/vendors/UartConverter.h"

class T8KanalInterfaceAInPort : public TUartConverterPort {
    ZK_ABSTRACT_CLASS(T8KanalInterfaceAInPort, TUartConverterPort)

public:
    explicit T8KanalInterfaceAInPort(const TPortAccess& access);
    void MachEsJetzt() override;

    Byte Channel = 0;        // the channel this exchange requests
    Cardinal LastTick = 0;   // tick count of the last exchange

private:
    Integer Exchange(Byte channel) const;
    // One MCR change, written ten times: the converter's bit timing.
    void Line(Byte bit, bool on) const { Change(UartMcr, bit, on, 10); }
};

std::vector<const TDeviceRow*> KanalInterfaceRows();
