// "cbw32.dll" for tests: every entry logs its call and answers the scripted
// error code (0 unless told); what a box reads comes from the replies
// scripted for "<entry>.<argument>" (reals as FakeRealReply); without one the
// variable stays as it was.
#include "drivers/daq/unilab/DLL_UniLab.h"
#include "fakes/FakeVendorLibrary.h"

#include <string>
#include <type_traits>

ZK_FAKE_VENDOR_EXPORTS(UNILAB_EXPORTS);

namespace {

// The error code of the call, after its out value is written.
template <class T>
Integer Answer(const char* name, const char* argument, T* out)
{
    if (out) {
        const std::string key = std::string(name) + "." + argument;
        if constexpr (std::is_floating_point_v<T>)
            *out = static_cast<T>(FakeReplyReal(key.c_str(), *out));
        else
            *out = FakeReply(key.c_str(), *out);
    }
    return FakeReply(name, 0);
}

} // namespace

Integer cbSetConfig(Integer infoType, Integer board, Integer device, Integer item, Integer value)
{
    return FakeAnswer(__func__, 0, infoType, board, device, item, value);
}
Integer cbAIn(Integer board, Integer channel, Integer range, Word* count)
{
    FakeRecord(__func__, board, channel, range, count);
    return Answer(__func__, "count", count);
}
Integer cbVIn(Integer board, Integer channel, Integer range, float* volts, Integer options)
{
    FakeRecord(__func__, board, channel, range, volts, options);
    return Answer(__func__, "volts", volts);
}
Integer cbAOut(Integer board, Integer channel, Integer range, Word count)
{
    return FakeAnswer(__func__, 0, board, channel, range, count);
}
Integer cbDBitIn(Integer board, Integer portType, Integer bit, Word* value)
{
    FakeRecord(__func__, board, portType, bit, value);
    return Answer(__func__, "value", value);
}
Integer cbDBitOut(Integer board, Integer portType, Integer bit, Word value)
{
    return FakeAnswer(__func__, 0, board, portType, bit, value);
}
Integer cbDConfigBit(Integer board, Integer portType, Integer bit, Integer direction)
{
    return FakeAnswer(__func__, 0, board, portType, bit, direction);
}
Integer cbDConfigPort(Integer board, Integer port, Integer direction)
{
    return FakeAnswer(__func__, 0, board, port, direction);
}
Integer cbDIn(Integer board, Integer port, Word* value)
{
    FakeRecord(__func__, board, port, value);
    return Answer(__func__, "value", value);
}
Integer cbDOut(Integer board, Integer port, Word value)
{
    return FakeAnswer(__func__, 0, board, port, value);
}
Integer cbCLoad32(Integer board, Integer counter, Cardinal value)
{
    return FakeAnswer(__func__, 0, board, counter, value);
}
Integer cbCIn32(Integer board, Integer counter, Cardinal* count)
{
    FakeRecord(__func__, board, counter, count);
    return Answer(__func__, "count", count);
}
Integer cbTIn(Integer board, Integer channel, Integer scale, float* value, Integer options)
{
    FakeRecord(__func__, board, channel, scale, value, options);
    return Answer(__func__, "value", value);
}
// Bound, not called by any driver: logged only.
Integer cbAInScan(Integer board, Integer lowChannel, Integer highChannel, Integer count, Integer* rate, Integer range,
                  void* buffer, Integer options)
{
    return FakeAnswer(__func__, 0, board, lowChannel, highChannel, count, rate, range, buffer, options);
}
Integer cbDInScan(Integer board, Integer port, Integer count, Integer* rate, void* buffer, Integer options)
{
    return FakeAnswer(__func__, 0, board, port, count, rate, buffer, options);
}
Integer cbStopBackground(Integer board, Integer function)
{
    return FakeAnswer(__func__, 0, board, function);
}
Integer cbWinBufToArray(void* buffer, Word* values, Integer first, Integer count)
{
    return FakeAnswer(__func__, 0, buffer, values, first, count);
}
Integer cbWinArrayToBuf(Word* values, void* buffer, Integer first, Integer count)
{
    return FakeAnswer(__func__, 0, values, buffer, first, count);
}
void* cbWinBufAlloc(Integer count)
{
    FakeRecord(__func__, count);
    return nullptr;
}
Integer cbWinBufFree(void* buffer)
{
    return FakeAnswer(__func__, 0, buffer);
}
Integer cbGetStatus(Integer board, SmallInt* status, Integer* currentCount, Integer* currentIndex, Integer function)
{
    return FakeAnswer(__func__, 0, board, status, currentCount, currentIndex, function);
}
Integer cbToEngUnits(Integer board, Integer range, Word count, float* volts)
{
    FakeRecord(__func__, board, range, count, volts);
    return Answer(__func__, "volts", volts);
}
Integer cbFromEngUnits(Integer board, Integer range, float volts, Word* count)
{
    FakeRecord(__func__, board, range, volts, count);
    return Answer(__func__, "count", count);
}
