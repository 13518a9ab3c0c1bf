#include "drivers/vendors/quorin/IO_QUORIN_Kalvo.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/SerialModule.h"
#include "drivers/vendors/quorin/DLG_KalvoConfig.h"
#include "drivers/vendors/quorin/DLG_RavlinKalvoConfig.h"
#include "drivers/vendors/quorin/IO_Garlo.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "engine/Language.h"
#include "hardware/framework/TcpSocket.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace {

const TQuorinRow KalvoRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TQUORIN_Kalvo>("TQUORIN_Kalvo"),
                .PortName = {"Ulmo / Kalvo3"},
                .Praefix = "Ulmo",
                .BiboName = {"Ulmo / Kalvo"},
                .Beschriftung = {"Ulmo / Kalvo"},
                .HelpContext = 18866},
     .Link = TQuorinLink::Serial},
    {.Device = {.Class = DeviceRowClass<TQUORIN_Kalvo>("TQUORIN_KalvoNET"),
                .PortName = {"Ravlin / Kalvo"},
                .Praefix = "Ravlin",
                .BiboName = {"Ravlin / Kalvo"},
                .Beschriftung = {"Ravlin / Kalvo"},
                .HelpContext = 18866},
     .ModuleType = rmtTemperature,
     .WriteBar = true,
     .RequestDelay = 500},
};

constexpr Cardinal KalvoStepPauseMs = 20;
// A poll's reply line on a COM port is awaited this long since the poll,
// whole: bytes that keep coming (another module's traffic) never hold it.
constexpr Cardinal KalvoSerialReplyMs = 2000;
// A reply line: CR and LF end it; a longer run keeps its start (and is no
// value line).
const TLineFramer KalvoLines{.Delimiter = "\n", .Limit = KalvoLineSize, .AtLimit = TLineFramer::TAtLimit::KeepStart,
                             .KeepDelimiter = true};
constexpr Cardinal KalvoSerialSettleMs = 300;
constexpr Cardinal KalvoNetSettleMs = 200;

// A row whose value the module's own record holds.
constexpr TDeviceField RowOnly(TDeviceField field)
{
    field.Place = TFieldPlace::InBaseRecord;
    return field;
}

constexpr TDeviceField KalvoFields[] = {
    {.Access = FieldIn<TQUORIN_Kalvo, &TQUORIN_Kalvo::Kalvo, &TKalvoProtocol::AutoUpload>,
     .Place = TFieldPlace::InBaseRecord,
     .Caption = {"Auto-Upload"}},
    QuorinOptionsHeading,
    RowOnly(QuorinDelayField(FieldIn<TQUORIN_Kalvo, &TQUORIN_Kalvo::Kalvo, &TKalvoProtocol::RequestDelay>,
                             TKalvoProtocol::MaxDelay)),
};

} // namespace

std::vector<const TDeviceRow*> KalvoRows()
{
    return DeviceRowList(KalvoRowTable);
}

// ---- Ports

TQUORIN_KalvoDigitalPort::TQUORIN_KalvoDigitalPort()
{
    SetPortLetter('B');
}

void TQUORIN_KalvoDigitalPort::SetPortLetter(char letter)
{
    const bool read = letter == 'D' || letter == 'E';
    const AnsiString port(1, read ? char(letter - 2) : letter);
    PortName = (read ? "Read " : "Digital Out ") + port;
    clearPins();
    for (Integer i = 0; i < 6; ++i) {
        const AnsiString number = std::to_string(i);
        AddPin(PortName + number, (read ? "" : "D") + port + number, 0.0L, 5.0L, false).ChannelMode = 1;
    }
    SetInputPort(read);
}

// ---- The protocol

void TKalvoProtocol::MakePorts(TIOInterface& device)
{
    for (const char letter : {'D', 'E', 'B', 'C'}) {
        auto port = std::make_unique<TQUORIN_KalvoDigitalPort>();
        port->SetPortLetter(letter);
        device.Ports.push_back(std::move(port));
    }
    // The inputs BuildPinList counts stay: a placed device and a loaded one
    // offer the same component inputs.
    device.BuildPinList();
    device.updatePorts();
}

TKalvoBlock TKalvoProtocol::Poll(TIOInterface& device, bool prohibitWrite)
{
    std::string outputs(12, 'x');
    if (!prohibitWrite)
        for (std::size_t i = 0; i < 12; ++i)
            outputs[i] = device.Ports[OutB + i / 6]->ChannelAt(i % 6).GetLogic() ? '1' : '0';
    return KalvoPoll(outputs);
}

bool TKalvoProtocol::TakeLine(TIOInterface& device, const TDeviceBytes& line)
{
    if (!IsKalvoValueLine(line))
        return false;
    Config.ParseValueLine(line);
    for (Integer i = 0; i < KalvoPortChannels; ++i)
        device.Ports[std::size_t(ReadB + i / 6)]->ChannelAt(i % 6).SetValue(
            KalvoValue(Config.Channel(i).LiveText));
    return true;
}

void TKalvoProtocol::AddConfigRow(TPropScrollbox& props, TKalvoConfigForm& form, std::function<void()> beforeShow,
                                  std::function<void()> afterOk)
{
    form.Config.Assign(Config);
    TDialogProp* row = props.AddDialog(Translate("Konfiguration"), DialogResult, &form);
    row->OnBeforeShow = [beforeShow](TDialogProp*) { beforeShow(); };
    row->OnAfterShow = [this, &form, afterOk](TDialogProp*) {
        if (DialogResult != mrOk)
            return;
        Config.Assign(form.Config);
        afterOk();
    };
}

void TKalvoProtocol::Write(TWriter& writer) const
{
    writer.WriteInteger(RequestDelay);
    Config.WriteToStream(writer);
    writer.WriteBoolean(AutoUpload);
}

void TKalvoProtocol::Read(TReader& reader)
{
    RequestDelay = std::clamp(reader.ReadInteger(), 0, MaxDelay);
    TKalvoConfig read;
    read.ReadFromStream(reader);
    Config.Assign(read);
    AutoUpload = reader.ReadBoolean();
}

// ---- The device

TQUORIN_Kalvo::TQUORIN_Kalvo() : TQUORIN_Kalvo(KalvoRowTable[0].Device) {}

TQUORIN_Kalvo::TQUORIN_Kalvo(const TDeviceRow& row) : TQuorinModule(row)
{
    Kalvo.RequestDelay = FamilyRow<TQuorinRow>(row).RequestDelay;
    SetSerialWait(TReplyWait::ByRequest(KalvoSerialReplyMs));
    Host = "192.168.2.221";
    AddressRows = false;
    TKalvoProtocol::MakePorts(*this);
}

void TQUORIN_Kalvo::StartModule()
{
    if (!Serial()) {
        if (Kalvo.AutoUpload)
            Kalvo.Config.Upload(NetLink(), false);
        else
            ModuleSleep(KalvoNetSettleMs);
        return;
    }
    TComTransport line(GetComm());
    if (Kalvo.AutoUpload) {
        Kalvo.Config.Upload(line, false);
        return;
    }
    ModuleSleep(KalvoSerialSettleMs);
    if (line.IsOpen())
        line.Purge();
    ModuleSleep(KalvoSerialSettleMs);
}

void TQUORIN_Kalvo::MachEsJetzt()
{
    if (IsWaiting() || (Serial() && !GetComm().IsOpen()))
        return;
    TQuorinModule::MachEsJetzt();
}

void TQUORIN_Kalvo::SendStep()
{
    Cardinal now = 0;
    if (!RequestDue(Kalvo.RequestDelay, now))
        return;
    LastRequest = now;
    if (!Serial()) {
        const bool sent = Kalvo.Config.SendBlock(TKalvoProtocol::Poll(*this, ProhibitWrite), NetLink());
        Kalvo.Config.Failed = false;
        Sent(sent);
        return;
    }
    // A poll not sent after a reply the start's upload missed only clears
    // the miss: the one after goes out.
    if (Kalvo.Config.Failed) {
        Kalvo.Config.Failed = false;
    } else {
        // A part of a line left from before answers no poll.
        Dropped(ReplyBytes.Size());
        ReplyBytes.Clear();
        const TKalvoBlock poll = TKalvoProtocol::Poll(*this, false);
        SendRequest(TDeviceBytes(poll.data(), poll.size()), KalvoLineSize);
    }
    WaitMs(KalvoStepPauseMs);
}

void TQUORIN_Kalvo::ReceiveStep()
{
    if (!Serial()) {
        // A whole datagram that is no value line leaves the back-off as it is.
        const Cardinal backOff = BackOff;
        const auto line = TakeDatagram(KalvoLineSize);
        if (line && !Kalvo.TakeLine(*this, *line))
            BackOff = backOff;
        return;
    }
    // What came of the line; the wait runs on while bytes keep coming. Of
    // two lines (a given-up poll's came with its re-ask's) the newer.
    const std::optional<TDeviceBytes> line = AnswerSerialFrame(KalvoLines, ReplyBytes);
    if (!line)
        return;
    if (!Kalvo.TakeLine(*this, *line)) {
        // Another line ends the wait as well; its values are not taken.
        ReplyRejected();
        return;
    }
    SerialReplyTaken();
    WaitMs(KalvoStepPauseMs);
}

void TQUORIN_Kalvo::getKonfigData()
{
    TQuorinModule::getKonfigData();
    if (!KonfigDialog)
        return;
    // By hand: the configuration is a sub-dialog, before the module's field rows.
    TPropScrollbox& props = *KonfigDialog->Props;
    if (Serial()) {
        TKalvoConfigForm& form = KalvoConfigForm();
        Kalvo.AddConfigRow(
            props, form,
            [this, &form] {
                const auto* row = FieldEditor<TComboPropEditor>(SerialComRow[0]);
                form.com_Spin->SetValue(row ? row->Combo->currentIndex() : ComNumber);
            },
            [this, &form] {
                // The COM row shows the dialog's number and OK takes it over.
                if (auto* row = FieldEditor<TComboPropEditor>(SerialComRow[0]))
                    row->Combo->setCurrentIndex(form.com_Spin->Value());
            });
        return;
    }
    TKalvoNetConfigForm& form = KalvoNetConfigForm();
    Kalvo.AddConfigRow(
        props, form,
        [this, &form] {
            form.IP_Edit->setText(AnsiToQString(Host));
            form.Port_Edit->setText(QString::number(Port));
        },
        [this, &form] { TakeAddress(QStringToAnsi(form.IP_Edit->text()), QStringToAnsi(form.Port_Edit->text())); });
}

std::span<const TDeviceField> TQUORIN_Kalvo::Fields() const
{
    return KalvoFields;
}

void TQUORIN_Kalvo::TakeAddress(const AnsiString& host, const AnsiString& port)
{
    Host = host;
    // Refused with the message of the port row of the module's settings,
    // as the same text typed there is; the old port stays.
    try {
        Port = PortNumberFromText(port);
    } catch (const EConvertError& refused) {
        MessageBox(AnsiString(refused.what()), Translate("Konfiguration"), MB_OK | MB_ICONERROR);
    }
}

void TQUORIN_Kalvo::WriteProtocol(TWriter& writer) const
{
    Kalvo.Write(writer);
}

void TQUORIN_Kalvo::ReadProtocol(TReader& reader)
{
    Kalvo.Read(reader);
}
