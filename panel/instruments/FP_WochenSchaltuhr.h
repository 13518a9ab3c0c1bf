// The week timer and the day timer: front-panel elements that show the date
// and time and switch an output on and off at the times of a sorted list.
// The week timer's times carry a weekday (1 = Sunday .. 7 = Saturday), the
// day timer's do not (day 0). The owning component resyncs the element when
// the run starts and asks it once a second (CheckSchedule), then puts
// OutputState on its output. The times are edited in TWochenUhr_Dlg or on the
// panel's web page.
#pragma once

#include "panel/framework/FP_Element.h"

#include <vector>

// One switching time.
struct TSchaltZeit {
    Word Hour = 0, Minute = 0, Second = 0;
    Word Day = 0;          // 0 every day; 1 Sunday .. 7 Saturday
    Byte SwitchOn = 0;     // 1 on, 0 off
    Byte Selected = 0;     // the dialog's list selects this entry
    Byte Done = 0;         // carried out today

    // Hour, minute, second, day and switch-on.
    void Assign(const TSchaltZeit& other);
    // The time of day.
    TDateTime AsTime() const;
};

// A comes before B: an earlier day, or the same day and an earlier time, or
// the same day and time and A switches off.
bool SchaltZeitPrecedes(const TSchaltZeit& a, const TSchaltZeit& b);
// Ascending by day and time, off before on at the same moment.
void SortSchaltZeiten(std::vector<TSchaltZeit>& list);
// "einschalten" / "ausschalten" (German), "ON" / "OFF".
AnsiString SchaltZeitActionText(const TSchaltZeit& entry);
// "So" .. "Sa" by language; empty for day 0 and days outside 1..7.
AnsiString SchaltZeitDayText(Word day);
// Today's weekday, 1 = Sunday .. 7 = Saturday.
Word TodayWeekday();

class TWochenSchaltuhr : public TFP_Element {
    ZK_CLASS(TWochenSchaltuhr, TFP_Element)
public:
    TWochenSchaltuhr();

    TColor TextColour = 0;
    std::vector<TSchaltZeit> SwitchTimes;
    TSchaltZeit NowEntry;
    TSchaltZeit LastCheck;
    Integer NextIndex = 0;
    Byte OutputState = 0;
    Word CheckedDay = 0;
    Integer Tag = 0;

    // The week timer's entries carry a weekday.
    bool Weekly() const { return weekly_; }
    // The date and time repaint (without erasing).
    void InvalidateDisplay();
    // Position and state recomputed from the clock.
    void Resync();
    // Carries out what became due since the last check.
    void CheckSchedule();
    // A switching time as the list shows it: day (week timer), time, action.
    AnsiString EntryText(const TSchaltZeit& entry) const;
    // The lines of the web form ("H;M;S;D;1"), each ended by a CR.
    AnsiString WebText() const;
    // The entries of a web text; false (and nothing changed) when a line is
    // not a valid switching time.
    bool ParseWebText(const AnsiString& text, std::vector<TSchaltZeit>& entries) const;

    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    void WriteHtmlDetails(THtmlLines& lines) override;
    void WebSetValue(const AnsiString& value) override;

protected:
    explicit TWochenSchaltuhr(bool weekly);

private:
    // The current time as an entry (day: today's weekday or 0).
    TSchaltZeit CurrentEntry() const;
    // The entries' state keys.
    std::vector<AnsiString> EntryKeys() const;

    bool weekly_;
};

class TTagesSchaltuhr : public TWochenSchaltuhr {
    ZK_CLASS(TTagesSchaltuhr, TWochenSchaltuhr)
public:
    TTagesSchaltuhr();
};
