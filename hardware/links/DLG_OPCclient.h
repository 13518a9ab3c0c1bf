// The settings of the OPC clients: the host, the OPC servers registered on
// it, the update rate, the server's items and the ordered list of the items
// the device uses. A form of its own: of the shared dialog it keeps only the
// OK and Cancel buttons and the help, its sheet stays hidden and empty.
#pragma once

#include "dialogs/DLG_Default.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TUCLSpinEdit;

class TOPCclientDlg : public TDefault_Dlg {
    Q_OBJECT
public:
    static constexpr int FormWidth = 600;
    static constexpr int ListsBottom = 380;   // the buttons begin below

    explicit TOPCclientDlg(QWidget* parent = nullptr);

    QGroupBox* HostGroup;
    QLineEdit* HostEdit;
    QPushButton* BrowseBtn;
    QGroupBox* ServerGroup;
    QComboBox* cbServers;
    QLabel* RateLabel;
    TUCLSpinEdit* seUpdateRate;
    QGroupBox* ItemsGroup;
    QListWidget* lbItems;
    QGroupBox* UsedGroup;
    QListWidget* lbUsedItems;
    QPushButton* AddBtn;
    QPushButton* DelBtn;
    QPushButton* ClearBtn;
    QPushButton* UpBtn;
    QPushButton* DownBtn;

    // The servers of the host in HostEdit into cbServers, keeping its text.
    void ListServers();
    // The available items of the server in cbServers.
    void BrowseServer();
    void BrowseComputer();
    void ServerChosen();
    void AddItem();
    void DeleteItem();
    void ClearItems();
    void MoveItem(int by);
    void UpdateButtons();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowTexts();
};
