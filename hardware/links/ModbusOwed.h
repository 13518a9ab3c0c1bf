// The reads given up on serial lines before a byte of their answer came:
// the answer may still come, and an RTU or ASCII read's answer names only
// its unit, its function and its byte count, so one read's answer cannot be
// told from another's of the same unit, function and byte count. Each is
// owed until a whole frame of that kind comes (it pays the oldest) or
// Modbus::OwedAnswerMs after it went out, or until the unit answers a later
// request (a unit answers its requests in turn: an answer to a later one
// tells that the earlier one's never comes). One register for the program:
// every request list and every RTU device on a line sees what another's
// read owes, and a stop and start forgets nothing the line may still carry.
#pragma once

#include "platform/SysTypes.h"

#include <mutex>
#include <string_view>
#include <vector>

namespace Modbus {

struct TOwed {
    Integer Com = 0;   // the line's COM number
    Byte Unit = 0;
    Byte Function = 0;
    Byte ByteCount = 0;
    Cardinal Sent = 0;   // the tick count it went out
};

class TOwedAnswers {
public:
    void Owe(const TOwed& owed);
    // Whether an answer of that kind is owed on the line, once the expired
    // ones are forgotten.
    bool Owes(Integer com, Byte unit, Byte function, Byte byteCount);
    // A whole frame came on the line that is no request's answer: it pays
    // the oldest owed answer of its kind (an exception, one of its function).
    void Pay(Integer com, Byte unit, std::string_view pdu);
    // The unit answered a request that went out at the tick count sent: the
    // answers it owes to requests that went out before are never coming.
    void Answered(Integer com, Byte unit, Cardinal sent);
    void Reset();

private:
    std::mutex lock_;
    std::vector<TOwed> owed_;   // oldest first
};

TOwedAnswers& OwedAnswers();

} // namespace Modbus
