// BMC's PC20 control of the PC16/PC20 cards as a fake: its published
// properties and the indexed analogue and digital channels, by their dispatch
// ids. It answers like a card: analogue input n reads n / 4 V, an analogue
// output and a digital line keep what was written (a line reads back 1 or 0);
// a channel or line the card does not have fails the call.
#include "fakes/FakeActiveXControl.h"

#include <array>

using namespace FakeOle;

namespace {

std::array<double, 3> PC20Outputs{};
std::array<Integer, 33> PC20Lines{};

bool PC20InRange(const TOleValue& index, SmallInt last)
{
    const SmallInt number = *index.As<SmallInt>();
    return number >= 1 && number <= last;
}

const TFakeDispatch PC20Table[] = {
    {1, Get, "InstalledCards", {}, I4},
    {2, Get, "CardId", {}, I4},
    {2, Put, "CardId", {I4}},
    {6, Put, "Dir_Pin01to08", {I4}},
    {7, Put, "Dir_Pin09to16", {I4}},
    {8, Put, "Dir_Pin17to24", {I4}},
    {9, Put, "Dir_Pin25to32", {I4}},
    {10, Get, "AnalogInRange", {}, I4},
    {10, Put, "AnalogInRange", {I4}},
    {3, Get, "AnalogIn", {I2}, R8,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         if (!PC20InRange(arguments[0], 16))
             return false;
         result = *arguments[0].As<SmallInt>() / 4.0;
         return true;
     }},
    {4, Put, "AnalogOut", {I2, R8}, NoResult,
     [](std::span<TOleValue> arguments, TOleValue&) {
         if (!PC20InRange(arguments[0], 2))
             return false;
         PC20Outputs[std::size_t(*arguments[0].As<SmallInt>())] = *arguments[1].As<double>();
         return true;
     }},
    {5, Get, "Digital", {I2}, I4,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         if (!PC20InRange(arguments[0], 32))
             return false;
         result = PC20Lines[std::size_t(*arguments[0].As<SmallInt>())];
         return true;
     }},
    {5, Put, "Digital", {I2, I4}, NoResult,
     [](std::span<TOleValue> arguments, TOleValue&) {
         if (!PC20InRange(arguments[0], 32))
             return false;
         PC20Lines[std::size_t(*arguments[0].As<SmallInt>())] = *arguments[1].As<Integer>() != 0 ? 1 : 0;
         return true;
     }},
};

} // namespace

IActiveXControl* CreateActiveXControl(const char*)
{
    return new TFakeControl(PC20Table);
}
