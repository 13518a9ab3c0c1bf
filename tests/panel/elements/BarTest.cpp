// The LED bar and the light bar: levels and positions of values, the zone
// colours, bar and dot mode, the peak marker, the rise and fall ticks, the
// LEDs' rectangles in every orientation, the 4n + 1 snapping, the settings
// sheet with its orientation swap, and the records with their version gate.
#include "panel/elements/FP_Balken.h"

#include "panel/framework/ElementRecord.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/Colors.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

// Levels in these tests count LEDs from the 100 % end: level 1 lights the whole bar, level n
// lights only the LED at the 0 % end, and n + 1 means that nothing is lit. A rise therefore lowers
// a level and a fall raises it. The light bar uses pixel positions instead, whose direction
// depends on the orientation.
class Bars : public ::testing::Test, protected TElementRecords {
protected:
    // The globals are reset on both sides of each test because some tests change LanguageIndex,
    // which would otherwise leak into hints and captions checked later.
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    // The LEDs lit now, by number.
    static std::vector<Integer> Lit(const TLEDBAR& bar)
    {
        // Numbers start at 1, so the result is ascending and can be compared directly with a
        // written list. A held peak marker appears in it like any other lit LED.
        std::vector<Integer> lit;
        for (Integer j = 1; j <= bar.GetLEDAnzahl(); ++j)
            if (bar.Leds[j].Lit)
                lit.push_back(j);
        return lit;
    }
    // A bar that shows every change at once.
    static void Immediate(TBalken& bar)
    {
        // With both times at 0, SetWert reaches the target level within the call and no tick is
        // needed. A new bar has a fall time of 50, so without this a lower value would leave the
        // old level showing.
        bar.SetLEDAttack(0);
        bar.SetLEDDecay(0);
    }
};

TEST_F(Bars, ANewLedBarHasItsDefaults)
{
    TLEDBAR bar;
    EXPECT_EQ(bar.size(), QSize(16, 160));
    EXPECT_EQ(bar.GetLEDAnzahl(), 10);
    EXPECT_EQ(bar.Gap, 2);
    EXPECT_EQ(bar.Shape, TLEDBAR::Circle);
    EXPECT_EQ(bar.GetLEDAttack(), 0);
    EXPECT_EQ(bar.GetLEDDecay(), 50);
    // A timer runs only for a time above 0: the fall time of 50 ms starts its timer with that
    // interval, while the rise time of 0 leaves the other one stopped.
    EXPECT_TRUE(bar.FallTimer().isActive());
    EXPECT_EQ(bar.FallTimer().interval(), 50);
    EXPECT_FALSE(bar.RiseTimer().isActive());
    EXPECT_TRUE(bar.LEDPeakHold);
    // A new bar starts fully lit, so the first low value given to it counts as a fall.
    EXPECT_EQ(bar.ShownLevel, 1);
    // The language is set before the bar is built, so the check holds whether the hint is chosen
    // at construction or at the call. The space after \xE0 also ends the hex escape; a hex digit
    // there would be taken into it.
    for (const auto& [language, hint] : {std::pair{0, "LED-Bar"}, {1, "LED bar"}, {2, "Bargraph \xE0 leds"}}) {
        LanguageIndex = language;
        EXPECT_EQ(TLEDBAR().Hint(), hint);
    }
    LanguageIndex = 1;
    EXPECT_EQ(TLeuchtbalken().Hint(), "Luminous row");
}

TEST_F(Bars, ValuesBecomeLevelsAndLightTheirLeds)
{
    struct TCase {
        double Value;
        Byte Modus;
        Integer Percent, Level;
        std::vector<Integer> Lit;
    };
    // The number of lit LEDs is the percentage of the ten, rounded up: 55 % gives 6 LEDs and so
    // level 11 - 6 = 5, and 12 % gives 2 LEDs and level 9. Values outside the range are clamped,
    // so -30 acts as 0 and 250 as 100. Dot mode lights the LED of the level alone, and none at
    // level 11.
    const TCase cases[] = {
        {55, Balken, 55, 5, {5, 6, 7, 8, 9, 10}},
        {55, Punkt, 55, 5, {5}},
        {100, Balken, 100, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, Balken, 0, 11, {}},
        {-30, Balken, 0, 11, {}},
        {0, Punkt, 0, 11, {}},
        {250, Punkt, 100, 1, {1}},
        // Round half to even: 12.5 % is 12 %.
        {12.5, Balken, 12, 9, {9, 10}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Value << " mode " << int(c.Modus));
        // Each case gets a new bar, which starts at level 1. The higher levels are thus reached by
        // a fall, and the immediate fall time is what lets ShownLevel equal TargetLevel straight
        // away.
        TLEDBAR bar;
        bar.LEDPeakHold = false;
        Immediate(bar);
        bar.SetLEDModus(c.Modus);
        bar.SetWert(c.Value);
        EXPECT_EQ(bar.LEDProzent, c.Percent);
        EXPECT_EQ(bar.TargetLevel, c.Level);
        EXPECT_EQ(bar.ShownLevel, c.Level);
        EXPECT_EQ(Lit(bar), c.Lit);
    }
}

TEST_F(Bars, RangesThatGiveNoNumberCountAsZero)
{
    TLEDBAR bar;
    bar.Von = 5;
    bar.Bis = 5;
    // A range of no width divides by zero: 5 gives 0 / 0, which is not a number and counts as 0,
    // while 6 gives 1 / 0, an infinity that is clamped to 100.
    EXPECT_EQ(bar.PercentOf(5), 0);
    EXPECT_EQ(bar.PercentOf(6), 100);
    EXPECT_EQ(bar.PercentOf(std::numeric_limits<Extended>::quiet_NaN()), 0);
    // A reversed range works with its width: below Bis is below 0 %.
    bar.Von = 100;
    bar.Bis = 0;
    // Measured from Von over the width of 100: (150 - 100) / 100 is 50 %, and (50 - 100) / 100 is
    // negative and clamped to 0.
    EXPECT_EQ(bar.PercentOf(150), 50);
    EXPECT_EQ(bar.PercentOf(50), 0);
}

TEST_F(Bars, ZoneColoursFollowTheLimitsFromTheZeroEnd)
{
    TLEDBAR bar;
    const TColor green = 0x00FF80, yellow = 0x00FFFF, orange = 0x0080FF, red = 0x0000FF;
    // An LED takes the zone of the percentage at which it begins, (10 - j) * 10 for ten LEDs. LED
    // 7 begins at 30 % and is still green, LED 6 at 40 % is yellow, LED 4 at 60 % is orange and
    // LED 2 at 80 % is red. TColor keeps red in its lowest byte, hence 0x0000FF for red.
    const TColor expected[] = {red, red, orange, orange, yellow, yellow, green, green, green, green};
    for (Integer j = 1; j <= 10; ++j)
        EXPECT_EQ(bar.Leds[j].Colour, expected[j - 1]) << j;
    // Three LEDs: 0 %, 33.3 % and 66.7 % from the 0 % end.
    bar.ZoneLimits[0] = 30;
    // The count is held between 3 and 50: 2 becomes 3 here, and 99 becomes 50 below.
    bar.SetLEDAnzahl(2);
    EXPECT_EQ(bar.GetLEDAnzahl(), 3);
    EXPECT_EQ(bar.Leds[3].Colour, green);
    EXPECT_EQ(bar.Leds[2].Colour, yellow);
    EXPECT_EQ(bar.Leds[1].Colour, orange);
    bar.SetLEDAnzahl(99);
    EXPECT_EQ(bar.GetLEDAnzahl(), 50);
}

TEST_F(Bars, TheBarFallsOneLedPerTickAndRisesAtOnce)
{
    TLEDBAR bar;
    bar.LEDPeakHold = false;
    bar.SetWert(100);
    EXPECT_EQ(bar.ShownLevel, 1);
    bar.SetWert(0);
    // The fall timer of 50 ms: a tenth of the way, at least one LED.
    for (Integer tick = 1; tick <= 10; ++tick) {
        // The first step is 10 / 10 = 1 LED. After that a tenth of the distance is below one LED,
        // and the minimum step alone carries the bar on to level 11.
        bar.FallTick();
        EXPECT_EQ(bar.ShownLevel, 1 + tick);
        EXPECT_EQ(Lit(bar).size(), std::size_t(10 - tick));
    }
    // At the target a further tick must not move the bar beyond level 11.
    bar.FallTick();
    EXPECT_EQ(bar.ShownLevel, 11);
    // Rise time 0: the rise shows at once; the rise tick changes nothing.
    bar.SetWert(70);
    EXPECT_EQ(bar.ShownLevel, 4);
    bar.RiseTick();
    EXPECT_EQ(bar.ShownLevel, 4);

    // A rise time: each tick covers a tenth of the remaining distance.
    TLEDBAR slow;
    slow.SetLEDAnzahl(50);
    slow.SetLEDAttack(20);
    EXPECT_TRUE(slow.RiseTimer().isActive());
    // The fall time of 0 makes the following SetWert(0) drop the new, fully lit bar to level 51 at
    // once, so that the rise starts from the empty bar.
    slow.SetLEDDecay(0);
    slow.SetWert(0);
    slow.SetWert(100);
    EXPECT_EQ(slow.ShownLevel, 51);
    std::vector<Integer> shown;
    for (int i = 0; i < 4; ++i) {
        slow.RiseTick();
        shown.push_back(slow.ShownLevel);
    }
    // The steps are whole tenths of the distance to level 1, rounded down: 50 gives 5, 45 gives 4,
    // 41 gives 4 and 37 gives 3, so 51 goes to 46, 42, 38 and 35.
    EXPECT_EQ(shown, (std::vector<Integer>{46, 42, 38, 35}));
    // Fall time 0: a fall shows at once.
    slow.SetWert(0);
    EXPECT_EQ(slow.ShownLevel, 51);
    // A negative time is stored as 0, which also stops the rise timer that was running.
    slow.SetLEDAttack(-5);
    EXPECT_EQ(slow.GetLEDAttack(), 0);
    EXPECT_FALSE(slow.RiseTimer().isActive());
}

TEST_F(Bars, ThePeakMarkerStaysUntilTheNextRise)
{
    TLEDBAR bar;
    Immediate(bar);
    bar.SetWert(0);
    bar.SetWert(80);
    EXPECT_EQ(bar.PeakLevel, 3);
    bar.SetWert(20);
    EXPECT_EQ(bar.PeakLevel, 3);
    // 20 % lights LEDs 9 and 10; LED 3 is the marker left by the 80 %.
    EXPECT_EQ(Lit(bar), (std::vector<Integer>{3, 9, 10}));
    // Lit in its zone's colour.
    const QImage picture = Painted(bar);
    const TRect r = bar.LedRect(3);
    const QColor peak = picture.pixelColor((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(peak, ColorToQColor(0x0080FF));
    // Any rise takes the marker along, even one below the old peak.
    bar.SetWert(30);
    // From 20 % to 30 % is a rise to level 8. The marker follows it down from LED 3, since it
    // keeps the top of the latest rise and not the highest value seen.
    EXPECT_EQ(bar.PeakLevel, 8);
    EXPECT_EQ(Lit(bar), (std::vector<Integer>{8, 9, 10}));
    // Without peak hold the marker is not lit.
    bar.SetLEDPeakHold(false);
    bar.SetWert(10);
    EXPECT_EQ(Lit(bar), (std::vector<Integer>{10}));
}

TEST_F(Bars, EmptyingAtTheStartSkipsTheFallAndThePeak)
{
    TLEDBAR bar;
    Immediate(bar);
    bar.SetWert(90);
    // The slow fall time is set only after the bar has reached 90 %, so an ordinary fall could not
    // have emptied it without ticks.
    bar.SetLEDDecay(500);
    EXPECT_FALSE(Lit(bar).empty());
    bar.EmptyAtOnce();
    EXPECT_TRUE(Lit(bar).empty());
    EXPECT_EQ(bar.ShownLevel, 11);
    EXPECT_EQ(bar.GetLEDDecay(), 500);
    EXPECT_TRUE(bar.LEDPeakHold);
    // The next value animates again.
    bar.SetWert(100);
    bar.SetWert(0);
    // The rise to 100 % shows at once because the rise time is still 0. The fall to 0 waits for a
    // tick, which proves that the fall time is in force again.
    EXPECT_EQ(bar.ShownLevel, 1);
}

TEST_F(Bars, OnlyTheLedsThatChangeAreRepainted)
{
    TLEDBAR bar;
    bar.LEDPeakHold = false;
    Immediate(bar);
    bar.SetWert(50);
    // The repaint region still holds what the earlier changes asked for; it has to be flushed
    // first, or the comparison below would see more than the one LED.
    FlushDisplayRepaints();
    EXPECT_TRUE(bar.PendingRepaint().isEmpty());
    bar.SetWert(60);
    // 50 % is level 6 and 60 % is level 5, so LED 5 is the only one that changes.
    const TRect r = bar.LedRect(5);
    EXPECT_EQ(bar.PendingRepaint(), QRegion(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top)));
    FlushDisplayRepaints();
    EXPECT_TRUE(bar.PendingRepaint().isEmpty());
}

TEST_F(Bars, LedRectanglesByOrientationAndShape)
{
    TLEDBAR bar;
    bar.BevelOuter = bvLowered;   // frame 1
    bar.SetBounds(0, 0, 16, 160);
    // Axis 158, gap 2: cells of 14, margin (158 - 140 - 18) / 2 = 0.
    EXPECT_EQ(bar.LedRect(1), (TRect{1, 1, 15, 15}));      // up: LED 1 at the top
    // LEDs follow each other at 14 + 2 = 16 pixels, so LED 10 begins at 1 + 9 * 16 = 145.
    EXPECT_EQ(bar.LedRect(10), (TRect{1, 145, 15, 159}));
    bar.LEDOrientation = LBunten;
    EXPECT_EQ(bar.LedRect(1), (TRect{1, 145, 15, 159}));
    bar.Shape = TLEDBAR::Rectangle;
    EXPECT_EQ(bar.LedRect(10), (TRect{1, 1, 15, 15}));   // across: the inner rectangle
    // A horizontal bar of 12 circles is centred vertically in the element.
    bar.SetBounds(0, 0, 160, 20);
    bar.SetLEDAnzahl(12);
    bar.Shape = TLEDBAR::Circle;
    bar.LEDOrientation = LBrechts;
    // Axis 158: cells (158 - 22) / 12 = 11, margin (158 - 132 - 22) / 2 = 2.
    EXPECT_EQ(bar.LedRect(12), (TRect{3, 4, 14, 15}));    // right: LED 1 at the right end
    // The pitch is 11 + 2 = 13, so the twelfth cell begins at 3 + 11 * 13 = 146. Across the bar
    // the 11 pixels are centred in the inner 18: 1 + (18 - 11) / 2 = 4.
    EXPECT_EQ(bar.LedRect(1), (TRect{146, 4, 157, 15}));
    bar.LEDOrientation = LBlinks;
    EXPECT_EQ(bar.LedRect(1), (TRect{3, 4, 14, 15}));
}

TEST_F(Bars, PaintedLedsInTheirZoneColoursOrGrey)
{
    TLEDBAR bar;
    bar.LEDPeakHold = false;
    Immediate(bar);
    bar.Shape = TLEDBAR::Rectangle;
    bar.SetWert(55);
    const QImage picture = Painted(bar);
    auto centre = [&](Integer j) {
        const TRect r = bar.LedRect(j);
        return picture.pixelColor((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    EXPECT_EQ(centre(10), ColorToQColor(0x00FF80));
    EXPECT_EQ(centre(5), ColorToQColor(0x00FFFF));
    EXPECT_EQ(centre(4), ColorToQColor(0x808080));
    EXPECT_EQ(centre(1), ColorToQColor(0x808080));
}

// ---- The light bar

TEST_F(Bars, LightBarPositionsOfPercentages)
{
    TLeuchtbalken bar;
    EXPECT_EQ(bar.size(), QSize(16, 160));
    bar.BevelOuter = bvLowered;
    bar.BevelWidth = 2;   // frame 2
    bar.SetBounds(0, 0, 16, 161);
    EXPECT_EQ(bar.height(), 161);
    // Inner length 161 - 4 - 2 = 155.
    EXPECT_EQ(bar.PixelPos(50), 80);
    EXPECT_EQ(bar.PixelPos(0), 158);
    EXPECT_EQ(bar.PixelPos(100), 3);
    bar.SetLEDOrientation(LBunten);
    EXPECT_EQ(bar.PixelPos(0), 3);
    EXPECT_EQ(bar.PixelPos(100), 158);
    bar.SetLEDOrientation(LBrechts);
    EXPECT_EQ(bar.PixelPos(0), 3);   // on the width of 16: inner length 10
    EXPECT_EQ(bar.PixelPos(100), 13);
    bar.SetLEDOrientation(LBlinks);
    EXPECT_EQ(bar.PixelPos(0), 13);
}

TEST_F(Bars, TheLightBarsLengthSnapsToFourNPlusOne)
{
    TLeuchtbalken bar;
    bar.SetBounds(0, 0, 16, 170);
    // The length goes to the nearest 4n + 1: 170 becomes 169 and, below, 100 becomes 101 and a
    // width of 50 becomes 49. The other dimension is left alone.
    EXPECT_EQ(bar.size(), QSize(16, 169));
    // Qt delivers a resize event at once only to a visible widget; on a hidden one resize() would
    // put the event off, and the snapping could not be checked right after it.
    bar.show();
    bar.resize(16, 100);
    EXPECT_EQ(bar.size(), QSize(16, 101));
    bar.SetLEDOrientation(LBrechts);
    bar.resize(50, 30);
    EXPECT_EQ(bar.size(), QSize(49, 30));
    // The target follows the new size.
    bar.SetWert(100);
    EXPECT_EQ(bar.TargetPos, bar.PixelPos(100));
}

TEST_F(Bars, TheLightBarRisesAndFallsByItsTimers)
{
    TLeuchtbalken bar;
    bar.SetBounds(0, 0, 16, 161);
    bar.SetLEDDecay(0);
    bar.SetLEDAttack(50);
    bar.SetWert(0);
    EXPECT_EQ(bar.ShownPos, bar.PixelPos(0));
    // A rise is animated: a tenth of the distance per tick.
    bar.SetWert(100);
    // SetWert has only moved the target so far. The bar points up, so the rise makes ShownPos
    // smaller, and the step is subtracted.
    const Integer start = bar.ShownPos;
    bar.RiseTick();
    EXPECT_EQ(bar.ShownPos, start - (start - bar.PixelPos(100)) / 10);
    bar.FallTick();   // the target lies in the rise direction: no move
    EXPECT_EQ(bar.ShownPos, start - (start - bar.PixelPos(100)) / 10);
    // More ticks than the bar has pixels. The bar arrives exactly, although a tenth of the
    // distance is less than a pixel near the end.
    for (int i = 0; i < 200; ++i)
        bar.RiseTick();
    EXPECT_EQ(bar.ShownPos, bar.PixelPos(100));
    // A fall with the fall time 0 is drawn at once.
    bar.SetWert(30);
    EXPECT_EQ(bar.ShownPos, bar.PixelPos(30));
    EXPECT_EQ(bar.DrawnPos, bar.PixelPos(30));
}

TEST_F(Bars, TheLightBarsZonesFollowTheTarget)
{
    TLeuchtbalken bar;
    bar.SetBounds(0, 0, 16, 161);
    Immediate(bar);
    bar.SetWert(90);
    // The fall time is raised only after 90 % has been reached at once, so that the later drop to
    // 20 % is animated and can be examined on its way.
    bar.SetLEDDecay(50);
    auto colourAt = [&](Integer percent) {
        // In a bar that points up, two pixels less in y lies slightly towards the 100 % end of the
        // given percentage.
        return Painted(bar).pixelColor(8, bar.PixelPos(percent) - 2);
    };
    EXPECT_EQ(colourAt(85), ColorToQColor(0x0000FF));
    EXPECT_EQ(colourAt(70), ColorToQColor(0x0080FF));
    EXPECT_EQ(colourAt(50), ColorToQColor(0x00FFFF));
    EXPECT_EQ(colourAt(20), ColorToQColor(0x00FF80));
    EXPECT_EQ(colourAt(95), ColorToQColor(0x808080));
    // Falling towards 20 %: the whole lit part in colour 1 until it arrives.
    bar.SetWert(20);
    bar.FallTick();
    // One tick covers only a tenth of the way from 90 % to 20 %, so the bar still reaches beyond
    // 70 % and both samples below lie in its lit part.
    EXPECT_LT(bar.ShownPos, bar.PixelPos(70));
    EXPECT_EQ(colourAt(70), ColorToQColor(0x00FF80));
    EXPECT_EQ(colourAt(50), ColorToQColor(0x00FF80));
    // The grid line every 4 pixels.
    EXPECT_EQ(Painted(bar).pixelColor(8, 1 + 4 * 10), ColorToQColor(0xC0C0C0));
}

TEST_F(Bars, TheLightBarsDotMovesInItsZoneColour)
{
    TLeuchtbalken bar;
    bar.SetBounds(0, 0, 16, 161);
    Immediate(bar);
    bar.SetLEDModus(Punkt);
    bar.SetWert(30);
    const Integer old = bar.ShownPos;
    bar.SetWert(70);
    const Integer now = bar.ShownPos;
    const QImage picture = Painted(bar);
    // The 3-pixel band from now - 2 to now; off the grid lines.
    const Integer y = (now - 1) % 4 == 1 ? now : now - 1;
    EXPECT_EQ(picture.pixelColor(8, y), ColorToQColor(0x0080FF));
    EXPECT_EQ(picture.pixelColor(8, now + 2), ColorToQColor(0x808080));
    const Integer oldY = (old - 1) % 4 == 1 ? old : old - 1;
    EXPECT_EQ(picture.pixelColor(8, oldY), ColorToQColor(0x808080));
}

// ---- The settings sheets

struct TSheet {
    // The range is kept as text because it is typed into the edit fields, which lets a test use a
    // decimal comma.
    const char* From = "0";
    const char* To = "100";
    int Orientation = 0;
    int Modus = 0;
    int Attack = 0;
    int Decay = -1;   // -1: left as shown
    int Count = 10;
    bool Ok = true;
};

// Opens the bar's settings sheet, fills in its rows, presses OK or Cancel and returns the result
// of EditProperties: 1 for OK, 2 for Cancel.
Integer Edit(TBalken& bar, const TSheet& sheet, Integer helpContext)
{
    // The hook has to exist before EditProperties runs, since the sheet is modal and the call
    // returns only after the hook has clicked one of the buttons.
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        EXPECT_EQ(dlg.HelpContext(), helpContext);
        EXPECT_EQ(dlg.Caption(), bar.Hint());
        // Rows are found by the type of their editor and their translated caption, not by
        // position. A row that a sheet does not have is passed over, so one helper serves both
        // kinds of bar.
        for (const auto& row : dlg.Props->Rows) {
            if (auto* range = dynamic_cast<TRangePropEditor*>(row->Editor)) {
                range->FromEdit->setText(sheet.From);
                range->ToEdit->setText(sheet.To);
            }
            if (auto* combo = dynamic_cast<TComboPropEditor*>(row->Editor)) {
                if (row->Caption == Translate("Orientierung"))
                    combo->Combo->setCurrentIndex(sheet.Orientation);
                if (row->Caption == Translate("Modus"))
                    combo->Combo->setCurrentIndex(sheet.Modus);
            }
            if (auto* spin = dynamic_cast<TSpinPropEditor*>(row->Editor)) {
                if (row->Caption == Translate("Anstiegszeit"))
                    spin->Spin->SetValue(sheet.Attack);
                if (row->Caption == Translate("Abfallzeit")) {
                    // A fall time above 10 shows as 10.
                    EXPECT_LE(spin->Spin->Value(), 10);
                    if (sheet.Decay >= 0)
                        spin->Spin->SetValue(sheet.Decay);
                }
                if (row->Caption == Translate("Anzahl") + " [LEDs]")
                    spin->Spin->SetValue(sheet.Count);
            }
        }
        QTest::mouseClick(sheet.Ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
    }});
    return bar.EditProperties();
}

TEST_F(Bars, TheSheetAppliesItsRowsSwapsTheExtentAndCancelKeepsTheValues)
{
    TLEDBAR bar;
    // All these entries differ from the bar's values, so the unchanged size, count and range below
    // show that Cancel took none of them over.
    EXPECT_EQ(Edit(bar, {.From = "5", .To = "7", .Orientation = 2, .Count = 20, .Ok = false}, 18020), 2);
    EXPECT_EQ(bar.size(), QSize(16, 160));
    EXPECT_EQ(bar.GetLEDAnzahl(), 10);
    EXPECT_DOUBLE_EQ(bar.Bis, 100);
    // Cancel still applies the old values: the fall time stays 50.
    EXPECT_EQ(bar.GetLEDDecay(), 50);

    EXPECT_EQ(Edit(bar, {.From = "-1,5", .To = "20", .Orientation = 2, .Modus = 1, .Attack = 3, .Decay = 4,
                         .Count = 20},
                   18020),
              1);
    // Going from vertical to horizontal exchanges width and height, 16 x 160 becoming 160 x 16, so
    // the bar keeps its length.
    EXPECT_EQ(bar.size(), QSize(160, 16));
    EXPECT_EQ(bar.LEDOrientation, LBrechts);
    EXPECT_EQ(bar.LEDModus, Punkt);
    EXPECT_EQ(bar.GetLEDAttack(), 3);
    EXPECT_EQ(bar.GetLEDDecay(), 4);
    EXPECT_EQ(bar.GetLEDAnzahl(), 20);
    EXPECT_DOUBLE_EQ(bar.Von, -1.5);
    EXPECT_DOUBLE_EQ(bar.Bis, 20);
    // Down to left: both horizontal, no swap. A range of no width is refused.
    EXPECT_EQ(Edit(bar, {.From = "3", .To = "3.00001", .Orientation = 3, .Count = 20}, 18020), 1);
    EXPECT_EQ(bar.size(), QSize(160, 16));
    EXPECT_DOUBLE_EQ(bar.Von, -1.5);

    // The light bar: the swap runs the resize under the old orientation.
    TLeuchtbalken light;
    EXPECT_EQ(Edit(light, {.Orientation = 3}, 18025), 1);
    // The swap asks for 160 x 16. Under the old, vertical orientation the height counts as the
    // length, so 16 is snapped to 17 and the width of 160 stays.
    EXPECT_EQ(light.size(), QSize(160, 17));
    EXPECT_EQ(light.LEDOrientation, LBlinks);
    // OK with the fall time left as shown (10, the row's end) keeps its 50.
    EXPECT_EQ(light.GetLEDDecay(), 50);
}

// ---- The records

TEST_F(Bars, TheLedBarsRecordKeepsEverySetting)
{
    TLEDBAR bar;
    bar.ZoneColors[0] = 0x010203;
    bar.ZoneColors[3] = 0x040506;
    bar.ZoneLimits[1] = 55;
    bar.Shape = TLEDBAR::TriangleLeft;
    bar.SetLEDAnzahl(24);
    bar.SetLEDModus(Punkt);
    bar.SetLEDPeakHold(false);
    bar.SetLEDAttack(7);
    bar.SetLEDDecay(9);
    bar.LEDOrientation = LBlinks;
    bar.Von = -2.5;
    bar.Bis = 1e6;
    bar.Gap = 5;
    bar.SetBounds(0, 0, 200, 30);
    const std::vector<Byte> bytes = Record(bar);
    const std::size_t own = BaseSize(bar);
    // In order: four colours of 4 bytes, three limits of 2, shape, count, mode, peak hold, rise
    // time, fall time, orientation, a 2-byte field, Von and Bis as 8-byte doubles, and the gap.
    // The offsets used in the damaged record test depend on this layout.
    ASSERT_EQ(bytes.size(), own + 16 + 6 + 1 + 2 + 1 + 1 + 2 + 2 + 1 + 2 + 8 + 8 + 2);
    // Colour 2 first, colour 1 last.
    EXPECT_EQ(bytes[own], 0xFF);
    // Numbers are stored with the low byte first, so colour 1, 0x010203, begins with 0x03 after
    // the three colours before it.
    EXPECT_EQ(bytes[own + 12], 0x03);
    EXPECT_EQ(bytes[own + 16 + 2], 55);

    TLEDBAR copy;
    Read(copy, bytes, 46);
    EXPECT_EQ(copy.ZoneColors[0], 0x010203u);
    EXPECT_EQ(copy.ZoneColors[3], 0x040506u);
    EXPECT_EQ(copy.ZoneLimits[1], 55);
    EXPECT_EQ(copy.Shape, TLEDBAR::TriangleLeft);
    EXPECT_EQ(copy.GetLEDAnzahl(), 24);
    EXPECT_EQ(copy.LEDModus, Punkt);
    EXPECT_FALSE(copy.LEDPeakHold);
    EXPECT_EQ(copy.GetLEDAttack(), 7);
    EXPECT_EQ(copy.GetLEDDecay(), 9);
    EXPECT_EQ(copy.LEDOrientation, LBlinks);
    EXPECT_DOUBLE_EQ(copy.Von, -2.5);
    EXPECT_DOUBLE_EQ(copy.Bis, 1e6);
    EXPECT_EQ(copy.Gap, 5);
    EXPECT_EQ(copy.size(), QSize(200, 30));
    // Writing the copy again must give the same bytes, which also covers the fields that are not
    // compared one by one.
    EXPECT_EQ(Record(copy), bytes);
}

TEST_F(Bars, OlderLedBarRecordsTakeTheGapFromTheShape)
{
    TLEDBAR bar;
    struct TCase {
        Byte Shape;
        Byte ReadShape;
        Integer Gap;
    };
    for (const TCase& c : {TCase{TLEDBAR::Circle, TLEDBAR::Circle, 2}, TCase{TLEDBAR::Rectangle, TLEDBAR::Rectangle, 0},
                           TCase{TLEDBAR::TriangleUp, TLEDBAR::Rectangle, 0},
                           TCase{TLEDBAR::TriangleDown, TLEDBAR::TriangleDown, 0}}) {
        SCOPED_TRACE(int(c.Shape));
        bar.Shape = c.Shape;
        // A gap that no shape yields, so a 7 turning up in the result would mean that the gap had
        // not been derived from the shape.
        bar.Gap = 7;
        std::vector<Byte> bytes = Record(bar);
        // Version 39: the base record of 39 has no look and web tail, the
        // bar's own part ends before the gap.
        TLEDBAR probe;
        std::vector<Byte> base39;
        {
            TMemoryStream stream;
            TWriter writer(stream);
            writer.WriteInteger(0);
            writer.WriteBoolean(false);
            writer.WriteInteger(-10000);
            WriteRawWord(writer, 16);
            WriteRawWord(writer, 160);
            writer.WriteString("LED-Bar");
            writer.WriteBoolean(false);
            // The writer buffers its output; without the flush the stream's bytes would be
            // incomplete.
            writer.FlushBuffer();
            base39 = stream.Bytes();
        }
        const std::size_t own = BaseSize(bar);
        // The two bytes cut from the end are the gap, the last field of the current record.
        base39.insert(base39.end(), bytes.begin() + own, bytes.end() - 2);
        TLEDBAR old;
        Read(old, base39, 39);
        // An upward triangle in a record of this version is read as a rectangle, while the
        // downward one keeps its shape. Only circles get a gap of 2.
        EXPECT_EQ(old.Shape, c.ReadShape);
        EXPECT_EQ(old.Gap, c.Gap);
    }
}

TEST_F(Bars, DamagedBarRecordsGiveSaneBars)
{
    TLEDBAR bar;
    std::vector<Byte> bytes = Record(bar);
    const std::size_t own = BaseSize(bar);
    // The offsets count from the end of the base record: 16 bytes of colours and 6 of limits put
    // the shape at 22, and the remaining fields follow it.
    bytes[own + 22] = 9;                     // shape
    bytes[own + 23] = 0xE8;                  // count 1000
    bytes[own + 24] = 0x03;
    bytes[own + 25] = 7;                     // mode
    bytes[own + 29] = 0xFF;                  // fall time -1
    bytes[own + 30] = 0xFF;
    bytes[own + 31] = 200;                   // orientation
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Copied as raw bytes because the field does not have to lie at an address aligned for a
    // double.
    std::memcpy(bytes.data() + own + 34, &nan, 8);
    bytes[bytes.size() - 2] = 0x30;          // gap 30000
    bytes[bytes.size() - 1] = 0x75;
    TLEDBAR copy;
    Read(copy, bytes, 46);
    // Values that name no known choice fall back to the default, as the shape, mode and
    // orientation do. Numbers are clamped: the count of 1000 and the gap of 30000 to 50, the fall
    // time of -1 to 0. The range with a NaN comes back as 0 to 100.
    EXPECT_EQ(copy.Shape, TLEDBAR::Circle);
    EXPECT_EQ(copy.GetLEDAnzahl(), 50);
    EXPECT_EQ(copy.LEDModus, Balken);
    EXPECT_EQ(copy.GetLEDDecay(), 0);
    EXPECT_EQ(copy.LEDOrientation, LBoben);
    EXPECT_DOUBLE_EQ(copy.Von, 0);
    EXPECT_DOUBLE_EQ(copy.Bis, 100);
    EXPECT_EQ(copy.Gap, 50);
    copy.SetWert(40);
    EXPECT_FALSE(Painted(copy).isNull());
    // Cuts the record inside the limits, after two of the three. Missing bytes raise an error,
    // unlike wrong values, which are corrected.
    bytes.resize(own + 20);
    TLEDBAR shortRead;
    EXPECT_THROW(Read(shortRead, bytes, 46), EReadError);
}

TEST_F(Bars, TheLightBarsRecordKeepsEverySettingAndItsAxis)
{
    TLeuchtbalken bar;
    bar.ZoneColors[2] = 0x123456;
    bar.ZoneLimits[2] = 90;
    bar.SetLEDModus(Punkt);
    bar.SetLEDAttack(4);
    bar.SetLEDDecay(6);
    // The orientation comes before the bounds so that the width is the length that is snapped, 200
    // to 201.
    bar.SetLEDOrientation(LBrechts);
    bar.SetBounds(0, 0, 200, 20);
    EXPECT_EQ(bar.size(), QSize(201, 20));
    bar.Von = 10;
    bar.Bis = 20;
    const std::vector<Byte> bytes = Record(bar);
    TLeuchtbalken copy;
    Read(copy, bytes, 46);
    EXPECT_EQ(copy.ZoneColors[2], 0x123456u);
    EXPECT_EQ(copy.ZoneLimits[2], 90);
    EXPECT_EQ(copy.LEDModus, Punkt);
    EXPECT_EQ(copy.GetLEDAttack(), 4);
    EXPECT_EQ(copy.GetLEDDecay(), 6);
    EXPECT_EQ(copy.LEDOrientation, LBrechts);
    // A horizontal bar keeps its height: the width is the snapped length.
    EXPECT_EQ(copy.size(), QSize(201, 20));
    EXPECT_DOUBLE_EQ(copy.Von, 10);
    EXPECT_EQ(Record(copy), bytes);
}

} // namespace
