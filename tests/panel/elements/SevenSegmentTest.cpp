// The seven-segment renderer and digit: the segment polygons, the patterns,
// the rebuilds on change only, the digit fitted to the element, number mode,
// the record and the settings sheet.
#include "panel/elements/FP_7Segment.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/Colors.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "ui/controls/BitmapButton.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SevenSegment : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    static QColor At(const QImage& picture, QPoint p) { return picture.pixelColor(p); }
};

TEST_F(SevenSegment, TheDefaultDigitFillsTheElementWithATwoPixelMargin)
{
    for (Integer language : {0, 1, 2}) {
        LanguageIndex = language;
        T7Segment digit;
        EXPECT_EQ(digit.Hint(), ByLanguage<AnsiString>("7-Segment-Anzeige", "7 segment display", "Afficheur 7 segments"));
    }
    T7Segment digit;
    EXPECT_EQ(digit.size(), QSize(32, 64));
    EXPECT_EQ(digit.minimumSize(), QSize(10, 16));
    EXPECT_EQ(digit.HintergrundFarbe, 0u);
    EXPECT_FALSE(digit.BackgroundFollowsPanel);
    EXPECT_EQ(digit.Display->NumDigits, 1);
    EXPECT_EQ(digit.Display->DigitWidth, 28);
    EXPECT_EQ(digit.Display->DigitHeight, 60);
    EXPECT_EQ(digit.Display->DigitLineWidth, 8);
    // All dark; drawn at (2, 2).
    QImage shown;
    digit.PaintToBitmap(shown);
    EXPECT_EQ(At(shown, {2 + 14, 2 + 3}), QColor(0, 128, 0));   // a, dark
    EXPECT_EQ(At(shown, {1, 1}), QColor(0, 0, 0));               // background
    // Grown: thicker segments.
    digit.SetBounds(0, 0, 60, 120);
    digit.show();
    EXPECT_EQ(digit.Display->DigitHeight, 116);
    EXPECT_EQ(digit.Display->DigitLineWidth, 14);
}

TEST_F(SevenSegment, CornersAndThePatternOfTopAndRightSegments)
{
    T7Segment digit;
    const auto p = digit.Display->Corners();
    EXPECT_EQ(p[3], QPoint(20, 7));
    EXPECT_EQ(p[5], QPoint(7, 26));
    EXPECT_EQ(p[9], QPoint(20, 34));
    EXPECT_EQ(p[13], QPoint(27, 59));
    digit.SetPattern(0b0000111);   // a, b, c
    const QImage& picture = digit.Display->Picture(0);
    const QColor on(0, 255, 0), off(0, 128, 0);
    struct TCase {
        const char* Segment;
        QPoint Inside;
        QColor Colour;
    };
    for (const TCase& c : {TCase{"a", {14, 3}, on}, {"b", {24, 15}, on}, {"c", {24, 45}, on}, {"d", {14, 56}, off},
                           {"e", {3, 45}, off}, {"f", {3, 15}, off}, {"g", {14, 30}, off}}) {
        SCOPED_TRACE(c.Segment);
        EXPECT_EQ(At(picture, c.Inside), c.Colour);
    }
    // The gap between a and b lets the background through.
    EXPECT_LT(At(picture, {24, 4}).alpha(), 255);
    EXPECT_EQ(digit.Display->Pattern(), 0b0000111);
}

TEST_F(SevenSegment, SegmentsRebuildOnlyOnAChange)
{
    T7Segment digit;
    TLcdDisplay& d = *digit.Display;
    d.SetSeg(3, true);
    const qint64 built = d.Picture(0).cacheKey();
    d.SetSeg(3, true);
    EXPECT_EQ(d.Picture(0).cacheKey(), built);
    digit.SetPattern(0b0001000);
    EXPECT_EQ(d.Picture(0).cacheKey(), built);
    // A new background rebuilds; the same again does not.
    digit.SetHintergrundFarbe(0x202020);
    const qint64 rebuilt = d.Picture(0).cacheKey();
    EXPECT_NE(rebuilt, built);
    EXPECT_EQ(d.BackgroundColor, 0x202020u);
    digit.SetHintergrundFarbe(0x202020);
    EXPECT_EQ(d.Picture(0).cacheKey(), rebuilt);
}

TEST_F(SevenSegment, NumberModeShowsZeroPaddedDigits)
{
    TLcdDisplay display(nullptr);
    display.BisteSeg7 = false;
    display.UpdateSegments();
    display.SetValue(42);
    EXPECT_EQ(display.ShownText(), "000042");
    display.LightOnColor = 0xFFFFFF;
    display.LightOffColor = 0x000000;
    display.BackgroundColor = 0x000000;
    display.UpdateSegments();
    QImage shown(display.size(), QImage::Format_RGB32);
    shown.fill(Qt::black);
    display.render(&shown);
    // Cell 4 shows a 4 (middle lit, top dark), cell 5 a 2 (top lit).
    const Integer cell = 168 / 6, x0 = (cell - 20) / 2, y0 = (36 - 30) / 2;
    EXPECT_EQ(shown.pixelColor(4 * cell + x0 + 10, y0 + 15), QColor(Qt::white));   // g of 4
    EXPECT_EQ(shown.pixelColor(4 * cell + x0 + 10, y0 + 2), QColor(Qt::black));    // a of 4
    EXPECT_EQ(shown.pixelColor(5 * cell + x0 + 10, y0 + 2), QColor(Qt::white));    // a of 2
    EXPECT_EQ(shown.pixelColor(0 * cell + x0 + 10, y0 + 15), QColor(Qt::black));   // g of 0
    // Negative: the minus sign's cell stays empty.
    display.SetValue(-7);
    EXPECT_EQ(display.ShownText(), "-00007");
}

TEST_F(SevenSegment, TheRecordKeepsSizeAndColours)
{
    T7Segment digit;
    digit.SetBounds(0, 0, 40, 80);
    digit.Display->SetLightOnColor(0x0000FF);
    digit.Display->SetLightOffColor(0x000040);
    TMemoryStream stream;
    {
        TWriter writer(stream);
        digit.WriteData(stream, writer);
        writer.FlushBuffer();
    }
    T7Segment copy;
    stream.Seek(0, TSeekOrigin::soBeginning);
    {
        TReader reader(stream);
        copy.ReadData(stream, reader, 46);
    }
    EXPECT_EQ(copy.size(), QSize(40, 80));
    EXPECT_EQ(copy.Display->LightOnColor, 0x0000FFu);
    EXPECT_EQ(copy.Display->LightOffColor, 0x000040u);
    EXPECT_EQ(copy.Display->DigitHeight, 76);
    // The pattern is no part of the record: a loaded digit is dark.
    EXPECT_EQ(copy.Display->Pattern(), 0);
}

TEST_F(SevenSegment, TheSheetSetsTheSegmentColours)
{
    T7Segment digit;
    digit.SetPattern(1);
    TFormHook hook({[&](TModalForm& form) {
        auto& dlg = static_cast<TDefault_Dlg&>(form);
        EXPECT_EQ(dlg.HelpContext(), 18045);
        // Two colours, the hint and the run-time flag: no heading.
        EXPECT_EQ(dlg.Props->Rows.size(), 4u);
        EXPECT_EQ(dlg.Props->Rows[0]->Caption, "Segment [H]");
        EXPECT_EQ(dlg.Props->Rows[1]->Caption, "Segment [L]");
        QTest::mouseClick(dlg.OKBtn, Qt::LeftButton);
    }});
    EXPECT_EQ(digit.EditProperties(), 1);
}

// A pattern the step changes in every cycle is painted at the display's
// pace, not at every change: a fast circuit would otherwise paint the digit
// thousands of times a second.
TEST_F(SevenSegment, PatternsOfTheStepArePaintedTogetherAtTheDisplaysPace)
{
    struct TPaints : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            Count += event->type() == QEvent::Paint;
            return false;
        }
    } paints;
    T7Segment digit;
    digit.show();
    QApplication::processEvents();
    FlushDisplayRepaints();
    QApplication::processEvents();
    digit.Display->installEventFilter(&paints);
    // Between the steps the window's repaint requests are handled, not the
    // display's own timer: what a change paints by itself shows at once,
    // whatever the machine's load.
    const auto paintsAsked = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); };
    for (int i = 0; i < 100; ++i) {
        digit.SetPattern(static_cast<Byte>(i % 2 ? 0x06 : 0x5B));
        paintsAsked();
    }
    EXPECT_EQ(paints.Count, 0);
    FlushDisplayRepaints();
    paintsAsked();
    EXPECT_EQ(paints.Count, 1);
}

// A segment colour chosen on the sheet is what the digit shows from then
// on, without waiting for a segment to change; Cancel keeps the old one.
TEST_F(SevenSegment, ASegmentColourChosenOnTheSheetShowsAtOnce)
{
    QTemporaryDir folder;
    SetProgramFolder(folder.path().toStdString() + "/");
    T7Segment digit;
    digit.SetPattern(0b0000001);   // a lit, the rest dark
    const TColor blue = 0xFF0000;
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TModalHook colours({TModalAnswer::Colour(blue)});
        TFormHook hook({[&](TModalForm& form) {
            auto& dlg = static_cast<TDefault_Dlg&>(form);
            auto* lit = dynamic_cast<TColorPropEditor*>(dlg.Props->Rows[0]->Editor);
            ASSERT_NE(lit, nullptr);
            QTest::mouseClick(lit->ColorBtn, Qt::LeftButton);
            QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
        }});
        digit.EditProperties();
        EXPECT_EQ(At(digit.Display->Picture(0), {14, 3}), ok ? QColor(0, 0, 255) : QColor(0, 255, 0));   // a
        EXPECT_EQ(At(digit.Display->Picture(0), {14, 56}), QColor(0, 128, 0));                            // d, dark
    }
    SetProgramFolder("");
}

} // namespace
