#include "hardware/framework/HardwareFrameworkFamilies.h"

#include "engine/RowsOfFamilies.h"
#include "hardware/framework/BT_Hardware.h"
#include "hardware/framework/COM_D.h"
#include "hardware/framework/ComInterface.h"
#include "hardware/framework/IO_Joystick.h"
#include "hardware/framework/LPT.h"
#include "hardware/framework/PortRegister.h"

std::vector<const TDeviceRow*> HardwareFrameworkDeviceRows()
{
    return RowsOfFamilies({
        &LptRows,
        &PortRegisterRows,
        &JoystickRows,
        &ComDeviceRows,
        &ComDirectRows,
    });
}

std::vector<const TClassInfo*> HardwareFrameworkOwnClasses()
{
    return {&TBTHardware::StaticClass()};
}
