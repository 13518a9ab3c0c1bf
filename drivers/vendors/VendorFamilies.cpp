#include "drivers/vendors/VendorFamilies.h"

#include "drivers/vendors/bmc/IO_BMC_Device.h"
#include "drivers/vendors/compulab/IO_Compulab_USB.h"
#include "drivers/vendors/elv/IO_ELV_CSI8.h"
#include "drivers/vendors/elv/IO_PIO32.h"
#include "drivers/vendors/kolter/IO_AD12LC.h"
#include "drivers/vendors/kolter/IO_ADGVT.h"
#include "drivers/vendors/kolter/IO_PCIAnalog.h"
#include "drivers/vendors/kolter/IO_PCIDigital.h"
#include "drivers/vendors/elv/IO_UDA7.h"
#include "drivers/vendors/redlab/IO_PMD_31xx.h"
#include "drivers/vendors/tctec/IO_Super4Rel.h"
#include "drivers/vendors/tctec/IO_Top16.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> VendorDeviceRows()
{
    return RowsOfFamilies({
        &UDA7Rows,
        &CompulabUSBRows,
        &Super4RelRows,
        &Top16Rows,
        &ElvCsi8Rows,
        &BmcDeviceRows,
        &PMD31xxRows,
        &PIO32Rows,
        &AD12LCRows,
        &ADGVTRows,
        &PCIAnalogRows,
        &PCIDigitalRows,
    });
}
