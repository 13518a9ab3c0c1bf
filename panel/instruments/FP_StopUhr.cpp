/*
 * Turns two counter readings into a time text and paints it as large hours, minutes and seconds
 * followed by smaller milliseconds. UpdateDisplay gets the text from FormatElapsed, requests
 * repaints where it differs from the text shown before, and leaves it in TimeText for Paint. Both
 * methods work out the same fonts and offsets, so a change of layout has to be made in both. Menu
 * items and hotkeys meet in ExecuteCommand, which calls a handler set from outside.
 */
#include "panel/instruments/FP_StopUhr.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Gradient.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "panel/framework/DisplayThrottle.h"
#include "panel/instruments/BT_Stoppuhr.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/PopupMenu.h"
#include "platform/Stream.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The position of a name is the tag ExecuteCommand expects, since HotkeyPressed passes ActionIndex
// on unchanged; position 0 does nothing.
const char* const HotkeyActionNames[] = {" ---", "= RUN", "= STP", "= RST"};

// The watch stops itself when it reaches this many hours.
constexpr Int64 StopHours = 99;

} // namespace

TStopUhr::TStopUhr()
{
    resize(128, 32);
    SetHintergrundFarbe(0xC0C0C0);
    BevelOuter = bvLowered;
    BevelWidth = 2;
    SetHint(ByLanguage<AnsiString>("Stoppuhr", "Stop watch", "Chronomètre"_ansi));
    PopupMenu = new QMenu(this);
    for (const auto& [caption, tag] : {std::pair{"Start", 1}, std::pair{"Stop", 2}, std::pair{"-", 0},
                                       std::pair{"Reset", 3}}) {
        if (tag == 0) {
            PopupMenu->addSeparator();
            continue;
        }
        QAction* item = PopupMenu->addAction(QString::fromLatin1(caption));
        // The tag is copied into the lambda, because the loop variable is gone when an item is
        // triggered.
        connect(item, &QAction::triggered, this, [this, tag = tag] { ExecuteCommand(tag); });
    }
    for (const char* name : HotkeyActionNames)
        ExtraList.push_back(name);
    CreateHotkeys(HotkeyCount);
}

void TStopUhr::ExecuteCommand(Integer tag)
{
    // Entry 0 is null, so the range test must come before the table is dereferenced. A handler
    // that is not set is skipped, as calling an empty std::function throws.
    const std::function<void()>* events[] = {nullptr, &OnStart, &OnStop, &OnReset};
    if (tag >= 1 && tag <= 3 && *events[tag])
        (*events[tag])();
}

void TStopUhr::HotkeyPressed(THotkey* hotkey)
{
    ExecuteCommand(hotkey->ActionIndex);
}

void TStopUhr::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenuAt(*PopupMenu, event->globalPos());
}

// ---- Time text

AnsiString TStopUhr::FormatElapsed()
{
    // At least 1, because it is a divisor below. With a frequency of 10000000, 12345678 counts
    // give 1000 + 2345678 * 1000 / 10000000 = 1234 ms, so 00:00:01:234 when stopped and
    // 00:00:01:200 while running.
    const Int64 frequency = std::max<Int64>(static_cast<Int64>(PerfFrequency), 1);
    // Counts restored from a damaged state may lie the wrong way round.
    const Int64 counts = std::max<Int64>(NowCount - StartCount, 0);
    // In two parts, so that no product of counts and 1000 overflows.
    const Int64 ms = counts / frequency * 1000 + counts % frequency * 1000 / frequency;
    const Int64 h = ms / 3600000;
    // From 99 hours on, each call fires OnStop. The time in the text comes from the counts taken
    // above, whatever the handler changes.
    if (h >= StopHours && OnStop)
        OnStop();
    const Int64 rest = ms - h * 3600000;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%03lld", static_cast<long long>(h),
                  static_cast<long long>(rest / 60000), static_cast<long long>(rest % 60000 / 1000),
                  static_cast<long long>(rest % 1000));
    AnsiString result = text;
    // With the last two digits held at 00, the text stays equal within a tenth of a second and
    // UpdateDisplay can return early.
    if (Running)
        result.replace(result.size() - 2, 2, "00");
    return result;
}

Integer TStopUhr::TextLeft() const
{
    // The margin grows with the height: 32 pixels give 32 / 12 + 2 = 4 beside the frame.
    return FrameWidth() + height() / 12 + 2;
}

Integer TStopUhr::LargeFont() const
{
    // Leaves two pixels above and below the text inside the frame, matching the top edge f + 2
    // used in Paint.
    return height() - 2 * FrameWidth() - 4;
}

void TStopUhr::UpdateDisplay()
{
    const AnsiString text = FormatElapsed();
    TimeText = text;
    if (text == ShownText)
        return;
    // This canvas only measures. Its font name and height must equal those in Paint, or the
    // rectangles miss the characters drawn there.
    TCanvas metrics;
    metrics.Font.Name = "Arial";
    metrics.Font.Height = LargeFont();
    const Integer top = FrameWidth() + 2;
    const std::size_t n = std::min(text.size(), ShownText.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == ShownText[i])
            continue;
        // Positions 0 to 7 are HH:MM:SS in the large font; the left edge follows from the width of
        // the text before the character.
        if (i < 8) {
            const Integer left = TextLeft() + metrics.TextWidth(text.substr(0, i));
            const AnsiString c(1, text[i]);
            RequestDisplayRepaint(this, repaintPending_, repaintRegion_,
                                  QRect(left, top, metrics.TextWidth(c), metrics.TextHeight(c)));
        } else if (i == 9) {
            // Position 9 is the tenths digit in the small font. It lies behind the eight large
            // characters, a gap as wide as an l, and the small colon.
            const Integer w8 = metrics.TextWidth(text.substr(0, 8));
            const Integer wl = metrics.TextWidth("l");
            TCanvas small;
            small.Font.Name = "Arial";
            small.Font.Height = static_cast<Integer>(std::nearbyint(3.0 * LargeFont() / 4));
            const Integer left = TextLeft() + w8 + wl + small.TextWidth(":");
            const AnsiString c(1, text[i]);
            RequestDisplayRepaint(this, repaintPending_, repaintRegion_,
                                  QRect(left, top, small.TextWidth(c), small.TextHeight(c)));
        }
    }
    // A text of another length (beyond 99 hours) repaints whole.
    if (text.size() != ShownText.size())
        RequestDisplayRepaint(this, repaintPending_, repaintRegion_, rect());
    // Set last, since the comparisons above need the previous text.
    ShownText = text;
}

// ---- Face

void TStopUhr::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const Integer f = FrameWidth();
    const Integer w = width(), h = height();
    if (!GetBisteTransparent() && !BackgroundFollowsPanel)
        DrawGradientRect(canvas, {f, f, w - f, h - f}, HintergrundFarbe, ScaleColor(HintergrundFarbe, 0.92), true,
                         true);
    QPainter& painter = *canvas.Painter();
    painter.save();
    // The clip keeps the text off the bevel; max avoids a negative size when the element is
    // smaller than its frame.
    painter.setClipRect(QRect(f, f, std::max(w - 2 * f, 0), std::max(h - 2 * f, 0)), Qt::IntersectClip);
    canvas.Font.Name = "Arial";
    canvas.Font.Style = 0;
    canvas.Font.Height = LargeFont();
    canvas.Font.Color = TextColour;
    canvas.Brush.Style = TBrushStyle::bsClear;
    const AnsiString large = TimeText.substr(0, 8);
    canvas.TextOut(TextLeft(), f + 2, large);
    const Integer x = TextLeft() + canvas.TextWidth(large) + canvas.TextWidth("l");
    // Three quarters of the large height, rounded: 20 gives 15. UpdateDisplay computes the same
    // value.
    canvas.Font.Height = static_cast<Integer>(std::nearbyint(3.0 * LargeFont() / 4));
    if (TimeText.size() > 8)
        canvas.TextOut(x, f + 2, TimeText.substr(8));
    canvas.Brush.Style = TBrushStyle::bsSolid;
    painter.restore();
}

// ---- Settings

Integer TStopUhr::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(StopUhrRows());
    TPropScrollbox& props = *dlg.Props;
    TColor text = TextColour, background = HintergrundFarbe;
    props.AddColor(Translate("Farbe"), text);
    AddBackgroundRow(background);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg, {}, {.MaxLength = 190});
    TextColour = text;
    SetHintergrundFarbe(background);
    update();
    return result;
}

// ---- The record

void TStopUhr::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteSizeAndColours(writer, TextColour);
}

void TStopUhr::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const QSize size = ReadSizeAndColours(reader, TextColour);
    // The record supplies the size; the position stays as it is at this point.
    SetBounds(x(), y(), size.width(), size.height());
}
