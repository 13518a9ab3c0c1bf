// The plot area of the recorder chart: it holds the authoritative view with
// its grid steps, draws the frame, the grid, the zero lines, the leader lines
// of the annotations and (through its owner) the traces, shows the cursor
// position as text, zooms by a rubber-band rectangle and owns the
// annotations: labels tied to a data point, dragged, edited in their dialog
// and deleted a timer tick after their dialog asked for it.
#pragma once

#include "platform/Canvas.h"
#include "platform/SysTypes.h"

#include <QLabel>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// How the x axis reads: plain numbers, elapsed seconds, time of day.
enum TTimeMode : Byte { tmNone = 0, tmZeit = 1, tmUhrzeit = 2 };

// The pixel values that stand for a position outside the 32-bit range.
inline constexpr Integer OffScaleX = 2147482646;
inline constexpr Integer OffScaleY = 2147482647;

// round(value) of a pixel position, or offScale when the value is not
// strictly inside +-2147482647 (or no number).
Integer PixelOf(long double value, Integer offScale);

// The label step of an x axis (and the grid step of the plot area) for the
// view xmin..xmax: pixel(v) is the axis pixel of the value v. In the time
// modes, spans above one second end on the ladder of round durations
// (2 s .. 2000 days); halfGrid halves a step whose lines lie more than 40
// pixels apart (the plot area's grid between the labels).
Extended XAxisStep(Extended xmin, Extended xmax, Byte timeMode, const std::function<Integer(Extended)>& pixel,
                   bool halfGrid);
// The label step of a y axis (and the grid step of the plot area).
Extended YAxisStep(Extended ymin, Extended ymax, const std::function<Integer(Extended)>& pixel);

// Calls f(k) for the multiples k = n x step from the first at or after from
// up to to (inclusive or not), at most 4000 of them; a residue of the
// arithmetic near zero (below a 100000th of the span) is passed as 0.
template <class F>
void ForEachMultiple(Extended from, Extended to, Extended step, bool inclusive, F&& f)
{
    if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to))
        return;
    const Extended first = std::ceil(from / step);
    if (!(std::fabs(first) < 9e18L))
        return;
    const Extended tiny = std::fabs(to - from) / 100000;
    for (Int64 n = static_cast<Int64>(first), count = 0; count < 4000; ++n, ++count) {
        Extended k = n * step;
        if (inclusive ? k > to : k >= to)
            break;
        if (std::fabs(k) < tiny)
            k = 0;
        f(k);
    }
}

// Axis, cursor and annotation numbers: general format with 4 significant
// digits, with the locale's decimal separator.
AnsiString AxisNumberText(Extended value, int exponentDigits);
// The text of an x value by the time mode: a plain number, in elapsed-time
// mode a duration once either view end lies outside -60..60 s, or the time of
// day after startZeit.
AnsiString TimeValueText(Extended x, Byte timeMode, Extended xmin, Extended xmax, TDateTime startZeit,
                         int exponentDigits);

class TRaster;

// An annotation: a text label at a data position, joined by a leader line to
// the data point it annotates. It lives on the plot area's parent.
class TKommentar : public QLabel {
public:
    TKommentar(QWidget* parent, const AnsiString& text);

    Extended LabelX = 0, LabelY = 0;   // the label's top left corner, in data units
    Extended PointX = 0, PointY = 0;   // the annotated point
    bool Delete = false;               // asked to go by its dialog
    TFont Font;                        // Arial, height 12

    std::function<void(TKommentar*)> OnPosChange;
    std::function<void(TKommentar*)> OnDelete;

    AnsiString Text() const;
    void SetText(const AnsiString& text);
    void SetFont(const TFont& font);
    // The dialog on the annotation: OK takes text, point and font; its
    // delete button marks the annotation and fires OnDelete.
    void Edit();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
    bool justDoubleClicked_ = false;
    QPoint dragOrigin_;
};

class TRaster : public QWidget {
public:
    explicit TRaster(QWidget* parent);
    ~TRaster() override;

    Extended XMin = -1.2, XMax = 11.2, YMin = -1.5, YMax = 11.2;
    Extended XStep = 2, YStep = 5;
    TDateTime StartZeit = 0;
    Byte TimeMode = tmZeit;
    bool Recording = false;      // the owner records or plays back
    bool NoZoomRect = false;     // no rubber-band zoom
    TColor GridColor = 0xC0C0C0;
    TColor ZeroLineColor = 0x000000;
    std::vector<std::unique_ptr<TKommentar>> Annotations;
    AnsiString CursorXText, CursorYText;

    std::function<void()> OnChange;       // after a zoom rectangle
    std::function<void()> OnCursorMove;   // after every cursor read-out
    // Draws the traces over the grid (the graph's traces).
    std::function<void(QPainter&)> PaintTraces;

    // Orders both pairs; a span below 1e-15 or above 1e15 changes nothing.
    // The labels follow the view.
    void SetView(double xmin, double xmax, double ymin, double ymax);
    Integer ValueToX(Extended x) const;
    Integer ValueToY(Extended y) const;
    Extended PixelToX(Integer pixel) const;
    Extended PixelToY(Integer pixel) const;
    void ComputeGridSteps();
    // A label at the pixel, tied to the data point there.
    TKommentar* AddAnnotation(Integer x, Integer y);
    // The annotation at the given data positions with the text (a graph file's).
    TKommentar* AddAnnotation(const AnsiString& text, Extended labelX, Extended labelY, Extended pointX,
                              Extended pointY);
    void ClearAnnotations();
    // Moves the picture left by n pixels; only the new columns are drawn.
    void DrawNewColumns(Integer n);
    // The rubber band while the left button is held.
    std::optional<QRect> ZoomRect() const { return zoomRect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void PlaceLabel(TKommentar& label) const;
    void WireAnnotation(TKommentar& label);
    void AnnotationMoved(TKommentar& label);
    void DeleteFlagged();
    // The text of a new annotation at the pixel.
    AnsiString AnnotationText(Integer x, Integer y) const;

    QTimer deleteTimer_;
    std::optional<QRect> zoomRect_;
    QPoint zoomStart_;
};
