/*
 * Builds a board's bill of materials as text lines for an editable window, and shows the board's
 * objects as a tree in a second, modal window. For the list, SB_SListClick has each category file
 * loaded in turn into the library palette, reduces the samples found there to match entries,
 * counts the board's objects against them and hands the lines to the memo. Toggling an option box
 * runs the same path again through OnChange, which replaces typed or loaded text. The tree is
 * cleared and refilled from the current board at each showing. Both windows are created on first
 * use and kept by the main form.
 */
#include "shell/MaterialsList.h"

#include "components/analog/BT_Wandler.h"
#include "components/digital/BT_Gatter.h"
#include "engine/AnsiLiteral.h"
#include "engine/Bibo.h"
#include "engine/DeviceInterfaces.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Makro.h"
#include "engine/ObjectTree.h"
#include "engine/PanelInterfaces.h"
#include "engine/Platine.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "shell/BoardPrint.h"
#include "shell/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <string>

namespace {

// Empty when the object is no hardware component, when it has no driver, or when the driver is no
// TPersistent: a dynamic_cast of a null pointer gives null again.
AnsiString DriverClassOf(const TBauteil& object)
{
    if (const auto* hardware = dynamic_cast<const IHardwareComponent*>(&object))
        if (const auto* device = dynamic_cast<const TPersistent*>(hardware->Driver()))
            return device->ClassName();
    return {};
}

// Each pair shrinks to one character and the search resumes behind the kept one, so "A&&B" gives
// "A&B" and "&&&&" gives "&&". A lone ampersand stays.
AnsiString SingleAmpersands(AnsiString name)
{
    for (std::size_t at = name.find("&&"); at != AnsiString::npos; at = name.find("&&", at + 1))
        name.erase(at, 1);
    return name;
}

const char* const TextFilter = "Text (*.txt) |*.TXT";

}   // namespace

std::vector<TMaterialEntry> MaterialEntries(const std::vector<TBauteil*>& paletteEntries)
{
    std::vector<TMaterialEntry> entries;
    for (const TBauteil* sample : paletteEntries) {
        TMaterialEntry entry;
        entry.Class = &sample->ClassType();
        entry.DriverClass = DriverClassOf(*sample);
        entry.Caption = TBibo::EntryCaption(sample);
        const TClassInfo& cls = sample->ClassType();
        const std::string_view name = cls.Name;
        // These classes are listed by their number of inputs, the converter below by its outputs.
        // The comparison is on the text of the name, since one side is a string_view.
        for (const char* perInput : {"TBTAnd", "TBTNand", "TBTOr", "TBTNor", "TBTExor", "TBTDAC"})
            if (name == perInput)
                entry.Breakdown = TMaterialEntry::PerInput;
        if (name == "TBTADC")
            entry.Breakdown = TMaterialEntry::PerOutput;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Appends to lines and never clears them, so it can call itself for the board inside a macro. An
// object that matches no library entry and is no macro leaves no line.
void ListBoardMaterials(const TPlatine& board, Integer indent, const std::vector<TMaterialCategory>& library,
                        const TMaterialOptions& options, std::vector<AnsiString>& lines)
{
    // A negative indent counts as 0; cast unclamped to size_t it would ask for an enormous string.
    const AnsiString prefix(static_cast<std::size_t>(std::max<Integer>(indent, 0)), ' ');
    // Holds the line count just after the latest heading. If the count is still the same at the
    // end, nothing followed that heading.
    std::size_t notedCount = lines.size();
    for (const TMaterialCategory& category : library) {
        bool headed = false;
        for (const TMaterialEntry& entry : category.Entries) {
            const std::string_view className = entry.Class->Name;
            // An entry without a driver class matches on the component class alone, whatever
            // driver the object has. With one, both names must agree, which separates devices that
            // share a component class.
            const auto sameEntry = [&](const TBauteil* object) {
                return className == object->ClassName() && (entry.DriverClass.empty() || DriverClassOf(*object) == entry.DriverClass);
            };
            const auto n = std::count_if(board.Objects.begin(), board.Objects.end(), sameEntry);
            if (n == 0)
                continue;
            // The heading waits for the first match in the category, so categories the board does
            // not use leave no trace in the list.
            if (options.Groups && !headed) {
                lines.emplace_back();
                lines.push_back(prefix + "--- " + category.Name + " ---");
                notedCount = lines.size();
                headed = true;
            }
            if (entry.Breakdown == TMaterialEntry::Whole) {
                lines.push_back(prefix + std::to_string(n) + "x " + entry.Caption);
                continue;
            }
            const bool outputs = entry.Breakdown == TMaterialEntry::PerOutput;
            // One line for each pin count that occurs. Three gates with 2 inputs and one with 4
            // give "3x ..., 2 Eingänge" and "1x ..., 4 Eingänge"; the counts between them are
            // skipped because m is 0.
            for (Integer j = 2; j <= 16; ++j) {
                const auto m = std::count_if(board.Objects.begin(), board.Objects.end(), [&](const TBauteil* object) {
                    const auto* component = dynamic_cast<const TIOBauteil*>(object);
                    return component && sameEntry(object) && (outputs ? component->OutputCount : component->InputCount) == j;
                });
                if (m > 0)
                    lines.push_back(prefix + std::to_string(m) + "x " + entry.Caption + ", " + std::to_string(j) +
                                    (outputs ? " Ausgänge"_ansi : " Eingänge"_ansi));
            }
        }
    }

    if (options.Groups) {
        lines.emplace_back();
        lines.push_back(prefix + ByLanguage<AnsiString>("--- Makros ---", "--- Macros ---", "--- Macros ---"));
        notedCount = lines.size();
    }
    // Macros already covered by a line. The first macro of a name collects all later ones of that
    // name, which the outer loop then skips: A, B, A gives "2x A" and "1x B".
    std::set<const TMakro*> counted;
    for (const TBauteil* object : board.Objects) {
        const auto* macro = dynamic_cast<const TMakro*>(object);
        if (!macro || counted.count(macro))
            continue;
        counted.insert(macro);
        const std::string_view name = macro->Name.View();
        int m = 1;
        for (const TBauteil* other : board.Objects) {
            const auto* twin = dynamic_cast<const TMakro*>(other);
            if (twin && !counted.count(twin) && twin->Name.View() == name) {
                counted.insert(twin);
                ++m;
            }
        }
        lines.push_back(prefix + std::to_string(m) + "x " + AnsiString(name));
        if (options.Macros) {
            // Only the first macro of the group is opened, and its parts are not multiplied: under
            // "3x" stand the parts of one macro. Each nesting level moves 3 columns to the right.
            if (const TPlatine* inner = macro->InnerBoard())
                ListBoardMaterials(*inner, indent + 3, library, options, lines);
            lines.emplace_back();
        }
    }
    // A heading with nothing under it goes again.
    if (options.Groups && lines.size() == notedCount && notedCount >= 2)
        lines.resize(notedCount - 2);
}

// ---- The bill-of-materials window

TSList::TSList(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("SList");
    resize(480, 520);
    setWindowFlag(Qt::WindowContextHelpButtonHint, !RunOnlyMode);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QWidget(this);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(4, 4, 4, 4);
    // The picture is chosen by the object name; a name other than SB_Load and SB_Save gets the
    // plain file icon, as SB_Print does.
    const auto button = [&](const char* name, const char* icon) {
        auto* b = new QToolButton(top);
        b->setObjectName(name);
        b->setIcon(QApplication::style()->standardIcon(
            name == std::string_view("SB_Load") ? QStyle::SP_DialogOpenButton
            : name == std::string_view("SB_Save") ? QStyle::SP_DialogSaveButton : QStyle::SP_FileIcon));
        b->setAutoRaise(true);
        row->addWidget(b);
        (void)icon;
        return b;
    };
    SB_Load = button("SB_Load", "open");
    SB_Save = button("SB_Save", "save");
    SB_Print = button("SB_Print", "print");
    row->addSpacing(12);
    CB_Makros = new QCheckBox(top);
    CB_Makros->setObjectName("CB_Makros");
    CB_Gruppen = new QCheckBox(top);
    CB_Gruppen->setObjectName("CB_Gruppen");
    row->addWidget(CB_Makros);
    row->addWidget(CB_Gruppen);
    row->addStretch(1);
    column->addWidget(top);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    QFont font(QStringLiteral("Courier New"));
    // Where Courier New is not installed, the hint makes Qt look for another fixed-width font, so
    // counts and indents still line up.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(13);
    Memo->setFont(font);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setTabChangesFocus(false);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(Memo, 1);

    const int language = LanguageChoice();
    // 1 selects English, 2 French, and any other value German.
    const auto text = [language](const char* de, const char* en, const char* fr) {
        return QString::fromUtf8(language == 1 ? en : language == 2 ? fr : de);
    };
    setWindowTitle(text("Stückliste"_utf8, "Components list", "Liste de composants"));
    CB_Makros->setText(text("Makros aufschlüsseln"_utf8, "&Detailed macros", "&Macros détaillées"_utf8));
    CB_Gruppen->setText(text("Gruppenüberschriften"_utf8, "&Group headlines", "&En-têtes groupes"_utf8));
    SB_Load->setToolTip(text("Öffnen"_utf8, "Open", "Ouvrir"));
    SB_Save->setToolTip(text("Speichern", "Save", "Sauvegarder"));
    SB_Print->setToolTip(text("Drucken", "Print", "Imprimer"));

    connect(SB_Load, &QToolButton::clicked, this, [this] { SB_LoadClick(); });
    connect(SB_Save, &QToolButton::clicked, this, [this] { SB_SaveClick(); });
    connect(SB_Print, &QToolButton::clicked, this, [this] { SB_PrintClick(); });
    // OnChange is looked up when a box is toggled, not when it is connected, so MaterialsWindow
    // can set it after construction. Until then a toggle does nothing.
    for (QCheckBox* box : {CB_Makros, CB_Gruppen})
        connect(box, &QCheckBox::toggled, this, [this] {
            if (OnChange)
                OnChange();
        });
}

// The values are positional: their order must follow the fields of TMaterialOptions. Both are
// bool, so a swap would still compile.
TMaterialOptions TSList::Options() const
{
    return {CB_Makros->isChecked(), CB_Gruppen->isChecked()};
}

void TSList::SetLines(const std::vector<AnsiString>& lines)
{
    QStringList text;
    for (const AnsiString& line : lines)
        text << AnsiToQString(line);
    // Replaces the whole text and with it the user's edits and the undo history; the view then
    // returns to the top left.
    Memo->setPlainText(text.join('\n'));
    Memo->verticalScrollBar()->setValue(0);
    Memo->horizontalScrollBar()->setValue(0);
    Memo->moveCursor(QTextCursor::Start);
}

void TSList::SB_LoadClick()
{
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Open;
    dialog.Filter = TextFilter;
    dialog.DefaultExt = "TXT";
    const AnsiString name = ExecuteFileDialog(dialog);
    if (name.empty())
        return;
    QFile file(AnsiToQString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBox(ByLanguage<AnsiString>("Die Datei kann nicht gelesen werden: "_ansi, "The file cannot be read: ",
                                          "Impossible de lire le fichier : ") + name,
                   "Zentrika", MB_OK | MB_ICONERROR);
        return;
    }
    // The view carries the byte count, so a zero byte in the file does not end the text early.
    const QByteArray bytes = file.readAll();
    QString text =
        AnsiToQString(AnsiFromFileText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    // The last line's end closes that line, as the save writes it: kept, each
    // save and load would add an empty line to the list.
    if (text.endsWith('\n'))
        text.chop(text.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    Memo->setPlainText(text);
}

void TSList::SB_SaveClick()
{
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Save;
    dialog.Filter = TextFilter;
    dialog.DefaultExt = "TXT";
    dialog.OverwritePrompt = true;
    const AnsiString name = ExecuteFileDialog(dialog);
    if (name.empty())
        return;
    // Written under a temporary name and renamed, so a failed save keeps the old file.
    AnsiString bytes = QStringToAnsi(Memo->toPlainText());
    std::string text;
    // The memo separates lines with a bare line feed, while the file gets CR LF and a closing line
    // end: "a", "b" is stored as "a\r\nb\r\n". An empty memo gives an empty text. SB_LoadClick
    // takes exactly one line end off again.
    for (char c : bytes) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    if (!text.empty())
        text += "\r\n";
    // For other programs and people: the letters themselves.
    text = AnsiFileText(text);
    QString reason;
    if (!SaveFileBytes(QtFileName(name), QByteArrayView(text.data(), qsizetype(text.size())), reason))
        ShowUnwritableFile(QtFileName(name), reason);
}

void TSList::SB_PrintClick()
{
    if (OnPrint)
        OnPrint();
}

// A request answered by the help ends here; other events take the normal path of the base class.
bool TSList::event(QEvent* event)
{
    return ShowHelpOnRequest(*this, event, HelpContext) || QWidget::event(event);
}

// ---- The settings overview

bool TObjektliste::event(QEvent* event)
{
    return ShowHelpOnRequest(*this, event, HelpContext) || TModalForm::event(event);
}

TObjektliste::TObjektliste(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Objektliste");
    resize(360, 460);
    setWindowFlag(Qt::WindowContextHelpButtonHint, !RunOnlyMode);
    auto* column = new QVBoxLayout(this);
    VTree = new QTreeWidget(this);
    VTree->setObjectName("VTree");
    VTree->setHeaderHidden(true);
    VTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click opens the properties of the node, so it must not fold or unfold the branch as
    // well.
    VTree->setExpandsOnDoubleClick(false);
    // An entry wider than the window scrolls into view rather than being cut off.
    VTree->header()->setStretchLastSection(false);
    VTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    column->addWidget(VTree, 1);
    CloseButton = new QPushButton(this);
    CloseButton->setObjectName("CloseButton");
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(CloseButton);
    column->addLayout(row);
    setWindowTitle(QString::fromUtf8(ByLanguage("Konfiguration", "Configuration", "Configuration")));
    CloseButton->setText(QString::fromUtf8(ByLanguage("&Schliessen", "&Close", "&Fermer")));
    SetModalResult(CloseButton, mrOk);
    connect(VTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) { VTreeDblClick(node); });
}

// Keeps only the address of the board, so the board must outlive its use here. DrawRules comes
// last because it walks the nodes the fill has made.
void TObjektliste::FillFromBoard(TPlatine& board)
{
    Board = &board;
    FillObjectTree(board, *VTree, nullptr, TIOBauteil::StaticClass());
    VTree->expandAll();
    DrawRules();
}

void TObjektliste::DrawRules()
{
    // A std::function rather than auto, because the lambda calls itself by name for the child
    // nodes.
    const std::function<void(QTreeWidgetItem*)> draw = [&](QTreeWidgetItem* node) {
        bool adjustable = false;
        if (const auto* component = dynamic_cast<const TIOBauteil*>(TreeNodeObject(*node)))
            adjustable = component->RuntimeAdjustable;
        // Where a node has both a component and a panel element, the element's answer replaces the
        // component's.
        if (const IFP_Element* element = TreeNodeElement(*node))
            adjustable = element->AdjustableAtRunTime();
        // Bold green marks what can be adjusted at run time, but only while the simulation stands
        // still. Unmarked nodes are set back to normal weight and black, so a repeated call also
        // removes old marks.
        const bool marked = adjustable && !SimulationRunning;
        QFont font = VTree->font();
        font.setBold(marked);
        node->setFont(0, font);
        // The selection keeps its own colours.
        node->setForeground(0, QBrush(marked ? QColor(0, 128, 0) : QColor(Qt::black)));
        for (int i = 0; i < node->childCount(); ++i)
            draw(node->child(i));
    };
    for (int i = 0; i < VTree->topLevelItemCount(); ++i)
        draw(VTree->topLevelItem(i));
}

void TObjektliste::VTreeDblClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    TBauteil* object = TreeNodeObject(*node);
    // A macro does not open its properties from here; its node falls through to the element test,
    // as does a node without an object.
    if (object && !dynamic_cast<TMakro*>(object))
        object->EditProperties();
    else if (IFP_Element* element = TreeNodeElement(*node))
        element->EditProperties();
}

// ---- The main window's commands

TSList& MaterialsWindow(TForm1& form)
{
    if (form.materialsWindow_)
        return *form.materialsWindow_;
    // The form is the Qt parent and deletes the window along with itself.
    auto* window = new TSList(&form);
    form.materialsWindow_ = window;
    // SB_SListClick passes exceptions on. They are reported here because this runs inside a Qt
    // signal, and Qt does not support exceptions leaving a slot.
    window->OnChange = [&form] {
        try {
            SB_SListClick(form);
        } catch (const std::exception& error) {
            MessageBox(error.what(), "Zentrika", MB_OK | MB_ICONERROR);
        }
    };
    // Reads the memo at the moment of printing, so the user's edits are printed too.
    window->OnPrint = [window] { PrintTextLines(window->Memo->toPlainText().split('\n'), window->Memo->font()); };
    return *window;
}

TObjektliste& OverviewWindow(TForm1& form)
{
    if (!form.overviewWindow_)
        form.overviewWindow_ = new TObjektliste(&form);
    return *form.overviewWindow_;
}

std::vector<TMaterialCategory> LoadMaterialLibrary(TForm1& form)
{
    std::vector<TMaterialCategory> library;
    if (!form.Bibo)
        return library;
    TBibo& palette = *form.Bibo;
    // Noted before the first load, because the visible palette itself serves as the loader and has
    // to return to this category afterwards.
    const Integer shown = form.BiboTag;
    // Quiet and hidden while the categories pass through it.
    palette.PaintSuppressed = true;
    palette.hide();
    // Finds the menu action whose data equals the noted category and shows that category again.
    // The start category is shown even without an action, with a null item.
    const auto restore = [&] {
        palette.PaintSuppressed = false;
        palette.show();
        QAction* item = nullptr;
        for (QMenu* menu : form.CategoryMenus)
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->data().toInt() == shown)
                    item = action;
        if (item || shown == StartCategory)
            form.ShowLibraryCategory(item);
    };
    try {
        for (const TLibraryCategory& category : form.LibraryCategories) {
            const AnsiString file = form.LibraryFolder + category.LibraryFile;
            if (category.LibraryFile.empty() || !FileExists(file))
                continue;
            palette.LoadFromFile(file);
            // The entries must be taken before the next pass, which loads another file into the
            // same palette.
            library.push_back({SingleAmpersands(category.Name), MaterialEntries(palette.Entries)});
        }
    } catch (...) {
        // Without this a file that fails to load would leave the palette hidden and its painting
        // suppressed.
        restore();
        throw;
    }
    restore();
    return library;
}

void SB_SListClick(TForm1& form)
{
    TSList& window = MaterialsWindow(form);
    // Override cursors stack in Qt, so each set needs exactly one restore; the error path and the
    // normal end both do it. After an error the window keeps its former text, since SetLines was
    // not reached.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        window.show();
        window.raise();
        // Title and blank line come first; without a current board they are the whole list.
        std::vector<AnsiString> lines{ByLanguage<AnsiString>("Stückliste"_ansi, "Components list", "Liste de composants"), ""};
        if (form.CurrentBoard)
            ListBoardMaterials(*form.CurrentBoard, 0, LoadMaterialLibrary(form), window.Options(), lines);
        window.SetLines(lines);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void ShowSettingsOverview(TForm1& form)
{
    if (!form.CurrentBoard)
        return;
    TObjektliste& window = OverviewWindow(form);
    // The window is reused, so the nodes of the previous showing go before the current board is
    // filled in.
    window.VTree->clear();
    window.FillFromBoard(*form.CurrentBoard);
    window.ShowModal();
}
