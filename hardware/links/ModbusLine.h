// One master on a serial Modbus line: the request lists' workers and the
// RTU devices of one COM number ask in turn, each request from its sending
// until its answer was taken or given up, so requests never meet on the
// wire and every answer is read by its own asker. The RTU devices keep
// their port open for the whole run (the program's port object of that
// number); a request list on the same number asks through that object, as
// the port takes one handle only.
#pragma once

#include "hardware/framework/SerialInterface.h"
#include "platform/SysTypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Modbus {

class TSerialLines {
public:
    // The RTU devices' open port object of com, for the lists to ask
    // through while they run; lent once per device.
    void Lend(Integer com, TCate& comm);
    // A device's port is about to close: a list asking through it is told
    // to end (Withdrawing) and waited for; the last lender takes it back.
    void Withdraw(Integer com);
    bool Withdrawing(Integer com);

    // The line's turn for holder without waiting: true when it is free or
    // holder's already (an RTU device, in its step).
    bool TryTake(Integer com, const void* holder);
    // The turn for a list's request, waiting until it is free; false when
    // cancel was set first. lent: the port object to ask through, or none
    // (the list opens the port itself).
    bool Take(Integer com, const void* holder, const std::atomic<bool>* cancel, TCate*& lent);
    void Give(Integer com, const void* holder);
    void Reset();

private:
    struct TLine {
        TCate* Comm = nullptr;
        Integer Lenders = 0;
        Integer Withdrawals = 0;
        const void* Holder = nullptr;
        bool HolderBorrows = false;   // the holder asks through the lent object
    };
    TLine* Line(Integer com);

    std::mutex lock_;
    std::condition_variable changed_;
    TLine lines_[TComPortTable::Size];
};

TSerialLines& SerialLines();

} // namespace Modbus
