/*
 * Evaluates a formula by rewriting its text until one number is left, then writes that number as
 * text. EvaluateFormula hands the text and one budget to Evaluate, which resolves functions, then
 * powers, quotients and products, then groups, then differences and sums. In each step operand
 * texts are cut out, evaluated by a nested call and replaced by the result's text. The replacement
 * searches for the exact operand text, so the order of shielding, cutting, replacing and
 * normalizing matters. FormulaRoundTrip gives the value and digits of such a number text by
 * arithmetic alone, for use without the text.
 */
#include "components/analog/Formel_Berechnung.h"

#include "engine/Publics.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// Every operand is shorter than the text it came from, so the recursion ends;
// these bounds keep a pathological text from exhausting the stack or taking
// unbounded time (an empty operand can splice a result back without removing
// its operator). Real formulas stay far below both.
constexpr int MaxDepth = 200;
constexpr long MaxWork = 20000;

// One budget serves a whole formula and is passed by reference through the nested calls. Depth
// falls again when a call returns, while Work only grows, so it bounds the sum of all
// replacements.
struct TBudget {
    int Depth = 0;
    long Work = 0;
};

// Lowers Depth in the destructor, so the many early error returns of Evaluate leave the count
// right for the caller.
class TDepthScope {
public:
    explicit TDepthScope(TBudget& budget) : budget_(budget) { ++budget_.Depth; }
    ~TDepthScope() { --budget_.Depth; }
    TDepthScope(const TDepthScope&) = delete;
    TDepthScope& operator=(const TDepthScope&) = delete;

private:
    TBudget& budget_;
};

const AnsiString Error = "#";

bool IsError(const AnsiString& text)
{
    return !text.empty() && text[0] == '#';
}

bool Contains(const AnsiString& text, const AnsiString& part)
{
    return text.find(part) != AnsiString::npos;
}

// Every occurrence, left to right, in one pass.
void ReplaceAll(AnsiString& text, const AnsiString& old, const AnsiString& replacement)
{
    // The result is built apart, so replaced text is not searched again within the call: "---"
    // with "--" to "+" gives "+-". old must not be empty, or the search position would stand
    // still.
    AnsiString result;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(old, from)) != AnsiString::npos; from = at + old.size())
        result.append(text, from, at - from).append(replacement);
    result.append(text, from, AnsiString::npos);
    text = std::move(result);
}

// Operands of "^", "/" and "*" come back with plain exponent signs, while the working text has
// them shielded. Without this step ReplaceFirst would not find "2E-5" in a text that holds "2EM5".
AnsiString Shielded(AnsiString text)
{
    ShieldExponentSigns(text);
    return text;
}

// Operands are rounded to double before they are used, although results are computed as Extended.
double OperandValue(const AnsiString& text)
{
    return static_cast<double>(FormulaTextValue(text));
}

bool IsSign(char c)
{
    return c == '+' || c == '-';
}

AnsiString Evaluate(AnsiString s, TBudget& budget);

// The loop of one binary operator ("^", "/", "*"): operands cut out,
// evaluated, and "(result)" spliced in place of "left op right".
bool ApplyOperator(char op, AnsiString& s, TBudget& budget)
{
    const AnsiString opText(1, op);
    // Takes the first operator of the text each time, even one inside a group. For "^" the right
    // operand runs over later "^" signs, so 2^3^2 first evaluates "3^2" to 9 and then gives 512.
    // For "/" it ends at the next "/", so 8/4/2 becomes (2)/2 and then 1.
    while (Contains(s, opText)) {
        if (++budget.Work > MaxWork)
            return false;
        AnsiString l = LeftOperand(opText, s);
        if (IsError(l))
            return false;
        AnsiString r = RightOperand(opText, s);
        if (IsError(r))
            return false;
        const AnsiString lv = Evaluate(l, budget);
        const AnsiString rv = Evaluate(r, budget);
        if (IsError(lv) || IsError(rv))
            return false;
        const double x = OperandValue(lv);
        const double y = OperandValue(rv);
        AnsiString result;
        if (op == '^') {
            Extended value = 0;
            bool zero = false;
            if (!FormulaPower(x, y, value, zero))
                return false;
            // FormulaPower leaves value unset when it reports zero, so the text is written here
            // directly.
            result = zero ? AnsiString("0") : FormulaNumberText(value);
        } else if (op == '/') {
            if (y == 0)
                return false;
            result = FormulaNumberText(static_cast<Extended>(x) / y);
        } else {
            result = FormulaNumberText(static_cast<Extended>(x) * y);
        }
        if (IsError(result))
            return false;
        ShieldExponentSigns(result);
        // The parentheses keep a negative result apart from the operator before it until the group
        // loop of Evaluate resolves them. The first match is the pair just computed, because its
        // operator is the first one in the text.
        if (!ReplaceFirst(s, Shielded(l) + opText + Shielded(r), "(" + result + ")"))
            return false;
        // Also removes the blank that starts a positive number text, which would otherwise stand
        // in the way of the next text match.
        NormalizeFormulaSigns(s);
    }
    return true;
}

// The "-" or "+" loop: operators from position 2 on, results spliced without
// parentheses. A leading "-" is a sign, marked "M" while the loop runs.
bool ApplySum(char op, AnsiString& s, TBudget& budget)
{
    const bool minus = op == '-';
    const AnsiString opText(1, op);
    auto mark = [&] {
        if (minus && !s.empty() && s[0] == '-')
            s[0] = 'M';
    };
    auto unmark = [&] {
        if (minus && !s.empty() && s[0] == 'M')
            s[0] = '-';
    };
    // Without the mark, the search would find the leading "-" at position 0 and end the loop.
    // "-3-2" is worked on as "M3-2", so the operator at position 2 is found and the left operand
    // is turned back into "-3".
    mark();
    for (std::size_t at; (at = s.find(op)) != AnsiString::npos && at >= 1;) {
        if (++budget.Work > MaxWork)
            return false;
        AnsiString l = LeftOperand(opText, s);
        if (IsError(l))
            return false;
        if (minus && !l.empty() && l[0] == 'M')
            l[0] = '-';
        AnsiString r = RightOperand(opText, s);
        if (IsError(r))
            return false;
        AnsiString lv = Evaluate(l, budget);
        AnsiString rv = Evaluate(r, budget);
        if (IsError(lv) || IsError(rv))
            return false;
        UnshieldExponentSigns(lv);
        UnshieldExponentSigns(rv);
        const double x = OperandValue(lv);
        const double y = OperandValue(rv);
        AnsiString result = FormulaNumberText(minus ? static_cast<Extended>(x) - y : static_cast<Extended>(x) + y);
        if (IsError(result))
            return false;
        ShieldExponentSigns(result);
        // The left operand has its "-" back by now, so the text needs it too before the two are
        // compared.
        unmark();
        if (!ReplaceFirst(s, Shielded(l) + opText + Shielded(r), result))
            return false;
        // A negative result can follow another operator: 1+2-5 becomes "1+-3", which is folded to
        // "1-3" and gives -2 in the next round.
        NormalizeFormulaSigns(s);
        mark();
    }
    unmark();
    return true;
}

// Works on its own copy of the text and returns a number text with plain exponent signs, or "#".
// An empty text counts as 0, because FormulaTextValue finds no digits in it.
AnsiString Evaluate(AnsiString s, TBudget& budget)
{
    TDepthScope scope(budget);
    if (budget.Depth > MaxDepth)
        return Error;
    ShieldExponentSigns(s);

    for (int f = 0; f < FormulaFunctionCount; ++f) {
        const AnsiString name = FormulaFunctionNames[f];
        while (Contains(s, name)) {
            if (++budget.Work > MaxWork)
                return Error;
            // The name ends in "(", so the argument starts right after it. An argument with
            // further functions is resolved by the nested call, as with "SIN(COS(0))".
            AnsiString argument = ExtractFunctionArgument(name, s);
            if (IsError(argument))
                return Error;
            const AnsiString v = Evaluate(argument, budget);
            if (IsError(v))
                return Error;
            Extended value = 0;
            if (!FormulaFunctionValue(f, OperandValue(v), value))
                return Error;
            AnsiString result = FormulaNumberText(value);
            if (IsError(result))
                return Error;
            ShieldExponentSigns(result);
            // ExtractFunctionArgument returns plain exponent signs, so the argument must be
            // shielded again to match the text.
            ShieldExponentSigns(argument);
            if (!ReplaceFirst(s, name + argument + ")", "(" + result + ")"))
                return Error;
            NormalizeFormulaSigns(s);
        }
    }

    // The order of this list is the precedence. 2*8/4 becomes 2*(2) because the quotient is taken
    // first.
    for (const char op : {'^', '/', '*'})
        if (!ApplyOperator(op, s, budget))
            return Error;

    // Groups left here hold sums, single numbers or earlier results. The value goes in without
    // parentheses, so its sign meets the operator before it: "5-(-3)" becomes "5--3" and then
    // "5+3".
    while (Contains(s, "(")) {
        if (++budget.Work > MaxWork)
            return Error;
        AnsiString inner = ExtractFunctionArgument("(", s);
        if (IsError(inner))
            return Error;
        AnsiString v = Evaluate(inner, budget);
        if (IsError(v))
            return Error;
        ShieldExponentSigns(v);
        ShieldExponentSigns(inner);
        if (!ReplaceFirst(s, "(" + inner + ")", v))
            return Error;
        NormalizeFormulaSigns(s);
    }

    if (!ApplySum('-', s, budget) || !ApplySum('+', s, budget))
        return Error;

    // The exponent must be plain again before it is read: "2EP3" would be read as 2, not 2000.
    UnshieldExponentSigns(s);
    return FormulaNumberText(OperandValue(s));
}

// Largest integer not above x.
Extended Floor(Extended x)
{
    // truncl cuts toward zero, so a negative value with a fraction needs one less: -2.5 gives -2
    // and then -3, while -2 stays.
    const Extended t = truncl(x);
    return x < 0 && t != x ? t - 1 : t;
}

} // namespace

// Zero is tested first, so 0^y counts as 0 for a zero or negative y as well. result is not written
// in that case, and callers must look at zero before they use it.
bool FormulaPower(double x, double y, Extended& result, bool& zero)
{
    zero = x == 0;
    if (zero)
        return true;
    if (x >= 0) {
        result = expl(y * logl(x));
        return true;
    }
    if (y != std::trunc(y))
        return false;
    // The sign follows the parity of |y|; the magnitude stops changing once it
    // is 0, infinite or |x| is 1. Beyond MaxFactors factors (where the
    // product of a base near 1 would take up to 2^1023 multiplications) the
    // magnitude is the 80-bit power rounded once.
    constexpr double MaxFactors = 4096;
    // Works on the magnitudes and adds the sign and the reciprocal last. (-2)^-3 has n = 3 and
    // magnitude 8, the odd n makes it -8, and the result is -0.125. A product that fell to 0 gives
    // an infinite reciprocal under a negative y, which FormulaNumberText turns into "#".
    const double n = std::fabs(y);
    const double base = -x;
    double magnitude = 1.0;
    if (n > MaxFactors)
        magnitude = static_cast<double>(powl(base, n));
    else
        for (double k = 0; k < n && magnitude != 0 && std::isfinite(magnitude) && base != 1.0; k += 1)
            magnitude = magnitude * base;
    const double product = std::fmod(n, 2.0) == 1.0 ? -magnitude : magnitude;
    result = y < 0 ? 1.0L / product : static_cast<Extended>(product);
    return true;
}

bool FormulaFunctionValue(int function, double x, Extended& result)
{
    // These values must follow the order of FormulaFunctionNames, since Evaluate passes the index
    // of the name. "INT(" is index 5 and falls to the default branch.
    enum { fSin, fCos, fAbs, fLog, fLn };
    // Written as a negated comparison so that a NaN is refused too.
    if ((function == fLog || function == fLn) && !(x > 0))
        return false;
    switch (function) {
    case fSin: result = sinl(x); break;
    case fCos: result = cosl(x); break;
    case fAbs: result = fabsl(x); break;
    // Computed as ln x times 1/ln 10, so the last bits can differ from those of log10l.
    case fLog: result = logl(x) * (1.0L / logl(10.0L)); break;
    case fLn: result = logl(x); break;
    default: result = Floor(x); break;
    }
    return true;
}

AnsiString EvaluateFormula(const AnsiString& formula)
{
    TBudget budget;
    return Evaluate(formula, budget);
}

// The value goes in without parentheses, so a negative input acts like a typed sign: with E0 = -3,
// "E0^2" starts with "-3" and evaluates to -9.
AnsiString FormulaWithInputs(const AnsiString& formula, Integer inputCount, const Extended* inputs, bool& numbers)
{
    AnsiString work = formula;
    numbers = true;
    for (Integer i = inputCount - 1; i >= 0; --i) {
        const AnsiString name = "E" + std::to_string(i);
        if (work.find(name) == AnsiString::npos)
            continue;
        const AnsiString value = FormulaNumberText(inputs[i]);
        // Stays false once one input has failed. The "#" is still put into the text.
        numbers = numbers && value != Error;
        for (std::size_t at = 0; (at = work.find(name, at)) != AnsiString::npos; at += value.size())
            work.replace(at, name.size(), value);
    }
    return work;
}

// Overflow and NaN become "#" here, so the evaluator can do its arithmetic first and test only the
// text.
AnsiString FormulaNumberText(Extended value)
{
    return std::isfinite(value) ? ScientificText(value) : AnsiString(Error);
}

Extended FormulaTextValue(const AnsiString& text)
{
    // Checks the bounds itself, so the scans below can run up to the end of the text.
    auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::size_t start = i;
    if (i < text.size() && IsSign(text[i]))
        ++i;
    std::size_t digits = 0;
    for (; digit(i); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.')
        for (++i; digit(i); ++i)
            ++digits;
    // A lone sign or "." has no digits and counts as 0.
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        std::size_t j = i + 1;
        if (j < text.size() && IsSign(text[j]))
            ++j;
        // An "E" without digits after it is not part of the number, so "2E" is read as 2.
        if (digit(j)) {
            while (digit(j))
                ++j;
            i = j;
        }
    }
    // strtold of the C locale: the program's own locale may use a decimal comma.
    static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // Only the scanned part goes to strtold_l, which would otherwise also accept forms such as
    // "inf" or hexadecimal numbers.
    const AnsiString number = text.substr(start, i - start);
    return strtold_l(number.c_str(), nullptr, CLocale);
}

namespace {

// 10^0 .. 10^27: each exact at 80 bits (5^27 < 2^64).
constexpr int ExactPowers = 28;
constexpr auto PowersOfTen = [] {
    std::array<Extended, ExactPowers> p{};
    p[0] = 1;
    for (int i = 1; i < ExactPowers; ++i)
        p[i] = p[i - 1] * 10;
    return p;
}();

// The text's way: the digits as to_chars writes them, read back by strtold.
Extended RoundTripByText(Extended value, TFormulaDigits& digits)
{
    char text[64];
    // Leaves one byte free for the terminating zero. 1.5 gives "1.50000000000000e+00", from which
    // the loop below collects the mantissa 150000000000000. An infinite value has no "e" in its
    // text, so the loop depends on a finite one.
    char* end = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific, 14).ptr;
    *end = 0;
    const char* p = text;
    digits.Negative = *p == '-';
    if (digits.Negative)
        ++p;
    std::int64_t mantissa = 0;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            mantissa = mantissa * 10 + (*p - '0');
    digits.Mantissa = mantissa;
    digits.Exponent = std::atoi(p + 1);
    digits.Special = false;
    static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtold_l(text, nullptr, CLocale);
}

} // namespace

// Scaling by an exact power of ten rounds once, so the scaled value is within
// half a unit of 2^-14 of the exact one: unless its fraction is that close to
// one half, it rounds to the same 15 digits. Reading m * 10^q back with both
// exact also rounds once, as strtold does. Ties and exponents beyond the exact
// powers take the text's way.
Extended FormulaRoundTrip(Extended value, TFormulaDigits& digits)
{
    // Zero has no logarithm, so it is settled first. A negative zero comes back as plain 0 with
    // Negative false.
    if (value == 0) {
        digits = {};
        return 0;
    }
    const Extended magnitude = fabsl(value);
    int exponent = static_cast<int>(floorl(log10l(magnitude)));
    // Moves the 15 significant digits before the decimal point: 1.5 with exponent 0 is multiplied
    // by 10^14. From exponent 15 on, p is negative and the value is divided instead.
    auto scaled = [&](int e) {
        const int p = 14 - e;
        return p >= 0 ? magnitude * PowersOfTen[p] : magnitude / PowersOfTen[-p];
    };
    // The estimate may be one off and a carry adds one: 14 - e and e - 14
    // must stay within the exact powers.
    constexpr int Reach = ExactPowers - 1;
    // With Reach 27, estimates from -12 to 39 pass. -12 may drop to -13, which needs 10^27, and 39
    // may rise to 40 and by a carry to 41, which needs 10^27 again.
    if (exponent < 14 - Reach + 1 || exponent > 14 + Reach - 2)
        return RoundTripByText(value, digits);
    Extended s = scaled(exponent);
    if (s < 1e14L)
        s = scaled(--exponent);
    else if (s > 1e15L)
        s = scaled(++exponent);
    const Extended whole = floorl(s);
    const Extended fraction = s - whole;
    // The margin of 2^-13 is twice the possible scaling error, so a fraction outside it rounds the
    // same way as the exact value.
    if (s < 1e14L || s > 1e15L || fabsl(fraction - 0.5L) <= 0x1p-13L)
        return RoundTripByText(value, digits);
    std::int64_t mantissa = static_cast<std::int64_t>(whole) + (fraction > 0.5L ? 1 : 0);
    // Rounding up can give a sixteenth digit: 0.9999999999999999 scales to 999999999999999.9,
    // rounds to 10^15 and becomes mantissa 10^14 with exponent 0.
    if (mantissa == 1000000000000000) {
        mantissa /= 10;
        ++exponent;
    }
    digits.Mantissa = mantissa;
    digits.Exponent = exponent;
    digits.Negative = value < 0;
    digits.Special = false;
    const int q = exponent - 14;
    const Extended read = q >= 0 ? static_cast<Extended>(mantissa) * PowersOfTen[q]
                                 : static_cast<Extended>(mantissa) / PowersOfTen[-q];
    return digits.Negative ? -read : read;
}

void NormalizeFormulaSigns(AnsiString& text)
{
    AnsiString compact;
    compact.reserve(text.size());
    for (const char c : text)
        if (c != ' ')
            compact += c;
    text = std::move(compact);
    // Each pair is folded until it is gone, but the list is not started again. A pair made by the
    // last fold can therefore stay: "2---1" becomes "2+-1".
    static const char* const Pairs[][2] = {{"++", "+"}, {"+-", "-"}, {"-+", "-"}, {"--", "+"}};
    for (const auto& pair : Pairs)
        while (Contains(text, pair[0]))
            ReplaceAll(text, pair[0], pair[1]);
    // Looks at the first character only, so the "+" in "(+3)" stays.
    if (!text.empty() && text[0] == '+')
        text.erase(0, 1);
}

// Returns the argument with plain exponent signs whatever the form of text, so callers shield it
// before they search for it.
AnsiString ExtractFunctionArgument(const AnsiString& head, const AnsiString& text)
{
    AnsiString copy = text;
    UnshieldExponentSigns(copy);
    const std::size_t at = copy.find(head);
    if (at == AnsiString::npos)
        return Error;
    const std::size_t from = at + head.size();
    // Starts at 1 for the "(" that ends head. In "SIN((1+2)*3)" the inner group raises it to 2,
    // and only the last ")" brings it to 0.
    Integer depth = 1;
    for (std::size_t j = from; j < copy.size(); ++j) {
        if (copy[j] == '(')
            ++depth;
        else if (copy[j] == ')' && --depth == 0)
            return copy.substr(from, j - from);
    }
    return Error;
}

namespace {

// For "+" and "-" the exponent signs are hidden, so in "1E-5-2" the search finds the second "-".
// For the other operators they are plain, and the operand scans recognize them by the "E" before
// them.
AnsiString OperandCopy(const AnsiString& op, const AnsiString& text)
{
    AnsiString copy = text;
    if (op == "+" || op == "-")
        ShieldExponentSigns(copy);
    else
        UnshieldExponentSigns(copy);
    return copy;
}

} // namespace

// Scans from the operator to the left, with k counted from 1, so substr(k) starts just after the
// character that ended the operand.
AnsiString LeftOperand(const AnsiString& op, const AnsiString& text)
{
    AnsiString copy = OperandCopy(op, text);
    NormalizeFormulaSigns(copy);
    const std::size_t at = copy.find(op);
    if (at == AnsiString::npos)
        return Error;
    const AnsiString head = copy.substr(0, at);
    Integer depth = 0;
    for (std::size_t k = head.size(); k >= 1; --k) {
        const char c = head[k - 1];
        if (c == ')')
            ++depth;
        else if (c == '(')
            --depth;
        // An unmatched "(" means that the operator stands inside a group, and the operand starts
        // after it.
        if (depth < 0)
            return head.substr(k);
        if (depth != 0)
            continue;
        if (c == '*' || c == '/')
            return head.substr(k);
        if (IsSign(c)) {
            // A sign at the very start belongs to the operand of a sum but stays outside a power,
            // product or quotient: for "-3^2" the operand is "3".
            if (k == 1)
                return op == "+" || op == "-" ? head : head.substr(1);
            if (head[k - 2] != 'E')
                return head.substr(k);
        }
    }
    return depth == 0 ? head : Error;
}

// Scans to the right and does not stop at "^", which makes powers group from the right. text is
// not normalized here, so blanks stay in the operand.
AnsiString RightOperand(const AnsiString& op, const AnsiString& text)
{
    const AnsiString copy = OperandCopy(op, text);
    const std::size_t at = copy.find(op);
    if (at == AnsiString::npos)
        return Error;
    const AnsiString tail = copy.substr(at + op.size());
    Integer depth = 0;
    for (std::size_t j = 1; j <= tail.size(); ++j) {
        const char c = tail[j - 1];
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        if (depth < 0)
            return tail.substr(0, j - 1);
        if (depth != 0)
            continue;
        if (c == '*' || c == '/')
            return tail.substr(0, j - 1);
        // A sign in first place belongs to the operand, so "2*-3" gives "-3". Later signs end it
        // unless they follow an "E".
        if (IsSign(c) && j > 1 && tail[j - 2] != 'E')
            return tail.substr(0, j - 1);
    }
    return depth == 0 ? tail : Error;
}

// A second call changes nothing, so texts that may already be shielded can be passed.
void ShieldExponentSigns(AnsiString& text)
{
    ReplaceAll(text, "E+", "EP");
    ReplaceAll(text, "E-", "EM");
}

void UnshieldExponentSigns(AnsiString& text)
{
    ReplaceAll(text, "EP", "E+");
    ReplaceAll(text, "EM", "E-");
}

// old must match character for character, so callers first bring its exponent signs into the form
// used in text.
bool ReplaceFirst(AnsiString& text, const AnsiString& old, const AnsiString& replacement)
{
    const std::size_t at = text.find(old);
    if (at == AnsiString::npos)
        return false;
    text.replace(at, old.size(), replacement);
    return true;
}
