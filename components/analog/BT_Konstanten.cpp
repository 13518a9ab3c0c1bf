/*
 * Edits, draws and stores blocks that each hold one number. The shared base keeps a reference to
 * the number in the derived class, so a single dialog and a single hint serve them all, while
 * drawing and streaming stay with each class. In the stream the number follows the base part.
 */
#include "components/analog/BT_Konstanten.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

namespace {

const TComponentRow KonstantenRowTable[] = {
    {.Class = RowClass<TBTGain>("TBTGain"),
     .TypeName = {"Verstärkung"_ansi, "Gain", "Gain"},
     .Designator = "GAIN",
     .HelpContext = 18406,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = ""},
     .Outputs = {.Count = 1, .Names = ""}},
    {.Class = RowClass<TBTOffset>("TBTOffset"),
     .TypeName = {"Offset", "Offset", "Offset"},
     .Designator = "BIAS",
     .HelpContext = 18407,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = "x"},
     .Outputs = {.Count = 1, .Names = "y"}},
    {.Class = RowClass<TBTFest>("TBTFest"),
     .TypeName = {"Festwert", "Fixed value", "Valeur fixe"},
     .Designator = "FW",
     .HelpContext = 18440,
     .HasDialog = true,
     .Inputs = {.Count = 0},
     .Outputs = {.Count = 1, .Names = ""}},
};

} // namespace

// The reference is bound before the derived member it names has been constructed, so this
// constructor must not read or write value_. The pointer to the term is kept without copying the
// text, which has to live as long as the block.
TKonstanteBT::TKonstanteBT(const TComponentRow& row, Extended& value, const char* rowTerm, bool translated)
    : TAnalogBT(row), value_(value), rowTerm_(rowTerm), translated_(translated)
{
}

// The row holds the number as ValueToStr shows it; whatever the result, the
// number is read back from the row (after Cancel the unchanged text).
Integer TKonstanteBT::EditProperties()
{
    TSettingsSheet sheet(*this);
    AnsiString text = ValueToStr(value_);
    sheet.Props().AddNumber(translated_ ? Translate(rowTerm_) : AnsiString(rowTerm_), text, 0, 64, IsValueText);
    const Integer result = sheet.Show();
    value_ = EditedValue(value_, text);
    return result;
}

// Reads through value_, so the hint shows the number as it is now, in the same notation as the
// edit row.
AnsiString TKonstanteBT::GetHintText()
{
    return TAnalogBT::GetHintText() + CR + "= " + ValueToStr(value_);
}

TBTGain::TBTGain(const TComponentRow& row) : TKonstanteBT(row, Gain, "Verstärkung"_ansi, true) {}

void TBTGain::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = CentreX();
    const Integer c = CentreY() - 2;
    // The triangle points the way the signal runs. With cx = 50 its base is at 38 and its tip at
    // 62; mirrored, the two change places.
    const Integer back = Mirrored ? cx + 12 : cx - 12;
    const Integer tip = Mirrored ? cx - 12 : cx + 12;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = FigureColor();
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Polygon({TPoint{back, c - 12}, TPoint{tip, c}, TPoint{back, c + 12}});
    DrawCentredText(canvas, ShortValueText(Gain), 25, cx, BodyRect.Top + 1);
}

void TBTGain::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    writer.WriteFloat(Gain);
}

// Has to take the number after the base part, as WriteData puts it there.
void TBTGain::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    Gain = reader.ReadFloat();
}

TBTOffset::TBTOffset(const TComponentRow& row) : TKonstanteBT(row, Offset, "Offset", false) {}

void TBTOffset::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    // Zero and positive offsets get a plus sign, so that the symbol reads as something added; a
    // negative one gets no prefix here.
    const AnsiString text = (Offset >= 0 ? "+" : "") + ShortValueText(Offset);
    DrawCentredText(canvas, text, 25, CentreX(), CentreY() - 14);
}

void TBTOffset::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    writer.WriteFloat(Offset);
}

void TBTOffset::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    Offset = reader.ReadFloat();
}

// Replaces the designator from the row, which knows only "FW", with the one for the language in
// use.
TBTFest::TBTFest(const TComponentRow& row) : TKonstanteBT(row, Value, "Wert", true)
{
    Designator = ByLanguage("FW", "FV", "VF");
}

void TBTFest::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawCentredText(canvas, ShortValueText(Value), 30, CentreX(), CentreY() - 32);
}

// Stores the raw bytes of the extended number instead of calling WriteFloat as the other two
// blocks do. ReadData must take the same ExtendedSize bytes, or whatever follows in the stream
// would be read from the wrong place.
void TBTFest::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    Byte bytes[ExtendedSize];
    ExtendedToBytes(Value, bytes);
    writer.Write(bytes, ExtendedSize);
}

void TBTFest::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    Byte bytes[ExtendedSize];
    // The bytes are collected first and converted afterwards, the reverse of WriteData.
    reader.Read(bytes, ExtendedSize);
    Value = ExtendedFromBytes(bytes);
}

TRowList KonstantenRows()
{
    return RowList(KonstantenRowTable);
}
