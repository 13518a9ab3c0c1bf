// A small measuring control for the host's own tests: one dispatch id per
// kind of call and argument the drivers use, answering like a device that
// keeps what was written.
#include "fakes/FakeActiveXControl.h"

#include <map>
#include <stdexcept>
#include <utility>

using namespace FakeOle;

namespace {

Integer CardId = 0;
std::map<std::pair<Integer, Integer>, float> Analog;
std::map<SmallInt, bool> Lines;

const TFakeDispatch MeterTable[] = {
    {1, Method, "Open", {Str}, Bool,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         result = !arguments[0].As<AnsiString>()->empty();
         return true;
     }},
    {2, Method, "Close", {}},
    {3, Get, "CardId", {}, I4,
     [](std::span<TOleValue>, TOleValue& result) {
         result = CardId;
         return true;
     }},
    {3, Put, "CardId", {I4}, NoResult,
     [](std::span<TOleValue> arguments, TOleValue&) {
         CardId = *arguments[0].As<Integer>();
         return true;
     }},
    {4, Get, "Analog", {I4, I4}, R4,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         result = Analog[{*arguments[0].As<Integer>(), *arguments[1].As<Integer>()}];
         return true;
     }},
    {4, Put, "Analog", {I4, I4, R4}, NoResult,
     [](std::span<TOleValue> arguments, TOleValue&) {
         Analog[{*arguments[0].As<Integer>(), *arguments[1].As<Integer>()}] = *arguments[2].As<float>();
         return true;
     }},
    {5, Get, "Line", {I2}, Bool,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         result = Lines[*arguments[0].As<SmallInt>()];
         return true;
     }},
    {5, Put, "Line", {I2, Bool}, NoResult,
     [](std::span<TOleValue> arguments, TOleValue&) {
         Lines[*arguments[0].As<SmallInt>()] = *arguments[1].As<bool>();
         return true;
     }},
    // The state word comes back with the step added, the reading doubled and
    // the count negated; the result is the step.
    {6, Method, "Exchange", {Var(I4), I4, Var(R4), Var(R8)}, I4,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         const Integer step = *arguments[1].As<Integer>();
         arguments[0] = *arguments[0].As<Integer>() + step;
         arguments[2] = *arguments[2].As<float>() * 2.0f;
         arguments[3] = -*arguments[3].As<double>();
         result = step;
         return true;
     }},
    {7, Method, "Scale", {R8}, R8,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         result = *arguments[0].As<double>() * 2.0;
         return true;
     }},
    {8, Get, "Word", {I2}, I2,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         result = OleInt16(SmallInt(*arguments[0].As<SmallInt>() + 1000));
         return true;
     }},
    // A by-reference answer of another type than the caller's variable.
    {9, Method, "Misfit", {Var(I4)}, NoResult,
     [](std::span<TOleValue> arguments, TOleValue&) {
         arguments[0] = 1.5;
         return true;
     }},
    // A control that throws out of a call.
    {10, Method, "Throw", {}, NoResult,
     [](std::span<TOleValue>, TOleValue&) -> bool { throw std::runtime_error("device gone"); }},
};

} // namespace

IActiveXControl* CreateActiveXControl(const char*)
{
    return new TFakeControl(MeterTable);
}
