// The formula evaluator's results without rewriting the text in every step.
// The text evaluator's order of operations follows from the text, and the
// input values change only their number texts: the digits, which no
// decision of the evaluator reads, and the sign, which it does read (a "-"
// before a power stays outside it, sign pairs fold). So a formula is parsed
// once for each pattern of input signs into a program of the same
// operations in the same order, each result rounded through its 15-digit
// text as the text evaluator does. The order of "-" and "+" in a sum depends
// on the signs of its terms' values and is decided when the sum runs.
//
// What the program does not cover (unknown names, a number next to a group,
// empty operands, sign pairs normalising leaves, numbers at the top of the
// double range, long texts) is left to the text evaluator: it answers Text.
#pragma once

#include "components/analog/Formel_Berechnung.h"

#include <array>
#include <vector>

class TFormelProgramm {
public:
    static constexpr Integer MaxInputs = 16;

    enum class TResult {
        Unchanged,   // every number text as in the last evaluation: nothing to write
        Value,       // value holds the result
        Error,       // the result is "#"
        Text,        // the caller evaluates the text
    };

    // The formula over inputs[0 .. inputCount - 1].
    TResult Evaluate(const AnsiString& formula, Integer inputCount, const Extended* inputs, Extended& value);
    // The next evaluation is not skipped.
    void Forget() { remembered_ = false; }

    // One step of a program, in postfix order.
    struct TNode {
        enum class TKind : Byte { Number, Input, Negate, Power, Divide, Multiply, Function, Sum };
        TKind Kind;
        Byte Index = 0;          // input, function, or the number of a sum's terms
        std::uint64_t Minus = 0; // a sum's "-": bit 0 before its first term, bit i before term i
        double Number = 0;
    };

private:
    struct TVariant {
        std::uint32_t Negative = 0;   // the inputs whose number text starts with "-"
        bool Used = false;
        bool Covered = false;
        std::vector<TNode> Program;
    };

    void Prepare(const AnsiString& formula, Integer inputCount);
    void Compile(TVariant& variant) const;
    TResult Run(const TVariant& variant, Extended& value) const;

    AnsiString formula_;
    Integer inputCount_ = -1;
    AnsiString template_;          // the formula with each input's name replaced by "\x01" and its index
    std::uint32_t present_ = 0;    // the inputs the formula names
    std::array<TVariant, 4> variants_;
    std::size_t nextVariant_ = 0;
    std::array<TFormulaDigits, MaxInputs> digits_{};
    std::array<double, MaxInputs> magnitudes_{};
    bool remembered_ = false;
};
