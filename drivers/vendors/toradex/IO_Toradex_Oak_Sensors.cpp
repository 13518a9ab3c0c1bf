/*
 * Runs the Toradex Oak USB boxes as HID devices, with one table row per box giving its product id,
 * shape and the place of its values in the report. Sensors, voltage inputs, opto inputs and relays
 * have one port, which does its own reading or writing in MachEsJetzt. The digital I/O box has
 * three ports that share one report and one output message, so there the device does the transfer
 * and asks each port for its part through TakeDigital. At the start of a run the device switches
 * reporting on and the digital ports send their directions and output modes; at the end reporting
 * is switched off.
 */
#include "drivers/vendors/toradex/IO_Toradex_Oak_Sensors.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/ChannelFields.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <QToolButton>

#include <chrono>
#include <string>
#include <thread>

namespace {

// An unsigned 16-bit value at this byte offset; the channel shows raw * multiplier / divisor.
constexpr TOakField OakU16(Byte offset, Extended multiplier, Extended divisor)
{
    return {offset, false, multiplier, divisor};
}

// The signed counterpart, for quantities that can be negative; its multiplier is fixed at 1.
constexpr TOakField OakS16(Byte offset, Extended divisor)
{
    return {offset, true, 1, divisor};
}

// Fills the device part that all rows have in common; the arguments after the class name set the
// remaining members of the row and may be left out, as in the first row.
#define ZK_OAK_ROW(name, ...)                                                                                        \
    TOakRow                                                                                                          \
    {                                                                                                                \
        .Device = {.Class = DeviceRowClass<THID_OAK>(name), .PortName = {"Toradex Oak"}, .Praefix = "OAK",          \
                   .Beschriftung = {"OAK"}},                                                                 \
        __VA_ARGS__                                                                                                  \
    }

// The default constructors use the first row, so it must stay in front. Each pin gives its name,
// short name, maximum and field: a raw pressure of 10132 becomes 101320 Pa, a raw humidity of 4550
// becomes 0.455, which fits its maximum of 1. The relay name ends in a blank because the device's
// constructor appends the translated word. In the units, \xB2 works only because the bracket after
// it is no hex digit; a digit or a letter from a to f would be read as part of the escape.
const TOakRow OakRowTable[] = {
    ZK_OAK_ROW("THID_OAK"),
    ZK_OAK_ROW("TOak_OptoIn", .ProductId = 15, .Name = "Toradex Oak\r8 Opto Inputs", .Shape = TOakShape::OptoIn),
    ZK_OAK_ROW("TOak_Relais", .ProductId = 13, .Name = "Toradex Oak\r4 ", .Shape = TOakShape::Relays),
    ZK_OAK_ROW("TOak_Pressure", .ProductId = 2, .Name = "Toradex Oak\rPressure Sensor", .Shape = TOakShape::Sensor,
               .IntervalMs = 1000,
               .Pins = {{"Pressure [Pa]", "P", 5, OakU16(3, 10, 1)}, {"Temperature [K]", "T", 5, OakU16(5, 1, 10)}}),
    ZK_OAK_ROW("TOak_Feuchte", .ProductId = 1, .Name = "Toradex Oak\rHumidity Sensor", .Shape = TOakShape::Sensor,
               .IntervalMs = 1000,
               .Pins = {{"Humidity", "RH", 1, OakU16(3, 1, 10000)}, {"Temperature [K]", "T", 5, OakU16(5, 1, 100)}}),
    ZK_OAK_ROW("TOak_Lux", .ProductId = 3, .Name = "Toradex Oak\rLux Sensor", .Shape = TOakShape::Sensor,
               .IntervalMs = 1000, .Pins = {{"Lux", "Lux", 1, OakU16(3, 1, 1)}}),
    ZK_OAK_ROW("TOak_Distance", .ProductId = 5, .Name = "Toradex Oak\rDistance Sensor", .Shape = TOakShape::Sensor,
               .IntervalMs = 500, .Pins = {{"Distance [m]", "D", 1, OakU16(3, 1, 10000)}}),
    ZK_OAK_ROW("TOak_Motion", .ProductId = 6, .Name = "Toradex Oak\rMotion Detector", .Shape = TOakShape::Sensor,
               .IntervalMs = 500, .Pins = {{"Motion", "M", 1, OakU16(3, 1, 1)}}),
    ZK_OAK_ROW("TOak_Tilt", .ProductId = 10, .Name = "Toradex Oak\rInclination Sensor", .Shape = TOakShape::Sensor,
               .IntervalMs = 100,
               .Pins = {{"Accelleration [m/s\xB2]", "ACC", 1, OakU16(3, 1, 1000)},
                        {"Zenith [rad]", "ZEN", 1, OakU16(5, 1, 10000)},
                        {"Azimuth [rad]", "AZI", 1, OakU16(7, 1, 10000)}}),
    // The acceleration box shares its product id with the inclination
    // sensor; the device list of that id also keeps product 4.
    ZK_OAK_ROW("TOak_Acc", .ProductId = 10, .Name = "Toradex Oak\rAcceleration Sensor", .Shape = TOakShape::Sensor,
               .IntervalMs = 100,
               .Pins = {{"Acceleration X [m/s\xB2]", "AX", 1, OakS16(3, 1000)},
                        {"Acceleration Y [m/s\xB2]", "AY", 1, OakS16(5, 1000)},
                        {"Acceleration Z [m/s\xB2]", "AZ", 1, OakS16(7, 1000)}}),
    ZK_OAK_ROW("TOak_MagR", .ProductId = 11, .Name = "Toradex Oak\rRotation Encoder", .Shape = TOakShape::Sensor,
               .IntervalMs = 500,
               .Pins = {{"Angle [rad]", "RAD", 1, OakU16(3, 1, 10000)},
                        {"Magnitude", "MAG", 1, OakU16(5, 1, 1)},
                        {"Status", "STA", 5, OakU16(7, 1, 1)}}),
    ZK_OAK_ROW("TOak_420mA", .ProductId = 9, .Name = "Toradex Oak\r4-20mA Sensor", .Shape = TOakShape::Sensor,
               .IntervalMs = 500, .Pins = {{"Current [mA]", "mA", 1, OakU16(3, 1, 1000)}}),
    ZK_OAK_ROW("TOak_10V", .ProductId = 14, .Name = "Toradex Oak\r+/-10V ADC", .Shape = TOakShape::TenVolt),
    ZK_OAK_ROW("TOak_DIO", .ProductId = 16, .Name = "Toradex Oak\rDigital IO", .Shape = TOakShape::DigitalIO),
};

// The output mode of a digital I/O pin: 0 "CMOS", 1 "OPEN DRAIN".
constexpr std::size_t OakOutputModeInt = 5;
constexpr std::size_t OakFeatureSize = 33;
// The feature report's code that switches the reporting mode.
constexpr Byte OakReportModeCode = 1;
// The box takes the next feature report only after this pause.
constexpr auto OakFeaturePause = std::chrono::milliseconds(10);

#undef ZK_OAK_ROW

const TOakRow& OakRowOf(const TDeviceRow& row)
{
    return FamilyRow<TOakRow>(row);
}

// A feature report to the box: 0, 0, 0, 1, code, 0, bits, zeros up to 33
// bytes.
void SetOakFeature(THidTransport& box, Byte code, Byte bits)
{
    // The array starts as zeros, so only the bytes that differ from zero are set below.
    Byte feature[OakFeatureSize] = {};
    feature[3] = 1;
    feature[4] = code;
    feature[6] = bits;
    box.SetFeature(TDeviceBytes(feature, OakFeatureSize));
}

// The box among those the settings found (0: none); its record is by hand.
const TDeviceField OakFields[] = {
    {.Access = {[](const TIOPort& device) {
                    // The cast holds because only THID_OAK::Fields hands out this table.
                    const auto& oak = static_cast<const THID_OAK&>(device);
                    return Integer(oak.FindDeviceIndex(oak.ChosenDevice));
                },
                [](TIOPort& device, Integer entry) { static_cast<THID_OAK&>(device).ChooseListedDevice(entry); }},
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Gerät"_ansi, "Device", "Appareil"},
     .Width = 250,
     .Choices = [](const TIOPort& device) -> const std::vector<AnsiString>& {
         // getKonfigData fills this list in the order of Devices.
         return static_cast<const THID_OAK&>(device).DeviceNames;
     }},
};

} // namespace

std::vector<const TDeviceRow*> OakRows()
{
    return DeviceRowList(OakRowTable);
}

// Reads two bytes, low byte first, and scales them. The bytes 0x73 0x0B give 2931, which a divisor
// of 10 turns into 293.1; 0xFC18 read as signed is -1000, and a divisor of 1000 makes it -1. If
// the report ends before the second byte, the result is false and value stays untouched.
bool OakFieldValue(const TDeviceBytes& report, const TOakField& field, Extended& value)
{
    if (report.Size() < std::size_t(field.Offset) + 2)
        return false;
    const Word raw = Word(report[field.Offset] | report[field.Offset + 1] << 8);
    value = (field.Signed ? Extended(std::int16_t(raw)) : Extended(raw)) * field.Multiplier / field.Divisor;
    return true;
}

// ---- THID_OAK_Port

THID_OAK_Port::THID_OAK_Port() : THID_OAK_Port(OakRowTable[0]) {}

THID_OAK_Port::THID_OAK_Port(const TOakRow& row, const AnsiString& letter) : Letter(letter), row_(row)
{
    PortName = Translate("Kanäle"_ansi);
    switch (row.Shape) {
    case TOakShape::DigitalIO:
        PortName = "Port " + letter;
        for (int n = 0; n < 8; ++n) {
            TPin& pin = AddPin(letter + std::to_string(n), letter + std::to_string(n), 0, 5, true);
            pin.ChannelMode = 1;
        }
        break;
    case TOakShape::Sensor:
        // Entries without a name are unused places in the row. MachEsJetzt pairs pin i with entry
        // i of the row, so the named entries must come first, without a gap.
        for (const TOakPinRow& pin : row.Pins)
            if (pin.LongName)
                AddPin(pin.LongName, pin.ShortName, 0, pin.Max, false);
        break;
    case TOakShape::TenVolt:
        for (int n = 0; n < 8; ++n)
            AddPin("Voltage " + std::to_string(n), "CH" + std::to_string(n), 0, 1, false);
        break;
    case TOakShape::OptoIn:
        for (int n = 0; n < 8; ++n)
            AddPin("Opto IN " + std::to_string(n), "CH" + std::to_string(n), 0, 5, false);
        break;
    case TOakShape::Relays:
        for (int n = 0; n < 4; ++n)
            AddPin(Translate("Relais") + " " + std::to_string(n), "RL" + std::to_string(n), 0, 5, false);
        break;
    case TOakShape::None:
        break;
    }
    // Only the relay box is an output port as a whole. A digital port is first marked as input
    // here, and its output pins are then set one by one.
    SetInputPort(row.Shape != TOakShape::Relays);
    // Port A starts with four inputs and four outputs, B with inputs, C
    // with outputs.
    if (row.Shape == TOakShape::DigitalIO)
        for (std::size_t n = 0; n < Pins.size(); ++n)
            if (letter == "C" || (letter == "A" && n >= 4))
                ChannelAt(n).Direction = PinHardwareOutput;
}

// Sends a digital port's directions and output modes to the box, one bit per pin. It needs the
// open box and the port's letter; the other shapes have nothing to set up.
void THID_OAK_Port::SimStart()
{
    THIDPort::SimStart();
    if (row_.Shape != TOakShape::DigitalIO || !box_.IsOpen() || Letter.empty())
        return;
    Byte directions = 0;
    Byte modes = 0;
    for (std::size_t n = 0; n < Pins.size(); ++n) {
        if (ChannelAt(n).Direction == PinHardwareOutput)
            directions |= Byte(1 << n);
        if (ChannelAt(n).DriverInts[OakOutputModeInt] != 0)
            modes |= Byte(1 << n);
    }
    // The code follows from the letter: 'A' is 65, so port A uses code 2 for directions and 5 for
    // modes, B uses 3 and 6, C uses 4 and 7. Port A with its initial directions sends 0xF0, as
    // pins 4 to 7 are outputs.
    SetOakFeature(box_, Byte(Letter[0] - 63), directions);
    std::this_thread::sleep_for(OakFeaturePause);
    SetOakFeature(box_, Byte(Letter[0] - 60), modes);
    // The pause is needed after the second report too, since the next port may send its own right
    // afterwards.
    std::this_thread::sleep_for(OakFeaturePause);
}

// Exchanges one port's byte in both directions: input pins take their bit from inputs, output pins
// put theirs into the result, where input pins leave a 0. The flag changed is only ever set, never
// cleared, so the caller can pass the same one through all ports and learn whether any output
// moved.
Byte THID_OAK_Port::TakeDigital(Byte inputs, bool& changed)
{
    Byte outputs = 0;
    for (std::size_t n = 0; n < Pins.size(); ++n) {
        TPin& pin = ChannelAt(n);
        if (pin.Direction == PinHardwareInput) {
            pin.SetLogic((inputs >> n & 1) != 0);
            continue;
        }
        const bool high = pin.GetLogic();
        if (high != bool(pin.LastLevel))
            changed = true;
        pin.LastLevel = high;
        if (high)
            outputs |= Byte(1 << n);
    }
    return outputs;
}

Integer THID_OAK_Port::ReadReport()
{
    return box_.ReadReport(report_, OakReadTimeoutMs);
}

void THID_OAK_Port::MachEsJetzt()
{
    if (!box_.IsOpen())
        return;
    switch (row_.Shape) {
    case TOakShape::Sensor: {
        const Cardinal now = GetTickCount();
        // When the tick count has wrapped round and is smaller than the mark, the mark is moved to
        // now and a full interval begins again.
        if (now < readMark_)
            readMark_ = now;
        if (now - readMark_ < row_.IntervalMs)
            return;
        // The mark is set before the read, so the time spent waiting for the report counts towards
        // the next interval.
        readMark_ = now;
        ReadReport();
        for (std::size_t i = 0; i < Pins.size(); ++i) {
            Extended value = 0;
            // A report too short for this field leaves the channel at its last value.
            if (OakFieldValue(report_, row_.Pins[i].Field, value))
                ChannelAt(i).SetValue(value);
        }
        break;
    }
    case TOakShape::TenVolt: {
        ReadReport();
        // Channel n lies at byte 3 + 2n, so channel 7 takes bytes 17 and 18 and needs a report of
        // at least 19 bytes. The values are signed thousandths: -2500 becomes -2.5.
        for (std::size_t n = 0; n < Pins.size(); ++n) {
            Extended value = 0;
            if (OakFieldValue(report_, {Byte(3 + 2 * n), true, 1, 1000}, value))
                ChannelAt(n).SetValue(value);
        }
        WaitMs(1);
        break;
    }
    case TOakShape::OptoIn: {
        // The eight inputs are the bits of byte 3, so at least four bytes must have come. With
        // fewer, all inputs go low, unlike the sensor channels, which keep their values.
        const Byte inputs = ReadReport() > 3 ? Byte(report_[3]) : 0;
        for (std::size_t n = 0; n < Pins.size(); ++n)
            ChannelAt(n).SetLogic((inputs >> n & 1) != 0);
        WaitMs(1);
        break;
    }
    case TOakShape::Relays: {
        bool due = false;
        // Byte 0 stays 0 and relay n has byte n + 1: with relays 0 and 2 on, the message is 0, 1,
        // 0, 1, 0. It always holds all four states, so the loop must fill every byte even when a
        // single relay has changed.
        Byte out[5] = {};
        for (std::size_t n = 0; n < Pins.size(); ++n) {
            const bool high = ChannelAt(n).GetLogic();
            if (high != bool(ChannelAt(n).LastLevel)) {
                ChannelAt(n).LastLevel = high;
                due = true;
            }
            out[n + 1] = high ? 1 : 0;
        }
        if (due) {
            box_.Write(TDeviceBytes(out, sizeof out));
            WaitMs(10);
        }
        break;
    }
    // Nothing to do here for digital ports: the device's MachEsJetzt serves all three from one
    // report.
    case TOakShape::DigitalIO:
    case TOakShape::None:
        break;
    }
}

// ---- THID_OAK

THID_OAK::THID_OAK() : THID_OAK(OakRowTable[0].Device) {}

THID_OAK::THID_OAK(const TDeviceRow& row) : THIDInterface(row)
{
    const TOakRow& kind = Kind();
    PortName = kind.Name;
    if (kind.Shape == TOakShape::Relays)
        PortName += Translate("Relais");
    EnumerateDevices(Devices, OakVendorId, kind.ProductId);
    // The order A, B, C matters, because a port's index decides which bytes of the report and of
    // the output message belong to it.
    if (kind.Shape == TOakShape::DigitalIO)
        for (const char* letter : {"A", "B", "C"})
            Ports.push_back(std::make_unique<THID_OAK_Port>(kind, letter));
    else if (kind.Shape != TOakShape::None)
        Ports.push_back(std::make_unique<THID_OAK_Port>(kind));
    InputCount = 0;
    BuildPinList();
    updatePorts();
}

const TOakRow& THID_OAK::Kind() const
{
    return OakRowOf(*Row());
}

void THID_OAK::MachEsJetzt()
{
    // For every other shape the base's step does the work; only the digital box needs the joint
    // transfer below.
    if (Kind().Shape != TOakShape::DigitalIO) {
        TIOInterface::MachEsJetzt();
        return;
    }
    if (IsWaiting() || !box_.IsOpen())
        return;
    // Outputs are compared and written only after a report has come in. Without one LastLevel
    // stays as it was, so a changed output is not lost but goes out after a later report.
    if (box_.ReadReport(report_, OakReadTimeoutMs) > 0) {
        bool changed = false;
        // The ports' input bytes are bytes 3, 4 and 5; a short report
        // reads as all inputs low beyond its end.
        Byte out[7] = {};
        for (std::size_t p = 0; p < Ports.size(); ++p) {
            // Port p reads byte 3 + p and writes byte 1 + 2p, so the outputs of A, B and C go to
            // bytes 1, 3 and 5, and the bytes between stay 0. One changed pin sends the whole
            // message, which is why every port is asked even after a change has been found.
            const std::size_t at = 3 + p;
            const Byte inputs = at < report_.Size() ? Byte(report_[at]) : 0;
            out[1 + 2 * p] = char(static_cast<THID_OAK_Port&>(*Ports[p]).TakeDigital(inputs, changed));
        }
        if (changed)
            box_.Write(TDeviceBytes(out, sizeof out));
    }
    WaitMs(10);
}

namespace {

// The page of a channel: its direction and its output mode.
const TChannelField OakChannelFields[] = {
    LineDirectionField(),
    {.Caption = {"Output mode"},
     .Choices = [](const TIOPort&, const TPin&) { return std::vector<AnsiString>{"CMOS", "OPEN DRAIN"}; },
     .Get = [](const TPin& pin) { return pin.DriverInts[OakOutputModeInt]; },
     .Set = [](TPin& pin, Integer mode) { pin.DriverInts[OakOutputModeInt] = mode; }},
};

} // namespace

// The page changes only the pin's own fields. The box learns direction and output mode when the
// port's SimStart sends them, so a new output mode counts from the next start of a run.
void THID_OAK::EditPin(TPin& pin)
{
    EditChannelFields(*this, pin, OakChannelFields);
}

// The base's start comes first, as the box must be open for the calls that follow. If it is not,
// the device stays idle, since the steps check the box as well.
void THID_OAK::SimStart()
{
    THIDInterface::SimStart();
    if (!box_.IsOpen())
        return;
    box_.Purge();
    SetOakFeature(box_, OakReportModeCode, 1);
}

void THID_OAK::SimStop()
{
    // Reporting has to be switched off before the base's SimStop runs, while the box is still
    // known to be open.
    if (box_.IsOpen())
        SetOakFeature(box_, OakReportModeCode, 0);
    THIDInterface::SimStop();
}

void THID_OAK::getKonfigData()
{
    TIOInterface::getKonfigData();
    // The boxes are listed afresh each time, so one plugged in since the device was created can be
    // chosen. The names are rebuilt along with them to keep both lists in step.
    EnumerateDevices(Devices, OakVendorId, Kind().ProductId);
    DeviceNames.clear();
    for (const TDeviceInfo& device : Devices)
        DeviceNames.push_back(device.DisplayName);
    // Without a dialog the lists above are still brought up to date; only the work on the dialog's
    // controls is left out.
    if (!KonfigDialog)
        return;
    KonfigDialog->PinBtn->show();
    SetPinEditorPorts(Ports);
    OfferChannelPages();
}

std::span<const TDeviceField> THID_OAK::Fields() const
{
    return OakFields;
}

void THID_OAK::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    BuildPinList();
}

void THID_OAK::writeToStream(TStream& stream, TWriter& writer)
{
    // Address takes the chosen box's ordinal before the base writes its record, so that the record
    // is written with the current choice.
    Address = ChosenDevice.Ordinal;
    TIOInterface::writeToStream(stream, writer);
    WriteChosenIds(writer);
}

// Reads in the same order as writeToStream wrote: the base's record, then the ids of the chosen
// box. A change to one method needs the same change in the other.
void THID_OAK::readFromStream(TStream& stream, TReader& reader)
{
    TIOInterface::readFromStream(stream, reader);
    ReadChosenIds(reader);
}
