/*
 * Compares one analog input with a stored threshold and sets a logic output, with no hysteresis
 * and no memory of the previous state. The settings sheet edits the threshold, the hint shows it
 * and the file record carries it. Calculate reads it afresh on each call, so an edit takes effect
 * at the next one.
 */
#include "components/analog/BT_Trigger.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

namespace {

const TComponentRow TriggerRowTable[] = {
    {.Class = RowClass<TBTTrigger>("TBTTrigger"),
     .TypeName = {"Trigger", "Trigger", "Trigger"},
     .Designator = "TRG",
     .HelpContext = 18415,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = "E"},
     .Outputs = {.Count = 1, .Names = "A"}},
};

} // namespace

TRowList TriggerRows()
{
    return RowList(TriggerRowTable);
}

TBTTrigger::TBTTrigger(const TComponentRow& row) : TAnalogBT(row) {}

void TBTTrigger::Calculate()
{
    // With a threshold of 2.5 an input of 2.6 gives high; a NaN input compares false and gives
    // low.
    SetOutputLogic(0, InputValue(0) > Schwelle);
}

void TBTTrigger::ResetForStart()
{
    SetOutputLogic(0, false);
}

AnsiString TBTTrigger::GetHintText()
{
    return TAnalogBT::GetHintText() + "\r= " + ValueToStr(Schwelle);
}

Integer TBTTrigger::EditProperties()
{
    TSettingsSheet sheet(*this);
    AnsiString threshold = ValueToStr(Schwelle);
    sheet.Props().AddNumber(Translate("Schwelle"), threshold, 0, 64, IsValueText);
    const Integer result = sheet.Show();
    // The sheet works on the text, so the number is taken from it only after Show has returned.
    Schwelle = EditedValue(Schwelle, threshold);
    return result;
}

void TBTTrigger::WriteData(TStream& stream, TWriter& writer)
{
    // The threshold is stored without a tag or length, so this order and size must match ReadData
    // exactly.
    TAnalogBT::WriteData(stream, writer);
    Byte bytes[ExtendedSize];
    ExtendedToBytes(Schwelle, bytes);
    writer.Write(bytes, ExtendedSize);
}

void TBTTrigger::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    Byte bytes[ExtendedSize];
    reader.Read(bytes, ExtendedSize);
    Schwelle = ExtendedFromBytes(bytes);
}

// A pulse: its lead-in low on the left, its lead-out high on the right.
void TBTTrigger::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = CentreX(), cy = CentreY();
    const TColor colour = FigureColor();
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Color = colour;
    canvas.Pen.Width = 2;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.SetColor(colour);
    canvas.Rectangle(cx - 8, cy - 29, cx + 8, cy + 2);
    canvas.Polyline({{cx - 8, cy + 1}, {cx - 18, cy + 1}});
    canvas.Polyline({{cx + 8, cy - 29}, {cx + 18, cy - 29}});
    canvas.Pen.Width = 1;
}
