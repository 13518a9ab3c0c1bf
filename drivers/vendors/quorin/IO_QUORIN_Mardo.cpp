/*
 * Alternates sending and receiving: one step puts the write pins into a frame once the request
 * delay has passed, and while a reply is awaited later steps look for it and put its bytes onto
 * the read pins. The TMardo member does the exchange over a borrowed pointer, either to the
 * device's own COM line or to the network link. SimStart sets these pointers and reads the channel
 * modes before the base starts, because SendStep chooses the trigger channel by mode. SimStop and
 * the destructor clear them. The configuration dialog is filled from the device before it shows
 * and read back after OK.
 */
#include "drivers/vendors/quorin/IO_QUORIN_Mardo.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/PropEditors.h"
#include "dialogs/Props.h"
#include "drivers/vendors/quorin/DLG_Mardo_Config.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "engine/Language.h"
#include "hardware/framework/TcpSocket.h"
#include "platform/AnsiText.h"
#include "platform/Dialogs.h"
#include "platform/Stream.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <string>

namespace {

const TQuorinRow MardoRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TQUORIN_Mardo>("TQUORIN_Mardo"),
                .PortName = {"Mardo", "Mardo", "Mardo"},
                .Praefix = "Mardo",
                .BiboName = {"Mardo", "Mardo", "Mardo"},
                .Beschriftung = {"Mardo", "Mardo", "Mardo"},
                .HelpContext = 18867},
     .ModuleType = rmtPwmServo,
     .WriteBar = true},
};

constexpr Integer MardoPinsPerPort = 6;

constexpr TDeviceField MardoFields[] = {
    {.Access = FieldOf<TQUORIN_Mardo, &TQUORIN_Mardo::ComIndex>, .Max = 99, .Outside = TOutside::Clamp},
    {.Access = FieldOf<TQUORIN_Mardo, &TQUORIN_Mardo::UseCom>},
    QuorinOptionsHeading,
    QuorinDelayField(FieldOf<TQUORIN_Mardo, &TQUORIN_Mardo::RequestDelay>, TQUORIN_Mardo::MaxRequestDelay),
};

} // namespace

std::vector<const TDeviceRow*> MardoRows()
{
    return DeviceRowList(MardoRowTable);
}

// ---- Ports

TMardoPort::TMardoPort()
{
    SetPortLetter('B');
}

// Read letters lie three above their port, so 'G' gives port D and the name "READ D". Port D
// starts at pin 2 and has the numbers 2 to 7, the others 0 to 5. Old pins are cleared first, as
// the constructor has already built port B when another letter is set.
void TMardoPort::SetPortLetter(char letter)
{
    const bool read = letter >= 'E';
    const char port = read ? char(letter - 3) : letter;
    PortName = AnsiString(read ? "READ " : "WRITE ") + port;
    clearPins();
    const Integer first = port == 'D' ? 2 : 0;
    for (Integer i = first; i < first + MardoPinsPerPort; ++i) {
        const AnsiString number = std::to_string(i);
        TPin& pin = AddPin(PortName + number, AnsiString(1, port) + number, 0.0L, 5.0L, false);
        if (port != 'D')
            pin.ChannelMode = 1;
    }
    SetInputPort(read);
}

// ---- The device

TQUORIN_Mardo::TQUORIN_Mardo() : TQUORIN_Mardo(MardoRowTable[0].Device) {}

TQUORIN_Mardo::TQUORIN_Mardo(const TDeviceRow& row) : TQuorinModule(row)
{
    Host = "192.168.2.221";
    Port = RavlinUdpPort;
    AddressRows = false;
    // The pauses of an exchange keep the circuit stepping while running.
    Mardo.Pause = [this](Integer ms) {
        if (Running)
            WaitMs(ms);
        else
            TMardo::MardoPause(ms);
    };
    // This order must match the enum ReadB to WriteD: the send and receive steps index Ports by
    // it.
    for (const char letter : {'E', 'F', 'G', 'B', 'C', 'D'}) {
        auto port = std::make_unique<TMardoPort>();
        port->SetPortLetter(letter);
        Ports.push_back(std::move(port));
    }
    // The component's inputs stay those the pin list counted.
    BuildPinList();
    updatePorts();
}

TQUORIN_Mardo::~TQUORIN_Mardo()
{
    // Comm is declared after Mardo and so is destroyed before it; clearing the borrowed pointers
    // first leaves Mardo none to a freed line.
    Mardo.Comm = nullptr;
    Mardo.Udp = nullptr;
}

void TQUORIN_Mardo::SimStart()
{
    // Mardo lets go of the old line before it is freed.
    Mardo.Comm = nullptr;
    Comm.reset();
    if (UseCom) {
        Comm = std::make_unique<TComTransport>(TPort(ComIndex & 0xFF));
        Comm->SetLine(UlmoLine);
        Comm->Open();
        Mardo.Pause(500);
    }
    // Just one of the two pointers is set, which is how Mardo gets its transport. Both must stand
    // before ReadModes, which already talks to the module.
    Mardo.Comm = Comm.get();
    Mardo.Udp = Comm ? nullptr : &NetLink();
    Mardo.UdpReadTimeoutMs = RavlinNet().AnswerMs;
    Mardo.ReadModes();
    TQuorinModule::SimStart();
}

void TQUORIN_Mardo::SimStop()
{
    // The base stops first, while the transport still exists; the line is freed last, when Mardo
    // no longer points to it.
    TQuorinModule::SimStop();
    Mardo.Comm = nullptr;
    Mardo.Udp = nullptr;
    Comm.reset();
}

void TQUORIN_Mardo::MachEsJetzt()
{
    // A pause of an exchange steps the circuit, and with it this device.
    // Its own links (network or COM) drain before every request.
    if (IsWaiting() || !Running)
        return;
    if (Awaiting())
        ReceiveStep();
    else
        SendStep();
}

void TQUORIN_Mardo::SendStep()
{
    Cardinal now = 0;
    if (!RequestDue(RequestDelay, now))
        return;
    LastRequest = now;
    TMardoFrame frame;
    frame.Bytes[0] = Byte(ProhibitWrite ? 'T' : 'S');
    Byte trigger = 0;
    for (std::size_t k = 0; k < MardoChannels; ++k) {
        // Channel 13 is pin index 1 of WriteD (13 / 6 = 2, 13 % 6 = 1), which carries the name D3.
        TPin& pin = Ports[WriteB + k / MardoPinsPerPort]->ChannelAt(k % MardoPinsPerPort);
        // Just the low byte travels, so 256 is sent as 0.
        frame.Data()[k] = Byte(pin.GetInteger() & 0xFF);
        // The first changed channel of a blink, pulse, ramp or sweep mode
        // starts it; later changes wait for the next request.
        const Byte mode = Mardo.Modes[k];
        // TakeChanged stands last so that it is not called once a trigger is found, which leaves
        // the other channels' changes pending. The trigger counts from 1, as 0 means that no
        // channel starts: a change at k = 4 sends 5.
        if (mode >= 7 && mode <= 22 && trigger == 0 && pin.TakeChanged())
            trigger = Byte(k + 1);
    }
    frame.Bytes[1] = trigger;
    Mardo.Udp = Comm ? nullptr : &NetLink();
    Sent(Mardo.SendFrame(frame));
}

void TQUORIN_Mardo::ReceiveStep()
{
    TMardoFrame reply;
    Mardo.Udp = Comm ? nullptr : &NetLink();
    const bool taken = Mardo.ReceiveFrame(reply);
    // The base hears of a miss too; the read pins then keep their last values.
    Received(taken);
    if (!taken)
        return;
    for (std::size_t k = 0; k < MardoChannels; ++k)
        Ports[ReadB + k / MardoPinsPerPort]->ChannelAt(k % MardoPinsPerPort).SetValue(reply.Data()[k]);
}

void TQUORIN_Mardo::getKonfigData()
{
    TQuorinModule::getKonfigData();
    if (!KonfigDialog)
        return;
    // By hand: the configuration is a sub-dialog, before the module's field rows.
    TDialogProp* dialog =
        KonfigDialog->Props->AddDialog(Translate("Konfiguration"), DialogResult, &MardoConfigForm());
    dialog->OnBeforeShow = [this](TDialogProp*) { BeforeConfigDialog(); };
    dialog->OnAfterShow = [this](TDialogProp*) { AfterConfigDialog(); };
}

void TQUORIN_Mardo::BeforeConfigDialog()
{
    TMardoConfigForm& form = MardoConfigForm();
    form.IP_Edit->setText(AnsiToQString(Host));
    form.Port_Edit->setText(QString::number(Port));
    // An index beyond the list selects the last entry, and OK then stores that one.
    form.ComCombo->setCurrentIndex(std::clamp(ComIndex, 0, form.ComCombo->count() - 1));
    if (UseCom) {
        form.rbUSB->setChecked(true);
        // In Qt setChecked emits no clicked signal, so the click handler is called by hand.
        form.rbUSBClick();
    } else {
        form.rbNET->setChecked(true);
        form.rbNETClick();
    }
}

void TQUORIN_Mardo::AfterConfigDialog()
{
    if (DialogResult != mrOk)
        return;
    TMardoConfigForm& form = MardoConfigForm();
    Host = QStringToAnsi(form.IP_Edit->text());
    // A port that is no port is refused with the message of the port row of
    // the module's settings, as the same text typed there is; the old one stays.
    try {
        Port = PortNumberFromText(QStringToAnsi(form.Port_Edit->text()));
    } catch (const EConvertError& refused) {
        MessageBox(AnsiString(refused.what()), Translate("Konfiguration"), MB_OK | MB_ICONERROR);
    }
    ComIndex = form.ComCombo->currentIndex();
    UseCom = form.rbUSB->isChecked();
}

std::span<const TDeviceField> TQUORIN_Mardo::Fields() const
{
    return MardoFields;
}
