// BMC's LIBADX control as its drivers call it, answering like a box that keeps
// what was written: a read gives what the same index (and range or line) was
// last written, 0 before. Open says yes to any name. A device opened under a
// name ending in "unplugged" throws out of every transfer, as a control whose
// box went away does.
#include "fakes/FakeActiveXControl.h"

#include <map>
#include <stdexcept>
#include <utility>

using namespace FakeOle;

namespace {

std::map<std::pair<Integer, Integer>, float> LibadxAnalog;
std::map<Integer, Integer> LibadxPorts;
std::map<std::pair<Integer, Integer>, bool> LibadxLines;
bool LibadxUnplugged = false;

Integer Index(std::span<TOleValue> arguments, std::size_t i)
{
    if (LibadxUnplugged)
        throw std::runtime_error("device gone");
    return *arguments[i].As<Integer>();
}

const TFakeDispatch LibadxTable[] = {
    {1, Method, "Open", {Str}, Bool,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         const AnsiString name = *arguments[0].As<AnsiString>();
         LibadxUnplugged = name.size() >= 9 && name.compare(name.size() - 9, 9, "unplugged") == 0;
         result = true;
         return true;
     }},
    {2, Method, "Close", {}},
    {15, Get, "AnalogIn", {I4, I4}, R4,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         result = LibadxAnalog[{Index(arguments, 0), Index(arguments, 1)}];
         return true;
     }},
    {16, Put, "AnalogOut", {I4, I4, R4}, NoResult,
     [](std::span<TOleValue> arguments, TOleValue&) {
         LibadxAnalog[{Index(arguments, 0), Index(arguments, 1)}] = *arguments[2].As<float>();
         return true;
     }},
    {17, Get, "DigitalIn", {I4}, I4,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         result = LibadxPorts[Index(arguments, 0)];
         return true;
     }},
    {18, Put, "DigitalOut", {I4, I4}, NoResult,
     [](std::span<TOleValue> arguments, TOleValue&) {
         LibadxPorts[Index(arguments, 0)] = *arguments[1].As<Integer>();
         return true;
     }},
    {19, Get, "DigitalInLine", {I4, I4}, Bool,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         result = LibadxLines[{Index(arguments, 0), Index(arguments, 1)}];
         return true;
     }},
    {20, Put, "DigitalOutLine", {I4, I4, Bool}, NoResult,
     [](std::span<TOleValue> arguments, TOleValue&) {
         LibadxLines[{Index(arguments, 0), Index(arguments, 1)}] = *arguments[2].As<bool>();
         return true;
     }},
    {21, Put, "DigitalDirection", {I4, I4}, NoResult,
     [](std::span<TOleValue> arguments, TOleValue&) {
         Index(arguments, 0);
         return true;
     }},
};

} // namespace

IActiveXControl* CreateActiveXControl(const char*)
{
    // A box starts empty once no control of an earlier one is left.
    if (FakeControlState()->Alive == 0) {
        LibadxAnalog.clear();
        LibadxPorts.clear();
        LibadxLines.clear();
        LibadxUnplugged = false;
    }
    return new TFakeControl(LibadxTable);
}
