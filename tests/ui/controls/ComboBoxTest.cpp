/*
 * Drives the combo box through key presses, mouse clicks and direct calls, and checks text,
 * selection, item order and painted pixels. Typing starts a search timer whose handler completes
 * the prefix; choosing an item can build a block of recent copies at the top of the same item
 * list, which shifts all later indices. A choice also reports OnSelect and may hand the focus to
 * another control. Timer handlers are called directly, so no test waits for a delay.
 */
#include "ui/controls/UCLComboBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Focus changes take effect only in an active window. A failed ASSERT here leaves just this
// helper, and the calling test carries on.
void ShowActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Returns the list as it stands, including the copies in the recent block at its top.
QStringList Items(const TUCLCustomComboBox& combo)
{
    QStringList out;
    for (int k = 0; k < combo.ItemCount(); ++k)
        out << combo.ItemText(k);
    return out;
}

}   // namespace

// Each case types into a new box, checks the armed timer and then runs its handler by hand. The
// completed part is left selected, so the next key typed replaces it.
TEST(ComboBoxSearch, CompletesTheTypedPrefixAfterTheDelay)
{
    struct Case {
        const char* name;
        const char* typed;
        int backspaces;
        int delay;
        QString text;
        QString selected;
        int index;
    };
    const std::vector<Case> cases = {
        {"prefix found", "Ab", 0, 1500, "Abc", "c", 0},
        {"letter case matters", "ab", 0, 1500, "ab", "", -1},
        {"empty text selects the first item", "Ab", 2, 2500, "Abc", "Abc", 0},
        {"second item", "Abd", 0, 1500, "Abd", "", 1},
    };
    for (const Case& c : cases) {
        TUCLComboBox combo;
        // Searching switches sorting on. Added as Abd, Abc, the items therefore stand as Abc at 0
        // and Abd at 1, which is what the expected indices count on.
        combo.SetSearch(true);
        EXPECT_TRUE(combo.Sorted());
        combo.AddItem("Abd");
        combo.AddItem("Abc");
        // Starts from no selection, so an index found later comes from the search.
        combo.SetItemIndex(-1);
        QTest::keyClicks(&combo, c.typed);
        for (int k = 0; k < c.backspaces; ++k)
            QTest::keyClick(&combo, Qt::Key_Backspace);
        ASSERT_NE(combo.SearchTimerObject(), nullptr) << c.name;
        EXPECT_TRUE(combo.SearchTimerObject()->Enabled()) << c.name;
        // Text in the field waits 1500 ms; a field emptied by backspaces waits 2500 ms before the
        // first item is filled in.
        EXPECT_EQ(combo.SearchTimerObject()->Interval(), c.delay) << c.name;
        combo.SearchTimer();
        EXPECT_EQ(combo.lineEdit()->text(), c.text) << c.name;
        EXPECT_EQ(combo.lineEdit()->selectedText(), c.selected) << c.name;
        EXPECT_EQ(combo.ItemIndex(), c.index) << c.name;
        EXPECT_FALSE(combo.SearchTimerObject()->Enabled()) << c.name;
    }
}

TEST(ComboBoxSearch, OffOrUnsortedDoesNothing)
{
    TUCLComboBox combo;
    combo.AddItem("Abc");
    QTest::keyClicks(&combo, "A");
    // The timer object exists even with searching off; it is merely not started. Running its
    // handler anyway must leave the typed text alone.
    ASSERT_NE(combo.SearchTimerObject(), nullptr);
    EXPECT_FALSE(combo.SearchTimerObject()->Enabled());
    combo.SearchTimer();
    EXPECT_EQ(combo.lineEdit()->text(), "A");
}

TEST(ComboBoxRecent, ChoicesBuildTheBlockOfRecentEntries)
{
    TUCLComboBox combo;
    for (const char* text : {"a", "b", "c", "d", "e", "f", "g"})
        combo.AddItem(text);
    combo.SetMRUList(true);
    EXPECT_EQ(combo.Style(), TComboBoxStyle::csOwnerDrawFixed);
    // The user picks the entry further down the list (not a recent copy).
    auto choose = [&](const QString& text) { combo.ChooseItem(int(Items(combo).lastIndexOf(text))); };
    // The list becomes c, a, b, c, d, e, f, g: the recent entry is a copy, and the original keeps
    // its place.
    choose("c");
    choose("c");   // the recent entry becomes current, no second one
    EXPECT_EQ(combo.RecentCount(), 1);
    EXPECT_EQ(combo.ItemIndex(), 0);
    for (const char* text : {"a", "b", "d", "e"})
        choose(text);
    EXPECT_EQ(combo.RecentCount(), 5);
    // The newest choice stands first, so the order is the reverse of the picks.
    EXPECT_EQ(Items(combo).mid(0, 5), (QStringList{"e", "d", "b", "a", "c"}));
    choose("f");
    EXPECT_EQ(combo.RecentCount(), 5);
    // The block is full at five entries. Adding f pushes out c, the oldest.
    EXPECT_EQ(Items(combo).mid(0, 5), (QStringList{"f", "e", "d", "b", "a"}));
    combo.SetMRUMax(2);
    // Lowering the maximum cuts the block from its old end at once. Two recent entries and the
    // seven items remain.
    EXPECT_EQ(Items(combo), (QStringList{"f", "e", "a", "b", "c", "d", "e", "f", "g"}));
    combo.SetMRUList(false);
    EXPECT_EQ(Items(combo), (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
    // No block at all with MRUMax 0.
    combo.SetMRUList(true);
    combo.SetMRUMax(0);
    choose("c");
    choose("d");
    EXPECT_EQ(combo.RecentCount(), 0);
    EXPECT_EQ(Items(combo), (QStringList{"a", "b", "c", "d", "e", "f", "g"}));
}

// The double line under the last recent entry belongs to the dropped-down
// list; the closed box showing that entry draws none.
TEST(ComboBoxRecent, SeparatorOnlyInTheList)
{
    TUCLComboBox combo;
    combo.resize(120, 24);
    for (const char* text : {"a", "b"})
        combo.AddItem(text);
    combo.SetMRUList(true);
    // Picking b puts its copy at index 0 and makes it current. It is the last recent entry, the
    // one the double line belongs to.
    combo.ChooseItem(1);
    ASSERT_EQ(combo.RecentCount(), 1);
    ASSERT_EQ(combo.ItemIndex(), 0);
    // Counts black pixels down one column, so each horizontal line crossing it adds one.
    auto blackRows = [](const QImage& image, int x) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            n += (image.pixel(x, y) & 0xFFFFFF) == 0;
        return n;
    };
    QImage item(100, 20, QImage::Format_RGB32);
    item.fill(Qt::white);
    {
        QPainter painter(&item);
        combo.DrawItem(painter, 0, QRect(0, 0, 100, 20), false);
    }
    // Column 90 lies to the right of the one-letter text, so the two black pixels are the two
    // lines.
    EXPECT_EQ(blackRows(item, 90), 2);
    const QImage closed = combo.grab().toImage();
    // Stays clear of the frame by 4 pixels and covers only the left half, away from the button.
    const QRect field(4, 4, closed.width() / 2, closed.height() - 8);
    int black = 0;
    for (int y = field.top(); y <= field.bottom(); ++y)
        for (int x = field.left(); x <= field.right(); ++x)
            black += (closed.pixel(x, y) & 0xFFFFFF) == 0;
    // A line across the field would alone give as many black pixels as the field is wide. The
    // letter gives far fewer.
    EXPECT_LT(black, field.width());   // no line across the field
}

// The frame, column by column at mid-height: the flat look while idle, the
// 3D look otherwise.
TEST(ComboBoxFrame, FlatWhenIdleElse3D)
{
    struct Col {
        int X;
        TColor Color;
    };
    auto check = [](TUCLComboBox& combo, std::initializer_list<Col> cols) {
        // The box is grabbed without being shown, so it has neither mouse nor focus and counts as
        // idle. The alpha byte is masked out before colours are compared.
        const QImage image = combo.grab().toImage();
        const int y = image.height() / 2;
        for (const Col& c : cols)
            EXPECT_EQ(image.pixel(c.X, y) & 0xFFFFFFu, ColorToQColor(c.Color).rgb() & 0xFFFFFFu) << c.X;
    };
    TUCLComboBox combo;
    combo.SetStyle(TComboBoxStyle::csDropDownList);
    combo.resize(100, 24);
    // Columns 0 and 1 are the left edge, 98 and 99 the right edge of the 100 pixel box.
    check(combo, {{0, clBtnShadow}, {1, clWindowFrame}, {98, clBtnFace}, {99, clBtnHighlight}});
    combo.Flat = true;
    // The flat frame is two columns of button face on each side, with the window colour starting
    // right inside them.
    check(combo, {{0, clBtnFace}, {1, clBtnFace}, {2, clWindow}, {97, clWindow}, {98, clBtnFace}, {99, clBtnFace}});
}

TEST(ComboBoxFocus, MouseAndEnterHandOverArrowKeysDoNot)
{
    QWidget window;
    // Both controls are children of the window, which deletes them.
    auto* combo = new TUCLComboBox(&window);
    auto* target = new QLineEdit(&window);
    target->move(0, 40);
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    for (const char* text : {"eins", "zwei", "drei"})
        combo->AddItem(text);
    combo->SetFocusControl(target);
    int selects = 0;
    combo->OnSelect = [&](TPersistent*) { ++selects; };
    ShowActive(window);

    combo->setFocus();
    // An arrow key selects and reports the item but keeps the focus, so the user can go on through
    // the list. Return then hands over.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(selects, 1);
    EXPECT_TRUE(combo->hasFocus());
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_TRUE(target->hasFocus());

    combo->setFocus();
    QTest::mouseClick(combo, Qt::LeftButton);   // a mouse press ends key navigation
    combo->hidePopup();                         // the choice closes the list first
    // After the mouse press the same kind of choice moves the focus at once. This is the second
    // OnSelect; Return did not add one.
    combo->ChooseItem(2);
    EXPECT_TRUE(target->hasFocus());
    EXPECT_EQ(selects, 2);
}

TEST(ComboBox, ItemIndexOutsideTheItemsChoosesNothing)
{
    TUCLComboBox combo;
    combo.SetStyle(TComboBoxStyle::csDropDownList);
    combo.AddItem("x");
    combo.SetItemIndex(0);
    // An index beyond the single item clears the selection instead of keeping the old one.
    combo.SetItemIndex(5);
    EXPECT_EQ(combo.ItemIndex(), -1);
    // Setting the text finds the item regardless of letter case, unlike the typed search above.
    combo.SetText("X");
    EXPECT_EQ(combo.ItemIndex(), 0);
}

TEST(ComboBox, TypingIntoTheEditReportsEachChangeOnce)
{
    TUCLComboBox combo;
    int changes = 0;
    combo.OnChange = [&](TPersistent*) { ++changes; };
    combo.SetStyle(TComboBoxStyle::csDropDown);   // the style set twice must not connect twice
    QTest::keyClicks(combo.lineEdit(), "ab");
    // Two keys give two reports; a second connection made by setting the style again would give
    // four.
    EXPECT_EQ(changes, 2);
}
