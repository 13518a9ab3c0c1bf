// "meIDSmain.dll" for tests: boards as the test describes them. A test sets
// what the library reports by keys that stay until changed (none: 0):
//   "devices", "subdevices.<d>", "type.<d>.<s>", "subtype.<d>.<s>",
//   "channels.<d>.<s>", "caps.<d>.<s>", "ranges.<d>.<s>", "bus.<d>",
//   "unit.<d>.<s>.<r>", "min.<d>.<s>.<r>" and "max.<d>.<s>.<r>" (reals as
//   FakeRealReply), "maxdata.<d>.<s>.<r>", "namelength.<d>" (a name of that
//   many letters instead of "Board <d>", written without a terminating zero
//   when it fills the buffer);
// an input of a transfer takes the next reply scripted for
// "value.<d>.<s>.<channel>" (0 without). Every entry logs its call with the
// arguments that are no outputs; a transfer list is logged as
// "meIOSingle(<count>,<flags>)" followed by one "entry(...)" per entry; the
// physical and digital conversions are linear over the range.
#include "drivers/vendors/meilhaus/DLL_meIDS.h"
#include "fakes/FakeVendorLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

ZK_FAKE_VENDOR_EXPORTS(MEIDS_EXPORTS);

namespace {

// A described value: the front of its replies, which stays.
std::int64_t Described(const std::string& key)
{
    const auto& replies = FakeVendorState()->Replies;
    const auto found = replies.find(key);
    return found == replies.end() || found->second.empty() ? 0 : found->second.front();
}

std::string Key(const char* name, Integer d, Integer s = -1, Integer r = -1)
{
    std::string key = std::string(name) + "." + std::to_string(d);
    if (s >= 0)
        key += "." + std::to_string(s);
    if (r >= 0)
        key += "." + std::to_string(r);
    return key;
}

template <class T>
void Out(T* out, std::int64_t value)
{
    if (out)
        *out = static_cast<T>(value);
}

} // namespace

Integer meOpen(Integer flags)
{
    return FakeAnswer(__func__, 0, flags);
}
Integer meQueryNumberDevices(Integer* count)
{
    FakeRecord(__func__);
    Out(count, Described("devices"));
    return 0;
}
Integer meQueryNameDevice(Integer device, char* name, Integer size, Integer flags)
{
    FakeRecord(__func__, device, size, flags);
    const std::int64_t length = Described(Key("namelength", device));
    const std::string text = length > 0 ? std::string(std::size_t(length), 'X') : "Board " + std::to_string(device);
    if (name && size > 0) {
        const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(size));
        std::memcpy(name, text.data(), n);
        if (n < std::size_t(size))
            name[n] = '\0';
    }
    return 0;
}
Integer meQueryNumberSubdevices(Integer device, Integer* count)
{
    FakeRecord(__func__, device);
    Out(count, Described(Key("subdevices", device)));
    return 0;
}
Integer meQuerySubdeviceType(Integer device, Integer subdevice, Integer* type, Integer* subtype)
{
    FakeRecord(__func__, device, subdevice);
    Out(type, Described(Key("type", device, subdevice)));
    Out(subtype, Described(Key("subtype", device, subdevice)));
    return 0;
}
Integer meQueryNumberChannels(Integer device, Integer subdevice, Integer* count)
{
    FakeRecord(__func__, device, subdevice);
    Out(count, Described(Key("channels", device, subdevice)));
    return 0;
}
Integer meQuerySubdeviceCaps(Integer device, Integer subdevice, Integer* caps)
{
    FakeRecord(__func__, device, subdevice);
    Out(caps, Described(Key("caps", device, subdevice)));
    return 0;
}
Integer meQueryNumberRanges(Integer device, Integer subdevice, Integer unit, Integer* count)
{
    FakeRecord(__func__, device, subdevice, unit);
    Out(count, Described(Key("ranges", device, subdevice)));
    return 0;
}
Integer meQueryRangeInfo(Integer device, Integer subdevice, Integer range, Integer* unit, double* min, double* max,
                         Integer* maxData)
{
    FakeRecord(__func__, device, subdevice, range);
    Out(unit, Described(Key("unit", device, subdevice, range)));
    if (min)
        *min = std::bit_cast<double>(Described(Key("min", device, subdevice, range)));
    if (max)
        *max = std::bit_cast<double>(Described(Key("max", device, subdevice, range)));
    Out(maxData, Described(Key("maxdata", device, subdevice, range)));
    return 0;
}
Integer meQueryInfoDevice(Integer device, Integer* vendorId, Integer* deviceId, Integer* serialNumber,
                          Integer* busType, Integer* busNumber, Integer* deviceNumber, Integer* functionNumber,
                          Integer* plugged)
{
    FakeRecord(__func__, device);
    for (Integer* out : {vendorId, deviceId, serialNumber, busNumber, deviceNumber, functionNumber, plugged})
        Out(out, 0);
    Out(busType, Described(Key("bus", device)));
    return 0;
}
Integer meIOSingleConfig(Integer device, Integer subdevice, Integer channel, Integer config, Integer reference,
                         Integer triggerChannel, Integer triggerType, Integer triggerEdge, Integer flags)
{
    return FakeAnswer(__func__, 0, device, subdevice, channel, config, reference, triggerChannel, triggerType,
                      triggerEdge, flags);
}
Integer meIOSingle(TMeIOSingle* list, Integer count, Integer flags)
{
    FakeRecord(__func__, count, flags);
    for (Integer i = 0; list && i < count; ++i) {
        TMeIOSingle& entry = list[i];
        if (entry.Dir == 0xF0001)
            entry.Value = FakeReply(Key("value", entry.Device, entry.Subdevice, entry.Channel).c_str(), 0);
        FakeRecord("entry", entry.Device, entry.Subdevice, entry.Channel, entry.Dir, entry.Value, entry.TimeOut,
                   entry.Flags);
    }
    return 0;
}
Integer meIOResetSubdevice(Integer device, Integer subdevice, Integer flags)
{
    return FakeAnswer(__func__, 0, device, subdevice, flags);
}
Integer meUtilityPhysicalToDigital(double min, double max, Integer maxData, double physical, Integer* digital)
{
    FakeRecord(__func__, min, max, maxData, physical);
    Out(digital, max > min ? std::int64_t(std::lround((physical - min) / (max - min) * maxData)) : 0);
    return 0;
}
Integer meUtilityDigitalToPhysical(double min, double max, Integer maxData, Integer digital, Integer moduleType,
                                   double refValue, double* physical)
{
    FakeRecord(__func__, min, max, maxData, digital, moduleType, refValue);
    if (physical)
        *physical = maxData > 0 ? min + (max - min) * digital / maxData : min;
    return 0;
}
