// The Phidgets ports' pin sets by device kind and count, in three languages:
// what a port shows after the device reported its channel counts.
#include "drivers/vendors/phidgets/IO_Phidgets.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One row of the table: which port to build, the kind and count it is given, and what it must show
// afterwards. The expected values stand as literals, so nothing here is worked out the way the
// port does it.
struct TPhidgetsPortCase {
    const char* What;
    // A factory instead of a finished port, so that each language run starts with a port that
    // carries no caption or pins from the run before.
    std::function<std::unique_ptr<TPhidgets_Port>()> Make;
    Byte Kind;
    Byte Count;
    // Indexed by LanguageIndex: 0 German, 1 English, 2 French.
    AnsiString Caption[3];
    // Kept apart from Count because the two can differ: the spatial rows report 0 and 255 and both
    // expect 9.
    std::size_t Pins;
    // The first and last pin: description, short name, range, direction.
    AnsiString First, FirstShort, Last, LastShort;
    // Compared with every pin of the port, not just the first and last, so a row only fits a port
    // whose pins all share one range and direction.
    Extended Min, Max;
    bool Input;
    // Needed where a pin description itself is translated: the sensors are "Sensor 0" in languages
    // 0 and 1 but "Sondes 0" in 2, while First and Last hold a single text.
    Integer Language = -1;   // the one language the case holds for; -1 every one
};

// Gives each port class a plain function of the same signature, which the Make member can hold;
// the pointer to P converts to the base pointer on return.
template <class P>
std::unique_ptr<TPhidgets_Port> MakePhidgetsPort()
{
    return std::make_unique<P>();
}

// Runs each row under each language it holds for, building a new port every time, and compares
// caption, direction flag, pin count, the names at both ends and the range of all pins.
TEST(PhidgetsPortsTest, PinSetsByKindAndCountInThreeLanguages)
{
    const AnsiString motors[3] = {"Motoren", "Motors", "Moteurs"};
    const AnsiString outputs[3] = {"Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales"};
    const AnsiString inputs[3] = {"Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi};
    const AnsiString sensors[3] = {"Sensoreingänge"_ansi, "Sensor inputs", "Entrées sondes"_ansi};
    // Pins are numbered from 0, so a count of 16 ends at DOut15. The ambient sensor is included in
    // the temperature count: 5 pins begin with it and end at "Temp. 4".
    const TPhidgetsPortCase cases[] = {
        {"kit outputs", MakePhidgetsPort<TPhidgets_DOutPort>, PhidgetInterfaceKit, 16, {outputs[0], outputs[1], outputs[2]},
         16, "DOut0", "DO0", "DOut15", "DO15", 0, 5, false},
        {"servo motors", MakePhidgetsPort<TPhidgets_DOutPort>, PhidgetServo, 4, {motors[0], motors[1], motors[2]}, 4,
         "Mot 0", "M0", "Mot 3", "M3", -23, 232, false},
        {"advanced servo motors", MakePhidgetsPort<TPhidgets_DOutPort>, PhidgetAdvancedServo, 8,
         {motors[0], motors[1], motors[2]}, 8, "Mot 0", "M0", "Mot 7", "M7", -23, 232, false},
        {"no outputs", MakePhidgetsPort<TPhidgets_DOutPort>, PhidgetInterfaceKit, 0,
         {outputs[0], outputs[1], outputs[2]}, 0, "", "", "", "", 0, 0, false},
        {"kit inputs", MakePhidgetsPort<TPhidgets_DInPort>, PhidgetMotorControl, 2, {inputs[0], inputs[1], inputs[2]},
         2, "Digital IN0", "DI0", "Digital IN1", "DI1", 0, 5, true},
        {"kit sensors", MakePhidgetsPort<TPhidgets_Sensors>, PhidgetInterfaceKit, 8,
         {sensors[0], sensors[1], sensors[2]}, 8, "Sensor 0", "S0", "Sensor 7", "S7", 0, 5, true, 0},
        {"kit sensors", MakePhidgetsPort<TPhidgets_Sensors>, PhidgetInterfaceKit, 8,
         {sensors[0], sensors[1], sensors[2]}, 8, "Sensor 0", "S0", "Sensor 7", "S7", 0, 5, true, 1},
        {"kit sensors", MakePhidgetsPort<TPhidgets_Sensors>, PhidgetInterfaceKit, 8,
         {sensors[0], sensors[1], sensors[2]}, 8, "Sondes 0", "S0", "Sondes 7", "S7", 0, 5, true, 2},
        {"temperatures", MakePhidgetsPort<TPhidgets_Sensors>, PhidgetTemperature, 5,
         {"Temp. Sensor", "Temp. Sensor", "Temp. Sensor"}, 5, "Ambient Temp.", "TA", "Temp. 4", "T4", 0, 0, true},
        {"servo positions", MakePhidgetsPort<TPhidgets_Sensors>, PhidgetServo, 8, {"Position", "Position", "Position"},
         8, "Position 0", "P0", "Position 7", "P7", -23, 232, true},
        // The spatial sensor keeps its nine axes whatever the device reports.
        {"spatial, none reported", MakePhidgetsPort<TPhidgets_Sensors>, PhidgetSpatial, 0,
         {"Spatial Sensor", "Spatial Sensor", "Spatial Sensor"}, 9, "Acceleration X", "AX", "Magnetic field Z", "MZ",
         0, 0, true},
        {"spatial, 255 reported", MakePhidgetsPort<TPhidgets_Sensors>, PhidgetSpatial, 255,
         {"Spatial Sensor", "Spatial Sensor", "Spatial Sensor"}, 9, "Acceleration X", "AX", "Magnetic field Z", "MZ",
         0, 0, true},
        {"encoders", MakePhidgetsPort<TPhidgets_Encoders>, PhidgetMotorControl, 3,
         {"Encoders", "Encoders", "Encoders"}, 3, "Position 0", "P0", "Position 2", "P2", 0, 0, true},
    };
    for (const auto& c : cases) {
        for (const Byte language : {0, 1, 2}) {
            if (c.Language >= 0 && c.Language != language)
                continue;
            SCOPED_TRACE(testing::Message() << c.What << " " << int(language));
            // The language is global state and has to be set before the port is made and its pins
            // are built, as both happen under it.
            LanguageIndex = language;
            const std::unique_ptr<TPhidgets_Port> port = c.Make();
            // Must precede SetPinCount, which receives only the number: the same class gives
            // "DOut0" with 0 to 5 for a kit and "Mot 0" with -23 to 232 for a servo.
            port->Kind = c.Kind;
            // Built twice: the second count replaces the first pins.
            port->SetPinCount(3);
            port->SetPinCount(c.Count);
            EXPECT_EQ(port->PortName, c.Caption[language]);
            EXPECT_EQ(port->IsInputPort, c.Input);
            // An assertion that ends the test, because front() and back() below are undefined on
            // an empty list.
            ASSERT_EQ(port->Pins.size(), c.Pins);
            // With a count of 0 the caption and direction have been checked by now, and there is
            // no pin left to look at.
            if (c.Pins == 0)
                continue;
            EXPECT_EQ(port->Pins.front()->Description, c.First);
            EXPECT_EQ(port->Pins.front()->ShortName, c.FirstShort);
            EXPECT_EQ(port->Pins.back()->Description, c.Last);
            EXPECT_EQ(port->Pins.back()->ShortName, c.LastShort);
            for (const auto& pin : port->Pins) {
                EXPECT_EQ(pin->Min, c.Min);
                EXPECT_EQ(pin->Max, c.Max);
                EXPECT_EQ(pin->Direction, c.Input ? PinHardwareInput : PinHardwareOutput);
            }
        }
    }
    // Back to German for the tests that follow in the same process; the next one expects "Motoren"
    // without setting a language.
    LanguageIndex = 0;
}

// A motor control's four pins per motor: three settings out, the current in;
// the port's own direction flag is left alone.
TEST(PhidgetsPortsTest, MotorControlHasFourPinsPerMotorEachWithItsDirection)
{
    TPhidgets_DOutPort port;
    port.Kind = PhidgetMotorControl;
    // The opposite of what the table expects for this class with other kinds, so the check after
    // SetPinCount would notice if the flag were overwritten.
    port.SetInputPort(true);
    port.SetPinCount(2);
    EXPECT_EQ(port.PortName, "Motoren");
    EXPECT_TRUE(port.IsInputPort);
    // Pins are grouped by motor, so function f of motor m sits at index 4 * m + f: the current of
    // motor 1 is 4 * 1 + 3 = 7.
    const struct {
        const char* Description;
        const char* Short;
        // The comparison is exact and 24.51 has no exact binary form, hence the L suffix in the
        // rows: a double literal could differ from the value in a wider Extended.
        Extended Min, Max;
        Byte Direction;
    } pins[] = {
        {"Mot 0 Velocity [%]", "V0", -100, 100, PinHardwareOutput},
        {"Mot 0 Acceleration [%/s²]"_ansi, "A0", 24.51L, 6250, PinHardwareOutput},
        {"Mot 0 Brake [%/s²]"_ansi, "B0", 0, 100, PinHardwareOutput},
        {"Mot 0 Current [A]", "C0", 0, 100, PinHardwareInput},
        {"Mot 1 Velocity [%]", "V1", -100, 100, PinHardwareOutput},
        {"Mot 1 Acceleration [%/s²]"_ansi, "A1", 24.51L, 6250, PinHardwareOutput},
        {"Mot 1 Brake [%/s²]"_ansi, "B1", 0, 100, PinHardwareOutput},
        {"Mot 1 Current [A]", "C1", 0, 100, PinHardwareInput},
    };
    // Stops here on a wrong size, since the loop indexes both lists with the same i.
    ASSERT_EQ(port.Pins.size(), std::size(pins));
    for (std::size_t i = 0; i < std::size(pins); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(port.Pins[i]->Description, pins[i].Description);
        EXPECT_EQ(port.Pins[i]->ShortName, pins[i].Short);
        EXPECT_EQ(port.Pins[i]->Min, pins[i].Min);
        EXPECT_EQ(port.Pins[i]->Max, pins[i].Max);
        EXPECT_EQ(port.Pins[i]->Direction, pins[i].Direction);
    }
    // A count of 0 removes the pins but leaves the caption in place.
    port.SetPinCount(0);
    EXPECT_TRUE(port.Pins.empty());
    EXPECT_EQ(port.PortName, "Motoren");
}

// The start primes every output's last level with the inverse of its state:
// an output already high at the first step differs from it and is written.
TEST(PhidgetsPortsTest, StartPrimesEveryOutputToBeWritten)
{
    // The three pins cover a low output left as created, a high one, and one exactly on the
    // threshold.
    TPhidgets_DOutPort port;
    port.SetPinCount(3);
    port.Pins[1]->SetLogic(true);
    port.Pins[2]->SetValue(2.5L);   // not above 2.5: low
    // Starts from "nothing changed", where the last level equals the state, so the inverted values
    // checked below can only come from SimStart.
    for (const auto& pin : port.Pins)
        pin->LastLevel = pin->GetLogic();
    port.SimStart();
    EXPECT_EQ(port.Pins[0]->LastLevel, 1);
    EXPECT_EQ(port.Pins[1]->LastLevel, 0);
    EXPECT_EQ(port.Pins[2]->LastLevel, 1);
    port.SimStop();
}

} // namespace
