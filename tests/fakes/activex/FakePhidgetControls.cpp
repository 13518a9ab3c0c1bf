// The Phidgets controls as fakes, one plug-in per kind with the manager
// beside it (the vendor's library installed). Every control opens, waits for
// its device and closes alike; its count properties report a typical device
// unless the test scripts other counts; readings are 0 unless scripted.
#include "fakes/FakeActiveXControl.h"

#include <initializer_list>
#include <string_view>
#include <vector>

using namespace FakeOle;

namespace {

// The count is a template argument, so each instantiation is a plain function that fits the same
// table slot as the capture-free lambdas of the other fakes; PhidgetReports<16> answers 16.
template <Integer N>
bool PhidgetReports(std::span<TOleValue>, TOleValue& result)
{
    result = N;
    return true;
}

// Puts the three shared rows, ids 1 to 3, before the control's own. The ids passed in below start
// at 256, so they do not collide with the shared ones; the interface kit ends up with 3 + 6 = 9
// rows.
std::vector<TFakeDispatch> PhidgetControl(std::initializer_list<TFakeDispatch> own)
{
    std::vector<TFakeDispatch> table = {
        {1, Method, "Open", {I4}},
        {2, Method, "WaitForAttachment", {I4}},
        {3, Method, "Close", {}},
    };
    table.insert(table.end(), own);
    return table;
}

// An id has a meaning only within its table: 266 is InputCount here and in the motor table, but
// 267 is SensorCount here and EncoderCount there.
const std::vector<TFakeDispatch> PhidgetInterfaceKitTable = PhidgetControl({
    {265, Get, "OutputCount", {}, I4, PhidgetReports<16>},
    {266, Get, "InputCount", {}, I4, PhidgetReports<16>},
    {267, Get, "SensorCount", {}, I4, PhidgetReports<8>},
    {300, Put, "OutputState", {I4, Bool}},
    {301, Get, "InputState", {I4}, Bool},
    {302, Get, "SensorValue", {I4}, I4},
});

const std::vector<TFakeDispatch> PhidgetAccelerometerTable = PhidgetControl({
    {261, Get, "AxisCount", {}, I4, PhidgetReports<3>},
    {304, Get, "Acceleration", {I4}, R8},
});

const std::vector<TFakeDispatch> PhidgetTemperatureTable = PhidgetControl({
    {258, Get, "AmbientTemperature", {}, R8},
    {268, Get, "TemperatureInputCount", {}, I4, PhidgetReports<4>},
    {307, Get, "Temperature", {I4}, R8},
});

// Id 303 has two rows under different names, ActualPosition to read and Position to write; only
// the kind, Get or Put, separates them.
const std::vector<TFakeDispatch> PhidgetServoTable = PhidgetControl({
    {303, Get, "ActualPosition", {I4}, R8},
    {303, Put, "Position", {I4, R8}},
});

// The servo's rows plus Engaged, which takes a channel index and a Bool.
const std::vector<TFakeDispatch> PhidgetAdvancedServoTable = PhidgetControl({
    {303, Get, "ActualPosition", {I4}, R8},
    {303, Put, "Position", {I4, R8}},
    {312, Put, "Engaged", {I4, Bool}},
});

// Position is an I4 count under id 303 here, where the servo tables have an R8 under the same id.
const std::vector<TFakeDispatch> PhidgetEncoderTable = PhidgetControl({
    {261, Get, "EncoderCount", {}, I4, PhidgetReports<4>},
    {262, Get, "InputCount", {}, I4, PhidgetReports<4>},
    {303, Get, "Position", {I4}, I4},
});

const std::vector<TFakeDispatch> PhidgetSpatialTable = PhidgetControl({
    {256, Get, "AccelerationAxisCount", {}, I4, PhidgetReports<3>},
    {257, Get, "GyroAxisCount", {}, I4, PhidgetReports<3>},
    {258, Get, "CompassAxisCount", {}, I4, PhidgetReports<3>},
    {304, Get, "Acceleration", {I4}, R8},
    {305, Get, "AngularRate", {I4}, R8},
    {306, Get, "MagneticField", {I4}, R8},
});

// Id 304 is written here, while the accelerometer and spatial tables read it.
const std::vector<TFakeDispatch> PhidgetMotorTable = PhidgetControl({
    {265, Get, "MotorCount", {}, I4, PhidgetReports<2>},
    {266, Get, "InputCount", {}, I4, PhidgetReports<4>},
    {267, Get, "EncoderCount", {}, I4, PhidgetReports<1>},
    {273, Get, "SensorCount", {}, I4, PhidgetReports<2>},
    {301, Get, "InputState", {I4}, Bool},
    {302, Get, "SensorValue", {I4}, I4},
    {304, Put, "Acceleration", {I4, R8}},
    {308, Put, "Velocity", {I4, R8}},
    {309, Put, "Braking", {I4, R8}},
    {310, Get, "Current", {I4}, R8},
    {311, Get, "EncoderPosition", {I4}, I4},
});

// The manager only shows the library is there.
const std::vector<TFakeDispatch> PhidgetManagerTable;

} // namespace

// Picks the table by the end of the class id alone; the digits before the suffix are not checked.
IActiveXControl* CreateActiveXControl(const char* classId)
{
    const struct {
        // The closing brace is part of the suffix, and the comparison is case-sensitive: "00B}"
        // matches, "00b}" does not.
        std::string_view Suffix;   // the class id's last digits
        // A reference, so TFakeControl is handed the namespace-scope table itself and not a copy
        // that would end with this call.
        const std::vector<TFakeDispatch>& Table;
    } controls[] = {
        {"002}", PhidgetManagerTable},      {"003}", PhidgetInterfaceKitTable}, {"004}", PhidgetServoTable},
        {"00B}", PhidgetMotorTable},        {"00C}", PhidgetAdvancedServoTable}, {"00E}", PhidgetEncoderTable},
        {"010}", PhidgetTemperatureTable},  {"011}", PhidgetAccelerometerTable}, {"017}", PhidgetSpatialTable},
    };
    const std::string_view id(classId);
    for (const auto& control : controls)
        if (id.ends_with(control.Suffix))
            return new TFakeControl(control.Table);
    // An unlisted class gets no control at all, unlike the manager, which gets one with an empty
    // table.
    return nullptr;
}
