// LabJack's U12 control as a fake: its three methods by dispatch id. A list
// code packs four numbers of 0..15 into one (first in the low four bits); a
// sampling call answers the readings the test set for its channels (0..7
// single-ended, 8..11 the differential pairs); the combined transfer answers
// the line states and the count the test set. Every call answers 0 (done).
// The test reaches the box through the loaded plug-in (FakeLabJackU12Box).
#include "fakes/activex/FakeLabJackU12Control.h"

#include "fakes/FakeActiveXControl.h"

using namespace FakeOle;

TFakeLabJackU12Box* FakeLabJackU12Box()
{
    static TFakeLabJackU12Box box;
    return &box;
}

namespace {

const TFakeDispatch LabJackU12Table[] = {
    {1, Method, "AISample",
     {Var(I4), I4, Var(I4), I4, I4, I4, I4, I4, I4, Var(I4), Var(R4), Var(R4), Var(R4), Var(R4)}, I4,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         const Integer channels = *arguments[6].As<Integer>();
         for (std::size_t k = 0; k < 4; ++k)
             arguments[10 + k] = FakeLabJackU12Box()->Volts[(std::size_t(channels >> (4 * k)) & 15) % 12];
         result = Integer(0);
         return true;
     }},
    {2, Method, "ListCode", {I4, I4, I4, I4}, I4,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         Integer code = 0;
         for (std::size_t k = 0; k < 4; ++k)
             code |= (*arguments[k].As<Integer>() & 15) << (4 * k);
         result = code;
         return true;
     }},
    {6, Method, "Transfer", {Var(I4), I4, I4, I4, Var(I4), Var(I4), I4, I4, Var(R8), R4, R4}, I4,
     [](std::span<TOleValue> arguments, TOleValue& result) {
         arguments[4] = FakeLabJackU12Box()->LinesD;
         arguments[5] = FakeLabJackU12Box()->LinesIO;
         arguments[8] = FakeLabJackU12Box()->Count;
         result = Integer(0);
         return true;
     }},
};

} // namespace

IActiveXControl* CreateActiveXControl(const char*)
{
    return new TFakeControl(LabJackU12Table);
}
