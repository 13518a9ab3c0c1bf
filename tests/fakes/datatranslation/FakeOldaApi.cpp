// "Oldaapi32.dll" for tests: every entry logs its call and answers the
// error code scripted for its name (0 unless told). Values a call hands back
// come from the replies scripted for "<entry>.<argument>" (reals as
// FakeRealReply); without one the board answers: two boards "OLBOARD0" and
// "OLBOARD1" (a count scripted as "olDaEnumBoards.count"), device handle
// 0x100, subsystem handle 0x200 + 16 * type + element, 12 bits of straight
// binary, and the range the caller passed.
#include "drivers/vendors/datatranslation/DLL_DataTranslation.h"
#include "fakes/FakeVendorLibrary.h"

#include <string>
#include <type_traits>

ZK_FAKE_VENDOR_EXPORTS(OLDAAPI_EXPORTS);

namespace {

// The value scripted for "<entry>.<argument>", else fallback.
template <class T>
void OlOut(const char* name, const char* argument, T* out, T fallback)
{
    // A caller may pass null for a value it does not want; no reply is looked up then.
    if (!out)
        return;
    // olDaGetRange with "max" gives the key "olDaGetRange.max".
    const std::string key = std::string(name) + "." + argument;
    // Reals of either width pass through double; other types are asked for as T itself, which the
    // fallback's type settles.
    if constexpr (std::is_floating_point_v<T>)
        *out = static_cast<T>(FakeReplyReal(key.c_str(), double(fallback)));
    else
        *out = FakeReply(key.c_str(), fallback);
}

// The code is scripted under the bare entry name, apart from the handed-back values, so an entry
// scripted to fail still fills its out arguments.
TOlError OlCode(const char* name)
{
    return FakeReply(name, TOlError(0));
}

// For entries that hand nothing back. The caller must pass its own __func__, since in here that
// would name this helper and both the log and the scripted code would go astray.
template <class... A>
TOlError OlLogged(const char* name, const A&... arguments)
{
    FakeRecord(name, arguments...);
    return OlCode(name);
}

} // namespace

// Calls proc once per board until the count is reached or proc answers false. With a null proc or
// a count of 0 nothing is called, but the call is still logged and its code answered.
TOlError olDaEnumBoards(TOlBoardProc proc, std::intptr_t data)
{
    FakeRecord(__func__);
    const Integer count = FakeReply("olDaEnumBoards.count", Integer(2));
    for (Integer n = 0; proc && n < count; ++n)
        if (!proc(("OLBOARD" + std::to_string(n)).c_str(), "OLDRIVER", data))
            break;
    return OlCode(__func__);
}

// Only the name is logged; the out pointer would differ from run to run.
TOlError olDaInitialize(const char* boardName, TOlHandle* device)
{
    FakeRecord(__func__, boardName);
    OlOut(__func__, "device", device, TOlHandle(0x100));
    return OlCode(__func__);
}

TOlError olDaTerminate(TOlHandle device) { return OlLogged(__func__, device); }

TOlError olDaGetDASS(TOlHandle device, Cardinal type, Cardinal element, TOlHandle* subsystem)
{
    FakeRecord(__func__, device, type, element);
    // Type 2, element 1 gives 0x200 + 32 + 1 = 0x221. Handles stay distinct while elements are
    // below 16; element 16 of type 2 would equal element 0 of type 3.
    OlOut(__func__, "subsystem", subsystem, TOlHandle(0x200 + 16 * type + element));
    return OlCode(__func__);
}

TOlError olDaReleaseDASS(TOlHandle subsystem) { return OlLogged(__func__, subsystem); }

TOlError olDaGetSingleValue(TOlHandle subsystem, Integer* value, Cardinal channel, double gain)
{
    FakeRecord(__func__, subsystem, channel, gain);
    // The fallback is what the variable already holds, so an unscripted read leaves it unchanged.
    // The null check here guards the dereference, which happens before OlOut looks at the pointer.
    OlOut(__func__, "value", value, value ? *value : 0);
    return OlCode(__func__);
}

TOlError olDaPutSingleValue(TOlHandle subsystem, Integer value, Cardinal channel, double gain)
{
    return OlLogged(__func__, subsystem, value, channel, gain);
}

TOlError olDaSetDataFlow(TOlHandle subsystem, Cardinal flow) { return OlLogged(__func__, subsystem, flow); }
TOlError olDaConfig(TOlHandle subsystem) { return OlLogged(__func__, subsystem); }
TOlError olDaSetChannelListEntry(TOlHandle subsystem, Cardinal entry, Cardinal channel)
{
    return OlLogged(__func__, subsystem, entry, channel);
}
TOlError olDaSetChannelListSize(TOlHandle subsystem, Cardinal size) { return OlLogged(__func__, subsystem, size); }
TOlError olDaSetRange(TOlHandle subsystem, double max, double min) { return OlLogged(__func__, subsystem, max, min); }

// Nothing is remembered from olDaSetRange: unless scripted, the caller gets back the limits it put
// into max and min before the call.
TOlError olDaGetRange(TOlHandle subsystem, double* max, double* min)
{
    FakeRecord(__func__, subsystem);
    OlOut(__func__, "max", max, max ? *max : 0.0);
    OlOut(__func__, "min", min, min ? *min : 0.0);
    return OlCode(__func__);
}

TOlError olDaSetChannelRange(TOlHandle subsystem, Cardinal channel, double max, double min)
{
    return OlLogged(__func__, subsystem, channel, max, min);
}

// The channel is logged but is not part of the key, so channels 0 and 1 both look up
// "olDaGetChannelRange.max".
TOlError olDaGetChannelRange(TOlHandle subsystem, Cardinal channel, double* max, double* min)
{
    FakeRecord(__func__, subsystem, channel);
    OlOut(__func__, "max", max, max ? *max : 0.0);
    OlOut(__func__, "min", min, min ? *min : 0.0);
    return OlCode(__func__);
}

TOlError olDaSetChannelType(TOlHandle subsystem, Cardinal type) { return OlLogged(__func__, subsystem, type); }

TOlError olDaGetChannelType(TOlHandle subsystem, Cardinal* type)
{
    FakeRecord(__func__, subsystem);
    OlOut(__func__, "type", type, type ? *type : Cardinal(0));
    return OlCode(__func__);
}

TOlError olDaGetEncoding(TOlHandle subsystem, Cardinal* encoding)
{
    FakeRecord(__func__, subsystem);
    // A fixed fallback, so whatever the caller's variable held is overwritten, unlike in the range
    // calls.
    OlOut(__func__, "encoding", encoding, Cardinal(OlStraightBinary));
    return OlCode(__func__);
}

TOlError olDaGetResolution(TOlHandle subsystem, Cardinal* bits)
{
    FakeRecord(__func__, subsystem);
    // 12 bits means codes 0 to 4095, which a test must respect when it scripts a raw value.
    OlOut(__func__, "bits", bits, Cardinal(12));
    return OlCode(__func__);
}

// The counter and timer settings from here on are only logged and change no later answer; a test
// checks them in the log.
TOlError olDaSetCTMode(TOlHandle subsystem, Cardinal code) { return OlLogged(__func__, subsystem, code); }
TOlError olDaSetClockSource(TOlHandle subsystem, Cardinal code) { return OlLogged(__func__, subsystem, code); }
TOlError olDaSetGateType(TOlHandle subsystem, Cardinal code) { return OlLogged(__func__, subsystem, code); }
TOlError olDaSetCascadeMode(TOlHandle subsystem, Cardinal code) { return OlLogged(__func__, subsystem, code); }
TOlError olDaSetPulseType(TOlHandle subsystem, Cardinal code) { return OlLogged(__func__, subsystem, code); }
TOlError olDaSetMeasureStartEdge(TOlHandle subsystem, Cardinal code) { return OlLogged(__func__, subsystem, code); }
TOlError olDaSetMeasureStopEdge(TOlHandle subsystem, Cardinal code) { return OlLogged(__func__, subsystem, code); }
TOlError olDaSetClockFrequency(TOlHandle subsystem, double hertz) { return OlLogged(__func__, subsystem, hertz); }
TOlError olDaSetPulseWidth(TOlHandle subsystem, double percent) { return OlLogged(__func__, subsystem, percent); }

TOlError olDaReadEvents(TOlHandle subsystem, Cardinal* count)
{
    FakeRecord(__func__, subsystem);
    // Starting or stopping the subsystem does not move the count; it changes only by script.
    OlOut(__func__, "count", count, count ? *count : Cardinal(0));
    return OlCode(__func__);
}

TOlError olDaStart(TOlHandle subsystem) { return OlLogged(__func__, subsystem); }
TOlError olDaStop(TOlHandle subsystem) { return OlLogged(__func__, subsystem); }
