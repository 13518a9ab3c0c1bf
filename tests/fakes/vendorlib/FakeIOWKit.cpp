// "iowkit.dll" for tests, with the IO-Warriors a test attaches: the product
// ids scripted under "devices" are the chips in the library's order (one
// IO-Warrior 24 while none are scripted); a product id 0 is a chip unplugged
// from its place. A call logs the chip by its number (0: no chip). A write
// logs its report as hexadecimal digits and answers its length; a read
// answers a report only when the test scripted its bytes under
// "IowKitReadNonBlocking.report" (the report id first), filled from them.
// An unplugged chip takes nothing and answers nothing.
#include "drivers/vendors/iowarrior/DLL_IOWKit.h"
#include "fakes/FakeVendorLibrary.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>

ZK_FAKE_VENDOR_EXPORTS(IOWKIT_EXPORTS);

namespace {

constexpr std::size_t IowSlots = 16;
constexpr Cardinal IowDefaultProduct = 0x1501;
// A chip's handle is its place.
std::array<char, IowSlots> IowPlaces;

// The attached chips as scripted, not taken.
const std::deque<std::int64_t>& IowDevices()
{
    static const std::deque<std::int64_t> one{IowDefaultProduct};
    const auto found = FakeVendorState()->Replies.find("devices");
    return found != FakeVendorState()->Replies.end() && !found->second.empty() ? found->second : one;
}

// 1 .. for a chip's place, 0 for anything else.
Cardinal IowNumber(IOWKIT_HANDLE handle)
{
    const auto* place = static_cast<const char*>(handle);
    return place >= IowPlaces.data() && place < IowPlaces.data() + IowSlots ? Cardinal(place - IowPlaces.data()) + 1
                                                                           : 0;
}

// The product id of the chip behind the handle; 0 when none is plugged there.
Cardinal IowProduct(IOWKIT_HANDLE handle)
{
    const Cardinal number = IowNumber(handle);
    const auto& devices = IowDevices();
    return number && number <= devices.size() ? Cardinal(devices[number - 1]) : 0;
}

IOWKIT_HANDLE IowHandle(Cardinal number)
{
    const auto& devices = IowDevices();
    return number >= 1 && number <= devices.size() && number <= IowSlots && devices[number - 1]
               ? &IowPlaces[number - 1]
               : nullptr;
}

} // namespace

IOWKIT_HANDLE IowKitOpenDevice()
{
    FakeRecord(__func__);
    return IowHandle(1);
}

void IowKitCloseDevice(IOWKIT_HANDLE handle) { FakeRecord(__func__, IowNumber(handle)); }

Cardinal IowKitWrite(IOWKIT_HANDLE handle, Cardinal pipe, char* report, Cardinal length)
{
    FakeRecord(__func__, IowNumber(handle), pipe, FakeBytes(report, length), length);
    return IowProduct(handle) ? length : 0;
}

Cardinal IowKitRead(IOWKIT_HANDLE handle, Cardinal pipe, char* report, Cardinal length)
{
    FakeRecord(__func__, IowNumber(handle), pipe, length);
    static_cast<void>(report);
    return 0;
}

Cardinal IowKitReadNonBlocking(IOWKIT_HANDLE handle, Cardinal pipe, char* report, Cardinal length)
{
    FakeRecord(__func__, IowNumber(handle), pipe, length);
    auto& waiting = FakeVendorState()->Replies["IowKitReadNonBlocking.report"];
    if (!IowProduct(handle) || waiting.empty())
        return 0;
    // A report shorter than the buffer fills only its bytes.
    const Cardinal received = Cardinal(std::min<std::size_t>(waiting.size(), length));
    FakeFill("IowKitReadNonBlocking.report", report, received);
    return FakeReply("IowKitReadNonBlocking", received);
}

Integer IowKitReadImmediate(IOWKIT_HANDLE handle, Cardinal* value)
{
    FakeRecord(__func__, IowNumber(handle));
    static_cast<void>(value);
    return 0;
}

Cardinal IowKitGetNumDevs() { return FakeAnswer(__func__, Cardinal(IowDevices().size())); }

IOWKIT_HANDLE IowKitGetDeviceHandle(Cardinal number)
{
    FakeRecord(__func__, number);
    return IowHandle(number);
}

Integer IowKitSetLegacyOpenMode(Cardinal mode) { return FakeAnswer(__func__, Integer(1), mode); }

Cardinal IowKitGetProductId(IOWKIT_HANDLE handle)
{
    FakeRecord(__func__, IowNumber(handle));
    return IowProduct(handle);
}

Cardinal IowKitGetRevision(IOWKIT_HANDLE handle) { return FakeAnswer(__func__, Cardinal(0x1030), IowNumber(handle)); }

void* IowKitGetThreadHandle(IOWKIT_HANDLE handle)
{
    FakeRecord(__func__, IowNumber(handle));
    return nullptr;
}

Integer IowKitGetSerialNumber(IOWKIT_HANDLE handle, Word* serialNumber)
{
    FakeRecord(__func__, IowNumber(handle));
    static_cast<void>(serialNumber);
    return 0;
}

Integer IowKitSetTimeout(IOWKIT_HANDLE handle, Cardinal milliseconds)
{
    return FakeAnswer(__func__, Integer(1), IowNumber(handle), milliseconds);
}

Integer IowKitSetWriteTimeout(IOWKIT_HANDLE handle, Cardinal milliseconds)
{
    return FakeAnswer(__func__, Integer(1), IowNumber(handle), milliseconds);
}

Integer IowKitCancelIo(IOWKIT_HANDLE handle, Cardinal pipe)
{
    return FakeAnswer(__func__, Integer(1), IowNumber(handle), pipe);
}

const char* IowKitVersion()
{
    FakeRecord(__func__);
    return "IO-Warrior Kit fake";
}
