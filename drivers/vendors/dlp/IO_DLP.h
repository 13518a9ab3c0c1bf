// The DLP-IO8 and DLP-IOR4 modules, commanded by single characters: one
// channel (or relay) per step, outputs written only on change. Each DLP-IO8
// channel is an analogue input, a digital input or output, or a DS18x20
// temperature input (median of three readings), or disabled.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <optional>
#include <string_view>

class TPinEdit;

// The per-channel settings as the channel's pin keeps them.
enum : Byte { DLPAnalog = 0, DLPDigital = 1, DLPTemperature = 2 };
inline constexpr std::size_t DLPSensorInt = 1;     // 0 DS1820, 1 DS18S20, 2 DS18B20
inline constexpr std::size_t DLPUnitInt = 2;       // 0 °C, 1 °F, 2 K
inline constexpr std::size_t DLPDisabledInt = 3;   // 1: the channel is left out

// The value of an answer for a channel of that mode, sensor and unit; none
// while the answer is shorter than its mode's.
std::optional<Extended> DLPAnswerValue(Byte mode, Integer sensor, Integer unit, const TDeviceBytes& answer);

class TDLP_IO8Port : public TSerialPort {
    ZK_CLASS(TDLP_IO8Port, TSerialPort)

public:
    TDLP_IO8Port();

    Integer Channel = 0;
    // No time-out of its own: a slow answer is read as its channel's, one
    // that never comes is given up and the channel asked again.
    TReplyWait ReplyWait = TReplyWait::Patient();

    // One channel's turn; an answer that stays short keeps the channel
    // waiting for its rest.
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override { return ReplyWait.RefusedReport(); }
    void SimStart() override;

private:
    void Next() { Channel = (Channel + 1) % 8; }
    void Turn();
};

class TDLP_IOR4Port : public TSerialPort {
    ZK_CLASS(TDLP_IOR4Port, TSerialPort)

public:
    TDLP_IOR4Port();

    Integer Relay = 0;

    void MachEsJetzt() override;
    void SimStart() override;
};

// Both modules: one class, the port from the row.
class TDLPModule : public TSerialModule {
    ZK_ROW_BASE_CLASS(TDLPModule, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TDLPModule();
    explicit TDLPModule(const TDeviceRow& row);

    // The DLP-IO8's channel settings in the pins editor.
    void getKonfigData() override;
    void applyKonfigData() override;
    // The channel's own settings page; true after OK.
    bool ConfigureChannel(TPin& channel);
    void EditPin(TPin& channel) override { ConfigureChannel(channel); }
};

std::vector<const TDeviceRow*> DLPRows();
