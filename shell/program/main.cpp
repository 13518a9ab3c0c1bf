#include <QApplication>

#include "platform/Fonts.h"
#include "platform/FreedMemory.h"
#include "platform/LibraryFiles.h"
#include "platform/PortIO.h"
#include "platform/TerminationRequest.h"
#include "shell/MainForm.h"
#include "shell/ProgramTitle.h"
#include "shell/ProgressWindow.h"
#include "shell/program/WebEngineBrowser.h"

int main(int argc, char** argv)
{
    RestartWithFixedLibraryFolders(argv);
    KeepFreedMemory();
    PrepareWebEngine();
    QApplication app(argc, argv);
    InstallWebEngineBrowser();
    RegisterFontSubstitutes();
    QApplication::setApplicationName(QString::fromLatin1(ProgramTitle));
    // The port devices' direct access: chosen here, in the program only, so no
    // test reaches a real port.
    SetDirectPortIO(SystemPortIO());
    TForm1 form;
    Form1 = &form;
    TProgressWindow progress(&form);
    // Ended from outside (logout, service stop), the program closes as its
    // window's close does: a run stops and writes its states first.
    InstallTerminationHandler([&form] { form.EndOnRequest(); });
    form.show();
    // A run-only copy without its project ends before its window appears.
    if (form.Closed())
        return 0;
    return app.exec();
}
