// The two-channel oscilloscope window: a screen of 10 x 10 divisions showing
// 101 points per channel, a tool panel with trigger, time base and the two
// volts-per-division ranges, the sample store and the printout. It does not
// sample: its component decides the trigger and hands each point to
// StoreSample. A slow sweep is drawn point by point into the screen's back
// buffer over the old sweep (the gap moves right), a fast one is stored
// silently and the screen repainted once.
#pragma once

#include "panel/instruments/InstrumentWindow.h"
#include "platform/Canvas.h"

#include <QImage>
#include <QRegion>

#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QToolButton;

enum TFarbStil : Integer { fsBlue = 0, fsGreen = 1, fsYellow = 2 };

// The screen: paints its back buffer; the buffer is drawn whole again after
// a resize or an invalidation.
class TScopeScreen : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QImage Buffer;
    bool BufferValid = false;
    std::function<void(TCanvas&, const TRect&)> OnDrawWhole;
    std::function<void()> OnDoubleClick;
    // The bands drawn into the buffer, repainted at the display's pace.
    bool RepaintPending = false;
    QRegion RepaintRegion;

    // The buffer at the screen's size, drawn whole when it is not valid.
    QImage& ValidBuffer();
    void Invalidate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class TOscillograph : public TInstrumentWindow {
    Q_OBJECT
public:
    static constexpr Integer PointCount = 101;
    static constexpr Integer TimebaseCount = 13;
    static constexpr Integer RangeCount = 34;
    static constexpr Integer ToolsWidth = 112, ToolsHiddenWidth = 27;

    explicit TOscillograph(QWidget* parent = nullptr);
    ~TOscillograph() override;

    // ---- Controls
    QWidget* P_Display;
    TScopeScreen* PB_Display;
    QWidget* P_Color;
    QToolButton* SchwelleBtn;
    QComboBox* CB_TimeBase;
    QGroupBox* RangeGroup;
    QComboBox* RangeACombo;
    QComboBox* RangeBCombo;

    // ---- Published properties
    bool Aufnahme = false;
    double RangeA = 10.0, RangeB = 10.0;
    TFarbStil FarbStil = fsBlue;

    // ---- Fields
    std::array<std::array<float, PointCount>, 2> Samples{};
    Integer LastIndex = 0;
    bool DrawA = false, DrawB = false;
    double Threshold = 0;

    // ---- Operations
    void SetAufnahme(bool value);
    // Index 0..100, channel 0 (A) or 1 (B); others are ignored.
    void StoreSample(Integer index, Integer channel, bool draw, double value);
    void DrawScreen(TCanvas& canvas, const TRect& rect, bool withGrid) const;
    Integer GetTimebaseMs() const;
    static Integer TimebaseMsOf(Integer index);
    Integer GetTriggerIndex() const { return TriggerIndex; }
    void SetRangeA(double volts);
    void SetRangeB(double volts);
    void SetFarbStil(TFarbStil value);
    static double RangeIndexToVolts(Integer index);
    // -1 (not a number, negative), height + 1 (beyond the height), else rounded.
    static Integer ClampY(double y, Integer height);
    static TColor ScreenColor(TFarbStil style);
    static TColor TraceColor(TFarbStil style);
    static TColor PrintedTraceColor(TFarbStil style);
    // The screen repainted once (after a sweep stored without drawing).
    void RepaintScreen();

    // ---- Event handlers
    void CB_TimeBaseChange();
    void RangeAComboChange();
    void RangeBComboChange();
    // The threshold in the shared settings sheet; taken on OK.
    void SchwelleBtnClick();

protected:
    QString DocumentTitle() const override;
    void DrawPrintout(QPainter& painter, bool blackWhite, bool background) override;
    QWidget& DisplayWidget() const override { return *PB_Display; }
    // The info line is one more line below the display.
    Integer PrintedLines() const override { return static_cast<Integer>(PrintComment.size()); }
    void LayoutTools() override;

private:
    // The grid lines crossing the band X1 < x <= X2 of the rectangle.
    void DrawGridBand(TCanvas& canvas, const TRect& rect, Integer x1, Integer x2) const;
    void DrawTrace(TCanvas& canvas, const TRect& rect, Integer channel, Integer last) const;
};
