// The clock and plotter elements' outside bytes: the records of the week and
// day timers, the stopwatch, the alarm clock and the pen plotter in a project
// file, and the values a browser sends to the timers and the alarm clock.
// Input: a selector byte (0..4 a record, 5 the week timer's web text, 6 the
// day timer's, 7 an alarm value), for a record the file version, then the
// bytes. A record that reads is written, read into a new element and written
// again: both writes must be equal. After a web text the list holds only
// valid switching times, sorted; after an alarm value the alarm stays a time
// of day and a day of 0..7. Its seeds of older versions:
// fuzz_replay clocksAndPlotter --write-seeds <corpus folder>.
#include "FuzzCheck.h"
#include "FuzzElementRecord.h"
#include "FuzzSupport.h"

#include "panel/instruments/FP_SchaltUhr.h"
#include "panel/instruments/FP_Stiftplotter.h"
#include "panel/instruments/FP_StopUhr.h"
#include "panel/instruments/FP_WochenSchaltuhr.h"

#include <algorithm>
#include <memory>

namespace {

const std::vector<TFuzzElementClass> Classes = {
    {0, "week-timer", [] { return std::make_unique<TWochenSchaltuhr>(); }},
    {1, "day-timer", [] { return std::make_unique<TTagesSchaltuhr>(); }},
    {2, "stopwatch", [] { return std::make_unique<TStopUhr>(); }},
    {3, "alarm", [] { return std::make_unique<TSchaltUhr>(); }},
    {4, "plotter", [] { return std::make_unique<TStiftplotter>(); }},
};

void TimerText(std::unique_ptr<TWochenSchaltuhr> timer, std::string_view bytes)
{
    timer->WebSetValue(AnsiString(bytes));
    const auto& list = timer->SwitchTimes;
    for (const TSchaltZeit& entry : list) {
        FUZZ_CHECK(entry.Hour <= 23 && entry.Minute <= 59 && entry.Second <= 59);
        FUZZ_CHECK(timer->Weekly() ? entry.Day >= 1 && entry.Day <= 7 : entry.Day == 0);
    }
    for (std::size_t i = 1; i < list.size(); ++i)
        FUZZ_CHECK(!SchaltZeitPrecedes(list[i], list[i - 1]) || SchaltZeitPrecedes(list[i - 1], list[i]));
    timer->CheckSchedule();
}

void AlarmValue(std::string_view bytes)
{
    TSchaltUhr alarm;
    alarm.WebSetValue(AnsiString(bytes));
    FUZZ_CHECK(alarm.AlarmTime >= 0 && alarm.AlarmTime < 1);
    FUZZ_CHECK(alarm.AlarmDay >= 0 && alarm.AlarmDay <= 7);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    StartOffscreenApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput input(data, size);
    const Byte selector = input.Byte();
    if (const TFuzzElementClass* c = FuzzElementClassOf(Classes, selector)) {
        const Byte version = input.Byte();
        FuzzElementRecord(c->Make, version, input.Rest());
    } else if (selector == 5) {
        TimerText(std::make_unique<TWochenSchaltuhr>(), input.Rest());
    } else if (selector == 6) {
        TimerText(std::make_unique<TTagesSchaltuhr>(), input.Rest());
    } else if (selector == 7) {
        AlarmValue(input.Rest());
    }
    return 0;
}

extern "C" int FuzzWriteSeeds(const char* folder)
{
    return FuzzWriteElementSeeds(Classes, folder);
}
