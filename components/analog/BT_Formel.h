// The formula component: its output is a typed formula over its inputs
// ("SIN(E0)*E1+2"), evaluated by the formula evaluator after each input's
// value is put into the text as a number. A formula that cannot be evaluated
// gives 1e33. The text is evaluated only when it differs from the last one;
// its program gives the same results without building the text.
#pragma once

#include "components/analog/AnalogBT.h"
#include "components/analog/Formel_Programm.h"
#include "dialogs/SettingFields.h"

#include <span>

class TBTFormel : public TAnalogBT {
public:
    static constexpr Integer MaxInputs = 16;
    static constexpr Extended ErrorValue = 1e33L;

    explicit TBTFormel(const TComponentRow& row);
    // Its settings: the inputs and the formula.
    static std::span<const TSettingField> Settings();
    AnsiString Formula;
    AnsiString LastEvaluated;   // the text last evaluated as a text
    TFormelProgramm Program;    // the formula's results without the text, where it covers them

    void ResetForStart() override;
    void Calculate() override;
    void Draw(TCanvas& canvas) override;
    Integer EditProperties() override;
    AnsiString GetHintText() override;
    void WriteData(TStream& stream, TWriter& writer) override;
    void ReadData(TStream& stream, TReader& reader, Byte version) override;
};

// The row of TBTFormel.
TRowList FormelRows();
