// The Mardo module's configuration, live: the dialog connects to the module
// on a COM port or over the network, shows its 18 channels in a grid
// refreshed every 2 seconds and sends every change at once, one frame each.
// OK has the module save its configuration, Cancel leaves it unsaved. Run as
// the program MARDO_CONFIG_TOOL it keeps its address and language in a
// recent file.
#pragma once

#include "dialogs/ModalForm.h"
#include "drivers/instruments/ClockTimer.h"
#include "drivers/vendors/quorin/Mardo.h"
#include "drivers/vendors/quorin/Ravlin.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TComTransport;
class TRavlin;

// The dialog's model while a dialog exists.
extern TMardo* MardoDialogModel;

// The folder of the recent file, ending in "/", made when missing.
AnsiString MardoConfigFolder();
constexpr const char* MardoRecentFileName = "Recent_Config.MARDO";

// What the recent file holds: language, COM index, address, transport.
struct TMardoRecent {
    Integer LanguageIndex = 1;
    Integer ComIndex = 0;
    AnsiString Host;
    AnsiString Port;
    bool UseCom = false;
};
// The recent file's bytes (typed values of the object stream); none when
// they are not a whole record.
std::optional<TMardoRecent> ReadMardoRecent(std::string_view bytes);
std::string WriteMardoRecent(const TMardoRecent& recent);

class TMardoConfigForm : public TModalForm {
    Q_OBJECT
public:
    static constexpr Integer Columns = 6;
    static constexpr Integer Rows = 19;
    static constexpr Integer FailedTicksBeforeProbe = 10;

    explicit TMardoConfigForm(QWidget* parent = nullptr);
    ~TMardoConfigForm() override;

    QRadioButton* rbUSB;
    QComboBox* ComCombo;
    QRadioButton* rbNET;
    QLineEdit* IP_Edit;
    QLineEdit* Port_Edit;
    QPushButton* SelectRavlinBtn;
    QPushButton* SpracheBtn;
    QLabel* NoResponseLabel;
    QProgressBar* Progress;
    QLabel* Label1;
    QComboBox* ChannelCombo;
    QComboBox* ModeCombo;
    QComboBox* ParamCombo;
    QComboBox* SourceCombo;
    QComboBox* NameCombo;
    QComboBox* VrefCombo;
    QPushButton* SaveExitBtn;
    QPushButton* ExitBtn;
    QTableWidget* sGrid;
    TClockTimer Timer1;
    TRavlinLink Link;   // to the module

    // The program file's name in capitals is MARDO_CONFIG_TOOL.
    static bool IsStandalone();

    // The dialog's own COM line while the COM radio is chosen; none else.
    TComTransport* Comm() const { return comm_.get(); }
    TRavlin* Module() const { return module_.get(); }
    Integer FailedTicks() const { return failedTicks_; }

    void ChannelComboChange();
    void ComComboChange();
    void ModeComboChange();
    void ParamComboChange();
    void SourceComboChange();
    // Enter in the name box.
    void NameComboKeyDown();
    void NameComboSelect();
    void sGridClick();
    void Timer1Timer();
    void VrefComboSelect();
    void SpracheBtnClick();
    void SelectRavlinBtnClick();
    void rbUSBClick();
    void rbNETClick();
    void SaveExitBtnClick();
    void ExitBtnClick();

    void ConnectNetwork();
    void RefreshGrid();
    void UpdateControls();
    void UpdateEnabled();
    void SetzeSprache();
    void LoadRecentConfig(const AnsiString& fileName);
    bool SaveRecentConfig(const AnsiString& fileName);

protected:
    void BeforeShow() override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();
    // The channel index chosen (0..17), -1 without one.
    Integer Channel() const;
    void FillValueCombo(Integer mode);
    void FillSourceCombo(Integer mode);
    void FillNameSuggestions();
    // Names and reference read with the timer stopped, then the grid.
    void ReadModule();
    void CloseComm();

    TMardo model_;
    std::unique_ptr<TComTransport> comm_;
    std::unique_ptr<TRavlin> module_;
    AnsiString folder_;
    Integer failedTicks_ = 0;
    bool busy_ = false;   // an exchange waits for its reply
};

// The program's one dialog, made on first use and kept to the end.
TMardoConfigForm& MardoConfigForm();
