// The Mardo configuration as a program of its own: the dialog without the
// main window, its address and language kept in the recent file. The term
// table is built into the program, so nothing is loaded before the dialog.
#include "drivers/quorin/DLG_Mardo_Config.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    auto* form = new TMardoConfigForm;
    form->ShowModal();
    delete form;
    return 0;
}
