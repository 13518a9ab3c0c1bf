/*
 * Runs the binding's loader and turns a failure into silence, a warning or a refused settings
 * dialog, with LoadLibrary as the quiet attempt the other methods build on.
 */
#include "hardware/framework/LibraryInterface.h"

#include "dialogs/ModalForm.h"

TLibraryInterface::TLibraryInterface(const TDeviceRow& row, const TLibraryBinding& binding)
    : TIOInterface(row), binding_(binding)
{
    if (binding_.LoadWhenPlaced)
        LoadLibrary();
}

TLibraryInterface::TLibraryInterface(const TDeviceRow& row, TLoader load, std::span<const char* const> files)
    : TLibraryInterface(row, TLibraryBinding{.Load = load, .Files = files})
{
}

bool TLibraryInterface::LoadLibrary() const
{
    // A binding without a loader counts as a missing library, so CheckDriver warns for it.
    return binding_.Load && binding_.Load();
}

bool TLibraryInterface::CheckDriver()
{
    if (LoadLibrary())
        return true;
    ShowDriverMissing(binding_.DriverName ? AnsiString(binding_.DriverName) : PortName);
    return false;
}

Integer TLibraryInterface::showKonfigDialog()
{
    switch (binding_.Settings) {
    case TLibraryBinding::TSettings::Refused:
        // The loader is tried at each call; no earlier result is remembered here.
        return CheckDriver() ? TIOInterface::showKonfigDialog() : mrCancel;
    case TLibraryBinding::TSettings::Warned:
        CheckDriver();
        break;
    case TLibraryBinding::TSettings::Shown:
        break;
    }
    return TIOInterface::showKonfigDialog();
}
