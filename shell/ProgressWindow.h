// The small window that reports the progress of long board operations
// (reading a project, preparing the simulation, the editor's long commands).
// The board reaches it through the progress hooks it installs; while a
// command that can be stopped runs, it offers a button that stops it.
#pragma once

#include "platform/SysTypes.h"

#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;

class TProgressWindow : public QWidget {
    Q_OBJECT
public:
    // Installs itself as the boards' progress report until it is destroyed;
    // shows centred over parent, the main window.
    explicit TProgressWindow(QWidget* parent = nullptr);
    ~TProgressWindow() override;

    // Position 0 and the title; shown and painted at once when show is set,
    // otherwise once the operation has taken half a second.
    void Start(const AnsiString& title, bool show);
    void SetTitle(const AnsiString& title);
    void SetPosition(Integer percent);
    void Close();
    // A command runs until EndCommand: its title stays the command's, and
    // the window stays shown, whatever the board's own steps (a read)
    // report. One the user may stop shows the stop button and, shown, takes
    // the program's input for itself (the other windows wait). Forgets an
    // earlier press.
    void BeginCommand(const AnsiString& title, bool stoppable);
    void EndCommand();
    bool Stoppable() const { return stoppable_; }
    bool StopRequested() const { return stopRequested_; }

    QString Title() const;
    int Position() const;

protected:
    // Escape stops the command as the stop button does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowNow();
    QWidget* KeysBefore() const;

    QLabel* title_;
    QProgressBar* bar_;
    QPushButton* stop_;
    bool stoppable_ = false;
    AnsiString command_;     // the title of the command under way
    bool stopRequested_ = false;
    bool showDue_ = false;   // started hidden: shown once half a second has passed
    bool tookKeys_ = false;  // asked for the keys when it showed
    QPointer<QWidget> keysBefore_;   // the window that had the keys then
    Int64 started_ = 0;      // performance counter at the start
};

extern TProgressWindow* ProgressWindow;
