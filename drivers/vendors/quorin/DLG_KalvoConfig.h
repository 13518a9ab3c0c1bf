// The Kalvo module's configuration dialog: one channel at a time (mode,
// name, alarm, limits, scaling, reference), what the limits mean in sensor
// units and module counts, the upload to a module on a COM port, files and
// the dialog's own language switch (German, English). The serial device
// shows the program's one form; the same form is the "Kalvo_Config" tool.
#pragma once

#include "dialogs/ModalForm.h"
#include "drivers/vendors/quorin/KalvoConfig.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class TUCLSpinEdit;

class TKalvoConfigForm : public TModalForm {
    Q_OBJECT
public:
    explicit TKalvoConfigForm(QWidget* parent = nullptr);

    TKalvoConfig Config;

    QComboBox* channel_combo;
    QComboBox* Mode_Combo;
    QLineEdit* Name_Edit;
    QComboBox* Alarm_Combo;
    QComboBox* cbAlarmMode;
    QLineEdit* High_Edit;
    QLineEdit* Low_Edit;
    QLabel* HighUnit_Label;
    QLabel* LowUnit_Label;
    QLabel* HighLimitLabel;
    QLabel* LowLimitLabel;
    QLineEdit* Factor_Edit;
    QLineEdit* Offset_Edit;
    QLineEdit* SensUnit_Edit;
    QLabel* LowRangeLabel;
    QLabel* HighRangeLabel;
    QLabel* RangeLabel;
    QComboBox* VRefCombo;
    TUCLSpinEdit* VrefSpin;
    QListWidget* lbChannelSelect;
    QListWidget* TerminalLegend;
    QProgressBar* Progress;
    QPushButton* UploadBtn;
    TUCLSpinEdit* com_Spin;
    QComboBox* cbSprache;
    QComboBox* cbMemSel;
    QLabel* ConnectLabel;
    QPushButton* LoadBtn;
    QPushButton* SaveBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QGroupBox* ChannelGroup;
    QGroupBox* AlarmGroup;
    QGroupBox* LimitsGroup;
    QGroupBox* SensorGroup;
    QGroupBox* VrefGroup;
    QGroupBox* UploadGroup;

    // The program file is the tool's: it uploads on OK and closes itself.
    bool IsStandalone() const;
    Integer Channel() const;

    void channel_comboChange();
    void lbChannelSelectClick(Integer line);
    // byUser: the person chose the mode, so the channel takes its defaults.
    void Mode_ComboChange(bool byUser);
    void VRefComboChange();
    void cbSpracheChange();
    virtual void UpdateGroups();
    virtual void ShowChannel();
    void UpdateLabels();
    virtual void SetzeSprache();
    virtual bool UploadToDevice();
    void OKBtnClick();
    void CancelBtnClick();
    void SaveBtnClick();
    void LoadBtnClick();
    // The recent file is a convenience: its failed save shows no message;
    // the caller that tells one gets the system's reason.
    bool SaveToFile(const AnsiString& fileName, QString* reason = nullptr);
    // A damaged file is shown and changes nothing.
    bool LoadFromFile(const AnsiString& fileName);
    // The folder of the recent file and the file dialogs.
    virtual AnsiString ConfigFolder() const;

protected:
    // For a form built on this one: it reads its own recent file.
    TKalvoConfigForm(QWidget* parent, const char* toolName);
    // The recent file of ConfigFolder, when there is one; errors ignored.
    void LoadRecent();
    void BeforeShow() override;
    virtual TKalvoFileTrailer Trailer() const;
    virtual void TakeTrailer(const TKalvoFileTrailer& trailer);
    // The line of a channel in lbChannelSelect.
    virtual AnsiString SelectLine(Integer channel) const;
    virtual AnsiString FormCaption() const;
    // The name the save dialog proposes.
    virtual AnsiString ProposedFileName() const { return {}; }
    void UploadProgress();
    void FillModeCombo();
    void EditChanged(QLineEdit* edit);

    QLabel* ModeLabel;
    QLabel* NameLabel;
    QLabel* ConditionLabel;
    QLabel* HighLabel;
    QLabel* LowLabel;
    QLabel* UnitLabel;
    QLabel* FactorLabel;
    QLabel* OffsetLabel;
    QLabel* SelectLabel;
    QLabel* LanguageLabel;
    QLabel* ComLabel;

private:
    // The channel's numbers as they were when the typing into a number edit
    // began, which a refused text leaves.
    struct TTyping {
        QLineEdit* Edit = nullptr;
        Integer Channel = -1;
        double HighLimit = 0, LowLimit = 0;
        float Factor = 0, Offset = 0;
    };

    const char* toolName_;
    bool showing_ = false;   // ShowChannel fills the controls
    TTyping typing_;
};

// The program's one form, made on first use and kept to the end.
TKalvoConfigForm& KalvoConfigForm();
