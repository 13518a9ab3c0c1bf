// The maker's USB relay board Qyr: a CH341 bridge whose output lines feed a
// shift register. Each change of the relay pattern is shifted out bit by
// bit, most significant first, and latched; the clock and latch pulses take
// 5 ms each, while the circuit steps on.
#pragma once

#include "drivers/vendors/quorin/CH341Device.h"

#include <vector>

// "REL1".."REL8".
class TQUORIN_Qyr_Port : public TIOPort {
    ZK_CLASS(TQUORIN_Qyr_Port, TIOPort)

public:
    TQUORIN_Qyr_Port();
    // The pattern last latched; kept across runs, so a restart sends nothing
    // until the pattern changes.
    Byte LastSent = 0;
    void MachEsJetzt() override;

private:
    // False when the run stopped during a pulse: the board is closed, the
    // transfer ends there.
    bool Transfer(Byte pattern);
    void Put(Byte data);
    bool Pulse(Byte high, Byte low);
};

class TQUORIN_Qyr : public TCH341Device {
    ZK_ROW_BASE_CLASS(TQUORIN_Qyr, TCH341Device, Row() ? &Row()->Class : nullptr)

public:
    TQUORIN_Qyr();
    explicit TQUORIN_Qyr(const TDeviceRow& row);

    TQUORIN_Qyr_Port& Port() const { return static_cast<TQUORIN_Qyr_Port&>(*Ports[0]); }
};

std::vector<const TDeviceRow*> QuorinQyrRows();
