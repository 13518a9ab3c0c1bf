/*
 * Fills a widget with the samples of a library file and turns a click on one into a pick, a help
 * topic or a maker link. LoadFromFile reads them through ReadEntries, moves some devices to the
 * end and has PositionEntries place them and note in EntryBottoms where each area ends. Paint
 * repeats that layout for the current width, and the hit tests go by EntryBottoms, so a click is
 * judged by the last layout. Places are in board units, which Mapping relates to pixels. A pick
 * hands over a short-lived stream, or PickedMacro for a macro.
 */
#include "engine/Bibo.h"

#include "engine/DeviceInterfaces.h"
#include "engine/Globals.h"
#include "engine/Gradient.h"
#include "engine/Makro.h"
#include "engine/ShellHooks.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/FlagScope.h"
#include "platform/Fonts.h"
#include "platform/HtmlHelp.h"
#include "platform/Paths.h"
#include "platform/Stream.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

constexpr TColor BackgroundTop = 0xFFFAFA;
constexpr TColor DisabledBackground = 0xC0C0C0;

constexpr Integer MarkSize = TBibo::MarkSize;
// What a caption keeps free beside the marks and at the strip's right edge.
constexpr Integer CaptionMargin = 10;
// The end of a cut caption: "…" in Windows-1252.
constexpr const char* Ellipsis = "\x85";

Integer FirstLayoutY(bool textOnly)
{
    return textOnly ? 0 : 20;
}

// What the palette lays out: a sample's bounds within +-MaxEntryCoordinate
// and at most MaxEntrySize units across and down, the whole strip at most
// MaxStripLength long (at the usual zoom some 300,000 pixels). Only damaged
// files go beyond, and their sums would overflow the layout.
constexpr Int64 MaxEntryCoordinate = 1'000'000;
constexpr Int64 MaxEntrySize = 20'000;
constexpr Int64 MaxStripLength = 1'000'000;
// The strip length an entry adds besides its own height.
constexpr Int64 EntrySpacing = 120;

bool WithinLimit(Int64 value, Int64 limit)
{
    return value >= -limit && value <= limit;
}

// The strip length the entry adds; -1 when it is beyond what the palette lays out.
Int64 EntryLength(const TBauteil& entry)
{
    const TRect b = entry.GetBounds();
    for (Integer v : {b.Left, b.Top, b.Right, b.Bottom})
        if (!WithinLimit(v, MaxEntryCoordinate))
            return -1;
    // The coordinate test alone is not enough: edges at -15,000 and 15,000 pass it, yet their
    // distance of 30,000 is beyond MaxEntrySize.
    const Int64 w = Int64(b.Right) - b.Left;
    const Int64 h = Int64(b.Bottom) - b.Top;
    if (!WithinLimit(w, MaxEntrySize) || !WithinLimit(h, MaxEntrySize))
        return -1;
    // EntrySpacing is the 75 and 45 units PositionEntries adds below a picture, so a height of 200
    // counts as 320. Text-only entries take just 99, so for them the sum is an upper bound.
    return std::max<Int64>(h, 0) + EntrySpacing;
}

} // namespace

// Writes the live sample itself, not a copy, so its position is 0 only while writing and is put
// back on both ways out. Without the catch branch a failed write would leave the sample displaced.
void WritePlacingStream(TBauteil& object, TStream& stream)
{
    const Integer x = object.X;
    const Integer y = object.Y;
    object.X = 0;
    object.Y = 0;
    try {
        TWriter writer(stream, FilerBufferSize);
        writer.WriteInteger(1);
        writer.WriteString(object.ClassName());
        object.WriteData(stream, writer);
        if (dynamic_cast<TIOBauteil*>(&object))
            writer.WriteBoolean(false);
        writer.FlushBuffer();
    } catch (...) {
        object.X = x;
        object.Y = y;
        throw;
    }
    object.X = x;
    object.Y = y;
    stream.SetPosition(0);
}

TBibo::TBibo(QWidget* owner) : QWidget(owner)
{
    setObjectName("Bibo");
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(40, height());
}

TBibo::~TBibo()
{
    ClearEntries();
}

void TBibo::ClearEntries()
{
    // PickedMacro can point at one of the entries deleted below, so it must not outlive them.
    PickedMacro = nullptr;
    while (!Entries.empty()) {
        delete Entries.back();
        Entries.pop_back();
    }
    EntryBottoms.clear();
}

// Both axes share one scale. At Zoom 5.0 the viewport is 80 pixels for 254 units, so a text-only
// entry of 99 units is some 31 pixels high.
TMapping TBibo::Mapping() const
{
    TMapping mapping;
    mapping.Mode = TMapMode::MM_ANISOTROPIC;
    mapping.WindowExt = {254, 254};
    const auto pixels = static_cast<Integer>(std::nearbyint(Zoom * 16));
    mapping.ViewportExt = {pixels, pixels};
    return mapping;
}

TPoint TBibo::ToBoard(Integer x, Integer y) const
{
    // Qt hands the palette its own coordinates: the scroll position of the
    // box around it is already taken out.
    return Mapping().DPtoLP(TPoint{x, y});
}

IDevice* TBibo::DeviceOf(const TBauteil* entry)
{
    const auto* hardware = dynamic_cast<const IHardwareComponent*>(entry);
    return hardware ? hardware->Driver() : nullptr;
}

bool TBibo::ListedLast(const TBauteil* entry)
{
    const IDevice* device = DeviceOf(entry);
    return device && device->IsListedAtEnd();
}

AnsiString TBibo::EntryCaption(const TBauteil* entry)
{
    const auto* component = dynamic_cast<const TIOBauteil*>(entry);
    if (!component)
        return {};
    AnsiString name = component->GetTypeName();
    if (const std::size_t cr = name.find('\r'); cr != AnsiString::npos)
        name[cr] = ' ';
    return name;
}

// ---- Loading

void TBibo::Clear()
{
    ClearEntries();
    FileName.clear();
    LayoutY = FirstLayoutY(TextOnly);
    if (!PaintSuppressed) {
        SetHeightFromLayout();
        update();
    }
}

void TBibo::LoadFromFile(const AnsiString& fileName)
{
    ClearEntries();
    FileName = fileName;
    // Needed before reading, because ReadEntries already lays the samples out and centres them on
    // StripWidth.
    StripWidth = ToBoard(width(), 0).X;
    LayoutY = FirstLayoutY(TextOnly);
    try {
        TFileStream file(LocalFileName(ResolvePath(fileName)), TFileMode::fmOpenRead);
        ReadEntries(file);
    } catch (...) {
        Clear();
        throw;
    }
    // Devices that ask for it go last, walking from the end (so they end up
    // in the reverse of their order in the file).
    for (std::size_t i = Entries.size(); i-- > 0;) {
        // Erasing at i shifts only entries already visited, so none is skipped. With B and D
        // listed last, A B C D becomes A C D B.
        if (ListedLast(Entries[i])) {
            TBauteil* entry = Entries[i];
            Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(i));
            Entries.push_back(entry);
        }
    }
    // The order may differ from the one ReadEntries laid out, so places are computed again. This
    // happens under PaintSuppressed too; only the height and the repaint wait.
    PositionEntries();
    if (!PaintSuppressed) {
        SetHeightFromLayout();
        update();
    }
}

// Appends without clearing first, and after an error keeps the entries read so far: LoadFromFile
// does the clearing in both cases. A stream under two bytes counts as an empty library.
void TBibo::ReadEntries(TStream& stream)
{
    stream.SetPosition(0);
    if (stream.Size() >= 2) {
        const TFlagScope loading(LibraryLoading, true);
        TReader reader(stream, FilerBufferSize);
        // The header stands before the count, and the FileVersion taken from it decides how each
        // ReadData below is called.
        if (OnReadHeader)
            OnReadHeader(stream, reader);
        const Integer count = reader.ReadInteger();
        // Entries are added as they are read: a damaged count ends at the
        // stream's end.
        Int64 stripLength = FirstLayoutY(TextOnly);
        for (Integer i = 0; i < count; ++i) {
            const AnsiString className = reader.ReadString();
            TBauteil* created = ShellHooks.CreateHardwareByLegacyName ? ShellHooks.CreateHardwareByLegacyName(className) : nullptr;
            // Until it is accepted the entry belongs to the unique_ptr, so an error in ReadData or
            // the limit test deletes it.
            std::unique_ptr<TBauteil> entry(created ? created : CreateBauteil(className));
            entry->Palette = Palette;
            entry->ReadData(stream, reader, FileVersion);
            const Int64 length = EntryLength(*entry);
            stripLength += length;
            // With pictures 200 units high, 3,124 entries add up to 999,700 and pass; one more
            // makes 1,000,020 and is refused.
            if (length < 0 || stripLength > MaxStripLength)
                throw EReadError(SInvalidPropertyValue);
            Entries.push_back(entry.release());
        }
    }
    LayoutEntries();
}

// ---- Layout

void TBibo::PositionEntries()
{
    // Rebuilt from nothing so that index i means the same entry in EntryBottoms and Entries. A
    // first picture of height 100 sits at 20, its area ends at 195 and the next one starts at 240.
    EntryBottoms.clear();
    LayoutY = FirstLayoutY(TextOnly);
    for (TBauteil* entry : Entries) {
        const TRect bounds = entry->GetBounds();
        const Integer w = bounds.Width();
        const Integer h = bounds.Height();
        auto* component = dynamic_cast<TIOBauteil*>(entry);
        // Centred, then moved 20 units right, and 30 more with both inputs and outputs: in a strip
        // of 400 a sample 100 wide lands at 170 or 200.
        Integer x = StripWidth / 2 - w / 2 + 20;
        if (component && component->InputCount > 0 && component->OutputCount > 0)
            x += 30;
        entry->X = x;
        entry->Y = LayoutY;
        if (component)
            component->LayoutPins();
        if (TextOnly) {
            // Paint reaches the same 99 units as 95 plus 4, so the two places must change
            // together.
            LayoutY += 99;
            EntryBottoms.push_back(LayoutY);
        } else {
            LayoutY += h + 75;
            EntryBottoms.push_back(LayoutY);
            LayoutY += 45;
        }
        // Samples draw their pins as connected.
        if (component) {
            for (TBauteilPin& pin : component->Inputs)
                pin.Connected = true;
            for (TBauteilPin& pin : component->Outputs)
                pin.Connected = true;
        }
    }
}

void TBibo::LayoutEntries()
{
    if (PaintSuppressed)
        return;
    PositionEntries();
    SetHeightFromLayout();
}

// LayoutY must come from PositionEntries or Clear, since Paint uses the same field as its running
// position and leaves it at the last line drawn. At Zoom 5.0 a LayoutY of 2540 gives 800 pixels.
void TBibo::SetHeightFromLayout()
{
    Integer pixels = Mapping().LPtoDP(TPoint{0, LayoutY}).Y;
    // Never shorter than the box around it, so its background fills the box.
    if (const QWidget* box = parentWidget(); box && pixels < box->height())
        pixels = box->height() + 10;
    resize(width(), pixels);
}

// ---- Hit tests

TBauteil* TBibo::EntryAt(Integer x, Integer y) const
{
    // Only the height decides. With bottoms at 195 and 390, a y of 194 gives the first entry and
    // 195 the second; below the last bottom there is none. Both sizes are checked because a
    // suppressed layout can leave EntryBottoms behind Entries.
    const Integer boardY = ToBoard(x, y).Y;
    for (std::size_t i = 0; i < EntryBottoms.size() && i < Entries.size(); ++i)
        if (EntryBottoms[i] > boardY)
            return Entries[i];
    return nullptr;
}

// Tells that some entry's mark was hit, not whose; MouseDown takes the entry from EntryAt. For a
// bottom at 195 the mark covers y 150 to 194.
bool TBibo::HelpMarkHit(Integer x, Integer y) const
{
    const TPoint p = ToBoard(x, y);
    return std::any_of(EntryBottoms.begin(), EntryBottoms.end(), [&](Integer b) {
        return p.X >= 0 && p.X < MarkSize && p.Y >= b - MarkSize && p.Y < b;
    });
}

bool TBibo::HasInfoMark(const IDevice* device)
{
    return device && !device->IsListedAtEnd();
}

// For a bottom at 195 this is y 105 to 149. Entries without a drawn mark are tested as well, so
// the caller must also ask HasInfoMark.
bool TBibo::InfoMarkHit(Integer x, Integer y) const
{
    const TPoint p = ToBoard(x, y);
    return std::any_of(EntryBottoms.begin(), EntryBottoms.end(), [&](Integer b) {
        return p.X >= 0 && p.X < MarkSize && p.Y >= b - 2 * MarkSize && p.Y < b - MarkSize;
    });
}

// ---- Picking

void TBibo::MouseDown(TMouseButton button, Byte, Integer x, Integer y)
{
    TBauteil* entry = EntryAt(x, y);
    if (!entry)
        return;
    // The marks lie inside the entry's area, so they are tested before the pick. They answer to
    // the left, right and middle button alike.
    if (HelpMarkHit(x, y)) {
        ShowHelpTopic(entry->HelpContext);
        return;
    }
    // The information mark exists only where it is drawn. Elsewhere its
    // square picks the entry.
    if (IDevice* device = DeviceOf(entry); HasInfoMark(device) && InfoMarkHit(x, y)) {
        if (ShellHooks.ShowMakerLinks)
            ShellHooks.ShowMakerLinks(*device);
        return;
    }

    // A macro entry has no circuit of its own: the main window reads its file.
    auto* macro = dynamic_cast<TMakro*>(entry);
    // Set for every button, and to null for an entry that is no macro, so an earlier pick is not
    // kept.
    PickedMacro = macro;
    TMemoryStream stream;
    if (!macro)
        WritePlacingStream(*entry, stream);
    if (button != TMouseButton::mbLeft)
        return;
    // The stream lives only as long as the event: the handler reads it.
    pickStream_ = &stream;
    try {
        if (macro) {
            if (OnPickMacro)
                OnPickMacro(this);
        } else if (OnPick) {
            OnPick(this);
        }
    } catch (...) {
        // The pointer refers to a local variable, so it must be null again before an exception
        // leaves the function.
        pickStream_ = nullptr;
        throw;
    }
    pickStream_ = nullptr;
}

void TBibo::mousePressEvent(QMouseEvent* event)
{
    TMouseButton button;
    switch (event->button()) {
    case Qt::LeftButton: button = TMouseButton::mbLeft; break;
    case Qt::RightButton: button = TMouseButton::mbRight; break;
    case Qt::MiddleButton: button = TMouseButton::mbMiddle; break;
    default: return;
    }
    const QPoint p = event->position().toPoint();
    // Errors end in the error box, never in Qt's event loop.
    try {
        MouseDown(button, 0, p.x(), p.y());
    } catch (const std::exception& error) {
        MessageBox(QStringToAnsi(QString::fromUtf8(error.what())), "Zentrika", MB_OK | MB_ICONERROR);
    }
}

// ---- Painting

std::vector<TBibo::TCaptionLine> TBibo::CaptionLines(TCanvas& canvas, const AnsiString& name) const
{
    canvas.Font.Name = ArialFamily;
    canvas.Font.Height = 44;
    canvas.Font.Style = 0;
    canvas.Font.Weight = 400;
    canvas.Font.Escapement = 0;
    const Integer left = MarkSize + CaptionMargin;
    // A strip of 400 units leaves 335 for text, from 55 to 390. A very narrow strip gives 0, not a
    // negative room.
    const Integer room = std::max(StripWidth - CaptionMargin - left, 0);
    const auto fits = [&](const AnsiString& text) { return canvas.TextWidth(text) <= room; };
    std::vector<AnsiString> texts;
    if (const std::size_t cr = name.find('\r'); cr != AnsiString::npos) {
        texts = {name.substr(0, cr), AnsiLeftStr(std::string_view(name).substr(cr + 1), 250)};
    } else {
        texts = {name};
        // Too wide for one line: broken at the last blank that lets the
        // first line fit.
        std::size_t blank = fits(name) ? AnsiString::npos : name.rfind(' ');
        // Walks back blank by blank. The test for blank > 0 must stand before blank - 1, which
        // would wrap at 0 and search from the end again. If no break helps, the name stays one
        // line and is cut below.
        while (blank != AnsiString::npos && blank > 0 && !fits(name.substr(0, blank)))
            blank = name.rfind(' ', blank - 1);
        if (blank != AnsiString::npos && blank > 0)
            texts = {name.substr(0, blank), name.substr(blank + 1)};
    }
    // In a strip of 400 a text 200 wide starts at 80; one 300 wide would start at 30 and is moved
    // to 55, right of the marks.
    std::vector<TCaptionLine> lines;
    for (AnsiString& text : texts) {
        if (!fits(text)) {
            // A character is one byte in Windows-1252, so pop_back cannot split one. With no room
            // at all only the ellipsis is left.
            while (!text.empty() && (text.back() == ' ' || !fits(text + Ellipsis)))
                text.pop_back();
            text += Ellipsis;
        }
        // Centred in the strip where that keeps clear of the marks.
        lines.push_back({text, std::max((StripWidth - canvas.TextWidth(text) - 40) / 2, left)});
    }
    return lines;
}

void TBibo::paintEvent(QPaintEvent*)
{
    if (PaintSuppressed)
        return;
    QPainter painter(this);
    TCanvas canvas(painter);
    Paint(canvas);
}

void TBibo::Paint(TCanvas& canvas)
{
    if (PaintSuppressed)
        return;
    canvas.SelectPalette(Palette);
    // The background is filled in pixels, before the mapping below switches the canvas to board
    // units.
    const TRect client{0, 0, width(), height()};
    if (isEnabled()) {
        DrawGradientRect(canvas, client, BackgroundTop, ScaleColor(BackgroundTop, 0.91), false, true);
    } else {
        canvas.Brush.SetColor(DisabledBackground);
        canvas.FillRect(client);
    }

    // The widget may have been resized since the last layout, so the width, the places and
    // EntryBottoms are renewed before any sample is drawn.
    StripWidth = ToBoard(width(), 0).X;
    const TMapping mapping = Mapping();
    canvas.SetMapMode(mapping.Mode);
    canvas.SetWindowOrg(0, 0);
    canvas.SetWindowExt(mapping.WindowExt.X, mapping.WindowExt.Y);
    canvas.SetViewportOrg(0, 0);
    canvas.SetViewportExt(mapping.ViewportExt.X, mapping.ViewportExt.Y);
    PositionEntries();

    LayoutY = FirstLayoutY(TextOnly);
    for (TBauteil* entry : Entries) {
        TColor captionColour;
        if (TextOnly) {
            LayoutY += 95;
            captionColour = clBlack;
        } else {
            entry->Draw(canvas);
            const TRect bounds = entry->GetBounds();
            LayoutY = bounds.Bottom + entry->Y - bounds.Top + 75;
            captionColour = clGray;
        }

        // Set again for each entry, because Draw works on the same canvas and may leave another
        // pen.
        canvas.Pen.Style = TPenStyle::psSolid;
        canvas.Pen.Mode = TPenMode::pmCopy;
        canvas.Pen.Width = 3;
        canvas.Pen.Color = clGray;
        LayoutY += 4;
        canvas.MoveTo(0, LayoutY);
        canvas.LineTo(StripWidth, LayoutY);

        const IDevice* device = DeviceOf(entry);
        if (device)
            captionColour = device->IsListedAtEnd() ? clGray : clBlack;
        // CaptionLines gets the raw type name, not EntryCaption, since it breaks the line at the
        // carriage return.
        const auto* component = dynamic_cast<const TIOBauteil*>(entry);
        const std::vector<TCaptionLine> lines =
            CaptionLines(canvas, component ? component->GetTypeName() : AnsiString());
        canvas.Font.Color = captionColour;
        canvas.Brush.Style = TBrushStyle::bsClear;
        Integer lineY = lines.size() == 1 ? LayoutY - 70 : LayoutY - 85;
        for (const TCaptionLine& line : lines) {
            canvas.TextOut(line.X, lineY, line.Text);
            lineY += 35;
        }

        canvas.Pen.Width = 1;
        canvas.Font.Style = fsBold | fsItalic;
        canvas.Font.Color = clGray;
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Rectangle(0, LayoutY - MarkSize, MarkSize, LayoutY);
        canvas.TextOut(14, LayoutY - MarkSize, "?");
        // HasInfoMark decides here and in MouseDown, so both agree on which entries carry the
        // mark.
        if (HasInfoMark(device)) {
            canvas.Rectangle(0, LayoutY - 2 * MarkSize, MarkSize, LayoutY - MarkSize);
            canvas.TextOut(20, LayoutY - 2 * MarkSize, "i");
        }
    }
}
