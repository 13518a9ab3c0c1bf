#include "shell/ProgressWindow.h"

#include "engine/Language.h"
#include "engine/Platine.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/KeyboardFocus.h"
#include "shell/ProgramTitle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TProgressWindow* ProgressWindow = nullptr;

TProgressWindow::TProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), title_(new QLabel(this)), bar_(new QProgressBar(this)),
      stop_(new QPushButton(AnsiToQString(ByLanguage("Abbrechen", "Cancel", "Annuler")), this))
{
    setObjectName("ProgressWindow");
    setWindowTitle(QString::fromLatin1(ProgramTitle));
    bar_->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(bar_);
    stop_->setObjectName("StopButton");
    stop_->hide();
    connect(stop_, &QPushButton::clicked, this, [this] { stopRequested_ = true; });
    layout->addWidget(stop_, 0, Qt::AlignHCenter);
    setFixedWidth(320);

    ProgressWindow = this;
}

TProgressWindow::~TProgressWindow()
{
    if (ProgressWindow == this)
        ProgressWindow = nullptr;
}

void TProgressWindow::Start(const AnsiString& title, bool show)
{
    bar_->setValue(0);
    SetTitle(title);
    started_ = QueryPerformanceCounter();
    showDue_ = !show;
    if (show)
        ShowNow();
}

void TProgressWindow::ShowNow()
{
    // Modality changes only while hidden.
    const Qt::WindowModality modality = stoppable_ ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != modality) {
        hide();
        setWindowModality(modality);
    }
    // Centred over the main window, not where the window system puts a new
    // window (the screen's corner, over the palette, where a click meant
    // for the stop button would pick a component once the window is gone).
    if (QWidget* main = parentWidget(); main && main->isVisible()) {
        adjustSize();
        move(main->window()->frameGeometry().center() - rect().center());
    }
    QWidget::show();
    // The keys come here while a command the user may stop runs: Escape
    // stops it.
    if (stoppable_) {
        if (QWidget* active = QApplication::activeWindow(); active && active != this)
            keysBefore_ = active;
        tookKeys_ = true;
        activateWindow();
    }
    repaint();
}

// The window that had the keys before, else the main window.
QWidget* TProgressWindow::KeysBefore() const
{
    QWidget* to = keysBefore_ ? keysBefore_.data() : parentWidget() ? parentWidget()->window() : nullptr;
    return to && to->isVisible() ? to : nullptr;
}

void TProgressWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && stop_->isVisible()) {
        stop_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TProgressWindow::BeginCommand(const AnsiString& title, bool stoppable)
{
    stoppable_ = stoppable;
    stopRequested_ = false;
    stop_->setVisible(stoppable);
    command_ = title;
    title_->setText(AnsiToQString(title));
}

void TProgressWindow::EndCommand()
{
    stoppable_ = false;
    stopRequested_ = false;
    stop_->setVisible(false);
    command_.clear();
}

void TProgressWindow::SetTitle(const AnsiString& title)
{
    if (command_.empty())
        title_->setText(AnsiToQString(title));
}

void TProgressWindow::SetPosition(Integer percent)
{
    bar_->setValue(std::clamp(percent, 0, 100));
    if (showDue_ && QueryPerformanceCounter() - started_ >= QueryPerformanceFrequency() / 2) {
        showDue_ = false;
        ShowNow();
    }
}

void TProgressWindow::Close()
{
    showDue_ = false;
    // A step's end (a read's) is not its command's: shown once, the window
    // stays until the command is over.
    if (!command_.empty())
        return;
    QWidget* to = tookKeys_ ? KeysBefore() : nullptr;
    // The keys go back before the window goes: gone with them, it would
    // leave them to the window manager, which passes them on through a
    // window of its own, and the first keys typed after the command would
    // be lost although the window they go back to counts as active at once.
    if (to)
        HandKeysOver(*this, *to);
    hide();
    // Its window leaves the window system with it: the activation asked for
    // when it showed may still be on its way after a short command (the
    // window manager late), and would make the hidden window Qt's active
    // one, the main window's Escape, Delete and F1 lost.
    if (tookKeys_) {
        tookKeys_ = false;
        destroy();
        if (to)
            to->activateWindow();
    }
}

QString TProgressWindow::Title() const
{
    return title_->text();
}

int TProgressWindow::Position() const
{
    return bar_->value();
}
