/*
 * Returns pointers to the static class records of jump, text, macro and pin.
 */
#include "engine/EngineFamilies.h"

#include "engine/Jump.h"
#include "engine/Makro.h"
#include "engine/Text.h"

std::vector<const TClassInfo*> EngineOwnClasses()
{
    return {&TBTJump::StaticClass(), &TText::StaticClass(), &TMakro::StaticClass(), &TBTPin::StaticClass()};
}
