/*
 * Drives two serial boards: a 24-line I/O board with three ports of switchable direction, and a
 * card with eight relays. The I/O board writes an output port when its pattern changes and polls
 * its input ports in turn, with one shared ReplyWait pairing each request with its answer.
 * PollIndex names the port being asked and moves on only after an answer or past an output port.
 * The relay card is only written to: a changed pattern becomes a checksummed frame, followed by a
 * pause. Directions and card address are settings, and the directions are fixed during a run.
 */
#include "drivers/vendors/common/IO_ComBoards.h"

#include "dialogs/PropEditors.h"
#include "drivers/vendors/common/DirectionChoices.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "hardware/framework/DLG_PinPort.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <algorithm>
#include <iterator>

namespace {

// Loading and editing both pass through SetKartenAdresse, which keeps the port's copy of the
// address equal to the device's.
const TDeviceField K8056Fields[] = {
    {.Access = FieldOf<TK8056, &TK8056::KartenAdresse, &TK8056::SetKartenAdresse>,
     .Place = TFieldPlace::BeforeDevice,
     .Caption = {"Adresse (Karte)", "Address (Card)", "Adresse (Carte)"},
     .Min = 1,
     .Max = 255,
     // Its setter limits a stored address the same way.
     .Outside = TOutside::Clamp},
};

// A port's direction (0 input, 1 output), its row named as the port is
// (a stored record may name it). A row changed during a run changes nothing.
template <std::size_t Index>
constexpr TDeviceField RavarDirectionRow(const char* caption)
{
    // The row's value is the reverse of IsInputPort: 0 makes the port an input, 1 an output.
    return {.Access = {.Get = [](const TIOPort& device) {
                           return Integer(static_cast<const TRavar_USB_IO24&>(device).Ports[Index]->IsInputPort ? 0 : 1);
                       },
                       .Set = [](TIOPort& device, Integer output) {
                           auto& board = static_cast<TRavar_USB_IO24&>(device);
                           if (!board.DirectionsLocked())
                               board.Ports[Index]->SetInputPort(output == 0);
                       }},
            .Place = TFieldPlace::InBaseRecord,
            .Caption = {caption, caption, caption},
            .Width = 120,
            .Choices = InputOutputChoices,
            .ForModel = [](const TIOPort& device, TDeviceField& row) {
                // The captions point into PortName itself, so they hold only while that string is
                // neither changed nor destroyed.
                const char* name = static_cast<const TRavar_USB_IO24&>(device).Ports[Index]->PortName.c_str();
                std::fill(std::begin(row.Caption), std::end(row.Caption), name);
            }};
}

// The template index is the position in Ports, so these rows must keep the order in which the
// constructor adds A, B and C.
const TDeviceField RavarFields[] = {
    {.Place = TFieldPlace::Heading, .Caption = {"Digital", "Digital", "Digitale"}},
    RavarDirectionRow<0>("Port A"),
    RavarDirectionRow<1>("Port B"),
    RavarDirectionRow<2>("Port C"),
};

// The default constructors pick their rows by index, 0 for the I/O board and 1 for the relay card,
// so a new row belongs at the end.
const TModuleRow Rows[] = {
    {.Device = {.Class = DeviceRowClass<TRavar_USB_IO24>("TRavar_USB_IO24"),
                .PortName = {"USB I/O 24 II"},
                .Praefix = "USB-IO",
                .BiboName = {"Ravar/Elexol\rUSB I/O 24 II"},
                .Beschriftung = {"USB I/O 24 II"}},
     .Line = {.Baud = 9600}},
    {.Device = {.Class = DeviceRowClass<TK8056>("TK8056"),
                .PortName = {"Velleman K8056"},
                .Praefix = "VREL",
                .BiboName = {"Velleman K8056\rRelaiskarte", "Velleman K8056\rRelay card", "Carte relais\rVelleman K8056"},
                .Beschriftung = {"Velleman K8056"},
                .HelpContext = 37000},
     .Line = {.Baud = 2400},
     .ComInteger = true},
};

constexpr Byte K8056Start = 0x0D;
constexpr Byte K8056SetAll = 0x42;
constexpr double K8056PauseMs = 400;

} // namespace

std::vector<const TDeviceRow*> ComBoardRows()
{
    return DeviceRowList(Rows);
}

// The last byte is the negated sum of the other four, so the whole frame adds up to 0 modulo 256.
// For address 1 and relays 0x80 the sum is 0xD0 and the last byte 0x30.
TDeviceBytes K8056Frame(Byte address, Byte relays)
{
    const Byte sum = static_cast<Byte>(K8056Start + address + K8056SetAll + relays);
    return TDeviceBytes::Of({K8056Start, address, K8056SetAll, relays, static_cast<Byte>(-sum)});
}

// Mirrors the bits, because the frame carries the first relay in the highest bit: mask 0x01
// becomes 0x80, and 0x05 becomes 0xA0.
Byte K8056RelayByte(Byte mask)
{
    Byte relays = 0;
    for (int n = 0; n < 8; ++n)
        if (mask & (1u << n))
            relays |= static_cast<Byte>(0x80u >> n);
    return relays;
}

// ---- TRavar_USB_IO24_Port

void TRavar_USB_IO24_Port::SetPortLetter(char letter)
{
    Letter = letter;
    // Old pins are removed first, so a second call with another letter does not leave sixteen
    // pins. The direction is applied again once the new pins exist.
    clearPins();
    for (Integer k = 0; k < 8; ++k)
        AddPin(AnsiString("Port ") + letter + "; Bit " + std::to_string(k), letter + std::to_string(k), 0.0L, 5.0L,
               false);
    SetInputPort(IsInputPort);
}

void TRavar_USB_IO24_Port::SimStart()
{
    TSerialPort::SimStart();
    if (!Comm)
        return;
    // The line is set to 9600 baud, 8 data bits, no parity and 1 stop bit before the direction
    // frame is written, so the frame already goes out with these settings.
    Comm->SetBaudRate(BaudIndex(9600));
    Comm->SetDatabits(TDataBits::_8);
    Comm->SetMultimeter(false);
    Comm->SetParity(TParity::None);
    Comm->SetStopbits(TStopBits::_1);
    // The frame is '!', the port letter and one direction bit per line, set for an input. Port A
    // as an input sends '!', 'A', 0xFF.
    Transport().Write(TDeviceBytes::Of({'!', static_cast<Byte>(Letter), static_cast<Byte>(IsInputPort ? 0xFF : 0x00)}));
}

void TRavar_USB_IO24_Port::resetValues()
{
    // No eight-bit mask equals 0xFFFF, so the next step writes the pattern even if it is 0.
    LastMask = 0xFFFF;
}

// Sends the pattern only when it differs from the last one written. While the line is closed
// LastMask stays as it was, so a change is not lost but goes out once the line is open.
void TRavar_USB_IO24_Port::MachEsJetzt()
{
    if (!Transport().IsOpen())
        return;
    const Byte mask = static_cast<Byte>(GetPinsAsMask16() & 0xFF);
    if (mask == LastMask)
        return;
    Transport().Write(TDeviceBytes::Of({static_cast<Byte>(Letter), mask}));
    LastMask = mask;
}

void TRavar_USB_IO24_Port::SendReadRequest()
{
    if (!Transport().IsOpen())
        return;
    // The capital letter introduces a write and the small one asks for a read: port B is read with
    // 'b'.
    Transport().Write(TDeviceBytes::Of(static_cast<Byte>(Letter - 'A' + 'a')));
}

// Returns true only when the pins were set from a single answer byte. The caller relies on this to
// move to the next port, so the other paths must leave the wait unfinished.
bool TRavar_USB_IO24_Port::TakeReply(TReplyWait& wait)
{
    TComTransport line = Transport();
    if (!line.IsOpen() || line.Available() == 0)
        return false;
    // More than the one byte of an answer (an extra byte, or an earlier
    // answer before it): which of them answers this read is unknown, so the
    // port is asked again once the line is quiet, never set from another.
    const std::optional<TDeviceBytes> bytes = wait.ReadRest(line, {}, 1, 1);
    if (!bytes || bytes->Empty())
        return false;
    SetPinsFromMask16((*bytes)[0]);
    wait.Taken();
    return true;
}

// ---- TRavar_USB_IO24

TRavar_USB_IO24::TRavar_USB_IO24() : TRavar_USB_IO24(Rows[0].Device) {}

TRavar_USB_IO24::TRavar_USB_IO24(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    for (const char letter : {'A', 'B', 'C'}) {
        auto port = std::make_unique<TRavar_USB_IO24_Port>();
        port->PortName = AnsiString("Port ") + letter;
        // The direction is set before the letter, because SetPortLetter applies the current
        // IsInputPort to the pins it creates.
        port->SetInputPort(true);
        port->SetPortLetter(letter);
        Ports.push_back(std::move(port));
    }
    BuildPinList();
    updatePorts();
}

std::span<const TDeviceField> TRavar_USB_IO24::Fields() const
{
    return RavarFields;
}

void TRavar_USB_IO24::MachEsJetzt()
{
    // Output ports are served in each step, whatever the state of the reading cycle; input ports
    // share one outstanding read.
    for (std::size_t i = 0; i < Ports.size(); ++i)
        if (!Ports[i]->IsInputPort)
            Port(i).MachEsJetzt();
    // The reading cycle passes over output ports within the step.
    for (std::size_t tries = 0; tries < Ports.size(); ++tries) {
        // The loop makes at most one round. With A and C as inputs, B as output and PollIndex 1, B
        // is passed over and C polled in the same step; with three outputs it ends without a read.
        PollIndex = static_cast<Byte>(PollIndex % Ports.size());
        TRavar_USB_IO24_Port& polled = Port(PollIndex);
        if (polled.IsInputPort) {
            TComTransport line = polled.Transport();
            if (!line.IsOpen())
                return;
            // The port is asked (again) once no given-up answer can come; no
            // answer yet: the run keeps stepping.
            ReplyWait.Turn(line, [&] {
                if (!ReplyWait.Awaiting()) {
                    polled.SendReadRequest();
                    ReplyWait.Await();
                } else if (polled.TakeReply(ReplyWait)) {
                    // A request that stays unanswered leaves PollIndex alone, so the same port is
                    // asked again and none is skipped.
                    PollIndex = static_cast<Byte>((PollIndex + 1) % Ports.size());
                }
            });
            // One input port per step is enough: a second request now would bring an answer that
            // cannot be told from the first.
            return;
        }
        PollIndex = static_cast<Byte>((PollIndex + 1) % Ports.size());
    }
}

std::optional<TRefusedReport> TRavar_USB_IO24::RefusedReport()
{
    if (auto report = ReplyWait.RefusedReport())
        return report;
    return TSerialModule::RefusedReport();
}

void TRavar_USB_IO24::SimStart()
{
    TSerialModule::SimStart();
    // The ports' reading state anew and the receive queue drained; the line
    // stays open, so the direction frames just written are not cut off.
    TIOInterface::resetValues();
    // The wait is started afresh before the queue is emptied, so the first step finds no read
    // outstanding and sends a request.
    ReplyWait.Start();
    Port(0).Transport().Purge();
}

void TRavar_USB_IO24::getKonfigData()
{
    TSerialModule::getKonfigData();
    // The direction rows are shown but locked while the directions are fixed.
    for (const TDeviceField& field : RavarFields)
        if (TPropEditor* row = FieldEditor(field))
            row->SetRowEnabled(!DirectionsLocked());
}

// The direction setter and the settings page both ask here, so what is shown as locked is also
// refused when set.
bool TRavar_USB_IO24::DirectionsLocked() const
{
    return IsSimulating || IsCompiledRun;
}

void TRavar_USB_IO24::applyKonfigData()
{
    TSerialModule::applyKonfigData();
    // A direction may have changed on the page, so the pin list is built again after the settings
    // are taken over.
    BuildPinList();
}

// ---- TK8056OutPort

TK8056OutPort::TK8056OutPort()
{
    PortName = ByLanguage("Relais", "Relays", "Relais");
    const AnsiString relay = ByLanguage("Relais ", "Relay ", "Relais ");
    // Relays are numbered from 1 while pins count from 0: R1 is bit 0 of the mask that
    // K8056RelayByte mirrors.
    for (Integer n = 1; n <= 8; ++n)
        AddPin(relay + std::to_string(n), "R" + std::to_string(n), 0.0L, 5.0L, false);
    SetInputPort(false);
}

void TK8056OutPort::MachEsJetzt()
{
    if (!Transport().IsOpen())
        return;
    const Byte relays = K8056RelayByte(static_cast<Byte>(GetPinsAsMask16() & 0xFF));
    if (relays == LastByte)
        return;
    // The baud rate is set again before each frame, so a rate changed in the meantime does not
    // garble it.
    Comm->SetBaudRate(BaudIndex(2400));
    Transport().Write(K8056Frame(CardAddress, relays));
    // Remembered only after the write. A pattern that changes during the pause is compared with
    // this value later, and only the state found then is sent.
    LastByte = relays;
    // The card needs the pause; the circuit keeps stepping meanwhile.
    WaitMs(K8056PauseMs);
}

// ---- TK8056

TK8056::TK8056() : TK8056(Rows[1].Device) {}

TK8056::TK8056(const TDeviceRow& row) : TSerialModule(FamilyRow<TModuleRow>(row))
{
    // The port must exist before the address is set, because SetKartenAdresse writes to it.
    Ports.push_back(std::make_unique<TK8056OutPort>());
    SetKartenAdresse(1);
    BuildPinList();
    updatePorts();
}

std::span<const TDeviceField> TK8056::Fields() const
{
    return K8056Fields;
}

void TK8056::SetKartenAdresse(Integer address)
{
    // The address has to fit one byte and may not be 0: 0 becomes 1, and 300 becomes 255.
    KartenAdresse = std::clamp(address, 1, 255);
    Port().CardAddress = static_cast<Byte>(KartenAdresse);
}

void TK8056::SimStart()
{
    // Applies the limits and refreshes the port's copy before the line starts, so a KartenAdresse
    // assigned without the setter still reaches the first frame correctly.
    SetKartenAdresse(KartenAdresse);
    TSerialModule::SimStart();
}
