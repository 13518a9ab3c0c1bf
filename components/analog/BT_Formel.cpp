#include "components/analog/BT_Formel.h"

#include "components/analog/Formel_Berechnung.h"
#include "dialogs/DLG_Default.h"
#include "engine/AnsiLiteral.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

#include <algorithm>

namespace {

const TComponentRow FormelRowTable[] = {
    {.Class = RowClass<TBTFormel>("TBTFormel"),
     .TypeName = {"Formel\runiversell", "Formula", "Formule"},
     .Designator = "FRM",
     .HelpContext = 18500,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Min = 1, .Max = TBTFormel::MaxInputs},
     .Outputs = {.Count = 1, .Names = "A"}},
};

const TSettingField FormelSettings[] = {
    {.Caption = "Eingänge"_ansi, .Pins = &TComponentRow::Inputs},
    {.Caption = "Formel", .Text = SettingOf<TBTFormel, &TBTFormel::Formula>, .Width = 250},
};

} // namespace

std::span<const TSettingField> TBTFormel::Settings()
{
    return FormelSettings;
}

TBTFormel::TBTFormel(const TComponentRow& row) : TAnalogBT(row) {}

void TBTFormel::ResetForStart()
{
    SetOutputValue(0, 0.0L);
    LastEvaluated.clear();
    Program.Forget();
}

// A value that is no finite number has no number text: the formula then
// gives the error value.
void TBTFormel::Calculate()
{
    const Integer count = std::min(InputCount, MaxInputs);
    Extended inputs[MaxInputs];
    for (Integer i = 0; i < count; ++i)
        inputs[i] = InputValue(i);
    Extended value = 0;
    switch (Program.Evaluate(Formula, count, inputs, value)) {
    case TFormelProgramm::TResult::Unchanged: return;
    case TFormelProgramm::TResult::Value:
        LastEvaluated.clear();
        SetOutputValue(0, value);
        return;
    case TFormelProgramm::TResult::Error:
        LastEvaluated.clear();
        SetOutputValue(0, ErrorValue);
        return;
    case TFormelProgramm::TResult::Text: break;
    }
    bool numbers = true;
    AnsiString work = FormulaWithInputs(Formula, count, inputs, numbers);
    // Compared after normalising: a text normalising changes (every value of
    // 0 or more brings a blank) is not evaluated again in every step.
    NormalizeFormulaSigns(work);
    if (work.empty() || work == LastEvaluated)
        return;
    const AnsiString result = numbers ? EvaluateFormula(work) : "#";
    LastEvaluated = work;
    SetOutputValue(0, result[0] == '#' ? ErrorValue : FormulaTextValue(result));
}

void TBTFormel::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    if (InputCount == 1)
        DrawFigureText(canvas, "F", 52, CentreX() - 18, CentreY() - 38);
    else
        DrawFigureText(canvas, "F", 80, CentreX() - 20, CentreY() - 50);
}

// Whatever the result, the formula is stored in upper case with "." for ","
// and the input count follows the spin (shown only while stopped).
Integer TBTFormel::EditProperties()
{
    TSettingsSheet sheet(*this);
    const Integer result = ShowSettingRows(sheet, *this, Settings());
    for (char& c : Formula) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c == ',')
            c = '.';
    }
    return result;
}

AnsiString TBTFormel::GetHintText()
{
    AnsiString text = TAnalogBT::GetHintText();
    if (!Formula.empty())
        text += CR + Formula;
    return text;
}

void TBTFormel::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    WriteSettingFields(*this, Settings(), writer);
}

void TBTFormel::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    ReadSettingFields(*this, Settings(), reader);
}

TRowList FormelRows()
{
    return RowList(FormelRowTable);
}
