// Meters, counters and seven-segment digits on the offscreen main window: a
// signal generator drives a meter, a clock a counter, a decade counter
// through a seven-segment decoder a digit; run on a fake clock, the panel
// shows the values; saved, closed and opened again, the same circuit shows
// the same values and keeps the elements' settings.
#include "shell/ShellFixture.h"
#include "support/TestBoard.h"

#include "components/analog/BT_Konstanten.h"
#include "components/digital/BT_Dekoder.h"
#include "components/digital/BT_Takt.h"
#include "components/digital/BT_Zaehler.h"
#include "panel/elements/FP_7Segment.h"
#include "panel/elements/FP_Counter.h"
#include "panel/elements/FP_Meter.h"
#include "panel/framework/Design.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QTest>

namespace {

class ReadoutPanelTest : public TShellFixture {
protected:

    struct TShown {
        double Meter;
        Integer Count;
        Byte Pattern;
        bool operator==(const TShown&) const = default;
    };
    // Two seconds in steps of 10 ms on a fake clock; what the panel shows.
    static TShown Run(TPlatine& board)
    {
        TFakeClock clock(1'000'000'000);
        TScopedClock installed(clock);
        board.PrepareSimulation();
        for (int i = 0; i < 200; ++i) {
            clock.AdvanceMs(10);
            board.Step();
        }
        FlushDisplayRepaints();
        auto* meter = dynamic_cast<TMeter*>(FindComponent(board, "TBTZeiger")->PanelElement);
        auto* counter = dynamic_cast<TCounter*>(FindComponent(board, "TBTCounter")->PanelElement);
        auto* digit = dynamic_cast<T7Segment*>(FindComponent(board, "TBT7Segment")->PanelElement);
        EXPECT_TRUE(meter && counter && digit);
        // The digit shows what the decoder says, the counter's output what
        // the element counted, the meter the generator's sine.
        const TIOBauteil* decoder = FindComponent(board, "TBTSeg7Decoder");
        Byte decoded = 0;
        for (Integer s = 0; s < 7; ++s)
            if (decoder->Outputs[6 - s].Value >= 2.5L)
                decoded |= static_cast<Byte>(1 << s);
        EXPECT_EQ(digit->Display->Pattern(), decoded);
        EXPECT_EQ(FindComponent(board, "TBTCounter")->Outputs[0].Value, counter->GetCZaehlerstand());
        const TIOBauteil* generator = FindComponent(board, "TBTFktGenerator");
        EXPECT_NEAR(meter->MWert, double(generator->Outputs[4].Value), 1e-9);
        const TShown shown{meter->MWert, counter->GetCZaehlerstand(), digit->Display->Pattern()};
        board.StopSimulation();
        return shown;
    }
};

TEST_F(ReadoutPanelTest, GeneratorClockAndDecoderDriveMeterCounterAndDigitAlikeAfterSavingAndOpening)
{
    const AnsiString project = Program() + "Anzeigen.prj";
    TShown before;
    {
        TForm1& form = Create();
        form.resize(1000, 700);
        form.show();
        TPlatine& board = *form.MainBoard;
        // Generator: 0.3 Hz, amplitude 40, its sine into the meter.
        auto* generator = At(board, "TBTFktGenerator", 1500, 1000);
        auto* frequency = At<TBTFest>(board, "TBTFest", 500, 1000, [](TIOBauteil& c) {
            static_cast<TBTFest&>(c).Value = 0.3L;
        });
        Level(*frequency, frequency->Outputs[0], generator->Inputs[0].Y);
        auto* amplitude = At<TBTFest>(board, "TBTFest", 500, 1000, [](TIOBauteil& c) {
            static_cast<TBTFest&>(c).Value = 40;
        });
        amplitude->X = 200;
        Level(*amplitude, amplitude->Outputs[0], generator->Inputs[1].Y);
        Route(board, frequency->Outputs[0], generator->Inputs[0].X - 100, generator->Inputs[0]);
        Route(board, amplitude->Outputs[0], generator->Inputs[1].X - 60, generator->Inputs[1]);
        auto* meterBT = At(board, "TBTZeiger", 3000, 1000);
        Level(*meterBT, meterBT->Inputs[0], generator->Outputs[4].Y);
        Route(board, generator->Outputs[4], meterBT->Inputs[0].X - 200, meterBT->Inputs[0]);

        // A 5 Hz clock into the counter's UP.
        auto* clock = At<TBTHiTakt>(board, "TBTHiTakt", 500, 3000, [](TIOBauteil& c) {
            static_cast<TBTHiTakt&>(c).Frequency = 5;
        });
        auto* counterBT = At(board, "TBTCounter", 1500, 3000);
        Level(*counterBT, counterBT->Inputs[0], clock->Outputs[0].Y);
        Route(board, clock->Outputs[0], counterBT->Inputs[0].X - 100, counterBT->Inputs[0]);

        // A 3 Hz clock steps a decade counter; the decoder lights the digit.
        auto* slow = At<TBTHiTakt>(board, "TBTHiTakt", 500, 5000, [](TIOBauteil& c) {
            static_cast<TBTHiTakt&>(c).Frequency = 3;
        });
        auto* decade = At(board, "TBTCNT4D", 1500, 5000);
        Level(*decade, decade->Inputs[TZaehler::ClockInput], slow->Outputs[0].Y);
        Route(board, slow->Outputs[0], decade->Inputs[TZaehler::ClockInput].X - 100,
              decade->Inputs[TZaehler::ClockInput]);
        auto* decoder = At(board, "TBTSeg7Decoder", 2300, 5000);
        Level(*decoder, decoder->Inputs[0], decade->Outputs[4].Y);
        for (Integer bit = 0; bit < 4; ++bit)
            Route(board, decade->Outputs[4 - bit], decade->Outputs[4 - bit].X + 100, decoder->Inputs[bit]);
        auto* digitBT = At(board, "TBT7Segment", decoder->Outputs[0].X + 800, 5000);
        Level(*digitBT, digitBT->Inputs[0], decoder->Outputs[6].Y);
        for (Integer s = 0; s < 7; ++s) {
            const TBauteilPin& out = decoder->Outputs[6 - s];
            const TBauteilPin& in = digitBT->Inputs[s];
            Route(board, out, out.X + 100 + 60 * (in.Y >= out.Y ? 6 - s : s), in);
        }

        // The elements' settings, kept by the file.
        auto* meter = dynamic_cast<TMeter*>(meterBT->PanelElement);
        auto* counter = dynamic_cast<TCounter*>(counterBT->PanelElement);
        auto* digit = dynamic_cast<T7Segment*>(digitBT->PanelElement);
        ASSERT_TRUE(meter && counter && digit);
        EXPECT_EQ(meter->ElementName(), "M1");
        EXPECT_EQ(counter->ElementName(), "CO1");
        EXPECT_EQ(digit->ElementName(), "7Seg1");
        meter->SetMLinks(-50);
        meter->SetMRechts(50);
        meter->SetMEinheit("V");
        meter->SetMTraegheit(0);
        counter->SetCStellen(3);
        digit->Display->SetLightOnColor(0x0000FF);
        digit->SetBounds(300, 20, 40, 80);

        before = Run(board);
        EXPECT_GT(before.Count, 5);
        EXPECT_NE(before.Pattern, 0);
        EXPECT_NE(before.Meter, 0);
        // After Stop: the needle at the bottom, the digit dark, the count kept.
        EXPECT_DOUBLE_EQ(meter->MWert, -50);
        EXPECT_EQ(digit->Display->Pattern(), 0);
        EXPECT_EQ(counter->GetCZaehlerstand(), before.Count);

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
    auto* meter = dynamic_cast<TMeter*>(FindComponent(board, "TBTZeiger")->PanelElement);
    auto* counter = dynamic_cast<TCounter*>(FindComponent(board, "TBTCounter")->PanelElement);
    auto* digit = dynamic_cast<T7Segment*>(FindComponent(board, "TBT7Segment")->PanelElement);
    ASSERT_TRUE(meter && counter && digit);
    EXPECT_DOUBLE_EQ(meter->MLinks, -50);
    EXPECT_EQ(meter->MEinheit, "V");
    EXPECT_EQ(counter->GetCStellen(), 3);
    // A project opens with the counter at its preset.
    EXPECT_EQ(counter->GetCZaehlerstand(), 0);
    EXPECT_EQ(digit->Display->LightOnColor, 0x0000FFu);
    EXPECT_EQ(digit->geometry(), QRect(300, 20, 40, 80));
    EXPECT_EQ(Run(board), before);
    form.SaveProject(Program() + "Kopie.prj");
    EXPECT_EQ(ReadFile("Kopie.prj"), ReadFile("Anzeigen.prj"));
}

} // namespace
