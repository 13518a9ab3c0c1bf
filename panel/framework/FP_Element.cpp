#include "panel/framework/FP_Element.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/DLG_Frame.h"
#include "dialogs/Props.h"
#include "engine/Bauteil.h"
#include "engine/Globals.h"
#include "engine/Hotkey.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "engine/RunReport.h"
#include "panel/framework/Design.h"
#include "panel/framework/DisplayThrottle.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelGlobals.h"
#include "panel/framework/WebTexts.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/FileHeader.h"
#include "platform/GdiDraw.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/Real48.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/Frame3D.h"

#include <QAccessible>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace {

// A bevel's colours: lowered is dark above and left, raised light.
void BevelColors(Integer bevel, TColor& topLeft, TColor& bottomRight)
{
    topLeft = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    bottomRight = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}

// A bevel of the given cut; a space takes its width in the control colour.
void PaintBevel(QPainter& painter, TRect& r, Integer bevel, Integer width, TColor color)
{
    if (bevel == bvNone)
        return;
    TColor topLeft = color, bottomRight = color;
    if (bevel != bvSpace)
        BevelColors(bevel, topLeft, bottomRight);
    Frame3D(painter, r, topLeft, bottomRight, width);
}

} // namespace

void PaintPanelFrame(QPainter& painter, const QRect& rect, TColor color, Integer bevelOuter, Integer bevelInner,
                     Integer bevelWidth, Integer borderWidth)
{
    TRect r = Rect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
    FillRect(painter, r, color);
    PaintBevel(painter, r, bevelOuter, bevelWidth, color);
    Frame3D(painter, r, color, color, borderWidth);
    PaintBevel(painter, r, bevelInner, bevelWidth, color);
}

void PixelLine(QPainter& painter, Integer x0, Integer y0, Integer x1, Integer y1, const QColor& color)
{
    if (y0 == y1) {
        if (x0 != x1)
            painter.fillRect(QRect(x1 > x0 ? x0 : x1 + 1, y0, std::abs(x1 - x0), 1), color);
        return;
    }
    if (x0 == x1) {
        painter.fillRect(QRect(x0, y1 > y0 ? y0 : y1 + 1, 1, std::abs(y1 - y0)), color);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(color, 1));
    painter.drawLine(x0, y0, x1, y1);
    painter.restore();
}

void WriteRawByte(TWriter& writer, Byte value)
{
    writer.Write(&value, 1);
}

Byte ReadRawByte(TReader& reader)
{
    Byte value = 0;
    reader.Read(&value, 1);
    return value;
}

void WriteRawLong(TWriter& writer, Cardinal value)
{
    const Byte bytes[4] = {static_cast<Byte>(value), static_cast<Byte>(value >> 8), static_cast<Byte>(value >> 16),
                           static_cast<Byte>(value >> 24)};
    writer.Write(bytes, sizeof bytes);
}

Cardinal ReadRawLong(TReader& reader)
{
    Byte b[4];
    reader.Read(b, sizeof b);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<Cardinal>(b[3]) << 24;
}

void WriteRawDouble(TWriter& writer, double value)
{
    Byte bytes[8];
    std::memcpy(bytes, &value, sizeof bytes);
    writer.Write(bytes, sizeof bytes);
}

double ReadRawDouble(TReader& reader)
{
    Byte bytes[8];
    reader.Read(bytes, sizeof bytes);
    double value = 0;
    std::memcpy(&value, bytes, sizeof bytes);
    return value;
}

void WriteRawWord(TWriter& writer, Integer value)
{
    const auto v = static_cast<std::uint16_t>(value);
    const Byte bytes[2] = {static_cast<Byte>(v & 0xFF), static_cast<Byte>(v >> 8)};
    writer.Write(bytes, sizeof bytes);
}

Integer ReadRawSmallInt(TReader& reader)
{
    Byte bytes[2];
    reader.Read(bytes, sizeof bytes);
    return static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
}

Integer ReadRawExtent(TReader& reader)
{
    return std::clamp(ReadRawSmallInt(reader), 0, MaxElementExtent);
}

Integer ReadExtent(TReader& reader)
{
    return std::clamp(reader.ReadInteger(), 0, MaxElementExtent);
}

void WriteShortString(TWriter& writer, const AnsiString& text, std::size_t blockSize)
{
    std::vector<Byte> block(blockSize, 0);
    const bool follows = PutShortBlock(block.data(), blockSize, text);
    writer.Write(block.data(), block.size());
    if (follows)
        writer.WriteString(text);
}

AnsiString ReadShortString(TReader& reader, std::size_t blockSize)
{
    std::vector<Byte> block(blockSize);
    reader.Read(block.data(), block.size());
    bool follows = false;
    AnsiString text = GetShortBlock(block.data(), blockSize, follows);
    if (follows)
        text = AnsiLeftStr(reader.ReadString(), blockSize - 1);
    return text;
}

void WriteLines(TWriter& writer, const std::vector<AnsiString>& lines)
{
    writer.WriteInteger(static_cast<Integer>(lines.size()));
    for (const AnsiString& line : lines)
        writer.WriteString(line);
}

void ReadLines(TReader& reader, std::vector<AnsiString>& lines)
{
    lines.clear();
    // A negative count damages the record: it would be read as no lines.
    const Integer count = reader.ReadIntegerWithin(0, std::numeric_limits<Integer>::max(), [] { return AnsiString(); });
    for (Integer i = 0; i < count; ++i)
        lines.push_back(reader.ReadString());
}

// ---- Creation

TFP_Element::TFP_Element() : HintergrundFarbe(PanelDefaultColor), color_(PanelDefaultColor)
{
    setMaximumSize(MaxElementWidth, MaxElementHeight);
    resize(185, 41);
    const TPoint place = AdvanceCascade();
    move(place.X, place.Y);
    setFocusPolicy(Qt::ClickFocus);
    // Not marked opaque, though every element paints all of its area: the
    // window system would then work out the panel's area left uncovered by
    // every element, and each element's against every one above it, at each
    // paint of the panel, which grows with the square of the elements (a
    // select all on a panel of thousands took seconds). Unmarked, the panel
    // beneath is painted too, at the cost of one fill per element.
    // The container passes the element its page, z-order and edit mode.
    SetMouseTransparent(true);
}

TFP_Element::~TFP_Element() = default;

TPoint TFP_Element::AdvanceCascade()
{
    ElementCascade.X = std::max(ElementCascade.X, 32);
    ElementCascade.Y = std::max(ElementCascade.Y, 32);
    const TPoint place = ElementCascade;
    ElementCascade.X += 32;
    if (ElementCascade.X > 160) {
        ElementCascade.X = 32;
        ElementCascade.Y += 32;
        if (ElementCascade.Y > 160)
            ElementCascade = {32, 32};
    }
    return place;
}

IDesign* TFP_Element::Design() const
{
    return OwnerDesign;
}

void TFP_Element::SetMouseTransparent(bool transparent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
}

void TFP_Element::SetColor(TColor color)
{
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void TFP_Element::SetFrontplattenNR(Integer page)
{
    page_ = page;
}

bool TFP_Element::GetBisteTransparent() const
{
    return transparent_;
}

void TFP_Element::SetBisteTransparent(bool transparent)
{
    transparent_ = transparent;
    update();
}

void TFP_Element::SetBounds(Integer left, Integer top, Integer width, Integer height)
{
    // Positions come from records too (a macro's panel); the size is kept to
    // the element's maximum by the widget itself.
    setGeometry(std::clamp(left, -MaxElementPosition, MaxElementPosition),
                std::clamp(top, -MaxElementPosition, MaxElementPosition), std::max(width, 0), std::max(height, 0));
    SizeChanged();
}

void TFP_Element::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SizeChanged();
}

void TFP_Element::SetHintergrundFarbe(TColor color)
{
    if (HintergrundFarbe == color)
        return;
    HintergrundFarbe = color;
    update();
    SetColor(color);
}

Integer TFP_Element::FrameWidth() const
{
    return BorderWidth + (BevelOuter != bvNone ? BevelWidth : 0) + (BevelInner != bvNone ? BevelWidth : 0);
}

// ---- Painting

void TFP_Element::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    TCanvas canvas(painter);
    Paint(canvas);
}

void TFP_Element::Paint(TCanvas& canvas)
{
    QPainter& painter = *canvas.Painter();
    // Parked on the hidden panel of another page, not in a container
    // (decorations have no owner design to ask).
    const QWidget* parent = parentWidget();
    const bool parked = parent && !dynamic_cast<const TDesign*>(parent);
    if (GetBisteTransparent() && !parked) {
        if (Snapshot.isNull())
            painter.fillRect(rect(), ColorToQColor(PanelDefaultColor));
        else
            painter.drawPixmap(0, 0, Snapshot);
        return;
    }
    // What the paint takes from the panel becomes the element's own, but not
    // from the colour held while a project file is read (a container's
    // snapshot paints its elements then): the file's comes last.
    const bool takeColours = !PanelColourPending;
    if (takeColours && ColorFollowsPanel && color_ != PanelDefaultColor)
        color_ = PanelDefaultColor;
    PaintPanelFrame(painter, rect(), color_, BevelOuter, BevelInner, BevelWidth, BorderWidth);
    const TColor background = BackgroundFollowsPanel ? PanelDefaultColor : HintergrundFarbe;
    if (takeColours)
        SetHintergrundFarbe(background);
    canvas.Brush.SetColor(background);
    canvas.Pen.Color = background;
    canvas.Pen.Width = 0;
    canvas.Pen.Style = TPenStyle::psSolid;
    const Integer w = FrameWidth();
    canvas.Rectangle(w, w, width() - w, height() - w);
}

void TFP_Element::FollowPanelColours()
{
    // A transparent element paints its snapshot and takes nothing.
    if (GetBisteTransparent())
        return;
    if (ColorFollowsPanel)
        color_ = PanelDefaultColor;
    SetHintergrundFarbe(BackgroundFollowsPanel ? PanelDefaultColor : HintergrundFarbe);
}

void TFP_Element::DrawFocusMark(TCanvas& canvas) const
{
    canvas.Pen.Color = clRed;
    canvas.Pen.Width = 0;
    canvas.Brush.SetColor(clRed);
    canvas.Polygon({{3, 0}, {5, 5}, {0, 3}});
}

void TFP_Element::PaintToBitmap(QImage& image)
{
    image = QImage(size(), QImage::Format_RGB32);
    render(&image);
}

void TFP_Element::GrabBackground()
{
    QWidget* parent = parentWidget();
    while (parent && !dynamic_cast<TDesign*>(parent))
        parent = parent->parentWidget();
    auto* container = static_cast<TDesign*>(parent);
    if (!container) {
        Snapshot = QPixmap();
        return;
    }
    std::vector<QWidget*> children;
    for (QObject* object : container->children())
        if (auto* child = qobject_cast<QWidget*>(object))
            children.push_back(child);
    GrabBackgroundFrom(*container, children);
}

void TFP_Element::GrabBackgroundFrom(TDesign& container, const std::vector<QWidget*>& children)
{
    // What the container shows beneath the element: the container drawn
    // with its children but this element and those the container leaves out.
    if (width() <= 0 || height() <= 0) {
        Snapshot = QPixmap();
        return;
    }
    const QRect area(mapTo(&container, QPoint(0, 0)), size());
    const QRect visible = area & container.rect();
    Snapshot = QPixmap(size());
    Snapshot.fill(ColorToQColor(PanelDefaultColor));
    if (visible.isEmpty())
        return;
    // The container's own paint, then each shown child over the area in
    // stacking order. The container is not rendered through the widget
    // system: that works out the covered area of every child of the panel
    // (and, while the panel is hidden, lays out every child) for each
    // picture, which grows with the square of the elements or worse.
    // What a later child's picture paints over entirely is left out: copies
    // left stacked over the elements they copy would otherwise have each
    // picture paint the whole stack beneath it.
    std::vector<QWidget*> painted;
    std::vector<QRect> covers;
    constexpr std::size_t MaxCovers = 8;
    bool coveredWhole = false;
    const auto hidden = [&covers](const QRect& r) {
        return std::any_of(covers.begin(), covers.end(), [&r](const QRect& c) { return c.contains(r); });
    };
    for (auto k = children.size(); k-- > 0;) {
        QWidget* child = children[k];
        if (child == this || child->isHidden() || child->isWindow() || !container.InPictures(child))
            continue;
        const QRect covered = visible & child->geometry();
        if (covered.isEmpty() || hidden(covered))
            continue;
        painted.push_back(child);
        auto* element = dynamic_cast<TFP_Element*>(child);
        if (element && element->PaintsOverWithPicture()) {
            if (covered == visible) {
                coveredWhole = true;   // nothing beneath it shows
                break;
            }
            if (covers.size() < MaxCovers)
                covers.push_back(covered);
        }
    }
    QPainter painter(&Snapshot);
    if (!coveredWhole) {
        painter.save();
        painter.translate(-area.topLeft());
        painter.setClipRect(visible);
        {
            TCanvas canvas(painter);
            container.Paint(canvas);
        }
        painter.restore();
    }
    for (auto k = painted.size(); k-- > 0;) {
        QWidget* child = painted[k];
        const QRect covered = visible & child->geometry();
        auto* element = dynamic_cast<TFP_Element*>(child);
        if (element && element->PaintsAlone())
            element->PaintOnto(painter, child->pos() - area.topLeft(), covered.translated(-child->pos()));
        else
            child->render(&painter, covered.topLeft() - area.topLeft(), QRegion(covered.translated(-child->pos())),
                          QWidget::DrawChildren);
    }
}

// A transparent element in its container paints its whole picture first,
// as large as itself: nothing beneath it shows through.
bool TFP_Element::PaintsOverWithPicture() const
{
    return GetBisteTransparent() && dynamic_cast<const TDesign*>(parentWidget()) && mask().isEmpty() &&
           !Snapshot.isNull() && Snapshot.size() == size() && !Snapshot.hasAlphaChannel();
}

// QWidget::render first walks every widget of the window for pending moves
// and resizes, once per call: the pictures of a panel with many elements
// over transparent ones grew with the square of its elements. An element
// with no widgets of its own and no mask is painted by its paint alone.
bool TFP_Element::PaintsAlone() const
{
    if (!mask().isEmpty())
        return false;
    return std::none_of(children().begin(), children().end(), [](const QObject* child) {
        return child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow();
    });
}

void TFP_Element::PaintOnto(QPainter& painter, QPoint offset, const QRect& area)
{
    // As a paint event starts: the pen, background and font of the element.
    painter.save();
    painter.translate(offset);
    painter.setClipRect(area);
    painter.setPen(QPen(palette().brush(foregroundRole()), 1));
    painter.setBrush(Qt::NoBrush);
    painter.setBackground(palette().brush(backgroundRole()));
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());
    {
        TCanvas canvas(painter);
        Paint(canvas);
    }
    painter.restore();
}

// ---- Mouse and focus

bool TFP_Element::event(QEvent* event)
{
    // The label is the tip of the element and of inner controls without one
    // of their own; the window holds tips back while its hints are off.
    if (event->type() == QEvent::ToolTip && ShowHint && !hint_.empty()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), AnsiToQString(hint_), this);
        return true;
    }
    // Shown, an element asks for its paint through the event loop; one out
    // of sight would only lengthen the list Qt walks when it paints (scrolled
    // into sight, it is painted with what comes into view).
    if (event->type() == QEvent::UpdateLater && !InSight(this))
        return true;
    return QWidget::event(event);
}

void TFP_Element::changeEvent(QEvent* event)
{
    // A switch between editing and running enables or disables every
    // element; those out of sight show their state when scrolled in.
    if (event->type() == QEvent::EnabledChange && !InSight(this)) {
        QAccessible::State state;
        state.disabled = true;
        QAccessibleStateChangeEvent change(this, state);
        QAccessible::updateAccessibility(&change);
        return;
    }
    QWidget::changeEvent(event);
}

void TFP_Element::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (userEdit || RuntimeAdjustable) {
        EditProperties();
        update();
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TFP_Element::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled() && isVisible())
        setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void TFP_Element::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void TFP_Element::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

// ---- The record

void TFP_Element::WriteHotkeys(TWriter& writer) const
{
    for (const auto& hotkey : Hotkeys)
        hotkey->WriteData(writer);
}

void TFP_Element::ReadHotkeys(TReader& reader)
{
    for (const auto& hotkey : Hotkeys)
        hotkey->ReadData(reader);
}

void TFP_Element::WriteLook(TWriter& writer) const
{
    writer.WriteInteger(BorderWidth);
    writer.WriteInteger(BevelWidth);
    writer.WriteInteger(BevelInner);
    writer.WriteInteger(BevelOuter);
    writer.WriteInteger(static_cast<Integer>(HintergrundFarbe));
    writer.WriteInteger(static_cast<Integer>(color_));
    writer.WriteBoolean(ColorFollowsPanel);
    writer.WriteBoolean(BackgroundFollowsPanel);
}

void TFP_Element::ReadLook(TReader& reader)
{
    // No wider than the look dialog sets them: a record's widths are added
    // to its sizes.
    BorderWidth = std::clamp(reader.ReadInteger(), 0, MaxBorderWidth);
    BevelWidth = std::clamp(reader.ReadInteger(), 0, MaxBevelWidth);
    BevelInner = reader.ReadInteger();
    BevelOuter = reader.ReadInteger();
    HintergrundFarbe = static_cast<TColor>(reader.ReadInteger());
    SetColor(static_cast<TColor>(reader.ReadInteger()));
    ColorFollowsPanel = reader.ReadBoolean();
    BackgroundFollowsPanel = reader.ReadBoolean();
    SizeChanged();
}

void TFP_Element::WriteWebTail(TWriter& writer)
{
    writer.WriteInteger(WebSortOrder);
    writer.WriteBoolean(GetPublish());
    writer.WriteBoolean(WebTitle);
    WriteLines(writer, HtmlHead);
    WriteLines(writer, HtmlFoot);
}

void TFP_Element::WriteSizeAndColours(TWriter& writer, TColor colour) const
{
    WriteRawWord(writer, width());
    WriteRawWord(writer, height());
    WriteRawLong(writer, colour);
    WriteRawLong(writer, HintergrundFarbe);
}

QSize TFP_Element::ReadSizeAndColours(TReader& reader, TColor& colour)
{
    const Integer w = ReadRawExtent(reader);
    const Integer h = ReadRawExtent(reader);
    colour = ReadRawLong(reader);
    SetHintergrundFarbe(ReadRawLong(reader));
    return {w, h};
}

void TFP_Element::ReadWebTail(TReader& reader, Byte version)
{
    if (version < fvWebPages) {
        WebSortOrder = zOrder_;
        return;
    }
    WebSortOrder = reader.ReadInteger();
    Publish = reader.ReadBoolean();
    WebTitle = reader.ReadBoolean();
    ReadLines(reader, HtmlHead);
    ReadLines(reader, HtmlFoot);
    update();
}

void TFP_Element::WriteData(TStream&, TWriter& writer)
{
    writer.WriteInteger(zOrder_);
    writer.WriteBoolean(GetBisteTransparent());
    writer.WriteInteger(page_ - 10000);
    WriteRawWord(writer, width());
    WriteRawWord(writer, height());
    writer.WriteString(hint_);
    writer.WriteBoolean(RuntimeAdjustable);
    WriteLook(writer);
    WriteHotkeys(writer);
    WriteWebTail(writer);
}

void TFP_Element::ReadData(TStream&, TReader& reader, Byte version)
{
    zOrder_ = reader.ReadInteger();
    SetBisteTransparent(reader.ReadBoolean());
    if (version < fvPages)
        return;
    const Integer page = reader.ReadInteger();
    if (page < 0) {
        SetFrontplattenNR(page + 10000);
        const Integer w = ReadRawExtent(reader);
        const Integer h = ReadRawExtent(reader);
        SetBounds(x(), y(), w, h);
    } else {
        SetFrontplattenNR(page);
    }
    hint_ = reader.ReadString();
    RuntimeAdjustable = reader.ReadBoolean();
    if (version < fvLooks)
        return;
    ReadLook(reader);
    ReadHotkeys(reader);
    ReadWebTail(reader, version);
}

// ---- Names, state and hotkeys

bool TFP_Element::MatchFullName(const AnsiString& prefix, const AnsiString& section)
{
    FullName = StateSection(prefix);
    return FullName == section;
}

void TFP_Element::CreateHotkeys(Integer count)
{
    for (Integer i = 0; i < count; ++i) {
        auto hotkey = std::make_unique<THotkey>();
        hotkey->OnPress = [this](THotkey* h) { HotkeyPressed(h); };
        hotkey->OnRelease = [this](THotkey* h) { HotkeyReleased(h); };
        Hotkeys.push_back(std::move(hotkey));
    }
}

void TFP_Element::HotkeyDown(Word key, Byte shift)
{
    for (const auto& hotkey : Hotkeys)
        hotkey->KeyDown(key, shift);
}

void TFP_Element::HotkeyUp(Word key, Byte)
{
    for (const auto& hotkey : Hotkeys)
        hotkey->KeyUp(key);
}

bool TFP_Element::CanPublish()
{
    if (GetPublish())
        return true;
    Publish = true;
    const bool can = GetPublish();
    Publish = false;
    return can;
}

void TFP_Element::ApplyAspectRatio()
{
    const long double r = GetAspectRatio();
    if (r <= 0)
        return;
    const Integer f = 2 * FrameWidth();
    resize(static_cast<Integer>(std::nearbyint(r * (height() - f))) + f, height());
}

// ---- Settings

TDefault_Dlg& TFP_Element::SettingsSheet(const TRowList& family) const
{
    Integer helpContext = 0;
    if (linked_) {
        helpContext = linked_->HelpContext;
    } else {
        // Class names are matched as the files store them, in any case.
        for (const TComponentRow* row : family)
            if (AnsiSameText(ClassName(), row->ElementClass))
                helpContext = row->HelpContext;
    }
    TDefault_Dlg& dlg = SettingsSheet();
    dlg.SetHelpContext(helpContext);
    return dlg;
}

TDefault_Dlg& TFP_Element::SettingsSheet() const
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(hint_);
    dlg.SetHelpContext(0);
    return dlg;
}

void TFP_Element::AddHotkeyRows(TPropScrollbox& props) const
{
    props.AddCaption(Translate("Hotkeys"));
    for (std::size_t n = 0; n < Hotkeys.size(); ++n)
        props.AddHotkey(Translate("Hotkey") + " " + std::to_string(n + 1), *Hotkeys[n], ExtraList);
}

Integer TFP_Element::ShowSettings(TDefault_Dlg& dlg, const std::function<void(TPropScrollbox&)>& options,
                                 THintRow hintRow)
{
    TPropScrollbox& props = *dlg.Props;
    if (hintRow.UnderHeading)
        props.AddCaption(Translate("Optionen"));
    if (options)
        options(props);
    AnsiString hint = hint_;
    props.AddEdit(Translate("Hinweistext"), hint, hintRow.MaxLength, hintRow.Width);
    if (userEdit && hintRow.AdjustableRow)
        props.AddCheck(Translate("Zur Laufzeit einstellbar"), RuntimeAdjustable);
    const Integer result = dlg.ShowModal();
    hint_ = hint;
    return result;
}

void TFP_Element::AddBackgroundRow(TColor& background, bool alsoTransparent) const
{
    if (!BackgroundFollowsPanel && (alsoTransparent || !GetBisteTransparent()))
        Default_Dlg().Props->AddColor(Translate("Hintergrund"), background);
}

// ---- Web settings

void TFP_Element::AddWebPage()
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(hint_);
    TPropScrollbox& props = *dlg.Props;
    props.AddCaption("Web");
    props.AddCheck(Translate(QStringToAnsi(QString::fromUtf8("Veröffentlichen"_utf8))), Publish);
    props.AddCheck(Translate("Titel"), WebTitle);
    props.AddSpin(Translate("Sortierung"), WebSortOrder, -1, 10000, 60);
    props.AddMemo("HTML (" + Translate("Kopf") + ")", HtmlHead, 250, 150);
    props.AddMemo("HTML (" + Translate("Fuss") + ")", HtmlFoot, 250, 150);
}

Integer TFP_Element::EditWebSettings()
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetHelpContext(48100);
    const Integer result = dlg.ShowModal();
    if (result == 1)
        WebSettingsChanged();
    return result;
}

// ---- Numbers for dialogs

AnsiString TFP_Element::FloatToText(long double value)
{
    return LocaliseDecimalSeparator(FormatGeneral(value, 8, 4));
}

long double TFP_Element::TextToFloat(const AnsiString& text)
{
    if (text.find_first_not_of(" \xA0") == AnsiString::npos)
        return 0;
    return ReadTypedNumber(text).value_or(std::numeric_limits<long double>::quiet_NaN());
}

bool TFP_Element::IsFloatText(const AnsiString& text)
{
    return !std::isnan(TextToFloat(text));
}

long double TFP_Element::EditedFloat(long double stored, const AnsiString& text)
{
    const long double value = EditedNumber(stored, text, FloatToText, TextToFloat);
    return std::isnan(value) ? stored : value;
}

// ---- The look dialog

void TFP_Element::ApplyLook(bool transparent, Integer inner, Integer outer, Integer border, Integer bevel,
                            bool backgroundFollows, TColor background, bool colorFollows, TColor color)
{
    SetBisteTransparent(transparent);
    BevelInner = inner;
    BevelOuter = outer;
    BorderWidth = border;
    BevelWidth = bevel;
    BackgroundFollowsPanel = backgroundFollows;
    SetHintergrundFarbe(background);
    ColorFollowsPanel = colorFollows;
    // After the background, so the frame colour is the one that stays.
    SetColor(color);
    SizeChanged();
}

void TFP_Element::EditPanelLook()
{
    TPanelDlg& dlg = PanelDlg();
    const AnsiString caption = dlg.Caption();
    dlg.SetCaption(caption + " - " + hint_ + " " + elementName_);
    dlg.PanelDefaultColor = PanelDefaultColor;
    TPanelLook look;
    look.Transparent = GetBisteTransparent();
    look.InnerBevel = BevelInner;
    look.OuterBevel = BevelOuter;
    look.BorderWidth = BorderWidth;
    look.BevelWidth = BevelWidth;
    look.Color = color_;
    look.BackgroundColor = HintergrundFarbe;
    look.ColorFollowsPanel = ColorFollowsPanel;
    look.BackgroundFollowsPanel = BackgroundFollowsPanel;
    dlg.LoadLook(look);
    if (dlg.ShowModal() == 1) {
        dlg.StoreLook(look);
        ApplyLook(look.Transparent, look.InnerBevel, look.OuterBevel, look.BorderWidth, look.BevelWidth,
                  look.BackgroundFollowsPanel, look.BackgroundColor, look.ColorFollowsPanel, look.Color);
    }
    dlg.SetCaption(caption);
    update();
}

// ---- Web pages

using namespace WebText;

namespace {

AnsiString Num(long long value)
{
    return std::to_string(value);
}

TRunReport WebFileReport;
const bool WebFileReportResetAdded = AddGlobalsReset([] { WebFileReport.Arm(); });

bool IsSafeFileName(const AnsiString& name)
{
    return !name.empty() && name.find('/') == AnsiString::npos && name.find('\\') == AnsiString::npos &&
           name.find("..") == AnsiString::npos && name.find('\0') == AnsiString::npos;
}

} // namespace

AnsiString WebUrlText(const AnsiString& text)
{
    static constexpr std::string_view Reserved = "\"#%&'+<>?`";
    AnsiString out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || Reserved.find(c) != std::string_view::npos) {
            static constexpr char Hex[] = "0123456789ABCDEF";
            out += '%';
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

AnsiString WebTempFilePath(const AnsiString& fileName)
{
    if (!IsSafeFileName(fileName))
        return {};
    // The add-on names its folder with either separator.
    AnsiString folder = UnixPathName(WebBaseFolder);
    if (folder.empty() || folder.front() != '/' || folder.find('\0') != AnsiString::npos)
        return {};
    if (folder.back() != '/')
        folder += '/';
    folder += "TempFiles/";
    if (!DirectoryExists(folder) && !QDir().mkpath(QtFileName(folder))) {
        const int err = errno;
        ReportWebFile(QtFileName(folder), SystemReason(err));
        return {};
    }
    return folder + fileName;
}

void ArmWebFileReport()
{
    WebFileReport.Arm();
}

void ReportWebFile(const QString& fileName, const QString& reason)
{
    WebFileReport.Show(QStringToAnsi(UnwritableFileText(fileName)), "Zentrika", QStringToAnsi(reason), MB_ICONWARNING);
}

bool SaveWebFile(const QByteArray& bytes, const AnsiString& path, mode_t mode)
{
    // The add-on may serve the file at any moment: it sees the old file or
    // the new one, never half of one. Pictures are made again on every
    // request, so nothing here is synced to the disk.
    const QByteArray target = QFile::encodeName(QtFileName(path));
    // A file the user made read-only is kept, a link at the name refused.
    TSaveBeside save(target, mode);
    if (!save.IsOpen()) {
        ReportWebFile(QtFileName(path), SaveFailureReason(target, save.Error()));
        return false;
    }
    QFile file;
    errno = 0;
    const bool written = file.open(save.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle) &&
                         file.write(bytes) == bytes.size() && file.flush();
    QString reason = FileFailureReason(file, errno);
    file.close();
    if (written && save.Commit(false))
        return true;
    if (written)
        reason = SaveFailureReason(target, errno);
    ReportWebFile(QtFileName(path), reason);
    return false;
}

bool SaveWebJpeg(const QImage& image, const AnsiString& path)
{
    if (path.empty() || image.isNull())
        return false;
    // Made whole in memory first: the image writer does not look at what
    // the file takes.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !QImageWriter(&buffer, "jpg").write(image))
        return false;
    return SaveWebFile(bytes, path);
}

AnsiString TFP_Element::GetWebId() const
{
    AnsiString id = FullName;
    const AnsiString cut = WebPanelPrefix + ".";
    for (std::size_t at = id.find(cut); at != AnsiString::npos; at = id.find(cut, at))
        id.erase(at, cut.size());
    return id;
}

AnsiString TFP_Element::WebPictureName() const
{
    // Programs sharing the add-on share its folder, and their elements
    // their names: the program's client number keeps each one's pictures
    // its own.
    AnsiString name = Num(WebClientNumber) + "." + GetWebId();
    std::replace(name.begin(), name.end(), ':', ' ');
    return name;
}

void TFP_Element::SaveSnapshotJpeg()
{
    const AnsiString path = WebTempFilePath(WebPictureName() + H30);
    if (path.empty())
        return;
    QImage image;
    PaintToBitmap(image);
    // Most elements look as they did at the last request: their file stands.
    if (path == webPicturePath_ && image == webPicture_ && FileExists(path))
        return;
    if (SaveWebJpeg(image, path)) {
        webPicture_ = image;
        webPicturePath_ = path;
    }
}

AnsiString TFP_Element::WebQuery(Integer action) const
{
    return "ClientNo=" + Num(WebClientNumber) + "&FPLNo=" + Num(FrontplattenNR()) + "&Control=" + WebUrlText(GetWebId()) +
           "&Action=" + Num(action) + (WebActionKey.empty() ? AnsiString() : "&Key=" + WebActionKey);
}

AnsiString TFP_Element::WebHref(Integer action) const
{
    return H10 + WebQuery(action) + "\"";
}

AnsiString TFP_Element::HtmlImageLink(const AnsiString& file, const AnsiString& alt, Integer action) const
{
    return H12 + WebHref(action) + "><IMG BORDER=\"0\" SRC=\"" + file + "\" Alt=\"" + HtmlEscaped(alt) + "\"></A> ";
}

AnsiString TFP_Element::HtmlAreaRect(Integer action, const TRect& r, const AnsiString& name) const
{
    return H14 + Num(r.Left) + "," + Num(r.Top) + "," + Num(r.Right) + "," + Num(r.Bottom) + H15 + WebHref(action) +
           H16 + HtmlEscaped(name) + H17 + HtmlEscaped(name) + H18;
}

AnsiString TFP_Element::HtmlAreaPoly(Integer action, TPoint p1, TPoint p2, TPoint p3, const AnsiString& name) const
{
    return H19 + Num(p1.X) + "," + Num(p1.Y) + "," + Num(p2.X) + "," + Num(p2.Y) + "," + Num(p3.X) + "," +
           Num(p3.Y) + H15 + WebHref(action) + H16 + HtmlEscaped(name) + H17 + HtmlEscaped(name) + H18;
}

TRect TFP_Element::ControlRectInElement(const QWidget& control) const
{
    const QPoint topLeft = mapFromGlobal(control.mapToGlobal(QPoint(0, 0)));
    return Rect(topLeft.x(), topLeft.y(), topLeft.x() + control.width(), topLeft.y() + control.height());
}

AnsiString TFP_Element::WebFieldName() const
{
    return "Client" + Num(WebClientNumber) + H22 + Num(FrontplattenNR()) + "." + HtmlEscaped(GetWebId());
}

void TFP_Element::HtmlSelectFromCombo(THtmlLines& lines, const QComboBox& combo, char letter) const
{
    const auto width = static_cast<long long>(std::nearbyint(combo.width() * 1.5));   // halves to even
    lines.push_back(H20 + Num(width) + H21 + WebFieldName() + H18);
    for (int i = 0; i < combo.count(); ++i)
        lines.push_back(H23 + AnsiString(1, letter) + Num(i) + (i == combo.currentIndex() ? H24 : H18) +
                        HtmlEscaped(QStringToAnsi(combo.itemText(i))));
    lines.push_back(H25 + HtmlEscaped(QStringToAnsi(combo.toolTip())) + H26);
}

void TFP_Element::WriteHtmlTitle(THtmlLines& lines)
{
    lines.push_back(H1);
    if (SimulationRunning) {
        lines.push_back(H2);
        lines.push_back(H2);
    } else {
        lines.push_back(H3 + HtmlEscaped(ElementName()) + H4);
        if (LinkedComponent())
            lines.push_back(H3 + HtmlEscaped(LinkedComponent()->GetCaption()) + H4);
    }
    lines.push_back(H3 + HtmlEscaped(Hint()) + H4);
    lines.push_back(H5);
}

void TFP_Element::WriteHtml(THtmlLines& lines)
{
    if (WebTitle)
        WriteHtmlTitle(lines);
    WriteHtmlHead(lines);
    WriteHtmlBody(lines);
    WriteHtmlFoot(lines);
}

void TFP_Element::WriteHtmlHead(THtmlLines& lines) const
{
    if (!HtmlHead.empty())
        lines.push_back(HtmlMarkupFrame(HtmlHead));
}

void TFP_Element::WriteHtmlFoot(THtmlLines& lines) const
{
    if (!HtmlFoot.empty())
        lines.push_back(HtmlMarkupFrame(HtmlFoot));
}

void TFP_Element::WriteHtmlBody(THtmlLines& lines)
{
    SaveSnapshotJpeg();
    lines.push_back(HtmlImageLink(H27 + WebUrlText(WebPictureName()) + H28, Hint(), 1));
    WriteHtmlControls(lines);
}

void TFP_Element::WriteHtmlDetails(THtmlLines& lines)
{
    WriteHtmlTitle(lines);
    WriteHtmlHead(lines);
    // The page reloads itself: each load shows the element as it is now,
    // not as the panel's page last painted it.
    SaveSnapshotJpeg();
    lines.push_back(H6 + WebUrlText(WebPictureName()) + H7 + HtmlEscaped(Hint()) + H8);
    WriteHtmlControls(lines);
    WriteHtmlFoot(lines);
}

void TFP_Element::WebAction(Byte code)
{
    if (code == 1)
        SaveSnapshotJpeg();
}

void WriteRawReal48(TWriter& writer, double value)
{
    const TReal48 bytes = ExtendedToReal48(value);
    writer.Write(bytes.data(), bytes.size());
}

double ReadRawReal48(TReader& reader)
{
    TReal48 bytes;
    reader.Read(bytes.data(), bytes.size());
    return static_cast<double>(Real48ToExtended(bytes));
}
