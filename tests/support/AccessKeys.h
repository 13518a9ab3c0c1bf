// Access keys of a window as a user meets them: Alt and a key that two
// shown controls share only moves the focus between them.
#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QTabBar>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

// The controls of a window that share an access key, "&Delete / &Delete all"
// each: the letter after "&" of every button, group box title, tab and label
// with a buddy it shows. Alt and a key two of them share only moves the
// focus between them and presses neither.
inline std::vector<std::string> SharedAccessKeys(const QWidget& window)
{
    std::map<int, std::vector<QString>> keys;
    const auto note = [&keys](const QString& text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            keys[key[0].toCombined()].push_back(text);
    };
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisible() || control->window() != &window)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            note(button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(control))
            note(group->title());
        else if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy())
            note(label->text());
        else if (auto* tabs = qobject_cast<QTabBar*>(control))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    note(tabs->tabText(i));
    }
    std::vector<std::string> shared;
    for (const auto& [key, texts] : keys)
        if (texts.size() > 1) {
            QString line;
            for (const QString& text : texts)
                line += (line.isEmpty() ? "" : " / ") + text;
            shared.push_back(line.toStdString());
        }
    return shared;
}

