// The knob: steps to values by the three characteristics, setting a value,
// reversed and digital ranges, turning it with the mouse (drag, detent),
// the wheel, the keys and the hotkeys as an operator does, the mark and
// scale geometry, the pictures, the record with its version gate, the
// "Value" state, the web sectors and the settings sheet.
#include "OperatingElementTest.h"

#include "panel/elements/FP_Poti.h"
#include "panel/elements/KnobPictures.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/IniFile.h"

#include <QCursor>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The suite works on knobs built as locals in the test bodies. A local handed to Operated()
// becomes a child of the fixture's Host, and Qt's parent would delete its children; it works
// because the local dies at the end of the body, before Host, and takes itself off the parent's
// list.
class Poti : public OperatingElementTest {};

TEST_F(Poti, SetValueEndsOnTheGreatestStepNotAboveTheValue)
{
    // Step is the position expected after SetValue, Value what that step stands for. With the 200
    // steps used here, a linear 0..100 range moves 0.5 per step, so 33.3 falls between step 66
    // (33.0) and step 67 (33.5) and ends on 66.
    struct TCase {
        double Min, Max;
        Byte Characteristic;
        double Set;
        Integer Step;
        double Value;
    };
    // On the reversed range 25.2 lies between step 149 (25.5) and step 150 (25), so the greater
    // step number wins there. The LogRight case sits just under the middle step, whose value is
    // 24.02531, so 24.0253 must drop to step 99.
    const TCase cases[] = {
        {0, 100, TPoti::Linear, 33.3, 66, 33.0},
        {0, 100, TPoti::Linear, 33.5, 67, 33.5},
        {0, 100, TPoti::Linear, -5, 0, 0},
        {0, 100, TPoti::Linear, 1e9, 200, 100},
        // Reversed: step 0 is 100, step N is 0.
        {100, 0, TPoti::Linear, 25, 150, 25},
        {100, 0, TPoti::Linear, 25.2, 150, 25},
        {100, 0, TPoti::Linear, 500, 0, 100},
        {100, 0, TPoti::Linear, -1, 200, 0},
        // Logarithmic: the step below, whatever the characteristic.
        {0, 100, TPoti::LogRight, 24.0253, 99, 23.6231},
        {0, 100, TPoti::LogLeft, 75.98, 100, 75.9747},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max << " ch " << int(c.Characteristic) << " set "
                                        << c.Set);
        TPoti knob;
        // A bound equal to the other end is refused, so the order matters. For the reversed cases
        // the minimum becomes 100, which is the maximum of a new knob; moving the maximum to 50
        // first lets 100 in, and then 0 can follow as maximum.
        knob.SetMaxValue(50);
        knob.SetMinValue(c.Min);
        knob.SetMaxValue(c.Max);
        knob.SetCharacteristic(c.Characteristic);
        knob.SetValue(c.Set);
        EXPECT_EQ(knob.Position, c.Step);
        EXPECT_NEAR(knob.Value, c.Value, 5e-5);
        // GetValue() is compared without tolerance: it must widen the stored double and not
        // compute the value a second time.
        EXPECT_EQ(knob.GetValue(), static_cast<long double>(knob.Value));
    }
}

TEST_F(Poti, TheMiddleStepOfTheLogarithmicCharacteristics)
{
    TPoti knob;
    // Step 100 of 200 is half the travel, so the linear value is the middle of 0..100.
    knob.MoveTo(100);
    EXPECT_DOUBLE_EQ(knob.Value, 50);
    // No MoveTo follows the change of characteristic: the setter itself has to work out Value
    // again for the unchanged step.
    knob.SetCharacteristic(TPoti::LogRight);
    EXPECT_NEAR(knob.Value, 24.0253, 5e-5);
    // The curve at half travel is (10^0.5 - 1) / (10 - 1) = 2.16228 / 9 = 0.240253, times the
    // range of 100.
    EXPECT_NEAR(knob.Value, (std::sqrt(10.0) - 1) / 9 * 100, 1e-12);
    knob.SetCharacteristic(TPoti::LogLeft);
    // LogLeft is the mirror image at the middle: 100 - 24.0253 = 75.9747.
    EXPECT_NEAR(knob.Value, 75.9747, 5e-5);
    // The ends are the range's ends by every characteristic.
    for (Byte c : {TPoti::Linear, TPoti::LogRight, TPoti::LogLeft}) {
        // The knob is reused with its position from the pass before, so both ends are approached
        // from wherever the last characteristic left it.
        knob.SetCharacteristic(c);
        knob.MoveTo(0);
        EXPECT_NEAR(knob.Value, 0, 1e-12);
        knob.MoveTo(200);
        EXPECT_NEAR(knob.Value, 100, 1e-12);
    }
}

TEST_F(Poti, RangeAndStepCountLimits)
{
    // The knob starts with 0..100, so 100 as minimum and 0 as maximum would each make an empty
    // range; the old bound stays in place.
    TPoti knob;
    // A bound on the other end is refused, so is one that is no number.
    knob.SetMinValue(100);
    EXPECT_EQ(knob.MinValue, 0);
    knob.SetMaxValue(0);
    EXPECT_EQ(knob.MaxValue, 100);
    knob.SetMinValue(std::nan(""));
    EXPECT_EQ(knob.MinValue, 0);
    // The step count is clamped to 10..1000 instead of being refused: 5 gives 10 and 2000 gives
    // 1000.
    knob.SetStepCount(5);
    EXPECT_EQ(knob.StepCount, 10);
    knob.SetStepCount(2000);
    EXPECT_EQ(knob.StepCount, 1000);
    // Fewer steps: the knob stays on its scale.
    knob.MoveTo(900);
    knob.SetStepCount(300);
    EXPECT_EQ(knob.Position, 300);
    // A range narrower than 1e-6 moves nothing.
    knob.SetMaxValue(1e-7);
    // MoveTo still works on the narrow range, which puts the knob on a step other than 0.
    // SetValue(0) would then be visible as a jump to step 0 if it did not leave early, before
    // dividing by a range of 1e-7.
    knob.MoveTo(5);
    knob.SetValue(0);
    EXPECT_EQ(knob.Position, 5);
}

TEST_F(Poti, TheDigitalKnobGivesEveryWholeValue)
{
    // 255 steps over 0..255 make one step exactly one unit, so step and value can be compared for
    // equality without tolerance.
    TDPoti knob;
    EXPECT_TRUE(knob.Digital);
    EXPECT_EQ(knob.StepCount, 255);
    EXPECT_EQ(knob.MaxValue, 255);
    for (Integer step = 0; step <= 255; ++step) {
        knob.MoveTo(step);
        // ASSERT stops at the first wrong step, so a broken conversion reports one failure and not
        // up to 256.
        ASSERT_EQ(knob.Value, step);
    }
    // The rule of the step below holds here too: 77.9 is cut to 77, not rounded to 78.
    knob.SetValue(77.9);
    EXPECT_EQ(knob.Position, 77);
    // Switching the digital mode off leaves the resolution alone; the knob does not fall back to
    // 200 steps.
    knob.SetDigital(false);
    EXPECT_EQ(knob.StepCount, 255);
}

TEST_F(Poti, ANewKnobInEachLanguage)
{
    // The strings are single-byte text, so the accented letter is written as the escape E8. The
    // letter after it is no hex digit, which keeps the escape from swallowing more of the word.
    const AnsiString hints[] = {"Potentiometer", "Potentiometer", "Potentiom\xE8tre"};
    for (Integer language : {0, 1, 2}) {
        // The language has to be set before the knob is built, because the hint is checked on the
        // new knob without any further call.
        LanguageIndex = language;
        TPoti knob;
        EXPECT_EQ(knob.Hint(), hints[language]);
    }
    TPoti knob;
    EXPECT_EQ(knob.size(), QSize(48, 48));
    EXPECT_EQ(knob.FrameWidth(), 2);
    EXPECT_TRUE(knob.BackgroundFollowsPanel);
    EXPECT_EQ(knob.Hotkeys.size(), 10u);
    // The order of this list is a contract: a hotkey's ActionIndex counts into it from 0, so 1 is
    // MIN, 4 is RST and 6 is DEC, as the test of the running panel's hotkeys uses them.
    EXPECT_EQ(knob.ExtraList, (std::vector<AnsiString>{" ---", "= MIN", "= MAX", "= CTR", "= RST", "= INC", "= DEC"}));
    EXPECT_EQ(knob.GetAspectRatio(), 1.0L);
    EXPECT_EQ(knob.focusPolicy(), Qt::StrongFocus);
}

// ---- Operating with real events

TEST_F(Poti, DraggingTurnsOneStepPerPixelUpOrRightAndThePointerComesBack)
{
    TPoti knob;
    Operated(knob);
    knob.MoveTo(100);
    const QPoint start(24, 24);
    const QPoint screenStart = knob.mapToGlobal(start);
    // The pointer is put on the press point first, so that the place it must return to after the
    // release is known.
    QCursor::setPos(screenStart);
    QTest::mousePress(&knob, Qt::LeftButton, Qt::NoModifier, start);
    // 10 up and 4 left: six steps up.
    QTest::mouseMove(&knob, start + QPoint(-4, -10));
    EXPECT_EQ(knob.Position, 106);
    // Down and right cancel each other.
    QTest::mouseMove(&knob, start + QPoint(6, 0));
    EXPECT_EQ(knob.Position, 106);
    // 30 further down gives 106 - 30 = 76. The next move of 370 down would lead far below 0 and is
    // held at the end of the scale.
    QTest::mouseMove(&knob, start + QPoint(6, 30));
    EXPECT_EQ(knob.Position, 76);
    // Beyond the ends it stops there.
    QTest::mouseMove(&knob, start + QPoint(6, 400));
    EXPECT_EQ(knob.Position, 0);
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, start + QPoint(6, 400));
    EXPECT_EQ(QCursor::pos(), screenStart);
    EXPECT_TRUE(knob.hasFocus());
    // Without a button held the mouse turns nothing.
    QTest::mouseMove(&knob, start + QPoint(0, -20));
    EXPECT_EQ(knob.Position, 0);
    // The right button does not grab the knob.
    QTest::mousePress(&knob, Qt::RightButton, Qt::NoModifier, start);
    // The move follows a press of the right button, so it would show up as 20 steps if any button
    // were enough to grab.
    QTest::mouseMove(&knob, start + QPoint(0, -20));
    QTest::mouseRelease(&knob, Qt::RightButton, Qt::NoModifier, start + QPoint(0, -20));
    EXPECT_EQ(knob.Position, 0);
}

TEST_F(Poti, TheDetentCatchesTheMiddleAndHoldsForFifteenMoves)
{
    TPoti knob;
    knob.CentreDetent = true;
    Operated(knob);
    knob.MoveTo(90);
    // The press is low in the 48 pixel knob because the test drags up to 40 pixels upwards; y = 40
    // leaves the last position at 0, still inside the widget.
    const QPoint start(24, 40);
    QTest::mousePress(&knob, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(&knob, start + QPoint(0, -20));   // towards 110
    EXPECT_EQ(knob.Position, 100);
    // Fifteen further moves of one pixel are swallowed. They still update the remembered mouse
    // position, which ends at -35.
    for (int i = 1; i <= 15; ++i) {
        QTest::mouseMove(&knob, start + QPoint(0, -20 - i));
        ASSERT_EQ(knob.Position, 100) << i;
    }
    // Then it moves on from where the mouse was last.
    QTest::mouseMove(&knob, start + QPoint(0, -40));
    EXPECT_EQ(knob.Position, 105);
    // From above, down through the middle, it catches again.
    QTest::mouseMove(&knob, start + QPoint(0, -20));
    EXPECT_EQ(knob.Position, 100);
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, start);
    // A new press clears the hold.
    QTest::mousePress(&knob, Qt::LeftButton, Qt::NoModifier, start);
    // With the hold still running this move would be swallowed. The fresh press ended it, and
    // starting from the middle itself does not count as crossing it, so 3 pixels give 103.
    QTest::mouseMove(&knob, start + QPoint(0, -3));
    EXPECT_EQ(knob.Position, 103);
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, start);
}

TEST_F(Poti, ADoubleClickThatOpensTheSettingsDoesNotGrabTheKnob)
{
    TPoti knob;
    Operated(knob);
    // This flag lets a double click open the settings sheet although the element is operated and
    // not edited.
    knob.RuntimeAdjustable = true;
    knob.MoveTo(100);
    int sheets = 0;
    // The sheet is modal, so mouseDClick returns only after the form is closed. The hook closes it
    // from inside and counts the openings; without it the test would wait forever.
    TFormHook hook({[&](TModalForm& form) {
        ++sheets;
        static_cast<TDefault_Dlg&>(form).CancelBtn->click();
    }});
    const QPoint at(24, 24);
    // The double click's second press, then its release.
    QTest::mouseDClick(&knob, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(sheets, 1);
    // The mouse moving on after the sheet closed turns nothing.
    QTest::mouseMove(&knob, at + QPoint(0, -10));
    EXPECT_EQ(knob.Position, 100);
    // Not adjustable while operated: a double click is two presses.
    knob.RuntimeAdjustable = false;
    QTest::mouseDClick(&knob, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(sheets, 1);
}

TEST_F(Poti, WheelAndKeys)
{
    TPoti knob;
    Operated(knob);
    knob.MoveTo(199);
    const QPoint centre(24, 24);
    // Sends one wheel event straight to the knob; 120 is one notch in Qt. The event must be
    // accepted even at the end of the scale, because Qt offers an ignored wheel event to the
    // parent widget.
    auto wheel = [&](int delta) {
        QWheelEvent event(centre, knob.mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&knob, &event);
        EXPECT_TRUE(event.isAccepted());
    };
    wheel(120);
    EXPECT_EQ(knob.Position, 200);
    wheel(120);
    EXPECT_EQ(knob.Position, 200);
    wheel(-120);
    EXPECT_EQ(knob.Position, 199);

    struct TKey {
        int Key;
        Integer From, To;
    };
    // Page Up and Page Down go one step and stay put at the ends, End and Home go to the last and
    // first step, and a key without a meaning leaves the position alone.
    const TKey keys[] = {{Qt::Key_PageUp, 199, 200}, {Qt::Key_PageUp, 200, 200}, {Qt::Key_PageDown, 0, 0},
                         {Qt::Key_PageDown, 5, 4},   {Qt::Key_End, 3, 200},      {Qt::Key_Home, 150, 0},
                         {Qt::Key_A, 50, 50}};
    for (const TKey& k : keys) {
        knob.MoveTo(k.From);
        QTest::keyClick(&knob, Qt::Key(k.Key));
        EXPECT_EQ(knob.Position, k.To) << k.Key << " from " << k.From;
    }
}

TEST_F(Poti, TheHotkeysOfARunningPanel)
{
    // The element is made by the panel from its class name and lives under the panel's root, so
    // the test holds a borrowed pointer and must not delete it.
    TPoti* knob = OnRunningPanel<TPoti>("TPoti");
    ASSERT_NE(knob, nullptr);
    // The reset action follows the default through the step rule: 42.2 lies between step 84 (42.0)
    // and step 85 (42.5), so action 4 must end on 84.
    knob->DefaultValue = 42.2;
    struct TCase {
        Integer Action, From, To;
    };
    const TCase cases[] = {{0, 50, 50},     {1, 50, 0},   {2, 50, 200},  {3, 7, 100}, {4, 7, 84},
                           {5, 199, 200},   {5, 200, 200}, {6, 1, 0},     {6, 0, 0}};
    for (const TCase& c : cases) {
        knob->MoveTo(c.From);
        PressHotkey(*knob, c.Action);
        EXPECT_EQ(knob->Position, c.To) << "action " << c.Action << " from " << c.From;
    }
}

// ---- Geometry and look

TEST_F(Poti, TheMarkSweepsFromLowerLeftOverTheTopToLowerRight)
{
    TPoti knob;
    // The frame of 2 pixels on both sides leaves 96 of the 100 pixels, the number the expected
    // sizes below start from.
    knob.resize(100, 100);
    EXPECT_EQ(knob.MarkerRadius(), 5);   // 96 div 30 + 2
    struct TCase {
        Integer Step;
        QPoint Centre;
    };
    // a = -4.0, -1.6, 0.8; x = round(cos a x 98 / 5 + 50).
    const TCase cases[] = {{0, {50 + int(std::nearbyint(std::cos(-4.0) * 19.6)), 50 + int(std::nearbyint(std::sin(-4.0) * 19.6))}},
                           {100, {50 + int(std::nearbyint(std::cos(-1.6) * 19.6)), 50 + int(std::nearbyint(std::sin(-1.6) * 19.6))}},
                           {200, {50 + int(std::nearbyint(std::cos(0.8) * 19.6)), 50 + int(std::nearbyint(std::sin(0.8) * 19.6))}}};
    for (const TCase& c : cases) {
        knob.MoveTo(c.Step);
        EXPECT_EQ(knob.MarkerCentre(), c.Centre) << c.Step;
    }
    EXPECT_LT(cases[0].Centre.x(), 50);
    EXPECT_GT(cases[0].Centre.y(), 50);
    EXPECT_LT(cases[1].Centre.y(), 50 - 18);
    EXPECT_GT(cases[2].Centre.x(), 50);
    // The knob picture lies inside the scale ring: 96 div 8 = 12.
    EXPECT_EQ(knob.KnobRect(), QRect(QPoint(16, 16), QPoint(84, 84)));
}

TEST_F(Poti, TheMarkIsPaintedInItsColourAndTheScaleOnTheRing)
{
    TPoti knob;
    knob.resize(100, 100);
    // Colours keep red in the lowest byte: 0x0000FF is red, which is why the painted mark is
    // compared with QColor(255, 0, 0).
    knob.MarkerColor = 0x0000FF;
    knob.Scale.Color = 0x00FF00;
    knob.MoveTo(100);
    QImage image;
    knob.PaintToBitmap(image);
    const QColor mark = image.pixelColor(knob.MarkerCentre());
    EXPECT_EQ(mark, QColor(255, 0, 0));
    // Ticks: at the start angle (lower left) on the ring, none in the gap at
    // the bottom.
    // Green, also where the smoothed line covers a pixel only in part.
    auto greenish = [&](QPoint p) {
        const QColor c = image.pixelColor(p);
        return c.green() - c.red() > 60 && c.green() - c.blue() > 60;
    };
    bool atStart = false;
    // Here the angle is used with sine for x and cosine for y, so 0 points straight down and pi to
    // the top. The start angle is pi + 2.4, half the sweep of 4.8 away from the top. Radii 37 to
    // 47 cover the ring between the knob picture and the frame.
    for (int r = 37; r <= 47; ++r)
        atStart = atStart || greenish(QPoint(50 + int(std::nearbyint(r * std::sin(5.5415926535897935))),
                                             50 + int(std::nearbyint(r * std::cos(5.5415926535897935)))));
    EXPECT_TRUE(atStart);
    // The scale ends at pi - 2.4 = 0.74, so the angle 0 straight below the centre lies in the gap
    // and must carry no tick.
    for (int r = 37; r <= 47; ++r)
        EXPECT_FALSE(greenish(QPoint(50, 50 + r))) << r;
    // No scale: the ring stays the panel's colour.
    knob.Scale.Characteristic = TTickScale::None;
    knob.PaintToBitmap(image);
    for (int r = 37; r <= 47; ++r)
        EXPECT_FALSE(greenish(QPoint(50 + int(std::nearbyint(r * std::sin(5.5415926535897935))),
                                     50 + int(std::nearbyint(r * std::cos(5.5415926535897935))))));
}

TEST_F(Poti, TheLongTicksFollowStartAndSpacing)
{
    TTickScale scale;
    scale.Divisions = 6;
    // Collects the long ticks anew on every call. It holds the scale by reference, so the changes
    // to Start and Spacing below take effect.
    auto longs = [&] {
        std::vector<Integer> k;
        scale.ForEachTick([&](Integer tick, bool isLong) {
            if (isLong)
                k.push_back(tick);
        });
        return k;
    };
    EXPECT_EQ(longs(), (std::vector<Integer>{0, 1, 2, 3, 4, 5, 6}));
    // Start counts from one while the ticks count from zero: 2 makes tick 1 the first long one,
    // and Spacing 2 adds 3 and 5.
    scale.Start = 2;
    scale.Spacing = 2;
    EXPECT_EQ(longs(), (std::vector<Integer>{1, 3, 5}));
    // Start 0 switches the long ticks off; it is not taken as tick -1, which would still yield 1,
    // 3 and 5.
    scale.Start = 0;
    EXPECT_TRUE(longs().empty());
}

TEST_F(Poti, EveryKnobPictureIsRoundAndOfItsSize)
{
    for (Integer style = 0; style < KnobStyleCount; ++style) {
        SCOPED_TRACE(style);
        const QImage picture = KnobPicture(style);
        // The metal styles are 0 and those from 6 on; styles 1 to 5 are plastic and have the
        // smaller picture.
        const bool metal = style == 0 || style >= 6;
        EXPECT_EQ(picture.size(), metal ? QSize(155, 155) : QSize(100, 100));
        // Transparent at the corners (the lower left too), opaque in the middle.
        EXPECT_EQ(picture.pixelColor(0, picture.height() - 1).alpha(), 0);
        EXPECT_EQ(picture.pixelColor(picture.width() - 1, 0).alpha(), 0);
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2).alpha(), 255);
    }
    // A style outside the table falls back to picture 0 and does not fail.
    EXPECT_EQ(KnobPicture(99), KnobPicture(0));
    const char *material, *colour;
    // Both pointers are filled by the call, so they may start uninitialised. The words are the
    // German ones in single-byte text.
    KnobStyleWords(3, material, colour);
    EXPECT_STREQ(material, "Plastik");
    EXPECT_STREQ(colour, "Gr\xFCn");
    KnobStyleWords(9, material, colour);
    EXPECT_STREQ(material, "Metallisch");
    EXPECT_STREQ(colour, "Gelb");
}

// ---- Record and state

TEST_F(Poti, TheRecordHoldsItsFieldsInOrderAndReadsBack)
{
    TPoti knob;
    knob.MarkerColor = 0x112233;
    knob.SetMinValue(-5);
    knob.SetMaxValue(7.5);
    knob.SetStepCount(300);
    knob.SetCharacteristic(TPoti::LogLeft);
    knob.DefaultValue = 1.25;
    knob.SetKnobStyle(6);
    knob.Scale = {0x445566, TTickScale::LogDown, 12, 3, 4};
    knob.resize(60, 60);
    knob.CentreDetent = true;
    const TBytes bytes = Record(knob);
    TStreamBytes own;
    // The expected bytes are built by hand, in the order of the file, so swapping two fields in
    // the writer fails here even if reader and writer still agree. The colour 0x112233 is stored
    // lowest byte first.
    own.Raw({0x33, 0x22, 0x11, 0});
    // Appends a double byte by byte as it lies in memory, which matches the record on a
    // little-endian machine.
    auto raw = [&](double v) {
        const auto* b = reinterpret_cast<const Byte*>(&v);
        for (int i = 0; i < 8; ++i)
            own.Raw({b[i]});
    };
    raw(-5);
    raw(7.5);
    // The step count takes two bytes, low one first: 300 is 0x2C, 0x01. The characteristic follows
    // in a single byte.
    own.Raw({300 & 0xFF, 300 >> 8, TPoti::LogLeft});
    raw(1.25);
    own.Int(6).Raw({0x66, 0x55, 0x44, 0}).Int(TTickScale::LogDown).Int(12).Int(3).Int(4).Int(60).Int(60).Bool(true);

    TPoti copy;
    ASSERT_TRUE(RecordRoundTrip(bytes, own.Bytes, copy));
    EXPECT_EQ(copy.MinValue, -5);
    EXPECT_EQ(copy.StepCount, 300);
    EXPECT_EQ(copy.KnobStyle, 6);
    // Read puts the knob on its default.
    EXPECT_NEAR(copy.Value, 1.25, 0.1);
    EXPECT_LE(copy.Value, 1.25);
}

TEST_F(Poti, ARecordBeforeVersion3IsSmallAndKeepsTheDefaultLook)
{
    TStreamBytes bytes;
    bytes.Int(4).Bool(false);   // the base record before version 3
    bytes.Raw({0xFF, 0, 0, 0});
    auto raw = [&](double v) {
        const auto* b = reinterpret_cast<const Byte*>(&v);
        for (int i = 0; i < 8; ++i)
            bytes.Raw({b[i]});
    };
    // A reversed range: stored as given, not refused by the old bounds.
    raw(100);
    raw(0);
    // The step count 5 is stored in two bytes and the third byte is the linear characteristic.
    // This older record ends after the default: it has no style, scale, size or detent.
    bytes.Raw({5, 0, 0});   // 5 steps: 10
    raw(30);
    TPoti knob;
    // A size unlike the expected one, so that the 40 x 40 below can come only from reading the old
    // record.
    knob.resize(90, 90);
    Read(knob, bytes.Bytes, 2);
    EXPECT_EQ(knob.size(), QSize(40, 40));
    EXPECT_EQ(knob.MinValue, 100);
    EXPECT_EQ(knob.MaxValue, 0);
    EXPECT_EQ(knob.StepCount, 10);
    EXPECT_EQ(knob.KnobStyle, 0);
    EXPECT_EQ(knob.Scale.Divisions, 10);
    EXPECT_EQ(knob.Scale.Characteristic, TTickScale::Linear);
    EXPECT_EQ(knob.MarkerColor, 0xFFu);
    // The steps stand for 100, 90, 80 and so on down to 0, so 30 is step 7.
    EXPECT_EQ(knob.Position, 7);   // 30 on 100..0 in 10 steps
    // Short: the stream error.
    bytes.Bytes.erase(bytes.Bytes.end() - 3, bytes.Bytes.end());
    TPoti shortRead;
    EXPECT_THROW(Read(shortRead, bytes.Bytes, 2), EReadError);
}

TEST_F(Poti, DamagedFieldsAreKeptWithinReason)
{
    TPoti knob;
    knob.Scale.Divisions = 50;
    const TBytes record = Record(knob);
    // Division count 2^31-1 and a style beyond the pictures; the
    // characteristic as given.
    const std::size_t tail = 4 + 8 + 8 + 2 + 1 + 8 + 2 + 4 + 2 + 2 + 2 + 2 + 2 + 2 + 1;
    // Keeps the intact base part of a good record and puts damaged fields of its own behind it, so
    // that a failure can come only from the knob's own reading.
    const auto damagedWith = [&](Byte characteristic) {
        TStreamBytes damaged;
        damaged.Raw({0, 0, 0, 0});
        for (int i = 0; i < 8; ++i)
            damaged.Raw({0});
        for (int i = 0; i < 8; ++i)
            damaged.Raw({i == 7 ? 0x7F : 0xFF});   // NaN maximum
        // 0x7FFF is 32767 steps, which must come out as the upper limit of 1000.
        damaged.Raw({0xFF, 0x7F, characteristic});
        for (int i = 0; i < 8; ++i)
            damaged.Raw({0});
        // In order: style 77, black, scale characteristic 9, a four-byte integer marked by 0x04
        // for the divisions, start -3, spacing 500, the size and the detent.
        damaged.Int(77).Raw({0, 0, 0, 0}).Int(9).Raw({0x04, 0xFF, 0xFF, 0xFF, 0x7F}).Int(-3).Int(500).Int(48).Int(48)
            .Bool(false);
        TBytes bytes(record.begin(), record.end() - std::ptrdiff_t(tail));
        bytes.insert(bytes.end(), damaged.Bytes.begin(), damaged.Bytes.end());
        return bytes;
    };
    // The characteristic gives the value a turn stands for: outside the
    // three it is refused, not read as linear.
    for (const Byte characteristic : {Byte(3), Byte(9), Byte(255)}) {
        TPoti refused;
        EXPECT_THROW(Read(refused, damagedWith(characteristic), 255), EReadError) << int(characteristic);
    }
    const TBytes bytes = damagedWith(TPoti::Linear);
    TPoti copy;
    Read(copy, bytes, 255);
    // The maximum that is no number is replaced by 100. The numbers of the scale are clamped, 500
    // to 100 and -3 to 0, while an unknown style or scale characteristic falls back to its
    // default.
    EXPECT_EQ(copy.MaxValue, 100);
    EXPECT_EQ(copy.StepCount, 1000);
    EXPECT_EQ(copy.Characteristic, TPoti::Linear);
    EXPECT_EQ(copy.KnobStyle, 0);
    EXPECT_EQ(copy.Scale.Characteristic, TTickScale::Linear);
    EXPECT_EQ(copy.Scale.Divisions, 100);
    EXPECT_EQ(copy.Scale.Start, 0);
    EXPECT_EQ(copy.Scale.Spacing, 100);
    QImage image;
    copy.PaintToBitmap(image);
    EXPECT_FALSE(image.isNull());
}

TEST_F(Poti, TheValueIsKeptInTheStateFile)
{
    QTemporaryDir dir;
    TIniFile file(dir.filePath("state.set").toStdString());
    TPoti knob;
    knob.SetElementName("Poti1");
    knob.DefaultValue = 20;
    // With true as the last argument LoadState merely asks whether the file has a value; nothing
    // is saved yet, so the answer is no.
    EXPECT_FALSE(knob.LoadState(file, "MAIN", true));
    knob.SetValue(33.3);
    knob.SaveState(file, "MAIN");
    // The value of the step reached is stored, not the 33.3 asked for. The section is the prefix
    // and the element's name joined by a dot.
    EXPECT_DOUBLE_EQ(file.ReadFloat("MAIN.Poti1", "Value", -1), 33.0);
    TPoti other;
    other.SetElementName("Poti1");
    EXPECT_TRUE(other.LoadState(file, "MAIN", true));
    // The query found the value but left the knob where it was. The next call, with false, applies
    // 33.0, which is step 66.
    EXPECT_EQ(other.Position, 0);
    EXPECT_TRUE(other.LoadState(file, "MAIN", false));
    EXPECT_EQ(other.Position, 66);
    // Without the key: the default.
    other.SetElementName("Poti2");
    other.DefaultValue = 20;
    // When loading for real, a missing key still counts as success and the knob takes its default:
    // 20 is step 40.
    EXPECT_TRUE(other.LoadState(file, "MAIN", false));
    EXPECT_EQ(other.Position, 40);
}

// ---- Web

TEST_F(Poti, TheWebPageHasElevenSectorsThatSetTenthsOfTheTravel)
{
    QTemporaryDir base;
    // The page code takes its folder, client number and panel prefix from globals, so they must be
    // set before the first HTML call; the picture is written below this temporary folder.
    WebBaseFolder = base.path().toStdString() + "/";
    WebClientNumber = 3;
    WebPanelPrefix = "PANEL";
    TPoti knob;
    knob.FullName = "MainModul.Poti1";
    THtmlLines lines;
    knob.WriteHtmlBody(lines);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "<img src=\"/TempFiles/3.MainModul.Poti1.jpg\" border=\"0\" alt=\"Potentiometer\" "
                        "usemap=\"#3.MainModul.Poti1\">");
    EXPECT_EQ(lines[1], "<map name=\"3.MainModul.Poti1\">");
    const AnsiString href = "HREF=\"/Details?ClientNo=3&FPLNo=0&Control=MainModul.Poti1&Action=";
    EXPECT_EQ(lines[2], "<area shape=\"poly\" coords=\"24,24,10,48,0,34\" " + href + "100\"alt=\"0%\" title=\"0%\">");
    EXPECT_EQ(lines[7], "<area shape=\"poly\" coords=\"24,24,19,0,29,0\" " + href + "105\"alt=\"50%\" title=\"50%\">");
    EXPECT_EQ(lines[12], "<area shape=\"poly\" coords=\"24,24,48,34,38,48\" " + href +
                             "110\"alt=\"100%\" title=\"100%\">");
    EXPECT_EQ(lines[13], "</map>");
    EXPECT_TRUE(QFile::exists(base.filePath("TempFiles/3.MainModul.Poti1.JPG")));

    lines.clear();
    // The head text reaches the page inside an attribute, so its angle brackets and line end must
    // be escaped; the line is compared as a whole.
    knob.HtmlHead = {"<p>head</p>"};
    knob.WriteHtmlDetails(lines);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<meta http-equiv=\"refresh\" content=\"3\">"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<iframe sandbox=\"\" width=\"100%\" srcdoc=\"&lt;p&gt;head&lt;/p&gt;&#10;\"></iframe>"),
              lines.end());

    struct TCase {
        Byte Code;
        Integer From, To;
    };
    // Codes other than the sectors' move nothing.
    const TCase cases[] = {{105, 0, 100}, {100, 50, 0}, {110, 50, 200}, {101, 0, 20},
                           {99, 50, 50},  {111, 50, 50}, {255, 50, 50}, {1, 50, 50}};
    for (const TCase& c : cases) {
        knob.MoveTo(c.From);
        knob.WebAction(c.Code);
        EXPECT_EQ(knob.Position, c.To) << int(c.Code);
    }
}

// ---- Settings sheet

TEST_F(Poti, TheSettingsSheetInEachLanguage)
{
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        TPoti knob;
        std::vector<AnsiString> captions;
        Integer help = 0;
        std::vector<AnsiString> styles;
        // The sheet is closed with Cancel; the callback merely looks at the rows while it is open,
        // since the editors belong to the dialog.
        Sheet([&] { return knob.EditProperties(); },
              [&](const AnsiString& caption, TPropEditor* editor) {
                  // The row is found by its translated caption and its editor type. If the caption
                  // did not match, the list of styles would stay empty and the size check below
                  // would fail.
                  if (auto* combo = dynamic_cast<TComboPropEditor*>(editor); combo && caption == Translate("Knopf")) {
                      for (int i = 0; i < combo->Combo->count(); ++i)
                          styles.push_back(QStringToAnsi(combo->Combo->itemText(i)));
                      EXPECT_EQ(combo->Combo->width(), 120);
                  }
              },
              false, &captions, &help);
        EXPECT_EQ(help, 18150);
        const AnsiString expected[][3] = {{"Bereich", "Range", "Gamme"},
                                          {"Metallisch Silber", "Metallic Silver", ""},
                                          {"Hotkey 10", "Hotkey 10", "Raccourci 10"}};
        EXPECT_EQ(captions.front(), expected[0][language]);
        ASSERT_EQ(styles.size(), 10u);
        if (language < 2) {
            EXPECT_EQ(styles[0], expected[1][language]);
        }
        // The names are put together from words, so a doubled blank would point to a missing word
        // or a wrong joint.
        for (const AnsiString& style : styles)
            EXPECT_EQ(style.find("  "), AnsiString::npos) << style;
        EXPECT_NE(std::find(captions.begin(), captions.end(), Translate("Mittelstellung einrastend")), captions.end());
        EXPECT_NE(std::find(captions.begin(), captions.end(), Translate("Teilungen")), captions.end());
        EXPECT_NE(std::find(captions.begin(), captions.end(), expected[2][language]), captions.end());
    }
    // Back to German, because the captions of the digital knob are compared with literal German
    // text.
    LanguageIndex = 0;
    TDPoti digital;
    std::vector<AnsiString> captions;
    Integer help = 0;
    Sheet([&] { return digital.EditProperties(); }, [](const AnsiString&, TPropEditor*) {}, false, &captions, &help);
    EXPECT_EQ(help, 18110);
    // The digital knob offers no rows for range and resolution and has a help page of its own.
    EXPECT_EQ(std::find(captions.begin(), captions.end(), "Bereich"), captions.end());
    EXPECT_EQ(std::find(captions.begin(), captions.end(), "Aufl\xF6sung"), captions.end());
}

TEST_F(Poti, TheSheetAppliesItsRowsAndCancelKeepsTheirFields)
{
    TPoti knob;
    auto fill = [&](const char* from, const char* to, const char* preset, int style) {
        // The texts and the style are captured by value because the parameters of fill are gone
        // when the sheet calls this function.
        return [=](const AnsiString& caption, TPropEditor* editor) {
            // The range row is recognised by its editor type alone, the other rows by type and
            // caption, since the sheet can hold several editors of one type.
            if (auto* range = dynamic_cast<TRangePropEditor*>(editor)) {
                range->FromEdit->setText(from);
                range->ToEdit->setText(to);
            }
            if (auto* edit = dynamic_cast<TEditPropEditor*>(editor); edit && caption == "Vorgabe")
                edit->Edit->setText(preset);
            if (auto* combo = dynamic_cast<TComboPropEditor*>(editor); combo && caption == "Knopf")
                combo->Combo->setCurrentIndex(style);
            if (auto* check = dynamic_cast<TCheckPropEditor*>(editor); check && caption == "Mittelstellung einrastend")
                check->Check->setChecked(true);
        };
    };
    // Cancel: the number texts are applied as they stood, the bound rows not.
    EXPECT_EQ(Sheet([&] { return knob.EditProperties(); }, fill("5", "7", "6", 4), false), 2);
    EXPECT_EQ(knob.MinValue, 0);
    EXPECT_EQ(knob.MaxValue, 100);
    EXPECT_EQ(knob.KnobStyle, 0);
    EXPECT_FALSE(knob.CentreDetent);

    // OK in edit mode: the knob goes to its default.
    EXPECT_EQ(Sheet([&] { return knob.EditProperties(); }, fill("-1,5", "20", "10", 4), true), 1);
    EXPECT_EQ(knob.MinValue, -1.5);
    EXPECT_EQ(knob.MaxValue, 20);
    EXPECT_EQ(knob.DefaultValue, 10);
    EXPECT_EQ(knob.KnobStyle, 4);
    EXPECT_TRUE(knob.CentreDetent);
    // One step is 21.5 / 200 = 0.1075 wide. The default 10 is 11.5 above the minimum, or 106.98
    // steps, so the knob ends on step 106 at 9.895.
    EXPECT_LE(knob.Value, 10);
    EXPECT_GT(knob.Value, 9.8);
}

} // namespace
