// The receiver the user sets up for any instrument that sends text lines:
// line settings of the user's choice, each line (CR or LF ends it) cut at a
// one-character separator into 1 to 100 channels. Nothing is sent.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ValueLine.h"

#include <optional>
#include <string>
#include <string_view>

class TUserInterfacePort : public TSerialPort {
    ZK_CLASS(TUserInterfacePort, TSerialPort)

public:
    static constexpr Integer MaxChannels = 100;

    TUserInterfacePort();

    AnsiString Separator = "\\";
    TDeviceBytes LineText;
    TRefusedBytes Refused;   // the bytes of lines past their limit

    // n new channels in place of the present ones.
    void SetChannelCount(Integer count);
    // Received bytes: each line they end sets the channels.
    void TakeBytes(const TDeviceBytes& bytes);
    void MachEsJetzt() override;
    void SimStart() override;
    std::optional<TRefusedReport> RefusedReport() override;
};

// Its record is written by hand: the COM number stands before the line's
// indexes but is taken after them (moving the device in the line table),
// which a field's setter, taken in record order, cannot do.
class TUserInterface : public TSerialModule {
    ZK_ROW_BASE_CLASS(TUserInterface, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TUserInterface();
    explicit TUserInterface(const TDeviceRow& row);

    Integer BaudIndex = 6;       // 9600
    Integer DataBitsIndex = 4;   // 8
    Integer StopBitsIndex = 0;   // 1
    Integer ParityIndex = 0;     // none

    TUserInterfacePort& In() const { return static_cast<TUserInterfacePort&>(*Ports[0]); }

    // No port, then the user's line settings.
    void setDefaultComParams() override;
    // The line's rows on the indexes above, then the channels' count and separator.
    std::span<const TDeviceField> Fields() const override;
    // The separator in the first channel's record, the device record, then
    // COM number, baud, data bits, stop bits and parity as integers.
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
};

std::vector<const TDeviceRow*> UserInterfaceRows();
