/*
 * Shows the functions of one user library and lets the user pick another or open the library's own
 * settings. RefreshExports is the centre: it runs before the dialog shows, after a file is chosen
 * and after the settings button, and each time it unloads the library, loads it again and rebuilds
 * the list. The loaded library and its entry points are shared state, released together through
 * FreeLibrary when the dialog closes or is destroyed.
 */
#include "components/system/DLG_DLL.h"

#include "components/system/UserLibraryTrust.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "platform/Paths.h"
#include "platform/VendorLibraries.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <string>
#include <utility>

// The controls have fixed places in a fixed window. The captions come last because
// TranslateCaptions writes to controls that must already exist.
TDLLDlg::TDLLDlg(QWidget* parent) : TModalForm(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    setFixedSize(392, 330);
    SetFormFont(*this, "MS Sans Serif", -11);
    GroupBox2 = Place(new QGroupBox(this), "GroupBox2", 8, 8, 376, 52);
    Label1 = Place(new QLabel(GroupBox2), "Label1", 10, 22, 356, 20);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    GroupBox1 = Place(new QGroupBox(this), "GroupBox1", 8, 68, 376, 182);
    Memo1 = Place(new QPlainTextEdit(GroupBox1), "Memo1", 10, 20, 356, 152);
    Memo1->setReadOnly(true);
    Button1 = Place(new QPushButton(this), "Button1", 8, 258, 150, 25);
    DlgBtn = Place(new QPushButton(this), "DlgBtn", 166, 258, 150, 25);
    OKBtn = Place(new QPushButton("&OK", this), "OKBtn", 228, 296, 75, 25);
    // The right edge, 309 + 75 = 384, meets that of the group boxes, 8 + 376.
    CancelBtn = Place(new QPushButton(this), "CancelBtn", 309, 296, 75, 25);
    OKBtn->setDefault(true);
    SetModalResult(OKBtn, mrOk);
    SetModalResult(CancelBtn, mrCancel);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(DlgBtn, &QPushButton::clicked, this, [this] { DlgBtnClick(); });
    TranslateCaptions();
}

// Covers a dialog destroyed without passing through done; after done, library_ is already null.
TDLLDlg::~TDLLDlg()
{
    FreeLibrary();
}

void TDLLDlg::TranslateCaptions()
{
    SetCaption(ByLanguage<AnsiString>("DLL-Import", "DLL import", "Import DLL"));
    GroupBox2->setTitle(LanguageText("DLL-Datei", "DLL file", "Fichier DLL"));
    GroupBox1->setTitle(LanguageText("Importierte Funktionen", "Imported functions", "Fonctions importées"_ansi));
    CancelBtn->setText(LanguageText("&Abbrechen", "&Cancel", "&Annuler"));
    Button1->setText(LanguageText("&DLL importieren...", "&Import DLL...", "&Importer DLL..."));
    DlgBtn->setText(LanguageText("&Einstellungen...", "Con&figure...", "&Configurer..."));
    OKBtn->setText(QStringLiteral("&OK"));
}

void TDLLDlg::FreeLibrary()
{
    // The entry points are cleared before the library goes, so none is left pointing into unloaded
    // code.
    exports_ = {};
    FreeVendorLibrary(library_);
    library_ = nullptr;
}

void TDLLDlg::RefreshExports()
{
    Memo1->clear();
    FreeLibrary();
    // A library the user does not let in shows no exports.
    const TLibraryFiles files = ReadLibraryFiles(FileName);
    // The question to the user and the loading work on the same files object, read once above. A
    // refusal leaves library_ null.
    library_ = UserLibraryAllowed(files) ? LoadLibraryFiles(files) : nullptr;
    exports_.Bind(library_);
    Label1->setText(FileName.empty() ? LanguageText("Keine DLL-Datei geladen.", "No DLL file loaded.", "")
                                     : QtFileName(FileName));
    QStringList lines;
    // The two counts are asked by calling into the library, so its code runs here. The entries
    // further down are only tested for presence: a library returning 4 from NumInputs and
    // exporting Calculate gives the lines "NumInputs = 4" and "Calculate".
    if (exports_.NumInputs)
        lines << QStringLiteral("NumInputs = %1").arg(int(exports_.NumInputs()));
    if (exports_.NumOutputs)
        lines << QStringLiteral("NumOutputs = %1").arg(int(exports_.NumOutputs()));
    const TDllExports& e = exports_;
    // Generic because the entries are pointers to functions of different types.
    const auto has = [](auto* entry) { return entry != nullptr; };
    const std::pair<const char*, bool> further[] = {
        {"NumInputsEx", has(e.NumInputsEx)},     {"NumOutputsEx", has(e.NumOutputsEx)}, {"CNumInputsEx", has(e.CNumInputsEx)},
        {"CNumOutputsEx", has(e.CNumOutputsEx)}, {"InputName", has(e.InputName)},       {"GetInputName", has(e.GetInputName)},
        {"OutputName", has(e.OutputName)},       {"GetOutputName", has(e.GetOutputName)}, {"SimStart", has(e.SimStart)},
        {"SimStop", has(e.SimStop)},             {"CSimStart", has(e.CSimStart)},       {"CSimStop", has(e.CSimStop)},
        {"Calculate", has(e.Calculate)},         {"CCalculate", has(e.CCalculate)},     {"CalculateEx", has(e.CalculateEx)},
        {"CCalculateEx", has(e.CCalculateEx)},   {"Configure", has(e.Configure)},       {"CConfigure", has(e.CConfigure)}};
    for (const auto& [name, present] : further)
        if (present)
            lines << QLatin1String(name);
    DlgBtn->setEnabled(has(e.Configure) || has(e.CConfigure));
    if (lines.isEmpty())
        lines << LanguageText("Keine Funktionen importiert.", "No functions imported.", "");
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    Memo1->moveCursor(QTextCursor::Start);
}

// A cancelled dialog or a missing file leaves the name and the loaded library as they are. A
// chosen name replaces FileName at once, and Cancel does not put the old one back.
void TDLLDlg::Button1Click()
{
    TFileDialog dialog;
    dialog.Kind = TFileDialogKind::Open;
    dialog.Filter = "Dynamic Link Libraries (*.DLL;*.so)|*.DLL;*.dll;*.so";
    dialog.DefaultExt = "DLL";
    dialog.InitialDir = ExtractFilePath(FileName);
    dialog.FileName = FileName;
    const AnsiString chosen = ExecuteFileDialog(dialog);
    if (chosen.empty() || !FileExists(chosen))
        return;
    FileName = chosen;
    RefreshExports();
}

void TDLLDlg::DlgBtnClick()
{
    // Configure works on the long double values and CConfigure on the double ones. A library
    // exporting both gets both calls in turn, each only if its array is set.
    if (exports_.Configure && UserExt)
        exports_.Configure(UserExt);
    if (exports_.CConfigure && UserDbl)
        exports_.CConfigure(UserDbl);
    // Reloading asks the counts again after the settings have changed.
    RefreshExports();
}

void TDLLDlg::done(int result)
{
    FreeLibrary();
    TModalForm::done(result);
}

bool TDLLDlg::event(QEvent* event)
{
    if (ShowHelpOnRequest(*this, event, HelpTopic))
        return true;
    return TModalForm::event(event);
}
