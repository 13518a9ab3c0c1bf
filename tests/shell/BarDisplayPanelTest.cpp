// A numeric display and an LED bar on the offscreen main window: a signal
// generator drives both; run on a fake clock, the panel shows the
// generator's value as digits and as lit LEDs; after Stop the display shows
// 0 and the bar is empty; saved, closed and opened again, the same circuit
// shows the same values and keeps the elements' settings.
#include "shell/ShellFixture.h"
#include "support/TestBoard.h"

#include "components/analog/BT_Konstanten.h"
#include "panel/elements/FP_Balken.h"
#include "panel/elements/FP_NumDisplay.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

// Builds a small circuit on the main window's board, runs it, saves it, opens it in a second
// window and runs it again. Run is the shared yardstick: it steps the board, checks both panel
// elements against the generator's output and returns what they showed, so the two runs can be
// compared as values. Display and Bar reach the panel elements through their board components, so
// those must be on the board before either is called.
class BarDisplayPanelTest : public TShellFixture {
protected:
    static TNumDisplay* Display(TPlatine& board)
    {
        return dynamic_cast<TNumDisplay*>(FindComponent(board, "TBTNumDisplay")->PanelElement);
    }
    static TLEDBAR* Bar(TPlatine& board)
    {
        return dynamic_cast<TLEDBAR*>(FindComponent(board, "TBTLedBar")->PanelElement);
    }

    // Compared member by member, the double exactly, with no tolerance between the two runs.
    struct TShown {
        double Value;
        AnsiString Text;
        Integer Percent;
        Integer Lit;
        bool operator==(const TShown&) const = default;
    };
    // Two seconds in steps of 10 ms on a fake clock; what the panel shows.
    static TShown Run(TPlatine& board)
    {
        // Each run starts its own clock at the same value, so both runs step through identical
        // times.
        TFakeClock clock(1'000'000'000);
        TScopedClock installed(clock);
        board.PrepareSimulation();
        for (int i = 0; i < 200; ++i) {
            clock.AdvanceMs(10);
            board.Step();
        }
        // The pending repaints must be done before the shown text and the LEDs are read below.
        FlushDisplayRepaints();
        TNumDisplay* display = Display(board);
        TLEDBAR* bar = Bar(board);
        EXPECT_TRUE(display && bar);
        const Extended generated = FindComponent(board, "TBTFktGenerator")->Outputs[4].Value;
        EXPECT_DOUBLE_EQ(display->NDValue, double(generated));
        EXPECT_EQ(display->ShownText, display->DisplayFormat.FormatNumber(double(generated)));
        EXPECT_EQ(bar->LEDProzent, bar->PercentOf(generated));
        Integer lit = 0;
        for (Integer j = 1; j <= bar->GetLEDAnzahl(); ++j)
            lit += bar->Leds[j].Lit;
        // Levels count down as the bar fills: with 20 LEDs, level 21 gives 20 + 1 - 21 = 0 lit and
        // level 1 gives all 20.
        EXPECT_EQ(lit, bar->GetLEDAnzahl() + 1 - bar->LevelOf(bar->LEDProzent));
        // Taken before the stop, which sets the display and the bar back to zero.
        const TShown shown{display->NDValue, display->ShownText, bar->LEDProzent, lit};
        board.StopSimulation();
        return shown;
    }
};

TEST_F(BarDisplayPanelTest, AGeneratorDrivesADisplayAndAnLedBarAlikeAfterSavingAndOpening)
{
    const AnsiString project = Program() + "Balken.prj";
    // Declared outside the block so that the first window's result is still there for the
    // comparison at the end.
    TShown before;
    {
        TForm1& form = Create();
        form.resize(1000, 700);
        form.show();
        TPlatine& board = *form.MainBoard;
        // Generator: 0.3 Hz, amplitude 40.
        auto* generator = At(board, "TBTFktGenerator", 1500, 1000);
        auto* frequency = At<TBTFest>(board, "TBTFest", 500, 1000, [](TIOBauteil& c) {
            static_cast<TBTFest&>(c).Value = 0.3L;
        });
        Level(*frequency, frequency->Outputs[0], generator->Inputs[0].Y);
        auto* amplitude = At<TBTFest>(board, "TBTFest", 200, 1000, [](TIOBauteil& c) {
            static_cast<TBTFest&>(c).Value = 40;
        });
        Level(*amplitude, amplitude->Outputs[0], generator->Inputs[1].Y);
        Route(board, frequency->Outputs[0], generator->Inputs[0].X - 100, generator->Inputs[0]);
        Route(board, amplitude->Outputs[0], generator->Inputs[1].X - 60, generator->Inputs[1]);
        auto* displayBT = At(board, "TBTNumDisplay", 3000, 1000);
        Level(*displayBT, displayBT->Inputs[0], generator->Outputs[4].Y);
        Route(board, generator->Outputs[4], displayBT->Inputs[0].X - 200, displayBT->Inputs[0]);
        // The bar below, fed from the display's input wire.
        auto* barBT = At(board, "TBTLedBar", 3000, 2500);
        Route(board, displayBT->Inputs[0], displayBT->Inputs[0].X - 100, barBT->Inputs[0]);

        TNumDisplay* display = Display(board);
        TLEDBAR* bar = Bar(board);
        ASSERT_TRUE(display && bar);
        EXPECT_EQ(display->ElementName(), "ND1");
        EXPECT_EQ(bar->ElementName(), "LB1");
        display->SetNDEinheit("mV");
        display->DisplayFormat.Decimals = 3;
        // The range reaches past the amplitude of 40 on both sides.
        bar->Von = -50;
        bar->Bis = 50;
        // Run expects the bar to match the generator's value of the same moment, so attack, decay
        // and peak hold are switched off.
        bar->SetLEDAttack(0);
        bar->SetLEDDecay(0);
        bar->SetLEDAnzahl(20);
        bar->SetLEDPeakHold(false);
        bar->LEDOrientation = LBrechts;
        bar->SetBounds(200, 20, 200, 16);

        before = Run(board);
        // Two runs showing nothing would also compare equal; 2 s at 0.3 Hz ends 0.6 of the way
        // through a period.
        EXPECT_NE(before.Value, 0);
        EXPECT_GT(before.Lit, 0);
        // After Stop: 0 on the display, the bar empty.
        EXPECT_DOUBLE_EQ(display->NDValue, 0);
        EXPECT_EQ(bar->LEDProzent, 0);
        // One above the 20 LEDs, the level at which none is lit.
        EXPECT_EQ(bar->ShownLevel, 21);

        TModalHook save({TModalAnswer::File(project)});
        ASSERT_TRUE(form.Speichern1Click());
        TModalHook close({TModalAnswer::Button(IDNO)});
        EXPECT_TRUE(form.close());
    }

    TForm1& form = Create();
    form.show();
    TModalHook open({TModalAnswer::File(project)});
    form.ffnen2Click();
    ASSERT_EQ(form.ProjectFileName, project);
    TPlatine& board = *form.MainBoard;
    // Looked up afresh, as the earlier pointers belong to the first window's board.
    TNumDisplay* display = Display(board);
    TLEDBAR* bar = Bar(board);
    ASSERT_TRUE(display && bar);
    EXPECT_EQ(display->NDEinheit, "mV");
    EXPECT_EQ(display->DisplayFormat.Decimals, 3);
    EXPECT_DOUBLE_EQ(bar->Von, -50);
    EXPECT_EQ(bar->GetLEDAnzahl(), 20);
    EXPECT_FALSE(bar->LEDPeakHold);
    EXPECT_EQ(bar->LEDOrientation, LBrechts);
    EXPECT_EQ(bar->geometry(), QRect(200, 20, 200, 16));
    EXPECT_EQ(Run(board), before);
    form.SaveProject(Program() + "Kopie.prj");
    // Saved after a run, so this also shows that running leaves no trace in the project file.
    EXPECT_EQ(ReadFile("Kopie.prj"), ReadFile("Balken.prj"));
}

} // namespace
