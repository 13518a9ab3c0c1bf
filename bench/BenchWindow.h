// The main window as a user finds it, in a program folder of its own: what
// the benchmarks that drive the program's own commands share.
#pragma once

#include "engine/Globals.h"
#include "engine/Platine.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "shell/MainForm.h"
#include "shell/ProgressWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <memory>

// The program folder of the window: its settings (speed "Slow", so that a
// start returns at once) and a Data folder for the recordings.
class TProgramFolder {
public:
    TProgramFolder()
    {
        QDir(folder_.path()).mkpath("Settings");
        QDir(folder_.path()).mkpath("Data");
        QFile speed(folder_.filePath("Settings/SPEED.INI"));
        speed.open(QIODevice::WriteOnly);
        speed.write("[Speed]\r\nFast=0\r\n");
        speed.close();
        SetProgramFolder(Path());
        SetRegistryFolder(Path() + "registry");
        ResetGlobals();
    }
    ~TProgramFolder()
    {
        SetRegistryFolder("");
        SetProgramFolder("");
        ResetGlobals();
    }
    AnsiString Path() const { return folder_.path().toStdString() + "/"; }

private:
    QTemporaryDir folder_;
};

// One action's window: shown and active as a user finds it.
struct TWindow {
    TProgramFolder folder;
    std::unique_ptr<TForm1> form;
    // As in the program: long operations report to it.
    TProgressWindow progress;

    TWindow()
    {
        form = std::make_unique<TForm1>(QStringList{QString::fromStdString(folder.Path() + "zentrika40")});
        form->resize(1000, 700);
        form->show();
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
    }
    TPlatine& Board() const { return *form->MainBoard; }
    // A menu command as a person gives it: the window idle and active, the menu opened
    // (its items follow the board's state) and the item clicked.
    void Trigger(const char* name) const
    {
        QApplication::setActiveWindow(form.get());
        QApplication::processEvents();
        QAction* action = form->findChild<QAction*>(name);
        for (QObject* holder : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(holder))
                emit menu->aboutToShow();
        action->trigger();
    }
};

