/*
 * Serves eight storage parts with one class: a table row gives each its width and whether it is a
 * latch, and the constructor copies both into the object. In a step, Calculate moves the data
 * inputs into State, for registers by way of StateInternal, and from there to the outputs. Because
 * a step touches the outputs only when State changes, resetting and loading must bring outputs and
 * State into line themselves. A retained value has to be loaded after ResetForStart, which would
 * clear it.
 */
#include "components/digital/BT_Register.h"

#include "engine/StateKeys.h"
#include "platform/IniFile.h"

namespace {

// The reset and clock inputs; the data inputs follow them.
constexpr const char* RegisterInputs = "/RST,|CK";
// Reset and clock keep the same two positions as in the registers' list, so ResetInput and
// ClockInput hold for both kinds.
constexpr const char* LatchInputs = "/RST,CK";

// In each row the input count is Bits + 2 and the output count is Bits, for example 10 and 8 for
// TBTREG8. Calculate reads and writes Bits pins without looking at these counts, so a new row must
// keep the relation.
const TRegisterRow Registers[] = {
    {.Component = {.Class = RowClass<TRegister>("TBTREG2"),
                   .TypeName = {"2-bit Register", "Register (2 bit)", "Registre (2 bits)"},
                   .Designator = "2REG",
                   .HelpContext = 25000,
                   .Inputs = {.Count = 4, .Names = RegisterInputs},
                   .Outputs = {.Count = 2}},
     .BodyText = {{"Regist.(2)", "Regist.(2)", "Regist.(2)"}},
     .Bits = 2,
     .Latch = false},
    {.Component = {.Class = RowClass<TRegister>("TBTREG4"),
                   .TypeName = {"4-bit Register", "Register (4 bit)", "Registre (4 bits)"},
                   .Designator = "4REG",
                   .HelpContext = 25000,
                   .Inputs = {.Count = 6, .Names = RegisterInputs},
                   .Outputs = {.Count = 4}},
     .BodyText = {{"Register (4)", "Register (4)", "Register (4)"}},
     .Bits = 4,
     .Latch = false},
    {.Component = {.Class = RowClass<TRegister>("TBTREG8"),
                   .TypeName = {"8-bit Register", "Register (8 bit)", "Registre 8 bits"},
                   .Designator = "8REG",
                   .HelpContext = 25000,
                   .Inputs = {.Count = 10, .Names = RegisterInputs},
                   .Outputs = {.Count = 8}},
     .BodyText = {{"Register (8)", "Register (8)", "Registre (8)"}},
     .Bits = 8,
     .Latch = false},
    {.Component = {.Class = RowClass<TRegister>("TBTREG16"),
                   .TypeName = {"16-bit Register", "Register (16 bit)", "Registre 16 bits"},
                   .Designator = "16REG",
                   .HelpContext = 25000,
                   .Inputs = {.Count = 18, .Names = RegisterInputs},
                   .Outputs = {.Count = 16}},
     .BodyText = {{"Register (16)", "Register (16)", "Registre (16)"}},
     .Bits = 16,
     .Latch = false},
    {.Component = {.Class = RowClass<TRegister>("TBTREG2_T"),
                   .TypeName = {"2-bit Latch", "Latch (2-bit)", "Latch (2 bits)"},
                   .Designator = "2LAT",
                   .HelpContext = 25000,
                   .Inputs = {.Count = 4, .Names = LatchInputs},
                   .Outputs = {.Count = 2}},
     .BodyText = {{"Latch (2)", "Latch (2)", "Latch (2)"}},
     .Bits = 2,
     .Latch = true},
    {.Component = {.Class = RowClass<TRegister>("TBTREG4_T"),
                   .TypeName = {"4-bit Latch", "Latch (4-bit)", "Latch 4 bits"},
                   .Designator = "4LAT",
                   .HelpContext = 25000,
                   .Inputs = {.Count = 6, .Names = LatchInputs},
                   .Outputs = {.Count = 4}},
     .BodyText = {{"Latch (4)", "Latch (4)", "Latch (4)"}},
     .Bits = 4,
     .Latch = true},
    {.Component = {.Class = RowClass<TRegister>("TBTREG8_T"),
                   .TypeName = {"8-bit Latch", "Latch (8-bit)", "Latch 8 bits"},
                   .Designator = "8LAT",
                   .HelpContext = 25000,
                   .Inputs = {.Count = 10, .Names = LatchInputs},
                   .Outputs = {.Count = 8}},
     .BodyText = {{"Latch (8)", "Latch (8)", "Latch (8)"}},
     .Bits = 8,
     .Latch = true},
    {.Component = {.Class = RowClass<TRegister>("TBTREG16_T"),
                   .TypeName = {"16-bit Latch", "Latch (16-bit)", "Latch (16 bits)"},
                   .Designator = "16LAT",
                   .HelpContext = 25000,
                   .Inputs = {.Count = 18, .Names = LatchInputs},
                   .Outputs = {.Count = 16}},
     .BodyText = {{"Latch (16)", "Latch (16)", "Latch (16)"}},
     .Bits = 16,
     .Latch = true},
};

} // namespace

// Members are initialised in the order of their declaration, so info_ must stay declared before
// bits_ and latch_, which read from it. It is a reference, so the row has to outlive the
// component; the table's static storage ensures that.
TRegister::TRegister(const TComponentRow& row)
    : TGrundBT(row), info_(FamilyRow<TRegisterRow>(row)), bits_(info_.Bits), latch_(info_.Latch)
{
}

TRowList ParallelRegisterRows()
{
    return RowList(Registers);
}

void TRegister::InputsCreated()
{
    // Starts after the two named inputs and leaves their names alone. With 4 bits, inputs 2 to 5
    // become "D0" to "D3".
    for (Integer i = FirstDataInput; i < InputCount; ++i)
        Inputs[i].Name = "D" + std::to_string(i - FirstDataInput);
}

void TRegister::OutputsCreated()
{
    // Numbered from the top down to match WriteState: with 4 bits, output 0 is "Q3" and output 3
    // is "Q0".
    for (Integer o = 0; o < OutputCount; ++o)
        Outputs[o].Name = "Q" + std::to_string(OutputCount - 1 - o);
}

void TRegister::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    // A latch follows the level of its clock, not an edge, so it gets no edge mark.
    if (!latch_)
        DrawClockWedge(canvas, ClockInput);
    DrawVerticalCaption(canvas, info_.BodyText.Pick(), FigureColor());
}

void TRegister::ResetForStart()
{
    // Written directly, since a first step that yields 0 would equal the cleared State and leave
    // the old levels standing.
    for (Integer o = 0; o < OutputCount; ++o)
        SetOutputLogic(o, false);
    State = 0;
    // A falling edge that comes before the first rising one then shows 0, not a value from the
    // previous run.
    StateInternal = 0;
}

void TRegister::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    const AnsiString own = StateSection(section);
    ini.WriteInteger(own, "State", State);
    // Between the rising and the falling edge a register holds a value it does not show yet, so
    // State alone would lose it. A latch has no such second stage.
    if (!latch_)
        ini.WriteInteger(own, "StateInternal", StateInternal);
}

void TRegister::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    const AnsiString own = StateSection(section);
    // A missing key reads as 0, the cleared state.
    State = ini.ReadInteger(own, "State", 0);
    if (!latch_)
        StateInternal = ini.ReadInteger(own, "StateInternal", 0);
    // The next step compares against the restored State and would see no change, so the outputs
    // are set here.
    WriteState();
}

void TRegister::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    // The keys and their condition must match those in SaveState and LoadState; a value added
    // there needs its key here too.
    keys.Add(StateSection(section), {"State"});
    if (!latch_)
        keys.Add(StateSection(section), {"StateInternal"});
}
