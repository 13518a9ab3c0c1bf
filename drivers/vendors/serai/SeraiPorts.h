// The SERAI converter boxes' transfers on the UART's registers: SERAI 1-8
// (one 8-bit input), SERAI 6-10 (six 10-bit inputs, pipelined by one
// conversion, paced to one exchange per 3 ms, DSR on = ready) and SERAI
// 8-12 (eight 12-bit inputs, a control byte then two bytes of result).
#pragma once

#include "drivers/vendors/UartConverter.h"

class TSerai18AInPort : public TUartConverterPort {
    ZK_ABSTRACT_CLASS(TSerai18AInPort, TUartConverterPort)

public:
    explicit TSerai18AInPort(const TPortAccess& access);
    void SimStart() override;
    void MachEsJetzt() override;
};

class TSerai610AInPort : public TUartConverterPort {
    ZK_ABSTRACT_CLASS(TSerai610AInPort, TUartConverterPort)

public:
    explicit TSerai610AInPort(const TPortAccess& access);
    void SimStart() override;
    void MachEsJetzt() override;

    Byte Channel = 0;        // the conversion this exchange requests
    Cardinal LastTick = 0;   // tick count of the last exchange

private:
    Integer Exchange(Byte channel) const;
};

class TSerai812AInPort : public TUartConverterPort {
    ZK_ABSTRACT_CLASS(TSerai812AInPort, TUartConverterPort)

public:
    explicit TSerai812AInPort(const TPortAccess& access);
    void SimStart() override;
    void MachEsJetzt() override;

    Byte Channel = 0;

private:
    // Eight bits out on RTS, clocked by DTR pulses, eight bits in from CTS.
    Byte Transfer(Byte out) const;
};

std::vector<const TDeviceRow*> SeraiConverterRows();
