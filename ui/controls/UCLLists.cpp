/*
 * Streams list items that hold strings, waves or bitmaps, and lets a bitmap list answer the
 * image-list queries. An item writes a header and then its payload. Reading takes the header
 * first, because the ifData bit in its flags tells whether there is content to load. The three
 * containers set their item class in the constructor and copy items through AssignItem(). The
 * bitmap queries go through Bitmap(), mostly by way of ItemBitmap(), so the first query or paint
 * of an empty item can load it from the external source.
 */
#include "ui/controls/UCLLists.h"

#include "ui/controls/UCLProcs.h"
#include "ui/controls/UCLStreamUtils.h"
#include "platform/NamedFile.h"

#include <QFileInfo>
#include <QPainter>

// --- string items ---

void TUCLStringListItem::SetItems(const std::vector<AnsiString>& Lines)
{
    FItems = Lines;
    Changed();
}

void TUCLStringListItem::Assign(const TUCLStringListItem& Source)
{
    if (&Source == this)
        return;
    AssignHeader(Source);
    // SetItems() comes last because it raises Changed(): whoever listens then finds the header
    // already copied.
    SetItems(Source.FItems);
}

Byte TUCLStringListItem::GetFlags() const
{
    // The bit is worked out from the current lines on each call and not stored, so it can't drift
    // from the content.
    return TUCLListItem::GetFlags() | (IsEmpty() ? 0 : ifData);
}

void TUCLStringListItem::WriteData(TStream& Stream)
{
    WriteHeader(Stream);
    // An empty list writes the header alone. ReadData() must keep to the same rule, or it would
    // take the next item's bytes for strings.
    if (!IsEmpty())
        WriteStreamStrings(Stream, FItems, Compressed);
}

void TUCLStringListItem::ReadData(TStream& Stream)
{
    if (ReadHeader(Stream) & ifData)
        SetItems(ReadStreamStrings(Stream, Compressed));
    else
        Clear();
}

// --- wave items ---

TUCLWaveListItem::TUCLWaveListItem(QObject* Owner) : TUCLListItem(Owner)
{
    // Wave() hands out the wave for direct editing, so this hook is how such edits reach the
    // item's Changed().
    FWave.OnChange = [this](TPersistent*) { Changed(); };
}

void TUCLWaveListItem::Assign(const TUCLWaveListItem& Source)
{
    if (&Source == this)
        return;
    Ident = Source.Ident;
    Description = Source.Description;
    Compressed = Source.Compressed;
    // There is no Changed() call here; telling the owner is left to the wave's OnChange hook.
    FWave.Assign(Source.FWave);
}

Byte TUCLWaveListItem::GetFlags() const
{
    return TUCLListItem::GetFlags() | (IsEmpty() ? 0 : ifData);
}

void TUCLWaveListItem::WriteData(TStream& Stream)
{
    WriteHeader(Stream);
    WriteStreamWave(Stream, FWave, Compressed);
}

void TUCLWaveListItem::ReadData(TStream& Stream)
{
    if (ReadHeader(Stream) & ifData) {
        ReadStreamWave(Stream, FWave, Compressed);
        return;
    }
    // The block an empty wave still writes: passed over, or the next item
    // would start inside it.
    ReadStreamData(Stream, Compressed);
    Clear();
}

// --- bitmap items ---

const QImage& TUCLBitmapListItem::Bitmap() const
{
    // Loads on first use, which is why FBitmap is mutable. A failed load leaves it null, so the
    // next call tries again. IsEmpty() and GetFlags() look at the field itself and never start a
    // load.
    if (FBitmap.isNull())
        LoadFromSource();
    return FBitmap;
}

void TUCLBitmapListItem::SetBitmap(const QImage& Value)
{
    FBitmap = Value;
    Changed();
}

void TUCLBitmapListItem::Assign(const TUCLBitmapListItem& Source)
{
    if (&Source == this)
        return;
    AssignHeader(Source);
    PixelFormat = Source.PixelFormat;
    // Copies the field, not Source.Bitmap(), so assigning doesn't open the external file. A source
    // that isn't loaded yet gives an empty copy.
    SetBitmap(Source.FBitmap);
}

// Writes FBitmap directly and not through SetBitmap(): this runs inside paints and queries, where
// a Changed() would report an edit that nobody made.
void TUCLBitmapListItem::LoadFromSource() const
{
    const auto* owner = dynamic_cast<const TUCLBitmapList*>(Container());
    // Nothing is fetched for an item outside a bitmap list, or while the list or the item is still
    // being loaded.
    if (!owner || owner->Loading() || Loading())
        return;
    const std::string file = owner->ContainerFilePath();
    // A missing or damaged source leaves the item empty: the bitmap is read while painting.
    try {
    switch (owner->SourceKind) {
    case TUCLContainerSource::csContainerFile: {
        TUCLBitmapListItem source;
        LoadItemFromContainerFile(file, ctBitmapList, nullptr, Ident, source);
        // Taken from the field because Bitmap() would begin another load on the temporary if the
        // file held nothing for this Ident.
        FBitmap = source.FBitmap;
        break;
    }
    case TUCLContainerSource::csBitmapFile:
    case TUCLContainerSource::csBitmapLoader: {
        // <folder>/<first three letters of the container file><Ident>.bmp
        const QFileInfo info(QString::fromStdString(file));
        // With a container file Icons.dat and Ident 12 the name begins Ico12. The three letters
        // are cut from the name with its extension, so Ab.dat gives "Ab." and then the number.
        const std::string name = info.fileName().left(3).toStdString() + std::to_string(Ident) +
                                 ContainerFileExt(ctBitmapList, true);
        FBitmap = ReadNamedPicture(info.path().toStdString() + "/" + name);
        break;
    }
    default:   // data kept in the form; there are no bitmap resources to take them from
        break;
    }
    } catch (const std::exception&) {
        FBitmap = QImage();
    }
}

Byte TUCLBitmapListItem::GetFlags() const
{
    return TUCLListItem::GetFlags() | SavePixelFormatFlag(PixelFormat) | (IsEmpty() ? 0 : ifData);
}

void TUCLBitmapListItem::WriteData(TStream& Stream)
{
    WriteHeader(Stream);
    if (!IsEmpty())
        WriteStreamBitmap(Stream, FBitmap, Compressed, SavePixelFormatColours(PixelFormat));
}

void TUCLBitmapListItem::ReadData(TStream& Stream)
{
    const Byte flags = ReadHeader(Stream);
    // Set before SetBitmap() raises Changed(), and for an empty item too, since the format travels
    // in the header flags.
    PixelFormat = SavePixelFormatFromFlags(flags);
    if (flags & ifData)
        SetBitmap(ReadStreamBitmap(Stream, Compressed));
    else
        Clear();
}

// --- containers ---

TUCLStringList::TUCLStringList(QObject* Owner) : TUCLCustomContainer(Owner)
{
    ItemClass = &TUCLStringListItem::StaticClass();
    RegisterClass(TUCLStringListItem::StaticClass());
}

// Items of another class are passed over silently and the target stays as it was. The wave and
// bitmap lists follow the same rule.
void TUCLStringList::AssignItem(TUCLListItem& Target, const TUCLListItem& Source)
{
    auto* target = dynamic_cast<TUCLStringListItem*>(&Target);
    auto* source = dynamic_cast<const TUCLStringListItem*>(&Source);
    if (target && source)
        target->Assign(*source);
}

TUCLWaveList::TUCLWaveList(QObject* Owner) : TUCLCustomContainer(Owner)
{
    ItemClass = &TUCLWaveListItem::StaticClass();
    RegisterClass(TUCLWaveListItem::StaticClass());
}

void TUCLWaveList::AssignItem(TUCLListItem& Target, const TUCLListItem& Source)
{
    auto* target = dynamic_cast<TUCLWaveListItem*>(&Target);
    auto* source = dynamic_cast<const TUCLWaveListItem*>(&Source);
    if (target && source)
        target->Assign(*source);
}

TUCLBitmapList::TUCLBitmapList(QObject* Owner) : TUCLCustomImageList(Owner)
{
    ItemClass = &TUCLBitmapListItem::StaticClass();
    RegisterClass(TUCLBitmapListItem::StaticClass());
}

TUCLListItem* TUCLBitmapList::NewItem()
{
    // Unlike Item(), this cast is unchecked: the base must return a TUCLBitmapListItem or a
    // descendant, in line with the ItemClass set in the constructor.
    auto* item = static_cast<TUCLBitmapListItem*>(TUCLCustomContainer::NewItem());
    item->PixelFormat = DefaultPixelFormat;
    return item;
}

void TUCLBitmapList::AssignItem(TUCLListItem& Target, const TUCLListItem& Source)
{
    auto* target = dynamic_cast<TUCLBitmapListItem*>(&Target);
    auto* source = dynamic_cast<const TUCLBitmapListItem*>(&Source);
    if (target && source)
        target->Assign(*source);
}

std::string TUCLBitmapList::ContainerFilePath() const
{
    const auto prefix = TUCLPathPrefix(PathPrefix);
    if (prefix == ppFixed)
        return SourceFileName;
    // No separator is put between the two parts, so the folder has to end with its own.
    return PathPrefixFolder(prefix, true) + SourceFileName;
}

// The common gate of the queries below. The pointer leads into the item itself, so it must not be
// kept beyond a change or removal of that item.
const QImage* TUCLBitmapList::ItemBitmap(int ListIndex) const
{
    const TUCLBitmapListItem* item = Item(ListIndex);
    if (!item || item->Bitmap().isNull())
        return nullptr;
    return &item->Bitmap();
}

// Differs from ItemBitmap() for an empty item: the result then points to a null QImage, so callers
// must test isNull() as well as the pointer.
const QImage* TUCLBitmapList::GetCanvas(int ListIndex) const
{
    const TUCLBitmapListItem* item = Item(ListIndex);
    return item ? &item->Bitmap() : nullptr;
}

TRect TUCLBitmapList::GetImageRect(int ListIndex, int) const
{
    const QImage* bitmap = ItemBitmap(ListIndex);
    return bitmap ? TRect{0, 0, bitmap->width(), bitmap->height()} : TRect{};
}

int TUCLBitmapList::GetSize(int ListIndex, int Kind) const
{
    const QImage* bitmap = ItemBitmap(ListIndex);
    if (!bitmap)
        return 0;
    // A 32 by 16 bitmap gives 32 for Kind 0, 16 for Kind 1 and 0 for any other Kind.
    return Kind == 0 ? bitmap->width() : Kind == 1 ? bitmap->height() : 0;
}

int TUCLBitmapList::GetCount(int ListIndex) const
{
    return ItemBitmap(ListIndex) ? 1 : 0;
}

bool TUCLBitmapList::IsValid(int ListIndex, int) const
{
    return ItemBitmap(ListIndex) != nullptr;
}

// Without a bitmap the caller's image is left untouched, so it should start out as a null image.
void TUCLBitmapList::GetBitmap(int ListIndex, int, QImage* Bitmap) const
{
    if (const QImage* bitmap = ItemBitmap(ListIndex); bitmap && Bitmap)
        *Bitmap = *bitmap;
}

QList<QRgb> TUCLBitmapList::GetPalette(int ListIndex) const
{
    const QImage* bitmap = ItemBitmap(ListIndex);
    return bitmap ? bitmap->colorTable() : QList<QRgb>();
}

TColor TUCLBitmapList::GetTransparentColor(int ListIndex, int) const
{
    const QImage* bitmap = ItemBitmap(ListIndex);
    // The bottom left pixel sets the transparent colour: in a 16 by 16 bitmap that is the pixel at
    // 0, 15.
    return bitmap ? QColorToColor(bitmap->pixelColor(0, bitmap->height() - 1)) : NoImageColour;
}

TColor TUCLBitmapList::GetPixel(TPoint Point, int ListIndex, int) const
{
    const QImage* bitmap = ItemBitmap(ListIndex);
    if (!bitmap || !bitmap->valid(Point.X, Point.Y))
        return NoImageColour;
    return QColorToColor(bitmap->pixelColor(Point.X, Point.Y));
}

void TUCLBitmapList::Draw(QPainter& Canvas, int X, int Y, int ListIndex, int) const
{
    if (const QImage* bitmap = ItemBitmap(ListIndex))
        Canvas.drawImage(QPoint(X, Y), *bitmap);
}

void TUCLBitmapList::DrawInRect(QPainter& Canvas, const TRect& Rect, unsigned Flags, int ListIndex, int,
                                TRect& OutRect) const
{
    // Cleared first, so that a missing bitmap doesn't leave the caller with a rectangle from an
    // earlier call.
    OutRect = TRect{};
    if (const QImage* bitmap = ItemBitmap(ListIndex))
        OutRect = DrawGlyph(Canvas, Rect, *bitmap, GetImageRect(ListIndex, 0), Flags,
                            GetTransparentColor(ListIndex, 0), nullptr);
}

void TUCLBitmapList::DrawClipped(QPainter& Canvas, const TRect& Rect, unsigned Flags, TPoint Offset,
                                 TColor Color, int ListIndex, int) const
{
    const QImage* bitmap = ItemBitmap(ListIndex);
    if (!bitmap)
        return;
    Canvas.save();
    // Offset moves the clip but not the glyph. With Rect from x 10 to 42 and Offset.X 4, the clip
    // runs from 14 to 46 while the glyph is still laid out from 10. Intersecting keeps any clip
    // the painter already had.
    if (Flags & 0x0001)
        Canvas.setClipRect(QRect(Rect.Left + Offset.X, Rect.Top + Offset.Y, Rect.Width(), Rect.Height()),
                           Qt::IntersectClip);
    DrawGlyph(Canvas, Rect, *bitmap, GetImageRect(ListIndex, 0), Flags, Color, nullptr);
    Canvas.restore();
}
