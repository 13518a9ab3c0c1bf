/*
 * Keeps a stop watch whose time is the difference of two performance-counter readings held by the
 * element, NowCount minus StartCount. Start shifts StartCount to hide a pause, Calculate and Stop
 * move NowCount on, and a reset makes the two equal. Input edges and the element's own callbacks
 * end in the same Start, Stop and Reset. Without an element there is no time to keep: the
 * operations do nothing, apart from a reset, which still writes 0 to T.
 */
#include "panel/instruments/BT_Stoppuhr.h"

#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/StateKeys.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <cmath>

namespace {

const TComponentRow StopUhrRowTable[] = {
    {.Class = RowClass<TBTStopUhr>("TBTStopUhr"),
     .TypeName = {"Stoppuhr", "Stop watch", "Chronomètre"_ansi},
     .Designator = "Stp",
     .HelpContext = 18200,
     .Inputs = {.Count = 3, .Names = "|RUN,|STP,|RST"},
     .Outputs = {.Count = 2, .Min = 1, .Max = 2, .Names = "T,$T"},
     .ElementClass = "TStopUhr"},
};

constexpr Integer RunInput = 0, StpInput = 1, RstInput = 2;

} // namespace

TRowList StopUhrRows()
{
    return RowList(StopUhrRowTable);
}

TBTStopUhr::TBTStopUhr(const TComponentRow& row) : TElementBT(row) {}

void TBTStopUhr::SetPanelElement(IFP_Element* element)
{
    // The old element is unhooked while Element() still returns it; afterwards its commands could
    // still drive this component.
    if (TStopUhr* old = Element())
        old->OnStart = old->OnStop = old->OnReset = nullptr;
    TElementBT::SetPanelElement(element);
    if (TStopUhr* watch = Element()) {
        watch->OnStart = WhileAlive([this] { Start(); });
        watch->OnStop = WhileAlive([this] { Stop(); });
        watch->OnReset = WhileAlive([this] { Reset(); });
    }
}

Extended TBTStopUhr::ElapsedSeconds() const
{
    const TStopUhr* watch = Element();
    // The tick difference is converted before the division, so fractions of a second are kept.
    return watch ? static_cast<Extended>(watch->NowCount - watch->StartCount) / PerfFrequency : 0.0L;
}

void TBTStopUhr::WriteOutputs(Extended seconds)
{
    SetOutputValue(0, seconds);
    // The text comes from the element as it stands, so callers run UpdateDisplay before this to
    // keep $T in step with T.
    if (OutputCount > 1 && Element())
        SetOutputString(1, Element()->TimeText);
}

void TBTStopUhr::Start()
{
    TStopUhr* watch = Element();
    if (!watch)
        return;
    if (!watch->Running) {
        // The time so far stays; the stopped interval does not count.
        const Int64 now = QueryPerformanceCounter();
        // Moves the start so that the difference stays the same up to now. With StartCount 1000,
        // NowCount 1600 and now 5000, the new start is 4400 and the 600 ticks already measured
        // remain.
        watch->StartCount = now - (watch->NowCount - watch->StartCount);
        watch->NowCount = now;
    }
    watch->Running = true;
    watch->UpdateDisplay();
    watch->update();
}

void TBTStopUhr::Stop()
{
    TStopUhr* watch = Element();
    // A second stop must not take a new reading, as that would add the time since the first one.
    if (!watch || !watch->Running)
        return;
    watch->NowCount = QueryPerformanceCounter();
    watch->Running = false;
    watch->UpdateDisplay();
    watch->update();
    // Rounds to whole milliseconds: 1.23456 s is put out as 1.235.
    WriteOutputs(std::nearbyint(ElapsedSeconds() * 1000) / 1000);
}

void TBTStopUhr::Reset()
{
    ResetForStart();
    if (TStopUhr* watch = Element()) {
        watch->UpdateDisplay();
        watch->update();
    }
}

void TBTStopUhr::ResetForStart()
{
    if (TStopUhr* watch = Element()) {
        // Equal readings mean an elapsed time of zero; the counter need not be read, since Start
        // sets both anew.
        watch->NowCount = watch->StartCount;
        watch->Running = false;
        watch->UpdateDisplay();
        watch->update();
    }
    WriteOutputs(0.0L);
}

void TBTStopUhr::Calculate()
{
    const bool run = InputLogic(RunInput);
    const bool stp = InputLogic(StpInput);
    const bool rst = InputLogic(RstInput);
    // The order decides when edges coincide: with all three in one step the watch is started,
    // stopped and then reset, so it ends stopped at zero.
    if (LastRun && !run)
        Start();
    if (LastStp && !stp)
        Stop();
    if (LastRst && !rst)
        Reset();
    // Tested after the edges, so a watch started in this step is already measured, while one just
    // stopped keeps its rounded output.
    if (TStopUhr* watch = Element(); watch && watch->Running) {
        watch->NowCount = QueryPerformanceCounter();
        watch->UpdateDisplay();
        WriteOutputs(ElapsedSeconds());
    }
    LastRun = run;
    LastStp = stp;
    LastRst = rst;
}

void TBTStopUhr::SaveState(TCustomIniFile& ini, const AnsiString& section)
{
    const TStopUhr* watch = Element();
    if (!watch)
        return;
    const AnsiString name = StateSection(section);
    // The ticks are split into two 32-bit halves for the integer entries. 5000000000 ticks become
    // TimeH 1 and TimeL 705032704. Going through unsigned types keeps the bits unchanged.
    const auto counts = static_cast<std::uint64_t>(watch->NowCount - watch->StartCount);
    ini.WriteBool(name, "Running", watch->Running);
    ini.WriteInteger(name, "TimeH", static_cast<Integer>(static_cast<Cardinal>(counts >> 32)));
    ini.WriteInteger(name, "TimeL", static_cast<Integer>(static_cast<Cardinal>(counts)));
}

void TBTStopUhr::LoadState(TCustomIniFile& ini, const AnsiString& section, Integer)
{
    TStopUhr* watch = Element();
    if (!watch)
        return;
    const AnsiString name = StateSection(section);
    const Int64 now = QueryPerformanceCounter();
    // The halves go back through Cardinal because a low half with its top bit set was written as a
    // negative number; sign extension would otherwise overwrite the high half.
    const auto high = static_cast<Cardinal>(ini.ReadInteger(name, "TimeH", 0));
    const auto low = static_cast<Cardinal>(ini.ReadInteger(name, "TimeL", 0));
    const auto counts = static_cast<Int64>((static_cast<std::uint64_t>(high) << 32) | low);
    // No elapsed time a stop writes (a stranger's file): the watch stays as it is.
    if (counts < 0)
        return;
    // The saved span is laid to end at the present counter value, so a running watch continues
    // from there and the time between saving and loading is not counted.
    watch->StartCount = now - counts;
    watch->NowCount = now;
    watch->Running = ini.ReadBool(name, "Running", false);
    watch->UpdateDisplay();
    watch->update();
    WriteOutputs(std::nearbyint(ElapsedSeconds() * 1000) / 1000);
}

void TBTStopUhr::DeclareStateKeys(TStateKeys& keys, const AnsiString& section) const
{
    keys.Add(StateSection(section), {"Running", "TimeH", "TimeL"});
}

void TBTStopUhr::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const Integer cx = BodyRect.Left + BodyRect.Width() / 2;
    const Integer cy = BodyRect.Top + BodyRect.Height() / 2;
    const TColor colour = FigureColor();
    canvas.Pen.Style = TPenStyle::psSolid;
    canvas.Pen.Color = colour;
    canvas.Pen.Width = 3;
    canvas.Brush.Style = TBrushStyle::bsSolid;
    canvas.Brush.SetColor(0xFFFFFF);
    canvas.Ellipse(cx - 30, cy - 44, cx + 30, cy + 16);
    canvas.Brush.SetColor(colour);
    canvas.Ellipse(cx - 3, cy - 17, cx + 4, cy - 10);
    canvas.Pen.Width = 2;
    canvas.Polyline({{cx, cy - 14}, {cx, cy - 40}});
    canvas.Polyline({{cx, cy - 14}, {cx + 20, cy - 14}});
    // Leaves a white brush and a thin pen for whatever is drawn next.
    canvas.Brush.SetColor(0xFFFFFF);
    canvas.Pen.Width = 1;
}
