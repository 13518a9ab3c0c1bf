/*
 * Tests the item containers for images, bitmaps, strings and waves, mostly by writing them to a
 * stream and comparing bytes or reading them back. Each item writes its own header and data; a
 * container puts a count and, if asked, an index of positions before its items; a container file
 * adds a signature in front of that. Changes run from item to container, and the container's links
 * hear of its own changes. A recurring rule is that a failed read raises an error and leaves the
 * old content in place.
 */
#include "platform/TextLanguage.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLImageList.h"
#include "ui/controls/UCLLists.h"
#include "ui/controls/UCLProcs.h"
#include "ui/controls/UCLStreamUtils.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Takes int so that numbers above 127 and characters can be mixed in one list without narrowing
// errors.
std::vector<Byte> Bytes(std::initializer_list<int> values)
{
    std::vector<Byte> out;
    for (int v : values)
        out.push_back(Byte(v));
    return out;
}

// Columns in distinct colours, so a copied cell shows where it came from.
QImage Columns(int w, int h)
{
    // The colour depends on the column alone, so comparing one pixel tells which column it was
    // copied from.
    QImage image(w, h, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            image.setPixel(x, y, qRgb(x * 7 % 256, 100, 255 - x % 256));
    return image;
}

// Writes to a new stream, so the result holds this item's bytes and nothing before them.
std::vector<Byte> ItemBytes(TUCLListItem& item)
{
    TMemoryStream s;
    item.WriteData(s);
    return s.Bytes();
}

// Ending exactly at the end of the stream matters as much as the values: items are stored one
// after another, and a read that stops short or runs on would shift every following item.
template <class Item>
void ReadBack(Item& target, TUCLListItem& source)
{
    TMemoryStream s(ItemBytes(source));
    target.ReadData(s);
    EXPECT_EQ(s.Position(), s.Size());
}

}   // namespace

// All images share one strip. With 16 pixel cells and growth in steps of four, the strip is 64
// wide for one to four images and 128 from the fifth on.
TEST(ImageListItem, AddCopiesTheFirstCellAndGrowsByAllocBy)
{
    TUCLImageListItem item;
    EXPECT_EQ(item.Count(), 0);
    const QImage wide = Columns(32, 16);
    EXPECT_EQ(item.Add(&wide, nullptr), 0);
    EXPECT_EQ(item.Count(), 1);
    // The source is 32 wide, two cells, but one Add takes one slot and fills it from the first
    // cell.
    EXPECT_EQ(item.Images().pixel(5, 3), wide.pixel(5, 3));
    EXPECT_EQ(item.Images().width(), 64);
    for (int k = 1; k < 4; ++k)
        item.Add(&wide, nullptr);
    EXPECT_EQ(item.Images().width(), 64);
    item.Add(&wide, nullptr);
    EXPECT_EQ(item.Images().width(), 128);
    // The fifth slot starts behind four cells of 16 pixels.
    EXPECT_EQ(item.Slots()[4].X, 64);
}

TEST(ImageListItem, SizesAreChecked)
{
    EXPECT_THROW(TUCLImageListItem(0, 5), EInvalidGraphicOperation);
    TUCLImageListItem item;
    const QImage tall = Columns(16, 17);
    // 20 is no multiple of the cell width 16, and the 17 rows of the other image do not match the
    // cell height.
    const QImage odd = Columns(20, 16);
    EXPECT_THROW(item.Add(&tall, nullptr), EInvalidGraphicOperation);
    EXPECT_THROW(item.Add(&odd, nullptr), EInvalidGraphicOperation);
    EXPECT_THROW(item.Replace(3, &odd, nullptr), EInvalidGraphicOperation);
    // The size check has to come before a slot is taken, or a refused image would leave an empty
    // slot behind.
    EXPECT_EQ(item.Count(), 0);
}

TEST(ImageListItem, StripStopsAt32768Pixels)
{
    TUCLImageListItem item;
    // Larger steps mean the strip is enlarged 32 times instead of 512.
    item.AllocBy = 64;
    for (int k = 0; k < 2048; ++k)
        item.Add(nullptr, nullptr);
    // 2048 cells of 16 pixels make exactly 32768, which still fits; the next one would pass the
    // limit. An Add without an image takes up a slot as well.
    EXPECT_EQ(item.Count(), 2048);
    try {
        item.Add(nullptr, nullptr);
        FAIL() << "2049 images of width 16 fit";
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), STooManyImages);
    }
    EXPECT_EQ(item.Count(), 2048);
}

TEST(ImageListItem, NewSizeRemovesTheImagesAndInvalidSizesAreIgnored)
{
    TUCLImageListItem item;
    int changes = 0;
    item.OnChange = [&](TPersistent*) { ++changes; };
    const QImage image = Columns(16, 16);
    item.Add(&image, nullptr);
    // Add has signalled already. From here on only the size calls count.
    changes = 0;
    // Neither the present width nor 0 may cost the user the images.
    item.SetWidth(16);
    item.SetWidth(0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(item.Count(), 1);
    // The cells of the strip no longer fit a new size, so the item drops its images and signals.
    item.SetWidth(24);
    EXPECT_EQ(item.Count(), 0);
    EXPECT_EQ(item.Width(), 24);
    EXPECT_GT(changes, 0);
}

TEST(ImageListItem, EmptyItemIsHeaderFourValuesAndCountZero)
{
    TUCLImageListItem item;
    // The two 16s and the 4 are stored as four bytes each, low byte first, behind a header byte.
    // Values left at their defaults add no bytes.
    EXPECT_EQ(ItemBytes(item), Bytes({0x00, 16, 0, 0, 0, 16, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    item.Description = "Pfeile";
    item.Ident = 7;
    item.PixelFormat = TUCLSavePixelFormat::spf8bit;
    // A description adds a length byte and its characters, and the Ident four bytes, both before
    // the sizes. The pixel format shows up only in the header byte, so the rest of the data equals
    // that of the empty item.
    EXPECT_EQ(ItemBytes(item), Bytes({0x46, 6, 'P', 'f', 'e', 'i', 'l', 'e', 7, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0,
                                      4, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ImageListItem, ImagesAndMasksRoundTripInEveryForm)
{
    QImage mask(16, 16, QImage::Format_RGB32);
    // A black mask with a white diagonal is not symmetric in colour, so a lost or inverted mask
    // can be told from the right one.
    mask.fill(Qt::black);
    for (int y = 0; y < 16; ++y)
        mask.setPixel(y, y, qRgb(255, 255, 255));
    const QImage images = Columns(48, 16);
    for (bool compressed : {false, true})
        for (auto format : {TUCLSavePixelFormat::spfDefault, TUCLSavePixelFormat::spf8bit}) {
            TUCLImageListItem item;
            item.SetMasked(true);
            item.Compressed = compressed;
            item.PixelFormat = format;
            item.Add(&images, &mask);
            // The second image has no mask of its own, which a masked item must also store and
            // read.
            item.Add(&images, nullptr);
            // A different cell size at the start shows that reading takes the size from the data.
            TUCLImageListItem back(5, 5);
            ReadBack(back, item);
            ASSERT_EQ(back.Count(), 2);
            EXPECT_EQ(back.Width(), 16);
            EXPECT_TRUE(back.Masked());
            EXPECT_EQ(back.Compressed, compressed);
            EXPECT_EQ(back.PixelFormat, format);
            EXPECT_EQ(back.Images().pixel(3, 3), images.pixel(3, 3));
            EXPECT_EQ(back.MaskImages().pixelIndex(4, 4), item.MaskImages().pixelIndex(4, 4));
            // Guards against both masks being blank: a pixel on the diagonal must differ from its
            // neighbour.
            EXPECT_NE(back.MaskImages().pixelIndex(4, 4), back.MaskImages().pixelIndex(5, 4));
        }
}

TEST(ImageListItem, DamagedDataRaisesAndKeepsTheImages)
{
    TUCLImageListItem item;
    const QImage image = Columns(16, 16);
    item.Add(&image, nullptr);
    std::vector<Byte> bytes = ItemBytes(item);
    struct Case {
        const char* name;
        std::size_t at;
        Byte value;
        bool cut;
    };
    // The item has neither description nor Ident, so its sizes follow the header byte directly.
    // The cases turn a size of 16 into 0, claim far more images than the one stored, and drop the
    // last 10 bytes.
    for (const Case& c : {Case{"width 0", 5, 0, false}, Case{"count too large", 14, 0x7F, false},
                          Case{"bitmap cut short", bytes.size() - 10, 0, true}}) {
        std::vector<Byte> bad = bytes;
        if (c.cut)
            bad.resize(c.at);
        else
            bad[c.at] = c.value;
        TMemoryStream s(bad);
        EXPECT_THROW(item.ReadData(s), EReadError) << c.name;
        // The same item goes through all cases, so each failed read must also leave it fit for the
        // next.
        EXPECT_EQ(item.Count(), 1) << c.name;
    }
}

TEST(ImageListItem, MaskedImagesLeaveTheBackgroundWhereTheMaskIsWhite)
{
    TUCLImageListItem item(4, 1);
    item.SetMasked(true);
    QImage bitmap(4, 1, QImage::Format_RGB32);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb magenta = qRgb(255, 0, 255);
    // Even columns are red and odd ones magenta, the colour named as transparent below.
    for (int x = 0; x < 4; ++x)
        bitmap.setPixel(x, 0, x % 2 ? magenta : red);
    item.ReplaceMasked(item.NewSlot(), bitmap, QColorToColor(QColor(magenta)));

    QImage canvas(4, 1, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 0, 255));
    {
        // The block ends the painter before the canvas is read.
        QPainter p(&canvas);
        item.Draw(p, 0, 0, 0);
    }
    EXPECT_EQ(canvas.pixel(0, 0), red);
    EXPECT_EQ(canvas.pixel(1, 0), qRgb(0, 0, 255));
}

TEST(Container, ItemsNotifyTheContainerAndLinksFollowChanges)
{
    TUCLImageList list;
    std::vector<TPersistent*> senders;
    list.OnChange = [&](TPersistent* s) { senders.push_back(s); };
    TUCLChangeLink link;
    int linkCalls = 0;
    // Adds 1 only if the link is called with the list itself as sender.
    link.OnChange = [&](TPersistent* s) { linkCalls += s == &list; };
    list.AddLink(&link);

    list.AddItem();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(linkCalls, 1);
    senders.clear();
    list.Item(0)->SetWidth(8);
    // The container's handler gets the item as sender, so it can tell which one changed.
    EXPECT_EQ(senders, (std::vector<TPersistent*>{list.Item(0)}));
    EXPECT_EQ(linkCalls, 1);   // an item change is not passed to the links

    // The container hears of every item change, grouped or not.
    senders.clear();
    list.Item(0)->BeginUpdate();
    list.Item(0)->SetHeight(8);
    list.Item(0)->EndUpdate(true);
    // One call comes from SetHeight inside the group and one from EndUpdate. Grouping holds back
    // the item's own notification, not the one to its container.
    EXPECT_EQ(senders.size(), 2u);

    delete list.Item(0);       // a freed item leaves the list
    EXPECT_EQ(list.Count(), 0);
}

TEST(Container, NewItemsTakeTheContainerDefaultsAndAssignCopiesEverything)
{
    TUCLBitmapList source;
    // The defaults must be set before AddItem, since the test looks for them in the item that call
    // creates.
    source.DefaultCompressed = true;
    source.DefaultPixelFormat = TUCLSavePixelFormat::spf4bit;
    source.AddItem();
    EXPECT_TRUE(source.Item(0)->Compressed);
    EXPECT_EQ(source.Item(0)->PixelFormat, TUCLSavePixelFormat::spf4bit);
    source.Item(0)->SetBitmap(Columns(3, 2));
    source.Item(0)->Description = "eins";

    TUCLBitmapList copy;
    // The target starts with more items than the source, so a count of 1 afterwards shows that
    // Assign replaces instead of appending.
    copy.AddItem();
    copy.AddItem();
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_TRUE(copy.DefaultCompressed);
    EXPECT_EQ(copy.DefaultPixelFormat, TUCLSavePixelFormat::spf4bit);
    EXPECT_EQ(copy.Item(0)->Description, "eins");
    EXPECT_EQ(copy.Item(0)->Bitmap().pixel(2, 1), source.Item(0)->Bitmap().pixel(2, 1));
}

TEST(Container, IndexHoldsAbsolutePositionsAndDamageKeepsTheItems)
{
    TUCLStringList list;
    // Each string is stored with a line end: "a" takes 3 bytes, plus four for the length and one
    // for the header, which makes 8. That is why the second offset is 13 + 8 = 21.
    for (const char* text : {"a", "bc"}) {
        auto* item = static_cast<TUCLStringListItem*>(list.GetItem(list.AddItem()));
        item->SetItems({text});
    }
    TMemoryStream s;
    WriteStreamByte(s, 0xEE);   // the positions count from the stream's start
    list.SaveToStream(s, true);
    // 0xEE | count 2 | offsets 13, 21 | item "a": 08 + sized block (7) | item "bc": 08 + block (8)
    EXPECT_EQ(s.Bytes(), Bytes({0xEE, 2, 0, 0, 0, 13, 0, 0, 0, 21, 0, 0, 0, 0x08, 3, 0, 0, 0, 'a', '\r', '\n',
                                0x08, 4, 0, 0, 0, 'b', 'c', '\r', '\n'}));

    TUCLStringList back;
    // Skips the extra byte, so loading begins at the count while the stored positions still refer
    // to the stream's start.
    s.SetPosition(1);
    back.LoadFromStream(s, true);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Item(1)->Items(), (std::vector<AnsiString>{"bc"}));

    std::vector<Byte> bad(s.Bytes().begin() + 1, s.Bytes().end());
    bad[0] = 0xFF;   // an item count the stream cannot hold
    TMemoryStream damaged(bad);
    EXPECT_THROW(back.LoadFromStream(damaged, true), EReadError);
    // Puts the right count back, so that only the missing end can cause the next error.
    bad[0] = 2;
    bad.resize(bad.size() - 3);   // the last item cut short
    TMemoryStream cut(bad);
    EXPECT_THROW(back.LoadFromStream(cut, true), EReadError);
    // Both failed loads came after a good one, whose two items must still be there.
    EXPECT_EQ(back.Count(), 2);
}

TEST(ContainerFile, ItemsAreReadBackByTypeAndIndex)
{
    QTemporaryDir dir;
    const std::string name = dir.filePath("bilder.bmp").toStdString();
    TUCLBitmapList list;
    for (int k = 0; k < 3; ++k) {
        auto* item = list.Item(list.AddItem());
        // The widths 2, 3 and 4 identify the items when they are read back.
        item->SetBitmap(Columns(2 + k, 2));
        item->Ident = Word(k);
    }
    {
        // The block closes the file before the header is read from it.
        TFileStream file(name, TFileMode::fmCreate);
        WriteStreamShortString(file, ContainerFileSignature(ctBitmapList));
        list.SaveToStream(file, true);
    }
    Integer count = 0;
    std::vector<Integer> offsets;
    EXPECT_EQ(ReadContainerFileHeader(name, count, &offsets), ctBitmapList);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(offsets.size(), 3u);
    // The signature takes 9 bytes (a length byte and 8 characters), the count 4 and three offsets
    // 12, so the first item starts at 25.
    EXPECT_EQ(offsets[0], 9 + 4 + 12);

    TUCLBitmapListItem item;
    LoadItemFromContainerFile(name, ctBitmapList, &offsets, 2, item);
    EXPECT_EQ(item.Bitmap().width(), 4);
    // Without offsets the item must still be found, here the second with its width of 3.
    LoadItemFromContainerFile(name, ctBitmapList, nullptr, 1, item);
    EXPECT_EQ(item.Bitmap().width(), 3);
    // Three items end at index 2, so index 3 is refused.
    EXPECT_THROW(LoadItemFromContainerFile(name, ctBitmapList, nullptr, 3, item), EReadError);

    // A list without items of its own takes them from the container file by Ident.
    TUCLBitmapList external;
    external.SourceKind = TUCLContainerSource::csContainerFile;
    external.PathPrefix = ppFixed;
    external.SourceFileName = name;
    external.AddItem();
    // The Ident, not the position, picks the item: entry 0 of the list shows the stored bitmap
    // with Ident 2, which is 4 wide.
    external.Item(0)->Ident = 2;
    EXPECT_EQ(external.GetSize(0, 0), 4);

    EXPECT_EQ(ContainerFileExt(ctWaveList, true), ".wav");
    EXPECT_EQ(ContainerFileExt(ctStringList, false), "txt");
}

// An unknown signature is no error while the header is read, and the count behind it is still
// returned. Only loading an item is refused.
TEST(ContainerFile, UnknownSignatureIsTypeSixAndRefusesItems)
{
    QTemporaryDir dir;
    const std::string name = dir.filePath("fremd.iml").toStdString();
    {
        TFileStream file(name, TFileMode::fmCreate);
        WriteStreamShortString(file, "UCLXXX30");
        WriteStreamInteger(file, 1);
        WriteStreamInteger(file, 13);
        WriteStreamByte(file, 0);
    }
    Integer count = 0;
    EXPECT_EQ(ReadContainerFileHeader(name, count, nullptr), ctUnknown);
    EXPECT_EQ(count, 1);
    {
        // A longer first string: the count still follows the 9 signature bytes.
        TFileStream file(name, TFileMode::fmCreate);
        // The text has more than 8 characters, so a reader that trusted its length byte would look
        // for the count too far on.
        WriteStreamShortString(file, "UCLIML30 and more");
    }
    EXPECT_EQ(ReadContainerFileHeader(name, count, nullptr), ctUnknown);
    // The bytes 20 61 6E 64, read low byte first, give 0x646E6120.
    EXPECT_EQ(count, 0x646E6120);   // " and" read as the count
    {
        TFileStream file(name, TFileMode::fmCreate);
        WriteStreamShortString(file, "UCLXXX30");
        WriteStreamInteger(file, 1);
        WriteStreamInteger(file, 13);
        WriteStreamByte(file, 0);
    }
    TUCLImageListItem item;
    try {
        LoadItemFromContainerFile(name, ctImageList, nullptr, 0, item);
        FAIL();
    } catch (const std::runtime_error& e) {
        // Without a language source the message is in German, and its umlaut is UTF-8 whatever the
        // encoding of the source text.
        EXPECT_EQ(std::string(e.what()), "Datei " + name + " kann nicht geöffnet werden"_utf8);
    }
    // In the program's language.
    SetTextLanguageSource([] { return 1; });
    try {
        LoadItemFromContainerFile(name, ctImageList, nullptr, 0, item);
        // FAIL would return at once and skip the reset below, leaving later tests with English
        // texts.
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + name);
    }
    SetTextLanguageSource(nullptr);
}

TEST(DataItems, HeadersAndEmptyItems)
{
    TUCLStringListItem strings;
    // With nothing set, an item is its header byte alone.
    EXPECT_EQ(ItemBytes(strings), Bytes({0x00}));
    strings.Description = std::string(300, 'd');
    TUCLStringListItem back;
    ReadBack(back, strings);
    // The length is stored in one byte, so a description is cut to 255 characters.
    EXPECT_EQ(back.Description, std::string(255, 'd'));

    TUCLWaveListItem wave;   // an empty wave still writes its block
    // The header byte is followed by a block length of 0. Unlike the empty string item, a wave
    // item never leaves its block out.
    EXPECT_EQ(ItemBytes(wave), Bytes({0x00, 0, 0, 0, 0}));
}

TEST(DataItems, BitmapItemsKeepTheirPixelFormat)
{
    QImage colourful(30, 10, QImage::Format_RGB32);
    // Gives 300 different colours, more than a palette of 256 can hold, so saving with 8 bits has
    // to reduce them.
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 10; ++y)
            colourful.setPixel(x, y, qRgb(x * 8, y * 25, (x * y) % 256));
    TUCLBitmapListItem item;
    item.PixelFormat = TUCLSavePixelFormat::spf8bit;
    item.SetBitmap(colourful);
    TUCLBitmapListItem back;
    ReadBack(back, item);
    EXPECT_EQ(back.PixelFormat, TUCLSavePixelFormat::spf8bit);
    EXPECT_EQ(back.Bitmap().size(), colourful.size());
    EXPECT_LE(back.Bitmap().colorCount(), 256);
    // A true-colour image reports 0 colours, so a count from 1 to 256 shows that a palette image
    // came back.
    EXPECT_GT(back.Bitmap().colorCount(), 0);
}

TEST(DataItems, SixteenColourBitmapStaysA523ByteItem)
{
    // The settings dialog's meter pictures: 25 x 25 in 16 colours, stored in their own form.
    QImage meter(25, 25, QImage::Format_RGB32);
    meter.fill(qRgb(192, 192, 192));
    for (int k = 0; k < 25; ++k)
        meter.setPixel(k, k, qRgb(0, 0, 0));
    TUCLBitmapListItem item;
    // Goes through a 16-colour BMP first, because the item is to keep the bitmap's own format; the
    // drawn image itself is true colour.
    item.SetBitmap(BitmapFromBMPFile(BuildDIBFile(meter, 16)));
    const std::vector<Byte> bytes = ItemBytes(item);
    // A row of 25 pixels at 4 bits is padded to 16 bytes. That gives 14 + 40 bytes of headers, 64
    // of palette and 25 * 16 = 400 of pixels, 518 in all, plus the item's header byte and 4 length
    // bytes.
    ASSERT_EQ(bytes.size(), 523u);
    EXPECT_EQ(bytes[0], 0x08);
    EXPECT_EQ(bytes[1] | bytes[2] << 8, 518);
}

TEST(BitmapList, AnswersForMissingImagesAreNeutral)
{
    TUCLBitmapList list;
    list.AddItem();   // an empty item
    // Index 0 is an item without a picture; 1 and 5 lie outside the list. All three get the same
    // answers, so callers need no check of their own: sizes of 0 and the colour white.
    for (int index : {0, 1, 5}) {
        EXPECT_EQ(list.GetSize(index, 0), 0);
        EXPECT_EQ(list.GetSize(index, 1), 0);
        EXPECT_EQ(list.GetCount(index), 0);
        EXPECT_FALSE(list.IsValid(index, 0));
        EXPECT_TRUE(list.GetPalette(index).isEmpty());
        EXPECT_EQ(list.GetTransparentColor(index, 0), 0xFFFFFF);
        EXPECT_EQ(list.GetPixel(TPoint{0, 0}, index, 0), 0xFFFFFF);
    }
    list.Item(0)->SetBitmap(Columns(6, 4));
    EXPECT_EQ(list.GetCount(0), 1);
    EXPECT_EQ(list.GetSize(0, 0), 6);
    // The second argument picks the dimension, 0 for width and 1 for height; any other value
    // yields 0 instead of an error.
    EXPECT_EQ(list.GetSize(0, 2), 0);
    // The transparent colour is taken from the bottom left pixel, row 3 of 4.
    EXPECT_EQ(list.GetTransparentColor(0, 0), QColorToColor(Columns(6, 4).pixelColor(0, 3)));
}

TEST(Wave, OnlyWaveDataIsAccepted)
{
    // Only the two tags are filled in. The size field between them stays 0 and the data is
    // accepted all the same.
    std::vector<Byte> header(44, 0);
    std::memcpy(header.data(), "RIFF", 4);
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    TUCLWave wave;
    TMemoryStream good(header);
    wave.LoadFromStream(good);
    EXPECT_EQ(wave.Size(), 44);

    std::vector<Byte> notRiff = header;
    notRiff[0] = 'X';
    TMemoryStream bad(notRiff);
    EXPECT_THROW(wave.LoadFromStream(bad), EInvalidWave);
    // The refused data must not replace the 44 bytes loaded before.
    EXPECT_EQ(wave.Size(), 44);

    // The RIFF tag is right, but 10 bytes end before the second tag is complete. Data too short to
    // check raises a different error from data that is checked and found wrong.
    TMemoryStream shortRiff(Bytes({'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6}));
    EXPECT_THROW(wave.LoadFromStream(shortRiff), EErrorCheckingWave);

    TUCLWave empty;
    TMemoryStream sized;
    empty.WriteToStream(sized, true);
    // Even an empty wave writes its length when asked for a sized block, so a reader finds where
    // the next item starts.
    EXPECT_EQ(sized.Bytes(), Bytes({0, 0, 0, 0}));
    EXPECT_TRUE(empty.IsEmpty());

    TUCLWaveListItem item;
    item.Compressed = true;
    item.SetWave(wave);
    TUCLWaveListItem back;
    ReadBack(back, item);
    EXPECT_EQ(back.Wave().Data(), header);
}

namespace {

// The shortest wave these tests use: 44 bytes holding both tags and otherwise zeros.
std::vector<Byte> WaveBytes()
{
    std::vector<Byte> header(44, 0);
    std::memcpy(header.data(), "RIFF", 4);
    std::memcpy(header.data() + 8, "WAVEfmt ", 8);
    return header;
}

}   // namespace

// An empty wave must still come back as an item; if it were skipped, all later items would move
// up. The test puts one before and one after a filled wave and tries all four storage forms.
TEST(WaveList, EmptyWavesKeepTheirPlaceInEveryForm)
{
    for (bool compressed : {false, true}) {
        for (bool withIndex : {false, true}) {
            SCOPED_TRACE(testing::Message() << "compressed " << compressed << ", index " << withIndex);
            TUCLWaveList list;
            list.DefaultCompressed = compressed;
            list.AddItem();   // an empty wave
            list.Item(list.AddItem())->Wave().SetData(WaveBytes());
            list.Item(list.AddItem())->Description = "leer";
            TMemoryStream saved;
            list.SaveToStream(saved, withIndex);
            if (!compressed && !withIndex) {
                // Count 4; empty wave 1 + 4; filled wave 1 + 4 + 44; the last item has a header
                // byte, a length byte, the 4 letters of its description and a block length of 4
                // bytes.
                EXPECT_EQ(saved.Size(), 4 + 5 + 49 + 10);
            }

            TUCLWaveList back;
            saved.SetPosition(0);
            back.LoadFromStream(saved, withIndex);
            EXPECT_EQ(saved.Position(), saved.Size());
            ASSERT_EQ(back.Count(), 3);
            EXPECT_TRUE(back.Item(0)->IsEmpty());
            EXPECT_EQ(back.Item(1)->Wave().Data(), WaveBytes());
            EXPECT_TRUE(back.Item(2)->IsEmpty());
            EXPECT_EQ(back.Item(2)->Description, "leer");
            TMemoryStream again;
            back.SaveToStream(again, withIndex);
            // Saving what was read must give the same bytes, so nothing is lost or added by a load
            // and save.
            EXPECT_EQ(again.Bytes(), saved.Bytes());
        }
    }
}

TEST(WaveList, BytesThatAreNoWaveAreAReadErrorAndKeepTheItems)
{
    // Each entry is a stream without index: a count of 1, the item's header byte, the block length
    // and the block itself. The lengths are right, so the error can only come from the content.
    const std::vector<Byte> damaged[] = {
        Bytes({1, 0, 0, 0, 0x08, 4, 0, 0, 0, 'a', 'b', 'c', 'd'}),   // no RIFF tag
        Bytes({1, 0, 0, 0, 0x08, 2, 0, 0, 0, 'R', 'I'}),             // too short to check
    };
    for (const std::vector<Byte>& bytes : damaged) {
        TUCLWaveList list;
        list.Item(list.AddItem())->Wave().SetData(WaveBytes());
        TMemoryStream stream(bytes);
        // A wave on its own raises its own error classes; read through a list, the same damage
        // arrives as a read error like any other.
        EXPECT_THROW(list.LoadFromStream(stream, false), EReadError);
        // The item added above must survive the failed load with its sound.
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Item(0)->Wave().Data(), WaveBytes());
    }
}

TEST(Wave, FilesLoadSaveAndKeepTheirOldContentOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    // Filled with 7 rather than 0 behind the tags, so lost or zeroed content would show in the
    // comparison.
    std::vector<Byte> bytes(60, 7);
    std::memcpy(bytes.data(), "RIFF", 4);
    std::memcpy(bytes.data() + 8, "WAVEfmt ", 8);
    TUCLWave wave;
    wave.SetData(bytes);
    wave.SaveToFile(folder + "klang.wav");
    // No file with the added ending .tmp may remain next to the saved one.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "klang.wav.tmp")));
    // The caller owns the object that CreateFromFile returns.
    std::unique_ptr<TUCLWave> loaded(TUCLWave::CreateFromFile(folder + "klang.wav"));
    EXPECT_EQ(loaded->Data(), bytes);

    // A save into a folder that does not exist raises and writes nothing.
    EXPECT_THROW(wave.SaveToFile(folder + "fehlt/klang.wav"), EStreamError);
    EXPECT_THROW(TUCLWave::CreateFromFile(folder + "fehlt.wav"), EStreamError);

    // A file that is no wave is refused; the held sound stays.
    {
        TFileStream text(folder + "text.wav", TFileMode::fmCreate);
        // These 35 bytes are long enough for both tags to be checked, so the error is the one for
        // wrong content, not the one for data that is too short.
        text.WriteBuffer("kein Klang, nur Text in einer Datei", 35);
    }
    EXPECT_THROW(loaded->LoadFromFile(folder + "text.wav"), EInvalidWave);
    EXPECT_EQ(loaded->Data(), bytes);
    // An empty file clears.
    { TFileStream empty(folder + "leer.wav", TFileMode::fmCreate); }
    loaded->LoadFromFile(folder + "leer.wav");
    EXPECT_TRUE(loaded->IsEmpty());
}
