/*
 * Maps the program's options, window places and folders between a settings record and an ini file
 * that the caller opens, while the speed setting opens its own file on each call. The paths are
 * built by appending to ProgramFolder(), which therefore has to end in a separator. The
 * recent-file list is a fixed array, newest first, that is loaded and written by the same key
 * table; adding to it changes memory only, so a caller that wants the change kept has to write the
 * list afterwards.
 */
#include "shell/Settings.h"

#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"

#include <QFileInfo>

#include <set>

namespace {

// The position in this table is the position in entries_, so a changed order here would reorder
// the lists already stored.
const char* const HistoryKeys[TRecentFiles::Count] = {"D1", "D2", "D3", "D4"};

}   // namespace

void ReportSettingsWriteFailures()
{
    // The set belongs to the handler and lasts as long as it does; installing the handler again
    // starts with an empty one.
    SetIniWriteFailureHandler([reported = std::set<AnsiString>()](const AnsiString& fileName, int err) mutable {
        // The name is entered before the message is shown, so another failure of the same file
        // during the display is already dropped here. Names are compared as spelled.
        if (!reported.insert(fileName).second)
            return;
        ShowUnwritableFile(QtFileName(fileName), SaveFailureReason(QFile::encodeName(QtFileName(ResolvePath(fileName))), err));
    });
}

AnsiString SettingsFileName()
{
    return ProgramFolder() + "Settings/EXPKIT.INI";
}

bool ReadSpeedSetting()
{
    TIniFile speed(ProgramFolder() + "Settings/SPEED.INI");
    return speed.ReadBool("Speed", "Fast", true);
}

void WriteSpeedSetting(bool fast)
{
    TIniFile speed(ProgramFolder() + "Settings/SPEED.INI");
    speed.WriteBool("Speed", "Fast", fast);
}

AnsiString DefaultMacroFolder()
{
    const AnsiString program = ProgramFolder();
    return DirectoryExists(program + "MAKROS/TTL") ? program + "Makros/TTL/" : program;
}

AnsiString ExamplesFolder(Integer language)
{
    static const char* const Folders[] = {"Beispiele", "Examples", "Exemples"};
    // Any number other than 1 or 2 takes index 0, which keeps the access inside the array: 1 gives
    // "Examples/", 7 or -1 gives "Beispiele/".
    return ProgramFolder() + Folders[language == 1 || language == 2 ? language : 0] + "/";
}

AnsiString ProjectFolderInLanguage(const AnsiString& folder)
{
    // Trailing separators are cut for the comparison only, and a lone "/" stays. With a program
    // folder "/p/" and language 1, "/p/Beispiele" and "/p/Beispiele//" both become "/p/Examples/".
    AnsiString path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    for (Integer language = 0; language < 3; ++language) {
        AnsiString examples = ExamplesFolder(language);
        examples.pop_back();
        if (path == examples)
            return ExamplesFolder(LanguageChoice());
    }
    // The argument and not path, so that a folder of the user's own comes back with its separators
    // untouched.
    return folder;
}

void ReadProgramSettings(TCustomIniFile& ini, TProgramSettings& s)
{
    // Section and key names have to match those in WriteProgramSettings; a key renamed on one side
    // only would no longer be found, and the preset value would silently replace the stored one.
    s.MacroFolder = ini.ReadString("DIRECTORIES", "MACROS", s.MacroFolder);
    s.ProjectFolder = ini.ReadString("DIRECTORIES", "PROJECTS", s.ProjectFolder);
    s.Raster = ini.ReadBool("OPTIONS", "RASTER", s.Raster);
    s.FPGridVisible = ini.ReadBool("OPTIONS", "FPGridVisible", s.FPGridVisible);
    s.FPGridColor = ini.ReadInteger("OPTIONS", "FPGridColor", s.FPGridColor);
    s.FPGrid = ini.ReadInteger("OPTIONS", "FPGrid", s.FPGrid);
    s.UpdateInfo = ini.ReadBool("OPTIONS", "UpdateInfo", s.UpdateInfo);
    s.TextOnly = ini.ReadBool("OPTIONS", "TextOnly", s.TextOnly);
    s.ComponentHint = ini.ReadBool("OPTIONS", "COMPONENTHINT", s.ComponentHint);
    s.Hint = ini.ReadBool("OPTIONS", "HINT", s.Hint);
    s.FPMax = ini.ReadBool("OPTIONS", "FPMAX", s.FPMax);
    s.FPX = ini.ReadInteger("OPTIONS", "FPX", s.FPX);
    s.FPY = ini.ReadInteger("OPTIONS", "FPY", s.FPY);
    s.FPW = ini.ReadInteger("OPTIONS", "FPW", s.FPW);
    s.FPH = ini.ReadInteger("OPTIONS", "FPH", s.FPH);
    s.MainMax = ini.ReadBool("HAUPTFENSTER", "MAX", s.MainMax);
    s.MainX = ini.ReadInteger("HAUPTFENSTER", "X", s.MainX);
    s.MainY = ini.ReadInteger("HAUPTFENSTER", "Y", s.MainY);
    s.MainW = ini.ReadInteger("HAUPTFENSTER", "W", s.MainW);
    s.MainH = ini.ReadInteger("HAUPTFENSTER", "H", s.MainH);
}

void WriteProgramSettings(TCustomIniFile& ini, const TProgramSettings& s)
{
    ini.WriteInteger("OPTIONS", "FPGridColor", s.FPGridColor);
    ini.WriteBool("OPTIONS", "FPGridVisible", s.FPGridVisible);
    ini.WriteInteger("OPTIONS", "FPGrid", s.FPGrid);
    ini.WriteBool("OPTIONS", "UpdateInfo", s.UpdateInfo);
    ini.WriteBool("OPTIONS", "RASTER", s.Raster);
    ini.WriteBool("OPTIONS", "TextOnly", s.TextOnly);
    ini.WriteBool("OPTIONS", "HINT", s.Hint);
    ini.WriteBool("OPTIONS", "COMPONENTHINT", s.ComponentHint);
    ini.WriteBool("OPTIONS", "FPMAX", s.FPMax);
    ini.WriteInteger("OPTIONS", "FPX", s.FPX);
    ini.WriteInteger("OPTIONS", "FPY", s.FPY);
    ini.WriteInteger("OPTIONS", "FPW", s.FPW);
    ini.WriteInteger("OPTIONS", "FPH", s.FPH);
    ini.WriteBool("HAUPTFENSTER", "MAX", s.MainMax);
    ini.WriteInteger("HAUPTFENSTER", "X", s.MainX);
    ini.WriteInteger("HAUPTFENSTER", "Y", s.MainY);
    ini.WriteInteger("HAUPTFENSTER", "W", s.MainW);
    ini.WriteInteger("HAUPTFENSTER", "H", s.MainH);
    ini.WriteString("DIRECTORIES", "MACROS", s.MacroFolder);
    ini.WriteString("DIRECTORIES", "PROJECTS", s.ProjectFolder);
}

// ---- Recent files -------------------------------------------------------------

void TRecentFiles::Load(TCustomIniFile& ini)
{
    // The default is empty rather than the present entry, so loading replaces the whole list.
    for (int i = 0; i < Count; ++i)
        entries_[i] = ini.ReadString("History", HistoryKeys[i], "");
}

void TRecentFiles::Write(TCustomIniFile& ini) const
{
    for (int i = 0; i < Count; ++i)
        ini.WriteString("History", HistoryKeys[i], entries_[i]);
}

namespace {

// Two names of the recent-file list mean the same file when they are equal,
// or when they differ only in letter case and lead to one existing file (a
// name typed in other case is found without regard to case).
bool SameRecentFile(const AnsiString& a, const AnsiString& b)
{
    if (a == b)
        return true;
    // Names that differ in more than case are told apart without a look at the disk, so two
    // differently named links to one file remain two entries.
    if (!AnsiSameText(a, b))
        return false;
    const QString fileA = QFileInfo(QtFileName(ResolvePath(a))).canonicalFilePath();
    // canonicalFilePath() is empty for a file that does not exist; without the first test, "A.prj"
    // and "a.prj" would count as the same file when both are missing.
    return !fileA.isEmpty() && fileA == QFileInfo(QtFileName(ResolvePath(b))).canonicalFilePath();
}

}   // namespace

bool TRecentFiles::Add(const AnsiString& fileName)
{
    if (AnsiLowerCase(ExtractFileExt(fileName)) != ".prj")
        return false;
    for (const AnsiString& entry : entries_)
        if (SameRecentFile(entry, fileName))
            return false;
    // Runs from the end so that each entry is copied before it is overwritten: a, b, c, d becomes
    // a, a, b, c, and the new name then replaces the first a.
    for (int i = Count - 1; i > 0; --i)
        entries_[i] = entries_[i - 1];
    entries_[0] = fileName;
    return true;
}

AnsiString TRecentFiles::Caption(int index) const
{
    // The name as it is; an "&" in it is shown, not taken as the item's key.
    AnsiString name;
    for (char c : entries_[index]) {
        name += c;
        if (c == '&')
            name += '&';
    }
    // The single "&" makes the digit the item's key: "R&D.prj" at index 0 gives "&1 R&&D.prj".
    return "&" + std::to_string(index + 1) + " " + name;
}
