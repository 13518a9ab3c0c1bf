// The slider: its travel, positions to values by the characteristics with
// and without whole values, dragging the thumb (whole-value jumps, detent),
// the wheel rule, keys and hotkeys as an operator uses them, turning it,
// the empty range, the record with its version gate, the "Value" state, the
// web strips and the settings sheet.
#include "OperatingElementTest.h"

#include "panel/elements/FP_Slider.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "ui/controls/UCLFill.h"

#include <QImage>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Operates sliders the way a user, a browser and a stored panel do, and compares position with
// value after each step. The position is a pixel within the travel, 11 to 149 at the default
// length of 160; the value follows from it through range, characteristic and GanzWert. A value
// that is set snaps to a pixel first, so it may read back slightly changed. Upright sliders count
// positions from the bottom, while widget coordinates count from the top, which is why many checks
// subtract from the height.
class Slider : public OperatingElementTest {
protected:
    // The thumb's centre in the slider's client coordinates.
    static QPoint ThumbCentre(const TSlider& slider) { return slider.Thumb->geometry().center(); }
    // Sends one wheel event straight to the slider, aimed at its middle. sendEvent returns after
    // the event is handled, so the result can be checked at once; a delta of 120 is one notch.
    static void Wheel(TSlider& slider, int delta)
    {
        const QPoint at(slider.width() / 2, slider.height() / 2);
        QWheelEvent event(at, slider.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &event);
    }
};

TEST_F(Slider, TheDefaultSliderRunsFrom11To149)
{
    const AnsiString hints[] = {"Einsteller", "Adjustor", "Ajusteur"};
    for (Integer language : {0, 1, 2}) {
        // Set before the slider is constructed, so that it is built with this language in force.
        LanguageIndex = language;
        TSlider slider;
        EXPECT_EQ(slider.Hint(), hints[language]);
    }
    TSlider slider;
    EXPECT_EQ(slider.size(), QSize(32, 160));
    EXPECT_EQ(slider.TravelStart(), 11);
    // The travel ends as far from the one edge as it starts from the other: 160 - 11 = 149, which
    // leaves 138 pixels.
    EXPECT_EQ(slider.TravelEnd(), 149);
    EXPECT_EQ(slider.Track(), Rect(14, 5, 17, 154));
    EXPECT_EQ(slider.Thumb->size(), QSize(26, 10));
    EXPECT_EQ(slider.GetStellung(), 11);
    EXPECT_EQ(slider.GetWert(), 0);
    // Value 0 has its thumb centre 149 pixels from the top.
    EXPECT_EQ(slider.Thumb->y() + slider.Thumb->height() / 2, 149);
    slider.SetWert(255);
    EXPECT_EQ(slider.GetStellung(), 149);
    // Counted from the top, the centre of an upright thumb is the height minus the position: 160 -
    // 149 = 11.
    EXPECT_EQ(slider.Thumb->y() + slider.Thumb->height() / 2, 11);
    // The thumb is centred across the slider: (32 - 26) / 2 = 3.
    EXPECT_EQ(slider.Thumb->x(), 3);
    EXPECT_EQ(slider.Hotkeys.size(), 10u);
    // Seven entries for the hotkey actions 0 to 6 that KeysAndHotkeys runs through.
    EXPECT_EQ(slider.ExtraList.size(), 7u);
    // Whole values: every position shows a whole number.
    for (Integer a = 11; a <= 149; ++a)
        ASSERT_EQ(slider.PositionToValue(a), std::nearbyint(slider.PositionToValue(a)));
}

TEST_F(Slider, PositionsAndValuesByTheCharacteristics)
{
    TSlider slider;
    slider.SetMaxWert(100);
    slider.Characteristic = TSlider::LogUp;
    // The middle of the travel: (10^0.5 - 1) / 9 x 100 = 24.03, whole: 24.
    EXPECT_EQ(slider.PositionToValue(80), 24);
    // The rounding sits in PositionToValue, so switching it off reveals the exact value at the
    // same position.
    slider.GanzWert = false;
    EXPECT_NEAR(double(slider.PositionToValue(80)), 24.0253, 1e-4);
    // 50 lies at log10(5.5) = 0.740 of the travel.
    slider.SetWert(50);
    // Inverts the curve: (10^x - 1) / 9 = 0.5 gives x = log10(5.5) = 0.740, and 11 + 138 x 0.740 =
    // 113.2 rounds to 113.
    EXPECT_EQ(slider.GetStellung(), int(std::nearbyint(11 + 138 * std::log10(5.5))));
    slider.Characteristic = TSlider::LogDown;
    // LogDown is LogUp mirrored, so the middle lies as far below the upper end as it lay above the
    // lower one: 75.97.
    EXPECT_NEAR(double(slider.PositionToValue(80)), 100 - 24.0253, 1e-4);
    // This needs GanzWert off. With 139 positions on the 101 whole numbers of 0 to 100, some
    // positions share a value and could not be found again from it.
    for (Integer a : {11, 40, 80, 149})
        EXPECT_EQ(slider.ValueToPosition(slider.PositionToValue(a)), a) << a;
    // Values beyond the range go to the ends, also logarithmically.
    slider.SetWert(-1e6);
    EXPECT_EQ(slider.GetStellung(), 11);
    slider.SetWert(1e6);
    EXPECT_EQ(slider.GetStellung(), 149);
    // NaN compares false with both limits, so clamping alone does not catch it; the position has
    // to remain a valid one, here the 149 from before.
    slider.SetWert(std::nanl(""));
    EXPECT_EQ(slider.GetStellung(), 149);
    // An empty range: its value everywhere, every value at the start.
    slider.SetMinWert(100);
    EXPECT_EQ(slider.GetWert(), 100);
    // With minimum equal to maximum the span is zero, and the share of the travel would be a
    // division by zero. The start is the agreed answer.
    slider.SetWert(5);
    EXPECT_EQ(slider.GetStellung(), 11);
}

TEST_F(Slider, DraggingTheThumbJumpsBetweenWholeValues)
{
    TSlider slider;
    slider.SetMaxWert(10);
    Operated(slider);
    // The centre of the 26 x 10 thumb, so a mouse offset from here equals the offset of the
    // thumb's centre.
    const QPoint grip(13, 5);
    QTest::mousePress(slider.Thumb, Qt::LeftButton, Qt::NoModifier, grip);
    EXPECT_TRUE(slider.hasFocus());
    // The mouse 40 pixels above the thumb's centre: the thumb follows to the
    // position of the nearest whole value.
    QTest::mouseMove(slider.Thumb, grip + QPoint(0, -40));
    EXPECT_EQ(slider.GetWert(), 3);   // 40 / 13.8 = 2.9
    // Ten values on 138 pixels are 13.8 pixels apart: 3 x 13.8 = 41.4, rounded to 41, puts the
    // thumb at 52 and not at the 51 under the mouse.
    EXPECT_EQ(slider.GetStellung(), 11 + int(std::nearbyint(3 * 13.8)));
    // Moving on: from wherever the thumb is now, in whole values.
    for (int dy = -1; dy > -60; --dy) {
        // The thumb moves during the drag and mouse positions are relative to it, so the target is
        // fixed in slider coordinates and converted anew for each move. 149 - 41 is the centre's
        // present distance from the top.
        QTest::mouseMove(slider.Thumb, slider.Thumb->mapFrom(&slider, QPoint(13, 149 - 41 + dy)));
        const long double v = slider.GetWert();
        // The thumb rests on the exact position of a whole value and not somewhere between two of
        // them.
        ASSERT_EQ(slider.GetStellung(), slider.ValueToPosition(v));
    }
    QTest::mouseRelease(slider.Thumb, Qt::LeftButton, Qt::NoModifier, grip);
    const Integer at = slider.GetStellung();
    // With the button up, a move must no longer drag. 30 pixels are more than two values here, so
    // a drag still active would show.
    QTest::mouseMove(slider.Thumb, grip + QPoint(0, 30));
    EXPECT_EQ(slider.GetStellung(), at);
}

TEST_F(Slider, TheDetentCatchesTheMiddleForTenMoves)
{
    TSlider slider;
    // Without whole values the thumb can stop at each pixel, so the positions below can be
    // compared exactly.
    slider.GanzWert = false;
    slider.CentreDetent = true;
    Operated(slider);
    const auto moveTo = [&](Integer position) {
        // Takes a slider position, counted from the bottom, and turns it into a point on the thumb
        // wherever the thumb is at that moment.
        QTest::mouseMove(slider.Thumb, slider.Thumb->mapFrom(&slider, QPoint(13, slider.height() - position)));
    };
    QTest::mousePress(slider.Thumb, Qt::LeftButton, Qt::NoModifier, QPoint(13, 5));
    moveTo(60);
    EXPECT_EQ(slider.GetStellung(), 60);
    moveTo(100);   // across the middle, 149 - 69 = 80
    EXPECT_EQ(slider.GetStellung(), 80);
    // The move that was caught does not count. Ten more, to 110 up to 119, leave the thumb in the
    // middle; the eleventh sets it free and it jumps straight to the mouse.
    for (int i = 0; i < 10; ++i) {
        moveTo(110 + i);
        ASSERT_EQ(slider.GetStellung(), 80) << i;
    }
    moveTo(120);
    EXPECT_EQ(slider.GetStellung(), 120);
    QTest::mouseRelease(slider.Thumb, Qt::LeftButton, Qt::NoModifier, QPoint(13, 5));
}

TEST_F(Slider, TheWheelMovesAPixelOrAWholeValue)
{
    TSlider slider;
    Operated(slider);
    // 138 pixels for 256 values: a pixel a notch.
    slider.SetStellung(50);
    Wheel(slider, 120);
    EXPECT_EQ(slider.GetStellung(), 51);
    Wheel(slider, -120);
    Wheel(slider, -120);
    EXPECT_EQ(slider.GetStellung(), 49);
    // 0..10: a value a notch.
    slider.SetMaxWert(10);
    slider.SetWert(4);
    // A pixel would be just 1 / 13.8 = 0.07 of a value and would round back to 4, so the wheel
    // would seem dead. Where values lie further apart than pixels, a notch therefore moves a whole
    // value.
    Wheel(slider, 120);
    EXPECT_EQ(slider.GetWert(), 5);
    Wheel(slider, -120);
    Wheel(slider, -120);
    EXPECT_EQ(slider.GetWert(), 3);
    // Without whole values: a pixel again.
    slider.GanzWert = false;
    // Read after GanzWert has changed, so the check depends on the step alone and not on where the
    // thumb stood.
    const Integer at = slider.GetStellung();
    Wheel(slider, 120);
    EXPECT_EQ(slider.GetStellung(), at + 1);
}

TEST_F(Slider, KeysAndHotkeys)
{
    TSlider slider;
    Operated(slider);
    slider.SetMaxWert(10);
    struct TKey {
        int Key;
        long double From, To;
    };
    // PageUp at 10 stays at 10, and B belongs to no function. The start value is set anew for each
    // key, so the order of the rows does not matter.
    const TKey keys[] = {{Qt::Key_PageUp, 4, 5}, {Qt::Key_PageDown, 4, 3}, {Qt::Key_End, 4, 10},
                         {Qt::Key_Home, 4, 0},   {Qt::Key_PageUp, 10, 10}, {Qt::Key_B, 4, 4}};
    for (const TKey& k : keys) {
        slider.SetWert(k.From);
        QTest::keyClick(&slider, Qt::Key(k.Key));
        EXPECT_EQ(slider.GetWert(), k.To) << k.Key;
    }

    // The hotkeys are tried on a slider of a running panel, not on the free-standing one used for
    // the keys.
    TSlider* running = OnRunningPanel<TSlider>("TSlider");
    ASSERT_NE(running, nullptr);
    running->SetMaxWert(10);
    // 7 differs from the start values and both ends, so action 4 cannot pass by chance.
    running->DefaultValue = 7;
    struct TCase {
        Integer Action;
        long double From, To;
    };
    // Action 0 does nothing, 1 goes to the lower end, 2 to the upper, 4 to the default, and 6 one
    // value down, though not below 0, as the last row shows.
    const TCase cases[] = {{0, 4, 4}, {1, 4, 0}, {2, 4, 10}, {3, 4, 5}, {4, 4, 7}, {5, 4, 5}, {6, 4, 3}, {6, 0, 0}};
    for (const TCase& c : cases) {
        running->SetWert(c.From);
        PressHotkey(*running, c.Action);
        EXPECT_EQ(running->GetWert(), c.To) << "action " << c.Action;
    }
}

TEST_F(Slider, TurningItSwapsWidthAndHeightAndKeepsTheValue)
{
    TSlider slider;
    slider.move(10, 20);
    // 77 / 255 x 138 = 41.7 rounds to 42 pixels, and 42 / 138 x 255 = 77.6 reads as 78. The tests
    // below therefore compare with the value read back, not with the one set.
    slider.SetWert(77);
    // 138 pixels for 256 values: the position of 77 shows 78.
    const long double value = slider.GetWert();
    EXPECT_EQ(value, 78);
    slider.SetSenkrecht(false);
    // The upper left corner stays at (10, 20); width and height are exchanged around it.
    EXPECT_EQ(slider.geometry(), QRect(10, 20, 160, 32));
    EXPECT_EQ(slider.Thumb->size(), QSize(10, 26));
    EXPECT_EQ(slider.TravelStart(), 11);
    EXPECT_EQ(slider.TravelEnd(), 149);
    EXPECT_EQ(slider.GetWert(), value);
    // Horizontal: the position is the thumb centre's x.
    EXPECT_EQ(slider.Thumb->x() + slider.Thumb->width() / 2, slider.GetStellung());
    slider.SetSenkrecht(true);
    EXPECT_EQ(slider.size(), QSize(32, 160));
    EXPECT_EQ(slider.GetWert(), value);
    // A resize keeps it too.
    slider.SetBounds(10, 20, 32, 300);
    // 300 - 11 = 289, a travel of 278 pixels. The thumb has to be placed anew from the value: left
    // at 42 pixels it would read 42 / 278 x 255, about 39 instead of 78.
    EXPECT_EQ(slider.TravelEnd(), 289);
    EXPECT_EQ(slider.GetWert(), value);
}

TEST_F(Slider, TheDigitalSliderIsFixedToWholeValuesUpTo255)
{
    TDSlider slider;
    EXPECT_TRUE(slider.BisteDigital);
    EXPECT_TRUE(slider.GanzWert);
    EXPECT_EQ(slider.MaxWert, 255);
    Integer help = 0;
    std::vector<AnsiString> captions;
    Sheet([&] { return slider.EditProperties(); }, [](const AnsiString&, TPropEditor*) {}, false, &captions, &help);
    EXPECT_EQ(help, 18115);
    // The sheet offers no range row here, so a user cannot change the upper limit of 255.
    EXPECT_EQ(std::find(captions.begin(), captions.end(), "Bereich"), captions.end());
}

// ---- Record and state

TEST_F(Slider, TheRecordHoldsItsFieldsInOrderAndReadsBack)
{
    TSlider slider;
    slider.SetSkalenFarbe(0x010203);
    slider.SetHintergrundFarbe(0x040506);
    slider.GanzWert = false;
    slider.SetMaxWert(1000);
    slider.SetMinWert(-20);
    slider.SetSenkrecht(false);
    slider.DefaultValue = 300;
    slider.Characteristic = TSlider::LogDown;
    slider.Scale.Characteristic = TTickScale::LogUp;
    slider.Scale.Divisions = 30;
    slider.Scale.Start = 2;
    slider.Scale.Spacing = 5;
    slider.CentreDetent = true;
    const TBytes bytes = Record(slider);
    TStreamBytes own;
    // Lowest byte first: two colours of four bytes, the whole-value flag, maximum 1000 and minimum
    // -20 (0xEC 0xFF) in 16 bits, the upright flag, then height before width, 32 and 160. The
    // numbers differ from one another so that exchanged fields show up.
    own.Raw({3, 2, 1, 0, 6, 5, 4, 0, 0, 1000 & 0xFF, 1000 >> 8, 0xEC, 0xFF, 0, 32, 0, 160, 0});
    own.Int(300).Int(TSlider::LogDown).Int(TTickScale::LogUp).Int(30).Int(2).Int(5).Bool(true);

    TSlider copy;
    ASSERT_TRUE(RecordRoundTrip(bytes, own.Bytes, copy));
    EXPECT_FALSE(copy.Senkrecht);
    EXPECT_EQ(copy.size(), QSize(160, 32));
    EXPECT_EQ(copy.MinWert, -20);
    // The value snaps to a pixel. Near 300 on this curve one pixel is worth about 13.6, so
    // rounding costs up to about 6.8.
    EXPECT_NEAR(double(copy.GetWert()), 300, 10);

    // Before version 3: the short base record, and nine fields only.
    TStreamBytes old;
    old.Int(0).Bool(false).Raw({3, 2, 1, 0, 6, 5, 4, 0, 1, 100, 0, 0, 0, 1, 160, 0, 32, 0}).Int(50);
    TSlider early;
    // Set before reading: the old record does not contain the characteristic, and the check below
    // shows that reading leaves the element's own setting alone.
    early.Characteristic = TSlider::LogUp;
    Read(early, old.Bytes, 2);
    EXPECT_EQ(early.size(), QSize(32, 160));
    EXPECT_EQ(early.MaxWert, 100);
    EXPECT_EQ(early.GetWert(), 50);
    EXPECT_EQ(early.Characteristic, TSlider::LogUp);
    EXPECT_EQ(early.Scale.Divisions, 20);
    EXPECT_FALSE(early.CentreDetent);
}

TEST_F(Slider, TheValueIsKeptInTheStateFile)
{
    QTemporaryDir dir;
    TIniFile file(dir.filePath("state.set").toStdString());
    TSlider slider;
    slider.SetMaxWert(100);
    slider.SetElementName("Slider1");
    slider.DefaultValue = 12;
    // With true as the last argument the call asks whether a stored value exists; with false it
    // loads, and falls back to DefaultValue if there is none.
    EXPECT_FALSE(slider.LoadState(file, "MAIN", true));
    EXPECT_TRUE(slider.LoadState(file, "MAIN", false));
    EXPECT_EQ(slider.GetWert(), 12);
    slider.SetWert(80);
    slider.SaveState(file, "MAIN");
    // The fallback of -1 lies outside the range of 0 to 100, so a missing key cannot look like a
    // stored value.
    EXPECT_DOUBLE_EQ(file.ReadFloat("MAIN.Slider1", "Value", -1), 80);
    TSlider other;
    // The state holds the value but not the range, so the range is set first. On the default 0 to
    // 255 the stored 80 would snap to a pixel that reads 79.
    other.SetMaxWert(100);
    other.SetElementName("Slider1");
    EXPECT_TRUE(other.LoadState(file, "MAIN", true));
    EXPECT_TRUE(other.LoadState(file, "MAIN", false));
    EXPECT_EQ(other.GetWert(), 80);
}

// ---- Web

TEST_F(Slider, TheWebStripsSetTheThumb)
{
    QTemporaryDir base;
    WebBaseFolder = base.path().toStdString() + "/";
    WebClientNumber = 1;
    WebPanelPrefix = "PANEL";
    TSlider slider;
    slider.FullName = "MainModul.Slider1";
    THtmlLines lines;
    slider.WriteHtmlBody(lines);
    // 21 strips in steps of 5 percent, at indexes 2 to 22, with two lines before them and one
    // after.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[1], "<map name=\"1.MainModul.Slider1\">");
    const AnsiString href = "HREF=\"/Details?ClientNo=1&FPLNo=0&Control=MainModul.Slider1&Action=";
    // Upright: from the bottom up, 138 / 21 pixels each.
    EXPECT_EQ(lines[2], "<area shape=\"rect\" coords=\"0,149,32,142\" " + href + "100\"alt=\"0%\" title=\"0%\">");
    // A strip is 138 / 21 = 6.57 pixels high and its edges are rounded one by one: 149, 142.4,
    // 135.9 become 149, 142, 136. Neighbours share an edge, so no gap opens between them.
    EXPECT_EQ(lines[3], "<area shape=\"rect\" coords=\"0,142,32,136\" " + href + "101\"alt=\"5%\" title=\"5%\">");
    EXPECT_EQ(lines[22], "<area shape=\"rect\" coords=\"0,18,32,11\" " + href + "120\"alt=\"100%\" title=\"100%\">");
    slider.SetSenkrecht(false);
    // Emptied because the lines are appended; otherwise index 2 would still be the upright strip.
    lines.clear();
    slider.WriteHtmlControls(lines);
    EXPECT_EQ(lines[2], "<area shape=\"rect\" coords=\"11,0,18,32\" " + href + "100\"alt=\"0%\" title=\"0%\">");

    struct TCase {
        Byte Code;
        Integer To;
    };
    // Codes 100 to 120 stand for 0 to 100 percent: 110 gives 11 + 69 = 80. The codes outside
    // follow 120 on purpose, since an ignored one leaves the thumb at 149.
    const TCase cases[] = {{110, 80}, {100, 11}, {120, 149}, {99, 149}, {121, 149}, {255, 149}};
    for (const TCase& c : cases) {
        slider.WebAction(c.Code);
        EXPECT_EQ(slider.GetStellung(), c.To) << int(c.Code);
    }
}

// ---- Settings sheet

TEST_F(Slider, TheSheetClampsTheDefaultAndRefusesWhatIsNoSmallWholeNumber)
{
    TSlider slider;
    // Returns the function that fills in the sheet row by row. It captures by copy because it runs
    // after fill has returned. The range row is known by its editor type alone; edit and check
    // rows also need their caption, as several rows share these types.
    auto fill = [](const char* from, const char* to, const char* preset, bool upright) {
        return [=](const AnsiString& caption, TPropEditor* editor) {
            if (auto* range = dynamic_cast<TRangePropEditor*>(editor)) {
                range->FromEdit->setText(from);
                range->ToEdit->setText(to);
            }
            if (auto* edit = dynamic_cast<TEditPropEditor*>(editor); edit && caption == "Vorgabe")
                edit->Edit->setText(preset);
            if (auto* check = dynamic_cast<TCheckPropEditor*>(editor); check && caption == "Senkrecht")
                check->Check->setChecked(upright);
        };
    };
    std::vector<AnsiString> captions;
    EXPECT_EQ(Sheet([&] { return slider.EditProperties(); }, fill("0", "255", "300", true), true, &captions), 1);
    // 300 lies above the range and is drawn to its upper end; below, -9 becomes -5 in the same
    // way.
    EXPECT_EQ(slider.DefaultValue, 255);
    EXPECT_EQ(slider.GetWert(), 255);   // edited: the slider shows its default
    for (const char* caption : {"Bereich", "Ganze Werte", "Vorgabe", "Charakteristik", "Senkrecht", "Knopf",
                                "Mittelstellung einrastend", "Skale", "Teilungen", "Hotkey 10", "Hinweistext"})
        EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;

    EXPECT_EQ(Sheet([&] { return slider.EditProperties(); }, fill("-5", "5", "-9", false), true), 1);
    EXPECT_EQ(slider.MinWert, -5);
    EXPECT_EQ(slider.DefaultValue, -5);
    EXPECT_FALSE(slider.Senkrecht);
    EXPECT_EQ(slider.size(), QSize(160, 32));

    // No whole number, or beyond 16 bits: a message, range and default stay.
    for (const char* bad : {"1.5", "70000", "x"}) {
        std::vector<AnsiString> messages;
        // Answers the message box at once, since a modal box would otherwise wait for a user, and
        // keeps its text for the checks.
        TModalHook answer([&](const TModalRequest& request) {
            messages.push_back(request.Text);
            return TModalAnswer::Button(IDOK);
        });
        Sheet([&] { return slider.EditProperties(); }, fill("0", bad, "1", false), true);
        ASSERT_EQ(messages.size(), 1u) << bad;
        EXPECT_NE(messages[0].find(bad), AnsiString::npos);
        EXPECT_EQ(slider.MaxWert, 5);
        // The preset of 1 would have been valid, but a refused range holds it back as well, so the
        // sheet is not applied by halves.
        EXPECT_EQ(slider.DefaultValue, -5);
    }
}

TEST_F(Slider, TheRefusalSpeaksEachLanguage)
{
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        TSlider slider;
        std::vector<AnsiString> messages;
        TModalHook answer([&](const TModalRequest& request) {
            messages.push_back(request.Text);
            return TModalAnswer::Button(IDOK);
        });
        Sheet([&] { return slider.EditProperties(); },
              [](const AnsiString&, TPropEditor* editor) {
                  if (auto* range = dynamic_cast<TRangePropEditor*>(editor))
                      range->ToEdit->setText("q");
              },
              true);
        // ASSERT instead of EXPECT, because the access to messages[0] below needs an entry.
        ASSERT_EQ(messages.size(), 1u);
        const char* words[] = {"keine ganze Zahl", "not a whole number", "pas un nombre entier"};
        EXPECT_NE(messages[0].find(words[language]), AnsiString::npos) << messages[0];
    }
}

} // namespace
