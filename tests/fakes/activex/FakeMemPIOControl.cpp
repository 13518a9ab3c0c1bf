// BMC's meM-PIO control of the digital boxes as a fake: its published
// properties, the port write and read and the periodic method, by their
// dispatch ids. Its events (OnDeviceAttached, OnDeviceDetached, OnError) are
// not here: the driver leaves them unassigned. It answers like a box whose
// ports 1 (A), 2 (B) and 3 (C) read back what was last written to them; a port
// the box does not have fails the call.
#include "fakes/FakeActiveXControl.h"

#include <array>

using namespace FakeOle;

namespace {

std::array<Integer, 4> MemPIOPorts{};

bool MemPIOPortKnown(const TOleValue& port)
{
    const SmallInt number = *port.As<SmallInt>();
    return number >= 1 && number <= 3;
}

const TFakeDispatch MemPIOTable[] = {
    {1, Get, "InstalledCards", {}, I4},
    {2, Get, "LastAttached", {}, I4},
    {3, Get, "CardId", {}, I4},
    {3, Put, "CardId", {I4}},
    {4, Get, "Serial", {}, I4},
    {5, Put, "DirPort1", {I4}},
    {6, Put, "DirPort2", {I4}},
    {7, Put, "DirPort3L", {I4}},
    {8, Put, "DirPort3H", {I4}},
    {9, Get, "DisableErrors", {}, Bool},
    {9, Put, "DisableErrors", {Bool}},
    {10, Get, "Attached", {}, Bool},
    {14, Put, "PortOut", {I2, I4}, NoResult,
     [](std::span<TOleValue> arguments, TOleValue&) {
         if (!MemPIOPortKnown(arguments[0]))
             return false;
         MemPIOPorts[std::size_t(*arguments[0].As<SmallInt>())] = *arguments[1].As<Integer>();
         return true;
     }},
    {15, Method, "Poll", {}},
    {17, Get, "PortIn", {I2}, I4,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         if (!MemPIOPortKnown(arguments[0]))
             return false;
         result = MemPIOPorts[std::size_t(*arguments[0].As<SmallInt>())];
         return true;
     }},
};

} // namespace

IActiveXControl* CreateActiveXControl(const char*)
{
    return new TFakeControl(MemPIOTable);
}
