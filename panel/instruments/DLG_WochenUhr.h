// The settings of the week and the day timer: text and background colour
// with a preview, the switching times (editor, sorted list, add, delete,
// delete all), the hint and the run-time flag. The dialog works on copies of
// the element's switching times; OK hands them back and resyncs.
#pragma once

#include "dialogs/DLG_Frame.h"
#include "dialogs/ModalForm.h"
#include "panel/instruments/FP_WochenSchaltuhr.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TUCLSpinEdit;

class TWochenUhr_Dlg : public TModalForm {
    Q_OBJECT
public:
    using TShape = TPanelDlg::TShape;

    explicit TWochenUhr_Dlg(QWidget* parent = nullptr);

    // The dialog's copies of the switching times.
    std::vector<TSchaltZeit> Zeiten;
    Integer HelpTopic = 18215;

    QGroupBox* GroupBox1;       // "Farben"
    TShape* S_Zeichen;
    TShape* S_BK;
    QGroupBox* GroupBox2;       // "Vorschau"
    QWidget* S_Vorschau;
    QLabel* L_Vorschau;
    QLabel* L_Vorschau2;
    QGroupBox* GroupBox3;       // "Schaltzeiten"
    TUCLSpinEdit* STD;
    TUCLSpinEdit* MIN;
    TUCLSpinEdit* SEK;
    QComboBox* TagCombo;
    QRadioButton* RB_Ein;
    QRadioButton* RB_Aus;
    QPushButton* NeuBtn;
    QPushButton* DeleteBtn;
    QPushButton* DeleteAllBtn;
    QListWidget* ZeitenListbox;
    QGroupBox* GroupBox4;       // "Hinweistext"
    QLineEdit* HintEdit;
    QCheckBox* cb_Editierbar;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The element's values into the dialog.
    void Open(const TWochenSchaltuhr& element);
    // The dialog's values into the element (after OK).
    void Apply(TWochenSchaltuhr& element) const;

    void RefreshList();
    void NeuBtnClick();
    void ZeitenListboxClick();
    // The editor changed: the selected entry takes its values.
    void STDChange();
    void DeleteBtnClick();
    void DeleteAllBtnClick();

protected:
    void BeforeShow() override;
    bool event(QEvent* event) override;

private:
    // The entry the editor describes.
    TSchaltZeit EditorEntry() const;
    void ShowPreview();
    // The position of the entry marked Selected, -1 for none.
    Integer SelectedIndex() const;

    bool weekly_ = true;
    bool loading_ = false;
};
