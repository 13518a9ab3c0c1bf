#include "hardware/framework/DeviceRow.h"

#include "engine/Language.h"

AnsiString RowText(const char* const (&texts)[3])
{
    const char* text = texts[LanguageChoice()];
    return text ? text : texts[0] ? texts[0] : "";
}
