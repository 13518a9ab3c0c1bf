// The scale of ticks beside the knob and the slider: its settings, which of
// its ticks are long, the rows of the settings sheet, and the hotkey actions
// the two operating elements share.
#pragma once

#include "platform/SysTypes.h"

#include <vector>

class TPropScrollbox;

struct TTickScale {
    enum TCharacteristic : Integer { None = 0, Linear = 1, LogUp = 2, LogDown = 3 };
    static constexpr Integer MaxCount = 100;

    TColor Color = 0x808080;
    Integer Characteristic = Linear;
    Integer Divisions = 10;   // intervals; ticks 0..Divisions
    Integer Start = 1;        // 1-based number of the first long tick; 0: none long
    Integer Spacing = 1;      // ticks from one long tick to the next

    // Values from a record kept within what the sheet offers (a damaged
    // division count must not mean millions of ticks, nor none to divide by).
    void Limit();
    // Calls tick(k, isLong) for k = 0..Divisions in order.
    template <class F>
    void ForEachTick(F tick) const
    {
        Integer sinceLong = 0;
        for (Integer k = 0; k <= Divisions; ++k) {
            const Integer t = k + 1;
            ++sinceLong;
            const bool isLong = Start > 0 && (t == Start || (sinceLong == Spacing && t > Start));
            if (isLong)
                sinceLong = 0;
            tick(k, isLong);
        }
    }
    // The fraction 0..1 of the scale's length at tick k of a logarithmic
    // scale: log10(9k/D + 1).
    double LogFraction(Integer k) const;

    // Heading "Skale"; colour "Farbe"; spins "Teilungen", "Abstand", "Start";
    // combo "Charakteristik" ("Keine", "Linear", "Logarithmisch Auf", ...).
    // The rows are bound to this scale (they write back on OK); call Limit
    // after the sheet.
    void AddRows(TPropScrollbox& props);
};

// The knob's and the slider's hotkey actions: " ---", "= MIN", "= MAX",
// "= CTR", "= RST", "= INC", "= DEC".
enum TOperatingAction : Integer { oaNone = 0, oaMin, oaMax, oaCentre, oaReset, oaIncrement, oaDecrement };
const std::vector<AnsiString>& OperatingActionNames();
