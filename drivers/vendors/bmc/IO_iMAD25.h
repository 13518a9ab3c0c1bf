// The BMC iM-AD25a network module (16 analogue inputs, 4 digital outputs) on
// the shared LIBADX control under the device name "im:" and its IP address.
// Each port transfers on every 101st step, the device having 25 ms after
// every channel while the circuit runs on.
#pragma once

#include "drivers/vendors/bmc/LIBADX.h"
#include "hardware/framework/IO_Interface.h"

#include <vector>

class TBMC_AD25APort : public TIOPort {
    ZK_CLASS(TBMC_AD25APort, TIOPort)

public:
    TLIBADX* Control = nullptr;
    Cardinal Countdown = 0;

protected:
    // True on the steps that transfer: the first, then every 101st.
    bool TransferDue();
};

class TBMC_AD25A_AInPort : public TBMC_AD25APort {
    ZK_CLASS(TBMC_AD25A_AInPort, TBMC_AD25APort)

public:
    TBMC_AD25A_AInPort();
    Integer RangeIndex = 1;   // 0: +/- 5.12 V, 1: +/- 10.24 V; passed to the control as it is

    // The channels in turn, ending at the next channel once the run stops.
    void MachEsJetzt() override;
};

class TBMC_AD25A_Digital1bis4 : public TBMC_AD25APort {
    ZK_CLASS(TBMC_AD25A_Digital1bis4, TBMC_AD25APort)

public:
    TBMC_AD25A_Digital1bis4();
    // Only lines whose level changed since they were last written, also
    // across runs.
    void MachEsJetzt() override;
};

class TBMC_AD25A : public TIOInterface {
    ZK_ROW_BASE_CLASS(TBMC_AD25A, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    TBMC_AD25A();
    explicit TBMC_AD25A(const TDeviceRow& row);

    AnsiString IPAddress = "0.0.0.0";   // as typed, not checked

    TBMC_AD25A_AInPort& AInPort() const { return static_cast<TBMC_AD25A_AInPort&>(*Ports[0]); }
    TBMC_AD25A_Digital1bis4& DOutPort() const { return static_cast<TBMC_AD25A_Digital1bis4&>(*Ports[1]); }
    TLIBADX* Control() const { return hold_.Control(); }
    // "im:" and the address.
    AnsiString DeviceName() const { return "im:" + IPAddress; }

    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    // Runs whatever the open answers; without a control its ports skip.
    void SimStart() override;
    void SimStop() override;

private:
    TLibadxHold hold_;
};

std::vector<const TDeviceRow*> BmcAD25ARows();
