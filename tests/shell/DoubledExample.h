// The example "Gates" doubled as a user doubles a board, for the tests of
// long commands on large boards.
#pragma once

#include "ShellFixture.h"

#include "engine/Bauteil.h"
#include "engine/Platine.h"
#include "engine/PlatineView.h"
#include "platform/FileHeader.h"
#include "platform/Stream.h"
#include "shell/MainCommands.h"
#include "shell/MainForm.h"
#include "shell/MainMenu.h"
#include "shell/ProgressWindow.h"

#include <cstddef>

// The board doubled until it holds at least `objects` objects, each copy put
// down beside the board so far (to the right, then below) while the board
// has room, then a little aside, over the others; nothing is selected
// afterwards.
inline void Doubled(TForm1& form, std::size_t objects)
{
    TPlatine& board = *form.MainBoard;
    for (int doubling = 1; board.Objects.size() < objects; ++doubling) {
        board.Objects.SelectAll(true);
        board.CopySelection();
        board.PasteFromStream(*form.ClipboardStream, FileVersion);
        const TRect r = board.Objects.GetObjectsRect(true);
        const bool right = doubling % 2 == 1;
        const Integer step = ((right ? r.Width() : r.Height()) + 200) / board.Grid * board.Grid;
        TPoint d = right ? TPoint{step, 0} : TPoint{0, step};
        if ((right ? r.Right : r.Bottom) + step > board.BoardWidth)
            d = TPoint{10 * board.Grid, 10 * board.Grid};
        board.DetachWires();
        for (TBauteil* object : board.Objects)
            if (object->IsSelected())
                object->MoveBy(d);
        board.EndDrag(0, 0, 0, TMouseButton::mbLeft);
    }
    board.Objects.SelectAll(false);
}

// The program's window with the doubled example, as a user opens it, and the
// program's progress window over it.
class TLargeBoardTest : public TShellFixture {
protected:
    // At least `objects` objects; runs are slow-stepped (a start returns to
    // the window).
    void OpenDoubled(std::size_t objects)
    {
        WriteFile("Settings/SPEED.INI", "[Speed]\r\nFast=0\r\n");
        TForm1& form = Shown({}, QSize(1100, 800));
        // It goes with the window.
        progress_ = new TProgressWindow(&form);
        ASSERT_TRUE(form.OpenProject(ZK_PROGRAM_DIR "/Examples/Gates.prj"));
        Doubled(form, objects);
    }
    TProgressWindow& Progress() const { return *progress_; }
    static TMainCommands& Commands(TForm1& form) { return form.findChild<TMainMenu*>()->Commands; }
    static QWidget* View(TForm1& form) { return static_cast<TPlatineView*>(form.MainBoard->View)->viewport(); }

private:
    TProgressWindow* progress_ = nullptr;
};
