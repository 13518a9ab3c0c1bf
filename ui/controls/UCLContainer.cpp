/*
 * Stores lists of data items and moves them to and from streams and indexed container files. A
 * container creates items through ItemClass, owns them as their QObject parent and keeps them in
 * FItems; a dying item takes itself out through Forget. SaveToStream and LoadFromStream walk all
 * items in order, optionally with a table of offsets. ReadContainerFileHeader and
 * LoadItemFromContainerFile use such a table to fetch one item without reading the others.
 */
#include "ui/controls/UCLContainer.h"

#include "platform/TextLanguage.h"
#include "ui/controls/UCLStreamUtils.h"

#include <algorithm>
#include <cstring>

namespace {

// Indexed by TUCLContainerType, like Extensions below, so both must keep the order of that enum.
const char* const Signatures[] = {"UCLIML30", "UCLBML30", "UCLWVL30", "UCLSLL30", "UCLGLL50", "UCLRTL50"};
const char* const Extensions[] = {"iml", "bmp", "wav", "txt", "*", "rtf"};
constexpr int SignatureLength = 8;

Int64 RemainingBytes(TStream& stream)
{
    return std::max<Int64>(0, stream.Size() - stream.Position());
}

// A count read from a stream must leave at least bytesEach bytes per entry.
void CheckCount(TStream& stream, Integer count, Int64 bytesEach)
{
    // The product is formed in 64 bits: a count of 0x40000000 at 4 bytes each would wrap to 0 in
    // 32 bits and pass.
    if (count < 0 || Int64(count) * bytesEach > RemainingBytes(stream))
        throw EReadError(SReadError);
}

}   // namespace

int SavePixelFormatColours(TUCLSavePixelFormat format)
{
    switch (format) {
    case TUCLSavePixelFormat::spfMono: return 2;
    case TUCLSavePixelFormat::spf4bit: return 16;
    case TUCLSavePixelFormat::spf8bit: return 256;
    case TUCLSavePixelFormat::spf16bit: return 65536;
    default: return OwnBitmapForm;
    }
}

Byte SavePixelFormatFlag(TUCLSavePixelFormat format)
{
    switch (format) {
    case TUCLSavePixelFormat::spfMono: return 0x10;
    case TUCLSavePixelFormat::spf4bit: return 0x20;
    case TUCLSavePixelFormat::spf8bit: return 0x40;
    case TUCLSavePixelFormat::spf16bit: return 0x80;
    default: return 0;
    }
}

// Tests run from the lowest bit up, so 0x60 gives spf4bit. The low four bits belong to the item
// flags and are ignored.
TUCLSavePixelFormat SavePixelFormatFromFlags(Byte flags)
{
    if (flags & 0x10)
        return TUCLSavePixelFormat::spfMono;
    if (flags & 0x20)
        return TUCLSavePixelFormat::spf4bit;
    if (flags & 0x40)
        return TUCLSavePixelFormat::spf8bit;
    if (flags & 0x80)
        return TUCLSavePixelFormat::spf16bit;
    return TUCLSavePixelFormat::spfDefault;
}

// --- TUCLListItem ---

TUCLListItem::~TUCLListItem()
{
    // An item deleted directly leaves no dangling pointer in the list this way.
    if (TUCLCustomContainer* owner = Container())
        owner->Forget(this);
}

// A compressed item with Ident 7 and no description gives 0x05. Empty fields set no bit and take
// no space in the stream.
Byte TUCLListItem::GetFlags() const
{
    Byte flags = 0;
    if (Compressed)
        flags |= ifCompressed;
    if (!Description.empty())
        flags |= ifDescription;
    if (Ident != 0)
        flags |= ifIdent;
    return flags;
}

void TUCLListItem::WriteHeader(TStream& Stream) const
{
    // The flags go first because ReadHeader needs them to know which fields follow; the order,
    // description before ident, must match there.
    const Byte flags = GetFlags();
    WriteStreamByte(Stream, flags);
    if (flags & ifDescription)
        WriteStreamShortString(Stream, Description);
    if (flags & ifIdent)
        WriteStreamInteger(Stream, Ident);
}

Byte TUCLListItem::ReadHeader(TStream& Stream)
{
    const Byte flags = ReadStreamByte(Stream);
    Compressed = flags & ifCompressed;
    // A field the flags don't announce is reset, so an item that is read again keeps no old value.
    Description = (flags & ifDescription) ? ReadStreamShortString(Stream) : AnsiString();
    Ident = (flags & ifIdent) ? Word(ReadStreamInteger(Stream)) : Word(0);
    return flags;
}

void TUCLListItem::AssignHeader(const TUCLListItem& Source)
{
    Compressed = Source.Compressed;
    Description = Source.Description;
    Ident = Source.Ident;
}

void TUCLListItem::Changed()
{
    TUCLCustomComponent::Changed();
    if (TUCLCustomContainer* owner = Container(); owner && owner->OnChange)
        owner->OnChange(this);
}

TUCLCustomContainer* TUCLListItem::Container() const
{
    return dynamic_cast<TUCLCustomContainer*>(parent());
}

// --- TUCLCustomContainer ---

TUCLCustomContainer::~TUCLCustomContainer()
{
    std::vector<TUCLListItem*> items;
    // Each delete calls Forget, which would erase from FItems during the loop; after the swap it
    // finds an empty list.
    items.swap(FItems);
    for (TUCLListItem* item : items)
        delete item;
}

TUCLListItem* TUCLCustomContainer::GetItem(int Index) const
{
    return Index >= 0 && Index < int(FItems.size()) ? FItems[std::size_t(Index)] : nullptr;
}

TUCLListItem* TUCLCustomContainer::NewItem()
{
    TUCLListItem* item = nullptr;
    if (ItemClass && ItemClass->Create) {
        TPersistent* created = ItemClass->Create(*ItemClass);
        // A class that doesn't derive from TUCLListItem is freed here and then reported by the
        // exception below.
        item = dynamic_cast<TUCLListItem*>(created);
        if (!item)
            delete created;
    }
    if (!item)
        throw EInvalidOperation(AnsiString(ClassName()) + ": Invalid Owner or List");
    // Container() finds the owner through this parent, and both Forget and the change event depend
    // on it.
    item->setParent(this);
    item->Compressed = DefaultCompressed;
    return item;
}

int TUCLCustomContainer::AddItem(TUCLListItem* Item)
{
    // Only a new item gets the container's defaults; one handed in keeps its own Compressed
    // setting.
    if (!Item)
        Item = NewItem();
    else
        Item->setParent(this);
    FItems.push_back(Item);
    Changed();
    return int(FItems.size()) - 1;
}

void TUCLCustomContainer::ClearItems()
{
    std::vector<TUCLListItem*> items;
    // Swapped out first for the same reason as in the destructor; listeners hear of one change,
    // when the list is already empty.
    items.swap(FItems);
    for (TUCLListItem* item : items)
        delete item;
    Changed();
}

void TUCLCustomContainer::CopyItems(const TUCLCustomContainer& Source)
{
    for (int k = 0; k < Source.Count(); ++k) {
        TUCLListItem* item = NewItem();
        // Listed before it is filled, so the container already holds the item if AssignItem
        // raises.
        FItems.push_back(item);
        AssignItem(*item, *Source.GetItem(k));
    }
    Changed();
}

void TUCLCustomContainer::Assign(const TUCLCustomContainer& Source)
{
    // Clearing first would destroy the very items to be copied.
    if (&Source == this)
        return;
    BeginUpdate();
    ClearItems();
    // Set before CopyItems because NewItem hands it to each new item. ItemClass is not copied, so
    // the copies are of this container's own class.
    DefaultCompressed = Source.DefaultCompressed;
    CopyItems(Source);
    EndUpdate(true);
}

void TUCLCustomContainer::Forget(TUCLListItem* Item)
{
    // An item that is not listed changes nothing, which the clean-up in LoadFromStream relies on.
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
}

void TUCLCustomContainer::SaveToStream(TStream& Stream, bool WithIndex)
{
    const Integer count = Integer(FItems.size());
    WriteStreamInteger(Stream, count);
    if (!WithIndex || count == 0) {
        for (TUCLListItem* item : FItems)
            item->WriteData(Stream);
        return;
    }
    // Zeros hold the table's place until the offsets are known. With the count written at position
    // 9, the table starts at 13 and two items make the first offset 21; if that item takes 30
    // bytes, the second is 51.
    const Int64 tablePos = Stream.Position();
    for (Integer k = 0; k < count; ++k)
        WriteStreamInteger(Stream, 0);
    std::vector<Integer> offsets;
    for (TUCLListItem* item : FItems) {
        offsets.push_back(Integer(Stream.Position()));
        item->WriteData(Stream);
    }
    const Int64 end = Stream.Position();
    Stream.SetPosition(tablePos);
    for (Integer offset : offsets)
        WriteStreamInteger(Stream, offset);
    // Back to the end, so that whatever the caller writes next follows the items.
    Stream.SetPosition(end);
}

void TUCLCustomContainer::LoadFromStream(TStream& Stream, bool WithIndex)
{
    // Read into fresh items first, so damaged data leaves the container as it was.
    std::vector<TUCLListItem*> loaded;
    try {
        const Integer count = ReadStreamInteger(Stream);
        CheckCount(Stream, count, 1);   // every item holds at least its header byte
        if (WithIndex && count > 0) {
            CheckCount(Stream, count, 4);
            // The table is skipped, as the items follow one another and are read in sequence.
            Stream.Seek(Int64(count) * 4, TSeekOrigin::soCurrent);
        }
        for (Integer k = 0; k < count; ++k) {
            // Stored before ReadData runs, so the handler below also frees the item that failed.
            loaded.push_back(NewItem());
            loaded.back()->ReadData(Stream);
        }
    } catch (...) {
        for (TUCLListItem* item : loaded)
            delete item;
        throw;
    }
    // Everything has been read by now, so only here do the old items go.
    BeginUpdate();
    ClearItems();
    FItems = std::move(loaded);
    EndUpdate(true);
}

// --- container files ---

const char* ContainerFileSignature(int Type)
{
    return Type >= 0 && Type < ctUnknown ? Signatures[Type] : nullptr;
}

AnsiString ContainerFileExt(int Type, bool WithDot)
{
    if (Type < 0 || Type >= ctUnknown)
        return {};
    // ctWaveList with the dot gives ".wav"; a type out of range gives an empty text without a dot.
    return (WithDot ? "." : "") + AnsiString(Extensions[Type]);
}

int ReadContainerFileHeader(const std::string& FileName, Integer& Count, std::vector<Integer>* Offsets)
{
    TFileStream file(FileName, TFileMode::fmOpenRead);
    // The signature field is always 9 bytes: a length byte and 8 characters.
    char signature[SignatureLength + 1];
    file.ReadBuffer(signature, sizeof signature);
    int type = ctUnknown;
    // The length byte must be 8, and memcmp is used because the field has no terminating zero.
    for (int t = 0; t < ctUnknown; ++t)
        if (signature[0] == SignatureLength && std::memcmp(signature + 1, Signatures[t], SignatureLength) == 0)
            type = t;
    Count = ReadStreamInteger(file);
    // For an unknown type Offsets stays untouched.
    if (type != ctUnknown && Offsets) {
        CheckCount(file, Count, 4);
        Offsets->clear();
        for (Integer k = 0; k < Count; ++k)
            Offsets->push_back(ReadStreamInteger(file));
    }
    return type;
}

void LoadItemFromContainerFile(const std::string& FileName, int Type, const std::vector<Integer>* Offsets,
                               int Index, TUCLListItem& Item)
{
    std::vector<Integer> read;
    // A caller loading several items can pass the table it already has and save reading the header
    // each time; Type is compared only when the header is read here.
    if (!Offsets) {
        Integer count = 0;
        if (ReadContainerFileHeader(FileName, count, &read) != Type) {
            std::string message = PlatformText<std::string>(SFOpenError, "Cannot open file %s",
                                                            "Impossible d\u2019ouvrir le fichier %s");
            // Every translation must contain %s, or find returns npos and replace raises
            // out_of_range instead.
            message.replace(message.find("%s"), 2, FileName);
            throw std::runtime_error(message);
        }
        Offsets = &read;
    }
    if (Index < 0 || Index >= int(Offsets->size()))
        throw EReadError(SReadError);
    TFileStream file(FileName, TFileMode::fmOpenRead);
    const Integer offset = (*Offsets)[std::size_t(Index)];
    // An offset equal to the file size is refused too, since not even the flags byte would follow.
    // Offsets count from the start of the file.
    if (offset < 0 || offset >= file.Size())
        throw EReadError(SReadError);
    file.SetPosition(offset);
    Item.ReadData(file);
}
