/*
 * Decides whether a user's library may be loaded, by looking up the digest of each of its files in
 * the registry. A refused library ends in a message; known files pass silently, and the others are
 * gathered into one question. Only a Yes stores their digests, so the same bytes are not asked
 * about again.
 */
#include "components/system/UserLibraryTrust.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Registry.h"

#include <QFile>

#include <string>
#include <vector>

namespace {

const char* const LibrariesKey = "Software\\Zentrika\\Libraries";

} // namespace

bool UserLibraryAllowed(const TLibraryFiles& library)
{
    const AnsiString caption = ByLanguage<AnsiString>("DLL-Import", "DLL import", "Import DLL");
    // Tested before the digests, so neither an earlier Yes nor a new one can let a refused library
    // in.
    if (!library.Refused.empty()) {
        MessageBox(ByLanguage<AnsiString>(
                       "Die Bibliothek wird nicht geladen: Der Lader würde Code von einem Ort nehmen, den andere "
                       "Benutzer verändern können, sie lässt sich nicht aus einer Kopie laden, oder sie überschreitet die Grenzen "
                       "dessen, was von einer Bibliothek gelesen wird."_ansi,
                       "The library is not loaded: the loader would take code from a place other users can change, "
                       "it cannot be loaded from a copy, or it exceeds the limits of what is read of a library.",
                       "La bibliothèque n'est pas chargée : le chargeur prendrait du code à un endroit que d'autres "
                       "utilisateurs peuvent modifier, elle ne peut pas être chargée depuis une copie, ou elle dépasse les limites "
                       "de ce qui est lu d'une bibliothèque."_ansi),
                   caption, MB_OK | MB_ICONERROR, QStringToAnsi(QFile::decodeName(QByteArray::fromStdString(library.Refused))));
        return false;
    }
    TRegIniFile known(HKEY_CURRENT_USER, false, LibrariesKey);
    std::vector<AnsiString> digests;
    AnsiString files;
    for (const TLibraryFile& file : library.Files) {
        const AnsiString digest = file.Digest.toStdString();
        // The digest is the name of the entry, so a file that was moved or renamed is still known,
        // while one with changed bytes is asked about.
        if (!known.ReadString("", digest, "").empty())
            continue;
        digests.push_back(digest);
        files += (files.empty() ? "" : "\n") + file.Path;
    }
    // Nothing was gathered, so there is nothing to ask.
    if (files.empty())
        return true;
    const AnsiString question = ByLanguage<AnsiString>(
        "Diese Bibliothek wurde auf diesem Rechner noch nicht geladen. Beim Laden führt sie eigenen Code aus; "
        "laden Sie nur eine Bibliothek, der Sie vertrauen.\r\rBibliothek jetzt laden?"_ansi,
        "This library has not been loaded on this computer before. Loading it runs its own code; "
        "load only a library you trust.\r\rLoad the library now?",
        "Cette bibliothèque n'a encore jamais été chargée sur cet ordinateur. Son chargement exécute "
        "son propre code ; ne chargez qu'une bibliothèque de confiance.\r\rCharger la bibliothèque maintenant ?"_ansi);
    // Any answer but Yes stores nothing, and the question comes again next time.
    if (MessageBox(question, caption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, files) != IDYES)
        return false;
    // One Yes covers all the files named in the question; each gets its own entry, so another
    // library that shares one of them does not ask about it again.
    for (const AnsiString& digest : digests)
        known.WriteString("", digest, "1");
    return true;
}
