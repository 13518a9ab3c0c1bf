// Choosing a network module: the list of the modules a discovery found, and
// the row of a network module device's settings that runs the discovery and
// fills its host and port rows.
#pragma once

#include "dialogs/ModalForm.h"

class QListWidget;
class QPushButton;
class QLineEdit;
class TPropScrollbox;

class TSelectRavlinDlg : public TModalForm {
    Q_OBJECT
public:
    explicit TSelectRavlinDlg(QWidget* parent = nullptr);

    QListWidget* SelectList;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // OK only while a line is chosen.
    void SelectListClick();
    void SetzeSprache();

protected:
    void BeforeShow() override;
};

// The program's one selection dialog, kept to the end.
TSelectRavlinDlg& SelectRavlinDlg();

// Discovers the modules of the wanted type and lets the user choose one:
// host and port become the chosen module's (true); they stay as they are
// otherwise (false), and so does what the user typed.
bool RavlinSelect(Byte wanted, AnsiString& host, Integer& port);

// The row of a network module's settings that discovers the modules of its
// type and writes the chosen one's host and port into the host and port rows.
class TRavlinSelectRow {
public:
    // Captioned with the settings dialog's caption, showing "Auswählen"
    // ("Select").
    void Add(TPropScrollbox& props, const AnsiString& dialogCaption, Byte type, QLineEdit& host, QLineEdit& port);

private:
    void Select();

    Byte type_ = 0;
    Integer selectResult_ = 0;
    QLineEdit* hostEdit_ = nullptr;
    QLineEdit* portEdit_ = nullptr;
};
