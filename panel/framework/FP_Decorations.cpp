/*
 * Implements the panel's decorations: a scale, a text label, a bevelled frame, a picture and a
 * filled area. Each paints over what TFP_Element::Paint has drawn and uses FrameWidth() to find
 * the area inside the element's frame. WriteData appends the decoration's fields to the base
 * record, and ReadData must take them back in the same order and widths. EditProperties fills the
 * shared dialog with rows, some bound to local copies and some to the fields themselves, runs it
 * and takes the copies over. The picture is the one whose content lies outside the record: it is
 * loaded again from its stored file name.
 */
#include "panel/framework/FP_Decorations.h"

#include "platform/AnsiChars.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "dialogs/TextLengthValidator.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/Fonts.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "platform/NamedFile.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Keeps the 16 bits as they are: -1 read as a signed value comes back as 65535.
Word ReadRawWord(TReader& reader)
{
    return static_cast<Word>(ReadRawSmallInt(reader));
}

// The size words of a record, limited as the base record's.
QSize ReadSize(TReader& reader)
{
    // Two statements fix the order, width before height; as arguments of one call the two reads
    // could run in either order.
    const Integer w = ReadRawExtent(reader);
    const Integer h = ReadRawExtent(reader);
    return QSize(w, h);
}

// A term written as it reads (UTF-8 source) in the current language.
AnsiString T(const char* german)
{
    return Translate(QStringToAnsi(QString::fromUtf8(german)));
}

} // namespace

// ---- Common rows

void TDecoration::AddCommonRows()
{
    // The row works on RuntimeAdjustable itself, so callers have nothing to copy back. They call
    // this last, after their own rows.
    if (userEdit)
        Default_Dlg().Props->AddCheck(T("Zur Laufzeit einstellbar"), RuntimeAdjustable);
}

// ---- Scale

TSkale::TSkale()
{
    resize(200, 30);
}

void TSkale::SetSKTeile(Integer value)
{
    // Clamped before the cast, since the cast alone would turn 65537 into 1. ReadData sets the
    // field without this limit, so Paint has to cope with other values.
    SKTeile = static_cast<Word>(std::clamp(value, 1, 100));
    update();
}

void TSkale::SetSKGrossStart(Integer value)
{
    SKGrossStart = static_cast<Word>(std::clamp(value, 1, 100));
    update();
}

void TSkale::SetSKGrossSchritt(Integer value)
{
    // The lower limit matters: Paint divides by this step to find the long lines.
    SKGrossSchritt = static_cast<Word>(std::clamp(value, 1, 100));
    update();
}

void TSkale::SetSKOrientierung(Byte value)
{
    SKOrientierung = value;
    update();
}

// Draws one short tick per division boundary, n + 1 for n divisions, and a line across the whole
// scale at every tick picked by start and step.
void TSkale::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const Integer w = FrameWidth();
    // A file may hold 0 divisions: drawn as one rather than divided by zero.
    const Integer n = std::max<Integer>(SKTeile, 1);
    const Integer W = width(), H = height();
    QPainter& painter = *canvas.Painter();
    const QColor color = ColorToQColor(LineColor);
    auto line = [&](Integer x0, Integer y0, Integer x1, Integer y1) { PixelLine(painter, x0, y0, x1, y1, color); };
    for (Integer i = 1; i <= n + 1; ++i) {
        // Multiplying before dividing keeps rounding errors from adding up, and 64 bits hold the
        // product. With W 200, no frame and 10 divisions, x is 0 for the first tick, 19 for the
        // second and 199, the last column, for the eleventh.
        const Integer y = w + static_cast<Integer>((static_cast<Int64>(H - 2 * w - 1) * (i - 1)) / n);
        const Integer x = w + static_cast<Integer>((static_cast<Int64>(W - 2 * w - 1) * (i - 1)) / n);
        const bool vertical = SKOrientierung == rechts || SKOrientierung == links;
        // Ticks count from 1: start 1 and step 5 over 10 divisions pick ticks 1, 6 and 11. The
        // step is tested before the remainder is taken because a file may hold 0.
        if (i >= SKGrossStart && SKGrossSchritt > 0 && (i - SKGrossStart) % SKGrossSchritt == 0) {
            if (vertical)
                line(w, y, W - w, y);
            else
                line(x, w, x, H - w);
        }
        // A short tick runs from one edge to the middle. An orientation outside the four gets no
        // short ticks, while its long lines are laid out as on a horizontal scale.
        switch (SKOrientierung) {
        case rechts: line(w, y, W / 2, y); break;
        case links: line(W - w, y, W / 2, y); break;
        case oben: line(x, H - w, x, H / 2); break;
        case unten: line(x, w, x, H / 2); break;
        default: break;
        }
    }
}

void TSkale::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteRawWord(writer, SKTeile);
    WriteRawWord(writer, SKGrossStart);
    WriteRawWord(writer, SKGrossSchritt);
    WriteRawByte(writer, SKOrientierung);
    WriteRawWord(writer, width());
    WriteRawWord(writer, height());
    // Stands behind the size because it was added with fvLooks: records of lower versions end at
    // the height.
    writer.WriteInteger(static_cast<Integer>(LineColor));
}

void TSkale::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    // The fields are set directly, without the setters' limits, so values outside 1 to 100 can
    // stand here until the dialog is used.
    SKTeile = ReadRawWord(reader);
    SKGrossStart = ReadRawWord(reader);
    SKGrossSchritt = ReadRawWord(reader);
    SKOrientierung = ReadRawByte(reader);
    const QSize size = ReadSize(reader);
    // For a lower version nothing may be read here, or the bytes of whatever follows would be
    // taken as a colour; LineColor then keeps its value.
    if (version >= fvLooks)
        LineColor = static_cast<TColor>(reader.ReadInteger());
    SetBounds(x(), y(), size.width(), size.height());
}

Integer TSkale::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(T("Skale"));
    dlg.SetHelpContext(0);
    TPropScrollbox& props = *dlg.Props;
    // The rows work on Integer variables while the fields are narrower, hence the copies.
    Integer orientation = SKOrientierung;
    Integer divisions = SKTeile, step = SKGrossSchritt, start = SKGrossStart;
    // The chosen index is stored as the orientation itself, so the order of these entries must
    // match the values of the constants.
    props.AddCombo(T("Orientierung"), orientation, {T("Rechts"), T("Links"), T("Auf"), T("Ab")}, 120);
    props.AddSpin(T("Teilungen"), divisions, 1, 100, 64);
    props.AddSpin(T("Abstand"), step, 1, 100, 64);
    props.AddSpin(T("Start"), start, 1, 100, 64);
    props.AddColor(T("Farbe"), LineColor);
    AddBackgroundRow(HintergrundFarbe);
    AddCommonRows();
    const Integer result = dlg.ShowModal();
    // Going through the setters limits the values once more: 0 divisions from a file become at
    // least 1 here.
    SetSKTeile(divisions);
    SetSKGrossSchritt(step);
    SetSKGrossStart(start);
    if (orientation >= 0 && orientation <= 3) {
        // Counts on rechts and links being the two lowest values. When the axis turns, the sides
        // are swapped, so a scale of 200 by 30 becomes 30 by 200 and keeps its length.
        const bool wasVertical = SKOrientierung <= links;
        const bool isVertical = orientation <= links;
        if (wasVertical != isVertical)
            resize(height(), width());
        SetSKOrientierung(static_cast<Byte>(orientation));
    }
    update();
    return result;
}

// ---- Text label

TBeschriftung::TBeschriftung()
{
    resize(60, 20);
    Font.Name = ArialFamily;
    // A negative height gives the character height in pixels, as in Windows fonts: 12 pixels at 96
    // dots per inch are 12 * 72 / 96 = 9 points.
    Font.Height = -12;   // 9 points
    Font.Color = 0;
    SetColor(PanelDefaultColor);
    BackgroundFollowsPanel = true;
    WebTitle = false;
}

void TBeschriftung::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const Integer w = FrameWidth();
    QPainter& painter = *canvas.Painter();
    painter.save();
    // Keeps text that is too long or too high off the frame. The clip belongs to the painter, so
    // save and restore must enclose it.
    painter.setClipRect(QRect(w, w, width() - 2 * w, height() - 2 * w));
    // Without a brush the text leaves the background drawn by the base class visible.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font = Font;
    const Integer textWidth = canvas.TextWidth(Text);
    const Integer y = (height() - canvas.TextHeight(Text)) / 2;
    // With width 60, frame 2 and a text 40 wide, x is 2 for left, 18 for right and 10 for centre.
    // Centring can ignore the frame, as it takes the same from both sides.
    Integer x = w;
    if (Alignment == taRightJustify)
        x = width() - w - textWidth;
    else if (Alignment == taCenter)
        x = (width() - textWidth) / 2;
    canvas.TextOut(x, y, Text);
    painter.restore();
}

void TBeschriftung::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    // The size given counts the length byte too, as with MaxText + 1 below.
    WriteShortString(writer, Font.Name, 32);
    // The height is usually negative and goes out as its 16-bit pattern, -12 as 65524; ReadData
    // must read it signed to get -12 back.
    WriteRawWord(writer, Font.Height);
    WriteRawByte(writer, Font.Style);
    WriteRawLong(writer, Font.Color);
    WriteRawLong(writer, static_cast<Cardinal>(Alignment));
    WriteShortString(writer, Text, MaxText + 1);
    WriteRawWord(writer, width());
    WriteRawWord(writer, height());
}

void TBeschriftung::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    Font.Name = ReadShortString(reader, 32);
    Font.Height = ReadRawSmallInt(reader);
    // Drops bits that stand for no known style.
    Font.Style = ReadRawByte(reader) & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
    Font.Color = static_cast<TColor>(ReadRawLong(reader));
    // Read for every version to keep the reader in step, but used only from fvPages on and only
    // within 0 to 2; otherwise the current alignment stays.
    const auto alignment = static_cast<Integer>(ReadRawLong(reader));
    if (version >= fvPages && alignment >= 0 && alignment <= 2)
        Alignment = alignment;
    Text = ReadShortString(reader, MaxText + 1);
    const QSize size = ReadSize(reader);
    SetBounds(x(), y(), size.width(), size.height());
}

Integer TBeschriftung::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(T("Text"));
    dlg.SetHelpContext(0);
    TPropScrollbox& props = *dlg.Props;
    // The text is edited in a copy and cut afterwards, whereas the font rows change Font directly.
    AnsiString text = Text;
    // Combo order: left, centre, right.
    Integer alignment = Alignment == taCenter ? 1 : Alignment == taRightJustify ? 2 : 0;
    props.AddEdit(T("Text"), text, MaxText, 190);
    props.AddFontName(T("Schriftart"), Font);
    props.AddFontStyle(T("Stil"), Font);
    props.AddColor(T("Farbe"), Font.Color);
    AddBackgroundRow(HintergrundFarbe);
    props.AddCombo(T("Ausrichtung"), alignment, {T("Links"), T("Mitte"), T("Rechts")}, 80);
    AddCommonRows();
    const Integer result = dlg.ShowModal();
    // Cut to what the record's field can hold, so the label shows the same text after saving and
    // loading.
    Text = AnsiLeftStr(text, MaxText);
    // Turns the combo index back into the constant, the reverse of the mapping above; a new entry
    // needs a change in both places.
    if (alignment >= 0 && alignment <= 2)
        Alignment = alignment == 1 ? taCenter : alignment == 2 ? taRightJustify : taLeftJustify;
    update();
    return result;
}

// ---- Frame

TRahmen::TRahmen()
{
    BackgroundFollowsPanel = true;
}

void TRahmen::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    // The bevel fills the area inside the element's own frame.
    const Integer w = FrameWidth();
    QPainter& painter = *canvas.Painter();
    const QRect r(w, w, width() - 2 * w, height() - 2 * w);
    const QColor shadow = ColorToQColor(clBtnShadow), light = ColorToQColor(clBtnHighlight);
    // Light falls from the top left: a raised bevel has its light lines first, a lowered one its
    // shadow lines. Any style other than bsLowered is drawn raised.
    const QColor first = Bevel.Style == bsLowered ? shadow : light;
    const QColor second = Bevel.Style == bsLowered ? light : shadow;
    // QRect's right and bottom are the last pixels inside: with width 40 and frame 2, l is 2 and
    // rr is 37.
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    // Both end points belong to these lines.
    auto line = [&](int x0, int y0, int x1, int y1, const QColor& c) {
        // PixelLine leaves out its end point, so the end moves one pixel along the line, and only
        // in the direction the line runs: 2 to 37 is passed as 2 to 38.
        PixelLine(painter, x0, y0, x0 == x1 ? x1 : x1 + 1, y0 == y1 ? y1 : y1 + 1, c);
    };
    switch (Bevel.Shape) {
    case bsBox:
        // The order settles the corners: the second colour is drawn later and takes the top right
        // and bottom left pixels.
        line(l, t, rr, t, first);
        line(l, t, l, b, first);
        line(rr, t, rr, b, second);
        line(l, b, rr, b, second);
        break;
    case bsFrame:
        // Two nested outlines: an etched frame.
        line(l, t, rr - 1, t, first);
        line(l, t, l, b - 1, first);
        line(rr - 1, t, rr - 1, b - 1, first);
        line(l, b - 1, rr - 1, b - 1, first);
        // The second outline lies one pixel further right and down and covers the first where they
        // cross, which gives the groove or ridge.
        line(l + 1, t + 1, rr, t + 1, second);
        line(l + 1, t + 1, l + 1, b, second);
        line(rr, t, rr, b, second);
        line(l, b, rr, b, second);
        break;
    case bsTopLine:
        // Two touching lines in opposite colours look engraved when the shadow comes first and
        // raised when the light does. The other single lines work alike, each pair lying against
        // its own edge.
        line(l, t, rr, t, first);
        line(l, t + 1, rr, t + 1, second);
        break;
    case bsBottomLine:
        line(l, b - 1, rr, b - 1, first);
        line(l, b, rr, b, second);
        break;
    case bsLeftLine:
        line(l, t, l, b, first);
        line(l + 1, t, l + 1, b, second);
        break;
    case bsRightLine:
        line(rr - 1, t, rr - 1, b, first);
        line(rr, t, rr, b, second);
        break;
    default: break;
    }
}

void TRahmen::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteRawWord(writer, width());
    WriteRawWord(writer, height());
    WriteRawByte(writer, Bevel.Shape);
    WriteRawByte(writer, Bevel.Style);
}

void TRahmen::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    // Here the size comes before the decoration's own fields, unlike in the other records.
    const QSize size = ReadSize(reader);
    // Not checked: a shape without a case in Paint draws no bevel.
    Bevel.Shape = ReadRawByte(reader);
    Bevel.Style = ReadRawByte(reader);
    SetBounds(x(), y(), size.width(), size.height());
}

Integer TRahmen::EditProperties()
{
    // Combo order: frame, panel, lines left, right, top, bottom.
    static constexpr Byte Shapes[] = {bsFrame, bsBox, bsLeftLine, bsRightLine, bsTopLine, bsBottomLine};
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(T("Rahmen"));
    dlg.SetHelpContext(0);
    TPropScrollbox& props = *dlg.Props;
    // A shape missing from the table gives 6, one past the last index; the range check after the
    // dialog then leaves the stored shape as it is.
    Integer style = static_cast<Integer>(std::find(std::begin(Shapes), std::end(Shapes), Bevel.Shape) - std::begin(Shapes));
    Integer line = Bevel.Style == bsRaised ? 0 : 1;
    const AnsiString lineWord = T("Linie") + " ";
    props.AddCombo(T("Stil"),
                   style,
                   {T("Rahmen"), T("Panel"), lineWord + T("Links"), lineWord + T("Rechts"), lineWord + T("Oben"),
                    lineWord + T("Unten")},
                   130);
    props.AddCombo(T("Linie"), line, {T("Erhöhung"_utf8), T("Vertiefung")}, 130);
    AddCommonRows();
    const Integer result = dlg.ShowModal();
    // Only a result of 1 takes the choices over; they sit in local copies until then.
    if (result == 1) {
        if (style >= 0 && style < static_cast<Integer>(std::size(Shapes)))
            Bevel.Shape = Shapes[style];
        if (line == 0 || line == 1)
            Bevel.Style = line == 0 ? bsRaised : bsLowered;
    }
    update();
    return result;
}

// ---- Picture

TLogo::TLogo()
{
    SetHint("Bitmap");
    // The placeholder must exist before the fit, which takes the element's size from Image.
    ShowPlaceholder();
    FitToPicture();
}

void TLogo::ShowPlaceholder()
{
    // A box with a cross.
    Image = QImage(40, 40, QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter painter(&Image);
    painter.setPen(Qt::black);
    // With a one-pixel pen drawRect reaches one pixel past the given size, so 39 covers pixels 0
    // to 39.
    painter.drawRect(0, 0, 39, 39);
    painter.drawLine(0, 0, 39, 39);
    painter.drawLine(0, 39, 39, 0);
    // Tells Paint to draw the box itself instead of this image, which still supplies the 40 by 40
    // size for FitToPicture.
    placeholder_ = true;
}

void TLogo::FitToPicture()
{
    // The frame takes room on both sides: a 40 pixel picture with frame 2 needs 44.
    const Integer f = 2 * FrameWidth();
    resize(Image.width() + f, Image.height() + f);
}

// Changes the image but not the element's size, so a loaded element keeps its stretched size; a
// caller wanting 1:1 calls FitToPicture afterwards.
void TLogo::LoadPicture()
{
    // A name with a NUL byte (a damaged record) names no file.
    if (FileName.find('\0') != AnsiString::npos) {
        ShowPlaceholder();
        update();
        return;
    }
    // The field holds MaxFileName bytes: a longer resolved name would name
    // another file once cut, so the name stays as given then.
    const AnsiString resolved = ResolveDataFile(FileName);
    if (resolved.size() <= MaxFileName)
        FileName = resolved;
    // The format by the name's extension, as the picture class does; a
    // misnamed file still opens by its content.
    const QImage picture = ReadNamedPicture(resolved);
    // The name is kept when the picture can't be read, so it is saved again and can load another
    // time.
    if (picture.isNull()) {
        ShowPlaceholder();
    } else {
        Image = picture;
        placeholder_ = false;
    }
    update();
}

void TLogo::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const Integer w = FrameWidth();
    const QRect area(w, w, width() - 2 * w, height() - 2 * w);
    if (area.isEmpty())
        return;
    QPainter& painter = *canvas.Painter();
    if (!placeholder_) {
        // Stretches the image to the area, whatever its own size.
        painter.drawImage(area, Image);
        return;
    }
    // The placeholder is drawn rather than stretched, so it stays sharp at
    // any scale: a white box with a black border and both diagonals.
    const int l = area.left(), t = area.top(), r = area.right(), b = area.bottom();
    painter.fillRect(area, Qt::white);
    PixelLine(painter, l, t, r + 1, t, Qt::black);
    PixelLine(painter, l, b, r + 1, b, Qt::black);
    PixelLine(painter, l, t, l, b + 1, Qt::black);
    PixelLine(painter, r, t, r, b + 1, Qt::black);
    // The diagonals may leave out their end points, as the border has already covered the corners.
    PixelLine(painter, l, t, r, b, Qt::black);
    PixelLine(painter, l, b, r, t, Qt::black);
}

void TLogo::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteShortString(writer, FileName, MaxFileName + 1);
    WriteRawWord(writer, width());
    WriteRawWord(writer, height());
}

void TLogo::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    FileName = ReadShortString(reader, MaxFileName + 1);
    // Both words must be read to get past them, yet they are only compared with 0. If either is 0,
    // the name is set but no picture is loaded.
    const Integer w = ReadRawSmallInt(reader);
    const Integer h = ReadRawSmallInt(reader);
    // The bounds of the base record stay.
    if (w != 0 && h != 0)
        LoadPicture();
}

Integer TLogo::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(Hint());
    dlg.SetHelpContext(0);
    TPropScrollbox& props = *dlg.Props;
    AnsiString fileName = FileName;
    // Starts unticked each time: it asks for one resize and is not stored.
    bool actualSize = false;
    props.AddFile("Bitmap", fileName, 0, 300, "Bitmap (*.bmp)|*.bmp|Bitmap (*.gif)|*.gif|Bitmap (*.jpg)|*.jpg", "BMP");
    props.AddCheck(T("Grösse"_utf8) + " 1:1", actualSize);
    AddCommonRows();
    const Integer result = dlg.ShowModal();
    // The name is checked only after a confirmed dialog; one that doesn't fit leaves the old name
    // and picture in place.
    if (result == 1 && FileNameFits(fileName, MaxFileName, Hint())) {
        FileName = fileName;
        // Must come before the fit, which measures the new image.
        LoadPicture();
        if (actualSize)
            FitToPicture();
    }
    update();
    return result;
}

void TLogo::EditPanelLook()
{
    TFP_Element::EditPanelLook();
    // The frame width may have changed, so the element is sized anew around the image; a stretched
    // picture returns to 1:1.
    FitToPicture();
    update();
}

// ---- Area

TFlaeche::TFlaeche()
{
}

void TFlaeche::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    const Integer fw = FrameWidth();
    QPainter& painter = *canvas.Painter();
    QRect r(fw, fw, width() - 2 * fw, height() - 2 * fw);
    // As the shape control draws: the pen inside the area, squares and
    // circles centred with the shorter side.
    // A pen width from a damaged file is drawn within the dialog's range.
    const int pw = std::clamp<Integer>(theShape.PenWidth, 0, 20);
    // The pen is centred on the outline, so the rectangle shrinks by its width in all. A pen of 3
    // on a 100 wide area gives left 1 and right 97: 97 pixels plus the pen fill the 100.
    r.adjust(pw / 2, pw / 2, -(pw + 1) / 2, -(pw + 1) / 2);
    if (theShape.Shape == stSquare || theShape.Shape == stRoundSquare || theShape.Shape == stCircle) {
        const int side = std::min(r.width(), r.height());
        // An area of 100 by 60 gives a side of 60, moved 20 to the right.
        r = QRect(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    }
    painter.save();
    // Counts on rectangle and square having values below stRoundRect: their straight edges stay
    // sharp while curves are smoothed.
    painter.setRenderHint(QPainter::Antialiasing, theShape.Shape >= stRoundRect);
    // Width 0 needs NoPen, because Qt draws a pen of width 0 as a one-pixel line.
    if (pw > 0)
        painter.setPen(QPen(ColorToQColor(theShape.PenColor), pw));
    else
        painter.setPen(Qt::NoPen);
    painter.setBrush(ColorToQColor(theShape.BrushColor));
    const int radius = std::min(r.width(), r.height()) / 4;
    // A shape value unknown to the switch, as a file may hold, is drawn as a rectangle.
    switch (theShape.Shape) {
    case stRoundRect:
    case stRoundSquare: painter.drawRoundedRect(r, radius, radius); break;
    case stEllipse:
    case stCircle: painter.drawEllipse(r); break;
    default: painter.drawRect(r); break;
    }
    painter.restore();
}

void TFlaeche::WriteData(TStream& stream, TWriter& writer)
{
    TFP_Element::WriteData(stream, writer);
    WriteRawByte(writer, theShape.Shape);
    WriteRawLong(writer, theShape.BrushColor);
    WriteRawLong(writer, theShape.PenColor);
    WriteRawWord(writer, theShape.PenWidth);
    WriteRawWord(writer, width());
    WriteRawWord(writer, height());
}

void TFlaeche::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TFP_Element::ReadData(stream, reader, version);
    theShape.Shape = ReadRawByte(reader);
    theShape.BrushColor = static_cast<TColor>(ReadRawLong(reader));
    theShape.PenColor = static_cast<TColor>(ReadRawLong(reader));
    // Read signed, so a damaged record can give a negative width; the field keeps it and Paint
    // limits it.
    theShape.PenWidth = ReadRawSmallInt(reader);
    const QSize size = ReadSize(reader);
    SetBounds(x(), y(), size.width(), size.height());
}

Integer TFlaeche::EditProperties()
{
    // Combo order: circle, ellipse, rectangle, rounded rectangle, square, rounded square.
    static constexpr Byte Shapes[] = {stCircle, stEllipse, stRectangle, stRoundRect, stSquare, stRoundSquare};
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(T("Fläche"_utf8));
    dlg.SetHelpContext(0);
    TPropScrollbox& props = *dlg.Props;
    Integer style =
        static_cast<Integer>(std::find(std::begin(Shapes), std::end(Shapes), theShape.Shape) - std::begin(Shapes));
    // Shape and pen width pass through copies, while the colour rows change theShape directly and
    // need no step after the dialog.
    Integer penWidth = theShape.PenWidth;
    props.AddCombo(T("Stil"),
                   style,
                   {T("Kreis"), T("Ellipse"), T("Rechteck"), T("Rechteck, abgerundet"), T("Quadrat"),
                    T("Quadrat, abgerundet")},
                   130);
    props.AddSpin(T("Stiftbreite"), penWidth, 0, 20, 64);
    props.AddColor(T("Stiftfarbe"), theShape.PenColor);
    props.AddColor(T("Füllfarbe"_utf8), theShape.BrushColor);
    AddCommonRows();
    const Integer result = dlg.ShowModal();
    // An unknown shape starts at index 6, outside the table, and stays unchanged unless an entry
    // is chosen.
    if (style >= 0 && style < static_cast<Integer>(std::size(Shapes)))
        theShape.Shape = Shapes[style];
    theShape.PenWidth = std::clamp<Integer>(penWidth, 0, 20);
    update();
    return result;
}
