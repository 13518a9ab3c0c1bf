// The chart of the recorders: a plot area (grid, zero lines, annotations,
// cursor read-out, zoom rectangle) with a value axis on the left, a time or x
// axis below, traces drawn as antialiased polylines through points their
// owner lists, two corner labels and a playback marker. The chart keeps every
// part on one view, zooms and drags the axes, and scrolls the picture while a
// recording runs. It keeps no data of its own.
#pragma once

#include "panel/instruments/PrintLayout.h"
#include "panel/instruments/Raster.h"

#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QPrinter;
class TReader;
class TWriter;
class TGraf;
class TPreviewDlg;

// Where a chart is drawn: a printer page, a bitmap of the chart's own size,
// or the print preview's page picture.
enum class TChartTarget { Printer, Bitmap, Preview };

// One recorded point: the time (or x) and the value, in this order.
struct RecorderSample {
    double Time;
    double Value;
};

// A text an axis draws, with its top-left corner.
struct TAxisLabel {
    AnsiString Text;
    QPoint At;
};

// A trace: the points it draws (records its owner keeps), its colour and pen.
class TKurve {
public:
    double XMin = 0, XMax = 1, YMin = 0, YMax = 1;   // the view it draws
    AnsiString CurveName = "Kurve";
    AnsiString CurveText;
    TColor Color = 0x0000FF;
    Integer PenWidth = 0;                            // 0 and 1: one pixel
    std::vector<const RecorderSample*> Points;       // in time order

    // The polyline over an area of the given size, only its part within the
    // columns from..to (the rest lies outside the clip).
    void Paint(QPainter& painter, QSize area, Integer from, Integer to) const;
};

// The x axis: ticks and labels at the multiples of its step.
class TXScale : public QWidget {
public:
    TXScale(QWidget* parent, TGraf& graf);

    TDateTime StartZeit = 0;
    Extended Step = 10;
    double XMin = 0, XMax = 1;
    Byte TimeMode = tmZeit;
    TColor TextColor = 0x000000;

    // Stores the range and computes the label step.
    void SetRange(double xmax, double xmin);
    Integer ValueToX(Extended x) const;
    // The label of a tick (the date of day below it in time-of-day mode).
    AnsiString LabelText(Extended x) const;
    // The labels drawn: each centred under its tick, the date of day below
    // it in time-of-day mode; a text whose left edge would lie left of the
    // axis is left out.
    std::vector<TAxisLabel> Labels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TGraf& graf_;
};

// The value axis, right-aligned labels beside the plot area's grid lines.
class TYScale : public QWidget {
public:
    TYScale(QWidget* parent, TGraf& graf);

    Extended Step = 5;
    double YMin = 0, YMax = 1;
    TColor TextColor = 0x000000;

    void SetRange(double ymax, double ymin);
    // The pixel of a value on the axis: the span lies over its height less
    // the x axis, five pixels down.
    Integer ValueToY(Extended y) const;
    // A value whose magnitude is below a 100000th of the span shows as 0.
    AnsiString LabelText(Extended y) const;
    // The labels drawn: right-aligned, their top ten pixels above the
    // value's pixel, only for pixels below the top eight.
    std::vector<TAxisLabel> Labels() const;
    // The width the widest label needs.
    Integer NeededWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TGraf& graf_;
};

// The print layout is kept with the chart.
class TGraf : public QWidget, public TPrintLayout {
public:
    static constexpr Integer XAxisHeight = 25;
    static constexpr Integer MinYAxisWidth = 30;

    explicit TGraf(QWidget* parent);
    ~TGraf() override;

    QWidget* PlotPanel;
    TRaster* Raster;
    TYScale* YScale;
    QWidget* XAxisPanel;
    TXScale* XScale;
    QLabel* TimeLabel;
    QLabel* UnitLabel;
    QWidget* PlayMarker;
    std::vector<std::unique_ptr<TKurve>> Curves;

    double XMinLimit = -1e33, XMaxLimit = 1e33, YMinLimit = -1e20, YMaxLimit = 1e20;
    bool Recording = false;     // the owner records or plays back
    bool AutoZoom = false;
    bool SoftScrolling = true;

    // After every accepted view change.
    std::function<void()> OnZoomChanged;

    Byte TimeMode() const { return timeMode_; }
    void SetTimeMode(Byte mode);
    TDateTime StartZeit() const { return startZeit_; }
    void SetStartZeit(TDateTime start);
    // The background of the plot and the axes.
    void SetColor(TColor color);
    // A corner label's text (UnitLabel or TimeLabel), the label fitted to it.
    void SetCornerText(QLabel& label, const AnsiString& text);

    // Clamped to the limits, ordered, refused (false, no event) when a span
    // is below 1e-15 or above 1e15, widened to a 10000th of |min|; then the
    // plot area, the axes and the traces take it.
    bool SetView(double xmin, double xmax, double ymin, double ymax);
    // The plot area's view applied to every part, then all repainted.
    void RefreshView();
    TKurve& AddCurve();
    void ZoomYIn();
    void ZoomYOut();
    void ZoomXIn();
    void ZoomXOut();
    // The picture moves left by n new columns, drawn alone when soft
    // scrolling is on, else everything is repainted.
    void SoftScroll(Integer n);
    // Repaints plot, x axis and y axis.
    void RepaintAll();
    // The parts laid out for the chart's size and the view re-applied; a
    // hidden chart gets no resize event, so its owner calls this.
    void ApplySize();

    // ---- Printing and the clipboard
    // The print preview with the chart's layout; "Drucken" prints, "&OK"
    // keeps the layout, "&Abbrechen" drops every change.
    void PrintWithPreview();
    // Printed at once on the stored printer ("Plot").
    void PrintDirect();
    // The chart as a bitmap of its size, in colour with its background.
    void CopyToClipboard();
    // The whole chart (axes, grid, traces, annotations, corner labels,
    // headline and comment lines) on a page of the given size (device
    // pixels) at the target's scale; for the preview with the dialog's
    // centring and offset.
    void DrawChart(QPainter& painter, QSize page, TChartTarget target, bool blackWhite, bool background,
                   TPreviewDlg* preview = nullptr);
    // The chart on a printer's page as one document "Plot"; false when the
    // printer cannot be used (reported).
    bool PrintOn(QPrinter& printer);

    // Axis drags (from the axes' mouse handlers).
    void XAxisMouse(QMouseEvent* event, bool press, bool release);
    void YAxisMouse(QMouseEvent* event, bool press, bool release);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void ZoomY(double factor);
    void ZoomX(double factor);

    Byte timeMode_ = tmZeit;
    TDateTime startZeit_ = 0;
    bool xDragging_ = false, yDragging_ = false;
    QPoint xDragAt_, yDragAt_;
};
