// The recorder chart: one view for every part (clamped, ordered, refused,
// widened), the axis zooms, the label steps of both axes with their texts,
// axis drags with and without Shift, the corner labels on resize and the
// traces drawn through their points.
#include "panel/instruments/Graf.h"

#include "engine/Globals.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class GrafTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        graf = std::make_unique<TGraf>(nullptr);
        graf->resize(530, 300);
        graf->OnZoomChanged = [this] { ++zooms; };
        graf->show();
    }
    void TearDown() override
    {
        graf.reset();
        ResetGlobals();
    }
    void ExpectView(double xmin, double xmax, double ymin, double ymax) const
    {
        EXPECT_NEAR(graf->XScale->XMin, xmin, 1e-9);
        EXPECT_NEAR(graf->XScale->XMax, xmax, 1e-9);
        EXPECT_NEAR(graf->YScale->YMin, ymin, 1e-9);
        EXPECT_NEAR(graf->YScale->YMax, ymax, 1e-9);
    }
    // Every label of the x axis between the ends.
    std::vector<AnsiString> XLabels() const
    {
        std::vector<AnsiString> labels;
        ForEachMultiple(graf->XScale->XMin, graf->XScale->XMax, graf->XScale->Step, true,
                        [&](Extended k) { labels.push_back(graf->XScale->LabelText(k)); });
        return labels;
    }

    // A move with the left button held and Shift down.
    static void ShiftMove(QWidget* widget, QPoint to)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(widget, &move);
    }

    std::unique_ptr<TGraf> graf;
    int zooms = 0;
};

TEST_F(GrafTest, SetViewClampsOrdersRefusesAndWidens)
{
    ASSERT_TRUE(graf->SetView(0, 10, -1, 1));
    EXPECT_EQ(zooms, 1);
    EXPECT_FALSE(graf->SetView(5, 5, -1, 1));
    EXPECT_EQ(zooms, 1);
    ExpectView(0, 10, -1, 1);
    graf->SetView(10, 2, 1, -1);
    ExpectView(2, 10, -1, 1);
    graf->SetView(0, 1, -1e25, -9.99995e19);
    EXPECT_DOUBLE_EQ(graf->YScale->YMin, -1e20);
    // Widened to |XMin| / 10000 for the axes and the traces; the plot area
    // widens further by its own rule.
    TKurve& curve = graf->AddCurve();
    graf->SetView(1000, 1000.05, 0, 1);
    EXPECT_DOUBLE_EQ(graf->XScale->XMax, 1000.1);
    EXPECT_DOUBLE_EQ(curve.XMax, 1000.1);
    EXPECT_DOUBLE_EQ(double(graf->Raster->XMax), 1001);
}

TEST_F(GrafTest, AxisZoomsHalveOrWidenTheSpanAboutTheCentre)
{
    graf->SetView(0, 10, -10, 10);
    graf->ZoomYIn();
    ExpectView(0, 10, -5, 5);
    graf->SetView(0, 10, -10, 10);
    graf->ZoomYOut();
    ExpectView(0, 10, -15, 15);
    graf->ZoomXIn();
    ExpectView(2.5, 7.5, -15, 15);
    graf->ZoomXOut();
    ExpectView(1.25, 8.75, -15, 15);
}

TEST_F(GrafTest, XLabelStepsFollowTheLaddersAndTheTextsTheSpan)
{
    struct TCase {
        Byte Mode;
        int Width;
        double XMin, XMax;
        double Step;
    };
    const TCase cases[] = {
        {tmZeit, 500, 0, 10, 1},
        {tmZeit, 600, 0, 3600, 300},
        {tmZeit, 500, 0, 0.5, 0.1},
        {tmNone, 500, 0, 100, 10},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.XMin << ".." << c.XMax << " on " << c.Width);
        graf->SetTimeMode(c.Mode);
        graf->XScale->resize(c.Width, TGraf::XAxisHeight);
        graf->XScale->SetRange(c.XMax, c.XMin);
        EXPECT_NEAR(double(graf->XScale->Step), c.Step, 1e-12);
    }
    graf->SetTimeMode(tmZeit);
    graf->SetView(-30, 30, -1, 1);
    for (const AnsiString& label : XLabels())
        EXPECT_EQ(label.find(':'), AnsiString::npos) << label;
    graf->SetView(-30, 90, -1, 1);
    const std::vector<AnsiString> labels = XLabels();
    EXPECT_NE(std::find(labels.begin(), labels.end(), "1:00"), labels.end());
}

// The value axis puts a label ten pixels above its value's pixel (the span
// over the axis height less the x axis, five pixels down), right-aligned one
// pixel from the edge, and none for a pixel in the top eight; the x axis
// centres a label under its tick and leaves out only one that would begin
// left of the axis.
TEST_F(GrafTest, AxisLabelsStandWhereTheirRulesPutThem)
{
    graf->resize(530, 225);
    graf->SetView(0, 10, -10, 10);
    ASSERT_EQ(graf->YScale->height(), 225);
    const QFontMetrics yMetrics(graf->YScale->font());
    struct TCase {
        const char* Text;
        int Top;
    };
    const TCase yCases[] = {{"-10", 195}, {"-5", 145}, {"0", 95}, {"5", 45}};
    const std::vector<TAxisLabel> yLabels = graf->YScale->Labels();
    ASSERT_EQ(yLabels.size(), std::size(yCases));
    for (std::size_t i = 0; i < yLabels.size(); ++i) {
        SCOPED_TRACE(yCases[i].Text);
        EXPECT_EQ(yLabels[i].Text, yCases[i].Text);
        EXPECT_EQ(yLabels[i].At.y(), yCases[i].Top);
        EXPECT_EQ(yLabels[i].At.x() + yMetrics.horizontalAdvance(yCases[i].Text), graf->YScale->width() - 1);
    }
    EXPECT_EQ(graf->YScale->ValueToY(10), 5);

    std::vector<AnsiString> xTexts;
    for (const TAxisLabel& label : graf->XScale->Labels()) {
        xTexts.push_back(label.Text);
        EXPECT_EQ(label.At.y(), 2) << label.Text;
    }
    // "0" would begin left of the axis; "10" runs past the right end and stays.
    EXPECT_EQ(xTexts, (std::vector<AnsiString>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    graf->SetTimeMode(tmUhrzeit);
    bool dates = false;
    for (const TAxisLabel& label : graf->XScale->Labels())
        dates |= label.At.y() == 12;
    EXPECT_TRUE(dates);
}

TEST_F(GrafTest, LabelsShowNoResidueOfTheArithmeticForZero)
{
    for (const double low : {-0.3, -0.7, -1.1, -0.03}) {
        graf->SetView(low, -low * 2, low, -low * 2);
        ForEachMultiple(graf->YScale->YMin, graf->YScale->YMax, graf->YScale->Step, true, [&](Extended k) {
            const AnsiString text = graf->YScale->LabelText(k);
            EXPECT_EQ(text.find("E-001"), AnsiString::npos) << text;
        });
        graf->SetTimeMode(tmNone);
        for (const AnsiString& text : XLabels())
            EXPECT_EQ(text.find("E-001"), AnsiString::npos) << text;
    }
}

TEST_F(GrafTest, AxisDragsMoveOrWithShiftWidenTheRange)
{
    graf->SetView(0, 100, -10, 10);
    const double perPixelY = 20.0 / graf->Raster->height();
    QTest::mousePress(graf->YScale, Qt::LeftButton, {}, QPoint(10, 50));
    QTest::mouseMove(graf->YScale, QPoint(10, 60));
    QTest::mouseRelease(graf->YScale, Qt::LeftButton, {}, QPoint(10, 60));
    ExpectView(0, 100, -10 + 10 * perPixelY, 10 + 10 * perPixelY);
    graf->SetView(0, 100, -10, 10);
    QTest::mousePress(graf->YScale, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 50));
    ShiftMove(graf->YScale, QPoint(10, 60));
    QTest::mouseRelease(graf->YScale, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 60));
    EXPECT_NEAR(graf->YScale->YMax - graf->YScale->YMin, 20 + 20 * perPixelY, 1e-9);

    // The x axis follows the mouse; while recording it stays.
    graf->SetView(0, 100, -10, 10);
    const double perPixelX = 100.0 / graf->Raster->width();
    QTest::mousePress(graf->XScale, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(graf->XScale, QPoint(120, 10));
    QTest::mouseRelease(graf->XScale, Qt::LeftButton, {}, QPoint(120, 10));
    ExpectView(-20 * perPixelX, 100 - 20 * perPixelX, -10, 10);
    graf->SetView(0, 100, -10, 10);
    graf->Recording = true;
    QTest::mousePress(graf->XScale, Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseMove(graf->XScale, QPoint(150, 10));
    QTest::mouseRelease(graf->XScale, Qt::LeftButton, {}, QPoint(150, 10));
    ExpectView(0, 100, -10, 10);
    // The y axis works while recording unless auto-zoom is on.
    QTest::mousePress(graf->YScale, Qt::LeftButton, {}, QPoint(10, 50));
    QTest::mouseMove(graf->YScale, QPoint(10, 70));
    QTest::mouseRelease(graf->YScale, Qt::LeftButton, {}, QPoint(10, 70));
    EXPECT_GT(graf->YScale->YMin, -10);
    graf->SetView(0, 100, -10, 10);
    graf->AutoZoom = true;
    QTest::mousePress(graf->YScale, Qt::LeftButton, {}, QPoint(10, 50));
    QTest::mouseMove(graf->YScale, QPoint(10, 80));
    QTest::mouseRelease(graf->YScale, Qt::LeftButton, {}, QPoint(10, 80));
    ExpectView(0, 100, -10, 10);
}

TEST_F(GrafTest, ResizePlacesTheCornerLabelsAndKeepsTheView)
{
    graf->SetView(0, 100, -10, 10);
    graf->resize(600, 330);
    EXPECT_EQ(graf->Raster->height(), 330 - TGraf::XAxisHeight);
    EXPECT_EQ(graf->Raster->width() + graf->YScale->width(), 600);
    EXPECT_EQ(graf->UnitLabel->pos(), QPoint(3, 3));
    const QRect time = graf->TimeLabel->geometry();
    EXPECT_EQ(time.right() + 1, graf->Raster->width() - 5);
    EXPECT_EQ(time.bottom() + 1, graf->Raster->height() - 5);
    EXPECT_GT(graf->UnitLabel->font().pixelSize(), 12);
    ExpectView(0, 100, -10, 10);
    EXPECT_EQ(graf->Raster->ValueToX(100), graf->Raster->width() - 1);
}

TEST_F(GrafTest, TracesDrawThroughTheirPoints)
{
    graf->SetColor(0xFFFFFF);
    TKurve& curve = graf->AddCurve();
    curve.Color = 0xFF0000;   // blue
    const RecorderSample points[] = {{0, 3.3}, {100, 3.3}};
    for (const RecorderSample& p : points)
        curve.Points.push_back(&p);
    graf->SetView(0, 100, -10, 10);
    QImage picture(graf->Raster->size(), QImage::Format_RGB32);
    graf->Raster->render(&picture);
    const Integer x = graf->Raster->ValueToX(33), y = graf->Raster->ValueToY(3.3);
    EXPECT_GT(picture.pixelColor(x, y).blue(), 200);
    EXPECT_LT(picture.pixelColor(x, y).red(), 128);
    // Fewer than two points draw nothing.
    curve.Points.resize(1);
    graf->Raster->render(&picture);
    EXPECT_GT(picture.pixelColor(x, y).red(), 200);
}

} // namespace
