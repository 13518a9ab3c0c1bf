/*
 * Links two components to their front-panel elements and draws their bodies. The display is driven
 * by the simulation: Calculate compares the input text with the shown one and passes on a change.
 * The entry works the other way round: ResetForStart installs a callback, and TextChanged later
 * carries the accepted text to the output. Both look up the element interface at each use, so a
 * missing element ends in a skipped action.
 */
#include "components/strings/BT_StrPanel.h"

#include "engine/AnsiLiteral.h"
#include "engine/PanelInterfaces.h"
#include "engine/SelectionColor.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"

namespace {

const TComponentRow StrPanelRowTable[] = {
    {.Class = RowClass<TBTStrDisplay>("TBTStrDisplay"), .TypeName = {"$Display", "$Display", "$Afficheur"},
     .Designator = "$DSP", .HelpContext = 18042, .Inputs = {.Count = 1, .Names = "$"}, .Outputs = {},
     .ElementClass = "TTDisplay"},
    {.Class = RowClass<TBTStrEdit>("TBTStrEdit"), .TypeName = {"$Eingabe", "$Edit", "$Entrée"_ansi},
     .Designator = "$EDT", .HelpContext = 18180, .Inputs = {}, .Outputs = {.Count = 1, .Names = "$"},
     .ElementClass = "TFP_Str_Edit"},
};

TPoint BodyCentre(const TIOBauteil& component)
{
    const TRect& body = component.BodyRect;
    return {body.Left + body.Width() / 2, body.Top + body.Height() / 2};
}

} // namespace

TRowList StrPanelRows()
{
    return RowList(StrPanelRowTable);
}

// ---- Display

ITextDisplayElement* TBTStrDisplay::Display() const
{
    // The cast gives null both for a missing element and for one without this interface, so
    // callers need a single test.
    return dynamic_cast<ITextDisplayElement*>(PanelElement);
}

void TBTStrDisplay::ResetForStart()
{
    if (ITextDisplayElement* display = Display())
        display->SetNDUserText(IdleText);
}

void TBTStrDisplay::Calculate()
{
    ITextDisplayElement* display = Display();
    if (!display)
        return;
    const AnsiString text = InputString(0);
    if (text != display->NDUserText())
        display->SetNDUserText(text);
}

void TBTStrDisplay::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TPoint c = BodyCentre(*this);
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = FigureColor();
    canvas.Brush.Style = TBrushStyle::bsSolid;
    // Selection changes the fill of the box; the frame takes its colour from FigureColor.
    canvas.Brush.Color = Selected ? SelectionColor : 0x808080;
    canvas.Rectangle(c.X - 35, c.Y - 32, c.X + 35, c.Y + 6);
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 25;
    canvas.Font.Style = fsBold;
    canvas.Font.Color = 0xC0C0C0;
    // A clear brush keeps the text from painting its own background over the filled box. The solid
    // brush and the thin pen are restored afterwards because canvas settings outlast this method.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(c.X - 23, c.Y - 26, "$STR");
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Pen.Width = 1;
}

// ---- Entry

ITextEntryElement* TBTStrEdit::Entry() const
{
    return dynamic_cast<ITextEntryElement*>(PanelElement);
}

void TBTStrEdit::ResetForStart()
{
    ITextEntryElement* entry = Entry();
    if (!entry)
        return;
    // The handler goes in before AcceptInput, so a text announced during that call already reaches
    // the output. It holds a plain pointer to this component and must not be called after the
    // component is gone.
    entry->SetOnSetWert([this] { TextChanged(); });
    entry->AcceptInput();
}

void TBTStrEdit::TextChanged()
{
    ITextEntryElement* entry = Entry();
    if (entry)
        SetOutputString(0, entry->AcceptedText());
}

void TBTStrEdit::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TPoint c = BodyCentre(*this);
    const TColor colour = FigureColor();
    canvas.Pen.Color = colour;
    canvas.Font.Name = "ARIAL";
    canvas.Font.Height = 35;
    canvas.Font.Style = 0;
    canvas.Font.Color = colour;
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.TextOut(c.X - 35, c.Y - 24, "$EDT");
    // Undoes the clear brush set for the text, so that later fills on this canvas are solid.
    canvas.Brush.Style = TBrushStyle::bsSolid;
}
