// "FTLib.dll" for tests: every entry logs its call; the interfaces and their
// exchange threads are FakeFtLib.h's. Replies the test scripts come first
// where an entry answers.
#include "fakes/vendorlib/FakeFtLib.h"

#include "fakes/FakeVendorLibrary.h"

ZK_FAKE_VENDOR_EXPORTS(FTLIB_EXPORTS);

namespace {

constexpr Cardinal FtOk = 0;
constexpr Cardinal FtNoInterface = 0xE0001002;

TFakeFtLibState& State()
{
    return *FakeFtLibState();
}

} // namespace

extern "C" TFakeFtLibState* FakeFtLibState()
{
    // Built on the first call with one interface in the list, whose handle is therefore 0x100;
    // later calls return the same object.
    static TFakeFtLibState state = [] {
        TFakeFtLibState first;
        first.Attach("ROBO Interface SN:1001");
        return first;
    }();
    return &state;
}

// ---- The exports

Cardinal InitFtLib()
{
    return FakeAnswer(__func__, FtOk);
}
Cardinal CloseFtLib()
{
    return FakeAnswer(__func__, FtOk);
}
Cardinal InitFtUsbDeviceList()
{
    return FakeAnswer(__func__, FtOk);
}
Cardinal GetAnzFtUsbDevice()
{
    return FakeAnswer(__func__, Cardinal(State().Interfaces.size()));
}
Cardinal GetNumFtUsbDevice()
{
    return FakeAnswer(__func__, Cardinal(State().Interfaces.size()));
}
Cardinal GetFtUsbDeviceHandle(Byte index)
{
    // With two interfaces attached, index 1 gives 0x101 and index 2 gives 0, a handle ByHandle
    // does not find.
    const Cardinal handle = index < State().Interfaces.size() ? TFakeRoboInterface::FirstHandle + index : 0;
    return FakeAnswer(__func__, handle, index);
}
const char* GetFtShortNameStrg(Cardinal handle)
{
    FakeRecord(__func__, handle);
    return State().ByHandle(handle) ? "ROBO" : nullptr;
}
const char* GetFtLongNameStrg(Cardinal handle)
{
    FakeRecord(__func__, handle);
    const TFakeRoboInterface* robo = State().ByHandle(handle);
    return robo ? robo->LongName.c_str() : nullptr;
}
Cardinal OpenFtUsbDevice(Cardinal handle)
{
    TFakeRoboInterface* robo = State().ByHandle(handle);
    // The scripted reply, if there is one, decides whether the interface opens: a failure leaves
    // Open as it was, and FtOk opens even an unplugged one. An unknown handle opens nothing,
    // whatever the reply.
    const Cardinal result = FakeAnswer(__func__, robo && !robo->Unplugged ? FtOk : FtNoInterface, handle);
    if (robo && result == FtOk)
        robo->Open = true;
    return result;
}
Cardinal SetFtDistanceSensorMode(Cardinal handle, Cardinal mode, Cardinal tolerance1, Cardinal tolerance2,
                                 Cardinal level1, Cardinal level2, Cardinal repeat1, Cardinal repeat2)
{
    return FakeAnswer(__func__, FtOk, handle, mode, tolerance1, tolerance2, level1, level2, repeat1, repeat2);
}
Cardinal SetDistanceSensorMode(Cardinal handle, Cardinal mode, Cardinal tolerance1, Cardinal tolerance2,
                               Cardinal level1, Cardinal level2, Cardinal repeat1, Cardinal repeat2)
{
    return FakeAnswer(__func__, FtOk, handle, mode, tolerance1, tolerance2, level1, level2, repeat1, repeat2);
}
Cardinal StartFtTransferArea(Cardinal handle, void* notification)
{
    FakeRecord(__func__, handle, notification);
    TFakeRoboInterface* robo = State().ByHandle(handle);
    // OpenFtUsbDevice must have succeeded first. Starting again while an exchange runs joins the
    // old thread before a new one begins, and the cycle count behind the timers carries on.
    if (!robo || !robo->Open || robo->Unplugged)
        return FtNoInterface;
    robo->StartExchange();
    return FtOk;
}
Byte* GetFtTransferAreaAddress(Cardinal handle)
{
    FakeRecord(__func__, handle);
    TFakeRoboInterface* robo = State().ByHandle(handle);
    // A scripted 0 stands for a library that gives no area.
    const bool given = FakeReply(__func__, std::int64_t(1)) != 0;
    // The area is given out only between start and stop. Unplugging does not withdraw it, since
    // the thread keeps running and merely skips its cycles.
    return robo && robo->Exchanging() && given ? robo->Area.data() : nullptr;
}
Cardinal StopFtTransferArea(Cardinal handle)
{
    FakeRecord(__func__, handle);
    TFakeRoboInterface* robo = State().ByHandle(handle);
    if (!robo || !robo->Exchanging())
        return FtNoInterface;
    robo->StopExchange();
    // An unplugged interface is stopped all the same, though the caller is told it failed; a
    // second stop fails because no thread is left.
    return robo->Unplugged ? FtNoInterface : FtOk;
}
Cardinal CloseFtDevice(Cardinal handle)
{
    FakeRecord(__func__, handle);
    TFakeRoboInterface* robo = State().ByHandle(handle);
    if (!robo || !robo->Open)
        return FtNoInterface;
    // StopExchange returns at once when no thread runs, so closing works with or without
    // StopFtTransferArea before it. Open is cleared even when unplugging makes the result an
    // error.
    robo->StopExchange();
    robo->Open = false;
    return robo->Unplugged ? FtNoInterface : FtOk;
}
