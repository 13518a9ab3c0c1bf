/*
 * Implements two elements whose child widget, a TKnopf, paints the moving part and hands its mouse
 * events to the owner. TFPJoystick stores no X and Y: the place of the knob widget is the value,
 * ValueToPosition and PositionToValue convert, and each move ends in SetKnob, which limits it.
 * Positions count Y from the bottom edge while Qt counts from the top, so the code flips Y
 * wherever it touches a widget or the painter. TFPRaendel has no value at all; its inputs end in
 * StepUp or StepDown, which append to Events and shift the painted lines. Events is only filled
 * here, so the component that uses the element has to empty it.
 */
#include "panel/elements/FP_Joystick.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Gradient.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "panel/elements/BT_Joystick.h"
#include "panel/elements/ImageMapPage.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Round: the nearest integer, halves to even.
Integer Round(double v)
{
    return static_cast<Integer>(std::nearbyint(v));
}

// The cross-hair: dark grey, so it shows on the default black field.
constexpr TColor CrossHair = 0x808080;

} // namespace

// ---- The joystick

TFPJoystick::TKnopf::TKnopf(TFPJoystick& owner) : QWidget(&owner), owner_(owner)
{
    // The owner is the Qt parent, so it deletes the knob with itself; no destructor code is
    // needed.
    setCursor(Qt::PointingHandCursor);
    resize(KnobSize, KnobSize);
}

void TFPJoystick::TKnopf::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ColorToQColor(KnobColor));
    painter.setBrush(ColorToQColor(KnobColor));
    painter.drawEllipse(QRectF(0, 0, width() - 1, height() - 1));
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(2, 2, width() / 2 - 2, height() / 2 - 2));
}

void TFPJoystick::TKnopf::mousePressEvent(QMouseEvent* event)
{
    owner_.KnobDown(event);
}

void TFPJoystick::TKnopf::mouseMoveEvent(QMouseEvent* event)
{
    owner_.KnobMove(event);
}

void TFPJoystick::TKnopf::mouseReleaseEvent(QMouseEvent* event)
{
    owner_.KnobUp(event);
}

void TFPJoystick::TKnopf::mouseDoubleClickEvent(QMouseEvent*)
{
    // A double click opens the settings only while the panel is being edited or when the element
    // may be adjusted at run time.
    if (owner_.userEdit || owner_.RuntimeAdjustable) {
        owner_.EditProperties();
        owner_.update();
    }
}

TFPJoystick::TFPJoystick()
{
    BevelOuter = bvRaised;
    BevelInner = bvLowered;
    BevelWidth = 1;
    BorderWidth = 6;
    BackgroundFollowsPanel = false;
    HintergrundFarbe = 0;
    // The knob has to exist before ResetToDefault and before a size change, since both end in
    // SetKnob, which moves it without a null check.
    Knob = new TKnopf(*this);
    resize(96, 96);
    ResetToDefault();
    SetHint("Joystick");
    setFocusPolicy(Qt::StrongFocus);
    CreateHotkeys(HotkeyCount);
    // The entries follow TAction value by value: "= NUL" at 1 is ToZero and "= NE" at 10 is NE.
    ExtraList = {" ---", "= NUL", "= RST", "= N", "= NW", "= W", "= SW", "= S", "= SE", "= E", "= NE"};
}

TFPJoystick::~TFPJoystick() = default;

Integer TFPJoystick::XMin() const
{
    // The knob reaches 7 pixels to each side of its centre, so at a distance of 10 its edge stays
    // 3 pixels inside the frame. A field of 96 with a frame of 8 gives centres from 18 to 78.
    return FrameWidth() + 10;
}
Integer TFPJoystick::XMax() const
{
    return width() - FrameWidth() - 10;
}
Integer TFPJoystick::YMin() const
{
    return FrameWidth() + 10;
}
Integer TFPJoystick::YMax() const
{
    return height() - FrameWidth() - 10;
}

TPoint TFPJoystick::ValueToPosition(Integer x, Integer y) const
{
    // For centres 18..78, value 50 gives 150 / 200 * 60 + 18 = 63. That travel has only 61 places
    // for 201 values, so not every value survives: 1 gives 48.3, lands on 48 and reads back as 0.
    return {Round((x + 100) / 200.0 * (XMax() - XMin()) + XMin()),
            Round((y + 100) / 200.0 * (YMax() - YMin()) + YMin())};
}

TPoint TFPJoystick::PositionToValue(TPoint position) const
{
    auto axis = [](Integer p, Integer lo, Integer hi) {
        // The centre is computed as ValueToPosition computes it for 0, and reads as exactly 0.
        // Without this an odd travel would never give 0: for 18..79 the centre is 48, but the
        // formula alone yields -1.6, rounded to -2. The test for hi == lo prevents a division by
        // zero.
        const Integer centre = Round(lo + (hi - lo) * 0.5);
        if (p == centre || hi == lo)
            return 0;
        return Round(static_cast<double>(p - lo) / (hi - lo) * 200 - 100);
    };
    return {axis(position.X, XMin(), XMax()), axis(position.Y, YMin(), YMax())};
}

void TFPJoystick::SetKnob(Integer px, Integer py)
{
    // A field smaller than the knob's travel keeps it at the low end.
    py = std::max(std::min(py, YMax()), YMin());
    px = std::max(std::min(px, XMax()), XMin());
    // Turns the centre into the widget's top left corner and flips Y. For height 96 and py = 18
    // the top is 96 - 18 - 7 = 71, and KnobPosition gets 96 - 71 - 7 = 18 back. Both must use the
    // same KnobSize / 2.
    Knob->move(px - KnobSize / 2, height() - py - KnobSize / 2);
    // The cross-hair belongs to the element and not to the knob, so the element is repainted too.
    update();
}

TPoint TFPJoystick::KnobPosition() const
{
    return {Knob->x() + KnobSize / 2, height() - Knob->y() - KnobSize / 2};
}

void TFPJoystick::GetValues(Integer& x, Integer& y)
{
    // Read before the check below, so the read that ends a web press still delivers the pressed
    // value and the next one the rest position. No timer is involved: without a read the knob
    // stays where it is.
    const TPoint v = PositionToValue(KnobPosition());
    x = v.X;
    y = v.Y;
    if (WebPressTick != 0 && GetTickCount() - WebPressTick > WebPressMs) {
        if (AutoReturn)
            ResetToDefault();
        WebPressTick = 0;
    }
}

void TFPJoystick::SizeChanged()
{
    // The value exists only as a pixel position, and the old pixel would stand for another value
    // in the new size.
    ResetToDefault();
}

void TFPJoystick::TakeFocus()
{
    if (isEnabled() && isVisible())
        setFocus(Qt::MouseFocusReason);
}

void TFPJoystick::KnobDown(QMouseEvent* event)
{
    // Only the left button drags, but MouseHeld is set for whichever button went down.
    if (event->button() == Qt::LeftButton)
        Dragging = true;
    TakeFocus();
    MouseHeld = true;
}

void TFPJoystick::KnobMove(QMouseEvent* event)
{
    if (!Dragging)
        return;
    // The event position is relative to the knob, which itself moves during the drag, so it is
    // converted to the element first. The knob's centre then follows the pointer, wherever the
    // knob was gripped.
    const QPoint p = Knob->mapToParent(event->position().toPoint());
    Integer px = p.x();
    Integer py = height() - p.y();
    // Each axis catches within 4 pixels of its middle. With centres 18..78 the places 44..52 all
    // become 48, value 0, and the next place, 53, already reads 17. Mouse wheel and keys do not
    // pass through here and can reach the values between.
    if (CentreDetent) {
        const Integer cx = Round(XMin() + (XMax() - XMin()) * 0.5);
        const Integer cy = Round(YMin() + (YMax() - YMin()) * 0.5);
        if (std::abs(py - cy) < 5)
            py = cy;
        if (std::abs(px - cx) < 5)
            px = cx;
    }
    // The knob moves on the grid of whole values.
    const TPoint v = PositionToValue({px, py});
    // A pointer outside the field gives values beyond 100 here; SetKnob limits the resulting
    // position.
    SetValues(v.X, v.Y);
}

void TFPJoystick::KnobUp(QMouseEvent* event)
{
    TakeFocus();
    if (event->button() == Qt::LeftButton)
        Dragging = false;
    if (AutoReturn)
        ResetToDefault();
    MouseHeld = false;
}

void TFPJoystick::wheelEvent(QWheelEvent* event)
{
    // The wheel moves the knob by one pixel, not by one value: with a travel of 60 pixels that is
    // about 3.3 units. Shift selects X instead of Y.
    TPoint p = KnobPosition();
    const Integer step = event->angleDelta().y() > 0 ? 1 : event->angleDelta().y() < 0 ? -1 : 0;
    if (event->modifiers() & Qt::ShiftModifier)
        p.X += step;
    else
        p.Y += step;
    SetKnob(p.X, p.Y);
    event->accept();
}

void TFPJoystick::keyPressEvent(QKeyEvent* event)
{
    TPoint p = KnobPosition();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // The reference picks the axis, so the switch below serves both. Like the mouse wheel, Page Up
    // and Page Down move by one pixel; SetKnob stops them at the ends.
    Integer& a = shift ? p.X : p.Y;
    const Integer lo = shift ? XMin() : YMin(), hi = shift ? XMax() : YMax();
    switch (event->key()) {
    case Qt::Key_PageUp: ++a; break;
    case Qt::Key_PageDown: --a; break;
    case Qt::Key_End: a = hi; break;
    case Qt::Key_Home: a = lo; break;
    default: TFP_Element::keyPressEvent(event); break;
    }
    SetKnob(p.X, p.Y);
}

void TFPJoystick::HotkeyPress(Integer action)
{
    // The eight directions, from "= N" clockwise through "= NE".
    static constexpr TPoint Directions[] = {{0, 100},   {-100, 100}, {-100, 0}, {-100, -100},
                                            {0, -100},  {100, -100}, {100, 0},  {100, 100}};
    // Directions is indexed by action - N, so its order must stay that of TAction. NW is 4 and N
    // is 3, which gives entry 1, {-100, 100}: left and up.
    if (action == ToZero)
        SetValues(0, 0);
    else if (action == ToDefault)
        ResetToDefault();
    else if (action >= N && action <= NE)
        SetValues(Directions[action - N].X, Directions[action - N].Y);
}

void TFPJoystick::HotkeyRelease(Integer action)
{
    // ToDefault is left out because its press has already put the knob at rest.
    if (AutoReturn && (action == ToZero || (action >= N && action <= NE)))
        ResetToDefault();
}

void TFPJoystick::HotkeyPressed(THotkey* hotkey)
{
    HotkeyPress(hotkey->ActionIndex);
}

void TFPJoystick::HotkeyReleased(THotkey* hotkey)
{
    HotkeyRelease(hotkey->ActionIndex);
}

void TFPJoystick::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    if (!GetBisteTransparent()) {
        QPainter& painter = *canvas.Painter();
        const TPoint p = KnobPosition();
        const QColor colour = ColorToQColor(CrossHair);
        // The lines use the same flip as SetKnob, so they cross at the knob's centre; YMax,
        // counted from the bottom, becomes the upper end. The knob is a child widget and is
        // painted over them.
        PixelLine(painter, XMin(), height() - p.Y, XMax(), height() - p.Y, colour);
        PixelLine(painter, p.X, height() - YMax(), p.X, height() - YMin(), colour);
    }
    if (hasFocus())
        DrawFocusMark(canvas);
}

void TFPJoystick::SaveState(TCustomIniFile& file, const AnsiString& prefix)
{
    Integer x = 0, y = 0;
    GetValues(x, y);
    file.WriteInteger(StateSection(prefix), "ValueX", x);
    GetValues(x, y);
    file.WriteInteger(StateSection(prefix), "ValueY", y);
}

bool TFPJoystick::LoadState(TCustomIniFile& file, const AnsiString& prefix, bool checkOnly)
{
    const AnsiString section = StateSection(prefix);
    if (checkOnly)
        return file.ValueExists(section, "ValueX") && file.ValueExists(section, "ValueY");
    // A missing key yields the rest position, and a number outside the axis is limited rather than
    // refused.
    const Integer x = std::clamp(file.ReadInteger(section, "ValueX", DefaultX), -100, 100);
    const Integer y = std::clamp(file.ReadInteger(section, "ValueY", DefaultY), -100, 100);
    SetValues(x, y);
    return true;
}

void TFPJoystick::DeclareStateKeys(TStateKeys& keys, const AnsiString& prefix) const
{
    keys.Add(StateSection(prefix), {"ValueX", "ValueY"});
}

void TFPJoystick::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    // Height goes before width, and ReadData relies on exactly this order of fields.
    WriteRawWord(writer, height());
    WriteRawWord(writer, width());
    WriteNamedInteger(writer, "RestX", DefaultX);
    WriteNamedInteger(writer, "RestY", DefaultY);
    writer.WriteBoolean(CentreDetent);
    writer.WriteBoolean(AutoReturn);
    writer.WriteInteger(static_cast<Integer>(Knob->KnobColor));
}

void TFPJoystick::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer h = ReadRawExtent(reader);
    const Integer w = ReadRawExtent(reader);
    // The rest position is a value of the axes; a damaged one is limited.
    DefaultX = std::clamp(reader.ReadInteger(), -100, 100);
    DefaultY = std::clamp(reader.ReadInteger(), -100, 100);
    CentreDetent = reader.ReadBoolean();
    AutoReturn = reader.ReadBoolean();
    Knob->KnobColor = static_cast<TColor>(reader.ReadInteger());
    // The size is set before the knob is placed, since the position is computed from it. The reset
    // after it is needed even if the size stays the same, because the rest position may have
    // changed.
    SetBounds(x(), y(), w, h);
    ResetToDefault();
    Knob->update();
}

Integer TFPJoystick::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(JoystRows());
    TPropScrollbox& props = *dlg.Props;
    TColor knob = Knob->KnobColor, background = HintergrundFarbe;
    props.AddColor(Translate("Farbe"), knob);
    AddBackgroundRow(background, true);
    Integer defaultX = DefaultX, defaultY = DefaultY;
    props.AddSpin(Translate("Vorgabe") + " [X]", defaultX, -100, 100, 64);
    props.AddSpin(Translate("Vorgabe") + " [Y]", defaultY, -100, 100, 64);
    bool detent = CentreDetent, autoReturn = AutoReturn;
    props.AddCheck(Translate("Mittelstellung einrastend"), detent);
    // The string is split because a hex escape takes in all hex digits that follow; the "c" would
    // otherwise become part of the character code.
    props.AddCheck(Translate("Automatische R\xFC" "ckstellung"), autoReturn);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg);
    // The rows edit local copies, which are taken over only for result 1. A new rest position does
    // not move the knob at once; the next reset does.
    if (result == 1) {
        Knob->KnobColor = knob;
        HintergrundFarbe = background;
        DefaultX = std::clamp(defaultX, -100, 100);
        DefaultY = std::clamp(defaultY, -100, 100);
        CentreDetent = detent;
        AutoReturn = autoReturn;
        Knob->update();
        update();
    }
    return result;
}

void TFPJoystick::WriteHtmlControls(THtmlLines& lines)
{
    BeginImageMap(*this, lines);
    const Integer w = width(), h = height();
    // Neighbouring areas round the same fraction for their common edge, so there are no gaps: a
    // width of 96 is cut at 0, 19, 38, 58, 77 and 96. The codes run row by row from 100 at the top
    // left through 112 in the middle to 124.
    for (Integer r = 0; r < 5; ++r)
        for (Integer c = 0; c < 5; ++c)
            lines.push_back(HtmlAreaRect(100 + 5 * r + c,
                                         {Round(c * w / 5.0), Round(r * h / 5.0), Round((c + 1) * w / 5.0),
                                          Round((r + 1) * h / 5.0)},
                                         ""));
    lines.push_back("</map>");
}

void TFPJoystick::WebAction(Byte code)
{
    // A browser's press: only the 25 areas of the grid move the knob.
    if (code < 100 || code > 124) {
        TFP_Element::WebAction(code);
        return;
    }
    // 0 means that no press is pending, so a tick count of exactly 0 is stored as 1.
    WebPressTick = std::max<Cardinal>(GetTickCount(), 1);
    const Integer a = code - 100;
    // Code 101 gives a = 1, row -2 and column -1, thus X = -50 and Y = 100. The minus sign before
    // the row turns the top of the picture into positive Y; dividing by 2.0 keeps the half steps.
    const Integer row = a / 5 - 2, column = a % 5 - 2;
    SetValues(Round(column / 2.0 * 100), -Round(row / 2.0 * 100));
}

// ---- The thumbwheel

TFPRaendel::TKnopf::TKnopf(TFPRaendel& owner) : QWidget(&owner), owner_(owner)
{
    setCursor(Qt::PointingHandCursor);
}

void TFPRaendel::TKnopf::paintEvent(QPaintEvent*)
{
    // PhaseUp and PhaseDown wrap at Spacing while the loops below draw a line every 4 pixels. The
    // two have to agree, or the pattern jumps when the phase wraps.
    Spacing = 4;
    QPainter painter(this);
    const QColor colour = ColorToQColor(KnurlColor);
    if (owner_.Waagerecht) {
        for (Integer k = 0; k <= width() / 4; ++k)
            painter.fillRect(4 * k + Phase, 0, 1, height(), colour);
    } else {
        for (Integer k = 0; k <= height() / 4; ++k)
            painter.fillRect(0, 4 * k + Phase, width(), 1, colour);
    }
}

void TFPRaendel::TKnopf::mousePressEvent(QMouseEvent* event)
{
    owner_.WheelDown(event);
}

void TFPRaendel::TKnopf::mouseMoveEvent(QMouseEvent* event)
{
    owner_.WheelMove(event);
}

void TFPRaendel::TKnopf::mouseReleaseEvent(QMouseEvent* event)
{
    owner_.WheelUp(event);
}

void TFPRaendel::TKnopf::mouseDoubleClickEvent(QMouseEvent*)
{
    if (owner_.userEdit || owner_.RuntimeAdjustable) {
        owner_.EditProperties();
        owner_.update();
    }
}

TFPRaendel::TFPRaendel()
{
    BevelOuter = bvLowered;
    BevelInner = bvNone;
    BevelWidth = 1;
    BorderWidth = 1;
    ColorFollowsPanel = false;
    SetColor(0);
    BackgroundFollowsPanel = false;
    HintergrundFarbe = 0x808080;
    Wheel = new TKnopf(*this);
    resize(16, 32);
    // Places the painter at once, since Qt delays the resize event of a hidden widget until it is
    // shown.
    Layout();
    SetHint(ByLanguage<AnsiString>("Einstellrad", "Thumbwheel", "Molette"));
    setFocusPolicy(Qt::StrongFocus);
    CreateHotkeys(HotkeyCount);
    ExtraList = {" ---", "= INC", "= DEC"};
}

TFPRaendel::~TFPRaendel() = default;

void TFPRaendel::PhaseUp()
{
    // Counts 0, 1, 2, 3 and back to 0, one pixel per step; the step to 0 continues the pattern
    // because the lines are 4 pixels apart. PhaseDown counts from 4 down to 1 in the same way.
    if (++Wheel->Phase >= Wheel->Spacing)
        Wheel->Phase = 0;
    Wheel->update();
}

void TFPRaendel::PhaseDown()
{
    if (--Wheel->Phase < 1)
        Wheel->Phase = Wheel->Spacing;
    Wheel->update();
}

void TFPRaendel::StepUp()
{
    // Each step is queued separately, so quick turns are not lost or merged before the component
    // takes them.
    Events.push_back({true});
    // On an upright wheel a step up moves the knurl lines up.
    Waagerecht ? PhaseUp() : PhaseDown();
}

void TFPRaendel::StepDown()
{
    Events.push_back({false});
    // The reverse of StepUp: the lines run left on a horizontal wheel and down on an upright one,
    // where the phase counts from the top.
    Waagerecht ? PhaseDown() : PhaseUp();
}

void TFPRaendel::TakeFocus()
{
    if (isEnabled() && isVisible())
        setFocus(Qt::MouseFocusReason);
}

void TFPRaendel::WheelDown(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Wheel->setCursor(Qt::BlankCursor);
    // EditProperties sets this flag. One press after it is swallowed and neither takes the focus
    // nor starts a drag.
    if (IgnoreNextMouseDown) {
        IgnoreNextMouseDown = false;
        return;
    }
    TakeFocus();
    if (event->button() != Qt::LeftButton)
        return;
    Dragging = true;
    const QPoint p = event->position().toPoint();
    // LastX and LastY move along with the drag and give its direction; DownPos stays fixed for
    // WheelUp.
    LastX = p.x();
    LastY = p.y();
    DownPos = {p.x(), p.y()};
}

void TFPRaendel::WheelMove(QMouseEvent* event)
{
    if (!Dragging)
        return;
    // One step per move event, however far the mouse went.
    const QPoint p = event->position().toPoint();
    if (Waagerecht) {
        if (p.x() < LastX)
            StepDown();
        else if (p.x() > LastX)
            StepUp();
    } else {
        // Y grows downwards in widget coordinates, so a smaller y means up. A move from 20 to 12
        // is one StepUp, and a purely sideways move does nothing on an upright wheel.
        if (p.y() < LastY)
            StepUp();
        else if (p.y() > LastY)
            StepDown();
    }
    LastX = p.x();
    LastY = p.y();
}

void TFPRaendel::WheelUp(QMouseEvent* event)
{
    TakeFocus();
    if (event->button() != Qt::LeftButton)
        return;
    Dragging = false;
    const Integer fw = FrameWidth();
    // Puts the pointer, hidden during the drag, back where the drag began. DownPos is relative to
    // the painter, which Layout places at (fw, fw), hence the added frame width.
    QCursor::setPos(mapToGlobal(QPoint(DownPos.X + fw, DownPos.Y + fw)));
    Wheel->setCursor(Qt::PointingHandCursor);
}

void TFPRaendel::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() > 0)
        StepUp();
    else if (event->angleDelta().y() < 0)
        StepDown();
    event->accept();
}

void TFPRaendel::keyPressEvent(QKeyEvent* event)
{
    // The wheel has no ends to jump to, so Home and End act as single steps like the page keys.
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Home: StepUp(); break;
    case Qt::Key_PageDown:
    case Qt::Key_End: StepDown(); break;
    default: TFP_Element::keyPressEvent(event); break;
    }
}

void TFPRaendel::HotkeyPressed(THotkey* hotkey)
{
    if (hotkey->ActionIndex == Inc)
        StepUp();
    else if (hotkey->ActionIndex == Dec)
        StepDown();
}

void TFPRaendel::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const Integer fw = FrameWidth();
    const Integer a = fw, b = fw, r = width() - fw, t = height() - fw;
    // The two halves meet at mx or my, where both gradients have the light colour. A size of 16 x
    // 32 with a frame of 2 gives mx = 8 and my = 16. The knurl painter on top draws only its
    // lines, so the shading shows between them.
    const Integer mx = (r + a) / 2, my = (b + t) / 2;
    if (!GetBisteTransparent()) {
        // A cylinder lit in the middle.
        const TColor light = ScaleColor(HintergrundFarbe, 1.8);
        if (Waagerecht) {
            DrawGradientRect(canvas, {a, b, mx, t}, HintergrundFarbe, light, true, true);
            DrawGradientRect(canvas, {mx, b, r, t}, light, HintergrundFarbe, true, true);
        } else {
            DrawGradientRect(canvas, {a, b, r, my}, HintergrundFarbe, light, false, true);
            DrawGradientRect(canvas, {a, my, r, t}, light, HintergrundFarbe, false, true);
        }
    }
    if (hasFocus())
        DrawFocusMark(canvas);
}

void TFPRaendel::Layout()
{
    const Integer fw = FrameWidth();
    // Covers everything inside the frame, so presses there reach the painter first. The limit at 0
    // avoids negative sizes on a tiny element.
    Wheel->setGeometry(fw, fw, std::max(width() - 2 * fw, 0), std::max(height() - 2 * fw, 0));
}

void TFPRaendel::SizeChanged()
{
    Layout();
}

void TFPRaendel::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteRawWord(writer, height());
    WriteRawWord(writer, width());
    writer.WriteInteger(static_cast<Integer>(Wheel->KnurlColor));
    writer.WriteBoolean(Waagerecht);
}

void TFPRaendel::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    const Integer h = ReadRawExtent(reader);
    const Integer w = ReadRawExtent(reader);
    Wheel->KnurlColor = static_cast<TColor>(reader.ReadInteger());
    Waagerecht = reader.ReadBoolean();
    // The stored size already fits the stored orientation, so nothing is swapped here, unlike in
    // EditProperties.
    SetBounds(x(), y(), w, h);
    update();
}

Integer TFPRaendel::EditProperties()
{
    IgnoreNextMouseDown = true;
    TDefault_Dlg& dlg = SettingsSheet(JoystRows());
    TPropScrollbox& props = *dlg.Props;
    TColor knurl = Wheel->KnurlColor, wheel = HintergrundFarbe;
    props.AddColor(Translate("R\xE4" "ndelung"), knurl);
    // The row is offered only if the element paints its own wheel colour. Otherwise the local copy
    // keeps the present colour and writing it back changes nothing.
    if (!BackgroundFollowsPanel && !GetBisteTransparent())
        props.AddColor(Translate("Rad"), wheel);
    bool horizontal = Waagerecht;
    props.AddCheck(Translate("Waagerecht"), horizontal);
    AddHotkeyRows(props);
    const Integer result = ShowSettings(dlg);
    if (result == 1) {
        Wheel->KnurlColor = knurl;
        HintergrundFarbe = wheel;
        // Turning the wheel swaps its sides, 16 x 32 becoming 32 x 16, while the top left corner
        // stays. The comparison keeps an unchanged setting from swapping them.
        if (horizontal != Waagerecht) {
            Waagerecht = horizontal;
            SetBounds(x(), y(), height(), width());
        }
    }
    update();
    Wheel->update();
    return result;
}

void TFPRaendel::WriteHtmlControls(THtmlLines& lines)
{
    BeginImageMap(*this, lines);
    const Integer w = width(), h = height();
    // The halves match the drag directions of WheelMove: right or top is up, left or bottom is
    // down.
    const TRect up = Waagerecht ? TRect{w / 2, 0, w, h} : TRect{0, 0, w, h / 2};
    const TRect down = Waagerecht ? TRect{0, 0, w / 2, h} : TRect{0, h / 2, w, h};
    lines.push_back(HtmlAreaRect(4, up, "UP"));
    lines.push_back(HtmlAreaRect(5, down, "DOWN"));
    lines.push_back("</map>");
}

void TFPRaendel::WebAction(Byte code)
{
    // The codes are those that WriteHtmlControls gives to its two areas; the base class gets the
    // others.
    if (code == 4)
        StepUp();
    else if (code == 5)
        StepDown();
    else
        TFP_Element::WebAction(code);
}
