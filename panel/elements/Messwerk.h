// The movement of the panel meter: the dial (background, scale, labels) and
// the needle, in one of eight case layouts. The dial is drawn once into a
// picture and only copied while the needle moves; the needle is drawn over
// it, smoothed, in its own colour. Angles are radians: the scale spans the
// quarter circle from 3π/4 (right end) to 5π/4 (left end).
#pragma once

#include "platform/SysTypes.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <numbers>

// The colour schemes of the meter.
enum class TFarbStil : Byte { schwarz = 0, weiss = 1, gelb = 2 };

class tmesswerk : public QWidget {
public:
    static constexpr double LeftAngle = 5 * std::numbers::pi / 4;
    static constexpr double RightAngle = 3 * std::numbers::pi / 4;
    static constexpr Byte TypeCount = 8;
    enum TScaleType : Byte { Linear = 0, LogRising = 1, LogFalling = 2, NoScale = 3 };

    explicit tmesswerk(QWidget* parent);

    // A label: its text, the font height (negative: the character height
    // in pixels) and the place LayoutTexts gives it.
    struct TTextHolder {
        AnsiString Text;
        Integer FontHeight = -12;
        QPoint Place;
    };

    QPoint Centre;              // the needle's pivot at the last paint
    QPoint LastTip;             // the tip last drawn
    bool Transparent = false;   // no dial background
    Integer MSkalenteile = 20;  // divisions (ticks 0..n)
    Integer MGrossStart = 1;    // 1-based number of the first major tick
    Integer MGrossSchritt = 5;  // ticks from one major tick to the next
    Integer MTraegheit = 20;    // needle inertia; 0 = none
    double TargetAngle = LeftAngle;
    double CurrentAngle = LeftAngle;
    QTimer InertiaTimer;        // 50 ms, ticking from the end of the first paint
    TTextHolder UnitText, LeftText, RightText, CaptionText;
    TColor InkColor = 0x000000;
    TColor NeedleColor = 0x0000FF;
    TColor MirrorColor;
    TColor BackgroundColor = 0xFFFFFF;
    bool NeedleDrawn = false;
    bool Busy = true;           // until the first paint ends
    Byte MeterType = 0;         // case layout 0..7
    Byte ScaleType = Linear;

    // Geometry for the movement's current size.
    QPoint GetCentre() const;
    QPoint ScalePoint(double r, double angle) const;
    QPoint NeedleTip(double angle) const;
    // The same without rounding, for smooth drawing.
    QPointF ScalePointF(double r, double angle) const;
    QPointF NeedleTipF(double angle) const;
    // The angle of tick j of MSkalenteile.
    double TickAngle(Integer j) const;
    // Whether tick j is major; k is the running count since the last major
    // tick (updated).
    bool IsMajorTick(Integer j, Integer& k) const;
    // The radius of the scale arc.
    Integer ScaleRadius() const;

    // Shows the needle at the angle; nothing happens while the tip stays.
    void DrawNeedle(double angle);
    // One 50 ms step of the inertia towards TargetAngle.
    void InertiaTick();
    // Places the labels for the current size, layout and texts.
    void LayoutTexts();
    // Settings, colours or texts changed: the dial is drawn anew.
    void InvalidateDial();
    // The angle the needle shows now.
    double ShownAngle() const { return MTraegheit == 0 ? TargetAngle : CurrentAngle; }

    // A small picture of a case layout, for the settings sheet.
    static QImage LayoutPicture(Byte type, QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The base length the layouts measure with: the height, or the width of
    // the vertical scales.
    Integer Base() const;
    QPointF ScaleAt(double r, double angle, bool exact) const;
    QPointF TipAt(double angle, bool exact) const;
    void PaintDial(QPainter& painter) const;
    void DrawScale(QPainter& painter) const;
    void DrawTexts(QPainter& painter) const;
    void DrawNeedleLine(QPainter& painter, double angle) const;

    QPixmap dial_;
    bool dialValid_ = false;
    bool repaintPending_ = false;
};

// The font of a label of the given height.
QFont MeterFont(Integer fontHeight);
