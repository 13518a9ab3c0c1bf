// The projector's slide-tray dialog: a list of the picture files with a
// preview, buttons that add, delete and reorder pictures, the element's hint
// and its run-time flag. It works on a copy; the element takes the copy,
// the hint and the flag over on OK.
#pragma once

#include "dialogs/ModalForm.h"

#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TProjektor;

class TProjektor_Dlg : public TModalForm {
    Q_OBJECT
public:
    explicit TProjektor_Dlg(TProjektor& owner);

    std::vector<AnsiString> Pictures;
    AnsiString Hint;
    bool Editable = false;

    QGroupBox* GroupBox1;
    QTableWidget* Grid;
    QPushButton* AddBtn;
    QPushButton* DelBtn;
    QPushButton* UpBtn;
    QPushButton* DownBtn;
    QGroupBox* GroupBox2;
    QLabel* Image1;
    QGroupBox* GroupBox3;
    QLineEdit* HintEdit;
    QCheckBox* cb_Editierbar;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The grid's current row: n for picture n, 0 for none.
    Integer CurrentRow() const;
    void SelectRow(Integer row);

    void AddBtnClick();
    void DelBtnClick();
    void UpBtnClick();
    void DownBtnClick();

    void done(int result) override;

protected:
    void BeforeShow() override;
    bool event(QEvent* event) override;

private:
    void RefreshGrid();
    void UpdateButtons();
    void Preview(Integer row);
    // Swaps the current picture with its neighbour at offset and follows it.
    void MoveCurrent(Integer offset);
};
