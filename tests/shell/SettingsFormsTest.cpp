// The settings windows of their own (no property sheet), control by control
// as their descriptions give them: kind, name, caption or list entries, in
// the window's order, shown or hidden and enabled, in edit mode, while the
// simulation runs and in the run-only program, in the three languages. Each
// window is opened the way its element opens it.
#include "dialogs/DLG_Frame.h"
#include "dialogs/ModalForm.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "panel/elements/DLG_Schalter_Taster.h"
#include "panel/elements/FP_Schalter.h"
#include "panel/elements/GradBtn.h"
#include "panel/elements/IAgaloLED.h"
#include "panel/instruments/DLG_Projektor.h"
#include "panel/instruments/DLG_WochenUhr.h"
#include "panel/instruments/FP_Projektor.h"
#include "panel/instruments/FP_WochenSchaltuhr.h"
#include "platform/Utf8Literal.h"
#include "ui/controls/UCLFontPickers.h"
#include "ui/controls/UCLSpinEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shown: in every mode. Hidden: in none. EditOnly: while the panel is edited
// only. WeekOnly: in the week timer's window, not in the day timer's.
// Disabled: shown, but not enabled (as the window opens).
enum class TState { Shown, Hidden, EditOnly, WeekOnly, Disabled };

// A control: its kind, name and text in German, English and French (null:
// the German text in every language; "*": a value, not compared), list
// entries separated by "|", settings after a "/".
struct TFormRow {
    // Must equal the word DescribeControl() passes to its set() for the control, such as "Combo"
    // or "Spin", since both sides are compared as text.
    const char* Kind;
    // The control's Qt object name. A control without one is collected as "-", so it can only fail
    // to match a named row.
    const char* Name;
    // Button and label texts keep their "&" shortcut marks, because the text is read back just as
    // the control holds it. The "*" is looked for in this column only, so a row that uses it
    // leaves the other two languages null.
    const char* De;
    // English and French fall back to German each on its own: a row with English but no French
    // expects the German text in French.
    const char* En = nullptr;
    const char* Fr = nullptr;
    // One state per row. A row without one expects the control shown and enabled in all three
    // modes.
    TState State = TState::Shown;
};

// The order is part of the test: a group comes first, then the controls inside it, then its next
// neighbour, as CollectControls() walks the window. The timer stands at the end because
// WindowRows() adds timers after all controls. A hidden group's own row carries Hidden, while the
// rows for controls that are not hidden themselves stay Shown.
const std::vector<TFormRow> SchalterRows = {
    {"Group", "GroupBox1", "Darstellung", "Representation", "Représentation"_utf8},
    {"Combo", "TypCombo", "Schalter / Taster|Schaltfläche|Benutzerdefinierte Bitmap|Plastiklampenschalter"_utf8,
     "Switch / Push button|Active area|User-defined bitmap|Plastic lamp switch",
     "Interrupteur / Bouton-poussoir|Zone active|Avec image personnalisée|Interrupteur avec lampe plastique"_utf8},
    {"Group", "DefaultBox", "Default"},
    {"Radio", "RB_DefOn", "O&N"},
    {"Radio", "RB_DefOff", "O&FF"},
    {"Group", "GB_Bitmap", "Eigenschaften", "Properties", "Propriétés"_utf8},
    {"List", "Typ",
     "Kippschalter I|Druckschalter|Wippschalter|Drehschalter I|Kippschalter II|Wippschalter ein/aus|"
     "Wippschalter einfach|Wippschalter mit Beleuchtung I|Wippschalter mit Beleuchtung II|Drehschalter II|Drucktaster",
     "Flip switch I|Button switch|Bob switch|Rotary switch I|Flip switch II|Bob switch on/off|Bob switch simple|"
     "Bob switch with illumination I|Bob switch with illumination II|Rotary switch II|Push button",
     "Modèle à levier - 1|Modèle à poussoir carré|Modèle à bascule|Modèle rotatif - 1|Modèle à levier - 2|"
     "Modèle à bascule on/off|Modèle à bascule simple|Modèle à bascule avec éclairage - 1|"
     "Modèle à bascule avec éclairage - 2|Modèle rotatif - 2|Modèle à poussoir rond"_utf8},
    {"List", "Farbe", "schwarz/weiß|grün|gelb|rot|blau"_utf8, "Black / White|Green|Yellow|Red|Blue",
     "Noir / Blanc|Vert|Jaune|Rouge|Bleu"},
    {"Panel", "VorschauPanel", ""},
    {"Label", "Image1", "*"},
    {"ToolButton", "BitBtn1", ""},
    {"ToolButton", "BitBtn2", ""},
    {"Group", "GB_Button", "", nullptr, nullptr, TState::Hidden},
    {"Group", "GroupBox3", "Beschriftung", "Inscription", "Inscription"},
    {"Edit", "Text", ""},
    {"FontCombo", "cbFontName", ""},
    {"SizeCombo", "cbFontSize", ""},
    {"ToolButton", "BoldBtn", "B"},
    {"ToolButton", "ItalicBtn", "I"},
    {"ToolButton", "UnderlineBtn", "U"},
    {"ToolButton", "StrikeoutBtn", "S"},
    {"Combo", "cbFontFX", "Kein|Erhöhung|Vertiefung"_utf8, "None|Raised|Lowered", "Aucun|En relief|En creux"},
    {"Shape", "FontColShape", ""},
    {"Group", "GroupBox2", "Farbverlauf", "Colour", "Couleur"},
    {"Shape", "VonColShape", ""},
    {"Combo", "cbVerlauf", "Horizontal|Vertikal", "Horizontal|Vertical", "Horizontal|Vertical"},
    {"Shape", "bisColShape", ""},
    {"Group", "GroupBox5", "Vorschau", "Preview", "Vue préliminaire"_utf8},
    {"GradBtn", "GradBtn1", ""},
    {"Group", "GB_Btmap3", "", nullptr, nullptr, TState::Hidden},
    {"Button", "BitBtn3", "Bitmap für &ausgeschalteten Zustand laden..."_utf8, "Load bitmap for OFF status",
     "Charger image pour état OFF"_utf8},
    {"Button", "BitBtn4", "Bitmap für &eingeschalteten Zustand laden..."_utf8, "Load bitmap for ON status",
     "Charger image pour état ON"_utf8},
    {"Panel", "Panel1", ""},
    {"Label", "Image2", "*"},
    {"ToolButton", "BitBtn5", ""},
    {"ToolButton", "BitBtn6", ""},
    {"Check", "cb_Transparent", "&transparent"},
    {"Group", "GB_Plastik", "", nullptr, nullptr, TState::Hidden},
    {"Group", "GroupBox7", "Design"},
    {"Label", "Label1", "Farbe:", "Colour:", "Couleur:"},
    {"Shape", "PlastikColShape", ""},
    {"Label", "Label6", "Form:", "Shape:", "Forme:"},
    {"Combo", "CB_Form", "Rechteck|Kreis|Halbkreis|Dreieck|Trapez|Raute",
     "Rectangle|Circle|Semicircle|Triangle|Trapezium|Rhomb", "Rectangle|Cercle|Demi-cercle|Triangle|Trapèze|Losange"_utf8},
    {"Label", "Label7", "Winkel:", "Angle:", "Angle:"},
    {"Combo", "cbWinkel", "0°|90°|180°|270°"_utf8},
    {"Label", "Label2", "Randstärke:"_utf8, "Borderwidth:", "Bordure:"},
    {"Spin", "SE_Rand", "/0..8"},
    {"Group", "GroupBox8", "Vorschau", "Preview", "Vue préliminaire"_utf8},
    {"Lamp", "Lampe", "/95x61"},
    {"Group", "GB_Hint", "Hinweistext", "Hint", "Commentaire"},
    {"Edit", "HintEdit", ""},
    {"Check", "cb_Editierbar", "Eigenschaften zur Laufzeit einstellbar", "&Editable at run-time",
     "&Modifiable en mode-RUN", TState::Hidden},
    {"Button", "HotBtn", "&Hotkeys...", "&Hotkeys...", "&Raccourcis..."},
    {"Button", "Button1", "&OK"},
    {"Button", "Button2", "A&bbrechen", "&Cancel", "&Annuler"},
    {"Timer", "VorschauTimer", "/1000"},
};

// Serves both the week timer and the day timer. Only the TagCombo row depends on which one is
// open: it is expected hidden when the case is not Weekly. The list row gives a font because a
// newly made timer's list has no entries to show.
const std::vector<TFormRow> WochenUhrRows = {
    {"Group", "GroupBox1", "Farben", "Colour", "Couleur"},
    {"Label", "Label1", "Zeichenfarbe:", "Text colour:", "Couleur du texte:"},
    {"Shape", "S_Zeichen", ""},
    {"Label", "Label2", "Hintergrund:", "Background:", "Fond:"},
    {"Shape", "S_BK", ""},
    {"Group", "GroupBox2", "Vorschau", "Preview", "Pré-visualisation"_utf8},
    {"Panel", "S_Vorschau", ""},
    {"Label", "L_Vorschau", "*"},
    {"Label", "L_Vorschau2", "*"},
    {"Group", "GroupBox3", "Schaltzeiten", "Alarm time", "Heure d´alarme"_utf8},
    {"Label", "Label3", "H   :   M   :   S"},
    {"Spin", "STD", "/0..23"},
    {"Spin", "MIN", "/0..59"},
    {"Spin", "SEK", "/0..59"},
    {"Combo", "TagCombo", "Sonntag|Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag",
     "Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday", "Dimanche|Lundi|Mardi|Mercredi|Jeudi|Vendredi|Samedi",
     TState::WeekOnly},
    {"Radio", "RB_Ein", "E&IN", "O&N", "O&N"},
    {"Radio", "RB_Aus", "A&US", "O&FF", "O&FF"},
    {"Button", "NeuBtn", "&Neu >>>", "&Add >>>", "A&jouter >>>"},
    {"Button", "DeleteBtn", "&Löschen"_utf8, "&Delete", "&Effacer", TState::Disabled},
    {"Button", "DeleteAllBtn", "All&e löschen"_utf8, "Delete a&ll", "Effacer &tout", TState::Disabled},
    {"Label", "Label4", "Schaltfolge", "Sequence", "Séquence"_utf8},
    {"List", "ZeitenListbox", "/Courier New"},
    {"Group", "GroupBox4", "Hinweistext", "Hint", "Commentaire"},
    {"Edit", "HintEdit", ""},
    {"Check", "cb_Editierbar", "Eigenschaften zur Laufzeit einstellbar", "&Editable at run-time",
     "&Modifiable en mode-RUN", TState::EditOnly},
    {"Button", "OKBtn", "&OK"},
    {"Button", "CancelBtn", "&Abbrechen", "&Cancel", "&Annuler"},
};

// The grid's text is put together from several parts. In "Bild|Datei|keine Bilder geladen/40,111
// 16 rows" the first two are the column headings, the third is the cell at the top left, 40 and
// 111 are the column widths, 16 is the default row height, and "rows" says that a click selects
// the whole row.
const std::vector<TFormRow> ProjektorRows = {
    {"Group", "GroupBox1", "Bildermagazin", "Slide tray", "Edition projecteur"},
    {"Grid", "Grid", "Bild|Datei|keine Bilder geladen/40,111 16 rows", "Slide|File|No slides loaded/40,111 16 rows",
     "Image|Fichier|Aucune image chargée/40,111 16 rows"_utf8},
    {"Button", "AddBtn", "Bild hin&zufügen"_utf8, "&Add slide", "A&jouter image"},
    {"Button", "DelBtn", "Bild &löschen"_utf8, "&Delete slide", "&Effacer image", TState::Disabled},
    {"Button", "UpBtn", "Bild nach oben", "Slide &up", "Mon&ter image", TState::Disabled},
    {"Button", "DownBtn", "Bild nach unten", "Slide do&wn", "&Descendre image", TState::Disabled},
    {"Group", "GroupBox2", "Vorschau", "Preview", "Vue préliminaire"_utf8},
    {"Label", "Image1", "*", nullptr, nullptr, TState::Hidden},
    {"Group", "GroupBox3", "Hinweistext", "Hint", "Commentaire"},
    {"Edit", "HintEdit", ""},
    {"Check", "cb_Editierbar", "Eigenschaften zur Laufzeit einstellbar", "&Editable at run-time",
     "&Modifiable en mode-RUN", TState::EditOnly},
    {"Button", "OKBtn", "&OK"},
    {"Button", "CancelBtn", "&Abbrechen", "&Cancel", "&Annuler"},
};

// One control as the window shows it.
struct TShownRow {
    // The order of the members matters: the window's title row and the expected rows are both
    // built from brace lists by position.
    std::string Kind, Name, Text;
    bool Hidden = false, Disabled = false;
};

// The kind of a control and its text (caption, list entries, settings).
void DescribeControl(QObject& object, TShownRow& row)
{
    // Null for a timer, which is no widget. That is harmless in the chain below, since the timer
    // is tested first and ends it.
    auto* w = qobject_cast<QWidget*>(&object);
    // Writes kind and text together. A kind given without a text leaves the text empty, so a line
    // edit's content or a font picker's choice is not compared.
    const auto set = [&](const char* kind, const QString& text = {}) {
        row.Kind = kind;
        row.Text = text.toStdString();
    };
    // The first match wins, so a class derived from another one tested here has to stand before
    // it. What matches nothing is called "Panel", so a new kind of control needs a branch of its
    // own to be told apart from a plain panel.
    if (auto* timer = qobject_cast<QTimer*>(&object))
        set("Timer", "/" + QString::number(timer->interval()));
    else if (dynamic_cast<TUCLFontComboBox*>(w))
        set("FontCombo");
    else if (dynamic_cast<TUCLFontSizeComboBox*>(w))
        set("SizeCombo");
    else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Entries are joined in index order, so a swapped pair shows as a difference. Which entry
        // is selected is not recorded.
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        set("Combo", items.join('|'));
    } else if (auto* radio = qobject_cast<QRadioButton*>(w))
        set("Radio", radio->text());
    else if (auto* check = qobject_cast<QCheckBox*>(w))
        set("Check", check->text());
    else if (auto* button = qobject_cast<QPushButton*>(w))
        set("Button", button->text());
    else if (auto* tool = qobject_cast<QToolButton*>(w))
        set("ToolButton", tool->text());
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        set("Group", group->title());
    else if (qobject_cast<QLineEdit*>(w))
        set("Edit");
    else if (auto* list = qobject_cast<QListWidget*>(w)) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        // A list of values (no entries of its own) shows its font instead.
        set("List", items.isEmpty() ? "/" + list->font().family() : items.join('|'));
    } else if (auto* grid = qobject_cast<QTableWidget*>(w)) {
        QStringList cells;
        // A column without a heading item adds an empty text, which keeps the later headings in
        // their places.
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << (grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString());
        // Only the top left cell is read; with no slides loaded it holds the notice the
        // description expects. An empty grid adds nothing here.
        if (grid->rowCount() > 0 && grid->item(0, 0))
            cells << grid->item(0, 0)->text();
        QStringList widths;
        for (int c = 0; c < grid->columnCount(); ++c)
            widths << QString::number(grid->columnWidth(c));
        const QString rows = grid->selectionBehavior() == QAbstractItemView::SelectRows ? " rows" : "";
        set("Grid", cells.join('|') + "/" + widths.join(',') + " " +
                        QString::number(grid->verticalHeader()->defaultSectionSize()) + rows);
    } else if (auto* spin = dynamic_cast<TUCLSpinEdit*>(w))
        set("Spin", "/" + QString::number(spin->MinValue()) + ".." + QString::number(spin->MaxValue()));
    else if (dynamic_cast<TPanelDlg::TShape*>(w))
        set("Shape");
    else if (dynamic_cast<TGradBtn*>(w))
        set("GradBtn");
    else if (dynamic_cast<TIAgaloLED*>(w))
        set("Lamp", "/" + QString::number(w->width()) + "x" + QString::number(w->height()));
    else if (auto* label = qobject_cast<QLabel*>(w))
        set("Label", label->text());
    else
        set("Panel");
}

// The window's controls in its order: a group's and a plain panel's inner
// controls follow it; the window's timers come last.
void CollectControls(QWidget& parent, std::vector<TShownRow>& rows)
{
    // Qt keeps children in the order they were created, and raise() or lower() moves them within
    // it, so building the window in another order changes the result.
    for (QObject* child : parent.children()) {
        // Layouts, timers and other children that are no widgets drop out here, and so do child
        // widgets that are windows of their own.
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        TShownRow row;
        // An unnamed control is still listed, so one added without a name appears as an extra row
        // and does not go unnoticed.
        row.Name = w->objectName().isEmpty() ? "-" : w->objectName().toStdString();
        DescribeControl(*w, row);
        // Reads the control's own flag and not isVisible(), which would be false for everything
        // inside a hidden group. A group can so be hidden while its controls still count as shown.
        row.Hidden = w->isHidden();
        // Qt sets this flag on the children of a disabled parent too, so a control in a disabled
        // group counts as disabled, unlike the hidden state above.
        row.Disabled = w->testAttribute(Qt::WA_Disabled);
        rows.push_back(row);
        // The exact class name keeps the walk out of compound controls such as combo boxes, whose
        // inner parts belong to the control and not to the description. A widget class declared
        // without Q_OBJECT reports the name of its nearest base that has it, so one derived from
        // QWidget would be entered here.
        const std::string_view cls = w->metaObject()->className();
        if (qobject_cast<QGroupBox*>(w) || cls == "QWidget" || cls == "QFrame")
            CollectControls(*w, rows);
    }
}

// Gives the title row first, then the controls, then the named timers. The expected list in the
// test is built in the same order.
std::vector<TShownRow> WindowRows(TModalForm& window)
{
    std::vector<TShownRow> rows;
    TShownRow title{"Window", window.objectName().toStdString(), window.windowTitle().toStdString()};
    // The help button becomes part of the title's text, so one that is missing or shown in the
    // wrong mode fails like a wrong caption.
    if (window.windowFlags() & Qt::WindowContextHelpButtonHint)
        title.Text += " /help";
    rows.push_back(title);
    CollectControls(window, rows);
    // Only the window's own timers count, not those inside its controls, and a timer without a
    // name is left out instead of being listed as "-".
    for (QTimer* timer : window.findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (!timer->objectName().isEmpty()) {
            TShownRow row;
            row.Name = timer->objectName().toStdString();
            DescribeControl(*timer, row);
            rows.push_back(row);
        }
    return rows;
}

// Both sides of the comparison pass through here, for example "Spin STD /0..23" or "Button DelBtn
// &Delete slide (disabled)". An empty text leaves out its blank as well.
std::string RowText(const TShownRow& row)
{
    return row.Kind + " " + row.Name + (row.Text.empty() ? "" : " " + row.Text) + (row.Hidden ? " (hidden)" : "") +
           (row.Disabled ? " (disabled)" : "");
}

// The rows one list lacks ("-") and the other has ("+") against their
// longest common run, so one missing control shows as one line.
std::string RowsDiff(const std::vector<std::string>& want, const std::vector<std::string>& got)
{
    const std::size_t n = want.size(), m = got.size();
    // common[i][j] is the number of rows that want from i on and got from j on share in the same
    // order. The extra last row and column stay 0 and stand for a list that is used up.
    std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
    // Filled from the end, because each cell needs its neighbours below and to the right. The
    // decrement inside the condition lets the unsigned index reach 0 and stop there.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            common[i][j] = want[i] == got[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::string diff;
    std::size_t i = 0, j = 0;
    // With want A, B, C and got A, C: A matches; at B against C, skipping the got row leaves 0 in
    // common and skipping the want row leaves 1, so "- B" is written, and then C matches.
    while (i < n || j < m) {
        if (i < n && j < m && want[i] == got[j]) {
            ++i;
            // Matching rows are passed over in silence, so two equal lists give an empty text.
            ++j;
        } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
            // The test for i == n comes first, as common[i + 1] does not exist there. On a tie the
            // "+" row goes first, so a control whose caption differs shows its actual row above
            // the expected one.
            diff += "  + " + got[j++] + "\n";
        } else {
            diff += "  - " + want[i++] + "\n";
        }
    }
    return diff;
}

// An element of the window's description opened in each mode and language.
struct TFormCase {
    // The object name expected on the window; the two timer cases share one.
    const char* Window;
    const std::vector<TFormRow>* Rows;
    // Decides whether WeekOnly rows are expected shown.
    bool Weekly;
    // A factory and not an element, so every combination of language and mode starts with a new
    // element and nothing set in one pass carries over.
    std::function<std::unique_ptr<TFP_Element>()> Make;
};

// Opens each of the four elements' windows in three languages and three modes, 36 times in all.
// Each time the window is copied into rows while it is open, the expected rows are worked out from
// the description for that language and mode, and the two lists are compared as text.
TEST(SettingsFormsTest, EveryOwnWindowShowsTheControlsItsDescriptionGives)
{
    const TFormCase cases[] = {
        {"SchalterDlg", &SchalterRows, false, [] { return std::make_unique<TSchalter>(); }},
        {"WochenUhr_Dlg", &WochenUhrRows, true, [] { return std::make_unique<TWochenSchaltuhr>(); }},
        {"WochenUhr_Dlg", &WochenUhrRows, false, [] { return std::make_unique<TTagesSchaltuhr>(); }},
        {"Projektor_Dlg", &ProjektorRows, false, [] { return std::make_unique<TProjektor>(); }},
    };
    for (const TFormCase& c : cases)
        for (const Integer language : {0, 1, 2})
            for (const int mode : {0, 1, 2}) {
                // Language and mode are set before the element is made, so its constructor and its
                // window both meet them.
                ResetGlobals();
                LanguageIndex = language;
                // Mode 0 is editing, 1 a running simulation, 2 the run-only program, which counts
                // as running too.
                SimulationRunning = mode > 0;
                RunOnlyMode = mode == 2;
                std::unique_ptr<TFP_Element> element = c.Make();
                element->userEdit = mode == 0;
                // The window is expected to carry this hint as its title.
                element->SetHint("Tafel");
                std::vector<TShownRow> rows;
                // The hook has to exist before EditProperties() opens the window. It copies texts
                // and flags out, so the rows stay valid once the window is gone. If it were not
                // called, the rows would stay empty and every expected row would be reported as
                // lacking.
                TFormHook hook({[&](TModalForm& form) { rows = WindowRows(form); }});
                element->EditProperties();
                ResetGlobals();

                // The help button is expected in edit mode and while running, but not in the
                // run-only program.
                std::vector<std::string> want{"Window " + std::string(c.Window) + " Tafel" + (mode == 2 ? "" : " /help")};
                for (const TFormRow& row : *c.Rows) {
                    const char* text = language == 1 && row.En ? row.En : language == 2 && row.Fr ? row.Fr : row.De;
                    // An EditOnly row is expected hidden in modes 1 and 2, and the weekday list in
                    // the day timer's window in all three. Such a control must still exist: a
                    // hidden one is compared, not skipped.
                    const bool hidden = row.State == TState::Hidden || (row.State == TState::EditOnly && mode != 0) ||
                                        (row.State == TState::WeekOnly && !c.Weekly);
                    // Disabled is expected for rows of that state alone, so a control that is
                    // unexpectedly disabled fails as well.
                    want.push_back(RowText({row.Kind, row.Name, text, hidden, row.State == TState::Disabled}));
                }
                std::vector<std::string> got;
                // For a "*" row the shown text is replaced by the same mark. Its kind, name,
                // place, hidden and enabled state are still compared.
                for (TShownRow& shown : rows) {
                    // A value shown in a control is not part of the description.
                    for (const TFormRow& row : *c.Rows)
                        if (shown.Name == row.Name && std::string_view(row.De) == "*")
                            shown.Text = "*";
                    got.push_back(RowText(shown));
                }
                static const char* const modes[] = {"edit mode", "running", "run-only"};
                const std::string where = std::string(c.Window) + " of " + element->ClassName() + " (" + modes[mode] +
                                          ", language " + std::to_string(language) + ")";
                // A failure is recorded without ending the test, so one run reports every window,
                // mode and language that differs.
                if (got != want)
                    ADD_FAILURE() << where << ":\n" << RowsDiff(want, got);
            }
}

} // namespace
