/*
 * Records eight digital inputs into the analyser window and carries that window's settings through
 * saving and loading. SetPanelElement and ReadData both push the kept settings into the window, so
 * linking and loading may come in either order; WriteData first pulls them back. In a run,
 * TimerTick only counts ticks, while Calculate looks for the trigger, fixes the clock settings and
 * stores a sample whenever the clock is due. Without a window nothing is recorded and the kept
 * settings stand.
 */
#include "panel/instruments/BT_Logikanalyser.h"

#include "engine/Language.h"
#include "panel/instruments/Analyser.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Canvas.h"
#include "platform/FileHeader.h"
#include "platform/NamedValues.h"
#include "platform/Stream.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <algorithm>

namespace {

const TComponentRow AnalyserRowTable[] = {
    {.Class = RowClass<TBT_Analyser>("TBT_Analyser"),
     .TypeName = {"8-Kanal-Analyser", "Logic analyser", "Analyseur\rlogique"},
     .Designator = "AN",
     .HelpContext = 18080,
     .HasDialog = false,
     .Inputs = {.Count = 10, .Names = "D0,D1,D2,D3,D4,D5,D6,D7,|Trg,|Ext"},
     .Outputs = {},
     .ElementClass = "TFP_Analyser"},
};

// These follow the order of Names in the row; D0 to D7 take 0 to 7, so a channel's input index is
// also its bit in Calculate.
constexpr Integer TrgInput = 8, ExtInput = 9;
constexpr TColor DefaultColour = 0x00FF00;
constexpr Integer SampleCount = 100;

} // namespace

TRowList AnalyserRows()
{
    return RowList(AnalyserRowTable);
}

TBT_Analyser::TBT_Analyser(const TComponentRow& row) : TElementBT<TFP_Analyser>(row)
{
    NeedsTimerTick = true;
    for (Integer i = 0; i < ChannelCount; ++i)
        Names[std::size_t(i)] = "Data " + std::to_string(i);
    Colours.fill(DefaultColour);
}

TMyAnalyser* TBT_Analyser::Window() const
{
    return Element() ? Element()->Window : nullptr;
}

void TBT_Analyser::SetPanelElement(IFP_Element* element)
{
    TElementBT<TFP_Analyser>::SetPanelElement(element);
    if (Window()) {
        UpdateWindowCaption();
        RestoreWindowSettings();
    }
}

void TBT_Analyser::SetNumber(Integer n)
{
    TElementBT<TFP_Analyser>::SetNumber(n);
    UpdateWindowCaption();
}

void TBT_Analyser::UpdateWindowCaption()
{
    if (TMyAnalyser* w = Window())
        w->setWindowTitle(AnsiToQString(
            ByLanguage<AnsiString>("8-Kanal-Analyser [", "Logic analyser [", "Analyseur logique [") +
            std::to_string(Number) + "]"));
}

void TBT_Analyser::RestoreWindowSettings()
{
    TMyAnalyser* w = Window();
    if (!w)
        return;
    for (Integer i = 0; i < ChannelCount; ++i) {
        w->SetChannelName(i, Names[std::size_t(i)]);
        w->SetChannelColour(i, Colours[std::size_t(i)]);
    }
    // As the buttons are set one after the other: the last one checked wins.
    w->SetClockMode(ExtClock ? 2 : TimeClock ? 1 : 0);
    w->CB_Systemtakt->setCurrentIndex(SysClockIndex);
    w->CB_TimeBase->setCurrentIndex(TimeClockIndex);
    w->FillTriggerList();
    w->SetTriggerIndex(TriggerIndex);
    w->cb_Fill->setChecked(Fill);
    // QCheckBox emits clicked for a user's click but not for setChecked, so the handler is called
    // directly.
    w->cb_FillClick();
    w->SetTriggerPositiv(TriggerPositiv);
    w->Layout() = Print;
    w->LayoutChannels();
}

void TBT_Analyser::TakeWindowSettings()
{
    const TMyAnalyser* w = Window();
    if (!w)
        return;
    for (Integer i = 0; i < ChannelCount; ++i) {
        // One byte of the 31-byte block holds the length, so a name is cut to 30 characters.
        Names[std::size_t(i)] = AnsiLeftStr(w->ChannelName(i), NameBlockSize - 1);
        Colours[std::size_t(i)] = w->Strips[std::size_t(i)]->Colour;
    }
    SysClock = w->RB_System->isChecked();
    TimeClock = w->RB_Time->isChecked();
    ExtClock = w->RB_Ext->isChecked();
    SysClockIndex = w->CB_Systemtakt->currentIndex();
    TimeClockIndex = w->CB_TimeBase->currentIndex();
    WindowLeft = w->x();
    WindowTop = w->y();
    TriggerIndex = w->TriggerIndex;
    WindowWidth = w->width();
    WindowHeight = w->height();
    Fill = w->cb_Fill->isChecked();
    Print = w->Layout();
}

// ---- The record

void TBT_Analyser::WriteData(TStream& stream, TWriter& writer)
{
    TElementBT<TFP_Analyser>::WriteData(stream, writer);
    TakeWindowSettings();
    // The raw block has a fixed size: 8 names of 31 bytes make 248, three flags 251, two words
    // 255, the zero byte 256 and two more words 260. ReadData must take the same fields in this
    // order.
    for (const AnsiString& name : Names)
        WriteShortString(writer, name, NameBlockSize);
    WriteRawByte(writer, SysClock ? 1 : 0);
    WriteRawByte(writer, TimeClock ? 1 : 0);
    WriteRawByte(writer, ExtClock ? 1 : 0);
    WriteRawWord(writer, SysClockIndex);
    WriteRawWord(writer, TimeClockIndex);
    WriteRawByte(writer, 0);
    WriteRawWord(writer, WindowLeft);
    WriteRawWord(writer, WindowTop);
    writer.WriteInteger(TriggerIndex);
    WriteNamedInteger(writer, "WindowWidth", WindowWidth);
    WriteNamedInteger(writer, "WindowHeight", WindowHeight);
    writer.WriteBoolean(Fill);
    for (const TColor colour : Colours)
        WriteRawLong(writer, colour);
    Print.Write(writer);
}

void TBT_Analyser::ReadData(TStream& stream, TReader& reader, Byte version)
{
    TElementBT<TFP_Analyser>::ReadData(stream, reader, version);
    for (AnsiString& name : Names)
        name = ReadShortString(reader, NameBlockSize);
    SysClock = ReadRawByte(reader) != 0;
    TimeClock = ReadRawByte(reader) != 0;
    ExtClock = ReadRawByte(reader) != 0;
    SysClockIndex = ReadRawSmallInt(reader);
    TimeClockIndex = ReadRawSmallInt(reader);
    ReadRawByte(reader);
    WindowLeft = ReadRawSmallInt(reader);
    WindowTop = ReadRawSmallInt(reader);
    // Earlier records lack these fields and get the values below, which differ from the class's
    // initial ones: 300 by 165 instead of 400 by 310.
    if (version >= fvPages) {
        TriggerIndex = reader.ReadInteger();
        WindowWidth = reader.ReadInteger();
        WindowHeight = reader.ReadInteger();
        Fill = reader.ReadBoolean();
        for (TColor& colour : Colours)
            colour = ReadRawLong(reader);
    } else {
        TriggerIndex = 0;
        Fill = false;
        WindowWidth = 300;
        WindowHeight = 165;
        Colours.fill(DefaultColour);
    }
    if (version >= fvLooks)
        Print.Read(reader);
    RestoreWindowSettings();
}

// ---- The run

void TBT_Analyser::ResetForStart()
{
    // With false as the last level, a trigger input already high in the first step counts as a
    // rising edge, while a low |Ext gives no falling edge and so no sample.
    LastExt = LastTrigger = false;
    Position = StepCounter = TickCounter = 0;
    if (TMyAnalyser* w = Window())
        w->SetAufnahme(false);
}

void TBT_Analyser::TimerTick()
{
    const TMyAnalyser* w = Window();
    if (w && w->Aufnahme)
        ++TickCounter;
}

void TBT_Analyser::Calculate()
{
    TMyAnalyser* w = Window();
    if (!w)
        return;
    const bool trg = InputLogic(TrgInput);
    const bool ext = InputLogic(ExtInput);
    // D0 is bit 0: D0 and D3 high give 0x09, and trigger index 5 then tests bit 2, which is 0.
    Byte bits = 0;
    for (Integer i = 0; i < ChannelCount; ++i)
        if (InputLogic(i))
            bits |= Byte(1u << i);
    // Index 0 waits for TriggerArmed, 1 starts again as soon as no recording runs, 2 watches |Trg
    // and 3 to 10 watch D0 to D7; any other index starts nothing.
    const Integer ti = w->TriggerIndex;
    const auto edge = [&](bool now) { return w->TriggerPositiv ? now && !LastTrigger : !now && LastTrigger; };
    bool start = false;
    if (ti == 0)
        start = w->TriggerArmed;
    else if (ti == 1)
        start = true;
    else if (ti == 2)
        start = edge(trg);
    else if (ti >= 3 && ti <= 10)
        start = edge(((bits >> (ti - 3)) & 1) != 0);

    if (start && !w->Aufnahme) {
        // Fixed for the whole recording, so a change in the window waits for the next one. The
        // step and tick counters are not cleared and carry over.
        ClockSource = w->ClockMode();
        StepLimit = w->GetSysClockSkip();
        TickLimit = w->GetTimeClockDivider();
        w->SetAufnahme(true);
        w->TriggerArmed = false;
        Position = 0;
    }
    if (w->Aufnahme) {
        bool take = false;
        switch (ClockSource) {
        case 0:
            // "Reached", not "equal": a recording ended early leaves the
            // counter above a smaller limit of the next one.
            if (StepCounter >= StepLimit) {
                StepCounter = 0;
                take = true;
            } else {
                // A sample comes every StepLimit + 1 steps: with a limit of 2 the counter goes 0,
                // 1, 2 and the third step samples; a limit of 0 samples in each step.
                ++StepCounter;
            }
            break;
        case 1:
            if (TickCounter >= TickLimit) {
                // Surplus ticks are dropped: if 7 have come with a limit of 4, one sample is
                // stored and the next waits for 4 more.
                TickCounter = 0;
                take = true;
            }
            break;
        default: take = LastExt && !ext; break;
        }
        if (take) {
            w->StoreSample(Position, bits);
            // Position runs from 0 to 99; the 100th sample ends the recording.
            if (++Position >= SampleCount) {
                w->SetAufnahme(false);
                Position = 0;
                w->RedrawChannels();
            }
        }
    }
    // Both levels are kept outside a recording too, so an edge is judged against the step just
    // before and not against an old level.
    LastExt = ext;
    if (ti == 2)
        LastTrigger = trg;
    else if (ti >= 3 && ti <= 10)
        LastTrigger = ((bits >> (ti - 3)) & 1) != 0;
}

// ---- Symbol

void TBT_Analyser::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    DrawVerticalCaption(canvas, ByLanguage<AnsiString>("Logik-Analyser", "Logic analyser", "Analyseur logique"),
                        FigureColor());
}
