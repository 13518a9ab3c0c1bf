// The Kolter ADGVT ISA card at a base address B by direct port I/O: 16
// multiplexed channels whose 16-bit result the driver clocks out bit by bit
// through two control lines at B + 1, sampling the data line at B. Every
// write is issued six times in a row, which stretches each level on the bus.
#pragma once

#include "drivers/vendors/kolter/KolterPortCard.h"

#include <initializer_list>
#include <vector>

// Its record is the converter's record, then its field list's: the range
// byte.
class TADGVTAInPort : public TKolterADPort {
    ZK_ABSTRACT_CLASS(TADGVTAInPort, TKolterADPort)

public:
    static constexpr Integer Ranges = 3;   // +/-10/3 V, +/-5 V, +/-10 V

    explicit TADGVTAInPort(const TPortAccess& access);

    Byte RangeIndex = 2;

    // Min and Max of every channel by the range table; another index: +/-10 V.
    void SetRange(Integer index);
    // The stored pins keep their ranges; a range outside a byte is a damaged record.
    std::span<const TDeviceField> Fields() const override;

protected:
    bool Ready() override;
    void SelectChannel() override;
    void StartConversion() override;
    Word ReadResult() override;

private:
    // Each level six times.
    void Put(Integer offset, std::initializer_list<Byte> levels) const;
};

class TADGVT : public TKolterPortInterface {
    ZK_ROW_BASE_CLASS(TADGVT, TKolterPortInterface, Row() ? &Row()->Class : nullptr)

public:
    TADGVT();
    explicit TADGVT(const TDeviceRow& row);

    TADGVTAInPort& Port() const { return static_cast<TADGVTAInPort&>(*Ports[0]); }

    // The conversion in progress dropped, every pin 0.
    void resetValues() override;
    void SimStart() override;
    std::span<const TDeviceField> Fields() const override;
    // The range's row: a stored one the card does not have shows as +/-10 V.
    Integer ShownRange() const;
    void applyKonfigData() override;
};

std::vector<const TDeviceRow*> ADGVTRows();
