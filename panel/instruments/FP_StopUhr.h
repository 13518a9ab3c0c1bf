// The stopwatch element: hours, minutes, seconds and milliseconds elapsed
// between two performance-counter readings (HH:MM:SS:mmm; a running watch
// shows tenths only). Its component starts, stops, resets and advances it;
// the pop-up menu and the hotkeys ask the component through OnStart, OnStop
// and OnReset. Only the characters that change are repainted.
#pragma once

#include "panel/framework/FP_Element.h"

#include <QRegion>

#include <functional>

class QMenu;

class TStopUhr : public TFP_Element {
    ZK_CLASS(TStopUhr, TFP_Element)
public:
    static constexpr Integer HotkeyCount = 10;

    TStopUhr();

    TColor TextColour = 0;
    bool Running = false;
    AnsiString TimeText = "00:00:00:000";
    AnsiString ShownText = "00:00:00:000";
    Int64 StartCount = 0;
    Int64 NowCount = 0;
    std::function<void()> OnStart, OnStop, OnReset;
    QMenu* PopupMenu;

    // The time text of the two readings; fires OnStop at 99 hours.
    AnsiString FormatElapsed();
    // TimeText anew; the characters that changed are repainted.
    void UpdateDisplay();
    // Start (1), Stop (2) or Reset (3) through the component.
    void ExecuteCommand(Integer tag);

    void Paint(TCanvas& canvas) override;
    Integer EditProperties() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;

protected:
    void HotkeyPressed(THotkey* hotkey) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The left edge of the digits and the two font heights.
    Integer TextLeft() const;
    Integer LargeFont() const;

    bool repaintPending_ = false;
    QRegion repaintRegion_;
};
