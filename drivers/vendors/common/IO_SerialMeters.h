// Measuring devices on a COM port with one input port each: the LCR meter
// (polled with a request), the anemometer (sends on its own) and the
// 8-channel analogue module (polled). A device is a row: its texts, its line
// and the port that speaks its protocol.
#pragma once

#include "drivers/vendors/SerialModule.h"
#include "hardware/framework/ReplyWait.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// ---- Reply decoders

// The 27 channels of an LCR meter reply of at least 37 bytes (shorter
// replies read their missing bytes as 0).
using TLCRValues = std::array<Extended, 27>;
TLCRValues DecodeLCRReply(std::string_view reply);

// An anemometer record of exactly 16 characters; none for another length or
// a value field that is not a decimal integer.
struct TAN80Record {
    Integer Code = 0;    // characters 4..5
    Extended Value = 0;
};
std::optional<TAN80Record> DecodeAN80Record(std::string_view record);

// The eight 10-bit counts of a 17-byte reply of the analogue module.
std::array<Integer, 8> DecodeHTronicReply(std::string_view reply);

// ---- Ports

class TLCR4080DataPort : public TSerialPort {
    ZK_CLASS(TLCR4080DataPort, TSerialPort)
public:
    static constexpr std::size_t ReplyLength = 39;
    // A meter silent this long since its last byte is asked again.
    static constexpr Cardinal SilenceMs = 2000;
    TLCR4080DataPort();
    std::string ReplyText;
    TReplyWait ReplyWait{SilenceMs - TReplyWait::DefaultTimeoutMs};
    void SimStart() override;
    // The request, or the reply's bytes as they come.
    void MachEsJetzt() override;

private:
    void Exchange();
};

// The anemometer sends 16-byte records unasked, one burst each: a record is
// what one burst brings. Bytes that wait when the line has been quiet for
// QuietGapMs are a record cut short (a reception that started inside one, a
// lost byte) and go, so the next burst is read whole; dropped bytes are
// reported once per run.
class TAN80Port : public TSerialPort {
    ZK_CLASS(TAN80Port, TSerialPort)
public:
    static constexpr std::size_t RecordLength = 16;
    static constexpr Cardinal QuietGapMs = 200;
    TAN80Port();
    std::string ReplyText;
    Cardinal LastRxTime = 0;   // tick count of the last bytes read
    TRefusedBytes Refused;
    void SimStart() override;
    void MachEsJetzt() override;

private:
    // The whole record waiting, or what is longer than one, goes.
    void TakeRecord();
};

class THTronic_USB_ModulAInPort : public TSerialPort {
    ZK_CLASS(THTronic_USB_ModulAInPort, TSerialPort)
public:
    static constexpr std::size_t ReplyLength = 17;
    THTronic_USB_ModulAInPort();
    std::string ReplyText;
    TReplyWait ReplyWait;
    void SimStart() override;
    // The request, or the reply's bytes as they come; a reply that stays
    // short is asked again after the reply wait.
    void MachEsJetzt() override;

private:
    void Exchange();
};

// ---- The device

struct TSerialMeterRow {
    TModuleRow Module;
    std::unique_ptr<TSerialPort> (*MakePort)() = nullptr;
};

class TSerialMeterInterface : public TSerialModule {
    ZK_ROW_BASE_CLASS(TSerialMeterInterface, TSerialModule, Row() ? &Row()->Class : nullptr)

public:
    TSerialMeterInterface();
    explicit TSerialMeterInterface(const TDeviceRow& row);

    TSerialPort& Port() const { return static_cast<TSerialPort&>(*Ports[0]); }
};

std::vector<const TDeviceRow*> SerialMeterRows();
