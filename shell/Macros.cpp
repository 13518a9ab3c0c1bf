// Macro commands and macro windows: saving the shown board as a macro file,
// importing macro files (by hand, from the palette), the tabs of macro inner
// boards, and the "Makros" category of the palette, built from every macro
// file of the macro folder through a temporary library file.
#include "dialogs/ModalForm.h"
#include "engine/AnsiLiteral.h"
#include "engine/Bibo.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Makro.h"
#include "engine/PanelInterfaces.h"
#include "engine/Platine.h"
#include "engine/PlatineView.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/FileHeader.h"
#include "platform/FlagScope.h"
#include "platform/MemoryFile.h"
#include "platform/Paths.h"
#include "platform/Stream.h"
#include "shell/BoardMouse.h"
#include "shell/MainForm.h"
#include "shell/ReadingFolder.h"
#include "shell/TranslateUI.h"
#include "panel/framework/Frontplatte.h"
#include "project/ProjectFile.h"
#include "ui/controls/UCLBrowseEdit.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>

#include <cmath>
#include <memory>

namespace {

// Counted in characters of the AnsiString, without folder and extension.
constexpr std::size_t MacroNameLength = 10;

// The macro's name from its file: without folder and extension, cut to 10.
AnsiString MacroNameOf(const AnsiString& fileName)
{
    AnsiString name = ExtractFileName(fileName);
    name = ChangeFileExt(name, "");
    // File names that agree in their first ten characters give the same macro name:
    // "Flankenzaehler1.mak" and "Flankenzaehler2.mak" both become "Flankenzae". Code that must
    // tell macros apart has to use FileName, not Name.
    return AnsiLeftStr(name, MacroNameLength);
}

// ShowMacroBoard and MacroNameChanged both build the tab text here, so a renamed macro's tab keeps
// the same form, one blank on either side.
AnsiString TabCaption(const TMakro& macro)
{
    return " " + macro.Name.Str() + " ";
}

// Gives a value back when the scope ends, also by an exception.
template <class T>
class TKeep {
public:
    // The target is held by reference and must outlive this object; the value put back is the one
    // it had here, not a later one.
    explicit TKeep(T& target) : target_(target), saved_(target) {}
    ~TKeep() { target_ = saved_; }
    // A copy would write the saved value back a second time, at the end of its own scope.
    TKeep(const TKeep&) = delete;
    TKeep& operator=(const TKeep&) = delete;

private:
    T& target_;
    T saved_;
};

} // namespace

// ---- The controls of the macro category

void TForm1::CreateMacroControls(QVBoxLayout* column, int at)
{
    // The path edit and the progress bar take the places at and at + 1 of the column. Both start
    // hidden: MakroClick shows the bar while it reads and the edit once the palette stands.
    MakroPathEdit = new TUCLBrowseEdit(P_Bibo);
    NamedControls.Add(*MakroPathEdit, "MakroPathEdit");
    // The chooser opens on the folder typed and gives back a folder of the file system.
    MakroPathEdit->Options = doReturnFileSysDirs;
    MakroPathEdit->StartWithLast = true;
    MakroPathEdit->SetCustomButtonsStyle(ubsFlat);
    MakroPathEdit->Caret().BlinkRate = FormCaretBlinkRate;
    // As high as its font asks; the column's layout keeps that height.
    MakroPathEdit->AdjustHeight();
    MakroPathEdit->setFixedHeight(MakroPathEdit->height());
    MakroPathEdit->hide();
    column->insertWidget(at, MakroPathEdit);
    ProgressBar1 = new QProgressBar(P_Bibo);
    NamedControls.Add(*ProgressBar1, "ProgressBar1");
    // MakroClick reports its progress in percent of the files read.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setFixedHeight(12);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    column->insertWidget(at + 1, ProgressBar1);
    // Changes made by MakroClick itself come through here as well; MakroPathEditChange sorts them
    // out by showingMacroFolder_.
    MakroPathEdit->OnChange = [this](TPersistent*) { Guarded([this] { MakroPathEditChange(); }); };

    PopupBibo->addSeparator()->setData(999);
    MakrosItem = PopupBibo->addAction(QIcon(QStringLiteral(":/pictures/categories/makro.svg")),
                                      AnsiToQString(ByLanguage("Makros", "Macros", "Macros")));
    NamedControls.Add(*MakrosItem, "Makros1");
    MakrosItem->setData(1000);
    connect(MakrosItem, &QAction::triggered, this, [this] { Guarded([this] { MakroClick(); }); });
    PopupBibo->addSeparator()->setData(999);
    Del1 = PopupBibo->addAction(AnsiToQString(ByLanguage("Makro löschen"_ansi, "Delete macro", "Effacer macro")));
    NamedControls.Add(*Del1, "Del1");
    // The tool tip keeps the fixed start of the caption. PopupBiboPopup builds the text from it
    // each time, so names do not pile up in the menu item from one opening to the next.
    Del1->setToolTip(AnsiToQString(ByLanguage("Makro löschen: "_ansi, "Delete macro: ", "Effacer macro: ")));
    Del1->setVisible(false);
    connect(Del1, &QAction::triggered, this, [this] { Guarded([this] { Del1Click(); }); });
    // aboutToShow comes before the menu is drawn, so the caption and visibility of Del1 are
    // settled in time.
    connect(PopupBibo, &QMenu::aboutToShow, this, [this] { PopupBiboPopup(); });

    // A right click on the palette reports the entry and opens the category menu.
    Bibo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request gives the point in the palette's own coordinates, while popup expects screen
    // coordinates.
    connect(Bibo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupBibo->popup(Bibo->mapToGlobal(at)); });
    // The board is looked up at the moment of the pick, so the macro goes to whichever board is
    // current then.
    Bibo->OnPickMacro = [this](TBibo* palette) {
        if (TMakro* macro = palette->PickedMacro)
            ImportMacroFile(macro->FileName, true, CurrentBoard);
    };
}

// ---- Save as macro

void TForm1::MakroSpeichern1Click()
{
    // currentIndex is -1 when the bar has no tab; tabText(0) then gives an empty text, and the
    // caption has nothing between its brackets.
    const int tab = TabSet->currentIndex();
    const AnsiString caption = ByLanguage("Als Makro speichern (", "Save as macro (", "Sauvegarder comme une macro (") +
                               QStringToAnsi(TabSet->tabText(tab < 0 ? 0 : tab)) + ")";
    if (CurrentBoard->Objects.MacroPinCount() == 0) {
        MessageBox(ByLanguage("Diese Schaltung hat keine Pins für Makros definiert.\rWechseln Sie evt. in das "
                              "Innenleben eines Makros\rum dieses zu ändern und zu speichern."_ansi,
                              "Missing macro pins!\rActivate a macro circuit or add macro pins\rbefore saving as macro.",
                              "Aucune broche macro n´est présente !\rActivez un circuit macro ou ajoutez des broches "
                              "macro\ravant de sauvegarder comme une macro."_ansi),
                   caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The page count matters only while the root design is shown: with two pages the save is
    // refused, with one it goes on. While a macro's own design is shown, the pages are not
    // counted.
    if (Frontplatte->ShownDesign() == Frontplatte->RootDesign() && Frontplatte->PageCount() >= 2) {
        MessageBox(ByLanguage("Diese Schaltung verwendet mehr als eine Frontplatte.\rDies ist für Makros nicht erlaubt. "
                              "Setzen Sie alle Bedienungs-\relemente des Makros nur auf eine Frontplatte."_ansi,
                              "This circuit contains more than one front panel.\rMove all macro controls to a single "
                              "front panel\rbefore saving as macro.",
                              "Ce circuit dispose de plusieurs panneaux de contrôle.\rDéplacez toutes les commandes de "
                              "macro sur un seul panneau de contrôle\ravant de sauvegarder comme une macro."_ansi),
                   caption, MB_OK | MB_ICONINFORMATION);
        return;
    }
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Save;
    dialog.Title = QStringToAnsi(MainWindowText("SaveMakroDialog", TUiProperty::Title, LanguageChoice()));
    dialog.Filter = QStringToAnsi(MainWindowText("SaveMakroDialog", TUiProperty::Filter, LanguageChoice()));
    dialog.FilterIndex = 1;
    dialog.DefaultExt = "mak";
    dialog.FileName = "*.mak";
    dialog.InitialDir = MacroFolder;
    const AnsiString fileName = ExecuteFileDialog(dialog);
    if (fileName.empty())
        return;
    try {
        // A macro file is written by the same routine as a project. A failure is shown here and
        // goes no further.
        SaveProject(fileName);
    } catch (const std::exception& error) {
        ShowError(error);
    }
}

// ---- Import

void TForm1::Makroimportieren1Click()
{
    TFileDialog dialog;
    dialog.Filter = QStringToAnsi(MainWindowText("OpenDialog1", TUiProperty::Filter, LanguageChoice()));
    // The filter list is the one used for opening projects; OpenExample preselects its entry 1,
    // the import of macros entry 2.
    dialog.FilterIndex = 2;
    dialog.DefaultExt = "mak";
    dialog.FileName = "*.mak";
    dialog.InitialDir = MacroFolder;
    const AnsiString fileName = ExecuteFileDialog(dialog);
    if (fileName.empty())
        return;
    try {
        ImportMacroFile(fileName, true, CurrentBoard);
    } catch (const std::exception& error) {
        ReportFileError(error, fileName);
    }
}

// The macro is read completely before it is inserted, and an exception goes on to the caller. With
// placeByHand and a clipboard stream it ends up hanging at the cursor, and the clipboard then
// holds the macro. Otherwise it stays where it was inserted and the clipboard is left alone, which
// is what MakroClick needs for its scratch board.
void TForm1::ImportMacroFile(const AnsiString& fileName, bool placeByHand, TPlatine* board)
{
    TMakro* macro = nullptr;
    {
        // A file that is not read to its end leaves the board as it was.
        TKeep<Byte> version(LoadedFileVersion);
        // Its data files are looked up beside it, not in the open project's
        // folder, which stays the project's.
        const AnsiString path = ResolvePath(fileName);
        const TReadingFolder reading(FolderOf(path), false);
        TFileStream file(LocalFileName(path), TFileMode::fmOpenRead);
        TReader reader(file);
        // The header stands at the start of the file and has to be read before the macro. Its
        // version tells ReadMacro how to read the rest; the keeper above puts the previous version
        // back at the end of the block.
        LoadedFileVersion = ReadProjectHeader(reader, SaveCompiled);
        macro = ReadMacro(nullptr, file, fileName, LoadedFileVersion, board, reader);
    }
    board->InsertObject(macro);
    // The new macro must be the only selected object: CopySelection and DeleteSelected below act
    // on the whole selection and would otherwise take other objects of the board along.
    board->Objects.SelectAll(false);
    board->Objects.Select(macro, true);
    if (placeByHand && ClipboardStream) {
        // Cut and pasted again, the macro hangs at the cursor until it is placed.
        board->CopySelection();
        // The paste below reads the macro anew from the stream, so the pointer macro must not be
        // used after this step.
        board->DeleteSelected();
        // The clipboard copy is in the program's current format, whatever version the macro file
        // had, so it is read back with FileVersion.
        LoadedFileVersion = static_cast<Byte>(FileVersion);
        // The paste reads from the stream's current position, so the stream is set back to its
        // start first.
        ClipboardStream->SetPosition(0);
        board->PasteFromStream(*ClipboardStream, static_cast<Byte>(FileVersion));
        CurrentDesign->BringSelectionToFront();
    }
    if (IDesign* root = Links.Panel->RootDesign())
        root->RefreshTransparency(nullptr);
}

// Fills the macro passed in, or creates one when it is null. A created macro is owned here until
// the read has succeeded and then passes to the caller; one passed in stays the caller's, also
// after a failure. An empty fileName leaves Name and FileName untouched.
TMakro* TForm1::ReadMacro(TMakro* macro, TStream& stream, const AnsiString& fileName, Byte version, TPlatine* board,
                          TReader& reader)
{
    std::unique_ptr<TMakro> created;
    if (!macro) {
        created.reset(CreateBauteil<TMakro>());
        macro = created.get();
    }
    if (!fileName.empty()) {
        macro->Name = MacroNameOf(fileName);
        macro->FileName = fileName;
    }
    try {
        Links.ReadMacro(*macro, stream, *board, reader, version);
    } catch (...) {
        // Only a macro created here is taken apart. One passed in may be left partly read, and its
        // owner decides what becomes of it.
        if (created) {
            // Its circuit and its panel go before the macro itself.
            macro->FreeInnerBoard();
            if (macro->SubDesign && macro->ParentDesign)
                macro->ParentDesign->RemoveElement(macro->SubDesign);
            // Cleared before the macro is destroyed, so that it keeps no pointer to the design
            // just removed.
            macro->SubDesign = nullptr;
        }
        throw;
    }
    return created ? created.release() : macro;
}

// ---- Macro windows

TPlatineView* TForm1::TabView(int index) const
{
    // The tab's data is a plain QObject pointer, as ShowMacroBoard stores it. An index out of
    // range or a tab without a view gives null, which callers have to test.
    return dynamic_cast<TPlatineView*>(TabSet->tabData(index).value<QObject*>());
}

// Opens the macro's inner board in a tab, or selects the tab it already has; a null macro or one
// without an inner board does nothing. Board i of OpenBoards belongs to tab i of TabSet, so
// whatever adds or removes one must do the same to the other.
void TForm1::ShowMacroBoard(TMakro* macro)
{
    TPlatine* inner = macro ? macro->InnerBoard() : nullptr;
    if (!inner)
        return;
    for (std::size_t i = 0; i < OpenBoards.size(); ++i)
        if (OpenBoards[i] == inner) {
            ProjectModified = true;
            SelectBoardTab(i);
            return;
        }
    // A board that already has a view keeps it; a second one is not created.
    if (!inner->View) {
        auto* view = new TPlatineView(*inner, Panel4);
        BoardMouse->InstallOn(*view);
        Panel4->addWidget(view);
    }
    inner->ClipboardStream = ClipboardStream.get();
    inner->MainWindowHandle = WindowHandle->Handle();
    // The boards share the zoom and wire modes; placing and text are the shown board's own.
    const TBoardMode mode = CurrentBoard ? CurrentBoard->Mode : TBoardMode::Select;
    // With the current board in Wire the new one starts in Wire; with it in Placing or Text, or
    // with no current board, it starts in Select.
    inner->Mode = mode == TBoardMode::Zoom || mode == TBoardMode::Wire ? mode : TBoardMode::Select;
    inner->PreviousMode = inner->Mode;
    OpenBoards.push_back(inner);
    int tab = 0;
    {
        // The tab gets its view only in the second step. Signals wait until then, so no handler
        // meets a tab without data.
        const QSignalBlocker quiet(TabSet);
        tab = TabSet->addTab(AnsiToQString(TabCaption(*macro)));
        TabSet->setTabData(tab, QVariant::fromValue<QObject*>(dynamic_cast<TPlatineView*>(inner->View)));
    }
    // Selecting the new tab is a tab change.
    ProjectModified = true;
    SelectBoardTab(OpenBoards.size() - 1);
    inner->Objects.SelectAll(false);
    inner->ZoomToObjects(false);
}

// Brings the current board, the shown window, the tab and the panel's design into line. An index
// past the last open board changes nothing.
void TForm1::SelectBoardTab(std::size_t index)
{
    if (index >= OpenBoards.size())
        return;
    CurrentBoard = OpenBoards[index];
    ShowBoard(CurrentBoard);
    if (static_cast<int>(index) < TabSet->count()) {
        // The switch is already under way, so moving the tab must not report another tab change.
        const QSignalBlocker quiet(TabSet);
        TabSet->setCurrentIndex(static_cast<int>(index));
    }
    // The panel shows the design of the board: the macro's own or the root.
    IDesign* design = nullptr;
    if (CurrentBoard->OwnerMacro())
        design = CurrentBoard->OwnerMacro()->SubDesign;
    // A board without an owner macro, or whose macro has no design of its own, shows the root
    // design.
    if (!design)
        design = Frontplatte->RootDesign();
    CurrentDesign = design;
    Frontplatte->ShowPanel(design);
    if (CurrentBoard->OnAktTools)
        CurrentBoard->OnAktTools();
}

// Removes the tab, its entry in OpenBoards and its window together, and selects no other board: a
// caller that closes the current one has to choose the next. The view is fetched first because its
// pointer is kept in the tab's data, which goes with the tab.
void TForm1::RemoveTab(int index)
{
    TPlatineView* view = TabView(index);
    // The board stays with its macro: what the mouse left half-done on it
    // ends with its window.
    if (TPlatine* board = view ? view->Board() : nullptr)
        board->EndMouseEditing();
    {
        // Removing the current tab makes the bar move to another one; without the blocker that
        // would report a tab change while OpenBoards still has the old entry.
        const QSignalBlocker quiet(TabSet);
        TabSet->removeTab(index);
    }
    if (index < static_cast<int>(OpenBoards.size()))
        OpenBoards.erase(OpenBoards.begin() + index);
    // The inner board stays with its macro; only its window goes.
    delete view;
    // Asked after the delete, since the window shown may have been the one just deleted.
    PlatineScrollbox = Panel4->currentWidget();
}

void TForm1::Makrofensterschliessen1Click()
{
    const int index = TabSet->currentIndex();
    // Tab 0 is not a macro window and stays; -1 means there is no tab at all.
    if (index <= 0)
        return;
    // With tabs 0 to 3, closing 3 selects 2, and closing 1 selects 2, which then moves down to
    // index 1. The neighbour is selected before the removal, while this index still fits.
    const int next = index == TabSet->count() - 1 ? index - 1 : index + 1;
    SelectBoardTab(static_cast<std::size_t>(next));
    RemoveTab(index);
}

void TForm1::CloseMacroTabs()
{
    // Taken from the end, so the indices of the remaining tabs do not shift; tab 0 stays.
    // CurrentBoard is not changed here.
    while (TabSet->count() > 1)
        RemoveTab(TabSet->count() - 1);
}

void TForm1::DropClosedMacroTabs()
{
    // A removed macro took its inner board (and those nested in it) along.
    bool currentGone = false;
    // Counting down keeps the indices still to be visited valid. With tabs 0 to 3 and the boards
    // of 1 and 3 gone, 3 is removed, 2 is kept, 1 is removed, and the former tab 2 ends at index
    // 1.
    for (int i = TabSet->count() - 1; i >= 1; --i) {
        TPlatineView* view = TabView(i);
        if (view && view->Board())
            continue;
        // Noted before the removal, because the bar then makes another tab current.
        currentGone = currentGone || i == TabSet->currentIndex();
        RemoveTab(i);
    }
    if (currentGone)
        SelectBoardTab(0);
}

// Carries a new name to the places that show it: the macro's drawing on the current board, its tab
// if one is open, and its element on the panel.
void TForm1::MacroNameChanged(TMakro* macro)
{
    if (CurrentBoard)
        CurrentBoard->InvalidateObject(macro);
    TPlatine* inner = macro->InnerBoard();
    for (int i = 1; i < TabSet->count(); ++i)
        if (TPlatineView* view = TabView(i); inner && view && view->Board() == inner)
            TabSet->setTabText(i, AnsiToQString(TabCaption(*macro)));
    if (macro->SubDesign)
        macro->SubDesign->SetElementName("Makro: " + macro->Name.Str());
}

// ---- The macro category of the palette

void TForm1::MakroClick()
{
    // Rebuilds the palette in stages: settle the folder, read each macro file onto a scratch
    // board, write that board to a library in memory, load the library into the palette, and give
    // the entries their names, files and pins. A folder that is empty or gone is replaced by the
    // program folder, or by its macro subfolder if there is one.
    if (MacroFolder.empty() || !DirectoryExists(MacroFolder)) {
        MacroFolder = ProgramFolder();
        if (DirectoryExists(MacroFolder + "MAKROS"))
            MacroFolder = ResolvePath(MacroFolder + "Makros") + "/";
    }
    // File names are simply appended below, so "C:/Macros" has to become "C:/Macros/" first.
    if (MacroFolder.back() != '/' && MacroFolder.back() != '\\')
        MacroFolder += "/";
    {
        // Setting the path counts as a change of the edit. Without the flag MakroPathEditChange
        // could call MakroClick again from inside itself.
        const TFlagScope showing(showingMacroFolder_, true);
        MakroPathEdit->SetPath(QtFileName(MacroFolder));
    }
    BiboButton->SetCaption(AnsiToQString(ByLanguage("Makros", "Macros", "Macros")));
    BiboButton->SetGlyph(QIcon(QStringLiteral(":/pictures/categories/makro.svg")).pixmap(16, 16).toImage());
    BiboTag = -1;

    QStringList files;
    // The name order set here is the order in which the macros are read. The extension is compared
    // without regard to case, so "A.MAK" counts too.
    for (const QString& name : QDir(QtFileName(MacroFolder)).entryList(QDir::Files, QDir::Name))
        if (name.endsWith(QStringLiteral(".mak"), Qt::CaseInsensitive))
            files << name;

    SB_Bibliothek->hide();
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // The destructor shows the palette again on every way out, also when an exception leaves the
    // method.
    struct TShowPalette {
        TForm1& Form;
        ~TShowPalette()
        {
            Form.ProgressBar1->hide();
            Form.SB_Bibliothek->show();
        }
    } showAtEnd{*this};

    // The macros are read onto a board and a panel of their own; their
    // elements and circuits go with them at the end, whatever happens.
    TKeep<IDesign*> keepDesign(CurrentDesign);
    // The order of these declarations matters, as locals are destroyed in reverse: freeScratch
    // clears the scratch board while scratchPanel still exists, and only after that do the keepers
    // put the user's board and design back.
    TKeep<TPlatine*> keepBoard(CurrentBoard);
    TFrontplatte scratchPanel;
    auto scratch = std::make_unique<TPlatine>();
    scratch->ClipboardStream = ClipboardStream.get();
    scratch->BoardPalette = MainBoard ? MainBoard->BoardPalette : nullptr;
    Links.Attach(*scratch);
    struct TFreeScratch {
        TForm1& Form;
        std::unique_ptr<TPlatine>& Board;
        ~TFreeScratch()
        {
            // Its removal handlers ask the current board whether a pin is deleted.
            Form.CurrentBoard = Board.get();
            Board.reset();
        }
    } freeScratch{*this, scratch};
    CurrentDesign = scratchPanel.RootDesign();

    // Pairs a file with the inner board read from it, in reading order. Inner is not owned: it
    // belongs to a macro on the scratch board and is valid only as long as that board.
    struct TRead {
        AnsiString FileName;
        TPlatine* Inner;
    };
    std::vector<TRead> read;
    QStringList refused;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const AnsiString fileName = MacroFolder + QStringToAnsi(files[i]);
        try {
            // Without placing by hand the macro stays on the scratch board, and the user's
            // clipboard is not used.
            ImportMacroFile(fileName, false, scratch.get());
            // The new macro is the last macro of the board (its pin stubs follow it).
            TMakro* macro = nullptr;
            for (auto it = scratch->Objects.rbegin(); !macro && it != scratch->Objects.rend(); ++it)
                macro = dynamic_cast<TMakro*>(*it);
            if (macro && macro->InnerBoard()) {
                read.push_back({fileName, macro->InnerBoard()});
                if (macro->SubDesign)
                    scratchPanel.RootDesign()->DeselectElement(macro->SubDesign);
                // Taken off before the library is written, so that WriteObjects cannot call them
                // for this macro.
                macro->OnWriteInner = nullptr;
                macro->OnReadInner = nullptr;
            }
        } catch (const std::exception&) {
            // A file that fails is remembered and the loop goes on; the names are reported
            // together at the end.
            refused << files[i];
        }
        // Three files give 33, 67 and 100. The factor 100.0 keeps the division from being cut to
        // whole numbers, and with no files the loop body, and so the division, does not run.
        ProgressBar1->setValue(static_cast<int>(std::nearbyint((i + 1) * 100.0 / files.size())));
    }

    // A file in memory: no folder that may be full (a macro just saved would
    // be reported as failed), none that two programs building their
    // palettes at once share.
    const TMemoryFile library;
    {
        const TFlagScope writing(scratch->WritingLibrary, true);
        TFileStream file(library.Name(), TFileMode::fmCreate);
        TWriter writer(file);
        WriteFileHeader(writer, SaveCompiled);
        scratch->WriteObjects(file, writer, false);
        // What is still in the writer's buffer has to reach the file, and the block has to close
        // it, before the palette opens it by name below.
        writer.FlushBuffer();
    }
    Bibo->Palette = MainBoard ? MainBoard->BoardPalette : nullptr;
    Bibo->LoadFromFile(library.Name());
    // Macro entry k of the palette belongs to read[k]; entries that are not macros are passed over
    // without advancing k. If the second of three files was refused, the second macro entry gets
    // the third file.
    std::size_t k = 0;
    for (TBauteil* entry : Bibo->Entries) {
        auto* macro = dynamic_cast<TMakro*>(entry);
        if (!macro || k >= read.size())
            continue;
        macro->Name = MacroNameOf(read[k].FileName);
        macro->FileName = read[k].FileName;
        // The pins follow the inner board that was read: first their number, then their names, and
        // last their positions, which depend on the final count.
        macro->SetPinCount(read[k].Inner->Objects.MacroPinCount());
        read[k].Inner->Objects.NameMacroPins(*macro);
        macro->LayoutPins();
        ++k;
    }
    Bibo->LayoutEntries();
    Bibo->update();
    MakroPathEdit->setToolTip(QtFileName(MacroFolder));
    MakroPathEdit->show();
    if (!refused.isEmpty())
        MessageBox(ByLanguage("Diese Makrodateien sind beschädigt und wurden nicht gelesen:\r"_ansi,
                              "These macro files are damaged and were not read:\r",
                              "Ces fichiers macro sont endommagés et n'ont pas été lus :\r"_ansi) +
                       QStringToAnsi(refused.join(QStringLiteral("\r"))),
                   "Zentrika", MB_OK | MB_ICONERROR);
}

void TForm1::MakroPathEditChange()
{
    const AnsiString text = QStringToAnsi(MakroPathEdit->Path());
    // A path that names no existing folder, such as one half typed, is ignored and leaves
    // MacroFolder as it was. So are changes made while the edit is hidden or while MakroClick sets
    // it.
    if (showingMacroFolder_ || MakroPathEdit->isHidden() || text.empty() || !DirectoryExists(text))
        return;
    MacroFolder = text;
    MakroPathEdit->setToolTip(MakroPathEdit->Path());
    MakroClick();
}

void TForm1::PopupBiboPopup()
{
    if (Bibo->PickedMacro) {
        // Name and file are copied because Del1Click runs later, when PickedMacro has already been
        // cleared.
        DeleteMacroName = Bibo->PickedMacro->Name;
        DeleteMacroFile = Bibo->PickedMacro->FileName;
        Del1->setText(Del1->toolTip() + AnsiToQString(DeleteMacroName));
        Del1->setVisible(true);
        // The pick serves one opening of the menu only; the next one without a macro under the
        // pointer hides the delete command again.
        Bibo->PickedMacro = nullptr;
    } else {
        Del1->setVisible(false);
    }
}

void TForm1::Del1Click()
{
    if (DeleteMacroFile.empty())
        return;
    const AnsiString question = AnsiString(ByLanguage("Möchten Sie das Makro "_ansi, "OK to delete macro ", "OK pour effacer la macro ")) +
                                "\"" + DeleteMacroName + "\"" + ByLanguage(" wirklich löschen?"_ansi, " ?", " ?");
    const AnsiString caption = ByLanguage("Makro löschen"_ansi, "Delete macro", "Effacer macro");
    if (MessageBox(question, caption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The file itself goes, not just the palette entry. MakroClick then reads the folder again, so
    // the palette shows what is really there.
    QFile::remove(QtFileName(ResolvePath(DeleteMacroFile)));
    // Forgotten, so that triggering the command again without a new pick does nothing.
    DeleteMacroFile.clear();
    MakroClick();
}
