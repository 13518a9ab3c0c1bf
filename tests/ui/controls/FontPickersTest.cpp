/*
 * Checks the font name and font size pickers: how their lists are filled, how names and sizes are
 * selected, and how a size picker follows a linked name picker. The pickers read their fonts from
 * one global source, which many of the tests replace with a small fixed set. That replacement has
 * to exist before a picker is created, because the picker fills its list at once. Other tests use
 * the installed fonts, and some of these skip themselves when the fonts they need are absent.
 */
#include "ui/controls/UCLFontPickers.h"

#include <QLineEdit>
#include <QTest>

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// A scalable family and a bitmap family with the sizes 8, 10 and 12.
class FakeFonts {
public:
    // Replaces the global font source for the lifetime of this object. Declare it before the
    // pickers, so that they fill from it and are destroyed before it is reset.
    FakeFonts()
    {
        FontSource().Families = [] {
            return std::vector<std::pair<QString, int>>{
                {"Outline Sans", TrueTypeFontType}, {"Fixed Bitmap", RasterFontType}, {"Other Outline", TrueTypeFontType}};
        };
        FontSource().Faces = [](const QString& family) {
            // The sizes are unsorted and 8 occurs twice, so the expected list 8, 10, 12 shows that
            // the picker sorts them and removes duplicates.
            if (family.compare("Fixed Bitmap", Qt::CaseInsensitive) == 0)
                return std::vector<TUCLFontFace>{{false, 10}, {false, 8}, {false, 12}, {false, 8}};
            if (family.contains("Outline"))
                return std::vector<TUCLFontFace>{{true, 0}};
            return std::vector<TUCLFontFace>{};
        };
    }
    // Without the reset, later tests that need the installed fonts would still see the fixed set.
    ~FakeFonts() { ResetFontSource(); }
};

QStringList Items(const TUCLCustomComboBox& combo)
{
    QStringList out;
    for (int k = 0; k < combo.ItemCount(); ++k)
        out << combo.ItemText(k);
    return out;
}

}   // namespace

TEST(FontCombo, SelectsNamesIgnoringCase)
{
    FakeFonts fonts;
    TUCLFontComboBox combo;
    // The list is sorted by name and does not keep the order of the source.
    EXPECT_EQ(Items(combo), (QStringList{"Fixed Bitmap", "Other Outline", "Outline Sans"}));
    int changes = 0;
    combo.OnChange = [&](TPersistent*) { ++changes; };
    combo.SelectFont("outline sans");
    EXPECT_EQ(combo.GetSelectedFont(), "Outline Sans");
    // An unknown name clears the selection and does not keep the old one. That counts as a change
    // too, the second one.
    combo.SelectFont("Nicht Da");
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(changes, 2);

    // The raster family drops out because its type is not TrueType.
    combo.SetOptions(foScreenFonts | foTrueTypeOnly);
    EXPECT_EQ(Items(combo), (QStringList{"Other Outline", "Outline Sans"}));
}

// An item of the font list keeps its drawn name (the recent-entries
// separator of the base paints no item of its own over it).
TEST(FontCombo, ItemShowsItsName)
{
    FakeFonts fonts;
    TUCLFontComboBox combo;
    combo.SetFontColor(clBlack);
    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        combo.DrawItem(painter, 2, QRect(0, 0, 200, 20), false);
    }
    // The far right end of the row is taken as background, and each pixel that differs from it
    // counts as ink. The threshold of 20 leaves room for different fonts.
    const QRgb base = image.pixel(199, 10);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += image.pixel(x, y) != base;
    EXPECT_GT(ink, 20);
}

// The closed box draws the chosen name in the control's font unless
// foDisplaySelectedFont asks for the name's own font.
TEST(FontCombo, SelectedFontInTheClosedBoxFollowsTheOption)
{
    TUCLFontComboBox combo;
    combo.resize(220, 24);
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    combo.setFont(font);
    // The options are set before the name is selected, because changing them can rebuild the list.
    auto fieldWith = [&](TUCLFontCBOptions options) {
        combo.SetOptions(options);
        combo.SelectFont("DejaVu Serif");
        return combo.grab().toImage();
    };
    // Without these two fonts the comparison would prove nothing, so the test stops before it
    // takes the pictures.
    if (combo.findText("DejaVu Serif") < 0 || combo.findText("DejaVu Sans") < 0)
        GTEST_SKIP() << "needs the DejaVu fonts";
    const QImage controlFont = fieldWith(foScreenFonts | foDisplayFont);
    const QImage ownFont = fieldWith(foScreenFonts | foDisplayFont | foDisplaySelectedFont);
    EXPECT_NE(controlFont, ownFont);
}

// Fast mode: every screen font name with no type, kept through Refill and
// option changes; an item learns its TrueType mark when it is drawn.
TEST(FontCombo, FastModeListsBareNames)
{
    {
        FakeFonts fonts;
        TUCLFontComboBox combo;
        combo.SetOptions(foScreenFonts | foTrueTypeOnly);
        EXPECT_EQ(Items(combo), (QStringList{"Other Outline", "Outline Sans"}));
        // Fast mode knows no types, so the TrueType filter that is still set cannot apply and the
        // bitmap family returns to the list.
        combo.SetFastMode(true);
        EXPECT_EQ(Items(combo), (QStringList{"Fixed Bitmap", "Other Outline", "Outline Sans"}));
        for (int k = 0; k < combo.ItemCount(); ++k)
            EXPECT_EQ(combo.ItemObject(k), 0);
        combo.Refill();
        combo.SetOptions(foScreenFonts);
        EXPECT_EQ(combo.ItemCount(), 3);
    }
    // The inner block has ended and restored the real font source, so this picker lists the
    // installed fonts.
    TUCLFontComboBox combo;
    combo.SetFastMode(true);
    const int index = combo.findText("DejaVu Sans");
    if (index < 0)
        GTEST_SKIP() << "needs the DejaVu fonts";
    EXPECT_EQ(combo.ItemObject(index), 0);
    QImage image(200, 20, QImage::Format_RGB32);
    QPainter painter(&image);
    // Drawing needs the type of the font, so it is looked up here and stored in the item, whose
    // value changes from 0 to TrueTypeFontType.
    combo.DrawItem(painter, index, QRect(0, 0, 200, 20), false);
    EXPECT_EQ(combo.ItemObject(index), TrueTypeFontType);
}

TEST(FontCombo, ListsTheSystemFonts)
{
    TUCLFontComboBox combo;
    ASSERT_GT(combo.ItemCount(), 0);
    const QString first = combo.ItemText(0);
    // Works with whatever font comes first on the machine. Selecting it in upper case must still
    // return the spelling of the list.
    combo.SelectFont(first.toUpper());
    EXPECT_EQ(combo.GetSelectedFont(), first);
}

TEST(FontSizeCombo, SizesOfScalableAndBitmapFonts)
{
    FakeFonts fonts;
    TUCLFontSizeComboBox sizes;
    sizes.SetFontName("Outline Sans");
    // A scalable font has no sizes of its own, so a fixed list is offered.
    EXPECT_EQ(Items(sizes), (QStringList{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28",
                                         "36", "48", "72"}));
    sizes.SetFontName("Fixed Bitmap");
    EXPECT_EQ(Items(sizes), (QStringList{"8", "10", "12"}));
}

TEST(FontSizeCombo, SetFontSizeClampsAndFindsTheNearestSize)
{
    // One request and its expected outcome. An index of -1 with a text means that the size is
    // accepted but is not in the list. An empty text means that nothing was set, and GetFontSize
    // then returns -1.
    struct Case {
        const char* name;
        const char* font;
        bool nearest;
        int size;
        QString text;
        int index;
    };
    // Size 11 is equally far from 10 and 12, and the smaller one wins. A scalable font can show 13
    // as it is, so the nearest-size setting does not change it.
    const std::vector<Case> cases = {
        {"0 gives the default", "Outline Sans", false, 0, "10", 2},
        {"1000 gives the default", "Outline Sans", false, 1000, "10", 2},
        {"13 is not listed", "Outline Sans", false, 13, "13", -1},
        {"nearest of two equally near", "Fixed Bitmap", true, 11, "10", 1},
        {"nearest of a scalable font", "Outline Sans", true, 13, "13", -1},
        {"no font name", "", false, 12, "", -1},
    };
    for (const Case& c : cases) {
        FakeFonts fonts;
        TUCLFontSizeComboBox sizes;
        sizes.UseNearestSize = c.nearest;
        sizes.SetFontName(c.font);
        sizes.SetFontSize(c.size);
        EXPECT_EQ(sizes.currentText(), c.text) << c.name;
        EXPECT_EQ(sizes.ItemIndex(), c.index) << c.name;
        EXPECT_EQ(sizes.GetFontSize(), c.text.isEmpty() ? -1 : c.text.toInt()) << c.name;
    }
}

TEST(FontSizeCombo, FollowsTheLinkedFontCombo)
{
    FakeFonts fonts;
    TUCLFontComboBox names;
    TUCLFontSizeComboBox sizes;
    EXPECT_EQ(names.ItemIndex(), -1);   // filling chooses nothing
    sizes.SetFontCombo(&names);
    EXPECT_EQ(sizes.FontCombo(), &names);
    EXPECT_EQ(sizes.FontList(), nullptr);
    names.SelectFont("Outline Sans");
    EXPECT_EQ(names.GetSelectedFont(), "Outline Sans");
    EXPECT_EQ(sizes.FontName(), "Outline Sans");
    sizes.SetFontSize(12);
    // The chosen size survives the change of font because the new font offers it as well. Its
    // index moves to 2 in the shorter list 8, 10, 12.
    names.SelectFont("Fixed Bitmap");   // offers 12 too
    EXPECT_EQ(sizes.ItemCount(), 3);
    EXPECT_EQ(sizes.GetFontSize(), 12);
    EXPECT_EQ(sizes.ItemIndex(), 2);

    TUCLFontListBox list;
    // A size picker follows one source at a time: linking the list box must remove the hook from
    // the combo, or both would set the font name.
    sizes.SetFontList(&list);
    EXPECT_FALSE(names.FontChangeHook);
    list.SelectFont("other outline");
    EXPECT_EQ(sizes.FontName(), "Other Outline");
}

TEST(FontSizeCombo, TypingFollowsTheEditorSetting)
{
    FakeFonts fonts;
    TUCLFontSizeComboBox sizes;
    QTest::keyClicks(&sizes, "12");   // no font yet: every key is refused
    EXPECT_EQ(sizes.currentText(), "");
    sizes.SetFontName("Outline Sans");
    sizes.setEditText("");
    // The letter is refused and the digits around it are kept, which leaves 14.
    QTest::keyClicks(&sizes, "1x4");
    EXPECT_EQ(sizes.currentText(), "14");

    sizes.SetEditorEnabled(false);
    const int before = sizes.ItemIndex();
    // A closed combo box normally jumps to an item that starts with the typed key, and 9 is in
    // this list. Here the key must leave the selection alone.
    QTest::keyClicks(&sizes, "9");
    EXPECT_EQ(sizes.ItemIndex(), before);
    EXPECT_EQ(sizes.lineEdit(), nullptr);
}
