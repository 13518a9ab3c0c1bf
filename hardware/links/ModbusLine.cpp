/*
 * Hands out turns on the serial lines, one holder per COM number at a time. Take waits for the
 * turn and TryTake does not; Give ends it and wakes whoever waits. A device lends its open port
 * with Lend, Take passes it on to the holder, and Withdraw waits until no holder asks through it
 * any more. They all work on one table under one mutex.
 */
#include "hardware/links/ModbusLine.h"

#include "engine/Globals.h"

#include <chrono>

namespace Modbus {

namespace {
// How often a waiting list looks whether it was cancelled.
constexpr auto CancelLook = std::chrono::milliseconds(20);
} // namespace

// Null for a number outside the table; TryTake and Take then grant the turn at once, as there is
// no line to share.
TSerialLines::TLine* TSerialLines::Line(Integer com)
{
    return com >= 0 && com < TComPortTable::Size ? &lines_[com] : nullptr;
}

void TSerialLines::Lend(Integer com, TCate& comm)
{
    std::lock_guard lock(lock_);
    if (TLine* line = Line(com)) {
        line->Comm = &comm;
        ++line->Lenders;
    }
}

void TSerialLines::Withdraw(Integer com)
{
    std::unique_lock lock(lock_);
    TLine* line = Line(com);
    if (!line || line->Lenders == 0)
        return;
    // Raised before the wait: from here on Take lends the port to nobody new, and Withdrawing
    // tells the present borrower to end.
    ++line->Withdrawals;
    changed_.wait(lock, [line] { return !line->Holder || !line->HolderBorrows; });
    --line->Withdrawals;
    if (--line->Lenders == 0)
        line->Comm = nullptr;
}

bool TSerialLines::Withdrawing(Integer com)
{
    std::lock_guard lock(lock_);
    const TLine* line = Line(com);
    return line && line->Withdrawals > 0;
}

bool TSerialLines::TryTake(Integer com, const void* holder)
{
    std::lock_guard lock(lock_);
    TLine* line = Line(com);
    if (!line)
        return true;
    if (line->Holder && line->Holder != holder)
        return false;
    line->Holder = holder;
    line->HolderBorrows = false;
    return true;
}

bool TSerialLines::Take(Integer com, const void* holder, const std::atomic<bool>* cancel, TCate*& lent)
{
    lent = nullptr;
    std::unique_lock lock(lock_);
    TLine* line = Line(com);
    if (!line)
        return true;
    while (line->Holder && line->Holder != holder) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        // Setting cancel notifies nobody, so the wait ends about every 20 ms to look at it.
        changed_.wait_for(lock, CancelLook);
    }
    line->Holder = holder;
    line->HolderBorrows = line->Comm && line->Withdrawals == 0;
    if (line->HolderBorrows)
        lent = line->Comm;
    return true;
}

void TSerialLines::Give(Integer com, const void* holder)
{
    {
        std::lock_guard lock(lock_);
        TLine* line = Line(com);
        if (!line || line->Holder != holder)
            return;
        line->Holder = nullptr;
        line->HolderBorrows = false;
    }
    changed_.notify_all();
}

void TSerialLines::Reset()
{
    std::lock_guard lock(lock_);
    for (TLine& line : lines_)
        line = TLine{};
}

TSerialLines& SerialLines()
{
    static TSerialLines lines;
    return lines;
}

namespace {
const bool LinesReset = AddGlobalsReset([] { SerialLines().Reset(); });
}

} // namespace Modbus
