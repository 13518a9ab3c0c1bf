/*
 * Serves six shift registers with one class, whose table rows differ in width and in having a
 * parallel load. Calculate samples the serial and parallel inputs ahead of the falling clock edge,
 * then builds the new contents from State and those samples, so the samples are part of the
 * running state and are cleared with it. The outputs follow State only when it changes, which is
 * why resetting and loading write them directly.
 */
#include "components/digital/BT_Schieberegister.h"

#include "engine/AnsiLiteral.h"
#include "engine/StateKeys.h"
#include "platform/IniFile.h"

namespace {

// The common inputs; the loadable registers' data inputs follow them.
constexpr const char* ShiftInputs = "|CK,/RST,L/R,DL,DR,/LD";

// A row without load has 5 inputs, so the sixth name, "/LD", goes unused there; a loadable row has
// 6 + Bits, for example 10 for 4 bits. Calculate reads "/LD" and the data inputs only when
// Loadable is set, so flag and count must agree.
const TSchieberegisterRow ShiftRegisters[] = {
    {.Component = {.Class = RowClass<TSchieberegister>("TBTSREG"),
                   .TypeName = {"Schieberegister\r(4 bit)", "Shift register\r(4 bit)", "Reg. à décalage\r(4)"_ansi},
                   .Designator = "SR-",
                   .HelpContext = 26000,
                   .Inputs = {.Count = 5, .Names = ShiftInputs},
                   .Outputs = {.Count = 4}},
     .BodyText = "Shift (4)",
     .Bits = 4,
     .Loadable = false},
    {.Component = {.Class = RowClass<TSchieberegister>("TBTSREG8"),
                   .TypeName = {"Schieberegister\r(8 bit)", "Shift register\r(8 bit)", "Reg. à décalage\r(8)"_ansi},
                   .Designator = "SR8-",
                   .HelpContext = 26000,
                   .Inputs = {.Count = 5, .Names = ShiftInputs},
                   .Outputs = {.Count = 8}},
     .BodyText = "Shift (8)",
     .Bits = 8,
     .Loadable = false},
    {.Component = {.Class = RowClass<TSchieberegister>("TBTSREG16"),
                   .TypeName = {"Schieberegister\r(16 bit)", "Shift register\r(16 bit)", "Reg. à décalage\r(16)"_ansi},
                   .Designator = "SR16-",
                   .HelpContext = 26000,
                   .Inputs = {.Count = 5, .Names = ShiftInputs},
                   .Outputs = {.Count = 16}},
     .BodyText = "Shift (16)",
     .Bits = 16,
     .Loadable = false},
    {.Component = {.Class = RowClass<TSchieberegister>("TBTSREGL"),
                   .TypeName = {"Schieberegister\r(4 bit, ladbar)", "Shift register\rwith load (4 bit)", "Reg. à décalage\ravec charg. (4)"_ansi},
                   .Designator = "SRL-",
                   .HelpContext = 26000,
                   .Inputs = {.Count = 10, .Names = ShiftInputs},
                   .Outputs = {.Count = 4}},
     .BodyText = "Shift (4)",
     .Bits = 4,
     .Loadable = true},
    {.Component = {.Class = RowClass<TSchieberegister>("TBTSREGL8"),
                   .TypeName = {"Schieberegister\r(8 bit, ladbar)", "Shift register\rwith load (8 bit)", "Reg. à décalage\ravec charg.(8)"_ansi},
                   .Designator = "SRL8-",
                   .HelpContext = 26000,
                   .Inputs = {.Count = 14, .Names = ShiftInputs},
                   .Outputs = {.Count = 8}},
     .BodyText = "Shift (8)",
     .Bits = 8,
     .Loadable = true},
    {.Component = {.Class = RowClass<TSchieberegister>("TBTSREGL16"),
                   .TypeName = {"Schieberegister\r(16 Bit, ladbar)", "Shift register\rwith load (16 bit)", "Reg. à décalage\ravec charg. (16)"_ansi},
                   .Designator = "SRL16-",
                   .HelpContext = 26000,
                   .Inputs = {.Count = 22, .Names = ShiftInputs},
                   .Outputs = {.Count = 16}},
     .BodyText = "Shift (16)",
     .Bits = 16,
     .Loadable = true},
};

} // namespace

// For 4 bits mask_ is 15 and topBit_ is 8: a left shift of 1001 gives 10010, masked to 0010, and a
// right shift gives 0100, to which a high "DR" sample adds 1000. Bits must lie between 1 and 31
// for these shifts of a 32-bit value. info_ must stay declared first, as the initialisers use it.
TSchieberegister::TSchieberegister(const TComponentRow& row)
    : TGrundBT(row), info_(FamilyRow<TSchieberegisterRow>(row)), bits_(info_.Bits),
      mask_((Cardinal(1) << info_.Bits) - 1), topBit_(Cardinal(1) << (info_.Bits - 1)), loadable_(info_.Loadable)
{
}

TRowList SchieberegisterRows()
{
    return RowList(ShiftRegisters);
}

void TSchieberegister::InputsCreated()
{
    // Does nothing for the registers without load, whose 5 inputs end before FirstDataInput.
    for (Integer i = FirstDataInput; i < InputCount; ++i)
        Inputs[i].Name = "D" + std::to_string(i - FirstDataInput);
}

void TSchieberegister::OutputsCreated()
{
    // Output 0 carries the highest bit, "Q3" of a 4-bit register, so a left shift moves the
    // contents toward output 0.
    for (Integer o = 0; o < OutputCount; ++o)
        Outputs[o].Name = "Q" + std::to_string(OutputCount - 1 - o);
}

void TSchieberegister::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    // Drawn for every row, since all of these registers shift on a clock edge.
    DrawClockWedge(canvas, ClockInput);
    DrawVerticalCaption(canvas, info_.BodyText, FigureColor());
}

void TSchieberegister::ResetForStart()
{
    // Needed because Calculate would not write a 0 that equals the cleared State.
    for (Integer o = 0; o < OutputCount; ++o)
        SetOutputLogic(o, false);
    State = 0;
    // Cleared samples let a falling edge that precedes any sampling shift in zeros.
    SampleDL = false;
    SampleDR = false;
    // No sampling takes place while "/RST" is low, so "/LD" low together with it from the start
    // shows this 0.
    LoadValue = 0;
}

void TSchieberegister::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    // The samples are not stored: with "/RST" high, the next step without a falling edge takes
    // them afresh from the inputs.
    ini.WriteInteger(StateSection(section), "State", State);
}

void TSchieberegister::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    State = ini.ReadInteger(StateSection(section), "State", 0);
    // Calculate would find State unchanged and leave the outputs as they were, so the restored
    // contents are shown here.
    WriteState();
}

void TSchieberegister::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    // Must name the same key and section that SaveState writes.
    keys.Add(StateSection(section), {"State"});
}
