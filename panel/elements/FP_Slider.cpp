/*
 * Draws and operates a slider whose thumb runs in a groove and stands for a number between MinWert
 * and MaxWert. What is kept is the position stellung_, the distance in pixels from the left edge,
 * or from the bottom edge when upright, held between p0_ and p1_. PositionToValue and
 * ValueToPosition convert between it and the number, linearly or along one of two logarithmic
 * curves. Dragging, web clicks and loaded values go through SetStellung, which limits the position
 * and moves the thumb. When the size or direction changes, the value has to be read before
 * ComputeTravel and set again after it, as Relayout and SetSenkrecht do.
 */
#include "panel/elements/FP_Slider.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "panel/elements/BT_Poti.h"
#include "panel/elements/FP_Counter.h"
#include "panel/elements/ImageMapPage.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/IniFile.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"
#include "ui/controls/UCLFill.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
Integer Round(long double x)
{
    return static_cast<Integer>(std::nearbyint(x));
}

long double Pow10(long double x)
{
    return std::exp(std::log(10.0L) * x);
}

// A whole number of the 16-bit range, as typed in the settings.
bool ParseSmallInt(const AnsiString& text, Integer& value)
{
    Integer parsed = 0;
    // WriteData stores MaxWert and MinWert as 16-bit words, so a larger number would come back
    // from the record as a different one. On refusal the caller's value is left untouched.
    if (!ParsePreset(text, parsed) || parsed < std::numeric_limits<std::int16_t>::min() ||
        parsed > std::numeric_limits<std::int16_t>::max())
        return false;
    value = parsed;
    return true;
}

// The check in the form the settings rows take: text in, yes or no out, with the parsed number
// dropped.
bool IsSmallInt(const AnsiString& text)
{
    Integer value = 0;
    return ParseSmallInt(text, value);
}

AnsiString SmallIntRefusal(const AnsiString& text)
{
    // The French literal is split after some \xE9 because a hex escape takes in as many hex digits
    // as follow it; a d or e directly behind would become part of the character code.
    return ByLanguage<AnsiString>(
        "\"" + text + "\" ist keine ganze Zahl von -32768 bis 32767. Bereich und Vorgabe bleiben unver\xE4ndert.",
        "\"" + text + "\" is not a whole number from -32768 to 32767. Range and preset stay as they were.",
        "\"" + text + "\" n'est pas un nombre entier de -32768 \xE0 32767. La gamme et la valeur pr\xE9" "d\xE9" "finie "
                      "restent inchang\xE9" "es.");
}

} // namespace

TSlider::TSlider()
{
    BevelOuter = bvNone;
    BevelWidth = 1;
    BorderWidth = 2;
    Scale.Divisions = 20;
    Scale.Spacing = 2;

    // A child widget rather than something painted, so moving it needs no repaint code here. It
    // takes the mouse itself, and the event filter installed below brings its events to the
    // slider.
    Thumb = new TUCLFill(this);
    Thumb->resize(ThumbAcross, ThumbAlong);
    Thumb->setCursor(Qt::PointingHandCursor);
    Thumb->Bevel().SetMode(TUCLBevelMode::bmCustom);
    Thumb->Bevel().SetStyleInner(TUCLBevelStyle::bvRaised);
    Thumb->Bevel().SetWidthInner(2);
    Thumb->Bevel().SetStyleOuter(TUCLBevelStyle::bvNormal);
    Thumb->FillObject().SetStyle(TUCLFillStyle::sfGradient);
    Thumb->FillObject().Gradient().SetColor(0xFFFFFF);
    Thumb->FillObject().Gradient().SetEndColor(0x808080);
    Thumb->FillObject().Gradient().SetStyle(TUCLGradientStyle::gstVertical);
    Thumb->installEventFilter(this);

    // The size comes before Relayout, since the travel is computed from width() and height().
    resize(32, 160);
    SetBisteDigital(false);
    BackgroundFollowsPanel = true;
    Relayout();
    ResetToDefault();
    SetHint(ByLanguage<AnsiString>("Einsteller", "Adjustor", "Ajusteur"));
    // Position 0 lies below the travel, so SetStellung raises it to p0_ and a new slider starts at
    // its MinWert end.
    SetStellung(0);
    // Without a focus policy the slider could not be reached by Tab, and keyPressEvent would get
    // no keys.
    setFocusPolicy(Qt::StrongFocus);
    CreateHotkeys(HotkeyCount);
    ExtraList = OperatingActionNames();
}

// Thumb needs no delete: Qt destroys child widgets together with their parent.
TSlider::~TSlider() = default;

// ---- Travel, positions and values

void TSlider::ComputeTravel()
{
    // The ends keep the same distance from both edges, so p0_ + p1_ equals the height, or the
    // width when lying. With a frame of 3 and a height of 160 the groove runs from 6 to 153, p0_
    // is 12 and p1_ is 148. Painting relies on this symmetry to use p1_ directly as the y of the
    // low end.
    const Integer fw = FrameWidth();
    if (Senkrecht) {
        track_ = Rect(width() / 2 - 2, fw + 3, width() / 2 + 1, height() - 4 - fw);
        p1_ = track_.Bottom - 5;
        p0_ = track_.Top + 6;
    } else {
        track_ = Rect(fw + 3, height() / 2 - 2, width() - 4 - fw, height() / 2 + 1);
        p1_ = track_.Right - 5;
        p0_ = track_.Left + 6;
    }
}

long double TSlider::PositionToValue(Integer a) const
{
    const long double range = MaxWert - MinWert;
    const Integer travel = p1_ - p0_;
    // An empty range or an element too small for any travel would divide by zero below.
    if (range == 0 || travel <= 0)
        return MinWert;
    long double v = static_cast<long double>(a - p0_) / travel * range + MinWert;
    // f is the fraction of the travel, 0 to 1. Both curves meet the straight line at its ends,
    // because (10^f - 1) / 9 is 0 at f = 0 and 1 at f = 1. With a travel of 12 to 148 and a range
    // of 0 to 255, position 80 gives f = 0.5: 127.5 linear, about 61.3 with LogUp and about 193.7
    // with LogDown.
    const long double f = (v - MinWert) / range;
    switch (Characteristic) {
    case LogUp: v = MinWert + range * (Pow10(f) - 1) / 9; break;
    case LogDown: v = MaxWert - range * (Pow10(1 - f) - 1) / 9; break;
    default: break;
    }
    return GanzWert ? std::nearbyint(v) : v;
}

// The inverse of PositionToValue. MinWert may be greater than MaxWert: the limits are sorted for
// the clamp, and the negative range cancels out in the fractions.
Integer TSlider::ValueToPosition(long double x) const
{
    const long double range = MaxWert - MinWert;
    const Integer travel = p1_ - p0_;
    if (range == 0 || travel <= 0)
        return p0_;
    if (GanzWert)
        x = std::nearbyint(x);
    // Outside the range the logarithms have no value; the travel's ends
    // are where such values go anyway.
    x = std::clamp<long double>(x, std::min(MinWert, MaxWert), std::max(MinWert, MaxWert));
    // Turns x into the number that would lie at the same place on a linear scale, so the last line
    // serves all characteristics. LogUp over 0 to 255 with x = 61: log10(9 * 61 / 255 + 1) is
    // about 0.499, which on a travel of 12 to 148 leads back to position 80.
    switch (Characteristic) {
    case LogUp: x = MinWert + range * std::log10(9 * (x - MinWert) / range + 1); break;
    case LogDown: x = MinWert + range * (1 - std::log1p(-(x - MaxWert) * 9 / range) / std::log(10.0L)); break;
    default: break;
    }
    return Round((x - MinWert) / range * travel + p0_);
}

void TSlider::SetWert(long double x)
{
    // NaN would pass the clamp, as its comparisons are all false, and converting it to an integer
    // is undefined. The slider keeps its position instead.
    if (std::isnan(x))
        return;
    SetStellung(ValueToPosition(x));
}

void TSlider::SetStellung(Integer a)
{
    // In this nesting p0_ wins when the element is so small that p1_ lies below p0_; std::clamp
    // does not allow crossed limits.
    stellung_ = std::max(std::min(a, p1_), p0_);
    PlaceThumb();
}

void TSlider::PlaceThumb()
{
    // Upright positions count from the bottom while y grows downwards: with a height of 160,
    // position 12 puts the thumb's centre at y = 148.
    if (Senkrecht)
        Thumb->move(Round(width() / 2.0L - Thumb->width() / 2.0L), height() - stellung_ - Thumb->height() / 2);
    else
        Thumb->move(stellung_ - Thumb->width() / 2, Round(height() / 2.0L - Thumb->height() / 2.0L));
}

void TSlider::SetMaxWert(Integer v)
{
    // The position is not adapted, so the thumb stays put and its place stands for another number.
    // ReadData therefore goes on to ResetToDefault, and EditProperties to Relayout.
    MaxWert = v;
    update();
}

void TSlider::SetMinWert(Integer v)
{
    MinWert = v;
    ComputeTravel();
    update();
}

void TSlider::SetSkalenFarbe(TColor c)
{
    Scale.Color = c;
    update();
}

void TSlider::SetBisteDigital(bool on)
{
    // Switching on forces whole numbers from 0 to 255, and EditProperties then offers no range
    // row. Switching off only clears the flag; range and GanzWert stay as they are.
    BisteDigital = on;
    if (!on)
        return;
    SetMaxWert(255);
    SetMinWert(0);
    GanzWert = true;
    ComputeTravel();
}

void TSlider::Relayout()
{
    // The position belongs to the travel it was set on: its value carries
    // across to the new one.
    const long double v = GetWert();
    ComputeTravel();
    SetWert(v);
}

void TSlider::SetSenkrecht(bool on)
{
    if (on == Senkrecht)
        return;
    const long double v = GetWert();
    Senkrecht = on;
    // The thumb turns with the slider: its long side always lies along the travel, and the
    // gradient follows.
    Thumb->resize(on ? ThumbAcross : ThumbAlong, on ? ThumbAlong : ThumbAcross);
    Thumb->FillObject().Gradient().SetStyle(on ? TUCLGradientStyle::gstVertical : TUCLGradientStyle::gstHorizontal);
    // The old travel still holds the position: the value is taken before,
    // and the turn goes past SizeChanged, which would take it on the new one.
    setGeometry(x(), y(), height(), width());
    ComputeTravel();
    SetWert(v);
    update();
}

void TSlider::SizeChanged()
{
    Relayout();
}

// ---- Painting

void TSlider::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    QPainter& painter = *canvas.Painter();
    const Integer fw = FrameWidth();
    if (Scale.Characteristic != TTickScale::None) {
        const QColor colour = ColorToQColor(Scale.Color);
        // Ticks run across the travel from fw + 1 to e; short ones lose a sixth of e at both ends.
        // With a width of 32 and a frame of 3, e is 28: long ticks go from 4 to 28, short ones
        // from 8 to 24.
        const Integer e = (Senkrecht ? width() : height()) - fw - 1;
        // Negative, as it leads from p1_ to p0_. Upright, the low end is at y = p1_, so f * span +
        // p1_ climbs from there; lying, the low end is p0_ and the sign is turned to go right.
        // LogDown swaps the two forms, which mirrors the tick spacing.
        const long double span = p0_ - p1_;
        Scale.ForEachTick([&](Integer k, bool isLong) {
            const long double f = Scale.LogFraction(k);
            Integer c;
            switch (Scale.Characteristic) {
            case TTickScale::LogUp: c = Senkrecht ? Round(f * span + p1_) : Round(p0_ - f * span); break;
            case TTickScale::LogDown: c = Senkrecht ? Round(p0_ - f * span) : Round(f * span + p1_); break;
            default: c = Round(k * span / Scale.Divisions + p1_); break;
            }
            const Integer from = isLong ? fw + 1 : fw + 1 + e / 6, to = isLong ? e : e - e / 6;
            if (Senkrecht)
                PixelLine(painter, from, c, to, c, colour);
            else
                PixelLine(painter, c, from, c, to, colour);
        });
    }
    // Painted after the ticks, so the groove covers their middles. Its fill is darker while the
    // slider has the focus.
    canvas.Brush.SetColor(hasFocus() ? 0x808080 : 0xC0C0C0);
    canvas.FillRect(track_);
    const TRect& t = track_;
    PixelLine(painter, t.Right, t.Top, t.Left, t.Top, Qt::black);
    PixelLine(painter, t.Left, t.Top, t.Left, t.Bottom, Qt::black);
    PixelLine(painter, t.Left, t.Bottom, t.Right, t.Bottom, Qt::white);
    PixelLine(painter, t.Right, t.Bottom, t.Right, t.Top, Qt::white);
    if (hasFocus())
        DrawFocusMark(canvas);
}

// ---- Operating

bool TSlider::eventFilter(QObject* watched, QEvent* event)
{
    // Only the thumb's events are handled here. Returning true keeps them from the thumb itself.
    if (watched != Thumb)
        return TFP_Element::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so without this case a drag begun by
    // it would not start.
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            dragging_ = true;
        if (isEnabled() && isVisible())
            setFocus(Qt::MouseFocusReason);
        // A hold left over from an earlier drag would swallow the first moves of this one.
        detentHold_ = 0;
        return true;
    }
    case QEvent::MouseMove:
        ThumbMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        if (isEnabled() && isVisible())
            setFocus(Qt::MouseFocusReason);
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            dragging_ = false;
        return true;
    default: return TFP_Element::eventFilter(watched, event);
    }
}

void TSlider::ThumbMouseMove(QPoint inThumb)
{
    // After catching at the centre, the next DetentEvents moves are ignored, which makes the thumb
    // stick there for a moment.
    if (detentHold_ > 0) {
        --detentHold_;
        return;
    }
    if (!dragging_)
        return;
    const Integer old = GetStellung();
    // The event's point is relative to the thumb, which moves during the drag, so it is mapped to
    // the slider. The thumb's centre goes to the pointer.
    const QPoint at = Thumb->mapTo(this, inThumb);
    Integer c = Senkrecht ? height() - at.y() : at.x();
    const Integer m = Senkrecht ? p1_ - (p1_ - p0_) / 2 : p0_ + (p1_ - p0_) / 2;
    // Catches a move that reaches or crosses the centre: with m = 80, going from 70 to 95 stops at
    // 80. With old equal to m neither test holds, so the thumb can leave the centre again.
    if (CentreDetent && ((old < m && m <= c) || (c <= m && m < old))) {
        c = m;
        detentHold_ = DetentEvents;
    }
    // Through the value: with whole values the thumb jumps between their
    // positions.
    SetStellung(ValueToPosition(PositionToValue(c)));
}

void TSlider::Nudge(Integer direction)
{
    // With fewer values than pixels a notch is one value, else one pixel.
    if (GanzWert && std::abs(p1_ - p0_) > std::abs(MaxWert - MinWert))
        SetLinearWert(GetLinearWert() + direction);
    else
        SetStellung(GetStellung() + direction);
}

void TSlider::wheelEvent(QWheelEvent* event)
{
    // Accepted even without vertical movement, so that the event does not go on to the parent
    // widget. Only the sign of the delta counts: one event is one step, however large.
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta != 0)
        Nudge(delta > 0 ? 1 : -1);
}

void TSlider::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp: Nudge(1); break;
    case Qt::Key_PageDown: Nudge(-1); break;
    // End goes to the MaxWert end of the travel and Home to the MinWert end, which is the bottom
    // when upright and the left otherwise.
    case Qt::Key_End: SetStellung(p1_); break;
    case Qt::Key_Home: SetStellung(p0_); break;
    default: TFP_Element::keyPressEvent(event); break;
    }
}

void TSlider::HotkeyPressed(THotkey* hotkey)
{
    switch (hotkey->ActionIndex) {
    case oaMin: SetStellung(p0_); break;
    case oaMax: SetStellung(p1_); break;
    // The middle of the travel, not of the range: with LogUp over 0 to 255 this is about 61.
    case oaCentre: SetStellung(p0_ + (p1_ - p0_) / 2); break;
    case oaReset: ResetToDefault(); break;
    case oaIncrement: Nudge(1); break;
    case oaDecrement: Nudge(-1); break;
    default: break;
    }
}

// ---- Run-time state

void TSlider::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    // The value is stored rather than the position, so it still fits when the slider has another
    // size on loading.
    file.WriteFloat(StateSection(prefix), "Value", static_cast<double>(GetWert()));
}

bool TSlider::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    // With checkOnly the slider is left unchanged and the result only tells whether the key is
    // there. A real load returns true even without the key, and then sets DefaultValue.
    if (checkOnly)
        return file.ValueExists(section, "Value");
    SetWert(file.ReadFloat(section, "Value", DefaultValue));
    return true;
}

void TSlider::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    // Must name the same section and key that SaveState writes.
    keys.Add(StateSection(prefix), {"Value"});
}

// ---- The record

void TSlider::WriteData(TStream& stream, TWriter& writer)
{
    // The order and width of these fields are the format: ReadData takes them in the same
    // sequence, so a change here needs its counterpart there.
    TFP_Element::WriteData(stream, writer);
    WriteRawLong(writer, Scale.Color);
    WriteRawLong(writer, HintergrundFarbe);
    WriteRawByte(writer, GanzWert ? 1 : 0);
    WriteRawWord(writer, MaxWert);
    WriteRawWord(writer, MinWert);
    WriteRawByte(writer, Senkrecht ? 1 : 0);
    WriteRawWord(writer, height());
    WriteRawWord(writer, width());
    writer.WriteInteger(DefaultValue);
    writer.WriteInteger(Characteristic);
    WriteNamedInteger(writer, "ScaleCharacteristic", Scale.Characteristic);
    WriteNamedInteger(writer, "ScaleDivisions", Scale.Divisions);
    WriteNamedInteger(writer, "ScaleStart", Scale.Start);
    WriteNamedInteger(writer, "ScaleSpacing", Scale.Spacing);
    writer.WriteBoolean(CentreDetent);
}

void TSlider::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    // Colours, range, direction and size wait in locals until the record is read through, because
    // their setters repaint, recompute the travel or move the thumb.
    const TColor scaleColour = ReadRawLong(reader);
    const TColor background = ReadRawLong(reader);
    GanzWert = ReadRawByte(reader) != 0;
    const Integer max = ReadRawSmallInt(reader);
    const Integer min = ReadRawSmallInt(reader);
    const bool upright = ReadRawByte(reader) != 0;
    const Integer h = ReadRawExtent(reader);
    const Integer w = ReadRawExtent(reader);
    DefaultValue = reader.ReadInteger();
    // Records of earlier versions end before these fields; the slider then keeps the values it
    // already has.
    if (version >= fvPages) {
        // The characteristic gives the value a position stands for: outside
        // the three it damages the record.
        Characteristic = static_cast<Byte>(reader.ReadIntegerWithin(Linear, LogDown, [] { return Translate("Charakteristik"); }));
        Scale.Characteristic = reader.ReadInteger();
        Scale.Divisions = reader.ReadInteger();
        Scale.Start = reader.ReadInteger();
        Scale.Spacing = reader.ReadInteger();
        Scale.Limit();
        CentreDetent = reader.ReadBoolean();
    }
    SetSkalenFarbe(scaleColour);
    SetHintergrundFarbe(background);
    SetMaxWert(max);
    SetMinWert(min);
    // SetSenkrecht exchanges width and height when the direction changes, so the stored size has
    // to be set after it. ResetToDefault comes last because it needs the final range and travel.
    SetSenkrecht(upright);
    SetBounds(x(), y(), w, h);
    ResetToDefault();
}

// ---- Settings

Integer TSlider::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(PotiRows());
    TPropScrollbox& props = *dlg.Props;
    // The rows edit these copies, not the members, so a cancelled dialog leaves the old values to
    // be applied again below.
    AnsiString from = FloatToText(MinWert), to = FloatToText(MaxWert), preset = FloatToText(DefaultValue);
    Integer characteristic = Characteristic;
    bool wholeValues = GanzWert, upright = Senkrecht, detent = CentreDetent;
    TColor background = HintergrundFarbe;
    if (!BisteDigital)
        props.AddRange(Translate("Bereich"), from, to, 0, IsSmallInt, SmallIntRefusal);
    props.AddCheck(Translate("Ganze Werte"), wholeValues);
    props.AddNumber(Translate("Vorgabe"), preset, 0, 64, IsSmallInt, SmallIntRefusal);
    const AnsiString logarithmic = Translate("Logarithmisch") + " ";
    props.AddCombo(Translate("Charakteristik"), characteristic,
                   {Translate("Linear"), logarithmic + Translate("Auf"), logarithmic + Translate("Ab")}, 120);
    props.AddCheck(Translate("Senkrecht"), upright);
    props.AddCaption(Translate("Knopf"));
    props.AddCheck(Translate("Mittelstellung einrastend"), detent);
    Scale.AddRows(props);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg, [&](TPropScrollbox&) { AddBackgroundRow(background); });

    // Applied whatever the result: the rows wrote back on OK only.
    GanzWert = wholeValues;
    CentreDetent = detent;
    SetHintergrundFarbe(background);
    // An index outside the three entries, such as -1 for no selection, becomes Linear.
    Characteristic = characteristic >= Linear && characteristic <= LogDown ? Byte(characteristic) : Byte(Linear);
    Scale.Limit();
    Integer min = 0, max = 0, whole = 0;
    const struct {
        const AnsiString& Text;
        Integer& Value;
    } numbers[] = {{from, min}, {to, max}, {preset, whole}};
    // All three numbers are parsed before one is applied, so a bad preset cannot leave a
    // half-changed range. The settings applied above stay even then.
    for (const auto& number : numbers) {
        if (!ParseSmallInt(number.Text, number.Value)) {
            // The sheet refuses such a text as typed; one shown from a
            // stored value beyond 16 bits gets here. The range and the
            // default stay as they were.
            MessageBox(SmallIntRefusal(number.Text), Hint(), MB_OK | MB_ICONERROR);
            SetSenkrecht(upright);
            Relayout();
            update();
            return result;
        }
    }
    SetMinWert(min);
    SetMaxWert(max);
    // A default outside the new range moves to its nearer end: 150 in a range of 0 to 100 becomes
    // 100.
    DefaultValue = std::max(std::min(whole, MaxWert), MinWert);
    if (userEdit)
        ResetToDefault();
    SetSenkrecht(upright);
    // Needed even when the direction is unchanged, as SetSenkrecht then returns at once. With
    // GanzWert newly set, it also moves the thumb to the place of a whole number.
    Relayout();
    update();
    return result;
}

// ---- Web

void TSlider::WriteHtmlControls(THtmlLines& lines)
{
    BeginImageMap(*this, lines);
    const long double travel = p1_ - p0_;
    for (Integer i = 0; i <= 20; ++i) {
        // The travel is cut into 21 strips, labelled 0% to 100% in steps of 5. One strip's b is
        // computed like the next one's a, so rounding leaves no gap between them.
        const Integer a = Round(i * travel / 21), b = Round((i + 1) * travel / 21);
        const TRect strip =
            Senkrecht ? Rect(0, p1_ - a, width(), p1_ - b) : Rect(p0_ + a, 0, p0_ + b, height());
        // The percentage is the share of the travel, not of the range, and 100 + i is the code
        // WebAction gets back.
        lines.push_back(HtmlAreaRect(100 + i, strip, std::to_string(Round(i / 20.0L * 100)) + "%"));
    }
    lines.push_back("</map>");
}

void TSlider::WebAction(Byte code)
{
    // Codes beyond the 21 strips come from no page of the slider.
    if (code < 100 || code > 120) {
        TFP_Element::WebAction(code);
        return;
    }
    // 21 strips have 20 steps between them, so code 100 reaches p0_ and code 120 reaches p1_
    // exactly. On a travel of 12 to 148, code 110 gives 136 / 20 * 10 + 12 = 80, the middle.
    SetStellung(Round((p1_ - p0_) / 20.0L * (code - 100) + p0_));
}
