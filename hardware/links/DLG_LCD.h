// The LCD screen editor: the display type, one of the 256 pages, the page's
// program of inserts (add, delete, place at line and column, bind to a value
// input) with a live preview in the display's size, and the small format
// dialog of one insert. The editor works on copies of a device's pages; the
// device's settings dialog takes them over on OK.
#pragma once

#include "dialogs/ModalForm.h"
#include "hardware/links/IO_LCD.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TUCLSpinEdit;

class TLCDDlg;

// The preview: the page's inserts in the display's cells, the selected one
// bold, character 255 as the full block.
class TLCDPreview : public QWidget {
    Q_OBJECT
public:
    explicit TLCDPreview(TLCDDlg& dialog, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TLCDDlg& dialog_;
};

class TLCDDlg : public TModalForm {
    Q_OBJECT
public:
    TLCDDlg();

    QPushButton* OKBtn;
    QPushButton* Button2;
    QGroupBox* LCD;
    QComboBox* TypeCombo;
    QGroupBox* gbDisplay;
    QFrame* Display;
    TLCDPreview* PaintBox1;
    QGroupBox* gb_Screen;
    QComboBox* cbScreen;
    QGroupBox* gbProgramm;
    QListWidget* lbInsertType;
    QToolButton* AddBtn;
    QToolButton* DelBtn;
    QListWidget* lbProgramm;
    QLabel* ZeileLabel;
    QLabel* SpalteLabel;
    TUCLSpinEdit* seZeile;
    TUCLSpinEdit* seSpalte;
    QLabel* ParamLabel;
    QLineEdit* TextEdit;
    QComboBox* cbKanal;
    QPushButton* FormatBtn;
    QCheckBox* cb_clearOnStop;

    std::array<TLCDScreen, LcdScreenCount> Screens;
    Integer DisplayType = 11;   // the type of the preview

    // The chosen page and its selected insert; nullptr when none.
    TLCDScreen* CurrentScreen();
    TInsert* SelectedInsert();

    void Refresh();
    void LoadInsert();
    void AddBtnClick();
    void DelBtnClick();
    void FormatBtnClick();

protected:
    void BeforeShow() override;

private:
    // The texts of the language shown; again when the language has changed.
    void Localize();
    void FormShow();

    Integer localized_ = -1;   // the language of the texts
    bool loading_ = false;     // LoadInsert fills the controls
};

// The number format of one insert.
class TLCDFormatDLG : public TModalForm {
    Q_OBJECT
public:
    explicit TLCDFormatDLG(QWidget* parent);

    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QGroupBox* gbInteger;
    QLabel* StellenLabel;
    TUCLSpinEdit* StellenEdit;
    QLabel* NachkommaLabel;
    TUCLSpinEdit* NachkommaEdit;
    QCheckBox* cbVorzeichen;
    QCheckBox* cbNullen;
    QCheckBox* cbRechtsbuendig;
    QLabel* HTextLabel;
    QLineEdit* HTextEdit;
    QLabel* LTextLabel;
    QLineEdit* LTextEdit;

    // The insert into the controls, enabled as its kind needs; the digits go
    // up to the display's width for bars and texts.
    void LoadInsert(const TInsert& insert, Integer displayType);
    void StoreInsert(TInsert& insert);
};

// The program's one LCD editor, created on first use and kept.
TLCDDlg& LCDDialog();
