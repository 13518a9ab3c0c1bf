/*
 * Brings the choice made in two panel lists to output pins, as text and as a number. For the
 * selection list the number of outputs is itself the mode: two mean analog, three or more mean
 * digital, and no separate flag exists. Whatever changes the output count therefore changes the
 * mode too, and pin names, fitting and Calculate all follow from it. The settings list has fixed
 * pins and keeps no state of its own.
 */
#include "panel/elements/BT_Auswahlliste.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "engine/SelectionColor.h"
#include "panel/elements/FP_Auswahlliste.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "ui/controls/UCLComboBox.h"

namespace {

constexpr TColor Silver = 0xC0C0C0;

// In the registration order.
const TComponentRow Lists[] = {
    {.Class = RowClass<TAuswahllisteBT>("TBTAuswahlliste"),
     .TypeName = {"Auswahlliste\rhexadezimal", "HEX selection", "S\xE9lection HEX"},
     .Designator = "LI",
     .HelpContext = 18125,
     .HasDialog = true,
     .Outputs = {.Count = 5, .Min = 2, .Max = TAuswahllisteBT::MaxOutputs},
     .ElementClass = "TAuswahlliste"},
    {.Class = RowClass<TSetlisteBT>("TBTSetliste"),
     .TypeName = {"Setliste", "Set list", "Liste de r\xE9glages"},
     .Designator = "SL",
     .HelpContext = 18140,
     .Outputs = {.Count = 2, .Names = "$,i"},
     .ElementClass = "TSetliste"},
};

// Leaves the brush solid and the font style plain again, but not the font's name, height or
// colour.
void Legend(TCanvas& canvas, Integer x, Integer y, const char* text)
{
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 32;
    canvas.Font.Style = fsBold;
    canvas.Font.Color = clGray;
    canvas.TextOut(x, y, text);
    canvas.Font.Style = 0;
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

} // namespace

TRowList AuswahllisteRows()
{
    return RowList(Lists);
}

// ---- The selection list

void TAuswahllisteBT::SetPanelElement(IFP_Element* element)
{
    // The base call comes first, so that Element() below gives the newly attached list.
    TElementBT::SetPanelElement(element);
    if (TAuswahlliste* list = Element())
        list->OnItemsChanged = WhileAlive([this](TAuswahlliste*) { FitOutputs(); });
}

void TAuswahllisteBT::OutputsCreated()
{
    const Integer n = OutputCount;
    if (n == 0)
        return;
    Outputs[0].Name = "$";
    if (n == 2) {
        Outputs[1].Name = "Z";
        return;
    }
    // The highest bit comes first: five outputs are named $, D3, D2, D1, D0.
    for (Integer k = 1; k < n; ++k)
        Outputs[k].Name = "D" + std::to_string(n - 1 - k);
}

void TAuswahllisteBT::FitOutputs()
{
    const TAuswahlliste* list = Element();
    if (AnalogMode() || !list)
        return;
    // Starting again from two bits lets the pins shrink as well as grow, and never reaches the
    // count of two that would mean analog. Five items: 5 > 4 adds an output, 5 > 8 does not, which
    // leaves four outputs, three of them bits.
    SetOutputCount(3);
    const long long items = list->Combo->ItemCount();
    while (OutputCount < MaxOutputs && items > (1LL << (OutputCount - 1)))
        SetOutputCount(OutputCount + 1);
}

Integer TAuswahllisteBT::EditProperties()
{
    TSettingsSheet sheet(*this, GetTypeName());
    TPropScrollbox& props = sheet.Props();
    Integer mode = AnalogMode() ? 1 : 0;
    props.AddCombo(Translate("Ausgang"), mode, {Translate("Digital"), Translate("Analog")}, 120);
    // The output kind only: no name or run-time options.
    const Integer result = sheet.Dialog().ShowModal();
    // A mode left as it was keeps the pins (and their wires).
    if (result == 1 && mode != (AnalogMode() ? 1 : 0)) {
        if (mode == 1) {
            SetOutputCount(2);
        } else {
            // Needed before the fitting: with two outputs still present FitOutputs would take the
            // component for analog and return.
            SetOutputCount(3);
            FitOutputs();
        }
    }
    // The dialog's result goes back unchanged, whether or not the pins were altered.
    return result;
}

void TAuswahllisteBT::ResetForStart()
{
    if (TAuswahlliste* list = Element()) {
        // At least one row, even for an empty list.
        list->Combo->setMaxVisibleItems(std::max(list->Combo->ItemCount(), 1));
        SetOutputString(0, list->Text());
    }
    // No item has this index, so a chosen item, the first one (0) included, is written in the
    // first step.
    LastIndex = -1;
}

void TAuswahllisteBT::Calculate()
{
    const TAuswahlliste* list = Element();
    if (!list) [[unlikely]]
        return;
    // Text and number are written together, only when the index differs from the last one written.
    PushOnChange(LastIndex, list->ItemIndex, [this, list](Integer i) {
        SetOutputString(0, list->Text());
        if (AnalogMode()) {
            SetOutputValue(1, i);
            return;
        }
        // The last output carries bit 0; nothing chosen (-1) sets every bit.
        const Integer n = OutputCount;
        // k counts pins from the end: with five outputs, index 5 (binary 0101) sets outputs 4 and
        // 2 and clears 3 and 1. The unsigned cast turns -1 into all ones before the shift.
        for (Integer k = 1; k < n; ++k)
            SetOutputLogic(n - k, ((static_cast<unsigned>(i) >> (k - 1)) & 1u) != 0);
    });
}

void TAuswahllisteBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = FigureColor();
    canvas.Brush.SetColor(Selected ? SelectionColor : Silver);
    canvas.Rectangle(cx - 26, cy - 55, cx + 26, cy + 7);
    canvas.Pen.Color = SymbolColor;
    // The tip points down, as Y grows downwards.
    canvas.Polygon({TPoint{cx - 20, cy - 40}, TPoint{cx + 20, cy - 40}, TPoint{cx, cy - 5}});
    canvas.Pen.Width = 1;
    Legend(canvas, cx - 28, cy + 10, "HEX");
}

// ---- The settings list

void TSetlisteBT::PrepareRun()
{
    if (TSetliste* list = Element())
        list->RefreshList();
}

void TSetlisteBT::Calculate()
{
    const TSetliste* list = Element();
    if (!list) [[unlikely]]
        return;
    // Written without a comparison, so there is no last value that a start would have to reset.
    SetOutputValue(1, list->SelectedIndex());
    SetOutputString(0, list->SelectedText());
}

void TSetlisteBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    Legend(canvas, cx - 28, cy - 30, "SET");
}
