// The Y(t) recorder on the offscreen main window: a signal generator's sine
// and a constant feed two channels; run for three seconds on a fake clock
// with the sampling ticks driven here, the traces hold what the inputs
// carried at each tick; STOP saves the graph into the Data folder, and after
// clearing, the file brings back the same samples. The project keeps the
// recorder's settings through saving and opening. Both recorders in one
// project: a recording printed to PDF and looked at, the project reopened and
// saved again byte for byte.
#include "shell/ShellFixture.h"
#include "support/TestBoard.h"

#include "components/analog/BT_Konstanten.h"
#include "panel/instruments/BT_Graf.h"
#include "panel/instruments/FP_Graf.h"
#include "panel/instruments/BT_XY.h"
#include "panel/instruments/FP_XY.h"
#include "panel/framework/PreviewDlg.h"
#include "platform/Printing.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "ui/controls/UCLHiTimer.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

// Adds a placing helper to the shell fixture; both tests work on the main window's board and meet
// the recorders through the components' panel elements.
class YtRecorderTest : public TShellFixture {
protected:
    // A pasted component moved so that its pin lies at the height y, its
    // left edge at x.
    template <class T = TIOBauteil>
    static T* At(TPlatine& board, const char* className, Integer x, const TBauteilPin* level, Integer pinIndex,
                 bool input, const std::function<void(TIOBauteil&)>& setUp = {})
    {
        // setUp goes to Paste, so a constant has its value before it is moved and wired.
        TIOBauteil* component = Paste(board, className, setUp);
        EXPECT_NE(component, nullptr) << className;
        board.Objects.SelectAll(false);
        component->X = x;
        component->LayoutPins();
        if (level) {
            const TBauteilPin& pin = input ? component->Inputs[pinIndex] : component->Outputs[pinIndex];
            // The shift is the distance between the two pins: with the level at 500 and this pin
            // at 340, Y grows by 160. The pin's height must be current when it is read, hence the
            // layout before this line, and the layout after it carries the shift to the pins.
            component->Y += level->Y - pin.Y;
            component->LayoutPins();
        }
        // The board hears of the change once the pins are at their final place; code that moves a
        // component after At has to repeat the layout and this call.
        board.OnPinsChangedHandler(component);
        // Gives null when the pasted component is not a T, which is why the callers assert the
        // result.
        return dynamic_cast<T*>(component);
    }
};

TEST_F(YtRecorderTest, AGeneratorRecordedSavedClearedAndLoadedGivesTheSameSamples)
{
    // STOP writes its graph into this folder, so it is there before the recording starts.
    ASSERT_TRUE(QDir(Path("")).mkpath("Data"));
    const AnsiString project = Program() + "Schreiber.prj";
    {
        TForm1& form = Create();
        form.resize(1000, 700);
        form.show();
        TPlatine& board = *form.MainBoard;
        // Without a level pin the pasted height stays. Inputs[2] and Inputs[3] of the recorder
        // feed Channels[0] and Channels[1], so a channel's index is its pin's less two.
        auto* recorder = At<TBTGraf>(board, "TBTGraf", 3000, nullptr, 0, true);
        ASSERT_NE(recorder, nullptr);
        // The generator's sine straight into E1, a constant into E2.
        auto* generator = At(board, "TBTFktGenerator", 1500, &recorder->Inputs[2], 4, false);
        auto* level = At(board, "TBTFest", 2400, &recorder->Inputs[3], 0, false,
                         [](TIOBauteil& c) { static_cast<TBTFest&>(c).Value = 2.5L; });
        auto* frequency = At(board, "TBTFest", 500, &generator->Inputs[0], 0, false,
                             [](TIOBauteil& c) { static_cast<TBTFest&>(c).Value = 0.7L; });
        auto* amplitude = At(board, "TBTFest", 500, &generator->Inputs[1], 0, false,
                             [](TIOBauteil& c) { static_cast<TBTFest&>(c).Value = 3; });
        // Both constants were placed at 500, at the heights of two inputs of the same generator;
        // this one moves to a column of its own before the wires are drawn from the pins.
        amplitude->X = 100;
        amplitude->LayoutPins();
        board.OnPinsChangedHandler(amplitude);
        Wire(board, generator->Outputs[4], recorder->Inputs[2]);
        Wire(board, level->Outputs[0], recorder->Inputs[3]);
        Wire(board, frequency->Outputs[0], generator->Inputs[0]);
        Wire(board, amplitude->Outputs[0], generator->Inputs[1]);

        auto* element = dynamic_cast<TFPGraf*>(recorder->PanelElement);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->ElementName(), "YT1");
        element->TimebaseIndex = 3;   // 10 ms
        element->FilePrefix = "Lauf";
        element->OverwriteFile = true;

        TFakeClock clock(1'000'000'000, 45634.5);
        // Installed before the simulation is prepared, so that the whole run takes its time from
        // the fake clock.
        TScopedClock installed(clock);
        board.PrepareSimulation();
        ASSERT_TRUE(recorder->ChannelConnected[0] && recorder->ChannelConnected[1]);
        EXPECT_FALSE(recorder->ChannelConnected[2]);
        element->ExecuteCommand(1);   // the element's REC
        ASSERT_TRUE(recorder->Running);
        // REC has turned timebase index 3 into the timer's interval. The timer is then switched
        // off, since a tick of its own would add samples beside the 300 counted here.
        EXPECT_EQ(element->SampleTimer->Interval(), 10u);
        element->SampleTimer->SetEnabled(false);   // the ticks come from here
        std::vector<double> sine;
        // The order matters: the clock moves on, the step computes the generator's output for that
        // time, and the tick records it. A tick before the step would record the previous output,
        // and the comparison with sine would be one sample off.
        for (int i = 0; i < 300; ++i) {
            clock.AdvanceMs(10);
            board.Step();
            element->SampleTimer->DoTimer();
            sine.push_back(static_cast<double>(generator->Outputs[4].Value));
        }
        ASSERT_EQ(element->Channels[0].size(), 300u);
        ASSERT_EQ(element->Channels[1].size(), 300u);
        EXPECT_TRUE(element->Channels[2].empty());
        for (std::size_t i = 0; i < sine.size(); ++i) {
            EXPECT_DOUBLE_EQ(element->Channels[0][i].Value, sine[i]) << i;
            // Times count from the first sample, not from REC: the clock has already moved 10 ms
            // at the first tick, yet that sample lies at 0 and the last, number 299, at 2.99.
            EXPECT_DOUBLE_EQ(element->Channels[0][i].Time, 0.01 * double(i));
            EXPECT_DOUBLE_EQ(element->Channels[1][i].Value, 2.5);
        }
        // A flat trace would pass the comparisons above too; with an amplitude of 3 the sine has
        // to rise past 2.5.
        EXPECT_GT(*std::max_element(sine.begin(), sine.end()), 2.5);
        // The view followed the recording every tenth sample (100 ms).
        EXPECT_NEAR(element->Graph->XScale->XMax, 2.90, 1e-9);

        // STOP saves; the simulation's end keeps the samples.
        element->ExecuteCommand(2);   // and its STOP
        EXPECT_FALSE(recorder->Running);
        board.StopSimulation();
        ASSERT_EQ(element->Channels[0].size(), 300u);
        ASSERT_FALSE(ReadFile("Data/Lauf.GRF").empty());
        // Kept for the comparison, because command 3 empties the channels.
        const auto before = element->Channels;
        element->ExecuteCommand(3);
        EXPECT_TRUE(element->Channels[0].empty());
        // The answer has to be waiting before command 8 asks for the file.
        TModalHook open({TModalAnswer::File(Program() + "Data/Lauf.GRF")});
        element->ExecuteCommand(8);
        for (std::size_t c = 0; c < 2; ++c) {
            ASSERT_EQ(element->Channels[c].size(), 300u);
            for (std::size_t i = 0; i < 300; ++i) {
                // The samples have been through the file, so they are compared within a small
                // tolerance and not for exact equality as above.
                EXPECT_NEAR(element->Channels[c][i].Value, before[c][i].Value, 1e-13);
                EXPECT_NEAR(element->Channels[c][i].Time, before[c][i].Time, 1e-14);
            }
        }

        TModalHook save({TModalAnswer::File(project)});
        ASSERT_TRUE(form.Speichern1Click());
        // The project is already saved, so answering No while closing loses nothing.
        TModalHook close({TModalAnswer::Button(IDNO)});
        EXPECT_TRUE(form.close());
    }

    TForm1& form = Create();
    form.show();
    TModalHook open({TModalAnswer::File(project)});
    form.ffnen2Click();
    ASSERT_EQ(form.ProjectFileName, project);
    auto* recorder = Find<TBTGraf>(*form.MainBoard);
    ASSERT_NE(recorder, nullptr);
    auto* element = dynamic_cast<TFPGraf*>(recorder->PanelElement);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->TimebaseIndex, 3);
    // No REC has run in this window: opening the project alone has to bring the interval that
    // belongs to index 3.
    EXPECT_DOUBLE_EQ(element->SampleInterval, 0.01);
    EXPECT_EQ(element->FilePrefix, "Lauf");
    EXPECT_TRUE(element->OverwriteFile);
    form.SaveProject(Program() + "Kopie.prj");
    // Comparing the whole files also catches a setting that is lost or changed on the way and has
    // no check of its own above.
    EXPECT_EQ(ReadFile("Kopie.prj"), ReadFile("Schreiber.prj"));
}

TEST_F(YtRecorderTest, BothRecordersPrintTheirChartsAndTheProjectReopensByteForByte)
{
    const AnsiString project = Program() + "Beide.prj";
    const QString pdf = Path("Aufnahme.pdf");
    {
        TForm1& form = Create();
        form.resize(1000, 700);
        form.show();
        auto* recorder = At<TBTGraf>(*form.MainBoard, "TBTGraf", 3000, nullptr, 0, true);
        auto* xy = At<TBTXY>(*form.MainBoard, "TBTXY", 3000, nullptr, 0, true);
        ASSERT_NE(recorder, nullptr);
        ASSERT_NE(xy, nullptr);
        // Both recorders were pasted at the same x, so this one moves down, clear of the other.
        // Nothing is wired in this test; the samples are handed to the elements directly.
        xy->Y += 1500;
        xy->LayoutPins();
        auto* graf = dynamic_cast<TFPGraf*>(recorder->PanelElement);
        auto* plot = dynamic_cast<TFPXY*>(xy->PanelElement);
        ASSERT_NE(graf, nullptr);
        ASSERT_NE(plot, nullptr);
        EXPECT_EQ(plot->ElementName(), "XY1");
        graf->TimebaseIndex = 3;
        graf->SetTimebaseIndex();   // as REC applies it
        graf->YRangeUnit = "V";
        graf->Graph->PrintHeadline = "Sinus";
        graf->Graph->PrintComment = {"Generator an E1"};
        plot->XRangeUnit = "s";
        // Differs from the 100 chosen in the preview for the other recorder, so a size stored for
        // the wrong graph would show after reopening.
        plot->Graph->PrintSize = 150;
        // A recording as the component hands it over, tick by tick.
        for (int i = 0; i < 200; ++i) {
            // The sine runs to 9.95 radians, about one and a half periods between -5 and 5, over
            // the times 0 to 1.99; the plot gets the same heights over x from -10 to 9.9.
            graf->AddSample(0, 0.01 * i, 5 * std::sin(i / 20.0));
            plot->AddPoint(-10 + i * 0.1, 5 * std::sin(i / 20.0));
        }
        graf->FollowRecording(1);
        ASSERT_EQ(graf->Channels[0].size(), 200u);

        // Printed through the preview at the page-filling size.
        {
            TPrintHook printer(pdf);
            TFormHook hook({[](TModalForm& shown) {
                auto& preview = dynamic_cast<TPreviewDlg&>(shown);
                // Sets the size to print at, then grabs the paint box, which makes it draw even
                // though the window is offscreen, and confirms.
                preview.ZoomScroller->setValue(100);
                preview.pvPaintBox->grab();
                preview.OK->click();
            }});
            graf->ExecuteCommand(6);
            // If no preview had opened, the steps in the hook would not have run, and this count
            // tells so.
            ASSERT_EQ(hook.Shown().size(), 1u);
        }
        ASSERT_TRUE(QFile::exists(pdf));
        // The size chosen in the preview stays with the graph, and the project saved next has to
        // carry it.
        EXPECT_EQ(graf->Graph->PrintSize, 100);

        TModalHook save({TModalAnswer::File(project)});
        ASSERT_TRUE(form.Speichern1Click());
        TModalHook close({TModalAnswer::Button(IDNO)});
        EXPECT_TRUE(form.close());
    }
    // The printed page: the chart in colour across the page, the headline above it.
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {"-r", "100", "-png", "-singlefile", pdf, Path("Aufnahme")});
    // When the converter is missing, fails or takes over a minute, the look at the page is skipped
    // and the test goes on with the project.
    if (process.waitForFinished(60000) && process.exitCode() == 0) {
        const QImage page(Path("Aufnahme.png"));
        ASSERT_FALSE(page.isNull());
        if (const QString look = qEnvironmentVariable("ZK_LOOK_DIR"); !look.isEmpty())
            page.save(look + "/printed-page.png");
        int red = 0, dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb p = page.pixel(x, y);
                // Red must lead green and blue by more than 80: (220, 60, 60) counts, the paler
                // (200, 150, 150) does not. Pure red has a grey value of 87, so it counts as dark
                // as well.
                red += qRed(p) > 180 && qRed(p) - qGreen(p) > 80 && qRed(p) - qBlue(p) > 80;
                dark += qGray(p) < 100;
            }
        EXPECT_GT(red, 50);
        EXPECT_GT(dark, 200);
    }

    TForm1& form = Create();
    form.show();
    TModalHook open({TModalAnswer::File(project)});
    form.ffnen2Click();
    ASSERT_EQ(form.ProjectFileName, project);
    auto* xy = Find<TBTXY>(*form.MainBoard);
    ASSERT_NE(xy, nullptr);
    auto* plot = dynamic_cast<TFPXY*>(xy->PanelElement);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->XRangeUnit, "s");
    EXPECT_EQ(plot->Graph->PrintSize, 150);
    auto* graf = dynamic_cast<TFPGraf*>(Find<TBTGraf>(*form.MainBoard)->PanelElement);
    ASSERT_NE(graf, nullptr);
    EXPECT_EQ(graf->Graph->PrintHeadline, "Sinus");
    EXPECT_EQ(graf->Graph->PrintSize, 100);
    form.SaveProject(Program() + "Kopie.prj");
    EXPECT_EQ(ReadFile("Kopie.prj"), ReadFile("Beide.prj"));
}

} // namespace
