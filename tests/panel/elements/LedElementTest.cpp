// The panel LEDs: the colour each state shows, the seven shapes as drawn,
// the mouse flags, the record (also of files before sizes were free) and
// the settings dialog.
#include "panel/elements/FP_LED.h"

#include "panel/elements/ElementClasses.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/framework/Design.h"
#include "panel/framework/DisplayThrottle.h"
#include "panel/framework/PanelClasses.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/Colors.h"
#include "platform/Stream.h"
#include "support/StreamBytes.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture for the LED tests that touch global state: ResetGlobals runs before and after a test, so
// that nothing one test sets, such as the class registrations of the dialog test, reaches the
// next. The plain TESTs further down do without it, and the page test there calls ResetGlobals
// itself.
class LedElement : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }

    // Paints the LED through PaintToBitmap into an image that starts out empty. The tests then
    // read pixels at the LED's own coordinates, so pixel (20, 1) is the top rim of a 40 x 40 LED.
    static QImage Render(TPLED& led)
    {
        QImage image;
        led.PaintToBitmap(image);
        return image;
    }
};

TEST_F(LedElement, TheColourFollowsTheStateAndTheKindOfLed)
{
    TPLED single;
    EXPECT_EQ(single.size(), QSize(16, 16));
    EXPECT_EQ(single.Hint(), "LED");
    EXPECT_TRUE(single.GetBisteTransparent());
    // A colour holds blue, green and red from the high byte down, so 0x0000FF is red and 0x00FFFF
    // is yellow. An LED that is off shows the grey 0x808080.
    EXPECT_EQ(single.GetLedColor(), 0x808080u);
    single.SetEingeschaltet(true);
    EXPECT_EQ(single.GetLedColor(), 0x00FF00u);

    TDuoLED duo;
    EXPECT_EQ(duo.Hint(), "Duo-LED");
    struct TCase {
        Byte Status, Shown;
        TColor Colour;
    };
    // Status 1, 2 and 3 pick green, red and yellow. A status above 3 is stored as 0 and not
    // clamped to 3: 5 and 255 both read back as 0, count as off and show grey.
    for (const TCase& c : {TCase{1, 1, 0x00FF00}, {2, 2, 0x0000FF}, {3, 3, 0x00FFFF}, {0, 0, 0x808080},
                           {5, 0, 0x808080}, {255, 0, 0x808080}}) {
        duo.SetDuoLEDStatus(c.Status);
        EXPECT_EQ(duo.GetDuoLEDStatus(), c.Shown) << int(c.Status);
        // The on state of a duo LED follows from its status: on for 1 to 3, off for 0.
        EXPECT_EQ(duo.GetEingeschaltet(), c.Shown != 0) << int(c.Status);
        EXPECT_EQ(duo.GetLedColor(), c.Colour) << int(c.Status);
    }

    TRGBLED rgb;
    EXPECT_EQ(rgb.Hint(), "RGB-LED");
    // The RGB LED shows its set colour without being switched on. It starts black, not in the grey
    // of the other kinds.
    EXPECT_EQ(rgb.GetLedColor(), 0u);
    rgb.SetRGBFarbe(0x123456);
    EXPECT_EQ(rgb.GetLedColor(), 0x123456u);
}

TEST_F(LedElement, EachShapeIsDrawnInTheLedColourWithItsOutline)
{
    // Points in a 40 x 40 LED (frame 1) that lie inside (lit) or outside the shape.
    struct TCase {
        Byte Shape;
        QPoint Inside, Outside;
    };
    // The outside points lie in a corner that the shape leaves free. The upward triangle, for
    // example, is lit at (20, 34) above the middle of its base, while (4, 4) lies left of its
    // slope.
    for (const TCase& c : {TCase{TPLED::Round, {20, 20}, {3, 3}}, {TPLED::Square, {8, 8}, {0, 0}},
                           {TPLED::TriangleUp, {20, 34}, {4, 4}}, {TPLED::TriangleDown, {20, 5}, {4, 35}},
                           {TPLED::TriangleLeft, {5, 20}, {4, 4}}, {TPLED::TriangleRight, {34, 20}, {35, 4}}}) {
        SCOPED_TRACE(int(c.Shape));
        TPLED led;
        led.resize(40, 40);
        led.Shape = c.Shape;
        led.Colour1 = 0xFF0000;   // blue
        led.SetEingeschaltet(true);
        QImage image = Render(led);
        const QColor in = image.pixelColor(c.Inside), out = image.pixelColor(c.Outside);
        EXPECT_GT(in.blue(), 120);
        // A loose test for blue: with a blue of 255 the red may reach 166. The exact fill colour
        // is checked in the next test.
        EXPECT_LT(in.red(), in.blue() / 2 + 40);
        // Outside the shape the bitmap must show the plain background, as the LED is transparent
        // by default.
        EXPECT_EQ(image.pixelColor(c.Outside), QColor(0xEC, 0xE9, 0xD8)) << out.name().toStdString();
        led.SetEingeschaltet(false);
        image = Render(led);
        const QColor off = image.pixelColor(c.Inside);
        // Equal channels mean a grey of some brightness, so no trace of Colour1 may remain once
        // the LED is off.
        EXPECT_EQ(off.red(), off.blue());
        EXPECT_EQ(off.green(), off.blue());
    }
    // The luminous text: only the text, in the LED colour.
    TPLED text;
    text.resize(60, 30);
    text.Shape = TPLED::LuminousText;
    text.LedText = "ON";
    text.Font.Height = -20;
    text.Font.Style = fsBold;
    text.SetEingeschaltet(true);
    const QImage image = Render(text);
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Only pure green counts. Smoothed edge pixels mix with the background and are left
            // out, so the count below rests on the solid strokes of the letters.
            if (p == QColor(0, 255, 0))
                ++lit;
        }
    EXPECT_GT(lit, 20);
}

TEST_F(LedElement, TheShapeIsFilledWithTheLedColourItselfInsideItsGreyOutline)
{
    struct TCase {
        const char* Kind;
        Byte Status;
        TColor Shown;
    };
    for (const TCase& c : {TCase{"single", 1, 0x00FF00}, {"duo 2", 2, 0x0000FF}, {"duo 3", 3, 0x00FFFF}}) {
        SCOPED_TRACE(c.Kind);
        // A duo LED serves for the "single" row too, as its status 1 shows the same green as a
        // single LED that is on.
        TDuoLED led;
        led.resize(40, 40);
        led.SetDuoLEDStatus(c.Status);
        const QImage image = Render(led);
        const QColor shown = ColorToQColor(c.Shown);
        // The middle, the upper left and near the rim: one flat colour.
        for (const QPoint p : {QPoint(20, 20), QPoint(12, 12), QPoint(20, 4), QPoint(35, 20)})
            EXPECT_EQ(image.pixelColor(p), shown) << p.x() << "," << p.y();
        // The outline on the rim at the top (its smoothed edge takes a little
        // of the fill).
        const QColor rim = image.pixelColor(20, 1);
        // The tolerance lets a channel lie between 184 and 200 around 0xC0 (192).
        for (const int channel : {rim.red(), rim.green(), rim.blue()})
            EXPECT_NEAR(channel, 0xC0, 8);
    }
}

TEST_F(LedElement, OnlyTheRoundLedKeepsItsAspect)
{
    TPLED led;
    EXPECT_EQ(led.GetAspectRatio(), 1.0L);
    // Round is the shape of a new LED and was checked above, so the loop covers the other six. A
    // ratio of 0 stands for free sides.
    for (Byte shape = 1; shape <= 6; ++shape) {
        led.Shape = shape;
        EXPECT_EQ(led.GetAspectRatio(), 0.0L) << int(shape);
    }
}

TEST_F(LedElement, TheMouseFlagsFollowTheButtonsAndThePointer)
{
    TPLED led;
    led.resize(20, 20);
    // Must be off here, since the test needs the LED itself to receive the pointer.
    led.SetMouseTransparent(false);
    led.show();
    // Builds the move event by hand because a drag has to name the buttons held, which
    // QTest::mouseMove takes no argument for. The button argument stays NoButton, as Qt has it for
    // moves; sendEvent delivers at once, so the flags can be read straight after the call.
    auto moveTo = [&led](QPointF p, Qt::MouseButtons held) {
        QMouseEvent move(QEvent::MouseMove, p, led.mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(&led, &move);
    };
    moveTo(QPointF(5, 5), Qt::NoButton);
    EXPECT_TRUE(led.MouseOver());
    QTest::mousePress(&led, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(led.LeftPressed());
    EXPECT_FALSE(led.RightPressed());
    QTest::mouseRelease(&led, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(led.LeftPressed());
    QTest::mousePress(&led, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(led.RightPressed());
    // Held and dragged outside: no longer over it, still held.
    moveTo(QPointF(30, 5), Qt::RightButton);
    // x = 30 lies beyond the width of 20. MouseOver follows the position, while the pressed flag
    // waits for the release, which comes outside the LED as well.
    EXPECT_FALSE(led.MouseOver());
    EXPECT_TRUE(led.RightPressed());
    QTest::mouseRelease(&led, Qt::RightButton, {}, QPoint(30, 5));
    EXPECT_FALSE(led.RightPressed());
    moveTo(QPointF(5, 5), Qt::NoButton);
    EXPECT_TRUE(led.MouseOver());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&led, &leave);
    EXPECT_FALSE(led.MouseOver());
    // By now the three flags are false again. Setting them directly gives ClearMouseFlags
    // something to clear; without this the check below would pass even if it did nothing.
    led.LeftPressed_ = led.RightPressed_ = led.MouseOver_ = true;
    led.ClearMouseFlags();
    EXPECT_FALSE(led.LeftPressed() || led.RightPressed() || led.MouseOver());
}

TEST_F(LedElement, TheRecordKeepsColoursShapeTextAndFont)
{
    TDuoLED led;
    led.Colour1 = 0x010203;
    led.Colour2 = 0x040506;
    led.Colour3 = 0x070809;
    led.Shape = TPLED::TriangleLeft;
    // The text holds the byte 0xE9, beyond ASCII, so the record has to carry the text without
    // changing its bytes.
    led.LedText = "P\xE9";
    led.Font.Name = "Liberation Serif";
    led.Font.Height = -17;
    led.Font.Style = fsItalic | fsStrikeOut;
    led.Font.Color = 0x445566;
    led.SetBounds(0, 0, 33, 22);
    TMemoryStream stream;
    {
        TWriter writer(stream);
        led.WriteData(stream, writer);
        // The writer buffers, so its bytes must be in the stream before the stream is rewound and
        // read.
        writer.FlushBuffer();
    }
    stream.Seek(0, TSeekOrigin::soBeginning);
    TDuoLED copy;
    {
        TReader reader(stream);
        // File version 46 selects the layout with free sizes; the versions before 40 are covered
        // further down. The copy starts with the defaults, so the values checked below can only
        // have come from the record.
        copy.ReadData(stream, reader, 46);
    }
    EXPECT_EQ(copy.Colour1, 0x010203u);
    EXPECT_EQ(copy.Colour2, 0x040506u);
    EXPECT_EQ(copy.Colour3, 0x070809u);
    EXPECT_EQ(copy.Shape, TPLED::TriangleLeft);
    EXPECT_EQ(copy.LedText, "P\xE9");
    EXPECT_EQ(copy.Font.Name, "Liberation Serif");
    EXPECT_EQ(copy.Font.Height, -17);
    EXPECT_EQ(copy.Font.Style, fsItalic | fsStrikeOut);
    EXPECT_EQ(copy.Font.Color, 0x445566u);
    EXPECT_EQ(copy.size(), QSize(33, 22));
}

// A record of a file before version 40: the base record, then colour 1,
// control colour, shape, size, colours 2 and 3.
std::vector<Byte> OldRecord(int shape, int size, std::initializer_list<int> control)
{
    TStreamBytes b;
    b.Int(0).Bool(true).Int(0).Str("LED").Bool(false);
    // Numbers are stored low byte first. Colour 1 is therefore 0xFF0000, a size of 20 becomes 0x14
    // 0x00 and a size of -5 becomes 0xFB 0xFF.
    b.Raw({0x00, 0x00, 0xFF, 0x00}).Raw(control).Raw({shape}).Raw({size & 0xFF, (size >> 8) & 0xFF});
    b.Raw({1, 2, 3, 0}).Raw({4, 5, 6, 0});
    return b.Bytes;
}

TEST_F(LedElement, OldFilesGiveTheSizeFromTheOneNumber)
{
    struct TCase {
        int Shape, Size;
        QSize Expected;
        Byte ShapeAfter;
    };
    // Old shape 1 halves the height and old shape 2 the width; both become today's shape 1 with
    // free sides, so size 20 gives 20 x 10 and 10 x 20. An unknown shape such as 9 is read as 0,
    // and a negative size gives 0 x 0. For the oversized shape 2 the width is half of
    // MaxElementExtent.
    for (const TCase& c : {TCase{0, 20, {20, 20}, 0}, {1, 20, {20, 10}, 1}, {2, 20, {10, 20}, 1},
                           {0, -5, {0, 0}, 0}, {9, 20, {20, 20}, 0},
                           // A damaged size word gives at most the largest element.
                           {0, 32767, {MaxElementWidth, MaxElementHeight}, 0},
                           {2, 32767, {MaxElementExtent / 2, MaxElementHeight}, 1}}) {
        SCOPED_TRACE(c.Shape);
        TPLED led;
        TMemoryStream stream(OldRecord(c.Shape, c.Size, {0x11, 0x22, 0x33, 0x00}));
        TReader reader(stream);
        led.ReadData(stream, reader, 30);
        EXPECT_EQ(led.size(), c.Expected);
        EXPECT_EQ(led.Shape, c.ShapeAfter);
        EXPECT_EQ(led.Colour1, 0xFF0000u);
        EXPECT_EQ(led.Colour2, 0x030201u);
        EXPECT_EQ(led.Colour3, 0x060504u);
        EXPECT_EQ(led.Color(), 0x332211u);
    }
    // A system colour (negative) keeps the LED's own colour.
    TPLED led;
    const TColor before = led.Color();
    // Low byte first, these bytes make 0x8000000F. The top bit is set, which makes the number
    // negative when read as a signed value.
    TMemoryStream stream(OldRecord(0, 16, {0x0F, 0x00, 0x00, 0x80}));
    TReader reader(stream);
    led.ReadData(stream, reader, 30);
    EXPECT_EQ(led.Color(), before);
}

TEST_F(LedElement, TheDialogShowsTheRowsOfItsKindAndTakesTheShapeOnOk)
{
    struct TCase {
        const char* Class;
        Integer Help, ColourRows;
    };
    RegisterElementClasses();
    // The colour rows include one for the font: a duo LED has three LED colours and so four rows,
    // the other two kinds have one and so two rows.
    for (const TCase& c : {TCase{"TPLED", 18005, 2}, {"TDuoLED", 18010, 4}, {"TRGBLED", 18012, 2}}) {
        SCOPED_TRACE(c.Class);
        std::unique_ptr<TPersistent> object(CreateObjectByName(c.Class));
        auto* led = dynamic_cast<TPLED*>(object.get());
        ASSERT_NE(led, nullptr);
        // Cancel has to come first. Both rounds use the same LED, and the check for Round after
        // Cancel holds only while no OK has changed the shape.
        for (bool ok : {false, true}) {
            AnsiString caption;
            Integer help = 0, colourRows = 0;
            // The hook must exist before EditProperties runs, since that call returns only when
            // the dialog closes. The hook reads the rows, changes the shape and then clicks the
            // button that ends the dialog.
            TFormHook hook({[&](TModalForm& form) {
                auto& dlg = static_cast<TDefault_Dlg&>(form);
                caption = dlg.Caption();
                help = dlg.HelpContext();
                for (const auto& row : dlg.Props->Rows) {
                    if (dynamic_cast<TColorPropEditor*>(row->Editor))
                        ++colourRows;
                    if (auto* combo = dynamic_cast<TComboPropEditor*>(row->Editor)) {
                        EXPECT_EQ(combo->Combo->count(), 7);
                        EXPECT_EQ(combo->Combo->itemText(6).toStdString(), "Leuchttext");
                        // Index 3 is TriangleDown. It is chosen in both rounds, so that only the
                        // button decides whether the LED takes it.
                        combo->Combo->setCurrentIndex(3);
                    }
                }
                QTest::mouseClick(ok ? dlg.OKBtn : dlg.CancelBtn, Qt::LeftButton);
            }});
            EXPECT_EQ(led->EditProperties(), ok ? 1 : 2);
            EXPECT_EQ(caption, led->Hint());
            EXPECT_EQ(help, c.Help);
            // The LED colours and the font colour (no background row: transparent).
            EXPECT_EQ(colourRows, c.ColourRows);
            EXPECT_EQ(led->Shape, ok ? TPLED::TriangleDown : TPLED::Round);
        }
    }
}

} // namespace

namespace {

// Counts the paints that really reach the LED and leaves the drawing to TPLED.
class TPaintCountingLED : public TPLED {
public:
    void Paint(TCanvas& canvas) override
    {
        ++Paints;
        TPLED::Paint(canvas);
    }
    Integer Paints = 0;
};

TEST(LedRepaint, ChangesArePaintedTogetherAtTheDisplaysPaceNotAtEveryChange)
{
    TPaintCountingLED led;
    led.show();
    QApplication::processEvents();
    // Showing the LED causes paints of its own. The events are processed, the waiting repaints
    // released and the events processed again, so that the counter starts at 0 with nothing
    // pending.
    FlushDisplayRepaints();
    QApplication::processEvents();
    led.Paints = 0;
    for (int i = 0; i < 100; ++i) {
        led.SetEingeschaltet(i % 2 == 0);
        led.SetDuoLEDStatus(static_cast<Byte>(i % 4));
        // Delivers whatever the two setters may have posted. If a setter asked for a repaint
        // directly, it would be painted here and the count would leave 0.
        QApplication::processEvents();
    }
    EXPECT_EQ(led.Paints, 0);
    FlushDisplayRepaints();
    QApplication::processEvents();
    // 200 setter calls end in a single paint, which shows the last state (status 3).
    EXPECT_EQ(led.Paints, 1);
    // Nothing changed: nothing to paint.
    FlushDisplayRepaints();
    QApplication::processEvents();
    EXPECT_EQ(led.Paints, 1);
    // A waiting repaint of an LED that is gone is dropped.
    {
        TPLED gone;
        gone.SetEingeschaltet(true);
    }
    // The LED was destroyed with its repaint still waiting, so this call must not reach for it.
    FlushDisplayRepaints();
}

} // namespace

namespace {

TEST(LedPages, AnLedIsOnAHiddenPageWhenItOrItsMacroPanelIsParked)
{
    ResetGlobals();
    RegisterPanelClasses();
    RegisterElementClasses();
    TDesign root;
    // The name is spelt "TPLed" here and "TPLED" in the dialog test; the lookup has to accept
    // both.
    auto* led = dynamic_cast<TPLED*>(root.AddElement("TPLed"));
    auto* nested = dynamic_cast<TDesign*>(root.AddElement("TDesign"));
    ASSERT_TRUE(led && nested);
    // The owner is set by hand. OnHiddenPage depends on it: it has to find the design an LED
    // stands on, and from there the design around that one.
    led->OwnerDesign = &root;
    nested->OwnerDesign = &root;
    auto* inner = dynamic_cast<TPLED*>(nested->AddElement("TPLed"));
    ASSERT_NE(inner, nullptr);
    inner->OwnerDesign = nested;
    EXPECT_FALSE(led->OnHiddenPage());
    EXPECT_FALSE(inner->OnHiddenPage());
    nested->SetFrontplattenNR(1);
    // Page 1 now shows. The LED on page 0 is hidden, while the inner LED is visible because its
    // macro panel was put on page 1. Going back to page 0 swaps the two results.
    root.SetAktiveFrontplatte(1);
    EXPECT_TRUE(led->OnHiddenPage());
    EXPECT_FALSE(inner->OnHiddenPage());
    root.SetAktiveFrontplatte(0);
    EXPECT_FALSE(led->OnHiddenPage());
    EXPECT_TRUE(inner->OnHiddenPage());
    TPLED alone;
    // Without an owner there is no page to be hidden on.
    EXPECT_FALSE(alone.OnHiddenPage());
    ResetGlobals();
}

} // namespace
