/*
 * Shows the current time above an alarm time and weekday, and lets the operator change the alarm.
 * AlarmTime is a fraction of a day and AlarmDay a number in which 0 means daily and 1 to 7 run
 * from Sunday to Saturday. The settings sheet, the binary record, the state file and the web form
 * all work on these two values. The state file and the web form split the time into hour, minute
 * and second and put it together again through SetAlarm.
 */
#include "panel/instruments/FP_SchaltUhr.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/ClockTexts.h"
#include "engine/Gradient.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/instruments/BT_Schaltuhr.h"
#include "panel/instruments/FP_WochenSchaltuhr.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/Stream.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

const char* const HotkeyActionNames[] = {" ---", "= RST"};
// LoadState checks for these names and DeclareStateKeys announces them, so they must stay the same
// as the ones SaveState writes.
const char* const StateKeys[] = {"Hour", "Minute", "Second", "Day"};

// One row per language as numbered by LanguageChoice, each starting with Sunday.
const char* const Abbreviations[3][7] = {
    {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"},
    {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"},
    {"Di", "Lu", "Ma", "Me", "Ju", "Ve", "Sa"},
};

QTime TimeOf(TDateTime time)
{
    return DateTimeToQDateTime(time).time();
}

AnsiString Num(long long n)
{
    return std::to_string(n);
}

// Only the time of day counts; a number that is none reads as midnight, and
// so does a fraction that rounds up to a whole day.
TDateTime TimeOfDayOnly(TDateTime value)
{
    if (!std::isfinite(value))
        return 0;
    // Taking the floor away also brings negative values into the day: 1.5 becomes 0.5 and -0.25
    // becomes 0.75. A tiny negative value can round to exactly 1, which the next line turns into
    // midnight.
    const TDateTime fraction = value - std::floor(value);
    return fraction < 1 ? fraction : 0;
}

} // namespace

// Days count from 1 for Sunday. Anything else, including 0 for daily, gives an empty text instead
// of reading outside the table.
AnsiString WeekdayAbbreviation(Integer day)
{
    if (day < 1 || day > 7)
        return {};
    return Abbreviations[LanguageChoice()][day - 1];
}

TSchaltUhr::TSchaltUhr()
{
    resize(128, 48);
    SetHintergrundFarbe(0xC0C0C0);
    BevelOuter = bvLowered;
    BevelWidth = 2;
    SetHint(ByLanguage<AnsiString>("Wecker", "Alarm clock", "Heure d´alarme"_ansi));
    RuntimeAdjustable = true;
    for (const char* name : HotkeyActionNames)
        ExtraList.push_back(name);
    CreateHotkeys(HotkeyCount);
    // The index in this list is the value of AlarmDay, both in the settings combo and in the web
    // form, so daily must stay first.
    for (const char* day :
         {"Täglich"_ansi, "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"})
        DayNames.push_back(Translate(day));
}

void TSchaltUhr::HotkeyPressed(THotkey* hotkey)
{
    if (hotkey->ActionIndex == 1 && OnReset)
        OnReset();
}

void TSchaltUhr::InvalidateTime()
{
    const Integer f = FrameWidth();
    // Only the upper half is repainted, as the alarm below does not change with the clock. With a
    // height of 48 and a frame of 2 that is 21 rows from y 2, ending above the alarm text at y 24.
    update(QRect(f, f, std::max(width() - 2 * f, 0), std::max(height() / 2 - 1 - f, 0)));
}

void TSchaltUhr::SetAlarm(Integer hour, Integer minute, Integer second)
{
    // Stored as a fraction of a day: 06:30:00 is 23400 seconds and gives about 0.271. The parts
    // are not checked here, so the callers check them first.
    AlarmTime = (hour * 3600 + minute * 60 + second) / 86400.0;
}

// ---- Face

void TSchaltUhr::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const Integer f = FrameWidth();
    const Integer w = width(), h = height();
    if (!GetBisteTransparent() && !BackgroundFollowsPanel)
        DrawGradientRect(canvas, {f, f, w - f, h - f}, HintergrundFarbe, ScaleColor(HintergrundFarbe, 0.92), true,
                         true);
    QPainter& painter = *canvas.Painter();
    painter.save();
    // Intersected with the clip already set, so the text stays inside both the frame and the area
    // being repainted.
    painter.setClipRect(QRect(f, f, std::max(w - 2 * f, 0), std::max(h - 2 * f, 0)), Qt::IntersectClip);
    // Two lines share the height inside the frame. At a height of 48 and a frame of 2 the font is
    // 20 high, the weekday starts at x 12 and the time at x 46.
    const Integer font = (h - 2 * f - 4) / 2;
    canvas.Font.Name = "Arial";
    canvas.Font.Style = 0;
    canvas.Font.Height = font;
    // A clear brush keeps the text from filling its background over the gradient; it is set back
    // to solid below.
    canvas.Brush.Style = TBrushStyle::bsClear;
    const Integer left = f + h / 6 + 2;
    const Integer timeLeft = left + static_cast<Integer>(std::nearbyint(1.7 * font));
    canvas.Font.Color = AlarmColour;
    // A daily alarm shows no weekday, yet its time stays in the same column as the current time
    // above.
    if (const AnsiString day = WeekdayAbbreviation(AlarmDay); AlarmDay > 0 && !day.empty())
        canvas.TextOut(left, h / 2, day + ", ");
    canvas.TextOut(timeLeft, h / 2, LongTimeText(AlarmTime));
    canvas.Font.Color = TimeColour;
    const TDateTime now = Now();
    canvas.TextOut(left, f + 2, WeekdayAbbreviation(TodayWeekday()) + ", ");
    canvas.TextOut(timeLeft, f + 2, LongTimeText(now));
    canvas.Brush.Style = TBrushStyle::bsSolid;
    painter.restore();
}

// ---- Settings

Integer TSchaltUhr::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(SchaltUhrRows());
    TPropScrollbox& props = *dlg.Props;
    // The rows edit these copies, and the members are set from them after the sheet closes. The
    // background goes through its setter instead of a plain assignment.
    TDateTime alarm = AlarmTime;
    Integer day = AlarmDay;
    TColor time = TimeColour, alarmColour = AlarmColour, background = HintergrundFarbe;
    props.AddCaption(Translate("Alarm"));
    props.AddDayTime(Translate("Zeit"), alarm);
    props.AddCombo(Translate("Wochentag"), day, DayNames, 120);
    props.AddCaption(Translate("Farbe"));
    props.AddColor(Translate("Zeit"), time);
    props.AddColor(Translate("Alarm"), alarmColour);
    AddBackgroundRow(background);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg, {}, {.MaxLength = 190});
    AlarmTime = alarm;
    AlarmDay = day;
    TimeColour = time;
    AlarmColour = alarmColour;
    SetHintergrundFarbe(background);
    update();
    return result;
}

// ---- The record

void TSchaltUhr::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    // ReadData takes the values in this same order, so a new one may only be added at the end and
    // behind a version check.
    WriteSizeAndColours(writer, TimeColour);
    WriteRawLong(writer, AlarmColour);
    WriteRawDouble(writer, AlarmTime);
    writer.WriteInteger(AlarmDay);
}

void TSchaltUhr::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const QSize size = ReadSizeAndColours(reader, TimeColour);
    AlarmColour = ReadRawLong(reader);
    const double alarm = ReadRawDouble(reader);
    AlarmTime = TimeOfDayOnly(alarm);
    // Older records end before the weekday. Reading it anyway would consume data that belongs to
    // something else, so AlarmDay keeps its value.
    if (version >= fvCaptions)
        AlarmDay = reader.ReadInteger();
    SetBounds(x(), y(), size.width(), size.height());
}

// ---- Run-time state

void TSchaltUhr::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    const AnsiString section = StateSection(prefix);
    const QTime time = TimeOf(AlarmTime);
    file.WriteInteger(section, "Hour", time.hour());
    file.WriteInteger(section, "Minute", time.minute());
    file.WriteInteger(section, "Second", time.second());
    file.WriteInteger(section, "Day", AlarmDay);
}

bool TSchaltUhr::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    if (checkOnly)
        return std::all_of(std::begin(StateKeys), std::end(StateKeys),
                           [&](const char* key) { return file.ValueExists(section, key); });
    // Keys missing (a state file written before the element existed) keep
    // the alarm as it is.
    const QTime time = TimeOf(AlarmTime);
    // The current parts serve as defaults, so a file with only Hour=7 turns 06:30:00 into
    // 07:30:00.
    const Integer hour = file.ReadInteger(section, "Hour", time.hour());
    const Integer minute = file.ReadInteger(section, "Minute", time.minute());
    const Integer second = file.ReadInteger(section, "Second", time.second());
    // A time no clock shows (a stranger's file) leaves the alarm as it is.
    if (QTime::isValid(hour, minute, second))
        SetAlarm(hour, minute, second);
    // Also covers the case where the file's time was refused and AlarmTime kept its earlier value.
    AlarmTime = TimeOfDayOnly(AlarmTime);
    AlarmDay = file.ReadInteger(section, "Day", AlarmDay);
    update();
    return true;
}

void TSchaltUhr::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    for (const char* key : StateKeys)
        keys.Add(StateSection(prefix), {key});
}

// ---- Web page

void TSchaltUhr::WriteHtmlDetails(THtmlLines& lines)
{
    if (!RuntimeAdjustable) {
        TFP_Element::WriteHtmlDetails(lines);
        return;
    }
    WriteHtmlTitle(lines);
    lines.push_back("</BR>");
    lines.push_back(Translate("Alarm") + " (H:M:S-" + Translate("Wochentag") + ")");
    lines.push_back("<form action=\"/Submit\">");
    const AnsiString select =
        "<select name=\"" + WebFieldName() + "\">";
    const QTime time = TimeOf(AlarmTime);
    // Writes one open select list, which the caller closes. Each value is a letter and a number,
    // such as H6 or M30; since all four lists share one field name, the letter tells WebSetValue
    // which part is meant.
    const auto options = [&](char letter, Integer count, Integer current, auto text) {
        lines.push_back(select);
        for (Integer n = 0; n < count; ++n)
            lines.push_back("<option VALUE=\"" + AnsiString(1, letter) + Num(n) + "\"" +
                            (n == current ? "selected>" : ">") + text(n));
    };
    const auto number = [](Integer n) { return Num(n); };
    options('H', 24, time.hour(), number);
    lines.push_back("</select>");
    lines.push_back(":");
    options('M', 60, time.minute(), number);
    lines.push_back("</select>");
    lines.push_back(":");
    options('S', 60, time.second(), number);
    lines.push_back("</select>");
    lines.push_back("-");
    options('D', static_cast<Integer>(DayNames.size()), AlarmDay,
            [this](Integer n) { return DayNames[static_cast<std::size_t>(n)]; });
    lines.push_back("</select></BR></BR>");
    lines.push_back("<input type=\"submit\" value=\"" + Translate("Absenden") + "\">");
    // The key field has to come before the closing form tag, or the browser would not submit it
    // with the values.
    lines.push_back(WebActionKeyField() + "</form>");
}

void TSchaltUhr::WebSetValue(const AnsiString& value)
{
    if (value.size() < 2)
        return;
    Integer n = 0;
    const char* first = value.data() + 1;
    const char* last = value.data() + value.size();
    // The number must fill the whole rest of the text: "H6x" stops early, "H" followed by twenty
    // digits overflows, and both are refused.
    const auto [end, error] = std::from_chars(first, last, n);
    // The form offers valid values only: anything else changes nothing.
    if (error != std::errc() || end != last || n < 0)
        return;
    // Each call changes one part and the others keep their current values: M45 turns 06:30:00 into
    // 06:45:00.
    const QTime time = TimeOf(AlarmTime);
    Integer hour = time.hour(), minute = time.minute(), second = time.second();
    switch (value[0]) {
    case 'D':
        // 0 is allowed here, as it stands for daily.
        if (n > 7)
            return;
        AlarmDay = n;
        break;
    case 'H':
        if (n > 23)
            return;
        hour = n;
        break;
    case 'M':
        if (n > 59)
            return;
        minute = n;
        break;
    case 'S':
        if (n > 59)
            return;
        second = n;
        break;
    default: return;
    }
    SetAlarm(hour, minute, second);
    update();
}
