// The media player component: falling edges on |RUN, |STP and |RST play,
// stop, and stop and go to the POS input (percent of the length); a changed
// POS input seeks; the POS output reports the position in percent. The
// element's "= RST" hotkey goes to POS too, from the first start on.
#pragma once

#include "engine/BTFront.h"
#include "panel/instruments/FP_MediPlayer.h"

class TBTMediaPlayer : public TElementBT<TMediPlayer> {
public:
    using TElementBT::TElementBT;
    ~TBTMediaPlayer() override;

    // The kept levels of |RUN, |STP and |RST.
    bool LastRun = false, LastStop = false, LastReset = false;
    Extended LastPosition = 0;   // percent, applied last

    // The element's reset hotkey: stops and goes to the POS input.
    void ResetToPosition();
    // The element's media file, which a compiled program takes along.
    AnsiString GetMediaFileName() const;

    void SetPanelElement(IFP_Element* element) override;
    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;

private:
    void SeekPercent(TMediPlayer& player, Extended percent);
    // POS limited to 0..100; NaN gives 0.
    Extended PositionPercent() const;
};

// TBTMediaPlayer.
TRowList MediaPlayerRows();
