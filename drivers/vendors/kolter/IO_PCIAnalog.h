// The Kolter PCI analogue cards (PCI-AD, PCI-AD/DA, PCI-DA, PCI-ADGVT) at a
// base address B by direct port I/O. The card type decides the ports: 16
// multiplexed A/D channels over the range the card's jumpers set, four 12-bit
// D/A channels, one digital output and one digital input.
#pragma once

#include "drivers/vendors/kolter/KolterPortCard.h"

#include <vector>

class TADInPort : public TKolterADPort {
    ZK_ABSTRACT_CLASS(TADInPort, TKolterADPort)

public:
    explicit TADInPort(const TPortAccess& access);

    double SettleMs = 0.05;   // after a multiplexer change

    // Min and Max of every channel by the range table; another index: +/-10 V.
    void SetRange(Integer index);

protected:
    bool Ready() override;
    void SelectChannel() override;
    void StartConversion() override;
    Word ReadResult() override;
};

class TDAOutPort : public TAOutPort {
    ZK_ABSTRACT_CLASS(TDAOutPort, TAOutPort)

public:
    explicit TDAOutPort(const TPortAccess& access);
    // The four counts, low byte and high nibble each, then the read that
    // ends the update.
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

class TDigitalOutPort : public TDOutPort {
    ZK_ABSTRACT_CLASS(TDigitalOutPort, TDOutPort)

public:
    explicit TDigitalOutPort(const TPortAccess& access);
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

class TDigitalInPort : public TDInPort {
    ZK_ABSTRACT_CLASS(TDigitalInPort, TDInPort)

public:
    explicit TDigitalInPort(const TPortAccess& access);
    void MachEsJetzt() override;

private:
    const TPortAccess& access_;
};

class TPCIAnalogkarte : public TKolterPortInterface {
    ZK_ROW_BASE_CLASS(TPCIAnalogkarte, TKolterPortInterface, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Integer CardTypes = 4;   // PCI-AD, PCI-AD/DA, PCI-DA, PCI-ADGVT
    static constexpr Integer Ranges = 6;
    static constexpr Integer DAOnly = 2;      // PCI-DA: no A/D port, no range

    TPCIAnalogkarte();
    explicit TPCIAnalogkarte(const TDeviceRow& row);

    Byte CardType = 1;
    Byte RangeIndex = 0;

    // The ports of a card type, at the device's address; none for another type.
    void BuildPorts(Integer type);
    // The open type row rebuilds the ports at once; the range follows.
    void TypeChanged(Integer type);
    void RangeChanged(Integer range);
    // The record's range, which the A/D port takes at once.
    void SetRangeIndex(Byte range);

    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;

private:
    void ApplyRange();
    // The range row enabled by the type and showing the card's range.
    void RangeFollowsType();
};

std::vector<const TDeviceRow*> PCIAnalogRows();
