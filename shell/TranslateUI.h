// The main window's own texts in the three languages: captions of its menus
// and buttons, hints, the file dialogs' filters and titles, the first tab and
// the speed box. German is the designed text; the window starts German and is
// translated once at start-up.
#pragma once

#include "platform/SysTypes.h"

#include <QPointer>
#include <QString>

#include <map>
#include <span>
#include <string_view>

class QObject;

// The window's controls by their names, filled where the window makes them,
// so that the texts of the table reach them without a search of its children.
class TNamedControls {
public:
    // Gives the control its name (its objectName) and keeps it under it.
    void Add(QObject& control, const QString& name);
    // nullptr for a name never added or a control gone since.
    QObject* Find(std::string_view name) const;

private:
    std::map<QString, QPointer<QObject>> controls_;
};

enum class TUiProperty { Caption, Hint, Filter, Title, FirstTab, Items };

struct TUiTranslation {
    const char* Control;     // objectName
    TUiProperty Property;
    const char* German;      // UTF-8; empty where the design has no text
    const char* English;     // nullptr: the German text stays
    const char* French;
};

std::span<const TUiTranslation> MainWindowTranslations();

// The text of a control's property in the given language (the German text
// for any language other than 1 and 2); empty when the table has no row.
QString MainWindowText(const char* control, TUiProperty property, Integer languageIndex);

// Qt's own texts in the program's language: the buttons of message boxes, the
// key names beside menu items, the file dialogs. German for any language
// other than 1 and 2, as the window's designed texts are. Replaces the
// translation installed by an earlier call.
void InstallQtTranslations(Integer languageIndex);

// Applies the table to the window's named controls (absent controls are
// skipped): the configuration texts built from the term table in every
// language, the rest only for English and French.
void TranslateMainWindow(const TNamedControls& controls, Integer languageIndex);
