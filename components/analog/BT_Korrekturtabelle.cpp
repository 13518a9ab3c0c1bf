/*
 * Sets up, draws, edits and stores a block that holds a correction table. The table lives in
 * Values, which goes to the dialog as a copy and to the stream as a record of its own behind the
 * base part.
 */
#include "components/analog/BT_Korrekturtabelle.h"

#include "components/analog/DLG_Korrekturtabelle.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/Stream.h"

#include <QCheckBox>

namespace {

const TComponentRow KorrekturtabelleRowTable[] = {
    {.Class = RowClass<TBTKorrekturtabelle>("TBTKorrekturtabelle"),
     .TypeName = {"Korrekturtabelle", "Correction table", "Table de\rcorrection"},
     .Designator = "KT",
     .HelpContext = 18410,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = "E"},
     .Outputs = {.Count = 1, .Names = "A"}},
};

// Shared by the constructor and Draw. The designator is fixed at creation, while the symbol asks
// for the language at each drawing.
const char* TableDesignator()
{
    return ByLanguage("KT", "CT", "TC");
}

} // namespace

TBTKorrekturtabelle::TBTKorrekturtabelle(const TComponentRow& row) : TAnalogBT(row)
{
    Designator = TableDesignator();
}

void TBTKorrekturtabelle::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFigureText(canvas, TableDesignator(), 40, CentreX() - 32, CentreY() - 34);
}

// The form works on a copy: only OK hands the table and the flag back.
Integer TBTKorrekturtabelle::EditProperties()
{
    TKorrekturtabelleDlg dlg;
    dlg.SetCaption(GetCaption());
    dlg.Values = Values;
    dlg.cb_RuntimeEdit->setChecked(RuntimeAdjustable);
    // Hidden while a simulation runs or in run-only mode. The box still holds the state set above,
    // so OK then hands back the flag unchanged.
    dlg.cb_RuntimeEdit->setVisible(!SimulationRunning && !RunOnlyMode);
    const Integer result = dlg.ShowModal();
    if (result == mrOk) {
        RuntimeAdjustable = dlg.cb_RuntimeEdit->isChecked();
        Values = dlg.Values;
    }
    return result;
}

void TBTKorrekturtabelle::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    Values.WriteTo(writer);
}

// Reads the base part first and then the table, the order in which WriteData stores them.
void TBTKorrekturtabelle::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    Values.ReadFrom(reader);
}

TRowList KorrekturtabelleRows()
{
    return RowList(KorrekturtabelleRowTable);
}
