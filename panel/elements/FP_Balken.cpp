/*
 * Shows a value as a bar on the front panel, either as a row of LEDs or as a continuous strip.
 * SetWert turns the value into 0 to 100 percent, and the derived SetLEDProzent makes a target of
 * it, jumping there at once if the time for that direction is 0. Otherwise the rise and fall
 * timers move the shown position towards the target step by step and request repaints. EditBar
 * holds the dialog rows common to both bars. Targets depend on range, orientation and size, so the
 * value has to be set again after these change.
 */
#include "panel/elements/FP_Balken.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "panel/elements/BT_Balken.h"
#include "panel/elements/FP_LED.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr TColor Unlit = 0x808080;
constexpr TColor LedOutline = 0xC0C0C0;
constexpr TColor GridGrey = 0xC0C0C0;
// Bounds the gap between LEDs both in the dialog row and for values read from a record.
constexpr Integer MaxGap = 50;

// The timer runs with the interval; 0 stops it.
void SetTimerInterval(QTimer& timer, Integer ms)
{
    if (ms > 0)
        timer.start(ms);
    else
        timer.stop();
}

} // namespace

// ---- The common part

TBalken::TBalken()
{
    fallTimer_.setInterval(decay_);
    QObject::connect(&fallTimer_, &QTimer::timeout, this, [this] { FallTick(); });
    QObject::connect(&riseTimer_, &QTimer::timeout, this, [this] { RiseTick(); });
    // The fall timer can run from the start; the rise timer is only connected here and waits for
    // SetLEDAttack with a time above 0.
    SetTimerInterval(fallTimer_, decay_);
}

TBalken::~TBalken() = default;

// Negative times count as 0, which stops the timer and makes SetLEDProzent jump on a rise. A rise
// still under way at that moment is finished by the next SetLEDProzent, not here.
void TBalken::SetLEDAttack(Integer ms)
{
    attack_ = std::max(ms, 0);
    SetTimerInterval(riseTimer_, attack_);
}

void TBalken::SetLEDDecay(Integer ms)
{
    decay_ = std::max(ms, 0);
    SetTimerInterval(fallTimer_, decay_);
}

void TBalken::SetLEDModus(Byte modus)
{
    // Any value other than Punkt becomes Balken.
    LEDModus = modus == Punkt ? Punkt : Balken;
    SetLEDProzent(LEDProzent);
}

// With Von 0 and Bis 200 a value of 50 gives 25; halves go to the even number, so 12.5 becomes 12.
// Values outside the range end at 0 or 100. If both ends are equal, the division gives an
// infinity, which is clamped, or a NaN for x equal to Von, which must be caught because clamp
// would pass it on to the integer cast.
Integer TBalken::PercentOf(Extended x) const
{
    const Extended span = std::fabs(static_cast<Extended>(Bis) - Von);
    const Extended p = (x - Von) / span * 100;
    if (std::isnan(p))
        return 0;
    return static_cast<Integer>(std::nearbyint(std::clamp(p, Extended(0), Extended(100))));
}

void TBalken::SetWert(Extended x)
{
    // Kept unclamped, so that SetWert(Wert) yields the right percent after the range has changed.
    Wert = x;
    SetLEDProzent(PercentOf(x));
}

// With both times at 0 SetLEDProzent jumps instead of leaving the fall to the timer. For a range
// such as 0 to 100, -1e8 lies far below Von and clamps to 0 %. Putting the times back restarts the
// timers, while Wert stays at -1e8 until the next value comes.
void TBalken::EmptyAtOnce()
{
    const Integer attack = attack_, decay = decay_;
    SetLEDAttack(0);
    SetLEDDecay(0);
    SetWert(-1e8L);
    SetLEDAttack(attack);
    SetLEDDecay(decay);
}

// Stops at the first limit above the percent, so the limits are expected in ascending order. A
// limit belongs to the zone above it: with 50, 70 and 90, a percent of 49 gives zone 0, 70 gives 2
// and 95 gives 3.
Integer TBalken::ZoneOf(double percent) const
{
    Integer zone = 0;
    while (zone < 3 && percent >= ZoneLimits[zone])
        ++zone;
    return zone;
}

void TBalken::RequestRepaint(const QRect& area)
{
    RequestDisplayRepaint(this, repaintPending_, dirty_, area);
}

// The colours go out in the order 1, 2, 3, 0, followed by the limits. ReadZones has to mirror
// this, or colours would change places between zones.
void TBalken::WriteZones(TWriter& writer) const
{
    for (const Integer k : {1, 2, 3, 0})
        WriteRawLong(writer, ZoneColors[k]);
    for (const Integer limit : ZoneLimits)
        WriteRawWord(writer, limit);
}

void TBalken::ReadZones(TReader& reader)
{
    // The mask keeps the three colour bytes and drops the top one.
    for (const Integer k : {1, 2, 3, 0})
        ZoneColors[k] = ReadRawLong(reader) & 0xFFFFFF;
    for (Integer& limit : ZoneLimits)
        limit = ReadRawSmallInt(reader);
}

// Both ends are read before either is judged, so the reader stands behind them in every case. A
// single infinity or NaN discards both.
void TBalken::ReadRange(TReader& reader)
{
    const double von = ReadRawDouble(reader);
    const double bis = ReadRawDouble(reader);
    if (std::isfinite(von) && std::isfinite(bis)) {
        Von = von;
        Bis = bis;
    } else {
        Von = 0;
        Bis = 100;
    }
}

// The derived class adds its rows through addOwn and takes them over in applyOwn. Times, mode,
// orientation and range are edited as local copies, whereas zone colours and limits are bound to
// the fields themselves and have their new values as soon as ShowSettings returns.
Integer TBalken::EditBar(const std::function<void(TPropScrollbox&)>& addOwn, const std::function<void()>& applyOwn)
{
    TDefault_Dlg& dlg = SettingsSheet(BalkenRows());
    TPropScrollbox& props = *dlg.Props;
    AnsiString from = FloatToText(Von), to = FloatToText(Bis);
    props.AddRange(Translate("Bereich"), from, to, 0, IsFloatText);
    Integer orientation = LEDOrientation;
    // The row number is used as the orientation value, so the entries must keep the order of the
    // LB constants.
    props.AddCombo(Translate("Orientierung"), orientation,
                   {Translate("Auf"), Translate("Ab"), Translate("Rechts"), Translate("Links")}, 120);
    Integer modus = LEDModus;
    props.AddCombo(Translate("Modus"), modus, {Translate("Balken"), Translate("Punkt")}, 120);
    Integer attack = attack_, decay = decay_;
    props.AddSpin(Translate("Anstiegszeit"), attack, 0, 10, 64);
    props.AddSpin(Translate("Abfallzeit"), decay, 0, 10, 64);
    addOwn(props);
    props.AddCaption(Translate("Farbe"));
    for (Integer k = 0; k < 4; ++k) {
        props.AddColor(Translate("Farbe") + " " + std::to_string(k + 1), ZoneColors[k]);
        if (k < 3)
            props.AddSpin(Translate("Grenze") + " " + std::to_string(k + 1) + " [%]", ZoneLimits[k], 1, 100, 64);
    }
    const Integer result = ShowSettings(dlg);

    // Applied whatever the result: after Cancel the rows kept the old values.
    SetLEDAttack(attack);
    SetLEDDecay(decay);
    SetLEDModus(static_cast<Byte>(modus));
    if (orientation >= LBoben && orientation <= LBlinks) {
        // IsVertical still answers for the old orientation, since LEDOrientation is assigned only
        // after the swap. Going from up to down keeps the size; going from up to right exchanges
        // width and height.
        const bool vertical = orientation == LBoben || orientation == LBunten;
        if (vertical != IsVertical())
            SwapExtent();
        LEDOrientation = static_cast<Byte>(orientation);
    }
    // Has to come before SetWert below, because the number of LEDs decides which level a percent
    // gives. For the LED bar it also hands the edited zone colours to the LEDs.
    applyOwn();
    const double von = static_cast<double>(EditedFloat(Von, from)), bis = static_cast<double>(EditedFloat(Bis, to));
    // The range is taken as a whole or not at all: 0 to 50 passes, while 5 to 5 or 10 to 0 leaves
    // both old ends. This keeps the span that PercentOf divides by above 0.0001.
    if (std::isfinite(von) && std::isfinite(bis) && bis > von && bis - von > 0.0001) {
        Von = von;
        Bis = bis;
    }
    // The value is the same, but its percent and target depend on what was just applied.
    SetWert(Wert);
    update();
    return result;
}

// ---- The LED bar

TLEDBAR::TLEDBAR()
{
    SetLEDAnzahl(10);
    SetHint(ByLanguage<AnsiString>("LED-Bar", "LED bar", "Bargraph \xE0 leds"));
    resize(16, 160);
}

// LED 1 sits at the 100 % end and LED count_ at the 0 % end. With 10 LEDs number 10 gets the
// colour for 0 % and number 1 that for 90 %. Each LED keeps its own copy of the colour, so this
// must run again after the zones change.
void TLEDBAR::SetLEDAnzahl(Integer n)
{
    count_ = std::clamp(n, 3, MaxLeds);
    // The zone of LED j by its distance from the 0 % end in percent.
    for (Integer j = 1; j <= count_; ++j)
        Leds[j].Colour = ZoneColors[ZoneOf((count_ - j) * 100.0 / count_)];
}

void TLEDBAR::SetLEDPeakHold(bool on)
{
    LEDPeakHold = on;
    SetLEDProzent(LEDProzent);
}

// The first lit LED, counted from the 100 % end, so a smaller level means a fuller bar. With 10
// LEDs 100 % gives 1, 55 % gives 45 * 10 / 100 + 1 = 5, lighting 5 to 10, and 0 % gives 11, one
// past the last LED.
Integer TLEDBAR::LevelOf(Integer p) const
{
    return (100 - p) * count_ / 100 + 1;
}

void TLEDBAR::SetLEDProzent(Integer p)
{
    LEDProzent = std::clamp(p, 0, 100);
    // A fall leaves the marker behind: after the levels 5, 3 and 7 it still stands at 3, and a
    // following 6 moves it to 6. An equal level moves it as well, which EmptyAtOnce relies on.
    const Integer old = TargetLevel;
    TargetLevel = LevelOf(LEDProzent);
    // A rise, however small, takes the peak marker along.
    if (old >= TargetLevel)
        PeakLevel = TargetLevel;
    // Jumps only in the direction whose time is 0; the other direction waits for its timer.
    if ((GetLEDAttack() == 0 && ShownLevel > TargetLevel) || (GetLEDDecay() == 0 && ShownLevel < TargetLevel)) {
        ShowLevel(TargetLevel);
        ShownLevel = TargetLevel;
    }
}

// Moves a tenth of the distance per tick, at least one LED: from level 1 to 40 it starts with 39 /
// 10 = 3 and ends in single steps, without passing the target. ShowLevel also runs at rest, so
// that a changed mode or marker reaches the LEDs.
void TLEDBAR::FallTick()
{
    if (ShownLevel < TargetLevel)
        ShownLevel += std::max((TargetLevel - ShownLevel) / 10, 1);
    ShowLevel(ShownLevel);
}

// The counterpart of FallTick, as a rise goes to smaller levels. When both timers run, only the
// one whose side the target lies on moves ShownLevel.
void TLEDBAR::RiseTick()
{
    if (ShownLevel > TargetLevel)
        ShownLevel -= std::max((ShownLevel - TargetLevel) / 10, 1);
    ShowLevel(ShownLevel);
}

// The marker is off during the jump, or its LED would stay lit. SetLEDPeakHold then sets the same
// percent again, and since the level is equal the marker goes to count_ + 1, where there is no
// LED.
void TLEDBAR::EmptyAtOnce()
{
    const bool peak = LEDPeakHold;
    LEDPeakHold = false;
    TBalken::EmptyAtOnce();
    SetLEDPeakHold(peak);
}

// Requests a repaint only for LEDs whose state changes, so ticks at rest cost no painting. The
// marker is lit in bar mode only.
void TLEDBAR::ShowLevel(Integer level)
{
    for (Integer j = count_; j >= 1; --j) {
        const bool lit = LEDModus == Balken ? j >= level || (LEDPeakHold && j == PeakLevel) : j == level;
        if (lit != Leds[j].Lit) {
            Leds[j].Lit = lit;
            const TRect r = LedRect(j);
            RequestRepaint(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
        }
    }
}

// The remainder of the division is split between both ends. With a height of 160, a frame of 2, 10
// LEDs and a gap of 2 the axis is 156, the cell (156 - 18) / 10 = 13 and the margin (156 - 130 -
// 18) / 2 = 4. LED 1 of a bar pointing up then runs from 6 to 19 and LED 2 from 21 to 34, the end
// excluded.
TRect TLEDBAR::LedRect(Integer j) const
{
    const Integer fw = FrameWidth();
    const Integer n = count_, g = Gap;
    const bool vertical = IsVertical();
    const Integer axis = vertical ? height() - 2 * fw : width() - 2 * fw;
    const Integer cell = (axis - g * (n - 1)) / n;
    const Integer margin = (axis - n * cell - g * (n - 1)) / 2;
    // k counts from the top or the left. LED 1 comes first there when the bar points up or left,
    // and last otherwise.
    const Integer k = LEDOrientation == LBoben || LEDOrientation == LBlinks ? j - 1 : n - j;
    const Integer a0 = fw + margin + k * (cell + g), a1 = a0 + cell;
    Integer c0 = fw, c1 = (vertical ? width() : height()) - fw;
    // A circle needs a square, centred across the bar: a cell of 13 in a width of 16 runs from 1
    // to 14.
    if (Shape == Circle) {
        const Integer across = vertical ? width() : height();
        c0 = (across - cell) / 2;
        c1 = (across + cell) / 2;
    }
    return vertical ? TRect{c0, a0, c1, a1} : TRect{a0, c0, a1, c1};
}

void TLEDBAR::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    QPainter& painter = *canvas.Painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ColorToQColor(LedOutline));
    for (Integer j = 1; j <= count_; ++j) {
        const TRect r = LedRect(j);
        // When the gaps use up the length, a cell comes out at 0 or below and is left out.
        if (r.Right <= r.Left || r.Bottom <= r.Top)
            continue;
        painter.setBrush(ColorToQColor(Leds[j].Lit ? Leds[j].Colour : Unlit));
        painter.drawPath(LedShapePath(Shape, r));
    }
    painter.restore();
}

// ReadData follows this order field by field. The gap stands last, because records from before
// fvLooks end without it.
void TLEDBAR::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteZones(writer);
    WriteRawByte(writer, Shape);
    WriteRawWord(writer, count_);
    WriteRawByte(writer, LEDModus);
    WriteRawByte(writer, LEDPeakHold ? 1 : 0);
    WriteRawWord(writer, GetLEDAttack());
    WriteRawWord(writer, GetLEDDecay());
    WriteRawByte(writer, LEDOrientation);
    WriteRawWord(writer, 0);   // reserved
    WriteRawDouble(writer, Von);
    WriteRawDouble(writer, Bis);
    WriteRawWord(writer, Gap);
}

void TLEDBAR::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    ReadZones(reader);
    const Byte shape = ReadRawByte(reader);
    const Integer count = ReadRawSmallInt(reader);
    const Byte modus = ReadRawByte(reader);
    const bool peak = ReadRawByte(reader) != 0;
    const Integer attack = ReadRawSmallInt(reader);
    const Integer decay = ReadRawSmallInt(reader);
    const Byte orientation = ReadRawByte(reader);
    ReadRawSmallInt(reader);   // reserved
    ReadRange(reader);
    // Unknown values from the record fall back to a valid one, so that a shape or orientation
    // beyond the last constant does not reach the drawing.
    Shape = shape <= TriangleRight ? shape : Byte{Circle};
    LEDModus = modus == Punkt ? Punkt : Balken;
    LEDOrientation = orientation <= LBlinks ? orientation : Byte{LBoben};
    if (version >= fvLooks) {
        Gap = std::clamp(ReadRawSmallInt(reader), 0, MaxGap);
    } else {
        // Older files knew no gap: circles kept two pixels apart, the other
        // shapes touched; their shape 2 was the rectangle.
        Gap = Shape == Circle ? 2 : 0;
        if (Shape == TriangleUp)
            Shape = Rectangle;
    }
    SetLEDPeakHold(peak);
    SetLEDAttack(attack);
    SetLEDDecay(decay);
    // Must follow ReadZones, because it copies the zone colours to the LEDs. It also clamps the
    // count from the record.
    SetLEDAnzahl(count);
    update();
}

// Peak hold and gap are bound to their fields. Count and shape go through locals, since the count
// has to pass SetLEDAnzahl to be clamped and to recolour the LEDs. The captured references stay
// valid, as EditBar runs both functions before it returns.
Integer TLEDBAR::EditProperties()
{
    Integer count = count_, shape = Shape;
    return EditBar(
        [&](TPropScrollbox& props) {
            props.AddCheck("Peak hold", LEDPeakHold);
            props.AddCaption("LEDs");
            props.AddSpin(Translate("Anzahl") + " [LEDs]", count, 3, MaxLeds, 64);
            props.AddSpin(Translate("Abstand"), Gap, 0, MaxGap, 64);
            const AnsiString triangle = Translate("Dreieck") + " ";
            props.AddCombo(Translate("Form"), shape,
                           {Translate("Kreis"), Translate("Rechteck"), triangle + Translate("Auf"),
                            triangle + Translate("Ab"), triangle + Translate("Links"), triangle + Translate("Rechts")},
                           120);
        },
        [&] {
            if (shape >= Circle && shape <= TriangleRight)
                Shape = static_cast<Byte>(shape);
            SetLEDAnzahl(count);
        });
}

// ---- The light bar

TLeuchtbalken::TLeuchtbalken()
{
    SetHint(ByLanguage<AnsiString>("Leuchtbalken", "Luminous row", "Rampe lumineuse"));
    resize(16, 160);
    // The positions of the bar's own size.
    SetWert(0);
    // Marks this size as handled, so that an event for it does not snap the length; 160 would
    // otherwise become 161.
    handledSize_ = size();
}

// With a height of 161 and a frame of 2 the length is 155. For a bar rising to smaller coordinates
// 25 % gives f = 75 and 3 + 75 * 155 / 100 = 119, 0 % gives 158 and 100 % gives 3.
Integer TLeuchtbalken::PixelPos(Integer p) const
{
    const Integer fw = FrameWidth();
    const Integer length = (IsVertical() ? height() : width()) - 2 * fw - 2;
    const Integer f = RisesToSmaller() ? 100 - p : p;
    return fw + 1 + f * length / 100;
}

// Changes the direction and keeps the size, unlike the dialog, which also swaps the extent. Each
// percent now has another pixel, so the target is worked out again.
void TLeuchtbalken::SetLEDOrientation(Byte orientation)
{
    if (orientation > LBlinks || orientation == LEDOrientation)
        return;
    LEDOrientation = orientation;
    SetWert(Wert);
}

void TLeuchtbalken::SetLEDProzent(Integer p)
{
    LEDProzent = std::clamp(p, 0, 100);
    TargetPos = PixelPos(LEDProzent);
    if (TargetPos == ShownPos)
        return;
    // More percent can mean a smaller coordinate, so the direction decides which comparison is a
    // rise.
    const bool rise = RisesToSmaller() ? TargetPos < ShownPos : TargetPos > ShownPos;
    if ((rise && GetLEDAttack() == 0) || (!rise && GetLEDDecay() == 0)) {
        DrawLevel(TargetPos);
        ShownPos = TargetPos;
    }
}

// Moves ShownPos only if the target lies on this tick's side. A rise goes to smaller coordinates
// when the bar does, and a fall when it does not, hence the comparison of the two flags. From 120
// to 20 the first step is 100 / 10 = 10 pixels, and later steps shrink to 1.
void TLeuchtbalken::Tick(bool rise)
{
    const Integer step = std::max(std::abs(TargetPos - ShownPos) / 10, 1);
    const bool towardsSmaller = rise == RisesToSmaller();
    if (towardsSmaller && TargetPos < ShownPos)
        ShownPos -= step;
    else if (!towardsSmaller && TargetPos > ShownPos)
        ShownPos += step;
    DrawLevel(ShownPos);
}

void TLeuchtbalken::FallTick()
{
    Tick(false);
}

void TLeuchtbalken::RiseTick()
{
    Tick(true);
}

// Paint sets DrawnPos as well, so a position that has been painted requests nothing. The area
// leaves out the frame.
void TLeuchtbalken::DrawLevel(Integer s)
{
    if (s == DrawnPos)
        return;
    DrawnPos = s;
    const Integer fw = FrameWidth();
    RequestRepaint(QRect(fw, fw, std::max(width() - 2 * fw, 0), std::max(height() - 2 * fw, 0)));
}

// The size is noted first, because SetBounds may lead back here through SizeChanged; that second
// pass finds the length fitting and stops. The length along the bar becomes a multiple of 4 plus
// 1: 160 and 163 both give 161, and 161 stays.
void TLeuchtbalken::ResizeHandler()
{
    handledSize_ = size();
    SetWert(Wert);
    if (IsVertical()) {
        const Integer h = height() / 4 * 4 + 1;
        if (h != height())
            SetBounds(x(), y(), width(), h);
    } else {
        const Integer w = width() / 4 * 4 + 1;
        if (w != width())
            SetBounds(x(), y(), w, height());
    }
}

void TLeuchtbalken::SizeChanged()
{
    if (size() != handledSize_)
        ResizeHandler();
}

// One bounds change under the old orientation: the resize handler snaps the
// new length of the old axis.
void TLeuchtbalken::SwapExtent()
{
    SetBounds(x(), y(), height(), width());
}

void TLeuchtbalken::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    QPainter& painter = *canvas.Painter();
    const Integer fw = FrameWidth();
    const Integer w = width(), h = height();
    const bool vertical = IsVertical();
    painter.fillRect(QRect(fw + 1, fw + 1, w - 2 * fw - 2, h - 2 * fw - 2), ColorToQColor(Unlit));
    // Across the bar: the whole inner area; along it from a to b, b excluded.
    const Integer c0 = fw + 1, c1 = (vertical ? w : h) - fw - 2;
    // Sorting the ends lets the same calls serve bars that grow to larger and to smaller
    // coordinates.
    auto span = [&](Integer a, Integer b, TColor colour) {
        const Integer lo = std::min(a, b), hi = std::max(a, b);
        const QRect r = vertical ? QRect(c0, lo, c1 - c0 + 1, hi - lo) : QRect(lo, c0, hi - lo, c1 - c0 + 1);
        painter.fillRect(r, ColorToQColor(colour));
    };
    const Integer s = ShownPos, p = LEDProzent;
    DrawnPos = s;
    if (LEDModus == Balken) {
        const Integer l1 = PixelPos(ZoneLimits[0]), l2 = PixelPos(ZoneLimits[1]), l3 = PixelPos(ZoneLimits[2]);
        const Integer zero = PixelPos(0);
        // The zones of the target: a bar falling into a lower zone shows that
        // zone's colour over all its lit part until it arrives.
        if (p > ZoneLimits[2]) {
            span(l3, s, ZoneColors[3]);
            span(l2, l3, ZoneColors[2]);
            span(l1, l2, ZoneColors[1]);
            span(zero, l1, ZoneColors[0]);
        } else if (p > ZoneLimits[1]) {
            span(l2, s, ZoneColors[2]);
            span(l1, l2, ZoneColors[1]);
            span(zero, l1, ZoneColors[0]);
        } else if (p > ZoneLimits[0]) {
            span(l1, s, ZoneColors[1]);
            span(zero, l1, ZoneColors[0]);
        } else {
            span(zero, s, ZoneColors[0]);
        }
        // Has to come after the zones, which are painted up to their limits even where s has not
        // got that far. A bar at 30 % on its way to 95 % is coloured up to the third limit first,
        // and this span then clears it from the 100 % end back to s.
        span(PixelPos(100), s, Unlit);
    } else {
        // The colour follows the target percent, not the shown position. A limit itself still
        // counts to the zone below, as in bar mode: with a first limit of 70, 70 % gives zone 0
        // and 71 % zone 1.
        Integer zone = 0;
        for (Integer k = 0; k < 3; ++k)
            if (p > ZoneLimits[k])
                zone = k + 1;
        // Three pixels, s - 2 to s, as the end is excluded.
        span(s - 2, s + 1, ZoneColors[zone]);
    }
    const QColor grid = ColorToQColor(GridGrey);
    const Integer length = (vertical ? h : w) - 2 * fw - 2;
    // Drawn last, so that a line every 4 pixels cuts lit and unlit parts alike into segments. A
    // length of 155 gives 155 / 4 + 1 = 39 lines.
    for (Integer k = 0; k <= length / 4; ++k) {
        const Integer at = fw + 1 + 4 * k;
        painter.fillRect(vertical ? QRect(c0, at, c1 - c0 + 1, 1) : QRect(at, c0, 1, c1 - c0 + 1), grid);
    }
}

// The size is part of this record and stands before the zones; ReadData takes width and height
// back in the same order.
void TLeuchtbalken::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteNamedInteger(writer, "Width", width());
    WriteNamedInteger(writer, "Height", height());
    WriteZones(writer);
    WriteRawByte(writer, LEDModus);
    WriteRawWord(writer, GetLEDAttack());
    WriteRawWord(writer, GetLEDDecay());
    WriteRawByte(writer, LEDOrientation);
    WriteRawDouble(writer, Von);
    WriteRawDouble(writer, Bis);
}

void TLeuchtbalken::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer w = ReadExtent(reader);
    const Integer h = ReadExtent(reader);
    ReadZones(reader);
    const Byte modus = ReadRawByte(reader);
    const Integer attack = ReadRawSmallInt(reader);
    const Integer decay = ReadRawSmallInt(reader);
    const Byte orientation = ReadRawByte(reader);
    ReadRange(reader);
    LEDModus = modus == Punkt ? Punkt : Balken;
    // The orientation before the size, so that the length of the bar's own
    // axis is snapped.
    LEDOrientation = orientation <= LBlinks ? orientation : Byte{LBoben};
    SetBounds(x(), y(), w, h);
    SetLEDAttack(attack);
    SetLEDDecay(decay);
    // Needed even when the size stays the same, since range and orientation from the record move
    // the target too.
    SetWert(Wert);
    update();
}

Integer TLeuchtbalken::EditProperties()
{
    // This bar has no rows of its own, so both functions are empty; EditBar's closing SetWert and
    // update take over the new settings.
    return EditBar([](TPropScrollbox&) {}, [] {});
}
