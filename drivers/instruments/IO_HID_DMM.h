// The instrument device on USB HID: meters behind a USB adapter cable and
// meters with a HID interface of their own. The user picks the HID device
// from the present ones and the model from a fixed list; the model gives a
// decoder type, the type the HID meter (the decoder on its cable), which the
// device's one port owns. At the start the device sets the cable up, sends
// the first request and drops stale reports; the meter then polls every
// 200 ms on the main thread.
#pragma once

#include "drivers/instruments/IO_DMMPort.h"
#include "drivers/instruments/MM_DecoderRows.h"
#include "hardware/framework/IO_HID.h"

#include <vector>

class THID_DMM : public THIDInterface {
    ZK_ROW_BASE_CLASS(THID_DMM, THIDInterface, Row() ? &Row()->Class : nullptr)

public:
    THID_DMM();
    explicit THID_DMM(const TDeviceRow& row);
    // The poll stops before the decoder goes.
    ~THID_DMM() override;

    std::vector<AnsiString> ModelList;
    std::vector<AnsiString> ModelChoices;   // made by the settings on first use
    std::vector<AnsiString> DeviceNames;    // rebuilt by every settings page
    Byte TypeCode = 0;
    Integer ChosenModel = 0;
    // The reports of the device the base opens, for the meter.
    THidTransport Transport{Handle, HidMeterReportSize};

    TDMMInPort& Port() const { return static_cast<TDMMInPort&>(*Ports[0]); }
    // The port holds a HID meter only.
    THIDMultimeter& Decoder() const { return static_cast<THIDMultimeter&>(*Port().Decoder); }

    // The type of the last list entry equal to the name; 0 when none is.
    Byte ModelToType(const AnsiString& name) const;
    void SetType(Byte typeCode);

    void resetValues() override {}
    // Opens the chosen device, sets its cable up, sends the first request,
    // drops the reports that waited and starts the poll.
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    // The device record with the chosen device's ordinal as its address, then
    // the device's vendor and product ids (2 raw bytes each, low byte first).
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;
};

std::vector<const TDeviceRow*> HidDMMRows();
