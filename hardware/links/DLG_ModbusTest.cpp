/*
 * Runs a Modbus request sequence on a worker thread and lists its output line by line in a
 * read-only text window. Showing the window starts a one-second timer, which begins the first run;
 * the button begins another. The worker reports through queued calls tagged with a run number, and
 * calls with an outdated number are dropped. Closing or destroying the window cancels the run and
 * waits for the thread.
 */
#include "hardware/links/DLG_ModbusTest.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/QueuedCall.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

TDlgModbusTest::TDlgModbusTest(QWidget* parent) : TModalForm(parent)
{
    setObjectName("DlgModbusTest");
    SetFormFont(*this, "MS Sans Serif", -11);
    resize(560, 380);

    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    SetFormFont(*Memo, "Courier New", -13);
    QPalette palette = Memo->palette();
    palette.setColor(QPalette::Base, QColor(0x80, 0x80, 0x00));
    palette.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0x00));
    Memo->setPalette(palette);

    BtnTest = new QPushButton(this);
    BtnTest->setObjectName("BtnTest");
    connect(BtnTest, &QPushButton::clicked, this, [this] { StartRun(); });
    btnOK = new QPushButton(this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    SetModalResult(btnOK, mrOk);

    Timer = new QTimer(this);
    Timer->setObjectName("Timer");
    Timer->setInterval(1000);
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, [this] { StartRun(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnTest);
    buttons->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo);
    layout->addLayout(buttons);
    ShowTexts();
}

void TDlgModbusTest::ShowTexts()
{
    SetCaption(ByLanguage<AnsiString>("Modbus Test", "Modbus Test", "Test Modbus"));
    BtnTest->setText(LanguageText("&Nochmal", "&TRY AGAIN", "&RÉESSAYER"_ansi));
    btnOK->setText(LanguageText("&Schliessen", "&Close", "&Fermer"));
}

TDlgModbusTest::~TDlgModbusTest()
{
    // Destroying a std::thread that is still joinable ends the program, and the worker uses this
    // object and its cancel flag, so it must be joined first.
    StopRun();
}

void TDlgModbusTest::BeforeShow()
{
    ShowTexts();
    Memo->clear();
    Timer->start();
}

void TDlgModbusTest::done(int result)
{
    // Stopped before the run, or a timeout still pending could start a new run behind the closed
    // window.
    Timer->stop();
    StopRun();
    TModalForm::done(result);
}

void TDlgModbusTest::StartRun()
{
    if (Running() || !sequence_)
        return;
    Memo->clear();
    linesShown_ = 0;
    // The worker owns its copies: the editor may change or free the
    // sequence's requests while it runs.
    auto copies = std::make_shared<TModbusRequestList>();
    for (const auto& request : *sequence_) {
        copies->push_back(request->Clone());
        // All copies share the window's one flag, so a single store in StopRun reaches every
        // connection.
        copies->back()->Connection->Cancel = &cancel_;
    }
    const unsigned run = ++run_;
    // StopRun leaves the flag set, so it must be cleared before the new thread starts.
    cancel_ = false;
    BtnTest->setEnabled(false);
    worker_ = std::thread([this, run, copies] {
        const auto post = [this, run](const AnsiString& line) {
            PostQueuedCall(this, [this, run, line] { AddLine(run, line); });
        };
        // An exception leaving the thread function would terminate the program, so it becomes a
        // line of the output.
        try {
            RunModbusTest(*copies, post);
        } catch (const std::exception& error) {
            post(AnsiString("Error: ") + error.what());
        }
        PostQueuedCall(this, [this, run] { RunFinished(run); });
    });
}

void TDlgModbusTest::AddLine(unsigned run, const AnsiString& line)
{
    if (run != run_)
        return;
    // Line by line, an empty first line included.
    QTextCursor end = Memo->textCursor();
    end.movePosition(QTextCursor::End);
    // The break goes before each line but the first: "" then "A" inserts "" and "\nA", leaving an
    // empty line above A.
    end.insertText((linesShown_++ > 0 ? "\n" : "") + AnsiToQString(line));
    Memo->setTextCursor(end);
    Memo->ensureCursorVisible();
}

void TDlgModbusTest::RunFinished(unsigned run)
{
    if (run != run_)
        return;
    // The worker has posted its last call and is ending.
    if (worker_.joinable())
        worker_.join();
    BtnTest->setEnabled(true);
}

void TDlgModbusTest::StopRun()
{
    if (!worker_.joinable())
        return;
    cancel_ = true;
    // Blocks the caller until the worker returns, hence the flag is set first.
    worker_.join();
    // Calls still queued become outdated: stopping run 1 makes the number 2, and the next run gets
    // 3. RunFinished then ignores run 1 too, so the button is enabled here.
    ++run_;
    BtnTest->setEnabled(true);
}
