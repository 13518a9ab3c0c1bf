// Modules of the AK-Modul-Bus on a COM port, each with fixed line settings
// and a small binary protocol: the AD210 (two 10-bit inputs, one PWM output)
// cycles through three one-byte commands; the WR64 and the relay interface
// send their 8-bit output mask in an addressed frame when it changes; the
// RD30 reads its 30 inputs at start and then takes one byte per change.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <string>

class TAD210 : public TSerialModule {
    ZK_ROW_BASE_CLASS(TAD210, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    static constexpr Byte SetPwm = '@';
    static constexpr Byte ReadFirst = ':';
    static constexpr Byte ReadSecond = ';';

    TAD210();
    explicit TAD210(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;

    Integer RequestDelay = 0;   // ms between two commands
    Byte NextCommand = SetPwm;
    TDeviceBytes Reply;
    Cardinal LastRequest = 0;   // tick count of the last command
    // No time-out of its own: a slow reply is read as its command's, one
    // that does not come whole is given up and the command sent again.
    TReplyWait ReplyWait = TReplyWait::Patient();

    TSerialPort& AIn() const { return static_cast<TSerialPort&>(*Ports[0]); }
    TSerialPort& PwmOut() const { return static_cast<TSerialPort&>(*Ports[1]); }

    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;
    void SimStart() override;

private:
    void Send();
    void Receive();
};

// The WR64 (module address and group) and the relay interface (module
// address): one class, the frame from the row.
class TAKOutputs : public TSerialModule {
    ZK_ROW_BASE_CLASS(TAKOutputs, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TAKOutputs();
    explicit TAKOutputs(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;

    Integer DeviceAddress = 1;
    Integer Group = 1;
    Byte LastMask = 0;

    TSerialPort& Out() const { return static_cast<TSerialPort&>(*Ports[0]); }
    // The frame that sets the outputs to mask.
    TDeviceBytes Frame(Byte mask) const;

    void MachEsJetzt() override;
    void SimStart() override;
};

class TRD30 : public TSerialModule {
    ZK_ROW_BASE_CLASS(TRD30, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TRD30();
    explicit TRD30(const TDeviceRow& row);

    TSerialPort& In() const { return static_cast<TSerialPort&>(*Ports[0]); }
    // One change byte: bit 7 an input on, else bit 6 off, the low five bits
    // its number 1..30; any other byte changes nothing.
    void TakeChange(Byte change);

    void MachEsJetzt() override;
    void SimStart() override;
};

std::vector<const TDeviceRow*> AKModulBusRows();
