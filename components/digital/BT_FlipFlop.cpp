/*
 * Describes six flip-flops by table rows and handles what they share: start values, retained state
 * and symbol. The step functions work on Q and the latches, while the row decides which of these
 * are stored and under which keys. Start and load both have to leave the outputs in agreement with
 * Q, because the edge-triggered types write them only when Q changes.
 */
#include "components/digital/BT_FlipFlop.h"

#include "engine/AnsiLiteral.h"
#include "engine/StateKeys.h"
#include "platform/IniFile.h"

namespace {

// The pin order is fixed by the step functions, which read inputs by index. Edge-triggered rows
// need the clock as input 2, where the wedge is drawn too, and "/Q" comes before "Q" because
// output 0 carries the inverse.
const TFlipFlopRow FlipFlops[] = {
    {.Component = {.Class = RowClass<TBTRSFF>("TBTRSFF"),
                   .TypeName = {"RS-FlipFlop", "RS-FF", "RS-FF"},
                   .HelpContext = 18300,
                   .Inputs = {.Count = 2, .Names = "S,R"},
                   .Outputs = {.Count = 2, .Names = "/Q,Q"}},
     .Designators = {{"RS", "RS", "RS"}}},
    {.Component = {.Class = RowClass<TBTRSFFZ>("TBTRSFFZ"),
                   .TypeName = {"RS-FF\r(zustandsgest.)", "RS-FF\rwith clock", "RS-FF\ravec horloge"},
                   .HelpContext = 18305,
                   .Inputs = {.Count = 3, .Names = "1S,C1,1R"},
                   .Outputs = {.Count = 2, .Names = "/Q,Q"}},
     .Designators = {{"RSZ", "RSC", "RSC"}},
     .StartQ = true},
    {.Component = {.Class = RowClass<TBTRSFFF>("TBTRSFFF"),
                   .TypeName = {"RS-FF\r(flankengest.)", "RS-FF\r(master-slave)", "RS-FF\r(maître-esclave)"_ansi},
                   .HelpContext = 18310,
                   .Inputs = {.Count = 5, .Names = "/S,1S,|C1,1R,/R"},
                   .Outputs = {.Count = 2, .Names = "/Q,Q"}},
     .Designators = {{"RSF", "RS-MS", "RS-MS"}},
     .EdgeTriggered = true,
     .StartQ = true,
     .StartMaster = true,
     .MasterKey = "Qinternal"},
    {.Component = {.Class = RowClass<TBTJKFF>("TBTJKFF"),
                   .TypeName = {"JK-FlipFlop\r(master-slave)", "JK-FF\r(master-slave)", "JK-FF\r(maître-esclave)"_ansi},
                   .HelpContext = 18315,
                   .Inputs = {.Count = 5, .Names = "/S,1J,|C1,1K,/R"},
                   .Outputs = {.Count = 2, .Names = "/Q,Q"}},
     .Designators = {{"JK", "JK", "JK"}},
     .EdgeTriggered = true,
     .StartQ = true,
     .MasterKey = "J1internal",
     .KLatchKey = "K1internal"},
    {.Component = {.Class = RowClass<TBTDFFZ>("TBTDFFZ"),
                   .TypeName = {"D-FF\r(zustandsgest.)", "D-FF\r(transparent latch)", "Latch D-FF\r(transparent)"},
                   .HelpContext = 18320,
                   .Inputs = {.Count = 2, .Names = "1D,C1"},
                   .Outputs = {.Count = 2, .Names = "/Q,Q"}},
     .Designators = {{"DZ", "DL", "LT"}},
     .StartQ = true},
    {.Component = {.Class = RowClass<TBTDFFF>("TBTDFFF"),
                   .TypeName = {"D-FF\r(flankengest.)", "D-FF\r(master-slave)", "D-FF\r(maître-esclave)"_ansi},
                   .HelpContext = 18325,
                   .Inputs = {.Count = 4, .Names = "/S,1D,|C1,/R"},
                   .Outputs = {.Count = 2, .Names = "/Q,Q"}},
     .Designators = {{"DF", "D-MS", "D-MS"}},
     .EdgeTriggered = true,
     .MasterKey = "Qinternal"},
};

} // namespace

TFlipFlop::TFlipFlop(const TComponentRow& row) : TGrundBT(row), info_(FamilyRow<TFlipFlopRow>(row))
{
    // The class rows above give no designator, so it is set here, in the language at construction.
    Designator = info_.Designators.Pick();
}

TRowList FlipFlopRows()
{
    return RowList(FlipFlops);
}

void TFlipFlop::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    if (info_.EdgeTriggered)
        DrawClockWedge(canvas, 2);
}

void TFlipFlop::ResetForStart()
{
    Q = info_.StartQ;
    Master = info_.StartMaster;
    KLatch = false;
    // Without this an edge-triggered type would keep its old outputs until Q next changes.
    WriteOutputs();
}

void TFlipFlop::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    const AnsiString own = StateSection(section);
    ini.WriteBool(own, "Q", Q);
    // A null key means the type does not use that latch, so nothing is stored for it. The JK type
    // stores its J latch here and its K latch below.
    if (info_.MasterKey)
        ini.WriteBool(own, info_.MasterKey, Master);
    if (info_.KLatchKey)
        ini.WriteBool(own, info_.KLatchKey, KLatch);
}

void TFlipFlop::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    const AnsiString own = StateSection(section);
    // A missing key gives the start value: a JK flip-flop without entries gets Q high and both
    // latches low.
    Q = ini.ReadBool(own, "Q", info_.StartQ);
    if (info_.MasterKey)
        Master = ini.ReadBool(own, info_.MasterKey, info_.StartMaster);
    if (info_.KLatchKey)
        KLatch = ini.ReadBool(own, info_.KLatchKey, false);
    // Settle compares with the Q just loaded and would see no change, so the outputs are written
    // here. The level-controlled types write theirs in the next step anyway.
    if (info_.EdgeTriggered)
        WriteOutputs();
}

void TFlipFlop::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    // The section, keys and conditions must stay the same as in SaveState and LoadState.
    const AnsiString own = StateSection(section);
    keys.Add(own, {"Q"});
    if (info_.MasterKey)
        keys.Add(own, {info_.MasterKey});
    if (info_.KLatchKey)
        keys.Add(own, {info_.KLatchKey});
}
