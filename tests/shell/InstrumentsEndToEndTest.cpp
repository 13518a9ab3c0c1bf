// The oscilloscope and the logic analyser on the offscreen main window: a
// signal generator's 100 Hz sine into scope input A, a 4-bit counter clocked
// by an inverter wired to itself into analyser inputs D0..D3. Run on a fake
// clock: the scope's first sweep holds one period of the sine as the
// generator put it out, one point every 0.1 ms, and the analyser's strips
// hold the counter's bits of 100 consecutive steps. Stopped, saved, reopened:
// the instruments keep their settings, and saving again gives the same bytes.
#include "shell/ShellFixture.h"
#include "support/TestBoard.h"

#include "components/analog/BT_Konstanten.h"
#include "components/digital/BT_Zaehler.h"
#include "panel/instruments/Analyser.h"
#include "panel/instruments/BT_Logikanalyser.h"
#include "panel/instruments/BT_Oszillograph.h"
#include "panel/instruments/Oscillograph.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QDir>

#include <array>
#include <vector>

namespace {

class InstrumentsEndToEndTest : public TShellFixture {
protected:
    // Where the recorded values line up with the sweep: the offset of the
    // recording's first value, or -1.
    template <class T, class Eq>
    static int Alignment(const std::vector<T>& recorded, int count, const Eq& matches)
    {
        for (int offset = 0; offset + count <= int(recorded.size()); ++offset) {
            bool all = true;
            for (int j = 0; j < count && all; ++j)
                all = matches(offset + j, j);
            if (all)
                return offset;
        }
        return -1;
    }
};

TEST_F(InstrumentsEndToEndTest, GeneratorIntoTheScopeCounterIntoTheAnalyserRunSaveReopen)
{
    const AnsiString project = Program() + "Instrumente.prj";
    {
        TForm1& form = Create();
        form.resize(1000, 700);
        form.show();
        TPlatine& board = *form.MainBoard;

        // The counter circuit on top.
        auto* inverter = At(board, "TBTInverter", 400, 600);
        auto* counter = At(board, "TBTCNT4", 1400, 600);
        auto* analyser = At<TBT_Analyser>(board, "TBT_Analyser", 3000, 400);
        ASSERT_TRUE(inverter && counter && analyser);
        const TBauteilPin& out = inverter->Outputs[0];
        const TBauteilPin& in = inverter->Inputs[0];
        const Integer below = std::max(inverter->GetBounds().Bottom, out.Y) / 20 * 20 + 40;
        const TPoint loop[] = {{out.X, out.Y},      {out.X + 20, out.Y}, {out.X + 20, below},
                               {in.X - 20, below}, {in.X - 20, in.Y},    {in.X, in.Y}};
        for (std::size_t i = 1; i < std::size(loop); ++i)
            board.AddWireAndNormalise(loop[i - 1], loop[i]);
        const TBauteilPin& ck = counter->Inputs[TZaehler::ClockInput];
        const Integer beforeCounter = (ck.X - 40) / 20 * 20;
        Route(board, out, beforeCounter, ck);
        for (Integer i = 0; i < 4; ++i)
            Route(board, counter->Outputs[4 - i], counter->Outputs[0].X + 200 + 80 * i, analyser->Inputs[i]);

        // The generator circuit below it.
        auto* scope = At<TBT_Scope>(board, "TBT_Scope", 3000, 3000);
        ASSERT_NE(scope, nullptr);
        auto* generator = At(board, "TBTFktGenerator", 1500, 3000);
        ASSERT_NE(generator, nullptr);
        Level(*generator, generator->Outputs[4], scope->Inputs[0].Y);
        auto* frequency = At(board, "TBTFest", 300, 0, [](TIOBauteil& c) { static_cast<TBTFest&>(c).Value = 100; });
        Level(*frequency, frequency->Outputs[0], generator->Inputs[0].Y);
        auto* amplitude = At(board, "TBTFest", 300, 0, [](TIOBauteil& c) { static_cast<TBTFest&>(c).Value = 3; });
        Level(*amplitude, amplitude->Outputs[0], generator->Inputs[1].Y);
        amplitude->X = 100;
        amplitude->LayoutPins();
        board.OnPinsChangedHandler(amplitude);
        Wire(board, generator->Outputs[4], scope->Inputs[0]);
        Wire(board, frequency->Outputs[0], generator->Inputs[0]);
        Wire(board, amplitude->Outputs[0], generator->Inputs[1]);

        TOscillograph* screen = scope->Window();
        TMyAnalyser* traces = analyser->Window();
        ASSERT_TRUE(screen && traces);
        EXPECT_EQ(scope->PanelElement->ElementName(), "SCP1");
        EXPECT_EQ(analyser->PanelElement->ElementName(), "AN1");
        screen->CB_TimeBase->setCurrentIndex(0);   // 1 ms a division
        screen->SetTriggerIndex(0);
        screen->RangeACombo->setCurrentIndex(18);
        screen->RangeAComboChange();
        traces->SetTriggerIndex(1);
        traces->SetChannelName(0, "Q0");

        TFakeClock clock(1'000'000'000, 45634.5);
        TScopedClock installed(clock);
        board.PrepareSimulation();
        // The scope comes before the generator in the step: it sees the
        // generator's output of the step before, 0 before the first.
        std::vector<float> sine{0};
        std::vector<Byte> bits;
        // Both run freely: what each holds when its first recording is complete.
        std::array<float, TOscillograph::PointCount> sweep{};
        std::array<std::array<Byte, 100>, 4> strips{};
        bool sweepDone = false, stripsDone = false;
        for (int step = 0; step < 160; ++step) {
            clock.Advance(100'000);
            const bool sweeping = screen->Aufnahme, recording = traces->Aufnahme;
            board.Step();
            if (sweeping && !screen->Aufnahme && !sweepDone) {
                sweep = screen->Samples[0];
                sweepDone = true;
            }
            if (recording && !traces->Aufnahme && !stripsDone) {
                for (std::size_t i = 0; i < 4; ++i)
                    strips[i] = traces->Strips[i]->Levels;
                stripsDone = true;
            }
            sine.push_back(static_cast<float>(generator->Outputs[4].Value));
            Byte count = 0;
            for (Integer i = 0; i < 4; ++i)
                count |= Byte((counter->Outputs[4 - i].Value >= 2.5 ? 1 : 0) << i);
            bits.push_back(count);
        }
        // The sweep: 100 consecutive values of the generator.
        EXPECT_TRUE(screen->DrawA);
        EXPECT_FALSE(screen->DrawB);
        ASSERT_TRUE(sweepDone && stripsDone);
        const int atScope = Alignment(sine, 100, [&](int r, int j) { return sweep[std::size_t(j)] == sine[r]; });
        EXPECT_GE(atScope, 0);
        float low = 0, high = 0;
        for (int j = 0; j < 100; ++j) {
            low = std::min(low, sweep[std::size_t(j)]);
            high = std::max(high, sweep[std::size_t(j)]);
        }
        EXPECT_LT(low, -2.5f);
        EXPECT_GT(high, 2.5f);
        // The strips: 100 consecutive counts, every step a sample.
        const int atAnalyser = Alignment(bits, 100, [&](int r, int j) {
            for (Integer i = 0; i < 4; ++i)
                if (strips[std::size_t(i)][std::size_t(j)] != ((bits[r] >> i) & 1))
                    return false;
            return true;
        });
        EXPECT_GE(atAnalyser, 0);
        EXPECT_NE(std::count(bits.begin(), bits.end(), 15), 0);

        board.StopSimulation();
        EXPECT_FALSE(screen->Aufnahme);
        EXPECT_FALSE(traces->Aufnahme);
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
    auto* scope = Find<TBT_Scope>(*form.MainBoard);
    auto* analyser = Find<TBT_Analyser>(*form.MainBoard);
    ASSERT_TRUE(scope && analyser && scope->Window() && analyser->Window());
    EXPECT_EQ(scope->Window()->CB_TimeBase->currentIndex(), 0);
    EXPECT_EQ(scope->Window()->TriggerIndex, 0);
    EXPECT_DOUBLE_EQ(scope->Window()->RangeA, 1.0);
    EXPECT_EQ(analyser->Window()->TriggerIndex, 1);
    EXPECT_EQ(analyser->Window()->ChannelName(0), "Q0");
    EXPECT_EQ(analyser->Window()->TriggerCombo->itemText(3), "Q0");
    form.SaveProject(Program() + "Kopie.prj");
    EXPECT_EQ(ReadFile("Kopie.prj"), ReadFile("Instrumente.prj"));
}

} // namespace
