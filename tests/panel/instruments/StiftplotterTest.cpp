// The pen plotter: pixels of lines, the range edges and the pen lifted
// outside them, cartesian and polar grids (the ellipses follow the aspect),
// labels and the clear on a new scale, fading, the record, the export under
// the Data folder with its sanitised name, printing through the preview, and
// the component's ranges, colours, widths and reset edge.
#include "panel/instruments/BT_Stiftplotter.h"
#include "panel/instruments/FP_Stiftplotter.h"
#include "panel/instruments/InstrumentClasses.h"

#include "panel/elements/ElementComponentTest.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/framework/PreviewDlg.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/Printing.h"
#include "platform/Stream.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr TColor White = 0xFFFFFF;
constexpr TColor Red = 0x0000FF;

class PenPlotter : public ElementComponentTest {
protected:
    void SetUp() override
    {
        ResetGlobals();
        RegisterInstrumentClasses();
        RegisterRows(StiftplotterRows());
        ASSERT_TRUE(folder.isValid());
        SetProgramFolder(folder.path().toStdString() + "/");
        // 200 x 100 pixels of drawing area inside the one-pixel bevel.
        plotter.SetBounds(0, 0, 202, 102);
        ASSERT_EQ(plotter.PlotWidth(), 200);
        ASSERT_EQ(plotter.PlotHeight(), 100);
    }
    void TearDown() override
    {
        ElementComponentTest::TearDown();
        SetProgramFolder("");
    }
    // A plain plot: no grid, labels or centre lines, so only the trace shows.
    void Plain()
    {
        plotter.GridType = TStiftplotter::gtNone;
        plotter.CentreLineX = plotter.CentreLineY = false;
        plotter.ShowTop = plotter.ShowBottom = plotter.ShowLeft = plotter.ShowRight = false;
        plotter.GridColour = White;
        plotter.Clear();
    }
    void PenTo(Extended x, Extended y)
    {
        plotter.PenX = x;
        plotter.PenY = y;
        plotter.PlotCurrentPoint();
    }
    // The pen placed at (x, y) ready to draw: the first point takes the
    // labels (and clears), a lifted pen moves on and back.
    void Begin(Extended x, Extended y)
    {
        const bool down = plotter.PenDown;
        plotter.PenDown = false;
        PenTo(x, y);
        PenTo(x + 1, y);
        PenTo(x, y);
        plotter.PenDown = down;
        ASSERT_TRUE(plotter.PenContinues);
    }
    TColor Pixel(int x, int y) const { return QColorToColor(QColor(plotter.Plot.pixel(x, y))); }
    int Count(TColor colour) const
    {
        int n = 0;
        for (int y = 0; y < plotter.Plot.height(); ++y)
            for (int x = 0; x < plotter.Plot.width(); ++x)
                n += Pixel(x, y) == colour;
        return n;
    }

    QTemporaryDir folder;
    TStiftplotter plotter;
};

TEST_F(PenPlotter, ALineFromTheCentreToXMaxReachesTheRightEdge)
{
    Plain();
    plotter.PenRed = 255;
    plotter.PenDown = true;
    Begin(0, 0);
    EXPECT_EQ(plotter.PixelX, 100);
    EXPECT_EQ(plotter.PixelY, 50);
    EXPECT_EQ(Count(Red), 0);
    PenTo(10, 0);
    EXPECT_EQ(plotter.PixelX, 200);
    EXPECT_TRUE(plotter.PenContinues);
    for (int x = 100; x < 200; ++x)
        EXPECT_EQ(Pixel(x, 50), Red) << x;
    // Slightly above the range: not drawn, the pen lifted.
    const int before = Count(Red);
    PenTo(10.001L, 0);
    EXPECT_FALSE(plotter.PenContinues);
    EXPECT_EQ(plotter.PixelX, 200);
    EXPECT_EQ(Count(Red), before);
    // The bottom is Y = YMin.
    PenTo(-10, -10);
    EXPECT_EQ(plotter.PixelX, 0);
    EXPECT_EQ(plotter.PixelY, 100);
}

TEST_F(PenPlotter, ThePenComingBackStartsANewLine)
{
    Plain();
    plotter.PenRed = 255;
    plotter.PenDown = true;
    Begin(-5, 5);
    PenTo(-5, -5);
    const int first = Count(Red);
    EXPECT_GT(first, 40);
    PenTo(20, 0);    // out
    PenTo(5, -5);    // back in: the pen is placed, nothing drawn
    EXPECT_EQ(Count(Red), first);
    PenTo(5, 5);
    EXPECT_GT(Count(Red), first + 40);
    // No line was drawn across from (-5,-5) to (5,-5).
    EXPECT_EQ(Pixel(100, 75), White);
    // A value that is no number lifts the pen as well.
    PenTo(std::numeric_limits<Extended>::quiet_NaN(), 0);
    EXPECT_FALSE(plotter.PenContinues);
    // A pen up moves without drawing.
    plotter.PenDown = false;
    PenTo(-5, 0);
    const int pieces = Count(Red);
    PenTo(0, 0);
    EXPECT_EQ(Count(Red), pieces);
    plotter.PenDown = true;
    PenTo(0, 2);
    EXPECT_GT(Count(Red), pieces);
}

TEST_F(PenPlotter, CartesianGridHasTwentyOneLinesEachWayAndPolarFollowsTheAspect)
{
    plotter.ShowTop = plotter.ShowBottom = plotter.ShowLeft = plotter.ShowRight = false;
    plotter.CentreLineX = plotter.CentreLineY = false;
    plotter.GridColour = Red;
    plotter.Clear();
    const int w = 199, h = 99;
    for (int i = 0; i <= 20; ++i) {
        EXPECT_EQ(Pixel(static_cast<int>(std::nearbyint(w * i / 20.0)), 33), Red) << i;
        EXPECT_EQ(Pixel(33, static_cast<int>(std::nearbyint(h * i / 20.0))), Red) << i;
    }
    EXPECT_EQ(Pixel(7, 33), White);
    plotter.GridType = TStiftplotter::gtPolar;
    plotter.Clear();
    // The ellipses cross the middle row at w i / 20 and the middle column at
    // h i / 20: wide and flat like the plot.
    const auto near = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (Pixel(x + dx, y + dy) == Red)
                    return true;
        return false;
    };
    for (int i = 1; i <= 9; ++i) {
        EXPECT_TRUE(near(static_cast<int>(std::nearbyint(w * i / 20.0)), 50)) << i;
        EXPECT_TRUE(near(100, static_cast<int>(std::nearbyint(h * i / 20.0)))) << i;
    }
    // Between two rings on the middle row nothing is drawn.
    EXPECT_EQ(Pixel(static_cast<int>(std::nearbyint(w * 2.5 / 20)), 50), White);
}

TEST_F(PenPlotter, ANewScaleClearsUnlessTheDrawingFades)
{
    plotter.PenRed = 255;
    plotter.PenDown = true;
    Begin(0, 0);
    PenTo(5, 5);
    EXPECT_EQ(plotter.LabelRight, "10V");
    EXPECT_EQ(plotter.LabelBottom, "-10V");
    const int trace = Count(Red);
    EXPECT_GT(trace, 20);
    plotter.XMax = 20;
    PenTo(5, 5);
    EXPECT_EQ(plotter.LabelRight, "20V");
    EXPECT_EQ(Count(Red), 0);
    // With fading the drawing stays.
    Begin(0, 0);
    PenTo(5, 5);
    plotter.FadeAmount = 10;
    plotter.XMax = 10;
    PenTo(5, 5);
    EXPECT_GT(Count(Red), 10);
}

TEST_F(PenPlotter, FadingBlendsTowardTheBackgroundUntilTheTraceIsGone)
{
    Plain();
    plotter.PenRed = 255;
    plotter.PenDown = true;
    Begin(-5, 0);
    PenTo(5, 0);
    const int trace = Count(Red);
    ASSERT_GT(trace, 50);
    plotter.FadeTrace();   // FadeAmount 0: nothing
    EXPECT_EQ(Count(Red), trace);
    plotter.FadeAmount = 128;
    plotter.FadeTrace();
    EXPECT_EQ(Count(Red), 0);
    const TColor half = Pixel(100, 50);
    EXPECT_EQ(half & 0xFF, 0xFFu);
    EXPECT_NEAR(static_cast<int>(half >> 8 & 0xFF), 128, 2);
    for (int i = 0; i < 10 && Count(White) != 200 * 100; ++i)
        plotter.FadeTrace();
    EXPECT_EQ(Count(White), 200 * 100);
    // Even the weakest fade takes the trace away in the end.
    plotter.FadeAmount = 0;
    Begin(-5, 0);
    PenTo(5, 0);
    ASSERT_GT(Count(Red), 50);
    plotter.FadeAmount = 1;
    for (int i = 0; i < 2000 && Count(White) != 200 * 100; ++i)
        plotter.FadeTrace();
    EXPECT_EQ(Count(White), 200 * 100);
}

TEST_F(PenPlotter, RecordKeepsSettingsAndPrintLayoutAndStartsEmpty)
{
    plotter.GridInFront = true;
    plotter.GridType = TStiftplotter::gtPolar;
    plotter.ExportFormat = TStiftplotter::efBitmap;
    plotter.UnitX = "mA";
    plotter.ShowRight = false;
    plotter.GridColour = 0x00FF00;
    plotter.PrintHeadline = "Lissajous";
    plotter.PrintComment = {"one", "two"};
    plotter.PrintSize = 80;
    TMemoryStream stream;
    {
        TWriter writer(stream);
        plotter.WriteData(stream, writer);
        writer.FlushBuffer();
    }
    TStiftplotter copy;
    TMemoryStream in(stream.Bytes());
    TReader reader(in);
    copy.ReadData(in, reader, 255);
    EXPECT_EQ(copy.PlotWidth(), 200);
    EXPECT_EQ(copy.PlotHeight(), 100);
    EXPECT_TRUE(copy.GridInFront);
    EXPECT_EQ(copy.GridType, TStiftplotter::gtPolar);
    EXPECT_EQ(copy.ExportFormat, TStiftplotter::efBitmap);
    EXPECT_EQ(copy.UnitX, "mA");
    EXPECT_FALSE(copy.ShowRight);
    EXPECT_EQ(copy.GridColour, 0x00FF00u);
    EXPECT_EQ(copy.PrintHeadline, "Lissajous");
    EXPECT_EQ(copy.PrintComment, plotter.PrintComment);
    EXPECT_EQ(copy.PrintSize, 80);
    EXPECT_EQ(copy.Plot.size(), QSize(200, 100));
}

TEST_F(PenPlotter, ExportGoesToTheDataFolderUnderASanitisedName)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFakeClock clock(0, QDateTimeToDateTime(QDateTime(QDate(2026, 12, 8), QTime(18, 22, 33))));
    TScopedClock installed(clock);
    plotter.SetHint("Plot:1");
    EXPECT_EQ(plotter.DataFileName(), "Plot.1 08.12.2026 18_22_33.JPG");
    const AnsiString path = plotter.SaveToDataFolder();
    EXPECT_EQ(path, ProgramFolder() + "Data/Plot.1 08.12.2026 18_22_33.JPG");
    QImage written(QtFileName(path), "JPG");
    EXPECT_EQ(written.size(), QSize(200, 100));
    // A hint with path characters stays a name inside the Data folder.
    plotter.SetHint("../../up\\x");
    plotter.ExportFormat = TStiftplotter::efBitmap;
    EXPECT_EQ(plotter.DataFileName(), ".._.._up_x 08.12.2026 18_22_33.BMP");
    EXPECT_TRUE(QFile::exists(QtFileName(plotter.SaveToDataFolder())));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 0);
    EXPECT_FALSE(plotter.Exporting);
    // A file that cannot be written is reported.
    TModalHook hook({TModalAnswer::Button(IDOK)});
    EXPECT_FALSE(plotter.ExportImage(ProgramFolder() + "missing/x.BMP"));
    ASSERT_EQ(hook.Requests().size(), 1u);
    EXPECT_FALSE(plotter.Exporting);
    QLocale::setDefault(saved);
}

// Exports at one clock time (twice in a second, or again after summer time
// has ended) keep every picture: the later ones take the next free name.
TEST_F(PenPlotter, ExportsAtOneClockTimeKeepEveryPicture)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFakeClock clock(0, QDateTimeToDateTime(QDateTime(QDate(2026, 10, 25), QTime(2, 30, 0))));
    TScopedClock installed(clock);
    plotter.SetHint("Plot");
    const char* const names[] = {"Plot 25.10.2026 02_30_00.JPG", "Plot 25.10.2026 02_30_00 (2).JPG",
                                 "Plot 25.10.2026 02_30_00 (3).JPG"};
    for (const char* name : names)
        EXPECT_EQ(plotter.SaveToDataFolder(), ProgramFolder() + "Data/" + name);
    EXPECT_EQ(QDir(folder.filePath("Data")).entryList(QDir::Files).size(), 3);
    QLocale::setDefault(saved);
}

TEST_F(PenPlotter, SaveAsOffersTheFormatOfTheSettings)
{
    TModalHook hook({TModalAnswer::File(ProgramFolder() + "chosen.JPG")});
    plotter.ExecuteCommand(2);
    ASSERT_EQ(hook.Requests().size(), 1u);
    EXPECT_EQ(hook.Requests()[0].File.Filter, "JPEG (*.JPG)|*.JPG");
    EXPECT_TRUE(QImage(QtFileName(ProgramFolder() + "chosen.JPG")).size() == QSize(200, 100));
}

TEST_F(PenPlotter, PrintingThroughThePreviewPrintsThePlotWithItsHeadline)
{
    plotter.PenRed = 255;
    plotter.PenWidth = 5;
    plotter.PenDown = true;
    Begin(-8, -8);
    PenTo(8, 8);
    plotter.PrintHeadline = "Lissajous";
    const QString pdf = QString::fromStdString(ProgramFolder()) + "plot.pdf";
    TPrintHook printer(pdf);
    TFormHook hook({[&](TModalForm& form) {
        auto& dialog = static_cast<TPreviewDlg&>(form);
        // Colours and background are the plot's own.
        EXPECT_FALSE(dialog.CB_SW->isEnabled());
        EXPECT_FALSE(dialog.cb_Hintergrund->isEnabled());
        dialog.pvPaintBox->grab();
        dialog.OK->click();
    }});
    plotter.ExecuteCommand(3);
    ASSERT_EQ(hook.Shown().size(), 1u);
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {"-r", "72", "-png", "-singlefile", pdf, QString::fromStdString(ProgramFolder()) + "page"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        GTEST_SKIP() << "pdftoppm";
    const QImage page(QString::fromStdString(ProgramFolder()) + "page.png");
    bool red = false;
    for (int y = 0; y < page.height() && !red; ++y)
        for (int x = 0; x < page.width() && !red; ++x) {
            const QRgb p = page.pixel(x, y);
            red = qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
        }
    EXPECT_TRUE(red);
}

// ---- The component

TEST_F(PenPlotter, TheComponentSetsRangesColoursAndWidthFromItsInputs)
{
    auto* component = Place<TBTStiftplotter>("TBTStiftplotter", 1000, 100);
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(component->InputCount, 14);
    EXPECT_EQ(component->Inputs[13].Name, "|RST");
    EXPECT_EQ(component->Designator, "PLOT");
    component->SetPanelElement(&plotter);
    TBTTestSource* source = Feed(component, 14);
    component->ResetForStart();
    auto& v = source->Values;
    // The source stands after the component: two steps carry a value over.
    const auto step = [&] {
        t.CalculateAll();
        t.CalculateAll();
    };
    v = {1, 2, 0.5, -1, 0, 2, 5, 3.4, 2.5, 5, 7, 5, 5, 5};
    step();
    EXPECT_EQ(plotter.PenX, 1);
    EXPECT_EQ(plotter.PenY, 2);
    // RX 0 counts as 1; the offsets shift the other way.
    EXPECT_EQ(plotter.XMin, -10.5L);
    EXPECT_EQ(plotter.XMax, 9.5L);
    EXPECT_EQ(plotter.YMin, -19);
    EXPECT_EQ(plotter.YMax, 21);
    EXPECT_TRUE(plotter.PenDown);
    EXPECT_EQ(plotter.PenRed, 128);     // 2.5 V, 127.5 rounded to even
    EXPECT_EQ(plotter.PenGreen, 255);
    EXPECT_EQ(plotter.PenBlue, 255);    // 7 V limited
    EXPECT_EQ(plotter.FadeAmount, 254); // 5 V limited to 254
    EXPECT_EQ(plotter.PenWidth, 3);
    EXPECT_TRUE(plotter.Marker->isVisibleTo(&plotter));
    v[4] = std::numeric_limits<double>::quiet_NaN();
    v[7] = 80;
    v[8] = -3;
    v[12] = 0;
    step();
    EXPECT_EQ(plotter.XMax, 9.5L);
    EXPECT_EQ(plotter.PenWidth, 50);
    EXPECT_EQ(plotter.PenRed, 0);
    EXPECT_FALSE(plotter.Marker->isVisibleTo(&plotter));
    EXPECT_EQ(TBTStiftplotter::ByteOfVolts(2.5L, 255), 128);
    EXPECT_EQ(TBTStiftplotter::ByteOfVolts(5, 254), 254);
}

TEST_F(PenPlotter, AFallingResetEdgeClearsAndTheTickFades)
{
    auto* component = Place<TBTStiftplotter>("TBTStiftplotter", 1000, 100);
    ASSERT_NE(component, nullptr);
    component->SetPanelElement(&plotter);
    TBTTestSource* source = Feed(component, 14);
    Plain();
    component->ResetForStart();
    auto& v = source->Values;
    const auto step = [&] {
        t.CalculateAll();
        t.CalculateAll();
    };
    v = {0, 0, 0, 0, 1, 1, 5, 1, 5, 0, 0, 0, 0, 5};
    step();
    v[0] = 2;   // after the start's clear the pen is placed first
    step();
    v[0] = 5;
    step();
    EXPECT_GT(Count(Red), 10);
    component->TimerTick();   // no fade at FAD 0
    EXPECT_GT(Count(Red), 10);
    v[13] = 0;
    step();
    EXPECT_EQ(Count(Red), 0);
    v[0] = -5;
    v[13] = 5;
    step();
    v[0] = 0;
    v[11] = 5;
    step();
    EXPECT_GT(Count(Red), 10);
    component->TimerTick();
    EXPECT_EQ(Count(Red), 0);
}

TEST_F(PenPlotter, HintsAndMenuByLanguage)
{
    const char* hints[] = {"Stiftplotter", "Pen plotter", "Plotteur"};
    const char* saves[] = {"Speichern als...", "Save as...", "Sauvegarder..."};
    for (Integer language = 0; language < 3; ++language) {
        LanguageIndex = language;
        TStiftplotter element;
        EXPECT_EQ(element.Hint(), hints[language]);
        EXPECT_EQ(element.PopupMenu->actions().value(2)->text().toStdString(), saves[language]);
    }
}

} // namespace
