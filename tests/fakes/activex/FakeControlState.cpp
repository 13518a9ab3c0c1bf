// The call log and scripted replies of one fake control plug-in.
#include "fakes/FakeActiveXControl.h"

TFakeControlState* FakeControlState()
{
    static TFakeControlState state;
    return &state;
}
