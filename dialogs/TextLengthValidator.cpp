/*
 * Limits an edit by characters as AnsiCharCount counts them in the stored form, and shows a
 * tooltip when input is refused. The validator decides and the edit's rejection signal brings up
 * the message. The file name check beside it counts bytes instead.
 */
#include "dialogs/TextLengthValidator.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QLineEdit>
#include <QToolTip>

TTextLengthValidator::TTextLengthValidator(std::size_t maxChars, QObject* parent)
    : QValidator(parent), maxChars_(maxChars)
{
}

QValidator::State TTextLengthValidator::validate(QString& input, int&) const
{
    return AnsiCharCount(QStringToAnsi(input)) <= maxChars_ ? Acceptable : Invalid;
}

void LimitTextLength(QLineEdit& edit, std::size_t maxChars)
{
    // Qt's own limit counts UTF-16 units (an emoji as two): the validator
    // alone decides.
    edit.setMaxLength(32767);
    // The edit owns the validator. Call this once per edit, since each call adds another validator
    // and another tooltip connection.
    edit.setValidator(new TTextLengthValidator(maxChars, &edit));
    QObject::connect(&edit, &QLineEdit::inputRejected, &edit, [&edit] {
        QToolTip::showText(edit.mapToGlobal(QPoint(0, edit.height())),
                           AnsiToQString(ByLanguage<AnsiString>("Das Feld ist voll.", "The field is full.",
                                                                "Le champ est plein.")),
                           &edit);
    });
}

bool FileNameFits(const AnsiString& name, std::size_t maxBytes, const AnsiString& caption)
{
    // A name of exactly maxBytes bytes still fits; the box appears only for a longer one.
    if (name.size() <= maxBytes)
        return true;
    MessageBox(ByLanguage<AnsiString>("Der Dateiname ist zu lang; die bisherige Datei bleibt.",
                                      "The file name is too long; the previous file stays.",
                                      "Le nom de fichier est trop long ; le fichier précédent reste."_ansi),
               caption, MB_OK | MB_ICONERROR);
    return false;
}
