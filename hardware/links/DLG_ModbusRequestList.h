// The request-list editor of the Modbus list device: a tree with the device
// presets, the request presets and the request sequence, the connection and
// request panels that edit every selected object at once, preset menus,
// drag and drop between the lists, the "*.mbdef" file dialogs and the test
// window. It edits the lists it is handed in place (the device's own); the
// device's settings dialog undoes everything on Cancel from its snapshot.
#pragma once

#include "dialogs/ModalForm.h"
#include "hardware/links/ModbusRequest.h"

#include <QTreeWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TDlgModbusTest;
class TUCLSpinEdit;

// The tree: drags one node at a time and asks its owner which drops it
// takes; the owner carries them out and rebuilds the tree.
class TModbusRequestTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TModbusRequestTree(QWidget* parent);

    std::function<bool(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> CanDrop;
    std::function<void(QTreeWidgetItem* dragged, QTreeWidgetItem* target)> Drop;

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A drop copies or moves objects itself: the view must never remove the
    // dragged rows.
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

private:
    // The one selected node, when the drag is this tree's own.
    QTreeWidgetItem* Dragged(const QDropEvent& event) const;
    QTreeWidgetItem* Target(const QDropEvent& event) const;
};

class TModbusRequestListDlg : public TModalForm {
    Q_OBJECT
public:
    // What a node of the tree shows.
    enum TNodeKind { DeviceRoot, PresetRoot, SequenceRoot, Device, Preset, Request };

    explicit TModbusRequestListDlg(QWidget* parent = nullptr);
    ~TModbusRequestListDlg() override;

    TModbusRequestTree* Tree;

    QFrame* connectDataPanel;
    QLineEdit* edDeviceName;
    QComboBox* cbConnectType;
    QWidget* TCPPanel;
    QLineEdit* edHost;
    QLineEdit* edPort;
    QLineEdit* edConnectTimeout;
    QWidget* RTUPanel;
    QComboBox* cbCOM;
    QComboBox* cbBaud;
    QComboBox* cbDataBits;
    QComboBox* cbParity;
    QComboBox* cbStopBits;
    QComboBox* cbFlowControl;
    QCheckBox* cbChecksum;
    QPushButton* btnConnectPreset;
    QMenu* ConnectPresetMenu;

    QFrame* RequestPanel;
    QLineEdit* edRequestName;
    QLabel* IDLabel;
    QComboBox* cbRequestFunction;
    QComboBox* cbVarType;
    QCheckBox* cbByteSwap;
    QCheckBox* cbWordSwap;
    QLineEdit* edStartRegister;
    QCheckBox* cbAddrOffset;
    TUCLSpinEdit* spinNumVars;
    QLineEdit* edUnitID;
    QLineEdit* edWriteValue;
    QComboBox* cbFormat;
    QLineEdit* edTimeout;
    QLineEdit* edPause;
    QPushButton* btnPatchPreset;
    QMenu* PatchPresetMenu;

    QToolButton* btnNew;
    QToolButton* btnCopy;
    QToolButton* btnDelete;
    QToolButton* BtnUp;
    QToolButton* btnDown;
    QToolButton* btnExport;
    QToolButton* btnOpen;
    QToolButton* btnImport;
    QToolButton* btnTest;
    QToolButton* btnHelp;
    QLabel* LabelMultiEdit;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    TDlgModbusTest* TestDlg;

    // The lists the next showing edits, in place.
    void SetLists(TModbusConnectDataList& devices, TModbusRequestList& presets, TModbusRequestList& sequence);
    // The tree anew from the lists; the given objects (else the one that was
    // selected, else the sequence root) are selected again.
    void RebuildTree(const std::vector<const void*>& select = {});
    // The node of an object (or, for nullptr, of a root), or nullptr.
    QTreeWidgetItem* NodeOf(TNodeKind kind, const void* object) const;
    static TNodeKind KindOf(const QTreeWidgetItem* node);

    // The dialogs' start folder, created when missing.
    static AnsiString DefaultFolder();

    // Forgets the lists whatever closed the form: they belong to a device
    // that may be freed before the next showing.
    void done(int result) override;

protected:
    void BeforeShow() override;

private:
    // A text of the form in the three languages, shown anew at each showing.
    struct TLocalText {
        QWidget* Widget;
        bool Hint;   // the tool tip, else the caption
        const char* German;
        const char* English;
        const char* French;
    };
    void ShowText(const TLocalText& text);
    void Remember(TLocalText text);
    template <class W>
    W* Say(W* widget, const char* german, const char* english, const char* french)
    {
        Remember({widget, false, german, english, french});
        return widget;
    }
    void SayHint(QWidget* widget, const char* german, const char* english, const char* french)
    {
        Remember({widget, true, german, english, french});
    }

    void BuildConnectionPanel();
    void BuildRequestPanel();
    void BuildToolBar();
    void ConnectEdits();

    std::vector<QTreeWidgetItem*> SelectedNodes() const;
    QTreeWidgetItem* CurrentNode() const;
    // Panels, buttons and menus for the selection; the edit the user is
    // typing in keeps its text.
    void ShowSelection(const QWidget* typing = nullptr);
    void FillConnection(const TModbusConnectData& connection, const QWidget* typing);
    void FillRequest(const TModbusRequest& request, const QWidget* typing);
    void RebuildPresetMenus();

    void ApplyToRequests(const QWidget* source, const std::function<void(TModbusRequest&)>& change);
    void ApplyToConnections(const QWidget* source, const std::function<void(TModbusConnectData&)>& change);

    void NewClick();
    void CopyClick();
    void DeleteClick();
    void MoveClick(int by);
    void SaveClick();
    void LoadClick(bool replace);
    void TestClick();
    void PickDevicePreset(std::size_t index);
    void PickRequestPreset(std::size_t index);

    bool CanDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) const;
    void Drop(QTreeWidgetItem* dragged, QTreeWidgetItem* target);

    TModbusConnectDataList* devices_ = nullptr;
    TModbusRequestList* presets_ = nullptr;
    TModbusRequestList* sequence_ = nullptr;
    // The selected nodes in the order they were selected.
    std::vector<QTreeWidgetItem*> selectionOrder_;
    // The edits of numbers, checked at OK.
    std::vector<QLineEdit*> numberEdits_;
    // The number edit being typed in and what its fields held before.
    struct TTyping {
        using TField = std::pair<Integer*, Integer>;
        QLineEdit* Edit = nullptr;
        std::vector<TField> Before;
        std::vector<std::pair<AnsiString*, AnsiString>> TextsBefore;   // the write values
    };
    TTyping typing_;
    bool filling_ = false;
    // Controls hidden by the functions of the selected requests.
    std::vector<QWidget*> formatRow_, varTypeRow_, countRow_, writeRow_;
    std::vector<TLocalText> texts_;
};

// The program's one request-list editor, created on first use and kept.
TModbusRequestListDlg& ModbusRequestListDlg();
