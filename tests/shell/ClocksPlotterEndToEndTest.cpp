// The time switches and the pen plotter on the offscreen main window: a
// week timer lights a lamp at its switching time on a fake wall clock, the
// slow ticks given by hand; two signal generators draw a Lissajous figure
// on a pen plotter during a real run, and the picture exported to the Data
// folder shows the figure.
#include "shell/ShellFixture.h"

#include "components/analog/BT_Konstanten.h"
#include "panel/elements/FP_Lampe.h"
#include "panel/instruments/FP_Stiftplotter.h"
#include "panel/instruments/FP_WochenSchaltuhr.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "ui/controls/UCLHiTimer.h"

#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace {

class ClocksPlotterEndToEnd : public TShellFixture {
protected:
    void TearDown() override
    {
        if (form_ && SimulationRunning)
            form_->StopRequest();
        TShellFixture::TearDown();
    }
    // Lets the timed run go until the board made n more steps.
    static void Steps(TForm1& form, Integer n)
    {
        const auto target = form.MainBoard->StepCounter() + n;
        QElapsedTimer patience;
        patience.start();
        while (form.MainBoard->StepCounter() < target && patience.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        ASSERT_GE(form.MainBoard->StepCounter(), target);
    }
    static TIOBauteil* Constant(TPlatine& board, Extended value, Integer x, Integer y)
    {
        return At(board, "TBTFest", x, y, [value](TIOBauteil& c) { static_cast<TBTFest&>(c).Value = value; });
    }
};

TEST_F(ClocksPlotterEndToEnd, AWeekTimerLightsALampAtItsTime)
{
    // Monday, 7 December 2026, two seconds before eight.
    TFakeClock clock(0, QDateTimeToDateTime(QDateTime(QDate(2026, 12, 7), QTime(7, 59, 58))));
    TScopedClock installed(clock);
    TForm1::RegisterComponentClasses();
    WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
    TForm1& form = Create();
    TPlatine& board = *form.MainBoard;
    auto* timer = At(board, "TBTWochenSchaltuhr", 200, 200);
    auto* lamp = At(board, "TBTLampe", 1200, 200);
    ASSERT_TRUE(timer && lamp);
    Level(*lamp, lamp->Inputs[0], timer->Outputs[0].Y);
    Route(board, timer->Outputs[0], 700, lamp->Inputs[0]);
    auto* week = dynamic_cast<TWochenSchaltuhr*>(timer->PanelElement);
    auto* light = dynamic_cast<TPLampe*>(lamp->PanelElement);
    ASSERT_TRUE(week && light);
    // The lamp's element shows the voltage at its input (it has shown none
    // before the first).
    const auto lit = [&] { return light->Eingeschaltet && light->IstSpannung == 5; };
    EXPECT_EQ(week->ElementName(), "WTi1");
    TSchaltZeit on, off;
    on.Day = off.Day = 2;
    on.Hour = 8;
    on.SwitchOn = 1;
    off.Hour = 17;
    week->SwitchTimes = {on, off};
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    // The slow ticks come from here, twenty to a second.
    Control<TUCLHiTimer>(form, "UCLHiTimer1")->SetEnabled(false);
    const auto second = [&] {
        for (int i = 0; i < 20; ++i)
            form.UCLHiTimer1Timer();
        Steps(form, 3);
    };
    Steps(form, 3);
    EXPECT_FALSE(lit());
    clock.SetNow(QDateTimeToDateTime(QDateTime(QDate(2026, 12, 7), QTime(8, 0, 0))));
    second();
    EXPECT_FALSE(lit());
    clock.SetNow(QDateTimeToDateTime(QDateTime(QDate(2026, 12, 7), QTime(8, 0, 1))));
    second();
    EXPECT_TRUE(lit());
    clock.SetNow(QDateTimeToDateTime(QDateTime(QDate(2026, 12, 7), QTime(17, 0, 1))));
    second();
    EXPECT_FALSE(lit());
}

TEST_F(ClocksPlotterEndToEnd, TwoGeneratorsDrawALissajousFigureThatIsExported)
{
    TForm1::RegisterComponentClasses();
    WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
    TForm1& form = Create();
    TPlatine& board = *form.MainBoard;
    auto* plotter = At(board, "TBTStiftplotter", 2400, 200);
    auto* sg1 = At(board, "TBTFktGenerator", 1000, 200);
    auto* sg2 = At(board, "TBTFktGenerator", 1000, 1000);
    ASSERT_TRUE(plotter && sg1 && sg2);
    auto* f1 = Constant(board, 2, 200, 200);
    auto* f2 = Constant(board, 3, 200, 800);
    auto* amplitude = Constant(board, 8, 200, 1400);
    auto* five = Constant(board, 5, 200, 2000);
    auto* width = Constant(board, 3, 200, 2400);
    Route(board, f1->Outputs[0], 600, sg1->Inputs[0]);
    Route(board, f2->Outputs[0], 620, sg2->Inputs[0]);
    Route(board, amplitude->Outputs[0], 640, sg1->Inputs[1]);
    Route(board, amplitude->Outputs[0], 660, sg2->Inputs[1]);
    Route(board, sg1->Outputs[4], 1800, plotter->Inputs[0]);
    Route(board, sg2->Outputs[4], 1820, plotter->Inputs[1]);
    Route(board, five->Outputs[0], 1840, plotter->Inputs[6]);   // D/U
    Route(board, five->Outputs[0], 1860, plotter->Inputs[8]);   // R
    Route(board, width->Outputs[0], 1880, plotter->Inputs[7]);  // PW
    auto* element = dynamic_cast<TStiftplotter*>(plotter->PanelElement);
    ASSERT_NE(element, nullptr);
    element->SetBounds(element->Left(), element->Top(), 202, 202);
    element->SetHint("Lissajous");
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    // One second of the generators (2 and 3 Hz): the whole figure.
    QElapsedTimer run;
    run.start();
    while (run.elapsed() < 1200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    Control<TUCLHiTimer>(form, "UCLHiTimer1")->SetEnabled(false);
    Steps(form, 1);
    const AnsiString file = element->SaveToDataFolder();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.rfind(Program() + "Data/Lissajous ", 0), 0u);
    const QImage picture(QtFileName(file), "JPG");
    ASSERT_EQ(picture.size(), QSize(200, 200));
    // Red ink in all four quarters (a JPEG blurs the colours a little).
    int quarters[4] = {};
    int red = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) - qGreen(p) > 80 && qRed(p) - qBlue(p) > 80) {
                ++red;
                ++quarters[(x >= 100) + 2 * (y >= 100)];
            }
        }
    EXPECT_GT(red, 300) << form.MainBoard->StepCounter();
    for (int q : quarters)
        EXPECT_GT(q, 40);
    // The figure reaches out to about 8 V of 10 on every side.
    int left = 200, right = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) - qGreen(p) > 80 && qRed(p) - qBlue(p) > 80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_LT(left, 30);
    EXPECT_GT(right, 170);
    if (const char* look = std::getenv("ZK_LOOK_DIR"))
        picture.save(QString::fromLocal8Bit(look) + "/lissajous-export.png");
}

} // namespace
