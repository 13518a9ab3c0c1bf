// The text elements on the offscreen main window: an ASCII keyboard whose
// outputs drive an ASCII display (a terminal fed without any serial port)
// and whose strobe adds rows to a table logging three constants; a text
// input driving a text display; and a hex selector driving a hex display.
// Run with keys typed into the keyboard and a text accepted in the input;
// after Stop the display and the table are empty; saved, closed and opened
// again, the same circuit shows the same and keeps the elements' settings.
#include "shell/ShellFixture.h"
#include "support/TestBoard.h"

#include "components/analog/BT_Konstanten.h"
#include "panel/elements/FP_ASCII_Display.h"
#include "panel/elements/FP_HEX_Display.h"
#include "panel/elements/FP_HEX_Eingabe.h"
#include "panel/elements/FP_NumDisplay.h"
#include "panel/elements/FP_String_Eingabe.h"
#include "panel/elements/FP_Tabelle.h"
#include "panel/elements/StringGrid.h"
#include "panel/framework/DisplayThrottle.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QPlainTextEdit>

namespace {

class TextPanelTest : public TShellFixture {
protected:
    template <class E>
    static E* Element(TPlatine& board, const char* className)
    {
        TIOBauteil* component = FindComponent(board, className);
        return component ? dynamic_cast<E*>(component->PanelElement) : nullptr;
    }

    struct TShown {
        std::vector<AnsiString> Terminal;
        Integer TableRows = 0;
        std::vector<AnsiString> FirstRow;
        AnsiString Text;
        Integer Digit = 0;
        bool operator==(const TShown&) const = default;
    };
    // A run: "Hi", Return and "!" typed into the keyboard, a text accepted
    // in the text input, the hex selector stepped up twice.
    static TShown Run(TPlatine& board)
    {
        TFakeClock clock(1'000'000'000);
        TScopedClock installed(clock);
        board.PrepareSimulation();
        auto steps = [&](int n) {
            for (int i = 0; i < n; ++i) {
                clock.AdvanceMs(1);
                board.Step();
            }
        };
        auto* keyboard = Element<TTastatur>(board, "TBTTastatur");
        auto* input = Element<TFP_Str_Edit>(board, "TBTStrEdit");
        auto* selector = Element<THexInput>(board, "TBTHexInput");
        EXPECT_TRUE(keyboard && input && selector);
        steps(3);
        for (char key : {'H', 'i', '\r', '!'}) {
            QTest::keyPress(keyboard->Memo, key);
            steps(3);
            QTest::keyRelease(keyboard->Memo, key);
            steps(3);
        }
        input->SetEditText("accepted");
        input->AcceptInput();
        selector->Step(+1);
        selector->Step(+1);
        steps(3);
        FlushDisplayRepaints();
        TShown shown;
        shown.Terminal = Element<TASCII_Display>(board, "TBTASCII_Display")->TextLines();
        const TTabelle* table = Element<TTabelle>(board, "TBTTabelle");
        shown.TableRows = table->Grid->RowCount();
        for (Integer c = 0; c < 3; ++c)
            shown.FirstRow.push_back(table->Grid->Cell(c, 1));
        shown.Text = Element<TNumDisplay>(board, "TBTStrDisplay")->NDUserText();
        shown.Digit = Element<THexDisplay>(board, "TBTHexDisplay")->Stand;
        board.StopSimulation();
        return shown;
    }
};

TEST_F(TextPanelTest, KeysReachTheTerminalAndTheTableTextsAndDigitsTheirDisplaysAfterSavingAndOpening)
{
    const AnsiString project = Program() + "Texte.prj";
    TShown before;
    {
        TForm1& form = Create();
        form.resize(1000, 700);
        form.show();
        TPlatine& board = *form.MainBoard;
        TIOBauteil* keyboard = At(board, "TBTTastatur", 1000, 600);
        TIOBauteil* terminal = At(board, "TBTASCII_Display", 3000, 1400);
        // D7..D0 and CLK of the keyboard to D7..D0 and CLK of the display,
        // each wire turning at an x of its own.
        for (Integer bit = 0; bit < 8; ++bit)
            Route(board, keyboard->Outputs[8 - bit], 1800 + 60 * bit, terminal->Inputs[bit]);
        Route(board, keyboard->Outputs[0], 2400, terminal->Inputs[8]);
        // The strobe also adds a row to a table of three constants.
        TIOBauteil* table = At(board, "TBTTabelle", 3000, 3000, [](TIOBauteil& c) { c.SetInputCount(5); });
        Route(board, terminal->Inputs[8], 2700, table->Inputs[3]);
        for (Integer i = 0; i < 3; ++i) {
            TIOBauteil* constant = At(board, "TBTFest", 1000, 2300 + 300 * i, [i](TIOBauteil& c) {
                static_cast<TBTFest&>(c).Value = 1.5L * (i + 1);
            });
            Route(board, constant->Outputs[0], 2000 + 60 * i, table->Inputs[i]);
        }
        TIOBauteil* entry = At(board, "TBTStrEdit", 1000, 4400);
        TIOBauteil* text = At(board, "TBTStrDisplay", 3000, 4400);
        Route(board, entry->Outputs[0], 2000, text->Inputs[0]);
        TIOBauteil* selector = At(board, "TBTHexInput", 1000, 5200);
        TIOBauteil* digit = At(board, "TBTHexDisplay", 3000, 5200);
        for (Integer bit = 0; bit < 4; ++bit)
            Route(board, selector->Outputs[3 - bit], 1800 + 60 * bit, digit->Inputs[bit]);

        auto* tableElement = Element<TTabelle>(board, "TBTTabelle");
        ASSERT_NE(tableElement, nullptr);
        tableElement->SetKanal(3);
        tableElement->Grid->SetCell(0, 0, "U1");
        tableElement->ColumnFormats[2].Decimals = 3;
        Element<THexInput>(board, "TBTHexInput")->Vorgabe = 3;
        Element<TFP_Str_Edit>(board, "TBTStrEdit")->Vorgabe = "start";
        Element<TASCII_Display>(board, "TBTASCII_Display")->FieldFont.Color = 0x0000FF;

        board.PrepareSimulation();
        for (Integer bit = 0; bit < 8; ++bit)
            EXPECT_EQ(terminal->Inputs[bit].Source, &keyboard->Outputs[8 - bit]) << bit;
        EXPECT_EQ(table->Inputs[3].Source, &keyboard->Outputs[0]);
        for (Integer i = 0; i < 3; ++i)
            EXPECT_EQ(table->Inputs[i].Source->WiredGroup.size(), 1u) << i;
        board.StopSimulation();

        before = Run(board);
        EXPECT_EQ(before.Terminal, (std::vector<AnsiString>{"Hi", "!"}));
        EXPECT_EQ(before.TableRows, 5);
        const auto& formats = tableElement->ColumnFormats;
        EXPECT_EQ(before.FirstRow, (std::vector<AnsiString>{formats[0].FormatNumber(1.5), formats[1].FormatNumber(3),
                                                             formats[2].FormatNumber(4.5)}));
        EXPECT_NE(before.FirstRow[2], before.FirstRow[0]);
        EXPECT_EQ(before.Text, "accepted");
        EXPECT_EQ(before.Digit, 2);
        // After Stop: the terminal and the table are empty.
        EXPECT_TRUE(Element<TASCII_Display>(board, "TBTASCII_Display")->IsEmpty());
        EXPECT_EQ(tableElement->Grid->RowCount(), 2);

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
    auto* table = Element<TTabelle>(board, "TBTTabelle");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Kanal, 3);
    EXPECT_EQ(table->Grid->Cell(0, 0), "U1");
    EXPECT_EQ(table->ColumnFormats[2].Decimals, 3);
    EXPECT_EQ(Element<THexInput>(board, "TBTHexInput")->Vorgabe, 3);
    EXPECT_EQ(Element<TFP_Str_Edit>(board, "TBTStrEdit")->Vorgabe, "start");
    EXPECT_EQ(Element<TASCII_Display>(board, "TBTASCII_Display")->FieldFont.Color, 0x0000FFu);
    // The hex selector starts from the digit it had; stepped twice again.
    Element<THexInput>(board, "TBTHexInput")->SetStand(0);
    EXPECT_EQ(Run(board), before);
    form.SaveProject(Program() + "Kopie.prj");
    EXPECT_EQ(ReadFile("Kopie.prj"), ReadFile("Texte.prj"));
}

} // namespace
