/*
 * Puts the main window's texts into the chosen language. One static table holds the German,
 * English and French wording, keyed by control name and property. TranslateMainWindow looks up
 * each row's control in TNamedControls and hands the text to a setter that finds out the widget's
 * type at run time, while MainWindowText answers single queries for texts that are needed when a
 * dialog is made. Texts built from the engine's term table are set first and in every language.
 * TForm1::TranslateUI ties this together with Qt's own translator, and needs the controls
 * registered by then.
 */
#include "shell/TranslateUI.h"

#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Utf8Literal.h"
#include "shell/MainForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QTabBar>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QTranslator>
#include <QWidget>

#include <cstring>
#include <memory>

namespace {

// A row is identified by control and property together, so SaveDialog1 can have one row for its
// filter and one for its title. Texts with characters outside ASCII carry the _utf8 suffix,
// because both readers of the table decode with QString::fromUtf8. An ampersand marks the mnemonic
// letter of a caption. In Items rows a line feed separates the entries.
const TUiTranslation Translations[] = {
    {"Datei1", TUiProperty::Caption, "&Datei", "&File", "&Fichier"},
    {"DateiNeuBtn", TUiProperty::Caption, "&Neu", "&New", "&Nouveau"},
    {"ffnen2", TUiProperty::Caption, "Ö&ffnen..."_utf8, "&Open...", "&Ouvrir..."},
    {"Speichern1", TUiProperty::Caption, "&Speichern", "&Save", "&Sauvegarder"},
    {"Speichernals1", TUiProperty::Caption, "Speichern &unter...", "Save &as...", "Sauvegarder &comme..."},
    {"Beispiele1", TUiProperty::Caption, "Be&ispiele...", "&Examples...", "&Exemples..."},
    {"Makroimportieren1", TUiProperty::Caption, "&Makro importieren...", "&Import macro...", "Impor&ter macro..."},
    {"MakroSpeichern1", TUiProperty::Caption, "Als Makro s&peichern...", "Save as &macro...", "Sauvegarder comme &macro..."},
    {"Drucken1", TUiProperty::Caption, "&Drucken...", "&Print...", "&Imprimer..."},
    {"Beenden1", TUiProperty::Caption, "&Beenden", "&Quit", "&Quitter"},
    {"Compilieren", TUiProperty::Caption, "&Compilieren...", "&Compile...", "Compi&ler..."},
    {"Bearbeiten1", TUiProperty::Caption, "&Bearbeiten", "&Edit", "&Editer"},
    {"Ausschneiden1", TUiProperty::Caption, "A&usschneiden", "Cu&t", "Co&uper"},
    {"Kopieren1", TUiProperty::Caption, "Kopieren", "&Copy", "&Copier"},
    {"Einfgen1", TUiProperty::Caption, "&Einfügen"_utf8, "&Paste", "C&oller"},
    {"Duplizieren1", TUiProperty::Caption, "&Duplizieren", "D&uplicate", "&Dupliquer"},
    {"Allesauswhlen1", TUiProperty::Caption, "&Alles auswählen"_utf8, "&Select all", "&Tout sélectionner"_utf8},
    {"Lschen1", TUiProperty::Caption, "&Löschen"_utf8, "&Delete", "&Effacer"},
    {"Nachvornesetzen1", TUiProperty::Caption, "Nach &vorne setzen", "To &front", "&Vers l´avant"_utf8},
    {"Nachhintensetzen1", TUiProperty::Caption, "Nach &hinten setzen", "To &back", "Vers &l´arrière"_utf8},
    {"Aufrumen1", TUiProperty::Caption, "Aufräumen"_utf8, "C&lean up", "&Éclaircir"_utf8},
    {"Frontplatte1", TUiProperty::Caption, "&Frontplatte", "Front &panel", "&Panneau de contrôle"_utf8},
    {"Eigenschaften1", TUiProperty::Caption, "&Eigenschaften...", "P&roperties...", "&Propriétés..."_utf8},
    {"FPAnzeigen", TUiProperty::Caption, "&Anzeigen", "&Show", "&Montrer"},
    {"NeueFrontplatteerzeugen1", TUiProperty::Caption, "&Hinzufügen"_utf8, "&Add new front panel", "&Ajouter nouveau panneau de contrôle"_utf8},
    {"Lschen3", TUiProperty::Caption, "&Löschen"_utf8, "&Delete", "&Effacer"},
    {"Drucken2", TUiProperty::Caption, "&Drucken...", "&Print...", "&Imprimer..."},
    {"Zwischenablage1", TUiProperty::Caption, "&Kopieren", "&Copy", "&Copier"},
    {"Option", TUiProperty::Caption, "&Optionen", "&Options", "&Options"},
    {"Raster", TUiProperty::Caption, "&Raster", "&Grid", "&Grille"},
    {"Stueckliste", TUiProperty::Caption, "&Stückliste erstellen..."_utf8, "&Components list...", "&Liste de composants..."},
    {"Hinweistexte", TUiProperty::Caption, "&Hinweistexte", "&Show hints", "&Montrer commentaires"},
    {"Konfiguration1", TUiProperty::Caption, "Konfiguration", "&Configuration", "&Configuration"},
    {"Fenster1", TUiProperty::Caption, "Fe&nster", "&Window", "Fe&nêtre"_utf8},
    {"naechstes1", TUiProperty::Caption, "&Nächstes"_utf8, "&Next", "&Suivant"},
    {"Makrofensterschliessen1", TUiProperty::Caption, "Makro&fenster schliessen", "&Close macro", "&Fermer macro"},
    {"Index", TUiProperty::Caption, "&Hilfethemen...", "&Contents", "&Contenu"},
    {"Frontplattenelemente2", TUiProperty::Caption, "Frontplattenelemente", "Control elements", "Eléments de commande"_utf8},
    {"Frontplattenelemente1", TUiProperty::Caption, "Logikbauteile", "Logic components", "Composants logiques"},
    {"Analoges1", TUiProperty::Caption, "Analoges", "Analogue components", "Composants analogiques"},
    {"Diverses1", TUiProperty::Caption, "Diverses", "Miscellaneous", "Divers"},
    {"Hardware1", TUiProperty::Caption, "Hardware", "Hardware components", "Composants Hardware"},
    {"Makros1", TUiProperty::Caption, "Makros", "Macros", "Macros"},
    {"Del1", TUiProperty::Hint, "Makro löschen: "_utf8, "Delete macro: ", "Effacer macro: "},
    {"SearchAdd", TUiProperty::Caption, "Zum Projekt hinzufügen"_utf8, "Add to project", "Ajoutez au projet"},
    {"Ausschneiden2", TUiProperty::Caption, "Ausschneiden", "Cut", "Couper"},
    {"Kopieren", TUiProperty::Caption, "Kopieren", "Copy", "Copier"},
    {"Einfgen", TUiProperty::Caption, "Einfügen"_utf8, "Paste", "Coller"},
    {"Duplizieren", TUiProperty::Caption, "Duplizieren", "Duplicate", "Dupliquer"},
    {"Lschen2", TUiProperty::Caption, "Löschen"_utf8, "Delete", "Effacer"},
    {"NachVorn", TUiProperty::Caption, "Nach vorne setzen", "To front", "Vers l´avant"_utf8},
    {"NachHinten", TUiProperty::Caption, "Nach hinten setzen", "To back", "Vers l´arrière"_utf8},
    {"Tauschen", TUiProperty::Caption, "Drehen", "Flip", "Rotation"},
    {"Eigenschaften", TUiProperty::Caption, "Eigenschaften", "Properties...", "Propriétés..."_utf8},
    {"Bearbeiten2", TUiProperty::Caption, "Makro bearbeiten", "Edit macro", "Editer macro"},
    {"Hilfe2", TUiProperty::Caption, "", "Help...", "Aide..."},
    {"HerstellerDatenblattVertrieb1", TUiProperty::Caption, "Weitere Informationen...", "More information...", "Plus d´information..."_utf8},
    {"ToolButton1", TUiProperty::Hint, "Neu", "New", "Nouveau"},
    {"ToolButton2", TUiProperty::Hint, "Öffnen"_utf8, "Open", "Ouvrir"},
    {"ToolButton4", TUiProperty::Hint, "Drucken", "Print", "Imprimer"},
    {"ToolButton6", TUiProperty::Hint, "Ausschneiden", "Cut", "Couper"},
    {"ToolButton7", TUiProperty::Hint, "Kopieren", "Copy", "Copier"},
    {"ToolButton8", TUiProperty::Hint, "Einfügen"_utf8, "Paste", "Coller"},
    {"ToolButton12", TUiProperty::Hint, "Duplizieren", "Duplicate", "Dupliquer"},
    {"ToolButton9", TUiProperty::Hint, "Löschen"_utf8, "Delete", "Effacer"},
    {"ToolButton15", TUiProperty::Hint, "Neuer Text", "Label", "Texte"},
    {"SB_Raster", TUiProperty::Hint, "Raster", "Grid", "Grille"},
    {"ToolButton17", TUiProperty::Hint, "Stückliste"_utf8, "Components list", "Liste de composants"},
    {"tb_ZoomAll", TUiProperty::Hint, "Zoom (ganzer Arbeitsbereich)", "Zoom (page)", "Zoom (page)"},
    {"tb_ZoomObjects", TUiProperty::Hint, "Zoom (alle Objekte)", "Zoom (objects)", "Zoom (objets)"},
    {"tb_ZoomMarked", TUiProperty::Hint, "Zoom (alle markierten Objekte)", "Zoom (marked objects)", "Zoom (Objets sélectionnés)"_utf8},
    {"tb_Compile", TUiProperty::Hint, "Compilieren...", "Compile...", "Compiler..."},
    {"StandardBtn", TUiProperty::Hint, "Standard", "Edit", "Editer"},
    {"LineBtn", TUiProperty::Hint, "Verbindungen", "Connect", "Connecter"},
    {"ZoomBtn", TUiProperty::Hint, "Zoom", "Zoom", "Zoom"},
    {"SB_Start", TUiProperty::Hint, "Start (F9)", "Start (F9)", "Début (F9)"_utf8},
    {"SB_Stop", TUiProperty::Hint, "Stop (ESC)", "Stop (ESC)", "Fin (ESC)"},
    {"SB_HILO", TUiProperty::Hint, "Leitungszustand anzeigen", "Show wire status", "Montrer état du fil"_utf8},
    {"SB_Status", TUiProperty::Hint, "Bauteilzustand anzeigen", "Show pin status", "Montrer état de la broche"_utf8},
    {"SB_Front", TUiProperty::Hint, "Frontplatte anzeigen (F12)", "Show front panel", "Montrer panneau de contrôle"_utf8},
    {"HintBtn", TUiProperty::Hint, "Bauteilhinweise anzeigen", "Show component hints", "Montrer commentaire composant"},
    {"cb_NurText", TUiProperty::Hint, "", "Text only", "Texte seul"},
    {"sb_BiboPlus", TUiProperty::Hint, "", "Next page", "Page suivante"},
    {"sb_BiboMinus", TUiProperty::Hint, "", "Previous page", "Page précédente"_utf8},
    {"OpenDialog1", TUiProperty::Filter, "Projektdatei|*.prj|Makro|*.mak", "Project|*.prj|Macro|*.mak", "Projet|*.prj|Macro|*.mak"},
    {"SaveDialog1", TUiProperty::Filter, "Projektdatei|*.prj", "Project|*.prj", "Projet|*.prj"},
    {"SaveDialog1", TUiProperty::Title, "Projekt speichern", "Save project", "Sauvegarder projet"},
    {"SaveMakroDialog", TUiProperty::Filter, "Makro|*.mak", "Macro|*.mak", "Macro|*.mak"},
    {"SaveMakroDialog", TUiProperty::Title, "Makro speichern", "Save macro", "Sauvegarder macro"},
    {"SearchBtn", TUiProperty::Hint, "Schnell finden...", "Quick find...", "Trouvaille rapide..."},
    {"CloseBibo", TUiProperty::Hint, "Bibliothek ein-/ausblenden", "Hide/show library", "Fermer/ouvrir la librairie"},
    {"InternetUpdate1", TUiProperty::Caption, "Internet &Update...", nullptr, "&Mise à jour Internet..."_utf8},
    {"ToolButton3", TUiProperty::Hint, "Speichern", "Save", "Sauvegarder"},
    {"TabSet", TUiProperty::FirstTab, " Hauptschaltung ", " Main circuit ", " Circuit principal "},
    {"cbSpeed", TUiProperty::Items, "Fast\nSlow", nullptr, "Rapide\nLente"},
};

// Takes its wording from the engine's Translate, not from the table above. No language index is
// passed on, so the language is the one Translate itself works with. The result is an AnsiString
// and goes through AnsiToQString, not through the UTF-8 decoding used for table rows.
QString FromTerm(const AnsiString& term)
{
    return AnsiToQString(Translate(term));
}

// The three types don't derive from one another, so at most one cast succeeds and their order
// doesn't matter. An object of another type, or nullptr, is left alone without a message, so a new
// kind of captioned control needs its own branch here.
void SetCaption(QObject* target, const QString& text)
{
    if (auto* menu = qobject_cast<QMenu*>(target))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(target))
        action->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(text);
}

// QAction is no QWidget and needs its own branch; the second one covers buttons, boxes and other
// widgets alike. Objects that are neither are ignored.
void SetHint(QObject* target, const QString& text)
{
    if (auto* action = qobject_cast<QAction*>(target))
        action->setToolTip(text);
    else if (auto* widget = qobject_cast<QWidget*>(target))
        widget->setToolTip(text);
}

} // namespace

// The map doesn't own the control. Adding a second control under the same name replaces the entry:
// the first keeps its objectName but can't be found here any more.
void TNamedControls::Add(QObject& control, const QString& name)
{
    control.setObjectName(name);
    controls_[name] = &control;
}

QObject* TNamedControls::Find(std::string_view name) const
{
    // The view need not end in a null character, so its length is passed along. Names are read as
    // Latin-1, which suits the plain ASCII names of the table.
    const auto found = controls_.find(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    // The stored QPointer turns null by itself when its control is destroyed, so an entry that is
    // still in the map can also yield nullptr.
    return found == controls_.end() ? nullptr : found->second.data();
}

// The span refers to the static table itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const TUiTranslation> MainWindowTranslations()
{
    return Translations;
}

// Searches the rows from the top and returns the first match. For "SaveDialog1", Title and index 2
// it passes over the Filter row of the same name and returns "Sauvegarder projet". The control
// name must not be null, as it goes to strcmp.
QString MainWindowText(const char* control, TUiProperty property, Integer languageIndex)
{
    for (const TUiTranslation& row : Translations) {
        if (row.Property != property || std::strcmp(row.Control, control) != 0)
            continue;
        const char* text = languageIndex == 1 ? row.English : languageIndex == 2 ? row.French : row.German;
        // A missing translation falls back to German: cbSpeed has no English text, so index 1
        // returns "Fast\nSlow". Where the German text is empty too, as for the hint of cb_NurText,
        // the result is empty just as if there were no row.
        return QString::fromUtf8(text ? text : row.German);
    }
    return {};
}

void InstallQtTranslations(Integer languageIndex)
{
    // Static because installTranslator doesn't take ownership: the translator has to live as long
    // as Qt uses it.
    static std::unique_ptr<QTranslator> installed;
    // Done before the assignment below destroys the old translator. It also means that after a
    // failed load no earlier language stays active.
    if (installed)
        QCoreApplication::removeTranslator(installed.get());
    // The code completes the file name, so index 2 loads "qtbase_fr".
    const QString language = languageIndex == 1 ? QStringLiteral("en") : languageIndex == 2 ? QStringLiteral("fr") : QStringLiteral("de");
    installed = std::make_unique<QTranslator>();
    // Without the package's files Qt keeps its English texts.
    if (installed->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(installed.get());
}

// Works in two passes: first the texts composed from terms, then the table rows. German table
// texts are never written, so a call with German after one with English would leave the English
// texts in place; the function counts on a window that still shows its designed texts.
void TranslateMainWindow(const TNamedControls& controls, Integer languageIndex)
{
    // Built from the term table in every language, German included.
    const QString configuration = FromTerm("Konfiguration") + QStringLiteral(": ");
    // Each hint is joined from two terms, so tb_ConfigHW shows the translations of "Konfiguration"
    // and "Hardware" as "first: second...".
    const struct {
        const char* Control;
        const char* Term;
    } configurationHints[] = {{"tb_Config", "Anwendung"}, {"tb_ConfigHW", "Hardware"}, {"tb_Frontplatte", "Frontplatte"}};
    for (const auto& hint : configurationHints)
        if (QObject* target = controls.Find(hint.Control))
            SetHint(target, configuration + FromTerm(hint.Term) + QStringLiteral("..."));
    // The terms come without a mnemonic, so the ampersand is put in front and the first letter of
    // the translated word becomes the shortcut.
    if (QObject* target = controls.Find("Hardware2"))
        SetCaption(target, QStringLiteral("&") + FromTerm("Hardware") + QStringLiteral("..."));
    if (QObject* target = controls.Find("Anwendung1"))
        SetCaption(target, QStringLiteral("&") + FromTerm("Anwendung") + QStringLiteral("..."));

    if (languageIndex != 1 && languageIndex != 2)
        return;   // German, or an unknown language: the designed texts stay
    for (const TUiTranslation& row : Translations) {
        QObject* target = controls.Find(row.Control);
        // Only 1 and 2 get this far, so a choice between two columns is enough.
        const char* text = languageIndex == 1 ? row.English : row.French;
        // Unlike MainWindowText, a null text isn't replaced by the German one here: the control
        // simply keeps what it shows, as InternetUpdate1 does in English.
        if (!target || !text)
            continue;
        const QString value = QString::fromUtf8(text);
        switch (row.Property) {
        case TUiProperty::Caption:
            SetCaption(target, value);
            break;
        case TUiProperty::Hint:
            SetHint(target, value);
            break;
        case TUiProperty::Items:
            if (auto* box = qobject_cast<QComboBox*>(target)) {
                // "Rapide\nLente" becomes two items, and item 0 gets "Rapide". Entries are matched
                // by position, so the order of the lines must follow that of the box. Only
                // existing entries are renamed, up to the shorter of the two lists; none is added
                // or removed, and the selected index stays.
                const QStringList items = value.split('\n');
                for (int i = 0; i < items.size() && i < box->count(); ++i)
                    box->setItemText(i, items[i]);
            }
            break;
        case TUiProperty::FirstTab:
            // Just the tab at index 0 is renamed; further tabs keep their text, and an empty bar
            // is skipped.
            if (auto* tabs = qobject_cast<QTabBar*>(target); tabs && tabs->count() > 0)
                tabs->setTabText(0, value);
            break;
        case TUiProperty::Filter:
        case TUiProperty::Title:
            // Read where the dialog is made (MainWindowText).
            break;
        }
    }
}

void TForm1::TranslateUI()
{
    // Both steps take the same language choice, so message boxes and file dialogs match the
    // window. Controls added to NamedControls after this call keep their designed texts.
    InstallQtTranslations(LanguageChoice());
    TranslateMainWindow(NamedControls, LanguageChoice());
}
