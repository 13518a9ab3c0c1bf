/*
 * Implements two analog blocks: one applies a function picked from a table to at most two inputs,
 * the other sums a polynomial whose coefficients arrive on input pins. In the first, the chosen
 * index drives everything: SetFunction stores it and sets the pin counts, the pin-naming methods
 * label the pins by it, and Calculate either handles a two-output function itself or hands the
 * arguments to Evaluate. The file record stores that same index, so the enum and the table must
 * keep one common order. The polynomial keeps no state between steps and takes its order from the
 * number of its inputs.
 */
#include "components/analog/BT_Math.h"

#include "components/analog/AnalogMath.h"
#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/Language.h"
#include "platform/Canvas.h"
#include "platform/Stream.h"

#include <numbers>

namespace {

// The polynomial's input count is its order plus 2, for X and C0: the default of 3 is order 1, and
// the limits of 2 and 17 are the orders 0 and 15.
const TComponentRow MathRowTable[] = {
    {.Class = RowClass<TBTMath>("TBTMath"),
     .TypeName = {"Math", "Math", "Math"},
     .Designator = "MATH",
     .HelpContext = 18495,
     .HasDialog = true,
     .Inputs = {.Count = 1, .Min = 0, .Max = 2},
     .Outputs = {.Count = 1, .Min = 1, .Max = 2}},
    {.Class = RowClass<TBTPolynom>("TBTPolynom"),
     .TypeName = {"Polynom", "Polynomial", "Polynomial"},
     .Designator = "Poly",
     .HelpContext = 18496,
     .HasDialog = true,
     .Inputs = {.Count = 3, .Min = 2, .Max = TBTPolynom::MaxOrder + 2},
     .Outputs = {.Count = 1, .Names = "Y"}},
};

constexpr Extended Pi = std::numbers::pi_v<Extended>;

// The values index Functions and are written to files by TBTMath::WriteData. A new function goes
// at the end of both lists, with FunctionCount raised; inserting one in between would turn stored
// blocks into other functions.
enum TFunction : Byte {
    fnSin, fnCos, fnTan, fnCotan, fnPi, fnTwoPi, fnHalfPi, fnDeg, fnRad, fnArcSin, fnArcCos, fnArcTan,
    fnSinh, fnCosh, fnTanh, fnArcSinh, fnArcCosh, fnArcTanh, fnLn, fnLg10, fnLg2, fnExp, fnExp10, fnExp2,
    fnPower, fnE, fnReciprocal, fnSqrt, fnRoot, fnAbs, fnInt, fnFrac, fnPol, fnCart, fnComp, fnSignum,
};

struct TFunctionInfo {
    const char* Name;
    Byte Inputs, Outputs;
};

// One row for each TFunction value, in the same order: fnPower is 24, and row 24 is "x^y" with two
// inputs. A row too few would still compile and leave a null Name at the end.
constexpr TFunctionInfo Functions[TBTMath::FunctionCount] = {
    {"sin", 1, 1},    {"cos", 1, 1},     {"tan", 1, 1},     {"cotan", 1, 1},  {"pi", 0, 1},     {"2*pi", 0, 1},
    {"pi/2", 0, 1},   {"deg", 1, 1},     {"rad", 1, 1},     {"arcsin", 1, 1}, {"arccos", 1, 1}, {"arctan", 1, 1},
    {"sinh", 1, 1},   {"cosh", 1, 1},    {"tanh", 1, 1},    {"arcsinh", 1, 1}, {"arccosh", 1, 1}, {"arctanh", 1, 1},
    {"ln", 1, 1},     {"lg10", 1, 1},    {"lg2", 1, 1},     {"exp", 1, 1},    {"exp10", 1, 1},  {"exp2", 1, 1},
    {"x^y", 2, 1},    {"e", 0, 1},       {"1/x", 1, 1},     {"rt2", 1, 1},    {"rt", 2, 1},     {"abs", 1, 1},
    {"int", 1, 1},    {"frac", 1, 1},    {"pol", 2, 2},     {"cart", 2, 2},   {"comp", 2, 2},   {"signum", 1, 1},
};

// Largest integer not above x.
Extended IntPart(Extended x)
{
    // Truncation goes toward zero, so a negative fraction ends up one too high: -2.5 gives -2 and
    // is lowered to -3, while -2 stays -2.
    const Extended t = truncl(x);
    return x < 0 && t != x ? t - 1 : t;
}

// The single-output functions of one argument x (and y for the two powers).
Extended Evaluate(Byte f, Extended x, Extended y)
{
    // Arguments are not checked against the function's domain here; the result goes back as it is,
    // and Calculate tests it before writing the output.
    switch (f) {
    case fnSin: return sinl(x);
    case fnCos: return cosl(x);
    case fnTan: return tanl(x);
    case fnCotan: return 1.0L / tanl(x);
    case fnPi: return Pi;
    case fnTwoPi: return 2 * Pi;
    case fnHalfPi: return Pi / 2;
    case fnDeg: return x * 57.295779513082320877L;
    case fnRad: return x * 0.017453292519943295769L;
    case fnArcSin: return asinl(x);
    case fnArcCos: return acosl(x);
    case fnArcTan: return atanl(x);
    case fnSinh: return sinhl(x);
    case fnCosh: return coshl(x);
    case fnTanh: return tanhl(x);
    case fnArcSinh: return asinhl(x);
    case fnArcCosh: return acoshl(x);
    case fnArcTanh: return atanhl(x);
    case fnLn: return logl(x);
    case fnLg10: return log10l(x);
    case fnLg2: return log2l(x);
    case fnExp: return expl(x);
    case fnExp10: return Power(10.0L, x);
    case fnExp2: return Power(2.0L, x);
    case fnPower: return Power(x, y);
    case fnE: return expl(1.0L);
    case fnReciprocal: return 1.0L / x;
    case fnSqrt: return sqrtl(x);
    // The y-th root as a power: x = 8 and y = 3 give 8^(1/3), about 2.
    case fnRoot: return Power(x, 1.0L / y);
    case fnAbs: return fabsl(x);
    case fnInt: return IntPart(x);
    // Keeps the sign of x: -2.5 gives -0.5.
    case fnFrac: return x - truncl(x);
    case fnSignum: return x > 0 ? 1.0L : x < 0 ? -1.0L : 0.0L;
    // The two-output functions do not get here, because Calculate handles them before it would
    // call Evaluate.
    default: return 0.0L;
    }
}

// The polar angle of (x, y) in [0, 2 pi).
Extended PolarAngle(Extended x, Extended y)
{
    // Handled apart because y / x would divide by zero; the origin gets the angle 0.
    if (x == 0)
        return y > 0 ? Pi / 2 : y < 0 ? 3 * Pi / 2 : 0.0L;
    // atanl covers only -pi/2 to pi/2, so the signs of x and y restore the quadrant: (1, -1) gives
    // -pi/4 and becomes 7 pi/4, (-1, -1) gives pi/4 and becomes 5 pi/4.
    const Extended a = atanl(y / x);
    if (x > 0)
        return y < 0 ? a + 2 * Pi : a;
    return a + Pi;
}

// The order: the inputs after X, less one.
const TSettingField PolynomSettings[] = {
    {.Caption = "n-Polynom", .Pins = &TComponentRow::Inputs, .Offset = 2, .Width = 80, .Literal = true,
     .WhileRunning = true},
};

} // namespace

TBTMath::TBTMath(const TComponentRow& row) : TAnalogBT(row)
{
    SetFunction(fnSin);
}

AnsiString TBTMath::FunctionName(Integer index)
{
    return index >= 0 && index < FunctionCount ? Functions[index].Name : "";
}

void TBTMath::SetFunction(Integer index)
{
    // An index outside the table selects entry 0 (sin), not the nearest end: -1 and 36 both give
    // sin.
    FunctionIndex = static_cast<Byte>(index >= 0 && index < FunctionCount ? index : 0);
    // Constants such as pi have no input at all, which is why Calculate and InputsCreated look at
    // InputCount before they touch a pin.
    SetInputCount(Functions[FunctionIndex].Inputs);
    SetOutputCount(Functions[FunctionIndex].Outputs);
}

void TBTMath::InputsCreated()
{
    const bool polar = FunctionIndex == fnCart;
    if (InputCount > 0)
        Inputs[0].Name = polar ? "r" : "x";
    if (InputCount > 1)
        Inputs[1].Name = polar ? "w" : "y";
}

void TBTMath::OutputsCreated()
{
    // The order must agree with Calculate: output 0 carries the angle, y or the smaller value,
    // output 1 the radius, x or the larger value.
    const char* names[2] = {"y", ""};
    if (FunctionIndex == fnPol)
        names[0] = "w", names[1] = "r";
    else if (FunctionIndex == fnCart)
        names[0] = "y", names[1] = "x";
    else if (FunctionIndex == fnComp)
        names[0] = "L", names[1] = "H";
    for (Integer i = 0; i < OutputCount && i < 2; ++i)
        Outputs[i].Name = names[i];
}

// Each output is written only when its value is no floating-point fault; the
// first fault ends the step.
void TBTMath::Calculate()
{
    const Byte f = FunctionIndex;
    // A missing argument counts as 0; the functions without that input ignore it.
    const Extended x = InputCount > 0 ? InputValue(0) : 0.0L;
    const Extended y = InputCount > 1 ? InputValue(1) : 0.0L;
    switch (f) {
    case fnPol: {
        const Extended r = x == 0 && y == 0 ? 0.0L : sqrtl(x * x + y * y);
        // If the squares overflow, the step ends here with both outputs unchanged. Otherwise x = 3
        // and y = 4 give 5 on output 1 and about 0.927 on output 0.
        if (IsFloatFault(r, {x, y}))
            return;
        SetOutputValue(1, r);
        SetOutputValue(0, PolarAngle(x, y));
        return;
    }
    case fnCart: {
        // Here x is the radius and y the angle in radians: 2 and pi/2 give about 0 on output 1 and
        // 2 on output 0.
        const Extended cartX = x * cosl(y);
        if (IsFloatFault(cartX, {x, y}))
            return;
        SetOutputValue(1, cartX);
        const Extended cartY = x * sinl(y);
        if (!IsFloatFault(cartY, {x, y}))
            SetOutputValue(0, cartY);
        return;
    }
    case fnComp:
        // For 3 and 5, H becomes 5 and L becomes 3. If either input is NaN, both comparisons fail
        // and both outputs take y.
        SetOutputValue(1, x > y ? x : y);
        SetOutputValue(0, x < y ? x : y);
        return;
    default: {
        const Extended v = Evaluate(f, x, y);
        if (!IsFloatFault(v, {x, y}))
            SetOutputValue(0, v);
    }
    }
}

void TBTMath::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawCentredText(canvas, FunctionName(FunctionIndex), 30, CentreX(), CentreY() - 30);
}

Integer TBTMath::EditProperties()
{
    TSettingsSheet sheet(*this, GetTypeName());
    std::vector<AnsiString> names;
    for (Integer i = 0; i < FunctionCount; ++i)
        names.push_back(Functions[i].Name);
    Integer entry = FunctionIndex;
    sheet.Props().AddCombo(Translate("Funktion"), entry, names, 80);
    const Integer result = sheet.Dialog().ShowModal();
    // Applied whatever the dialog returned; entry starts as the current index, so an untouched
    // list sets the same function again.
    SetFunction(entry);
    // A change from pol to cart keeps two inputs and two outputs but gives them other meanings, so
    // the names are set explicitly.
    InputsCreated();
    OutputsCreated();
    return result;
}

AnsiString TBTMath::GetHintText()
{
    return TAnalogBT::GetHintText() + CR + FunctionName(FunctionIndex);
}

void TBTMath::WriteData(TStream& stream, TWriter& writer)
{
    TGrundBT::WriteData(stream, writer);
    writer.WriteInteger(FunctionIndex);
}

// The pin counts come with the base record and are set to those of the
// function; an index outside the table damages the record (it would be read
// as another function nobody chose).
void TBTMath::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TAnalogBT::ReadData(stream, reader, version);
    SetFunction(reader.ReadIntegerWithin(0, FunctionCount - 1, [] { return Translate("Funktion"); }));
    // The names depend on the index and on the pin counts, so they come after SetFunction.
    InputsCreated();
    OutputsCreated();
}

TBTPolynom::TBTPolynom(const TComponentRow& row) : TAnalogBT(row) {}

void TBTPolynom::InputsCreated()
{
    NamePins(Inputs, {"X"});
    // Pin i carries the coefficient of X^(i-1): five inputs are X, C0, C1, C2 and C3.
    for (Integer i = 1; i < InputCount; ++i)
        Inputs[i].Name = "C" + std::to_string(i - 1);
}

void TBTPolynom::Calculate()
{
    const Extended x = InputValue(0);
    Extended sum = 0.0L;
    bool fault = false;
    for (Integer i = 1; i < InputCount; ++i) {
        // The first coefficient pin has exponent 0. X = 2 with C0 = 1, C1 = 3 and C2 = 5 sums to 1
        // + 6 + 20 = 27.
        const Extended power = Power(x, i - 1);
        const Extended c = InputValue(i);
        const Extended term = power * c;
        const Extended next = sum + term;
        // Once set, the flag stays set: a single bad power, term or partial sum spoils the whole
        // result, even if later sums look normal.
        fault = fault || IsFloatFault(power, {x}) || IsFloatFault(term, {power, c}) || IsFloatFault(next, {sum, term});
        sum = next;
    }
    SetOutputValue(0, fault ? FaultValue : sum);
}

void TBTPolynom::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawCentredText(canvas, "Poly", 30, CentreX(), CentreY() - 30);
}

std::span<const TSettingField> TBTPolynom::Settings()
{
    return PolynomSettings;
}

Integer TBTPolynom::EditProperties()
{
    TSettingsSheet sheet(*this, GetTypeName());
    TSettingRows rows(sheet, *this, Settings());
    const Integer result = sheet.Dialog().ShowModal();
    // Taken after the dialog has closed, whatever it returned.
    rows.Take();
    return result;
}

TRowList MathRows()
{
    return RowList(MathRowTable);
}
