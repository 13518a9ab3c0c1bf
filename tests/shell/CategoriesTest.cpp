// The library panel: the category table in three languages, the category
// menu, stepping through the categories with wrap-around, showing a
// category's library, the text-only switch, and the quick search from the
// list of type names to a component hanging at the cursor.
#include "shell/ShellFixture.h"
#include "engine/ShellHooks.h"
#include "fakes/FakeCard.h"
#include "hardware/framework/BT_Hardware.h"
#include "shell/HookInstall.h"
#include "support/TestBoard.h"

#include "components/digital/BT_Gatter.h"
#include "engine/AnsiLiteral.h"
#include "engine/Bibo.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/PopupMenu.h"
#include "shell/Categories.h"
#include "project/ProjectFile.h"
#include "ui/controls/UCLImageListBox.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Components whose type names the search tests look for.
template <int N>
class TBTNamed : public TGrundBT {
public:
    TBTNamed() { SetOutputCount(1); }
    AnsiString GetTypeName() const override
    {
        // N indexes this table, so it must stay within 0 to 2. The third name is plain ASCII and
        // goes without the _ansi conversion that the umlauts need.
        static const char* const Names[] = {"Zähler 8 Bit"_ansi, "Zähler 4 Bit"_ansi, "Schieberegister 8 Bit"};
        return Names[N];
    }
};
// The tests write this class name into library files and expect it back as the class id, while
// searches work on the type name "Zähler 8 Bit".
class TBTCounter8 : public TBTNamed<0> {
    ZK_CLASS(TBTCounter8, TGrundBT)
};
class TBTCounter4 : public TBTNamed<1> {
    ZK_CLASS(TBTCounter4, TGrundBT)
};
class TBTShift8 : public TBTNamed<2> {
    ZK_CLASS(TBTShift8, TGrundBT)
};

// The tests write their library files before they create and show the form, because the search
// list is already filled once the form has been shown.
class CategoriesTest : public TShellFixture {
protected:
    void SetUp() override
    {
        TShellFixture::SetUp();
        TForm1::RegisterComponentClasses();
        RegisterTestClasses();
        RegisterFakeCards();
        InstallHardwareHooks();
        for (const TClassInfo* info : {&TBTCounter8::StaticClass(), &TBTCounter4::StaticClass(), &TBTShift8::StaticClass()})
            RegisterClass(*info);
        // Library() writes into this folder. A fatal failure here makes GoogleTest skip the test
        // body, while TearDown still runs.
        ASSERT_TRUE(QDir(folder_.path()).mkpath("EXP_BIBO"));
    }
    void TearDown() override
    {
        // ShellHooks outlives the fixture, so the hooks are cleared to keep the hardware factories
        // from reaching into the next test.
        ShellHooks.CreateHardwareHolding = nullptr;
        ShellHooks.CreateHardwareByLegacyName = nullptr;
        TShellFixture::TearDown();
    }

    void Library(const char* file, const std::vector<AnsiString>& classes)
    {
        WriteLibraryFile(Program() + "EXP_BIBO/" + file, classes);
    }
    // The category items of a submenu: their indexes, -1 for a separator.
    static std::vector<int> Items(const QMenu& submenu)
    {
        std::vector<int> items;
        // The separator has to be tested first: an action without data yields 0 from toInt(),
        // which is also the number of a real category.
        for (const QAction* item : submenu.actions())
            items.push_back(item->isSeparator() ? -1 : item->data().toInt());
        return items;
    }
    static QStringList Results(TForm1& form)
    {
        QStringList results;
        for (int i = 0; i < Control<TUCLImageListBox>(form, "SearchResultListbox")->ItemCount(); ++i)
            results << Control<TUCLImageListBox>(form, "SearchResultListbox")->ItemText(i);
        return results;
    }
    static void Search(TForm1& form, const char* utf8)
    {
        // setText emits textChanged but not textEdited, and nothing at all when the text stays the
        // same.
        Control<QLineEdit>(form, "SearchEdit")->setText(QString::fromUtf8(utf8));
    }
};

TEST_F(CategoriesTest, TableNamesTheCategoriesInTheLanguageOfTheProgram)
{
    const struct {
        int Index;
        Integer Language;
        const char* Name;   // UTF-8
        const char* File;
        // Kind is also the index into CategoryMenus: category 4 has kind 1 and is the last item of
        // the second submenu.
        Byte Kind;
    } cases[] = {
        {0, 0, "Bedienung digital", "bedien_d.bib", 0},
        {4, 0, "Zähler"_utf8, "zaehler.bib", 1},
        {9, 0, "Ram && Rom", "ramrom.bib", 1},
        {12, 1, "Miscellaneous", "hardware.bib", 4},
        {26, 2, "Port d´accès"_utf8, "ports.bib", 4},
        {36, 1, "Plots", "Schreiber.bib", 0},
        {39, 1, "Hotkeys", "Hotkeys.bib", 3},
        {39, 2, "Raccourcis", "Hotkeys.bib", 3},
        {48, 2, "Vcc,Ground,Test", "Masse.bib", 3},
        {59, 5, "Teracom", "Teracom.bib", 4},   // an unknown language names them in German
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Index);
        // The names are chosen when the table is fetched, so the language must be set before the
        // call and the table fetched anew for each row.
        LanguageIndex = c.Language;
        const auto table = LibraryCategoryTable();
        EXPECT_EQ(AnsiToQString(table[c.Index].Name), QString::fromUtf8(c.Name));
        EXPECT_EQ(table[c.Index].LibraryFile, c.File);
        EXPECT_EQ(table[c.Index].Kind, c.Kind);
    }
    LanguageIndex = 0;
    const auto table = LibraryCategoryTable();
    // Categories 17 and 27 share one library file. Neither has a menu item, which is why the menu
    // test lists 58 categories although the numbers run from 0 to 59.
    EXPECT_EQ(table[17].LibraryFile, table[27].LibraryFile);
}

TEST_F(CategoriesTest, MenuHoldsEachKindsCategoriesInTheirOrder)
{
    TForm1& form = Create();
    ASSERT_EQ(form.CategoryMenus.size(), 5u);
    // One row per kind, in display order, with -1 for a separator. A category's position in its
    // row is its index in actions() too, since separators count as actions.
    const std::vector<int> expected[5] = {
        {16, 1, 0, 36, 22},
        {14, 8, 23, 3, 2, 7, 9, 5, 6, 10, 4},
        {13, 46, 47, 34, 44, 45, -1, 15},
        {48, 37, 38, 39, 35, -1, 11},
        {12, 43, 52, 51, 24, 42, 26, 25, 21, -1, 53, 28, 54, 40, 50, 58, 19, 33, 56, 32, 18, 31, 29, 20, 30, 57, 59,
         55, 41, -1, 49},
    };
    for (int kind = 0; kind < 5; ++kind) {
        EXPECT_EQ(Items(*form.CategoryMenus[kind]), expected[kind]) << kind;
        // Each kind's submenu shows the kind's picture, as its categories' button does.
        EXPECT_FALSE(form.CategoryMenus[kind]->icon().isNull()) << kind;
    }
    // Position 6 of the second row is category 9. The ampersand stays doubled because Qt reads a
    // single one in a menu text as the mark of a shortcut letter.
    EXPECT_EQ(form.CategoryMenus[1]->actions()[6]->text(), QStringLiteral("Ram && Rom"));
    EXPECT_EQ(form.CategoryMenus[1]->title(), QStringLiteral("Logikbauteile"));
    EXPECT_EQ(Control<TUCLSpeedButton>(form, "BiboButton")->DropDownMenu(), Control<QMenu>(form, "PopupBibo"));
}

TEST_F(CategoriesTest, PlusAndMinusVisitEveryCategoryOnceAndWrapAround)
{
    TForm1& form = Create();
    form.ShowLibraryCategory(nullptr);
    EXPECT_EQ(form.BiboTag, StartCategory);

    // From the start category through every submenu and back to it.
    std::vector<int> forwards;
    // 58 is the number of category items in the five submenus without their separators, so the
    // last click arrives back at the start.
    for (int i = 0; i < 58; ++i) {
        Control<TUCLSpeedButton>(form, "sb_BiboPlus")->Click();
        forwards.push_back(form.BiboTag);
    }
    EXPECT_EQ(forwards.front(), 1);
    // The entry before the last is 49, the final item of the last submenu. Separators are stepped
    // over, as no -1 may turn up between the categories.
    EXPECT_EQ(forwards[forwards.size() - 2], 49);
    EXPECT_EQ(forwards.back(), 16);                    // after "Hardware" comes the first submenu
    std::vector<int> sorted = forwards;
    std::sort(sorted.begin(), sorted.end());
    // Sorting puts equal numbers side by side, so finding no equal neighbours means no category
    // came twice. With 58 steps over 58 items, none was left out either.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    EXPECT_EQ(std::count(sorted.begin(), sorted.end(), 17) + std::count(sorted.begin(), sorted.end(), 27), 0);

    std::vector<int> backwards;
    for (int i = 0; i < 58; ++i) {
        Control<TUCLSpeedButton>(form, "sb_BiboMinus")->Click();
        backwards.push_back(form.BiboTag);
    }
    // Forwards reads 1, 0, ..., 41, 49, 16. Leaving out the final 16 and reversing gives 49, 41,
    // ..., 0, 1, and the 16 appended next is where the last backward step ends.
    std::vector<int> reversed(forwards.rbegin() + 1, forwards.rend());
    reversed.push_back(16);
    EXPECT_EQ(backwards, reversed);

    // From no category (the macros), plus starts at the first item.
    form.BiboTag = -1;
    Control<TUCLSpeedButton>(form, "sb_BiboPlus")->Click();
    EXPECT_EQ(form.BiboTag, 16);
    form.BiboTag = -1;
    // Without a current category, minus goes to the last item, as it does when stepping back from
    // the first.
    Control<TUCLSpeedButton>(form, "sb_BiboMinus")->Click();
    EXPECT_EQ(form.BiboTag, 49);
}

TEST_F(CategoriesTest, ShowingACategoryLoadsItsLibraryIntoThePalette)
{
    Library("gatter.bib", {"TBTAnd", "TBTInverter", "TBTOr"});
    TForm1& form = Create();
    auto* biboButton = Control<TUCLSpeedButton>(form, "BiboButton");
    form.show();
    EXPECT_EQ(form.BiboTag, StartCategory);                     // its file is missing: empty
    EXPECT_EQ(biboButton->Caption(), QStringLiteral("Anzeigen"));
    EXPECT_TRUE(form.Bibo->Entries.empty());
    // Kept as the picture of kind 0, to be compared after the switch to a category of kind 1.
    const QImage panelElements = biboButton->GetGlyph();

    // The second submenu begins 14, 8, 23, 3, 2, so position 4 is category 2. Triggering the
    // action takes the same way as a choice in the menu.
    form.CategoryMenus[1]->actions()[4]->trigger();             // "Gatter"
    EXPECT_EQ(form.BiboTag, 2);
    EXPECT_EQ(biboButton->Caption(), QStringLiteral("Gatter"));
    EXPECT_FALSE(biboButton->GetGlyph().isNull());
    EXPECT_NE(biboButton->GetGlyph(), panelElements);      // the picture of its kind
    ASSERT_EQ(form.Bibo->Entries.size(), 3u);
    EXPECT_EQ(form.Bibo->FileVersion, 46);
    // Checked on its own because the comparison that follows would also hold if both palettes were
    // null.
    EXPECT_NE(form.MainBoard->BoardPalette, nullptr);
    EXPECT_EQ(form.Bibo->Entries[0]->Palette, form.MainBoard->BoardPalette);   // samples draw like the board
    EXPECT_EQ(Control<QScrollArea>(form, "SB_Bibliothek")->verticalScrollBar()->value(), 0);
    EXPECT_EQ(form.Bibo->width(), Control<QScrollArea>(form, "SB_Bibliothek")->viewport()->width());

    QTest::mouseClick(Control<TUCLSpeedButton>(form, "cb_NurText"), Qt::LeftButton);
    EXPECT_TRUE(form.Bibo->TextOnly);
    // The bottoms add up: each of the three text entries is 99 high, giving 99, 198 and 297.
    EXPECT_EQ(form.Bibo->EntryBottoms, (std::vector<Integer>{99, 198, 297}));
    QTest::mouseClick(Control<TUCLSpeedButton>(form, "cb_NurText"), Qt::LeftButton);
    EXPECT_FALSE(form.Bibo->TextOnly);
}

// The category button names the shown category while the pointer rests on
// it: after its menu was closed with Escape as much as before it opened.
TEST_F(CategoriesTest, CategoryButtonReadsItsCategoryAfterTheMenuClosesWithNothingChosen)
{
    TForm1& form = Create();
    form.show();
    form.ShowLibraryCategory(nullptr);
    auto* button = Control<TUCLSpeedButton>(form, "BiboButton");
    ASSERT_EQ(button->Caption(), QStringLiteral("Anzeigen"));
    // The caption has to show while the pointer is over the button, so the real cursor is put
    // there, in screen coordinates.
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
    int shown = 0;
    SetPopupMenuHook([&](QMenu&, QPoint) { ++shown; });   // closed with Escape: nothing chosen
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    // The hook holds a reference to the local counter and must be gone before that goes out of
    // scope.
    SetPopupMenuHook(nullptr);
    ASSERT_EQ(shown, 1);
    // Lets events still queued from the click and the closed menu arrive before the button's
    // picture is taken.
    QApplication::processEvents();

    // The caption's letters are dark pixels beyond those of the picture and
    // the arrow, wherever the layout puts them.
    const auto darkPixels = [&] {
        const QImage image = button->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 96;
        return dark;
    };
    const int withCaption = darkPixels();
    // The same button without its caption gives the baseline, so picture and arrow cancel out. The
    // margin of 20 pixels keeps small drawing differences from passing as letters.
    button->SetUseCaption(false);
    const int withoutCaption = darkPixels();
    button->SetUseCaption(true);
    EXPECT_GT(withCaption, withoutCaption + 20) << "the caption does not show";
    EXPECT_EQ(button->Caption(), QStringLiteral("Anzeigen"));
}

TEST_F(CategoriesTest, SearchListHoldsEachTypeNameOnceWithItsFirstClass)
{
    Library("gatter.bib", {"TBTAnd", "TBTInverter"});
    Library("zaehler.bib", {"TBTCounter8", "TBTCounter4"});
    Library("hardware.bib", {"TFakeCard"});
    // TBTAnd is already known from gatter.bib and must not be listed again. TBTShift8 must appear
    // once although two categories read this file, and it is found although neither of them is in
    // the menu.
    Library("digital.bib", {"TBTShift8", "TBTAnd"});             // categories 17 and 27
    TForm1& form = Create();
    form.show();
    // The names come in the order of the category numbers: 2 (gatter), 4 (zaehler), 12 (hardware),
    // then 17 (digital).
    EXPECT_EQ(form.SearchNames, (std::vector<AnsiString>{"AND", "Inverter", "Zähler 8 Bit"_ansi,
                                                         "Zähler 4 Bit"_ansi, "Testkarte", "Schieberegister 8 Bit"}));
    // Runs parallel to SearchNames: the same index gives the class to create. A card's id is its
    // class name with "Hardware" in front, so TFakeCard becomes HardwareTFakeCard.
    EXPECT_EQ(form.SearchClassIds, (std::vector<AnsiString>{"TBTAnd", "TBTInverter", "TBTCounter8", "TBTCounter4",
                                                           "HardwareTFakeCard", "TBTShift8"}));
    EXPECT_EQ(form.BiboTag, StartCategory);
    EXPECT_TRUE(form.Bibo->Entries.empty());   // the start category is shown afterwards

    // Each word typed must occur somewhere in the name, in any order, regardless of case (umlauts
    // too) and of extra blanks. "bit zähl" therefore finds both counters, and "karte" finds
    // "Testkarte". An empty text lists all names. The results are sorted by name, unlike
    // SearchNames.
    const struct {
        const char* Text;
        QStringList Results;
    } cases[] = {
        {"zähler 8"_utf8, {"Zähler 8 Bit"_utf8}},
        {"  ZÄHLER   8 "_utf8, {"Zähler 8 Bit"_utf8}},
        {"8 bit", {"Schieberegister 8 Bit", "Zähler 8 Bit"_utf8}},
        {"bit zähl"_utf8, {"Zähler 4 Bit"_utf8, "Zähler 8 Bit"_utf8}},
        {"karte", {"Testkarte"}},
        {"xyz", {}},
        {"", {"AND", "Inverter", "Schieberegister 8 Bit", "Testkarte", "Zähler 4 Bit"_utf8, "Zähler 8 Bit"_utf8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Search(form, c.Text);
        EXPECT_EQ(Results(form), c.Results);
    }
}

TEST_F(CategoriesTest, AFoundComponentHangsAtTheCursorAfterTheButtonIsUp)
{
    Library("zaehler.bib", {"TBTCounter8"});
    Library("hardware.bib", {"TFakeCard"});
    TForm1& form = Create();
    auto* searchAdd = Control<QAction>(form, "SearchAdd");
    auto* results = Control<TUCLImageListBox>(form, "SearchResultListbox");
    form.show();
    QTest::mouseClick(Control<TUCLSpeedButton>(form, "SearchBtn"), Qt::LeftButton);
    EXPECT_TRUE(Control<QWidget>(form, "SearchPanel")->isVisibleTo(&form));
    EXPECT_EQ(Results(form), (QStringList{"Testkarte", "Zähler 8 Bit"_utf8}));   // every name from the start

    results->SetItemIndex(-1);
    // The menu is not really opened, so its signal is sent by hand to bring the action's enabled
    // state in line with the selection.
    emit Control<QMenu>(form, "SearchPopup")->aboutToShow();
    EXPECT_FALSE(searchAdd->isEnabled());
    // Even when triggered with nothing selected, the action must leave the board empty.
    searchAdd->trigger();
    EXPECT_TRUE(form.MainBoard->Objects.empty());

    results->SetItemIndex(0);   // "Testkarte"
    emit Control<QMenu>(form, "SearchPopup")->aboutToShow();
    EXPECT_TRUE(searchAdd->isEnabled());
    searchAdd->trigger();
    EXPECT_EQ(form.MainBoard->Mode, TBoardMode::Placing);
    // The component belongs to the board's objects while it still hangs at the cursor, so it can
    // be counted before it is dropped.
    ASSERT_EQ(CountOf<TBTHardware>(*form.MainBoard), 1);
    // Drops the card, so that the double click below starts with nothing hanging at the cursor.
    form.MainBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);

    // A double click places once the button is released over the list.
    results->SetItemIndex(1);   // "Zähler 8 Bit"
    // An item view takes its mouse events on the viewport, and visualItemRect gives its rectangle
    // in the viewport's coordinates.
    QWidget* list = results->viewport();
    const QPoint at = results->visualItemRect(results->item(1)).center();
    QTest::mouseDClick(list, Qt::LeftButton, {}, at);
    // The double click by itself places nothing yet; the count goes from 0 to 1 with the release
    // sent next.
    EXPECT_EQ(CountOf<TBTCounter8>(*form.MainBoard), 0);
    QTest::mouseRelease(list, Qt::LeftButton, {}, at);
    EXPECT_EQ(CountOf<TBTCounter8>(*form.MainBoard), 1);
    EXPECT_EQ(form.MainBoard->Mode, TBoardMode::Placing);
    form.MainBoard->EndDrag(0, 0, 0, TMouseButton::mbLeft);
    // This click ends in a release over the list as well. The count staying at 1 shows that the
    // earlier double click is used up and does not place a second counter.
    QTest::mouseClick(list, Qt::LeftButton, {}, at);
    EXPECT_EQ(CountOf<TBTCounter8>(*form.MainBoard), 1);   // a plain click places nothing
}

} // namespace
