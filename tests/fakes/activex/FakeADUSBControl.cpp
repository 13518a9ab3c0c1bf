// The Voltcraft AD-USB 3 and AD-USB 4 controls as fakes, by their dispatch
// ids (the AD-USB 4 has no close method). Open answers true unless the test
// scripts otherwise; inputs read 0 unless scripted.
#include "fakes/FakeActiveXControl.h"

#include <string_view>

using namespace FakeOle;

namespace {

const TFakeDispatch ADUSB3Table[] = {
    {1, Method, "Open", {I2}, Bool, [](std::span<TOleValue>, TOleValue& result) {
         result = true;
         return true;
     }},
    {12, Method, "Close", {}},
    {13, Get, "AnalogIn", {I2, I2}, R8},
    {13, Put, "AnalogOut", {I2, I2, R8}},
    {14, Get, "DigitalIn", {I2}, I2},
    {14, Put, "DigitalOut", {I2, I2}},
};

const TFakeDispatch ADUSB4Table[] = {
    {1, Method, "Open", {I2}, Bool, [](std::span<TOleValue>, TOleValue& result) {
         result = true;
         return true;
     }},
    {10, Get, "AnalogIn", {I2, I2}, R8},
    {10, Put, "AnalogOut", {I2, I2, R8}},
    {8, Get, "DigitalIn", {I2}, I2},
    {8, Put, "DigitalOut", {I2, I2}},
};

} // namespace

IActiveXControl* CreateActiveXControl(const char* classId)
{
    if (std::string_view(classId) == "{3FA65AAD-3DF5-4D30-8FA7-799205B01C91}")
        return new TFakeControl(ADUSB3Table);
    return new TFakeControl(ADUSB4Table);
}
