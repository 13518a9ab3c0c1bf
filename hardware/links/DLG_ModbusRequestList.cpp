/*
 * Edits three Modbus lists in one tree: device presets, request presets and the request sequence.
 * SetLists lends the lists, BeforeShow builds the tree from them, and done() lets them go again.
 * Each child node carries its kind and the raw address of its list object, so code that adds,
 * removes or reorders objects calls RebuildTree afterwards. An edit goes through ApplyToRequests
 * or ApplyToConnections into the selected objects, and ShowSelection then refills the fields.
 * While filling_ is set, signals raised by the program's own filling are not taken for edits.
 */
#include "hardware/links/DLG_ModbusRequestList.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "dialogs/Props.h"
#include "hardware/framework/SerialInterface.h"
#include "hardware/links/DLG_ModbusTest.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/HtmlHelp.h"
#include "platform/NumberText.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each node stores its TNodeKind under the first role and the address of its list object under the
// second. The three roots store address 0, which is how NodeOf tells them from the entries.
constexpr int KindRole = Qt::UserRole;
constexpr int ObjectRole = Qt::UserRole + 1;
// The Modbus page of the program's help.
constexpr Integer ModbusHelpContext = 36010;

// The one shared form, made by the first call of ModbusRequestListDlg() and set back to null by
// its destructor.
TModbusRequestListDlg* Instance = nullptr;

QString Q(const AnsiString& text)
{
    return AnsiToQString(text);
}

AnsiString A(const QString& text)
{
    return QStringToAnsi(text);
}

// The order of the items matters: for most combos here the index of the chosen item is what the
// request or connection stores.
void AddItems(QComboBox* combo, const std::vector<AnsiString>& items)
{
    for (const AnsiString& item : items)
        combo->addItem(Q(item));
}

// Functions whose requests carry a variable type (and a decimal result):
// codes 3, 4, 6 and 16.
bool HasVarType(Byte functionIndex)
{
    // The index is the position in cbRequestFunction, not the function code: index 2 is code 3, 3
    // is 4, 5 is 6 and 7 is 16. A change in the order of that combo must be followed here.
    return functionIndex == 2 || functionIndex == 3 || functionIndex == 5 || functionIndex == 7;
}

// An edit's number, from 0 to what the field can hold (and the file can
// store); nothing for any other text, which the requests never take: a unit
// read as 0 would send a request to every unit on the line.
std::optional<Integer> NumberOf(const QLineEdit* edit, Integer max)
{
    const auto value = ReadTypedWhole(A(edit->text()), 0, max);
    return value ? std::optional<Integer>(static_cast<Integer>(*value)) : std::nullopt;
}

// A number edit whose text the requests did not take shows it in red until
// a number is typed or the selection is shown anew.
void MarkRefused(QLineEdit* edit, bool refused)
{
    QPalette palette = edit->palette();
    // The normal colour comes from the application's palette, because the edit's own palette may
    // still hold the red of an earlier refusal.
    palette.setColor(QPalette::Text, refused ? QColor(Qt::red) : QApplication::palette(edit).color(QPalette::Text));
    edit->setPalette(palette);
    // The property is what done() asks before it lets OK close the editor; the colour is only for
    // the user.
    edit->setProperty("refused", refused);
}

// Leaves the edit the user is typing in alone, so its text and caret stay as they are. Equal texts
// are not set again either, since setText would move the caret to the end.
void SetText(QLineEdit* edit, const AnsiString& text, const QWidget* typing)
{
    const QString q = Q(text);
    if (edit != typing && edit->text() != q)
        edit->setText(q);
}

// A number written by the program is valid by itself, so the red mark goes. In the edit being
// typed in, both the text and the mark stay as its own handler left them.
void SetNumber(QLineEdit* edit, Integer value, const QWidget* typing)
{
    SetText(edit, std::to_string(value), typing);
    if (edit != typing)
        MarkRefused(edit, false);
}

QLabel* NewLabel(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// Returns the widget with its own type, so it can be made, named and assigned in one expression.
template <class W>
W* Named(W* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// Null for a root. Otherwise an address that is good only as long as the list still holds the
// object, so nodes must be cleared before or right after an object is freed, without following the
// pointer.
const void* ObjectOf(const QTreeWidgetItem* node)
{
    return reinterpret_cast<const void*>(node->data(0, ObjectRole).value<quintptr>());
}

// For Request and Preset nodes only, as both lists hold TModbusRequest objects. The cast checks
// nothing, so ask KindOf first.
TModbusRequest* RequestOf(const QTreeWidgetItem* node)
{
    return const_cast<TModbusRequest*>(static_cast<const TModbusRequest*>(ObjectOf(node)));
}

// For Device nodes only. A Request node has a connection too, but that is reached through
// RequestOf(node)->Connection.
TModbusConnectData* DeviceOf(const QTreeWidgetItem* node)
{
    return const_cast<TModbusConnectData*>(static_cast<const TModbusConnectData*>(ObjectOf(node)));
}

} // namespace

// ---- The tree -------------------------------------------------------------------

TModbusRequestTree::TModbusRequestTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName("Tree");
    setHeaderHidden(true);
    // Several nodes can be selected at once; an edit then goes to all of them that have the field.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A copy leaves the dragged node where it is. After a move action the view would remove the
    // node itself, while here only the dialog's Drop changes the lists and then rebuilds the tree.
    setDefaultDropAction(Qt::CopyAction);
}

namespace {

// The single format this tree offers and accepts. A drag from elsewhere has no data under it and
// so fails the comparison in Dragged.
const QString NodeFormat = QStringLiteral("application/x-zentrika-modbus-node");

// Marks a drag as one of this tree in this process: the drop acts on the
// tree's own selection.
QByteArray DragMark(const QTreeWidget* tree)
{
    // Process id and tree address, joined by a colon. The address alone would not do: another
    // running copy of the program could have its tree at the same address.
    return QByteArray::number(QCoreApplication::applicationPid()) + ":" +
           QByteArray::number(reinterpret_cast<quintptr>(tree));
}

} // namespace

QStringList TModbusRequestTree::mimeTypes() const
{
    return {NodeFormat};
}

QMimeData* TModbusRequestTree::mimeData(const QList<QTreeWidgetItem*>&) const
{
    // The nodes themselves are not packed, just the mark; the drop finds the dragged node through
    // the selection. The caller takes ownership of the returned object.
    auto* data = new QMimeData;
    data->setData(NodeFormat, DragMark(this));
    return data;
}

// The node being dragged, or null if the drag is not from this very tree or if the selection is
// not exactly one node. Data missing under NodeFormat reads as an empty array, which never equals
// the mark.
QTreeWidgetItem* TModbusRequestTree::Dragged(const QDropEvent& event) const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.size() != 1 || !event.mimeData() || event.mimeData()->data(NodeFormat) != DragMark(this))
        return nullptr;
    return selected.front();
}

// Null when the pointer is over the empty part of the tree, which the move and drop handlers
// refuse.
QTreeWidgetItem* TModbusRequestTree::Target(const QDropEvent& event) const
{
    return itemAt(event.position().toPoint());
}

void TModbusRequestTree::startDrag(Qt::DropActions supportedActions)
{
    // Only one node at a time, and never a root.
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // A root is a top-level item and so has no parent.
    if (selected.size() == 1 && selected.front()->parent())
        QTreeWidget::startDrag(supportedActions);
}

void TModbusRequestTree::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the source is judged here. Whether the node under the pointer takes it is asked anew on
    // each move, since that answer changes from node to node.
    if (Dragged(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TModbusRequestTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeWidgetItem* dragged = Dragged(*event);
    QTreeWidgetItem* target = Target(*event);
    // CanDrop is a callback the dialog sets; without it every drop is refused.
    if (dragged && target && CanDrop && CanDrop(dragged, target)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TModbusRequestTree::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* dragged = Dragged(*event);
    QTreeWidgetItem* target = Target(*event);
    // The conditions are tested again, so Drop is not called for a pair that CanDrop refuses. The
    // base class handler is not called, so Qt adds or moves no items on its own.
    if (!dragged || !target || !CanDrop || !CanDrop(dragged, target)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The callback rebuilds the tree and thereby deletes both items: neither pointer may be used
    // after it.
    if (Drop)
        Drop(dragged, target);
}

// ---- The editor -------------------------------------------------------------------

TModbusRequestListDlg::TModbusRequestListDlg(QWidget* parent) : TModalForm(parent)
{
    setObjectName("ModbusRequestListDlg");
    SetFormFont(*this, "MS Sans Serif", -11);
    SetCaption("Modbus");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Tree = new TModbusRequestTree(this);
    Tree->setMinimumWidth(240);
    // The tree knows nothing of the lists. What may be dropped where, and what a drop does, is
    // decided by the dialog's methods of the same names.
    Tree->CanDrop = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) { return CanDrop(dragged, target); };
    Tree->Drop = [this](QTreeWidgetItem* dragged, QTreeWidgetItem* target) { Drop(dragged, target); };
    // Keeps selectionOrder_ in the order in which nodes were selected, which selectedItems() does
    // not promise. Selecting A, then C, then B gives A, C, B; deselecting C leaves A, B. The order
    // is kept up even while filling_ is set; just the display waits.
    connect(Tree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection&, const QItemSelection&) {
                const QList<QTreeWidgetItem*> selected = Tree->selectedItems();
                // Deselected nodes go first, so one that is selected again later is put at the
                // end.
                std::erase_if(selectionOrder_, [&selected](QTreeWidgetItem* node) { return !selected.contains(node); });
                for (QTreeWidgetItem* node : selected)
                    if (std::find(selectionOrder_.begin(), selectionOrder_.end(), node) == selectionOrder_.end())
                        selectionOrder_.push_back(node);
                if (!filling_)
                    ShowSelection();
            });
    // The panels show the current node, and that can change while the selection stays as it is, so
    // this signal is needed besides the one above.
    connect(Tree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!filling_)
            ShowSelection();
    });

    BuildToolBar();
    BuildConnectionPanel();
    BuildRequestPanel();
    // Only after the tool bar and both panels are built. Adding the first item to a combo already
    // emits currentIndexChanged; connected earlier, that would run ShowSelection while some of its
    // widgets did not exist yet.
    ConnectEdits();

    btnOK = Named(new QPushButton("OK", this), "btnOK");
    btnOK->setDefault(true);
    SetModalResult(btnOK, mrOk);
    btnCancel = Say(Named(new QPushButton(this), "btnCancel"), "&Abbrechen", "&Cancel", "&Annuler");
    SetModalResult(btnCancel, mrCancel);

    TestDlg = new TDlgModbusTest(this);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    for (QToolButton* button : {btnNew, btnCopy, btnDelete, BtnUp, btnDown}) {
        tools->addWidget(button);
    }
    tools->addSpacing(10);
    for (QToolButton* button : {btnExport, btnOpen, btnImport})
        tools->addWidget(button);
    tools->addSpacing(10);
    tools->addWidget(btnTest);
    tools->addWidget(btnHelp);
    tools->addSpacing(16);
    tools->addWidget(LabelMultiEdit);
    tools->addStretch();

    auto* panels = new QVBoxLayout;
    panels->addWidget(connectDataPanel);
    panels->addWidget(RequestPanel);
    // Takes up the spare height, so the panels stay at the top when one of them is hidden.
    panels->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(Tree, 1);
    middle->addLayout(panels, 2);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(780, 560);
}

TModbusRequestListDlg::~TModbusRequestListDlg()
{
    // Another object of this class may be destroyed while the shared one lives on, hence the
    // comparison. Without the reset the next ModbusRequestListDlg() would return a freed form.
    if (Instance == this)
        Instance = nullptr;
}

void TModbusRequestListDlg::BuildToolBar()
{
    // Makes one button with its icon, object name and a hint in three languages. The buttons have
    // no caption, so the hint is the only text that explains them.
    const auto tool = [this](const char* name, QStyle::StandardPixmap icon, const char* german,
                             const char* english, const char* french) {
        auto* button = Named(new QToolButton(this), name);
        button->setIcon(style()->standardIcon(icon));
        button->setIconSize(QSize(20, 20));
        button->setAutoRaise(true);
        SayHint(button, german, english, french);
        return button;
    };
    // Throughout the dialog, texts with letters beyond ASCII are written with _ansi and plain
    // ASCII texts without it. A new caption needs the same care.
    btnNew = tool("btnNew", QStyle::SP_FileIcon, "Neuer Listeneintrag", "NEW List Entry", "Nouvelle entrée"_ansi);
    btnCopy = tool("btnCopy", QStyle::SP_FileLinkIcon, "Duplizieren", "Dublicate", "Dupliquer");
    btnDelete = tool("btnDelete", QStyle::SP_TrashIcon, "Löschen"_ansi, "Delete", "Supprimer");
    BtnUp = tool("BtnUp", QStyle::SP_ArrowUp, "Aufwärts"_ansi, "Up", "Monter");
    btnDown = tool("btnDown", QStyle::SP_ArrowDown, "Abwärts"_ansi, "Down", "Descendre");
    btnExport = tool("btnExport", QStyle::SP_DialogSaveButton, "Speichern in Datei", "Save to File", "Enregistrer dans un fichier");
    btnOpen = tool("btnOpen", QStyle::SP_DialogOpenButton, "Aus Datei laden", "Load from File", "Charger depuis un fichier");
    btnImport = tool("btnImport", QStyle::SP_FileDialogNewFolder, "Datei importieren", "Import File", "Importer un fichier");
    btnTest = tool("btnTest", QStyle::SP_MediaPlay, "Ablaufsequenz testen", "Test Sequence", "Tester la séquence"_ansi);
    btnHelp = tool("btnHelp", QStyle::SP_MessageBoxQuestion, "Hilfe", "Help", "Aide");

    LabelMultiEdit = Say(Named(new QLabel(this), "LabelMultiEdit"), "  MULTI-EDIT!  ", "  MULTI-EDIT!  ", "  MULTI-ÉDITION !  "_ansi);
    // A label does not paint its own background by default; without this the red Window colour set
    // below would not be seen.
    LabelMultiEdit->setAutoFillBackground(true);
    QPalette alarm = LabelMultiEdit->palette();
    alarm.setColor(QPalette::Window, Qt::red);
    alarm.setColor(QPalette::WindowText, Qt::white);
    LabelMultiEdit->setPalette(alarm);
    QFont bold = LabelMultiEdit->font();
    bold.setBold(true);
    LabelMultiEdit->setFont(bold);
    // ShowSelection shows it while several nodes of one kind are selected.
    LabelMultiEdit->hide();

    connect(btnNew, &QToolButton::clicked, this, [this] { NewClick(); });
    connect(btnCopy, &QToolButton::clicked, this, [this] { CopyClick(); });
    connect(btnDelete, &QToolButton::clicked, this, [this] { DeleteClick(); });
    connect(BtnUp, &QToolButton::clicked, this, [this] { MoveClick(-1); });
    connect(btnDown, &QToolButton::clicked, this, [this] { MoveClick(1); });
    connect(btnExport, &QToolButton::clicked, this, [this] { SaveClick(); });
    // Both buttons read the same kind of file: open replaces the three lists, import appends to
    // them.
    connect(btnOpen, &QToolButton::clicked, this, [this] { LoadClick(true); });
    connect(btnImport, &QToolButton::clicked, this, [this] { LoadClick(false); });
    connect(btnTest, &QToolButton::clicked, this, [this] { TestClick(); });
    connect(btnHelp, &QToolButton::clicked, this, [] { ShowHelpTopic(ModbusHelpContext); });
}

void TModbusRequestListDlg::BuildConnectionPanel()
{
    // Rows 1 and 2 of the grid hold the TCP and the serial settings. Both are built here, and
    // FillConnection shows the one that fits the connection's kind.
    connectDataPanel = Named(new QFrame(this), "connectDataPanel");
    connectDataPanel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(connectDataPanel);
    edDeviceName = Named(new QLineEdit(connectDataPanel), "edDeviceName");
    cbConnectType = Named(new QComboBox(connectDataPanel), "cbConnectType");
    // The index is stored as Kind: choosing RTU stores 1. RTU and ASCII share the serial panel.
    AddItems(cbConnectType, {"TCP", "RTU", "ASCII"});
    btnConnectPreset = Say(Named(new QPushButton(connectDataPanel), "btnConnectPreset"), "Auswahl...", "Presets...", "Modèles..."_ansi);
    SayHint(btnConnectPreset, "Gerät wählen..."_ansi, "Pick device...", "Choisir un appareil...");
    // Empty for now: RebuildPresetMenus fills it from the device presets each time the selection
    // is shown.
    ConnectPresetMenu = Named(new QMenu(btnConnectPreset), "ConnectPresetMenu");
    btnConnectPreset->setMenu(ConnectPresetMenu);
    grid->addWidget(Say(new QLabel(connectDataPanel), "Gerätename:"_ansi, "Device Name:", "Nom de l'appareil :"), 0, 0);
    grid->addWidget(edDeviceName, 0, 1);
    grid->addWidget(cbConnectType, 0, 2);
    grid->addWidget(btnConnectPreset, 0, 3);

    TCPPanel = Named(new QWidget(connectDataPanel), "TCPPanel");
    auto* tcp = new QGridLayout(TCPPanel);
    tcp->setContentsMargins(0, 0, 0, 0);
    edHost = Named(new QLineEdit(TCPPanel), "edHost");
    edPort = Named(new QLineEdit(TCPPanel), "edPort");
    edConnectTimeout = Named(new QLineEdit(TCPPanel), "edConnectTimeout");
    // Five digits are enough for 65535, though 70000 fits as well; the handler set up in
    // ConnectEdits refuses that one.
    edPort->setMaxLength(5);
    tcp->addWidget(NewLabel("Host:", TCPPanel), 0, 0);
    tcp->addWidget(edHost, 0, 1, 1, 2);
    tcp->addWidget(NewLabel("Port:", TCPPanel), 1, 0);
    tcp->addWidget(edPort, 1, 1);
    tcp->addWidget(Say(new QLabel(TCPPanel), "Auf Verbindung warten:", "Connect Timeout:", "Délai de connexion :"_ansi),
                   2, 0);
    tcp->addWidget(edConnectTimeout, 2, 1);
    tcp->addWidget(NewLabel("ms", TCPPanel), 2, 2);
    tcp->setColumnStretch(2, 1);
    grid->addWidget(TCPPanel, 1, 0, 1, 4);

    RTUPanel = Named(new QWidget(connectDataPanel), "RTUPanel");
    auto* rtu = new QGridLayout(RTUPanel);
    rtu->setContentsMargins(0, 0, 0, 0);
    cbCOM = Named(new QComboBox(RTUPanel), "cbCOM");
    // The entry for no port takes index 0, so that index and port number agree: COM7 is item 7. An
    // entry put in front would shift every stored ComNumber.
    cbCOM->addItem(Q(Translate("Kein")));
    for (int n = 1; n <= 99; ++n)
        cbCOM->addItem(QString("COM%1").arg(n));
    cbBaud = Named(new QComboBox(RTUPanel), "cbBaud");
    AddItems(cbBaud, BaudRateList());
    cbDataBits = Named(new QComboBox(RTUPanel), "cbDataBits");
    AddItems(cbDataBits, DataBitsList());
    cbParity = Named(new QComboBox(RTUPanel), "cbParity");
    AddItems(cbParity, ParityList());
    cbStopBits = Named(new QComboBox(RTUPanel), "cbStopBits");
    AddItems(cbStopBits, StopBitsList());
    cbFlowControl = Named(new QComboBox(RTUPanel), "cbFlowControl");
    AddItems(cbFlowControl, {"None", "RTS / CTS", "DTR / DSR"});
    cbChecksum = Say(Named(new QCheckBox(RTUPanel), "cbChecksum"), "Prüfsumme"_ansi, "Checksum", "Somme de contrôle"_ansi);
    rtu->addWidget(NewLabel("COM:", RTUPanel), 0, 0);
    rtu->addWidget(cbCOM, 0, 1);
    rtu->addWidget(NewLabel("Baud:", RTUPanel), 0, 2);
    rtu->addWidget(cbBaud, 0, 3);
    rtu->addWidget(Say(new QLabel(RTUPanel), "Datenbits:", "Data Bits:", "Bits de données :"_ansi), 1, 0);
    rtu->addWidget(cbDataBits, 1, 1);
    rtu->addWidget(Say(new QLabel(RTUPanel), "Parität:"_ansi, "Parity:", "Parité :"_ansi), 1, 2);
    rtu->addWidget(cbParity, 1, 3);
    rtu->addWidget(Say(new QLabel(RTUPanel), "Stoppbits:", "Stop Bits:", "Bits d'arrêt :"_ansi), 2, 0);
    rtu->addWidget(cbStopBits, 2, 1);
    rtu->addWidget(Say(new QLabel(RTUPanel), "Flusskontrolle:", "Flow Control:", "Contrôle de flux :"_ansi), 2, 2);
    rtu->addWidget(cbFlowControl, 2, 3);
    rtu->addWidget(cbChecksum, 3, 1, 1, 3);
    grid->addWidget(RTUPanel, 2, 0, 1, 4);
    grid->setColumnStretch(1, 1);
}

void TModbusRequestListDlg::BuildRequestPanel()
{
    RequestPanel = Named(new QFrame(this), "RequestPanel");
    RequestPanel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(RequestPanel);
    QWidget* p = RequestPanel;
    // The row being filled. The last widget added to a row moves it on with row++, so the caption,
    // which goes in first, finds the same row as its field.
    int row = 0;
    // Puts a caption in column 0 of the current row and returns it, so that rows which are hidden
    // at times can keep caption and field together. With one text given, the caption is the same
    // in all languages.
    const auto label = [&](const char* german, const char* english = nullptr, const char* french = nullptr) {
        QLabel* caption = english ? Say(new QLabel(p), german, english, french) : new QLabel(german, p);
        grid->addWidget(caption, row, 0);
        return caption;
    };

    label("Name der Abfrage:", "Request Name:", "Nom de la requête :"_ansi);
    edRequestName = Named(new QLineEdit(p), "edRequestName");
    IDLabel = Named(new QLabel(p), "IDLabel");
    grid->addWidget(edRequestName, row, 1);
    grid->addWidget(IDLabel, row++, 2);

    label("Funktion:", "Function:", "Fonction :");
    cbRequestFunction = Named(new QComboBox(p), "cbRequestFunction");
    // The index is stored as FunctionIndex and is what HasVarType tests, so entries must not be
    // reordered or inserted by themselves.
    AddItems(cbRequestFunction, {"READ COILS (01)", "READ DISCRETE INPUTS (02)", "READ HOLDING REGISTERS (03)",
                                 "READ INPUT REGISTERS (04)", "WRITE SINGLE COIL (05)", "WRITE SINGLE REGISTER (06)",
                                 "WRITE MULTIPLE COILS (15)", "WRITE MULTIPLE REGISTERS (16)"});
    btnPatchPreset = Say(Named(new QPushButton(p), "btnPatchPreset"), "Auswahl...", "Presets...", "Modèles..."_ansi);
    SayHint(btnPatchPreset, "Abfrage wählen..."_ansi, "Pick request...", "Choisir une requête..."_ansi);
    PatchPresetMenu = Named(new QMenu(btnPatchPreset), "PatchPresetMenu");
    btnPatchPreset->setMenu(PatchPresetMenu);
    grid->addWidget(cbRequestFunction, row, 1);
    grid->addWidget(btnPatchPreset, row++, 2);

    QLabel* varTypeLabel = label("Variablentyp:", "Var.Type:", "Type de variable :");
    cbVarType = Named(new QComboBox(p), "cbVarType");
    // Stored by index as VarType. The 16-bit types come before the 32-bit ones, and ShowSelection
    // relies on that when it offers the word swap from UInt32 upwards.
    AddItems(cbVarType, {"WORD (UINT16)", "INTEGER (INT16)", "DWORD (UINT32)", "INTEGER (INT32)", "FLOAT (IEEE-754)"});
    grid->addWidget(cbVarType, row++, 1);
    // Caption and field that ShowSelection shows or hides together; countRow_, writeRow_ and
    // formatRow_ serve the same way.
    varTypeRow_ = {varTypeLabel, cbVarType};

    cbByteSwap = Say(Named(new QCheckBox(p), "cbByteSwap"), "BYTES tauschen", "Swap BYTES", "Permuter les OCTETS");
    cbWordSwap = Say(Named(new QCheckBox(p), "cbWordSwap"), "WORDS tauschen", "Swap WORDS", "Permuter les MOTS");
    auto* swaps = new QHBoxLayout;
    swaps->addWidget(cbByteSwap);
    swaps->addWidget(cbWordSwap);
    swaps->addStretch();
    grid->addLayout(swaps, row++, 1, 1, 2);

    label("Registeradresse:", "Register Address:", "Adresse du registre :");
    edStartRegister = Named(new QLineEdit(p), "edStartRegister");
    cbAddrOffset = Say(Named(new QCheckBox(p), "cbAddrOffset"), "1-basiert", "1-based", "Base 1");
    grid->addWidget(edStartRegister, row, 1);
    grid->addWidget(cbAddrOffset, row++, 2);

    QLabel* countLabel = label("Anzahl der Variablen:", "Number of Vars:", "Nombre de variables :");
    spinNumVars = Named(new TUCLSpinEdit(p), "spinNumVars");
    spinNumVars->Caret().BlinkRate = FormCaretBlinkRate;
    // The range 1 to 32 is repeated in the OnChange handler in ConnectEdits; change both together.
    spinNumVars->SetMinValue(1);
    spinNumVars->SetMaxValue(32);
    spinNumVars->setFixedSize(60, 21);
    grid->addWidget(spinNumVars, row++, 1);
    countRow_ = {countLabel, spinNumVars};

    label("Unit ID:");
    edUnitID = Named(new QLineEdit(p), "edUnitID");
    edUnitID->setMaxLength(3);
    grid->addWidget(edUnitID, row++, 1);

    QLabel* writeLabel = label("Vorgabe (Schreiben):", "Default Write Value:", "Valeur à écrire :"_ansi);
    edWriteValue = Named(new QLineEdit(p), "edWriteValue");
    grid->addWidget(edWriteValue, row++, 1);
    writeRow_ = {writeLabel, edWriteValue};

    QLabel* formatLabel = label("Ausgabeformat:", "Output Format:", "Format de sortie :");
    cbFormat = Named(new QComboBox(p), "cbFormat");
    AddItems(cbFormat, {"$DEC", "$HEX", "$BIN", "$BOOL", "$FLOAT"});
    grid->addWidget(cbFormat, row++, 1);
    formatRow_ = {formatLabel, cbFormat};

    label("Auf Antwort warten:", "Response Timeout:", "Délai de réponse :"_ansi);
    edTimeout = Named(new QLineEdit(p), "edTimeout");
    grid->addWidget(edTimeout, row, 1);
    grid->addWidget(NewLabel("ms", p), row++, 2);

    label("Nach Abfrage pausieren:", "Pause after Request:", "Pause après la requête :"_ansi);
    edPause = Named(new QLineEdit(p), "edPause");
    grid->addWidget(edPause, row, 1);
    grid->addWidget(NewLabel("ms", p), row++, 2);
    grid->setColumnStretch(1, 1);
}

void TModbusRequestListDlg::ConnectEdits()
{
    // Requests and presets.
    const auto request = [this](QLineEdit* edit, std::function<void(TModbusRequest&)> change) {
        // textEdited comes only from the user's typing, not from setText, so the texts
        // ShowSelection fills in do not come back here as edits.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, change] { ApplyToRequests(edit, change); });
    };
    const auto requestCombo = [this](QComboBox* combo, std::function<void(TModbusRequest&, Byte)> change) {
        // Unlike textEdited, this signal also comes when the program sets the index.
        // ApplyToRequests drops those calls because filling_ is set then.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, change](int index) {
            // The index is -1 when no item is chosen, and that must not reach a Byte field, where
            // it would become 255.
            if (index >= 0)
                ApplyToRequests(combo, [&](TModbusRequest& r) { change(r, static_cast<Byte>(index)); });
        });
    };
    // The field is passed as a pointer to a member of TModbusRequest, so one function serves all
    // the check boxes of a request.
    const auto requestCheck = [this](QCheckBox* check, bool TModbusRequest::*field) {
        connect(check, &QCheckBox::toggled, this,
                [this, check, field](bool on) { ApplyToRequests(check, [&](TModbusRequest& r) { r.*field = on; }); });
    };
    // A new function starts with one variable, as the old count may not suit it. Functions without
    // a variable type also go to Hex: READ COILS, index 0, ends with VarCount 1, Hex and, through
    // ApplyToRequests, VarType UInt16. READ HOLDING REGISTERS, index 2, keeps its format and type.
    requestCombo(cbRequestFunction, [](TModbusRequest& r, Byte index) {
        r.FunctionIndex = index;
        r.VarCount = 1;
        if (!HasVarType(index))
            r.OutputFormat = TModbusRequest::Hex;
    });
    requestCombo(cbFormat, [](TModbusRequest& r, Byte index) { r.OutputFormat = index; });
    requestCombo(cbVarType, [](TModbusRequest& r, Byte index) { r.VarType = index; });
    request(edRequestName, [this](TModbusRequest& r) { r.Name = A(edRequestName->text()); });
    // With the box ticked, ApplyToRequests raises an address of 0 to 1.
    requestCheck(cbAddrOffset, &TModbusRequest::OneBased);
    // Numbers: a text that is no number of the field changes nothing, and
    // takes back what the number its typing began with became ("1", "12",
    // then "12x": the requests hold what they held before the "1").
    using TFields = std::function<std::vector<TTyping::TField>()>;
    // Connects a number edit with its upper limit. The argument fields lists the places the number
    // is stored in, with their present values, and apply writes a number that was taken. With port
    // 502 stored, typing 70000 applies 7, 70, 700 and 7000; the fifth digit passes 65535, so the
    // text turns red and 502 is put back.
    const auto number = [this](QLineEdit* edit, Integer max, TFields fields, std::function<void(Integer)> apply) {
        // done() goes through this list to find refused texts.
        numberEdits_.push_back(edit);
        connect(edit, &QLineEdit::textEdited, this, [this, edit, max, fields, apply] {
            // The first key in this edit: remember the values before anything is applied. Later
            // keys keep that memory, because ShowSelection drops typing_ only when it is called
            // for another widget or for none.
            if (typing_.Edit != edit)
                typing_ = {edit, fields()};
            const auto value = NumberOf(edit, max);
            MarkRefused(edit, !value);
            if (value) {
                apply(*value);
                return;
            }
            // Written straight into the fields, without ShowSelection. The remembered addresses
            // are still good here, since RebuildTree ends in a ShowSelection that forgets them.
            for (const auto& [field, before] : typing_.Before)
                *field = before;
        });
    };
    const auto requestNumber = [this, number](QLineEdit* edit, Integer max, Integer TModbusRequest::*field) {
        const auto fields = [this, field] {
            // One entry per selected request or preset, so after a refused text in a multiple
            // selection each gets its own old number back, not a common one.
            std::vector<TTyping::TField> values;
            for (QTreeWidgetItem* node : SelectedNodes())
                if (KindOf(node) == Request || KindOf(node) == Preset)
                    values.push_back({&(RequestOf(node)->*field), RequestOf(node)->*field});
            return values;
        };
        number(edit, max, fields, [this, edit, field](Integer value) {
            ApplyToRequests(edit, [&](TModbusRequest& r) { r.*field = value; });
        });
    };
    // The limit is 65536, one above the highest address counted from 0, because an address counted
    // from 1 runs that far.
    requestNumber(edStartRegister, 65536, &TModbusRequest::RegisterAddress);
    spinNumVars->OnChange = [this](TPersistent*) {
        // Holds the count to the limits whatever the control reports: 0 becomes 1 and 40 becomes
        // 32.
        const Integer count = std::clamp<Integer>(spinNumVars->Value(), 1, 32);
        ApplyToRequests(spinNumVars, [count](TModbusRequest& r) { r.VarCount = count; });
    };
    // The longest wait is 3600000 ms, which is one hour. The pause and the connect timeout have
    // the same limit.
    requestNumber(edTimeout, 3600000, &TModbusRequest::ResponseTimeout);
    requestNumber(edUnitID, 255, &TModbusRequest::UnitId);
    requestCheck(cbWordSwap, &TModbusRequest::SwapWords);
    requestCheck(cbByteSwap, &TModbusRequest::SwapBytes);
    requestNumber(edPause, 3600000, &TModbusRequest::PauseAfter);
    // The write value is a text (a list for functions 15 and 16) of numbers,
    // taken and told as the numbers are.
    numberEdits_.push_back(edWriteValue);
    connect(edWriteValue, &QLineEdit::textEdited, this, [this] {
        // The same memory as for the numbers, but in TextsBefore, since this field is a text.
        if (typing_.Edit != edWriteValue) {
            typing_ = {edWriteValue, {}, {}};
            for (QTreeWidgetItem* node : SelectedNodes())
                if (KindOf(node) == Request || KindOf(node) == Preset)
                    typing_.TextsBefore.push_back({&RequestOf(node)->DefaultWriteValue, RequestOf(node)->DefaultWriteValue});
        }
        const AnsiString text = A(edWriteValue->text());
        bool taken = true;
        // The text must suit the function of every selected request and preset. If one of them
        // cannot take it, none gets it, so the selection does not end up with mixed values.
        for (QTreeWidgetItem* node : SelectedNodes())
            if (KindOf(node) == Request || KindOf(node) == Preset)
                taken = taken && IsWriteValueText(text, RequestOf(node)->FunctionCode());
        MarkRefused(edWriteValue, !taken);
        if (taken) {
            ApplyToRequests(edWriteValue, [&text](TModbusRequest& r) { r.DefaultWriteValue = text; });
            return;
        }
        // Puts back each object's text from before the first key of this typing.
        for (auto& [field, before] : typing_.TextsBefore)
            *field = before;
    });

    // Connections: the selected requests' and the selected devices.
    const auto connection = [this](QLineEdit* edit, std::function<void(TModbusConnectData&)> change) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit, change] { ApplyToConnections(edit, change); });
    };
    const auto connectionCombo = [this](QComboBox* combo, Byte TModbusConnectData::*field) {
        // As with the request combos, changes the program makes itself are held off by filling_,
        // here in ApplyToConnections.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, field](int index) {
            if (index >= 0)
                ApplyToConnections(combo, [&](TModbusConnectData& c) { c.*field = static_cast<Byte>(index); });
        });
    };
    connection(edDeviceName, [this](TModbusConnectData& c) { c.Name = A(edDeviceName->text()); });
    connectionCombo(cbConnectType, &TModbusConnectData::Kind);
    const auto connectionNumber = [this, number](QLineEdit* edit, Integer max, Integer TModbusConnectData::*field) {
        // The values come from the connections: a selected request gives its own, a device preset
        // is one itself. Presets of requests and the roots give nothing, just as
        // ApplyToConnections passes them by.
        const auto fields = [this, field] {
            std::vector<TTyping::TField> values;
            for (QTreeWidgetItem* node : SelectedNodes()) {
                TModbusConnectData* c = KindOf(node) == Request ? RequestOf(node)->Connection.get()
                                      : KindOf(node) == Device  ? DeviceOf(node)
                                                                : nullptr;
                if (c)
                    values.push_back({&(c->*field), c->*field});
            }
            return values;
        };
        number(edit, max, fields, [this, edit, field](Integer value) {
            ApplyToConnections(edit, [&](TModbusConnectData& c) { c.*field = value; });
        });
    };
    connectionNumber(edPort, 65535, &TModbusConnectData::Port);
    connect(cbCOM, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is the port number itself: 0 for none, 3 for COM3.
        if (index >= 0)
            ApplyToConnections(cbCOM, [index](TModbusConnectData& c) { c.ComNumber = index; });
    });
    // Blanks around the name are not stored, but stay in the edit while it is typed in, because
    // ShowSelection does not refill that edit.
    connection(edHost, [this](TModbusConnectData& c) { c.Host = A(edHost->text().trimmed()); });
    connectionNumber(edConnectTimeout, 3600000, &TModbusConnectData::ConnectTimeout);
    connect(cbChecksum, &QCheckBox::toggled, this, [this](bool on) {
        ApplyToConnections(cbChecksum, [on](TModbusConnectData& c) { c.CheckChecksum = on; });
    });
    connectionCombo(cbBaud, &TModbusConnectData::BaudIndex);
    connectionCombo(cbDataBits, &TModbusConnectData::DataBitsIndex);
    connectionCombo(cbParity, &TModbusConnectData::ParityIndex);
    connectionCombo(cbStopBits, &TModbusConnectData::StopBitsIndex);
    connectionCombo(cbFlowControl, &TModbusConnectData::FlowControl);
}

// ---- Texts -------------------------------------------------------------------------

void TModbusRequestListDlg::ShowText(const TLocalText& text)
{
    // A hint goes to the tool tip, any other text to the label or button. Check boxes are buttons
    // too and need no case of their own.
    const QString shown = LanguageText(text.German, text.English, text.French);
    if (text.Hint)
        text.Widget->setToolTip(shown);
    else if (auto* label = qobject_cast<QLabel*>(text.Widget))
        label->setText(shown);
    else if (auto* button = qobject_cast<QAbstractButton*>(text.Widget))
        button->setText(shown);
}

// Shows the text at once and keeps it, so that BeforeShow can show it again in the language then
// set.
void TModbusRequestListDlg::Remember(TLocalText text)
{
    ShowText(text);
    texts_.push_back(text);
}

// ---- Lists and tree -----------------------------------------------------------------

void TModbusRequestListDlg::SetLists(TModbusConnectDataList& devices, TModbusRequestList& presets,
                                     TModbusRequestList& sequence)
{
    // The lists are borrowed, not copied: they must live until done() has run. Edits go straight
    // into them and Cancel takes nothing back, so a caller who wants to drop the changes on Cancel
    // has to pass copies. Call this before the form is shown, as BeforeShow builds the tree from
    // them.
    devices_ = &devices;
    presets_ = &presets;
    sequence_ = &sequence;
}

void TModbusRequestListDlg::BeforeShow()
{
    // The program's language may have changed since the form was made.
    for (const TLocalText& text : texts_)
        ShowText(text);
    // With the tree empty RebuildTree finds no current node, so the editor opens with the root of
    // the sequence selected.
    Tree->clear();
    RebuildTree();
}

void TModbusRequestListDlg::done(int result)
{
    // OK with a number the requests did not take: told, and the editor stays
    // open with the text marked for correcting.
    for (QLineEdit* edit : numberEdits_) {
        // Only OK is held up. Cancel closes with any text, and a field that is hidden for the
        // present selection does not count, because the user could not get to it to correct it.
        if (result != mrOk || !edit->isVisible() || !edit->property("refused").toBool())
            continue;
        MessageBox(RefusedNumberText(A(edit->text())), A(windowTitle()), MB_OK | MB_ICONERROR);
        edit->setFocus();
        edit->selectAll();
        // Returning without TModalForm::done keeps the form open and the lists attached.
        return;
    }
    // From here on nothing may point into the lists, as their owner may free them once the form
    // has closed. The test dialog lets go first, then the nodes, then the three pointers.
    TestDlg->SetSequence(nullptr);
    // Clearing the tree may change selection and current node; the flag keeps that from running
    // ShowSelection.
    filling_ = true;
    Tree->clear();
    selectionOrder_.clear();
    filling_ = false;
    devices_ = nullptr;
    presets_ = nullptr;
    sequence_ = nullptr;
    TModalForm::done(result);
}

TModbusRequestListDlg::TNodeKind TModbusRequestListDlg::KindOf(const QTreeWidgetItem* node)
{
    return static_cast<TNodeKind>(node->data(0, KindRole).toInt());
}

// With a null object it returns the root of that kind, otherwise the entry with both this kind and
// this address. Null with an entry's kind, such as Device, finds nothing, as no root has that
// kind.
QTreeWidgetItem* TModbusRequestListDlg::NodeOf(TNodeKind kind, const void* object) const
{
    for (int r = 0; r < Tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = Tree->topLevelItem(r);
        if (!object && KindOf(root) == kind)
            return root;
        for (int c = 0; object && c < root->childCount(); ++c) {
            QTreeWidgetItem* node = root->child(c);
            if (KindOf(node) == kind && node->data(0, ObjectRole).value<quintptr>() == reinterpret_cast<quintptr>(object))
                return node;
        }
    }
    return nullptr;
}

namespace {

// Returns the position of the object, or list.size() if it is not there. Callers compare with the
// size before they index. Addresses alone are compared, so nothing is read through object.
template <class List>
std::size_t IndexIn(const List& list, const void* object)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object)
            return i;
    return list.size();
}

} // namespace

// Builds all nodes anew from the lists and selects the given objects. Without any given it selects
// the node that was current before; if nothing is found, the root of the sequence. The last object
// in select becomes the current node.
void TModbusRequestListDlg::RebuildTree(const std::vector<const void*>& select)
{
    const QTreeWidgetItem* current = CurrentNode();
    // Kind and address are read out now, because clear() deletes the node. The address is only
    // compared later, never followed.
    const TNodeKind rememberedKind = current ? KindOf(current) : SequenceRoot;
    const void* remembered = current ? ObjectOf(current) : nullptr;
    filling_ = true;
    Tree->clear();
    selectionOrder_.clear();
    // No lists attached: the tree stays empty, and ShowSelection hides both panels.
    if (!devices_ || !presets_ || !sequence_) {
        filling_ = false;
        ShowSelection();
        return;
    }
    const auto add = [](QTreeWidgetItem* parent, const AnsiString& text, TNodeKind kind, const void* object) {
        auto* node = new QTreeWidgetItem(parent, {Q(text)});
        node->setData(0, KindRole, kind);
        node->setData(0, ObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
        return node;
    };
    const auto root = [this](const QString& text, TNodeKind kind) {
        auto* node = new QTreeWidgetItem(Tree, {text});
        node->setData(0, KindRole, kind);
        node->setData(0, ObjectRole, QVariant::fromValue(quintptr(0)));
        // Roots take drops but cannot be dragged themselves.
        node->setFlags((node->flags() | Qt::ItemIsDropEnabled) & ~Qt::ItemIsDragEnabled);
        QFont bold = node->font(0);
        bold.setBold(true);
        node->setFont(0, bold);
        return node;
    };
    QTreeWidgetItem* deviceRoot =
        root(LanguageText("Vordefinierte GERÄTE"_ansi, "DEVICE PRESETS", "APPAREILS PRÉDÉFINIS"_ansi), DeviceRoot);
    QTreeWidgetItem* presetRoot =
        root(LanguageText("Vordefinierte ABFRAGEN", "REQUEST PRESETS", "REQUÊTES PRÉDÉFINIES"_ansi), PresetRoot);
    QTreeWidgetItem* sequenceRoot =
        root(LanguageText("ABLAUFSEQUENZ", "REQUEST SEQUENCE", "SÉQUENCE DE REQUÊTES"_ansi), SequenceRoot);
    for (const auto& device : *devices_)
        add(deviceRoot, device->Name, Device, device.get());
    for (const auto& preset : *presets_)
        add(presetRoot, preset->Name, Preset, preset.get());
    Integer reads = 0;
    Integer writes = 0;
    for (const auto& request : *sequence_) {
        // Reads and writes are counted apart, in the order of the sequence: read, write, read
        // become $R1, $W1 and $R2. As the numbers are given anew on each rebuild, moving or
        // deleting a request can change the ids of those after it.
        request->ChannelId = request->IsRead() ? "$R" + std::to_string(++reads) : "$W" + std::to_string(++writes);
        add(sequenceRoot, request->Name, Request, request.get());
    }
    deviceRoot->setExpanded(true);
    presetRoot->setExpanded(true);
    sequenceRoot->setExpanded(true);

    std::vector<QTreeWidgetItem*> nodes;
    if (!select.empty()) {
        // The callers pass addresses without their kinds, so each kind is tried; an object lies in
        // just one of the lists.
        for (const void* object : select)
            for (TNodeKind kind : {Device, Preset, Request})
                if (QTreeWidgetItem* node = NodeOf(kind, object))
                    nodes.push_back(node);
    } else if (QTreeWidgetItem* node = NodeOf(rememberedKind, remembered)) {
        nodes.push_back(node);
    }
    if (nodes.empty())
        nodes.push_back(sequenceRoot);
    // Sets the current node and drops any other selection; the loop below then adds the rest. The
    // reverse order would deselect them again.
    Tree->setCurrentItem(nodes.back(), 0, QItemSelectionModel::ClearAndSelect);
    for (QTreeWidgetItem* node : nodes)
        node->setSelected(true);
    // Replaces what the selection handler gathered above. It met the last node first, while the
    // order wanted is that of select.
    selectionOrder_ = nodes;
    filling_ = false;
    ShowSelection();
}

// The selected nodes in the order they were selected. The test leaves out nodes that are
// deselected but not yet taken from selectionOrder_.
std::vector<QTreeWidgetItem*> TModbusRequestListDlg::SelectedNodes() const
{
    std::vector<QTreeWidgetItem*> nodes;
    for (QTreeWidgetItem* node : selectionOrder_)
        if (node->isSelected())
            nodes.push_back(node);
    return nodes;
}

// The node whose values the panels show. The current item can be deselected, as with a Ctrl click;
// then the node selected last stands in. Null if nothing is selected.
QTreeWidgetItem* TModbusRequestListDlg::CurrentNode() const
{
    QTreeWidgetItem* current = Tree->currentItem();
    if (current && current->isSelected())
        return current;
    const std::vector<QTreeWidgetItem*> nodes = SelectedNodes();
    return nodes.empty() ? nullptr : nodes.back();
}

// ---- Showing the selection ----------------------------------------------------------

void TModbusRequestListDlg::ShowSelection(const QWidget* typing)
{
    // A call for another widget, or for none, ends the typing: its remembered values no longer
    // apply, and their addresses may soon be those of freed objects.
    if (typing != typing_.Edit)
        typing_ = {};
    // The old state is put back at the end instead of plain false, so a caller that is itself
    // filling stays protected.
    const bool wasFilling = filling_;
    filling_ = true;
    const std::vector<QTreeWidgetItem*> nodes = SelectedNodes();
    QTreeWidgetItem* current = CurrentNode();
    const bool several = nodes.size() > 1;
    // Also true for an empty selection: all_of then never calls the test, so front() is not used
    // on an empty vector.
    const bool oneClass = std::all_of(nodes.begin(), nodes.end(),
                                      [&nodes](QTreeWidgetItem* n) { return KindOf(n) == KindOf(nodes.front()); });
    for (QFrame* panel : {connectDataPanel, RequestPanel}) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::WindowText, several ? QColor(0x80, 0, 0) : QColor(Qt::black));
        panel->setPalette(palette);
    }
    LabelMultiEdit->setVisible(several && oneClass);

    // Done on each showing, so the menus follow names edited and presets added, moved or deleted
    // in the meantime.
    RebuildPresetMenus();
    // All off to begin with; upDown turns on what the current node allows. On a root they stay
    // off.
    for (QToolButton* button : {btnDelete, btnCopy, BtnUp, btnDown})
        button->setEnabled(false);
    bool showConnection = false;
    bool showRequest = false;
    const TNodeKind kind = current ? KindOf(current) : SequenceRoot;
    // Moving needs a single node with a neighbour on that side. For the first of three, index 0,
    // only down is on; for index 2 only up. An object that is not in the list has index equal to
    // count, and both stay off.
    const auto upDown = [&](std::size_t index, std::size_t count) {
        BtnUp->setEnabled(!several && index > 0 && index < count);
        btnDown->setEnabled(!several && index + 1 < count);
        btnDelete->setEnabled(true);
        btnCopy->setEnabled(true);
    };
    if (kind == Request || kind == Preset) {
        const TModbusRequest& request = *RequestOf(current);
        const TModbusRequestList& list = kind == Request ? *sequence_ : *presets_;
        upDown(IndexIn(list, &request), list.size());
        // Only requests of the sequence show a connection here, not the request presets.
        showConnection = kind == Request;
        if (showConnection)
            FillConnection(*request.Connection, typing);
        // In a mixed selection, say a request and a device, the request fields stay hidden. The
        // connection of a current request is still shown, since both have one.
        showRequest = oneClass;
        if (showRequest) {
            FillRequest(request, typing);
            // A field is shown only if it has a meaning for every selected node. With READ COILS
            // and WRITE SINGLE COIL together the write value is hidden because of the first, and
            // the count because of the second.
            bool format = true, varType = true, wordSwap = true, count = true, write = true;
            for (QTreeWidgetItem* node : nodes) {
                const TModbusRequest& r = *RequestOf(node);
                const Byte code = r.FunctionCode();
                format = format && code != 15 && code != 16;
                varType = varType && HasVarType(r.FunctionIndex);
                // Swapping words takes at least two of them, so it is offered from the 32-bit
                // types on.
                wordSwap = wordSwap && r.VarType >= TModbusRequest::UInt32;
                count = count && code != 5 && code != 6;
                write = write && !r.IsRead();
            }
            for (QWidget* w : formatRow_)
                w->setVisible(format);
            for (QWidget* w : varTypeRow_)
                w->setVisible(varType);
            cbWordSwap->setVisible(wordSwap);
            for (QWidget* w : countRow_)
                w->setVisible(count);
            for (QWidget* w : writeRow_)
                w->setVisible(write);
        }
    } else if (kind == Device) {
        const TModbusConnectData& device = *DeviceOf(current);
        upDown(IndexIn(*devices_, &device), devices_->size());
        showConnection = true;
        FillConnection(device, typing);
    }
    connectDataPanel->setVisible(showConnection);
    RequestPanel->setVisible(showRequest);
    // Both are visible only if the selection holds nothing but requests of the sequence, and these
    // are what the two preset menus fill.
    btnConnectPreset->setVisible(showConnection && showRequest);
    btnPatchPreset->setVisible(showConnection && showRequest);
    filling_ = wasFilling;
}

void TModbusRequestListDlg::FillConnection(const TModbusConnectData& c, const QWidget* typing)
{
    SetText(edDeviceName, c.Name, typing);
    SetText(edHost, c.Host, typing);
    SetNumber(edPort, c.Port, typing);
    SetNumber(edConnectTimeout, c.ConnectTimeout, typing);
    cbConnectType->setCurrentIndex(c.Kind);
    TCPPanel->setVisible(c.Kind == TModbusConnectData::Tcp);
    RTUPanel->setVisible(c.Kind != TModbusConnectData::Tcp);
    // A number beyond the last entry shows an empty combo: the list has 100 items, so 120 gives
    // -1. The stored number is not changed by that, as the handler ignores -1.
    cbCOM->setCurrentIndex(c.ComNumber < cbCOM->count() ? c.ComNumber : -1);
    cbBaud->setCurrentIndex(c.BaudIndex);
    cbDataBits->setCurrentIndex(c.DataBitsIndex);
    cbParity->setCurrentIndex(c.ParityIndex);
    cbStopBits->setCurrentIndex(c.StopBitsIndex);
    cbFlowControl->setCurrentIndex(c.FlowControl);
    cbChecksum->setChecked(c.CheckChecksum);
}

void TModbusRequestListDlg::FillRequest(const TModbusRequest& r, const QWidget* typing)
{
    SetText(edRequestName, r.Name, typing);
    SetNumber(edStartRegister, r.RegisterAddress, typing);
    SetNumber(edUnitID, r.UnitId, typing);
    SetText(edWriteValue, r.DefaultWriteValue, typing);
    // The write value goes through SetText, not SetNumber, so its mark has to be taken off here.
    if (edWriteValue != typing)
        MarkRefused(edWriteValue, false);
    SetNumber(edTimeout, r.ResponseTimeout, typing);
    SetNumber(edPause, r.PauseAfter, typing);
    IDLabel->setText(Q(r.ChannelId));
    cbRequestFunction->setCurrentIndex(r.FunctionIndex);
    cbVarType->setCurrentIndex(r.VarType);
    cbByteSwap->setChecked(r.SwapBytes);
    cbWordSwap->setChecked(r.SwapWords);
    cbAddrOffset->setChecked(r.OneBased);
    spinNumVars->SetValue(r.VarCount);
    cbFormat->setCurrentIndex(r.OutputFormat);
}

void TModbusRequestListDlg::RebuildPresetMenus()
{
    ConnectPresetMenu->clear();
    PatchPresetMenu->clear();
    // Without lists the menus stay empty.
    if (!devices_ || !presets_)
        return;
    // The actions keep an index, not an address. It stays right because each change to the lists
    // ends in RebuildTree, and so in new menus; the Pick methods check the range all the same.
    for (std::size_t i = 0; i < devices_->size(); ++i)
        ConnectPresetMenu->addAction(Q((*devices_)[i]->Name), this, [this, i] { PickDevicePreset(i); });
    for (std::size_t i = 0; i < presets_->size(); ++i)
        PatchPresetMenu->addAction(Q((*presets_)[i]->Name), this, [this, i] { PickRequestPreset(i); });
    btnConnectPreset->setEnabled(!devices_->empty());
    btnPatchPreset->setEnabled(!presets_->empty());
}

// ---- Edits ---------------------------------------------------------------------------

void TModbusRequestListDlg::ApplyToRequests(const QWidget* source, const std::function<void(TModbusRequest&)>& change)
{
    // The program is filling the fields: taking that for an edit would write the values of the
    // current node into all the others selected.
    if (filling_)
        return;
    for (QTreeWidgetItem* node : SelectedNodes()) {
        const TNodeKind kind = KindOf(node);
        if (kind != Request && kind != Preset)
            continue;
        TModbusRequest& r = *RequestOf(node);
        // The change comes first and the rules after it, so they hold whichever field was edited.
        change(r);
        // Counted from 1 there is no register 0. Typing 0 stores 1, while the edit keeps showing
        // the 0 as long as it is being typed in.
        if (r.OneBased && r.RegisterAddress == 0)
            r.RegisterAddress = 1;
        // Keeps a 32-bit type from staying behind when the function is changed to one without a
        // variable type.
        if (!HasVarType(r.FunctionIndex))
            r.VarType = TModbusRequest::UInt16;
        node->setText(0, Q(r.Name));
    }
    // Shows the result of the rules in the other fields, and shows or hides rows for a new
    // function, but leaves the text in source alone.
    ShowSelection(source);
}

void TModbusRequestListDlg::ApplyToConnections(const QWidget* source,
                                               const std::function<void(TModbusConnectData&)>& change)
{
    if (filling_)
        return;
    for (QTreeWidgetItem* node : SelectedNodes()) {
        if (KindOf(node) == Request) {
            // Each request has a connection of its own, so the device preset it may have come from
            // is not touched. The node shows the name of the request, so its text stays.
            change(*RequestOf(node)->Connection);
        } else if (KindOf(node) == Device) {
            TModbusConnectData& device = *DeviceOf(node);
            change(device);
            node->setText(0, Q(device.Name));
        }
    }
    ShowSelection(source);
}

void TModbusRequestListDlg::PickDevicePreset(std::size_t index)
{
    if (!devices_ || index >= devices_->size())
        return;
    const TModbusConnectData& preset = *(*devices_)[index];
    // Goes to all selected requests, not just the current one. Other kinds of nodes are passed by.
    for (QTreeWidgetItem* node : SelectedNodes())
        if (KindOf(node) == Request)
            RequestOf(node)->Connection->Assign(preset);
    ShowSelection();
}

void TModbusRequestListDlg::PickRequestPreset(std::size_t index)
{
    if (!presets_ || index >= presets_->size())
        return;
    const TModbusRequest& preset = *(*presets_)[index];
    for (QTreeWidgetItem* node : SelectedNodes())
        if (KindOf(node) == Request) {
            // Only requests of the sequence are written to, so the preset being read is never also
            // the target.
            RequestOf(node)->AssignFrom(preset);
            node->setText(0, Q(preset.Name));
        }
    ShowSelection();
}

// ---- Tool buttons --------------------------------------------------------------------

void TModbusRequestListDlg::NewClick()
{
    // One test is enough for all three lists, as SetLists and done() set and clear them together.
    if (!sequence_)
        return;
    std::vector<const void*> created;
    std::vector<QTreeWidgetItem*> nodes = SelectedNodes();
    // One new entry for each selected node, in the list that node belongs to; a root serves as
    // well as an entry. Going backwards puts the entry made for the first selected node last in
    // created, and so makes it the current one.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        switch (KindOf(*it)) {
        case DeviceRoot:
        case Device:
            devices_->push_back(std::make_unique<TModbusConnectData>());
            created.push_back(devices_->back().get());
            break;
        case PresetRoot:
        case Preset:
            presets_->push_back(std::make_unique<TPreset>());
            created.push_back(presets_->back().get());
            break;
        case SequenceRoot:
        case Request:
            sequence_->push_back(std::make_unique<TModbusRequest>());
            created.push_back(sequence_->back().get());
            break;
        }
    RebuildTree(created);
}

namespace {

// Marks a copy once: "Pump" becomes "Pump (Copy)", and a copy of that keeps its name. Equal names
// do no harm to the tree, which knows its entries by address.
AnsiString CopyName(const AnsiString& name)
{
    return name.find("Copy") == AnsiString::npos ? name + " (Copy)" : name;
}

} // namespace

void TModbusRequestListDlg::CopyClick()
{
    if (!sequence_)
        return;
    std::vector<const void*> copies;
    std::vector<QTreeWidgetItem*> nodes = SelectedNodes();
    // The lists grow while the nodes still point at the old entries. That works because the lists
    // hold pointers: growing moves the pointers, not the objects.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        switch (KindOf(*it)) {
        case Device: {
            auto copy = std::make_unique<TModbusConnectData>();
            copy->Assign(*DeviceOf(*it));
            copy->Name = CopyName(copy->Name);
            // The address is taken before the move, which leaves copy empty.
            copies.push_back(copy.get());
            devices_->push_back(std::move(copy));
            break;
        }
        case Preset: {
            auto copy = std::make_unique<TPreset>();
            copy->AssignFrom(*RequestOf(*it));
            copy->Name = CopyName(copy->Name);
            copies.push_back(copy.get());
            presets_->push_back(std::move(copy));
            break;
        }
        case Request: {
            std::unique_ptr<TModbusRequest> copy = RequestOf(*it)->Clone();
            copy->Name = CopyName(copy->Name);
            copies.push_back(copy.get());
            sequence_->push_back(std::move(copy));
            break;
        }
        // Roots are not copied.
        default:
            break;
        }
    // A single copy is selected, ready for editing. After copying several, the empty list makes
    // RebuildTree go back to the node that was current.
    RebuildTree(nodes.size() == 1 ? copies : std::vector<const void*>{});
}

void TModbusRequestListDlg::DeleteClick()
{
    if (!sequence_)
        return;
    std::vector<QTreeWidgetItem*> nodes = SelectedNodes();
    QTreeWidgetItem* current = CurrentNode();
    const void* kept = current ? ObjectOf(current) : nullptr;
    // What is deleted goes only after all the questions: the nodes point to it.
    std::vector<const void*> doomed;
    // One question for each entry, the last selected first. A No spares just that entry and the
    // questions go on.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        const TNodeKind kind = KindOf(*it);
        // Roots cannot be deleted.
        if (kind != Device && kind != Preset && kind != Request)
            continue;
        const AnsiString name = kind == Device ? DeviceOf(*it)->Name : RequestOf(*it)->Name;
        const AnsiString text =
            ByLanguage<AnsiString>("\"" + name + "\" löschen?"_ansi, "DELETE \"" + name + "\"?",
                                   "Supprimer \"" + name + "\" ?");
        const AnsiString caption = ByLanguage<AnsiString>("Löschen besatätigen"_ansi, "Confirm DELETE",
                                                          "Confirmer la suppression");
        if (MessageBox(text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES)
            doomed.push_back(ObjectOf(*it));
    }
    // Frees the objects. All three lists are searched with the same addresses, so the kinds need
    // not be remembered.
    const auto erase = [&doomed](auto& list) {
        std::erase_if(list, [&doomed](const auto& item) {
            return std::find(doomed.begin(), doomed.end(), item.get()) != doomed.end();
        });
    };
    erase(*devices_);
    erase(*presets_);
    erase(*sequence_);
    // The tree still names what was freed: rebuild it without looking.
    filling_ = true;
    Tree->clear();
    selectionOrder_.clear();
    filling_ = false;
    // Compares addresses only, which is possible even though the object is gone.
    if (std::find(doomed.begin(), doomed.end(), kept) != doomed.end())
        kept = nullptr;
    // Selects the former current node if it is still there. A null finds no entry, and RebuildTree
    // then selects the root of the sequence.
    RebuildTree({kept});
}

void TModbusRequestListDlg::MoveClick(int by)
{
    QTreeWidgetItem* node = CurrentNode();
    if (!node || !sequence_ || SelectedNodes().size() != 1)
        return;
    const auto move = [by](auto& list, const void* object) {
        const std::size_t i = IndexIn(list, object);
        // For the first entry and by = -1 this wraps to the largest std::size_t, which the test j
        // < list.size() below refuses. So one test covers both ends of the list.
        const std::size_t j = i + static_cast<std::size_t>(by);
        if (i < list.size() && j < list.size())
            std::swap(list[i], list[j]);
    };
    const void* object = ObjectOf(node);
    switch (KindOf(node)) {
    case Device: move(*devices_, object); break;
    case Preset: move(*presets_, object); break;
    case Request: move(*sequence_, object); break;
    // A root has no place to change, so the tree is not rebuilt either.
    default: return;
    }
    // The swap exchanged pointers in the list, the object kept its address and is found again
    // under it.
    RebuildTree({object});
}

AnsiString TModbusRequestListDlg::DefaultFolder()
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quorin/ModbusClient/";
    // Creates the folder if it is not there yet, so the file dialogs have a place to open in.
    QDir().mkpath(folder);
    return A(folder);
}

namespace {

TFileDialog ListFileDialog(TFileDialogKind kind)
{
    TFileDialog dialog;
    dialog.Kind = kind;
    dialog.Filter = "Modbus Definition|*.mbdef";
    dialog.DefaultExt = "mbdef";
    dialog.InitialDir = TModbusRequestListDlg::DefaultFolder();
    return dialog;
}

// Stream errors speak UTF-8.
void ShowFileError(const std::exception& error, const AnsiString& fileName)
{
    MessageBox(QStringToAnsi(QString::fromUtf8(error.what())), "Modbus", MB_OK | MB_ICONERROR, fileName);
}

} // namespace

void TModbusRequestListDlg::SaveClick()
{
    if (!sequence_)
        return;
    TFileDialog dialog = ListFileDialog(TFileDialogKind::Save);
    const AnsiString fileName = ExecuteFileDialog(dialog);
    // An empty name means that no file was chosen.
    if (fileName.empty())
        return;
    try {
        SaveModbusListFile(fileName, *devices_, *presets_, *sequence_);
    } catch (const std::exception& error) {
        ShowFileError(error, fileName);
    }
}

void TModbusRequestListDlg::LoadClick(bool replace)
{
    if (!sequence_)
        return;
    TFileDialog dialog = ListFileDialog(TFileDialogKind::Open);
    const AnsiString fileName = ExecuteFileDialog(dialog);
    if (fileName.empty())
        return;
    // Read whole before the lists change: a damaged file changes nothing.
    TModbusConnectDataList devices;
    TModbusRequestList presets;
    TModbusRequestList sequence;
    try {
        LoadModbusListFile(fileName, devices, presets, sequence);
    } catch (const std::exception& error) {
        ShowFileError(error, fileName);
        return;
    }
    // The nodes go before the lists are emptied, because clear() on the lists frees the objects
    // the nodes point to.
    filling_ = true;
    Tree->clear();
    selectionOrder_.clear();
    filling_ = false;
    if (replace) {
        devices_->clear();
        presets_->clear();
        sequence_->clear();
    }
    // Runs for both buttons. On import the entries already there stay in front and those from the
    // file follow, equal names included.
    for (auto& d : devices)
        devices_->push_back(std::move(d));
    for (auto& p : presets)
        presets_->push_back(std::move(p));
    for (auto& s : sequence)
        sequence_->push_back(std::move(s));
    // The tree was emptied above, so no former node is known and the root of the sequence is
    // selected.
    RebuildTree();
}

void TModbusRequestListDlg::TestClick()
{
    if (!sequence_)
        return;
    // The test works on the edited list itself. The pointer is taken back after the run, so the
    // dialog does not hold on to a list that done() gives up.
    TestDlg->SetSequence(sequence_);
    TestDlg->ShowModal();
    TestDlg->SetSequence(nullptr);
}

// ---- Drag and drop --------------------------------------------------------------------

bool TModbusRequestListDlg::CanDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) const
{
    if (!sequence_ || dragged == target)
        return false;
    const TNodeKind to = KindOf(target);
    // A device goes onto the sequence, another device or a request; a preset onto anything but the
    // device branch; a request onto the request presets or another request. The root of the
    // devices takes nothing. Drop relies on this table: its last else branches stand for the one
    // target left over.
    switch (KindOf(dragged)) {
    case Device: return to == SequenceRoot || to == Device || to == Request;
    case Preset: return to == SequenceRoot || to == PresetRoot || to == Preset || to == Request;
    case Request: return to == PresetRoot || to == Preset || to == Request;
    default: return false;
    }
}

void TModbusRequestListDlg::Drop(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    // Lists present and a permitted pair are what the branches below take for granted.
    if (!CanDrop(dragged, target))
        return;
    const TNodeKind from = KindOf(dragged);
    const TNodeKind to = KindOf(target);
    const void* source = ObjectOf(dragged);
    const void* onto = ObjectOf(target);
    // The dragged entry stays selected unless a branch names another: the request that got a
    // device, or the entry newly made.
    const void* select = source;
    const auto exchange = [](auto& list, const void* a, const void* b) {
        const std::size_t i = IndexIn(list, a);
        const std::size_t j = IndexIn(list, b);
        if (i < list.size() && j < list.size())
            std::swap(list[i], list[j]);
    };
    // Makes a preset from a request or preset and puts it at the given place; a place beyond the
    // end means the end. The address is read before the move, to return it for the selection.
    const auto newPreset = [this](const TModbusRequest& from, std::size_t at) {
        auto preset = std::make_unique<TPreset>();
        preset->AssignFrom(from);
        const void* made = preset.get();
        presets_->insert(presets_->begin() + static_cast<std::ptrdiff_t>(std::min(at, presets_->size())),
                         std::move(preset));
        return made;
    };
    if (from == Device) {
        const auto& device = *static_cast<const TModbusConnectData*>(source);
        if (to == SequenceRoot) {
            // A device dropped on the root of the sequence is given to every request in it.
            for (const auto& request : *sequence_)
                request->Connection->Assign(device);
        } else if (to == Device) {
            exchange(*devices_, source, onto);
        } else {
            // Here the target can only be a request. It is selected afterwards, so the panel shows
            // its new connection.
            RequestOf(target)->Connection->Assign(device);
            select = onto;
        }
    } else if (from == Preset) {
        const auto& preset = *static_cast<const TModbusRequest*>(source);
        if (to == SequenceRoot) {
            auto request = std::make_unique<TModbusRequest>();
            request->AssignFrom(preset);
            select = request.get();
            sequence_->push_back(std::move(request));
        } else if (to == PresetRoot) {
            select = newPreset(preset, presets_->size());
        } else if (to == Preset) {
            exchange(*presets_, source, onto);
        } else {
            auto request = std::make_unique<TModbusRequest>();
            request->AssignFrom(preset);
            // The new request talks to the same device as the one it was dropped on, so the
            // connection is taken over after the preset's values.
            request->Connection->Assign(*RequestOf(target)->Connection);
            select = request.get();
            // The new request goes in front of the target, which moves down by one: dropped on the
            // third, it becomes the third itself.
            const std::size_t at = IndexIn(*sequence_, onto);
            sequence_->insert(sequence_->begin() + static_cast<std::ptrdiff_t>(at), std::move(request));
        }
    } else {
        const auto& request = *static_cast<const TModbusRequest*>(source);
        // Dropping a request on the presets makes a preset of it; the request stays in the
        // sequence. On a single preset the new one goes in front of it, on the root to the end.
        if (to == PresetRoot)
            select = newPreset(request, presets_->size());
        else if (to == Preset)
            select = newPreset(request, IndexIn(*presets_, onto));
        else
            exchange(*sequence_, source, onto);
    }
    // Deletes the nodes dragged and target; just the address in select is used from here on.
    RebuildTree({select});
}

// Makes the form on the first call, not at program start, since widgets need the application
// object first. Callers hand in the lists with SetLists before they show it.
TModbusRequestListDlg& ModbusRequestListDlg()
{
    // Kept to the end like the other forms of the program.
    if (!Instance)
        Instance = new TModbusRequestListDlg;
    return *Instance;
}
