// The formula evaluator. It builds no parse tree: it works on the text, finds
// the first function or operator, evaluates its operand texts by calling
// itself and splices the result back as a number text, until one number is
// left. Functions bind tightest, then "^" (right-associative), then every "/"
// of the text before any "*", then "-" and "+"; a leading "-" stays outside a
// power (-3^2 is -9). Every failure is the result "#".
//
// While it works, exponent signs are shielded ("E+" as "EP", "E-" as "EM") so
// that "+" and "-" in the text are operators only.
#pragma once

#include "platform/SysTypes.h"

#include <cstdint>

// The result text of a formula: a number text or "#".
AnsiString EvaluateFormula(const AnsiString& formula);

// The formula with the number text of inputs[i] for every "E" + i, highest
// input first so that "E10" is replaced before "E1". The number texts hold no
// "E" followed by a digit, so one pass replaces every occurrence. numbers is
// false when an input named had no number text (its text is "#").
AnsiString FormulaWithInputs(const AnsiString& formula, Integer inputCount, const Extended* inputs, bool& numbers);

// The functions, in the order the evaluator replaces them.
inline constexpr int FormulaFunctionCount = 6;
inline constexpr const char* FormulaFunctionNames[FormulaFunctionCount] = {"SIN(", "COS(", "ABS(", "LOG(", "LN(", "INT("};
// The function of that index at x; false for "LOG(" or "LN(" of x not above 0.
bool FormulaFunctionValue(int function, double x, Extended& result);
// x^y: 0 for x = 0 (marked by zero, whose text is "0"), a product of |y|
// factors x, each partial product rounded to a double, for a negative x under
// an integral y, else exp(y ln x). False for a negative x under a
// non-integral y.
bool FormulaPower(double x, double y, Extended& result, bool& zero);

// The 23-character number text of a value: a blank or "-", one digit, ".",
// 14 digits, "E", the exponent's sign and 4 digits (" 1.50000000000000E+0000").
// "#" for a value that is no finite number.
AnsiString FormulaNumberText(Extended value);
// The leading number of a text (blanks, sign, digits, ".", digits, an
// exponent); 0 when the text starts with no number.
Extended FormulaTextValue(const AnsiString& text);

// The 15 significant digits of a number text: Mantissa (10^14 to 10^15 - 1,
// or 0) times 10^(Exponent - 14), with its sign. Special stands for "#".
struct TFormulaDigits {
    std::int64_t Mantissa = 0;
    Integer Exponent = 0;
    bool Negative = false;
    bool Special = false;
    bool operator==(const TFormulaDigits&) const = default;
};
// FormulaTextValue(FormulaNumberText(value)) without building the text, and
// the text's digits; value must be finite.
Extended FormulaRoundTrip(Extended value, TFormulaDigits& digits);

// Blanks removed and sign pairs folded: "++" to "+", "+-" and "-+" to "-",
// "--" to "+", each pass once in that order; a leading "+" removed.
void NormalizeFormulaSigns(AnsiString& text);
// The text between the first occurrence of head (a name with its "(" or a
// lone "(") and its matching ")"; "#" when there is none.
AnsiString ExtractFunctionArgument(const AnsiString& head, const AnsiString& text);
// The operand before and after the first occurrence of the operator; "#" for
// unbalanced parentheses.
AnsiString LeftOperand(const AnsiString& op, const AnsiString& text);
AnsiString RightOperand(const AnsiString& op, const AnsiString& text);
void ShieldExponentSigns(AnsiString& text);
void UnshieldExponentSigns(AnsiString& text);
// Replaces the first occurrence of old, if any; true when it did.
bool ReplaceFirst(AnsiString& text, const AnsiString& old, const AnsiString& replacement);
