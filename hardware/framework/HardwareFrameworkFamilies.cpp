/*
 * Returns the address of TBTHardware's class record as a one-element list.
 */
#include "hardware/framework/HardwareFrameworkFamilies.h"

#include "hardware/framework/BT_Hardware.h"

std::vector<const TClassInfo*> HardwareFrameworkOwnClasses()
{
    return {&TBTHardware::StaticClass()};
}
