// "B32E.drv" for tests: the bus calls are logged. EBTransmit runs on the
// driver's worker: it takes what the test scripted at its entry, then sleeps
// "EBTransmit.sleepMs" milliseconds (-1: until the bus is closed, a call
// that never returns by itself), then answers the value + 1, the integer + 1
// and the priority unchanged unless "EBTransmit.value" (a real), ".int" or
// ".priority" were scripted. The log is kept under a lock the calls share.
#include "drivers/vendors/easybus/DLL_EasyBus.h"
#include "fakes/FakeVendorLibrary.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

ZK_FAKE_VENDOR_EXPORTS(EASYBUS_EXPORTS);

namespace {

std::mutex EasyBusLock;
std::condition_variable EasyBusClosed;
bool EasyBusOpen = false;

} // namespace

Integer EBOpenCom(Integer com, Integer baud, Integer converter)
{
    const std::lock_guard lock(EasyBusLock);
    EasyBusOpen = true;
    return FakeAnswer(__func__, Integer(0), com, baud, converter);
}

Integer EBCloseCom()
{
    const std::lock_guard lock(EasyBusLock);
    EasyBusOpen = false;
    EasyBusClosed.notify_all();
    return FakeAnswer(__func__, Integer(0));
}

Integer EBTransmit(Integer address, Integer function, Integer* priority, double* value, Integer* intValue)
{
    std::unique_lock lock(EasyBusLock);
    FakeRecord(__func__, address, function, *priority, *value, *intValue);
    const Integer sleepMs = FakeReply("EBTransmit.sleepMs", Integer(0));
    const double newValue = FakeReplyReal("EBTransmit.value", *value + 1);
    const Integer newInt = FakeReply("EBTransmit.int", *intValue + 1);
    const Integer newPriority = FakeReply("EBTransmit.priority", *priority);
    if (sleepMs < 0)
        EasyBusClosed.wait(lock, [] { return !EasyBusOpen; });
    else
        EasyBusClosed.wait_for(lock, std::chrono::milliseconds(sleepMs), [] { return false; });
    *value = newValue;
    *intValue = newInt;
    *priority = newPriority;
    return 0;
}

Integer GetType(Integer code)
{
    const std::lock_guard lock(EasyBusLock);
    return FakeAnswer(__func__, Integer(0), code);
}

Integer GetUnit(Integer code)
{
    const std::lock_guard lock(EasyBusLock);
    return FakeAnswer(__func__, Integer(0), code);
}
