/*
 * Puts the text of a jump on the same board onto its own output, linked by equal captions.
 * ResetForStart looks the jump up and keeps a plain pointer to it, and Calculate only reads
 * through that pointer. A caption changed in the dialog therefore takes effect at the next start.
 */
#include "components/analog/BT_Jump_Target.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Jump.h"
#include "engine/Language.h"
#include "engine/Platine.h"
#include "platform/Canvas.h"

namespace {

// The type names are empty because GetTypeName builds the name from translated terms.
const TComponentRow JumpTargetRowTable[] = {
    {.Class = RowClass<TBTJumpTarget>("TBTJumpTarget"),
     .TypeName = {"", "", ""},
     .Designator = "JMPT",
     .HelpContext = 18532,
     .HasDialog = true,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 1, .Names = "$"}},
};

} // namespace

TBTJumpTarget::TBTJumpTarget(const TComponentRow& row) : TAnalogBT(row)
{
    Caption = "?";
}

TBTJumpTarget::~TBTJumpTarget() = default;

AnsiString TBTJumpTarget::GetTypeName() const
{
    return Translate("Sprung") + " (" + Translate("Ziel") + ")";
}

// Source is cleared first, so no pointer from an earlier run survives when the board or a matching
// jump is gone. The loop runs on after a match, and a later one replaces it.
void TBTJumpTarget::ResetForStart()
{
    Source = nullptr;
    if (!Board)
        return;
    Board->ListJumps();
    for (TBTJump* jump : Board->JumpList())
        if (jump->GetCaption() == GetCaption())
            Source = jump;
}

// Without a source the output is left as it is.
void TBTJumpTarget::Calculate()
{
    if (Source)
        SetOutputString(0, Source->JumpText);
}

void TBTJumpTarget::Draw(TCanvas& canvas)
{
    // The output pin without its "$" label: the arrow says what it carries.
    for (const TBauteilPin& pin : Outputs) {
        // A copy, so the component's own pin keeps its name.
        TBauteilPin unnamed = pin;
        unnamed.Name = "";
        DrawPin(canvas, unnamed, false);
    }
    TBTJump::DrawArrow(*this, canvas);
}

TRect TBTJumpTarget::GetBounds() const
{
    TRect r = TAnalogBT::GetBounds();
    r.Top += 20;
    r.Bottom -= 20;
    return r;
}

// The combo starts at the first jump with the present caption, or at -1 if there is none. Only
// result 1 changes the caption, and with no valid entry it becomes "?", the same placeholder the
// constructor sets.
Integer TBTJumpTarget::EditProperties()
{
    TSettingsSheet sheet(*this, GetTypeName());
    TPropScrollbox::TStrings captions;
    Integer entry = -1;
    if (Board) {
        Board->ListJumps();
        for (const TBTJump* jump : Board->JumpList()) {
            if (entry < 0 && jump->GetCaption() == GetCaption())
                entry = static_cast<Integer>(captions.size());
            captions.push_back(jump->GetCaption());
        }
    }
    sheet.Props().AddCombo(Translate("Sprung"), entry, captions, 100);
    const Integer result = sheet.Dialog().ShowModal();
    if (result == 1)
        SetCaption(entry >= 0 && entry < static_cast<Integer>(captions.size()) ? captions[entry] : AnsiString("?"));
    return result;
}

TRowList JumpTargetRows()
{
    return RowList(JumpTargetRowTable);
}
