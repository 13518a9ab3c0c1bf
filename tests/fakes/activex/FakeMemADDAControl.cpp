// BMC's meM-ADDA and meM-ADfo controls as a fake (both have one programming
// interface): the published properties, the analogue and digital transfers
// and the periodic method, by their dispatch ids. The events are not here:
// the drivers leave them unassigned. Inputs read 0 unless the test scripts
// them.
#include "fakes/FakeActiveXControl.h"

using namespace FakeOle;

namespace {

const TFakeDispatch MemADDATable[] = {
    {1, Get, "CardId", {}, I4},
    {1, Put, "CardId", {I4}},
    {2, Get, "Serial", {}, I4},
    {3, Get, "InstalledCards", {}, I4},
    {4, Get, "LastAttached", {}, I4},
    {5, Get, "DisableErrors", {}, Bool},
    {5, Put, "DisableErrors", {Bool}},
    {6, Get, "Attached", {}, Bool},
    {8, Method, "Poll", {}},
    {9, Get, "AnalogIn", {I4}, R4},
    {10, Put, "AnalogOut", {I4, R4}},
    {14, Put, "DigitalOut", {I2, I4}},
    {16, Get, "DigitalIn", {I2}, I4},
};

} // namespace

IActiveXControl* CreateActiveXControl(const char*)
{
    return new TFakeControl(MemADDATable);
}
