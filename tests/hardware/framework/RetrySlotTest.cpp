// The seconds at which lost links are tried again, on a fake wall clock:
// steps longer than a second, many steps in one second, midnight, both
// summer-time changes (local time on 29 March and 25 October 2026) and a
// clock set back or forward.
#include "hardware/framework/TcpSocket.h"

#include "platform/Clock.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A wall-clock moment in 2026, in local time because this QDateTime constructor names no zone. The
// summer-time rows therefore mean something only in a zone that changes on those days.
TDateTime At(int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTimeToDateTime(QDateTime(QDate(2026, month, day), QTime(hour, minute, second, ms)));
}

// A slot's seconds are the multiples of its period, and a step over one counts as reaching it.
// With 30, going from second 28 to 31 passes 30, so the look at 31 is due and the one at 34 is
// not. When summer time ends, the step from 2:59:59 back to 2:00:00 is not due, and 2:00:30 is.
TEST(RetrySlot, DueOnceAtOrAfterEachOfItsSeconds)
{
    struct TLook {
        TDateTime When;
        bool Due;
    };
    const struct {
        const char* Name;
        Integer Seconds;
        std::vector<TLook> Looks;
    } rows[] = {
        {"many steps in second 30", 30,
         {{At(12, 7, 10, 0, 29), false}, {At(12, 7, 10, 0, 30), true}, {At(12, 7, 10, 0, 30, 400), false},
          {At(12, 7, 10, 0, 30, 900), false}, {At(12, 7, 10, 0, 31), false}, {At(12, 7, 10, 1, 0), true}}},
        {"steps of three seconds from an odd second", 30,
         {{At(12, 7, 10, 0, 25), false}, {At(12, 7, 10, 0, 28), false}, {At(12, 7, 10, 0, 31), true},
          {At(12, 7, 10, 0, 34), false}, {At(12, 7, 10, 1, 1), true}}},
        {"every 20 seconds with two-second steps", 20,
         {{At(12, 7, 10, 0, 17), false}, {At(12, 7, 10, 0, 19), false}, {At(12, 7, 10, 0, 21), true},
          {At(12, 7, 10, 0, 39), false}, {At(12, 7, 10, 0, 41), true}}},
        {"the first look in such a second", 30, {{At(12, 7, 10, 0, 30), true}, {At(12, 7, 10, 0, 31), false}}},
        {"the first look elsewhere", 30, {{At(12, 7, 10, 0, 31), false}, {At(12, 7, 10, 1, 0), true}}},
        {"midnight", 30, {{At(12, 7, 23, 59, 58), false}, {At(12, 8, 0, 0, 1), true}}},
        {"summer time ends", 30,
         {{At(10, 25, 2, 59, 59), false}, {At(10, 25, 2, 0, 0), false}, {At(10, 25, 2, 0, 10), false},
          {At(10, 25, 2, 0, 30), true}}},
        {"summer time begins", 30, {{At(3, 29, 1, 59, 59), false}, {At(3, 29, 3, 0, 0), true}}},
        {"a clock set forward", 30, {{At(12, 7, 10, 0, 5), false}, {At(12, 7, 12, 0, 5), true}}},
    };
    for (const auto& row : rows) {
        // Starts at the first look's time, so the slot is built at the very moment it is first
        // asked.
        TFakeClock clock(0, row.Looks.front().When);
        TScopedClock installed(clock);
        TRetrySlot slot(row.Seconds);
        for (std::size_t i = 0; i < row.Looks.size(); ++i) {
            clock.SetNow(row.Looks[i].When);
            // Asked exactly once per look, since an answer changes the next: second 30 is due,
            // 30.4 no longer.
            EXPECT_EQ(slot.Due(), row.Looks[i].Due) << row.Name << ", look " << i + 1;
        }
    }
}

} // namespace
