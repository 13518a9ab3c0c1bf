/*
 * Drives the element's media player from the input edges and the POS input. Calculate compares
 * each input with its kept level, acts on the player, reports the position and then seeks if POS
 * has changed. ResetForStart hooks the element's reset to ResetToPosition; SetPanelElement unhooks
 * it again.
 */
#include "panel/instruments/BT_MediaPlayer.h"

#include "platform/Canvas.h"
#include "platform/Rounding.h"


namespace {

const TComponentRow MediaPlayerRowTable[] = {
    {.Class = RowClass<TBTMediaPlayer>("TBTMediaPlayer"),
     .TypeName = {"Medienwiedergabe", "Media player", "Lecteur Media"},
     .Designator = "MPL",
     .HelpContext = 18087,
     .Inputs = {.Count = 4, .Names = "|RUN,|STP,|RST,POS"},
     .Outputs = {.Count = 1, .Names = "POS"},
     .ElementClass = "TMediPlayer"},
};

constexpr Integer RunInput = 0, StopInput = 1, ResetInput = 2, PosInput = 3;

} // namespace

TRowList MediaPlayerRows()
{
    return RowList(MediaPlayerRowTable);
}

TBTMediaPlayer::~TBTMediaPlayer()
{
    // The handler set in ResetForStart holds this object's pointer, so it has to be cleared before
    // the object goes.
    SetPanelElement(nullptr);
}

void TBTMediaPlayer::SetPanelElement(IFP_Element* element)
{
    // The element may outlive this component: it keeps no handler of it.
    if (TMediPlayer* old = Element())
        old->OnReset = nullptr;
    TElementBT::SetPanelElement(element);
}

AnsiString TBTMediaPlayer::GetMediaFileName() const
{
    const TMediPlayer* player = Element();
    return player ? player->FileName : AnsiString();
}

void TBTMediaPlayer::SeekPercent(TMediPlayer& player, Extended percent)
{
    // For a length of 8000, 25 percent seeks to 2000; a length of 0 gives 0.
    const Extended length = static_cast<Extended>(player.Player().Length());
    player.Player().SetPosition(SaturatedRound<Int64>(length / 100 * percent));
}

Extended TBTMediaPlayer::PositionPercent() const
{
    const Extended p = InputValue(PosInput);
    // Written this way round to catch NaN, which would differ from LastPosition in each step and
    // seek every time.
    if (!(p >= 0))
        return 0;
    return p > 100 ? 100 : p;
}

void TBTMediaPlayer::ResetToPosition()
{
    TMediPlayer* player = Element();
    if (!player)
        return;
    // The hotkey seeks within the limits of the step's reset.
    const Extended p = PositionPercent();
    player->Player().Stop();
    SeekPercent(*player, p);
    LastPosition = p;
}

void TBTMediaPlayer::ResetForStart()
{
    if (TMediPlayer* player = Element())
        player->OnReset = [this](TMediPlayer&) { ResetToPosition(); };
    // Moves the value off the one applied last, so an unchanged POS is applied again: 50 becomes
    // 0, and an input still at 50 differs.
    LastPosition -= 50;
    // Inverted, a level that stayed low looks like a falling edge in the first step and acts; one
    // that stayed high gives no edge.
    LastRun = !LastRun;
    LastStop = !LastStop;
    LastReset = !LastReset;
}

void TBTMediaPlayer::Calculate()
{
    const bool r = InputLogic(RunInput), s = InputLogic(StopInput), t = InputLogic(ResetInput);
    const Extended p = PositionPercent();
    TMediPlayer* player = Element();
    if (!player) {
        LastRun = r;
        LastStop = s;
        LastReset = t;
        return;
    }
    TMediaPlayerControl& media = player->Player();
    // The order settles edges that fall together: |STP comes after |RUN, so the player ends up
    // stopped.
    if (LastRun && !r)
        media.Play();
    if (LastStop && !s)
        media.Stop();
    if (LastReset && !t) {
        media.Stop();
        SeekPercent(*player, p);
        // Keeps the check at the end of this step from seeking a second time.
        LastPosition = p;
    }
    LastRun = r;
    LastStop = s;
    LastReset = t;
    // Media of no length has no position to report.
    const Int64 length = media.Length();
    // Read before the seek below, so a changed POS shows here in the next step at the earliest.
    SetOutputValue(0, length > 0 ? static_cast<Extended>(media.Position()) / length * 100 : 0);
    if (p != LastPosition) {
        SeekPercent(*player, p);
        LastPosition = p;
    }
}

void TBTMediaPlayer::Draw(TCanvas& canvas)
{
    TGrundBT::Draw(canvas);
    const TColor colour = FigureColor();
    canvas.Pen.Color = colour;
    canvas.Brush.SetColor(Selected ? colour : 0x808080);
    DrawVerticalCaption(canvas, "Media", colour);
    canvas.Font.Style = 0;
}
