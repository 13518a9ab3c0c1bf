// The IBP analogue input module: switched on at the start and off at the
// stop, polled with "hdm", answering with one line of values separated by
// "/". Each line is followed by a 500 ms wait in which the circuit steps; a
// module without a complete line for five seconds is switched off and on.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ValueLine.h"

#include <string>
#include <string_view>
#include <vector>

class TIBPAInPort : public TSerialPort {
    ZK_CLASS(TIBPAInPort, TSerialPort)

public:
    static constexpr Integer MaxChannels = 40;

    TIBPAInPort();

    bool AwaitingLine = false;
    Integer SilentTicks = 0;   // seconds without a complete line
    TDeviceBytes LineText;
    // The bytes past a line's limit, and those that wait or began a line
    // when the next poll goes out (they answer no poll).
    TRefusedBytes Refused;

    // Appends or frees channels from the end; the others keep their settings.
    void SetChannelCount(Integer count);
    void MachEsJetzt() override;
    void SimStart() override;
    void SimStop() override;
    // A second gone without a line; the fifth restarts the module.
    void WatchdogTick();
    std::optional<TRefusedReport> RefusedReport() override;

private:
    void SendText(std::string_view text);
    void ReceiveLine();
};

// Off the shared reply pairing: every request is the same "hdm", each line
// carries every channel, and its own watchdog switches the module off and on
// after five silent seconds.
class TIBP : public TSerialModule {
    ZK_ROW_BASE_CLASS(TIBP, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TIBP();
    explicit TIBP(const TDeviceRow& row);

    std::span<const TDeviceField> Fields() const override;

    TIBPAInPort& In() const { return static_cast<TIBPAInPort&>(*Ports[0]); }
    Integer ChannelCount() const { return static_cast<Integer>(In().Pins.size()); }
    void SetChannelCount(Integer count);
};

std::vector<const TDeviceRow*> IBPRows();
