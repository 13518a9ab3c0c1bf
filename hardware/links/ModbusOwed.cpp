/*
 * Keeps the list of serial reads whose answers may still arrive, guarded by one mutex. Owe appends
 * an entry, Pay takes one off for a frame that came, and Answered takes off those a unit has
 * passed by. Owes forgets the expired entries before it looks for a match.
 */
#include "hardware/links/ModbusOwed.h"

#include "engine/Globals.h"
#include "hardware/links/ModbusFrame.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>

namespace Modbus {

void TOwedAnswers::Owe(const TOwed& owed)
{
    std::lock_guard lock(lock_);
    owed_.push_back(owed);
}

bool TOwedAnswers::Owes(Integer com, Byte unit, Byte function, Byte byteCount)
{
    std::lock_guard lock(lock_);
    const Cardinal now = GetTickCount();
    // The unsigned difference holds across a wrap of the tick count: sent at FFFFFF00h and looked
    // at 100h gives 200h, 512 ms.
    std::erase_if(owed_, [now](const TOwed& o) { return now - o.Sent > OwedAnswerMs; });
    return std::any_of(owed_.begin(), owed_.end(), [&](const TOwed& o) {
        return o.Com == com && o.Unit == unit && o.Function == function && o.ByteCount == byteCount;
    });
}

void TOwedAnswers::Pay(Integer com, Byte unit, std::string_view pdu)
{
    if (pdu.size() < 2)
        return;
    const Byte function = Byte(pdu[0]) & ~ExceptionBit;
    const bool exception = (Byte(pdu[0]) & ExceptionBit) != 0;
    std::lock_guard lock(lock_);
    const auto paid = std::find_if(owed_.begin(), owed_.end(), [&](const TOwed& o) {
        // An exception carries its code where a read has its byte count, so that byte is not
        // compared.
        return o.Com == com && o.Unit == unit && o.Function == function && (exception || o.ByteCount == Byte(pdu[1]));
    });
    if (paid != owed_.end())
        owed_.erase(paid);
}

void TOwedAnswers::Answered(Integer com, Byte unit, Cardinal sent)
{
    std::lock_guard lock(lock_);
    // Tick counts wrap: earlier is a positive difference.
    std::erase_if(owed_, [&](const TOwed& o) {
        return o.Com == com && o.Unit == unit && static_cast<int32_t>(sent - o.Sent) > 0;
    });
}

void TOwedAnswers::Reset()
{
    std::lock_guard lock(lock_);
    owed_.clear();
}

TOwedAnswers& OwedAnswers()
{
    static TOwedAnswers answers;
    return answers;
}

namespace {
const bool OwedReset = AddGlobalsReset([] { OwedAnswers().Reset(); });
}

} // namespace Modbus
