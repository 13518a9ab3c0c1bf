// The RedLab PMD 31xx boxes on the Universal Library: sixteen analogue
// outputs whose range (0..10 V, +/-10 V, 0..20 mA) is chosen per channel as
// set in the maker's tool, eight digital lines with a direction each, and
// counter 1 with a reset input. Outputs are written on change only.
#pragma once

#include "drivers/vendors/meilhaus/UniLabBox.h"

#include <vector>

// "/RES": counter 1 is cleared once on each falling edge; low at each start.
class TPMDCounterControlPort : public TIOPort {
    ZK_CLASS(TPMDCounterControlPort, TIOPort)

public:
    TPMDCounterControlPort();
    Byte LastReset = 0;
    void SimStart() override;
    void MachEsJetzt() override;
};

// "CNT": the count of counter 1.
class TPMDCounterPort : public TIOPort {
    ZK_CLASS(TPMDCounterPort, TIOPort)

public:
    TPMDCounterPort();
    void MachEsJetzt() override;
};

// "CH" + i: DriverInts[2] the range index (0 "0...10V", 1 "+/- 10V",
// 2 "0...20 mA").
class TPMD_UOutPort : public TIOPort {
    ZK_CLASS(TPMD_UOutPort, TIOPort)

public:
    static constexpr Integer Ranges = 3;

    explicit TPMD_UOutPort(Integer channels = 16);
    // The library's range code of a range index; an index no range has is
    // the first range.
    static Integer RangeCode(Integer index);
    // The channel's limits by its range index.
    static void SetRange(TPin& channel);
    void MachEsJetzt() override;
};

class TPMD_31xx : public TUniLabBox {
    ZK_ROW_BASE_CLASS(TPMD_31xx, TUniLabBox, Row() ? &Row()->Class : nullptr)

public:
    TPMD_31xx();
    explicit TPMD_31xx(const TDeviceRow& row);

    TUniLabLinesPort& Lines() const { return *lines_; }
    // The lines' directions to the box, then the channel list anew.
    void ApplyDirections();
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void SimStart() override;

protected:
    void ConfigurePin(TPin& channel) override;

private:
    TUniLabLinesPort* lines_ = nullptr;
};

std::vector<const TDeviceRow*> PMD31xxRows();
