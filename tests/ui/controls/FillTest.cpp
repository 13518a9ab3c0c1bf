// Gradients, fill objects, the alpha blend and the fill control.
#include "ui/controls/UCLBitmapEffect.h"
#include "ui/controls/UCLCont.h"
#include "ui/controls/UCLFill.h"

#include "RenderHelpers.h"
#include "platform/Colors.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Runs Draw on a fresh W x H image and returns the result. The magenta default marks untouched
// pixels, so a later reading of 0xFF00FF means that nothing was painted there. A test that paints
// in magenta itself must pass another background.
QImage Paint(int W, int H, const std::function<void(QPainter&)>& Draw, QColor Background = Qt::magenta)
{
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Background);
    QPainter p(&image);
    Draw(p);
    return image;
}

}   // namespace

TEST(Gradient, DefaultsRunFromBlueToBlackInSixteenVerticalBands)
{
    // The 32 rows are shared by 16 colours, so each band is two rows high: row 0 shows colour 0
    // and row 31 shows colour 15. Row 2 lies in the second band, and its equal pixels at x = 0 and
    // x = 9 show that the bands run across the whole width.
    TUCLGradient g;
    ASSERT_EQ(g.ColorTable().size(), 16u);
    EXPECT_EQ(g.ColorTable().front(), clBlue);
    EXPECT_EQ(g.ColorTable().back(), clBlack);
    EXPECT_EQ(g.SummaryText(), "vertical, Col: 16, 2 col mode");
    const QImage image = Paint(10, 32, [&](QPainter& p) {
        FillGradient(p, Rect(0, 0, 10, 32), g.Style(), g.ColorTable(), {}, 0, 0);
    });
    EXPECT_EQ(PixelRgb(image, 5, 0), 0x0000FFu);   // colour 0 at the top
    EXPECT_EQ(PixelRgb(image, 5, 31), 0x000000u);
    EXPECT_EQ(PixelRgb(image, 0, 2), PixelRgb(image, 9, 2));
}

TEST(Gradient, ColourTables)
{
    TUCLGradient g;
    // With a count of two there is no room for intermediate colours, so the table is just the
    // start and the end colour.
    g.SetColorCount(2);
    EXPECT_EQ(g.ColorTable(), (std::vector<TColor>{clBlue, clBlack}));

    g.SetColorCount(16);
    // Three colours share the count of 16, which gives runs of 16 / 3 = 5. The second run leaves
    // out its first entry because lime already closes the first run, so lime sits at index 4 and
    // blue at index 8. The summary still reports the requested 16, not the table's 9.
    g.SetColors({clRed, clLime, clBlue});
    g.SetTwoColors(false);
    ASSERT_EQ(g.ColorTable().size(), 9u);   // k = 5: 5 + 4
    EXPECT_EQ(g.ColorTable()[0], clRed);
    EXPECT_EQ(g.ColorTable()[4], clLime);
    EXPECT_EQ(g.ColorTable()[8], clBlue);
    EXPECT_EQ(g.SummaryText(), "vertical, Col: 16, mult. col mode");

    // A single colour gives no run in multi-colour mode, so the table is empty. FillGradient must
    // accept an empty table and leave the canvas as it was, here magenta.
    g.SetColors({clRed});
    EXPECT_TRUE(g.ColorTable().empty());
    const QImage image = Paint(4, 4, [&](QPainter& p) {
        FillGradient(p, Rect(0, 0, 4, 4), g.Style(), g.ColorTable(), {}, 0, 0);
    });
    EXPECT_EQ(PixelRgb(image, 1, 1), 0xFF00FFu);

    std::vector<TColor> run;
    // A run of length one keeps the start colour and drops the end colour.
    BuildGradientColors(clRed, clBlue, 1, run, true);
    EXPECT_EQ(run, std::vector<TColor>{clRed});
}

TEST(Gradient, SettersNotifyOnceAndAssignCopiesTheList)
{
    TUCLGradient a;
    int changes = 0;
    a.OnChange = [&](TPersistent*) { ++changes; };
    // Blue is already the default start colour, so this call must not notify. The two setters
    // after it do change a value, which makes the count 2.
    a.SetColor(clBlue);
    a.SetStyle(TUCLGradientStyle::gstElliptic);
    a.SetEndColor(clSilver);
    EXPECT_EQ(changes, 2);
    TUCLGradient b;
    b.SetColors({clRed, clLime});
    b.SetTwoColors(false);
    // Assign changes the style, the end colour, the colour list and the mode, yet raises the count
    // just from 2 to 3. The elliptic style set before is replaced by the default vertical style of
    // b.
    a.Assign(b);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(a.ColorTable(), b.ColorTable());
    EXPECT_EQ(a.Style(), TUCLGradientStyle::gstVertical);
}

TEST(Gradient, ShapesPutColourZeroAtTheirOrigin)
{
    // The ramp runs from black to white, so a pixel's brightness tells how far along the gradient
    // it lies. The origin must be exactly colour 0. The far point must exceed 0xC0 = 192, which an
    // even ten-colour ramp with steps of about 28 reaches only in its last three colours.
    TUCLGradient g;
    g.SetColorCount(10);
    g.SetEndColor(clWhite);
    g.SetColor(clBlack);
    using G = TUCLGradientStyle;
    struct {
        G Style;
        // Origin is a pixel that must show colour 0, and Far is one near the other end of the
        // ramp. The two diagonal styles are probed one pixel in from the corner, at x = 1 and x =
        // 98.
        QPoint Origin, Far;
    } const cases[] = {{G::gstHorizontal, {0, 50}, {99, 50}}, {G::gstSquare, {50, 50}, {0, 0}},
                       {G::gstElliptic, {50, 50}, {0, 0}},    {G::gstTopLeft, {0, 0}, {99, 99}},
                       {G::gstTopRight, {99, 0}, {0, 99}},    {G::gstBottomLeft, {0, 99}, {99, 0}},
                       {G::gstBottomRight, {99, 99}, {0, 0}}, {G::gstTopLeftDiagonal, {1, 0}, {99, 99}},
                       {G::gstTopRightDiagonal, {98, 0}, {0, 99}}};
    for (const auto& c : cases) {
        const QImage image = Paint(100, 100, [&](QPainter& p) {
            FillGradient(p, Rect(0, 0, 100, 100), c.Style, g.ColorTable(), {}, gfOffscreen, 0);
        });
        EXPECT_EQ(PixelRgb(image, c.Origin.x(), c.Origin.y()), 0x000000u) << int(c.Style);
        EXPECT_GT(PixelRgb(image, c.Far.x(), c.Far.y()) & 0xFF, 0xC0u) << int(c.Style);
        // The reference name contains the numeric value of the style, so reordering the
        // enumeration would pair the shapes with the wrong reference images.
        ExpectMatchesReference(image, QStringLiteral("gradient_%1").arg(int(c.Style)));
    }
    // The outer ellipse's half-axes are Round(100 / 1.4) = 71: it reaches
    // into the corners.
    const QImage ellipse = Paint(100, 100, [&](QPainter& p) {
        // Drawn without gfOffscreen, straight onto the magenta canvas, so that a gap would stay
        // visible. A corner is about 70.7 pixels from the centre (50, 50), just inside the
        // half-axis of 71.
        FillGradient(p, Rect(0, 0, 100, 100), G::gstElliptic, g.ColorTable(), {}, 0, 0);
    });
    EXPECT_NE(PixelRgb(ellipse, 0, 0), 0xFF00FFu);
    EXPECT_NE(PixelRgb(ellipse, 50, 0), 0xFF00FFu);
}

TEST(Gradient, EmptyRectangleOrClipPaintsNothingOutside)
{
    TUCLGradient g;
    QImage image = Paint(20, 20, [&](QPainter& p) {
        // Left and right are both 5, so this rectangle has no width and must paint nothing.
        FillGradient(p, Rect(5, 5, 5, 15), g.Style(), g.ColorTable(), {}, 0, 0);
        // The last argument packs a shift of 2 into each 16-bit half, which moves the 10 x 10
        // rectangle to (2, 2). Pixel (1, 1) lies in the rectangle as passed but outside the moved
        // one, so it stays magenta, while (5, 5) is painted.
        FillGradient(p, Rect(0, 0, 10, 10), g.Style(), g.ColorTable(), {}, gfClip, (2u << 16) | 2u);
    });
    EXPECT_EQ(PixelRgb(image, 1, 1), 0xFF00FFu);   // clipped to the moved rectangle
    EXPECT_NE(PixelRgb(image, 5, 5), 0xFF00FFu);
    EXPECT_EQ(PixelRgb(image, 15, 15), 0xFF00FFu);
}

TEST(FillObject, NewFillIsNoneAndTransparent)
{
    TUCLFillObject fill;
    EXPECT_EQ(fill.Style(), TUCLFillStyle::sfNone);
    EXPECT_TRUE(fill.IsTransparent());
    EXPECT_TRUE(fill.IsEmpty());
    EXPECT_EQ(fill.SummaryText(), "{Disabled}");
    // Starts as true so that the false expected below can only come from FillRect, whose result
    // tells whether the fill was drawn.
    bool drawn = true;
    const QImage image = Paint(4, 4, [&](QPainter& p) { drawn = fill.FillRect(p, Rect(0, 0, 4, 4), clWhite); });
    EXPECT_FALSE(drawn);
    EXPECT_EQ(PixelRgb(image, 2, 2), 0xFF00FFu);
}

TEST(FillObject, StylesFillAndAnswer)
{
    // The tile is red except for a blue pixel at (1, 1), so the colour found in the corner of the
    // fill tells how the bitmap was placed.
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.fill(Qt::red);
    tile.setPixel(1, 1, qRgb(0, 0, 255));
    using F = TUCLFillStyle;
    using T = TUCLTileMode;
    // Pixel (7, 7) maps to tile pixel (7 mod 2, 7 mod 2) = (1, 1) when tiled, which is blue.
    // Stretched by four, the blue pixel covers 4 to 7 in both directions, so the corner is blue
    // again. Untiled, the bitmap covers just the top left 2 x 2 pixels and the corner shows the
    // lime passed to FillRect.
    struct {
        F Style;
        T Tile;
        bool WithBitmap;
        // The expected result of FillRect. It is false for a bitmap style without a bitmap, even
        // though the inner area has been filled with the colour.
        bool Drawn;
        bool Transparent;
        unsigned Corner;   // pixel (7, 7) of a 8 x 8 fill
    } const cases[] = {
        {F::sfBitmap, T::tmNone, false, false, false, 0x00FF00},   // the inner area in the colour
        {F::sfBitmap, T::tmTile, true, true, false, 0x0000FF},
        {F::sfBitmap, T::tmNone, true, true, false, 0x00FF00},
        {F::sfBitmap, T::tmStretch, true, true, false, 0x0000FF},
        {F::sfBrushBitmap, T::tmTile, true, true, false, 0x0000FF},
        {F::sfBrush, T::tmTile, false, true, false, 0xFFFF00},
    };
    for (const auto& c : cases) {
        TUCLFillObject fill;
        // A TColor keeps red in its low byte, so 0x00FFFF is yellow and reads back as 0xFFFF00 in
        // the RGB order of PixelRgb.
        fill.Brush().SetColor(0x00FFFF);
        fill.SetStyle(c.Style);
        fill.SetTileMode(c.Tile);
        if (c.WithBitmap)
            fill.SetBitmap(tile);
        bool drawn = false;
        const QImage image = Paint(8, 8, [&](QPainter& p) { drawn = fill.FillRect(p, Rect(0, 0, 8, 8), clLime); });
        EXPECT_EQ(drawn, c.Drawn) << int(c.Style) << "/" << int(c.Tile);
        EXPECT_EQ(fill.IsTransparent(), c.Transparent) << int(c.Style) << "/" << int(c.Tile);
        EXPECT_EQ(PixelRgb(image, 7, 7), c.Corner) << int(c.Style) << "/" << int(c.Tile);
    }
}

TEST(FillObject, HatchShowsTheBackgroundColourBetweenItsLines)
{
    TUCLFillObject fill;
    fill.SetStyle(TUCLFillStyle::sfBrush);
    fill.Brush().SetColor(clBlack);
    fill.Brush().SetStyle(TUCLBrushStyle::bsCross);
    EXPECT_FALSE(fill.IsTransparent());   // foFillInner
    const QImage image = Paint(16, 16, [&](QPainter& p) { fill.FillRect(p, Rect(0, 0, 16, 16), clYellow); });
    // The hatch pattern's exact pixels are left open. It is enough that both colours occur and
    // that the gaps cover more area than the lines.
    int black = 0, yellow = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            black += PixelRgb(image, x, y) == 0;
            yellow += PixelRgb(image, x, y) == 0xFFFF00;
        }
    EXPECT_GT(black, 0);
    EXPECT_GT(yellow, black);
    // Clearing the options removes the inner fill, so the gaps of the hatch let the background
    // through and the object reports itself as transparent.
    fill.SetOptions(0);
    EXPECT_TRUE(fill.IsTransparent());
    const QImage bare = Paint(16, 16, [&](QPainter& p) { fill.FillRect(p, Rect(0, 0, 16, 16), clYellow); });
    int untouched = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            untouched += PixelRgb(bare, x, y) == 0xFF00FF;
    // The lines must cover the same number of pixels in both pictures: what was yellow with the
    // inner fill is now untouched magenta.
    EXPECT_EQ(untouched, yellow);
}

TEST(FillObject, PlacementChangesShowOnlyForAnUntiledBitmap)
{
    TUCLFillObject fill;
    int changes = 0;
    fill.OnChange = [&](TPersistent*) { ++changes; };
    fill.SetStyle(TUCLFillStyle::sfBitmap);
    // Discards the notification of the style change, so that the count below covers the placement
    // setters alone.
    changes = 0;
    // The bitmap is still tiled here, so alignment and offset are stored without a notification.
    // They take effect once the tile mode becomes tmNone.
    fill.SetAlignment(agBottomRight);
    // The first argument selects the axis, 0 being the horizontal one, and the second is the
    // distance.
    fill.SetOffset(0, 3);
    EXPECT_EQ(changes, 0);
    fill.SetTileMode(TUCLTileMode::tmNone);
    EXPECT_EQ(changes, 1);
    QImage dot(2, 2, QImage::Format_RGB32);
    dot.fill(Qt::red);
    fill.SetBitmap(dot);
    // Aligned to the bottom right, the 2 x 2 dot would start at x = 8. The stored offset of 3
    // moves it to x = 11, beyond the 10 pixel wide rectangle, so (8, 8) shows the white inner
    // fill.
    const QImage image = Paint(10, 10, [&](QPainter& p) { fill.FillRect(p, Rect(0, 0, 10, 10), clWhite); });
    EXPECT_EQ(PixelRgb(image, 8, 8), 0xFFFFFFu);   // shifted 3 to the right: outside
    // The new offset replaces the old one and is not added to it: the dot now starts at 8 - 1 = 7
    // and covers x = 7 to 8 and y = 8 to 9. This is the third notification, after the tile mode
    // and the bitmap.
    fill.SetOffset(0, -1);
    EXPECT_EQ(changes, 3);
    const QImage moved = Paint(10, 10, [&](QPainter& p) { fill.FillRect(p, Rect(0, 0, 10, 10), clWhite); });
    EXPECT_EQ(PixelRgb(moved, 7, 9), 0xFF0000u);
}

TEST(FillObject, AssignCopiesAllButPlacement)
{
    TUCLFillObject a, b;
    a.SetStyle(TUCLFillStyle::sfGradient);
    a.SetAlignment(agCenter);
    a.Gradient().SetColorCount(4);
    a.Brush().SetColor(clRed);
    int changes = 0;
    b.OnChange = [&](TPersistent*) { ++changes; };
    // Style, gradient and brush are all copied under a single notification. The alignment of b
    // keeps its own value, although a was centred.
    b.Assign(a);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.Style(), TUCLFillStyle::sfGradient);
    EXPECT_EQ(b.Gradient().ColorTable().size(), 4u);
    EXPECT_EQ(b.Brush().Color(), clRed);
    EXPECT_EQ(b.Alignment(), agTopLeft);
}

TEST(AlphaBlend, EffectTextsAndNeutralSwitches)
{
    TUCLBitmapEffectObject fx;
    EXPECT_EQ(fx.SummaryText(), "{Disabled}");
    EXPECT_EQ(fx.AlphaBlend().SummaryText(), "{Disabled}");
    int changes = 0;
    fx.OnChange = [&](TPersistent*) { ++changes; };
    // The flip switch and the brightness accept a value but keep their neutral state and notify
    // nobody. Code that sets them must not expect to read the value back.
    fx.SetSwitch(esFlipVertical, true);
    fx.SetBrightness(40);
    EXPECT_FALSE(fx.Switch(esFlipVertical));
    EXPECT_EQ(fx.Brightness(), 0);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(fx.IsEffectActive());
    // The style is set two levels down, and the change must travel from the fill object through
    // the alpha object to the effect object, arriving once.
    fx.AlphaBlend().FillObject().SetStyle(TUCLFillStyle::sfGradient);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fx.SummaryText(), "{alpha}");
    EXPECT_EQ(fx.AlphaBlend().SummaryText(), "{Enabled (grad), strength: 0.600}");
    // The strength is still the default of 0.6 shown in the text, so it does not need to be
    // stored.
    EXPECT_FALSE(fx.AlphaBlend().StrengthStored());
    fx.AlphaBlend().SetStrength(0.5f);
    EXPECT_EQ(fx.AlphaBlend().Strength(), 0.0f);
    EXPECT_TRUE(fx.AlphaBlend().StrengthStored());
}

TEST(AlphaBlend, SixtyPercentBackgroundPerChannel)
{
    TUCLAlphaObject alpha;
    alpha.FillObject().SetStyle(TUCLFillStyle::sfBrush);
    alpha.FillObject().Brush().SetColor(0x000000);   // black fill
    QImage background(4, 4, QImage::Format_RGB32);
    background.fill(qRgb(200, 100, 50));
    // Blends into the background image itself. The strength, left at its default, is the share of
    // the background that remains: 200 x 0.6 = 120 = 0x78, 100 x 0.6 = 60 = 0x3C and 50 x 0.6 = 30
    // = 0x1E.
    AlphaBlendWithFill(alpha, background);
    // Round((c - 0) x 0.6) + 0.
    EXPECT_EQ(PixelRgb(background, 1, 1), 0x783C1Eu);
}

TEST(AlphaBlend, WrongPixelFormatIsRefusedWithItsName)
{
    // Just the second source has a wrong format, so the message must name that one. Both other
    // images are valid 32-bit images.
    QImage ok(2, 2, QImage::Format_RGB32), mono(2, 2, QImage::Format_Mono), target(2, 2, QImage::Format_RGB32);
    ok.fill(Qt::white);
    try {
        BlendBitmaps(ok, mono, Rect(0, 0, 2, 2), TPoint{}, 0.5f, target, TPoint{});
        // Reached only when no exception was thrown.
        FAIL();
    } catch (const EUCLWrongPixelFormat& e) {
        EXPECT_STREQ(e.what(), "Wrong PixelFormat in Source 2 bitmap!");
    }
}

TEST(GlobalContainer, InternalReferencesNameOnlyItsBitmapAndImageLists)
{
    TUCLContainer& global = GlobalContainer();
    EXPECT_EQ(WriteContainerListRef(&global.BitmapList()), "UCLBML30");
    EXPECT_EQ(WriteContainerListRef(&global.ImageList()), "UCLIML30");
    // A list that is not part of the global container has no internal name, even though its type
    // is the same as that of the global image list.
    TUCLImageList other;
    EXPECT_EQ(WriteContainerListRef(&other), "");
    EXPECT_EQ(ReadContainerListRef("UCLIML30"), &global.ImageList());
    // An unknown reference gives a null pointer, so a caller must check the result before using
    // it.
    EXPECT_EQ(ReadContainerListRef("UCLSLL30"), nullptr);
    EXPECT_EQ(&GlobalContainer(), &global);
}

TEST(Caption, RotationNeedsAnOutlineFont)
{
    TUCLCaption caption;
    int changes = 0;
    caption.OnChange = [&](TPersistent*) { ++changes; };
    caption.SetCaption("x");
    // This notifies as well, so the top left is not the default alignment of a caption.
    caption.SetAlignment(agTopLeft);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(caption.SummaryText(), "{x}");
    // Nothing is drawn in this test. It checks that the angle is kept as set and that Assign
    // carries it over along with the text and the alignment.
    caption.FontFX().SetAngle(90);
    EXPECT_EQ(caption.FontFX().Angle(), 90);
    TUCLCaption copy;
    copy.Assign(caption);
    EXPECT_EQ(copy.Caption(), "x");
    EXPECT_EQ(copy.FontFX().Angle(), 90);
    EXPECT_EQ(copy.Alignment(), agTopLeft);
}

TEST(FillControl, TransparencyFollowsTheFillObject)
{
    TUCLFill fill;
    EXPECT_TRUE(fill.IsEmpty());
    // Without options the gaps of the cross hatch are not filled, so the control has to count as
    // transparent. A solid brush leaves no gaps and makes it opaque, with no call on the control
    // itself.
    fill.FillObject().SetOptions(0);
    fill.FillObject().Brush().SetStyle(TUCLBrushStyle::bsCross);
    fill.FillObject().SetStyle(TUCLFillStyle::sfBrush);
    EXPECT_TRUE(fill.Transparent());
    fill.FillObject().Brush().SetStyle(TUCLBrushStyle::bsSolid);
    EXPECT_FALSE(fill.Transparent());
    EXPECT_FALSE(fill.IsEmpty());
}

// The slider's thumb and the info dialog's background.
TEST(FillControl, RendersBevelGradientAndCaption)
{
    // The host is declared before its children, so they are destroyed first and detach themselves.
    // In the reverse order the host would try to delete objects that live on the stack.
    QWidget host;
    host.resize(200, 60);
    host.setStyleSheet(QString());
    TUCLFill thumb(&host);
    thumb.setGeometry(4, 4, 26, 10);
    thumb.Bevel().SetStyleOuter(TUCLBevelStyle::bvRaised);
    thumb.FillObject().SetStyle(TUCLFillStyle::sfGradient);
    thumb.FillObject().Gradient().SetColor(clSilver);
    thumb.FillObject().Gradient().SetEndColor(clGray);
    TUCLFill info(&host);
    info.setGeometry(40, 4, 150, 50);
    info.FillObject().SetStyle(TUCLFillStyle::sfGradient);
    info.FillObject().Gradient().SetColor(clBlack);
    info.FillObject().Gradient().SetEndColor(clSilver);
    info.FillObject().Gradient().SetColorCount(64);
    info.Caption().SetCaption("Zentrika\r\nline 2");
    info.Caption().SetFontColor(clWhite);
    const QImage thumbImage = Render(thumb);
    ExpectMatchesReference(thumbImage, QStringLiteral("fill_thumb"));
    const QImage image = Render(host);
    // The info fill starts at (40, 4), so this host pixel is its pixel (1, 0), in the first row of
    // the default vertical gradient.
    EXPECT_EQ(PixelRgb(image, 41, 4), 0x000000u);   // the info fill's top is black
}
