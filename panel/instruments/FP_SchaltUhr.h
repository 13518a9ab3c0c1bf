// The alarm clock element: today's weekday and the time in its upper half,
// the alarm weekday and time in the lower half. The alarm is set in the
// settings, the run-time state or on the web page; its component compares
// the clock with it once a second and re-arms through OnReset.
#pragma once

#include "panel/framework/FP_Element.h"

#include <functional>
#include <vector>

// "So" .. "Sa", "Su" .. "Sa", "Di" .. "Sa" (French) for day 1..7; other days
// give an empty text.
AnsiString WeekdayAbbreviation(Integer day);

class TSchaltUhr : public TFP_Element {
    ZK_CLASS(TSchaltUhr, TFP_Element)
public:
    static constexpr Integer HotkeyCount = 5;

    TSchaltUhr();

    TColor TimeColour = 0;
    TColor AlarmColour = 0x000080;
    // "Täglich", "Sonntag" .. "Samstag" in the program's language.
    std::vector<AnsiString> DayNames;
    std::function<void()> OnReset;
    TDateTime AlarmTime = 0;   // time of day
    Integer AlarmDay = 0;      // 0 every day, 1 Sunday .. 7 Saturday

    // The upper half (the clock) repaints.
    void InvalidateTime();
    // The alarm time of hour, minute and second.
    void SetAlarm(Integer hour, Integer minute, Integer second);

    void Paint(TCanvas& canvas) override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    void SaveState(TCustomIniFile& file, const AnsiString& prefix) override;
    bool LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly) override;
    void DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const override;
    void WriteHtmlDetails(THtmlLines& lines) override;
    // "H7", "M30", "S0" or "D2": one part of the alarm.
    void WebSetValue(const AnsiString& value) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
};
