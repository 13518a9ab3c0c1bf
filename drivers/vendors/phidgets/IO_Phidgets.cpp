#include "drivers/vendors/phidgets/IO_Phidgets.h"

#include "dialogs/DLG_Default.h"
#include "drivers/vendors/SerialModule.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "hardware/framework/DeviceFields.h"
#include "platform/ActiveXControl.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

// Where a port's pin count comes from: the sum of the device's count
// properties named (each taken as 0 .. 255), plus Extra; none named: Extra.
struct TPhidgetCount {
    std::array<Integer, 3> Ids{};
    Integer Extra = 0;
};

// The ports in their order: outputs, digital inputs, encoders, sensors.
enum : std::size_t { PhidgetOutputs, PhidgetInputs, PhidgetEncoders, PhidgetSensors, PhidgetPortKinds };

struct TPhidgetsRow {
    TDeviceRow Device;
    Byte Kind;
    const char* ClassId;
    std::array<Byte, PhidgetPortKinds> Initial;   // a new device's pins; 0: the kind has no such port
    std::array<TPhidgetCount, PhidgetPortKinds> Counts;
    Integer WaitMs;   // after every transfer
};

namespace {

// The serial number the device is opened with, typed as a decimal number.
const TDeviceField PhidgetsFields[] = {
    {.Access = FieldOf<TIOPort, &TIOPort::Address>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Seriennummer", "Serial number", "Numéro de série"_ansi},
     .Min = AnyInteger[0],
     .Max = AnyInteger[1],
     .Width = 100,
     .FromText = DecimalFromText},
};

// What the driver calls of the controls by dispatch id. Every control opens,
// waits for its device and closes alike; a control has only the calls of its
// kind.
enum : Integer {
    PhidgetOpen = 1,                 // (serial number)
    PhidgetWaitForAttachment = 2,    // (milliseconds)
    PhidgetClose = 3,
    PhidgetAmbientTemperature = 258,
    PhidgetOutputState = 300,        // [index] := Boolean
    PhidgetInputState = 301,         // [index] -> Boolean
    PhidgetSensorValue = 302,        // [index] -> integer
    PhidgetPosition = 303,           // [index]: servo positions, encoder counts
    PhidgetAcceleration = 304,       // [axis] -> float; [motor] := float
    PhidgetAngularRate = 305,        // [axis] -> float
    PhidgetMagneticField = 306,      // [axis] -> float
    PhidgetTemperatureOf = 307,      // [input] -> float
    PhidgetVelocity = 308,           // [motor] := float
    PhidgetBraking = 309,            // [motor] := float
    PhidgetCurrent = 310,            // [motor] -> float
    PhidgetEncoderPosition = 311,    // [encoder] -> integer
    PhidgetEngaged = 312,            // [servo] := Boolean
};

constexpr Integer PhidgetCountMax = 255;
constexpr Integer PhidgetServoCount = 8;
constexpr Cardinal PhidgetAdvancedServoStartMs = 800;
constexpr Cardinal PhidgetAdvancedServoStopMs = 500;
constexpr Extended PhidgetAdvancedServoMin = 0.0L;
constexpr Extended PhidgetAdvancedServoMax = 180.0L;

const TPhidgetsRow PhidgetsRowTable[] = {
    {{.Class = DeviceRowClass<TPhidgets>("TPhidgets_IFK"),
      .PortName = {"Interface Kit"},
      .Praefix = "IFK-",
      .BiboName = {"Phidgets\rInterface Kit"},
      .Beschriftung = {"IFK"},
      .HelpContext = 37340},
     PhidgetInterfaceKit,
     "{50484945-4745-5453-3000-000000000003}",
     {8, 8, 0, 8},
     {{{{265}}, {{266}}, {}, {{267}}}},
     10},
    {{.Class = DeviceRowClass<TPhidgets>("TPhidgets_TEMP"),
      .PortName = {"Temp. Sensor"},
      .Praefix = "TMP-",
      .BiboName = {"Phidgets\rTemp. Sensor"},
      .Beschriftung = {"TEMP"},
      .HelpContext = 37340},
     PhidgetTemperature,
     "{50484945-4745-5453-3000-000000000010}",
     {0, 0, 0, 8},
     // The ambient temperature comes first.
     {{{}, {}, {}, {{268}, 1}}},
     100},
    {{.Class = DeviceRowClass<TPhidgets>("TPhidgets_ACCEL"),
      .PortName = {"Accelerometer"},
      .Praefix = "ACC-",
      .BiboName = {"Phidgets\rAccelerometer"},
      .Beschriftung = {"ACC"},
      .HelpContext = 37340,
      .ListAtEnd = 1},
     PhidgetAccelerometer,
     "{50484945-4745-5453-3000-000000000011}",
     {0, 0, 0, 8},
     {{{}, {}, {}, {{261}}}},
     10},
    {{.Class = DeviceRowClass<TPhidgets>("TPhidgets_Servo"),
      .PortName = {"Servo"},
      .Praefix = "SRV-",
      .BiboName = {"Phidgets\rServo"},
      .Beschriftung = {"SERVO"},
      .HelpContext = 37340,
      .ListAtEnd = 1},
     PhidgetServo,
     "{50484945-4745-5453-3000-000000000004}",
     {4, 0, 0, 8},
     {{{{}, PhidgetServoCount}, {}, {}, {{}, PhidgetServoCount}}},
     50},
    {{.Class = DeviceRowClass<TPhidgets>("TPhidgets_AdvancedServo"),
      .PortName = {"Advanced Servo"},
      .Praefix = "ASV-",
      .BiboName = {"Phidgets\rAdvanced Servo"},
      .Beschriftung = {"ADVSERVO"},
      .HelpContext = 37340},
     PhidgetAdvancedServo,
     "{50484945-4745-5453-3000-00000000000C}",
     {4, 0, 0, 8},
     {{{{}, PhidgetServoCount}, {}, {}, {{}, PhidgetServoCount}}},
     200},
    {{.Class = DeviceRowClass<TPhidgets>("TPhidgets_Encoder"),
      .PortName = {"Encoder"},
      .Praefix = "ENC-",
      .BiboName = {"Phidgets\rEncoder"},
      .Beschriftung = {"ENC"},
      .HelpContext = 37340},
     PhidgetEncoder,
     "{50484945-4745-5453-3000-00000000000E}",
     {0, 0, 0, 8},
     {{{}, {}, {}, {{261}}}},
     10},
    {{.Class = DeviceRowClass<TPhidgets>("TPhidgets_Spatial"),
      .PortName = {"Spatial Sensor"},
      .Praefix = "SPA-",
      .BiboName = {"Phidgets\rSpatial Sensor"},
      .Beschriftung = {"SPATIAL"},
      .HelpContext = 37340},
     PhidgetSpatial,
     "{50484945-4745-5453-3000-000000000017}",
     {0, 0, 0, 8},
     {{{}, {}, {}, {{256, 257, 258}}}},
     10},
    {{.Class = DeviceRowClass<TPhidgets>("TPhidgets_Motor"),
      .PortName = {"Motor Control"},
      .Praefix = "MCT-",
      .BiboName = {"Phidgets\rMotor Control"},
      .Beschriftung = {"MOTOR"},
      .HelpContext = 37340},
     PhidgetMotorControl,
     "{50484945-4745-5453-3000-00000000000B}",
     {1, 1, 1, 8},
     {{{{265}}, {{266}}, {{267}}, {{273}}}},
     10},
};

constexpr Extended PhidgetServoMin = -23.0L;
constexpr Extended PhidgetServoMax = 232.0L;

// The four pins of a motor: description suffix, short letter, range,
// direction, and the call that sends or reads it.
struct TPhidgetMotorPin {
    const char* Suffix;
    const char* Letter;
    Extended Min, Max;
    Byte Direction;
    Integer DispId;
};
const TPhidgetMotorPin PhidgetMotorPins[] = {
    {" Velocity [%]", "V", -100.0L, 100.0L, PinHardwareOutput, PhidgetVelocity},
    {" Acceleration [%/s²]"_ansi, "A", 24.51L, 6250.0L, PinHardwareOutput, PhidgetAcceleration},
    {" Brake [%/s²]"_ansi, "B", 0.0L, 100.0L, PinHardwareOutput, PhidgetBraking},
    {" Current [A]", "C", 0.0L, 100.0L, PinHardwareInput, PhidgetCurrent},
};

const char* const PhidgetSpatialPins[][2] = {
    {"Acceleration X", "AX"}, {"Acceleration Y", "AY"},     {"Acceleration Z", "AZ"},
    {"Gyroscope X", "GX"},    {"Gyroscope Y", "GY"},        {"Gyroscope Z", "GZ"},
    {"Magnetic field X", "MX"}, {"Magnetic field Y", "MY"}, {"Magnetic field Z", "MZ"},
};

// count pins "<name>n", "<prefix>n" from n = 0.
void PhidgetPins(TIOPort& port, Integer count, const AnsiString& name, const char* prefix, Extended min, Extended max)
{
    for (Integer n = 0; n < count; ++n)
        port.AddPin(name + std::to_string(n), prefix + std::to_string(n), min, max, false);
}

bool PhidgetServoKind(Byte kind)
{
    return kind == PhidgetServo || kind == PhidgetAdvancedServo;
}

// A reading as a number (the controls answer integers or floats); nothing
// for a failed call, another type or a value that is no number.
std::optional<Extended> PhidgetNumber(const TOleResult& result)
{
    if (const auto value = result.As<double>())
        return std::isfinite(*value) ? std::optional<Extended>(*value) : std::nullopt;
    if (const auto value = result.As<Integer>())
        return Extended(*value);
    return std::nullopt;
}

// Pins first .. first + count - 1 of port (as far as it has them) from the
// indexed reading id, index 0 at the first pin.
void PhidgetReadPins(TActiveXControl& control, TIOPort* port, std::size_t first, std::size_t count, Integer id)
{
    if (!port)
        return;
    const std::size_t end = std::min(port->Pins.size(), first + count);
    for (std::size_t k = first; k < end; ++k)
        if (const auto value = PhidgetNumber(control.Get(id, Integer(k - first))))
            port->ChannelAt(k).SetValue(*value);
}

// Digital inputs read inverted: an input the device reports true shows 0.0.
void PhidgetReadInputs(TActiveXControl& control, TIOPort* port)
{
    if (!port)
        return;
    for (std::size_t k = 0; k < port->Pins.size(); ++k)
        if (const auto state = control.Get(PhidgetInputState, Integer(k)).As<bool>())
            port->ChannelAt(k).SetLogic(!*state);
}

// Servo positions, sent every step.
void PhidgetWritePositions(TActiveXControl& control, TIOPort* port, bool clamped)
{
    if (!port)
        return;
    for (std::size_t k = 0; k < port->Pins.size(); ++k) {
        Extended position = port->ChannelAt(k).GetValue();
        if (clamped)
            position = ClampValue(position, PhidgetAdvancedServoMin, PhidgetAdvancedServoMax);
        control.Put(PhidgetPosition, Integer(k), double(position));
    }
}

// A port's count as the device reports it; nothing when a read failed.
std::optional<Integer> PhidgetCountOf(TActiveXControl& control, const TPhidgetCount& count)
{
    Integer sum = 0;
    for (const Integer id : count.Ids) {
        if (!id)
            continue;
        const auto reported = control.Get(id).As<Integer>();
        if (!reported)
            return std::nullopt;
        sum += std::clamp<Integer>(*reported, 0, PhidgetCountMax);
    }
    return std::clamp<Integer>(sum + count.Extra, 0, PhidgetCountMax);
}

// Opens the device, reads the counts of every port and closes it again
// whatever it answered; false when a call failed.
bool PhidgetQueryCounts(TActiveXControl& control, Integer serial, const TPhidgetsRow& row,
                        std::array<Integer, PhidgetPortKinds>& counts)
{
    bool answered = control.Call(PhidgetOpen, serial) &&
                    control.Call(PhidgetWaitForAttachment, TPhidgets::AttachTimeoutMs);
    for (std::size_t p = 0; answered && p < counts.size(); ++p) {
        const auto count = PhidgetCountOf(control, row.Counts[p]);
        answered = count.has_value();
        counts[p] = count.value_or(0);
    }
    control.Call(PhidgetClose);
    return answered;
}

template <class P>
P* AddPhidgetPort(std::vector<std::unique_ptr<TIOPort>>& ports, Byte count)
{
    if (count == 0)
        return nullptr;
    auto port = std::make_unique<P>();
    port->SetPinCount(count);
    P* added = port.get();
    ports.push_back(std::move(port));
    return added;
}

} // namespace

std::vector<const TDeviceRow*> PhidgetsRows()
{
    return DeviceRowList(PhidgetsRowTable);
}

void TPhidgets_DOutPort::SetPinCount(Byte count)
{
    Pins.clear();
    if (PhidgetServoKind(Kind) || Kind == PhidgetMotorControl)
        PortName = ByLanguage("Motoren", "Motors", "Moteurs");
    else
        PortName = ByLanguage("Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales");
    if (Kind == PhidgetMotorControl) {
        // Each pin has its own direction; the port's flag stays as it is.
        for (Integer motor = 0; motor < count; ++motor) {
            const std::string m = std::to_string(motor);
            for (const TPhidgetMotorPin& pin : PhidgetMotorPins)
                AddPin("Mot " + m + pin.Suffix, pin.Letter + m, pin.Min, pin.Max, false).Direction = pin.Direction;
        }
        return;
    }
    if (PhidgetServoKind(Kind))
        PhidgetPins(*this, count, "Mot ", "M", PhidgetServoMin, PhidgetServoMax);
    else
        PhidgetPins(*this, count, "DOut", "DO", 0.0L, 5.0L);
    SetInputPort(false);
}

void TPhidgets_DOutPort::SimStart()
{
    TPhidgets_Port::SimStart();
    for (const auto& pin : Pins)
        pin->LastLevel = !pin->GetLogic();
}

void TPhidgets_DInPort::SetPinCount(Byte count)
{
    Pins.clear();
    PortName = ByLanguage("Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi);
    PhidgetPins(*this, count, "Digital IN", "DI", 0.0L, 5.0L);
    SetInputPort(true);
}

void TPhidgets_Sensors::SetPinCount(Byte count)
{
    Pins.clear();
    switch (Kind) {
    case PhidgetTemperature:
        PortName = "Temp. Sensor";
        for (Integer n = 0; n < count; ++n) {
            if (n == 0)
                AddPin("Ambient Temp.", "TA", 0.0L, 0.0L, false);
            else
                AddPin("Temp. " + std::to_string(n), "T" + std::to_string(n), 0.0L, 0.0L, false);
        }
        break;
    case PhidgetServo:
    case PhidgetAdvancedServo:
        PortName = "Position";
        PhidgetPins(*this, count, "Position ", "P", PhidgetServoMin, PhidgetServoMax);
        break;
    case PhidgetSpatial:
        // The device's three sensors of three axes, whatever it reports.
        PortName = "Spatial Sensor";
        for (const auto& pin : PhidgetSpatialPins)
            AddPin(pin[0], pin[1], 0.0L, 0.0L, false);
        break;
    default:
        PortName = ByLanguage("Sensoreingänge"_ansi, "Sensor inputs", "Entrées sondes"_ansi);
        PhidgetPins(*this, count, ByLanguage("Sensor ", "Sensor ", "Sondes "), "S", 0.0L, 5.0L);
        break;
    }
    SetInputPort(true);
}

void TPhidgets_Encoders::SetPinCount(Byte count)
{
    Pins.clear();
    PortName = "Encoders";
    PhidgetPins(*this, count, "Position ", "P", 0.0L, 0.0L);
    SetInputPort(true);
}

// ---- TPhidgets

TPhidgets::TPhidgets() : TPhidgets(PhidgetsRowTable[0].Device) {}

TPhidgets::TPhidgets(const TDeviceRow& row)
    : TIOInterface(row), kindRow_(FamilyRow<TPhidgetsRow>(row)), control_(TActiveXControl::Create(kindRow_.ClassId))
{
    Kind = kindRow_.Kind;
    // Built with the ports' own kind still 0: a new device shows the generic
    // pin sets until a serial number brings the device's counts.
    DOutPort = AddPhidgetPort<TPhidgets_DOutPort>(Ports, kindRow_.Initial[PhidgetOutputs]);
    DInPort = AddPhidgetPort<TPhidgets_DInPort>(Ports, kindRow_.Initial[PhidgetInputs]);
    EncoderPort = AddPhidgetPort<TPhidgets_Encoders>(Ports, kindRow_.Initial[PhidgetEncoders]);
    SensorPort = AddPhidgetPort<TPhidgets_Sensors>(Ports, kindRow_.Initial[PhidgetSensors]);
    for (const auto& port : Ports)
        static_cast<TPhidgets_Port&>(*port).Kind = Kind;
    BuildPinList();
    Address = 0;
    updatePorts();
}

TPhidgets::~TPhidgets() = default;

void TPhidgets::SetDevicePins()
{
    std::array<Integer, PhidgetPortKinds> counts{};
    // Without a serial number every kind keeps its pins (a new motor control
    // its first ones) until a number is set.
    if (Address == 0)
        return;
    if (!control_) {
        // A number but no device to ask: the motor control falls back to one
        // of each; every other kind keeps its pins.
        if (Kind != PhidgetMotorControl)
            return;
        counts.fill(1);
    } else if (!PhidgetQueryCounts(*control_, Integer(Address), kindRow_, counts)) {
        const AnsiString serial = std::to_string(Address);
        MessageBox(ByLanguage<AnsiString>(
                       "Das Gerät \""_ansi + PortName + "\" mit der Seriennummer " + serial +
                           " meldet seine Kanäle nicht. Seine Anschlüsse bleiben, wie sie waren."_ansi,
                       "The device \"" + PortName + "\" with the serial number " + serial +
                           " does not report its channels. Its pins stay as they were.",
                       "L'appareil \"" + PortName + "\" au numéro de série "_ansi + serial +
                           " n'indique pas ses canaux. Ses broches restent inchangées."_ansi),
                   "Phidgets", MB_OK | MB_ICONWARNING);
        return;
    }
    TPhidgets_Port* const ports[] = {DOutPort, DInPort, EncoderPort, SensorPort};
    for (std::size_t p = 0; p < counts.size(); ++p)
        if (ports[p])
            ports[p]->SetPinCount(Byte(counts[p]));
    BuildPinList();
}

Integer TPhidgets::showKonfigDialog()
{
    // The manager stands for the vendor's library: made only to see that it is there.
    if (!TActiveXControl::Create(PhidgetManagerClassId))
        MessageBox("Please install \"Phidgets21 library 2.1.8\" or higher from www.phidgets.com!", "Phidgets",
                   MB_OK | MB_ICONWARNING);
    return TIOInterface::showKonfigDialog();
}

std::span<const TDeviceField> TPhidgets::Fields() const
{
    return PhidgetsFields;
}

void TPhidgets::applyKonfigData()
{
    TIOInterface::applyKonfigData();
    // On every OK, the number changed or not: the device's channel counts are
    // asked again. A compiled run keeps its pins: the circuit is built on them.
    if (!IsCompiledRun)
        SetDevicePins();
    BuildPinList();
}

void TPhidgets::writeConnection(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteString(section, "Name", PortName);
    ini.WriteString(section, "SerialNo", std::to_string(Address));
}

void TPhidgets::readConnection(TCustomIniFile& ini, const AnsiString& section)
{
    if (!ini.ValueExists(section, "SerialNo"))
        return;
    Address = ini.ReadInteger(section, "SerialNo", 0);
    updatePorts();
}

void TPhidgets::SimStart()
{
    FirstTransfer = true;
    if (Address != 0 && control_) {
        control_->Call(PhidgetOpen, Integer(Address));
        if (Kind == PhidgetAdvancedServo) {
            // The servos settle before they are engaged; the circuit does not
            // step meanwhile, as the run has not started yet.
            ModuleSleep(PhidgetAdvancedServoStartMs);
            for (Integer servo = 0; servo < PhidgetServoCount; ++servo)
                control_->Put(PhidgetEngaged, servo, true);
        }
    }
    TIOInterface::SimStart();
}

void TPhidgets::SimStop()
{
    TIOInterface::SimStop();
    if (Address == 0 || !control_)
        return;
    // The advanced servo finishes its last move before it is closed.
    if (Kind == PhidgetAdvancedServo)
        ModuleSleep(PhidgetAdvancedServoStopMs);
    control_->Call(PhidgetClose);
}

void TPhidgets::MachEsJetzt()
{
    if (IsWaiting() || !control_)
        return;
    TActiveXControl& control = *control_;
    const std::size_t all = SensorPort ? SensorPort->Pins.size() : 0;
    switch (Kind) {
    case PhidgetInterfaceKit:
        if (DOutPort) {
            for (std::size_t k = 0; k < DOutPort->Pins.size(); ++k) {
                TPin& pin = DOutPort->ChannelAt(k);
                const bool high = pin.GetLogic();
                // A write that failed is tried again in the next step.
                if ((FirstTransfer || high != bool(pin.LastLevel)) && control.Put(PhidgetOutputState, Integer(k), high))
                    pin.LastLevel = high;
            }
        }
        FirstTransfer = false;
        PhidgetReadInputs(control, DInPort);
        PhidgetReadPins(control, SensorPort, 0, all, PhidgetSensorValue);
        break;
    case PhidgetTemperature:
        if (SensorPort && !SensorPort->Pins.empty())
            if (const auto ambient = PhidgetNumber(control.Get(PhidgetAmbientTemperature)))
                SensorPort->ChannelAt(0).SetValue(*ambient);
        PhidgetReadPins(control, SensorPort, 1, all, PhidgetTemperatureOf);
        break;
    case PhidgetAccelerometer:
        PhidgetReadPins(control, SensorPort, 0, all, PhidgetAcceleration);
        break;
    case PhidgetEncoder:
        PhidgetReadPins(control, SensorPort, 0, all, PhidgetPosition);
        break;
    case PhidgetServo:
    case PhidgetAdvancedServo:
        PhidgetWritePositions(control, DOutPort, Kind == PhidgetAdvancedServo);
        PhidgetReadPins(control, SensorPort, 0, all, PhidgetPosition);
        break;
    case PhidgetSpatial:
        PhidgetReadPins(control, SensorPort, 0, 3, PhidgetAcceleration);
        PhidgetReadPins(control, SensorPort, 3, 3, PhidgetAngularRate);
        PhidgetReadPins(control, SensorPort, 6, 3, PhidgetMagneticField);
        break;
    case PhidgetMotorControl:
        TransferMotors();
        break;
    default:
        break;
    }
    WaitMs(kindRow_.WaitMs);
}

void TPhidgets::TransferMotors()
{
    TActiveXControl& control = *control_;
    const std::size_t motors = DOutPort ? DOutPort->Pins.size() / std::size(PhidgetMotorPins) : 0;
    for (std::size_t m = 0; m < motors; ++m) {
        for (std::size_t j = 0; j < std::size(PhidgetMotorPins); ++j) {
            const TPhidgetMotorPin& kind = PhidgetMotorPins[j];
            TPin& pin = DOutPort->ChannelAt(m * std::size(PhidgetMotorPins) + j);
            if (kind.Direction == PinHardwareInput) {
                if (const auto value = PhidgetNumber(control.Get(kind.DispId, Integer(m))))
                    pin.SetValue(*value);
            } else if (pin.TakeChanged() &&
                       !control.Put(kind.DispId, Integer(m), double(ClampValue(pin.GetValue(), kind.Min, kind.Max)))) {
                // Not sent: sent in the next step.
                pin.Changed = true;
            }
        }
    }
    PhidgetReadInputs(control, DInPort);
    PhidgetReadPins(control, SensorPort, 0, SensorPort ? SensorPort->Pins.size() : 0, PhidgetSensorValue);
    PhidgetReadPins(control, EncoderPort, 0, EncoderPort ? EncoderPort->Pins.size() : 0, PhidgetEncoderPosition);
}
