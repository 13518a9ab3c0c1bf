/*
 * Limits an edit by the bytes its text takes when stored, not by its characters. The validator
 * converts each proposed text and measures the result; the helpers attach it to an edit or to a
 * new sheet row. File names are checked separately, after they are chosen.
 */
#include "dialogs/StoredBytesValidator.h"

#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"

#include <QLineEdit>

TStoredBytesValidator::TStoredBytesValidator(std::size_t maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes)
{
}

QValidator::State TStoredBytesValidator::validate(QString& input, int&) const
{
    // Invalid, not Intermediate, makes the edit refuse the change. With maxBytes 8, two five-byte
    // letters are refused although they are only two characters.
    return QStringToAnsi(input).size() <= maxBytes_ ? Acceptable : Invalid;
}

void LimitStoredBytes(QLineEdit& edit, std::size_t maxBytes)
{
    edit.setMaxLength(static_cast<int>(maxBytes));
    edit.setValidator(new TStoredBytesValidator(maxBytes, &edit));
}

void AddStoredEdit(TPropScrollbox& props, const AnsiString& caption, AnsiString& text, std::size_t maxBytes,
                   Integer width)
{
    // The 0 sets no limit on the row; LimitStoredBytes sets it.
    LimitStoredBytes(*props.AddEditEx(caption, text, 0, width)->Edit, maxBytes);
}

bool FileNameFits(const AnsiString& name, std::size_t maxBytes, const AnsiString& caption)
{
    if (name.size() <= maxBytes)
        return true;
    MessageBox(ByLanguage<AnsiString>("Der Dateiname ist zu lang; die bisherige Datei bleibt.",
                                      "The file name is too long; the previous file stays.",
                                      "Le nom de fichier est trop long ; le fichier précédent reste."_ansi),
               caption, MB_OK | MB_ICONERROR);
    return false;
}
