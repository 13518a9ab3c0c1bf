#include "drivers/vendors/common/ComInterface.h"

#include "dialogs/DLG_Default.h"
#include "dialogs/Props.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/framework/DLG_Byte.h"
#include "hardware/framework/DeviceFields.h"
#include "hardware/framework/EditGrid.h"
#include "hardware/framework/LineFramer.h"
#include "hardware/framework/Transport.h"
#include "platform/AnsiText.h"
#include "platform/DeviceBytes.h"
#include "platform/Stream.h"

#include <QTableWidgetItem>

#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>
#include <thread>

namespace {

constexpr Extended Huge = 1e99L;
// A value-sender record with this marker carries the format record; older
// ones carry the decimals there.
constexpr Integer FormatMarker = 255;
constexpr Integer ValueSenderFloatBit = 1 << static_cast<int>(TFormatOption::Float);
// A text reception ends only when no more bytes follow within this time.
constexpr auto QuietCheck = std::chrono::milliseconds(5);
// The received bytes the receive kinds keep while they wait for the delimiter.
constexpr std::size_t ValueWindow = 250;
// A device that writes without pause cannot hold the step: one receive reads
// at most this many bytes, and a burst whose pieces keep coming ends after
// this long with the pieces it has.
constexpr std::size_t ReceiveBudget = 1024;
constexpr auto BurstBudget = std::chrono::milliseconds(50);

bool High(Extended value)
{
    return value > 2.5L;
}

const char* SendEdge()
{
    return ByLanguage<const char*>("Senden bei neg. Flanke", "Send at neg. edge", "Envoyer sur front desc.");
}

void AddChannel(TIOPort& port, const AnsiString& description, const char* shortName, Extended min = 0,
                Extended max = 5)
{
    port.AddPin(description, shortName, min, max, false);
}

// The byte of eight digital channels, bit i from channel i.
Byte Pattern(TIOPort& port)
{
    Byte pattern = 0;
    for (Integer i = 0; i < 8; ++i)
        if (High(port.getPinValue(i)))
            pattern |= static_cast<Byte>(1u << i);
    return pattern;
}

// The line takes single bytes: a letter beyond them goes as '?'.
void WriteText(TCate& comm, const AnsiString& text)
{
    if (!text.empty())
        TComTransport(comm).Write(TDeviceBytes::FromText(text));
}

// Some bytes of a fixed buffer.
TDeviceBytes Bytes(const Byte* bytes, Integer count)
{
    return TDeviceBytes(bytes, static_cast<std::size_t>(count));
}

// The reserved integer that follows the port record of several ports.
const TDeviceField ReservedFields[] = {{.Access = ReservedInteger, .Min = AnyInteger[0], .Max = AnyInteger[1]}};

// The sequence sender's: the reserved integer, then the definitions of the
// patterns 0 .. 255.
template <std::size_t Entry>
constexpr TFieldAccess SequenceAt = {
    .GetText = [](const TIOPort& port) { return static_cast<const TComBytefolgeOutPort&>(port).Sequences[Entry]; },
    .SetText =
        [](TIOPort& port, const AnsiString& text) {
            static_cast<TComBytefolgeOutPort&>(port).Sequences[Entry] = text;
        },
    .Kind = TFieldKind::Text,
};

template <std::size_t... Pattern>
constexpr std::array<TDeviceField, 1 + sizeof...(Pattern)> SequenceFields(std::index_sequence<Pattern...>)
{
    return {TDeviceField{.Access = ReservedInteger, .Min = AnyInteger[0], .Max = AnyInteger[1]},
            TDeviceField{.Access = SequenceAt<Pattern + 1>}...};
}

constexpr auto BytefolgeFields =
    SequenceFields(std::make_index_sequence<std::size_t(TComBytefolgeOutPort::SequenceCount)>());

// The receivers up to a delimiter: the reserved integer, then the delimiter's definition.
const TDeviceField DelimitedFields[] = {
    {.Access = ReservedInteger, .Min = AnyInteger[0], .Max = AnyInteger[1]},
    {.Access = FieldOf<TComDelimitedInPort, &TComDelimitedInPort::SyncString, &TComDelimitedInPort::SetSyncString>},
};

} // namespace

// ---- Send ports

TComByteOutPort::TComByteOutPort()
{
    PortName = ByLanguage<const char*>("Byte senden", "Send byte", "Envoyer octet");
    AddChannel(*this, SendEdge(), "|SND");
    SetInputPort(false);
}

void TComByteOutPort::MachEsJetzt()
{
    if (!Comm)
        return;
    const Byte value = Pattern(*this);
    TComTransport(*Comm).Write(Bytes(&value, 1));
}

std::span<const TDeviceField> TComByteOutPort::Fields() const
{
    return ReservedFields;
}

TComBytefolgeOutPort::TComBytefolgeOutPort() : Sequences(SequenceCount + 1)
{
    PortName = ByLanguage<const char*>("Bytefolge senden", "Send sequence", "Envoyer séquence"_ansi);
    for (Integer i = 0; i < 8; ++i)
        ChannelAt(i).ShortName = "DS" + std::to_string(i);
    AddChannel(*this, SendEdge(), "|SND");
    SetInputPort(false);
    Sequences[0] = " Definition";
}

void TComBytefolgeOutPort::MachEsJetzt()
{
    if (!Comm)
        return;
    TByteDefinitionBuffer bytes;
    const Integer count = ParseByteDefinition(Sequences[Pattern(*this) + 1u], bytes);
    if (count > 0)
        TComTransport(*Comm).Write(Bytes(bytes.data(), count));
}

std::span<const TDeviceField> TComBytefolgeOutPort::Fields() const
{
    return BytefolgeFields;
}

TComZahlOutPort::TComZahlOutPort()
{
    PortName = ByLanguage<const char*>("Zahlenwert senden", "Send value", "Envoyer valeur");
    clearPins();
    AddChannel(*this, ByLanguage<const char*>("Zahlenwert", "Value", "Valeur"), "Z", -Huge, Huge);
    AddChannel(*this, SendEdge(), "|SND");
    SetInputPort(false);
}

void TComZahlOutPort::MachEsJetzt()
{
    // A value that is no number goes out as the lower limit and an infinite
    // one as its limit, as every analogue output takes them.
    if (Comm)
        WriteText(*Comm, Format.FormatNumber(static_cast<double>(FiniteValue(getPinValue(0), -Huge, Huge))));
}

std::span<const TDeviceField> TComZahlOutPort::Fields() const
{
    return ReservedFields;
}

void TComZahlOutPort::writeToStream(TStream& stream, TWriter& writer)
{
    TSerialDOutPort::writeToStream(stream, writer);
    writer.Write(&LegacyFlags, 1);
    writer.WriteInteger(LegacyDigitsA);
    writer.WriteInteger(LegacyDigitsB);
    writer.WriteInteger(FormatMarker);
    Format.WriteData(writer);
}

void TComZahlOutPort::readFromStream(TStream& stream, TReader& reader)
{
    TSerialDOutPort::readFromStream(stream, reader);
    reader.Read(&LegacyFlags, 1);
    LegacyDigitsA = reader.ReadInteger();
    LegacyDigitsB = reader.ReadInteger();
    const Integer marker = reader.ReadInteger();
    if (marker == FormatMarker) {
        Format.ReadData(reader);
        return;
    }
    // An older record: the legacy values are the format.
    Format.Options = TFormatOptions::FromByte(LegacyFlags);
    Format.Digits = (LegacyFlags & ValueSenderFloatBit) ? LegacyDigitsA : LegacyDigitsB;
    Format.Decimals = marker;
}

TComStringOutPort::TComStringOutPort()
{
    PortName = ByLanguage<const char*>("String senden", "Send string", "Envoyer string");
    clearPins();
    AddChannel(*this, "String", "$", -Huge, Huge);
    AddChannel(*this, SendEdge(), "|SND");
    SetInputPort(false);
}

void TComStringOutPort::MachEsJetzt()
{
    // The whole text: the line's write time-out bounds a long one.
    if (Comm)
        WriteText(*Comm, getStringInput(0));
}

TComControlPort::TComControlPort()
{
    PortName = "RTS / DTR";
    clearPins();
    AddChannel(*this, "RTS", "RTS");
    AddChannel(*this, "DTR", "DTR");
    SetInputPort(false);
}

void TComControlPort::MachEsJetzt()
{
    TComTransport line = Transport();
    line.SetRTS(High(getPinValue(0)));
    line.SetDTR(High(getPinValue(1)));
}

// ---- Receive ports

namespace {

const char* WaitForData()
{
    return ByLanguage<const char*>("BSY - Warten auf Daten", "BSY - Wait for data", "BSY - Attente données"_ansi);
}

} // namespace

TComByteInPort::TComByteInPort()
{
    PortName = ByLanguage<const char*>("Byte empfangen", "Receive byte", "Recevoir octet");
    AddChannel(*this, ByLanguage<const char*>("BSY - Warten auf Byte", "BSY - Wait for data", "BSY - Attente données"_ansi),
               "BSY");
    SetInputPort(true);
}

void TComByteInPort::MachEsJetzt()
{
    if (!Comm || !Busy)
        return;
    const TDeviceBytes read = TComTransport(*Comm).Read(1);
    if (read.Size() != 1)
        return;
    const Byte value = read[0];
    for (Integer i = 0; i < 8; ++i)
        setPinValue(i, (value >> i) & 1 ? 5.0L : 0.0L);
    setPinValue(8, 0.0L);
    Busy = false;
}

void TComByteInPort::SimStart()
{
    TComInPort::SimStart();
    Busy = false;
    for (Integer i = 0; i <= 8; ++i)
        setPinValue(i, 0.0L);
}

void TComByteInPort::startReceive()
{
    if (Busy)
        return;
    Busy = true;
    setPinValue(8, 5.0L);
}

std::span<const TDeviceField> TComByteInPort::Fields() const
{
    return ReservedFields;
}

TComDelimitedInPort::TComDelimitedInPort(Integer busyChannel) : busyChannel_(busyChannel)
{
    clearPins();
    SetSyncString("13");
}

void TComDelimitedInPort::SetSyncString(const AnsiString& text)
{
    SyncString = text;
    DelimiterCount = ParseByteDefinition(text, DelimiterBytes);
}

void TComDelimitedInPort::SimStart()
{
    // Nothing an earlier run received begins this run's first reception.
    RxBuffer.Clear();
    Refused.Start();
    TComInPort::SimStart();
}

std::optional<TRefusedReport> TComDelimitedInPort::RefusedReport()
{
    return Refused.Report(ByLanguage<const char*>("der Schnittstelle", "of the port", "de l'interface"_ansi));
}

void TComDelimitedInPort::startReceive()
{
    if (Busy)
        return;
    setPinValue(busyChannel_, 5.0L);
    Busy = true;
}

bool TComDelimitedInPort::Receive(TCate& comm, std::size_t window, TEnd end, std::size_t length,
                                  TDeviceBytes& received)
{
    // The delimiter ends at its first zero byte; the bytes read are taken
    // one at a time, so a frame ends at the first delimiter or its length.
    const auto* bytes = reinterpret_cast<const char*>(DelimiterBytes.data());
    const std::string_view delimiter(bytes, strnlen(bytes, DelimiterBytes.size()));
    const TLineFramer framer{.Delimiter = std::string(end == TEnd::Length ? std::string_view() : delimiter),
                             .Length = end == TEnd::Length ? length : 0,
                             .Limit = window,
                             .AtLimit = TLineFramer::TAtLimit::KeepEnd};
    TDeviceBytes collected;
    bool pieces = false;
    const auto burstEnd = std::chrono::steady_clock::now() + BurstBudget;
    TComTransport line(comm);
    for (std::size_t budget = ReceiveBudget; Busy && budget > 0 && line.Available() > 0; --budget) {
        const TDeviceBytes c = line.Read(1);
        if (c.Size() != 1)
            break;
        framer.Feed(RxBuffer, c, &Refused);
        std::optional<TDeviceBytes> frame = framer.Take(RxBuffer, &Refused);
        if (!frame)
            continue;
        if (end != TEnd::Burst) {
            received = std::move(*frame);
            Busy = false;
            return true;
        }
        // A burst: the next delimited piece may follow at once.
        if (pieces)
            collected.AppendBytes(delimiter);
        collected += *frame;
        pieces = true;
        std::this_thread::sleep_for(QuietCheck);
        if (line.Available() <= 0 || std::chrono::steady_clock::now() >= burstEnd)
            break;
    }
    // The pieces of a burst are the text, whether the line fell quiet, its
    // last bytes have no delimiter yet or the budget ran out. Bytes without
    // their delimiter stay in the buffer: they begin the next reception, so
    // a piece the burst cut is delivered whole there.
    if (!pieces)
        return false;
    received = std::move(collected);
    Busy = false;
    return true;
}

std::span<const TDeviceField> TComDelimitedInPort::Fields() const
{
    return DelimitedFields;
}

TComZahlInPort::TComZahlInPort() : TComDelimitedInPort(1)
{
    PortName = ByLanguage<const char*>("Zahlenwert empfangen", "Receive value", "Valeur reçue"_ansi);
    AddChannel(*this, ByLanguage<const char*>("Zahlenwert", "Value", "Value"), "Z", -Huge, Huge);
    AddChannel(*this, ByLanguage<const char*>("BSY - Warten auf Zahl", "BSY - Wait for data", "BSY - Attente données"_ansi),
               "BSY");
    SetInputPort(true);
}

void TComZahlInPort::MachEsJetzt()
{
    if (!Comm || Comm->Port() == NoPort || !Busy)
        return;
    TDeviceBytes bytes;
    if (Receive(*Comm, ValueWindow, TEnd::Delimiter, 0, bytes))
        setPinValue(0, ParseValueText(bytes));
    if (!Busy)
        setPinValue(1, 0.0L);
}

void TComZahlInPort::SimStart()
{
    TComDelimitedInPort::SimStart();
    Busy = false;
    setPinValue(1, 0.0L);
    setPinValue(0, 0.0L);
}

TComStringInPort::TComStringInPort() : TComDelimitedInPort(1)
{
    PortName = ByLanguage<const char*>("String empfangen", "Receive String", "String reçue"_ansi);
    AddChannel(*this, "String", "$");
    AddChannel(*this, WaitForData(), "BSY");
    SetInputPort(true);
}

void TComStringInPort::MachEsJetzt()
{
    if (!Comm || Comm->Port() == NoPort || !Busy)
        return;
    TDeviceBytes bytes;
    if (Receive(*Comm, ValueWindow, TEnd::Burst, 0, bytes))
        setStringValue(0, bytes.Text());
    if (!Busy)
        setPinValue(1, 0.0L);
}

void TComStringInPort::SimStart()
{
    TComDelimitedInPort::SimStart();
    Busy = false;
    setPinValue(1, 0.0L);
    setStringValue(0, {});
}

namespace {

// The channels of the request/response port.
enum : Integer { RrClock, RrBreak, RrFlush, RrRequest, RrReadLength, RrResponse, RrError, RrBusy };

// RDL within 0..995, rounded half to even; not a number reads as 0.
Integer ReadLengthOf(Extended value)
{
    if (!(value > 0))
        return 0;
    if (value > TComRequestResponsePort::MaxReadLength)
        return TComRequestResponsePort::MaxReadLength;
    return static_cast<Integer>(std::nearbyintl(value));
}

} // namespace

TComRequestResponsePort::TComRequestResponsePort() : TComDelimitedInPort(RrBusy)
{
    PortName = "Request/Response";
    AddChannel(*this, "Clock", "|CK");
    AddChannel(*this, "Break", "|BRK");
    AddChannel(*this, "Flush", "|FLSH");
    AddChannel(*this, "Request String", "$REQ", -Huge, Huge);
    AddChannel(*this, "Read Length", "RDL", 0, 100);
    AddChannel(*this, "Response String", "$RES", -Huge, Huge);
    AddChannel(*this, "Error", "ERR");
    AddChannel(*this, "Busy", "BSY");
    SetInputPort(true);
    for (Integer i = RrClock; i <= RrReadLength; ++i)
        ChannelAt(i).Direction = PinHardwareOutput;
}

bool TComRequestResponsePort::FallingEdge(Integer channel)
{
    TPin* pin = PinAt(channel);
    if (!pin)
        return false;
    const bool high = High(pin->GetValue());
    const bool falling = pin->LastLevel && !high;
    pin->LastLevel = high;
    return falling;
}

void TComRequestResponsePort::MachEsJetzt()
{
    if (FallingEdge(RrBreak)) {
        Busy = false;
        setPinValue(RrBusy, 0.0L);
    }
    if (!Comm || Comm->Port() == NoPort || !Comm->IsOpen()) {
        setPinValue(RrError, 5.0L);
        return;
    }
    TComTransport line(*Comm);
    if (FallingEdge(RrFlush)) {
        line.PurgeAll();
        Busy = false;
    }
    const TPin* readLength = PinAt(RrReadLength);
    const bool byLength = readLength && readLength->Used;
    if (FallingEdge(RrClock) && !Busy) {
        if (byLength)
            ReadLength = ReadLengthOf(readLength->GetValue());
        setPinValue(RrError, 0.0L);
        Busy = true;
        try {
            if (COMInterface && COMInterface->PrefixCount > 0)
                line.Write(Bytes(COMInterface->PrefixBytes.data(), COMInterface->PrefixCount));
            WriteText(*Comm, getStringInput(RrRequest));
            if (COMInterface && COMInterface->SuffixCount > 0)
                line.Write(Bytes(COMInterface->SuffixBytes.data(), COMInterface->SuffixCount));
        } catch (const ECommError&) {
            setPinValue(RrError, 5.0L);
        }
        setPinValue(RrBusy, 5.0L);
        return;
    }
    if (!Busy)
        return;
    // The window bounds the bytes kept in both modes: a response that never
    // reaches its length (RDL 0, bytes of an aborted one in front) would
    // otherwise grow without end.
    TDeviceBytes response;
    if (Receive(*Comm, MaxReadLength, byLength ? TEnd::Length : TEnd::Burst, static_cast<std::size_t>(ReadLength),
                response))
        setStringValue(RrResponse, response.Text());
    setPinValue(RrBusy, Busy ? 5.0L : 0.0L);
}

void TComRequestResponsePort::SimStart()
{
    Busy = false;
    for (Integer i : {RrClock, RrFlush, RrBreak}) {
        setPinValue(i, 5.0L);
        if (TPin* pin = PinAt(i))
            pin->LastLevel = 0;
    }
    setPinValue(RrBusy, 0.0L);
    setPinValue(RrError, 0.0L);
    setStringValue(RrResponse, {});
    TComDelimitedInPort::SimStart();
}

// ---- The device

namespace {

constexpr const char* SerialPortName[3] = {"serielle Schnittstelle", "Serial interface", "Interface série"_ansi};

template <class Port>
std::unique_ptr<TIOPort> MakePort()
{
    return std::make_unique<Port>();
}

// The port of each kind.
constexpr std::unique_ptr<TIOPort> (*PortOfKind[TComInterface::KindCount])() = {
    &MakePort<TComByteOutPort>,  &MakePort<TComBytefolgeOutPort>, &MakePort<TComZahlOutPort>,
    &MakePort<TComByteInPort>,   &MakePort<TComZahlInPort>,       &MakePort<TComControlPort>,
    &MakePort<TComStringOutPort>, &MakePort<TComStringInPort>,     &MakePort<TComRequestResponsePort>,
};

// The kind before the device record (it decides the ports the record
// fills), then after it the line and the frame's definitions.
constexpr auto ComFields = JoinFields(
    std::array<TDeviceField, 1>{{
        {.Access = FieldOf<TComInterface, &TComInterface::Kind, &TComInterface::SetKind>,
         .Place = TFieldPlace::BeforeDevice,
         .Min = 0,
         .Max = TComInterface::KindCount - 1},
    }},
    SerialLineFields(false),
    std::array<TDeviceField, 2>{{
        {.Access = FieldOf<TComInterface, &TComInterface::FramePrefix>},
        {.Access = FieldOf<TComInterface, &TComInterface::FrameSuffix>},
    }});

// The rows after the line's, which the device record, the port's record or
// the value sender's own record holds: the frame around a payload sent, the
// delimiter a reception waits for, the value sender's format.
constexpr TDeviceField OptionsHeading = {.Place = TFieldPlace::Heading, .Caption = {"Optionen", "Options", "Options"}};
constexpr TDeviceField FrameRow = {
    .Access = FieldOf<TComInterface, &TComInterface::FramePrefix>,
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"Rahmen", "Frame", "Cadre"},
    .TextRow = TTextRow::Frame,
    .FrameSuffix = FieldOf<TComInterface, &TComInterface::FrameSuffix>,
};
constexpr TDeviceField DelimiterRow = {
    .Access = FieldIn<TComInterface, &TComInterface::DelimitedPort, &TComDelimitedInPort::SyncString,
                      &TComDelimitedInPort::SetSyncString>,
    .Place = TFieldPlace::InBaseRecord,
    .Caption = {"Trennzeichen", "Separator", "Séparateur"_ansi},
    .TextRow = TTextRow::Sync,
};

constexpr auto FramedSendRows = JoinFields(SerialLineRows, std::array{OptionsHeading, FrameRow});
constexpr auto ValueSendRows = JoinFields(
    SerialLineRows,
    std::array{OptionsHeading,
               TDeviceField{.Access = FieldIn<TComInterface, &TComInterface::ValuePort, &TComZahlOutPort::Format>,
                            .Place = TFieldPlace::InBaseRecord,
                            .Caption = {"Format", "Format", "Format"}},
               FrameRow});
constexpr auto ByteReceiveRows = JoinFields(SerialLineRows, std::array{OptionsHeading});
constexpr auto DelimitedReceiveRows = JoinFields(SerialLineRows, std::array{OptionsHeading, DelimiterRow});
constexpr auto RequestResponseRows = JoinFields(
    SerialLineRows, std::array{TDeviceField{.Place = TFieldPlace::Heading, .Caption = {"Request"}}, FrameRow,
                               TDeviceField{.Place = TFieldPlace::Heading, .Caption = {"Response"}}, DelimiterRow,
                               OptionsHeading});

Byte KindOfRow(const TDeviceRow& row)
{
    for (Byte kind = 0; kind < TComInterface::KindCount; ++kind)
        if (&ComRows[kind] == &row)
            return kind;
    return TComInterface::ReceiveByte;
}

} // namespace

TComInterface::TComInterface()
{
    Init(ReceiveByte);
}

TComInterface::TComInterface(const TDeviceRow& row) : TSerialInterface(row)
{
    Init(KindOfRow(row));
}

void TComInterface::Init(Byte kind)
{
    PortName = SerialPortName[LanguageChoice()];
    HelpContext = 41000;
    SetKind(kind);
    updatePorts();
}

bool TComInterface::ReceivesOnReadClock() const
{
    return Kind == ReceiveByte || Kind == ReceiveValue || Kind == ReceiveString;
}

void TComInterface::SetKind(Byte k)
{
    Kind = k < KindCount ? k : Byte{ReceiveByte};
    clearPorts();
    Ports.push_back(PortOfKind[Kind]());
    if (Kind == SendByte)
        FrameSuffix.clear();
    else if (Kind == SendSequence || Kind == SendValue || Kind == SendString)
        FrameSuffix = "13 10";
    BuildPinList();
    SetInputCountOfKind();
}

void TComInterface::SetInputCountOfKind()
{
    if (ReceivesOnReadClock())
        InputCount = 1;
    else if (Kind == RequestResponse)
        InputCount = 5;
}

void TComInterface::ParseFrame()
{
    PrefixCount = ParseByteDefinition(FramePrefix, PrefixBytes);
    SuffixCount = ParseByteDefinition(FrameSuffix, SuffixBytes);
}

void TComInterface::setDefaultComParams()
{
    // The line device leaves the shared port as the other devices set it.
    if (Kind != Lines)
        TSerialInterface::setDefaultComParams();
}

void TComInterface::WriteFramed(TIOPort& port)
{
    TComTransport line(GetComm());
    if (PrefixCount > 0)
        line.Write(Bytes(PrefixBytes.data(), PrefixCount));
    port.MachEsJetzt();
    if (SuffixCount > 0)
        line.Write(Bytes(SuffixBytes.data(), SuffixCount));
}

void TComInterface::MachEsJetzt()
{
    if (ComNumber < 1 || Ports.empty())
        return;
    TIOPort& port = Port();
    switch (Kind) {
    case SendByte:
    case SendSequence:
    case SendValue:
    case SendString: {
        const bool clock = High(port.getPinValue(Kind <= SendSequence ? 8 : 1));
        const bool falling = ClockLevel && !clock;
        // Taken before the send: a failing write does not resend in every step.
        ClockLevel = clock;
        if (falling)
            WriteFramed(port);
        break;
    }
    case Lines:
        port.MachEsJetzt();
        break;
    default:
        static_cast<TComInterfacePort&>(port).COMInterface = this;
        if (SkipStep)
            SkipStep = false;
        else
            port.MachEsJetzt();
        break;
    }
}

void TComInterface::setPinValue(Integer i, Extended value)
{
    if (i != 0 || !ReceivesOnReadClock() || Ports.empty()) {
        TSerialInterface::setPinValue(i, value);
        return;
    }
    // The read clock: a falling edge arms a reception unless one runs.
    const bool level = High(value);
    if (level == ClockLevel)
        return;
    ClockLevel = level;
    if (level || static_cast<const TComInPort&>(Port()).Busy)
        return;
    SkipStep = true;
    startReceive();
}

AnsiString TComInterface::getInputShortName(Integer i)
{
    if (i == 0 && ReceivesOnReadClock())
        return "|CK";
    return TSerialInterface::getInputShortName(i);
}

void TComInterface::SimStart()
{
    ClockLevel = SkipStep = false;
    // A new device sends the frame it shows, without a trip through the settings.
    ParseFrame();
    TSerialInterface::SimStart();
    TComTransport(GetComm()).PurgeAll();
}

// ---- Settings

void TComInterface::getKonfigData()
{
    TSerialInterface::getKonfigData();
    if (!KonfigDialog || Kind != SendSequence || Ports.empty())
        return;
    // By hand: the sequences are a table in a dialog of their own, no field;
    // the row stands between the options heading and the frame.
    AddFieldRowsUpTo(FrameRow);
    auto& sequences = static_cast<TComBytefolgeOutPort&>(Port()).Sequences;
    TByte_Dlg& dialog = Byte_Dlg();
    // Column 1 is the sequences, their heading included.
    dialog.Grid->setHorizontalHeaderItem(1, new QTableWidgetItem(AnsiToQString(sequences[0])));
    for (Integer row = 0; row < TByte_Dlg::SequenceCount; ++row)
        dialog.Grid->SetCellText(row, sequences[static_cast<std::size_t>(row) + 1]);
    SequenceDialogResult = mrOk;
    KonfigDialog->Props->AddDialog(Translate("Abfolgen"), SequenceDialogResult, &dialog);
}

std::span<const TDeviceField> TComInterface::Fields() const
{
    // The modem lines' kind has no rows of its own.
    if (Kind == Lines || Ports.empty())
        return {};
    switch (Kind) {
    case SendValue:
        return ValueSendRows;
    case ReceiveByte:
        return ByteReceiveRows;
    case ReceiveValue:
    case ReceiveString:
        return DelimitedReceiveRows;
    case RequestResponse:
        return RequestResponseRows;
    default:
        return FramedSendRows;
    }
}

void TComInterface::applyKonfigData()
{
    // The sequences' own form first: the base then sees whether the record changed.
    if (Kind == SendSequence && SequenceDialogResult == mrOk) {
        auto& sequences = static_cast<TComBytefolgeOutPort&>(Port()).Sequences;
        const TByte_Dlg& dialog = Byte_Dlg();
        for (Integer row = 0; row < TByte_Dlg::SequenceCount; ++row)
            sequences[static_cast<std::size_t>(row) + 1] = dialog.Grid->CellText(row);
    }
    TSerialInterface::applyKonfigData();
    TCate& comm = GetComm();
    comm.SetBisteGDM(false);
    comm.SetMultimeter(true);
    SetInputCountOfKind();
    ParseFrame();
}

// ---- Record

void TComInterface::writeToStream(TStream& stream, TWriter& writer)
{
    WriteFields(*this, ComFields, TFieldPlace::BeforeDevice, writer);
    TSerialInterface::writeToStream(stream, writer);
    WriteFields(*this, ComFields, TFieldPlace::AfterDevice, writer);
}

void TComInterface::readFromStream(TStream& stream, TReader& reader)
{
    ReadFields(*this, ComFields, TFieldPlace::BeforeDevice, reader);
    TSerialInterface::readFromStream(stream, reader);
    ReadFields(*this, ComFields, TFieldPlace::AfterDevice, reader);
    ParseFrame();
    updatePorts();
    SetInputCountOfKind();
}

// ---- The library entries

namespace {

constexpr const char* Com = "COM";

TDeviceRow ComRow(const char* className, const char* praefix, std::array<const char*, 3> bibo,
                  std::array<const char*, 3> label, const char* olderName = nullptr)
{
    TDeviceRow row{.Class = DeviceRowClass<TComInterface>(className),
                   .Praefix = praefix,
                   .HelpContext = 41000,
                   .OlderName = olderName};
    for (std::size_t i = 0; i < 3; ++i) {
        row.PortName[i] = SerialPortName[i];
        row.BiboName[i] = bibo[i];
        row.Beschriftung[i] = label[i];
    }
    return row;
}

// A receiving row: its read input has no channel.
TDeviceRow Receiving(TDeviceRow row)
{
    row.ReadInputs = 1;
    return row;
}

} // namespace

const TDeviceRow ComRows[TComInterface::KindCount] = {
    ComRow("TComByteSenden", "CBS", {"COM\rByte senden", "COM\rSend byte", "COM\rEnvoyer octet"},
           {"Byte senden", "Send byte", "Envoyer octet"}, "TBTCOM_SendByte"),
    ComRow("TComBytefolgeSenden", "CTS",
           {"COM\rBytefolge senden", "COM\rSend sequence", "COM\rEnvoyer séquence"_ansi},
           {"Bytefolge senden", "Send sequence", "Envoyer séquence"_ansi}, "TBTCOM_SendText"),
    ComRow("TComZahlSenden", "CVS", {"COM\rZahl senden", "COM\rSend value", "COM\rEnvoyer valeur"}, {Com, Com, Com},
           "TBTCOM_SendValue"),
    Receiving(ComRow("TComByteEmpfangen", "CRB", {"COM\rByte empfangen", "COM\rReceive byte", "COM\rRecevoir octet"},
                     {"Byte empfangen", "Receive byte", "Recevoir octet"}, "TBTCOM_ReceiveByte")),
    Receiving(ComRow("TComZahlEmpfangen", "CRV", {"COM\rZahl empfangen", "COM\rReceive value", "COM\rRecevoir valeur"},
                     {Com, Com, Com}, "TBTCOM_ReceiveValue")),
    ComRow("TComControl", "OCTR", {"COM\rRTS / DTR", "COM\rRTS / DTR", "COM\rRTS / DTR"},
           {"OCTR", "OCTR", "OCTR"}),
    ComRow("TComStringSenden", "$CS", {"COM\rString senden", "COM\rSend string", "COM\rEnvoyer string"},
           {Com, Com, Com}),
    Receiving(ComRow("TComStringEmpfangen", "$CR",
                     {"COM\rString empfangen", "COM\rReceive string", "COM\rRecevoir string"}, {Com, Com, Com})),
    ComRow("TComRequestResponse", "$RR", {"COM\rRequest/Response", "COM\rRequest/Response", "COM\rRequest/Response"},
           {"COM Request", "COM Request", "COM Request"}),
};

std::vector<const TDeviceRow*> ComDeviceRows()
{
    return DeviceRowList(ComRows);
}
