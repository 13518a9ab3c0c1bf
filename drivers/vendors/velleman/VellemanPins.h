// The pins of a port of the Velleman boards: description and short name
// followed by the number 1 .. count, one range and raw range for all.
#pragma once

#include "hardware/framework/IO_Port.h"

#include <string>

inline void AddVellemanPins(TIOPort& port, Integer count, const AnsiString& description, const AnsiString& shortName,
                            Extended max, bool configurable, Word rawMax = 255)
{
    for (Integer n = 1; n <= count; ++n) {
        const AnsiString number = std::to_string(n);
        port.AddPin(description + number, shortName + number, 0.0L, max, configurable).RawMax = rawMax;
    }
}
