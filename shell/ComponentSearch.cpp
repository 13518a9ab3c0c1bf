// The quick search over the type names of every category's components and
// placing a found component on the board.
#include "engine/Bibo.h"
#include "engine/DeviceInterfaces.h"
#include "platform/AnsiText.h"
#include "platform/Colors.h"
#include "platform/Paths.h"
#include "platform/Utf8Literal.h"
#include "shell/Categories.h"
#include "shell/MainForm.h"
#include "ui/controls/UCLImageListBox.h"
#include "ui/controls/UCLSpeedButton.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The class identifier of a search entry that names a device: this prefix
// followed by the device's class name.
constexpr const char* HardwarePrefix = "Hardware";

// The class identifier of a search entry: its class name, or for a hardware
// component the prefix and its device's class name.
AnsiString ClassIdentifier(const TBauteil& entry)
{
    // The driver is tested before the component's own class: a hardware component without a
    // driver, or with one that is no TPersistent, falls through to its own class name and gets no
    // prefix.
    if (const auto* hardware = dynamic_cast<const IHardwareComponent*>(&entry))
        if (const auto* device = dynamic_cast<const TPersistent*>(hardware->Driver()))
            return AnsiString(HardwarePrefix) + device->ClassName();
    return entry.ClassName();
}

// The words of a search text: the parts between blanks; empty parts (leading
// or doubled blanks) are no words.
std::vector<AnsiString> SearchWords(const AnsiString& text)
{
    // "AB  C" gives "AB" at 0, an empty part at 3 that is dropped, and "C" at 4. An empty text
    // passes the loop once and gives no words.
    std::vector<AnsiString> words;
    std::size_t from = 0;
    while (from <= text.size()) {
        // Without a further blank, find returns npos, the largest size_t; min turns it into the
        // text's end, so the last word is cut like the others and the next start lies past the
        // end, which stops the loop.
        const std::size_t blank = std::min(text.find(' ', from), text.size());
        if (blank > from)
            words.push_back(AnsiUpperCase(text.substr(from, blank - from)));
        from = blank + 1;
    }
    return words;
}

} // namespace

void TForm1::CreateSearchPanel(QWidget* parent, QVBoxLayout* column)
{
    SearchPanel = new QWidget(parent);
    NamedControls.Add(*SearchPanel, "SearchPanel");
    auto* layout = new QVBoxLayout(SearchPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    SearchResultListbox = new TUCLImageListBox(SearchPanel);
    NamedControls.Add(*SearchResultListbox, "SearchResultListbox");
    SearchResultListbox->SetSorted(true);
    SearchResultListbox->SetItemHeight(16);
    SearchResultListbox->SetColor(clInfoBk);
    SearchResultListbox->SetVerticalScrollBar(false);
    SearchResultListbox->CtlXP = false;
    SearchResultListbox->EditOptions = lboNo3DFrame;
    SearchResultListbox->Images().Layout.SetAlignment(agTopLeft);
    SearchPopup = new QMenu(SearchResultListbox);
    NamedControls.Add(*SearchPopup, "SearchPopup");
    SearchAdd = SearchPopup->addAction(QString::fromUtf8("Zum Projekt hinzufügen"_utf8));
    NamedControls.Add(*SearchAdd, "SearchAdd");
    connect(SearchAdd, &QAction::triggered, this, [this] { Guarded([this] { SearchAddClick(); }); });
    SearchResultListbox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(SearchPopup, &QMenu::aboutToShow, this, [this] { SearchPopupPopup(); });
    connect(SearchResultListbox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { SearchPopup->popup(SearchResultListbox->mapToGlobal(at)); });
    // The hook sits on the viewport, where the list's mouse events arrive. The list's items are
    // selected by its own handling, so the hook only observes.
    searchMouse_ = std::make_unique<TEventHook>([this](QObject*, QEvent* event) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            SearchResultListboxDblClick();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // Qt keeps sending mouse events to the widget where the button went down, so a release
            // can carry a position outside it; such a release places nothing.
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (SearchResultListbox->viewport()->rect().contains(at))
                SearchResultListboxMouseUp();
        }
        // False passes the event on to the list, which still needs it.
        return false;
    });
    SearchResultListbox->viewport()->installEventFilter(searchMouse_.get());
    layout->addWidget(SearchResultListbox, 1);
    SearchEdit = new QLineEdit(SearchPanel);
    NamedControls.Add(*SearchEdit, "SearchEdit");
    connect(SearchEdit, &QLineEdit::textChanged, this, [this] { Guarded([this] { SearchEditChange(); }); });
    layout->addWidget(SearchEdit);
    SearchPanel->hide();
    column->addWidget(SearchPanel, 1);
}

// Fills SearchNames and SearchClassIds as parallel lists: the same index in both means the same
// component, which SearchAddClick relies on. The libraries are read through Bibo itself, which
// stays hidden and unpainted meanwhile, so the user does not see the categories flash by.
void TForm1::BuildSearchList()
{
    SearchNames.clear();
    SearchClassIds.clear();
    Bibo->PaintSuppressed = true;
    Bibo->hide();
    // A failed load must not leave Bibo hidden or its painting suppressed, so the handler undoes
    // both before it passes the exception on.
    try {
        for (const TLibraryCategory& category : LibraryCategories) {
            const AnsiString file = LibraryFolder + category.LibraryFile;
            // A category without its library file is skipped and the others are still searched.
            if (!FileExists(file))
                continue;
            Bibo->LoadFromFile(file);
            for (const TBauteil* entry : Bibo->Entries) {
                if (!dynamic_cast<const TIOBauteil*>(entry))
                    continue;
                const AnsiString name = TBibo::EntryCaption(entry);
                // A name is kept once, with the class of the first entry that carries it.
                // SearchAddClick looks components up by name, so a second entry of that name could
                // not be reached.
                if (std::find(SearchNames.begin(), SearchNames.end(), name) != SearchNames.end())
                    continue;
                SearchNames.push_back(name);
                SearchClassIds.push_back(ClassIdentifier(*entry));
            }
        }
    } catch (...) {
        Bibo->PaintSuppressed = false;
        Bibo->show();
        throw;
    }
    Bibo->PaintSuppressed = false;
    Bibo->show();
    // The result list starts with every name.
    SearchEditChange();
}

void TForm1::SearchBtnClick()
{
    SearchPanel->setVisible(!SearchPanel->isVisible());
    if (SearchPanel->isVisible())
        SearchEdit->setFocus();
}

// Keeps the names that contain every word, in any order and inside longer words, regardless of
// letter case: "led ro" finds "Rote LED". With no words all_of is true for each name, so an empty
// field lists everything.
void TForm1::SearchEditChange()
{
    const std::vector<AnsiString> words = SearchWords(QStringToAnsi(SearchEdit->text()));
    SearchResultListbox->ClearItems();
    for (const AnsiString& name : SearchNames) {
        const AnsiString upper = AnsiUpperCase(name);
        if (std::all_of(words.begin(), words.end(), [&](const AnsiString& w) { return upper.find(w) != AnsiString::npos; }))
            SearchResultListbox->AddItem(AnsiToQString(name));
    }
}

// Runs as the menu is about to show, so the action matches the selection of that moment.
void TForm1::SearchPopupPopup()
{
    SearchAdd->setEnabled(SearchResultListbox->ItemIndex() >= 0);
}

// Shared by the menu action and the double click; without a selection it does nothing.
void TForm1::SearchAddClick()
{
    const int selected = SearchResultListbox->ItemIndex();
    if (selected < 0)
        return;
    // The list is sorted and filtered, so its index says nothing about the position in
    // SearchNames; the item's text leads back to it.
    const AnsiString name = QStringToAnsi(SearchResultListbox->ItemText(selected));
    const auto found = std::find(SearchNames.begin(), SearchNames.end(), name);
    if (found == SearchNames.end())
        return;
    const AnsiString& id = SearchClassIds[static_cast<std::size_t>(found - SearchNames.begin())];
    const std::size_t prefix = std::char_traits<char>::length(HardwarePrefix);
    // The prefix is cut off before placing: "HardwareTAbc" is passed on as "TAbc", the device's
    // class name.
    PlaceNewObject(id.compare(0, prefix, HardwarePrefix) == 0 ? id.substr(prefix) : id);
}

// A double click places the component once the button is up again, so that
// it comes up at the cursor to be placed.
void TForm1::SearchResultListboxDblClick()
{
    // Qt sends press, release, double click, release. The first release finds this flag unset; the
    // second one places the component.
    searchWaitingForMouseUp_ = true;
}

void TForm1::SearchResultListboxMouseUp()
{
    if (!searchWaitingForMouseUp_)
        return;
    // Cleared before the call, so a placement that fails does not leave the next click placing
    // something.
    searchWaitingForMouseUp_ = false;
    Guarded([this] { SearchAddClick(); });
}
