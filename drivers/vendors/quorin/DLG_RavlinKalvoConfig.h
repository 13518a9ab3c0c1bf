// The network Kalvo module's configuration dialog: the serial dialog's
// channel editing with the module's address (typed or found by a search),
// a probe and poll every 3 s while it is shown with the live value of every
// channel, a switch for a digital output and the upload over the network
// link. The network device shows the program's one form; the same form is
// the "Ravlin_Kalvo_Config" tool.
#pragma once

#include "drivers/instruments/ClockTimer.h"
#include "drivers/vendors/quorin/DLG_KalvoConfig.h"
#include "drivers/vendors/quorin/Ravlin.h"

#include <memory>

class TKalvoNetConfigForm : public TKalvoConfigForm {
    Q_OBJECT
public:
    static constexpr Cardinal PollMs = 3000;
    static constexpr const char* ReadRequest = "Bxxxxxxxxxxxx--------";

    explicit TKalvoNetConfigForm(QWidget* parent = nullptr);

    std::unique_ptr<TRavlin> Module;
    TRavlinLink Link;   // to the module
    TClockTimer Timer1;

    QLineEdit* IP_Edit;
    QLineEdit* Port_Edit;
    QPushButton* SearchDeviceBtn;
    QListWidget* ValueList;
    QLabel* DisplayLabel;
    QLabel* AlarmValueLabel;
    QLabel* HLimitLabel;
    QLabel* LLimitLabel;
    QPushButton* ToggleBtn;

    // Probes the address when it changed or no module answered it before,
    // then polls a Kalvo there.
    void Timer1Timer();
    // request: a "B" block of 21 characters; the view takes the reply.
    void PollLiveValues(const std::string& request);
    void ToggleBtnClick();
    void SearchDeviceBtnClick();
    void UpdateGroups() override;
    void ShowChannel() override;
    void SetzeSprache() override;
    bool UploadToDevice() override;
    AnsiString ConfigFolder() const override;

    void done(int result) override;

protected:
    void BeforeShow() override;
    TKalvoFileTrailer Trailer() const override;
    void TakeTrailer(const TKalvoFileTrailer& trailer) override;
    AnsiString SelectLine(Integer channel) const override;
    AnsiString FormCaption() const override;
    // host-port.KALVO
    AnsiString ProposedFileName() const override;

private:
    AnsiString folder_;
};

// The program's one form, made on first use and kept to the end.
TKalvoNetConfigForm& KalvoNetConfigForm();
// The user's documents folder (the program's folder without one) with
// "KALVO_CONFIG/", made when missing.
AnsiString KalvoConfigFolder();
