// The maker's USB relay card, which the system presents as a serial port:
// one byte per relay change, the relays visited one per simulation step.
#pragma once

#include "drivers/vendors/SerialModule.h"

#include <vector>

// "Relais 1".."Relais 8" (RL1..RL8); each pin keeps the state last sent.
class TQuorinRelaisOutPort : public TSerialPort {
    ZK_CLASS(TQuorinRelaisOutPort, TSerialPort)

public:
    TQuorinRelaisOutPort();
    Integer NextRelay = 1;   // the relay visited next, 1..8
    // Relay n, when it changed: n, plus 80h for on. Then 10 ms for the card.
    void MachEsJetzt() override;
};

class TQuorinRelais : public TSerialModule {
    ZK_ROW_BASE_CLASS(TQuorinRelais, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TQuorinRelais();
    explicit TQuorinRelais(const TDeviceRow& row);

    TQuorinRelaisOutPort& Port() const { return static_cast<TQuorinRelaisOutPort&>(*Ports[0]); }
};

std::vector<const TDeviceRow*> QuorinRelaisRows();
