// The Kalvo configuration tools: the serial module's dialog as
// "Kalvo_Config" and the network module's as "Ravlin_Kalvo_Config", each
// without the main window. The program file's name picks the dialog; as a
// tool the dialog uploads on OK and ends on Cancel.
#include "drivers/quorin/DLG_RavlinKalvoConfig.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (ProgramFileName() == "Ravlin_Kalvo_Config") {
        TKalvoNetConfigForm form;
        form.ShowModal();
    } else {
        TKalvoConfigForm form;
        form.ShowModal();
    }
    return 0;
}
