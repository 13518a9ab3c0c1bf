// The Super-4 USB relay board: four relays on the lines of an FTDI chip in
// bit-bang mode (a line low pulls its relay). The pattern goes out only when
// it changed, at most every 5 ms, the first time a second after the start.
#pragma once

#include "drivers/vendors/ftdi/IO_FTDI.h"

class TSuper4Rel_Port : public TFTDIPort {
    ZK_CLASS(TSuper4Rel_Port, TFTDIPort)

public:
    TSuper4Rel_Port();
};

class TSuper4Rel : public TFTDIDevice {
    ZK_ROW_BASE_CLASS(TSuper4Rel, TFTDIDevice, Row() ? &Row()->Class : nullptr)

public:
    TSuper4Rel();
    explicit TSuper4Rel(const TDeviceRow& row);

    Byte LastPattern = 0;
    Cardinal Interval = 0;   // ms until the next transfer may go out

    // The lines' byte for the relays: bits 0..3 low for the relays on, 4..7 high.
    static Byte Pattern(Word relays);
    void MachEsJetzt() override;
    void SimStart() override;
};

std::vector<const TDeviceRow*> Super4RelRows();
