/*
 * Keeps a sorted list of on and off times, derives an output state from it and the clock, and
 * shows the date and time. Resync finds the place in the list from scratch; CheckSchedule then
 * carries out entries as they fall due and calls Resync again when the day changes or the clock
 * runs backwards. Both rely on the order made by SortSchaltZeiten, so code that replaces the list
 * from the state file or the web form sorts first and resyncs after. The weekly and the daily
 * timer share all of this: weekly_ decides whether the day counts, and daily entries carry day 0.
 */
#include "panel/instruments/FP_WochenSchaltuhr.h"

#include "engine/ClockTexts.h"
#include "engine/Globals.h"
#include "engine/Gradient.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/instruments/DLG_WochenUhr.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <utility>

namespace {

// A state file is text anyone may edit: a count beyond this is damaged.
constexpr Integer MaxStateEntries = 10000;

// One row per language, German, English and French, each starting with Sunday because day 1 is
// Sunday in TSchaltZeit.
const char* const DayTexts[3][7] = {
    {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
    {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"},
    {"Di", "Lu", "Ma", "Me", "Je", "Ve", "Sa"},
};

// Seconds since midnight: 06:30:15 gives 21600 + 1800 + 15 = 23415.
Integer TimeOfDay(const TSchaltZeit& entry)
{
    return entry.Hour * 3600 + entry.Minute * 60 + entry.Second;
}

AnsiString Num(long long n)
{
    return std::to_string(n);
}

AnsiString Trimmed(const AnsiString& text)
{
    // Only spaces and tabs count as blank. Text made of nothing else yields an empty string, which
    // LineParts then drops.
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == AnsiString::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole integer (an optional sign and digits), nothing else.
std::optional<Integer> WholeNumber(const AnsiString& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars accepts a minus sign but no plus sign, so the plus is stepped over here.
    if (first != last && *first == '+')
        ++first;
    Integer value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The end test refuses trailing characters as in 12a, and the error test refuses numbers too
    // large for an Integer.
    if (first == last || error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// The lines of a text: CR LF, CR or LF end a line; empty lines are skipped.
std::vector<AnsiString> TextLines(const AnsiString& text)
{
    std::vector<AnsiString> lines;
    AnsiString line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        // std::exchange hands over the finished line and empties the buffer for the next one.
        if (!line.empty())
            lines.push_back(std::exchange(line, {}));
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The parts of a line between ";": trimmed, empty ones skipped; the part
// after the last ";" stays as it is.
std::vector<AnsiString> LineParts(const AnsiString& line)
{
    // Both 6;30;0;1 and 6;30;0;1; give the four parts 6, 30, 0 and 1, since nothing follows the
    // last separator in the second.
    std::vector<AnsiString> parts;
    std::size_t from = 0;
    for (std::size_t at = line.find(';'); at != AnsiString::npos; at = line.find(';', from)) {
        if (AnsiString part = Trimmed(line.substr(from, at - from)); !part.empty())
            parts.push_back(part);
        from = at + 1;
    }
    if (from < line.size())
        parts.push_back(line.substr(from));
    return parts;
}

} // namespace

// ---- Switching times

void TSchaltZeit::Assign(const TSchaltZeit& other)
{
    // Done is not copied: it records whether this entry has been carried out in the running
    // schedule, so the target keeps its own value.
    Hour = other.Hour;
    Minute = other.Minute;
    Second = other.Second;
    Day = other.Day;
    SwitchOn = other.SwitchOn;
}

TDateTime TSchaltZeit::AsTime() const
{
    // A TDateTime counts in days, so the time is a fraction of one: 12:00:00 gives 43200 / 86400 =
    // 0.5.
    return TimeOfDay(*this) / 86400.0;
}

bool SchaltZeitPrecedes(const TSchaltZeit& a, const TSchaltZeit& b)
{
    if (a.Day != b.Day)
        return a.Day < b.Day;
    if (TimeOfDay(a) != TimeOfDay(b))
        return TimeOfDay(a) < TimeOfDay(b);
    // At the same moment an off entry comes before an on entry, so on wins when both are carried
    // out. Two equal off entries each precede the other, which is not the strict ordering
    // std::sort requires; do not pass this function to it.
    return a.SwitchOn == 0;
}

void SortSchaltZeiten(std::vector<TSchaltZeit>& list)
{
    // A plain exchange sort, which copes with the comparison above: two equal off entries are
    // merely swapped. The number of comparisons grows with the square of the list's length.
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (SchaltZeitPrecedes(list[j], list[i]))
                std::swap(list[i], list[j]);
}

AnsiString SchaltZeitActionText(const TSchaltZeit& entry)
{
    if (entry.SwitchOn)
        return ByLanguage<AnsiString>("einschalten", "ON", "ON");
    return ByLanguage<AnsiString>("ausschalten", "OFF", "OFF");
}

AnsiString SchaltZeitDayText(Word day)
{
    // A day outside 1 to 7, such as the 0 of a daily entry, would index outside the table.
    if (day < 1 || day > 7)
        return {};
    return DayTexts[LanguageChoice()][day - 1];
}

Word TodayWeekday()
{
    // Qt counts Monday as 1 and Sunday as 7; this turns Sunday into 1 (7 % 7 + 1), Monday into 2
    // and Saturday into 7.
    return static_cast<Word>(DateTimeToQDateTime(Now()).date().dayOfWeek() % 7 + 1);
}

// ---- The element

TWochenSchaltuhr::TWochenSchaltuhr() : TWochenSchaltuhr(true) {}

// Both timers are built here; TTagesSchaltuhr passes false.
TWochenSchaltuhr::TWochenSchaltuhr(bool weekly) : weekly_(weekly)
{
    resize(128, 48);
    SetHintergrundFarbe(0xC0C0C0);
    BevelOuter = bvLowered;
    BevelWidth = 2;
    RuntimeAdjustable = true;
    if (weekly)
        SetHint(ByLanguage<AnsiString>("Wochenschaltuhr", "Week timer", "Timer semaine"));
    else
        SetHint(ByLanguage<AnsiString>("Tagesschaltuhr", "Day timer", "Timer journalier"));
}

TTagesSchaltuhr::TTagesSchaltuhr() : TWochenSchaltuhr(false) {}

TSchaltZeit TWochenSchaltuhr::CurrentEntry() const
{
    const QTime time = DateTimeToQDateTime(Now()).time();
    TSchaltZeit entry;
    entry.Hour = static_cast<Word>(time.hour());
    entry.Minute = static_cast<Word>(time.minute());
    entry.Second = static_cast<Word>(time.second());
    // Day 0 matches the daily entries, so comparing with them comes down to the time of day.
    entry.Day = weekly_ ? TodayWeekday() : 0;
    return entry;
}

void TWochenSchaltuhr::InvalidateDisplay()
{
    const Integer f = FrameWidth();
    update(QRect(f, f, std::max(width() - 2 * f, 0), std::max(height() - 2 * f, 0)));
}

void TWochenSchaltuhr::Resync()
{
    // The marks are cleared first, since the loop below sets them again for the entries already
    // past. With an empty list the output state stays as it was.
    for (TSchaltZeit& entry : SwitchTimes)
        entry.Done = 0;
    CheckedDay = TodayWeekday();
    if (SwitchTimes.empty())
        return;
    NowEntry = CurrentEntry();
    LastCheck = NowEntry;
    NextIndex = 0;
    // With on at 06:00 and off at 22:00 in a daily list, 12:00 marks the first entry done,
    // switches on and stops at index 1. At 23:00 both are done, the output is off and NextIndex
    // stays on the last entry. At 05:00 the else branch applies: the output is off, as the 22:00
    // entry left it.
    if (SchaltZeitPrecedes(SwitchTimes.front(), NowEntry)) {
        for (std::size_t i = 0; i < SwitchTimes.size(); ++i) {
            NextIndex = static_cast<Integer>(i);
            TSchaltZeit& entry = SwitchTimes[i];
            // For an entry in the current second its own action decides: off counts as past, on
            // remains the next entry.
            if (!SchaltZeitPrecedes(entry, NowEntry))
                break;
            OutputState = entry.SwitchOn;
            entry.Done = 1;
        }
    } else {
        // Before every entry: the state the last one left.
        OutputState = SwitchTimes.back().SwitchOn;
    }
}

void TWochenSchaltuhr::CheckSchedule()
{
    // Each pass carries out one entry; a pass in the same second resyncs, so
    // the loop ends after the entries that are due.
    for (std::size_t pass = 0; pass <= SwitchTimes.size(); ++pass) {
        // A new day clears the Done marks, which is what lets a finished list start over.
        if (TodayWeekday() != CheckedDay)
            Resync();
        if (SwitchTimes.empty())
            return;
        NowEntry = CurrentEntry();
        // The current time lying before the last check means the clock was set back, so the
        // position in the list no longer fits.
        if (SchaltZeitPrecedes(NowEntry, LastCheck))
            Resync();
        LastCheck = NowEntry;
        // A list read from a record comes without a position.
        if (NextIndex < 0 || static_cast<std::size_t>(NextIndex) >= SwitchTimes.size())
            Resync();
        TSchaltZeit& entry = SwitchTimes[static_cast<std::size_t>(NextIndex)];
        // After the last entry NextIndex wraps to 0, where the mark is still set. This return then
        // holds the output until a resync.
        if (entry.Done)
            return;
        // Without the day test an entry for a later or earlier weekday could not be told apart
        // from one for today.
        if (weekly_ && entry.Day != NowEntry.Day)
            return;
        if (SchaltZeitPrecedes(NowEntry, entry))
            return;
        // The state is set, the entry marked and the index moved on together, so the next pass
        // looks at the following entry.
        OutputState = entry.SwitchOn;
        entry.Done = 1;
        NextIndex = (NextIndex + 1) % static_cast<Integer>(SwitchTimes.size());
    }
}

AnsiString TWochenSchaltuhr::EntryText(const TSchaltZeit& entry) const
{
    AnsiString text;
    if (weekly_)
        text = SchaltZeitDayText(entry.Day) + ". ";
    return text + LongTimeText(entry.AsTime()) + " " + SchaltZeitActionText(entry);
}

// ---- Face

void TWochenSchaltuhr::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const Integer f = FrameWidth();
    const Integer w = width(), h = height();
    const TRect inner{f, f, w - f, h - f};
    if (!GetBisteTransparent() && !BackgroundFollowsPanel)
        DrawGradientRect(canvas, inner, HintergrundFarbe, ScaleColor(HintergrundFarbe, 0.92), true, true);
    QPainter& painter = *canvas.Painter();
    painter.save();
    painter.setClipRect(QRect(f, f, std::max(w - 2 * f, 0), std::max(h - 2 * f, 0)), Qt::IntersectClip);
    canvas.Font.Name = "Arial";
    canvas.Font.Style = 0;
    // Two lines share the inner height: 48 pixels with a frame of 4 give (48 - 8 - 4) / 2 = 18
    // each.
    canvas.Font.Height = (h - 2 * f - 4) / 2;
    canvas.Font.Color = TextColour;
    canvas.Brush.Style = TBrushStyle::bsClear;
    // Read once, so that date and time belong to the same moment even around midnight.
    const TDateTime now = Now();
    canvas.TextOut(f + h / 6 + 2, f + 2, ShortDateText(now));
    canvas.TextOut(f + h / 6 + 2, h / 2, LongTimeText(now));
    canvas.Brush.Style = TBrushStyle::bsSolid;
    painter.restore();
}

// ---- Settings

Integer TWochenSchaltuhr::EditProperties()
{
    TWochenUhr_Dlg dialog(this);
    dialog.Open(*this);
    const Integer result = dialog.ShowModal();
    // Only OK carries the dialog's values into the element; any other result leaves that step out.
    if (result == mrOk)
        dialog.Apply(*this);
    update();
    return result;
}

// ---- The record

void TWochenSchaltuhr::WriteData(TStream& stream, TWriter& writer)
{
    // The order and width of these values are the record's format and must match ReadData. Day is
    // written for the daily timer too, so both timers share one layout, while Done and the
    // position are not stored.
    TFP_Element::WriteData(stream, writer);
    WriteSizeAndColours(writer, TextColour);
    writer.WriteInteger(Tag);
    writer.WriteInteger(static_cast<Integer>(SwitchTimes.size()));
    for (const TSchaltZeit& entry : SwitchTimes) {
        WriteRawWord(writer, entry.Hour);
        WriteRawWord(writer, entry.Minute);
        WriteRawWord(writer, entry.Second);
        WriteRawWord(writer, entry.Day);
        WriteRawByte(writer, entry.SwitchOn);
    }
}

void TWochenSchaltuhr::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const QSize size = ReadSizeAndColours(reader, TextColour);
    Tag = reader.ReadInteger();
    // Read one by one: a damaged count ends at the stream's end; a negative
    // one would be read as no entries.
    const Integer count = reader.ReadIntegerWithin(0, std::numeric_limits<Integer>::max(),
                                                   [] { return ByLanguage("Schaltzeiten", "Switching times", "Heures de commutation"); });
    // The entries are collected apart and moved into SwitchTimes after the last one has been read,
    // so the old list is not replaced piece by piece.
    std::vector<TSchaltZeit> entries;
    for (Integer i = 0; i < count; ++i) {
        TSchaltZeit entry;
        entry.Hour = static_cast<Word>(ReadRawSmallInt(reader));
        entry.Minute = static_cast<Word>(ReadRawSmallInt(reader));
        entry.Second = static_cast<Word>(ReadRawSmallInt(reader));
        entry.Day = static_cast<Word>(ReadRawSmallInt(reader));
        entry.SwitchOn = ReadRawByte(reader);
        entries.push_back(entry);
    }
    SwitchTimes = std::move(entries);
    NextIndex = 0;
    SetBounds(x(), y(), size.width(), size.height());
}

// ---- Run-time state

std::vector<AnsiString> TWochenSchaltuhr::EntryKeys() const
{
    // LoadState's check and DeclareStateKeys take the key names from here, but SaveState and the
    // loading part spell them out. A new key has to be added in those places as well.
    if (weekly_)
        return {"Hour", "Minute", "Second", "Day", "Action"};
    return {"Hour", "Minute", "Second", "Action"};
}

void TWochenSchaltuhr::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    // Keys are numbered from 1, so the first entry is stored as Hour1, Minute1 and so on. Keys
    // left from a longer list are not removed here; ActionCount limits what is read back.
    const AnsiString section = StateSection(prefix);
    file.WriteInteger(section, "ActionCount", static_cast<Integer>(SwitchTimes.size()));
    for (std::size_t i = 0; i < SwitchTimes.size(); ++i) {
        const TSchaltZeit& entry = SwitchTimes[i];
        const AnsiString n = Num(static_cast<long long>(i + 1));
        file.WriteInteger(section, "Hour" + n, entry.Hour);
        file.WriteInteger(section, "Minute" + n, entry.Minute);
        file.WriteInteger(section, "Second" + n, entry.Second);
        if (weekly_)
            file.WriteInteger(section, "Day" + n, entry.Day);
        file.WriteBool(section, "Action" + n, entry.SwitchOn != 0);
    }
}

bool TWochenSchaltuhr::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    // The check changes nothing in the element. It wants the count and every key of each counted
    // entry, whereas loading below fills in 0 or off for a missing key.
    if (checkOnly) {
        if (!file.ValueExists(section, "ActionCount"))
            return false;
        const Integer count = std::min(file.ReadInteger(section, "ActionCount", 0), MaxStateEntries);
        const std::vector<AnsiString> keys = EntryKeys();
        for (Integer n = 1; n <= count; ++n)
            for (const AnsiString& key : keys)
                if (!file.ValueExists(section, key + Num(n)))
                    return false;
        return true;
    }
    // The run-state file is read at every start, also before it was ever
    // written: without a list of its own the element keeps its times.
    if (!file.ValueExists(section, "ActionCount"))
        return true;
    // The count is brought into range rather than refused: -3 becomes 0 and 20000 becomes 10000.
    const Integer count = std::clamp(file.ReadInteger(section, "ActionCount", 0), 0, MaxStateEntries);
    SwitchTimes.clear();
    for (Integer n = 1; n <= count; ++n) {
        TSchaltZeit entry;
        entry.Hour = static_cast<Word>(file.ReadInteger(section, "Hour" + Num(n), 0));
        entry.Minute = static_cast<Word>(file.ReadInteger(section, "Minute" + Num(n), 0));
        entry.Second = static_cast<Word>(file.ReadInteger(section, "Second" + Num(n), 0));
        entry.Day = weekly_ ? static_cast<Word>(file.ReadInteger(section, "Day" + Num(n), 0)) : 0;
        entry.SwitchOn = file.ReadBool(section, "Action" + Num(n), false) ? 1 : 0;
        SwitchTimes.push_back(entry);
    }
    // The file may have been edited by hand: the schedule needs the order.
    SortSchaltZeiten(SwitchTimes);
    // Needed after the sort, because NextIndex still refers to the old list; it also sets the
    // output state for the present moment.
    Resync();
    update();
    return true;
}

void TWochenSchaltuhr::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    const AnsiString section = StateSection(prefix);
    // The declared range starts at 1 and ends at the limit LoadState applies, in line with the
    // numbering in SaveState.
    keys.Add(section, {"ActionCount"});
    for (const AnsiString& key : EntryKeys())
        keys.AddFamily(section, key, 1, MaxStateEntries);
}

// ---- Web page

AnsiString TWochenSchaltuhr::WebText() const
{
    // One line per entry in the shape ParseWebText reads: Monday 06:30:00 on is 6;30;0;2;1 in a
    // weekly timer, and 6;30;0;1 in a daily one.
    AnsiString text;
    for (const TSchaltZeit& entry : SwitchTimes) {
        text += Num(entry.Hour) + ";" + Num(entry.Minute) + ";" + Num(entry.Second) + ";";
        if (weekly_)
            text += Num(entry.Day) + ";";
        text += entry.SwitchOn ? "1\r" : "0\r";
    }
    return text;
}

void TWochenSchaltuhr::WriteHtmlDetails(THtmlLines& lines)
{
    // An element that is not adjustable at run time gets the base class details, without the list
    // and the form.
    if (!RuntimeAdjustable) {
        TFP_Element::WriteHtmlDetails(lines);
        return;
    }
    WriteHtmlTitle(lines);
    lines.push_back("</BR>");
    for (const TSchaltZeit& entry : SwitchTimes)
        lines.push_back(EntryText(entry) + "</BR>");
    lines.push_back("</BR>");
    // Tells the user the order of the fields, which must stay the one WebText writes and
    // ParseWebText expects.
    lines.push_back(weekly_ ? "H;M;S;D;STAT</BR>" : "H;M;S;STAT</BR>");
    lines.push_back("<form action=\"/Submit\">");
    lines.push_back("<textarea name=\"" + WebFieldName() + "\" cols=\"20\" rows=\"10\" wrap=\"off\">");
    lines.push_back(HtmlEscaped(WebText()) + "</textarea></BR>");
    lines.push_back("<input type=\"submit\" value=\"" + Translate("Absenden") + "\">");
    lines.push_back(WebActionKeyField() + "</form>");
}

bool TWochenSchaltuhr::ParseWebText(const AnsiString& text, std::vector<TSchaltZeit>& entries) const
{
    // Hour, minute, second, the day for a weekly timer, and the action as the last field in both
    // cases.
    const std::size_t fields = weekly_ ? 5 : 4;
    std::vector<TSchaltZeit> read;
    for (const AnsiString& line : TextLines(text)) {
        const std::vector<AnsiString> parts = LineParts(line);
        // A line of another shape is no switching time: the whole text is refused.
        if (parts.size() != fields)
            return false;
        Word numbers[5] = {};
        for (std::size_t i = 0; i < fields; ++i) {
            const std::optional<Integer> n = WholeNumber(parts[i]);
            if (!n)
                return false;
            numbers[i] = static_cast<Word>(*n);
        }
        TSchaltZeit entry;
        entry.Hour = numbers[0];
        entry.Minute = numbers[1];
        entry.Second = numbers[2];
        // In a daily line numbers[3] is the action, so it must not be taken as the day.
        entry.Day = weekly_ ? numbers[3] : 0;
        entry.SwitchOn = numbers[fields - 1] != 0 ? 1 : 0;
        if (entry.Hour > 23 || entry.Minute >= 60 || entry.Second >= 60)
            return false;
        if (weekly_ && (entry.Day == 0 || entry.Day > 7))
            return false;
        read.push_back(entry);
    }
    // The caller's list is touched only when every line was accepted. An empty text is accepted
    // too and gives an empty list.
    entries = std::move(read);
    return true;
}

void TWochenSchaltuhr::WebSetValue(const AnsiString& value)
{
    std::vector<TSchaltZeit> entries;
    // A refused text leaves the present schedule running unchanged.
    if (!ParseWebText(value, entries))
        return;
    SwitchTimes = std::move(entries);
    SortSchaltZeiten(SwitchTimes);
    // The new entries may come in any order, so the position is looked up only after they have
    // been sorted.
    Resync();
    update();
}
