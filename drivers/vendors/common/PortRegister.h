// One 8-bit or 16-bit I/O register written or read once per falling edge of a
// clock input ("|CK"). The clock has no channel: the device's InputCount
// counts it after the data channels of a write register, as the only input
// of a read register, and the device handles it in setPinValue itself.
#pragma once

#include "hardware/framework/PortAccess.h"

// A register device's row: the common fields, then the register's own.
struct TPortRegisterRow {
    TDeviceRow Device;
    Integer Bits;               // 8 or 16
    bool Writes;                // a write register: the channels are component inputs
    const char* BitName[3];     // channel description before the number
};

class TPortRegisterPort : public TIOPort {
    ZK_ABSTRACT_CLASS(TPortRegisterPort, TIOPort)

public:
    TPortRegisterPort(const TPortRegisterRow& row, const TPortAccess& access);
    // Writes the channels as one byte or word, or reads them.
    void MachEsJetzt() override;

private:
    const TPortRegisterRow& row_;
    const TPortAccess& access_;
};

class TPortRegister : public TTVicInterface {
    ZK_ROW_BASE_CLASS(TPortRegister, TTVicInterface, Row() ? &Row()->Class : nullptr)

public:
    TPortRegister();
    explicit TPortRegister(const TDeviceRow& row);

    // The clock's index: after the data channels of a write register, 0 for a
    // read register.
    Integer ClockIndex() const { return info_.Writes ? info_.Bits : 0; }

    void setPinValue(Integer i, Extended value) override;
    void setInputUsed(Integer i, bool used) override;
    AnsiString getInputShortName(Integer i) override;
    void MachEsJetzt() override;
    void SimStart() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    std::span<const TDeviceField> BaseFields() const override;
    void applyKonfigData() override;

private:
    // The component's inputs: the data channels and the clock, or the clock.
    Integer TableInputCount() const { return info_.Writes ? info_.Bits + 1 : 1; }

    const TPortRegisterRow& info_;
    bool clockHigh_ = false;
    bool pending_ = false;   // a falling edge was seen: transfer in this step
};

// TwPort, TrPort, TwPort16, TrPort16.
std::vector<const TDeviceRow*> PortRegisterRows();
