// The element base: creation by class name, the placement cascade, frame and
// background, fake transparency, the record with its version gates and
// hotkeys, names and run-time state, number texts and the look dialog.
#include "PanelRig.h"

#include "dialogs/DLG_Frame.h"
#include "dialogs/ModalForm.h"
#include "panel/framework/ChildrenOver.h"
#include "panel/framework/FP_Decorations.h"
#include "panel/framework/Sizer.h"
#include "platform/Colors.h"
#include "platform/Paths.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QCheckBox>
#include <QPainter>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cmath>
#include <optional>

namespace {

class ElementTest : public PanelTest {
protected:
    // Each picture (glasses in the order of the container's list) is what the
    // container shows over the element with that element and the transparent
    // ones after it in the list taken away (those before it show their own
    // pictures), and the panel colour where the container ends.
    void ExpectPicturesAsShown(const std::vector<TFP_Element*>& glasses)
    {
        std::vector<TFP_Element*> shown;
        for (TFP_Element* glass : glasses)
            if (!glass->isHidden()) {
                shown.push_back(glass);
                glass->hide();
            }
        for (TFP_Element* glass : shown) {
            const QRect area = glass->geometry();
            QImage expected(area.size(), QImage::Format_RGB32);
            expected.fill(ColorToQColor(PanelDefaultColor));
            const QRect visible = area & Root->rect();
            {
                QPainter painter(&expected);
                painter.drawPixmap(visible.topLeft() - area.topLeft(), Root->grab(visible));
            }
            EXPECT_EQ(glass->Snapshot.toImage().convertToFormat(QImage::Format_RGB32), expected)
                << "at " << area.x() << "," << area.y() << " (" << Root->IndexOfElement(glass) << ")";
            glass->show();
        }
    }
};

constexpr int PanelColor = 14215660;   // 0xD8E9EC

} // namespace

TEST_F(ElementTest, ElementsAreMadeByClassNameAndCascadeOverAFiveByFiveGrid)
{
    ResetPanelGlobals();   // the container's own creation took a cascade place
    std::vector<QPoint> places;
    for (int i = 0; i < 27; ++i) {
        TFP_Element* element = Root->AddElement(i % 2 ? "ttestelement" : "TTESTELEMENT");
        ASSERT_NE(dynamic_cast<TTestElement*>(element), nullptr);
        places.push_back(element->pos());
    }
    EXPECT_EQ(places[0], QPoint(32, 32));
    EXPECT_EQ(places[1], QPoint(64, 32));
    EXPECT_EQ(places[4], QPoint(160, 32));
    EXPECT_EQ(places[5], QPoint(32, 64));
    EXPECT_EQ(places[24], QPoint(160, 160));
    EXPECT_EQ(places[25], QPoint(32, 32));   // the 26th starts again
    EXPECT_EQ(places[26], QPoint(64, 32));
}

TEST_F(ElementTest, FrameAndBackgroundFollowTheFrameWidthAndThePanelColour)
{
    auto* element = Add<TTestElement>("TTestElement", 10, 10, 40, 30);
    element->BorderWidth = 2;
    element->BevelOuter = bvRaised;
    element->BevelInner = bvLowered;
    element->BevelWidth = 1;
    element->ColorFollowsPanel = false;
    element->SetHintergrundFarbe(0x0000FF);
    element->SetColor(0x00FF00);   // after the background, so the frame colour stays
    EXPECT_EQ(element->FrameWidth(), 4);
    QImage image = Grab(*element);
    EXPECT_EQ(image.pixelColor(0, 15), ColorToQColor(clBtnHighlight));   // outer bevel, raised
    EXPECT_EQ(image.pixelColor(39, 15), ColorToQColor(clBtnShadow));
    EXPECT_EQ(image.pixelColor(1, 15), QColor(0, 255, 0));                // border in the frame colour
    EXPECT_EQ(image.pixelColor(3, 15), ColorToQColor(clBtnShadow));       // inner bevel, lowered
    EXPECT_EQ(image.pixelColor(4, 15), QColor(255, 0, 0));                // background from w on
    EXPECT_EQ(image.pixelColor(35, 25), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(36, 15), ColorToQColor(clBtnHighlight));

    // A space counts in the frame width as well.
    element->BevelInner = bvSpace;
    EXPECT_EQ(element->FrameWidth(), 4);

    // Following the panel: a new panel colour is painted and becomes the stored one.
    element->BevelInner = element->BevelOuter = bvNone;
    element->BorderWidth = 0;
    element->ColorFollowsPanel = true;
    element->BackgroundFollowsPanel = true;
    PanelDefaultColor = 0x123456;
    image = Grab(*element);
    EXPECT_EQ(image.pixelColor(20, 15), ColorToQColor(0x123456));
    EXPECT_EQ(element->HintergrundFarbe, 0x123456u);
    EXPECT_EQ(element->Color(), 0x123456u);
}

TEST_F(ElementTest, TransparentElementsShowWhatLiesBeneathUnlessParked)
{
    Show();
    auto* shape = Add<TFlaeche>("TFlaeche", 0, 0, 200, 100);
    shape->theShape.PenWidth = 0;
    shape->theShape.BrushColor = 0xFF0000;   // blue
    // A second shape over the first, partly beneath the element, and one
    // selected beneath it: each in its stacking order.
    auto* over = Add<TFlaeche>("TFlaeche", 50, 20, 30, 30);
    over->theShape.PenWidth = 0;
    over->theShape.BrushColor = 0x00FF00;   // green
    auto* selected = Add<TFlaeche>("TFlaeche", 20, 36, 10, 10);
    selected->theShape.PenWidth = 0;
    selected->theShape.BrushColor = 0xFFFF00;   // cyan
    Root->SetisEditing(true);
    Root->SelectElement(Root->IndexOfElement(selected));
    auto* element = Add<TTestElement>("TTestElement", 20, 20, 40, 20);
    element->SetHintergrundFarbe(0x0000FF);
    element->SetBisteTransparent(true);
    Root->RefreshTransparency(nullptr);
    EXPECT_TRUE(element->isVisible());
    const QImage image = Grab(*element);
    EXPECT_EQ(image.pixelColor(20, 10), QColor(0, 0, 255));   // the shape, not the element's red
    EXPECT_EQ(image.pixelColor(35, 10), QColor(0, 255, 0));   // the shape above it
    EXPECT_EQ(image.pixelColor(5, 18), QColor(0, 255, 255));  // the selected shape
    Root->SetisEditing(false);

    // Parked on the hidden panel of another page it paints itself.
    element->SetFrontplattenNR(1);
    Root->SetAktiveFrontplatte(0);
    ASSERT_NE(element->parentWidget(), Root);
    EXPECT_EQ(Grab(*element).pixelColor(20, 10), QColor(255, 0, 0));
}

// Overlapping transparent elements, taken again after the panel beneath
// changed: no picture holds the element's own old picture, a later
// transparent element's, or the handles of a selected element's frame.
TEST_F(ElementTest, TransparentPicturesShowOnlyWhatLiesBeneath)
{
    auto* shape = Add<TFlaeche>("TFlaeche", 10, 10, 80, 40);
    shape->theShape.PenWidth = 0;
    shape->theShape.BrushColor = 0xFF0000;   // blue
    auto* lower = Add<TTestElement>("TTestElement", 20, 20, 30, 20);
    auto* upper = Add<TTestElement>("TTestElement", 40, 20, 30, 20);
    for (TTestElement* e : {lower, upper}) {
        e->SetHintergrundFarbe(0x0000FF);
        e->SetBisteTransparent(true);
    }
    Root->SetisEditing(true);
    Root->RefreshTransparency(nullptr);
    shape->theShape.BrushColor = 0x00FF00;   // green
    Root->SelectElement(Root->IndexOfElement(upper));   // its left handle lies over the lower one
    Root->RefreshTransparency(nullptr);
    const QColor green(0, 255, 0);
    const QImage low = Grab(*lower), up = Grab(*upper);
    EXPECT_EQ(low.pixelColor(5, 5), green);     // itself
    EXPECT_EQ(low.pixelColor(25, 15), green);   // beneath the upper one
    EXPECT_EQ(low.pixelColor(16, 9), green);    // beneath the upper one's frame handle
    EXPECT_EQ(up.pixelColor(5, 5), green);      // over the lower one
    EXPECT_EQ(up.pixelColor(25, 5), green);

    // A drag off the grid takes the moved element's picture again.
    shape->theShape.BrushColor = 0x00FFFF;   // yellow
    Root->DeselectIndex(-1);
    Root->SelectElement(Root->IndexOfElement(lower));
    const Integer grid = GridSize;
    GridSize = 8;
    Root->StartMoving();
    Root->Frames()->Offset = QPoint(0, 3);
    Root->MoveSelection();
    EXPECT_EQ(lower->pos(), QPoint(20, 23));
    EXPECT_EQ(Grab(*lower).pixelColor(5, 5), QColor(255, 255, 0));
    Root->EndMoving();
    GridSize = grid;
    Root->SetisEditing(false);
}

// A drag off the grid takes each moved picture with the rest of the selection
// where it now lies, not where it lay before the move.
TEST_F(ElementTest, ADragOffTheGridPicturesTheSelectionWhereItNowLies)
{
    auto* glass = Add<TTestElement>("TTestElement", 40, 20, 30, 20);
    glass->SetBisteTransparent(true);
    auto* block = Add<TTestElement>("TTestElement", 60, 20, 30, 20);
    block->SetHintergrundFarbe(0x0000FF);   // red
    Root->SetisEditing(true);
    Root->RefreshTransparency(nullptr);
    Root->SelectElement(Root->IndexOfElement(glass));
    Root->SelectElement(Root->IndexOfElement(block));
    const Integer grid = GridSize;
    GridSize = 8;
    Root->StartMoving();
    Root->Frames()->Offset = QPoint(0, 3);
    Root->MoveSelection();
    ASSERT_EQ(block->pos(), QPoint(60, 23));
    // Rows 40-42 of the panel: beneath the block only since it moved.
    EXPECT_EQ(Grab(*glass).pixelColor(25, 18), QColor(255, 0, 0));
    EXPECT_EQ(Grab(*glass).pixelColor(25, 1), QColor(255, 0, 0));
    EXPECT_NE(Grab(*glass).pixelColor(5, 18), QColor(255, 0, 0));
    Root->EndMoving();
    GridSize = grid;
    Root->SetisEditing(false);
}

// Many elements of many sizes and colours, overlapping, some reaching out of
// the container, one hidden, every seventh transparent, over a shape and the
// grid: each picture is what the container itself shows over the element
// with that element and the transparent ones after it in the list taken away
// (those before it show their own pictures), and the panel colour where the
// container ends.
TEST_F(ElementTest, EachPictureOfAFullPanelIsWhatTheContainerShowsThere)
{
    GridVisible = true;
    GridSize = 7;
    Root->move(-3, -5);   // scrolled: the grid's lines are not at the panel's origin
    Show();
    auto* ground = Add<TFlaeche>("TFlaeche", 0, 0, 250, 180);
    ground->theShape.PenWidth = 0;
    ground->theShape.BrushColor = 0x808080;
    std::vector<TFP_Element*> glasses;
    for (int i = 0; i < 160; ++i) {
        const int w = i % 11 == 0 ? 150 : 12 + i * 7 % 50;
        const int h = i % 13 == 0 ? 120 : 10 + i * 11 % 40;
        auto* element = Add<TTestElement>("TTestElement", i * 53 % 430 - 20, i * 29 % 320 - 15, w, h);
        element->SetHintergrundFarbe(TColor(i * 0x2F1B07 % 0xFFFFFF));
        if (i % 7 == 3) {
            element->SetBisteTransparent(true);
            glasses.push_back(element);
        }
        if (i == 40)
            element->hide();
    }
    Root->RefreshTransparency(nullptr);
    ExpectPicturesAsShown(glasses);
}

// Copies pasted again and again and left where they were pasted: deep stacks
// of transparent copies over opaque elements, one of them (a shape) not
// filling its area, with an opaque copy, a shifted one, a smaller one and a
// hidden one among them, one stack reaching out of the container and a wide
// transparent element put down halfway over two stacks. Each picture is what
// the container shows there, and looks at a few elements, however deep the
// stack beneath it.
TEST_F(ElementTest, DeepStacksOfCopiesArePicturedAsTheContainerShowsThem)
{
    GridVisible = true;
    GridSize = 7;
    Show();
    const struct {
        const char* Class;
        QRect Place;
        TColor Colour;
    } spots[] = {
        {"TTestElement", {20, 20, 30, 20}, 0x0000FF},
        {"TFlaeche", {100, 50, 40, 40}, 0x00FF00},
        {"TTestElement", {380, 280, 40, 40}, 0xFF0000},
    };
    for (const auto& spot : spots) {
        auto* ground = dynamic_cast<TFP_Element*>(Root->AddElement(spot.Class));
        ground->SetBounds(spot.Place.x(), spot.Place.y(), spot.Place.width(), spot.Place.height());
        ground->SetHintergrundFarbe(spot.Colour);
    }
    constexpr int Depth = 120;
    std::vector<TFP_Element*> glasses;
    for (int i = 0; i < Depth; ++i) {
        for (const auto& spot : spots) {
            QRect place = spot.Place;
            if (i == 50)
                place.adjust(5, 5, -5, -5);
            if (i == 80)
                place.translate(1, 0);
            auto* copy = Add<TTestElement>("TTestElement", place.x(), place.y(), place.width(), place.height());
            copy->SetHintergrundFarbe(TColor(0x123456 * (i + 1) % 0xFFFFFF));
            if (i != 60) {
                copy->SetBisteTransparent(true);
                glasses.push_back(copy);
            }
            if (i == 90)
                copy->hide();
        }
        if (i == Depth / 2) {
            auto* wide = Add<TTestElement>("TTestElement", 10, 10, 150, 100);
            wide->SetBisteTransparent(true);
            glasses.push_back(wide);
        }
    }
    Root->RefreshTransparency(nullptr);
    ExpectPicturesAsShown(glasses);

    // The copy beneath, the top of its stack, the wide one, the one it lies
    // beside and the grounds around it, but not the stack beneath it.
    constexpr std::size_t MostLookedAt = 8;
    TChildrenOver over(*Root);
    for (TFP_Element* element : Root->Elements) {
        if (!element->isHidden()) {
            ASSERT_LE(over(*element).size(), MostLookedAt) << Root->IndexOfElement(element);
        }
    }
}

// A stack moved off the grid as a whole: its top copy's picture shows the
// stack's ground where it now lies, though the copies cover the ground.
TEST_F(ElementTest, AStackMovedOffTheGridKeepsItsGroundInItsPictures)
{
    auto* ground = Add<TTestElement>("TTestElement", 20, 20, 30, 20);
    ground->SetHintergrundFarbe(0x0000FF);   // red
    std::vector<TTestElement*> stack;
    for (int i = 0; i < 3; ++i) {
        stack.push_back(Add<TTestElement>("TTestElement", 20, 20, 30, 20));
        stack.back()->SetBisteTransparent(true);
    }
    Root->SetisEditing(true);
    Root->RefreshTransparency(nullptr);
    for (TFP_Element* element : Root->Elements)
        Root->SelectElement(Root->IndexOfElement(element));
    const Integer grid = GridSize;
    GridSize = 8;
    Root->StartMoving();
    Root->Frames()->Offset = QPoint(0, 3);
    Root->MoveSelection();
    ASSERT_EQ(stack.back()->pos(), QPoint(20, 23));
    EXPECT_EQ(stack.back()->Snapshot.toImage().pixelColor(15, 10), QColor(255, 0, 0));
    Root->EndMoving();
    EXPECT_EQ(stack.back()->Snapshot.toImage().pixelColor(15, 10), QColor(255, 0, 0));
    GridSize = grid;
    Root->SetisEditing(false);
}

// Copies pasted and left over the elements they copy: each transparent
// copy's picture is the one beneath it with that one's own paint, so it
// paints that one alone rather than the whole stack beneath it.
TEST_F(ElementTest, AStackOfTransparentCopiesPaintsEachCopyOncePerPicture)
{
    auto* ground = Add<TTestElement>("TTestElement", 20, 20, 30, 20);
    ground->SetHintergrundFarbe(0x0000FF);   // red
    constexpr int Copies = 40;
    std::vector<TTestElement*> stack;
    for (int i = 0; i < Copies; ++i) {
        stack.push_back(Add<TTestElement>("TTestElement", 20, 20, 30, 20));
        stack.back()->SetBisteTransparent(true);
    }
    // One more, larger than the stack, is not covered by it.
    auto* wide = Add<TTestElement>("TTestElement", 10, 15, 50, 30);
    wide->SetBisteTransparent(true);
    Root->RefreshTransparency(nullptr);
    int paints = ground->Paints + wide->Paints;
    for (TTestElement* copy : stack)
        paints += copy->Paints;
    // The first copy paints the ground; each further one the copy beneath;
    // the wide one the top copy.
    EXPECT_EQ(paints, Copies + 1);
    for (TFP_Element* copy : {stack.front(), stack.back()})
        EXPECT_EQ(copy->Snapshot.toImage().pixelColor(15, 10), QColor(255, 0, 0));
    EXPECT_EQ(wide->Snapshot.toImage().pixelColor(25, 15), QColor(255, 0, 0));
}

TEST_F(ElementTest, TheRecordIsWrittenAsTheTableLaysItOut)
{
    auto* element = Add<TTestElement>("TTestElement", 5, 6, 40, 20);
    element->SetZOrder(2);
    element->SetFrontplattenNR(2);
    element->Hotkeys[1]->Key = 'A';
    element->Hotkeys[1]->Shift = 1 | 4;   // Shift and Ctrl
    element->Hotkeys[1]->ActionIndex = 2;
    element->HtmlFoot = {"<hr>"};
    TStreamBytes b;
    b.Int(2).Bool(false).Int(-9998).Raw({40, 0, 20, 0}).Str("Test").Bool(false);
    b.Int(0).Int(1).Int(0).Int(0).Int(PanelColor).Int(PanelColor).Bool(true).Bool(false);
    b.Int(0).Bool(false).Bool(false).Bool(false).Int(0);   // three hotkeys, no count
    b.Int('A').Bool(true).Bool(true).Bool(false).Int(2);
    b.Int(0).Bool(false).Bool(false).Bool(false).Int(0);
    b.Int(0).Bool(true).Bool(true).Int(0).Int(1).Str("<hr>");
    EXPECT_EQ(Record(*element), b.Bytes);

    // Read into a fresh element it writes the same bytes.
    auto* copy = Add<TTestElement>("TTestElement", 5, 6, 1, 1);
    Read(*copy, b.Bytes, 46);
    EXPECT_EQ(copy->FrontplattenNR(), 2);
    EXPECT_EQ(copy->size(), QSize(40, 20));
    EXPECT_EQ(copy->Hotkeys[1]->Shift, 5);
    EXPECT_EQ(Record(*copy), b.Bytes);
}

TEST_F(ElementTest, OlderRecordsStopAtTheirVersionGates)
{
    const struct {
        Byte Version;
        bool OldPage;        // a page of 0 or more, without size words
        bool Hint;           // the page, hint and run-time flag are read
        bool Look;           // frame, colours and hotkeys
        bool Web;            // the web settings
    } cases[] = {
        {2, false, false, false, false},
        {3, true, true, false, false},
        {39, false, true, false, false},
        {40, false, true, true, false},
        {42, false, true, true, false},
        {43, false, true, true, true},
        {255, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Version));
        TStreamBytes b;
        b.Int(7).Bool(true);
        if (c.Hint) {
            if (c.OldPage)
                b.Int(3);
            else
                b.Int(-9997).Raw({0x2C, 0x01, 50, 0});
            b.Str("Lampe").Bool(true);
        }
        if (c.Look) {
            b.Int(2).Int(3).Int(1).Int(2).Int(255).Int(65280).Bool(false).Bool(true);
            for (int i = 0; i < 3; ++i)
                b.Int(65 + i).Bool(false).Bool(false).Bool(true).Int(1);
        }
        if (c.Web)
            b.Int(12).Bool(false).Bool(false).Int(1).Str("<p>").Int(0);
        b.Int(99);   // what follows the record is not read
        auto* element = Add<TTestElement>("TTestElement", 1, 2, 40, 20);
        TMemoryStream stream(b.Bytes);
        {
            TReader reader(stream);
            element->ReadData(stream, reader, c.Version);
            EXPECT_EQ(reader.ReadInteger(), 99);
        }
        EXPECT_EQ(element->ZOrder(), 7);
        EXPECT_TRUE(element->GetBisteTransparent());
        EXPECT_EQ(element->FrontplattenNR(), c.Hint ? 3 : 0);
        EXPECT_EQ(element->size(), c.Hint && !c.OldPage ? QSize(300, 50) : QSize(40, 20));
        EXPECT_EQ(element->pos(), QPoint(1, 2));
        EXPECT_EQ(element->Hint(), c.Hint ? "Lampe" : "Test");
        EXPECT_EQ(element->RuntimeAdjustable, c.Hint);
        EXPECT_EQ(element->BorderWidth, c.Look ? 2 : 0);
        EXPECT_EQ(element->BevelOuter, c.Look ? bvRaised : bvNone);
        EXPECT_EQ(element->HintergrundFarbe, c.Look ? 255u : TColor(PanelColor));
        EXPECT_EQ(element->ColorFollowsPanel, !c.Look);
        EXPECT_EQ(element->Hotkeys[2]->Key, c.Look ? 67 : 0);
        EXPECT_EQ(element->Hotkeys[2]->Shift, c.Look ? 2 : 0);   // Alt
        EXPECT_EQ(element->WebSortOrder, c.Web ? 12 : c.Look ? 7 : 0);
        EXPECT_EQ(element->Publish, !c.Web);
        EXPECT_EQ(element->HtmlHead, c.Web ? std::vector<AnsiString>{"<p>"} : std::vector<AnsiString>{});
        Root->RemoveElement(element);
    }
}

TEST_F(ElementTest, DamagedSizeWordsAndLineCountsAreLimited)
{
    auto* element = Add<TTestElement>("TTestElement", 0, 0, 40, 20);
    // A size of 32767 x -5 and a head count far beyond the stream.
    TStreamBytes b;
    b.Int(1).Bool(false).Int(-10000).Raw({0xFF, 0x7F, 0xFB, 0xFF}).Str("").Bool(false);
    b.Int(0).Int(1).Int(0).Int(0).Int(0).Int(0).Bool(true).Bool(false);
    for (int i = 0; i < 3; ++i)
        b.Int(0).Bool(false).Bool(false).Bool(false).Int(0);
    b.Int(0).Bool(true).Bool(true).Int(0x7FFFFFFF).Str("a");
    TMemoryStream stream(b.Bytes);
    TReader reader(stream);
    EXPECT_THROW(element->ReadData(stream, reader, 46), EReadError);
    EXPECT_EQ(element->size(), QSize(MaxElementWidth, 0));
}

TEST_F(ElementTest, DamagedFrameWidthsAreLimitedInElementsAndContainers)
{
    // Border and bevel widths as a record brings them, and as they are kept.
    const struct {
        Integer Border, Bevel;
        Integer KeptBorder, KeptBevel;
    } cases[] = {
        {20, 20, 20, 20},
        {0x7FFFFFFF, 0x7FFFFFFF, MaxBorderWidth, MaxBevelWidth},
        {-1, -0x7FFFFFFF - 1, 0, 0},
        {MaxBorderWidth + 1, 3, MaxBorderWidth, 3},
        {3, MaxBevelWidth + 1, 3, MaxBevelWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Border);
        TStreamBytes b;
        b.Int(1).Bool(false).Int(-10000).Raw({40, 0, 20, 0}).Str("").Bool(false);
        b.Int(c.Border).Int(c.Bevel).Int(bvLowered).Int(bvRaised).Int(0).Int(0).Bool(true).Bool(false);
        for (int i = 0; i < 3; ++i)
            b.Int(0).Bool(false).Bool(false).Bool(false).Int(0);
        auto* element = Add<TTestElement>("TTestElement", 0, 0, 40, 20);
        Read(*element, b.Bytes, 42);
        EXPECT_EQ(element->BorderWidth, c.KeptBorder);
        EXPECT_EQ(element->BevelWidth, c.KeptBevel);
        EXPECT_EQ(element->FrameWidth(), c.KeptBorder + 2 * c.KeptBevel);
        Root->RemoveElement(element);

        // The container's own block: no decorations, then its frame.
        TStreamBytes block;
        block.Int(0).Int(c.Border).Int(c.Bevel).Int(bvLowered).Int(bvRaised).Int(0).Int(0).Bool(true).Bool(false);
        TMemoryStream stream(block.Bytes);
        TReader reader(stream);
        Root->ReadFromStream(stream, reader, 42);
        EXPECT_EQ(Root->BorderWidth, c.KeptBorder);
        EXPECT_EQ(Root->BevelWidth, c.KeptBevel);
    }
}

TEST_F(ElementTest, FullNamesAndRunTimeStateFollowTheContainers)
{
    Root->SetElementName("PANEL");
    auto* led = Add<TTestElement>("TTestElement", 0, 0, 16, 16);
    led->SetElementName("LED3");
    EXPECT_TRUE(led->MatchFullName("MainModul.PANEL", "MainModul.PANEL.LED3"));
    EXPECT_EQ(led->FullName, "MainModul.PANEL.LED3");
    EXPECT_FALSE(led->MatchFullName("MainModul.PANEL", "MainModul.PANEL.led3"));
    EXPECT_FALSE(led->MatchFullName("MainModul.PANEL", "mainmodul.panel.LED3"));

    // A macro panel and, inside it, one without a name.
    auto* macro = dynamic_cast<TDesign*>(Root->AddElement("TDesign"));
    macro->SetElementName("Makro: Filter");
    auto* inner = dynamic_cast<TTestElement*>(macro->AddElement("TTestElement"));
    inner->SetElementName("LED1");
    auto* unnamed = dynamic_cast<TDesign*>(macro->AddElement("TDesign"));
    auto* deep = dynamic_cast<TTestElement*>(unnamed->AddElement("TTestElement"));
    deep->SetElementName("LED2");
    led->Value = 3;
    inner->Value = 4;
    deep->Value = 5;

    QTemporaryDir folder;
    TIniFile ini(folder.filePath("_Default.set").toStdString());
    Root->SaveState(ini, "MainModul");
    EXPECT_EQ(ini.ReadInteger("MainModul.PANEL.LED3", "Value", 0), 3);
    EXPECT_EQ(ini.ReadInteger("MainModul.PANEL.Makro: Filter.LED1", "Value", 0), 4);
    EXPECT_EQ(ini.ReadInteger("MainModul.PANEL.Makro: Filter.LED2", "Value", 0), 5);
    EXPECT_TRUE(Root->MatchFullName("MainModul", "MainModul.PANEL.Makro: Filter.LED2"));
    EXPECT_EQ(deep->FullName, "MainModul.PANEL.Makro: Filter.LED2");
    EXPECT_FALSE(Root->MatchFullName("MainModul", "MainModul.PANEL.LED9"));

    led->Value = inner->Value = deep->Value = 0;
    EXPECT_TRUE(Root->LoadState(ini, "MainModul", true));
    EXPECT_EQ(led->Value, 0);   // only checked
    ini.EraseSection("MainModul.PANEL.Makro: Filter.LED1");
    // Every element is still asked, and loads what it finds.
    EXPECT_FALSE(Root->LoadState(ini, "MainModul", false));
    EXPECT_EQ(led->Value, 3);
    EXPECT_EQ(inner->Value, 0);
    EXPECT_EQ(deep->Value, 5);
}

TEST_F(ElementTest, HotkeysReachEveryElementTopmostFirst)
{
    std::vector<int> pressed;
    for (int i = 0; i < 2; ++i) {
        auto* element = dynamic_cast<TTestElement*>(Root->AddElement("TTestElement"));
        element->Hotkeys[0]->Key = 'K';
        element->Hotkeys[0]->Shift = 4;
        element->Hotkeys[0]->OnPress = [&pressed, i](THotkey*) { pressed.push_back(i); };
        element->Hotkeys[0]->OnRelease = [&pressed, i](THotkey*) { pressed.push_back(10 + i); };
    }
    Root->HotkeyDown('K', 1);   // other modifiers: nothing
    EXPECT_TRUE(pressed.empty());
    Root->HotkeyDown('K', 4);
    Root->HotkeyUp('K', 0);
    EXPECT_EQ(pressed, (std::vector<int>{1, 0, 11, 10}));
}

TEST_F(ElementTest, NumberTexts)
{
    const struct {
        long double Value;
        const char* Text;
    } cases[] = {
        {0, "0"},
        {1e8L, "1E0008"},
        {1.5e-5L, "1.5E-0005"},
        {-2.5L, "-2.5"},
        {12345678, "12345678"},
        {123456789, "1.2345679E0008"},
        {99999999.6L, "1E0008"},   // eight digits round up into the next decade
        {0.0001L, "0.0001"},
        {0.00009999L, "9.999E-0005"},
        {1.0L / 3, "0.33333333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFP_Element::FloatToText(c.Value), c.Text) << double(c.Value);

    // A text is read whole or refused (NaN), never cut to the number it
    // begins with.
    const struct {
        const char* Text;
        std::optional<long double> Value;
    } back[] = {
        {"1,5", 1.5L}, {"", 0}, {"   -2e3", -2000}, {"+.25", 0.25L}, {"1E0008", 1e8L},
        {"1 000", 1000}, {"abc", std::nullopt}, {"1.000,5", std::nullopt}, {"12abc", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const auto& c : back) {
        const long double read = TFP_Element::TextToFloat(c.Text);
        if (c.Value)
            EXPECT_EQ(read, *c.Value) << c.Text;
        else
            EXPECT_TRUE(std::isnan(read)) << c.Text;
    }
    // A settings row with a refused text keeps its number.
    EXPECT_EQ(TFP_Element::EditedFloat(2.5L, "1.000,5"), 2.5L);
    EXPECT_EQ(TFP_Element::EditedFloat(2.5L, "1 000"), 1000);
}

TEST_F(ElementTest, TheLookDialogAppliesItsChoicesOnOkOnly)
{
    auto* element = Add<TTestElement>("TTestElement", 0, 0, 40, 20);
    element->SetElementName("LED1");
    element->BevelInner = bvSpace;   // no item in the dialog
    TPanelDlg& dlg = PanelDlg();
    const AnsiString caption = dlg.Caption();
    AnsiString shownCaption;
    Integer shownInner = -1;
    {
        TFormHook hook({[&](TModalForm& form) {
            auto& d = dynamic_cast<TPanelDlg&>(form);
            shownCaption = d.Caption();
            shownInner = d.cb_Inner->currentIndex();
            d.cb_Transparent->setChecked(true);
            d.cb_Inner->setCurrentIndex(1);
            d.cb_Outer->setCurrentIndex(2);
            d.se_Border->SetValue(3);
            d.se_Bevel->SetValue(2);
            d.rb_Individuell->setChecked(true);
            d.ColorShape->SetBrushColor(0x00FF00);
            d.rb_BK_Individuell->setChecked(true);
            d.BK_Shape->SetBrushColor(0x0000FF);
            d.OKBtn->click();
        }});
        element->EditPanelLook();
    }
    EXPECT_EQ(shownCaption, caption + " - Test LED1");
    EXPECT_EQ(shownInner, -1);
    EXPECT_EQ(dlg.Caption(), caption);
    EXPECT_TRUE(element->GetBisteTransparent());
    EXPECT_EQ(element->BevelInner, bvLowered);
    EXPECT_EQ(element->BevelOuter, bvRaised);
    EXPECT_EQ(element->BorderWidth, 3);
    EXPECT_EQ(element->BevelWidth, 2);
    EXPECT_FALSE(element->ColorFollowsPanel);
    EXPECT_FALSE(element->BackgroundFollowsPanel);
    EXPECT_EQ(element->HintergrundFarbe, 0x0000FFu);
    EXPECT_EQ(element->Color(), 0x00FF00u);   // the frame colour wins

    {
        TFormHook hook({[&](TModalForm& form) {
            auto& d = dynamic_cast<TPanelDlg&>(form);
            d.se_Border->SetValue(9);
            d.CancelBtn->click();
        }});
        element->EditPanelLook();
    }
    EXPECT_EQ(element->BorderWidth, 3);
}

TEST_F(ElementTest, CanPublishAsksTheClassWithoutChangingTheElement)
{
    auto* element = Add<TTestElement>("TTestElement", 0, 0, 40, 20);
    auto* label = Add<TBeschriftung>("TBeschriftung", 0, 0, 40, 20);
    auto* picture = Add<TLogo>("TLogo", 0, 0, 40, 20);
    element->Publish = false;
    picture->Publish = false;
    EXPECT_TRUE(element->CanPublish());
    EXPECT_FALSE(element->Publish);
    EXPECT_TRUE(picture->CanPublish());
    EXPECT_FALSE(label->CanPublish());
}
