// Control bases and panels: layout inside the bevel, flat and hot borders,
// transparency, the size grip, moving and sizing with the mouse. Rendering
// goes through QWidget::grab on the offscreen platform.
#include "ui/controls/UCLPanel.h"

#include "ui/controls/UCLFaceController.h"
#include "ui/controls/UCLParentPanel.h"

#include "platform/Colors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {

QColor C(TColor c)
{
    return ColorToQColor(c);
}

// Renders the widget anew on each call, so the pixel shows the state just set, and the widget need
// not be shown first.
QColor Px(QWidget& w, int x, int y)
{
    return w.grab().toImage().pixelColor(x, y);
}

// Only delivers the event; the real mouse pointer stays where it is, so the tests do not depend on
// its position.
void Enter(QWidget& w)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&w, &enter);
}

void Leave(QWidget& w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w, &leave);
}

// Takes the local and the global position separately, because a control that follows the mouse
// keeps the same local point while the global one changes. A move names no changed button; a press
// or release names the left one.
void Mouse(QWidget& w, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(local), QPointF(global), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// A window-less control that fills with its colour unless transparent.
class TSwatch : public TUCLBaseGraphicControl {
public:
    using TUCLBaseGraphicControl::TUCLBaseGraphicControl;

protected:
    void Paint(QPainter& p) override
    {
        // While transparent it paints nothing, so whatever the parent has drawn stays visible.
        if (!Transparent())
            FillSolid(p);
    }
};

// A non-widget object of a form that gives a background to its controls.
class TFormBackground : public QObject, public IUCLBackground {
public:
    using QObject::QObject;
    // This answer makes the form count as a source of background; a plain QWidget form does not.
    bool SuppliesBackground() const override { return true; }
    bool GetTransparent() const override { return false; }
    void RefreshBackground() override {}
};

// A plain red surface, so a control that lets its parent through can be told by a red pixel.
std::unique_ptr<QWidget> RedForm()
{
    auto form = std::make_unique<QWidget>();
    form->resize(120, 80);
    form->setAutoFillBackground(true);
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, Qt::red);
    form->setPalette(pal);
    return form;
}

}   // namespace

TEST(Panel, EdgeToolBarLaysChildrenOutTwoPixelsInAndDrawsTheBottomLine)
{
    TUCLSimplePanel bar;
    bar.resize(200, 25);
    bar.Bevel().SetMode(TUCLBevelMode::bmEdge);
    bar.Bevel().SetBorderSides(fsBottom);
    auto* layout = new QHBoxLayout(&bar);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QWidget(&bar);
    layout->addWidget(button);
    bar.show();
    QApplication::processEvents();
    // The edge bevel takes two pixels on all four sides, even though only the bottom one is drawn:
    // 200 - 4 = 196 wide and 25 - 4 = 21 high.
    EXPECT_EQ(button->geometry(), QRect(2, 2, 196, 21));

    button->hide();
    // The bottom line is two pixels high, shadow in row 23 and highlight in row 24. The top row
    // keeps the face colour because only fsBottom is set.
    EXPECT_EQ(Px(bar, 100, 24), C(clBtnHighlight));
    EXPECT_EQ(Px(bar, 100, 23), C(clBtnShadow));
    EXPECT_EQ(Px(bar, 100, 0), C(clBtnFace));

    bar.Bevel().SetBorderSides(0);   // a bevel change re-lays out the children
    button->show();
    // Lets the pending layout requests run. Without border sides the inset is gone and the button
    // fills the whole bar.
    QApplication::processEvents();
    EXPECT_EQ(button->geometry(), QRect(0, 0, 200, 25));
}

TEST(Panel, FlatPanelShowsItsBevelOnlyWhenHotOrFocused)
{
    TUCLSimplePanel panel;
    panel.resize(40, 30);
    panel.SetColor(clYellow);
    panel.Bevel().SetStyleOuter(TUCLBevelStyle::bvRaised);
    panel.Bevel().SetWidthOuter(2);
    EXPECT_EQ(Px(panel, 20, 0), C(clBtnHighlight));   // not flat: always drawn

    panel.SetFlat(true);
    // Flat and without the mouse the bevel is not drawn, so the panel's own colour reaches its
    // first and last rows.
    EXPECT_EQ(Px(panel, 20, 0), QColor(Qt::yellow));
    EXPECT_EQ(Px(panel, 20, 29), QColor(Qt::yellow));
    Enter(panel);
    EXPECT_TRUE(panel.MouseAbove());
    EXPECT_EQ(Px(panel, 20, 0), C(clBtnHighlight));
    EXPECT_EQ(Px(panel, 20, 29), C(clBtnShadow));
    Leave(panel);
    EXPECT_EQ(Px(panel, 20, 0), QColor(Qt::yellow));
}

namespace {

// A face controller whose normal state brings a raised bevel of width 2.
void RaisedBevelFace(TUCLFaceController& controller)
{
    auto* bevel = new TUCLBevel;
    bevel->SetStyleOuter(TUCLBevelStyle::bvRaised);
    bevel->SetWidthOuter(2);
    controller.SettingObjects().AddSetting(bevel, "Rahmen");
    // The state finds the bevel by its name, so this has to match the name given to AddSetting.
    controller.AddState().Settings = {"Rahmen"};
    controller.BeginLoading();
    controller.Loaded();
}

class TFillPanel : public TUCLCustomPanelFill {
public:
    using TUCLCustomPanelFill::TUCLCustomPanelFill;
};

}   // namespace

TEST(Panel, FlatPanelsShowTheBevelTheirFaceControllerSupplies)
{
    // Declared before the panels, so it outlives them.
    TUCLFaceController controller;
    RaisedBevelFace(controller);
    TUCLSimplePanel panel;
    TFillPanel fill;
    // Runs the same checks on both panel classes through their common base; the list needs its
    // type spelled out because the two pointers differ in type.
    for (TUCLCustomBevelPanel* p : std::initializer_list<TUCLCustomBevelPanel*>{&panel, &fill}) {
        p->resize(40, 30);
        p->SetColor(clYellow);
        p->SetFlat(true);
        EXPECT_EQ(Px(*p, 20, 0), QColor(Qt::yellow));
        // A flat panel hides its own bevel while cold, but one that comes from the face controller
        // is drawn at once.
        p->SetFaceController(&controller);
        EXPECT_EQ(Px(*p, 20, 0), C(clBtnHighlight));   // neither hot nor focused
        EXPECT_EQ(Px(*p, 20, 29), C(clBtnShadow));
        p->SetFaceController(nullptr);
    }
    // The panel fill's bevel draws its border band also on a transparent panel.
    fill.SetFlat(false);
    fill.SetTransparent(true);
    fill.Bevel().SetBorderWidth(2);
    fill.Bevel().SetColor(0, clRed);
    // Row 1 lies within the border band of width 2.
    EXPECT_EQ(Px(fill, 20, 1), QColor(Qt::red));
}

TEST(Panel, WindowsModeHasTheWindowBorderAndFlatBordersReplaceIt)
{
    TUCLSimplePanel panel;
    panel.resize(40, 30);
    panel.Bevel().SetMode(TUCLBevelMode::bmWindows);
    // The 3D window border is two pixels wide on each side, which leaves 36 x 26 of 40 x 30.
    // Without Ctl3D it is a single pixel in the frame colour, which leaves 38 x 28.
    EXPECT_EQ(panel.contentsRect(), QRect(2, 2, 36, 26));
    EXPECT_EQ(Px(panel, 20, 0), C(clBtnShadow));
    EXPECT_EQ(Px(panel, 20, 1), C(cl3DDkShadow));
    EXPECT_EQ(Px(panel, 20, 29), C(clBtnHighlight));

    panel.SetCtl3D(false);
    EXPECT_EQ(panel.contentsRect(), QRect(1, 1, 38, 28));
    EXPECT_EQ(Px(panel, 20, 0), C(clWindowFrame));

    panel.SetCtl3D(true);
    // Flat replaces the window border by two frames of its own, whose colours change when the
    // mouse enters.
    panel.SetFlat(true);   // cold: button-face frames
    EXPECT_EQ(Px(panel, 20, 0), C(clBtnFace));
    EXPECT_EQ(Px(panel, 20, 1), C(clBtnFace));
    Enter(panel);          // hot: sunken outer edge over a window frame
    EXPECT_EQ(Px(panel, 20, 0), C(clBtnShadow));
    EXPECT_EQ(Px(panel, 20, 1), C(clWindowFrame));
}

TEST(Panel, SizeGripKeepsChildrenAboveItAndResizesFromTheCorner)
{
    TUCLSimplePanel panel;
    panel.resize(100, 60);
    auto* layout = new QHBoxLayout(&panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget(&panel);
    layout->addWidget(child);
    panel.SetSizeGrip(true);
    panel.show();
    QApplication::processEvents();
    // The grip reserves 16 pixels at the bottom for itself. QRect's bottom is the last row inside,
    // hence the + 1.
    EXPECT_EQ(child->geometry().bottom() + 1, 60 - 16);

    const TRect grip = panel.GetSizeGripRect();
    EXPECT_EQ(grip.Right, 100);
    EXPECT_EQ(grip.Bottom, 60);
    const QImage image = panel.grab().toImage();
    bool drawn = false;
    // Looks for any pixel in the grip's last row that differs from the face colour, so the test
    // does not depend on the exact pattern.
    for (int x = grip.Left; x < grip.Right; ++x)
        drawn = drawn || image.pixelColor(x, grip.Bottom - 1) != C(clBtnFace);
    EXPECT_TRUE(drawn);

    // Showing the grip and allowing the mouse to size the panel are separate settings.
    panel.AllowSizing = true;
    const QPoint at(98, 58);
    Mouse(panel, QEvent::MouseButtonPress, at, at, Qt::LeftButton);
    // The drag by (20, 10) from the corner is added to the size: 100 x 60 becomes 120 x 70.
    Mouse(panel, QEvent::MouseMove, at + QPoint(20, 10), at + QPoint(20, 10), Qt::LeftButton);
    Mouse(panel, QEvent::MouseButtonRelease, at + QPoint(20, 10), at + QPoint(20, 10), Qt::NoButton);
    EXPECT_EQ(panel.size(), QSize(120, 70));
}

TEST(ControlBase, SizingHitTestFindsTheEdgeOrCorner)
{
    using H = TUCLSizingHit;
    // The area inside a border of 4 pixels on a control of 100 x 60; points outside it hit an
    // edge, or a corner if they are outside in both directions. Right and Bottom are exclusive: x
    // = 96 already hits the right edge.
    const TRect inner = Rect(4, 4, 96, 56);
    struct Case {
        TPoint p;
        H hit;
    };
    for (const Case c : {Case{Point(50, 30), H::None}, Case{Point(98, 58), H::BottomRight}, Case{Point(1, 58), H::BottomLeft},
                         Case{Point(50, 57), H::Bottom}, Case{Point(1, 1), H::TopLeft}, Case{Point(97, 2), H::TopRight},
                         Case{Point(50, 0), H::Top}, Case{Point(2, 30), H::Left}, Case{Point(96, 30), H::Right}})
        EXPECT_EQ(SizingHitTest(inner, c.p), c.hit) << c.p.X << "," << c.p.Y;
}

TEST(ControlBase, MovingFiresOnMoveOnceAndLockedOrLaidOutControlsStay)
{
    QWidget form;
    form.resize(300, 200);
    TUCLCustomControl control(&form);
    control.move(10, 10);
    control.AllowMoving = true;
    int moves = 0;
    control.OnMove = [&](TPersistent* sender) {
        EXPECT_EQ(sender, &control);
        ++moves;
    };
    const QPoint press(20, 20), global(500, 500);
    Mouse(control, QEvent::MouseButtonPress, press, global, Qt::LeftButton);
    Mouse(control, QEvent::MouseMove, press, global + QPoint(5, 7), Qt::LeftButton);
    // The distance counts from the press, not from the last move: 10 + 15 = 25 and 10 + 17 = 27.
    // Adding up both moves would give 30 and 34.
    Mouse(control, QEvent::MouseMove, press, global + QPoint(15, 17), Qt::LeftButton);
    Mouse(control, QEvent::MouseButtonRelease, press, global + QPoint(15, 17), Qt::NoButton);
    EXPECT_EQ(control.pos(), QPoint(25, 27));
    // Two mouse moves make one drag, and OnMove fires once for it.
    EXPECT_EQ(moves, 1);

    control.ControlLocked = true;
    Mouse(control, QEvent::MouseButtonPress, press, global, Qt::LeftButton);
    Mouse(control, QEvent::MouseMove, press, global + QPoint(5, 7), Qt::LeftButton);
    Mouse(control, QEvent::MouseButtonRelease, press, global + QPoint(5, 7), Qt::NoButton);
    EXPECT_EQ(control.pos(), QPoint(25, 27));

    control.ControlLocked = false;   // an aligned (laid out) control never moves
    auto* layout = new QHBoxLayout(&form);
    layout->addWidget(&control);
    form.show();
    QApplication::processEvents();
    // The layout decides the position now, so this is taken after the events have run and compared
    // after the drag.
    const QPoint laidOut = control.pos();
    Mouse(control, QEvent::MouseButtonPress, press, global, Qt::LeftButton);
    Mouse(control, QEvent::MouseMove, press, global + QPoint(5, 7), Qt::LeftButton);
    Mouse(control, QEvent::MouseButtonRelease, press, global + QPoint(5, 7), Qt::NoButton);
    EXPECT_EQ(control.pos(), laidOut);
    layout->removeWidget(&control);
}

TEST(ControlBase, FlatControlShowsButtonFaceFramesUntilFocusedThenAfterEnterFires)
{
    QWidget form;
    TUCLCustomControl control(&form);
    control.SetColor(clWhite);
    control.SetFlat(true);
    // The control has Qt's default size for a child widget, 100 x 30, so x = 50 is the middle of
    // its top edge. Two frames of one pixel each come first, then the fill.
    EXPECT_EQ(Px(control, 50, 0), C(clBtnFace));
    EXPECT_EQ(Px(control, 50, 1), C(clBtnFace));
    EXPECT_EQ(Px(control, 50, 2), QColor(Qt::white));
    Enter(control);   // the mouse alone does not make the base hot
    EXPECT_EQ(Px(control, 50, 0), C(clBtnFace));

    int afterEnter = 0;
    control.OnAfterEnter = [&](TPersistent* sender) {
        EXPECT_EQ(sender, &control);
        EXPECT_TRUE(control.HasFocus());   // after the focus handling
        ++afterEnter;
    };
    form.show();
    control.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(control.HasFocus());
    // Another round of events gives a repeated OnAfterEnter the chance to show up; the count still
    // has to be 1.
    QApplication::processEvents();
    EXPECT_EQ(afterEnter, 1);
    // Focus makes the control hot: a shadow edge outside and a window frame inside it.
    EXPECT_EQ(Px(control, 50, 0), C(clBtnShadow));
    EXPECT_EQ(Px(control, 50, 1), C(clWindowFrame));
}

TEST(ControlBase, ImageIndexesIgnoreNegativesAndTheListIsReleasedWithItsOwner)
{
    struct TList : TUCLBaseController {};
    TUCLCustomControl control;
    control.SetImageIndex(3);
    control.SetImageIndex(-1);
    control.SetListIndex(-5);
    // Negative values are dropped, not stored: the image index keeps the 3 and the list index its
    // initial 0.
    EXPECT_EQ(control.ImageIndex(), 3);
    EXPECT_EQ(control.ListIndex(), 0);

    auto list = std::make_unique<TList>();
    control.SetImageList(list.get());
    // SetImageList enters the control as a client of the list. Through this the list can clear the
    // control's pointer when it is destroyed, so ImageList returns null below and not a dangling
    // pointer.
    EXPECT_EQ(list->Clients().size(), 1u);
    list.reset();
    EXPECT_EQ(control.ImageList(), nullptr);
}

TEST(ControlBase, TransparencyShowsTheParentOnlyWhereTheRulesAllowIt)
{
    // A window-less control shows whatever is under it while transparent.
    auto form = RedForm();
    auto* swatch = new TSwatch(form.get());
    swatch->setGeometry(10, 10, 30, 30);
    swatch->SetColor(clBlue);
    EXPECT_EQ(Px(*form, 20, 20), QColor(Qt::red));
    swatch->SetTransparent(false);
    EXPECT_EQ(Px(*form, 20, 20), QColor(Qt::blue));

    // A windowed control on a plain form fills with its colour even when
    // transparent: the form supplies no background.
    auto* panel = new TUCLSimplePanel(form.get());
    panel->setGeometry(50, 10, 60, 60);
    panel->SetColor(clLime);
    panel->SetTransparent(true);
    EXPECT_FALSE(panel->DrawsParentBackground());
    // The point is (30, 30) within the panel, and it will lie just outside the inner control added
    // below, which covers 60 to 79 across and 20 to 39 down on the form.
    EXPECT_EQ(Px(*form, 80, 40), QColor(Qt::green));

    // With a form background object, a transparent panel and a transparent
    // control on it show the form through both.
    auto* inner = new TUCLCustomControl(panel);
    inner->setGeometry(10, 10, 20, 20);
    inner->SetTransparent(true);
    // Being a child of the form is enough for the controls to find it, with no further call; the
    // form also deletes it.
    new TFormBackground(form.get());
    EXPECT_TRUE(panel->DrawsParentBackground());
    EXPECT_TRUE(inner->DrawsParentBackground());
    EXPECT_EQ(Px(*form, 80, 40), QColor(Qt::red));
    inner->SetTransparent(false);
    // This point is inside the inner control, which now fills with its own face colour although
    // the panel under it still shows the form.
    EXPECT_EQ(Px(*form, 65, 25), C(clBtnFace));
}
