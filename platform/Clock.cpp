/*
 * Supplies the counter, the tick count and the wall time from one replaceable clock and converts
 * between TDateTime and Qt's dates. The free functions load the current clock at each call, so a
 * swap by TScopedClock takes effect at once.
 */
#include "platform/Clock.h"

#include <cmath>
#include <ctime>

namespace {

constexpr Int64 NanosecondsPerMs = 1'000'000;
constexpr double MsPerDay = 86'400'000.0;
constexpr double NanosecondsPerDay = MsPerDay * 1e6;

const QDate& DateOrigin()
{
    static const QDate origin(1899, 12, 30);
    return origin;
}

class TSystemClock : public TClock {
public:
    Int64 Nanoseconds() override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return Int64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }
    TDateTime Now() override { return QDateTimeToDateTime(QDateTime::currentDateTime()); }
};

TSystemClock systemClock;
std::atomic<TClock*> currentClock{&systemClock};

}   // namespace

Int64 QueryPerformanceCounter()
{
    return currentClock.load()->Nanoseconds();
}

Int64 QueryPerformanceFrequency()
{
    return 1'000'000'000;
}

Cardinal GetTickCount()
{
    // The cast to Cardinal keeps the low 32 bits: 4,294,967,296 ms gives 0 again.
    return Cardinal(std::uint64_t(QueryPerformanceCounter() / NanosecondsPerMs));
}

TDateTime Now()
{
    return currentClock.load()->Now();
}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    const double days = double(DateOrigin().daysTo(value.date()));
    const double time = value.time().msecsSinceStartOfDay() / MsPerDay;
    // Before the origin the time is subtracted, as the fraction counts away from zero: 29 December
    // 1899, 06:00 is day -1 and time 0.25, giving -1.25.
    return days >= 0 ? days + time : days - time;
}

TDayAndTime SplitDateTime(TDateTime value)
{
    // trunc cuts towards zero, so -1.25 gives day -1 and a fraction of 0.25, which is 21,600,000
    // ms or 06:00.
    double days = std::trunc(value);
    Int64 ms = std::llround(std::fabs(value - days) * MsPerDay);
    if (ms >= Int64(MsPerDay)) {   // rounded up to the next midnight
        ms = 0;
        days += value >= 0 ? 1 : -1;
    }
    return {DateOrigin().addDays(Int64(days)), QTime::fromMSecsSinceStartOfDay(int(ms))};
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    const TDayAndTime parts = SplitDateTime(value);
    return QDateTime(parts.Date, parts.Time);
}

TFakeClock::TFakeClock(Int64 nanoseconds, TDateTime now)
    : nanoseconds_(nanoseconds), wallOffset_(0), wallStart_(now)
{
}

Int64 TFakeClock::Nanoseconds()
{
    return nanoseconds_.load();
}

TDateTime TFakeClock::Now()
{
    // The offset is kept in whole nanoseconds, so many small advances add up exactly. A start of
    // 2.0 advanced by twelve hours reads 2.5.
    return wallStart_.load() + double(wallOffset_.load()) / NanosecondsPerDay;
}

void TFakeClock::SetNanoseconds(Int64 nanoseconds)
{
    nanoseconds_ = nanoseconds;
}

void TFakeClock::SetTickCount(Cardinal milliseconds)
{
    nanoseconds_ = Int64(milliseconds) * NanosecondsPerMs;
}

void TFakeClock::SetNow(TDateTime now)
{
    wallOffset_ = 0;
    wallStart_ = now;
}

void TFakeClock::Advance(Int64 nanoseconds)
{
    nanoseconds_ += nanoseconds;
    wallOffset_ += nanoseconds;
}

// Keeps only the clock's address, so the clock must outlive this object. Nested scopes must end in
// reverse order, or a wrong clock is put back.
TScopedClock::TScopedClock(TClock& clock) : previous_(currentClock.exchange(&clock)) {}

TScopedClock::~TScopedClock()
{
    currentClock = previous_;
}
