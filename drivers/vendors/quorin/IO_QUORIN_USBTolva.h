// The maker's USB output module Tolva through its own library: nine outputs
// written as one 32-bit output word whenever one of them changed, and at the
// first step of each run.
#pragma once

#include "drivers/vendors/quorin/CH341Device.h"

#include <vector>

// "DIGITAL OUT": OUT0..OUT8.
class TUSBTolvaPort : public TIOPort {
    ZK_CLASS(TUSBTolvaPort, TIOPort)

public:
    TUSBTolvaPort();
    Word LastMask = 0;   // the outputs last written
    void MachEsJetzt() override;
    // The module's output word of a mask of OUT0..OUT8.
    static Cardinal OutputWord(Word mask);
};

class TUSBTolva : public TCH341Device {
    ZK_ROW_BASE_CLASS(TUSBTolva, TCH341Device, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer LastIndex = 32;

    TUSBTolva();
    explicit TUSBTolva(const TDeviceRow& row);

    TUSBTolvaPort& Port() const { return static_cast<TUSBTolvaPort&>(*Ports[0]); }

protected:
    // The first step writes, changed or not.
    void Started() override;
};

std::vector<const TDeviceRow*> QuorinTolvaRows();
