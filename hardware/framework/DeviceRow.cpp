/*
 * Collects the maker functions of the device families and recognises class records by them; also
 * picks a row's text by language.
 */
#include "hardware/framework/DeviceRow.h"

#include "engine/Language.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<TPersistent* (*)(const TClassInfo&)>& DeviceRowMakers()
{
    // Built on first use, so makers can be added while other translation units initialise their
    // statics.
    static std::vector<TPersistent* (*)(const TClassInfo&)> makers;
    return makers;
}

} // namespace

bool AddDeviceRowMaker(TPersistent* (*create)(const TClassInfo&))
{
    DeviceRowMakers().push_back(create);
    return true;
}

bool IsDeviceRowClass(const TClassInfo& info)
{
    // Component rows and abstract classes need no search.
    if (info.IsRow || !info.Create)
        return false;
    const auto& makers = DeviceRowMakers();
    return std::find(makers.begin(), makers.end(), info.Create) != makers.end();
}

AnsiString RowText(const char* const (&texts)[3])
{
    const char* text = texts[LanguageChoice()];
    // A null entry falls back to German, and a null German entry gives an empty text.
    return text ? text : texts[0] ? texts[0] : "";
}
