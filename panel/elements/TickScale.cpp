/*
 * Keeps a tick scale's settings in range, places its logarithmic ticks and offers the settings for
 * editing. Limit has to run on values from outside before LogFraction, which divides by Divisions.
 */
#include "panel/elements/TickScale.h"

#include "dialogs/Props.h"
#include "engine/Language.h"

#include <algorithm>
#include <cmath>

void TTickScale::Limit()
{
    if (Characteristic < None || Characteristic > LogDown)
        Characteristic = Linear;
    Divisions = std::clamp(Divisions, 1, MaxCount);
    Start = std::clamp(Start, 0, MaxCount);
    Spacing = std::clamp(Spacing, 0, MaxCount);
}

// Tick 0 gives log10(1) = 0 and the last tick log10(10) = 1; with 10 divisions, tick 5 lies at
// log10(5.5) = 0.74.
double TTickScale::LogFraction(Integer k) const
{
    return std::log10(9.0 * k / Divisions + 1);
}

void TTickScale::AddRows(TPropScrollbox& props)
{
    props.AddCaption(Translate("Skale"));
    props.AddColor(Translate("Farbe"), Color);
    props.AddSpin(Translate("Teilungen"), Divisions, 1, MaxCount, 64);
    props.AddSpin(Translate("Abstand"), Spacing, 1, MaxCount, 64);
    props.AddSpin(Translate("Start"), Start, 1, MaxCount, 64);
    const AnsiString logarithmic = Translate("Logarithmisch") + " ";
    // The entries keep the order of TCharacteristic, 0 to 3.
    props.AddCombo(Translate("Charakteristik"), Characteristic,
                   {Translate("Keine"), Translate("Linear"), logarithmic + Translate("Auf"),
                    logarithmic + Translate("Ab")},
                   120);
}

// The position is the TOperatingAction value: oaReset is 4, "= RST".
const std::vector<AnsiString>& OperatingActionNames()
{
    static const std::vector<AnsiString> names = {" ---", "= MIN", "= MAX", "= CTR", "= RST", "= INC", "= DEC"};
    return names;
}
