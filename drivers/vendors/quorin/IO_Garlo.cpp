/*
 * Runs the Garlo module over two links with one set of ports. On a COM port a request carries all
 * directions and outputs as the pins stand, and the reply is gathered byte by byte. On the
 * network, sending and receiving share state: a read-back stores the module's directions, the next
 * send compares the pins with them and writes the differences, and a turn without changes asks for
 * another read-back. Its helpers that convert between pin masks and register bits also serve the
 * other modules with the same port layout.
 */
#include "drivers/vendors/quorin/IO_Garlo.h"

#include "drivers/vendors/quorin/Ravlin.h"
#include "hardware/framework/LineFramer.h"
#include "hardware/framework/Transport.h"
#include "platform/Clock.h"
#include "platform/Stream.h"

#include <algorithm>
#include <string>

namespace {

const TQuorinRow GarloRowTable[] = {
    {.Device = {.Class = DeviceRowClass<TQUORIN_Multi>("TQUORIN_Multi"),
                .PortName = {"Ulmo / Garlo"},
                .Praefix = "Ulmo",
                .BiboName = {"Ulmo / Garlo"},
                .Beschriftung = {"Ulmo / Garlo"},
                .HelpContext = 18860},
     .Link = TQuorinLink::Serial},
    {.Device = {.Class = DeviceRowClass<TQUORIN_Multi>("TQUORIN_Garlo_NET"),
                .PortName = {"Ravlin / Garlo"},
                .Praefix = "Ravlin",
                .BiboName = {"Ravlin / Garlo"},
                .Beschriftung = {"Ravlin / Garlo"},
                .HelpContext = 18860},
     .ModuleType = rmtDigitalIO,
     .WriteBar = true,
     .RequestDelay = 200},
};

constexpr Integer GarloPorts = 3;
constexpr Integer GarloLines = 6;
constexpr Integer MaxSetting = 5300;   // VREF and request delay
// Added to the reference byte; the reference codes 0, 1 and 3 leave this bit free.
constexpr Byte ReadBackFlag = 0x80;
// The module's answer to a read-back: the reply, then its direction registers.
constexpr std::size_t DirectionsAt = 15;

// Taking the array by reference keeps its length in the type, so sizeof gives all 7 bytes and not
// the size of a pointer.
TDeviceBytes GarloBytes(const Byte (&request)[TGarloProtocol::RequestSize])
{
    return TDeviceBytes(request, sizeof request);
}

constexpr auto GarloFields = JoinFields(
    QuorinAdcVrefFields<TQUORIN_Multi, &TQUORIN_Multi::Garlo, &TGarloProtocol::Reference, &TGarloProtocol::VRefMv>,
    std::array{QuorinOptionsHeading,
               QuorinDelayField(FieldIn<TQUORIN_Multi, &TQUORIN_Multi::Garlo, &TGarloProtocol::RequestDelay>,
                                MaxSetting)});

} // namespace

// The position in this list is the stored Reference value, and ReferenceCode uses the same
// position for its codes, so both must keep the same order. The list is static because callers
// receive a reference to it.
const std::vector<AnsiString>& QuorinAdcSources(const TIOPort&)
{
    static const std::vector<AnsiString> sources = {"EXTERNAL", "VCC", "INTERNAL 1.1 V"};
    return sources;
}

std::vector<const TDeviceRow*> GarloRows()
{
    return DeviceRowList(GarloRowTable);
}

// Port index 2 is port D: mask 0x21, lines D2 and D7, becomes 0x84. Ports B and C keep their bits.
Byte GarloRegister(Integer port, Word mask)
{
    return Byte(port == 2 ? mask << 2 : mask);
}

// The mask drops the two register bits that belong to no line: 0xC1 of port B becomes 0x01.
Word GarloMask(Integer port, Byte reg)
{
    return Word((port == 2 ? reg >> 2 : reg) & 0x3F);
}

// ---- Ports

void TGarloDigitalPort::SetLetter(char letter)
{
    clearPins();
    const Integer kind = letter <= 'D' ? 0 : letter <= 'J' ? 1 : 2;   // read, write, direction
    // Each kind counts from its own first letter, so 'I', one past 'H', is the write port C, and
    // 'M' is the direction port D.
    const char port = char('B' + (letter - (kind == 0 ? 'B' : kind == 1 ? 'H' : 'K')));
    const AnsiString portText(1, port);
    PortName = kind == 0 ? "Port " + portText + " (read) "
               : kind == 1 ? "Port " + portText + " (write) "
                           : "Data Direction " + portText;
    const Integer first = port == 'D' ? 2 : 0;
    for (Integer i = 0; i < GarloLines; ++i) {
        const AnsiString number = std::to_string(first + i);
        TPin& pin = AddPin(PortName + number, (kind == 2 ? "DR" : "") + portText + number, 0.0L, 5.0L, false);
        pin.ChannelMode = 1;
    }
    SetInputPort(kind == 0);
    // The direction pins keep their names without it.
    if (kind == 2)
        PortName += " (HI=INPUT)";
}

TGarloAnalogPort::TGarloAnalogPort()
{
    PortName = "ADC";
    for (Integer i = 0; i < GarloLines; ++i) {
        TPin& pin = AddPin("ADC " + std::to_string(i), "ADC" + std::to_string(i), 0.0L, 5.0L, false);
        // The 5 V range above holds until the first reply sets the maximum from VREF.
        pin.RawMax = 1023;
    }
    SetInputPort(true);
}

// ---- The protocol

void TGarloProtocol::MakePorts(TIOInterface& device)
{
    // This order gives positions 0 to 2 for reading, 3 to 5 for writing and 6 to 8 for directions,
    // with the analogue port at 9, as ReadB, WriteB, DirectionB and Analog expect.
    for (const char letter : {'B', 'C', 'D', 'H', 'I', 'J', 'K', 'L', 'M'}) {
        auto port = std::make_unique<TGarloDigitalPort>();
        port->SetLetter(letter);
        device.Ports.push_back(std::move(port));
    }
    device.Ports.push_back(std::make_unique<TGarloAnalogPort>());
    device.BuildPinList();
    device.updatePorts();
}

Byte TGarloProtocol::ReferenceCode() const
{
    static constexpr Byte codes[] = {0, 1, 3};
    // A Reference out of range goes to the nearest choice: -1 gives code 0, 5 gives code 3.
    return codes[std::clamp(Reference, 0, 2)];
}

TDeviceBytes TGarloProtocol::Request(const TIOInterface& device) const
{
    Byte request[RequestSize] = {};
    request[0] = char(ReferenceCode());
    for (Integer k = 0; k < GarloPorts; ++k) {
        const Word inputs = device.Ports[DirectionB + k]->GetPinsAsMask16();
        // A high pin means input but a set module bit means output, hence the inversion: D2 as the
        // one input is mask 0x01, register 0x04, sent as 0xFB.
        request[1 + k] = char(~GarloRegister(k, inputs));
        request[4 + k] = char(GarloRegister(k, device.Ports[WriteB + k]->GetPinsAsMask16()));
    }
    return TDeviceBytes(request, RequestSize);
}

void TGarloProtocol::TakeReply(TIOInterface& device, const TDeviceBytes& reply) const
{
    const auto byte = [&](std::size_t i) { return reply[i]; };
    TIOPort& analog = *device.Ports[Analog];
    for (Integer i = 0; i < GarloLines; ++i) {
        TPin& pin = analog.ChannelAt(i);
        pin.Max = Extended(VRefMv) / 1000;
        // High byte first: 0x02 0x58 gives 600. The last index read is 14, so this also works on
        // the longer read-back reply.
        pin.SetRawValue(Integer(Word(256 * byte(3 + 2 * i) + byte(4 + 2 * i))));
    }
    for (Integer k = 0; k < GarloPorts; ++k)
        device.Ports[ReadB + k]->SetPinsFromMask16(GarloMask(k, byte(std::size_t(k))));
}

// ---- The device

TQUORIN_Multi::TQUORIN_Multi() : TQUORIN_Multi(GarloRowTable[0].Device) {}

TQUORIN_Multi::TQUORIN_Multi(const TDeviceRow& row) : TQuorinModule(row)
{
    Garlo.RequestDelay = FamilyRow<TQuorinRow>(row).RequestDelay;
    // On the COM port the module is not asked again before all of its reply
    // came or it was given up. The module sends its reply whole: what waits
    // is read a byte a step, but a pause in what comes is a reply's rest
    // lost (or a stray byte that began none).
    SetSerialWait(TReplyWait::Patient());
    TGarloProtocol::MakePorts(*this);
}

void TQUORIN_Multi::SimStart()
{
    // Bytes left over from an earlier run would otherwise count as the start of the first new
    // reply.
    Reply.Clear();
    TQuorinModule::SimStart();
}

void TQUORIN_Multi::MachEsJetzt()
{
    if (Serial() && !GetComm().IsOpen())
        return;
    TQuorinModule::MachEsJetzt();
}

void TQUORIN_Multi::SendStep()
{
    Cardinal now = 0;
    if (!RequestDue(Garlo.RequestDelay, now))
        return;
    LastRequest = now;
    if (Serial()) {
        Reply.Clear();
        SendRequest(Garlo.Request(*this), TGarloProtocol::ReplySize);
        return;
    }
    Byte request[TGarloProtocol::RequestSize] = {Garlo.ReferenceCode()};
    bool readBack = true;
    std::array<Word, GarloPorts> changedDirections{};
    std::array<Word, GarloPorts> changedOutputs{};
    for (Integer k = 0; k < GarloPorts; ++k) {
        TIOPort& directions = *Ports[TGarloProtocol::DirectionB + k];
        // After a read-back, a direction that differs from the module's counts as changed even if
        // the circuit did not touch it. A changed direction also marks the output as changed, so a
        // line turned to output gets its level in the same request.
        Word changed = directions.GetPortChangedMask16();
        if (ReadBackFresh)
            changed |= Word((directions.GetPinsAsMask16() ^ ReadBackDirections[std::size_t(k)]) & 0x3F);
        changedDirections[std::size_t(k)] = changed;
        changedOutputs[std::size_t(k)] = Ports[TGarloProtocol::WriteB + k]->GetPortChangedMask16() | changed;
        if (changedDirections[std::size_t(k)] || changedOutputs[std::size_t(k)])
            readBack = false;
    }
    ReadBackFresh = false;
    // Must keep its value until the reply is in, since it decides the length to expect and whether
    // directions follow the readings.
    ReadBackAsked = ProhibitWrite || readBack;
    if (ReadBackAsked) {
        request[0] |= ReadBackFlag;
        SendRequest(GarloBytes(request), ReadBackSize);
        return;
    }
    for (Integer k = 0; k < GarloPorts; ++k) {
        const std::size_t at = std::size_t(k);
        const Word directionPins = Ports[TGarloProtocol::DirectionB + k]->GetPinsAsMask16();
        // Changed lines follow the pins, the others the stored directions: stored 0x3F, changed
        // 0x01 and pins 0x00 give 0x3E, sent for port B as 0xC1. The result is stored, so the next
        // write builds on it.
        const Word inputs = Word((directionPins & changedDirections[at]) |
                                 (ReadBackDirections[at] & ~changedDirections[at])) & 0x3F;
        ReadBackDirections[at] = Byte(inputs);
        request[1 + k] = Byte(~GarloRegister(k, inputs));
        // Outputs the circuit did not change keep the module's present state.
        const Word take = changedOutputs[at] | directionPins;
        // With all lines as outputs, changed 0x01, write pins 0x01 and read pins 0x20 give 0x21:
        // D-type shifts come later, and the unchanged line keeps the level last read.
        const Word outputs = Word((Ports[TGarloProtocol::WriteB + k]->GetPinsAsMask16() & take) |
                                  (Ports[TGarloProtocol::ReadB + k]->GetPinsAsMask16() & ~take)) & 0x3F;
        request[4 + k] = GarloRegister(k, outputs);
    }
    SendRequest(GarloBytes(request), TGarloProtocol::ReplySize);
}

void TQUORIN_Multi::ReceiveStep()
{
    if (Serial()) {
        // One byte a step; more bytes than the reply's rest (the end of an
        // earlier answer, then a whole one) are refused, never read as it.
        static const TLineFramer replies{.Delimiter = {}, .Length = TGarloProtocol::ReplySize};
        // The framer is constant and shared between devices; the bytes gathered so far are in this
        // device's Reply, so two modules can't mix their replies.
        const std::optional<TDeviceBytes> bytes = SerialRest(Reply, TGarloProtocol::ReplySize, 1);
        if (!bytes)
            return;
        replies.Feed(Reply, *bytes);
        if (const auto reply = replies.Take(Reply)) {
            Garlo.TakeReply(*this, *reply);
            SerialReplyTaken();
        }
        return;
    }
    const auto reply = TakeReply(ReadBackAsked ? ReadBackSize : TGarloProtocol::ReplySize);
    if (!reply)
        return;
    Garlo.TakeReply(*this, *reply);
    if (ReadBackAsked) {
        ReadBackFresh = true;
        // Inverted first, then moved to pin positions: 0x03 for port D becomes 0xFC and then 0x3F,
        // all inputs.
        for (Integer k = 0; k < GarloPorts; ++k)
            ReadBackDirections[std::size_t(k)] =
                Byte(GarloMask(k, Byte(~Byte((*reply)[DirectionsAt + std::size_t(k)]))));
    }
}

std::span<const TDeviceField> TQUORIN_Multi::Fields() const
{
    return GarloFields;
}
