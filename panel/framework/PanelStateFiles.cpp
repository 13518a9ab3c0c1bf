// The panel's settings files: the project's run-state file, written at stop
// and read at start, and the operator's "*.EST" files of named settings. Both
// hold the window section "Zentrika" and one section per element with state.
#include "panel/framework/Frontplatte.h"

#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/StateKeys.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/framework/PanelGlobals.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Utf8Literal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QToolButton>

#include <climits>
#include <unistd.h>

namespace {

// Besides the window's settings this section holds the "Project" key by which LoadSettingsFile
// recognises a settings file.
constexpr const char* WindowSection = "Zentrika";
// Saving, declaring, matching and loading all pass this one prefix, so that they name the
// elements' sections alike.
constexpr const char* ElementPrefix = "MainModul";

AnsiString Utf8(const char* text)
{
    return QStringToAnsi(QString::fromUtf8(text));
}

AnsiString SettingsFilter()
{
    return Utf8(ByLanguage("Einstellungen (*.EST)|*.EST", "Settings (*.EST)|*.EST", "Réglages (*.EST)|*.EST"_utf8));
}

// folder + stem + ending where that name fits the folder's longest name (in
// the file system's bytes), as every name that fits always had; else the
// stem cut, never inside a letter, and marked by "~" and eight hexadecimal
// digits of a checksum of the whole stem, so that the same stem always gives
// the same name and two long stems alike at the start give two.
AnsiString FittingFileName(const AnsiString& folder, const AnsiString& stem, const AnsiString& ending)
{
    // An empty folder means the current one, and pathconf needs a path to ask about, hence ".".
    const std::string local = LocalFileName(folder.empty() ? AnsiString(".") : ResolvePath(folder));
    const long longest = ::pathconf(local.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 both on failure and where there is no limit; NAME_MAX serves for either.
    const qsizetype nameMax = longest > 0 ? qsizetype(longest) : NAME_MAX;
    QString name = AnsiToQString(stem);
    const QString tail = AnsiToQString(ending);
    // The encoded name is measured, not the QString: an umlaut is one character there but two
    // bytes in UTF-8.
    if (QFile::encodeName(name + tail).size() <= nameMax)
        return folder + stem + ending;
    // Four bytes of the checksum give the eight digits. It is taken before the stem is cut, since
    // afterwards two long stems with the same start would give the same sum.
    const QByteArray sum = QCryptographicHash::hash(QFile::encodeName(name), QCryptographicHash::Sha256).left(4);
    const QString mark = QLatin1Char('~') + QString::fromLatin1(sum.toHex().toUpper());
    // With a limit of 255, the 12 bytes of "_Default.set" and the 9 of the mark leave 234 for the
    // stem. A character stored as a surrogate pair goes as a whole, as half of one cannot be
    // encoded. The test for an empty name ends the loop even when mark and ending alone exceed the
    // limit.
    while (!name.isEmpty() && QFile::encodeName(name + mark + tail).size() > nameMax)
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() ? 2 : 1);
    return folder + QStringToAnsi(name + mark) + ending;
}

} // namespace

AnsiString PanelRunStateFileName(const AnsiString& projectFileName)
{
    const AnsiString project = projectFileName.empty() ? ProgramFolder() + "UNSAVED.PRJ" : projectFileName;
    return FittingFileName(ExtractFilePath(project), FileTitleUpper(project), "_Default.set");
}

TFrontplatte::TWindowSettings TFrontplatte::CurrentWindowSettings() const
{
    const Integer state = WindowStateValue();
    // The values are matched to the members of TWindowSettings by position, so a member added or
    // moved there must be added or moved here too. In a state other than 0 the window's present
    // bounds are not its normal ones, so NormalBounds is given, unless it was never validly set.
    return {ShowInternalBtn, ShowOpenBtn, ShowSaveBtn, ShowHelpBtn, ToolTitel, ToolbarMode, Skalierbar, AutoSaveOption,
            HelpFile, ShowHints, ShowHintBtn, ShowPrintBtn, ShowCopyBtn, IconFile, ShowHWBtn, PanelDefaultColor,
            FullScreen, state, state == 0 || !NormalBounds.isValid() ? WindowBounds() : NormalBounds};
}

// Takes over a whole set of settings. Values that may come from a file are brought into range here
// and not by the reader: a ToolbarMode of 7 becomes 2, a width of 0 becomes 1.
void TFrontplatte::ApplyWindowSettings(const TWindowSettings& w)
{
    ShowInternalBtn = w.InternalBtn;
    ShowOpenBtn = w.OpenBtn;
    ShowSaveBtn = w.SaveBtn;
    ShowHelpBtn = w.HelpBtn;
    ToolTitel = w.ToolTitel;
    ToolbarMode = std::clamp(w.ToolbarMode, 0, 2);
    Skalierbar = w.Skalierbar;
    AutoSaveOption = w.AutoSave;
    HelpFile = w.HelpFile;
    ShowHints = w.ShowHint;
    HintBtn->setChecked(ShowHints);
    ShowHintBtn = w.HintBtn;
    ShowPrintBtn = w.PrintBtn;
    ShowCopyBtn = w.CopyBtn;
    LoadIcon(w.IconFile);
    ShowHWBtn = w.HWBtn;
    PanelDefaultColor = w.Color;
    // With KeepWindowGeometry set, full screen, bounds and window state all stay as they are; the
    // other settings are still taken.
    if (!KeepWindowGeometry) {
        FullScreen = w.FullScreen;
        const QRect bounds(w.Bounds.topLeft(), QSize(std::max(1, w.Bounds.width()), std::max(1, w.Bounds.height())));
        // The bounds that come with full screen are not kept as the normal ones.
        if (!FullScreen)
            NormalBounds = bounds;
        // State 0 comes first so that the bounds are given to a window in its normal state; only
        // then does it go to the wanted state.
        SetWindowStateValue(0);
        SetWindowBounds(bounds);
        SetWindowStateValue(std::clamp(w.State, 0, 2));
    }
}

// Writes the keys that ReadWindowSettings reads and DeclareStateKeys lists; a new setting needs
// its key in all three, spelled alike.
void TFrontplatte::WriteWindowSettings(TCustomIniFile& ini)
{
    const char* s = WindowSection;
    const TWindowSettings w = CurrentWindowSettings();
    ini.WriteBool(s, "InternalBtn", w.InternalBtn);
    ini.WriteBool(s, "OpenBtn", w.OpenBtn);
    ini.WriteBool(s, "SaveBtn", w.SaveBtn);
    ini.WriteBool(s, "HelpBtn", w.HelpBtn);
    ini.WriteBool(s, "ToolTitel", w.ToolTitel);
    ini.WriteInteger(s, "ToolbarMode", w.ToolbarMode);
    ini.WriteBool(s, "Skalierbar", w.Skalierbar);
    ini.WriteBool(s, "AutoSave", w.AutoSave);
    ini.WriteString(s, "HelpFile", w.HelpFile);
    ini.WriteBool(s, "ShowHint", w.ShowHint);
    ini.WriteBool(s, "HintBtn", w.HintBtn);
    ini.WriteBool(s, "PrintBtn", w.PrintBtn);
    ini.WriteBool(s, "CopyBtn", w.CopyBtn);
    ini.WriteString(s, "IconFile", w.IconFile);
    ini.WriteBool(s, "HWBtn", w.HWBtn);
    ini.WriteInteger(s, "Color", static_cast<Integer>(w.Color));
    ini.WriteBool(s, "FullScreen", w.FullScreen);
    ini.WriteInteger(s, "Window state", w.State);
    // In another state the bounds are left out, and the reader then falls back on those the window
    // has.
    if (w.State == 0) {
        ini.WriteInteger(s, "Left", w.Bounds.x());
        ini.WriteInteger(s, "Top", w.Bounds.y());
        ini.WriteInteger(s, "Width", w.Bounds.width());
        ini.WriteInteger(s, "Height", w.Bounds.height());
    }
}

void TFrontplatte::ReadWindowSettings(TCustomIniFile& ini)
{
    const char* s = WindowSection;
    // The present settings serve as defaults, so a key that the file lacks leaves its setting
    // unchanged. An older or partial file can therefore be read without resetting the rest.
    TWindowSettings w = CurrentWindowSettings();
    w.InternalBtn = ini.ReadBool(s, "InternalBtn", w.InternalBtn);
    w.OpenBtn = ini.ReadBool(s, "OpenBtn", w.OpenBtn);
    w.SaveBtn = ini.ReadBool(s, "SaveBtn", w.SaveBtn);
    w.HelpBtn = ini.ReadBool(s, "HelpBtn", w.HelpBtn);
    w.ToolTitel = ini.ReadBool(s, "ToolTitel", w.ToolTitel);
    w.ToolbarMode = ini.ReadInteger(s, "ToolbarMode", w.ToolbarMode);
    w.Skalierbar = ini.ReadBool(s, "Skalierbar", w.Skalierbar);
    w.AutoSave = ini.ReadBool(s, "AutoSave", w.AutoSave);
    w.HelpFile = ini.ReadString(s, "HelpFile", w.HelpFile);
    w.ShowHint = ini.ReadBool(s, "ShowHint", w.ShowHint);
    w.HintBtn = ini.ReadBool(s, "HintBtn", w.HintBtn);
    w.PrintBtn = ini.ReadBool(s, "PrintBtn", w.PrintBtn);
    w.CopyBtn = ini.ReadBool(s, "CopyBtn", w.CopyBtn);
    w.IconFile = ini.ReadString(s, "IconFile", w.IconFile);
    w.HWBtn = ini.ReadBool(s, "HWBtn", w.HWBtn);
    w.Color = static_cast<TColor>(ini.ReadInteger(s, "Color", static_cast<Integer>(w.Color)));
    w.FullScreen = ini.ReadBool(s, "FullScreen", w.FullScreen);
    // Each of the four falls back by itself: a file with only "Left" moves the window sideways and
    // keeps its top and size.
    w.Bounds = QRect(ini.ReadInteger(s, "Left", w.Bounds.x()), ini.ReadInteger(s, "Top", w.Bounds.y()),
                     ini.ReadInteger(s, "Width", w.Bounds.width()), ini.ReadInteger(s, "Height", w.Bounds.height()));
    w.State = ini.ReadInteger(s, "Window state", w.State);
    ApplyWindowSettings(w);
    // Passes the mode the panel already has, after the new settings are in place, so the mode
    // itself does not change.
    SetRunMode(RunMode);
}

// The counterpart of LoadDefaultSettings: both handle the window section first and then the
// elements under the same prefix.
void TFrontplatte::SaveDefaultSettings(TCustomIniFile& file)
{
    WriteWindowSettings(file);
    Root->SaveState(file, ElementPrefix);
}

void TFrontplatte::DeclareStateKeys(TStateKeys& keys)
{
    // The bounds too, also while a stop in another window state writes none:
    // they stay the window's normal place and size.
    keys.Add(WindowSection, {"InternalBtn", "OpenBtn", "SaveBtn", "HelpBtn", "ToolTitel", "ToolbarMode", "Skalierbar",
                             "AutoSave", "HelpFile", "ShowHint", "HintBtn", "PrintBtn", "CopyBtn", "IconFile", "HWBtn",
                             "Color", "FullScreen", "Window state", "Left", "Top", "Width", "Height"});
    Root->DeclareStateKeys(keys, ElementPrefix);
}

void TFrontplatte::LoadDefaultSettings(TCustomIniFile& file)
{
    ReadWindowSettings(file);
    Root->LoadState(file, ElementPrefix, false);
}

// Writes the window section alone into the run-state file; the elements' states are not saved
// here.
void TFrontplatte::SaveWindowDefaults(const AnsiString& projectFileName)
{
    TIniFile ini(PanelRunStateFileName(projectFileName));
    WriteWindowSettings(ini);
}

void TFrontplatte::SaveBtnClick()
{
    // A button that is not visible does nothing, even if its click handler is called.
    if (!ToolButtonVisible(SaveBtn))
        return;
    AnsiString name = FileTitleUpper(CurrentProjectFile);
    if (name.empty())
        name = ByLanguage("Neues_Projekt", "New_project", "Nouveau_projet");
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Save;
    dialog.Filter = SettingsFilter();
    dialog.DefaultExt = "EST";
    // The settings file opened last is proposed first; without one the name comes from the
    // project, or from the language's word for a new project.
    dialog.FileName = LastSettingsFile.empty() ? name + ".EST" : LastSettingsFile;
    dialog.InitialDir = ProjectFolder;
    const AnsiString fileName = ExecuteFileDialog(dialog);
    if (fileName.empty())
        return;
    TIniFile ini(fileName);
    // An existing file is emptied first. Otherwise sections of elements since removed or renamed
    // would stay in it and count as a mismatch when it is loaded.
    for (const AnsiString& section : ini.ReadSections())
        ini.EraseSection(section);
    // Written after the erasing, which would remove it again. WriteWindowSettings does not write
    // this key, and without it LoadSettingsFile refuses the file.
    ini.WriteString(WindowSection, "Project", FileTitleUpper(CurrentProjectFile));
    WriteWindowSettings(ini);
    Root->SaveState(ini, ElementPrefix);
}

void TFrontplatte::OpenBtnClick()
{
    if (!ToolButtonVisible(OpenBtn))
        return;
    TFileDialog dialog;
    dialog.Filter = SettingsFilter();
    dialog.DefaultExt = "EST";
    dialog.FileName = LastSettingsFile;
    dialog.InitialDir = ProjectFolder;
    const AnsiString fileName = ExecuteFileDialog(dialog);
    if (fileName.empty())
        return;
    // Remembered before loading, so the next dialog proposes this file even if the load is refused
    // or declined.
    LastSettingsFile = fileName;
    LoadSettingsFile(fileName);
}

// Checks the file before changing anything: first that it is a settings file, then that its
// sections fit the panel's elements. On a mismatch the operator decides, and up to that answer the
// window's settings have not been touched.
void TFrontplatte::LoadSettingsFile(const AnsiString& fileName)
{
    TIniFile ini(fileName);
    const AnsiString caption = QStringToAnsi(windowTitle());
    // "ERROR" is the default returned when the key is missing. The project name found is not
    // compared with the open project; whether the file fits is judged by its element sections.
    if (ini.ReadString(WindowSection, "Project", "ERROR") == "ERROR") {
        MessageBox(Utf8(ByLanguage("Diese Datei enthält keine gültigen Einstellungen!"_utf8,
                                   "No valid setting found in this file!",
                                   "Aucun réglage valide trouvé dans ce fichier !"_utf8)),
                   caption, MB_OK | MB_ICONWARNING);
        return;
    }
    bool mismatch = false;
    for (const AnsiString& section : ini.ReadSections()) {
        // The window section names no element and would otherwise count as a mismatch. Upper case
        // on both sides makes the comparison ignore case.
        if (AnsiUpperCase(section) == AnsiUpperCase(WindowSection))
            continue;
        if (!Root->MatchFullName(ElementPrefix, section))
            mismatch = true;
    }
    // This check is made only when all section names matched; one mismatch is enough to ask. The
    // result of LoadState is used only here, with true; the call with false that follows the
    // question does the loading.
    if (!mismatch && !Root->LoadState(ini, ElementPrefix, true))
        mismatch = true;
    if (mismatch) {
        const Integer answer = MessageBox(
            Utf8(ByLanguage("Die Einstellungsdatei stimmt nicht mit dem Projekt überein.\rDas Laden kann zu "
                            "unerwarteten Einstellungen führen.\r\rMöchten Sie die Einstellung trotzdem laden?"_utf8,
                            "The setting in this file does not match the project.\rUnexpected settings can "
                            "occur.\r\rLoad setting file anyway?",
                            "Les réglages de ce fichier ne correspondent pas à ce fichier.\rDes réglages "
                            "inappropriés peuvent survenir.\r\rCharger tout de même les réglages ?"_utf8)),
            Utf8(ByLanguage("Warnung", "Warning", "Warning")), MB_YESNO | MB_ICONWARNING);
        // Anything but Yes, closing the box included, leaves the panel as it was.
        if (answer != IDYES)
            return;
    }
    // The same order as in LoadDefaultSettings: the window first, then the elements.
    ReadWindowSettings(ini);
    Root->LoadState(ini, ElementPrefix, false);
    // Asked only after a load in spite of a mismatch, as saving again writes a file whose sections
    // match the present elements.
    if (mismatch)
        MessageBox(Utf8(ByLanguage("Bitte überprüfen Sie die Einstellungen und\rspeichern Sie die "
                                   "Einstellungsdatei neu ab."_utf8,
                                   "Please verify all settings and \rsave the setting file again.",
                                   "Vérifiez s´il vous plait tous les réglages et \rsauvegardez à nouveau le "
                                   "fichier des réglages."_utf8)),
                   Utf8(ByLanguage("Hinweis", "Information", "Information")), MB_OK);
}
