/*
 * Keeps the knob as a whole step, Position, and derives from it the value and the place of a small
 * round mark. Wheel, keys, hotkeys and web sectors go through MoveTo, a given value goes through
 * SetValue, and a drag sets Position itself; all three lead to UpdateMarker, which recomputes
 * Value and asks for a repaint of the old and the new mark only. Paint draws ticks, picture and
 * mark in that order and notes in markerShown_ where the mark went, for UpdateMarker to compare
 * with. ReadData takes the fields in the order WriteData writes them and ends at the default
 * value, since the record holds no position.
 */
#include "panel/elements/FP_Poti.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "panel/elements/BT_Poti.h"
#include "panel/elements/ImageMapPage.h"
#include "panel/elements/KnobPictures.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The scale's lower-left end (step 0) and its sweep, clockwise over the top.
constexpr double ScaleStartAngle = 5.5415926535897935;
// Equals ScaleStartAngle - Sweep. PaintScale measures angles from straight down, sine for x and
// cosine for y, so this one lies at the lower right.
constexpr double ScaleEndAngle = 0.7415926535897932;
// In radians, about 275 degrees. MarkerCentre spreads its steps over the same 4.8 (2.4 to either
// side of the middle), so a change here needs the same change there, or the mark no longer points
// at the ticks.
constexpr double Sweep = 4.8;
// The light 3-D edge colour of the mark's upper left.
constexpr TColor Light3D = 0xE3E3E3;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
Integer Round(long double x)
{
    return static_cast<Integer>(std::nearbyint(x));
}

// Recalculate passes exponents from 0 to 1, so the result runs from 1 to 10.
long double Pow10(long double x)
{
    return std::exp(std::log(10.0L) * x);
}

} // namespace

TPoti::TPoti()
{
    BevelOuter = bvNone;
    BevelWidth = 1;
    BorderWidth = 2;
    // Loads the picture too, so that Paint has one to scale before any record is read.
    SetKnobStyle(0);
    resize(48, 48);
    BackgroundFollowsPanel = true;
    setCursor(Qt::PointingHandCursor);
    SetHint(ByLanguage<AnsiString>("Potentiometer", "Potentiometer", "Potentiom\xE8tre"));
    setMinimumSize(30, 30);
    // Tab and click give the focus, the wheel does not; the keys in keyPressEvent need it.
    setFocusPolicy(Qt::StrongFocus);
    CreateHotkeys(HotkeyCount);
    ExtraList = OperatingActionNames();
}

TPoti::~TPoti() = default;

// ---- Range, steps and value

void TPoti::SetDigital(bool on)
{
    Digital = on;
    if (!on)
        return;
    // Each setter compares with the other bound as it stands. From the defaults 0..100 both pass,
    // and 255 steps over 0..255 then make a linear step exactly 1.
    SetMinValue(0);
    SetMaxValue(255);
    SetStepCount(255);
}

// The factor step * n is the whole span, so the logarithmic cases scale a fraction between 0 and 1
// by it. With 0..100 in 200 steps, step 100 gives 50 when linear, (10^0.5 - 1) / 9 = 0.240, so
// about 24, for LogRight, and the mirrored 76 for LogLeft. SetStepCount keeps n at 10 or more, so
// the division holds.
void TPoti::Recalculate()
{
    const long double n = StepCount, p = Position;
    const long double min = MinValue, step = (static_cast<long double>(MaxValue) - min) / n;
    switch (Characteristic) {
    case Linear: Value = static_cast<double>(min + step * p); break;
    case LogRight: Value = static_cast<double>(min + step * ((Pow10(p / n) - 1) * n / 9)); break;
    case LogLeft: Value = static_cast<double>(min + step * (n - (Pow10((n - p) / n) - 1) * n / 9)); break;
    default: break;
    }
}

// Walks from the current step instead of inverting the characteristic, so one loop serves all
// three curves. It relies on Value belonging to Position when it starts.
void TPoti::SetValue(double x)
{
    if (std::fabs(MinValue - MaxValue) < 1e-6)
        return;
    if (MaxValue > MinValue) {
        x = std::clamp(x, MinValue, MaxValue);
        // Climbs until the value reaches x, then the second loop steps back if it went past. With
        // 0..100 in 200 steps and x = 25.3 it climbs to step 51 (25.5) and returns to step 50
        // (25.0). The tests on Position end the loops at the scale's ends.
        while (Value < x && Position < StepCount) {
            ++Position;
            Recalculate();
        }
        while (Value > x && Position > 0) {
            --Position;
            Recalculate();
        }
    } else {
        // In a reversed range the value falls as the step rises, so the same search runs with the
        // step directions exchanged. With 100..0 in 200 steps, 25.3 ends at step 150 (25.0). The
        // clamp needs its bounds in rising order.
        x = std::clamp(x, MaxValue, MinValue);
        while (Value < x && Position > 0) {
            --Position;
            Recalculate();
        }
        while (Value > x && Position < StepCount) {
            ++Position;
            Recalculate();
        }
    }
    UpdateMarker();
}

// The step stays and the value moves with the range. Since a bound equal to the other end is
// refused, the order matters when both change: from 0..100 to 100..200 the maximum has to be set
// first.
void TPoti::SetMinValue(double x)
{
    if (!std::isfinite(x) || std::fabs(x - MaxValue) < 1e-16)
        return;
    MinValue = x;
    Recalculate();
    update();
}

void TPoti::SetMaxValue(double x)
{
    if (!std::isfinite(x) || std::fabs(x - MinValue) < 1e-16)
        return;
    MaxValue = x;
    Recalculate();
    update();
}

void TPoti::SetStepCount(Integer n)
{
    // Value still belongs to the old count afterwards. ReadData and EditProperties call
    // SetCharacteristic next, whose Recalculate brings it into line.
    StepCount = std::clamp(n, MinSteps, MaxSteps);
    // A step beyond the new end would leave the knob off its scale.
    Position = std::min(Position, StepCount);
}

void TPoti::SetCharacteristic(Byte c)
{
    // Taken unchecked: ReadData throws on a number beyond the three and EditProperties falls back
    // to Linear. With any other number Recalculate would leave Value as it was.
    Characteristic = c;
    Recalculate();
}

void TPoti::SetKnobStyle(Integer style)
{
    KnobStyle = style >= 0 && style < KnobStyleCount ? style : 0;
    knobPicture_ = KnobPicture(KnobStyle);
    // Paint compares only the size of the scaled picture, so without dropping it here the old
    // style would stay on show until the next resize.
    scaledPicture_ = QImage();
    update();
}

void TPoti::MoveTo(Integer p)
{
    // The limit here lets the callers pass Position + 1 or Position - 1 without looking at the
    // ends.
    Position = std::clamp(p, 0, StepCount);
    UpdateMarker();
}

// ---- Geometry and painting

QPoint TPoti::MarkerCentre() const
{
    // Step 0 gives the angle -4.0, at the lower left, the middle step -1.6, almost straight up
    // because y grows downwards, and the last step 0.8, at the lower right. The mark's centre runs
    // on an ellipse with a fifth of the width and height, less the frame, as half axes.
    const long double half = StepCount / 2.0L;
    const long double a = (Position - half) / half * 2.4L - 1.6L;
    const Integer fw = FrameWidth();
    return {Round(std::cos(a) * (width() - fw) / 5 + width() / 2.0L),
            Round(std::sin(a) * (height() - fw) / 5 + height() / 2.0L)};
}

Integer TPoti::MarkerRadius() const
{
    // The 2 keeps the mark visible on a small knob: at 48 pixels with a frame of 2 the radius is
    // 44 / 30 + 2 = 3.
    return (width() - 2 * FrameWidth()) / 30 + 2;
}

QRect TPoti::MarkerRect(QPoint centre) const
{
    const Integer r = MarkerRadius();
    // One pixel more all round for the smoothed edge of the arcs.
    return QRect(centre.x() - r - 1, centre.y() - r - 1, 2 * r + 3, 2 * r + 3);
}

QRect TPoti::KnobRect() const
{
    const Integer fw = FrameWidth();
    // The ring for the ticks is an eighth of the inner height, the same figure Paint hands to
    // PaintScale. At 48 by 48 with a frame of 2 it is 5, and the picture runs from pixel 9 to 39,
    // both included. A very small element can give an empty rectangle, which Paint tests for.
    const Integer ring = (height() - 2 * fw) / 8;
    return QRect(QPoint(fw + ring + 2, fw + ring + 2), QPoint(width() - fw - ring - 2, height() - fw - ring - 2));
}

// Compares with the square last painted, not the last one computed: after several moves between
// two repaints it is still the mark on the screen that gets erased. Steps too fine to shift the
// mark by a pixel change the value without a repaint.
void TPoti::UpdateMarker()
{
    Recalculate();
    const QRect now = MarkerRect(MarkerCentre());
    if (now != markerShown_) {
        update(markerShown_);
        update(now);
    }
}

void TPoti::PaintScale(QPainter& painter, QPoint centre, Integer ringWidth) const
{
    if (Scale.Characteristic == TTickScale::None)
        return;
    const Integer fw = FrameWidth();
    // The ticks start from the knob's edge region only in effect: each line is drawn from the
    // centre. At 48 pixels high with a frame of 2 the ring is 5, the radius 17, a long tick
    // reaches 22 and a short one 19.
    const Integer radius = Round((height() - 2 * fw) / 2.0L - ringWidth);
    const QColor colour = ColorToQColor(Scale.Color);
    // Sine for x and cosine for y put angle 0 straight down, with growing angles running
    // anticlockwise; going up the scale therefore means subtracting.
    auto line = [&](double angle, Integer length) {
        painter.drawLine(centre, centre + QPoint(Round(length * std::sin(angle)), Round(length * std::cos(angle))));
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1));
    const Integer longTick = radius + ringWidth, shortTick = radius + ringWidth / 2;
    // The tick at the scale's start is drawn on its own, long when Start is 1.
    line(ScaleStartAngle, Scale.Start == 1 ? longTick : shortTick);
    Scale.ForEachTick([&](Integer k, bool isLong) {
        double angle;
        switch (Scale.Characteristic) {
        case TTickScale::LogUp: angle = ScaleStartAngle - Sweep * Scale.LogFraction(k); break;
        // Counts its fraction from the lower right backwards, the mirror image of LogUp.
        case TTickScale::LogDown: angle = ScaleEndAngle + Sweep * Scale.LogFraction(k); break;
        // With 10 divisions tick 5 lies at 5.54 - 2.4 = 3.14, straight up.
        default: angle = ScaleStartAngle - Sweep * k / Scale.Divisions; break;
        }
        line(angle, isLong ? longTick : shortTick);
    });
    painter.restore();
}

void TPoti::PaintMarker(QPainter& painter) const
{
    const QPoint c = MarkerCentre();
    const Integer r = MarkerRadius();
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ColorToQColor(MarkerColor));
    painter.setBrush(ColorToQColor(MarkerColor));
    painter.drawEllipse(box);
    painter.setBrush(Qt::NoBrush);
    // A dimple lit from the upper left: light edge there, black below right.
    painter.setPen(QPen(ColorToQColor(Light3D), 1));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so 45
    // degrees and a span of 180 cover the upper left half.
    painter.drawArc(box, 45 * 16, 180 * 16);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawArc(box, 225 * 16, 180 * 16);
    painter.restore();
}

void TPoti::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    QPainter& painter = *canvas.Painter();
    const Integer fw = FrameWidth();
    const Integer ring = (height() - 2 * fw) / 8;
    // Has to come before the picture, which is drawn over the inner part of the tick lines.
    PaintScale(painter, QPoint(width() / 2, height() / 2), ring);

    const QRect knob = KnobRect();
    if (knob.width() > 0 && knob.height() > 0) {
        // Scaled once per size: a turn repaints only the mark's square.
        if (scaledPicture_.size() != knob.size())
            scaledPicture_ = knobPicture_.scaled(knob.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(knob.topLeft(), scaledPicture_);
    }
    canvas.Pen.Color = 0xC0C0C0;
    // The outline is thicker while the knob has the focus; brush and pen width are set back below
    // for whatever is drawn on the canvas next.
    canvas.Pen.Width = hasFocus() ? 2 : 0;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Ellipse(knob.left(), knob.top(), knob.right(), knob.bottom());
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Pen.Width = 0;
    if (hasFocus())
        DrawFocusMark(canvas);
    PaintMarker(painter);
    // Noted on each paint, since a resize moves the mark as well; UpdateMarker would otherwise
    // erase the wrong square.
    markerShown_ = MarkerRect(MarkerCentre());
}

// ---- Operating

void TPoti::mousePressEvent(QMouseEvent* event)
{
    TFP_Element::mousePressEvent(event);   // takes the focus
    if (event->button() != Qt::LeftButton)
        return;
    last_ = event->position().toPoint();
    dragging_ = true;
    // Screen coordinates, because mouseReleaseEvent puts the pointer back there.
    dragStartCursor_ = QCursor::pos();
    setCursor(Qt::ArrowCursor);
    // A hold left over from the previous drag must not swallow the first moves of this one.
    detentHold_ = 0;
    update(markerShown_);
}

// Turns the way since the previous event into steps. From (10, 20) to (12, 17) the mouse went 3 up
// and 2 right, so the knob goes up by 5.
void TPoti::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    const QPoint at = event->position().toPoint();
    // While the detent holds, last_ follows the mouse, so the ignored way is lost and does not
    // arrive as a jump afterwards.
    if (detentHold_ > 0) {
        --detentHold_;
        last_ = at;
        return;
    }
    // One step per pixel: up or right turns the knob up.
    Integer target = std::clamp(Position + (last_.y() - at.y()) - (last_.x() - at.x()), 0, StepCount);
    if (CentreDetent) {
        const Integer half = StepCount / 2;
        // Catches when the middle is reached or crossed from either side: with 200 steps, a move
        // from 97 to 102 stops at 100. A knob already at the middle meets neither condition, so it
        // can leave again.
        if ((Position < half && half <= target) || (target <= half && half < Position)) {
            target = half;
            detentHold_ = DetentEvents;
        }
    }
    Position = target;
    // Follows the mouse even when the target was cut off at an end, so the knob turns back at once
    // when the direction changes.
    last_ = at;
    UpdateMarker();
}

void TPoti::mouseReleaseEvent(QMouseEvent* event)
{
    if (isEnabled() && isVisible())
        setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || !dragging_)
        return;
    // Cleared before the pointer is put back: the move event that jump can cause must not turn the
    // knob.
    dragging_ = false;
    setCursor(Qt::PointingHandCursor);
    // The pointer stays where the drag began, however far the mouse went.
    QCursor::setPos(dragStartCursor_);
    last_ = QPoint();
}

void TPoti::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press of a double click that opens the settings does not grab
    // the knob: it belongs to the dialog's opening.
    if (userEdit || RuntimeAdjustable) {
        dragging_ = false;
        EditProperties();
        update();
        return;
    }
    TFP_Element::mouseDoubleClickEvent(event);
}

void TPoti::wheelEvent(QWheelEvent* event)
{
    // Accepted even at the ends of the scale, so the event does not go on to the parent. Only the
    // sign of the delta counts, which makes one step per event.
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta > 0)
        MoveTo(Position + 1);
    else if (delta < 0)
        MoveTo(Position - 1);
}

void TPoti::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp: MoveTo(Position + 1); break;
    case Qt::Key_PageDown: MoveTo(Position - 1); break;
    case Qt::Key_End: MoveTo(StepCount); break;
    case Qt::Key_Home: MoveTo(0); break;
    default: TFP_Element::keyPressEvent(event); break;
    }
}

void TPoti::HotkeyPressed(THotkey* hotkey)
{
    switch (hotkey->ActionIndex) {
    case oaMin: MoveTo(0); break;
    case oaMax: MoveTo(StepCount); break;
    case oaCentre: MoveTo(StepCount / 2); break;
    // Goes by value, so it lands on the step whose value is the greatest not above DefaultValue.
    case oaReset: SetValue(DefaultValue); break;
    case oaIncrement: MoveTo(Position + 1); break;
    case oaDecrement: MoveTo(Position - 1); break;
    default: break;
    }
    UpdateMarker();
}

// ---- Run-time state

void TPoti::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    // The value is saved, not the step, so after a change of resolution LoadState still finds a
    // matching step through SetValue.
    file.WriteFloat(StateSection(prefix), "Value", Value);
}

bool TPoti::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    // A check only asks for the key and leaves the knob alone; a real load without the key takes
    // DefaultValue and still succeeds.
    if (checkOnly)
        return file.ValueExists(section, "Value");
    SetValue(file.ReadFloat(section, "Value", DefaultValue));
    return true;
}

void TPoti::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    keys.Add(StateSection(prefix), {"Value"});
}

// ---- The record

void TPoti::WriteData(TStream& stream, TWriter& writer)
{
    // The base's part comes first, then the fields in a fixed order; a field added or moved here
    // needs the same change in ReadData.
    TFP_Element::WriteData(stream, writer);
    WriteRawLong(writer, MarkerColor);
    WriteRawDouble(writer, MinValue);
    WriteRawDouble(writer, MaxValue);
    WriteRawWord(writer, StepCount);
    WriteRawByte(writer, Characteristic);
    WriteRawDouble(writer, DefaultValue);
    WriteNamedInteger(writer, "KnobStyle", KnobStyle);
    WriteRawLong(writer, Scale.Color);
    WriteNamedInteger(writer, "ScaleCharacteristic", Scale.Characteristic);
    WriteNamedInteger(writer, "ScaleDivisions", Scale.Divisions);
    WriteNamedInteger(writer, "ScaleStart", Scale.Start);
    WriteNamedInteger(writer, "ScaleSpacing", Scale.Spacing);
    WriteNamedInteger(writer, "Width", width());
    WriteNamedInteger(writer, "Height", height());
    writer.WriteBoolean(CentreDetent);
}

void TPoti::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    MarkerColor = ReadRawLong(reader);
    const double min = ReadRawDouble(reader);
    const double max = ReadRawDouble(reader);
    const Integer steps = ReadRawSmallInt(reader);
    // The characteristic gives the value a turn stands for: outside the
    // three it damages the record.
    const Byte characteristic = ReadRawByte(reader);
    if (characteristic > LogLeft)
        throw EReadError(SInvalidPropertyValue);
    const double preset = ReadRawDouble(reader);
    // The range as stored, also one the setters would refuse (a reversed
    // range must not fail on the old bounds); a bound that is no finite
    // number keeps its default.
    if (std::isfinite(min))
        MinValue = min;
    if (std::isfinite(max))
        MaxValue = max;
    if (std::isfinite(preset))
        DefaultValue = preset;
    // Count before characteristic: SetCharacteristic recomputes Value from the new range and
    // count, which ResetToDefault below needs as the start of its walk.
    SetStepCount(steps);
    SetCharacteristic(characteristic);
    // Older records end with the preset, so the knob gets a fixed size and keeps the style and
    // scale it has.
    if (version < fvPages) {
        SetBounds(x(), y(), 40, 40);
    } else {
        SetKnobStyle(reader.ReadInteger());
        Scale.Color = ReadRawLong(reader);
        Scale.Characteristic = reader.ReadInteger();
        Scale.Divisions = reader.ReadInteger();
        Scale.Start = reader.ReadInteger();
        Scale.Spacing = reader.ReadInteger();
        Scale.Limit();
        const Integer w = ReadExtent(reader);
        const Integer h = ReadExtent(reader);
        SetBounds(x(), y(), w, h);
        CentreDetent = reader.ReadBoolean();
    }
    ResetToDefault();
    update();
}

// ---- Settings

Integer TPoti::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(PotiRows());
    TPropScrollbox& props = *dlg.Props;
    AnsiString from = FloatToText(MinValue), to = FloatToText(MaxValue), preset = FloatToText(DefaultValue);
    // Local copies, because the rows write into them and the knob must stay as it is while the
    // sheet is open.
    Integer steps = StepCount, characteristic = Characteristic, style = KnobStyle;
    TColor marker = MarkerColor, background = HintergrundFarbe;
    bool detent = CentreDetent;
    if (!Digital)
        props.AddRange(Translate("Bereich"), from, to, 0, IsFloatText);
    props.AddNumber(Translate("Vorgabe"), preset, 0, 64, IsFloatText);
    if (!Digital)
        props.AddSpin(Translate("Aufl\xF6sung"), steps, MinSteps, MaxSteps, 64);
    const AnsiString logarithmic = Translate("Logarithmisch") + " ";
    // The entries stand in the order of TCharacteristic, so the chosen index is the characteristic
    // itself.
    props.AddCombo(Translate("Charakteristik"), characteristic,
                   {Translate("Linear"), logarithmic + Translate("Rechts"), logarithmic + Translate("Links")}, 120);
    props.AddCaption(Translate("Knopf"));
    TPropScrollbox::TStrings styles;
    // Filled in style order, so the row's index can go straight to SetKnobStyle.
    for (Integer s = 0; s < KnobStyleCount; ++s) {
        const char *material, *colour;
        KnobStyleWords(s, material, colour);
        styles.push_back(Translate(material) + " " + Translate(colour));
    }
    props.AddCombo(Translate("Knopf"), style, styles, 120);
    props.AddColor(Translate("Zeiger"), marker);
    props.AddCheck(Translate("Mittelstellung einrastend"), detent);
    Scale.AddRows(props);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg, [&](TPropScrollbox&) { AddBackgroundRow(background); });

    // Applied whatever the result: the rows wrote back on OK only.
    MarkerColor = marker;
    CentreDetent = detent;
    SetHintergrundFarbe(background);
    // The numbers as typed (the sheet takes no other text); one beyond the
    // 64-bit range keeps the old value.
    auto take = [](const AnsiString& text, double& field) {
        if (const auto value = static_cast<double>(EditedFloat(field, text)); std::isfinite(value))
            field = value;
    };
    // Written past the setters, which would refuse a new minimum equal to the old maximum.
    // SetCharacteristic below recomputes Value for the new range.
    take(from, MinValue);
    take(to, MaxValue);
    take(preset, DefaultValue);
    SetStepCount(steps);
    SetCharacteristic(characteristic >= Linear && characteristic <= LogLeft ? Byte(characteristic) : Byte(Linear));
    Scale.Limit();
    SetKnobStyle(style);
    // With userEdit set the knob goes to its new default; otherwise it keeps its step, and only
    // the value follows the new range.
    if (userEdit)
        ResetToDefault();
    dragging_ = false;
    UpdateMarker();
    update();
    return result;
}

// ---- Web

void TPoti::WriteHtmlControls(THtmlLines& lines)
{
    BeginImageMap(*this, lines);
    // The rim points in per cent, from the lower left clockwise over the top
    // to the lower right; sector i runs from rim point i to i + 1.
    static constexpr QPoint Rim[12] = {{20, 100}, {0, 70},  {0, 50},  {0, 30},   {10, 0},   {40, 0},
                                       {60, 0},   {90, 0},  {100, 30}, {100, 50}, {100, 70}, {80, 100}};
    auto at = [&](QPoint percent) {
        return TPoint{Round(percent.x() / 100.0L * width()), Round(percent.y() / 100.0L * height())};
    };
    const TPoint centre = at({50, 50});
    // Eleven sectors need the twelve rim points. Sector 5 lies between (40, 0) and (60, 0), at the
    // top, with code 105 and the title 50%.
    for (Integer i = 0; i <= 10; ++i)
        lines.push_back(HtmlAreaPoly(100 + i, centre, at(Rim[i]), at(Rim[i + 1]), std::to_string(10 * i) + "%"));
    lines.push_back("</map>");
}

void TPoti::WebAction(Byte code)
{
    // Codes beyond the eleven sectors come from no page of the knob.
    if (code < 100 || code > 110) {
        TFP_Element::WebAction(code);
        return;
    }
    // Each code stands for a tenth of the travel: with 200 steps code 105 moves to step 100, and
    // with 255 steps code 103 gives 76.5, which Round turns into 76.
    MoveTo(Round((code - 100) * 10 * static_cast<long double>(StepCount) / 100));
}
