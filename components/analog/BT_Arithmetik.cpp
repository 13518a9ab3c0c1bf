/*
 * Draws the four multi-input arithmetic blocks, runs their input count dialog, and holds the whole
 * amplifier. The constructors of the four hand their operator sign to TArithmetik, which only
 * draws it; their arithmetic sits in the Calculate overrides in the header. The amplifier derives
 * from TAnalogBT directly and so brings its own pin names, figure and Calculate.
 */
#include "components/analog/BT_Arithmetik.h"

#include "components/analog/AnalogMath.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Canvas.h"

namespace {

// 2 to 16 inputs E0, E1 ...
constexpr TPinSide ArithmetikInputs{.Count = TArithmetik::MinInputs, .Min = TArithmetik::MinInputs,
                                    .Max = TArithmetik::MaxInputs};

// The four multi-input rows share ArithmetikInputs, so the rows and the chooser in EditProperties
// take their limits from the same two constants. The amplifier's row gives no input names, since
// InputsCreated sets them.
const TComponentRow ArithmetikRowTable[] = {
    {.Class = RowClass<TBTAdd>("TBTAdd"),
     .TypeName = {"Addierer", "Addition", "Addition"},
     .Designator = "ADD",
     .HelpContext = 18465,
     .HasDialog = true,
     .Inputs = ArithmetikInputs,
     .Outputs = {.Count = 1, .Names = "A"}},
    {.Class = RowClass<TBTSub>("TBTSub"),
     .TypeName = {"Subtrahierer", "Subtraction", "Soustraction"},
     .Designator = "SUB",
     .HelpContext = 18470,
     .HasDialog = true,
     .Inputs = ArithmetikInputs,
     .Outputs = {.Count = 1, .Names = "A"}},
    {.Class = RowClass<TBTMul>("TBTMul"),
     .TypeName = {"Multiplizierer", "Multiplication", "Multiplication"},
     .Designator = "MUL",
     .HelpContext = 18475,
     .HasDialog = true,
     .Inputs = ArithmetikInputs,
     .Outputs = {.Count = 1, .Names = "A"}},
    {.Class = RowClass<TBTDiv>("TBTDiv"),
     .TypeName = {"Dividierer", "Division", "Division"},
     .Designator = "DIV",
     .HelpContext = 18480,
     .HasDialog = true,
     .Inputs = ArithmetikInputs,
     .Outputs = {.Count = 1, .Names = "A"}},
    {.Class = RowClass<TBTVerstaerker>("TBTVerstaerker"),
     .TypeName = {"Verstärker"_ansi, "Amplifier", "Amplificateur"},
     .Designator = "AMP",
     .HelpContext = 18405,
     .Inputs = {.Count = 3},
     .Outputs = {.Count = 1, .Names = "Out"}},
};

} // namespace

// Only the pointer is kept, so sign must outlive the block; the constructors below pass string
// literals, which do.
TArithmetik::TArithmetik(const TComponentRow& row, const char* sign) : TAnalogBT(row), sign_(sign) {}

void TArithmetik::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawFigureText(canvas, sign_, 80, CentreX() - 20, CentreY() - 50);
}

// The input count chooser, entries "2" to "16".
Integer TArithmetik::EditProperties()
{
    TSettingsSheet sheet(*this, GetTypeName());
    return EditInputCount(sheet.Dialog(), *this, MinInputs, MaxInputs);
}

TBTAdd::TBTAdd(const TComponentRow& row) : TArithmetik(row, "+") {}
TBTSub::TBTSub(const TComponentRow& row) : TArithmetik(row, "-") {}
TBTMul::TBTMul(const TComponentRow& row) : TArithmetik(row, "*") {}
TBTDiv::TBTDiv(const TComponentRow& row) : TArithmetik(row, "/") {}

TBTVerstaerker::TBTVerstaerker(const TComponentRow& row) : TAnalogBT(row) {}

void TBTVerstaerker::InputsCreated()
{
    // The order must match the indexes in Calculate: 0 is the signal, 1 the gain, 2 the offset.
    NamePins(Inputs, {"In", "A", "Off"});
}

// The inputs are limited before the product, which therefore stays near 1e32 at most and cannot
// overflow; the sum is then limited again. In = 2, A = 3, Off = 1 gives 7, while In = 1e15 with A
// = 1e9 gives 1e24 and is cut to 1e20.
void TBTVerstaerker::Calculate()
{
    constexpr Extended ValueLimit = 1e20L;
    constexpr Extended GainLimit = 1e12L;
    const Extended out = Lim(InputValue(2), ValueLimit) + Lim(InputValue(0), ValueLimit) * Lim(InputValue(1), GainLimit);
    SetOutputValue(0, Lim(out, ValueLimit));
}

void TBTVerstaerker::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = CentreX();
    const Integer cy = CentreY();
    // Swapping back and tip turns the triangle round, so that it points left when mirrored.
    const Integer back = Mirrored ? cx + 30 : cx - 30;
    const Integer tip = Mirrored ? cx - 30 : cx + 30;
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Width = 2;
    canvas.Pen.Color = FigureColor();
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Polygon({TPoint{back, cy - 44}, TPoint{tip, cy - 14}, TPoint{back, cy + 16}});
    // The clear brush kept the triangle unfilled; the canvas is left with a solid one for whatever
    // is drawn next.
    canvas.Brush.Style = TBrushStyle::bsSolid;
}

TRowList ArithmetikRows()
{
    return RowList(ArithmetikRowTable);
}
