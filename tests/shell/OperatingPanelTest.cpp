// Operating elements on the offscreen main window the user's way: a knob
// drives a meter, a slider a numeric display, a selection list the select
// inputs of a multiplexer. Run from the main window, turned with real mouse
// and key events on the running panel; stopped, closed and opened again, the
// next run starts with the settings kept in the project's state file.
#include "shell/ShellFixture.h"

#include "components/analog/BT_Konstanten.h"
#include "panel/elements/FP_Auswahlliste.h"
#include "panel/elements/FP_Meter.h"
#include "panel/elements/FP_NumDisplay.h"
#include "panel/elements/FP_Poti.h"
#include "panel/elements/FP_Slider.h"
#include "panel/framework/Frontplatte.h"
#include "platform/Dialogs.h"
#include "ui/controls/UCLComboBox.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

class OperatingPanelTest : public TShellFixture {
protected:
    void TearDown() override
    {
        if (form_ && SimulationRunning)
            form_->StopRequest();
        TShellFixture::TearDown();
    }
    template <class T>
    static T* ElementOf(TPlatine& board, const char* className, int skip = 0)
    {
        for (TBauteil* object : board.Objects)
            if (object->ClassName() == std::string_view(className) && skip-- == 0)
                return dynamic_cast<T*>(static_cast<TIOBauteil*>(object)->PanelElement);
        return nullptr;
    }
    // Lets the timed run go until the board made a few more steps.
    static void Steps(TForm1& form, Integer n = 5)
    {
        const auto target = form.MainBoard->StepCounter() + n;
        QElapsedTimer patience;
        patience.start();
        while (form.MainBoard->StepCounter() < target && patience.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        ASSERT_GE(form.MainBoard->StepCounter(), target);
    }
    static Extended Output(TPlatine& board, const char* className)
    {
        for (TBauteil* object : board.Objects)
            if (object->ClassName() == std::string_view(className))
                return static_cast<TIOBauteil*>(object)->Outputs[0].Value;
        return -1;
    }
};

TEST_F(OperatingPanelTest, KnobSliderAndListDriveTheCircuitAndKeepTheirSettingsAcrossRuns)
{
    TForm1::RegisterComponentClasses();
    WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
    const AnsiString project = Program() + "Bedienung.prj";
    {
        TForm1& form = Create();
        form.resize(1000, 700);
        form.show();
        TPlatine& board = *form.MainBoard;
        auto* knob = At(board, "TBTPoti", 200, 200);
        auto* meter = At(board, "TBTZeiger", 1200, 200);
        Route(board, knob->Outputs[0], 700, meter->Inputs[0]);
        auto* slider = At(board, "TBTSlider", 200, 900);
        auto* display = At(board, "TBTNumDisplay", 1200, 900);
        Route(board, slider->Outputs[0], 700, display->Inputs[0]);
        // Four items: "$", "D1", "D0" onto the multiplexer's S1 and S0.
        auto* list = At(board, "TBTAuswahlliste", 200, 1200);
        auto* items = dynamic_cast<TAuswahlliste*>(list->PanelElement);
        ASSERT_NE(items, nullptr);
        items->SetItems({"Null", "Eins", "Zwei", "Drei"});
        items->OnItemsChanged(items);
        ASSERT_EQ(list->OutputCount, 3);
        auto* mux = At(board, "TBTAnalogMux", 1500, 1700, [](TIOBauteil& c) { c.SetInputCount(7); });
        ASSERT_EQ(mux->Inputs[1].Name, "S0");
        ASSERT_EQ(mux->Inputs[3].Name, "I0");
        // The list's outputs lie above the multiplexer's inputs; the outer
        // wire bends farther right, so that no two wires cross.
        Route(board, list->Outputs[2], 900, mux->Inputs[1]);
        Route(board, list->Outputs[1], 800, mux->Inputs[2]);
        for (Integer i = 0; i < 4; ++i) {
            auto* constant = At(board, "TBTFest", 200, 2600 + 300 * i,
                                [i](TIOBauteil& c) { static_cast<TBTFest&>(c).Value = 10 * (i + 1); });
            Route(board, constant->Outputs[0], 1000 + 100 * i, mux->Inputs[3 + i]);
        }
        auto* poti = ElementOf<TPoti>(board, "TBTPoti");
        auto* bar = ElementOf<TSlider>(board, "TBTSlider");
        ASSERT_TRUE(poti && bar);
        poti->SetMinValue(0);
        poti->SetMaxValue(200);
        TModalHook save({TModalAnswer::File(project)});
        ASSERT_TRUE(form.Speichern1Click());

        form.StartRequest();
        ASSERT_TRUE(SimulationRunning);
        Steps(form);
        EXPECT_DOUBLE_EQ(ElementOf<TMeter>(board, "TBTZeiger")->MWert, 0);
        EXPECT_EQ(Output(board, "TBTAnalogMux"), 10);
        // Turned on the running panel: the knob dragged 30 pixels up.
        const QPoint start(poti->width() / 2, poti->height() / 2);
        QTest::mousePress(poti, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(poti, start + QPoint(0, -30));
        QTest::mouseRelease(poti, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, -30));
        EXPECT_EQ(poti->Position, 30);
        bar->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(bar, Qt::Key_PageUp);
        items->Combo->setFocus();
        QTest::keyClick(items->Combo, Qt::Key_Home);
        QTest::keyClick(items->Combo, Qt::Key_Down);
        QTest::keyClick(items->Combo, Qt::Key_Down);
        EXPECT_EQ(items->ItemIndex, 2);
        Steps(form);
        EXPECT_DOUBLE_EQ(ElementOf<TMeter>(board, "TBTZeiger")->MWert, poti->Value);
        EXPECT_NE(poti->Value, 0);
        EXPECT_DOUBLE_EQ(ElementOf<TNumDisplay>(board, "TBTNumDisplay")->NDValue, double(bar->GetWert()));
        EXPECT_GT(bar->GetWert(), 0);
        EXPECT_EQ(Output(board, "TBTAnalogMux"), 30);
        form.StopRequest();
        TModalHook close({TModalAnswer::Button(IDNO)});
        EXPECT_TRUE(form.close());
    }

    TForm1& form = Create();
    form.show();
    form.OpenProject(project);
    TPlatine& board = *form.MainBoard;
    auto* poti = ElementOf<TPoti>(board, "TBTPoti");
    auto* bar = ElementOf<TSlider>(board, "TBTSlider");
    auto* items = ElementOf<TAuswahlliste>(board, "TBTAuswahlliste");
    ASSERT_TRUE(poti && bar && items);
    EXPECT_EQ(items->Items().size(), 4u);
    form.StartRequest();
    ASSERT_TRUE(SimulationRunning);
    Steps(form);
    EXPECT_EQ(poti->Position, 30);
    EXPECT_DOUBLE_EQ(ElementOf<TMeter>(board, "TBTZeiger")->MWert, poti->Value);
    EXPECT_GT(bar->GetWert(), 0);
    EXPECT_DOUBLE_EQ(ElementOf<TNumDisplay>(board, "TBTNumDisplay")->NDValue, double(bar->GetWert()));
    EXPECT_EQ(items->ItemIndex, 2);
    EXPECT_EQ(Output(board, "TBTAnalogMux"), 30);
    form.StopRequest();
}

} // namespace
