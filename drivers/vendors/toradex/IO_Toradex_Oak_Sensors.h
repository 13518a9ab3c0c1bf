// The Toradex Oak USB sensors and I/O boxes (HID, vendor 7015): one device
// class, the sensor kind (the box's product id) a row that gives its name and
// its port. The chosen box is opened at the start and switched into its
// reporting mode; sensor ports read one input report at most once per their
// interval and scale fixed fields of it, the opto-input and +/-10 V boxes
// read every step, the relay box writes only when a relay changed. Every
// read waits at most OakReadTimeoutMs, so an unplugged box never holds the
// step. The device base opens and closes the box; its reports go through a
// HID transport over the handle the base hands the device and each port.
#pragma once

#include "hardware/framework/IO_HID.h"
#include "hardware/framework/Transport.h"

#include <string>
#include <string_view>
#include <vector>

constexpr Word OakVendorId = 7015;
constexpr int OakReadTimeoutMs = 1000;
// Every read takes at most this many bytes (the report number first).
constexpr std::size_t OakReportSize = 32;

// One value of an input report: the 16-bit little-endian number at Offset
// (signed or not) times Multiplier divided by Divisor.
struct TOakField {
    Byte Offset = 0;
    bool Signed = false;
    Extended Multiplier = 1;
    Extended Divisor = 1;
};

struct TOakPinRow {
    const char* LongName = nullptr;
    const char* ShortName = nullptr;
    Extended Max = 1;
    TOakField Field;
};

// What a kind's port does with the box.
enum class TOakShape : Byte { None, Sensor, TenVolt, OptoIn, Relays, DigitalIO };

struct TOakRow {
    TDeviceRow Device;
    Word ProductId = 0;
    const char* Name = "Toradex Oak";   // the device name; a relay box adds its word for relays
    TOakShape Shape = TOakShape::None;
    Cardinal IntervalMs = 0;            // sensors: the least time between reads
    TOakPinRow Pins[3] = {};
};

// A field's value out of a report (the number first); false when the report
// ends before the field.
bool OakFieldValue(const TDeviceBytes& report, const TOakField& field, Extended& value);

class THID_OAK_Port : public THIDPort {
    ZK_CLASS(THID_OAK_Port, THIDPort)
public:
    THID_OAK_Port();   // the plain device's: no pins
    // letter: the digital I/O box's port ("A", "B", "C"), empty for others.
    explicit THID_OAK_Port(const TOakRow& row, const AnsiString& letter = {});
    const AnsiString Letter;
    // A digital I/O port's directions and output modes go to the box.
    void SimStart() override;
    void MachEsJetzt() override;
    // The digital I/O port's pins from an input byte; the output bits, and
    // whether an output changed since it was last sent.
    Byte TakeDigital(Byte inputs, bool& changed);

private:
    // One report of the box into report_: its size, 0 when none came in
    // time, -1 on an error.
    Integer ReadReport();

    const TOakRow& row_;
    THidTransport box_{Handle, OakReportSize};
    TDeviceBytes report_;
    Cardinal readMark_ = 0;
};

// Its record is written by hand: the chosen device's vendor and product ids
// follow the device record as four raw bytes (no typed values), and the
// address holds the device's ordinal.
class THID_OAK : public THIDInterface {
    ZK_ROW_BASE_CLASS(THID_OAK, THIDInterface, Row() ? &Row()->Class : nullptr)

public:
    THID_OAK();
    explicit THID_OAK(const TDeviceRow& row);

    std::vector<AnsiString> DeviceNames;   // rebuilt by every settings page

    const TOakRow& Kind() const;
    AnsiString BiboName() const override { return PortName; }
    void resetValues() override {}
    // The digital I/O box reads one report for its three ports and writes
    // its outputs when one changed; the other kinds are their port's step.
    void MachEsJetzt() override;
    // Opens the chosen box and switches it into reporting mode.
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    std::span<const TDeviceField> Fields() const override;
    void applyKonfigData() override;
    // The device record with the chosen box's ordinal as its address, then
    // its vendor and product ids.
    void writeToStream(TStream& stream, TWriter& writer) override;
    void readFromStream(TStream& stream, TReader& reader) override;

private:
    // The pin editor's page of a channel: its direction and output mode.
    void EditPin(TPin& pin) override;

    THidTransport box_{Handle, OakReportSize};
    TDeviceBytes report_;
};

std::vector<const TDeviceRow*> OakRows();
