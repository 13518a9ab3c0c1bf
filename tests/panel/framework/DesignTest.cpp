// The container: its element list, stacking order, pages, nested panels,
// hit test, content bounds, alignment, the design block and its version
// gates, duplicating and the properties copied to every selected element.
#include "PanelRig.h"

#include "engine/AnsiLiteral.h"
#include "panel/framework/DisplayThrottle.h"
#include "panel/framework/FP_Decorations.h"
#include "panel/framework/Sizer.h"
#include "platform/ClassRegistry.h"
#include "platform/Dialogs.h"

#include <QScreen>
#include <QTabBar>

#include <functional>
#include <utility>

namespace {

// Works on Root, the panel container that the base fixture supplies: a test puts elements in it,
// calls one of its commands and compares Elements, Selection, the Z numbers or the widgets'
// parents and positions with a worked-out result. SelectElement and HitTest speak of an element by
// its place in Root->Elements, so a sort or a removal changes which element an index means. Tests
// that reorder the list therefore keep pointers and ask IndexOfElement afresh before they select.
class DesignTest : public PanelTest {
protected:
    // Reads the numbers in list order, not sorted, so a comparison with {1, 2, 3, 4} proves two
    // things at once: the numbers have no gaps, and the list is in the order of its numbers.
    std::vector<Integer> ZOrders() const
    {
        std::vector<Integer> z;
        for (const TFP_Element* e : Root->Elements)
            z.push_back(e->ZOrder());
        return z;
    }
    std::vector<TFP_Element*> Three()
    {
        // The entries of a braced list are evaluated from left to right, so the vector has the
        // same order as Root->Elements. The elements cover x 10 to 50, 60 to 100 and 110 to 150
        // and do not overlap, so a point inside one of them can hit no other.
        return {Add<TTestElement>("TTestElement", 10, 10, 40, 20), Add<TTestElement>("TTestElement", 60, 10, 40, 20),
                Add<TTestElement>("TTestElement", 110, 10, 40, 20)};
    }
};

// What a panel reports for both HintergrundFarbe and Color() as long as nothing has set them,
// which is also the result of reading a block too old to hold colours.
constexpr int PanelColor = 14215660;

} // namespace

TEST_F(DesignTest, ElementsAreAddedByClassNameAndRemoved)
{
    // The page is set before anything is added because a new element joins the page that is active
    // at that moment. Both elements land on page 2, which is why b is a child of Root here and is
    // visible at the end.
    Root->SetAktiveFrontplatte(2);
    TFP_Element* a = Root->AddElement("TTestElement");
    TFP_Element* b = Root->AddElement("tbeschriftung");
    EXPECT_EQ(Root->Elements.size(), 2u);
    EXPECT_EQ(Root->IndexOfElement(b), 1);
    EXPECT_EQ(b->ZOrder(), 2);
    EXPECT_EQ(b->FrontplattenNR(), 2);
    EXPECT_EQ(b->parentWidget(), Root);
    EXPECT_TRUE(b->userEdit);
    EXPECT_FALSE(b->isEnabled());   // edited panels take the mouse themselves
    EXPECT_TRUE(TDesign::IsDecoration(b));
    EXPECT_FALSE(TDesign::IsDecoration(a));

    // Unknown names and classes that are no elements are refused and listed nowhere.
    EXPECT_THROW(Root->AddElement("TGibtEsNicht"), EClassNotFound);
    EXPECT_THROW(Root->AddElement("TFP_Element"), EClassNotFound);
    EXPECT_EQ(Root->Elements.size(), 2u);

    Root->SelectElement(0);
    ASSERT_TRUE(Root->IsSelected(a));
    IFP_Element* const removed = a;
    Root->RemoveElement(a);
    EXPECT_TRUE(Root->Selection.empty());
    EXPECT_EQ(Root->Elements.size(), 1u);
    // The freed element asked for by its pointer, of either type, is not
    // found (the element's own pointer is never converted to the interface,
    // a virtual base, which would read the freed object).
    EXPECT_EQ(Root->IndexOfElement(a), -1);
    EXPECT_FALSE(Root->IsSelected(a));
    Root->RemoveElement(a);   // no longer listed: nothing happens
    Root->DeselectElement(a);
    EXPECT_EQ(Root->IndexOfElement(removed), -1);
    EXPECT_EQ(Root->IndexOfElement(b), 0);

    // The operator's view of the panel shows what is left.
    Show();
    QApplication::processEvents();
    EXPECT_TRUE(b->isVisible());
}

// A command on many elements paints the panel once, when the event loop
// comes back: what the window then shows is the panel as it is, every frame
// added or taken away, every element removed gone, new ones there.
TEST_F(DesignTest, TheWindowShowsThePanelAsItIsAfterEachCommandOnManyElements)
{
    Show();
    for (int i = 0; i < 120; ++i) {
        auto* element = Add<TTestElement>("TTestElement", 8 + i % 12 * 32, 8 + i / 12 * 28, 24, 18);
        element->SetHintergrundFarbe(i % 2 ? 0x0000FF : 0xFF0000);
    }
    // Covers x 20 to 80 and y 14 to 44, and so lies over parts of the first three columns in the
    // first two rows. As it is transparent, a change to one of those elements must show through it
    // as well.
    auto* glass = Add<TTestElement>("TTestElement", 20, 14, 60, 30);
    glass->SetBisteTransparent(true);
    QApplication::processEvents();
    // Takes the pixels that are on the screen now, without asking the window to paint. A repaint
    // that was forgotten therefore stays visible as an old picture.
    const auto onScreen = [this] {
        return Window->screen()->grabWindow(Window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Renders the window anew, whatever has been painted so far. Both pictures are brought to the
    // same pixel format so that they can be compared as images.
    const auto drawn = [this] { return Window->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // The commands run one after the other on the same panel and build on each other: the move
    // needs the half selected just before, and the recolouring needs the elements added below the
    // window. Reordering or dropping an entry changes what the later ones test.
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"select all",
         [&] {
             for (std::size_t i = 0; i < Root->Elements.size(); ++i)
                 Root->SelectElement(static_cast<Integer>(i));
             Root->RefreshTransparency(nullptr);
         }},
        {"deselect all", [&] { Root->DeselectIndex(-1); }},
        {"select half",
         [&] {
             for (std::size_t i = 0; i < Root->Elements.size(); i += 2)
                 Root->SelectElement(static_cast<Integer>(i));
         }},
        {"move the selection", [&] { Root->MoveSelectionBy(5, 3); }},
        {"remove a third",
         [&] {
             // Runs from the last index to the first, because a removal shifts the elements behind
             // it and a forward loop would skip some. Of the 121 elements the 41 with an index
             // divisible by 3 go, and those among them that are selected have to leave the
             // selection too.
             for (std::size_t i = Root->Elements.size(); i-- > 0;)
                 if (i % 3 == 0)
                     Root->RemoveElement(Root->Elements[i]);
         }},
        {"add more",
         [&] {
             for (int i = 0; i < 20; ++i)
                 Add<TTestElement>("TTestElement", 8 + i * 18, 250, 14, 14);
         }},
        {"keep one selected",
         [&] {
             // Takes out the second entry again and again, so the element selected first is the
             // one that remains.
             while (Root->Selection.size() > 1)
                 Root->DeselectIndex(1);
         }},
        // Elements out of sight are painted when scrolled in, not when changed.
        {"grow the panel beyond the window",
         [&] {
             Root->resize(400, 700);
             for (int i = 0; i < 24; ++i)
                 Add<TTestElement>("TTestElement", 8 + i % 12 * 32, 420 + i / 12 * 120, 24, 18);
         }},
        {"leave editing and recolour out of sight",
         [&] {
             Root->SetisEditing(false);
             // Picks the 24 elements just added at y 420 and 540. The earlier rows end at a top of
             // 260, or 263 after the move, and so keep their colour.
             for (TFP_Element* element : Root->Elements)
                 if (element->y() > 300)
                     element->SetHintergrundFarbe(0x00FF00);
             FlushDisplayRepaints();
         }},
        // Pasted records: elements land in sight and out of it, some
        // transparent, and each is shown where it lands.
        {"read records in and out of sight",
         [&] {
             TTestElement source;
             source.resize(20, 16);
             source.SetHintergrundFarbe(0x00FFFF);
             TMemoryStream records;
             {
                 TWriter writer(records);
                 // The two conditions are chosen to mix: records 0 and 6 are transparent at y 200,
                 // records 3 and 9 are transparent at y 470, and the others are opaque in both
                 // places.
                 for (int i = 0; i < 12; ++i) {
                     source.SetBisteTransparent(i % 3 == 0);
                     writer.WriteInteger(14 + i * 30);
                     writer.WriteInteger(i % 2 ? 470 : 200);
                     source.WriteData(records, writer);
                 }
             }
             records.SetPosition(0);
             TReader reader(records);
             // One reader serves all twelve records, which follow each other without a separator.
             // ReadElement takes the two position numbers and then the element's data, and must
             // stop exactly at the end of its record, or the next copy would start in the middle
             // of one.
             for (int i = 0; i < 12; ++i) {
                 TFP_Element* copy = Root->AddElement("TTestElement");
                 Root->ReadElement(copy, records, reader, 255);
                 EXPECT_TRUE(copy->isVisible());
             }
         }},
        {"scroll down", [&] { Root->move(0, -360); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        command();
        // Lets the pending paint events run before the pictures are compared. The last command
        // moves the container up by 360, so what was added at y 420 or recoloured out of sight now
        // has to appear at y 60 with its present look.
        QApplication::processEvents();
        EXPECT_EQ(onScreen(), drawn());
    }
}

// Whether an element shows in the window: the container and the window
// clip it, wherever the container has been scrolled to.
TEST_F(DesignTest, AnElementIsInSightWhereTheWindowShowsIt)
{
    Root->resize(400, 700);
    // Element is given in container coordinates and Scroll is the container's top within the
    // window. An element at y 400 with a scroll of -360 stands at 40 and is seen, while one at y
    // 10 stands at -350 and is not. Partly covered counts as in sight: 390 to 430 still shows its
    // first 10 pixels in a container 400 wide.
    const struct {
        const char* Name;
        QRect Element;
        int Scroll;
        bool Expected;
    } cases[] = {
        {"inside", {10, 10, 40, 20}, 0, true},
        {"over the right edge", {390, 10, 40, 20}, 0, true},
        {"right of the window", {401, 10, 40, 20}, 0, false},
        {"below the window", {10, 300, 40, 20}, 0, false},
        {"beyond the container", {10, -25, 40, 20}, 0, false},
        {"scrolled into sight", {10, 400, 40, 20}, -360, true},
        {"scrolled out of sight", {10, 10, 40, 20}, -360, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* element = Add<TTestElement>("TTestElement", c.Element.x(), c.Element.y(), c.Element.width(),
                                          c.Element.height());
        // Set for each case, also when it is 0, so that no case inherits the scroll position of
        // the one before.
        Root->move(0, c.Scroll);
        EXPECT_EQ(InSight(element), c.Expected);
        Root->RemoveElement(element);
    }
}

// A board deselecting all its objects hands its elements over at once: they
// leave the selection, elements not selected are passed over, and the rest
// keep the order in which they were selected.
TEST_F(DesignTest, ManyElementsLeaveTheSelectionAtOnceTheRestInTheirOrder)
{
    std::vector<TFP_Element*> e;
    for (int i = 0; i < 6; ++i)
        e.push_back(Add<TTestElement>("TTestElement", 10 + 50 * i, 10, 40, 20));
    // The selection is now e4, e0, e2, e5, e1. Taking out e1, e3 and e4 leaves e0, e2, e5, and e3,
    // which was never selected, must do no harm.
    for (const Integer i : {4, 0, 2, 5, 1})
        Root->SelectElement(i);
    Root->DeselectElements({e[1], e[3], e[4]});
    EXPECT_EQ(Root->Selection, (std::vector<TFP_Element*>{e[0], e[2], e[5]}));
    for (const int i : {1, 3, 4})
        EXPECT_FALSE(Root->IsSelected(e[i])) << i;
    // An empty list means that nothing is deselected. It must not be taken for "all", which is
    // what DeselectIndex(-1) stands for.
    Root->DeselectElements({});
    EXPECT_EQ(Root->Selection.size(), 3u);
    Root->DeselectElements({e[5], e[0], e[2]});
    EXPECT_TRUE(Root->Selection.empty());
}

// The numbers start as 1 to 4 and become 9, 2, 3, 4, so the sort moves e[0] behind the others.
// Sorting goes by the numbers as they are, gaps included, and RenumberZOrder then closes the gaps
// without changing the order.
TEST_F(DesignTest, StackingOrder)
{
    auto e = Three();
    auto* d = Add<TTestElement>("TTestElement", 160, 10, 40, 20);
    e.push_back(d);
    e[0]->SetZOrder(9);
    e[1]->SetZOrder(2);
    Root->SortByZOrder();
    EXPECT_EQ(Root->Elements, (std::vector<TFP_Element*>{e[1], e[2], d, e[0]}));
    Root->RenumberZOrder();
    EXPECT_EQ(ZOrders(), (std::vector<Integer>{1, 2, 3, 4}));

    // Selected elements keep their relative order at the top or the bottom.
    Root->SelectElement(Root->IndexOfElement(e[2]));
    // Selected in the reverse of their list order on purpose. The expected result has e[1] below
    // e[2], so the order in the list counts when a selection is moved, not the order of the
    // clicks.
    Root->SelectElement(Root->IndexOfElement(e[1]));
    Root->BringSelectionToFront();
    EXPECT_EQ(Root->Elements, (std::vector<TFP_Element*>{d, e[0], e[1], e[2]}));
    EXPECT_EQ(ZOrders(), (std::vector<Integer>{1, 2, 3, 4}));
    Root->DeselectIndex(-1);
    Root->SelectElement(Root->IndexOfElement(e[0]));
    Root->SelectElement(Root->IndexOfElement(e[2]));
    Root->SendSelectionToBack();
    EXPECT_EQ(Root->Elements, (std::vector<TFP_Element*>{e[0], e[2], d, e[1]}));
    Root->DeselectIndex(-1);
    // The widgets are stacked as listed: the last one is on top.
    const QObjectList children = Root->children();
    // Qt keeps the child widgets in stacking order, the topmost last, so a higher index among the
    // children means that a widget lies above the other.
    EXPECT_LT(children.indexOf(e[0]), children.indexOf(e[1]));
    EXPECT_LT(children.indexOf(d), children.indexOf(e[1]));
}

// Each sort leaves the widgets stacked as the elements are listed, on the
// page shown and among the parked ones, whatever order they had before.
TEST_F(DesignTest, SortingStacksTheWidgetsAsListed)
{
    std::vector<TFP_Element*> e;
    for (int i = 0; i < 6; ++i)
        e.push_back(Add<TTestElement>("TTestElement", 10 + 30 * i, 10, 20, 20));
    // Elements 1 and 4 go to page 1 while page 0 is shown, so they are children of the parking
    // panel. The single list thus spreads over two parents, and each of them must be stacked
    // correctly by itself.
    e[1]->SetFrontplattenNR(1);
    e[4]->SetFrontplattenNR(1);
    Root->SetAktiveFrontplatte(0);
    // Filters by the cast because a parent may have children that are no elements, such as the
    // widget that draws the selection frames. They take no part in the comparison.
    const auto stackedIn = [](QWidget* parent) {
        std::vector<TFP_Element*> order;
        for (QObject* child : parent->children())
            if (auto* element = dynamic_cast<TFP_Element*>(child))
                order.push_back(element);
        return order;
    };
    const auto listedIn = [this](QWidget* parent) {
        std::vector<TFP_Element*> order;
        for (TFP_Element* element : Root->Elements)
            if (element->parentWidget() == parent)
                order.push_back(element);
        return order;
    };
    // Each entry holds the new Z numbers for e[0] to e[5]. "middle moved" gives e[2] the number 6,
    // so the list becomes e0, e1, e3, e4, e5, e2: the panel then has to stack e0, e3, e5, e2 and
    // the parking panel e1, e4. The numbers within a case must differ, because the check below
    // asks for a strict rise.
    const std::vector<std::pair<const char*, std::vector<Integer>>> cases = {
        {"in order", {1, 2, 3, 4, 5, 6}},        {"reversed", {6, 5, 4, 3, 2, 1}},
        {"top to bottom", {2, 3, 4, 5, 6, 1}},   {"bottom to top", {6, 1, 2, 3, 4, 5}},
        {"interleaved", {1, 4, 2, 5, 3, 6}},     {"pairs swapped", {2, 1, 4, 3, 6, 5}},
        {"middle moved", {1, 2, 6, 3, 4, 5}},
    };
    for (const auto& [name, z] : cases) {
        SCOPED_TRACE(name);
        // Follows e, which keeps the order of creation, and not Root->Elements, which the previous
        // case has sorted. Each case therefore starts from the stacking the last one left behind.
        for (std::size_t i = 0; i < e.size(); ++i)
            e[i]->SetZOrder(z[i]);
        Root->SortByZOrder();
        for (std::size_t i = 1; i < Root->Elements.size(); ++i)
            EXPECT_LT(Root->Elements[i - 1]->ZOrder(), Root->Elements[i]->ZOrder());
        EXPECT_EQ(stackedIn(Root), listedIn(Root));
        EXPECT_EQ(stackedIn(Root->ParkingPanel()), listedIn(Root->ParkingPanel()));
    }
}

// There are two tabs and the caption names the page that would come next, hence the 3 in each
// language. An element of another page stays in Root->Elements with its index and position, and
// only its parent widget changes. That is why the hit test and the selection have to pass over
// parked elements themselves.
TEST_F(DesignTest, PagesParkTheElementsOfOtherPages)
{
    QTabBar tabs;
    tabs.addTab("Frontplatte 1");
    tabs.addTab("Frontplatte 2");
    Root->PageTabs = &tabs;
    LanguageIndex = 1;
    EXPECT_EQ(Root->GetPanelCaption(), "Front panel 3");
    LanguageIndex = 2;
    EXPECT_EQ(Root->GetPanelCaption(), "Panneau de contrôle 3"_ansi);
    LanguageIndex = 0;
    EXPECT_EQ(Root->GetPanelCaption(), "Frontplatte 3");

    auto e = Three();
    Root->SelectElement(1);
    Root->SelectElement(2);
    // Both moved elements are deselected by the call. A selection may only hold elements of the
    // page shown, and they are leaving it.
    Root->MoveSelectionToPanel(2);
    EXPECT_TRUE(Root->Selection.empty());
    EXPECT_EQ(e[1]->FrontplattenNR(), 2);
    EXPECT_EQ(e[2]->FrontplattenNR(), 2);
    Root->SetAktiveFrontplatte(0);
    EXPECT_EQ(e[0]->parentWidget(), Root);
    EXPECT_EQ(e[1]->parentWidget(), Root->ParkingPanel());
    EXPECT_EQ(Root->HitTest(QPoint(70, 15)), -1);   // parked elements are not hit
    Root->SelectElement(1);
    EXPECT_TRUE(Root->Selection.empty());            // nor selected
    Root->SetAktiveFrontplatte(2);
    EXPECT_EQ(e[0]->parentWidget(), Root->ParkingPanel());
    EXPECT_EQ(e[1]->parentWidget(), Root);
    EXPECT_EQ(e[1]->pos(), QPoint(60, 10));
    EXPECT_EQ(Root->HitTest(QPoint(70, 15)), 1);
}

// The test for "only panels" goes down through all levels: outer holds nothing but inner, so both
// stay hidden until an element is added to inner. One element two levels down is then enough to
// show the whole chain. Shown is the panel's own flag, whereas Qt's isVisible also depends on the
// parents and the window.
TEST_F(DesignTest, NestedPanelsShowOnlyWhenSomethingBesidesPanelsLiesInThem)
{
    auto* outer = dynamic_cast<TDesign*>(Root->AddElement("TDesign"));
    auto* inner = dynamic_cast<TDesign*>(outer->AddElement("TDesign"));
    Show();
    EXPECT_TRUE(Root->HasOnlySubPanels());
    Root->SetisVisible(true);
    EXPECT_FALSE(outer->Shown);
    EXPECT_FALSE(outer->isVisible());
    inner->AddElement("TTestElement");
    Root->SetisVisible(true);
    EXPECT_TRUE(outer->Shown);
    EXPECT_TRUE(inner->Shown);
    EXPECT_TRUE(inner->isVisible());
    Root->SetisVisible(false);
    EXPECT_FALSE(inner->Shown);

    // Pages reach into nested panels: their children share the panel's page.
    outer->SetFrontplattenNR(3);
    EXPECT_EQ(inner->FrontplattenNR(), 3);
    EXPECT_EQ(inner->Elements[0]->FrontplattenNR(), 3);
    Root->SetAktiveFrontplatte(1);
    // The active page is handed down although inner belongs to page 3. The element in inner is on
    // page 3 too and stays where it is, since parking outer already takes everything inside it out
    // of view.
    EXPECT_EQ(inner->AktiveFrontplatte, 1);
    EXPECT_EQ(inner->Elements[0]->parentWidget(), inner);   // only the top panel parks
}

// The far edges count as inside: an element at 10 with width 40 is hit up to x 50, one pixel
// beyond what it paints. The point (60, 15) is right of the lower element and above the upper one,
// so it lies within the bounds of the two together but hits neither.
TEST_F(DesignTest, HitTestGoesTopDownWithEdgesAndFrames)
{
    auto* below = Add<TTestElement>("TTestElement", 10, 10, 40, 20);
    auto* above = Add<TTestElement>("TTestElement", 30, 20, 40, 20);
    const struct {
        QPoint Point;
        Integer Hit;
    } cases[] = {
        {{10, 10}, 0}, {{10, 30}, 0}, {{29, 30}, 0},   // edges included
        {{30, 20}, 1}, {{50, 30}, 1}, {{70, 40}, 1},   // the upper one where both lie
        {{9, 10}, -1}, {{71, 40}, -1}, {{60, 15}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Root->HitTest(c.Point), c.Hit) << c.Point.x() << "," << c.Point.y();
    // The frame stands 6 pixels out on every side, so it begins at (4, 4) and takes in (5, 5).
    // Selecting does not lift the element: at (35, 25), where both lie, the upper one is still
    // found.
    Root->SelectElement(0);   // a selected element is hit on its frame
    EXPECT_EQ(Root->HitTest(QPoint(5, 5)), 0);
    EXPECT_EQ(Root->HitTest(QPoint(35, 25)), 1);
    EXPECT_EQ(Root->Elements, (std::vector<TFP_Element*>{below, above}));
}

// Left and Top are the smallest values, Right and Bottom the largest of position plus size: 100 +
// 30 = 130 and 5 + 60 = 65. An empty panel gives a zero rectangle.
TEST_F(DesignTest, ContentBoundsAreTheUnionOfTheElements)
{
    EXPECT_EQ(Root->GetContentBounds(), TRect{});
    Add<TTestElement>("TTestElement", 10, 20, 40, 20);
    Add<TTestElement>("TTestElement", 100, 5, 30, 60);
    // Shows that the call has a side effect, as it clears the selection, and that the frame is not
    // counted: with its 6 pixels the right side would come to 136.
    Root->SelectElement(1);
    const TRect r = Root->GetContentBounds();
    EXPECT_TRUE(Root->Selection.empty());
    EXPECT_EQ(r.Left, 10);
    EXPECT_EQ(r.Top, 5);
    EXPECT_EQ(r.Right, 130);
    EXPECT_EQ(r.Bottom, 65);
}

// Kinds 0 to 5 stand for left, right, top, bottom, horizontal centre and vertical centre. Each
// takes the edge or centre in question, finds its target and works the position back from that
// using the element's size.
TEST_F(DesignTest, AlignmentSnapsOneElementToTheGridAndSeveralToTheLastSelected)
{
    // The grid is 16 wide and halves round to the even neighbour, both for grid steps and for half
    // the size. For kind 5 the centre is 20 + 3.5 = 23.5, or 1.47 steps, which gives the line at
    // 16, and 16 - 4 = 12. Rounding halves up instead would break the rows with 2.5 steps and with
    // a width of 21.
    const struct {
        Integer Kind;
        QRect Before;
        QPoint After;
    } single[] = {
        {0, {37, 50, 20, 10}, {32, 50}},
        {0, {40, 50, 20, 10}, {32, 50}},   // 2.5 rounds to 2
        {0, {56, 50, 20, 10}, {64, 50}},   // 3.5 rounds to 4
        {1, {37, 50, 20, 10}, {44, 50}},   // right edge 57 -> 64
        {2, {10, 41, 20, 10}, {10, 48}},
        {3, {10, 41, 20, 10}, {10, 38}},   // bottom 51 -> 48
        {4, {37, 50, 21, 10}, {38, 50}},   // centre 47.5 -> 48, minus round(10.5) = 10
        {5, {10, 20, 20, 7}, {10, 12}},    // centre 23.5 -> 16, minus round(3.5) = 4
    };
    GridSize = 16;
    for (const auto& c : single) {
        SCOPED_TRACE(c.Kind);
        auto* e = Add<TTestElement>("TTestElement", c.Before.x(), c.Before.y(), c.Before.width(), c.Before.height());
        Root->SelectElement(Root->IndexOfElement(e));
        Root->AlignSelection(c.Kind);
        // A single element remains selected after aligning, whereas aligning several, further
        // down, leaves the selection empty.
        ASSERT_TRUE(Root->IsSelected(e));   // selected again
        EXPECT_EQ(e->pos(), c.After);
        Root->RemoveElement(e);
    }
    // Without a grid a single element stays.
    GridSize = 1;
    auto* e = Add<TTestElement>("TTestElement", 37, 50, 20, 10);
    Root->SelectElement(0);
    Root->AlignSelection(0);
    Root->DeselectIndex(-1);
    EXPECT_EQ(e->pos(), QPoint(37, 50));
    Root->RemoveElement(e);

    // The last element selected, 40 x 20 at (100, 90), is the reference and does not move. Its
    // right edge is 140, its bottom 110 and its centre (120, 100), so for kind 4 the others go to
    // 120 - 10 = 110 and 120 - 5 = 115.
    const struct {
        Integer Kind;
        std::vector<QPoint> After;
    } several[] = {
        {0, {{100, 10}, {100, 50}, {100, 90}}},
        {1, {{120, 10}, {130, 50}, {100, 90}}},   // right edges at 140
        {2, {{10, 90}, {50, 90}, {100, 90}}},
        {3, {{10, 100}, {50, 90}, {100, 90}}},
        {4, {{110, 10}, {115, 50}, {100, 90}}},
        {5, {{10, 95}, {50, 90}, {100, 90}}},
    };
    for (const auto& c : several) {
        SCOPED_TRACE(c.Kind);
        std::vector<TFP_Element*> e3 = {Add<TTestElement>("TTestElement", 10, 10, 20, 10),
                                        Add<TTestElement>("TTestElement", 50, 50, 10, 20),
                                        Add<TTestElement>("TTestElement", 100, 90, 40, 20)};
        for (TFP_Element* x : e3)
            Root->SelectElement(Root->IndexOfElement(x));
        Root->AlignSelection(c.Kind);
        EXPECT_TRUE(Root->Selection.empty());
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(e3[i]->pos(), c.After[i]) << i;
        for (TFP_Element* x : e3)
            Root->RemoveElement(x);
    }
}

// Compares the bytes written with a block built by hand, so a changed order, type or default shows
// up here even if reading and writing still agree with each other. Such a change needs a new
// version gate in the reader.
TEST_F(DesignTest, TheDesignBlockKeepsDecorationsAndTheContainersLook)
{
    // An empty panel: 0, then the container's settings.
    TStreamBytes empty;
    empty.Int(0).Int(0).Int(1).Int(0).Int(0).Int(PanelColor).Int(PanelColor).Bool(true).Bool(true);
    empty.Int(0).Bool(false).Bool(true).Int(0).Int(0);
    EXPECT_EQ(Block(*Root), empty.Bytes);

    // Component elements are not part of it; decorations are, in list order.
    Add<TTestElement>("TTestElement", 1, 1, 10, 10);
    auto* frame = Add<TRahmen>("TRahmen", 20, 30, 100, 50);
    frame->Bevel.Shape = bsFrame;
    frame->SetZOrder(2);
    Root->SelectElement(1);   // written in container coordinates all the same
    Root->BorderWidth = 2;
    // Having this handler makes the panel count as published: the flag after the web number is
    // true in the block below, but false for the empty panel above.
    Root->OnProperties = [] {};   // the root panel publishes
    TStreamBytes b;
    // The count is 1 although the panel holds two elements, since it covers the decorations alone.
    // A reader relies on it to know where the container's own settings begin.
    b.Int(1).Str("TRahmen").Int(20).Int(30);
    b.Int(2).Bool(false).Int(-10000).Raw({100, 0, 50, 0}).Str("").Bool(false);
    b.Int(0).Int(1).Int(0).Int(0).Int(PanelColor).Int(PanelColor).Bool(true).Bool(true);
    b.Int(0).Bool(false).Bool(true).Int(0).Int(0);
    b.Raw({100, 0, 50, 0, 1, 0});
    b.Int(2).Int(1).Int(0).Int(0).Int(PanelColor).Int(PanelColor).Bool(true).Bool(true);
    b.Int(0).Bool(true).Bool(true).Int(0).Int(0);
    EXPECT_EQ(Block(*Root), b.Bytes);
    EXPECT_EQ(frame->pos(), QPoint(20, 30));
}

// Builds the same block as three versions would have held it. The look comes in after 39 and by
// 42, the web fields after 42 and by 46, and each of them appears twice, once in the element's
// record and once in the container's settings.
TEST_F(DesignTest, OlderDesignBlocksStopAtTheirVersionGates)
{
    const struct {
        Byte Version;
        bool Look;
        bool Web;
    } cases[] = {{39, false, false}, {42, true, false}, {46, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Version));
        TStreamBytes b;
        b.Int(1).Str("TSkale").Int(40).Int(50);
        b.Int(5).Bool(false).Int(-10000).Raw({100, 0, 20, 0}).Str("").Bool(false);
        if (c.Look) {
            b.Int(0).Int(1).Int(0).Int(0).Int(0).Int(0).Bool(true).Bool(false);
            if (c.Web)
                b.Int(0).Bool(false).Bool(false).Int(0).Int(0);
        }
        b.Raw({10, 0, 1, 0, 5, 0, 2, 100, 0, 20, 0});
        // The line colour follows the scale's own data, so it cannot be joined to the look fields
        // above. A block without it leaves LineColor at 0.
        if (c.Look)
            b.Int(255);
        if (c.Look) {
            b.Int(4).Int(2).Int(1).Int(2).Int(0x00FF00).Int(0xFF0000).Bool(false).Bool(false);
            if (c.Web)
                b.Int(7).Bool(true).Bool(false).Int(1).Str("<h1>").Int(0);
        }
        // A marker behind the block. Reading 99 afterwards proves that exactly the fields of that
        // version were consumed, as one field too many or too few would yield another number.
        b.Int(99);
        TDesign design;
        // Gives the panel a number of its own to fall back on. A block with the look but without
        // web fields takes it over as WebSortOrder, hence 3 for version 42, against the stored 7
        // for version 46 and an untouched 0 for version 39.
        design.SetZOrder(3);
        TMemoryStream stream(b.Bytes);
        {
            TReader reader(stream);
            design.ReadFromStream(stream, reader, c.Version);
            EXPECT_EQ(reader.ReadInteger(), 99);
        }
        ASSERT_EQ(design.Elements.size(), 1u);
        auto* scale = dynamic_cast<TSkale*>(design.Elements[0]);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(scale->pos(), QPoint(40, 50));
        EXPECT_EQ(scale->SKTeile, 10);
        EXPECT_EQ(scale->LineColor, c.Look ? 255u : 0u);
        EXPECT_EQ(design.BorderWidth, c.Look ? 4 : 0);
        EXPECT_EQ(design.HintergrundFarbe, c.Look ? 0x00FF00u : TColor(PanelColor));
        EXPECT_EQ(design.Color(), c.Look ? 0xFF0000u : TColor(PanelColor));
        EXPECT_EQ(design.BackgroundFollowsPanel, !c.Look);
        EXPECT_EQ(design.WebSortOrder, c.Web ? 7 : c.Look ? 3 : 0);
        EXPECT_EQ(design.HtmlHead, c.Web ? std::vector<AnsiString>{"<h1>"} : std::vector<AnsiString>{});
    }
}

// TDesign and TTestElement can be created by name through AddElement, so a lookup in the class
// registry alone would let them pass. The block has to check for a decoration as well. The list
// must be empty after the exception, so that no half-read element stays in the panel.
TEST_F(DesignTest, ADesignBlockWithAnUnknownClassOrAnElementThatIsNoDecorationIsRefused)
{
    for (const char* className : {"TUnbekannt", "TDesign", "TTestElement"}) {
        SCOPED_TRACE(className);
        TStreamBytes b;
        b.Int(1).Str(className).Int(40).Int(50).Int(1).Bool(false);
        TMemoryStream stream(b.Bytes);
        TReader reader(stream);
        EXPECT_THROW(Root->ReadFromStream(stream, reader, 2), EReadError);
        EXPECT_TRUE(Root->Elements.empty());
    }
    // Letter case does not matter, as for the class registry.
    TStreamBytes b;
    b.Int(1).Str("trahmen").Int(40).Int(50).Int(1).Bool(false).Raw({10, 0, 10, 0, 0, 0});
    TMemoryStream stream(b.Bytes);
    TReader reader(stream);
    Root->ReadFromStream(stream, reader, 2);
    ASSERT_EQ(Root->Elements.size(), 1u);
    EXPECT_NE(dynamic_cast<TRahmen*>(Root->Elements[0]), nullptr);
}

TEST_F(DesignTest, ElementsReadFromMemoryLandOnThePageShown)
{
    auto* e = Add<TTestElement>("TTestElement", 10, 10, 40, 20);
    e->SetFrontplattenNR(1);
    TMemoryStream stream;
    {
        TWriter writer(stream);
        Root->WriteElement(e, stream, writer);
    }
    auto* copy = Add<TTestElement>("TTestElement", 0, 0, 1, 1);
    // Set after copy was added, so it is ReadElement that applies it. The page of the element
    // written, 1, does not carry over, whereas its position and size replace those copy was made
    // with.
    Root->SetNewElementPage(3);
    stream.SetPosition(0);
    {
        TReader reader(stream);
        Root->ReadElement(copy, stream, reader, 255);
    }
    EXPECT_EQ(copy->FrontplattenNR(), 3);
    EXPECT_EQ(copy->geometry(), QRect(10, 10, 40, 20));
    EXPECT_EQ(copy->parentWidget(), Root->ParkingPanel());   // page 3 is not shown
}

// A damaged record's position stays within reach of the panel, so sums of
// positions and sizes (a macro panel around its elements) cannot overflow.
TEST_F(DesignTest, DamagedElementPositionsAreLimited)
{
    // Each coordinate is limited by itself, to the same distance in both directions, and the limit
    // itself is still allowed. The smallest integer is written as -0x7FFFFFFF - 1 because
    // 0x80000000 would be an unsigned literal.
    const struct {
        Integer Left, Top;
        QPoint Kept;
    } cases[] = {
        {10, -20, {10, -20}},
        {0x7FFFFFFF, -0x7FFFFFFF - 1, {MaxElementPosition, -MaxElementPosition}},
        {MaxElementPosition + 1, -MaxElementPosition, {MaxElementPosition, -MaxElementPosition}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Left);
        TStreamBytes b;
        b.Int(c.Left).Int(c.Top).Int(1).Bool(false);   // position, then an old element record
        auto* element = Add<TTestElement>("TTestElement", 0, 0, 40, 20);
        TMemoryStream stream(b.Bytes);
        TReader reader(stream);
        Root->ReadElement(element, stream, reader, 2);
        EXPECT_EQ(element->pos(), c.Kept);
        Root->RemoveElement(element);
    }
}

// What a record cut short had put in place stays, and the element shows.
TEST_F(DesignTest, AnElementWhoseRecordEndsShortStaysShown)
{
    // The window has to be shown first, since isVisible is false for every child of a hidden
    // window and the check below would then fail whatever ReadElement did.
    Show();
    auto* element = Add<TTestElement>("TTestElement", 0, 0, 40, 20);
    TStreamBytes b;
    b.Int(30).Int(40).Int(1);   // position, then the record ends
    TMemoryStream stream(b.Bytes);
    TReader reader(stream);
    // The position is in place before the rest is read, so it survives the exception. Showing the
    // element must happen on this way out too, not just after a complete record.
    EXPECT_THROW(Root->ReadElement(element, stream, reader, 255), EReadError);
    EXPECT_TRUE(element->isVisible());
    EXPECT_EQ(element->pos(), QPoint(30, 40));
}

// The list starts as text, frame, other. Text, selected first, stays at the bottom, while frame
// ends above both other and the first copy, with its own copy directly on top of it. The numbers
// are dense again afterwards.
TEST_F(DesignTest, DuplicatesGoOnTopUnselectedFourPixelsFurther)
{
    auto* text = Add<TBeschriftung>("TBeschriftung", 10, 20, 80, 20);
    text->Text = "Druck";
    auto* frame = Add<TRahmen>("TRahmen", 50, 60, 100, 40);
    auto* other = Add<TTestElement>("TTestElement", 200, 10, 40, 20);
    Root->SelectElement(0);
    Root->SelectElement(1);
    Root->DuplicateSelection();
    EXPECT_TRUE(Root->Selection.empty());
    ASSERT_EQ(Root->Elements.size(), 5u);
    // Each copy is made while the rest of the selection is brought to the front.
    auto* textCopy = dynamic_cast<TBeschriftung*>(Root->Elements[2]);
    auto* frameCopy = dynamic_cast<TRahmen*>(Root->Elements[4]);
    EXPECT_EQ(Root->Elements, (std::vector<TFP_Element*>{text, other, textCopy, frame, frameCopy}));
    ASSERT_NE(textCopy, nullptr);
    ASSERT_NE(frameCopy, nullptr);
    EXPECT_EQ(textCopy->Text, "Druck");
    EXPECT_EQ(textCopy->geometry(), QRect(14, 24, 80, 20));
    EXPECT_EQ(frameCopy->geometry(), QRect(54, 64, 100, 40));
    EXPECT_EQ(ZOrders(), (std::vector<Integer>{1, 2, 3, 4, 5}));

    Root->SelectElement(2);
    Root->SelectElement(4);
    Root->DeleteSelection();
    EXPECT_EQ(Root->Elements, (std::vector<TFP_Element*>{text, other, frame}));
}

// Opens the dialog of the first selected element alone, then asks once whether its properties are
// to go to the rest, and copies them as a record. As the size is part of that record, the others
// take over the width of 44 as well.
TEST_F(DesignTest, PropertiesGoToEverySelectedElementOnYes)
{
    std::vector<TFP_Element*> e = Three();
    auto* first = static_cast<TTestElement*>(e[0]);
    first->BorderWidth = 4;
    // The ratio applies to the area inside the border: the height of 20 less twice 4 leaves 12,
    // three times that is 36, and the border added again gives 44.
    first->Ratio = 3.0L;   // the first one's ratio is applied before its dialog
    for (TFP_Element* x : e)
        Root->SelectElement(Root->IndexOfElement(x));
    {
        TModalHook hook({TModalAnswer::Button(IDYES)});
        Root->PopupProperties();
        ASSERT_EQ(hook.Requests().size(), 1u);
        EXPECT_EQ(hook.Requests()[0].Text, "Sämtliche Eigenschaften für gewählte Objekte übernehmen?"_ansi);
        EXPECT_EQ(hook.Requests()[0].Caption, "Eigenschaften");
    }
    EXPECT_EQ(first->DialogCount, 1);
    EXPECT_EQ(first->width(), 44);   // 3 x the inner 12, plus the frame
    EXPECT_EQ(e[1]->BorderWidth, 4);
    EXPECT_EQ(e[1]->width(), 44);
    EXPECT_EQ(e[2]->BorderWidth, 4);
    EXPECT_EQ(e[2]->pos(), QPoint(110, 10));   // the record does not hold the position
    EXPECT_TRUE(Root->Selection.empty());

    // Cancelled: nothing is asked or copied.
    first->BorderWidth = 1;
    first->DialogResult = 2;
    Root->SelectElement(0);
    Root->SelectElement(1);
    {
        // The hook has no answer ready, so a question asked here would have nothing to reply to
        // it. The new border width of 1 must not reach e[1], which keeps the 4 from the first
        // round.
        TModalHook hook(std::vector<TModalAnswer>{});
        Root->PopupProperties();
        EXPECT_TRUE(hook.Requests().empty());
    }
    EXPECT_EQ(e[1]->BorderWidth, 4);

    // Without a selection the panel's own dialog is asked for.
    int panelDialogs = 0;
    Root->OnProperties = [&] { ++panelDialogs; };
    // Nothing is deselected by hand before this call, so it also relies on the cancelled one
    // having emptied the selection.
    Root->PopupProperties();
    EXPECT_EQ(panelDialogs, 1);
}

// The log tells the three calls apart by tens: plain numbers for the reset, 10 and up for the
// hotkey, 20 and up for the name search. The lists of ids 0, 1, 2 and 2, 1, 0 then show the
// direction of each walk.
TEST_F(DesignTest, RecursionOrders)
{
    // State, names and hotkeys go to the children topmost first; reset in list order.
    struct TOrdered : TTestElement {
        std::vector<int>* Log = nullptr;
        int Id = 0;
        void ResetToDefault() override { Log->push_back(Id); }
        void HotkeyDown(Word, Byte) override { Log->push_back(10 + Id); }
        bool MatchFullName(const AnsiString& p, const AnsiString& s) override
        {
            // Passes on the base class's answer, so logging does not alter the search. None of the
            // elements matches "x", and the walk therefore reaches all three instead of ending at
            // the first match.
            Log->push_back(20 + Id);
            return TFP_Element::MatchFullName(p, s);
        }
    };
    std::vector<int> log;
    for (int i = 0; i < 3; ++i) {
        // Made with new and put into the list by hand, because a class local to this test has no
        // name that AddElement could look up. The parent is set as well, so that Qt deletes the
        // element together with the panel.
        auto* element = new TOrdered;
        element->Log = &log;
        element->Id = i;
        element->setParent(Root);
        Root->Elements.push_back(element);
    }
    Root->ResetToDefault();
    Root->HotkeyDown('A', 0);
    Root->MatchFullName("MainModul", "x");
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 12, 11, 10, 22, 21, 20}));
}

// Needs no panel and so does without the fixture. Both kinds of slash end the folder part, and the
// name is cut at its last dot: "Pump.station.prj" keeps the first one. A name without a dot is
// taken whole.
TEST(FileTitleUpperTest, NameWithoutFolderAndLastExtension)
{
    EXPECT_EQ(FileTitleUpper("/home/a/Pump.station.prj"), "PUMP.STATION");
    EXPECT_EQ(FileTitleUpper("C:\\Projekte\\anlage.PRJ"), "ANLAGE");
    EXPECT_EQ(FileTitleUpper("ohne"), "OHNE");
}
