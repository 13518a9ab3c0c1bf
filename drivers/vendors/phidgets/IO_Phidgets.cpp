#include "drivers/vendors/phidgets/IO_Phidgets.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"

#include <string>

namespace {

constexpr Extended PhidgetServoMin = -23.0L;
constexpr Extended PhidgetServoMax = 232.0L;

// The four pins of a motor: description suffix, short letter, range, direction.
struct TPhidgetMotorPin {
    const char* Suffix;
    const char* Letter;
    Extended Min, Max;
    Byte Direction;
};
const TPhidgetMotorPin PhidgetMotorPins[] = {
    {" Velocity [%]", "V", -100.0L, 100.0L, PinHardwareOutput},
    {" Acceleration [%/s²]"_ansi, "A", 24.51L, 6250.0L, PinHardwareOutput},
    {" Brake [%/s²]"_ansi, "B", 0.0L, 100.0L, PinHardwareOutput},
    {" Current [A]", "C", 0.0L, 100.0L, PinHardwareInput},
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

} // namespace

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
