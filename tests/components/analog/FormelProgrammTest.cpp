// The formula program against the text evaluator, which stays the reference:
// the same output, bit for bit, for the edge-case table, for tens of
// thousands of generated formulas and input values, and step by step in the
// component (including which steps write nothing).
#include "AnalogTestSupport.h"

#include "components/analog/BT_Formel.h"
#include "components/analog/Formel_Berechnung.h"
#include "components/analog/Formel_Programm.h"

#include "engine/Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

// The component's output for a text result: 1e33 for "#".
Extended TextOutput(const AnsiString& formula, const std::vector<Extended>& inputs, bool& empty)
{
    // Stays true unless FormulaWithInputs clears it; a cleared flag skips the evaluator and makes
    // the result "#", which ends as ErrorValue like an error the evaluator reports itself.
    bool numbers = true;
    AnsiString work = FormulaWithInputs(formula, static_cast<Integer>(inputs.size()), inputs.data(), numbers);
    // Signs are normalized after the inputs are put in, because a negative input brings a sign of
    // its own: -E0 with E0 = -2 puts two minus signs side by side.
    NormalizeFormulaSigns(work);
    empty = work.empty();
    const AnsiString result = numbers ? EvaluateFormula(work) : "#";
    return result[0] == '#' ? TBTFormel::ErrorValue : FormulaTextValue(result);
}

// The 10 bytes that hold an 80-bit value.
bool SameBits(Extended a, Extended b)
{
    // An 80-bit value sits in a larger object whose remaining bytes are padding, so sizeof would
    // compare bytes that mean nothing. Unlike ==, this tells -0 from 0 and accepts two NaNs with
    // the same bits.
    return std::memcmp(&a, &b, 10) == 0;
}

// Covered says that the program answered by itself, Equal that its answer agrees with the text. A
// formula handed back to the text counts as equal but not covered, so a test of Equal alone would
// also pass for a program that hands everything back.
struct TOutcome {
    bool Covered = false;
    bool Equal = false;
};

TOutcome Compare(const AnsiString& formula, const std::vector<Extended>& inputs)
{
    // A new program for each comparison, so nothing kept from an earlier formula can influence the
    // result.
    TFormelProgramm program;
    Extended value = 0;
    const auto result = program.Evaluate(formula, static_cast<Integer>(inputs.size()), inputs.data(), value);
    bool empty = false;
    const Extended expected = TextOutput(formula, inputs, empty);
    switch (result) {
    case TFormelProgramm::TResult::Value: return {true, SameBits(value, expected)};
    // An error carries no value of its own, so the check is that the text evaluator ends at
    // ErrorValue too.
    case TFormelProgramm::TResult::Error: return {true, expected == TBTFormel::ErrorValue};
    case TFormelProgramm::TResult::Text: return {false, true};
    // Any other result counts as a failed comparison, so a result kind added later fails the tests
    // until it gets a case here.
    default: return {true, false};
    }
}

// Random formulas of numbers, inputs, signs (single and in pairs), the five
// operators, groups and functions; now and then a blank, a stray character,
// a missing operand or a number next to a group.
class TFormulaMaker {
public:
    // Formulas and input values draw from this one generator, so an extra draw anywhere shifts
    // everything generated after it.
    explicit TFormulaMaker(unsigned seed) : random_(seed) {}

    // Builds the text by recursive descent, Sum to Term to Primary and back to Sum inside
    // parentheses. The count must be at least 1, since Primary takes a remainder by it when it
    // picks an input.
    AnsiString Formula(Integer inputs)
    {
        inputs_ = inputs;
        AnsiString text;
        Sum(text, 0);
        if (Chance(15)) {
            // A rare disturbance anywhere.
            static const char* const Bits[] = {" ", "-", "--", "+", "(", ")", "X", "E", "2", "*", "E9", "e", ".", "^-"};
            // The position may equal the length, so a disturbance can also land behind the last
            // character.
            text.insert(Below(text.size() + 1), Bits[Below(std::size(Bits))]);
        }
        return text;
    }

    // Mixes the magnitudes that stress the number texts: ties such as 2.5, full 64-bit mantissas,
    // powers from 1e-30 to 1e29, and values up to 3e300 whose products leave the range of a
    // double. The two numbers without a case fall to the default, and NaN comes about once in 180
    // calls.
    Extended Input()
    {
        switch (Below(9)) {
        case 0: return 0;
        case 1: return Signed(static_cast<Extended>(Below(5)) + 0.5L);   // ties in the digits
        case 2: return Signed(static_cast<Extended>(Below(1000)));
        case 3: return Signed(std::ldexp(static_cast<Extended>(random_()), -static_cast<int>(Below(80))));
        case 4: return Signed(powl(10.0L, static_cast<Extended>(Below(60)) - 30) * Uniform());
        case 5: return Signed(1e300L * Uniform() * static_cast<Extended>(Below(3) + 1));
        case 6: return Below(20) == 0 ? std::numeric_limits<Extended>::quiet_NaN() : Signed(Uniform());
        default: return Signed(Uniform() * 10);
        }
    }

private:
    bool Chance(unsigned percent) { return Below(100) < percent; }
    // n must not be 0. The slight bias of the remainder towards small numbers does not matter for
    // picking cases.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
    Extended Uniform() { return static_cast<Extended>(random_()) / static_cast<Extended>(random_.max()); }
    // Zero can come back as -0, which SameBits tells apart from 0.
    Extended Signed(Extended x) { return Chance(40) ? -x : x; }

    void Number(AnsiString& text)
    {
        static const char* const Numbers[] = {"0", "1", "2", "3", "10", "0.5", "0.1", "1.5", "2.7", "100", "1E300",
                                              "1E-300", "1.5E-2", "2E+3", "123456789012345678", "0.333333333333333333",
                                              ".5", "5.", "7", "1E5", "9.99999999999999E+2"};
        text += Numbers[Below(std::size(Numbers))];
    }

    void Primary(AnsiString& text, int depth)
    {
        // The depth limits the recursion. At depth 0 all kinds are possible, with groups and
        // functions two in six each; at depth 1 a number, an input or a group; from depth 2 on
        // just a number or an input, so the nesting ends there.
        const std::size_t kind = depth >= 2 ? Below(2) : Below(depth == 0 ? 6 : 3);
        if (kind == 0) {
            Number(text);
        } else if (kind == 1) {
            // In 5 percent of the draws the range grows by two, so with one input E1 or E2 can
            // appear although no such input exists.
            text += "E" + std::to_string(Below(static_cast<std::size_t>(inputs_) + (Chance(5) ? 2 : 0)));
        } else if (kind <= 3) {
            text += '(';
            Sum(text, depth + 1);
            text += ')';
        } else {
            // Only the closing parenthesis is added after the argument, so the entries of
            // FormulaFunctionNames have to bring the opening one.
            text += FormulaFunctionNames[Below(FormulaFunctionCount)];
            Sum(text, depth + 1);
            text += ')';
        }
    }

    void Sign(AnsiString& text, unsigned percent)
    {
        if (!Chance(percent))
            return;
        // The repeated "-" is a weight: four of nine draws give the plain minus, and four of the
        // other five give a run of signs.
        static const char* const Signs[] = {"-", "-", "-", "-", "+", "--", "+-", "-+", "---"};
        text += Signs[Below(std::size(Signs))];
    }

    void Sum(AnsiString& text, int depth)
    {
        Sign(text, 15);
        const std::size_t terms = 1 + Below(depth == 0 ? 4 : 2);
        for (std::size_t i = 0; i < terms; ++i) {
            if (i > 0) {
                text += Chance(50) ? '-' : '+';
                // A sign right behind the operator makes pairs such as "--" or "+-", which the
                // evaluators have to fold.
                Sign(text, 10);
            }
            Term(text, depth);
        }
    }

    void Term(AnsiString& text, int depth)
    {
        const std::size_t factors = 1 + Below(depth == 0 ? 3 : 2);
        for (std::size_t i = 0; i < factors; ++i) {
            if (i > 0) {
                static const char Ops[] = {'*', '/', '^'};
                text += Ops[Below(3)];
                // Gives signed right operands such as 2*-3 or 2^-3.
                Sign(text, 20);
            }
            Primary(text, depth);
        }
    }

    std::mt19937_64 random_;
    Integer inputs_ = 1;
};

TEST(FormelProgramm, TheRoundTripOfANumberTextIsTheTextsOwn)
{
    std::mt19937_64 random(7);
    std::vector<Extended> values = {1, 0.5L, 2.5L, 1e14L, 1e15L, 999999999999999.5L, 99999999999999.95L, 1e-13L,
                                    1e41L, 1e-4000L, 1e4000L, 0.1L, 1.0L / 3, std::numeric_limits<Extended>::max(),
                                    std::numeric_limits<Extended>::denorm_min(), 123456789012345.5L};
    for (int i = 0; i < 200000; ++i) {
        // From -60 to 59. The values of the next line therefore stay below 2^60, and e / 3 - 15
        // runs from -35 to 4 as the power of ten for the ties.
        const int e = static_cast<int>(random() % 120) - 60;
        values.push_back(std::ldexp(static_cast<Extended>(random()), e - 63));
        // A 16-digit decimal with 5 last: a tie in its 15 digits when exact.
        values.push_back((static_cast<Extended>(random() % 100000000000000) * 10 + 5) * powl(10.0L, e / 3 - 15));
    }
    for (const Extended v : values)
        for (const Extended value : {v, -v}) {
            // FormulaRoundTrip has to give what writing the number as text and reading it back
            // gives, down to the last bit and for both signs.
            TFormulaDigits digits;
            const Extended fast = FormulaRoundTrip(value, digits);
            ASSERT_TRUE(SameBits(fast, FormulaTextValue(FormulaNumberText(value)))) << static_cast<double>(value);
        }
}

TEST(FormelProgramm, TheEdgeCaseTableGivesTheTextsResults)
{
    struct TCase {
        const char* Formula;
        std::vector<Extended> Inputs;
    };
    // Twelve inputs, each holding its own index, so that a two-digit name such as E10 exists.
    std::vector<Extended> twelve;
    for (Integer i = 0; i < 12; ++i)
        twelve.push_back(i);
    for (const TCase& c : {
             TCase{"1+2*3", {0}}, TCase{"10-2*3", {0}}, TCase{"2^3^2", {0}}, TCase{"2*3^2", {0}}, TCase{"-3^2", {0}},
             TCase{"(-2)^3", {0}}, TCase{"(-2)^0", {0}}, TCase{"(-2)^-2", {0}}, TCase{"0^0", {0}}, TCase{"0^-1", {0}},
             TCase{"(-8)^(1/3)", {0}}, TCase{"8/2/2", {0}}, TCase{"8/2*4", {0}}, TCase{"5-3-1", {0}},
             TCase{"-5-3", {0}}, TCase{"2*-3", {0}}, TCase{"2--3", {0}}, TCase{"-(2+3)", {0}}, TCase{"2(3)", {0}},
             TCase{"INT(-2.5)", {0}}, TCase{"INT(2.7)-INT(-2.7)", {0}}, TCase{"LOG(100)", {0}}, TCase{"LN(0)", {0}},
             TCase{"LOG(-1)", {0}}, TCase{"1/0", {0}}, TCase{"(1+2", {0}}, TCase{"2E2^2", {0}},
             TCase{"1.5E-2+1", {0}}, TCase{"1/3*3", {0}}, TCase{"X+1", {0}}, TCase{"E0^2", {-3}}, TCase{"-E0", {-2}},
             TCase{"2*E0", {-1.5L}}, TCase{"2E1", {0, 5}}, TCase{"E0+E1*2", {1, 2.5L}}, TCase{"E10+E1", twelve},
             TCase{"SIN(0)", {0}}, TCase{"1.5*2", {0}}, TCase{"ABS(-2)*COS(0)+LN(1)", {0}}, TCase{"", {0}},
             TCase{"1E300*1E300", {0}}, TCase{"1-2+3-4+5", {0}}, TCase{"1+2-3", {0}}, TCase{"(+1+2)", {0}},
             TCase{"---1", {0}}, TCase{"E0-E1", {-1e300L, 1e300L}}, TCase{"(-1)^1E300", {0}},
             TCase{"0.1+0.2-0.3", {0}}, TCase{"-(0)*5-0", {0}}, TCase{"E0", {std::numeric_limits<Extended>::infinity()}},
             // 15-digit texts above the largest double: alone the value, as an operand infinite
             TCase{"1.7976931348623157E+308", {0}}, TCase{"-1.7976931348623157E+308", {0}},
             TCase{"(1.7976931348623157E+308)", {0}}, TCase{"1/1.7976931348623157E+308", {0}},
             TCase{"1.7976931348623157E+308^-1", {0}}, TCase{"1.7976931348623157E+308*0", {0}},
             TCase{"1.7976931348623157E+308-1", {0}}, TCase{"1.79769313486231E+308", {0}}, TCase{"1E400", {0}},
             TCase{"E0", {1.7976931348623157E+308L}}, TCase{"-E0", {1.7976931348623157E+308L}},
             TCase{"1/E0", {1.7976931348623157E+308L}}, TCase{"E0^-1", {-1.7976931348623157E+308L}},
         }) {
        // Only Equal is checked here, as some of these formulas may go back to the text; the loop
        // below demands Covered for the plain ones.
        const TOutcome outcome = Compare(c.Formula, c.Inputs);
        EXPECT_TRUE(outcome.Equal) << c.Formula;
    }
    // The table's plain formulas are the program's, not the text's.
    for (const char* formula : {"1+2*3", "2^3^2", "-3^2", "(-2)^-2", "8/2*4", "5-3-1", "2--3", "-(2+3)", "E0^2"})
        EXPECT_TRUE(Compare(formula, {-3}).Covered) << formula;
}

TEST(FormelProgramm, GeneratedFormulasGiveTheTextsResults)
{
    TFormulaMaker maker(20240611);
    // Counts comparisons, not formulas: three rounds for each of the 20000 formulas make 60000, of
    // which more than a third must be the program's own.
    int covered = 0;
    constexpr int Formulas = 20000;
    for (int f = 0; f < Formulas; ++f) {
        // Cycles through one, two and three inputs.
        const Integer count = 1 + static_cast<Integer>(f % 3);
        const AnsiString formula = maker.Formula(count);
        for (int round = 0; round < 3; ++round) {
            std::vector<Extended> inputs;
            for (Integer i = 0; i < count; ++i)
                inputs.push_back(maker.Input());
            const TOutcome outcome = Compare(formula, inputs);
            covered += outcome.Covered ? 1 : 0;
            ASSERT_TRUE(outcome.Equal) << formula << " with E0 = " << static_cast<double>(inputs[0]);
        }
    }
    // Many generated texts are the program's own; the others are disturbed,
    // fold signs into pairs, or put a number's "E3" next to an input's name,
    // and are left to the text.
    EXPECT_GT(covered, Formulas);
}

class FormelSteps : public ::testing::Test {
protected:
    void SetUp() override { RegisterAnalogClasses(); }
    void TearDown() override { ResetGlobals(); }
    TFeeder feed;
};

// Step by step the component writes what the text gives and writes nothing
// where the text is unchanged, also while input signs switch between the
// program and the text.
TEST_F(FormelSteps, TheComponentFollowsTheTextStepByStep)
{
    TFormulaMaker maker(99);
    for (const AnsiString& formula :
         {AnsiString("SIN(E0)*2+E1/3-(E0+1)^2*E1+4*5-6/E0+E1*E1-7+8*9/E1+ABS(E0-E1)"), AnsiString("-E0^2-E1"),
          AnsiString("(--E0+E1)"), AnsiString("E0"), AnsiString("3")}) {
        // A new block for each formula, matching the empty last text below, so the first step is
        // expected to write.
        auto formel = Make<TBTFormel>("TBTFormel");
        formel->SetInputCount(2);
        formel->Formula = formula;
        feed.Feed(*formel, {1, 2});
        formel->ResetForStart();
        AnsiString last;
        for (int step = 0; step < 400; ++step) {
            // Every third step leaves both inputs alone, so the text repeats and the block must
            // not write. On the other steps E0 is drawn anew, while E1 is also held on multiples
            // of 7: step 7 changes E0 only.
            if (step % 3 != 0) {
                feed.Pins[0].SetValue(maker.Input());
                if (step % 7 != 0)
                    feed.Pins[1].SetValue(maker.Input());
            }
            // Read back from the pins, so the expected value rests on exactly what the block is
            // fed, held inputs included.
            const std::vector<Extended> inputs = {feed.Pins[0].Value, feed.Pins[1].Value};
            bool numbers = true;
            AnsiString text = FormulaWithInputs(formula, 2, inputs.data(), numbers);
            NormalizeFormulaSigns(text);
            formel->Outputs[0].Value = -7;   // marks whether the step writes
            formel->Calculate();
            bool empty = false;
            // The mark has to survive when the text equals that of the step before. For the
            // formula "3" the text does not depend on the inputs, so only step 0 writes.
            const Extended expected = text == last ? -7 : TextOutput(formula, inputs, empty);
            last = text;
            ASSERT_TRUE(SameBits(formel->Outputs[0].Value, expected)) << formula << " step " << step;
        }
    }
}

} // namespace
