// "cbw32.dll" for tests: every entry logs its call and answers the scripted
// error code (0 unless told); what a box reads comes from the replies
// scripted for "<entry>.<argument>" (reals as FakeRealReply); without one the
// variable stays as it was. A board of its own: replies scripted for
// "<entry>#<board>" and "<entry>.<argument>#<board>" come first for that
// board number, so two boxes on one circuit read their own values.
#include "drivers/vendors/meilhaus/DLL_UniLab.h"
#include "fakes/FakeVendorLibrary.h"

#include <string>
#include <type_traits>

ZK_FAKE_VENDOR_EXPORTS(UNILAB_EXPORTS);

namespace {

// The key scripted for the board, when it has replies left; else the key.
std::string UniLabKey(const std::string& key, Integer board)
{
    const std::string own = key + "#" + std::to_string(board);
    const auto found = FakeVendorState()->Replies.find(own);
    return found != FakeVendorState()->Replies.end() && !found->second.empty() ? own : key;
}

// The board's error code of the call, 0 unless scripted.
Integer UniLabCode(const char* name, Integer board)
{
    return FakeReply(UniLabKey(name, board).c_str(), 0);
}

// The error code of the call, after its out value is written.
template <class T>
Integer Answer(const char* name, Integer board, const char* argument, T* out)
{
    if (out) {
        const std::string key = UniLabKey(std::string(name) + "." + argument, board);
        if constexpr (std::is_floating_point_v<T>)
            *out = static_cast<T>(FakeReplyReal(key.c_str(), *out));
        else
            *out = FakeReply(key.c_str(), *out);
    }
    return UniLabCode(name, board);
}

// A call without an out value: logged, then the board's error code.
template <class... A>
Integer Logged(const char* name, Integer board, const A&... arguments)
{
    FakeRecord(name, board, arguments...);
    return UniLabCode(name, board);
}

} // namespace

Integer cbSetConfig(Integer infoType, Integer board, Integer device, Integer item, Integer value)
{
    FakeRecord(__func__, infoType, board, device, item, value);
    return UniLabCode(__func__, board);
}
Integer cbAIn(Integer board, Integer channel, Integer range, Word* count)
{
    FakeRecord(__func__, board, channel, range, count);
    return Answer(__func__, board, "count", count);
}
Integer cbVIn(Integer board, Integer channel, Integer range, float* volts, Integer options)
{
    FakeRecord(__func__, board, channel, range, volts, options);
    return Answer(__func__, board, "volts", volts);
}
Integer cbAOut(Integer board, Integer channel, Integer range, Word count)
{
    return Logged(__func__, board, channel, range, count);
}
Integer cbDBitIn(Integer board, Integer portType, Integer bit, Word* value)
{
    FakeRecord(__func__, board, portType, bit, value);
    return Answer(__func__, board, "value", value);
}
Integer cbDBitOut(Integer board, Integer portType, Integer bit, Word value)
{
    return Logged(__func__, board, portType, bit, value);
}
Integer cbDConfigBit(Integer board, Integer portType, Integer bit, Integer direction)
{
    return Logged(__func__, board, portType, bit, direction);
}
Integer cbDConfigPort(Integer board, Integer port, Integer direction)
{
    return Logged(__func__, board, port, direction);
}
Integer cbDIn(Integer board, Integer port, Word* value)
{
    FakeRecord(__func__, board, port, value);
    return Answer(__func__, board, "value", value);
}
Integer cbDOut(Integer board, Integer port, Word value)
{
    return Logged(__func__, board, port, value);
}
Integer cbCLoad32(Integer board, Integer counter, Cardinal value)
{
    return Logged(__func__, board, counter, value);
}
Integer cbCIn32(Integer board, Integer counter, Cardinal* count)
{
    FakeRecord(__func__, board, counter, count);
    return Answer(__func__, board, "count", count);
}
Integer cbTIn(Integer board, Integer channel, Integer scale, float* value, Integer options)
{
    FakeRecord(__func__, board, channel, scale, value, options);
    return Answer(__func__, board, "value", value);
}
// Bound, not called by any driver: logged only.
Integer cbAInScan(Integer board, Integer lowChannel, Integer highChannel, Integer count, Integer* rate, Integer range,
                  void* buffer, Integer options)
{
    return Logged(__func__, board, lowChannel, highChannel, count, rate, range, buffer, options);
}
Integer cbDInScan(Integer board, Integer port, Integer count, Integer* rate, void* buffer, Integer options)
{
    return Logged(__func__, board, port, count, rate, buffer, options);
}
Integer cbStopBackground(Integer board, Integer function)
{
    return Logged(__func__, board, function);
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
    return Logged(__func__, board, status, currentCount, currentIndex, function);
}
Integer cbToEngUnits(Integer board, Integer range, Word count, float* volts)
{
    FakeRecord(__func__, board, range, count, volts);
    return Answer(__func__, board, "volts", volts);
}
Integer cbFromEngUnits(Integer board, Integer range, float volts, Word* count)
{
    FakeRecord(__func__, board, range, volts, count);
    return Answer(__func__, board, "count", count);
}
