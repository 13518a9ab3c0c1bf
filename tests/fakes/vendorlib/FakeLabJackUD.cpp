// "LabJackUD.dll" for tests: every entry logs its call and answers the
// scripted error code (0 unless told). OpenLabJack hands out the handle of the
// address (FakeLabJackState().Handles), else the scripted "OpenLabJack.handle"
// (1 unless told). Each handle is a device that keeps its queued requests; a
// GoOne runs them as one list, and GetResult answers only for a request of the
// handle's last list: its scripted error, or its scripted value, or the real
// values scripted for "GetResult.value" (FakeRealReply), or nothing, leaving
// the variable as it was, as the library leaves a result it does not deliver.
// eGet gives "eGet.value" the same way.
#include "fakes/vendorlib/FakeLabJackUD.h"

#include "drivers/vendors/labjack/DLL_LabJackUD.h"
#include "fakes/FakeVendorLibrary.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

ZK_FAKE_VENDOR_EXPORTS(LABJACKUD_EXPORTS);

TFakeLabJackState* FakeLabJackState()
{
    static TFakeLabJackState state;
    return &state;
}

namespace {

std::string FakeLabJackRequest(Integer ioType, Integer channel, double value, Integer x1)
{
    std::ostringstream out;
    out << ioType << ',' << channel << ',' << value << ',' << x1;
    return out.str();
}

// Whether the handle's last list holds a request of that type and channel.
bool FakeLabJackRan(const TFakeLabJackDevice& device, Integer ioType, Integer channel)
{
    if (device.Executed.empty())
        return false;
    std::ostringstream prefix;
    prefix << ioType << ',' << channel << ',';
    const std::string start = prefix.str();
    return std::any_of(device.Executed.back().begin(), device.Executed.back().end(),
                       [&](const std::string& request) { return request.compare(0, start.size(), start) == 0; });
}

} // namespace

Integer OpenLabJack(Integer deviceType, Integer connectionType, const char* address, Integer firstFound,
                    Integer* handle)
{
    FakeRecord(__func__, deviceType, connectionType, address, firstFound, handle);
    if (handle) {
        const auto known = FakeLabJackState()->Handles.find(address ? address : "");
        *handle = known != FakeLabJackState()->Handles.end() ? known->second
                                                              : FakeReply("OpenLabJack.handle", Integer(1));
    }
    return FakeReply(__func__, 0);
}
Integer eGet(Integer handle, Integer ioType, Integer channel, double* value, Integer x1)
{
    FakeRecord(__func__, handle, ioType, channel, value ? *value : 0.0, x1);
    if (value)
        *value = FakeReplyReal("eGet.value", *value);
    return FakeReply(__func__, 0);
}
Integer ePut(Integer handle, Integer ioType, Integer channel, double value, Integer x1)
{
    return FakeAnswer(__func__, 0, handle, ioType, channel, value, x1);
}
Integer AddRequest(Integer handle, Integer ioType, Integer channel, double value, Integer x1, double userData)
{
    FakeLabJackState()->Devices[handle].Pending.push_back(FakeLabJackRequest(ioType, channel, value, x1));
    return FakeAnswer(__func__, 0, handle, ioType, channel, value, x1, userData);
}
Integer GoOne(Integer handle)
{
    FakeRecord(__func__, handle);
    TFakeLabJackDevice& device = FakeLabJackState()->Devices[handle];
    device.Executed.push_back(std::move(device.Pending));
    device.Pending.clear();
    if (device.GoOneThrows) {
        device.GoOneThrows = false;
        throw std::runtime_error("GoOne: library fault");
    }
    const Integer error = FakeReply(__func__, 0);
    return device.Silent ? device.Silent : error;
}
Integer GetResult(Integer handle, Integer ioType, Integer channel, double* value)
{
    FakeRecord(__func__, handle, ioType, channel, value);
    const Integer error = FakeReply(__func__, 0);
    const TFakeLabJackDevice& device = FakeLabJackState()->Devices[handle];
    if (device.Silent)
        return device.Silent;
    if (!FakeLabJackRan(device, ioType, channel))
        return TFakeLabJackState::NoSuchRequest;
    if (const auto failed = device.Errors.find({ioType, channel}); failed != device.Errors.end())
        return failed->second;
    if (!value)
        return error;
    if (const auto result = device.Results.find({ioType, channel}); result != device.Results.end())
        *value = result->second;
    else
        *value = FakeReplyReal("GetResult.value", *value);
    return error;
}
