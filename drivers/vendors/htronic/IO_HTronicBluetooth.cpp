/*
 * Runs a request-and-answer cycle on one serial line that both ports share through the module's
 * single TReplyWait. Each module step first reconnects if a port has set TimedOut. Otherwise the
 * output port goes first, unless a poll of the inputs is open, and the input port follows unless
 * an acknowledgement is owed. A port's turn either collects bytes of its open answer or sends its
 * next request. A refused turn empties the port's buffer and sets Again, so the next request keeps
 * the earlier AskedAt.
 */
#include "drivers/vendors/htronic/IO_HTronicBluetooth.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <exception>

namespace {

// An answer this late since its request's first asking restarts the link;
// up to then the answer is awaited and read when it comes, however late or
// paused.
constexpr Cardinal HTronicOverdueMs = 5000;
constexpr Integer HTronicLineTimeoutMs = 3000;

// Outputs decides whether the constructor makes the second port; Watchdog decides whether the
// settings show the field and a start sends the watchdog command. A row that names neither has
// outputs and no watchdog.
struct THTronicRow {
    TModuleRow Module;
    bool Outputs = true;
    bool Watchdog = false;
};

constexpr TModuleLine HTronicLine = {.Baud = 9600};

// The HB628's record after the module's: its own watchdog.
const TDeviceField HB628Fields[] = {
    {.Access = FieldOf<THTronic_BT_Modul, &THTronic_BT_Modul::Watchdog>, .Caption = {"Watchdog [3s]"}},
};

const THTronicRow HTronicRows[] = {
    {.Module = {.Device = {.Class = DeviceRowClass<THTronic_BT_Modul>("THTronic_BT_Modul"),
                           .PortName = {"H-TRONIC Bluetooth"},
                           .Praefix = "HTBT",
                           .BiboName = {"H-TRONIC Bluetooth"},
                           .Beschriftung = {"H-TRONIC Bluetooth"},
                           .HelpContext = 37200},
                .Line = HTronicLine}},
    {.Module = {.Device = {.Class = DeviceRowClass<THTronic_BT_Modul>("THTronic_HB627"),
                           .PortName = {"H-TRONIC HB627"},
                           .Praefix = "HB627",
                           .BiboName = {"H-TRONIC HB627"},
                           .Beschriftung = {"H-TRONIC HB627"},
                           .HelpContext = 37200},
                .Line = HTronicLine},
     .Outputs = false},
    {.Module = {.Device = {.Class = DeviceRowClass<THTronic_BT_Modul>("THTronic_HB628"),
                           .PortName = {"H-TRONIC HB628"},
                           .Praefix = "HB628",
                           .BiboName = {"H-TRONIC HB628"},
                           .Beschriftung = {"H-TRONIC HB628"},
                           .HelpContext = 37200},
                .Line = HTronicLine},
     .Watchdog = true},
};

} // namespace

std::vector<const TDeviceRow*> HTronicBluetoothRows()
{
    return DeviceRowList(HTronicRows);
}

// Mask 0x05 gives 'c', '1', '9', 0x05, 0xFA. The XOR yields an int, hence the cast back to Byte.
TDeviceBytes HTronicOutputCommand(Byte mask)
{
    return TDeviceBytes::Of({'c', '1', '9', mask, static_cast<Byte>(mask ^ 0xFF)});
}

// ---- THTronic_BT_ModulAInPort

THTronic_BT_ModulAInPort::THTronic_BT_ModulAInPort()
{
    PortName = AnalogInputsCaption();
    const AnsiString channel = ByLanguage("Kanal ", "Channel ", "Canal ");
    // 4095 raw counts span 4.095 V, so one count is 1 mV.
    for (Integer i = 0; i < 8; ++i)
        AddPin(channel + std::to_string(i), "AIN" + std::to_string(i), 0.0L, 4.095L, false).RawMax = 4095;
    SetInputPort(true);
}

void THTronic_BT_ModulAInPort::SimStart()
{
    TimedOut = false;
    Again = false;
    Reply.Clear();
    TSerialPort::SimStart();
    if (Transport().IsOpen())
        Transport().Purge();
}

void THTronic_BT_ModulAInPort::TakeReply(const TDeviceBytes& bytes)
{
    // Takes only what the reply still lacks: with 15 bytes held and 4 coming, 2 are added. The
    // inner min keeps the unsigned subtraction from going below zero.
    Reply += bytes.Part(0, ReplyLength - std::min(Reply.Size(), ReplyLength));
    if (Reply.Size() < ReplyLength)
        return;
    // High byte first, of which only the low four bits belong to the value: 0xFA, 0x3C gives 10 *
    // 256 + 60 = 2620. The 17th byte counts for the length but sets no channel.
    for (std::size_t i = 0; i < 8; ++i)
        ChannelAt(i).SetRawValue((Reply[2 * i] & 0x0F) * 256 + Reply[2 * i + 1]);
    Reply.Clear();
    if (Wait)
        Wait->Taken();
}

void THTronic_BT_ModulAInPort::MachEsJetzt()
{
    if (!Running || !Wait)
        return;
    TComTransport line = Transport();
    const auto turn = Wait->Turn(line, [&] {
        // The shared wait does not tell whose answer is open. The module calls this port only
        // while no acknowledgement is owed, so an open one here is the poll's.
        if (Wait->Awaiting()) {
            // More bytes than the reply's rest (the end of an earlier one,
            // then a whole one) are refused, never read as it.
            if (const auto bytes = Wait->ReadRest(line, Reply, ReplyLength, ReplyLength))
                TakeReply(*bytes);
            return;
        }
        // A repeated poll keeps its first tick, otherwise each repeat would put off the restart of
        // the link.
        if (!Again)
            AskedAt = GetTickCount();
        Again = false;
        // A closed line is asked too: its silence restarts the link.
        if (line.IsOpen())
            line.Write(TDeviceBytes::FromText("c09"));
        Wait->Await();
    });
    if (turn == TReplyWait::TTurn::Refused) {
        Reply.Clear();
        Again = true;
    }
    // Asked at tick 1000 and again at 4000, the poll is overdue from tick 6001 on. Again covers
    // the gap between giving up and asking anew, when the wait may no longer be open.
    TimedOut = (Again || Wait->Awaiting()) && GetTickCount() - AskedAt > HTronicOverdueMs;
}

// ---- THTronic_BT_ModulDOutPort

THTronic_BT_ModulDOutPort::THTronic_BT_ModulDOutPort()
{
    PortName = DigitalOutputsCaption();
    const AnsiString channel = ByLanguage("Kanal ", "Channel ", "Canal ");
    for (Integer i = 0; i < 8; ++i)
        AddPin(channel + std::to_string(i), "DO" + std::to_string(i), 0.0L, 5.0L, false);
    SetInputPort(false);
}

void THTronic_BT_ModulDOutPort::SimStart()
{
    // The complement of the present outputs (0x05 is stored as 0xFA) makes the first turn see a
    // change, so the module gets its outputs even if no pin has moved.
    LastMask = static_cast<Byte>(~GetPinsAsMask16());
    AckAwaited = false;
    TimedOut = false;
    Again = false;
    Ack.Clear();
    TSerialPort::SimStart();
    if (Transport().IsOpen())
        Transport().Purge();
}

// The command is taken by value, so a repeat can pass the Command member that it is then moved
// into. AckAwaited is set even when the line is closed: the missing answer then becomes overdue
// and leads to a reconnect.
void THTronic_BT_ModulDOutPort::Send(TDeviceBytes command)
{
    if (!Again)
        AskedAt = GetTickCount();
    Again = false;
    Command = std::move(command);
    TComTransport line = Transport();
    if (line.IsOpen())
        line.Write(Command);
    AckAwaited = true;
    if (Wait)
        Wait->Await();
}

void THTronic_BT_ModulDOutPort::TakeAck(const TDeviceBytes& bytes)
{
    // Acknowledgements may come in pieces; AckAwaited stays set until all six bytes are in.
    // Completion goes by length, not by the bytes' values.
    Ack += bytes.Part(0, AckLength - std::min(Ack.Size(), AckLength));
    if (Ack.Size() < AckLength)
        return;
    Ack.Clear();
    AckAwaited = false;
    if (Wait)
        Wait->Taken();
}

void THTronic_BT_ModulDOutPort::MachEsJetzt()
{
    if (!Running || !Wait)
        return;
    TComTransport line = Transport();
    const auto turn = Wait->Turn(line, [&] {
        if (Wait->Awaiting()) {
            // More bytes than the acknowledgement's rest are refused.
            if (const auto bytes = Wait->ReadRest(line, Ack, AckLength, AckLength))
                TakeAck(*bytes);
            return;
        }
        const Byte mask = static_cast<Byte>(GetPinsAsMask16() & 0xFF);
        // A given-up output command goes again with the outputs as they are
        // now; any other command (the watchdog's) as it was.
        if (AckAwaited && Command != HTronicOutputCommand(LastMask)) {
            Send(Command);
            return;
        }
        // With an acknowledgement still owed, the mask goes out even if unchanged, because the
        // given-up output command has to be repeated.
        if (mask == LastMask && !AckAwaited)
            return;
        // LastMask must match the output command sent: the comparison above uses it to tell an
        // output command from the watchdog's.
        LastMask = mask;
        Send(HTronicOutputCommand(mask));
    });
    if (turn == TReplyWait::TTurn::Refused) {
        Ack.Clear();
        Again = true;
    }
    // AckAwaited survives a refused turn, so Again need not be asked here as it is for the inputs.
    TimedOut = AckAwaited && GetTickCount() - AskedAt > HTronicOverdueMs;
}

// ---- THTronic_BT_Modul

THTronic_BT_Modul::THTronic_BT_Modul() : THTronic_BT_Modul(HTronicRows[0].Module.Device) {}

THTronic_BT_Modul::THTronic_BT_Modul(const TDeviceRow& row)
    : TSerialModule(FamilyRow<TModuleRow>(row)), replyWait_(TReplyWait::ByRequest(HTronicOverdueMs))
{
    // The order is fixed: AIn() casts Ports[0] and DOut() casts Ports[1] without a check of the
    // type. Both ports get the same wait, which keeps their requests from overlapping.
    auto in = std::make_unique<THTronic_BT_ModulAInPort>();
    in->Wait = &replyWait_;
    Ports.push_back(std::move(in));
    if (FamilyRow<THTronicRow>(row).Outputs) {
        auto out = std::make_unique<THTronic_BT_ModulDOutPort>();
        out->Wait = &replyWait_;
        Ports.push_back(std::move(out));
    }
    BuildPinList();
    updatePorts();
}

std::span<const TDeviceField> THTronic_BT_Modul::Fields() const
{
    if (HasWatchdog())
        return HB628Fields;
    return {};
}

THTronic_BT_ModulDOutPort* THTronic_BT_Modul::DOut() const
{
    return Ports.size() > 1 ? static_cast<THTronic_BT_ModulDOutPort*>(Ports[1].get()) : nullptr;
}

bool THTronic_BT_Modul::HasWatchdog() const
{
    return FamilyRow<THTronicRow>(*Row()).Watchdog;
}

void THTronic_BT_Modul::setDefaultComParams()
{
    TSerialModule::setDefaultComParams();
    TCate& comm = GetComm();
    comm.ReadTimeout = HTronicLineTimeoutMs;
    comm.WriteTimeout = HTronicLineTimeoutMs;
}

void THTronic_BT_Modul::SimStart()
{
    // A new link inside the run keeps the run's counts; nothing of the old
    // link's requests can be answered on it.
    if (reconnecting_)
        replyWait_.LineRenewed();
    else
        replyWait_.Start();
    TSerialModule::SimStart();
    THTronic_BT_ModulDOutPort* out = DOut();
    if (!HasWatchdog() || !out || !out->Transport().IsOpen())
        return;
    // Must follow the base start, since the output port's SimStart clears AckAwaited and would
    // forget a command sent earlier. Off is sent as well as on, so the module follows the setting
    // either way. The first output mask waits for this acknowledgement.
    out->Send(TDeviceBytes::FromText(Watchdog ? "c101" : "c100"));
}

void THTronic_BT_Modul::Reconnect()
{
    SimStop();
    ModuleSleep(100);
    // Set only around the start, so that SimStart renews the wait for the new line and does not
    // begin the run's counts again.
    reconnecting_ = true;
    SimStart();
    reconnecting_ = false;
}

std::optional<TRefusedReport> THTronic_BT_Modul::RefusedReport()
{
    if (auto report = replyWait_.RefusedReport())
        return report;
    return TSerialModule::RefusedReport();
}

void THTronic_BT_Modul::MachEsJetzt()
{
    THTronic_BT_ModulDOutPort* out = DOut();
    // These flags come from an earlier step; the ports' own SimStart clears them, which keeps one
    // overdue answer from causing a restart at every step.
    if (AIn().TimedOut || (out && out->TimedOut)) {
        Reconnect();
        return;
    }
    try {
        // A given-up poll is asked again before a command goes, so its late
        // answer lands on its own re-ask.
        const bool inputsAwaited = (replyWait_.Awaiting() && !(out && out->AckAwaited)) || AIn().Again;
        if (out && !inputsAwaited)
            out->MachEsJetzt();
        // AckAwaited is read afresh because the output port may just have sent a command or
        // received its acknowledgement. In the first case the poll has to wait, in the second it
        // can go in this same step.
        if (!(out && out->AckAwaited))
            AIn().MachEsJetzt();
    } catch (const std::exception&) {
        // A link that failed (a Bluetooth line gone) is built anew.
        Reconnect();
    }
}
