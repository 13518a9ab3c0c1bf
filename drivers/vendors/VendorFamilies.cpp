/*
 * Builds two separate lists of device rows: one for the families of various makers, one for
 * devices on the PC's own ports and lines. Both work the same way, handing the addresses of rows
 * functions to RowsOfFamilies and returning its vector. The functions do not call each other and
 * share no state, so a caller that wants both groups has to ask for both.
 */
#include "drivers/vendors/VendorFamilies.h"

#include "drivers/vendors/bmc/IO_BMC_Device.h"
#include "drivers/vendors/common/COM_D.h"
#include "drivers/vendors/common/ComInterface.h"
#include "drivers/vendors/common/IO_Joystick.h"
#include "drivers/vendors/common/IO_Relaiskarte.h"
#include "drivers/vendors/common/LPT.h"
#include "drivers/vendors/common/PortRegister.h"
#include "drivers/vendors/compulab/IO_Compulab_USB.h"
#include "drivers/vendors/conrad/IO_8KanalInterface.h"
#include "drivers/vendors/elv/IO_ADA.h"
#include "drivers/vendors/elv/IO_ADS12.h"
#include "drivers/vendors/elv/IO_CSI7001.h"
#include "drivers/vendors/elv/IO_ELVAnalyser.h"
#include "drivers/vendors/elv/IO_ELV_BAT.h"
#include "drivers/vendors/elv/IO_ELV_CSI8.h"
#include "drivers/vendors/elv/IO_PIO32.h"
#include "drivers/vendors/elv/IO_UDA7.h"
#include "drivers/vendors/etdl/IO_ETDL.h"
#include "drivers/vendors/fischertechnik/IO_RoboInterface.h"
#include "drivers/vendors/hygrosens/IO_HT_USB.h"
#include "drivers/vendors/hygrosens/IO_HT_USB_8841.h"
#include "drivers/vendors/hygrosens/IO_WatchdogRel.h"
#include "drivers/vendors/iowarrior/IO_IOWarrior.h"
#include "drivers/vendors/kolter/IO_AD12LC.h"
#include "drivers/vendors/kolter/IO_ADGVT.h"
#include "drivers/vendors/kolter/IO_KolterCards.h"
#include "drivers/vendors/kolter/IO_PCIAnalog.h"
#include "drivers/vendors/kolter/IO_PCIDigital.h"
#include "drivers/vendors/meilhaus/IO_PMD_31xx.h"
#include "drivers/vendors/phidgets/IO_Phidgets.h"
#include "drivers/vendors/pollin/IO_Pollin_AVR_NET_IO.h"
#include "drivers/vendors/serai/IO_Serai812_USB.h"
#include "drivers/vendors/serai/SeraiPorts.h"
#include "drivers/vendors/tctec/IO_Super4Rel.h"
#include "drivers/vendors/tctec/IO_Top16.h"
#include "drivers/vendors/teracom/IO_TeracomSNMP.h"
#include "drivers/vendors/toradex/IO_Toradex_Oak_Sensors.h"
#include "drivers/vendors/voltcraft/IO_Voltcraft_AD_USB.h"
#include "engine/RowsOfFamilies.h"

std::vector<const TDeviceRow*> VendorDeviceRows()
{
    // No function stands in both lists. One entered in both would give its rows twice to a caller
    // that joins the two results, so a family belongs in exactly one of them. The choice is not
    // tied to the folder: RelaiskarteRows is listed here although its header lies in common, as do
    // those for the PC port devices.
    return RowsOfFamilies({
        &UDA7Rows,
        &CompulabUSBRows,
        &Serai812USBRows,
        &Super4RelRows,
        &Top16Rows,
        &ElvCsi8Rows,
        &ElvBatRows,
        &OakRows,
        &BmcDeviceRows,
        &PMD31xxRows,
        &PIO32Rows,
        &AD12LCRows,
        &ADGVTRows,
        &PCIAnalogRows,
        &PCIDigitalRows,
        &TeracomRows,
        &AvrNetIoRows,
        &EtdlRows,
        &ADARows,
        &KolterCardRows,
        &SeraiConverterRows,
        &KanalInterfaceRows,
        &ADS12Rows,
        &RelaiskarteRows,
        &WatchdogRelRows,
        &HygrosensUSBRows,
        &HT_USB_8841Rows,
        &ELVAnalyserRows,
        &CSI7001Rows,
        &VoltcraftADUSBRows,
        &WarriorRows,
        &RoboInterfaceRows,
        &PhidgetsRows,
    });
}

std::vector<const TDeviceRow*> PcPortDeviceRows()
{
    // Serial devices have two entries, ComDeviceRows and ComDirectRows; dropping one leaves the
    // other's rows in the result.
    return RowsOfFamilies({
        &LptRows,
        &PortRegisterRows,
        &JoystickRows,
        &ComDeviceRows,
        &ComDirectRows,
    });
}
