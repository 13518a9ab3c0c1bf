// The request-list editor's test window: runs the sequence once, a second
// after it is shown and again on every "TRY AGAIN", and logs every result.
// The requests run on a worker thread, on copies of the sequence, so the
// window (and the circuit) stay alive while devices answer; the lines come
// back to the window through queued calls. Closing the window cancels a run
// and waits for its worker, whose waits end within a few milliseconds.
#pragma once

#include "dialogs/ModalForm.h"
#include "hardware/links/ModbusRequest.h"

#include <atomic>
#include <thread>

class QPlainTextEdit;
class QPushButton;
class QTimer;

class TDlgModbusTest : public TModalForm {
    Q_OBJECT
public:
    explicit TDlgModbusTest(QWidget* parent = nullptr);
    ~TDlgModbusTest() override;

    QPlainTextEdit* Memo;    // the log: yellow on olive
    QPushButton* btnOK;      // closes
    QPushButton* BtnTest;    // runs the sequence again
    QTimer* Timer;           // the first run, 1000 ms after the window is shown

    // The sequence the next runs copy; nullptr: nothing to run.
    void SetSequence(const TModbusRequestList* sequence) { sequence_ = sequence; }
    bool Running() const { return worker_.joinable(); }

    void done(int result) override;

protected:
    void BeforeShow() override;

private:
    // In the program's language, which may change while the form lives.
    void ShowTexts();
    void StartRun();
    // On the main thread, from the worker's queued calls of its run.
    void AddLine(unsigned run, const AnsiString& line);
    void RunFinished(unsigned run);
    void StopRun();

    const TModbusRequestList* sequence_ = nullptr;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    // Lines of an ended run that are still queued are dropped.
    unsigned run_ = 0;
    int linesShown_ = 0;
};
