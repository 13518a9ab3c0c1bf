/*
 * Computes three transfer curves from input pins and draws each as the block's figure. Dead zone
 * and limiter work from the present inputs alone. The backlash keeps HighLimit, LowLimit and
 * Output between steps: Calculate works on local copies and stores them together only if all three
 * are finite, and SaveState and LoadState carry them through a run-state file.
 */
#include "components/analog/BT_Spiel.h"

#include "engine/AnsiLiteral.h"
#include "engine/StateKeys.h"
#include "platform/Colors.h"
#include "platform/Canvas.h"
#include "platform/IniFile.h"

#include <cmath>

namespace {

const TComponentRow SpielRowTable[] = {
    {.Class = RowClass<TBT_Spiel>("TBT_Spiel"),
     .TypeName = {"Spiel", "Play", "Lecture"},
     .Designator = "HYS-",
     .HelpContext = 18428,
     .Inputs = {.Count = 2, .Names = "X,HYS"},
     .Outputs = {.Count = 1, .Names = "Y"}},
    {.Class = RowClass<TBT_Totzone>("TBT_Totzone"),
     .TypeName = {"Totzone", "Dead zone", "Zone morte"},
     .Designator = "DZN-",
     .HelpContext = 18429,
     .Inputs = {.Count = 3, .Names = "X,XL,XH"},
     .Outputs = {.Count = 1, .Names = "Y"}},
    {.Class = RowClass<TBTLimiter>("TBTLimiter"),
     .TypeName = {"Begrenzer\rLimiter", "Limiter", "Limiteur"},
     .Designator = "LIM",
     .HelpContext = 18450,
     .Inputs = {.Count = 4, .Names = "EN,IN,LiH,LiL"},
     .Outputs = {.Count = 3, .Names = "ClpL,ClpH,A"}},
};

} // namespace

// ---- Backlash

TBT_Spiel::TBT_Spiel(const TComponentRow& row) : TAnalogBT(row) {}

void TBT_Spiel::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawLines(canvas, {{-30, 16}, {-10, -24}}, clBlack, 2);
    DrawLines(canvas, {{10, -4}, {30, -44}}, clBlack, 2);
    // Six rungs between the two slopes; 2 across and 4 up per rung matches the slope of both
    // edges, so the ends stay on them.
    for (Integer i = 0; i <= 5; ++i)
        DrawLines(canvas, {{-20 + 2 * i, -4 - 4 * i}, {10 + 2 * i, -4 - 4 * i}}, clBlack, 2);
}

void TBT_Spiel::ResetForStart()
{
    // One value that is not finite clears all three, because the next centre is computed from both
    // limits.
    if (!std::isfinite(HighLimit) || !std::isfinite(LowLimit) || !std::isfinite(Output))
        HighLimit = LowLimit = Output = 0.0L;
    faultShown_ = false;
}

void TBT_Spiel::Calculate()
{
    const Extended x = InputValue(0);
    const Extended hys = InputValue(1);
    // The last step left a result on the pin that was not stored. Output goes back first, because
    // a step without movement writes nothing.
    if (faultShown_) {
        SetOutputValue(0, Output);
        faultShown_ = false;
    }
    // Only the centre comes from the stored band; the width is taken from HYS anew, so a changed
    // HYS widens or narrows the band about its centre. Halving the difference avoids the overflow
    // that adding two huge limits could cause.
    const Extended c = (HighLimit - LowLimit) / 2.0L + LowLimit;
    Extended low = c - hys / 2.0L;
    Extended high = c + hys / 2.0L;
    Extended output = Output;
    bool moved = false;
    // With HYS 2 and a band from -1 to 1, X = 3 moves the band to 1..3 and Y to 2. X = 1.5 then
    // leaves Y at 2, and X = 0 gives a band of 0..2 and Y = 1.
    if (x > high) {
        high = x;
        low = high - hys;
        output = x - hys / 2.0L;
        moved = true;
    }
    if (x < low) {
        low = x;
        high = low + hys;
        output = x + hys / 2.0L;
        moved = true;
    }
    if (moved)
        SetOutputValue(0, output);
    // A band of an infinity or NaN would never move again: such a step shows
    // its result for itself and the band stays where it was.
    if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(output)) {
        faultShown_ = moved;
        return;
    }
    LowLimit = low;
    HighLimit = high;
    Output = output;
}

void TBT_Spiel::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    const AnsiString own = StateSection(section);
    WriteStateValue(ini, own, "Output", Output);
    WriteStateValue(ini, own, "HLimit", HighLimit);
    WriteStateValue(ini, own, "LLimit", LowLimit);
}

void TBT_Spiel::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    const AnsiString own = StateSection(section);
    Output = ReadStateValue(ini, own, "Output");
    HighLimit = ReadStateValue(ini, own, "HLimit");
    LowLimit = ReadStateValue(ini, own, "LLimit");
    // Needed here because Calculate writes Y only when the band moves.
    SetOutputValue(0, Output);
}

void TBT_Spiel::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    keys.Add(StateSection(section), {"Output", "HLimit", "LLimit"});
}

// ---- Dead zone

TBT_Totzone::TBT_Totzone(const TComponentRow& row) : TAnalogBT(row) {}

void TBT_Totzone::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawLines(canvas, {{-40, -14}, {40, -14}}, clBlack, 2);
    DrawLines(canvas, {{0, -54}, {0, 26}}, clBlack, 2);
    DrawLines(canvas, {{-30, 16}, {-15, -14}}, clRed, 2);
    DrawLines(canvas, {{15, -14}, {30, -44}}, clRed, 2);
    DrawLines(canvas, {{-15, -14}, {15, -14}}, clRed, 2);
}

void TBT_Totzone::Calculate()
{
    const Extended x = InputValue(0);
    const Extended xl = InputValue(1);
    const Extended xh = InputValue(2);
    Extended y;
    // With XL at or above XH there is no zone and XL alone is the reference. For XL = -1 and XH =
    // 2, X = 1 gives 0, X = 5 gives 3 and X = -4 gives -3.
    if (xl >= xh)
        y = x - xl;
    else if (xl <= x && x < xh)
        y = 0.0L;
    else if (x >= xh)
        y = x - xh;
    else
        y = x - xl;
    SetOutputValue(0, y);
}

// ---- Limiter

TBTLimiter::TBTLimiter(const TComponentRow& row) : TAnalogBT(row) {}

void TBTLimiter::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawLines(canvas, {{-40, -14}, {40, -14}}, clBlack, 2);
    DrawLines(canvas, {{0, -54}, {0, 26}}, clBlack, 2);
    DrawLines(canvas, {{-30, 16}, {-15, 16}, {15, -44}, {30, -44}}, clRed, 2);
}

void TBTLimiter::ResetForStart()
{
    SetOutputValue(2, 0.0L);
    SetOutputLogic(0, false);
    SetOutputLogic(1, false);
}

void TBTLimiter::Calculate()
{
    const bool enabled = InputLogic(0);
    const Extended in = InputValue(1);
    const Extended high = InputValue(2);
    const Extended low = InputValue(3);
    // While EN is low both flags stay low and IN passes through unlimited.
    const bool above = enabled && in > high;
    const bool below = enabled && in < low;
    Extended a = in;
    if (above || below) {
        if (above)
            a = high;
        // Tested last, so LiL wins when the limits cross: LiH = 2, LiL = 5 and IN = 3 set both
        // flags and A becomes 5.
        if (below)
            a = low;
    }
    SetOutputValue(2, a);
    SetOutputLogic(1, above);
    SetOutputLogic(0, below);
}

TRowList SpielRows()
{
    return RowList(SpielRowTable);
}
