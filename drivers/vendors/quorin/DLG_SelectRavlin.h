// Choosing a network module: the list of the modules a discovery found, and
// the address rows every network module device shows in its settings (host,
// port and the button that runs the discovery and fills them).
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
// host and port become the chosen module's; they stay as they are otherwise.
void RavlinSelect(Byte wanted, AnsiString& host, Integer& port);

// The address rows of a network module device while its settings are open:
// edit copies of host and port that OK writes back and Apply hands over.
class TRavlinAddressRows {
public:
    // Heading "UDP", "IP / Host", "Port" and the select row, captioned with
    // the settings dialog's caption; the select row discovers modules of type.
    void Add(TPropScrollbox& props, const AnsiString& dialogCaption, Byte type, const AnsiString& host, Integer port);
    // The edits' texts: the host as written, the port as a decimal number
    // (37155 when it is none).
    void Apply(AnsiString& host, Integer& port) const;

private:
    void Select();

    Byte type_ = 0;
    AnsiString host_;
    AnsiString port_;
    Integer selectResult_ = 0;
    QLineEdit* hostEdit_ = nullptr;
    QLineEdit* portEdit_ = nullptr;
};
