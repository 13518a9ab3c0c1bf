/*
 * Puts the number accepted in a panel input field on output 0 of the component. ResetForStart
 * hands the element a callback and makes it accept its present text; after that, ValueAccepted
 * runs on the element's report and copies its Value. Drawing goes its own way: DrawLiveState
 * compares the edit's text with ShownText and redraws the symbol when the two differ.
 */
#include "panel/elements/BT_NumEingabe.h"

#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/SelectionColor.h"
#include "panel/elements/FP_NumEingabe.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "ui/controls/UCLEdit.h"

namespace {

const TComponentRow Inputs[] = {
    {.Class = RowClass<TNumEingabeBT>("TBTNumEingabe"),
     .TypeName = {"Numerisches\rEingabefeld", "Numeric\rinput", "Entr\xE9" "e\rnum\xE9rique"},
     .HelpContext = 18160,
     .Outputs = {.Count = 1, .Names = "A"},
     .ElementClass = "TNumEingabe"},
};

constexpr TColor Silver = 0xC0C0C0;

} // namespace

TRowList NumEingabeRows()
{
    return RowList(Inputs);
}

TNumEingabeBT::TNumEingabeBT(const TComponentRow& row) : TElementBT(row)
{
    Designator = ByLanguage("NE", "NI", "EN");
}

void TNumEingabeBT::ValueAccepted()
{
    if (const TNumEingabe* input = Element())
        SetOutputValue(0, input->Value);
}

void TNumEingabeBT::ResetForStart()
{
    TNumEingabe* input = Element();
    if (!input)
        return;
    // Bound before AcceptInput, so that the acceptance below already finds the handler and the
    // output gets its starting value.
    input->OnSetWert = WhileAlive([this](TNumEingabe*) { ValueAccepted(); });
    input->AcceptInput();
}

void TNumEingabeBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = FigureColor();
    canvas.Brush.SetColor(Selected ? SelectionColor : clBlack);
    canvas.Rectangle(cx - 36, cy - 30, cx + 36, cy + 2);
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 30;
    canvas.Font.Style = 0;
    canvas.Font.Color = ShowComponentStates ? clLime : Silver;
    // At most five characters are drawn, so "123.456" appears as "123.4"; without live states a
    // fixed sample stands in.
    canvas.TextOut(cx - 32, cy - 30, ShowComponentStates ? AnsiLeftStr(ShownText, 5) : AnsiString("1.234"));
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

void TNumEingabeBT::DrawLiveState(TCanvas& canvas)
{
    if (const TNumEingabe* input = Element()) {
        if (AnsiString text = QStringToAnsi(input->Edit->GetText()); text != ShownText) {
            // Stored before Draw, which takes its text from ShownText.
            ShownText = std::move(text);
            Draw(canvas);
        }
    }
    TGrundBT::DrawLiveState(canvas);
}
