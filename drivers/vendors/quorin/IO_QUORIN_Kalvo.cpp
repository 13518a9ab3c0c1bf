#include "drivers/vendors/quorin/IO_QUORIN_Kalvo.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/SerialModule.h"
#include "drivers/vendors/quorin/DLG_KalvoConfig.h"
#include "drivers/vendors/quorin/DLG_RavlinKalvoConfig.h"
#include "drivers/vendors/quorin/IO_Garlo.h"
#include "engine/Language.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Stream.h"
#include "ui/controls/UCLSpinEdit.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <charconv>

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
constexpr Cardinal KalvoSerialSettleMs = 300;
constexpr Cardinal KalvoNetSettleMs = 200;

} // namespace

std::vector<const TDeviceRow*> KalvoRows()
{
    return {&KalvoRowTable[0].Device, &KalvoRowTable[1].Device};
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

bool TKalvoProtocol::TakeLine(TIOInterface& device, std::string_view line)
{
    if (!IsKalvoValueLine(line))
        return false;
    Config.ParseValueLine(line);
    for (Integer i = 0; i < KalvoPortChannels; ++i)
        device.Ports[std::size_t(ReadB + i / 6)]->ChannelAt(i % 6).SetValue(
            KalvoValue(Config.Channel(i).LiveText));
    return true;
}

void TKalvoProtocol::AddRows(TPropScrollbox& props, TKalvoConfigForm& form, std::function<void()> beforeShow,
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
    props.AddCheck("Auto-Upload", AutoUpload);
    props.AddCaption(Translate("Optionen"));
    props.AddSpin("Request Delay [ms] ", RequestDelay, 0, MaxDelay, 120);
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
    // A poll not sent after a missed reply only clears the miss: the one after goes out.
    TComTransport line(GetComm());
    if (Kalvo.Config.SendBlock(TKalvoProtocol::Poll(*this, false), line))
        Awaiting = true;
    else
        Kalvo.Config.Failed = false;
    WaitMs(KalvoStepPauseMs);
}

void TQUORIN_Kalvo::ReceiveStep()
{
    if (!Serial()) {
        // A miss stays marked: the next due poll is not sent, it clears the
        // mark and backs off. A whole datagram that is no value line leaves
        // the back-off as it is.
        const AnsiString line = Kalvo.Config.ReceiveReply(NetLink());
        Awaiting = false;
        if (!line.empty() && Kalvo.TakeLine(*this, line))
            BackOff = 0;
        return;
    }
    TComTransport comm(GetComm());
    const AnsiString line = Kalvo.Config.ReadReplyLine(comm);
    Awaiting = false;
    if (Kalvo.TakeLine(*this, line))
        WaitMs(KalvoStepPauseMs);
}

void TQUORIN_Kalvo::AddProtocolRows(TPropScrollbox& props)
{
    if (Serial()) {
        TKalvoConfigForm& form = KalvoConfigForm();
        Kalvo.AddRows(
            props, form, [this, &form] { form.com_Spin->SetValue(ComChoice); },
            [this, &form] {
                // The COM row shows the dialog's number and OK takes it over.
                ComChoice = form.com_Spin->Value();
                if (ComRow)
                    ComRow->Combo->setCurrentIndex(ComChoice);
            });
        return;
    }
    TKalvoNetConfigForm& form = KalvoNetConfigForm();
    Kalvo.AddRows(
        props, form,
        [this, &form] {
            form.IP_Edit->setText(AnsiToQString(Host));
            form.Port_Edit->setText(QString::number(Port));
        },
        [this, &form] { TakeAddress(QStringToAnsi(form.IP_Edit->text()), QStringToAnsi(form.Port_Edit->text())); });
}

void TQUORIN_Kalvo::TakeAddress(const AnsiString& host, const AnsiString& port)
{
    Host = host;
    Integer number = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    if (error == std::errc() && end == port.data() + port.size() && !port.empty())
        Port = number;
}

void TQUORIN_Kalvo::WriteProtocol(TWriter& writer) const
{
    Kalvo.Write(writer);
}

void TQUORIN_Kalvo::ReadProtocol(TReader& reader)
{
    Kalvo.Read(reader);
}
