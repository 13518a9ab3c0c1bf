/*
 * Lets the user choose a host, one of its OPC servers and an ordered list of that server's items.
 * Each show runs the same chain: ListServers fills the combo box from the host, then BrowseServer
 * reads the combo's text and fills the list of available items. The buttons copy items into the
 * used list, remove them or reorder them, and UpdateButtons derives from the two lists which
 * buttons are enabled. The widgets themselves hold the settings, so text, item order and current
 * rows are the state the methods share.
 */
#include "hardware/links/DLG_OPCclient.h"

#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/links/IO_OPC.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// The texts come as ANSI bytes, hence the conversion; a literal with letters beyond ASCII needs
// the _ansi suffix at the call.
QString Pick(const char* german, const char* english, const char* french)
{
    return AnsiToQString(ByLanguage(german, english, french));
}

} // namespace

// The group boxes belong to the form and the inner widgets to their group, so Qt deletes them all
// with the form. ShowTexts and UpdateButtons touch nearly every widget and therefore run last.
TOPCclientDlg::TOPCclientDlg(QWidget* parent) : TDefault_Dlg(parent)
{
    setObjectName("OPCclientDlg");
    Props->hide();
    HostGroup = Place(new QGroupBox(this), "HostGroup", 8, 8, 584, 58);
    HostEdit = Place(new QLineEdit(HostGroup), "HostEdit", 10, 24, 394, 23);
    BrowseBtn = Place(new QPushButton(HostGroup), "BrowseBtn", 414, 23, 160, 25);
    ServerGroup = Place(new QGroupBox(this), "ServerGroup", 8, 72, 584, 58);
    cbServers = Place(new QComboBox(ServerGroup), "cbServers", 10, 24, 380, 23);
    // Editable, so a server name that the host does not list can still be typed and kept.
    cbServers->setEditable(true);
    RateLabel = Place(new QLabel(ServerGroup), "RateLabel", 400, 27, 90, 17);
    // The program's spin edit: it reads what is typed as every number field does.
    seUpdateRate = Place(new TUCLSpinEdit(ServerGroup), "seUpdateRate", 494, 24, 80, 23);
    seUpdateRate->SetMinValue(10);
    seUpdateRate->SetMaxValue(100000);
    seUpdateRate->Step = 50;
    seUpdateRate->SetValue(500);
    // Heights hang on ListsBottom: 380 - 144 gives a group 236 high that ends at 372, 8 above the
    // buttons. The list inside is 206 high and ends at 228, again 8 from the group's edge.
    ItemsGroup = Place(new QGroupBox(this), "ItemsGroup", 8, 136, 240, ListsBottom - 144);
    lbItems = Place(new QListWidget(ItemsGroup), "lbItems", 8, 22, 224, ListsBottom - 174);
    UsedGroup = Place(new QGroupBox(this), "UsedGroup", 352, 136, 240, ListsBottom - 144);
    lbUsedItems = Place(new QListWidget(UsedGroup), "lbUsedItems", 8, 22, 224, ListsBottom - 174);
    AddBtn = Place(new QPushButton(this), "AddBtn", 254, 170, 92, 25);
    DelBtn = Place(new QPushButton(this), "DelBtn", 254, 200, 92, 25);
    ClearBtn = Place(new QPushButton(this), "ClearBtn", 254, 230, 92, 25);
    UpBtn = Place(new QPushButton(this), "UpBtn", 254, 280, 92, 25);
    DownBtn = Place(new QPushButton(this), "DownBtn", 254, 310, 92, 25);
    // Push buttons in a Qt dialog are auto-default, so Enter in an edit field could press one of
    // these instead of OK.
    for (QPushButton* button : {BrowseBtn, AddBtn, DelBtn, ClearBtn, UpBtn, DownBtn})
        button->setAutoDefault(false);

    connect(BrowseBtn, &QPushButton::clicked, this, &TOPCclientDlg::BrowseComputer);
    // activated fires on the user's choice alone, not when ListServers refills the box or sets its
    // index; otherwise each refill would empty the used items through ServerChosen.
    connect(cbServers, &QComboBox::activated, this, &TOPCclientDlg::ServerChosen);
    connect(AddBtn, &QPushButton::clicked, this, &TOPCclientDlg::AddItem);
    connect(lbItems, &QListWidget::itemDoubleClicked, this, &TOPCclientDlg::AddItem);
    connect(DelBtn, &QPushButton::clicked, this, &TOPCclientDlg::DeleteItem);
    connect(ClearBtn, &QPushButton::clicked, this, &TOPCclientDlg::ClearItems);
    connect(UpBtn, &QPushButton::clicked, this, [this] { MoveItem(-1); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { MoveItem(1); });
    connect(lbItems, &QListWidget::currentRowChanged, this, &TOPCclientDlg::UpdateButtons);
    connect(lbUsedItems, &QListWidget::currentRowChanged, this, &TOPCclientDlg::UpdateButtons);
    SetCaption("OPC Data Access 2.0 Client");
    SetHelpContext(36006);
    ShowTexts();
    UpdateButtons();
}

void TOPCclientDlg::ShowTexts()
{
    HostGroup->setTitle(Pick("Verbinden mit Host (Name oder IP, leer für lokalen PC)"_ansi,
                               "Connect to host (Name or IP, empty for local host)",
                               "Connexion hôte (Nom ou IP, vide pour hôte local)"_ansi));
    ServerGroup->setTitle(Pick("Verbinden OPC DA2 Server-Anwendung", "Connect to OPC DA2 server (installed on host)",
                                 "Connexion serveur OPC DA2 (installé sur hôte)"_ansi));
    RateLabel->setText(Pick("Update rate", "Update rate", "Freq. MAJ"));
    ItemsGroup->setTitle(Pick("Verfügbare Werte vom Server"_ansi, "Items available at OPC server",
                                "Dispositifs disponibles sur serveur OPC"));
    UsedGroup->setTitle(Pick("Ausgewählte Werte für Zentrika"_ansi, "Items selected for Zentrika",
                               "Dispositifs sélectionnés pour Zentrika"_ansi));
    // The French captions are put together from the translated word; the named strings keep the
    // pointers from c_str valid during Pick.
    const AnsiString del = "&" + Translate("Löschen"_ansi);
    AddBtn->setText(Pick("&Hinzufügen"_ansi, "&Add", "A&jouter"));
    DelBtn->setText(Pick("&Entfernen", "&Delete", del.c_str()));
    const AnsiString clear = Translate("Löschen"_ansi) + " &liste";
    ClearBtn->setText(Pick("Liste &löschen"_ansi, "C&lear", clear.c_str()));
    BrowseBtn->setText(Pick("&Computer suchen...", "&Browse", "&Chercher ordinateur..."));
    UpBtn->setText(Pick("A&uf", "&Up", "&Haut"));
    DownBtn->setText(Pick("&Ab", "Do&wn", "&Bas"));
    OKBtn->setText("&OK");
    CancelBtn->setText(Pick("Abb&rechen", "&Cancel", "&Annuler"));
}

void TOPCclientDlg::showEvent(QShowEvent* event)
{
    TDefault_Dlg::showEvent(event);
    ShowTexts();
    setFixedSize(FormWidth, ListsBottom + PanelHeight);
    ListServers();
    BrowseServer();
}

// The text is read before clear, which empties the edit field too. Qt makes the first entry added
// to an empty box current, so the old text is put back at the end, even if it is empty or not
// among the host's servers.
void TOPCclientDlg::ListServers()
{
    const QString text = cbServers->currentText();
    TOPCServerList list;
    list.Host = QStringToAnsi(HostEdit->text());
    list.Update();
    cbServers->clear();
    for (const auto& [progId, server] : list.Servers)
        cbServers->addItem(AnsiToQString(progId));
    const int found = cbServers->findText(text);
    if (found >= 0)
        cbServers->setCurrentIndex(found);
    cbServers->setEditText(text);
}

// The list is emptied first, so an empty name, a missing server or a failed browse leaves no items
// of an earlier server behind. A failure is reported to the user only when it arrives as
// EOleSysError.
void TOPCclientDlg::BrowseServer()
{
    lbItems->clear();
    const AnsiString progId = QStringToAnsi(cbServers->currentText());
    if (progId.empty())
        return;
    try {
        const auto server = OpcPlatform().CreateServer(QStringToAnsi(HostEdit->text()), progId);
        std::vector<AnsiString> ids;
        if (server && server->BrowseFlat(ids) == S_OK)
            for (const AnsiString& id : ids)
                lbItems->addItem(AnsiToQString(id));
    } catch (const EOleSysError& error) {
        ShowMessage(QStringToAnsi(QString::fromUtf8(error.what())));
    }
    UpdateButtons();
}

void TOPCclientDlg::BrowseComputer()
{
    const AnsiString host = ExecuteHostDialog(QStringToAnsi(BrowseBtn->text().remove('&')),
                                              QStringToAnsi(HostEdit->text()));
    if (host.empty())
        return;
    HostEdit->setText(AnsiToQString(host));
    // Clearing here makes ListServers find an empty text, so the old host's server name is not
    // carried over to the new host.
    cbServers->clear();
    ListServers();
}

// Items belong to one server, so a choice drops the selected ones before the new server is
// browsed. Qt sends the signal even when the same entry is picked again.
void TOPCclientDlg::ServerChosen()
{
    lbUsedItems->clear();
    BrowseServer();
}

// Copies the text to the end of the used list; the item stays available, and adding it twice gives
// two entries.
void TOPCclientDlg::AddItem()
{
    if (const QListWidgetItem* item = lbItems->currentItem())
        lbUsedItems->addItem(item->text());
    UpdateButtons();
}

void TOPCclientDlg::DeleteItem()
{
    // takeItem hands ownership to the caller, hence the delete; with no current row it returns
    // null, which delete ignores.
    delete lbUsedItems->takeItem(lbUsedItems->currentRow());
    UpdateButtons();
}

void TOPCclientDlg::ClearItems()
{
    lbUsedItems->clear();
    UpdateButtons();
}

void TOPCclientDlg::MoveItem(int by)
{
    const int row = lbUsedItems->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= lbUsedItems->count())
        return;
    // The item is taken out before the insertion, so the target counts in the shortened list: in
    // A, B, C, moving row 0 by 1 leaves B, C and inserts A at 1, giving B, A, C.
    lbUsedItems->insertItem(to, lbUsedItems->takeItem(row));
    // Keeps the moved item current, so repeated clicks carry the same item on.
    lbUsedItems->setCurrentRow(to);
    UpdateButtons();
}

// currentRow is -1 without a selection, which turns off delete, up and down. With three items, row
// 0 cannot go up and row 2 cannot go down, as 2 < 3 - 1 fails.
void TOPCclientDlg::UpdateButtons()
{
    const int row = lbUsedItems->currentRow();
    AddBtn->setEnabled(lbItems->currentItem() != nullptr);
    DelBtn->setEnabled(row >= 0);
    ClearBtn->setEnabled(lbUsedItems->count() > 0);
    UpBtn->setEnabled(row > 0);
    DownBtn->setEnabled(row >= 0 && row < lbUsedItems->count() - 1);
}
