// The Phidgets devices on the fake control of each kind: what a new device
// shows, the serial number with the count query that rebuilds its ports, the
// install check, the connection store, the transfers of each kind with their
// waits, and controls that fail, raise or report counts out of all measure.
#include "drivers/vendors/SerialModule.h"
#include "drivers/vendors/VendorFamilies.h"
#include "drivers/vendors/phidgets/IO_Phidgets.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/ActiveXControl.h"
#include "platform/AnsiText.h"
#include "platform/IniFile.h"
#include "support/DriverBench.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using TPhidgetCalls = std::vector<std::string>;
using TPhidgetCallCounts = std::map<std::string, int>;

const AnsiString PhidgetSerialRow = "Seriennummer";
const AnsiString PhidgetInstallText =
    "Please install \"Phidgets21 library 2.1.8\" or higher from www.phidgets.com!";

struct TPhidgetKindCase {
    const char* Class;
    const char* Fake;
    const char* ClassId;
    const char* Name;
    const char* Praefix;
    const char* Label;
    Byte ListAtEnd;
    Integer WaitMs;
    std::vector<std::size_t> NewPins;       // per port, in port order
    TPhidgetCalls CountReads;               // between the attachment wait and the close
    std::vector<std::size_t> DevicePins;    // per port after the fake's own counts
    TPhidgetCallCounts Step;                // the calls of a step with those pins, outputs unchanged
};

const std::vector<TPhidgetKindCase>& PhidgetKinds()
{
    static const std::vector<TPhidgetKindCase> kinds = {
        {"TPhidgets_IFK", "PhidgetIFKControl", "{50484945-4745-5453-3000-000000000003}", "Interface Kit", "IFK-",
         "IFK", 0, 10, {8, 8, 8}, {"OutputCount", "InputCount", "SensorCount"}, {16, 16, 8},
         {{"InputState", 16}, {"SensorValue", 8}}},
        {"TPhidgets_TEMP", "PhidgetTEMPControl", "{50484945-4745-5453-3000-000000000010}", "Temp. Sensor", "TMP-",
         "TEMP", 0, 100, {8}, {"TemperatureInputCount"}, {5}, {{"AmbientTemperature", 1}, {"Temperature", 4}}},
        {"TPhidgets_ACCEL", "PhidgetACCELControl", "{50484945-4745-5453-3000-000000000011}", "Accelerometer", "ACC-",
         "ACC", 1, 10, {8}, {"AxisCount"}, {3}, {{"Acceleration", 3}}},
        {"TPhidgets_Servo", "PhidgetServoControl", "{50484945-4745-5453-3000-000000000004}", "Servo", "SRV-",
         "SERVO", 1, 50, {4, 8}, {}, {8, 8}, {{"Position", 8}, {"ActualPosition", 8}}},
        {"TPhidgets_AdvancedServo", "PhidgetAdvancedServoControl", "{50484945-4745-5453-3000-00000000000C}",
         "Advanced Servo", "ASV-", "ADVSERVO", 0, 200, {4, 8}, {}, {8, 8}, {{"Position", 8}, {"ActualPosition", 8}}},
        {"TPhidgets_Encoder", "PhidgetEncoderControl", "{50484945-4745-5453-3000-00000000000E}", "Encoder", "ENC-",
         "ENC", 0, 10, {8}, {"EncoderCount"}, {4}, {{"Position", 4}}},
        {"TPhidgets_Spatial", "PhidgetSpatialControl", "{50484945-4745-5453-3000-000000000017}", "Spatial Sensor",
         "SPA-", "SPATIAL", 0, 10, {8}, {"AccelerationAxisCount", "GyroAxisCount", "CompassAxisCount"}, {9},
         {{"Acceleration", 3}, {"AngularRate", 3}, {"MagneticField", 3}}},
        {"TPhidgets_Motor", "PhidgetMotorControl", "{50484945-4745-5453-3000-00000000000B}", "Motor Control", "MCT-",
         "MOTOR", 0, 10, {1, 1, 1, 8}, {"MotorCount", "InputCount", "EncoderCount", "SensorCount"}, {8, 4, 1, 2},
         {{"Current", 2}, {"InputState", 4}, {"SensorValue", 2}, {"EncoderPosition", 1}}},
    };
    return kinds;
}

const TPhidgetKindCase& PhidgetKind(const std::string& name)
{
    for (const TPhidgetKindCase& kind : PhidgetKinds())
        if (name == kind.Class)
            return kind;
    throw std::logic_error(name);
}

// The calls by name: "OutputState[3]:=-1" counts as "OutputState".
TPhidgetCallCounts PhidgetCallCounts(const TPhidgetCalls& calls)
{
    TPhidgetCallCounts counts;
    for (const std::string& call : calls)
        ++counts[call.substr(0, call.find_first_of("([:"))];
    return counts;
}

std::vector<std::size_t> PhidgetPinCounts(const TPhidgets& device)
{
    std::vector<std::size_t> pins;
    for (const auto& port : device.Ports)
        pins.push_back(port->Pins.size());
    return pins;
}

class PhidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TDriverBench::RegisterRows(VendorDeviceRows());
        // The advanced servo's settle times pass at once unless a test looks at them.
        SetModuleSleep([](Cardinal) {});
    }
    void TearDown() override
    {
        RunOnlyMode = false;
        SetModuleSleep(nullptr);
    }

    static TPhidgets& Device(TDriverBench& bench) { return bench.DeviceAs<TPhidgets>(); }
    static void Serial(TDriverBench& bench, const AnsiString& text)
    {
        bench.Settings(TDriverBench::Ok, [&](TSettingsPage& page) { page.SetText(PhidgetSerialRow, text); });
    }
    static Extended Pin(TDriverBench& bench, TIOPort* port, std::size_t pin)
    {
        EXPECT_NE(port, nullptr);
        return port && pin < port->Pins.size() ? port->Pins[pin]->Value : -1;
    }
};

// A new device shows the generic pin sets, every kind its names; a serial
// number opens the device once for its counts, closes it and rebuilds the
// ports; a run opens it, exchanges every channel per step with the kind's
// wait that never re-enters it, and closes it at the stop.
TEST_F(PhidgetsTest, EachKindFromNewDeviceThroughItsCountsToARun)
{
    for (const TPhidgetKindCase& kind : PhidgetKinds()) {
        SCOPED_TRACE(kind.Class);
        TDriverBench bench(kind.Class, kind.Fake);
        TPhidgets& device = Device(bench);
        EXPECT_STREQ(device.ClassName(), kind.Class);
        EXPECT_EQ(device.PortName, kind.Name);
        EXPECT_EQ(device.Praefix(), kind.Praefix);
        EXPECT_EQ(device.BiboName(), AnsiString("Phidgets\r") + kind.Name);
        EXPECT_EQ(device.Beschriftung(), kind.Label);
        EXPECT_EQ(device.ListAtEnd, kind.ListAtEnd);
        EXPECT_EQ(device.Address, 0);
        EXPECT_EQ(PhidgetPinCounts(device), kind.NewPins);
        for (const auto& port : device.Ports)
            EXPECT_EQ(static_cast<TPhidgets_Port&>(*port).Kind, device.Kind);
        TFakeControlState& control = TDriverBench::Control(kind.ClassId);
        EXPECT_TRUE(control.Calls.empty());

        Serial(bench, "301234");
        TPhidgetCalls query = {"Open(301234)", "WaitForAttachment(1000)"};
        query.insert(query.end(), kind.CountReads.begin(), kind.CountReads.end());
        query.push_back("Close()");
        EXPECT_EQ(control.Calls, query);
        EXPECT_EQ(device.Address, 301234);
        EXPECT_EQ(PhidgetPinCounts(device), kind.DevicePins);
        EXPECT_EQ(device.getPinCount(), Integer(bench.Hardware().InputCount + bench.Hardware().OutputCount));
        EXPECT_TRUE(bench.RecordReadsBack());

        control.Calls.clear();
        bench.Watched = &control;
        bench.Start();
        EXPECT_EQ(control.CallsOf("Open"), (TPhidgetCalls{"Open(301234)"}));
        bench.Step();   // the first step writes every output
        for (Integer step = 0; step < 2; ++step) {
            control.Calls.clear();
            bench.IdleSteps = 0;
            bench.Step();
            EXPECT_EQ(PhidgetCallCounts(control.Calls), kind.Step) << step;
            EXPECT_GE(bench.IdleSteps, kind.WaitMs) << step;
        }
        EXPECT_EQ(bench.Reentries, 0);
        control.Calls.clear();
        bench.Stop();
        EXPECT_EQ(control.Calls, TPhidgetCalls{"Close()"});
        EXPECT_TRUE(bench.Boxes().empty());
    }
}

TEST_F(PhidgetsTest, ANewInterfaceKitShowsItsPortsInGerman)
{
    TDriverBench bench("TPhidgets_IFK", "PhidgetIFKControl");
    const TPhidgets& device = Device(bench);
    const struct {
        TIOPort* Port;
        AnsiString Caption;
        const char* Pin;
    } ports[] = {{device.DOutPort, "Digitalausgänge"_ansi, "DOut"},
                 {device.DInPort, "Digitaleingänge"_ansi, "Digital IN"},
                 {device.SensorPort, "Sensoreingänge"_ansi, "Sensor "}};
    ASSERT_EQ(device.EncoderPort, nullptr);
    for (const auto& p : ports) {
        ASSERT_NE(p.Port, nullptr);
        EXPECT_EQ(p.Port->PortName, p.Caption);
        ASSERT_EQ(p.Port->Pins.size(), 8u);
        for (std::size_t n = 0; n < 8; ++n)
            EXPECT_EQ(p.Port->Pins[n]->Description, p.Pin + std::to_string(n));
    }
}

// Counts are the device's word: none, negative and huge ones leave every
// port bounded; the spatial sensor keeps its nine axes whatever it reports.
TEST_F(PhidgetsTest, ReportedCountsOutOfMeasureKeepThePortsBounded)
{
    const struct {
        const char* Class;
        const char* Count;
        Integer Reported;
        std::vector<std::size_t> Pins;
    } cases[] = {
        {"TPhidgets_IFK", "OutputCount", 0, {0, 16, 8}},
        {"TPhidgets_IFK", "OutputCount", -7, {0, 16, 8}},
        {"TPhidgets_IFK", "SensorCount", 100000, {16, 16, 255}},
        {"TPhidgets_Motor", "MotorCount", 1 << 30, {4 * 255, 4, 1, 2}},
        {"TPhidgets_Motor", "MotorCount", -1, {0, 4, 1, 2}},
        {"TPhidgets_TEMP", "TemperatureInputCount", -3, {1}},
        {"TPhidgets_TEMP", "TemperatureInputCount", 254, {255}},
        {"TPhidgets_TEMP", "TemperatureInputCount", 100000, {255}},
        {"TPhidgets_Spatial", "GyroAxisCount", 0, {9}},
        {"TPhidgets_Spatial", "GyroAxisCount", 0x7FFFFFFF, {9}},
        {"TPhidgets_Encoder", "EncoderCount", 0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Class << " " << c.Count << " " << c.Reported);
        const TPhidgetKindCase& kind = PhidgetKind(c.Class);
        TDriverBench bench(kind.Class, kind.Fake);
        TDriverBench::Control(kind.ClassId).Replies[c.Count] = {TOleValue(c.Reported)};
        Serial(bench, "7");
        EXPECT_EQ(PhidgetPinCounts(Device(bench)), c.Pins);
        // The ambient temperature stays first.
        if (Device(bench).Kind == PhidgetTemperature) {
            EXPECT_EQ(Device(bench).SensorPort->Pins[0]->ShortName, "TA");
        }
        EXPECT_TRUE(bench.RecordReadsBack());
        bench.Start();
        bench.Step(2);
        bench.Stop();
    }
}

// The device opened for its counts is closed again on every path; a query
// that fails or raises anywhere leaves the ports with their pins.
TEST_F(PhidgetsTest, ACountQueryThatFailsClosesTheDeviceKeepsThePinsAndSaysSo)
{
    const struct {
        const char* What;
        const char* Name;
        bool Raises;
        std::optional<TOleValue> Reply;
        std::size_t Calls;   // up to the close
    } cases[] = {
        {"open raises", "Open", true, {}, 1},
        {"open fails", "Open", false, std::nullopt, 1},
        {"not attached", "WaitForAttachment", true, {}, 2},
        {"count raises", "InputCount", true, {}, 4},
        {"count fails", "SensorCount", false, std::nullopt, 5},
        {"count of another type", "OutputCount", false, TOleValue(2.0), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TDriverBench bench("TPhidgets_IFK", "PhidgetIFKControl");
        TFakeControlState& control = TDriverBench::Control(PhidgetKind("TPhidgets_IFK").ClassId);
        control.Clear();
        if (c.Raises)
            control.Raising = {c.Name};
        else
            control.Replies[c.Name] = {c.Reply};
        Serial(bench, "99");
        EXPECT_EQ(Device(bench).Address, 99);
        EXPECT_EQ(PhidgetPinCounts(Device(bench)), (std::vector<std::size_t>{8, 8, 8}));
        ASSERT_EQ(control.Calls.size(), c.Calls + 1);
        EXPECT_EQ(control.Calls.back(), "Close()");
        // One message names the device.
        EXPECT_EQ(bench.Boxes(), std::vector<AnsiString>{"Das Gerät \"Interface Kit\" mit der Seriennummer 99 meldet "
                                                         "seine Kanäle nicht. Seine Anschlüsse bleiben, wie sie "
                                                         "waren."_ansi});
    }
}

// The serial number is a decimal number: a text that is none is refused with
// the old number and pins kept. In a compiled run the number changes but the
// ports stay as the circuit was built on them.
TEST_F(PhidgetsTest, SerialNumberRowRefusalAndCompiledRun)
{
    TDriverBench bench("TPhidgets_Motor", "PhidgetMotorControl");
    TFakeControlState& control = TDriverBench::Control(PhidgetKind("TPhidgets_Motor").ClassId);
    bench.Settings(TDriverBench::Cancel);
    ASSERT_FALSE(bench.LastRows.empty());
    EXPECT_EQ(bench.LastRows[0].Caption, PhidgetSerialRow);
    EXPECT_EQ(bench.LastRows[0].Kind, TSettingsRow::TKind::Edit);
    EXPECT_EQ(bench.LastRows[0].Text, "0");
    EXPECT_TRUE(control.Calls.empty());
    Serial(bench, " 4711 ");
    EXPECT_EQ(Device(bench).Address, 4711);
    for (const char* text : {"x", "", "12a", "1.5", "0x10"}) {
        SCOPED_TRACE(text);
        control.Calls.clear();
        Serial(bench, text);
        EXPECT_TRUE(bench.StayedOpen);
        EXPECT_EQ(Device(bench).Address, 4711);
        EXPECT_EQ(PhidgetPinCounts(Device(bench)), PhidgetKind("TPhidgets_Motor").DevicePins);
        EXPECT_TRUE(control.Calls.empty());
    }
    EXPECT_TRUE(bench.CancelRestores([](TSettingsPage& page) { page.SetText(PhidgetSerialRow, "5"); }));

    RunOnlyMode = true;
    control.Replies["MotorCount"] = {TOleValue(Integer(1))};
    control.Calls.clear();
    Serial(bench, "815");
    RunOnlyMode = false;
    EXPECT_EQ(Device(bench).Address, 815);
    EXPECT_EQ(PhidgetPinCounts(Device(bench)), PhidgetKind("TPhidgets_Motor").DevicePins);
    EXPECT_TRUE(control.Calls.empty());
}

// A settings confirmation without a serial number keeps every kind's pins
// (a new motor control its first ones); with a number but no control to ask,
// the motor control rebuilds its ports with one of each, one motor of four
// pins, and every other kind keeps the pins it has.
TEST_F(PhidgetsTest, WithoutADeviceToAskOnlyTheMotorControlFallsBackToOneOfEach)
{
    const struct {
        const char* Class;
        const char* Fake;   // nullptr: no library, no control
        std::vector<const char*> Serials;
        std::vector<std::size_t> Pins;
    } cases[] = {
        {"TPhidgets_Motor", "PhidgetMotorControl", {"0"}, PhidgetKind("TPhidgets_Motor").NewPins},
        {"TPhidgets_Motor", nullptr, {"0"}, PhidgetKind("TPhidgets_Motor").NewPins},
        {"TPhidgets_Motor", nullptr, {"5"}, {4, 1, 1, 1}},
        {"TPhidgets_Motor", nullptr, {"5", "0"}, {4, 1, 1, 1}},
        {"TPhidgets_IFK", "PhidgetIFKControl", {"2", "0"}, PhidgetKind("TPhidgets_IFK").DevicePins},
        {"TPhidgets_IFK", nullptr, {"5"}, PhidgetKind("TPhidgets_IFK").NewPins},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + (c.Fake ? "" : " without the library"));
        TDriverBench bench(c.Class, c.Fake);
        TFakeControlState* control = c.Fake ? &TDriverBench::Control(PhidgetKind(c.Class).ClassId) : nullptr;
        for (const char* serial : c.Serials) {
            if (control)
                control->Calls.clear();
            Serial(bench, serial);
        }
        EXPECT_EQ(PhidgetPinCounts(Device(bench)), c.Pins);
        if (control) {
            EXPECT_TRUE(control->Calls.empty());
        }
        EXPECT_EQ(Device(bench).getPinCount(), Integer(bench.Hardware().InputCount + bench.Hardware().OutputCount));
    }
    TDriverBench bench("TPhidgets_Motor", nullptr);
    Serial(bench, "5");
    const TPhidgets_DOutPort& motors = *Device(bench).DOutPort;
    ASSERT_EQ(motors.Pins.size(), 4u);
    EXPECT_EQ(motors.Pins[0]->Description, "Mot 0 Velocity [%]");
    EXPECT_EQ(motors.Pins[3]->ShortName, "C0");
    EXPECT_EQ(motors.Pins[3]->Direction, PinHardwareInput);
}

// "Name" and "SerialNo" in decimal; a store without "SerialNo" keeps the
// number, the ports are not rebuilt from a store.
TEST_F(PhidgetsTest, ConnectionStoreKeepsTheSerialNumberWithoutItsKey)
{
    TDriverBench bench("TPhidgets_Encoder", "PhidgetEncoderControl");
    Serial(bench, "123456");
    QTemporaryDir folder;
    TIniFile ini(QStringToAnsi(folder.filePath("links.ini")));
    bench.Device().writeConnection(ini, "1");
    EXPECT_EQ(ini.ReadString("1", "Name", ""), "Encoder");
    EXPECT_EQ(ini.ReadString("1", "SerialNo", ""), "123456");
    ini.WriteString("2", "Name", "Encoder");
    bench.Device().readConnection(ini, "2");
    EXPECT_EQ(Device(bench).Address, 123456);
    ini.WriteString("2", "SerialNo", "77");
    TDriverBench::Control(PhidgetKind("TPhidgets_Encoder").ClassId).Calls.clear();
    bench.Device().readConnection(ini, "2");
    EXPECT_EQ(Device(bench).Address, 77);
    EXPECT_TRUE(TDriverBench::Control(PhidgetKind("TPhidgets_Encoder").ClassId).Calls.empty());
    bench.Start();
    bench.Stop();
    EXPECT_EQ(TDriverBench::Control(PhidgetKind("TPhidgets_Encoder").ClassId).CallsOf("Open"),
              TPhidgetCalls{"Open(77)"});
}

// The settings check for the vendor's library through its manager each time
// they open and still show the page; without the library the device starts
// and stops without a call.
TEST_F(PhidgetsTest, InstallCheckWarnsEachTimeTheSettingsOpenWithoutTheLibrary)
{
    const struct {
        const char* Fake;
        bool Warns;
        bool HasControl;
    } cases[] = {{nullptr, true, false}, {"PhidgetIFKWithoutManager", true, true}, {"PhidgetIFKControl", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fake ? c.Fake : "no library");
        TDriverBench bench("TPhidgets_IFK", c.Fake);
        EXPECT_EQ(Device(bench).Control() != nullptr, c.HasControl);
        bench.Settings(TDriverBench::Cancel);
        EXPECT_FALSE(bench.LastRows.empty());
        Serial(bench, "5");
        EXPECT_EQ(Device(bench).Address, 5);
        const std::vector<AnsiString> warnings(c.Warns ? 2 : 0, PhidgetInstallText);
        EXPECT_EQ(bench.Boxes(), warnings);
        bench.Start();
        bench.Step(3);
        bench.Stop();
        EXPECT_TRUE(bench.RecordReadsBack());
        if (!c.HasControl) {
            EXPECT_EQ(PhidgetPinCounts(Device(bench)), PhidgetKind("TPhidgets_IFK").NewPins);
        }
    }
}

// The first step after the start writes every output, one that is high at
// that step whatever its level at the start; then only a change is written.
// An input the device reports true shows 0.0.
TEST_F(PhidgetsTest, InterfaceKitWritesOutputsOnChangeAndInvertsItsInputs)
{
    TDriverBench bench("TPhidgets_IFK", "PhidgetIFKControl");
    TFakeControlState& control = TDriverBench::Control(PhidgetKind("TPhidgets_IFK").ClassId);
    control.Replies["OutputCount"] = {TOleValue(Integer(2))};
    control.Replies["InputCount"] = {TOleValue(Integer(2))};
    control.Replies["SensorCount"] = {TOleValue(Integer(1))};
    Serial(bench, "1");
    bench.SetInput(1, true);
    bench.Start();
    control.Calls.clear();
    control.Replies["InputState"] = {true, false};
    control.Replies["SensorValue"] = {TOleValue(Integer(512))};
    bench.Step();
    EXPECT_EQ(control.Calls, (TPhidgetCalls{"OutputState[0]:=0", "OutputState[1]:=-1", "InputState[0]",
                                             "InputState[1]", "SensorValue[0]"}));
    TPhidgets& device = Device(bench);
    EXPECT_EQ(Pin(bench, device.DInPort, 0), 0.0L);
    EXPECT_EQ(Pin(bench, device.DInPort, 1), 5.0L);
    EXPECT_EQ(Pin(bench, device.SensorPort, 0), 512.0L);
    control.Calls.clear();
    bench.Step();
    EXPECT_TRUE(control.CallsOf("OutputState").empty());
    bench.SetInput(1, false);
    bench.SetInput(0, true);
    bench.Step();
    EXPECT_EQ(control.CallsOf("OutputState"), (TPhidgetCalls{"OutputState[0]:=-1", "OutputState[1]:=0"}));
    bench.Stop();
}

// Pin 0 is the ambient temperature; pin k the device's input k - 1.
TEST_F(PhidgetsTest, TemperatureSensorHasTheAmbientTemperatureFirst)
{
    TDriverBench bench("TPhidgets_TEMP", "PhidgetTEMPControl");
    TFakeControlState& control = TDriverBench::Control(PhidgetKind("TPhidgets_TEMP").ClassId);
    control.Replies["TemperatureInputCount"] = {TOleValue(Integer(2))};
    Serial(bench, "3");
    bench.Start();
    control.Calls.clear();
    control.Replies["AmbientTemperature"] = {21.5};
    control.Replies["Temperature"] = {80.25, -12.0};
    bench.Step();
    EXPECT_EQ(control.Calls, (TPhidgetCalls{"AmbientTemperature", "Temperature[0]", "Temperature[1]"}));
    const TPhidgets& device = Device(bench);
    EXPECT_EQ(Pin(bench, device.SensorPort, 0), 21.5L);
    EXPECT_EQ(Pin(bench, device.SensorPort, 1), 80.25L);
    EXPECT_EQ(Pin(bench, device.SensorPort, 2), -12.0L);
    bench.Stop();
}

// Positions are written every step; the advanced servo's are held to
// 0 .. 180. The spatial sensor's three sensors fill its nine pins in turn.
TEST_F(PhidgetsTest, ServoPositionsAndSpatialAxes)
{
    for (const char* name : {"TPhidgets_Servo", "TPhidgets_AdvancedServo"}) {
        SCOPED_TRACE(name);
        const bool advanced = std::string(name) == "TPhidgets_AdvancedServo";
        TDriverBench bench(name, PhidgetKind(name).Fake);
        TFakeControlState& control = TDriverBench::Control(PhidgetKind(name).ClassId);
        Serial(bench, "8");
        bench.SetInputValue(0, 200.0L);
        bench.SetInputValue(1, -5.0L);
        bench.SetInputValue(2, 90.5L);
        bench.Start();
        for (Integer step = 0; step < 2; ++step) {
            control.Calls.clear();
            control.Replies["ActualPosition"] = {33.0 + step};
            bench.Step();
            EXPECT_EQ(Pin(bench, Device(bench).SensorPort, 0), 33.0L + step);
            const TPhidgetCalls written(control.Calls.begin(), control.Calls.begin() + 4);
            EXPECT_EQ(written, advanced ? (TPhidgetCalls{"Position[0]:=180", "Position[1]:=0", "Position[2]:=90.5",
                                                         "Position[3]:=0"})
                                        : (TPhidgetCalls{"Position[0]:=200", "Position[1]:=-5",
                                                         "Position[2]:=90.5", "Position[3]:=0"}))
                << step;
        }
        bench.Stop();
    }

    TDriverBench bench("TPhidgets_Spatial", "PhidgetSpatialControl");
    TFakeControlState& control = TDriverBench::Control(PhidgetKind("TPhidgets_Spatial").ClassId);
    Serial(bench, "9");
    bench.Start();
    control.Calls.clear();
    control.Replies["Acceleration"] = {1.0, 2.0, 3.0};
    control.Replies["AngularRate"] = {4.0, 5.0, 6.0};
    control.Replies["MagneticField"] = {7.0, 8.0, 9.0};
    bench.Step();
    EXPECT_EQ(control.Calls,
              (TPhidgetCalls{"Acceleration[0]", "Acceleration[1]", "Acceleration[2]", "AngularRate[0]",
                             "AngularRate[1]", "AngularRate[2]", "MagneticField[0]", "MagneticField[1]",
                             "MagneticField[2]"}));
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_EQ(Pin(bench, Device(bench).SensorPort, k), Extended(k + 1)) << k;
    bench.Stop();
}

// Velocity, acceleration and braking are sent, held to their ranges, only
// when their pin changed; the current is read every step; a pin count that
// is no multiple of four serves only the complete motors.
TEST_F(PhidgetsTest, MotorSettingsAreSentOnlyWhenTheyChange)
{
    TDriverBench bench("TPhidgets_Motor", "PhidgetMotorControl");
    TFakeControlState& control = TDriverBench::Control(PhidgetKind("TPhidgets_Motor").ClassId);
    Serial(bench, "2");
    bench.Start();
    bench.Step();
    EXPECT_TRUE(control.CallsOf("Velocity").empty());
    // The component's inputs: V0, A0, B0, V1, A1, B1.
    bench.SetInputValue(0, 150.0L);
    bench.SetInputValue(1, 10.0L);
    bench.SetInputValue(5, 50.0L);
    control.Calls.clear();
    control.Replies["Current"] = {1.25, 0.5};
    bench.Step();
    EXPECT_EQ(control.Calls, (TPhidgetCalls{"Velocity[0]:=100", "Acceleration[0]:=24.51", "Current[0]",
                                             "Braking[1]:=50", "Current[1]", "InputState[0]", "InputState[1]",
                                             "InputState[2]", "InputState[3]", "SensorValue[0]", "SensorValue[1]",
                                             "EncoderPosition[0]"}));
    const TPhidgets& device = Device(bench);
    EXPECT_EQ(Pin(bench, device.DOutPort, 3), 1.25L);
    EXPECT_EQ(Pin(bench, device.DOutPort, 7), 0.5L);
    control.Calls.clear();
    bench.Step();
    EXPECT_EQ(PhidgetCallCounts(control.Calls), PhidgetKind("TPhidgets_Motor").Step);
    // A send that fails is sent again in the next step.
    bench.SetInputValue(0, -20.0L);
    control.Replies["Velocity"] = {std::nullopt};
    bench.Step();
    control.Calls.clear();
    bench.Step();
    EXPECT_EQ(control.CallsOf("Velocity"), TPhidgetCalls{"Velocity[0]:=-20"});

    // Seven pins: the second motor is incomplete and left alone.
    Device(bench).DOutPort->Pins.pop_back();
    Device(bench).BuildPinList();
    bench.SetInputValue(3, 70.0L);
    bench.SetInputValue(0, 30.0L);
    control.Calls.clear();
    bench.Step();
    EXPECT_EQ(control.CallsOf("Velocity"), TPhidgetCalls{"Velocity[0]:=30"});
    EXPECT_EQ(control.CallsOf("Current"), TPhidgetCalls{"Current[0]"});
    bench.Stop();
}

// The advanced servo settles 800 ms after its open, before the run starts,
// and 500 ms after the run stopped, before its close: the thread pauses and
// the circuit does not step.
TEST_F(PhidgetsTest, AdvancedServoPausesWithoutSteppingTheCircuit)
{
    TDriverBench bench("TPhidgets_AdvancedServo", "PhidgetAdvancedServoControl");
    TFakeControlState& control = TDriverBench::Control(PhidgetKind("TPhidgets_AdvancedServo").ClassId);
    Serial(bench, "11");
    control.Calls.clear();
    std::vector<std::string> pauses;
    SetModuleSleep([&](Cardinal ms) {
        pauses.push_back(std::to_string(ms) + " ms after " + control.Calls.back() + ", running " +
                         std::to_string(Device(bench).DOutPort->Running));
        bench.Clock().AdvanceMs(ms);
    });
    bench.Start();
    EXPECT_EQ(bench.IdleSteps, 0);
    TPhidgetCalls start = {"Open(11)"};
    for (Integer servo = 0; servo < 8; ++servo)
        start.push_back("Engaged[" + std::to_string(servo) + "]:=-1");
    EXPECT_EQ(control.Calls, start);
    bench.Step();
    control.Calls.clear();
    control.Calls.push_back("the last step");
    bench.IdleSteps = 0;
    bench.Stop();
    SetModuleSleep(nullptr);
    EXPECT_EQ(bench.IdleSteps, 0);
    EXPECT_EQ(control.Calls, (TPhidgetCalls{"the last step", "Close()"}));
    EXPECT_EQ(pauses, (std::vector<std::string>{"800 ms after Open(11), running 0",
                                                "500 ms after the last step, running 0"}));
}

// A device unplugged during a run: every call raises. The pins keep their
// values, the run goes on, and an output that could not be written is
// written once the device answers again.
TEST_F(PhidgetsTest, RaisingCallsKeepThePinsAndTheRunGoesOn)
{
    TDriverBench bench("TPhidgets_IFK", "PhidgetIFKControl");
    TFakeControlState& control = TDriverBench::Control(PhidgetKind("TPhidgets_IFK").ClassId);
    Serial(bench, "1");
    bench.Start();
    control.Replies["InputState"] = {true};
    control.Replies["SensorValue"] = {TOleValue(Integer(700)), TOleValue(Integer(0)), TOleValue(Integer(701))};
    bench.Step();
    control.Raising = {"OutputState", "InputState", "SensorValue"};
    bench.SetInput(2, true);
    bench.Step(3);
    const TPhidgets& device = Device(bench);
    EXPECT_EQ(Pin(bench, device.DInPort, 0), 0.0L);
    EXPECT_EQ(Pin(bench, device.SensorPort, 0), 700.0L);
    EXPECT_TRUE(device.Running);
    control.Raising.clear();
    control.Replies["SensorValue"] = {TOleValue(Integer(35)), TOleValue(Integer(36)), std::nullopt};
    control.Calls.clear();
    bench.Step();
    EXPECT_EQ(control.CallsOf("OutputState"), TPhidgetCalls{"OutputState[2]:=-1"});
    EXPECT_EQ(Pin(bench, device.SensorPort, 0), 35.0L);
    EXPECT_EQ(Pin(bench, device.SensorPort, 1), 36.0L);
    EXPECT_EQ(Pin(bench, device.SensorPort, 2), 701.0L);
    bench.Stop();
}

// A device read from a project shows the pins stored with it.
TEST_F(PhidgetsTest, ARecordKeepsTheDevicePins)
{
    TDriverBench bench("TPhidgets_Motor", "PhidgetMotorControl");
    Serial(bench, "21");
    const std::vector<Byte> record = bench.Record();
    TDriverBench reread("TPhidgets_Motor", "PhidgetMotorControl");
    reread.ReadRecord(record);
    EXPECT_EQ(Device(reread).Address, 21);
    EXPECT_EQ(PhidgetPinCounts(Device(reread)), PhidgetKind("TPhidgets_Motor").DevicePins);
    EXPECT_EQ(Device(reread).DOutPort->Pins[3]->Direction, PinHardwareInput);
    EXPECT_EQ(Device(reread).DOutPort->Pins[4]->Direction, PinHardwareOutput);
}

// Each kind on its own control, so its page shows without the warning.
TEST_F(PhidgetsTest, SettingsAndSymbolsToLookAt)
{
    const std::vector<const TDeviceRow*> rows = PhidgetsRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!LookAtRows({rows[i]}, PhidgetKinds()[i].Fake))
            GTEST_SKIP() << "ZK_LOOK_DIR not set";
}

} // namespace
