// Speed buttons: the state machine under mouse sequences, radio groups,
// repeat, drop-down and split parts, glyph strips and the hot caption colour.
#include "ui/controls/UCLSpeedButton.h"

#include "MouseHelpers.h"
#include "platform/Colors.h"
#include "platform/PopupMenu.h"
#include "support/TestNames.h"

#include <QCursor>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Buttons are children of Window, which deletes them; the vector and the map only refer to them.
// Clicks is read with operator[], so a button that was never clicked yields 0.
class SpeedButton : public ::testing::Test {
protected:
    TUCLSpeedButton* Add(Integer Group = 0)
    {
        auto* b = new TUCLSpeedButton(&Window);
        // Buttons stand in a row without overlapping: the third starts at 10 + 30 * 2 = 70, and a
        // width of 23 leaves a gap of 7.
        b->setGeometry(10 + 30 * Buttons.size(), 10, 23, 22);
        b->SetGroupIndex(Group);
        b->OnClick = [this, b](TPersistent* Sender) {
            EXPECT_EQ(Sender, b);
            ++Clicks[b];
        };
        Buttons.push_back(b);
        // Window is already visible by now, and Qt keeps a child added to a visible parent hidden
        // until it is shown itself.
        b->show();
        return b;
    }
    void Click(TUCLSpeedButton* B)
    {
        Press(B, {5, 5});
        Release(B, {5, 5});
    }
    void SetUp() override
    {
        Window.resize(300, 100);
        Window.show();
    }
    // Hooks set by the tests capture local variables by reference, so none may stay installed once
    // the test body has returned.
    void TearDown() override { SetPopupMenuHook(nullptr); }

    QWidget Window;
    std::vector<TUCLSpeedButton*> Buttons;
    std::map<TUCLSpeedButton*, int> Clicks;
};

// Steps of a mouse sequence. The In points, (5, 5) and (6, 6), lie on the 23 by 22 button; the Out
// point (60, 60) lies off it.
enum TStep { Down, MoveIn, MoveOut, UpIn, UpOut };

// One row of the state table: Group to Enabled set the button up, Steps are played in order, and
// the last three fields are compared after the final step. Pressed is the latch, which is separate
// from the mouse being held: HeldShowsPushed ends in bsPushed with Pressed false.
struct TMouseCase {
    const char* Name;
    Integer Group;
    bool AllowAllUp;
    bool Pressed;
    bool Enabled;
    std::vector<TStep> Steps;
    int Clicks;
    Byte State;
    bool PressedAfter;
};

class MouseCases : public SpeedButton, public ::testing::WithParamInterface<TMouseCase> {};

TEST_P(MouseCases, StateClicksAndLatch)
{
    const TMouseCase& c = GetParam();
    TUCLSpeedButton* b = Add(c.Group);
    b->SetAllowAllUp(c.AllowAllUp);
    b->SetPressed(c.Pressed);
    b->setEnabled(c.Enabled);
    for (TStep step : c.Steps) {
        switch (step) {
        case Down: Press(b, {5, 5}); break;
        case MoveIn: Drag(b, {6, 6}); break;
        case MoveOut: Drag(b, {60, 60}); break;
        case UpIn: Release(b, {5, 5}); break;
        case UpOut: Release(b, {60, 60}); break;
        }
    }
    EXPECT_EQ(Clicks[b], c.Clicks);
    EXPECT_EQ(b->State(), c.State);
    EXPECT_EQ(b->Pressed(), c.PressedAfter);
}

// The place of the release decides the click. DraggedOutAndBack goes down at (5, 5), out to (60,
// 60), back to (6, 6) and up at (5, 5): one click. Ending at (60, 60) gives none and leaves the
// latch as it was. An ungrouped click ends in bsHot, but one that releases a latch ends in bsUp.
INSTANTIATE_TEST_SUITE_P(
    Table, MouseCases,
    ::testing::Values(
        TMouseCase{"ClickInside", 0, false, false, true, {Down, UpIn}, 1, bsHot, false},
        TMouseCase{"HeldShowsPushed", 0, false, false, true, {Down, MoveIn}, 0, bsPushed, false},
        TMouseCase{"ReleasedOutsideNoClick", 0, false, false, true, {Down, MoveOut, UpOut}, 0, bsUp, false},
        TMouseCase{"DraggedOutAndBack", 0, false, false, true, {Down, MoveOut, MoveIn, UpIn}, 1, bsHot, false},
        TMouseCase{"UngroupedNeverLatches", 0, true, true, true, {Down, UpIn}, 1, bsHot, false},
        TMouseCase{"GroupedLatches", 1, false, false, true, {Down, UpIn}, 1, bsDown, true},
        TMouseCase{"LatchedWithoutAllowAllUpNoClick", 1, false, true, true, {Down, UpIn}, 0, bsDown, true},
        TMouseCase{"LatchedWithAllowAllUpReleases", 1, true, true, true, {Down, UpIn}, 1, bsUp, false},
        TMouseCase{"LatchedReleasedOutsideStaysDown", 1, true, true, true, {Down, MoveOut, UpOut}, 0, bsDown, true},
        TMouseCase{"DisabledIgnoresPress", 0, false, false, false, {Down, UpIn}, 0, bsDisabled, false},
        TMouseCase{"DisabledLatched", 1, false, true, false, {Down, UpIn}, 0, bsDownDisabled, true}),
    TRowName());

TEST_F(SpeedButton, RadioGroupWithoutAllowAllUp)
{
    TUCLSpeedButton* a = Add(1);
    TUCLSpeedButton* b = Add(1);
    TUCLSpeedButton* c = Add(1);
    TUCLSpeedButton* other = Add(2);
    other->SetPressed(true);
    // Latches one button from code first, so that the click on b has a latch to take away.
    a->SetPressed(true);
    Click(b);
    EXPECT_FALSE(a->Pressed());
    EXPECT_TRUE(b->Pressed());
    EXPECT_FALSE(c->Pressed());
    EXPECT_TRUE(other->Pressed()) << "another group is not touched";
    EXPECT_EQ(a->State(), bsUp);
    Click(b);
    EXPECT_EQ(Clicks[b], 1) << "clicking the latched button again does nothing";
    b->SetPressed(false);
    EXPECT_TRUE(b->Pressed()) << "code cannot release it either";
    // Latching another member is the way to release b here, and it works from code as it does from
    // a click.
    c->SetPressed(true);
    EXPECT_FALSE(b->Pressed());
}

TEST_F(SpeedButton, AllowAllUpIsSharedByTheGroup)
{
    TUCLSpeedButton* a = Add(3);
    TUCLSpeedButton* b = Add(3);
    // Set on one member only, yet b reports it and can then be released by a click. Both the
    // latching and the releasing click reach OnClick, which makes two.
    a->SetAllowAllUp(true);
    EXPECT_TRUE(b->AllowAllUp());
    Click(b);
    EXPECT_TRUE(b->Pressed());
    Click(b);
    EXPECT_FALSE(b->Pressed());
    EXPECT_EQ(Clicks[b], 2);
}

TEST_F(SpeedButton, SetPressedWithoutGroupDoesNothing)
{
    // Group 0 means no group, and such a button has no latch for SetPressed to set.
    TUCLSpeedButton* b = Add(0);
    b->SetPressed(true);
    EXPECT_FALSE(b->Pressed());
    EXPECT_EQ(b->State(), bsUp);
}

// Held for 1 s: a click at once, then at 500 ms and every 100 ms after.
TEST_F(SpeedButton, RepeatedClickWhileHeld)
{
    TUCLSpeedButton* b = Add();
    b->RepeatedClick = true;
    Press(b, {5, 5});
    EXPECT_EQ(Clicks[b], 1);
    ASSERT_NE(b->RepeatTimer(), nullptr);
    EXPECT_EQ(b->RepeatTimer()->Interval(), 500);
    // Ticks are fired by hand, so no real time passes. The first one clicks and shortens the
    // interval from 500 to 100.
    b->RepeatTimer()->DoTimer();
    EXPECT_EQ(b->RepeatTimer()->Interval(), 100);
    for (int i = 0; i < 5; ++i)
        b->RepeatTimer()->DoTimer();
    // One click from the press, one from the first tick and five from the loop: 1 + 1 + 5 = 7.
    EXPECT_EQ(Clicks[b], 7);
    // The timer goes on existing while the mouse is off the button; its ticks just do not click.
    // It is the release that removes it.
    Drag(b, {60, 60});
    b->RepeatTimer()->DoTimer();
    EXPECT_EQ(Clicks[b], 7) << "no repeat while the mouse is off the button";
    Drag(b, {5, 5});
    Release(b, {5, 5});
    EXPECT_EQ(Clicks[b], 7) << "the release adds no click";
    EXPECT_EQ(b->RepeatTimer(), nullptr);
}

TEST_F(SpeedButton, DropDownMenuOpensOnPressWithoutClick)
{
    TUCLSpeedButton* b = Add();
    QMenu menu;
    menu.addAction("Item");
    b->SetDropDownMenu(&menu);
    int dropDowns = 0;
    b->OnDropDown = [&](TPersistent*) { ++dropDowns; };
    QPoint shownAt;
    Byte stateWhileOpen = 0;
    // The hook receives the menu and its position in global coordinates. It runs while the button
    // counts the menu as open, which is the only moment bsDropped can be seen; by the time Click
    // returns the state is bsHot.
    SetPopupMenuHook([&](QMenu& Menu, QPoint At) {
        EXPECT_EQ(&Menu, &menu);
        shownAt = At;
        stateWhileOpen = b->State();
    });
    Click(b);
    EXPECT_EQ(dropDowns, 1);
    EXPECT_EQ(Clicks[b], 0);
    EXPECT_EQ(stateWhileOpen, bsDropped);
    EXPECT_EQ(b->State(), bsHot);
    // The menu's corner goes directly under the button's lower left corner, local (0, 22) for this
    // height. With DropDownRight it moves to the right edge, and the indent becomes the distance
    // from the top: local (23, 4).
    EXPECT_EQ(shownAt, b->mapToGlobal(QPoint(0, b->height())));
    b->SetDropDownIndent(4);
    b->SetDropDownRight(true);
    Click(b);
    EXPECT_EQ(shownAt, b->mapToGlobal(QPoint(b->width(), 4)));
}

TEST_F(SpeedButton, SplitButtonOpensMenuOnlyFromArrowPart)
{
    TUCLSpeedButton* b = Add();
    QMenu menu;
    b->SetDropDownMenu(&menu);
    const int width = b->width();
    b->SetDropDownCombo(true);
    // The arrow part is added to the button's own 23, giving 35. A press at 35 - 3 = 32 therefore
    // falls in the arrow part and opens the menu without a click, while x = 5 clicks without a
    // menu.
    EXPECT_EQ(b->width(), width + 12);
    int shown = 0;
    SetPopupMenuHook([&](QMenu&, QPoint) { ++shown; });
    Click(b);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(Clicks[b], 1);
    Press(b, {b->width() - 3, 5});
    Release(b, {b->width() - 3, 5});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Clicks[b], 1);
    b->SetDropDownComboWidth(16);
    // The new arrow width replaces the old 12 instead of adding to it: 23 + 16 = 39.
    EXPECT_EQ(b->width(), width + 16);
}

TEST_F(SpeedButton, HoverCheckCatchesMissedLeave)
{
    TUCLSpeedButton* b = Add();
    Hover(b, {5, 5});
    EXPECT_EQ(b->State(), bsHot);
    ASSERT_NE(b->HoverTimer(), nullptr);
    QCursor::setPos(b->mapToGlobal(QPoint(5, 5)));
    b->HoverTimer()->DoTimer();
    EXPECT_EQ(b->State(), bsHot);
    // No Leave event is sent. The timer tick compares the global cursor position with the button,
    // so the cursor itself has to be moved; finding it outside, the tick drops the hot state and
    // the timer.
    QCursor::setPos(b->mapToGlobal(QPoint(200, 200)));
    b->HoverTimer()->DoTimer();
    EXPECT_EQ(b->State(), bsUp);
    EXPECT_EQ(b->HoverTimer(), nullptr);
}

TEST_F(SpeedButton, EnterColorWhileHot)
{
    TUCLSpeedButton* b = Add();
    b->resize(60, 22);
    b->SetButtonStyle(ubsFlat);
    b->SetCaption("MMM");
    b->SetEnterColor(clRed);
    b->SetEnterColorChange(true);
    // Paints the button anew on each call and counts pure red pixels, with alpha masked off.
    // Blended glyph edges are left out, so the result is good for none or some, not for an exact
    // amount.
    const auto redPixels = [&] {
        const QImage image = b->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
        return n;
    };
    EXPECT_EQ(redPixels(), 0);
    Hover(b, {5, 5});
    EXPECT_GT(redPixels(), 0);
    QCursor::setPos(b->mapToGlobal(QPoint(200, 200)));
    b->HoverTimer()->DoTimer();
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(SpeedButton, GlyphStripSetsNumGlyphs)
{
    TUCLSpeedButton* b = Add();
    QImage strip(64, 16, QImage::Format_RGB32);
    strip.fill(Qt::gray);
    b->SetGlyph(strip);
    // Derived from the strip's shape: 64 wide by 16 high holds 64 / 16 = 4 square images. GetGlyph
    // still returns the whole strip.
    EXPECT_EQ(b->NumGlyphs(), 4);
    EXPECT_EQ(b->GetGlyph().size(), QSize(64, 16));
}

// A glyph strip has a hot image: after the click the cursor decides, so a
// button latched under the cursor shows hot and goes back to down when the
// mouse leaves.
TEST_F(SpeedButton, LatchedStripButtonUnderCursorShowsHot)
{
    TUCLSpeedButton* b = Add(1);
    QImage strip(64, 16, QImage::Format_RGB32);
    strip.fill(Qt::gray);
    b->SetGlyph(strip);
    // Must come before the click, because the state after the release depends on where the cursor
    // is.
    QCursor::setPos(b->mapToGlobal(QPoint(5, 5)));
    Click(b);
    EXPECT_TRUE(b->Pressed());
    EXPECT_EQ(b->State(), bsHot);
    // The cursor stays over the button, so it is this event, not the position, that takes the
    // state from hot back to down.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->State(), bsDown);
    EXPECT_TRUE(b->Pressed());
}

TEST_F(SpeedButton, DoubleClickOnLatchedButton)
{
    TUCLSpeedButton* b = Add(1);
    int doubles = 0;
    b->OnDblClick = [&](TPersistent*) { ++doubles; };
    Click(b);
    // Qt delivers the second press of a double click as this event in place of a normal press. The
    // button is already latched and may not be released, yet OnDblClick must still run.
    SendMouse(b, QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    Release(b, {5, 5});
    EXPECT_EQ(doubles, 1);
}

TEST_F(SpeedButton, AcceleratorClicks)
{
    TUCLSpeedButton* b = Add();
    b->SetCaption("&Go");
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    // The key goes to the window, not to the button: Qt matches Alt+G against the mnemonic in
    // "&Go". Shortcuts need an active window, hence the wait before it.
    QTest::keyClick(&Window, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(Clicks[b], 1);
}

} // namespace
