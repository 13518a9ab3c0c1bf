/*
 * Records the channel inputs as rows in the grid of a panel table. The last two inputs are the
 * controls: Calculate clears the grid or calls AddRow according to them, and the element can
 * request a row itself through the callback bound in ResetForStart. The input count has to stay at
 * the element's channel count plus 2, which EditProperties keeps up by setting both.
 */
#include "panel/elements/BT_Tabelle.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/ClockTexts.h"
#include "engine/SelectionColor.h"
#include "panel/elements/FP_Tabelle.h"
#include "panel/elements/StringGrid.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Colors.h"

#include <algorithm>

namespace {

const TComponentRow TabelleRowTable[] = {
    {.Class = RowClass<TTabelleBT>("TBTTabelle"),
     .TypeName = {"Tabelle", "Table", "Table"},
     .Designator = "TAB",
     .HelpContext = 18060,
     .HasDialog = true,
     .Inputs = {.Count = 3, .Min = 3, .Max = TTabelle::MaxKanal + 2},
     .ElementClass = "TTabelle"},
};

} // namespace

TRowList TabelleRows()
{
    return RowList(TabelleRowTable);
}

void TTabelleBT::InputsCreated()
{
    // With five inputs the channels are "E1" to "E3", "|Add" has index 3 and "/RST" index 4. The
    // controls move when the count changes, so Calculate finds them from the end.
    for (Integer i = 0; i < InputCount - 2; ++i)
        Inputs[i].Name = "E" + std::to_string(i + 1);
    if (InputCount >= 2) {
        Inputs[InputCount - 2].Name = "|Add";
        Inputs[InputCount - 1].Name = "/RST";
    }
}

void TTabelleBT::Calculate()
{
    TTabelle* table = Element();
    if (!table) [[unlikely]]
        return;
    const Integer n = InputCount;
    const bool add = InputLogic(n - 2);
    // The reset is tested first and wins over an edge in the same step. LastAdd is updated either
    // way, so an edge that falls during a reset is not made up for later.
    if (!InputLogic(n - 1))
        table->ClearRows();
    else if (LastAdd && !add)
        AddRow();
    LastAdd = add;
}

void TTabelleBT::ResetForStart()
{
    TTabelle* table = Element();
    // Starting from false, a low "|Add" in the first step is no falling edge and adds no row.
    LastAdd = false;
    if (!table)
        return;
    table->ClearRows();
    table->OnAddRow = WhileAlive([this](TTabelle*) { AddRow(); });
}

void TTabelleBT::AddRow()
{
    TTabelle* table = Element();
    if (!table)
        return;
    TMyStringGrid& grid = *table->Grid;
    // Row 0 is left alone; row 1 is the oldest record. At 30,000 rows it goes before the append,
    // which brings the count back to 30,000.
    if (grid.RowCount() >= MaxRows)
        grid.DeleteRow(1);
    // A cleared grid still has a blank row 1, which takes the first record instead of staying
    // empty above it. Cell takes the column first, then the row.
    if (!grid.Cell(0, 1).empty())
        grid.SetRowCount(grid.RowCount() + 1);
    const Integer row = grid.RowCount() - 1;
    // A table whose element has more channels than the component has
    // inputs (a damaged file) fills the columns it has inputs for.
    const Integer channels = std::min(table->Kanal, InputCount - 2);
    for (Integer c = 0; c < channels; ++c) {
        const TFormat& format = table->ColumnFormats[static_cast<std::size_t>(c)];
        grid.SetCell(c, row,
                     format.Options.Contains(TFormatOption::Unformatted)
                         ? format.FormatText(InputString(c))
                         : format.FormatNumber(static_cast<double>(InputValue(c))));
    }
    // The clock is read once, so time and date belong to the same instant even around midnight.
    const TDateTime now = Now();
    grid.SetCell(table->Kanal, row, LongTimeText(now));
    grid.SetCell(table->Kanal + 1, row, ShortDateText(now));
    // With 30 rows and 10 visible the top row becomes 20; with 3 rows the difference is negative
    // and is held at 0.
    grid.SetTopRow(std::max(0, grid.RowCount() - grid.VisibleRowCount()));
}

Integer TTabelleBT::EditProperties()
{
    TTabelle* table = Element();
    TSettingsSheet sheet(*this, GetTypeName());
    std::vector<AnsiString> items;
    for (Integer n = 1; n <= TTabelle::MaxKanal; ++n)
        items.push_back(std::to_string(n));
    // The combo counts from 0 and the channels from 1, so 4 channels are index 3. The 1 is added
    // back after the dialog, and the clamp turns an index of -1 into one channel.
    Integer index = (table ? table->Kanal : InputCount - 2) - 1;
    sheet.Props().AddCombo(Translate("Kanäle"_ansi), index, items, 64);
    // The channel count only: no name or run-time options.
    const Integer result = sheet.Dialog().ShowModal();
    const Integer channels = std::clamp(index + 1, 1, static_cast<Integer>(TTabelle::MaxKanal));
    if (table)
        table->SetKanal(channels);
    SetInputCount(channels + 2);
    return result;
}

void TTabelleBT::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TRect& body = BodyRect;
    const Integer cx = body.Left + body.Width() / 2, cy = body.Top + body.Height() / 2;
    const TRect grid{cx - 36, cy - 30, cx + 36, cy + 30};
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 1;
    canvas.Pen.Color = Selected ? SelectionColor : clBlack;
    canvas.Brush.SetColor(clWhite);
    canvas.Rectangle(grid);
    canvas.Brush.SetColor(FigureColor());
    canvas.Rectangle(grid.Left, grid.Top, grid.Right, grid.Top + 12);
    for (Integer x = grid.Left + 24; x < grid.Right; x += 24) {
        canvas.MoveTo(x, grid.Top);
        canvas.LineTo(x, grid.Bottom);
    }
    // The filled heading already ends with a line at 12, so the row lines follow at 24, 36 and 48
    // of the 60 units.
    for (Integer y = grid.Top + 24; y < grid.Bottom; y += 12) {
        canvas.MoveTo(grid.Left, y);
        canvas.LineTo(grid.Right, y);
    }
}
