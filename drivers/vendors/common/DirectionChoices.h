// A port's direction as a choice row: "Eingang" (0) or "Ausgang" (1).
#pragma once

#include "engine/Language.h"
#include "platform/SysTypes.h"

#include <vector>

class TIOPort;

// Built in the program's language each time a page opens.
inline const std::vector<AnsiString>& InputOutputChoices(const TIOPort&)
{
    static std::vector<AnsiString> items;
    items = {Translate("Eingang"), Translate("Ausgang")};
    return items;
}
