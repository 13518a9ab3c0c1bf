// BMC devices reached through the shared LIBADX control by a device name, and
// the USB-AD16f among them: 16 analogue inputs with automatic range
// selection, 2 analogue outputs, 4 digital inputs and 4 digital outputs.
// Every port transfers at most once per 50 ms.
#pragma once

#include "drivers/vendors/bmc/LIBADX.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/IO_Interface.h"

#include <array>
#include <vector>

class TBMC_DevicePort : public TIOPort {
    ZK_CLASS(TBMC_DevicePort, TIOPort)

public:
    TLIBADX* Control = nullptr;

protected:
    // Running with a control, and 50 ms since this port's last transfer.
    bool TransferDue();
};

// The device name, the shared control and the settings of every BMC device;
// a member adds its ports.
class TBMC_Device : public TIOInterface {
    ZK_ROW_BASE_CLASS(TBMC_Device, TIOInterface, Row() ? &Row()->Class : nullptr)

public:
    explicit TBMC_Device(const TDeviceRow& row);

    AnsiString DeviceName;

    TLIBADX* Control() const { return hold_.Control(); }

    std::span<const TDeviceField> Fields() const override;
    void getKonfigData() override;
    void applyKonfigData() override;
    void readFromStream(TStream& stream, TReader& reader) override;
    void writeConnection(TCustomIniFile& ini, const AnsiString& section) override;
    void readConnection(TCustomIniFile& ini, const AnsiString& section) override;
    // Starts only with a control whose open says yes.
    void SimStart() override;
    void SimStop() override;

protected:
    TBMC_Device() = default;   // the class record's; devices are made from a row

private:
    TLibadxHold hold_;
};

// One channel per call, its range stepped down from the channel's last value
// before the read and up from the new one (reading again) after it.
class TAD16f_AinPort : public TBMC_DevicePort {
    ZK_CLASS(TAD16f_AinPort, TBMC_DevicePort)

public:
    static constexpr Integer Channels = 16;
    static constexpr Integer TopRange = 3;

    TAD16f_AinPort();
    std::array<Integer, Channels> Ranges;   // 0..3, the widest at the start
    Integer NextChannel = 0;

    void MachEsJetzt() override;

private:
    bool Read(TPin& pin, Integer channel, Integer range);
};

// Outputs are written when they changed since the last successful write.
class TAD16f_AoutPort : public TBMC_DevicePort {
    ZK_CLASS(TAD16f_AoutPort, TBMC_DevicePort)
public:
    TAD16f_AoutPort();
    void MachEsJetzt() override;
};

class TAD16f_DinPort : public TBMC_DevicePort {
    ZK_CLASS(TAD16f_DinPort, TBMC_DevicePort)
public:
    TAD16f_DinPort();
    void MachEsJetzt() override;
};

class TAD16f_DoutPort : public TBMC_DevicePort {
    ZK_CLASS(TAD16f_DoutPort, TBMC_DevicePort)
public:
    TAD16f_DoutPort();
    void MachEsJetzt() override;
};

class TAD16f : public TBMC_Device {
    ZK_ROW_BASE_CLASS(TAD16f, TBMC_Device, Row() ? &Row()->Class : nullptr)

public:
    TAD16f();
    explicit TAD16f(const TDeviceRow& row);

    TAD16f_AinPort& AinPort() const { return static_cast<TAD16f_AinPort&>(*Ports[0]); }
    // The device name "usbbase" when none is set; Cancel gives the empty
    // name back.
    void getKonfigData() override;
    void restoreKonfigData() override;

private:
    bool offered_ = false;   // the page offers "usbbase" for an empty name
};

std::vector<const TDeviceRow*> BmcDeviceRows();
