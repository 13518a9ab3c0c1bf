// The ASCII display and ASCII keyboard components. The display takes the
// byte on D0..D7 when CLK rises and writes it to its element when CLK falls
// (never the code 0); "/CLR" low clears the text. The keyboard puts the
// element's last key on D7..D0 and whether a key is held on CLK in every
// step; a falling "/CLR" empties the element's field once.
#pragma once

#include "engine/BTFront.h"

class TASCII_Display;
class TTastatur;

class TASCII_DisplayBT : public TElementBT<TASCII_Display> {
public:
    using TElementBT::TElementBT;

    Byte Latched = 0;        // taken at the last rising clock edge
    bool LastClock = false;

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override;
};

class TTastaturBT : public TElementBT<TTastatur> {
public:
    using TElementBT::TElementBT;

    bool LastClear = true;

    void Draw(TCanvas& canvas) override;
    void Calculate() override;
    void ResetForStart() override { LastClear = true; }
};

// TBTASCII_Display, TBTTastatur.
TRowList AsciiRows();
