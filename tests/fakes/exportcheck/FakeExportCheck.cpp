// The fake of a small export list, built by the vendor-library checks as it
// should be (FAKE_Complete) and once per fault that must stop its build.
#include "fakes/FakeVendorLibrary.h"

#define CHECK_EXPORTS(X)        \
    X(CheckOpen, int, (int unit)) \
    X(CheckRead, double, (int unit, const char* name))

ZK_FAKE_VENDOR_EXPORTS(CHECK_EXPORTS);

int CheckOpen(int unit) { return unit; }

#if defined(FAKE_Complete)
double CheckRead(int unit, const char*) { return unit; }
#elif defined(FAKE_WrongResult)
float CheckRead(int unit, const char*) { return float(unit); }
#elif defined(FAKE_WrongArguments)
double CheckRead(int unit, char*) { return unit; }
#endif
