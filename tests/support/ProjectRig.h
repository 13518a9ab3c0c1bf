// A project as the program holds one, without its main window: a board and
// a panel window paired by the links, saved through the project writer. The
// panel's classes must be registered.
#pragma once

#include "engine/Platine.h"
#include "panel/framework/Design.h"
#include "panel/framework/Frontplatte.h"
#include "project/PanelLinks.h"
#include "project/ProjectFile.h"

#include <memory>

struct TProjectRig {
    // A new project's panel, or a bare one for a file to fill.
    explicit TProjectRig(bool newProject = true)
    {
        if (newProject)
            panel.ResetToNewProject();
        links.Panel = &panel;
        links.Design = panel.RootDesign();
        links.Attach(*board);
    }
    ~TProjectRig()
    {
        // Its components' elements leave the panel before it goes.
        board.reset();
    }
    TProjectRig(const TProjectRig&) = delete;
    TProjectRig& operator=(const TProjectRig&) = delete;

    TFrontplatte panel;
    TPanelLinks links;
    std::unique_ptr<TPlatine> board = std::make_unique<TPlatine>();
    TDesign& Root() { return dynamic_cast<TDesign&>(*panel.RootDesign()); }
    void Save(const AnsiString& fileName)
    {
        panel.RootDesign()->RenumberZOrder();
        WriteProjectFile(fileName, *board, *panel.RootDesign(), panel);
    }
};
