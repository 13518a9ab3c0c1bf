/*
 * Runs the Pindle module with five-byte commands, a letter and a 32-bit value, each carrying at
 * most one action. A falling edge on a counter's reset or load pin goes first, then a port D
 * register that differs from the one last sent; with neither, an empty command just fetches the
 * readings. Both links share the command and reply code but catch edges differently: the COM port
 * looks for them when it sends, the network records them at every turn and sends them later.
 */
#include "drivers/vendors/quorin/IO_Pindle.h"

#include "drivers/vendors/quorin/Ravlin.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>

namespace {

const TQuorinRow PindleRowTable[] = {
    // Project files know the module on a COM port by both names.
    {.Device = {.Class = DeviceRowClass<TQUORIN_Pindle>("TQUORIN_Dadu"),
                .PortName = {"Ulmo / Pindle"},
                .Praefix = "Ulmo",
                .BiboName = {"Ulmo / Pindle"},
                .Beschriftung = {"Ulmo / Pindle"},
                .HelpContext = 18861,
                .OlderName = "TQUORIN_Pindle"},
     .Link = TQuorinLink::Serial},
    {.Device = {.Class = DeviceRowClass<TQUORIN_Pindle>("TQUORIN_Pindle_NET"),
                .PortName = {"Ravlin / Pindle"},
                .Praefix = "Ravlin",
                .BiboName = {"Ravlin / Pindle"},
                .Beschriftung = {"Ravlin / Pindle"},
                .HelpContext = 18861},
     .ModuleType = rmtEncoder,
     .RequestDelay = 200},
};

constexpr Integer PindleMaxDelay = 5300;

constexpr TDeviceField PindleFields[] = {
    QuorinOptionsHeading,
    QuorinDelayField(FieldIn<TQUORIN_Pindle, &TQUORIN_Pindle::Pindle, &TPindleProtocol::RequestDelay>, PindleMaxDelay),
};

} // namespace

std::vector<const TDeviceRow*> PindleRows()
{
    return DeviceRowList(PindleRowTable);
}

// ---- Ports

void TQUORIN_PindleCounterPort::SetCounter(const AnsiString& prefix, Integer n)
{
    clearPins();
    const AnsiString name = prefix + std::to_string(n);
    PortName = "Counter " + name;
    const AnsiString number = std::to_string(n);
    // The pins are found by position later, as Count, Write, Load and Reset, so their order here
    // matters.
    AddPin("Count " + name + " (read)", name, 0.0L, 5.0L, false);
    AddPin("Count " + name + " (write)", name, 0.0L, 5.0L, false).Direction = PinHardwareOutput;
    AddPin("Load " + name, "|LD" + number, 0.0L, 5.0L, false).Direction = PinHardwareOutput;
    AddPin("Reset " + name, "|RST" + number, 0.0L, 5.0L, false).Direction = PinHardwareOutput;
}

void TQUORIN_PindleDigitalPort::SetLetter(char letter)
{
    TGarloDigitalPort::SetLetter(letter);
    if (letter != 'J')
        return;
    // Comes after the six lines as the seventh pin, so masking the port with 0x3F leaves it out.
    TPin& freq = AddPin("FREQ D6", "FREQ", 0.0L, 255.0L, false);
    freq.Direction = PinHardwareOutput;
    freq.ChannelMode = 0;
}

// ---- The protocol

void TPindleProtocol::MakePorts(TIOInterface& device)
{
    // Positions 0 to 2 are the CN counters and 3 to 5 the Z counters; the read ports B, C and D,
    // the write port D and the direction port D follow. Edges and replies rely on this order.
    for (const char* prefix : {"CN", "Z"}) {
        for (Integer n = 1; n <= 3; ++n) {
            auto port = std::make_unique<TQUORIN_PindleCounterPort>();
            port->SetCounter(prefix, n);
            device.Ports.push_back(std::move(port));
        }
    }
    for (const char letter : {'B', 'C', 'D', 'J', 'M'}) {
        auto port = std::make_unique<TQUORIN_PindleDigitalPort>();
        port->SetLetter(letter);
        device.Ports.push_back(std::move(port));
    }
    device.BuildPinList();
    device.updatePorts();
}

// Resets are numbered before loads: edge 0 is the first counter's reset, edge Counters its load.
// The remainder finds the port in both halves.
TPin& TPindleProtocol::EdgePin(TIOInterface& device, Integer edge)
{
    const Integer counter = edge % Counters;
    return device.Ports[std::size_t(counter)]->ChannelAt(edge < Counters ? TQUORIN_PindleCounterPort::Reset
                                                                      : TQUORIN_PindleCounterPort::Load);
}

TDeviceBytes TPindleProtocol::Command(TIOInterface& device, Integer edge)
{
    char letter = 0;
    Cardinal value = 0;
    if (edge >= 0) {
        // The letter counts on from 'A' with the edge number. A reset carries the value 0, a load
        // the number on the counter's Write pin.
        letter = char('A' + edge);
        if (edge >= Counters)
            value = Cardinal(device.Ports[std::size_t(edge - Counters)]->ChannelAt(TQUORIN_PindleCounterPort::Write)
                                 .GetInteger());
    } else {
        const Word directions = device.Ports[DirectionD]->GetPinsAsMask16() & 0x3F;
        const Byte z = Byte(~(directions << 2));
        const Byte y = Byte((device.Ports[WriteD]->GetPinsAsMask16() & 0x3F) << 2);
        const Byte x = Byte(device.Ports[WriteD]->ChannelAt(FreqPin).GetInteger());
        // One register fits into a command, so changes to all three need three commands,
        // directions first. The value is noted as sent before the module has answered, which is
        // why a reply given up on the COM port makes the notes doubtful.
        if (z != SentZ) {
            letter = 'Z', value = z;
            SentZ = z;
        } else if (y != SentY) {
            letter = 'Y', value = y;
            SentY = y;
        } else if (x != SentX) {
            letter = 'X', value = x;
            SentX = x;
        }
    }
    TDeviceBytes command = TDeviceBytes::Of(static_cast<Byte>(letter));
    // Low byte first: 1000 goes out as E8 03 00 00.
    for (std::size_t i = 0; i < 4; ++i)
        command.Append(static_cast<Byte>(value >> (8 * i)));
    return command;
}

// An emptied note differs from any register value, so the next commands without an edge send
// directions and then outputs again, even if the pins did not change.
void TPindleProtocol::ForgetRegisters()
{
    SentY.reset();
    SentZ.reset();
}

void TPindleProtocol::TakeReply(TIOInterface& device, const TDeviceBytes& reply) const
{
    const auto byte = [&](std::size_t i) { return reply[i]; };
    for (Integer k = 0; k < 3; ++k)
        device.Ports[std::size_t(ReadB + k)]->SetPinsFromMask16(GarloMask(k, byte(std::size_t(k))));
    for (Integer k = 0; k < 3; ++k) {
        const std::size_t at = 3 + 4 * std::size_t(k);
        // Put together unsigned, then taken as signed, so a count below zero comes out right: FF
        // FF FF FF is -1.
        const auto value = std::int32_t(Cardinal(byte(at)) | Cardinal(byte(at + 1)) << 8 |
                                         Cardinal(byte(at + 2)) << 16 | Cardinal(byte(at + 3)) << 24);
        device.Ports[std::size_t(k)]->ChannelAt(TQUORIN_PindleCounterPort::Count).SetValue(value);
    }
    for (Integer k = 0; k < 3; ++k) {
        const std::size_t at = 15 + 2 * std::size_t(k);
        // Without the 16-bit signed cast, the bytes FE FF would show as 65534 and not as -2.
        const auto value = std::int16_t(Word(byte(at) | byte(at + 1) << 8));
        device.Ports[std::size_t(3 + k)]->ChannelAt(TQUORIN_PindleCounterPort::Count).SetValue(value);
    }
}

// ---- The device

TQUORIN_Pindle::TQUORIN_Pindle() : TQUORIN_Pindle(PindleRowTable[0].Device) {}

TQUORIN_Pindle::TQUORIN_Pindle(const TDeviceRow& row) : TQuorinModule(row)
{
    Pindle.RequestDelay = FamilyRow<TQuorinRow>(row).RequestDelay;
    // On the COM port the module is not asked again before all of its reply
    // came or it was given up.
    SetSerialWait(TReplyWait::Patient());
    TPindleProtocol::MakePorts(*this);
}

void TQUORIN_Pindle::SimStart()
{
    // Edges recorded in an earlier run must not reset or load a counter in the new one.
    Pending = {};
    Pindle.ForgetRegisters();
    TQuorinModule::SimStart();
}

Integer TQUORIN_Pindle::TakeEdge()
{
    Integer chosen = -1;
    // Stops at the first edge, because a command has room for one. The pins after it keep their
    // stored level, so a later call can still find their edges.
    for (Integer k = 0; k < TPindleProtocol::Edges && chosen < 0; ++k) {
        TPin& pin = TPindleProtocol::EdgePin(*this, k);
        if (TakeFallingEdge(pin.LastLevel, pin.GetLogic()))
            chosen = k;
    }
    return chosen;
}

void TQUORIN_Pindle::RecordEdges()
{
    // Visits all the pins, unlike TakeEdge, as the flags hold what can't be sent yet. Several
    // falls of one pin before its turn become one command.
    for (Integer k = 0; k < TPindleProtocol::Edges; ++k) {
        TPin& pin = TPindleProtocol::EdgePin(*this, k);
        if (TakeFallingEdge(pin.LastLevel, pin.GetLogic()))
            Pending[std::size_t(k)] = true;
    }
}

Integer TQUORIN_Pindle::TakePending()
{
    // The lowest number wins, so waiting resets go out before loads.
    const auto first = std::find(Pending.begin(), Pending.end(), true);
    if (first == Pending.end())
        return -1;
    *first = false;
    return Integer(first - Pending.begin());
}

void TQUORIN_Pindle::MachEsJetzt()
{
    if (Serial()) {
        if (GetComm().IsOpen())
            TQuorinModule::MachEsJetzt();
        return;
    }
    // Stands before the returns so that a short pulse during a wait or the delay is still
    // recorded.
    RecordEdges();
    if (IsWaiting() || !Running)
        return;
    Cardinal now = 0;
    // The delay holds back new requests but not the receiving of a reply already awaited.
    if (!Awaiting() && !RequestDue(Pindle.RequestDelay, now))
        return;
    ExchangeTurn();
    WaitMs(StepPauseMs);
}

void TQUORIN_Pindle::SendStep()
{
    const TDeviceBytes command = Pindle.Command(*this, Serial() ? TakeEdge() : TakePending());
    // Dropping an empty command loses nothing, since building it took no edge and noted no
    // register. A command with a letter skips the delay and leaves LastRequest unchanged.
    if (Serial() && command[0] == 0) {
        Cardinal now = 0;
        if (!RequestDue(Pindle.RequestDelay, now))
            return;
        LastRequest = now;
    }
    SendRequest(command, TPindleProtocol::ReplySize);
    // Only a request that went out starts the network's delay.
    if (!Serial() && Awaiting())
        LastRequest = MillisecondClock();
}

void TQUORIN_Pindle::ReceiveStep()
{
    if (const auto reply = TakeReply(TPindleProtocol::ReplySize))
        Pindle.TakeReply(*this, *reply);
}

void TQUORIN_Pindle::ReplyGivenUp()
{
    // Whether port D took its registers is unknown.
    if (Serial())
        Pindle.ForgetRegisters();
}

std::span<const TDeviceField> TQUORIN_Pindle::Fields() const
{
    return PindleFields;
}
