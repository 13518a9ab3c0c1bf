// The user library's dialog: chooses the library file and lists what it
// exports; its settings button lets the library's own dialog work on the
// component's user values. It holds its own reference to the library while
// it is open.
#pragma once

#include "components/system/BT_DLL.h"
#include "dialogs/ModalForm.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TDLLDlg : public TModalForm {
public:
    static constexpr Integer HelpTopic = 18515;

    explicit TDLLDlg(QWidget* parent = nullptr);
    ~TDLLDlg() override;

    AnsiString FileName;
    long double* UserExt = nullptr;   // the component's user values
    double* UserDbl = nullptr;

    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* Button1;
    QGroupBox* GroupBox1;
    QPlainTextEdit* Memo1;
    QGroupBox* GroupBox2;
    QLabel* Label1;
    QPushButton* DlgBtn;

    void TranslateCaptions();
    void RefreshExports();
    void Button1Click();
    void DlgBtnClick();

protected:
    void BeforeShow() override { RefreshExports(); }
    void done(int result) override;
    bool event(QEvent* event) override;

private:
    void FreeLibrary();
    void* library_ = nullptr;
    TDllExports exports_;
};
