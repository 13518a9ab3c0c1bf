/*
 * Edits the channel configuration of a Kalvo module, keeps it in files and uploads it through a
 * COM port. Config holds the data, while the widgets show the one channel chosen in channel_combo:
 * user input goes straight into Config, and ShowChannel brings a channel back into the widgets.
 * After a change of channel, mode or file, UpdateGroups must run before ShowChannel, because it
 * refills the mode list from which ShowChannel selects. SetzeSprache refills the translated lists
 * and ends with ShowChannel too. OK stores the state as the recent file, which the next form loads
 * when it is built.
 */
#include "drivers/vendors/quorin/DLG_KalvoConfig.h"

#include "drivers/vendors/quorin/QuorinModule.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/framework/Comm.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/Stream.h"
#include "dialogs/Props.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstdio>

namespace {

QString KalvoQ(const AnsiString& text)
{
    return AnsiToQString(text);
}

// The number an edit's text holds ("2,5" and "2.5" alike) as the channel's
// field holds it; nothing when it holds none or one the field holds as an
// infinity (which the upload would hand to the module) or as 0 ("1e-50" is
// no factor of 0).
template <class T>
std::optional<T> KalvoNumber(const QString& text)
{
    const auto value = ReadTypedNumber(QStringToAnsi(text));
    if (!value)
        return std::nullopt;
    // The tests look at the narrowed value: where T is float, 1e39 becomes an infinity and is
    // refused. A typed 0 passes, because there the unnarrowed value is 0 as well.
    const T held = static_cast<T>(*value);
    if (std::isinf(held) || (held == 0 && *value != 0))
        return std::nullopt;
    return held;
}

// A number edit whose text the channel did not take shows it in red until a
// number is typed or the channel is shown anew; OK tells it.
void MarkRefused(QLineEdit* edit, bool refused)
{
    QPalette palette = edit->palette();
    // The normal colour comes from the application's palette, since the edit's own may still hold
    // the red of an earlier refusal.
    palette.setColor(QPalette::Text, refused ? QColor(Qt::red) : QApplication::palette(edit).color(QPalette::Text));
    edit->setPalette(palette);
    // OKBtnClick reads this property to find the edits that still need correcting.
    edit->setProperty("refused", refused);
}

// A spin's number within its range also while the typed one has not been
// limited yet (the spin keeps the keyboard until it is left).
Integer SpinValue(TUCLSpinEdit* spin)
{
    // In the COM spin, with its range of 0 to 100, a typed 250 counts as 100.
    return std::clamp(spin->Value(), spin->MinValue(), spin->MaxValue());
}

// Numbers in the edits and labels carry the locale's decimal separator.
AnsiString KalvoGeneral(double value, int precision)
{
    return LocaliseDecimalSeparator(FormatGeneral(value, precision, 0));
}

AnsiString KalvoFixed(double value)
{
    // Large enough for any double: up to 309 digits before the point, a sign, the point and two
    // decimals.
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
    return LocaliseDecimalSeparator(AnsiString(text, end));
}

// Channels 0 to 5 are B0 to B5 and the port channels after them C0 onwards, so 7 gives C1. From
// KalvoPortChannels on, the distance to it picks one of the four difference names.
AnsiString KalvoChannelText(Integer channel)
{
    static const char* const diff[4] = {"DIFF C0-C1", "DIFF C0-C2", "DIFF C0-C3", "DIFF C4-C5"};
    if (channel >= KalvoPortChannels)
        return diff[channel - KalvoPortChannels];
    return AnsiString(1, channel < 6 ? 'B' : 'C') + char('0' + channel % 6);
}

// The module board as a drawing: the display, the two terminal rows and the
// converter corner; the real board's terminals are named beside it.
class TKalvoBoard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect board = rect().adjusted(2, 2, -3, -3);
        p.setBrush(QColor(0, 96, 64));
        p.setPen(QColor(0, 48, 32));
        p.drawRoundedRect(board, 6, 6);
        p.setBrush(QColor(120, 160, 40));
        p.drawRect(board.left() + 5, board.top() + 10, board.width() - 10, 34);
        p.setPen(Qt::black);
        p.drawText(QRect(board.left() + 5, board.top() + 10, board.width() - 10, 34), Qt::AlignCenter, "Kalvo");
        p.setBrush(QColor(200, 200, 200));
        // Twelve terminals a side, 16 pixels apart. At the height of 296 the form gives the
        // widget, the last pair ends near 244, just above the dark square that starts at 252.
        for (int i = 0; i < 12; ++i) {
            const int y = board.top() + 56 + i * 16;
            p.drawRect(board.left() + 4, y, 10, 10);
            p.drawRect(board.right() - 14, y, 10, 10);
        }
        p.setBrush(Qt::black);
        p.drawRect(board.center().x() - 12, board.bottom() - 40, 24, 24);
    }
};

} // namespace

// One form for the whole program, made at the first call, which must come after the QApplication
// exists. As it is kept, the configuration survives between two showings.
TKalvoConfigForm& KalvoConfigForm()
{
    static TKalvoConfigForm* form = new TKalvoConfigForm();
    return *form;
}

// Loads the recent file only after the other constructor has made all the widgets that loading
// fills. A form built through that other constructor directly starts without it.
TKalvoConfigForm::TKalvoConfigForm(QWidget* parent) : TKalvoConfigForm(parent, "Kalvo_Config")
{
    LoadRecent();
}

// Builds the widgets, connects them and fills the lists, in that order. toolName is the program
// name by which IsStandalone recognises the form running as a tool of its own.
TKalvoConfigForm::TKalvoConfigForm(QWidget* parent, const char* toolName) : TModalForm(parent), toolName_(toolName)
{
    setObjectName("KalvoConfigForm");
    setFixedSize(781, 447);
    SetFormFont(*this, "Tahoma", -11);
    SetCaption(FormCaption());
    const auto label = [](QWidget* parent, const char* text, int x, int y, int w = 70) {
        return Place(new QLabel(KalvoQ(text), parent), "", x, y, w, 17);
    };
    const auto grey = [](QLabel* l) {
        l->setStyleSheet("color: grey");
        return l;
    };

    ChannelGroup = Place(new QGroupBox(this), "ChannelGroup", 8, 8, 250, 104);
    channel_combo = Place(new QComboBox(ChannelGroup), "channel_combo", 10, 20, 230, 21);
    ModeLabel = label(ChannelGroup, "Mode:", 10, 50);
    Mode_Combo = Place(new QComboBox(ChannelGroup), "Mode_Combo", 80, 48, 160, 21);
    NameLabel = label(ChannelGroup, "Name:", 10, 78);
    Name_Edit = Place(new QLineEdit(ChannelGroup), "Name_Edit", 80, 76, 80, 21);
    Name_Edit->setMaxLength(6);

    AlarmGroup = Place(new QGroupBox(this), "AlarmGroup", 8, 116, 250, 80);
    ConditionLabel = label(AlarmGroup, "Condition:", 10, 22);
    Alarm_Combo = Place(new QComboBox(AlarmGroup), "Alarm_Combo", 80, 20, 160, 21);
    label(AlarmGroup, "Alarm mode:", 10, 50);
    cbAlarmMode = Place(new QComboBox(AlarmGroup), "cbAlarmMode", 80, 48, 160, 21);
    // The position of an entry is the value stored in AlarmMode: 0 for normal, 1 for blinking.
    cbAlarmMode->addItems({"Normal", "Blink"});

    LimitsGroup = Place(new QGroupBox(this), "LimitsGroup", 8, 200, 250, 110);
    HighLabel = label(LimitsGroup, "\"HIGH\"", 10, 22);
    High_Edit = Place(new QLineEdit(LimitsGroup), "High_Edit", 80, 20, 80, 21);
    HighUnit_Label = label(LimitsGroup, "", 166, 22, 30);
    HighLimitLabel = grey(label(LimitsGroup, "", 80, 44, 165));
    LowLabel = label(LimitsGroup, "\"LOW\"", 10, 66);
    Low_Edit = Place(new QLineEdit(LimitsGroup), "Low_Edit", 80, 64, 80, 21);
    LowUnit_Label = label(LimitsGroup, "", 166, 66, 30);
    LowLimitLabel = grey(label(LimitsGroup, "", 80, 88, 165));

    SensorGroup = Place(new QGroupBox(this), "SensorGroup", 266, 8, 250, 132);
    FactorLabel = label(SensorGroup, "Factor:", 10, 22);
    Factor_Edit = Place(new QLineEdit(SensorGroup), "Factor_Edit", 80, 20, 80, 21);
    OffsetLabel = label(SensorGroup, "Offset:", 10, 50);
    Offset_Edit = Place(new QLineEdit(SensorGroup), "Offset_Edit", 80, 48, 80, 21);
    UnitLabel = label(SensorGroup, "Unit:", 10, 78);
    SensUnit_Edit = Place(new QLineEdit(SensorGroup), "SensUnit_Edit", 80, 76, 40, 21);
    SensUnit_Edit->setMaxLength(2);
    RangeLabel = label(SensorGroup, "Range:", 10, 106);
    LowRangeLabel = grey(label(SensorGroup, "", 80, 106, 80));
    HighRangeLabel = grey(label(SensorGroup, "", 165, 106, 80));

    VrefGroup = Place(new QGroupBox("VREF", this), "VrefGroup", 266, 144, 250, 56);
    VRefCombo = Place(new QComboBox(VrefGroup), "VRefCombo", 10, 22, 140, 21);
    // The positions are the values of VrefSource; VRefComboChange and ShowChannel test for 1 and
    // 2, so the order is fixed.
    VRefCombo->addItems({"VREF = External ", "VREF = Internal 1.1V", "VREF = VCC"});
    VrefSpin = Place(new TUCLSpinEdit(VrefGroup), "VrefSpin", 156, 22, 60, 21);
    VrefSpin->SetMinValue(1);
    VrefSpin->SetMaxValue(5500);
    label(VrefGroup, "mV", 220, 24, 24);

    auto* board = Place(new TKalvoBoard(this), "BoardPicture", 642, 8, 56, 296);
    board->setToolTip("Kalvo");
    lbChannelSelect = Place(new QListWidget(this), "lbChannelSelect", 520, 60, 120, 196);
    SelectLabel = label(this, "Select:", 520, 40);
    TerminalLegend = Place(new QListWidget(this), "TerminalLegend", 700, 60, 76, 196);
    TerminalLegend->addItems({"LCD EN<-D2", "LCD RS<-D3", "LCD D4<-D4", "LCD D5<-D5", "LCD D6<-D6", "LCD D7<-D7", "Ground GND",
                      "Ext.  VREF", "Ground GND", "Reset  RST", "Ground GND", "5V USB VCC"});
    TerminalLegend->setEnabled(false);
    Progress = Place(new QProgressBar(this), "Progress", 520, 312, 256, 16);
    // UploadProgress adds 5 at each call, so 26 calls fill the bar.
    Progress->setRange(0, 26 * 5);
    Progress->hide();

    UploadGroup = Place(new QGroupBox("Upload", this), "UploadGroup", 8, 316, 508, 84);
    UploadBtn = Place(new QPushButton(UploadGroup), "UploadBtn", 10, 20, 230, 25);
    ComLabel = label(UploadGroup, "COM:", 250, 24, 34);
    com_Spin = Place(new TUCLSpinEdit(UploadGroup), "com_Spin", 286, 22, 50, 21);
    com_Spin->SetMinValue(0);
    com_Spin->SetMaxValue(100);
    com_Spin->SetValue(3);
    cbMemSel = Place(new QComboBox(UploadGroup), "cbMemSel", 10, 52, 230, 21);
    cbMemSel->addItems({"Temporary upload to RAM", "Permanent upload to EEPROM"});
    ConnectLabel = Place(new QLabel("Connect?", UploadGroup), "ConnectLabel", 350, 24, 140, 17);
    ConnectLabel->setStyleSheet("color: red");
    LanguageLabel = label(UploadGroup, "Language:", 250, 54);
    cbSprache = Place(new QComboBox(UploadGroup), "cbSprache", 320, 52, 100, 21);
    cbSprache->addItems({"Deutsch", "English"});

    LoadBtn = Place(new QPushButton(this), "LoadBtn", 8, 410, 220, 27);
    SaveBtn = Place(new QPushButton(this), "SaveBtn", 236, 410, 220, 27);
    OKBtn = Place(new QPushButton("OK", this), "OKBtn", 604, 410, 80, 27);
    OKBtn->setDefault(true);
    CancelBtn = Place(new QPushButton(this), "CancelBtn", 692, 410, 80, 27);

    // The signal activated comes only from a choice by the user. The setCurrentIndex calls in this
    // class therefore run no handler, and code that needs a handler's effect has to call it
    // itself.
    connect(channel_combo, &QComboBox::activated, this, [this] { channel_comboChange(); });
    connect(cbMemSel, &QComboBox::activated, this, [this] { channel_comboChange(); });
    connect(lbChannelSelect, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { lbChannelSelectClick(lbChannelSelect->row(item)); });
    connect(Mode_Combo, &QComboBox::activated, this, [this] { Mode_ComboChange(true); });
    // textEdited reports typing only, so the setText calls in ShowChannel do not come back as
    // edits.
    for (QLineEdit* edit : {Name_Edit, High_Edit, Low_Edit, Factor_Edit, Offset_Edit, SensUnit_Edit})
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { EditChanged(edit); });
    // The position in the list is the condition code itself; SetzeSprache builds the list in that
    // order.
    connect(Alarm_Combo, &QComboBox::activated, this, [this](int index) {
        if (Channel() >= 0)
            Config.Channel(Channel()).AlarmCondition = Byte(index);
    });
    connect(cbAlarmMode, &QComboBox::activated, this, [this](int index) {
        if (Channel() >= 0)
            Config.Channel(Channel()).AlarmMode = Byte(index);
    });
    connect(VRefCombo, &QComboBox::activated, this, [this] { VRefComboChange(); });
    VrefSpin->OnChange = [this](TPersistent*) {
        // ShowChannel sets the spin too; showing_ keeps that from being written back as if the
        // user had changed the value.
        if (Channel() >= 0 && !showing_) {
            Config.Channel(Channel()).VrefMillivolts = SpinValue(VrefSpin);
            UpdateLabels();
        }
    };
    com_Spin->OnChange = [this](TPersistent*) { ConnectLabel->hide(); };
    connect(cbSprache, &QComboBox::activated, this, [this] { cbSpracheChange(); });
    connect(UploadBtn, &QPushButton::clicked, this, [this] { UploadToDevice(); });
    connect(LoadBtn, &QPushButton::clicked, this, [this] { LoadBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });

    // Fills the translated lists for the first time. A list that was empty is left without a
    // choice, so Channel() is -1 and the ShowChannel inside returns at once; the first channel is
    // chosen and shown right after.
    SetzeSprache();
    channel_combo->setCurrentIndex(0);
    UpdateGroups();
    ShowChannel();
}

void TKalvoConfigForm::LoadRecent()
{
    const AnsiString recent = ConfigFolder() + "Recent_Config.Kalvo";
    if (!QFileInfo::exists(KalvoQ(recent)))
        return;
    // Answers the error message of LoadFromFile with OK for as long as this object lives, so a
    // damaged recent file does not stop the start with a dialog.
    TModalHook quiet([](const TModalRequest&) { return TModalAnswer::Button(IDOK); });
    LoadFromFile(recent);
}

bool TKalvoConfigForm::IsStandalone() const
{
    return ProgramFileName() == toolName_;
}

// Gives -1 while the combo has no choice, which is why the handlers test it before they reach into
// Config.
Integer TKalvoConfigForm::Channel() const
{
    return channel_combo->currentIndex();
}

AnsiString TKalvoConfigForm::ConfigFolder() const
{
    return ProgramFolder();
}

AnsiString TKalvoConfigForm::FormCaption() const
{
    return LanguageIndex == 0 ? "Ulmo /Kalvo - Konfiguration" : "Ulmo /Kalvo - Configuration";
}

void TKalvoConfigForm::BeforeShow()
{
    // The tool shows the language its box holds (its recent file's). Inside
    // the program the box starts at the program's language (a French program
    // reads the English texts), so showing the form switches nothing; only a
    // choice made in the box changes the whole program's language.
    if (IsStandalone()) {
        cbSpracheChange();
    } else {
        cbSprache->setCurrentIndex(LanguageIndex == 0 ? 0 : 1);
        // Selecting the entry by code does not run cbSpracheChange, so the texts are set here.
        SetzeSprache();
    }
    ConnectLabel->hide();
}

// ---- Channels

void TKalvoConfigForm::channel_comboChange()
{
    // Comes first because it refills Mode_Combo for this channel; ShowChannel then selects the
    // channel's mode in it.
    UpdateGroups();
    ShowChannel();
    const Integer channel = Channel();
    // The list runs from the highest channel down: channel 0 is in row 11 and channel 11 in row 0.
    // The difference channels have no row there.
    lbChannelSelect->setCurrentRow(channel >= 0 && channel < KalvoPortChannels ? 11 - channel : -1);
    if (channel >= KalvoPortChannels)
        lbChannelSelect->clearSelection();
    Config.DeriveDiffChannels();
}

void TKalvoConfigForm::lbChannelSelectClick(Integer line)
{
    if (line < 0 || line >= KalvoPortChannels)
        return;
    // The reverse of the row calculation in channel_comboChange, which is then called by hand
    // since setCurrentIndex does not trigger it.
    channel_combo->setCurrentIndex(11 - line);
    channel_comboChange();
}

void TKalvoConfigForm::UpdateGroups()
{
    // Starts from a common state, with the name and mode enabled and the optional groups hidden,
    // because the channel shown before may have been a difference channel that disabled them.
    Mode_Combo->setEnabled(true);
    Name_Edit->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(AlarmGroup), static_cast<QWidget*>(LimitsGroup),
                       static_cast<QWidget*>(SensorGroup), static_cast<QWidget*>(VrefGroup),
                       static_cast<QWidget*>(HighLimitLabel), static_cast<QWidget*>(LowLimitLabel)})
        w->hide();
    SensorGroup->setEnabled(true);
    const Integer channel = Channel();
    const auto show = [](std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets)
            w->show();
    };
    if (channel >= 0 && channel < KalvoPortChannels) {
        show({Mode_Combo, ModeLabel});
        // Only the groups the mode uses appear. The default branch leaves a channel of any other
        // mode with just its mode and name.
        switch (Config.Channel(channel).Mode) {
        case kmDS18B20:
            show({LimitsGroup, SensorGroup, HighLimitLabel, LowLimitLabel});
            break;
        case kmAlarm:
            show({AlarmGroup});
            break;
        case kmAdc:
            show({LimitsGroup, SensorGroup, VrefGroup, HighLimitLabel, LowLimitLabel});
            break;
        default:
            break;
        }
    } else if (channel >= KalvoPortChannels) {
        // For a difference channel the mode and name cannot be edited here, and the sensor values
        // are shown but locked; its limits stay open to the user.
        Mode_Combo->setEnabled(false);
        Name_Edit->setEnabled(false);
        show({LimitsGroup, HighLimitLabel, LowLimitLabel, SensorGroup});
        SensorGroup->setEnabled(false);
    }
    FillModeCombo();
}

// Refills the list in the current language, entry n being mode n. The last mode is offered only
// from channel 6 on, so channels B0 to B5 do not have it.
void TKalvoConfigForm::FillModeCombo()
{
    const int index = Mode_Combo->currentIndex();
    Mode_Combo->clear();
    const Integer modes = Channel() >= 6 ? KalvoModes : KalvoModes - 1;
    for (Integer mode = 0; mode < modes; ++mode)
        Mode_Combo->addItem(KalvoQ(KalvoModeName(mode, LanguageIndex)));
    // A position beyond the shorter list falls back to the last entry; where ShowChannel follows,
    // it then sets the channel's real mode.
    Mode_Combo->setCurrentIndex(std::min(index, Mode_Combo->count() - 1));
}

void TKalvoConfigForm::ShowChannel()
{
    const Integer channel = Channel();
    if (channel < 0)
        return;
    const TChannelData& c = Config.Channel(channel);
    // Setting VrefSpin can run its OnChange, which would store the value limited to the spin's
    // range; the flag holds that off until the channel is shown.
    showing_ = true;
    // Ends the typing session: the next keystroke takes the values shown now as the ones to fall
    // back on.
    typing_ = {};
    for (QLineEdit* edit : {High_Edit, Low_Edit, Factor_Edit, Offset_Edit})
        MarkRefused(edit, false);
    Mode_Combo->setCurrentIndex(c.Mode);
    Name_Edit->setText(KalvoQ(c.Name));
    // Limits are shown with 15 significant digits, factor and offset with 7. A factor held as
    // 0.100000001 thus reads 0.1 and not a row of rounding digits.
    High_Edit->setText(KalvoQ(KalvoGeneral(c.HighLimit, 15)));
    Low_Edit->setText(KalvoQ(KalvoGeneral(c.LowLimit, 15)));
    Alarm_Combo->setCurrentIndex(c.AlarmCondition);
    cbAlarmMode->setCurrentIndex(c.AlarmMode);
    Factor_Edit->setText(KalvoQ(KalvoGeneral(c.Factor, 7)));
    Offset_Edit->setText(KalvoQ(KalvoGeneral(c.Offset, 7)));
    SensUnit_Edit->setText(KalvoQ(c.SensorUnit));
    HighUnit_Label->setText(KalvoQ(c.SensorUnit));
    LowUnit_Label->setText(KalvoQ(c.SensorUnit));
    VRefCombo->setCurrentIndex(c.VrefSource);
    // Source 1 is the internal reference with its fixed voltage, so the spin is locked for it.
    VrefSpin->setEnabled(c.VrefSource != 1);
    VrefSpin->SetValue(c.VrefMillivolts);
    showing_ = false;
    UpdateLabels();
}

void TKalvoConfigForm::Mode_ComboChange(bool byUser)
{
    const Integer channel = Channel();
    if (channel < 0 || Mode_Combo->currentIndex() < 0)
        return;
    TChannelData& c = Config.Channel(channel);
    // Stored before UpdateGroups, which picks the visible groups from the mode in Config.
    c.Mode = Byte(Mode_Combo->currentIndex());
    UpdateGroups();
    // The steps below replace the channel's name, limits and sensor values by defaults of the new
    // mode. They are for a choice by the user; other callers keep what the channel holds.
    if (!byUser)
        return;
    c.Name = c.DefaultName();
    c.HighLimit = c.DefaultHighLimit();
    c.LowLimit = c.DefaultLowLimit();
    c.Factor = 1;
    c.Offset = 0;
    // Emptied first, so nothing of the old unit can remain if DefaultUnit adds none for this mode.
    c.SensorUnit.clear();
    c.DefaultUnit(c.SensorUnit);
    ShowChannel();
}

void TKalvoConfigForm::EditChanged(QLineEdit* edit)
{
    const Integer channel = Channel();
    if (channel < 0)
        return;
    TChannelData& c = Config.Channel(channel);
    const QString text = edit->text();
    // A text that is no number of the field changes nothing: the field holds
    // what it held before the edit's typing began ("1", "12", then "12x").
    const auto number = [&](auto& field, auto before) {
        // Takes a snapshot at the first keystroke in an edit, while the fields still hold their
        // old values. If a limit was 5, then "1" stores 1, "12" stores 12 and "12x" puts the 5
        // back. Moving to another edit or channel starts a new snapshot.
        if (typing_.Edit != edit || typing_.Channel != channel)
            typing_ = {edit, channel, c.HighLimit, c.LowLimit, c.Factor, c.Offset};
        // The type follows the field, so a text is tested against the precision and range of the
        // field that will hold it.
        const auto value = KalvoNumber<std::remove_reference_t<decltype(field)>>(text);
        MarkRefused(edit, !value);
        // The member pointer selects the same field in the snapshot that is being edited in the
        // channel.
        field = value ? *value : typing_.*before;
    };
    if (edit == Name_Edit)
        c.Name = AnsiLeftStr(QStringToAnsi(text), 6);
    else if (edit == High_Edit)
        number(c.HighLimit, &TTyping::HighLimit);
    else if (edit == Low_Edit)
        number(c.LowLimit, &TTyping::LowLimit);
    else if (edit == Factor_Edit)
        number(c.Factor, &TTyping::Factor);
    else if (edit == Offset_Edit)
        number(c.Offset, &TTyping::Offset);
    else if (edit == SensUnit_Edit) {
        // Two characters at most, like the edit's own limit; the unit labels beside the limits
        // follow at once.
        c.SensorUnit = AnsiLeftStr(QStringToAnsi(text), 2);
        HighUnit_Label->setText(text);
        LowUnit_Label->setText(text);
    }
    UpdateLabels();
}

void TKalvoConfigForm::VRefComboChange()
{
    const Integer channel = Channel();
    if (channel < 0)
        return;
    TChannelData& c = Config.Channel(channel);
    c.VrefSource = Byte(std::max(0, VRefCombo->currentIndex()));
    VrefSpin->setEnabled(c.VrefSource != 1);
    // The internal reference is set to 1100 mV, where the spin is locked. VCC starts at 5000 mV
    // but stays editable, and an external reference keeps the number already in the spin.
    if (c.VrefSource == 1)
        VrefSpin->SetValue(1100);
    else if (c.VrefSource == 2)
        VrefSpin->SetValue(5000);
    // Stored explicitly, since an external reference does not change the spin and so gives no
    // OnChange.
    c.VrefMillivolts = SpinValue(VrefSpin);
    UpdateLabels();
}

// Works out the grey texts from Config and rebuilds the channel list, whose lines name each
// channel's mode. It reads Config only, so handlers must store their value before they call it.
void TKalvoConfigForm::UpdateLabels()
{
    const Integer channel = Channel();
    if (channel >= 0) {
        const TChannelData& c = Config.Channel(channel);
        AnsiString unit;
        c.DefaultUnit(unit);
        // Turns a limit from the user's unit back into what the sensor delivers, shown in the
        // mode's default unit. For an ADC channel the converter count follows in four hex digits:
        // 512 counts read " = 0200h".
        const auto limit = [&](double value) {
            AnsiString text = KalvoFixed(c.ToSensor(value)) + " " + unit;
            if (c.Mode == kmAdc) {
                char hex[16];
                const Integer counts = c.ClampedCounts(value);
                std::snprintf(hex, sizeof hex, "%04X", unsigned(counts));
                text += AnsiString(" = ") + hex + "h";
            }
            return text;
        };
        HighLimitLabel->setText(KalvoQ(limit(c.HighLimit)));
        LowLimitLabel->setText(KalvoQ(limit(c.LowLimit)));
        // The ends of the sensor's range: for an ADC channel 0 V to the reference, so 5000 mV
        // gives 5; otherwise -55 to 125, the degrees Celsius a DS18B20 can measure. The labels
        // show both ends converted to the user's unit.
        const double top = c.Mode == kmAdc ? c.VrefMillivolts / 1000.0 : 125;
        const double bottom = c.Mode == kmAdc ? 0 : -55;
        HighRangeLabel->setText(KalvoQ(KalvoFixed(c.FromSensor(top)) + " " + c.SensorUnit));
        LowRangeLabel->setText(KalvoQ(KalvoFixed(c.FromSensor(bottom)) + " " + c.SensorUnit));
    }
    // Clearing the list drops the selection, so the row is remembered and set again below; -1
    // leaves nothing selected.
    const int row = lbChannelSelect->currentRow();
    lbChannelSelect->clear();
    // Counts down, to match the 11 - channel used when a row is chosen or set.
    for (Integer i = KalvoPortChannels - 1; i >= 0; --i)
        lbChannelSelect->addItem(KalvoQ(SelectLine(i)));
    lbChannelSelect->setCurrentRow(row);
}

AnsiString TKalvoConfigForm::SelectLine(Integer channel) const
{
    // The name is taken from the combo, so that list has to be filled in the new language before
    // the lines are rebuilt.
    return QStringToAnsi(channel_combo->itemText(channel)) + " - " +
           KalvoModeName(Config.Channel(channel).Mode, LanguageIndex);
}

// ---- Language

void TKalvoConfigForm::cbSpracheChange()
{
    // LanguageIndex is not a member of the form but the program's own setting; a box without a
    // choice counts as German.
    LanguageIndex = std::max(0, cbSprache->currentIndex());
    SetzeSprache();
}

// Sets all texts and refills the lists whose entries are translated. The order at the end matters:
// FillModeCombo asks for the channel, and ShowChannel needs every list complete.
void TKalvoConfigForm::SetzeSprache()
{
    const bool de = LanguageIndex == 0;
    const auto pick = [de](const char* german, const char* english) { return KalvoQ(de ? german : english); };
    SetCaption(FormCaption());
    ChannelGroup->setTitle(pick("Kanal", "Channel"));
    AlarmGroup->setTitle(pick("Alarmausgang", "Alarm output"));
    LimitsGroup->setTitle(pick("Grenzwerte", "Limits"));
    SensorGroup->setTitle(pick("Sensoranpassung", "Sensor"));
    ModeLabel->setText(pick("Modus:", "Mode:"));
    NameLabel->setText("Name:");
    ConditionLabel->setText(pick("Bedingung:", "Condition:"));
    HighLabel->setText(pick("\"HOCH\"", "\"HIGH\""));
    LowLabel->setText(pick("\"TIEF\"", "\"LOW\""));
    UnitLabel->setText(pick("Einheit:", "Unit:"));
    FactorLabel->setText(pick("Faktor:", "Factor:"));
    OffsetLabel->setText("Offset:");
    SelectLabel->setText(pick("Auswwahl:", "Select:"));
    UploadBtn->setText(pick("Konfiguration zum Gerät übertragen"_ansi, "Upload configuration to device"));
    CancelBtn->setText(pick("Abbrechen", "Cancel"));
    LoadBtn->setText(pick("Konfiguration aus Datei laden...", "Load configuration from file..."));
    SaveBtn->setText(pick("Konfiguration in Datei speichern...", "Save configuration to file..."));
    LanguageLabel->setText(pick("Sprache:", "Language:"));
    RangeLabel->setText(pick("Bereich:", "Range:"));

    // Clearing a combo loses its choice, so the position is carried over to the new lines. That
    // works because each language has the same entries in the same order.
    const auto refill = [](QComboBox* list, const QStringList& lines) {
        const int index = list->currentIndex();
        list->clear();
        list->addItems(lines);
        list->setCurrentIndex(std::min(index, int(lines.size()) - 1));
    };
    refill(cbMemSel, {pick("Temporär in RAM übertragen"_ansi, "Upload temporary to RAM"),
                      pick("Dauerhaft in EEPROM übertragen"_ansi, "Upload permanent to EEPROM")});
    QStringList channels;
    const AnsiString channelWord = Translate("Kanal");
    for (Integer i = 0; i < KalvoChannels; ++i)
        channels << KalvoQ(i < KalvoPortChannels ? channelWord + " " + KalvoChannelText(i) : KalvoChannelText(i));
    refill(channel_combo, channels);
    FillModeCombo();
    static const char* const kinds[2][3] = {{" ist hoch", " ist tief", " ist hoch oder tief"},
                                            {" is high", " is low", " is high or low"}};
    QStringList alarms;
    // The code of a condition is kind * KalvoChannels + channel: the first KalvoChannels entries
    // are "is high", and entry KalvoChannels + 7 is "C1 is low". AlarmCondition stores this
    // number, so the loops must not be swapped.
    for (Integer kind = 0; kind < 3; ++kind)
        for (Integer i = 0; i < KalvoChannels; ++i)
            alarms << KalvoQ(KalvoChannelText(i) + kinds[de ? 0 : 1][kind]);
    refill(Alarm_Combo, alarms);
    // Brings the choices of the refilled lists back from Config. It also rewrites the number
    // edits, so a refused text and its red mark are gone after a change of language.
    ShowChannel();
}

// ---- Upload, buttons and files

bool TKalvoConfigForm::UploadToDevice()
{
    // Stays visible until the first progress call hides it, and so asks for the device as long as
    // nothing has moved.
    ConnectLabel->show();
    Progress->setValue(0);
    Progress->show();
    // Set only for the length of the upload, since the lambda holds a pointer to this form while
    // Config just stores it.
    Config.OnProgress = [this] { UploadProgress(); };
    TComTransport port(TPort(SpinValue(com_Spin)));
    // The line settings are given before the port is opened.
    port.SetLine(UlmoLine);
    port.Line().SetBisteGDM(false);
    port.Open();
    // Entry 1 of the list is the permanent upload to EEPROM, entry 0 the one to RAM.
    const bool done = Config.Upload(port, cbMemSel->currentIndex() == 1);
    port.Close();
    Progress->hide();
    Config.OnProgress = nullptr;
    return done;
}

void TKalvoConfigForm::UploadProgress()
{
    ConnectLabel->hide();
    Progress->setValue(Progress->value() + 5);
    // Draws at once instead of queueing a paint event, as the click that started the upload has
    // not returned yet.
    Progress->repaint();
}

void TKalvoConfigForm::OKBtnClick()
{
    // A number the channel did not take: told, and the dialog stays open with
    // the text marked for correcting.
    for (QLineEdit* edit : {High_Edit, Low_Edit, Factor_Edit, Offset_Edit}) {
        // A hidden edit belongs to a mode the channel no longer uses, so its refused text does not
        // hold up OK.
        if (!edit->isVisible() || !edit->property("refused").toBool())
            continue;
        MessageBox(RefusedNumberText(QStringToAnsi(edit->text())), FormCaption(), MB_OK | MB_ICONERROR);
        edit->setFocus();
        edit->selectAll();
        return;
    }
    // In the standalone tool OK means upload: if that fails, the dialog stays open and the recent
    // file is not written. Inside the program the upload has its own button and OK goes straight
    // to saving.
    if (IsStandalone() && !UploadToDevice()) {
        if (LanguageIndex == 0)
            MessageBox("Übertragung zum Gerät fehlgeschlagen!"_ansi, "Upload", MB_OK | MB_ICONWARNING);
        else
            MessageBox("Upload!", "Upload to device failed", MB_OK | MB_ICONWARNING);
        return;
    }
    SaveToFile(ConfigFolder() + "Recent_Config.Kalvo");
    done(mrOk);
}

void TKalvoConfigForm::CancelBtnClick()
{
    done(mrCancel);
}

void TKalvoConfigForm::SaveBtnClick()
{
    TFileDialog dialog{.Kind = TFileDialogKind::Save,
                       .Filter = "KALVOCONFIG [*.KALVO]|*.KALVO",
                       .DefaultExt = "KALVO",
                       .InitialDir = ConfigFolder(),
                       .FileName = ProposedFileName()};
    // An empty name means the dialog was cancelled; nothing is written and no message appears.
    const AnsiString name = ExecuteFileDialog(dialog);
    QString reason;
    if (!name.empty() && !SaveToFile(name, &reason))
        ShowUnwritableFile(QtFileName(name), reason);
}

void TKalvoConfigForm::LoadBtnClick()
{
    TFileDialog dialog{.Kind = TFileDialogKind::Open,
                       .Filter = "KALVOCONFIG [*.KALVO]|*.KALVO",
                       .DefaultExt = "KALVO",
                       .InitialDir = ConfigFolder()};
    const AnsiString name = ExecuteFileDialog(dialog);
    if (!name.empty())
        LoadFromFile(name);
}

// What a file keeps beside the channels: the COM number, limited to the spin's range, and the
// positions of the language and memory boxes.
TKalvoFileTrailer TKalvoConfigForm::Trailer() const
{
    return {.Com = SpinValue(com_Spin), .Language = cbSprache->currentIndex(), .Memory = cbMemSel->currentIndex()};
}

// Changes the boxes only. Choosing an entry by code does not run cbSpracheChange; for the recent
// file of the standalone tool, BeforeShow applies the language later.
void TKalvoConfigForm::TakeTrailer(const TKalvoFileTrailer& trailer)
{
    com_Spin->SetValue(trailer.Com);
    cbSprache->setCurrentIndex(trailer.Language);
    cbMemSel->setCurrentIndex(trailer.Memory);
}

bool TKalvoConfigForm::SaveToFile(const AnsiString& fileName, QString* reason)
{
    // The whole file is put together in memory first, so an error while doing so never touches the
    // file on disk.
    TMemoryStream bytes;
    WriteKalvoFile(bytes, Config, Trailer());
    const QString target = QtFileName(ResolvePath(fileName));
    // Creates the folder when it does not exist yet.
    QDir().mkpath(QFileInfo(target).path());
    // Written beside and renamed over it: a save that fails keeps the old file.
    QString failure;
    // A caller that passes no reason gets only the result; the text then goes into the local
    // string.
    return SaveFileBytes(target, QByteArrayView(bytes.Bytes().data(), qsizetype(bytes.Bytes().size())),
                         reason ? *reason : failure);
}

bool TKalvoConfigForm::LoadFromFile(const AnsiString& fileName)
{
    try {
        TFileStream file(LocalFileName(ResolvePath(fileName)), TFileMode::fmOpenRead);
        // The reader fills Config directly, and TakeTrailer runs only once it has returned. After
        // an exception the COM, language and memory boxes are therefore unchanged.
        TakeTrailer(ReadKalvoFile(file, Config));
    } catch (const EFilerError& error) {
        MessageBox(error.what(), FormCaption(), MB_OK | MB_ICONERROR, fileName);
        return false;
    }
    // The loaded channel may have another mode, so the groups and the mode list are adjusted
    // before its values are shown.
    UpdateGroups();
    ShowChannel();
    return true;
}
