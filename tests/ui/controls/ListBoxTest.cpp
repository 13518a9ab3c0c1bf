/*
 * Drives the list box controls with synthesized keys and clicks and checks the texts, current
 * index, callbacks and rendered pixels that result. Many tests start from ListFixture, which fills
 * a list and then allows the edits. An editor test first shows and activates the window so that
 * focus is real, sends a key to the list to open the in-place editor, then sends further keys to
 * the editor widget until it closes. Drawing tests paint one item into an image or grab the whole
 * widget and compare pixels at chosen spots. The controls are built anew in each test, so no state
 * passes between tests.
 */
#include "ui/controls/UCLListBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a plain list from ItemCount and ItemText, so one comparison checks the number, the order
// and the texts of the items together.
QStringList Items(const TUCLCustomListBox& list)
{
    QStringList out;
    for (int k = 0; k < list.ItemCount(); ++k)
        out << list.ItemText(k);
    return out;
}

// The window has to be visible and active before setFocus, or the widget gets no real keyboard
// focus. A failed ASSERT leaves just this helper; the calling test goes on.
void ShowActive(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.setFocus();
}

struct ListFixture {
    TUCLExtListBox list;
    // Sorting is set before the items are added, so a sorted fixture also tests that AddItem puts
    // each text in its place.
    ListFixture(std::initializer_list<const char*> items, bool sorted = false)
    {
        list.resize(200, 200);
        list.SetSorted(sorted);
        for (const char* text : items)
            list.AddItem(text);
        // Allows all three kinds of edit; a test about refusal overwrites this afterwards.
        list.EditOptions = lboAllowDelete | lboAllowEdit | lboAllowInsert;
    }
};

}   // namespace

TEST(ListBoxEditor, KeysInsertEditAndDrop)
{
    struct Case {
        const char* name;
        bool sorted;
        int current;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed;
        Qt::Key close;
        QStringList expected;
        int expectedIndex;
    };
    // With item 3 current, Ctrl+Insert puts the new item at 4; plain Insert with item 1 current
    // puts it at 1 and moves "b" to 2. Escape after an insertion removes the new item and makes
    // the former item 2 current again.
    const std::vector<Case> cases = {
        {"Ctrl+Insert inserts after", false, 3, Qt::Key_Insert, Qt::ControlModifier, "neu", Qt::Key_Return,
         {"a", "b", "c", "d", "neu", "e"}, 4},
        {"Insert inserts before", false, 1, Qt::Key_Insert, Qt::NoModifier, "x", Qt::Key_Return,
         {"a", "x", "b", "c", "d", "e"}, 1},
        {"Insert in a sorted list sorts on Enter", true, 0, Qt::Key_Insert, Qt::NoModifier, "bb", Qt::Key_Return,
         {"a", "b", "bb", "c", "d", "e"}, 2},
        {"Escape drops an inserted item", false, 2, Qt::Key_Insert, Qt::NoModifier, "x", Qt::Key_Escape,
         {"a", "b", "c", "d", "e"}, 2},
        {"F2 edits the current item", false, 2, Qt::Key_F2, Qt::NoModifier, "!", Qt::Key_Return,
         {"a", "b", "c!", "d", "e"}, 2},
        {"Escape keeps an edited item", false, 2, Qt::Key_F2, Qt::NoModifier, "!", Qt::Key_Escape,
         {"a", "b", "c", "d", "e"}, 2},
    };
    for (const Case& c : cases) {
        ListFixture f({"a", "b", "c", "d", "e"}, c.sorted);
        ShowActive(f.list);
        f.list.SetItemIndex(c.current);
        // -2 means that OnEditChange did not fire. -1 would not do, as it is already the index for
        // no current item.
        int changed = -2;
        f.list.OnEditChange = [&](TUCLCustomListBox*, int index) { changed = index; };
        QTest::keyClick(&f.list, c.key, c.modifiers);
        ASSERT_NE(f.list.Editor(), nullptr) << c.name;
        // While the editor is open the list has no current item; closing the editor sets it again.
        EXPECT_EQ(f.list.ItemIndex(), -1) << c.name;
        // The keys go to the editor, not to the list. In the F2 case the editor already holds "c"
        // and typing adds to it, which gives "c!".
        QTest::keyClicks(f.list.Editor(), c.typed);
        QTest::keyClick(f.list.Editor(), c.close);
        EXPECT_EQ(f.list.Editor(), nullptr) << c.name;
        EXPECT_EQ(Items(f.list), c.expected) << c.name;
        EXPECT_EQ(f.list.ItemIndex(), c.expectedIndex) << c.name;
        // Only Enter reports a change, and it reports the final place: in the sorted case "bb" is
        // inserted with item 0 current but the callback gets 2, its index after sorting.
        EXPECT_EQ(changed, c.close == Qt::Key_Return ? c.expectedIndex : -2) << c.name;
    }
}

// Losing the focus closes the editor without storing its text. Unlike Escape, it does not take
// back an insertion: the new row stays, with an empty text.
TEST(ListBoxEditor, FocusChangeClosesWithoutStoring)
{
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* list = new TUCLExtListBox(&window);
    list->setGeometry(0, 30, 150, 150);
    list->EditOptions = lboAllowInsert | lboAllowEdit;
    for (const char* text : {"a", "b"})
        list->AddItem(text);
    ShowActive(window);
    list->setFocus();
    list->SetItemIndex(0);
    int hidden = 0;
    // Counts both closings, the one after F2 and the one after Insert, hence the 2 at the end.
    list->OnEditHide = [&](TPersistent*) { ++hidden; };

    QTest::keyClick(list, Qt::Key_F2);
    QTest::keyClicks(list->Editor(), "zzz");
    // No key closes the editor here; moving the focus to the sibling field does.
    other->setFocus();
    EXPECT_EQ(list->Editor(), nullptr);
    EXPECT_EQ(Items(*list), (QStringList{"a", "b"}));

    list->setFocus();
    list->SetItemIndex(1);
    QTest::keyClick(list, Qt::Key_Insert);
    other->setFocus();
    EXPECT_EQ(Items(*list), (QStringList{"a", "", "b"}));   // the inserted empty item stays
    EXPECT_EQ(hidden, 2);
}

// Two separate gates keep the editor closed: the EditOptions, which also block Delete, and the
// cancel flag of OnEditShow, which can refuse an edit that the options allow.
TEST(ListBoxEditor, RefusedWhenNotAllowedOrCancelled)
{
    ListFixture f({"a", "b"});
    ShowActive(f.list);
    f.list.SetItemIndex(0);
    f.list.EditOptions = 0;
    QTest::keyClick(&f.list, Qt::Key_Insert);
    QTest::keyClick(&f.list, Qt::Key_Delete);
    EXPECT_EQ(f.list.Editor(), nullptr);
    EXPECT_EQ(f.list.ItemCount(), 2);

    f.list.EditOptions = lboAllowEdit;
    f.list.OnEditShow = [](TUCLCustomListBox*, int, bool& cancel) { cancel = true; };
    QTest::keyClick(&f.list, Qt::Key_F2);
    EXPECT_EQ(f.list.Editor(), nullptr);
    // A cancelled edit leaves the current item as it was, whereas an open editor would have set
    // the index to -1.
    EXPECT_EQ(f.list.ItemIndex(), 0);
}

// A virtual list: Count empty rows whose texts come from OnData, never
// edited in place; the list with header switches it with its style.
TEST(ListBox, VirtualModeTakesTextsFromOnData)
{
    ListFixture f({});
    f.list.OnData = [](TUCLCustomListBox*, int Index, QString& Data) { Data = QString("Row %1").arg(Index); };
    f.list.SetVirtualMode(true);
    f.list.SetCount(3);
    ASSERT_EQ(f.list.ItemCount(), 3);
    EXPECT_EQ(f.list.GetItemText(2), "Row 2");
    EXPECT_FALSE(f.list.CanEditItems());
    // The call bypasses the keyboard, and the fixture's options allow editing, so it is virtual
    // mode itself that refuses the editor.
    f.list.EditItem(false, 1);
    EXPECT_EQ(f.list.Editor(), nullptr);
    f.list.SetCount(1);
    EXPECT_EQ(f.list.ItemCount(), 1);
    // Asking for measured heights has no effect on a virtual list; its rows keep one common
    // height.
    f.list.SetMeasureItemEvent(true);
    EXPECT_FALSE(f.list.VariableHeights());

    TUCLListBox header;
    header.SetStyle(TListBoxStyle::lbVirtual);
    EXPECT_TRUE(header.List()->VirtualMode());
    header.SetStyle(TListBoxStyle::lbOwnerDrawFixed);
    EXPECT_FALSE(header.List()->VirtualMode());
}

// Item texts take the list's 3D caption: a shadow style draws the shadow
// colour beside the text, and the horizontal extent makes room for it.
TEST(ListBox, ItemTextsTakeTheFont3D)
{
    ListFixture f({"MMMM"});
    f.list.SetLargeTextOptions(TUCLListBoxLargeTextOptions::lbltHorzScrollBar);
    // Width without the 3D caption, taken first as the base for the comparison at the end.
    const int plain = f.list.ItemTextWidth(0);
    // Draws the item in black on white and counts pure red pixels, so a count above zero shows
    // that the shadow was painted.
    auto shadowPixels = [&] {
        QImage image(120, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter painter(&image);
            painter.setPen(Qt::black);
            f.list.DrawItem(painter, 0, Rect(0, 0, 120, 20), 0);
        }
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        return n;
    };
    EXPECT_EQ(shadowPixels(), 0);
    TUCL3DCaption caption;
    caption.SetStyle(TUCLThreeDStyle::tdShadow);
    // A TColor has red in its low byte, while a QImage pixel has it in the high one: 0x0000FF here
    // is the 0xFF0000 that shadowPixels looks for.
    caption.SetColor(1, 0x0000FF);   // red shadow
    caption.SetDepth(1, 2);
    f.list.SetItemAutoHeight(true);
    // With a set height of 1 and automatic height on, MeasuredHeight follows the text, so the room
    // for the shadow can show in it.
    f.list.SetItemHeight(1);   // the text decides the height
    const int plainHeight = f.list.MeasuredHeight(0);
    f.list.SetFont3D(caption);
    EXPECT_GT(shadowPixels(), 0);
    EXPECT_GT(f.list.ItemTextWidth(0), plain);
    EXPECT_GT(f.list.MeasuredHeight(0), plainHeight);
}

// A flat list shows a ring in its colour while idle; a list that is not flat
// keeps the platform's frame.
TEST(ListBox, FlatFrameWhenIdle)
{
    ListFixture f({"a"});
    f.list.SetColor(clRed);
    // Samples two pixels at the left edge and two at the right, halfway down; a count of 4 means
    // the ring is two pixels wide on both sides.
    auto ring = [&] {
        const QImage image = f.list.grab().toImage();
        const int y = image.height() / 2;
        int red = 0;
        for (int x : {0, 1, image.width() - 2, image.width() - 1})
            red += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        return red;
    };
    // The background is red as well, so a thin platform frame may leave some samples red. The test
    // therefore asks for fewer than 4, not for 0.
    EXPECT_LT(ring(), 4);
    f.list.Flat = true;
    EXPECT_EQ(ring(), 4);
}

// After a deletion the item that moves up becomes current, or the new last one if the end was
// deleted: index 2 of three goes to 1, index 0 stays 0, and an emptied list gives -1.
TEST(ListBox, DeletingMovesTheCurrentItem)
{
    ListFixture f({"a", "b", "c"});
    f.list.SetItemIndex(2);
    f.list.DeleteSelected();
    EXPECT_EQ(Items(f.list), (QStringList{"a", "b"}));
    EXPECT_EQ(f.list.ItemIndex(), 1);
    f.list.SetItemIndex(0);
    f.list.DeleteSelected();
    EXPECT_EQ(f.list.ItemIndex(), 0);
    f.list.DeleteSelected();
    EXPECT_EQ(f.list.ItemCount(), 0);
    EXPECT_EQ(f.list.ItemIndex(), -1);

    ListFixture multi({"a", "b", "c", "d"});
    multi.list.SetMultiSelect(true);
    multi.list.SetSelected(1, true);
    multi.list.SetSelected(3, true);
    // Removing 1 and then 3 by their old indexes would miss "d", which has moved to 2 by then; the
    // result has to be "a" and "c".
    multi.list.DeleteSelected();
    EXPECT_EQ(Items(multi.list), (QStringList{"a", "c"}));
}

TEST(ListBox, HorizontalExtentFollowsTheWidestItem)
{
    ListFixture f({});
    f.list.SetLargeTextOptions(TUCLListBoxLargeTextOptions::lbltHorzScrollBar);
    f.list.AddItem("kurz");
    const int small = f.list.WidestItem();
    f.list.AddItem("ein deutlich laengerer Eintrag");
    const int wide = f.list.WidestItem();
    EXPECT_GT(wide, small);
    f.list.AddItem("mittel lang");
    EXPECT_EQ(f.list.WidestItem(), wide);
    // Removes "kurz", so the long text moves to index 0 and the next DeleteItem(0) takes the
    // widest item.
    f.list.DeleteItem(0);   // not the widest
    EXPECT_EQ(f.list.WidestItem(), wide);
    f.list.DeleteItem(0);   // the widest
    // The width has to be found again among the remaining items: "mittel lang" is left, narrower
    // than before but not zero.
    EXPECT_LT(f.list.WidestItem(), wide);
    EXPECT_GT(f.list.WidestItem(), 0);
    f.list.ClearItems();
    EXPECT_EQ(f.list.WidestItem(), 0);
}

TEST(ListBox, SelectionColoursDependOnStateAndFocus)
{
    struct Case {
        const char* name;
        bool enabled;
        bool hideSelection;
        bool multiSelect;
        bool selectionShown;
    };
    const TColor selected = 0x0000FF;   // red
    const TColor disabled = 0x00FF00;   // lime
    // The lists are not shown and so have no focus, which is what HideSelection depends on.
    // Multi-select overrides it, and a disabled list shows no selection colour at all.
    for (const Case& c : {Case{"enabled", true, false, false, true},
                          Case{"hidden selection, unfocused", true, true, false, false},
                          Case{"multi-select always shows", true, true, true, true},
                          Case{"disabled", false, false, false, false}}) {
        ListFixture f({"a", "b", "c"});
        f.list.SelectedColor = selected;
        f.list.DisabledColor = disabled;
        f.list.SetColor(clWhite);
        f.list.HideSelection = c.hideSelection;
        f.list.SetMultiSelect(c.multiSelect);
        f.list.SetSelected(1, true);
        f.list.SetItemIndex(1);
        f.list.setEnabled(c.enabled);
        const QImage image = f.list.grab().toImage();
        // visualItemRect counts from the viewport, but grab includes the frame around it, so the
        // rectangles are moved by the viewport's position.
        const QRect second = f.list.visualItemRect(f.list.item(1)).translated(f.list.viewport()->pos());
        const QRect first = f.list.visualItemRect(f.list.item(0)).translated(f.list.viewport()->pos());
        // Read near the right end of the row, away from the one-letter text.
        const QColor at = image.pixelColor(second.right() - 3, second.center().y());
        const QColor unselected = image.pixelColor(first.right() - 3, first.center().y());
        EXPECT_EQ(at == ColorToQColor(selected), c.selectionShown) << c.name;
        // DisabledColor fills the selected and the unselected row alike.
        if (!c.enabled) {
            EXPECT_EQ(at, ColorToQColor(disabled)) << c.name;
            EXPECT_EQ(unselected, ColorToQColor(disabled)) << c.name;
        }
    }
}

TEST(ListBox, SortedListsKeepTheirOrderAndOnSelectFollowsTheUser)
{
    ListFixture f({"delta", "Alpha", "charlie", "Bravo"}, true);
    EXPECT_EQ(Items(f.list), (QStringList{"Alpha", "Bravo", "charlie", "delta"}));
    // The search ignores case: "BRAVO" finds "Bravo".
    EXPECT_EQ(f.list.IndexOf("BRAVO"), 1);
    int selects = 0;
    f.list.OnSelect = [&](TPersistent*) { ++selects; };
    f.list.SetItemIndex(2);
    // Setting the index from code does not fire OnSelect; the mouse click below does.
    EXPECT_EQ(selects, 0);
    ShowActive(f.list);
    // Sent to the viewport, because the item rectangle is in its coordinates.
    QTest::mouseClick(f.list.viewport(), Qt::LeftButton, {}, f.list.visualItemRect(f.list.item(0)).center());
    EXPECT_EQ(f.list.ItemIndex(), 0);
    EXPECT_EQ(selects, 1);
}
