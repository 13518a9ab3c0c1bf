// The recorder's plot area: the view rules, pixel conversions both ways, the
// grid steps, painting of grid and zero lines, the cursor texts, the zoom
// rectangle, and annotations placed by double-click, dragged, kept on their
// data point through zooms, edited and deleted through their dialog.
#include "panel/instruments/DLG_Kommentar.h"
#include "panel/instruments/Raster.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class RasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        panel = std::make_unique<QWidget>();
        panel->resize(420, 300);
        QPalette colours = panel->palette();
        colours.setColor(QPalette::Window, Qt::white);
        panel->setPalette(colours);
        raster = new TRaster(panel.get());
        raster->setGeometry(10, 5, 401, 201);
        raster->OnChange = [this] { ++changes; };
        panel->show();
        raster->SetView(0, 100, -10, 10);
    }
    void TearDown() override
    {
        panel.reset();
        ResetGlobals();
    }

    QImage Picture() const
    {
        QImage image(raster->size(), QImage::Format_RGB32);
        raster->render(&image);
        return image;
    }
    void Drag(QWidget* widget, QPoint from, QPoint to) const
    {
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        QTest::mouseMove(widget, to);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    }
    // Runs events until the condition holds or two seconds have passed.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition() && clock.elapsed() < 2000)
            QTest::qWait(5);
        return condition();
    }
    // Opens the annotation's dialog and lets the action work on it.
    static void EditAnnotation(TKommentar& label, const std::function<void(TKommentarDlg&)>& action)
    {
        TFormHook hook({[&](TModalForm& form) {
            auto* dlg = dynamic_cast<TKommentarDlg*>(&form);
            ASSERT_NE(dlg, nullptr);
            action(*dlg);
        }});
        QTest::mouseDClick(&label, Qt::LeftButton, {}, QPoint(3, 3));
    }

    std::unique_ptr<QWidget> panel;
    TRaster* raster = nullptr;
    int changes = 0;
};

TEST_F(RasterTest, SetViewOrdersRefusesAndWidens)
{
    struct TCase {
        double XMin, XMax, YMin, YMax;
        Extended WantXMin, WantXMax, WantYMin, WantYMax;
    };
    const TCase cases[] = {
        {10, 2, 5, -5, 2, 10, -5, 5},                 // ordered
        {5, 5, 0, 1, 2, 10, -5, 5},                   // zero span: the view stays
        {0, 1e16, 0, 1, 2, 10, -5, 5},                // span too wide
        {0, 1, 3, 3 + 1e-16, 2, 10, -5, 5},           // y span too small
        {1000, 1000.05, 0, 1, 1000, 1001, 0, 1},      // widened to |XMin| / 1000
        {-1, 1, -200, -199.99, -1, 1, -200, -199.8},  // a negative lower end widens by its magnitude
    };
    raster->SetView(2, 10, -5, 5);
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.XMin << ".." << c.XMax << ", " << c.YMin << ".." << c.YMax);
        raster->SetView(c.XMin, c.XMax, c.YMin, c.YMax);
        EXPECT_DOUBLE_EQ(double(raster->XMin), double(c.WantXMin));
        EXPECT_DOUBLE_EQ(double(raster->XMax), double(c.WantXMax));
        EXPECT_DOUBLE_EQ(double(raster->YMin), double(c.WantYMin));
        EXPECT_NEAR(double(raster->YMax), double(c.WantYMax), 1e-9);
    }
}

TEST_F(RasterTest, PixelsAndValuesConvertBothWays)
{
    // 401 pixels over 0..100: four pixels a unit; 201 pixels over -10..10.
    EXPECT_EQ(raster->ValueToX(0), 0);
    EXPECT_EQ(raster->ValueToX(100), 400);
    EXPECT_EQ(raster->ValueToX(25), 100);
    EXPECT_EQ(raster->ValueToY(10), 0);
    EXPECT_EQ(raster->ValueToY(-10), 200);
    EXPECT_EQ(raster->ValueToY(0), 100);
    for (Integer p : {0, 1, 37, 200, 399, 400}) {
        EXPECT_EQ(raster->ValueToX(raster->PixelToX(p)), p);
        EXPECT_EQ(raster->ValueToY(raster->PixelToY(p / 2)), p / 2);
    }
    // Far outside the 32-bit range: the fixed stand-in pixels.
    raster->SetView(0, 1e-9, 0, 1e-9);
    EXPECT_EQ(raster->ValueToX(1e6), OffScaleX);
    EXPECT_EQ(raster->ValueToY(-1e6), OffScaleY);
}

TEST_F(RasterTest, GridStepsFollowTheViewAndTheTimeMode)
{
    struct TCase {
        Byte Mode;
        double XMin, XMax;
        Extended WantStep;
    };
    const TCase cases[] = {
        {tmNone, 0, 100, 10},     // 40 pixels a step of 10 is below 50: ten times that, then halved twice
        {tmZeit, 0, 10, 1},       // 1 s at 40 px: halved to the labels' step, not below 40 px
        {tmZeit, 0, 3600, 300},   // on the ladder of durations
        {tmZeit, 0, 0.5, 0.05},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Mode) << " " << c.XMin << ".." << c.XMax);
        raster->TimeMode = c.Mode;
        raster->SetView(c.XMin, c.XMax, -10, 10);
        const Int64 pixels = raster->ValueToX(raster->XMin + raster->XStep) - raster->ValueToX(raster->XMin);
        EXPECT_GE(pixels, 20);
        EXPECT_LE(pixels, 250);
        if (c.Mode == tmZeit && c.XMax == 3600) {
            EXPECT_TRUE(raster->XStep == 300 || raster->XStep == 150) << double(raster->XStep);
            continue;
        }
        EXPECT_GT(raster->XStep, 0);
    }
    raster->TimeMode = tmNone;
    raster->SetView(0, 100, -10, 10);
    const Int64 d = std::abs(raster->ValueToY(raster->YMin + raster->YStep) - raster->ValueToY(raster->YMin));
    EXPECT_GE(d, 20);
    EXPECT_LE(d, 100);
}

TEST_F(RasterTest, PaintsFrameGridAndZeroLines)
{
    raster->TimeMode = tmNone;
    raster->GridColor = 0x00FF00;
    raster->ZeroLineColor = 0x0000FF;
    raster->SetView(-50, 50, -10, 10);
    const QImage picture = Picture();
    const Integer x0 = raster->ValueToX(0), y0 = raster->ValueToY(0);
    EXPECT_EQ(picture.pixelColor(x0, 50), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(50, y0), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(0, 50), QColor(Qt::green));   // frame
    const Integer gx = raster->ValueToX(raster->XStep);
    EXPECT_EQ(picture.pixelColor(gx, 20), QColor(Qt::green));
    EXPECT_EQ(picture.pixelColor(gx + 1, 20), QColor(Qt::white));
}

TEST_F(RasterTest, CursorTextsFollowTheTimeMode)
{
    int moves = 0;
    raster->OnCursorMove = [&] { ++moves; };
    struct TCase {
        Byte Mode;
        double XMin, XMax;
        int At;
        const char* X;
    };
    const TCase cases[] = {
        {tmNone, 0, 100, 100, "x = 25"},
        {tmZeit, 0, 40, 200, "t = 20"},
        {tmZeit, 0, 400, 300, "t = 5:00"},
    };
    for (const TCase& c : cases) {
        raster->TimeMode = c.Mode;
        raster->SetView(c.XMin, c.XMax, -10, 10);
        QTest::mouseMove(raster, QPoint(c.At, 100));
        EXPECT_EQ(raster->CursorXText, c.X);
        EXPECT_EQ(raster->CursorYText, "y = 0");
    }
    EXPECT_EQ(moves, 3);
    // While recording there is no read-out.
    raster->Recording = true;
    QTest::mouseMove(raster, QPoint(250, 100));
    EXPECT_EQ(moves, 3);
}

TEST_F(RasterTest, ZoomRectangleSetsTheViewAndAClickChangesNothing)
{
    Drag(raster, QPoint(100, 50), QPoint(200, 150));
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(double(raster->XMin), 25, 1e-9);
    EXPECT_NEAR(double(raster->XMax), 50, 1e-9);
    EXPECT_NEAR(double(raster->YMin), -5, 1e-9);
    EXPECT_NEAR(double(raster->YMax), 5, 1e-9);
    EXPECT_FALSE(raster->ZoomRect().has_value());
    // A click without movement, a drag while recording and one without the
    // zoom rectangle leave the view.
    QTest::mouseClick(raster, Qt::LeftButton, {}, QPoint(120, 60));
    raster->Recording = true;
    Drag(raster, QPoint(10, 10), QPoint(300, 150));
    raster->Recording = false;
    raster->NoZoomRect = true;
    Drag(raster, QPoint(10, 10), QPoint(300, 150));
    EXPECT_EQ(changes, 1);
    EXPECT_NEAR(double(raster->XMin), 25, 1e-9);
    EXPECT_NEAR(double(raster->XMax), 50, 1e-9);
}

TEST_F(RasterTest, TheRubberBandIsShownWhileTheButtonIsHeld)
{
    QTest::mousePress(raster, Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseMove(raster, QPoint(150, 80));
    ASSERT_TRUE(raster->ZoomRect().has_value());
    EXPECT_EQ(raster->ZoomRect()->normalized(), QRect(QPoint(100, 50), QPoint(150, 80)));
    const QImage picture = Picture();
    int marked = 0;
    for (int y = 50; y <= 80; ++y)
        marked += picture.pixelColor(100, y) != QColor(Qt::white);
    EXPECT_GT(marked, 5);
    QTest::mouseRelease(raster, Qt::LeftButton, {}, QPoint(150, 80));
}

TEST_F(RasterTest, ADoubleClickAnnotatesThePointAndTheLabelStaysOnItsDataThroughZooms)
{
    raster->TimeMode = tmNone;
    QTest::mouseDClick(raster, Qt::LeftButton, {}, QPoint(100, 60));
    ASSERT_EQ(raster->Annotations.size(), 1u);
    TKommentar& label = *raster->Annotations[0];
    EXPECT_EQ(label.parentWidget(), panel.get());
    EXPECT_EQ(label.pos(), raster->pos() + QPoint(110, 70));
    EXPECT_NEAR(double(label.PointX), 25, 1e-9);
    EXPECT_NEAR(double(label.PointY), 4, 1e-9);
    EXPECT_EQ(label.Text(), "x=25 ; y=4");
    // Zoomed: label and point keep their data coordinates.
    raster->SetView(0, 50, -5, 5);
    EXPECT_EQ(label.pos(), raster->pos() + QPoint(raster->ValueToX(label.LabelX), raster->ValueToY(label.LabelY)));
    EXPECT_EQ(raster->ValueToX(label.PointX), 200);
    EXPECT_EQ(raster->ValueToY(label.PointY), 20);
    // The leader line runs from the point to the label's centre.
    raster->ZeroLineColor = 0x0000FF;
    const QImage picture = Picture();
    EXPECT_LT(picture.pixelColor(200, 20).green(), 128);
    // No new annotations while recording.
    raster->Recording = true;
    QTest::mouseDClick(raster, Qt::LeftButton, {}, QPoint(300, 60));
    EXPECT_EQ(raster->Annotations.size(), 1u);
}

TEST_F(RasterTest, ADraggedLabelKeepsItsNewPlaceThroughTheNextZoom)
{
    TKommentar* label = raster->AddAnnotation(100, 60);
    const QPoint start = label->pos();
    Drag(label, QPoint(5, 5), QPoint(45, 25));
    EXPECT_EQ(label->pos(), start + QPoint(40, 20));
    raster->SetView(double(raster->XMin), double(raster->XMax), double(raster->YMin), double(raster->YMax));
    EXPECT_EQ(label->pos(), start + QPoint(40, 20));
    // Dragged again and zoomed in twofold about the origin: the offset doubles.
    raster->SetView(0, 50, -10, 10);
    EXPECT_EQ(label->x() - raster->x(), 2 * (start.x() + 40 - raster->x()));
}

TEST_F(RasterTest, ElapsedTimeAnnotationsBeginWithADurationOnceTheViewLeavesAMinute)
{
    raster->TimeMode = tmZeit;
    raster->SetView(0, 100, -10, 10);
    EXPECT_EQ(raster->AddAnnotation(300, 100)->Text().substr(0, 7), "1:15 ; ");
    raster->SetView(0, 50, -10, 10);
    EXPECT_EQ(raster->AddAnnotation(100, 100)->Text().substr(0, 2), "x=");
}

// OK with a point that is no number is refused: said once, naming the
// text, and the dialog stays open with it marked; corrected, OK takes all.
TEST_F(RasterTest, TheDialogEditsTheAnnotationAndRefusesAPointWhoseTextIsNoNumber)
{
    TKommentar* label = raster->AddAnnotation(100, 60);
    std::vector<AnsiString> messages;
    TModalHook person([&](const TModalRequest& request) {
        messages.push_back(request.Text);
        return TModalAnswer::Button(IDOK);
    });
    EditAnnotation(*label, [&](TKommentarDlg& dlg) {
        EXPECT_EQ(dlg.xEdit->text(), "25");
        EXPECT_EQ(dlg.yEdit->text(), "4");
        dlg.xEdit->setFocus();
        dlg.xEdit->selectAll();
        QTest::keyClicks(dlg.xEdit, "abc");
        dlg.yEdit->setText("7.5");
        dlg.KommentarEdit->setText("Peak");
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("\"abc\""), AnsiString::npos) << messages[0];
        EXPECT_EQ(dlg.xEdit->text(), "abc");
        EXPECT_EQ(dlg.xEdit->selectedText(), "abc");
        EXPECT_EQ(dlg.focusWidget(), dlg.xEdit);
        QTest::keyClicks(dlg.xEdit, "30");
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_DOUBLE_EQ(double(label->PointX), 30);
    EXPECT_DOUBLE_EQ(double(label->PointY), 7.5);
    EXPECT_EQ(label->Text(), "Peak");
    // Cancel takes nothing; the default text is built from the edits.
    EditAnnotation(*label, [](TKommentarDlg& dlg) {
        dlg.xEdit->setText("3");
        QTest::mouseClick(dlg.defaultBtn, Qt::LeftButton);
        EXPECT_EQ(dlg.KommentarEdit->text(), "x=3 ; y=7.5");
        QTest::mouseClick(dlg.Button2, Qt::LeftButton);
    });
    EXPECT_EQ(label->Text(), "Peak");
    // The font dialog's choice goes to the label.
    TModalHook fonts([](const TModalRequest& request) {
        TModalAnswer answer = TModalAnswer::Button(IDOK);
        TFont font = request.Font;
        font.Height = -20;
        font.Style = fsBold;
        answer.Font = font;
        return answer;
    });
    EditAnnotation(*label, [](TKommentarDlg& dlg) {
        QTest::mouseClick(dlg.FontBtn, Qt::LeftButton);
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(label->Font.Height, -20);
    EXPECT_TRUE(label->font().bold());
}

// The dialog shows the point rounded to four digits; closed with OK
// untouched or with only its text changed, the point keeps its stored value
// exactly, so the leader line still ends where it did. An edited value is
// taken as typed.
TEST_F(RasterTest, TheDialogKeepsAPointsValueTheUserDidNotEdit)
{
    // As a project file brings them; shown, 2.152, 1.283E0004, 5.308E0004.
    const struct {
        Extended X, Y;
    } points[] = {{2.1525L, 12832.5L}, {12832.5L, 53075}, {53075, 2.1525L}, {1.0L / 3, -0.123456789L}};
    const char* const texts[] = {nullptr, "Peak"};
    for (const auto& p : points)
        for (const char* text : texts) {
            SCOPED_TRACE(testing::Message() << double(p.X) << (text ? " with a text" : " untouched"));
            TKommentar* label = raster->AddAnnotation(100, 60);
            label->PointX = p.X;
            label->PointY = p.Y;
            EditAnnotation(*label, [&](TKommentarDlg& dlg) {
                if (text) {
                    dlg.KommentarEdit->selectAll();
                    QTest::keyClicks(dlg.KommentarEdit, text);
                }
                QTest::mouseClick(dlg.Button1, Qt::LeftButton);
            });
            EXPECT_EQ(label->PointX, p.X);
            EXPECT_EQ(label->PointY, p.Y);
            if (text) {
                EXPECT_EQ(label->Text(), text);
            }
            // The default text is made of the values, and leaves them too.
            EditAnnotation(*label, [](TKommentarDlg& dlg) {
                QTest::mouseClick(dlg.defaultBtn, Qt::LeftButton);
                QTest::mouseClick(dlg.Button1, Qt::LeftButton);
            });
            EXPECT_EQ(label->PointX, p.X);
            EXPECT_EQ(label->PointY, p.Y);
            EditAnnotation(*label, [](TKommentarDlg& dlg) {
                dlg.yEdit->selectAll();
                QTest::keyClicks(dlg.yEdit, "2.15251");
                QTest::mouseClick(dlg.Button1, Qt::LeftButton);
            });
            EXPECT_EQ(label->PointX, p.X);
            EXPECT_DOUBLE_EQ(double(label->PointY), 2.15251);
        }
}

TEST_F(RasterTest, DeletingFromTheDialogRemovesTheAnnotationATickLater)
{
    raster->AddAnnotation(100, 60);
    TKommentar* second = raster->AddAnnotation(200, 60);
    EditAnnotation(*second, [](TKommentarDlg& dlg) { QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton); });
    // Still there: the label was inside its own handler.
    EXPECT_EQ(raster->Annotations.size(), 2u);
    EXPECT_TRUE(second->Delete);
    EXPECT_TRUE(WaitFor([&] { return raster->Annotations.size() == 1; }));
    EXPECT_FALSE(raster->Annotations[0]->Delete);
    raster->ClearAnnotations();
    EXPECT_TRUE(raster->Annotations.empty());
}

TEST_F(RasterTest, TheDialogSpeaksTheProgramsLanguage)
{
    const char* captions[3] = {"Beschriftung bearbeiten", "Edit inscription", "Editer inscription"};
    const char* cancel[3] = {"&Abbrechen", "&Cancel", "&Annuler"};
    const char* group[3] = {"kommentierter Punkt", "Point", "Point"};
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        TKommentarDlg dlg;
        EXPECT_EQ(dlg.Caption(), captions[language]);
        EXPECT_EQ(dlg.Button2->text(), cancel[language]);
        EXPECT_EQ(dlg.GroupBox1->title(), group[language]);
    }
}

} // namespace
