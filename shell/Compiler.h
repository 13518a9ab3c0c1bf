// The compile dialog, which turns the open project into a folder with a
// stand-alone run-only program: a copy of the executable under a name of the
// user's choice, the project as "comp.mod" and the files it needs. The main
// window's side (TForm1::CompilierenClick and the copy routines) lives in
// Compiler.cpp too.
#pragma once

#include "dialogs/ModalForm.h"
#include "platform/SysTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include <sys/types.h>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TCompiler : public TModalForm {
    Q_OBJECT
public:
    static constexpr Integer HelpContext = 45000;

    explicit TCompiler(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;          // what the compiler does
    QLabel* Label2 = nullptr;          // the target folder
    QLineEdit* CompilePath = nullptr;
    QToolButton* SpeedButton1 = nullptr;   // browse
    QLabel* Label3 = nullptr;          // the program name
    QLineEdit* FileEdit = nullptr;
    QLabel* Label4 = nullptr;          // the name's extension (none here)
    QLabel* Label5 = nullptr;          // "Status:"
    QListWidget* StatusLines = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* StartBtn = nullptr;
    QPushButton* CompileBtn = nullptr;

    // "Compilation_" and the project's title: the folder proposed under the
    // project folder or a folder the user browses to.
    AnsiString SubFolder;
    // The handler of both compile buttons, with the button clicked.
    std::function<void(QObject* sender)> OnCompile;

    // English and French texts; the German ones are the form's own.
    void TranslateTexts();
    // The folder dialog, starting at the proposed folder; a chosen folder
    // gets the sub-folder appended.
    void SpeedButton1Click();

    // The log: a new line, text appended to the last line, the whole log.
    void AddLine(const QString& text);
    void AppendToLastLine(const QString& text);
    void ClearLog();
    QStringList LogLines() const;

    // The running program's executable, which the compile copies (tests
    // name the program's build).
    static std::function<QString()> ProgramExecutable;
    // A compiled program to start: the file written, open for reading, and
    // its folder, open; their names for telling the user.
    struct TStart {
        int Program = -1;
        int Folder = -1;
        QString ProgramName;
        QString FolderName;
    };
    // Starts a compiled program detached, exactly the file written, in the
    // folder written into (StartHeldProgram of platform/HeldProgram.h; tests
    // take it over): the process id, or -1 with errno set.
    static std::function<pid_t(const TStart& start)> StartProgram;

protected:
    void BeforeShow() override;
    bool event(QEvent* event) override;
};

// "Compilation_" followed by the project's title in upper case (no folder,
// no extension); "Compilation_" alone for an unnamed project.
AnsiString CompileSubFolder(const AnsiString& projectFileName);
// The target proposed inside a folder: the folder as it is spelt (Linux
// names are case-sensitive), a "/" where it lacks one, then the sub-folder in
// lower case and a "/".
AnsiString ProposedCompilePath(const AnsiString& folder, const AnsiString& subFolder);
// The program name proposed: the project's title in lower case, or
// "compilation" for an unnamed project.
AnsiString ProposedProgramName(const AnsiString& projectFileName);
// The executable's name for the chosen program name. Linux programs carry no
// extension, so the name stays as it is.
AnsiString CompiledExecutableName(const AnsiString& programName);

// The files in the folder that stand for a vendor library name: a library
// ("X.dll", "X.drv") as the loader finds it (FindVendorLibraries); other
// names (drivers, helper programs) as they are, in any letter case. Empty
// when none exists.
std::vector<AnsiString> VendorLibraryCandidates(const AnsiString& folder, const AnsiString& name);
