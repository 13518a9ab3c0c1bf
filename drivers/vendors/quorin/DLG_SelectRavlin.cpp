/*
 * Lets the user pick one network module from a fresh discovery and hands back its host and port. A
 * click on the settings row runs Select, which calls RavlinSelect; that fills the shared dialog,
 * shows it modally and maps the chosen list row back to a module by its index. Since one dialog
 * serves all calls, RavlinSelect sets its caption, list and OK button anew each time. Add has to
 * run before Select, because it stores the type and the two edit fields.
 */
#include "drivers/vendors/quorin/DLG_SelectRavlin.h"

#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "engine/AnsiLiteral.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <string>

namespace {

TSelectRavlinDlg* SelectInstance = nullptr;

} // namespace

TSelectRavlinDlg::TSelectRavlinDlg(QWidget* parent) : TModalForm(parent)
{
    setObjectName("SelectRavlinDlg");
    SetCaption("Ravlin");
    SetFormFont(*this, "Tahoma", -11);
    resize(367, 185);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    SelectList = new QListWidget(this);
    SelectList->setObjectName("SelectList");
    layout->addWidget(SelectList, 1);
    auto* panel = new QWidget(this);
    panel->setFixedHeight(49);
    layout->addWidget(panel);
    auto* buttons = new QHBoxLayout(panel);
    buttons->addStretch(1);
    OKBtn = new QPushButton("&OK", panel);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("&Abbrechen", panel);
    CancelBtn->setObjectName("CancelBtn");
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    SetModalResult(OKBtn, mrOk);
    SetModalResult(CancelBtn, mrCancel);
    connect(SelectList, &QListWidget::itemSelectionChanged, this, [this] { SelectListClick(); });
}

void TSelectRavlinDlg::SelectListClick()
{
    OKBtn->setEnabled(!SelectList->selectedItems().isEmpty());
}

void TSelectRavlinDlg::SetzeSprache()
{
    CancelBtn->setText(LanguageIndex == 0 ? "&Abbrechen" : "&Cancel");
}

void TSelectRavlinDlg::BeforeShow()
{
    SetzeSprache();
    // Without a primary screen the position stays as it is. A 367 x 185 dialog has its centre at
    // (183, 92), so a screen centre of (959, 539) puts its corner at (776, 447).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TSelectRavlinDlg& SelectRavlinDlg()
{
    if (!SelectInstance)
        SelectInstance = new TSelectRavlinDlg;
    return *SelectInstance;
}

bool RavlinSelect(Byte wanted, AnsiString& host, Integer& port)
{
    const TRavlinList modules = RavlinDiscover(wanted);
    TSelectRavlinDlg& dialog = SelectRavlinDlg();
    dialog.SetCaption(wanted == rmtAny ? AnsiString("Ravlin") : "Ravlin /" + RavlinTypeName(wanted));
    dialog.SelectList->clear();
    // Lines are added in the order of modules, so row i stands for modules[i]; sorting or
    // filtering the list would break the lookup below.
    for (const auto& module : modules)
        dialog.SelectList->addItem(AnsiToQString(RavlinListLine(*module)));
    dialog.OKBtn->setEnabled(false);
    const Integer result = dialog.ShowModal();
    const int chosen = dialog.SelectList->currentRow();
    // The current row can exist without being selected, so the selection is checked as well as the
    // index, which is -1 without a current row.
    if (result == mrOk && chosen >= 0 && chosen < int(modules.size()) &&
        dialog.SelectList->item(chosen)->isSelected()) {
        host = RavlinHost(*modules[std::size_t(chosen)]);
        port = RavlinPort(*modules[std::size_t(chosen)]);
        return true;
    }
    return false;
}

// ---- The select row

void TRavlinSelectRow::Add(TPropScrollbox& props, const AnsiString& dialogCaption, Byte type, QLineEdit& host,
                           QLineEdit& port)
{
    type_ = type;
    hostEdit_ = &host;
    portEdit_ = &port;
    TDialogProp* select = props.AddDialog(dialogCaption, selectResult_, &SelectRavlinDlg());
    select->Ed().ValueLabel->setText(AnsiToQString(LanguageIndex == 0 ? "Auswählen"_ansi : AnsiString("Select")));
    // The handler keeps this, and Add keeps pointers to both edits, so the row and the edits must
    // outlive the clickable property.
    select->OnClick = [this] { Select(); };
}

void TRavlinSelectRow::Select()
{
    AnsiString host;
    Integer port = RavlinUdpPort;
    if (!RavlinSelect(type_, host, port))
        return;
    hostEdit_->setText(AnsiToQString(host));
    portEdit_->setText(QString::number(port));
}
