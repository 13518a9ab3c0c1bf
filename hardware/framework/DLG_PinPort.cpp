/*
 * Edits the channels of a device's ports: their descriptions in a grid, and the direction or range
 * of the selected channel. TPinEdit works directly on ports it does not own; SetPortliste hands
 * them in, ShowPort fills the grid and ShowPin shows one channel and reports through OnChange.
 * Typed descriptions stay in the grid until StoreDescriptions copies them, so that has to run
 * before another port is shown. The dialog around it is a single instance shared by all devices,
 * and the functions at the end hand it new ports or detach it from ports about to go. While
 * filling_ is set, signals from the list and the grid are ignored.
 */
#include "hardware/framework/DLG_PinPort.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/framework/EditGrid.h"
#include "hardware/framework/IO_Port.h"
#include "platform/AnsiText.h"
#include "platform/FlagScope.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <charconv>
#include <optional>

namespace {

constexpr int EditorWidth = 210;
constexpr int EditorHeight = 274;
constexpr int Border = 8;
constexpr int ButtonPanelHeight = 41;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

// Kept at file level so that ClearHandlers can tell whether the dialog exists without creating it.
TPinPortDlg* Instance = nullptr;

// Fixed with 3 decimals and the locale's separator: the channel's range.
AnsiString Fixed3(Extended value)
{
    // The largest 80-bit long double has 4933 digits before the point; with sign, point and three
    // decimals that is 4938 characters. A 5 comes out as 5.000 before the separator is adapted.
    char buffer[5000];   // room for the largest long double with 3 decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    return LocaliseDecimalSeparator(AnsiString(buffer, result.ptr));
}

}   // namespace

AnsiString PinRangeText(Extended value)
{
    return LocaliseDecimalSeparator(FormatGeneral(value, 15, 0));
}

bool IsPinRangeText(const AnsiString& text)
{
    // Uses the same reader as ConfigureRange, so a text accepted here can also be converted there.
    return ReadTypedNumber(text).has_value();
}

// ---- TPinEdit -----------------------------------------------------------------

TPinEdit::TPinEdit(QWidget* parent) : QWidget(parent)
{
    setObjectName("PinEdit");
    resize(EditorWidth, EditorHeight);

    PortListBox = Place(new QListWidget(this), "PortListBox", 5, 5, 200, 65);
    connect(PortListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_ || row < 0)
            return;
        // The grid still holds the texts of the old port, and ShowPort will overwrite them, so
        // they are stored first.
        StoreDescriptions();
        ShowPort(row);
    });

    PinGrid = new TEditGrid("PinGrid", this);
    PinGrid->setGeometry(5, 80, 200, 120);
    PinGrid->setColumnWidth(0, 60);   // the descriptions take the rest
    PinGrid->setHorizontalHeaderLabels({AnsiToQString(ByLanguage("Anschluss", "Connection", "Connexion")),
                                        AnsiToQString(ByLanguage("Beschreibung", "Comment", "Commentaire"))});
    connect(PinGrid, &QTableWidget::currentCellChanged, this, [this](int row) { GridRowChanged(row); });

    PinGroupBox = Place(new QGroupBox(this), "PinGroupBox", 5, 204, 201, 65);
    KonfigBtn = Place(new QPushButton(PinGroupBox), "KonfigBtn", 40, 20, 120, 25);
    KonfigBtn->setText(AnsiToQString(ByLanguage("&Konfigurieren...", "Con&figuration...", "&Configuration...")));
    connect(KonfigBtn, &QPushButton::clicked, this, [this] { KonfigBtnClick(); });
    InfoLabel = new QLabel(PinGroupBox);
    InfoLabel->setObjectName("InfoLabel");
    InfoLabel->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QPalette grey = InfoLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    InfoLabel->setPalette(grey);

    // Starts in the empty state, with the grid disabled and the channel box hidden. ShowPin
    // touches the box, the button and the label, so this must follow their creation.
    ShowPort(-1);
}

void TPinEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list at the top, the channel box at the bottom, the grid between.
    const int w = width() - 10;
    const int h = height();
    PortListBox->setGeometry(5, 5, w, 65);
    PinGroupBox->setGeometry(5, h - 70, w + 1, 65);
    // 80 pixels above and 74 below are kept free: at the initial height of 274 the grid gets 120.
    // The lower limit of 0 avoids a negative height in a very small widget.
    PinGrid->setGeometry(5, 80, w, std::max(h - 80 - 74, 0));
    InfoLabel->setGeometry(2, 47, PinGroupBox->width() - 4, 16);
}

TIOPort* TPinEdit::Port() const
{
    // The one place that turns the index into a port; without a valid index it gives nullptr,
    // which callers have to expect.
    return shownPort_ >= 0 && shownPort_ < Integer(ports_.size()) ? ports_[std::size_t(shownPort_)] : nullptr;
}

void TPinEdit::SetPortliste(std::vector<TIOPort*> ports)
{
    // The previous list's grid belongs to ports that may be gone.
    shownPort_ = -1;
    ports_ = std::move(ports);
    // Emptying and filling the list moves its current row; the flag keeps those signals from
    // storing or showing anything.
    filling_ = true;
    PortListBox->clear();
    for (const TIOPort* port : ports_)
        PortListBox->addItem(AnsiToQString(port->PortName));
    PortListBox->setCurrentRow(ports_.empty() ? -1 : 0);
    filling_ = false;
    // Called explicitly because the row signal was suppressed. With an empty list the index 0
    // becomes -1 and the editor is cleared.
    ShowPort(0);
}

void TPinEdit::ShowPort(Integer index)
{
    shownPort_ = index >= 0 && index < Integer(ports_.size()) ? index : -1;
    const TIOPort* port = Port();
    const std::size_t count = port ? port->Pins.size() : 0;

    // Covers the rebuilding of the grid and the move to its first cell, which would otherwise
    // reach GridRowChanged halfway through.
    filling_ = true;
    std::vector<AnsiString> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(port->ChannelAt(i).ShortName);
    PinGrid->SetRows(names);
    for (std::size_t i = 0; i < count; ++i)
        PinGrid->SetCellText(Integer(i), port->ChannelAt(i).Description);
    PinGrid->setEnabled(count > 0);
    editedRow_ = -1;
    if (count > 0)
        PinGrid->setCurrentCell(0, 1);
    filling_ = false;

    // The suppressed grid signal makes this direct call necessary; without a channel it hides the
    // box, and OnChange is told in both cases.
    if (count == 0) {
        ShowPin(nullptr);
    } else {
        ShowPin(port->PinAt(0));
        editedRow_ = 0;
    }
}

void TPinEdit::StoreDescriptions()
{
    TIOPort* port = Port();
    if (!port)
        return;
    // Stops at the shorter of port and grid, so neither is read past its end.
    const std::size_t count = std::min(port->Pins.size(), std::size_t(PinGrid->rowCount()));
    for (std::size_t i = 0; i < count; ++i)
        port->ChannelAt(i).Description = PinGrid->CellText(Integer(i));
}

void TPinEdit::GridRowChanged(Integer row)
{
    const TIOPort* port = Port();
    // Moving between the columns of one row also raises the signal; comparing with editedRow_
    // keeps that from showing the channel again.
    if (filling_ || !port || row < 0 || row >= Integer(port->Pins.size()) || row == editedRow_)
        return;
    // All rows are stored, so the listener called by ShowPin already finds the new descriptions in
    // the port.
    if (editedRow_ >= 0)
        StoreDescriptions();
    editedRow_ = row;
    ShowPin(port->PinAt(row));
}

void TPinEdit::ShowPin(TPin* channel)
{
    shownPin_ = channel;
    if (channel) {
        PinGroupBox->setTitle(AnsiToQString(channel->Description + " [" + channel->ShortName + "]"));
        PinGroupBox->show();
        KonfigBtn->setEnabled(channel->Configurable);
        AnsiString info;
        // The range is shown only for a configurable channel, for example "0.000 ... 5.000". A
        // direction other than the two tested adds no suffix.
        if (channel->Configurable) {
            info = Fixed3(channel->Min) + " ... " + Fixed3(channel->Max);
            if (channel->Direction == PinHardwareInput)
                info += ByLanguage(" (Eingang)", " (input)", " (Entrée)"_ansi);
            else if (channel->Direction == PinHardwareOutput)
                info += ByLanguage(" (Ausgang)", " (output)", " (Sortie)");
        }
        InfoLabel->setText(AnsiToQString(info));
    } else {
        PinGroupBox->hide();
        KonfigBtn->setEnabled(false);
    }
    if (OnChange)
        OnChange(this);
}

void TPinEdit::KonfigBtnClick()
{
    TPin* channel = shownPin_;
    if (!channel)
        return;
    // A handler set from outside replaces the built-in dialogs below completely.
    if (OnConfigure) {
        // A copy runs: the handler may be replaced while it runs.
        const auto configure = OnConfigure;
        {
            // ClearHandlers reads this flag through Configuring() and leaves the editor alone
            // while the handler runs. The inner block drops the flag again before OnChange is
            // called.
            const TFlagScope configuring(configuring_, true);
            configure(this);
        }
        if (OnChange)
            OnChange(this);
        return;
    }
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.SetCaption(channel->Description);
    dlg.SetHelpContext(0);
    // Channel mode 1 has a direction to choose; every other mode has a range with minimum and
    // maximum.
    if (channel->ChannelMode == 1)
        ConfigureDirection(*channel);
    else
        ConfigureRange(*channel);
    // Refreshes title and range text and calls OnChange, also after Cancel.
    ShowPin(channel);
}

void TPinEdit::ConfigureDirection(TPin& channel)
{
    TDefault_Dlg& dlg = Default_Dlg();
    Integer direction = channel.Direction;
    dlg.Props->AddCombo(Translate("Richtung"), direction, {Translate("Eingang"), Translate("Ausgang")}, 200);
    // The combo position counts, not its text: position 1 is "Ausgang", anything else becomes an
    // input. Cancel leaves the channel unchanged.
    if (dlg.ShowModal() == mrOk)
        channel.Direction = direction == 1 ? PinHardwareOutput : PinHardwareInput;
}

void TPinEdit::ConfigureRange(TPin& channel)
{
    TDefault_Dlg& dlg = Default_Dlg();
    AnsiString from = PinRangeText(channel.Min);
    AnsiString to = PinRangeText(channel.Max);
    dlg.Props->AddRange(Translate("Bereich") + " [min/max]", from, to, 0, IsPinRangeText);
    if (dlg.ShowModal() != mrOk)
        return;
    // The sheet takes no typed text that is no number; one it showed from
    // a stored value may be none.
    const auto min = ReadTypedNumber(from);
    const auto max = ReadTypedNumber(to);
    // Both limits are taken or neither: if one text cannot be read, the range becomes 0 to 5
    // instead of mixing a new limit with a default.
    channel.Min = min && max ? *min : 0.0L;
    channel.Max = min && max ? *max : 5.0L;
}

// ---- TPinPortDlg --------------------------------------------------------------

TPinPortDlg::TPinPortDlg(QWidget* parent) : TModalForm(parent)
{
    setObjectName("PinPortDlg");
    SetFormFont(*this, "MS Sans Serif", -11);
    SetCaption("Pins & Ports");
    // The window is sized around the editor: 210 + 16 = 226 wide and 274 + 16 + 41 = 331 high.
    const int w = EditorWidth + 2 * Border;
    const int h = EditorHeight + 2 * Border + ButtonPanelHeight;
    setFixedSize(w, h);

    PinEdit = new TPinEdit(this);
    PinEdit->setGeometry(Border, Border, EditorWidth, EditorHeight);

    const int buttonTop = h - ButtonPanelHeight + 8;
    CancelBtn = Place(new QPushButton(this), "CancelBtn", w - Border - ButtonWidth, buttonTop, ButtonWidth,
                      ButtonHeight);
    CancelBtn->setText(AnsiToQString(ByLanguage("&Abbrechen", "&Cancel", "&Annuler")));
    SetModalResult(CancelBtn, mrCancel);
    // Placed from the right edge: Cancel starts at 226 - 8 - 75 = 143, OK at 143 - 6 - 75 = 62.
    // Cancel must therefore be created first.
    OKBtn = Place(new QPushButton("&OK", this), "OKBtn", CancelBtn->x() - 6 - ButtonWidth, buttonTop, ButtonWidth,
                  ButtonHeight);
    OKBtn->setDefault(true);
    SetModalResult(OKBtn, mrOk);
}

void TPinPortDlg::BeforeShow()
{
    // Handing the editor its own list makes it read names and descriptions again and return to the
    // first port. Texts in the grid that were not stored are dropped.
    PinEdit->SetPortliste(PinEdit->Portliste());
}

void TPinPortDlg::done(int result)
{
    // QDialog ends both OK and Cancel through done, so typed descriptions reach the channels
    // either way. They are stored before the base class ends the dialog.
    PinEdit->StoreDescriptions();
    TModalForm::done(result);
}

TPinPortDlg& PinPortDlg()
{
    // Kept to the end like the other forms of the program.
    if (!Instance)
        Instance = new TPinPortDlg;
    return *Instance;
}

void SetPinEditorPorts(const std::vector<std::unique_ptr<TIOPort>>& ports)
{
    // Only plain pointers are passed on; the caller keeps ownership and must have the editor
    // cleared before the ports are destroyed.
    std::vector<TIOPort*> list;
    for (const auto& port : ports)
        list.push_back(port.get());
    PinPortDlg().PinEdit->SetPortliste(std::move(list));
}

void HandPinEditorOver(const std::vector<std::unique_ptr<TIOPort>>& ports)
{
    // The handlers go first because SetPortliste ends in ShowPin, which would call the previous
    // user's OnChange with the new ports.
    PinPortDlg().PinEdit->OnChange = nullptr;
    PinPortDlg().PinEdit->OnConfigure = nullptr;
    SetPinEditorPorts(ports);
}

void InstallPinPortDialogLink()
{
    // Other code reaches the dialog through these two functions, so this must run before the link
    // is used.
    PinPortDialogLink().Show = [](const AnsiString& caption) {
        TPinPortDlg& dlg = PinPortDlg();
        dlg.SetCaption(caption);
        dlg.ShowModal();
    };
    // The ports belong to the device whose settings dialog ends: the editor
    // must not reach them once the device may be freed. A channel page the
    // device opens from its configure handler ends inside that dialog, which
    // goes on using them.
    PinPortDialogLink().ClearHandlers = [] {
        if (!Instance || Instance->PinEdit->Configuring())
            return;
        // Removed before the list is emptied, since emptying it calls OnChange once more through
        // ShowPin.
        Instance->PinEdit->OnConfigure = nullptr;
        Instance->PinEdit->OnChange = nullptr;
        Instance->PinEdit->SetPortliste({});
    };
}
