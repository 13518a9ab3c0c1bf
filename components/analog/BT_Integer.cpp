/*
 * Converts, combines, splits and tests integers that travel between blocks as floating-point pin
 * values. A Calculate reads its pins, computes from them and the block's settings alone, and
 * writes the outputs in the same step, so nothing is carried from one step to the next. The
 * settings come from the property sheet or from ReadData. In the stream the base part comes first
 * and the block's own fields follow, and reading has to keep that order. The row table at the top
 * ties each class to its pins, whose order gives the indexes used in Calculate.
 */
#include "components/analog/BT_Integer.h"

#include "components/analog/AnalogMath.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

#include <cmath>

namespace {

constexpr TPinSide OneInt{.Count = 1, .Names = "INT"};

// Pin names stand in index order, and the two byte blocks run in opposite directions: output 0 of
// the splitter is B3, while input 0 of the joiner is B0. Changing an order here means changing the
// shifts in the matching Calculate.
const TComponentRow IntegerRowTable[] = {
    {.Class = RowClass<TBTIntConv>("TBTIntConv"),
     .TypeName = {"Integer Format", "Integer Format", "Integer Format"},
     .Designator = "INTC",
     .HelpContext = 18465,
     .HasDialog = true,
     .Inputs = OneInt,
     .Outputs = OneInt},
    {.Class = RowClass<TBTIntOp>("TBTIntOp"),
     .TypeName = {"Integer Operation", "Integer Operation", "Integer Operation"},
     .Designator = "INTOP",
     .HelpContext = 18465,
     .HasDialog = true,
     .Inputs = {.Count = 2, .Names = "INT,INT"},
     .Outputs = OneInt},
    {.Class = RowClass<TBTIntToBytes>("TBTIntToBytes"),
     .TypeName = {"Integer to Bytes", "Integer to Bytes", "Integer to Bytes"},
     .Designator = "Int2Byt",
     .HelpContext = 18465,
     .Inputs = OneInt,
     .Outputs = {.Count = 4, .Names = "B3,B2,B1,B0"}},
    {.Class = RowClass<TBTIntBit>("TBTIntBit"),
     .TypeName = {"Integer Bit", "Integer Bit", "Integer Bit"},
     .Designator = "INTBIT",
     .HelpContext = 18465,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Names = "EN"},
     .Outputs = OneInt},
    {.Class = RowClass<TBTIntCheckBit>("TBTIntCheckBit"),
     .TypeName = {"Check Bit", "Check Bit", "Check Bit"},
     .Designator = "CHKB",
     .HelpContext = 18465,
     .HasDialog = true,
     .Inputs = OneInt,
     .Outputs = {.Count = 1, .Names = "D"}},
    {.Class = RowClass<TBTIntFromBytes>("TBTIntFromBytes"),
     .TypeName = {"Bytes to Integer", "Bytes to Integer", "Bytes to Integer"},
     .Designator = "Byt2Int",
     .HelpContext = 18465,
     .Inputs = {.Count = 4, .Names = "B0,B1,B2,B3"},
     .Outputs = OneInt},
};

// The position is the value kept in Operation and in the stream. It has to match the order of the
// results in TBTIntOp::Calculate, and a new name has to raise OperationCount, which bounds the
// read.
const char* const OperationNames[] = {"AND", "OR", "NAND", "NOR", "XOR"};
constexpr Integer OperationCount = 5;

// x limited to [lo, hi]; NaN stays NaN, as the comparisons leave it.
Extended Limit(Extended x, Extended lo, Extended hi)
{
    return x < lo ? lo : x > hi ? hi : x;
}

// Works in floating point because the 32-bit formats need 2^32 = 4294967296, one more than a
// 32-bit word can hold. Powers of two are exact here.
Extended TwoTo(Integer n)
{
    return std::ldexp(1.0L, n);
}

// The index is the stored kind, which Calculate tests as a flag, so the order must stay.
const char* const IntegerKinds[] = {"Unsigned", "Signed"};

// The sheet shows each side's kind above its bits; the record holds both
// bit counts first. A format outside the lists damages the record: it would
// be read as another format nobody chose.
const TSettingField IntConvSettings[] = {
    {.Caption = "Bits", .Value = SettingOf<TBTIntConv, &TBTIntConv::InputBits>, .Min = TBTIntConv::MinBits,
     .Max = TBTIntConv::MaxBits, .Width = 80, .Literal = true, .Place = 1},
    {.Caption = "Bits", .Value = SettingOf<TBTIntConv, &TBTIntConv::OutputBits>, .Min = TBTIntConv::MinBits,
     .Max = TBTIntConv::MaxBits, .Width = 80, .Literal = true, .Place = 3},
    {.Caption = "Signed/Unsigned", .Value = SettingOf<TBTIntConv, &TBTIntConv::InputSigned>, .Items = IntegerKinds,
     .Width = 80, .Literal = true, .Heading = "Input Integer Format", .Place = 0},
    {.Caption = "Signed/Unsigned", .Value = SettingOf<TBTIntConv, &TBTIntConv::OutputSigned>, .Items = IntegerKinds,
     .Width = 80, .Literal = true, .Heading = "Output Integer Format", .Place = 2},
};

} // namespace

// Goes by OutputCount, so the same loop serves the blocks with one output and the byte splitter
// with four.
void TIntegerBT::ResetForStart()
{
    for (Integer o = 0; o < OutputCount; ++o)
        SetOutputValue(o, 0.0L);
}

void TIntegerBT::DrawSymbol(TCanvas& canvas, const AnsiString& text)
{
    TGrundBT::Draw(canvas);
    DrawCentredText(canvas, text, 30, CentreX(), CentreY() - 18);
}

// The combo works on entry itself, a reference to the caller's field, so callers copy nothing
// back. The value is the index into items, which must therefore be listed in the order of the
// stored numbers.
Integer TIntegerBT::EditCombo(const char* heading, const char* caption, Integer& entry,
                              const std::vector<AnsiString>& items)
{
    TSettingsSheet sheet(*this, GetTypeName());
    sheet.Props().AddCaption(heading);
    sheet.Props().AddCombo(caption, entry, items, 80);
    return sheet.Dialog().ShowModal();
}

// ---- Format converter --------------------------------------------------------------

TBTIntConv::TBTIntConv(const TComponentRow& row) : TIntegerBT(row) {}

// Fractions pass unrounded.
void TBTIntConv::Calculate()
{
    Extended x = InputValue(0);
    const Integer b = InputBits;
    const Integer c = OutputBits;
    if (InputSigned) {
        // Limiting to the input format comes first, so that the wrap below starts from a value
        // this format can hold.
        x = Limit(x, -TwoTo(b - 1), TwoTo(b - 1) - 1);
        // A negative number becomes the unsigned reading of the same bits in the input width: with
        // 8 bits, -1 turns into -1 + 256 = 255.
        if (!OutputSigned && x < 0)
            x += TwoTo(b);
    } else {
        x = Limit(x, 0, TwoTo(b) - 1);
    }
    if (OutputSigned) {
        // The opposite case wraps by the output width: unsigned 200 to signed 8 bits exceeds 127
        // and gives 200 - 256 = -56. One subtraction may not be enough for a wider input, so the
        // limit below still matters: 40000 - 256 = 39744 ends at 127. Between formats of the same
        // kind nothing wraps and only the limits act.
        if (!InputSigned && x > TwoTo(c - 1) - 1)
            x -= TwoTo(c);
        x = Limit(x, -TwoTo(c - 1), TwoTo(c - 1) - 1);
    } else {
        x = Limit(x, 0, TwoTo(c) - 1);
    }
    SetOutputValue(0, x);
}

void TBTIntConv::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const AnsiString in = (InputSigned ? "INT" : "UINT") + std::to_string(InputBits);
    const AnsiString out = (OutputSigned ? "INT" : "UINT") + std::to_string(OutputBits);
    DrawFigureText(canvas, in, 22, BodyRect.Left + 8, CentreY() - 34);
    // Set before TextWidth measures, so that the right-aligned text is placed by the width it has
    // at the height it is drawn in.
    canvas.Font.Height = 22;
    DrawFigureText(canvas, out, 22, BodyRect.Right - 8 - canvas.TextWidth(out), CentreY() - 10);
}

std::span<const TSettingField> TBTIntConv::Settings()
{
    return IntConvSettings;
}

// Take moves the rows into the fields after the dialog has closed, whatever its result. The two
// pin calls follow it because they must run with the new formats already in place, as in ReadData.
Integer TBTIntConv::EditProperties()
{
    TSettingsSheet sheet(*this, GetTypeName());
    TSettingRows rows(sheet, *this, Settings());
    const Integer result = sheet.Dialog().ShowModal();
    rows.Take();
    InputsCreated();
    OutputsCreated();
    return result;
}

void TBTIntConv::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    WriteSettingFields(*this, Settings(), writer);
}

// The fields are read through the same Settings list that WriteData uses, so the order of that
// list is the stream format.
void TBTIntConv::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    ReadSettingFields(*this, Settings(), reader);
    InputsCreated();
    OutputsCreated();
}

// ---- Bitwise operation ---------------------------------------------------------------

TBTIntOp::TBTIntOp(const TComponentRow& row) : TIntegerBT(row) {}

// All five results are formed and Operation picks one, so it must lie in 0..4. With inputs 12 and
// 10, AND gives 8, OR 14 and XOR 6. The inverted forms fill the upper bits as well: NOR gives
// 4294967295 - 14 = 4294967281, a large positive number and not -15.
void TBTIntOp::Calculate()
{
    const Cardinal a = Word32(InputValue(0));
    const Cardinal b = Word32(InputValue(1));
    const Cardinal results[OperationCount] = {a & b, a | b, ~(a & b), ~(a | b), a ^ b};
    SetOutputValue(0, results[Operation]);
}

void TBTIntOp::Draw(TCanvas& canvas)
{
    DrawSymbol(canvas, OperationNames[Operation]);
}

Integer TBTIntOp::EditProperties()
{
    return EditCombo("Integer Operation", "Operation", Operation,
                     std::vector<AnsiString>(std::begin(OperationNames), std::end(OperationNames)));
}

void TBTIntOp::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    writer.WriteInteger(Operation);
}

// The range belongs to the read because Operation indexes both the names and the results without a
// further check.
void TBTIntOp::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    Operation = reader.ReadIntegerWithin(0, OperationCount - 1, [] { return AnsiString("Operation"); });
}

// ---- Bytes ----------------------------------------------------------------------------

TBTIntToBytes::TBTIntToBytes(const TComponentRow& row) : TIntegerBT(row) {}

// The shift falls from 24 to 0 as o rises, and >> binds tighter than &, so the mask acts on the
// shifted word. Hexadecimal 12345678 gives 12, 34, 56 and 78 on outputs 0 to 3.
void TBTIntToBytes::Calculate()
{
    const Cardinal w = Word32(InputValue(0));
    for (Integer o = 0; o < 4; ++o)
        SetOutputValue(o, w >> (24 - 8 * o) & 0xFF);
}

TBTIntFromBytes::TBTIntFromBytes(const TComponentRow& row) : TIntegerBT(row) {}

// Only the low eight bits of each pin count, so a 257 enters as 1 and cannot spill into its
// neighbour. Inputs 1, 2, 0, 0 give 1 + 2 * 256 = 513. The word is unsigned, so a set top bit
// still gives a positive output.
void TBTIntFromBytes::Calculate()
{
    Cardinal w = 0;
    for (Integer i = 0; i < 4; ++i)
        w |= (Word32(InputValue(i)) & 0xFF) << (8 * i);
    SetOutputValue(0, w);
}

// ---- Bits -----------------------------------------------------------------------------

Integer TIntegerBitBT::EditProperties()
{
    // Listed from 0 upwards so that the chosen index is the bit number itself.
    std::vector<AnsiString> bits;
    for (Integer n = 0; n < 32; ++n)
        bits.push_back("BIT" + std::to_string(n));
    return EditCombo("Integer Bit", "Bit #", BitNumber, bits);
}

void TIntegerBitBT::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    writer.WriteInteger(BitNumber);
}

// The upper bound of 31 keeps the shift in TBTIntCheckBit::Calculate within the 32-bit word; a
// shift by 32 or more would be undefined.
void TIntegerBitBT::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    BitNumber = reader.ReadIntegerWithin(0, 31, [] { return AnsiString("Bit #"); });
}

TBTIntBit::TBTIntBit(const TComponentRow& row) : TIntegerBitBT(row) {}

// Taken from TwoTo, so bit 31 gives +2147483648 and not a negative number.
void TBTIntBit::Calculate()
{
    SetOutputValue(0, InputLogic(0) ? TwoTo(BitNumber) : 0.0L);
}

void TBTIntBit::Draw(TCanvas& canvas)
{
    DrawSymbol(canvas, "BIT" + std::to_string(BitNumber));
}

TBTIntCheckBit::TBTIntCheckBit(const TComponentRow& row) : TIntegerBitBT(row) {}

// Moves the chosen bit to position 0 and masks the rest. For input 10, bit 1 gives 10 >> 1 = 5,
// which is odd, so the output is high; bit 2 gives 2, so it is low.
void TBTIntCheckBit::Calculate()
{
    SetOutputLogic(0, (Word32(InputValue(0)) >> BitNumber & 1) != 0);
}

void TBTIntCheckBit::Draw(TCanvas& canvas)
{
    DrawSymbol(canvas, "BIT" + std::to_string(BitNumber) + "?");
}

TRowList IntegerRows()
{
    return RowList(IntegerRowTable);
}
