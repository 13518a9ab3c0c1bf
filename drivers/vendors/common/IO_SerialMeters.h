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
TLCRValues DecodeLCRReply(const TDeviceBytes& reply);

// An anemometer record read from its first 15 characters (the 16th carries
// nothing); none when fewer came or the value field is not a decimal
// integer.
struct TAN80Record {
    Integer Code = 0;    // characters 4..5
    Extended Value = 0;
};
std::optional<TAN80Record> DecodeAN80Record(const TDeviceBytes& record);
// The record's fields are what an anemometer sends: a two-digit code and a
// decimal value (the sign and decimals characters may be any: only "1" and
// "1".."4" mean something). A stream is cut into records by them: nothing
// else marks where one begins (the framer judges the bytes it looks at).
bool AN80RecordFits(std::string_view record);

// The eight 10-bit counts of a 17-byte reply of the analogue module.
std::array<Integer, 8> DecodeHTronicReply(const TDeviceBytes& reply);

// ---- Ports

class TLCR4080DataPort : public TSerialPort {
    ZK_CLASS(TLCR4080DataPort, TSerialPort)
public:
    static constexpr std::size_t ReplyLength = 39;
    // A meter silent this long since its last byte is asked again; bytes
    // that keep coming without making a reply (another module's traffic)
    // hold it three of them since the request at most.
    static constexpr Cardinal SilenceMs = 2000;
    TLCR4080DataPort();
    TDeviceBytes ReplyBytes;
    TReplyWait ReplyWait = TReplyWait::Within(SilenceMs);
    void SimStart() override;
    // The request, or the reply's bytes as they come.
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override { return ReplyWait.RefusedReport(); }

private:
    void Exchange();
    Cardinal askedAt_ = 0;   // the tick count of the request
};

// The anemometer sends 16-byte records unasked. They are found by their
// fields wherever a reception or a step begins or ends, so a record split
// over steps, records back to back, a lost or an extra byte and a slow step
// all read (a damaged record alone is lost); dropped bytes are told once per
// run.
class TAN80Port : public TSerialPort {
    ZK_CLASS(TAN80Port, TSerialPort)
public:
    static constexpr std::size_t RecordLength = 16;
    TAN80Port();
    TDeviceBytes ReplyBytes;   // received bytes not yet cut into records
    TRefusedBytes Refused;
    void SimStart() override;
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override;

private:
    void Show(const TAN80Record& record);
};

class THTronic_USB_ModulAInPort : public TSerialPort {
    ZK_CLASS(THTronic_USB_ModulAInPort, TSerialPort)
public:
    static constexpr std::size_t ReplyLength = 17;
    THTronic_USB_ModulAInPort();
    TDeviceBytes ReplyBytes;
    // No time-out of its own: a slow reply is read as its request's.
    TReplyWait ReplyWait = TReplyWait::Patient();
    void SimStart() override;
    // The request, or the reply's bytes as they come; a reply that stays
    // short is asked again after the patient wait, and more bytes than its
    // rest are refused, never read as it.
    void MachEsJetzt() override;
    std::optional<TRefusedReport> RefusedReport() override { return ReplyWait.RefusedReport(); }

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
