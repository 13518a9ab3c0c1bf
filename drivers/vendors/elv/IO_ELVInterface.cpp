#include "drivers/vendors/elv/IO_ELVInterface.h"

#include "engine/AnsiLiteral.h"
#include "engine/Language.h"

#include <string>

namespace {

constexpr TModuleLine FramedLine = {
    .Baud = 38400, .DataBits = TDataBits::_8, .Parity = TParity::Odd, .StopBits = TStopBits::_2};

const TFramedRow Rows[] = {
    {.Module = {.Device = {.Class = DeviceRowClass<TFramedIOInterface>("TELVInterface"),
                           .PortName = {"ELV PC-IO Interface"},
                           .Praefix = "PC-IO-",
                           .BiboName = {"ELV PC-IO 16"},
                           .Beschriftung = {"ELV PC-IO 16"},
                           .HelpContext = 37010,
                           .ListAtEnd = 1,
                           .OlderName = "TBTELVInterface"},
                .Line = FramedLine},
     .Protocol = {.Stuffing = {.Escape = 0x10, .Codes = {{{0x01, 0x81}, {0x04, 0x84}, {0x10, 0x90}}}},
                  .SetCommand = 'C',
                  .MaskBytes = 2,
                  .ReadFrame = "\x01" "FG" "\x04",
                  .ResetFrame = "\x01" "SR" "\x04",
                  .NeedsComNumber = true,
                  .OutShort = {"OA", "OB"},
                  .InShort = {"IA", "IB"},
                  .OutTerm = "Ausgang",
                  .PinNumbers = true,
                  .OutPortName = {"Digitalausgänge"_ansi, "Digital outputs", "Sorties digitales"},
                  .InPortName = {"Digitaleingänge"_ansi, "Digital inputs", "Entrées digitales"_ansi}}},
    {.Module = {.Device = {.Class = DeviceRowClass<TFramedIOInterface>("TCSI7002"),
                           .PortName = {"ELV-CSI 7002"},
                           .Praefix = "CSI",
                           .BiboName = {"ELV-CSI-7002"},
                           .Beschriftung = {"ELV-CSI-7002"},
                           .HelpContext = 37010,
                           .OlderName = "TBTCSI7002"},
                .Line = FramedLine},
     .Protocol = {.Stuffing = {.Escape = 0x10, .Codes = {{{0x01, 0x11}, {0x04, 0x14}, {0x10, 0x20}}}},
                  .SetCommand = 'A',
                  .MaskBytes = 1,
                  .ReadFrame = "\x01" "DE" "\x04",
                  .OutShort = {"R"},
                  .InShort = {"IN"},
                  .OutTerm = "Relais"}},
};

constexpr Byte FrameStart = 0x01;
constexpr Byte FrameEnd = 0x04;

// The channels of a port: eight per bank of the mask.
void AddChannels(TIOPort& port, const TFramedProtocol& protocol, const char* const (&shorts)[2], const char* term,
                 bool isInput)
{
    const AnsiString word = Translate(term);
    for (Integer bank = 0; bank < protocol.MaskBytes; ++bank) {
        for (Integer n = 0; n < 8; ++n) {
            AnsiString description;
            AnsiString shortName = shorts[bank];
            if (protocol.PinNumbers) {
                const Integer connectorPin = n + (bank == 0 ? 2 : 15);
                description = word + " " + static_cast<char>('A' + bank) + std::to_string(n) + " - Pin " +
                              std::to_string(connectorPin);
                shortName += std::to_string(n);
            } else {
                description = word + " " + std::to_string(n + 1);
                shortName += std::to_string(n + 1);
            }
            port.AddPin(description, shortName, 0.0L, 5.0L, false);
        }
    }
    port.SetInputPort(isInput);
}

AnsiString PortCaption(const char* const (&names)[3], const char* term)
{
    return names[0] ? RowText(names) : Translate(term) + " 1-8";
}

} // namespace

std::vector<const TDeviceRow*> FramedIORows()
{
    return DeviceRowList(Rows);
}

TDeviceBytes FramedSetFrame(const TFramedProtocol& protocol, Word mask)
{
    TDeviceBytes frame = TDeviceBytes::Of({FrameStart, static_cast<Byte>(protocol.SetCommand)});
    Byte checksum = FrameStart ^ static_cast<Byte>(protocol.SetCommand);
    for (Integer i = 0; i < protocol.MaskBytes; ++i) {
        const Byte data = static_cast<Byte>(mask >> (8 * i));
        checksum ^= data;
        protocol.Stuffing.Append(frame, data);
    }
    // The checksum is stuffed too: a bare 04h would end the frame early.
    protocol.Stuffing.Append(frame, checksum);
    frame.Append(FrameEnd);
    return frame;
}

std::optional<Word> FramedInputs(const TFramedProtocol& protocol, const TDeviceBytes& frame)
{
    // The data bytes stand between the 01h and the closing 04h, and nothing
    // else does: a frame of another shape is no reply.
    const bool ended = !frame.Empty() && frame[frame.Size() - 1] == FrameEnd;
    const TDeviceBytes reply = frame.Part(0, frame.Size() - (ended ? 1 : 0));
    if (reply.Empty() || reply[0] != FrameStart)
        return std::nullopt;
    std::size_t at = 1;
    Word mask = 0;
    for (Integer i = 0; i < protocol.MaskBytes; ++i) {
        Byte data = 0;
        if (!protocol.Stuffing.Take(reply, at, data))
            return std::nullopt;
        mask |= static_cast<Word>(data << (8 * i));
    }
    if (at != reply.Size())
        return std::nullopt;
    return mask;
}

bool FramedOverlong(const TFramedProtocol& protocol, const TDeviceBytes& held)
{
    if (held.Empty())
        return false;
    std::size_t at = 1;
    Byte data = 0;
    for (Integer i = 0; i < protocol.MaskBytes; ++i)
        if (!protocol.Stuffing.Take(held, at, data))
            return false;
    return at < held.Size();
}

namespace {

// Replies end with 04h; one never ended keeps its first bytes.
const TLineFramer FramedReplies{.Delimiter = "\x04", .Limit = TFramedDInPort::ReplyLimit,
                                .AtLimit = TLineFramer::TAtLimit::KeepStart};

// The whole reply of the shape fits that answers the port's request; none yet.
std::optional<TDeviceBytes> AnswerOf(TSerialPort& port, TReplyWait& wait, TDeviceBytes& held,
                                     const TReplyWait::TFits& fits)
{
    TComTransport line = port.Transport();
    return wait.AnswerFrame(line, FramedReplies, held, fits, FrameStart);
}

} // namespace

// ---- Ports

void TFramedDOutPort::Build(const TFramedProtocol& protocol)
{
    Protocol = &protocol;
    PortName = PortCaption(protocol.OutPortName, protocol.OutTerm);
    AddChannels(*this, protocol, protocol.OutShort, protocol.OutTerm, false);
}

void TFramedDOutPort::SimStart()
{
    TSerialPort::SimStart();
    if (Protocol && Wait && *Protocol->ResetFrame) {
        ReplyBytes.Clear();
        Transport().Write(TDeviceBytes(std::string_view(Protocol->ResetFrame)));
        Wait->Await();
    }
}

void TFramedDOutPort::MachEsJetzt()
{
    if (!Protocol || !Wait)
        return;
    const Integer bits = 8 * Protocol->MaskBytes;
    const Integer mask = static_cast<Integer>(GetPinsAsMask16() & ((1u << bits) - 1u));
    if (!Wait->Awaiting()) {
        if (mask == LastMask)
            return;
        LastMask = mask;
        ReplyBytes.Clear();
        Transport().Write(FramedSetFrame(*Protocol, static_cast<Word>(mask)));
        Wait->Await();
        return;
    }
    // A set frame is answered by a lone 04h; anything else before one
    // answers no set frame and is dropped, and the wait goes on.
    if (AnswerOf(*this, *Wait, ReplyBytes, [](const TDeviceBytes& frame) { return frame.Empty(); }))
        Wait->Taken();
}

void TFramedDInPort::Build(const TFramedProtocol& protocol)
{
    Protocol = &protocol;
    PortName = PortCaption(protocol.InPortName, "Eingang");
    AddChannels(*this, protocol, protocol.InShort, "Eingang", true);
}

void TFramedDInPort::MachEsJetzt()
{
    if (!Protocol || !Wait)
        return;
    if (!Wait->Awaiting()) {
        ReplyBytes.Clear();
        Transport().Write(TDeviceBytes(std::string_view(Protocol->ReadFrame)));
        Wait->Await();
        return;
    }
    // Only a frame of the reply's shape sets the inputs; any other (line
    // noise, a late 04h of the outputs) is dropped and the wait goes on.
    const TFramedProtocol& protocol = *Protocol;
    const std::optional<TDeviceBytes> reply = AnswerOf(*this, *Wait, ReplyBytes, [&protocol](const TDeviceBytes& frame) {
        return FramedInputs(protocol, frame).has_value();
    });
    if (!reply) {
        // A byte where the 04h had to come ends the reply as a wrong one:
        // what follows (a stray byte after a lost 04h) is no part of it.
        if (FramedOverlong(*Protocol, ReplyBytes))
            Wait->Refuse();
        return;
    }
    SetPinsFromMask16(*FramedInputs(*Protocol, *reply));
    Wait->Taken();
}

// ---- TFramedIOInterface

TFramedIOInterface::TFramedIOInterface() : TFramedIOInterface(Rows[0].Module.Device) {}

TFramedIOInterface::TFramedIOInterface(const TDeviceRow& row)
    : TSerialModule(FamilyRow<TFramedRow>(row).Module), row_(FamilyRow<TFramedRow>(row))
{
    auto out = std::make_unique<TFramedDOutPort>();
    out->Build(Protocol());
    out->Wait = &replyWait_;
    auto in = std::make_unique<TFramedDInPort>();
    in->Build(Protocol());
    in->Wait = &replyWait_;
    Ports.push_back(std::move(out));
    Ports.push_back(std::move(in));
    BuildPinList();
    updatePorts();
}

void TFramedIOInterface::MachEsJetzt()
{
    if (Protocol().NeedsComNumber && (!OutPort().Comm || OutPort().Comm->Port() == NoPort))
        return;
    if (!OutPort().Comm)
        return;
    TComTransport line = OutPort().Transport();
    // One request on the line at a time; a reply whose 04h does not come is
    // asked again after the reply wait's time-out (the outputs are sent again).
    if (Phase == 0) {
        switch (replyWait_.Turn(line, [this] { OutPort().MachEsJetzt(); })) {
        case TReplyWait::TTurn::Over:
            Phase = 1;
            break;
        case TReplyWait::TTurn::Refused:
            OutPort().LastMask = -1;
            OutPort().ReplyBytes.Clear();
            break;
        case TReplyWait::TTurn::Waiting:
            break;
        }
    } else {
        const auto turn = replyWait_.Turn(line, [this] { InPort().MachEsJetzt(); });
        if (turn == TReplyWait::TTurn::Over)
            Phase = 0;
        else if (turn == TReplyWait::TTurn::Refused)
            InPort().ReplyBytes.Clear();
    }
}

std::optional<TRefusedReport> TFramedIOInterface::RefusedReport()
{
    if (auto report = replyWait_.RefusedReport())
        return report;
    return TSerialModule::RefusedReport();
}

void TFramedIOInterface::SimStart()
{
    const bool resetFirst = *Protocol().ResetFrame != '\0';
    if (resetFirst) {
        Phase = 0;
        OutPort().LastMask = -1;
        OutPort().ReplyBytes.Clear();
        InPort().ReplyBytes.Clear();
    }
    replyWait_.Start();
    TSerialModule::SimStart();
    if (!resetFirst)
        resetValues();
}

void TFramedIOInterface::resetValues()
{
    // The board with a reset frame sets its state before the start sends it.
    if (*Protocol().ResetFrame != '\0')
        return;
    InPort().ReplyBytes.Clear();
    OutPort().LastMask = -1;
    Phase = 0;
}
