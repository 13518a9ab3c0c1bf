// The maker's module configurations as programs of their own, each without
// the main window: the program file's name picks the dialog, the serial
// Kalvo's as "Kalvo_Config", the network Kalvo's as "Ravlin_Kalvo_Config",
// the Mardo grid as "MARDO_CONFIG_TOOL". The term table is built into the
// program, so nothing is loaded before the dialog.
#include "drivers/vendors/quorin/DLG_Mardo_Config.h"
#include "drivers/vendors/quorin/DLG_RavlinKalvoConfig.h"
#include "platform/Fonts.h"
#include "platform/Paths.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The dialogs' Windows families drawn in the program's metric twins.
    RegisterFontSubstitutes();
    const AnsiString name = ProgramFileName();
    if (name == "Ravlin_Kalvo_Config") {
        TKalvoNetConfigForm form;
        form.ShowModal();
    } else if (name == "Kalvo_Config") {
        TKalvoConfigForm form;
        form.ShowModal();
    } else {
        auto* form = new TMardoConfigForm;
        form->ShowModal();
        delete form;
    }
    return 0;
}
