// What the main window's commands do. Most delegate: editing and zoom to the
// shown board, files to the project file routines, the rest to the
// subsystems that own them.
#pragma once

#include "platform/SysTypes.h"

#include <functional>

class TForm1;
class TIOBauteil;
class TIOInterface;
class TMemoryStream;
class IBoardEditor;
enum class TBoardMode : Byte;

class TMainCommands {
public:
    explicit TMainCommands(TForm1& form) : form_(form) {}
    TForm1& Form() const { return form_; }

    // The hardware dialog of the hardware framework: shows the settings of
    // the file, saves them back into it and answers true on OK.
    std::function<bool(const AnsiString& iniFileName)> HardwareDialog;
    // Forum page opened by the "Internet Forum" command.
    static constexpr const char* ForumAddress = "https://forum.zentrika.example/";

    // ---- File
    void NewProject();
    void OpenProjectDialog();
    void OpenExample();
    void Quit();

    // ---- Edit (on CurrentBoard)
    void Cut();
    void Copy();
    void Paste();
    void Duplicate();
    void SelectAll();
    void TidyUp();
    void Delete();
    void ToFront();
    void ToBack();
    void EditProperties();
    void MirrorSelected();
    // The board's drop of what hangs at the pointer, or its taking back: run
    // as the last step of the paste or duplicate that put it there, under
    // that command's title (the progress shows from half a second in; it
    // cannot be stopped). A library pick's drop shows none.
    void PutDown(const std::function<void()>& step);

    // ---- Zoom and view
    void ZoomIn();
    void ZoomOut();
    void ZoomToFit();
    void ZoomToObjects(bool selectedOnly);
    void ToggleGrid();
    // Edit mode of every open board: 1 select, 0 zoom, 2 wiring.
    void SetMode(TBoardMode mode);
    void NewText();

    // ---- Window
    void NextBoard();
    // Shows the open board of the index, as a tab change does.
    void SelectBoard(std::size_t index);
    // The inner board of the first selected macro in its tab.
    void EditMacro();

    // ---- Configuration and help
    // The hardware settings of the project through "TEMP.INI" in a folder of
    // its own in the temporary folder, which is gone afterwards however the
    // dialog ends. A folder or file the temporary folder refuses is told with
    // the reason, and the dialog does not open.
    void HardwareSettingsDialog();
    void Help();
    // The one component selected on the shown board (its pin stubs aside), or nullptr.
    TIOBauteil* SelectedComponent() const;
    // The device of the one selected hardware component, or nullptr.
    TIOInterface* SelectedDevice() const;
    // The maker's links of that device.
    void MakerLinks();
    void OpenForum();

private:
    IBoardEditor& Board() const;
    // A command that takes its time on a large board: the busy cursor says
    // so, the windows paint meanwhile, from half a second in the progress
    // window shows under the command's title, and its stop button or a close
    // stops it (the board operation takes back what it had done). False when
    // stopped.
    bool RunLong(const AnsiString& title, const std::function<void()>& work);
    // A copy (the clipboard's, or a duplicate's own) put on the board,
    // hanging at the pointer, its panel elements in front: a step of paste
    // and duplicate.
    void PutOnBoard(TMemoryStream& copy);
    // A copy hangs at the pointer of the shown board.
    bool Hanging() const;
    // The title of a long command: its menu item's caption.
    AnsiString Title(const char* command) const;
    TForm1& form_;
    AnsiString dropTitle_;   // of the paste or duplicate whose copy hangs at the pointer
};
