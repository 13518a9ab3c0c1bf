#include "shell/Compiler.h"

#include "components/digital/BT_Speicher.h"
#include "components/system/BT_DLL.h"
#include "components/system/BT_Email_Senden.h"
#include "components/system/BT_Files.h"
#include "components/system/BT_Sampler.h"
#include "components/system/BT_Sound.h"
#include "components/system/SslMailParams.h"
#include "engine/DeviceInterfaces.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Makro.h"
#include "engine/Platine.h"
#include "engine/Publics.h"
#include "hardware/framework/IO_Interface.h"
#include "panel/framework/Design.h"
#include "panel/framework/FP_Decorations.h"
#include "panel/framework/Frontplatte.h"
#include "panel/framework/FrontplatteGlobals.h"
#include "panel/elements/FP_Tabelle.h"
#include "panel/instruments/BT_MediaPlayer.h"
#include "panel/instruments/BT_Projektor.h"
#include "panel/instruments/FP_Graf.h"
#include "project/ProjectFile.h"
#include "platform/AnsiText.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FlagScope.h"
#include "platform/HeldProgram.h"
#include "platform/HtmlHelp.h"
#include "platform/IniFile.h"
#include "platform/MouseCursor.h"
#include "platform/NamedFile.h"
#include "platform/OpenedFolder.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/SerialLine.h"
#include "platform/Stream.h"
#include "platform/Utf8Literal.h"
#include "platform/VendorLibraries.h"
#include "shell/HardwareSettings.h"
#include "shell/MainForm.h"
#include "ui/controls/UCLBrowseDlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <string>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

std::function<QString()> TCompiler::ProgramExecutable = [] { return QCoreApplication::applicationFilePath(); };

std::function<pid_t(const TCompiler::TStart&)> TCompiler::StartProgram = [](const TCompiler::TStart& start) {
    return StartHeldProgram(start.Program, start.Folder, QFile::encodeName(start.ProgramName));
};

namespace {

QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A folder name with one "/" at its end.
AnsiString WithSlash(AnsiString folder)
{
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    return folder;
}

bool IsClass(const IFP_Element& element, const char* name)
{
    const auto* persistent = dynamic_cast<const TPersistent*>(&element);
    return persistent && std::strcmp(persistent->ClassName(), name) == 0;
}

// A target folder that lies elsewhere than its name says (a link, a name
// leading up): the error box names the place it really leads to.
void RefuseTargetFolder(const AnsiString& path, int err)
{
    const QString real = QFile::decodeName(TOpenedFolder::RealPlace(QByteArray::fromStdString(LocalFileName(path))));
    const QString text = ByLanguage(
        Q("Das Zielverzeichnis liegt in Wirklichkeit an einem anderen Ort und wird nicht benutzt: "),
        Q("The destination directory really lies elsewhere and is not used: "),
        Q("Le dossier de destination se trouve en réalité ailleurs et n’est pas utilisé : "_utf8));
    MessageBox(QStringToAnsi(text + real),
               ByLanguage("Compiler", "Compiler", "Compilateur"), MB_OK | MB_ICONERROR,
               QStringToAnsi(QtFileName(path) + QStringLiteral(": ") + SystemReason(err)));
}

// A target folder this user may not write, or cannot open, for the reason
// the system gives.
void RefuseUnwritableFolder(const AnsiString& path, int err)
{
    MessageBox(QStringToAnsi(ByLanguage(Q("In das Zielverzeichnis kann nicht geschrieben werden: "),
                                        Q("The destination directory cannot be written to: "),
                                        Q("Impossible d’écrire dans le dossier de destination : "_utf8)) +
                             QtFileName(path)),
               ByLanguage("Compiler", "Compiler", "Compilateur"), MB_OK | MB_ICONERROR,
               QStringToAnsi(SaveFailureReason(QFile::encodeName(QtFileName(WithSlash(path))), err)));
}

QString Separator()
{
    return ByLanguage(Q(": "), Q(": "), Q(" : "));
}

// A folder of the compile that other accounts may write, for the log: its
// place, its owner and its mode.
QString ForeignFolderText(const TForeignFolder& folder)
{
    const struct passwd* owner = ::getpwuid(folder.Owner);
    const QString who = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(folder.Owner);
    const QString mode = QStringLiteral("%1").arg(folder.Mode, 4, 8, QLatin1Char('0'));
    return ByLanguage(Q("Andere Konten dürfen den Ordner %1 ändern (Besitzer %2, Rechte %3)"_utf8),
                      Q("Other accounts may change the folder %1 (owner %2, mode %3)"),
                      Q("D’autres comptes peuvent modifier le dossier %1 (propriétaire %2, droits %3)"_utf8))
        .arg(QFile::decodeName(folder.Path), who, mode);
}

} // namespace

// ---- Names --------------------------------------------------------------------

AnsiString CompileSubFolder(const AnsiString& projectFileName)
{
    return "Compilation_" + (projectFileName.empty() ? AnsiString() : FileTitleUpper(projectFileName));
}

AnsiString ProposedCompilePath(const AnsiString& folder, const AnsiString& subFolder)
{
    return WithSlash(UnixPathName(folder)) + AnsiLowerCase(subFolder) + "/";
}

AnsiString ProposedProgramName(const AnsiString& projectFileName)
{
    const AnsiString title = projectFileName.empty() ? AnsiString() : FileTitleUpper(projectFileName);
    return AnsiLowerCase(title.empty() ? AnsiString("Compilation") : title);
}

AnsiString CompiledExecutableName(const AnsiString& programName)
{
    return programName;
}

std::vector<AnsiString> VendorLibraryCandidates(const AnsiString& folder, const AnsiString& name)
{
    const AnsiString base = WithSlash(UnixPathName(folder));
    if (!VendorLibraryNames(name).empty())
        return FindVendorLibraries(base, name);
    const AnsiString path = ResolvePath(base + name);
    if (FileExists(path))
        return {path};
    return {};
}

// ---- The dialog ----------------------------------------------------------------

TCompiler::TCompiler(QWidget* parent) : TModalForm(parent)
{
    setObjectName("Compiler");
    SetFormFont(*this, "MS Sans Serif", -11);
    setWindowTitle(QStringLiteral("Compiler"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    setFixedSize(449, 405);

    Label1 = Place(new QLabel(Q("Der Compiler macht aus Ihrem Projekt ein eigenständiges Programm, das auch ohne "
                                "Zentrika lauffähig ist..."_utf8),
                              this),
                   "Label1", 8, 8, 433, 32);
    Label2 = Place(new QLabel(Q("Das Projekt wird in diesen Ordner compiliert. Der Ordner wird ggf. anglegt."), this),
                   "Label2", 8, 48, 433, 32);
    CompilePath = Place(new QLineEdit(this), "CompilePath", 8, 82, 405, 23);
    SpeedButton1 = Place(new QToolButton(this), "SpeedButton1", 418, 82, 23, 23);
    SpeedButton1->setText(QStringLiteral("..."));
    Label3 = Place(new QLabel(Q("Name der ausführbaren Datei: (ohne Endung)"_utf8), this), "Label3", 8, 116, 433, 16);
    FileEdit = Place(new QLineEdit(this), "FileEdit", 8, 134, 209, 23);
    // Linux programs carry no extension: the label the name is followed by stays empty.
    Label4 = Place(new QLabel(this), "Label4", 222, 138, 40, 16);
    Label4->hide();
    Label5 = Place(new QLabel(QStringLiteral("Status:"), this), "Label5", 8, 168, 433, 16);
    StatusLines = Place(new QListWidget(this), "StatusLines", 8, 186, 433, 176);
    StatusLines->setSelectionMode(QAbstractItemView::NoSelection);
    CloseBtn = Place(new QPushButton(QStringLiteral("&Schliessen"), this), "CloseBtn", 8, 372, 105, 25);
    StartBtn = Place(new QPushButton(QStringLiteral("Compilieren + &Starten"), this), "StartBtn", 176, 372, 145, 25);
    CompileBtn = Place(new QPushButton(QStringLiteral("&Compilieren"), this), "CompileBtn", 328, 372, 113, 25);
    for (QLabel* label : {Label1, Label2, Label3})
        label->setWordWrap(true);
    for (QPushButton* button : {CloseBtn, StartBtn})
        button->setAutoDefault(false);
    CompileBtn->setDefault(true);
    SetModalResult(CloseBtn, mrCancel);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    for (QPushButton* button : {CompileBtn, StartBtn})
        connect(button, &QPushButton::clicked, this, [this, button] {
            if (OnCompile)
                OnCompile(button);
        });
    TranslateTexts();
}

void TCompiler::TranslateTexts()
{
    const Integer language = LanguageChoice();
    if (language == 0)
        return;
    const bool english = language == 1;
    Label1->setText(english ? Q("The compiler creates an executable file from your project, that can be run without "
                                "having Zentrika installed.")
                            : Q("Le compilateur crée un fichier exécutable à partir de votre projet, lequel pourra "
                                "être lancé sans avoir besoin de disposer de Zentrika."_utf8));
    Label2->setText(english ? Q("The project is compiled to this directory. The directory will be created, if necessary.")
                            : Q("Le projet est compilé dans ce répertoire. Le répertoire sera créé, si nécessaire."_utf8));
    Label3->setText(english ? Q("Name of executable file. (without extension)")
                            : Q("Nom du fichier exécutable. (sans extension)"_utf8));
    // English keeps "Status:"; French sets its colon apart.
    if (!english)
        Label5->setText(Q("État :"_utf8));
    CloseBtn->setText(english ? Q("&Close") : Q("&Fermer"));
    CompileBtn->setText(english ? Q("C&ompile") : Q("C&ompiler"));
    StartBtn->setText(english ? Q("Compile + &Run") : Q("Compiler + &Exécuter"_utf8));
}

void TCompiler::BeforeShow()
{
    ClearLog();
}

bool TCompiler::event(QEvent* event)
{
    if (ShowHelpOnRequest(*this, event, HelpContext))
        return true;
    return TModalForm::event(event);
}

void TCompiler::SpeedButton1Click()
{
    TUCLBrowseDlg browse;
    browse.SelectedFolder = QStringToAnsi(CompilePath->text());
    if (!browse.Execute())
        return;
    CompilePath->setText(QtFileName(ProposedCompilePath(browse.SelectedFolder, SubFolder)));
}

void TCompiler::AddLine(const QString& text)
{
    StatusLines->addItem(text);
    StatusLines->scrollToBottom();
    StatusLines->repaint();
}

void TCompiler::AppendToLastLine(const QString& text)
{
    if (StatusLines->count() == 0) {
        AddLine(text);
        return;
    }
    QListWidgetItem* last = StatusLines->item(StatusLines->count() - 1);
    last->setText(last->text() + text);
    StatusLines->repaint();
}

void TCompiler::ClearLog()
{
    StatusLines->clear();
}

QStringList TCompiler::LogLines() const
{
    QStringList lines;
    for (int i = 0; i < StatusLines->count(); ++i)
        lines << StatusLines->item(i)->text();
    return lines;
}

// ---- The main window's side ------------------------------------------------------

TCompiler& TForm1::CompilerDialog()
{
    if (!compiler_)
        compiler_ = new TCompiler(this);
    return *compiler_;
}

void TForm1::CompilierenClick()
{
    TCompiler& dialog = CompilerDialog();
    dialog.SubFolder = CompileSubFolder(ProjectFileName);
    if (ProjectFolder.empty())
        ProjectFolder = ProgramFolder();
    dialog.CompilePath->setText(QtFileName(ProposedCompilePath(ProjectFolder, dialog.SubFolder)));
    dialog.FileEdit->setText(AnsiToQString(ProposedProgramName(ProjectFileName)));
    dialog.OnCompile = [this](QObject* sender) { Guarded([this, sender] { RunCompile(sender); }); };
    dialog.ShowModal();
}

void TForm1::RunCompile(QObject* sender)
{
    TCompiler& dialog = CompilerDialog();
    dialog.ClearLog();
    const AnsiString path = QStringToAnsi(dialog.CompilePath->text());
    const auto notCreated = [&] {
        dialog.AddLine(QtFileName(path) + ByLanguage(Q(" ... *** NICHT ERSTELLT ***"), Q(" ... *** NOT CREATED ***"),
                                                        Q(" ... *** NON CREE ***")));
    };
    if (!PrepareTargetFolder(path)) {
        notCreated();
        return;
    }
    const AnsiString folder = WithSlash(UnixPathName(path));
    // Opened once, after the question: every file of the compile is written
    // inside this folder, whatever its name is made to lead to meanwhile.
    // The folder's permissions stay as its owner set them (a team's folder
    // stays the team's): no file is written but through the descriptor.
    TOpenedFolder opened(QByteArray::fromStdString(LocalFileName(folder)));
    if (!opened.IsOpen() || ::faccessat(opened.Folder({}), ".", W_OK, AT_EACCESS) != 0) {
        const int err = opened.IsOpen() ? errno : opened.Error();
        if (err == ELOOP || err == EINVAL)
            RefuseTargetFolder(path, err);
        else
            RefuseUnwritableFolder(path, err);
        notCreated();
        return;
    }
    dialog.AddLine(QtFileName(path) + QStringLiteral(" ... OK"));
    opened.Folder("Settings");
    opened.Folder("Data");
    const AnsiString executable =
        folder + CompiledExecutableName(QStringToAnsi(dialog.FileEdit->text()));
    compileFolder_ = &opened;
    // The program written is held open from its write to its start.
    struct TEnd {
        TForm1& Form;
        ~TEnd()
        {
            Form.compileFolder_ = nullptr;
            if (Form.compiledProgram_ >= 0)
                ::close(Form.compiledProgram_);
            Form.compiledProgram_ = -1;
        }
    } end{*this};
    CompileProject(executable);

    // Whoever else may change the folder (or put another in its place) can
    // change what the program there runs: its libraries, its project. Said
    // for every later start, and no start from here.
    std::optional<TForeignFolder> foreign;
    for (const int descriptor : opened.Descriptors())
        if (!foreign)
            foreign = ForeignWritableFolder(descriptor);
    if (foreign)
        dialog.AddLine(ForeignFolderText(*foreign) +
                       ByLanguage(Q(": das Programm dort führt aus, was sie hineinlegen."_utf8),
                                  Q(": the program there runs whatever they put in it."),
                                  Q(" : le programme y exécute ce qu’ils y déposent."_utf8)));
    if (sender != dialog.StartBtn || !TCompiler::StartProgram)
        return;
    const QString shown = QtFileName(ExtractFileName(executable)).toLower() + QStringLiteral(" ... ");
    const QString notStarted =
        shown + ByLanguage(Q("*** NICHT GESTARTET ***"), Q("*** NOT STARTED ***"), Q("*** NON DEMARRE ***"));
    if (compiledProgram_ < 0) {
        dialog.AddLine(notStarted);   // its copy failed, as logged above
    } else if (foreign) {
        dialog.AddLine(notStarted + Separator() + ForeignFolderText(*foreign));
    } else if (TCompiler::StartProgram({compiledProgram_, opened.Folder({}), QtFileName(executable),
                                        QtFileName(folder)}) < 0) {
        const int err = errno;
        dialog.AddLine(notStarted + Separator() + SystemReason(err));
    }
}

bool TForm1::PrepareTargetFolder(const AnsiString& folder)
{
    const AnsiString path = UnixPathName(folder);
    // A folder planted as a link (or a name leading back up) would take the
    // copies somewhere else: refused before anything is asked or written.
    const TOpenedFolder existing(QByteArray::fromStdString(LocalFileName(path)));
    if (existing.Error() == ELOOP || existing.Error() == EINVAL) {
        RefuseTargetFolder(path, existing.Error());
        return false;
    }
    // In a project's folder whose name leads elsewhere now: nothing is made there.
    if (existing.Error() == ESTALE) {
        RefuseUnwritableFolder(path, ESTALE);
        return false;
    }
    if (DirectoryExists(path)) {
        const AnsiString question = QStringToAnsi(ByLanguage(
            Q("Das Zielerzeichnis existiert schon. Darin enthaltene Dateien werden überschrieben.\rMöchten Sie das "
              "Projekt trotzdem compilieren?"_utf8),
            Q("The destination directory already exists! Existing files will be overwritten.\rContinue compilation?"),
            Q("Le dossier de destination existe déjà ! Les fichiers existants seront écrasés.\rContinuer la "
              "compilation?"_utf8)));
        return MessageBox(question, "Compiler", MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    if (!path.empty() && QDir().mkpath(QtFileName(path)) && DirectoryExists(path))
        return true;
    MessageBox(QStringToAnsi(ByLanguage(Q("Zielverzeichnis konnte nicht angelegt werden."),
                                        Q("Error in creation of destination directory."),
                                        Q("Erreur dans la création du dossier de destination."_utf8))),
               ByLanguage("Compiler", "Compiler", "Compilateur"), MB_OK | MB_ICONERROR);
    return false;
}

void TForm1::CompileProject(const AnsiString& exeFileName)
{
    TCompiler& dialog = CompilerDialog();
    update();
    TWaitCursor wait;
    Status->setText(QStringLiteral("Compilation..."));
    Status->repaint();
    // Whatever fails below, the window's state is as it was before.
    struct TRestore {
        TForm1& Form;
        ~TRestore() { Form.Status->setText(QStringLiteral("---")); }
    } restore{*this};

    const AnsiString folder = ExtractFilePath(exeFileName);
    CopyFileLogged(QStringToAnsi(TCompiler::ProgramExecutable()), exeFileName, &compiledProgram_);

    const AnsiString program = ProgramFolder();
    // The port mapping goes along: the copy's serial devices are the ones
    // the project ran with here (the user adapts it on another machine).
    for (const char* name : {"Sprache.ini", "Settings/Colors.dat", "Settings/Speed.ini", ComPortsFileName}) {
        const AnsiString source = ResolvePath(program + name);
        if (FileExists(source))
            CopyFileLogged(source, folder + name);
    }

    // Saved as the project is (the editor goes on with the project it had
    // open), through the folder opened.
    {
        const TFlagScope compiled(SaveCompiled, true);
        QByteArray bytes;
        WithRootPanelShown(false, [&] { bytes = ProjectFileBytes(*MainBoard, *Frontplatte->RootDesign(), *Frontplatte); });
        if (!compileFolder_->WriteFile("comp.mod", bytes)) {
            const int err = errno;
            throw EStreamError(SaveErrorMessage(QtFileName(folder + "comp.mod").toStdString(), err), err);
        }
    }
    AddToHistory(folder + "comp.mod");

    CopyProjectFiles(*MainBoard, folder);
    if (auto* root = dynamic_cast<TDesign*>(Frontplatte->RootDesign()))
        CopyPanelFiles(*root, folder);

    if (auto* panel = dynamic_cast<TFrontplatte*>(Frontplatte.get())) {
        // A publishing panel takes the web-server add-on along, in its
        // folder below the program's, where the copy looks for it.
        if (panel->Publishes()) {
            for (const char* name : {WebAddOnProgramName, WebAddOnSettingsName}) {
                const AnsiString source = ResolvePath(ProgramFolder() + WebAddOnFolder + name);
                if (FileExists(source))
                    CopyFileLogged(source, folder + WebAddOnFolder + name);
            }
        }
        for (const AnsiString& file : {panel->HelpFile, panel->IconFile}) {
            const AnsiString source = ResolvePath(file);
            if (!file.empty() && FileExists(source))
                CopyFileLogged(source, folder + ExtractFileName(source));
        }
    }

    {
        TMemIniFile devices;
        Integer counter = 1;
        WriteHardwareSettings(*MainBoard, devices, counter);
        if (!compileFolder_->WriteFile("Settings/HARDWARE.INI", devices.Bytes())) {
            // The settings folder is a link or the file cannot be made:
            // nothing is written through it.
            dialog.AddLine(QStringLiteral("hardware.ini ... ") +
                           ByLanguage(Q("*** FEHLER ***"), Q("*** ERROR ***"), Q("*** ERREUR ***")) +
                           ByLanguage(Q(": "), Q(": "), Q(" : ")) + QtFileName(folder + "Settings/HARDWARE.INI") +
                           ByLanguage(Q(": "), Q(": "), Q(" : ")) +
                           SaveFailureReason(QFile::encodeName(QtFileName(folder + "Settings/HARDWARE.INI")), errno));
        }
    }

    if (Frontplatte->AutoSave()) {
        IDesign* shown = Frontplatte->ShownDesign();
        TMemIniFile states;
        Frontplatte->SetRunMode(true);
        try {
            Frontplatte->SaveDefaultSettings(states);
        } catch (...) {
            Frontplatte->SetRunMode(false);
            Frontplatte->ShowPanel(shown);
            throw;
        }
        Frontplatte->SetRunMode(false);
        Frontplatte->ShowPanel(shown);
        const AnsiString stateFile = PanelRunStateFileName(folder + "comp.mod");
        if (!compileFolder_->WriteFile(CompiledRelative(stateFile), states.Bytes())) {
            const int err = errno;
            throw EStreamError(SaveErrorMessage(QtFileName(stateFile).toStdString(), err), err);
        }
    }

    dialog.AddLine(QString());
    dialog.AddLine(ByLanguage(Q("Fertig."), Q("Completed."), Q("Terminé."_utf8)));
}

void TForm1::CopyProjectFiles(TPlatine& board, const AnsiString& folder)
{
    for (TBauteil* object : board.Objects) {
        if (auto* macro = dynamic_cast<TMakro*>(object)) {
            if (TPlatine* inner = macro->InnerBoard())
                CopyProjectFiles(*inner, folder);
        } else if (auto* sound = dynamic_cast<TBTSound*>(object)) {
            CopyNamedFile(sound->WaveFile, folder);
        } else if (auto* media = dynamic_cast<TBTMediaPlayer*>(object)) {
            CopyNamedFile(media->GetMediaFileName(), folder);
        } else if (auto* user = dynamic_cast<TBTDLL*>(object)) {
            CopyUserLibrary(user->FileName, folder);
        } else if (dynamic_cast<TBTFileRead*>(object) || dynamic_cast<TBTFileReadLine*>(object)) {
            // The file a reader reads; a writer makes its own.
            CopyNamedFile(static_cast<TFileBT*>(object)->FileName, folder);
        } else if (auto* memory = dynamic_cast<TSpeicher*>(object)) {
            if (memory->AutoLoad)
                CopyNamedFile(memory->FileName, folder);
        } else if (auto* sampler = dynamic_cast<TBTSampler*>(object)) {
            if (sampler->CopyToFile)
                CopyNamedFile(sampler->SampleFileName, folder);
        } else if (auto* projector = dynamic_cast<TBTProjektor*>(object)) {
            if (const auto* element = dynamic_cast<const TProjektor*>(projector->PanelElement))
                for (const AnsiString& picture : element->Pictures)
                    CopyNamedFile(picture, folder);
        } else if (dynamic_cast<TBTEmailSenden*>(object)) {
            // The TLS mail library, and the certificates it trusts where
            // the operator's server has its own.
            CopyProgramLibrary(SslMailLibraryName, folder);
            const AnsiString certificates = ResolvePath(ProgramFolder() + SslMailCertificatesName);
            if (FileExists(certificates))
                CopyFileLogged(certificates, folder + ExtractFileName(certificates));
        } else if (auto* hardware = dynamic_cast<IHardwareComponent*>(object)) {
            // What the device's library binding names (the library and what it needs beside it).
            const auto* driver = dynamic_cast<const TIOInterface*>(hardware->Driver());
            if (!driver)
                continue;
            for (const char* name : driver->CompiledFiles())
                CopyProgramLibrary(name, folder);
        }
    }
}

void TForm1::CopyNamedFile(const AnsiString& stored, const AnsiString& folder)
{
    if (stored.empty())
        return;
    // A file found nowhere is logged under the name the project holds.
    const AnsiString found = ResolveDataFile(stored);
    const AnsiString source = FileExists(found) ? found : stored;
    CopyFileLogged(source, folder + ExtractFileName(source));
}

void TForm1::CopyProgramLibrary(const AnsiString& name, const AnsiString& folder)
{
    const std::vector<AnsiString> found = VendorLibraryCandidates(ProgramFolder(), name);
    if (found.empty())
        CopyFileLogged(ProgramFolder() + name, folder + name);   // logged as missing
    for (const AnsiString& file : found)
        CopyFileLogged(file, folder + ExtractFileName(file));
}

void TForm1::CopyUserLibrary(const AnsiString& stored, const AnsiString& folder)
{
    if (stored.empty())
        return;
    // Where the component looks when the project is read, else the path it
    // was loaded from; a Windows name stands for its Linux library beside it.
    const AnsiString resolved = ResolveDataFile(stored);
    std::vector<std::string> found = LibraryFileCandidates(resolved);
    if (found.empty())
        found = LibraryFileCandidates(stored);
    // Under the stored name, which the compiled program resolves in its
    // folder and loads whatever the file is called here.
    CopyFileLogged(found.empty() ? resolved : found.front(), folder + ExtractFileName(stored));
}

void TForm1::CopyPanelFiles(TDesign& design, const AnsiString& folder)
{
    for (TFP_Element* element : design.Elements) {
        if (IsClass(*element, "TDesign")) {
            CopyPanelFiles(static_cast<TDesign&>(*element), folder);
        } else if (IsClass(*element, "TLogo")) {
            CopyNamedFile(static_cast<const TLogo&>(*element).FileName, folder);
        } else if (IsClass(*element, "TFPGraf")) {
            CopyNamedFile(static_cast<const TFPGraf&>(*element).ImportFile, folder);
        } else if (IsClass(*element, "TTabelle")) {
            const auto& table = static_cast<const TTabelle&>(*element);
            CopyNamedFile(table.WordTemplate, folder);
            CopyNamedFile(table.ExcelTemplate, folder);
        }
    }
}

bool TForm1::CopyFileLogged(const AnsiString& source, const AnsiString& target, int* held)
{
    TCompiler& dialog = CompilerDialog();
    dialog.AddLine(QtFileName(ExtractFileName(target)).toLower() + QStringLiteral(" ... "));

    // Written under a temporary name and renamed, through the folder opened:
    // a copy that fails half-way leaves the previous file, and every failing
    // step counts as a failure, logged with the file it failed on and the
    // system's reason. The source is read as every named file is (a regular
    // file, without waiting); the copy gets its permissions and date before
    // its name.
    const QString sourceName = QtFileName(ResolvePath(source));
    const QString targetName = QtFileName(target);
    const QByteArray relative = CompiledRelative(target);
    QString failed;   // the file the copy failed on
    int err = 0;
    const auto fail = [&](const QString& file) {
        err = errno != 0 ? errno : EIO;
        failed = file;
    };
    errno = 0;
    TNamedFile in(source, MaxStreamedFileBytes);
    struct stat status {};
    if (!in.IsOpen()) {
        failed = sourceName;
        err = in.Error();
    } else if (::fstat(in.Descriptor(), &status) != 0) {
        fail(sourceName);
    } else if (TSaveBeside save(*compileFolder_, relative); !save.IsOpen()) {
        errno = save.Error();
        fail(targetName);
    } else {
        const int fd = save.Descriptor();
        std::vector<char> buffer(65536);
        for (qint64 at = 0; failed.isEmpty();) {
            const qint64 n = in.ReadAt(at, buffer.data(), qint64(buffer.size()));
            if (n < 0) {
                fail(sourceName);
                break;
            }
            if (n == 0)
                break;
            for (qint64 done = 0; done < n && failed.isEmpty();) {
                const ssize_t w = ::write(fd, buffer.data() + done, std::size_t(n - done));
                if (w > 0)
                    done += w;
                else if (!(w < 0 && errno == EINTR))
                    fail(targetName);
            }
            at += n;
        }
        // The copy keeps its source's permissions (a program stays
        // executable) and is dated now.
        const qint64 now = DateTimeToQDateTime(Now()).toMSecsSinceEpoch();
        const struct timespec times[2] = {{now / 1000, (now % 1000) * 1000000}, {now / 1000, (now % 1000) * 1000000}};
        // The copy held is the file written, opened through its own
        // descriptor: whatever its name leads to later.
        int copy = -1;
        if (failed.isEmpty() && (::fchmod(fd, status.st_mode & 07777) != 0 || ::futimens(fd, times) != 0 ||
                                 ::fsync(fd) != 0 ||
                                 (held && (copy = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(),
                                                         O_RDONLY | O_CLOEXEC)) < 0) ||
                                 !save.Commit()))
            fail(targetName);
        if (held && failed.isEmpty())
            *held = copy;
        else if (copy >= 0)
            ::close(copy);
    }
    const bool copied = failed.isEmpty();
    const QString separator = Separator();
    dialog.AppendToLastLine(copied ? QStringLiteral("OK")
                                   : ByLanguage(Q("*** FEHLER ***"), Q("*** ERROR ***"), Q("*** ERREUR ***")) +
                                         separator + failed + separator +
                                         SaveFailureReason(QFile::encodeName(failed), err));
    return copied;
}

QByteArray TForm1::CompiledRelative(const AnsiString& target) const
{
    const QByteArray name = QByteArray::fromStdString(LocalFileName(target));
    const QByteArray& folder = compileFolder_->Path();
    return name.startsWith(folder) ? name.mid(folder.size()) : name.mid(name.lastIndexOf('/') + 1);
}
