// The eight-channel logic analyser window: eight trace strips with their
// channel names on the display, the tool panel (trigger, clock choice and a
// progress bar), the measuring cursor (a vertical line while a button other
// than the left one is held on the display) and the printout. The strips
// keep the last recording and are repainted when a recording is complete.
#pragma once

#include "panel/instruments/InstrumentWindow.h"
#include "platform/Canvas.h"

#include <QLabel>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

// The trace of one channel: 100 levels, drawn in the strip's colour on the
// display's background; with Fill the high stretches are white blocks.
class TKanalDisplay : public QWidget {
    Q_OBJECT
public:
    static constexpr Integer LevelCount = 100;
    explicit TKanalDisplay(QWidget* parent = nullptr);

    bool Fill = false;
    std::array<Byte, LevelCount> Levels{};
    TColor Colour = 0x00FF00;

    // The trace into a strip of width W and height H at the canvas origin.
    static void DrawTrace(TCanvas& canvas, const std::array<Byte, LevelCount>& levels, Integer W, Integer H,
                          bool fill);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A channel name.
class TLabel_D : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};

class TMyAnalyser : public TInstrumentWindow {
    Q_OBJECT
public:
    static constexpr Integer ChannelCount = 8;
    static constexpr Integer ToolsWidth = 122, ToolsHiddenWidth = 27;

    explicit TMyAnalyser(QWidget* parent = nullptr);
    ~TMyAnalyser() override;

    // ---- Controls
    QWidget* P_Display;
    QWidget* PB_Display;
    QWidget* P_Color;
    QWidget* P_Fortschritt;
    QWidget* PaintBox1;
    QRadioButton* RB_System;
    QComboBox* CB_Systemtakt;
    QRadioButton* RB_Time;
    QComboBox* CB_TimeBase;
    QRadioButton* RB_Ext;
    QCheckBox* cb_Fill;

    // ---- Published properties
    bool Aufnahme = false;

    // ---- Fields
    std::array<TLabel_D*, ChannelCount> Labels{};
    std::array<TKanalDisplay*, ChannelCount> Strips{};
    Integer RowHeight = 20, StripWidth = 200;
    bool CursorShown = false;
    Integer CursorX = 0;
    // The samples of the recording so far (the progress bar's length).
    Integer Progress = 0;
    std::function<void()> OnDisplayDoubleClick;

    // ---- Operations
    void SetAufnahme(bool value);
    // Pos 0..99; bit i of Bits is channel i. Others are ignored.
    void StoreSample(Integer pos, Byte bits);
    void RedrawChannels();
    void LayoutChannels();
    void FillTriggerList();
    Integer GetSysClockSkip() const;
    Integer GetTimeClockDivider() const;
    // 0 system, 1 time, 2 external: the checked radio button.
    Integer ClockMode() const;
    // Checks the mode's radio button and runs its click handler.
    void SetClockMode(Integer mode);
    // The channel name and colour (the label's font colour too).
    void SetChannelName(Integer channel, const AnsiString& name);
    AnsiString ChannelName(Integer channel) const;
    void SetChannelColour(Integer channel, TColor colour);

    // The printout in window pixels, the display's corner at the origin.
    void DrawPrintout(QPainter& painter, bool blackWhite, bool background) override;

    // ---- Event handlers
    void RB_SystemClick();
    void RB_TimeClick();
    void RB_ExtClick();
    void cb_FillClick();

protected:
    QString DocumentTitle() const override;
    QWidget& DisplayWidget() const override { return *PB_Display; }
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void LayoutTools() override;

private:
    // The cursor at x of P_Display (at least the strips' left edge).
    void MoveCursor(Integer x);

    QWidget* cursorOverlay_;
    // The progress bar's repaint, gathered at the display's pace.
    bool progressPending_ = false;
};
