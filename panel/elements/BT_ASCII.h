// The ASCII display and ASCII keyboard components. The display takes the
// byte on D0..D7 when CLK rises and writes it to its element when CLK falls
// (never the code 0); "/CLR" low clears the text. The keyboard puts the
// element's last key on D7..D0 and whether a key is held on CLK in every
// step; a falling "/CLR" empties the element's field once.
#pragma once

#include "engine/BTFront.h"

class TASCII_Display;
class TTastatur;

class TASCII_DisplayBT : public TBTFront {
public:
    using TBTFront::TBTFront;

    Byte Latched = 0;        // taken at the last rising clock edge
    bool LastClock = false;

    void SetPanelElement(IFP_Element* element) override;
    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;

private:
    TASCII_Display* display_ = nullptr;
};

class TTastaturBT : public TBTFront {
public:
    using TBTFront::TBTFront;

    bool LastClear = true;

    void SetPanelElement(IFP_Element* element) override;
    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override { LastClear = true; }

private:
    TTastatur* keyboard_ = nullptr;
};

// TBTASCII_Display, TBTTastatur.
TRowList AsciiRows();
