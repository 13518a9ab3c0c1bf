// The canvas: logical-to-device mapping, exclusive right and bottom edges,
// pen widths, palette-index colours, XOR pens and turned text.
#include "platform/Canvas.h"

#include "platform/AnsiText.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

TEST(CanvasMapping, AnisotropicOriginsAndExtents)
{
    TMapping m;
    m.Mode = TMapMode::MM_ANISOTROPIC;
    m.WindowOrg = {100, 50};
    m.WindowExt = {254, 254};
    m.ViewportExt = {80, -80};
    m.ViewportOrg = {-10, 300};
    EXPECT_EQ(m.LPtoDP(Point(100, 50)), Point(-10, 300));
    EXPECT_EQ(m.LPtoDP(Point(354, 304)), Point(70, 220));
    EXPECT_EQ(m.DPtoLP(Point(70, 220)), Point(354, 304));
    // Corners are ordered after the conversion.
    EXPECT_EQ(m.LPtoDP(Rect(100, 50, 354, 304)), Rect(-10, 220, 70, 300));

    m.Mode = TMapMode::MM_TEXT;   // extents do not apply
    EXPECT_EQ(m.LPtoDP(Point(110, 60)), Point(0, 310));
}

TEST(CanvasMapping, ZeroExtentsAreRefused)
{
    TCanvas canvas;
    canvas.SetMapMode(TMapMode::MM_ANISOTROPIC);
    canvas.SetWindowExt(10, 10);
    canvas.SetWindowExt(0, 5);
    EXPECT_EQ(canvas.Mapping().WindowExt, Point(10, 10));
}

class CanvasDrawing : public ::testing::Test {
protected:
    CanvasDrawing() : image(40, 40, QImage::Format_RGB32) { image.fill(Qt::white); }
    QColor At(int x, int y) const { return image.pixelColor(x, y); }
    QImage image;
};

TEST_F(CanvasDrawing, RectanglesLeaveOutTheirRightAndBottomEdges)
{
    TCanvas canvas(&image);
    canvas.Brush.SetColor(0x00FF00);
    canvas.Pen.Color = 0x0000FF;
    canvas.Pen.Width = 1;
    canvas.Rectangle(5, 5, 15, 10);
    EXPECT_EQ(At(5, 5), QColor(Qt::red));
    EXPECT_EQ(At(14, 9), QColor(Qt::red));
    EXPECT_EQ(At(15, 9), QColor(Qt::white));
    EXPECT_EQ(At(14, 10), QColor(Qt::white));
    EXPECT_EQ(At(10, 7), QColor(Qt::green));
    canvas.Brush.Color = 0xFF0000;
    canvas.FillRect(Rect(20, 20, 22, 22));
    EXPECT_EQ(At(21, 21), QColor(Qt::blue));
    EXPECT_EQ(At(22, 21), QColor(Qt::white));
}

TEST_F(CanvasDrawing, PenWidthsScaleWithTheMappingAndZeroIsOnePixel)
{
    TCanvas canvas(&image);
    canvas.SetMapMode(TMapMode::MM_ANISOTROPIC);
    canvas.SetWindowExt(10, 10);
    canvas.SetViewportExt(20, 20);
    canvas.Pen.Width = 3;   // 6 pixels
    canvas.MoveTo(2, 5);
    canvas.LineTo(18, 5);
    EXPECT_EQ(At(20, 7), QColor(Qt::black));
    EXPECT_EQ(At(20, 12), QColor(Qt::black));
    EXPECT_EQ(At(20, 15), QColor(Qt::white));
    canvas.Pen.Width = 0;
    canvas.MoveTo(2, 15);
    canvas.LineTo(18, 15);
    EXPECT_EQ(At(20, 30), QColor(Qt::black));
    EXPECT_EQ(At(20, 31), QColor(Qt::white));
    EXPECT_EQ(canvas.PenPos(), Point(18, 15));
}

TEST_F(CanvasDrawing, PaletteIndexColours)
{
    TCanvas canvas(&image);
    const TPalette palette{{0x000000, 0xF6FFFF, 0xE6E6E6}};
    canvas.SelectPalette(&palette);
    EXPECT_EQ(canvas.ResolveColor(PaletteIndex(2)), QColor(230, 230, 230));
    EXPECT_EQ(canvas.ResolveColor(PaletteIndex(1)), QColor(255, 255, 246));
    EXPECT_EQ(canvas.ResolveColor(PaletteIndex(7)), QColor(0, 0, 0));   // no such entry
    EXPECT_EQ(canvas.ResolveColor(0x123456), QColor(0x56, 0x34, 0x12));
}

TEST_F(CanvasDrawing, XorPenDrawnTwiceLeavesNoTrace)
{
    image.fill(QColor(10, 200, 30));
    const QImage before = image;
    TCanvas canvas(&image);
    canvas.Pen.Mode = TPenMode::pmXor;
    canvas.Pen.Color = 0xFFFFFF;
    for (int pass = 0; pass < 2; ++pass) {
        canvas.MoveTo(0, 20);
        canvas.LineTo(39, 20);
        if (pass == 0) {
            EXPECT_EQ(At(10, 20), QColor(245, 55, 225));
        }
    }
    EXPECT_EQ(image, before);
}

TEST_F(CanvasDrawing, EscapementTurnsText)
{
    QImage wide(200, 200, QImage::Format_RGB32);
    wide.fill(Qt::white);
    TCanvas canvas(&wide);
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Height = 20;
    canvas.Font.Escapement = 900;
    canvas.TextOut(100, 150, "WWWWW");
    QRect inked;
    for (int y = 0; y < wide.height(); ++y)
        for (int x = 0; x < wide.width(); ++x)
            if (wide.pixelColor(x, y) != QColor(Qt::white))
                inked |= QRect(x, y, 1, 1);
    EXPECT_GT(inked.height(), 3 * inked.width());
    EXPECT_LT(inked.bottom(), 151);   // runs upwards from the start point
    EXPECT_GE(inked.left(), 99);
}

TEST(CanvasText, MetricsInLogicalUnits)
{
    TCanvas canvas;
    canvas.Font.Height = 26;
    const Integer pixels = canvas.TextWidth("ABCDEF");
    canvas.SetMapMode(TMapMode::MM_ANISOTROPIC);
    canvas.SetWindowExt(254, 254);
    canvas.SetViewportExt(127, 127);
    EXPECT_NEAR(canvas.TextHeight("A"), 26, 2);
    EXPECT_NEAR(canvas.TextWidth("ABCDEF"), pixels, 4);
    EXPECT_EQ(canvas.TextWidth(""), 0);
}

// Labels in several fonts and at several zooms, one after the other on two
// canvases, as a board's components draw theirs: each text has its own
// font's size and weight, whatever was drawn before it.
TEST(CanvasText, EachTextTakesItsOwnFontWhateverWasDrawnBefore)
{
    struct TCase {
        int Zoom;
        Integer Height;
        Byte Style;
    };
    const TCase cases[] = {{1, 10, 0}, {1, 30, 0}, {2, 10, 0}, {1, 30, fsBold}, {2, 30, fsBold}, {1, 10, 0}, {1, 30, 0}};
    QImage first(400, 200, QImage::Format_RGB32);
    QImage second(400, 200, QImage::Format_RGB32);
    TCanvas plain(&first);
    TCanvas zoomed(&second);
    zoomed.SetMapMode(TMapMode::MM_ANISOTROPIC);
    zoomed.SetViewportExt(2, 2);
    std::map<std::tuple<int, Integer, Byte>, Integer> widths;
    std::map<std::tuple<int, Integer, Byte>, Integer> inks;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.Zoom << " height " << c.Height << " style " << int(c.Style));
        TCanvas& canvas = c.Zoom == 1 ? plain : zoomed;
        QImage& image = c.Zoom == 1 ? first : second;
        image.fill(Qt::white);
        canvas.Brush.Style = TBrushStyle::bsClear;
        canvas.Font.Height = c.Height;
        canvas.Font.Style = c.Style;
        EXPECT_NEAR(canvas.TextHeight("H"), c.Height, 2);
        canvas.TextOut(5, 5, "HHHH");
        int top = image.height(), bottom = -1;
        Integer inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != QColor(Qt::white)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    ++inked;
                }
        // A capital's ink is most of its cell, in device pixels.
        const double ink = bottom - top + 1;
        EXPECT_GT(ink, 0.5 * c.Height * c.Zoom);
        EXPECT_LT(ink, 1.0 * c.Height * c.Zoom + 1);
        const Integer width = canvas.TextWidth("HHHHHHHHHH");
        const auto [at, fresh] = widths.insert({{c.Zoom, c.Height, c.Style}, width});
        EXPECT_EQ(at->second, width) << "the same font again";
        inks.insert({{c.Zoom, c.Height, c.Style}, inked});
        // Bold strokes take more ink.
        if (c.Style == fsBold && c.Zoom == 1) {
            EXPECT_GT(inked, inks.at({1, c.Height, Byte(0)}));
        }
    }
}

// A board draws its labels again on every paint and into every copied
// picture. However often a label is drawn, on whichever device, it looks as
// Qt draws that text in that font: kerned pairs, accents and the euro sign, a
// tab, an underline, on a bitmap and recorded in a picture, one after the other.
TEST(CanvasText, LabelsDrawnAgainLookAsQtDrawsThem)
{
    struct TCase {
        const char* Text;   // as the board's texts are kept (Windows-1252)
        Byte Style;
        Integer Height;
    };
    const TCase cases[] = {{"AV To W.", 0, 26},        {"G12 \xC4nderung \x80", 0, 13}, {"a\tb", fsItalic, 20},
                           {"AV To W.", fsUnderline, 26}, {"&1", fsBold, 30},           {"AV To W.", 0, 13}};
    // Qt's own drawing of a text at the canvas's baseline, in the canvas's font.
    const auto reference = [](QPaintDevice* device, const QFont& font, TColor color, const QString& text) {
        QPainter painter(device);
        painter.setFont(font);
        painter.setPen(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
        painter.drawText(QPointF(7, 9 + QFontMetrics(painter.font()).ascent()), text);
    };
    const auto played = [](const QPicture& picture) {
        QImage image(300, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawPicture(0, 0, picture);
        return image;
    };
    constexpr TColor Blue = 0xC04020;
    for (int round = 0; round < 3; ++round)
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "round " << round << " '" << c.Text << "' style " << int(c.Style));
            // The label drawn by the canvas; its font as the canvas made it.
            const auto label = [&c](QPaintDevice* device) {
                TCanvas canvas(device);
                canvas.Brush.Style = TBrushStyle::bsClear;
                canvas.Font.Height = c.Height;
                canvas.Font.Style = c.Style;
                canvas.Font.Color = Blue;
                canvas.TextOut(7, 9, c.Text);
                return canvas.DeviceFont();
            };
            QImage drawn(300, 60, QImage::Format_RGB32);
            drawn.fill(Qt::white);
            QImage expected = drawn;
            const QFont font = label(&drawn);
            reference(&expected, font, Blue, AnsiToQString(c.Text));
            EXPECT_EQ(drawn, expected) << "on a bitmap";

            QPicture recorded;
            label(&recorded);
            QPicture qt;
            reference(&qt, font, Blue, AnsiToQString(c.Text));
            EXPECT_EQ(played(recorded), played(qt)) << "in a picture";
        }
}

} // namespace
