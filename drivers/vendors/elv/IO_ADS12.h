// The ELV ADS12 converter on the UART's registers: the break state selects
// the chip (off = selected), RTS clocks, DTR carries the control byte and
// CTS the inverted result. All eight channels in every step, each with a
// 2 ms conversion wait during which the board keeps stepping.
#pragma once

#include "drivers/vendors/UartConverter.h"

class TADS12AInPort : public TUartConverterPort {
    ZK_ABSTRACT_CLASS(TADS12AInPort, TUartConverterPort)

public:
    explicit TADS12AInPort(const TPortAccess& access);
    void MachEsJetzt() override;

    Byte Channel = 0;
    // A reading whose four trailing bits were not all 0.
    static constexpr Integer FaultyReading = 10000;

private:
    void StartConversion(Byte channel) const;
    Integer ReadResult();
    // LCR := LCR and 0xB0: the break off (the chip selected), DLAB and the
    // line format cleared.
    void Select() const { Out(UartLcr, Byte(In(UartLcr) & 0xB0)); }
};

std::vector<const TDeviceRow*> ADS12Rows();
