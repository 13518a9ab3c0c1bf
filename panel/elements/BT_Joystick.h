// The joystick and thumbwheel components. The joystick component outputs
// the knob's X and Y and "MOV" while a button holds the knob, in every step.
// The thumbwheel component turns each queued wheel step into a clock pulse
// on "|CLK" (6 steps high, then at least 6 low) with the direction on "U/D".
#pragma once

#include "engine/BTFront.h"

class TFPJoystick;
class TFPRaendel;

class TJoystBT : public TElementBT<TFPJoystick> {
public:
    using TElementBT::TElementBT;

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
};

class TRaendelBT : public TElementBT<TFPRaendel> {
public:
    using TElementBT::TElementBT;

    // Steps a pulse level is held after it was written, besides its own.
    static constexpr Integer HoldSteps = 5;

    bool PulseHigh = false;   // "|CLK" is high for the first queued step
    Integer Wait = 0;         // steps still to wait

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    // The pulse ends and every queued step is dropped: steps made while
    // stopped do not count.
    void ResetForStart() override;
};

// TBTRaendel and TBTJoyst.
TRowList JoystRows();
