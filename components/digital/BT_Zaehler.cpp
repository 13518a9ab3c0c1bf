/*
 * Builds the whole counter family from one class and a table of rows, which set the width, the
 * terminal count and the load. The constructor takes these values over, InputsCreated and
 * OutputsCreated name the pins to match, and Calculate counts with them. Count is the state that
 * is saved, and the "Q" outputs are its copy, so code that sets Count outside Calculate has to
 * write the outputs too. ResetForStart sets the count to 0, so a kept count survives only if
 * LoadState runs after it.
 */
#include "components/digital/BT_Zaehler.h"

#include "engine/AnsiLiteral.h"
#include "engine/StateKeys.h"
#include "platform/IniFile.h"

namespace {

// The common inputs; the loadable counters' data inputs follow them.
constexpr const char* CounterInputs = "|CK,/RST,U/D,/ENT,/ENP,/LD";

// The pin counts have to agree with Bits. There is one output for "/RCO" and one for each bit, so
// 4 bits need 5. Without load the inputs end before "/LD", at 5, although the shared names include
// it; with load they are 6 plus Bits, so 16 bits need 22. Highest is separate from Bits because a
// decade counter stops at 9 with 4 bits.
const TZaehlerRow Counters[] = {
    {.Component = {.Class = RowClass<TZaehler>("TBTCNT4"),
                   .TypeName = {"4-bit Zähler"_ansi, "Counter\r(4 bit)", "Compteur\r4 bits"},
                   .Designator = "ZBIN",
                   .HelpContext = 24000,
                   .Inputs = {.Count = TZaehler::LoadInput, .Names = CounterInputs},
                   .Outputs = {.Count = 5, .Names = "/RCO"}},
     .BodyText = {{"Zähler (4)"_ansi, "Counter (4)", "Compteur (4)"}},
     .Bits = 4,
     .Highest = 15,
     .Loadable = false},
    {.Component = {.Class = RowClass<TZaehler>("TBTCNT8"),
                   .TypeName = {"8-bit Zähler"_ansi, "Counter\r(8 bit)", "Compteur\r8 bits"},
                   .Designator = "Z8BIN",
                   .HelpContext = 24000,
                   .Inputs = {.Count = TZaehler::LoadInput, .Names = CounterInputs},
                   .Outputs = {.Count = 9, .Names = "/RCO"}},
     .BodyText = {{"Zähler (8)"_ansi, "Counter (8)", "Compteur (8)"}},
     .Bits = 8,
     .Highest = 255,
     .Loadable = false},
    {.Component = {.Class = RowClass<TZaehler>("TBTCNT16"),
                   .TypeName = {"16-bit Zähler"_ansi, "Counter\r(16 bit)", "Compteur\r16 bits"},
                   .Designator = "Z16BIN",
                   .HelpContext = 24000,
                   .Inputs = {.Count = TZaehler::LoadInput, .Names = CounterInputs},
                   .Outputs = {.Count = 17, .Names = "/RCO"}},
     .BodyText = {{"Zähler (16)"_ansi, "Counter (16)", "Compteur (16)"}},
     .Bits = 16,
     .Highest = 65535,
     .Loadable = false},
    {.Component = {.Class = RowClass<TZaehler>("TBTCNT4D"),
                   .TypeName = {"4-bit Zähler\r(dekade)"_ansi, "Decade counter\r(4 bit)", "Compteur décade\r4 bits"_ansi},
                   .Designator = "ZDEK",
                   .HelpContext = 24000,
                   .Inputs = {.Count = TZaehler::LoadInput, .Names = CounterInputs},
                   .Outputs = {.Count = 5, .Names = "/RCO"}},
     .BodyText = {{"Zähler (Dez)"_ansi, "D-counter", "Compteur-D"}},
     .Bits = 4,
     .Highest = 9,
     .Loadable = false},
    {.Component = {.Class = RowClass<TZaehler>("TBTCNTL"),
                   .TypeName = {"4-bit Zähler\r(ladbar)"_ansi, "Counter\rwith load (4 bit)", "Compteur avec\rchargement 4 bits"},
                   .Designator = "ZBINL",
                   .HelpContext = 24000,
                   .Inputs = {.Count = TZaehler::FirstDataInput + 4, .Names = CounterInputs},
                   .Outputs = {.Count = 5, .Names = "/RCO"}},
     .BodyText = {{"Zähler, ladbar (4)"_ansi, "Counter (4)", "Compteur (4)"}},
     .Bits = 4,
     .Highest = 15,
     .Loadable = true},
    {.Component = {.Class = RowClass<TZaehler>("TBTCNTL8"),
                   .TypeName = {"8-bit Zähler\r(ladbar)"_ansi, "Counter (8 bit)\rwith load", "Compteur avec\rchargement 8 bits"},
                   .Designator = "Z8BINL",
                   .HelpContext = 24000,
                   .Inputs = {.Count = TZaehler::FirstDataInput + 8, .Names = CounterInputs},
                   .Outputs = {.Count = 9, .Names = "/RCO"}},
     .BodyText = {{"Zähler, ladbar (8)"_ansi, "Counter (8)", "Compteur (8)"}},
     .Bits = 8,
     .Highest = 255,
     .Loadable = true},
    {.Component = {.Class = RowClass<TZaehler>("TBTCNTL16"),
                   .TypeName = {"16-bit Zähler\r(ladbar)"_ansi, "Counter (16 bit)\rwith load", "Coumpteur 16 bits\ravec chargement"},
                   .Designator = "Z16BINL",
                   .HelpContext = 24000,
                   .Inputs = {.Count = TZaehler::FirstDataInput + 16, .Names = CounterInputs},
                   .Outputs = {.Count = 17, .Names = "/RCO"}},
     .BodyText = {{"Zähler, ladbar (16)"_ansi, "Counter (16)", "Compteur (16)"}},
     .Bits = 16,
     .Highest = 65535,
     .Loadable = true},
    {.Component = {.Class = RowClass<TZaehler>("TBTCNTLD"),
                   .TypeName = {"4-bit Zähler\r(dekade, ladbar)"_ansi, "Decade counter\rwith load", "Compteur décade\ravec chargement"_ansi},
                   .Designator = "ZDEKL",
                   .HelpContext = 24000,
                   .Inputs = {.Count = TZaehler::FirstDataInput + 4, .Names = CounterInputs},
                   .Outputs = {.Count = 5, .Names = "/RCO"}},
     .BodyText = {{"Zähler, ladbar (Dez)"_ansi, "Decade counter", "Compteur décade"_ansi}},
     .Bits = 4,
     .Highest = 9,
     .Loadable = true},
};

} // namespace

// The members are initialised in the order of their declaration, so info_ has to stay declared
// before the three that read from it. It is a reference into the table, so the row must outlive
// the counter.
TZaehler::TZaehler(const TComponentRow& row)
    : TGrundBT(row), info_(FamilyRow<TZaehlerRow>(row)), bits_(info_.Bits), highest_(info_.Highest),
      loadable_(info_.Loadable)
{
}

TRowList ZaehlerRows()
{
    return RowList(Counters);
}

void TZaehler::InputsCreated()
{
    // Input 6 becomes "D0", and with 4 bits input 9 becomes "D3". A counter without load has 5
    // inputs, so the loop does not run.
    for (Integer i = FirstDataInput; i < InputCount; ++i)
        Inputs[i].Name = "D" + std::to_string(i - FirstDataInput);
}

void TZaehler::OutputsCreated()
{
    // The highest bit comes first: with 5 outputs, output 1 is "Q3" and output 4 is "Q0".
    // WriteCount uses the same order, so the two must change together. Output 0 keeps the name
    // "/RCO".
    for (Integer o = 1; o < OutputCount; ++o)
        Outputs[o].Name = "Q" + std::to_string(OutputCount - 1 - o);
}

void TZaehler::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawClockWedge(canvas, ClockInput);
    DrawVerticalCaption(canvas, info_.BodyText.Pick(), FigureColor());
}

void TZaehler::ResetForStart()
{
    // Calculate writes the count outputs only when the count changes, so they have to be brought
    // in line with the count of 0 here.
    for (Integer o = 0; o < OutputCount; ++o)
        SetOutputLogic(o, false);
    Count = 0;
    CarryPending = false;
}

// Every counter keeps its count, the loadable 4-bit one included: a count
// that is lost on one counter of a family and kept on the others is a fault.
void TZaehler::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    ini.WriteInteger(StateSection(section), "Z", Count);
}

void TZaehler::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    // A missing key gives 0. The value is taken as stored and may lie above the terminal count: a
    // loadable decade counter can hold 12, and its next count upwards gives 13, which is over 9
    // and wraps to 0.
    Count = ini.ReadInteger(StateSection(section), "Z", 0);
    // Without this the outputs would stay as they were until the next change of the count.
    WriteCount();
}

void TZaehler::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    // Section and key have to match those in SaveState and LoadState.
    keys.Add(StateSection(section), {"Z"});
}
