/*
 * Shows an LED state as a coloured shape or as coloured text, tracks the mouse over it, and stores
 * and edits its look. The state setters store the new value and ask for a throttled repaint
 * through the shared repaintPending_ flag. Paint then takes the colour from GetLedColor, which
 * weighs mode and state, and fills the path from LedShapePath inside ShapeRect. WriteData and
 * ReadData must keep the same field order, and the record's version decides which fields are read
 * and how an old size is turned into bounds.
 */
#include "panel/elements/FP_LED.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "panel/elements/BT_LED.h"
#include "panel/framework/Design.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Limits the font height in both directions, since heights may be negative, as the default of -11
// is.
constexpr Integer MaxFontHeight = 500;

} // namespace

QPainterPath LedShapePath(Byte shape, const TRect& r)
{
    const double l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
    // The halves are whole-number divisions, so an odd extent puts the tip left of or above the
    // true middle: from 0 to 15 the middle is 7.
    const double mx = r.Left + (r.Right - r.Left) / 2, my = r.Top + (r.Bottom - r.Top) / 2;
    QPainterPath path;
    auto triangle = [&path](QPointF a, QPointF b2, QPointF c) {
        path.moveTo(a);
        path.lineTo(b2);
        path.lineTo(c);
        path.closeSubpath();
    };
    switch (shape) {
    // The half pixel inset keeps the 1 pixel pen inside the rectangle. From 0 to 16 the ellipse
    // runs from 0.5 to 15.5, and its stroke covers 0 to 16 exactly.
    case TPLED::Round: path.addEllipse(QRectF(l + 0.5, t + 0.5, rt - l - 1, b - t - 1)); break;
    case TPLED::Square: path.addRect(QRectF(l + 0.5, t + 0.5, rt - l - 1, b - t - 1)); break;
    // The base lies at b - 1 because the bottom edge of the rectangle is exclusive; drawn at b,
    // half of the base line would fall outside.
    case TPLED::TriangleUp: triangle({l, b - 1}, {mx, t}, {rt, b - 1}); break;
    case TPLED::TriangleDown: triangle({l, t}, {mx, b}, {rt, t}); break;
    case TPLED::TriangleLeft: triangle({rt - 1, t}, {l, my}, {rt - 1, b}); break;
    case TPLED::TriangleRight: triangle({l, t}, {rt, my}, {l, b}); break;
    // The luminous text and unknown values leave the path empty, so drawing it shows nothing.
    default: break;
    }
    return path;
}

// ---- Creation

TPLED::TPLED()
{
    resize(16, 16);
    BorderWidth = 1;
    ColorFollowsPanel = true;
    SetHint("LED");
    SetBisteTransparent(true);
    Font.Name = ArialFamily;
    Font.Height = -11;
    Font.Color = 0;
    // Without tracking, Qt sends moves only while a button is held, and MouseOver_ would not
    // notice a pointer that merely hovers.
    setMouseTracking(true);
}

TDuoLED::TDuoLED()
{
    // WriteData stores no mode, so the class of the element is what brings this flag back after
    // loading.
    IsDuo = true;
    SetHint("Duo-LED");
}

TRGBLED::TRGBLED()
{
    IsRGB = true;
    SetHint("RGB-LED");
}

// ---- State

void TPLED::SetEingeschaltet(bool on)
{
    // An unchanged state returns early and costs no repaint, which matters when a simulation sets
    // it in every step.
    if (on == eingeschaltet_)
        return;
    eingeschaltet_ = on;
    // Painted at the display's pace, not at every step.
    RequestDisplayRepaint(this, repaintPending_);
}

// The status picks the colour and also switches the LED: 1, 2 and 3 light it, 0 turns it off. A
// value above 3 counts as 0, so 5 turns the LED off.
void TPLED::SetDuoLEDStatus(Byte status)
{
    duoStatus_ = status > 3 ? 0 : status;
    eingeschaltet_ = duoStatus_ != 0;
    RequestDisplayRepaint(this, repaintPending_);
}

void TPLED::SetRGBFarbe(TColor colour)
{
    if (colour == rgbFarbe_)
        return;
    rgbFarbe_ = colour;
    RequestDisplayRepaint(this, repaintPending_);
}

// The order of the tests sets the priority. An RGB LED shows its colour whether it is switched on
// or not; otherwise off wins over the duo status. A plain LED shows Colour1 when on, because
// duoStatus_ starts at 1.
TColor TPLED::GetLedColor() const
{
    if (IsRGB)
        return rgbFarbe_;
    if (!eingeschaltet_)
        return OffGrey;
    switch (duoStatus_) {
    case 1: return Colour1;
    case 2: return Colour2;
    case 3: return Colour3;
    // Reached with status 0 while the LED is on, which happens when SetEingeschaltet(true) follows
    // SetDuoLEDStatus(0).
    default: return OffGrey;
    }
}

// Forgets held buttons too, so a press whose release never arrives here does not stay reported.
void TPLED::ClearMouseFlags()
{
    LeftPressed_ = RightPressed_ = MouseOver_ = false;
}

bool TPLED::OnHiddenPage() const
{
    // The LED itself or the macro panel it lies in is parked.
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (const auto* element = dynamic_cast<const TFP_Element*>(w); element && element->OwnerDesign) {
            // Each element on the way up is compared with the parking panel of its own design, as
            // a macro panel and the LED inside it can belong to different designs. It counts as
            // parked only when that panel is its direct parent.
            const QWidget* parking = element->OwnerDesign->ParkingPanel();
            if (parking && element->parentWidget() == parking)
                return true;
        }
    return false;
}


// ---- Painting

TRect TPLED::ShapeRect() const
{
    // In a very small element the right edge can end up left of the left one; Paint tests for this
    // before it draws the shape.
    const Integer w = FrameWidth();
    return {w, w, width() - w, height() - w};
}

void TPLED::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const TRect r = ShapeRect();
    const TColor colour = GetLedColor();
    if (Shape != LuminousText && r.Right > r.Left && r.Bottom > r.Top) {
        QPainter& painter = *canvas.Painter();
        // Saving and restoring the painter keeps the antialiasing, pen and brush of the shape away
        // from the text and the focus mark drawn afterwards.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ColorToQColor(Outline), 1));
        painter.setBrush(ColorToQColor(colour));
        painter.drawPath(LedShapePath(Shape, r));
        painter.restore();
    }
    if (!LedText.empty()) {
        TFont font = Font;
        // The luminous text is the LED itself.
        if (Shape == LuminousText)
            font.Color = colour;
        canvas.Font = font;
        // A clear brush draws the letters without a filled box that would cover the shape.
        canvas.Brush.Style = TBrushStyle::bsClear;
        // A text wider than the shape gets a negative offset and sticks out evenly on both sides:
        // in 1 to 15, a text 20 wide starts at 1 + (14 - 20) / 2 = -2.
        const Integer x = r.Left + (r.Right - r.Left - canvas.TextWidth(LedText)) / 2;
        const Integer y = r.Top + (r.Bottom - r.Top - canvas.TextHeight(LedText)) / 2;
        canvas.TextOut(x, y, LedText);
        canvas.Brush.Style = TBrushStyle::bsSolid;
    }
    if (hasFocus())
        DrawFocusMark(canvas);
}

// ---- Mouse

void TPLED::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        LeftPressed_ = true;
    else if (event->button() == Qt::RightButton)
        RightPressed_ = true;
    TFP_Element::mousePressEvent(event);
}

void TPLED::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        LeftPressed_ = false;
    else if (event->button() == Qt::RightButton)
        RightPressed_ = false;
    TFP_Element::mouseReleaseEvent(event);
}

void TPLED::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held Qt keeps sending the moves here (its implicit
    // grab), also from outside the LED.
    const QPoint p = event->position().toPoint();
    MouseOver_ = !(p.x() < 0 || p.y() < 0 || p.x() > width() || p.y() > height());
    TFP_Element::mouseMoveEvent(event);
}

void TPLED::leaveEvent(QEvent* event)
{
    // While a button is held, mouseMoveEvent still gets positions and decides about MouseOver_, so
    // leaving does not touch it then.
    if (!LeftPressed_ && !RightPressed_)
        MouseOver_ = false;
    TFP_Element::leaveEvent(event);
}

// ---- The record

void TPLED::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteRawLong(writer, Colour1);
    WriteRawLong(writer, Color());
    writer.Write(&Shape, 1);
    // Keeps the place of the single size number that older records carry. ReadData reads it from
    // every record but uses it only for those older ones.
    WriteRawWord(writer, 0);
    WriteRawLong(writer, Colour2);
    WriteRawLong(writer, Colour3);
    writer.WriteString(LedText);
    writer.WriteString(Font.Name);
    WriteNamedInteger(writer, "FontHeight", Font.Height);
    // The four style flags go out in the order in which the loop in ReadData collects them.
    writer.WriteBoolean(Font.Style & fsBold);
    writer.WriteBoolean(Font.Style & fsItalic);
    writer.WriteBoolean(Font.Style & fsUnderline);
    writer.WriteBoolean(Font.Style & fsStrikeOut);
    writer.WriteInteger(static_cast<Integer>(Font.Color));
}

void TPLED::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    Colour1 = ReadRawLong(reader);
    // Read as a signed number, a colour with its top bit set, such as 0x80000005, turns negative
    // and is told apart from a plain one.
    const auto control = static_cast<Integer>(ReadRawLong(reader));
    // A negative value is a system colour: the LED keeps its own.
    if (control >= 0)
        SetColor(static_cast<TColor>(control));
    Byte shape = 0;
    reader.Read(&shape, 1);
    // A shape this program does not know is drawn round.
    Shape = shape <= LuminousText ? shape : Byte{Round};
    // Read whatever the version, because the fields that follow would shift otherwise.
    const Integer size = ReadRawExtent(reader);
    // Records before this version end their colours here; Colour2 and Colour3 then keep their
    // defaults.
    if (version >= fvPages) {
        Colour2 = ReadRawLong(reader);
        Colour3 = ReadRawLong(reader);
    }
    if (version >= fvLooks) {
        LedText = reader.ReadString();
        Font.Name = reader.ReadString();
        // A height no dialog can give comes from a damaged file.
        Font.Height = std::clamp(reader.ReadInteger(), -MaxFontHeight, MaxFontHeight);
        Byte style = 0;
        for (const Byte bit : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
            if (reader.ReadBoolean())
                style |= bit;
        Font.Style = style;
        Font.Color = static_cast<TColor>(reader.ReadInteger());
    } else {
        // Older files knew a round LED, a wide and a tall rectangle, sized
        // by one number.
        if (Shape == Round)
            SetBounds(x(), y(), size, size);
        else if (Shape == Square)
            SetBounds(x(), y(), size, size / 2);
        else if (Shape == TriangleUp) {
            // In these files the value 2 meant the tall rectangle, so it becomes a Square with
            // half the width: size 20 gives 10 by 20, while the wide one gets 20 by 10.
            SetBounds(x(), y(), size / 2, size);
            Shape = Square;
        }
    }
    update();
}

// ---- Settings

Integer TPLED::EditProperties()
{
    TDefault_Dlg& dlg = SettingsSheet(LedRows());
    TPropScrollbox& props = *dlg.Props;
    const AnsiString colour = Translate("Farbe");
    // The rows work on these copies, which must live until ShowSettings returns. The font rows
    // below are bound to Font itself instead.
    TColor c1 = Colour1, c2 = Colour2, c3 = Colour3;
    if (IsDuo) {
        props.AddColor(colour + " [LED1]", c1);
        props.AddColor(colour + " [LED2]", c2);
        props.AddColor(colour + " [LED1 + LED2]", c3);
    } else {
        props.AddColor(colour, c1);
    }
    TColor background = HintergrundFarbe;
    AddBackgroundRow(background);
    Integer shape = Shape;
    // The texts stand in the order of TShape, as the chosen index is stored directly as the shape.
    props.AddCombo(Translate("Stil"), shape,
                   {Translate("Rund"), Translate("Eckig"), Translate("Dreieck oben"), Translate("Dreieck unten"),
                    Translate("Dreieck links"), Translate("Dreieck rechts"), Translate("Leuchttext")},
                   190);
    props.AddCaption(Translate("Text"));
    AnsiString text = LedText;
    props.AddEdit(Translate("Text"), text, 0, 190);
    props.AddFontName(Translate("Schriftart"), Font);
    props.AddFontStyle(Translate("Stil"), Font);
    props.AddColor(Translate("Farbe"), Font.Color);
    const Integer result = ShowSettings(dlg);
    // The rows wrote back only on OK; unchanged values stay as they were.
    Colour1 = c1;
    Colour2 = c2;
    Colour3 = c3;
    SetHintergrundFarbe(background);
    // An index outside the list, as with no selection, leaves the shape as it was.
    if (shape >= 0 && shape <= LuminousText)
        Shape = static_cast<Byte>(shape);
    LedText = text;
    update();
    return result;
}
