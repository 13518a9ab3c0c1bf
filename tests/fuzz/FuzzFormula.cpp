// Fuzz entry for the formula evaluator: the input is a formula text (any
// bytes). The evaluation must end with a number text or the error marker;
// a crash, a sanitizer report, a hang or any other result is a fault. The
// formula program must give the text's output for the same formula over two
// inputs of opposite signs.
#include "components/analog/Formel_Berechnung.h"
#include "components/analog/Formel_Programm.h"

#include <cstring>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    AnsiString formula(reinterpret_cast<const char*>(data), size);
    NormalizeFormulaSigns(formula);
    const AnsiString result = EvaluateFormula(formula);
    if (result != "#" && result != "0" && result.size() != 23)
        std::abort();
    FormulaTextValue(result);

    AnsiString text(reinterpret_cast<const char*>(data), size);
    const Extended inputs[] = {-1.25L, 0.5L};
    TFormelProgramm program;
    Extended value = 0;
    const auto outcome = program.Evaluate(text, 2, inputs, value);
    if (outcome == TFormelProgramm::TResult::Text)
        return 0;
    bool numbers = true;
    AnsiString work = FormulaWithInputs(text, 2, inputs, numbers);
    NormalizeFormulaSigns(work);
    const AnsiString reference = numbers ? EvaluateFormula(work) : "#";
    if (outcome == TFormelProgramm::TResult::Error ? reference != "#" : reference == "#")
        std::abort();
    const Extended expected = reference == "#" ? 0 : FormulaTextValue(reference);
    if (outcome == TFormelProgramm::TResult::Value && std::memcmp(&value, &expected, 10) != 0)
        std::abort();
    return 0;
}
