/*
 * Drives a configuration window for a module reached over UDP, on top of the shared form it
 * derives from. A timer tick checks the typed host and port against the current module record,
 * probes when there is none, and exchanges one request line for one reply line that feeds the live
 * labels and the value list. The toggle button sends the same kind of line with one character
 * changed. Upload uses the same link as polling, so the timer is stopped for its duration. Host
 * and port also travel in the saved file's trailer, and the next tick picks up whatever the edits
 * then hold.
 */
#include "drivers/vendors/quorin/DLG_RavlinKalvoConfig.h"

#include "drivers/vendors/SerialModule.h"
#include "drivers/vendors/quorin/DLG_SelectRavlin.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// Characters each channel takes up in the reply line; channel n starts at 14 * n.
constexpr std::size_t KalvoGroupSize = 14;
constexpr Cardinal UploadPauseMs = 200;

// The value text of a channel at its fixed place in the line, decoded.
AnsiString KalvoLiveValue(const std::string& line, Integer channel)
{
    // Channel 0 is read from positions 7 to 12, channel 1 from 21 to 26, channel 2 from 35 to 40.
    // The size check below matters because substr throws when the start lies past the end; a short
    // line gives an empty text instead.
    const std::size_t at = KalvoGroupSize * std::size_t(channel) + 7;
    return TKalvoConfig::DecodeLcdText(at < line.size() ? line.substr(at, 6) : std::string());
}

} // namespace

AnsiString KalvoConfigFolder()
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    AnsiString folder = documents.isEmpty() ? ProgramFolder() : QStringToAnsi(documents);
    // The empty test has to come first, as back() on an empty string is undefined. The result ends
    // in "/", so callers append a file name directly.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    folder += "KALVO_CONFIG/";
    // With the documents folder itself where the desktop made none.
    QDir().mkpath(AnsiToQString(folder));
    return folder;
}

TKalvoNetConfigForm& KalvoNetConfigForm()
{
    // Created on the first call and never deleted, so no widget is destroyed during static
    // destruction, after the Qt application is gone. The first call needs a running application
    // object.
    static TKalvoNetConfigForm* form = new TKalvoNetConfigForm();
    return *form;
}

TKalvoNetConfigForm::TKalvoNetConfigForm(QWidget* parent)
    : TKalvoConfigForm(parent, "Ravlin_Kalvo_Config"), Timer1(PollMs, [this] { Timer1Timer(); }),
      folder_(KalvoConfigFolder())
{
    setObjectName("KalvoNetConfigForm");
    com_Spin->hide();
    ComLabel->setText("Host:");
    IP_Edit = Place(new QLineEdit("192.168.2.221", UploadGroup), "IP_Edit", 286, 22, 110, 21);
    IP_Edit->setToolTip(IP_Edit->text());
    Place(new QLabel("Port:", UploadGroup), "PortLabel", 400, 24, 30, 17);
    Port_Edit = Place(new QLineEdit("37155", UploadGroup), "Port_Edit", 430, 22, 44, 21);
    SearchDeviceBtn = Place(new QPushButton("...", UploadGroup), "SearchDeviceBtn", 478, 22, 24, 21);
    ConnectLabel->setText(" TIMEOUT! ");
    ConnectLabel->move(430, 54);
    LanguageLabel->setParent(this);
    LanguageLabel->setGeometry(266, 214, 70, 17);
    cbSprache->setParent(this);
    cbSprache->setGeometry(340, 212, 100, 21);
    // Stays off until a poll is answered or the form is about to be shown.
    UploadBtn->setEnabled(false);

    ValueList = Place(new QListWidget(this), "ValueList", 700, 60, 76, 196);
    ValueList->setStyleSheet("background: navy; color: aqua");
    TerminalLegend->hide();
    DisplayLabel = Place(new QLabel("--", this), "DisplayLabel", 520, 262, 120, 17);
    ToggleBtn = Place(new QPushButton("ON/OFF", ChannelGroup), "ToggleBtn", 166, 76, 74, 21);
    AlarmValueLabel = Place(new QLabel("--", AlarmGroup), "AlarmValueLabel", 10, 62, 230, 14);
    AlarmGroup->setFixedHeight(120);
    HLimitLabel = Place(new QLabel("--", AlarmGroup), "HLimitLabel", 10, 78, 230, 14);
    LLimitLabel = Place(new QLabel("--", AlarmGroup), "LLimitLabel", 10, 94, 230, 14);

    connect(IP_Edit, &QLineEdit::textChanged, this, [this](const QString& text) { IP_Edit->setToolTip(text); });
    connect(SearchDeviceBtn, &QPushButton::clicked, this, [this] { SearchDeviceBtnClick(); });
    connect(ToggleBtn, &QPushButton::clicked, this, [this] { ToggleBtnClick(); });
    lbChannelSelect->setCurrentRow(11);
    SetzeSprache();
    // Comes after the edits are made, because TakeTrailer writes host and port into them.
    LoadRecent();
}

AnsiString TKalvoNetConfigForm::ConfigFolder() const
{
    return folder_;
}

AnsiString TKalvoNetConfigForm::FormCaption() const
{
    return LanguageIndex == 0 ? "Ravlin /Kalvo - Konfiguration" : "Ravlin /Kalvo - Configuration";
}

AnsiString TKalvoNetConfigForm::ProposedFileName() const
{
    return QStringToAnsi(IP_Edit->text()) + "-" + QStringToAnsi(Port_Edit->text()) + ".KALVO";
}

AnsiString TKalvoNetConfigForm::SelectLine(Integer channel) const
{
    const AnsiString line = QStringToAnsi(channel_combo->itemText(channel));
    // Takes the last two characters of the combo text, so an entry ending in "07" gives "07-" and
    // the mode name. The size test keeps the unsigned subtraction from wrapping on shorter texts.
    return line.substr(line.size() < 2 ? 0 : line.size() - 2) + "-" +
           KalvoModeName(Config.Channel(channel).Mode, LanguageIndex);
}

void TKalvoNetConfigForm::SetzeSprache()
{
    TKalvoConfigForm::SetzeSprache();
    SetCaption(FormCaption());
}

void TKalvoNetConfigForm::BeforeShow()
{
    // Polls once by hand so that values are there at opening, not only after the first timer
    // interval.
    Timer1Timer();
    Timer1.SetEnabled(true);
    TKalvoConfigForm::BeforeShow();
    UploadBtn->setEnabled(true);
}

void TKalvoNetConfigForm::done(int result)
{
    // No poll runs into a form that is gone.
    Timer1.SetEnabled(false);
    TKalvoConfigForm::done(result);
}

void TKalvoNetConfigForm::UpdateGroups()
{
    TKalvoConfigForm::UpdateGroups();
    const Integer channel = Channel();
    // The range tests guard the Config access: with no channel chosen, Channel() is negative and
    // the mode is never looked up.
    ToggleBtn->setVisible(channel >= 0 && channel < KalvoPortChannels && Config.Channel(channel).Mode == kmDigitalOut);
}

void TKalvoNetConfigForm::ShowChannel()
{
    TKalvoConfigForm::ShowChannel();
    // The name stands here only until the next answered poll writes the channel's live value over
    // it.
    if (Channel() >= 0)
        DisplayLabel->setText(AnsiToQString(Config.Channel(Channel()).Name));
}

// ---- The module

void TKalvoNetConfigForm::Timer1Timer()
{
    const AnsiString host = QStringToAnsi(IP_Edit->text());
    // A port text that is no port is probed nowhere: no module answers.
    const std::optional<Integer> port = RavlinPortText(QStringToAnsi(Port_Edit->text()));
    // Dropping the record before the probe below lets a changed address be tried in the same tick.
    // The test for a missing port comes first, so *port is read only when it holds a value.
    if (Module && (!port || host != RavlinHost(*Module) || *port != RavlinPort(*Module)))
        Module.reset();
    if (!Module && port) {
        Module = RavlinProbe(host, *port, true);
        Link.To(host, *port);
    }
    if (RavlinIsUsable(Module.get())) {
        if (Module->Version.Type() == rmtTemperature)
            PollLiveValues(ReadRequest);
        else
            Module.reset();   // another kind of module: probed again at the next tick
        return;
    }
    // No module: the record stays, so the address is not probed again until it changes.
    DisplayLabel->clear();
    ConnectLabel->show();
    UploadBtn->setEnabled(false);
    ValueList->clear();
    // Blank rows keep the list as long as it is when filled.
    for (Integer i = 0; i < KalvoPortChannels; ++i)
        ValueList->addItem(QString());
    AlarmValueLabel->clear();
}

void TKalvoNetConfigForm::PollLiveValues(const std::string& request)
{
    // No selection (-1) counts as entry 0, and an index of KalvoChannels or more wraps round, so
    // the result is always a valid channel number.
    const Integer watched = std::max(0, Alarm_Combo->currentIndex()) % KalvoChannels;
    Byte reply[KalvoLineSize];
    TUdpTransport* link = Link.Get();
    if (link && RavlinExchange(*link, reinterpret_cast<const Byte*>(request.data()), Integer(request.size()), reply,
                               Byte(KalvoLineSize), RavlinNet().AnswerMs)) {
        // Built with an explicit length, since the reply buffer has no terminating zero and may
        // contain zero bytes.
        const std::string line(reinterpret_cast<const char*>(reply), KalvoLineSize);
        if (Channel() >= 0)
            DisplayLabel->setText(AnsiToQString(KalvoLiveValue(line, Channel())));
        ConnectLabel->hide();
        UploadBtn->setEnabled(true);
        ValueList->clear();
        // Filled from the highest channel down, so channel 0 ends up in the bottom row.
        for (Integer i = KalvoPortChannels - 1; i >= 0; --i)
            ValueList->addItem(AnsiToQString(KalvoLiveValue(line, i)));
        AlarmValueLabel->setText(AnsiToQString(QStringToAnsi(channel_combo->itemText(watched)) + " = " +
                                               KalvoLiveValue(line, watched)));
    } else {
        // Forgetting the module makes the next tick probe again. The values on screen stay until
        // that probe fails too, so one lost reply does not blank them.
        Module.reset();
    }
    // The limits come from the configuration held here, not from the reply, and are therefore
    // refreshed even when the exchange failed.
    const TChannelData& w = Config.Channel(watched);
    HLimitLabel->setText(AnsiToQString(QStringToAnsi(HighLabel->text()) + " > " + FormatGeneral(w.HighLimit, 15, 0) +
                                       " " + w.SensorUnit));
    LLimitLabel->setText(AnsiToQString(QStringToAnsi(LowLabel->text()) + " < " + FormatGeneral(w.LowLimit, 15, 0) +
                                       " " + w.SensorUnit));
}

void TKalvoNetConfigForm::ToggleBtnClick()
{
    const Integer channel = Channel();
    if (channel < 0 || channel >= KalvoPortChannels)
        return;
    // Works on a copy, so the regular poll request stays unchanged. Character 0 is skipped:
    // channel 3 is switched by the character at index 4.
    std::string request = ReadRequest;
    // The new state is the opposite of the one displayed, in English or German. A text with
    // neither word, such as the initial "--", sends nothing.
    const QString shown = DisplayLabel->text();
    if (shown.contains("OFF") || shown.contains("AUS"))
        request[std::size_t(1 + channel)] = '1';
    else if (shown.contains("ON") || shown.contains("EIN"))
        request[std::size_t(1 + channel)] = '0';
    else
        return;
    PollLiveValues(request);
}

void TKalvoNetConfigForm::SearchDeviceBtnClick()
{
    AnsiString host;
    Integer port = RavlinUdpPort;
    if (!RavlinSelect(rmtTemperature, host, port))
        return;
    IP_Edit->setText(AnsiToQString(host));
    Port_Edit->setText(QString::number(port));
}

bool TKalvoNetConfigForm::UploadToDevice()
{
    // A poll during the upload would put its own request on the shared link between the blocks.
    Timer1.SetEnabled(false);
    // Must precede the upload, which sends what Config holds at that point.
    Config.DeriveDiffChannels();
    ConnectLabel->show();
    UploadBtn->setEnabled(false);
    Progress->setValue(0);
    Progress->show();
    Config.OnProgress = [this] {
        // The module takes its time with each block before it hears the next.
        ModuleSleep(UploadPauseMs);
        ConnectLabel->hide();
        UploadBtn->setEnabled(true);
        UploadProgress();
    };
    bool uploaded = false;
    if (RavlinIsUsable(Module.get())) {
        uploaded = Config.Upload(Link.To(RavlinHost(*Module), RavlinPort(*Module)), cbMemSel->currentIndex() == 1);
    }
    if (uploaded)
        SaveToFile(ConfigFolder() + "Recent_Config.Kalvo");
    Progress->hide();
    // The callback captures this form and pauses on each call, so it is removed once the upload is
    // over.
    Config.OnProgress = nullptr;
    // Polling resumes only while the form is visible; a hidden one gets its timer back in
    // BeforeShow.
    if (isVisible())
        Timer1.SetEnabled(true);
    return uploaded;
}

TKalvoFileTrailer TKalvoNetConfigForm::Trailer() const
{
    // The COM number is fixed at 0 because this form hides that field and connects by host and
    // port.
    return {.Com = 0,
            .Language = cbSprache->currentIndex(),
            .Memory = cbMemSel->currentIndex(),
            .Host = QStringToAnsi(IP_Edit->text()),
            .Port = QStringToAnsi(Port_Edit->text())};
}

void TKalvoNetConfigForm::TakeTrailer(const TKalvoFileTrailer& trailer)
{
    cbSprache->setCurrentIndex(trailer.Language);
    cbMemSel->setCurrentIndex(trailer.Memory);
    // Host and port are taken only as a pair; a trailer lacking either leaves both edits as they
    // are.
    if (trailer.Host && trailer.Port) {
        IP_Edit->setText(AnsiToQString(*trailer.Host));
        Port_Edit->setText(AnsiToQString(*trailer.Port));
    }
}
