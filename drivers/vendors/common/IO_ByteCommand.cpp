/*
 * Runs serial boxes that are controlled by single command bytes, each box described by a row of
 * the table. In a step with no read outstanding, the device refreshes one output port and sends
 * one read command; the answer is collected in that step or a later one. Reads alternate between
 * the digital inputs and one analogue input, and the phase moves on only when an answer has been
 * taken. Phase, OutSelect, the analogue output's Toggle and the analogue input's ChannelIndex
 * together decide what goes out next.
 */
#include "drivers/vendors/common/IO_ByteCommand.h"

#include "engine/AnsiLiteral.h"

#include <cstring>
#include <string>

namespace {

constexpr TModuleLine BoxLine = {.Baud = 19200, .StopBits = TStopBits::_2};

// The lengths of AnalogReads and AnalogWrites set the number of analogue channels, so each
// character needs its place in the same order as the pins. AnalogInMax has four entries, which
// limits AnalogReads to four characters. The default constructor takes the first row.
const TByteCommandRow Rows[] = {
    {.Module = {.Device = {.Class = DeviceRowClass<TByteCommandInterface>("TCompuLab"),
                           .PortName = {"CompuLAB-Interface"},
                           .Praefix = "CLAB",
                           .BiboName = {"CompuLAB RS232"},
                           .Beschriftung = {"CompuLAB (RS232)"},
                           .HelpContext = 37030,
                           .OlderName = "TBTCompuLab"},
                .Line = BoxLine},
     // The two inputs alternate, B first.
     .Protocol = {.SetOutputs = 'H',
                  .ReadInputs = 0x40,
                  .AnalogReads = "<:",
                  .FirstAnalogRead = 1,
                  .AnalogInName = {"Analog ", "Analogue ", "Analogique "},
                  .AnalogInMax = {5.0L, 5.0L}}},
    {.Module = {.Device = {.Class = DeviceRowClass<TByteCommandInterface>("TSios"),
                           .PortName = {"SIOS-Interface"},
                           .Praefix = "SIOS",
                           .BiboName = {"SIOS"},
                           .Beschriftung = {"SIOS"},
                           .HelpContext = 37030,
                           .ListAtEnd = 1,
                           .OlderName = "TBTSIOS"},
                .Line = BoxLine},
     .Protocol = {.SetOutputs = 0x10,
                  .ReadInputs = 0x20,
                  .AnalogReads = "0123",
                  .FirstAnalogRead = 0,
                  .AnalogInName = {"Analogeingang ", "Analogue input ", "Entrée analogique "_ansi},
                  .AnalogInMax = {5.0L, 5.0L, 2.5L, 2.5L},
                  .AnalogWrites = "\x40\x41",
                  .AnalogOutName = {"Analog Ausgang ", "Analogue output ", "Sortie analogique "},
                  .ResetWrites = true}},
};

AnsiString Letter(Integer n)
{
    return AnsiString(1, static_cast<char>('A' + n));
}

void Send2(TSerialPort& port, Byte command, Byte data)
{
    // Command and data go out in one write, so no other command can get between them.
    port.Transport().Write(TDeviceBytes::Of({command, data}));
}

} // namespace

std::vector<const TDeviceRow*> ByteCommandRows()
{
    return DeviceRowList(Rows);
}

// ---- Ports

void TByteCmdDOutPort::Send()
{
    // Only the low eight pins fit the data byte; higher bits of the mask are cut off.
    if (Protocol)
        Send2(*this, Protocol->SetOutputs, static_cast<Byte>(GetPinsAsMask16() & 0xFF));
}

// Sends the zero pattern only for a box whose row asks for it; elsewhere the outputs stay as they
// are until the next Send.
void TByteCmdDOutPort::resetValues()
{
    if (Protocol && Protocol->ResetWrites)
        Send2(*this, Protocol->SetOutputs, 0);
}

void TByteCmdAOutPort::Build(const TByteCommandProtocol& protocol)
{
    Protocol = &protocol;
    PortName = AnalogOutputsCaption();
    const AnsiString name = RowText(protocol.AnalogOutName);
    for (Integer n = 0; n < static_cast<Integer>(std::strlen(protocol.AnalogWrites)); ++n)
        AddPin(name + Letter(n), "AO" + Letter(n), 0.0L, 5.0L, true);
    SetInputPort(false);
}

void TByteCmdAOutPort::Send()
{
    const Integer count = Protocol ? static_cast<Integer>(std::strlen(Protocol->AnalogWrites)) : 0;
    if (count == 0)
        return;
    // Counts down from the last channel: with two outputs, Toggle 0 sets channel 1 and Toggle 1
    // sets channel 0. A channel without a pin is sent as 0.
    const Integer channel = count - 1 - Toggle % count;
    const TPin* pin = PinAt(channel);
    Send2(*this, static_cast<Byte>(Protocol->AnalogWrites[channel]), pin ? static_cast<Byte>(pin->GetRawValue()) : 0);
    Toggle = (Toggle + 1) % count;
}

// Zeroes all analogue outputs in one go, unlike Send, which handles one channel per turn. Toggle
// is left alone, so the rotation continues where it was.
void TByteCmdAOutPort::resetValues()
{
    if (!Protocol || !Protocol->ResetWrites)
        return;
    for (const char* command = Protocol->AnalogWrites; *command; ++command)
        Send2(*this, static_cast<Byte>(*command), 0);
}

void TByteCmdAInPort::Build(const TByteCommandProtocol& protocol)
{
    Protocol = &protocol;
    PortName = AnalogInputsCaption();
    // The first read may start at another input than 0: with "<:" and a first index of 1, the
    // opening analogue command is ':'.
    ChannelIndex = protocol.FirstAnalogRead;
    const AnsiString name = RowText(protocol.AnalogInName);
    for (Integer n = 0; n < static_cast<Integer>(std::strlen(protocol.AnalogReads)); ++n)
        AddPin(name + Letter(n), "AI" + Letter(n), 0.0L, protocol.AnalogInMax[n], true);
    SetInputPort(true);
}

Byte TByteCmdAInPort::ReadCommand() const
{
    const Integer count = Protocol ? static_cast<Integer>(std::strlen(Protocol->AnalogReads)) : 0;
    // The remainder keeps the index inside the command text; a port without analogue commands
    // yields 0.
    return count > 0 ? static_cast<Byte>(Protocol->AnalogReads[ChannelIndex % count]) : 0;
}

// Must be called once per answered read and before ChannelIndex changes otherwise, since the
// answer carries no channel number. With four inputs the index runs 0, 1, 2, 3 and back to 0.
void TByteCmdAInPort::TakeAnswer(Byte count)
{
    if (TPin* pin = PinAt(ChannelIndex))
        pin->SetRawValue(count);
    const Integer inputs = Protocol ? static_cast<Integer>(std::strlen(Protocol->AnalogReads)) : 0;
    ChannelIndex = inputs > 0 ? (ChannelIndex + 1) % inputs : 0;
}

// ---- TByteCommandInterface

TByteCommandInterface::TByteCommandInterface() : TByteCommandInterface(Rows[0].Module.Device) {}

// Ports owns the port objects; the member pointers only refer to them and stay valid as long as
// the ports are not replaced. A row without analogue writes gets no analogue output port, and
// aOut_ stays null.
TByteCommandInterface::TByteCommandInterface(const TDeviceRow& row)
    : TSerialModule(FamilyRow<TByteCommandRow>(row).Module), row_(FamilyRow<TByteCommandRow>(row))
{
    auto dOut = std::make_unique<TByteCmdDOutPort>();
    dOut->Protocol = &Protocol();
    dOut->PortName = DigitalOutputsCaption();
    dOut_ = dOut.get();
    Ports.push_back(std::move(dOut));
    if (*Protocol().AnalogWrites) {
        auto aOut = std::make_unique<TByteCmdAOutPort>();
        aOut->Build(Protocol());
        aOut_ = aOut.get();
        Ports.push_back(std::move(aOut));
    }
    auto dIn = std::make_unique<TByteCmdDInPort>();
    dIn->PortName = DigitalInputsCaption();
    dIn_ = dIn.get();
    Ports.push_back(std::move(dIn));
    auto aIn = std::make_unique<TByteCmdAInPort>();
    aIn->Build(Protocol());
    aIn_ = aIn.get();
    Ports.push_back(std::move(aIn));
    BuildPinList();
    updatePorts();
}

void TByteCommandInterface::MachEsJetzt()
{
    TCate* comm = DOut().Comm;
    if (!comm || comm->Port() == NoPort)
        return;
    TComTransport line(*comm);
    // One read on the line at a time, paired with its byte by the reply
    // wait: what waits before it is dropped (an extra byte would answer the
    // next read); a read whose byte stays away keeps the box in its phase.
    replyWait_.Turn(line, [&] {
        if (!replyWait_.Awaiting()) {
            // Returning before anything is sent or counted leaves OutSelect and Phase unchanged,
            // so the next step tries the same pair again.
            if (line.Unsent() != 0)
                return;
            // The output ports take turns at the sends: a turn passed over
            // while a read is outstanding would, with a steady answer time,
            // leave one port never sent.
            if (OutSelect == 0)
                DOut().Send();
            else
                AOut()->Send();
            // Without an analogue output port the divisor is 1, so OutSelect stays 0 and the null
            // AOut() is never called.
            OutSelect = (OutSelect + 1) % (AOut() ? 2 : 1);
            if (Phase == DigitalIn)
                DIn().Transport().Write(TDeviceBytes::Of(static_cast<Byte>(Protocol().ReadInputs)));
            else
                AIn().Transport().Write(TDeviceBytes::Of(static_cast<Byte>(AIn().ReadCommand())));
            replyWait_.Await();
        }
        // More than one answer's bytes: which of them answers this read is
        // unknown, so it is asked again.
        const std::optional<TDeviceBytes> bytes = replyWait_.ReadRest(line, {}, 1, 1);
        // Without a usable byte the phase stays, so the answer still to come, or the repeated
        // read, belongs to the same input.
        if (!bytes || bytes->Empty())
            return;
        const Byte answer = (*bytes)[0];
        replyWait_.Taken();
        if (Phase == DigitalIn) {
            DIn().SetPinsFromMask16(answer);
            // Each analogue read is followed by a digital one. A box with four analogue inputs
            // therefore needs eight answered reads until each of them has been renewed.
            Phase = AnalogIn;
        } else {
            AIn().TakeAnswer(answer);
            Phase = DigitalIn;
        }
    });
}

// A refusal noted by the reply wait takes precedence over one from the serial module.
std::optional<TRefusedReport> TByteCommandInterface::RefusedReport()
{
    if (auto report = replyWait_.RefusedReport())
        return report;
    return TSerialModule::RefusedReport();
}

void TByteCommandInterface::resetValues()
{
    // ChannelIndex is not reset here, so the analogue inputs go on with the one that was due.
    Phase = DigitalIn;
    OutSelect = 0;
    TSerialModule::resetValues();
}

void TByteCommandInterface::SimStart()
{
    resetValues();
    replyWait_.Start();
    TSerialModule::SimStart();
}
