#include "components/analog/Formel_Programm.h"

#include <cmath>
#include <optional>
#include <string>

namespace {

// Where an input's number text stands in the template: this byte, then the
// input's index plus IndexBase. Neither is a digit, "E" or a sign, so the
// stand-ins make and break the same name matches as the number texts.
constexpr char InputMark = '\x01';
constexpr char IndexBase = '\x10';

// Bounds within which the text evaluator's depth and work budgets cannot be
// reached (each nested evaluation works on fewer operators, names and
// groups than its caller) and a program's stack stays small.
constexpr std::size_t MaxTokens = 120;
constexpr int MaxStack = 64;

struct TToken {
    char Kind;   // 'n' number, 'i' input, 'f' function and its "(", or the character
    Byte Index = 0;
    double Number = 0;
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSign(const TToken& t)
{
    return t.Kind == '+' || t.Kind == '-';
}

// -x as the text gives it back: a "-" before a zero reads as 0.
double Negated(double x)
{
    return x == 0 ? 0.0 : -x;
}

// A result read back as the next operation's operand: its 15-digit text at
// 80 bits, then rounded to a double. Nothing when the text is "#" or the
// double is infinite (its text, read again, is "#").
std::optional<double> Operand(Extended result)
{
    if (!std::isfinite(result))
        return std::nullopt;
    TFormulaDigits digits;
    const double operand = static_cast<double>(FormulaRoundTrip(result, digits));
    if (!std::isfinite(operand))
        return std::nullopt;
    return operand;
}

// A number of the formula as the evaluator reads it: the text's value at 80
// bits, as a double, through its 15-digit text.
double LiteralValue(const AnsiString& text)
{
    const double value = static_cast<double>(FormulaTextValue(text));
    if (!std::isfinite(value))
        return value;
    TFormulaDigits digits;
    return static_cast<double>(FormulaRoundTrip(value, digits));
}

// The number syntax of FormulaTextValue, with an exponent that has digits.
bool ReadNumber(const AnsiString& text, std::size_t& at, std::vector<TToken>& tokens)
{
    const std::size_t start = at;
    std::size_t digits = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at)
        ++digits;
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && IsDigit(text[at]); ++at)
            ++digits;
    if (digits == 0)
        return false;
    if (at < text.size() && text[at] == 'E') {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (at >= text.size() || !IsDigit(text[at]))
            return false;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
    }
    // A number at the top of the double range: its 15-digit text lies above
    // the largest double, and what the text makes of it depends on whether
    // it stands alone (read once, the value) or is an operand (read twice,
    // infinite). Such texts are left to the text.
    const double number = LiteralValue(text.substr(start, at - start));
    if (!std::isfinite(number))
        return false;
    tokens.push_back({.Kind = 'n', .Number = number});
    return true;
}

bool Tokenize(const AnsiString& text, std::vector<TToken>& tokens)
{
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == InputMark && at + 1 < text.size()) {
            tokens.push_back({.Kind = 'i', .Index = static_cast<Byte>(text[at + 1] - IndexBase)});
            at += 2;
        } else if (IsDigit(c) || c == '.') {
            if (!ReadNumber(text, at, tokens))
                return false;
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '(' || c == ')') {
            tokens.push_back({.Kind = c});
            ++at;
        } else {
            int function = 0;
            while (function < FormulaFunctionCount && text.compare(at, std::char_traits<char>::length(FormulaFunctionNames[function]), FormulaFunctionNames[function]) != 0)
                ++function;
            if (function == FormulaFunctionCount)
                return false;
            tokens.push_back({.Kind = 'f', .Index = static_cast<Byte>(function)});
            at += std::char_traits<char>::length(FormulaFunctionNames[function]);
        }
        if (tokens.size() > MaxTokens)
            return false;
    }
    return true;
}

// The text evaluator's grammar in effect, on a text whose sign pairs are
// folded: a sum of terms (its "-" and "+" run in the sum's own order), a term
// of "*" over "/"-chains (every "/" before any "*"), "^" right-associative
// with a sign on its right operand belonging to it (a sign after a later
// "^" ends that operand) and a sign before its left operand staying outside, numbers, inputs, groups and functions. A
// sign directly after "*", "/" or "^" belongs to the operand after it.
class TFormelParser {
public:
    TFormelParser(const std::vector<TToken>& tokens, std::vector<TFormelProgramm::TNode>& program) : tokens_(tokens), program_(program) {}

    bool Parse()
    {
        return Sum() && at_ == tokens_.size();
    }

private:
    using TNode = TFormelProgramm::TNode;

    const TToken* Peek() const { return at_ < tokens_.size() ? &tokens_[at_] : nullptr; }
    bool Next(char kind)
    {
        if (Peek() == nullptr || Peek()->Kind != kind)
            return false;
        ++at_;
        return true;
    }
    bool Emit(TNode node, int stackChange)
    {
        program_.push_back(node);
        stack_ += stackChange;
        return stack_ <= MaxStack;
    }

    // Inside a group or a function a leading "+" stays in the text and keeps
    // the evaluator's "+" loop from running: such texts are left to it.
    bool Sum()
    {
        std::uint64_t minus = 0;
        if (Next('-'))
            minus = 1;
        else if (Peek() != nullptr && Peek()->Kind == '+')
            return false;
        int terms = 0;
        do {
            if (terms > 0 && tokens_[at_ - 1].Kind == '-')
                minus |= std::uint64_t{1} << terms;
            if (!Term() || ++terms > 63)
                return false;
        } while (Next('-') || Next('+'));
        if (terms == 1)
            return minus == 0 || Emit({.Kind = TNode::TKind::Negate}, 0);
        return Emit({.Kind = TNode::TKind::Sum, .Index = static_cast<Byte>(terms), .Minus = minus}, 1 - terms);
    }

    bool Term()
    {
        if (!Quotient())
            return false;
        while (Next('*'))
            if (!Signed(&TFormelParser::Quotient) || !Emit({.Kind = TNode::TKind::Multiply}, -1))
                return false;
        return true;
    }

    bool Quotient()
    {
        if (!Power())
            return false;
        while (Next('/'))
            if (!Signed(&TFormelParser::Power) || !Emit({.Kind = TNode::TKind::Divide}, -1))
                return false;
        return true;
    }

    bool Power()
    {
        if (!Primary())
            return false;
        if (!Next('^'))
            return true;
        return Signed(&TFormelParser::Exponent) && Emit({.Kind = TNode::TKind::Power}, -1);
    }

    // The right operand of "^" ends at a sign, so a sign after a further
    // "^" in it cuts the operand short: such texts are left to the text.
    bool Exponent()
    {
        if (!Primary())
            return false;
        if (!Next('^'))
            return true;
        return Peek() != nullptr && !IsSign(*Peek()) && Exponent() && Emit({.Kind = TNode::TKind::Power}, -1);
    }

    // An operand after "*", "/" or "^" with the sign the text gives it.
    bool Signed(bool (TFormelParser::*operand)())
    {
        const bool minus = Next('-');
        if (!minus)
            Next('+');
        if (!(this->*operand)())
            return false;
        return !minus || Emit({.Kind = TNode::TKind::Negate}, 0);
    }

    bool Primary()
    {
        const TToken* t = Peek();
        if (t == nullptr)
            return false;
        ++at_;
        switch (t->Kind) {
        case 'n': return Emit({.Kind = TNode::TKind::Number, .Number = t->Number}, 1);
        case 'i': return Emit({.Kind = TNode::TKind::Input, .Index = t->Index}, 1);
        case '(': return Sum() && Next(')');
        case 'f':
            return Sum() && Next(')') && Emit({.Kind = TNode::TKind::Function, .Index = t->Index}, 0);
        default: return false;
        }
    }

    const std::vector<TToken>& tokens_;
    std::vector<TNode>& program_;
    std::size_t at_ = 0;
    int stack_ = 0;
};

} // namespace

void TFormelProgramm::Prepare(const AnsiString& formula, Integer inputCount)
{
    formula_ = formula;
    inputCount_ = inputCount;
    template_.clear();
    present_ = 0;
    for (TVariant& variant : variants_)
        variant.Used = false;
    remembered_ = false;
    if (inputCount > MaxInputs)
        return;
    for (const char c : formula)
        if (static_cast<unsigned char>(c) < ' ')
            return;
    // The component's replacement, highest index first, with stand-ins.
    AnsiString work = formula;
    for (Integer i = inputCount - 1; i >= 0; --i) {
        const AnsiString name = "E" + std::to_string(i);
        if (work.find(name) == AnsiString::npos)
            continue;
        present_ |= 1u << i;
        const AnsiString mark{InputMark, static_cast<char>(IndexBase + i)};
        for (std::size_t at = 0; (at = work.find(name, at)) != AnsiString::npos; at += mark.size())
            work.replace(at, name.size(), mark);
    }
    template_ = std::move(work);
}

void TFormelProgramm::Compile(TVariant& variant) const
{
    variant.Program.clear();
    AnsiString text;
    for (std::size_t k = 0; k < template_.size(); ++k) {
        if (template_[k] == InputMark && k + 1 < template_.size()) {
            if (variant.Negative & (1u << (template_[k + 1] - IndexBase)))
                text += '-';
            text += template_[k];
            text += template_[++k];
        } else {
            text += template_[k];
        }
    }
    NormalizeFormulaSigns(text);
    std::vector<TToken> tokens;
    // Sign pairs that normalising leaves ("---" becomes "+-") are left to
    // the text evaluator.
    bool covered = !text.empty() && Tokenize(text, tokens);
    for (std::size_t k = 1; covered && k < tokens.size(); ++k)
        covered = !(IsSign(tokens[k - 1]) && IsSign(tokens[k]));
    covered = covered && TFormelParser(tokens, variant.Program).Parse();
    variant.Covered = covered;
    if (!covered)
        variant.Program.clear();
}

TFormelProgramm::TResult TFormelProgramm::Evaluate(const AnsiString& formula, Integer inputCount, const Extended* inputs,
                                                    Extended& value)
{
    if (formula != formula_ || inputCount != inputCount_)
        Prepare(formula, inputCount);
    if (template_.empty())
        return TResult::Text;
    std::uint32_t negative = 0;
    bool special = false;
    bool same = remembered_;
    for (Integer i = 0; i < inputCount; ++i) {
        if ((present_ & (1u << i)) == 0)
            continue;
        TFormulaDigits digits;
        double magnitude = 0;
        if (std::isfinite(inputs[i])) {
            magnitude = static_cast<double>(FormulaRoundTrip(fabsl(inputs[i]), digits));
            digits.Negative = inputs[i] < 0;
        } else {
            digits.Special = true;
            special = true;
        }
        same = same && digits == digits_[i];
        digits_[i] = digits;
        magnitudes_[i] = magnitude;
        if (digits.Negative)
            negative |= 1u << i;
    }
    if (same)
        return TResult::Unchanged;
    remembered_ = true;
    if (special)
        return TResult::Error;
    TVariant* variant = nullptr;
    for (TVariant& v : variants_)
        if (v.Used && v.Negative == negative)
            variant = &v;
    if (variant == nullptr) {
        variant = &variants_[nextVariant_];
        nextVariant_ = (nextVariant_ + 1) % variants_.size();
        variant->Negative = negative;
        variant->Used = true;
        Compile(*variant);
    }
    if (!variant->Covered) {
        remembered_ = false;
        return TResult::Text;
    }
    return Run(*variant, value);
}

TFormelProgramm::TResult TFormelProgramm::Run(const TVariant& variant, Extended& value) const
{
    using TKind = TNode::TKind;
    double stack[MaxStack];
    int top = 0;
    for (const TNode& node : variant.Program) {
        std::optional<double> result;
        switch (node.Kind) {
        case TKind::Number:
        case TKind::Input: {
            const double x = node.Kind == TKind::Number ? node.Number : magnitudes_[node.Index];
            if (!std::isfinite(x))
                return TResult::Error;
            stack[top++] = x;
            continue;
        }
        case TKind::Negate:
            stack[top - 1] = Negated(stack[top - 1]);
            continue;
        case TKind::Function: {
            Extended r = 0;
            if (!FormulaFunctionValue(node.Index, stack[top - 1], r) || !(result = Operand(r)))
                return TResult::Error;
            stack[top - 1] = *result;
            continue;
        }
        case TKind::Power: {
            Extended r = 0;
            bool zero = false;
            if (!FormulaPower(stack[top - 2], stack[top - 1], r, zero))
                return TResult::Error;
            result = zero ? std::optional<double>(0.0) : Operand(r);
            break;
        }
        case TKind::Divide:
            if (stack[top - 1] == 0)
                return TResult::Error;
            result = Operand(static_cast<Extended>(stack[top - 2]) / stack[top - 1]);
            break;
        case TKind::Multiply:
            result = Operand(static_cast<Extended>(stack[top - 2]) * stack[top - 1]);
            break;
        case TKind::Sum: {
            // The text's sum: each term's sign folded into the operator before
            // it, then every "-" (the first one each time, with the term
            // before it, the leading sign included) before any "+".
            const int count = node.Index;
            double* terms = stack + top - count;
            double magnitude[64];
            bool minus[64];
            for (int i = 0; i < count; ++i) {
                minus[i] = ((node.Minus >> i) & 1) != (terms[i] < 0);
                magnitude[i] = std::fabs(terms[i]);
            }
            int left = count;
            for (;;) {
                int i = 1;
                while (i < left && !minus[i])
                    ++i;
                if (i == left)
                    break;
                const double x = i == 1 && minus[0] ? Negated(magnitude[0]) : magnitude[i - 1];
                const std::optional<double> d = Operand(static_cast<Extended>(x) - magnitude[i]);
                if (!d)
                    return TResult::Error;
                magnitude[i - 1] = std::fabs(*d);
                minus[i - 1] = i == 1 ? *d < 0 : minus[i - 1] != (*d < 0);
                for (int k = i + 1; k < left; ++k) {
                    magnitude[k - 1] = magnitude[k];
                    minus[k - 1] = minus[k];
                }
                --left;
            }
            double sum = minus[0] ? Negated(magnitude[0]) : magnitude[0];
            for (int i = 1; i < left; ++i) {
                const std::optional<double> s = Operand(static_cast<Extended>(sum) + magnitude[i]);
                if (!s)
                    return TResult::Error;
                sum = *s;
            }
            top -= count - 1;
            stack[top - 1] = sum;
            continue;
        }
        }
        if (!result)
            return TResult::Error;
        --top;
        stack[top - 1] = *result;
    }
    TFormulaDigits digits;
    value = FormulaRoundTrip(stack[0], digits);
    return TResult::Value;
}
