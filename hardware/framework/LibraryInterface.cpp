#include "hardware/framework/LibraryInterface.h"

#include "dialogs/ModalForm.h"

TLibraryInterface::TLibraryInterface(const TDeviceRow& row, TLoader load) : TIOInterface(row), load_(load)
{
    load_();
}

bool TLibraryInterface::CheckDriver()
{
    if (load_ && load_())
        return true;
    ShowDriverMissing(PortName);
    return false;
}

Integer TLibraryInterface::showKonfigDialog()
{
    return CheckDriver() ? TIOInterface::showKonfigDialog() : mrCancel;
}
