// The bar graphs of the panel: the LED bar (a row of 3 to 50 LEDs) and the
// light bar (a bar of pixel resolution with a grid line every 4 pixels).
// Both show a value between two limits as a percentage, as a bar or as a
// single dot, in four colour zones, and follow a new value by a rise and a
// fall timer (each tick covers a tenth of the remaining distance, at least
// one step); an interval of 0 shows a change at once. The base holds what
// the two share: the value and its range, the zones, the timers, the
// orientation and the settings sheet.
#pragma once

#include "panel/framework/FP_Element.h"

#include <QRegion>
#include <QTimer>

#include <functional>

class TPropScrollbox;

// Bar or single dot.
enum TModus : Byte { Balken = 0, Punkt = 1 };
// The direction in which the bar grows.
enum TOrientation : Byte { LBoben = 0, LBunten = 1, LBrechts = 2, LBlinks = 3 };

class TBalken : public TFP_Element {
    ZK_ABSTRACT_CLASS(TBalken, TFP_Element)
public:
    TBalken();
    ~TBalken() override;

    static constexpr TColor DefaultZoneColors[4] = {0x00FF80, 0x00FFFF, 0x0080FF, 0x0000FF};

    Integer LEDProzent = 0;          // the value as a percentage 0..100
    Byte LEDModus = Balken;
    Byte LEDOrientation = LBoben;
    double Von = 0;                  // the value at 0 %
    double Bis = 100;                // the value at 100 %
    Extended Wert = 0;               // the value last written
    TColor ZoneColors[4] = {DefaultZoneColors[0], DefaultZoneColors[1], DefaultZoneColors[2], DefaultZoneColors[3]};
    Integer ZoneLimits[3] = {40, 60, 80};   // percent

    // The rise and fall steps in ms (the timers' intervals); never negative.
    Integer GetLEDAttack() const { return attack_; }
    Integer GetLEDDecay() const { return decay_; }
    void SetLEDAttack(Integer ms);
    void SetLEDDecay(Integer ms);
    void SetLEDModus(Byte modus);
    // The percentage round((x - Von) / |Bis - Von| x 100), limited to 0..100.
    void SetWert(Extended x);
    // Limited to 0..100; moves at once when the timer of the direction has
    // the interval 0.
    virtual void SetLEDProzent(Integer p) = 0;
    // The timers' ticks: a tenth of the remaining distance (at least one
    // step) towards the target in their direction, then shown.
    virtual void FallTick() = 0;
    virtual void RiseTick() = 0;
    // Empty at once, without the fall animation (the start of a run).
    virtual void EmptyAtOnce();
    bool IsVertical() const { return LEDOrientation == LBoben || LEDOrientation == LBunten; }
    const QTimer& FallTimer() const { return fallTimer_; }
    const QTimer& RiseTimer() const { return riseTimer_; }
    // The area waiting for the display's next repaint.
    const QRegion& PendingRepaint() const { return dirty_; }

    // The percentage of a value in the range; a value or range that gives
    // no number counts as 0 %.
    Integer PercentOf(Extended x) const;

protected:
    // The shared settings sheet: range, orientation, mode, rise and fall
    // time, the subclass's rows (addOwn), the colours and limits, options.
    // Applied whatever the result; applyOwn runs after the orientation.
    Integer EditBar(const std::function<void(TPropScrollbox&)>& addOwn, const std::function<void()>& applyOwn);
    // Turns the bar between vertical and horizontal: width and height swapped.
    virtual void SwapExtent() { SetBounds(x(), y(), height(), width()); }
    // The zone colours in the order of the record (2, 3, 4, 1), the limits.
    void WriteZones(TWriter& writer) const;
    void ReadZones(TReader& reader);
    // The range: a stored range that is no number gives the default range.
    void ReadRange(TReader& reader);
    // The zone (0..3) of a percentage measured from the 0 % end.
    Integer ZoneOf(double percent) const;
    void RequestRepaint(const QRect& area);

private:
    Integer attack_ = 0;
    Integer decay_ = 50;
    QTimer fallTimer_;
    QTimer riseTimer_;
    bool repaintPending_ = false;
    QRegion dirty_;
};

// The LED bar: LED 1 is the one at the 100 % end, LED LEDAnzahl the one at
// the 0 % end; a level is the LED number down to which the bar is lit (level
// LEDAnzahl + 1: none). The peak marker keeps the highest level reached
// since the value last rose.
class TLEDBAR : public TBalken {
    ZK_CLASS(TLEDBAR, TBalken)
public:
    TLEDBAR();

    enum TShape : Byte { Circle = 0, Rectangle, TriangleUp, TriangleDown, TriangleLeft, TriangleRight };
    static constexpr Integer MaxLeds = 50;

    Integer Gap = 2;                 // pixels between two LEDs
    Byte Shape = Circle;
    bool LEDPeakHold = true;
    Integer PeakLevel = 0;           // 0: no marker
    Integer ShownLevel = 1;
    Integer TargetLevel = 0;
    struct TLed {
        bool Lit = false;
        TColor Colour = 0;
    };
    TLed Leds[MaxLeds + 1];          // by LED number 1..50

    Integer GetLEDAnzahl() const { return count_; }
    // Limited to 3..50; the zone colours are computed anew.
    void SetLEDAnzahl(Integer n);
    void SetLEDPeakHold(bool on);
    // The level of a percentage: trunc((100 - p) / 100 x LEDAnzahl) + 1.
    Integer LevelOf(Integer p) const;
    // Lights the LEDs of level L (and the peak); repaints the changed ones.
    void ShowLevel(Integer level);
    // The rectangle of LED number j.
    TRect LedRect(Integer j) const;

    void SetLEDProzent(Integer p) override;
    void FallTick() override;
    void RiseTick() override;
    void EmptyAtOnce() override;

    // ---- Element
    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;

private:
    Integer count_ = 10;
};

// The light bar: positions are pixel coordinates along the bar (y for a
// vertical bar, x for a horizontal one). Its length snaps to 4n + 1 pixels.
class TLeuchtbalken : public TBalken {
    ZK_CLASS(TLeuchtbalken, TBalken)
public:
    TLeuchtbalken();

    Integer DrawnPos = 0;            // the end position as last drawn
    Integer ShownPos = 1;            // the end position shown now
    Integer TargetPos = 0;           // the end position of LEDProzent

    // Stores and writes Wert again, when it differs.
    void SetLEDOrientation(Byte orientation);
    // fw + 1 + trunc(f x (S - 2 fw - 2)), f = (100 - p) / 100 for a bar
    // growing up or to the left, p / 100 otherwise.
    Integer PixelPos(Integer p) const;
    // The bar's end at s; repainted when it moved.
    void DrawLevel(Integer s);
    // Writes Wert again and snaps the length to 4n + 1.
    void ResizeHandler();

    void SetLEDProzent(Integer p) override;
    void FallTick() override;
    void RiseTick() override;

    // ---- Element
    void Paint(TCanvas& canvas) override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
    Integer EditProperties() override;
    bool GetBisteHSkalierbar() const override { return true; }
    bool GetBisteVSkalierbar() const override { return true; }

protected:
    void SwapExtent() override;
    void SizeChanged() override;

private:
    // The rise direction: towards smaller positions for up and left.
    bool RisesToSmaller() const { return LEDOrientation == LBoben || LEDOrientation == LBlinks; }
    // One tick towards the target when it lies in the rise (or fall) direction.
    void Tick(bool rise);
    // The size the resize handler saw last: Qt delivers a hidden widget's
    // resize only when it is shown, the handler runs on real changes only.
    QSize handledSize_;
};
