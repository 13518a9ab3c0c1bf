// "delib.dll" for tests: every call is logged; a module's handle is 0x1000 +
// its module id whatever its number, so two modules of one id share a handle
// as the maker's library hands them out (a scripted 0 is a module that is not
// there); reads answer what the test scripted (reals as FakeRealReply), 0
// without.
#include "drivers/vendors/deditec/DLL_Delib.h"
#include "fakes/FakeVendorLibrary.h"

// Stands in for the DELIB library with no hardware behind it. Setters go to FakeRecord and leave
// only a log entry, while calls with a result go through FakeAnswer, or through FakeRecord and
// then FakeReplyReal for reals, which supply a default answer that a script can replace. No entry
// keeps module state, so nothing written or set is seen by a later read unless the test scripts
// that read too.
ZK_FAKE_VENDOR_EXPORTS(DELIB_EXPORTS);

Cardinal DapiOpenModule(Cardinal moduleId, Cardinal moduleNumber)
{
    // The number is logged but left out of the sum: module id 5 gives 0x1005 for number 0 and for
    // number 1, so a check on the handle alone cannot tell those two modules apart.
    return FakeAnswer(__func__, 0x1000 + moduleId, moduleId, moduleNumber);
}
// The default is 1 here, not the 0 used for reads, and the handle is not compared with those given
// out before.
Cardinal DapiCloseModule(Cardinal handle) { return FakeAnswer(__func__, Cardinal(1), handle); }
Cardinal DapiScanModule(Cardinal moduleId, Cardinal command) { return FakeAnswer(__func__, Cardinal(0), moduleId, command); }
Cardinal DapiGetDELIBVersion(Cardinal mode, Cardinal parameter) { return FakeAnswer(__func__, Cardinal(0), mode, parameter); }
// Echoes the value sent, so a caller that compares the two finds them equal; a test scripts a
// different value to play a module that does not respond properly.
Cardinal DapiPing(Cardinal handle, Cardinal value) { return FakeAnswer(__func__, value, handle, value); }
void DapiWriteByte(Cardinal handle, Cardinal address, Cardinal value) { FakeRecord(__func__, handle, address, value); }
void DapiWriteWord(Cardinal handle, Cardinal address, Cardinal value) { FakeRecord(__func__, handle, address, value); }
void DapiWriteLong(Cardinal handle, Cardinal address, Cardinal value) { FakeRecord(__func__, handle, address, value); }
Cardinal DapiReadByte(Cardinal handle, Cardinal address) { return FakeAnswer(__func__, Cardinal(0), handle, address); }
Cardinal DapiReadWord(Cardinal handle, Cardinal address) { return FakeAnswer(__func__, Cardinal(0), handle, address); }
Cardinal DapiReadLong(Cardinal handle, Cardinal address) { return FakeAnswer(__func__, Cardinal(0), handle, address); }
// The error code is not tied to the other calls: a test that plays a failure has to script this
// answer as well.
Cardinal DapiGetLastError() { return FakeAnswer(__func__, Cardinal(0)); }
Cardinal DapiDIGet1(Cardinal handle, Cardinal channel) { return FakeAnswer(__func__, Cardinal(0), handle, channel); }
Cardinal DapiDIGet8(Cardinal handle, Cardinal channel) { return FakeAnswer(__func__, Cardinal(0), handle, channel); }
Cardinal DapiDIGet16(Cardinal handle, Cardinal channel) { return FakeAnswer(__func__, Cardinal(0), handle, channel); }
Cardinal DapiDIGet32(Cardinal handle, Cardinal channel) { return FakeAnswer(__func__, Cardinal(0), handle, channel); }
Cardinal DapiDIGetFF32(Cardinal handle, Cardinal channel) { return FakeAnswer(__func__, Cardinal(0), handle, channel); }
void DapiDOSet1(Cardinal handle, Cardinal channel, Cardinal data) { FakeRecord(__func__, handle, channel, data); }
void DapiDOSet8(Cardinal handle, Cardinal channel, Cardinal data) { FakeRecord(__func__, handle, channel, data); }
void DapiDOSet16(Cardinal handle, Cardinal channel, Cardinal data) { FakeRecord(__func__, handle, channel, data); }
void DapiDOSet32(Cardinal handle, Cardinal channel, Cardinal data) { FakeRecord(__func__, handle, channel, data); }
// Does not look at what DapiDOSet32 was given: after a write of 5 this still answers 0 until the
// test scripts the 5.
Cardinal DapiDOReadback32(Cardinal handle, Cardinal channel) { return FakeAnswer(__func__, Cardinal(0), handle, channel); }
Cardinal DapiADGet(Cardinal handle, Cardinal channel) { return FakeAnswer(__func__, Cardinal(0), handle, channel); }
float DapiADGetVolt(Cardinal handle, Cardinal channel)
{
    FakeRecord(__func__, handle, channel);
    // The reply is looked up as a double and then narrowed, so a scripted 0.1 comes back as the
    // nearest float, which is not equal to the double 0.1.
    return float(FakeReplyReal(__func__, 0.0));
}
float DapiADGetmA(Cardinal handle, Cardinal channel)
{
    FakeRecord(__func__, handle, channel);
    return float(FakeReplyReal(__func__, 0.0));
}
void DapiADSetMode(Cardinal handle, Cardinal channel, Cardinal mode) { FakeRecord(__func__, handle, channel, mode); }
// The mode passed to DapiADSetMode is not remembered, so a caller that verifies its setting needs
// a scripted reply here.
Cardinal DapiADGetMode(Cardinal handle, Cardinal channel) { return FakeAnswer(__func__, Cardinal(0), handle, channel); }
void DapiDASet(Cardinal handle, Cardinal channel, Cardinal data) { FakeRecord(__func__, handle, channel, data); }
void DapiDASetVolt(Cardinal handle, Cardinal channel, float volts) { FakeRecord(__func__, handle, channel, volts); }
void DapiDASetmA(Cardinal handle, Cardinal channel, float milliamperes)
{
    FakeRecord(__func__, handle, channel, milliamperes);
}
void DapiDASetMode(Cardinal handle, Cardinal channel, Cardinal mode) { FakeRecord(__func__, handle, channel, mode); }
Cardinal DapiDAGetMode(Cardinal handle, Cardinal channel) { return FakeAnswer(__func__, Cardinal(0), handle, channel); }
Cardinal DapiStepperCommand(Cardinal handle, Cardinal motor, Cardinal command, Cardinal p1, Cardinal p2, Cardinal p3,
                            Cardinal p4)
{
    return FakeAnswer(__func__, Cardinal(0), handle, motor, command, p1, p2, p3, p4);
}
Cardinal DapiStepperCommandEx(Cardinal handle, Cardinal motor, Cardinal command, Cardinal p1, Cardinal p2, Cardinal p3,
                              Cardinal p4, Cardinal p5, Cardinal p6, Cardinal p7)
{
    // All seven parameters are logged whatever the command, so an expected log entry needs a value
    // for each of p1 to p7.
    return FakeAnswer(__func__, Cardinal(0), handle, motor, command, p1, p2, p3, p4, p5, p6, p7);
}
Cardinal DapiStepperGetStatus(Cardinal handle, Cardinal motor, Cardinal command)
{
    return FakeAnswer(__func__, Cardinal(0), handle, motor, command);
}
Cardinal DapiSpecialCommand(Cardinal handle, Cardinal command, Cardinal p1, Cardinal p2, Cardinal p3)
{
    return FakeAnswer(__func__, Cardinal(0), handle, command, p1, p2, p3);
}
