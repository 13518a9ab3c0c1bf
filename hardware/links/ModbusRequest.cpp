/*
 * Turns Modbus request settings into frames, sends them and turns the replies into text; it also
 * saves and loads the lists of devices and requests. Execute is the main path: open the
 * connection, wait out owed answers, send the PDU, receive, decode, format, close. A serial
 * connection holds its COM line's turn from Open to Close, so each Open needs its Close. A worker
 * thread runs one Execute and is stopped through a cancel flag that the waits look at. The file
 * readers mirror the writers field by field.
 */
#include "hardware/links/ModbusRequest.h"

#include "engine/AnsiLiteral.h"
#include "engine/Formats.h"
#include "engine/Globals.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/links/ModbusLine.h"
#include "hardware/links/ModbusOwed.h"
#include "platform/AnsiText.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/TextLanguage.h"
#include "platform/Stream.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

Modbus::TTransactionCounter RequestCounter;
const bool CounterReset = AddGlobalsReset([] { RequestCounter.Reset(); });

// Indexed by FunctionIndex, which is what the settings and the file hold: index 6 is code 15 on
// the wire.
constexpr Byte FunctionCodes[8] = {1, 2, 3, 4, 5, 6, 15, 16};
// The longest single wait before the cancel flag is looked at again.
constexpr int CancelSliceMs = 20;
// What one look takes from the line: more than a whole frame of any kind.
constexpr std::size_t ReadChunk = 1024;
// The looks a pass over what waits takes at most: a flood is dropped
// unread beyond them.
constexpr int StaleLooks = 64;

Modbus::TFrameKind FrameKind(Byte kind)
{
    return kind == TModbusConnectData::Tcp   ? Modbus::TFrameKind::Tcp
           : kind == TModbusConnectData::Rtu ? Modbus::TFrameKind::Rtu
                                             : Modbus::TFrameKind::Ascii;
}

AnsiString Localised(const char* german, const char* english, const char* french)
{
    return ByLanguage<AnsiString>(german, english, french);
}

// ---- The file's strings: ASCII as the stream's strings, anything else as
// UTF-8 (tag 20), read back in the program's 8-bit text.

bool IsAscii(const AnsiString& text)
{
    for (const char c : text)
        if (static_cast<Byte>(c) > 127)
            return false;
    return true;
}

// Text beyond ASCII is written as a tag, a 4-byte length with the low byte first and the UTF-8
// bytes; 300 bytes have the length 2C 01 00 00. The length counts UTF-8 bytes, not the characters
// of the 8-bit text.
void WriteText(TWriter& writer, const AnsiString& text)
{
    if (IsAscii(text)) {
        writer.WriteString(text);
        return;
    }
    const QByteArray utf8 = AnsiToQString(text).toUtf8();
    writer.WriteValue(TValueType::vaUTF8String);
    const auto length = static_cast<std::uint32_t>(utf8.size());
    const Byte size[4] = {Byte(length), Byte(length >> 8), Byte(length >> 16), Byte(length >> 24)};
    writer.Write(size, sizeof size);
    writer.Write(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// NextValue only looks at the tag, so ReadString still finds it; the UTF-8 branch has to take it
// with ReadValue before the length.
AnsiString ReadText(TReader& reader)
{
    if (reader.NextValue() != TValueType::vaUTF8String)
        return reader.ReadString();
    reader.ReadValue();
    Byte size[4];
    reader.Read(size, sizeof size);
    const std::uint32_t length = size[0] | size[1] << 8 | size[2] << 16 | std::uint32_t(size[3]) << 24;
    // The length comes from the file: the bytes must be there before the
    // text grows to it.
    std::string bytes;
    constexpr std::size_t Chunk = 64 * 1024;
    while (bytes.size() < length) {
        const std::size_t old = bytes.size();
        const std::size_t n = std::min<std::size_t>(length - old, Chunk);
        bytes.resize(old + n);
        reader.Read(bytes.data() + old, n);
    }
    return QStringToAnsi(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// The range is checked before the value is narrowed to a byte: 256 is refused here, while the cast
// alone would turn it into 0.
Byte ReadByteField(TReader& reader, Integer max)
{
    const Integer value = reader.ReadInteger();
    if (value < 0 || value > max)
        throw EReadError(SInvalidPropertyValue);
    return static_cast<Byte>(value);
}

// The order of these fields is the file format. ReadConnection has to take them in the same order,
// so a change here needs the same change there.
void WriteConnection(TWriter& writer, const TModbusConnectData& c)
{
    WriteText(writer, c.Name);
    writer.WriteInteger(c.Kind);
    WriteText(writer, c.Host);
    writer.WriteInteger(c.Port);
    writer.WriteInteger(c.ComNumber);
    writer.WriteInteger(c.BaudIndex);
    writer.WriteInteger(c.DataBitsIndex);
    writer.WriteInteger(c.StopBitsIndex);
    writer.WriteInteger(c.ParityIndex);
    writer.WriteInteger(c.FlowControl);
    writer.WriteInteger(c.ConnectTimeout);
    writer.WriteInteger(1);   // extension version: the check-sum flag follows
    writer.WriteBoolean(c.CheckChecksum);
}

// Every number is checked against what the settings can hold: an index from
// a file reaches the combos and the line-setting tables.
void ReadConnection(TReader& reader, TModbusConnectData& c)
{
    c.Name = ReadText(reader);
    c.Kind = ReadByteField(reader, 2);
    c.Host = ReadText(reader);
    c.Port = reader.ReadInteger();
    c.ComNumber = reader.ReadInteger();
    c.BaudIndex = ReadByteField(reader, BaudRateCount - 1);
    c.DataBitsIndex = ReadByteField(reader, 4);
    c.StopBitsIndex = ReadByteField(reader, 2);
    c.ParityIndex = ReadByteField(reader, 4);
    c.FlowControl = ReadByteField(reader, 2);
    c.ConnectTimeout = reader.ReadInteger();
    if (c.Port < 0 || c.Port > 65535 || c.ComNumber < 0 || c.ComNumber > 127 || c.ConnectTimeout < 0)
        throw EReadError(SInvalidPropertyValue);
    // Version 1 is followed by the flag. For any other number no flag is read and the check sum is
    // checked.
    c.CheckChecksum = reader.ReadInteger() == 1 ? reader.ReadBoolean() : true;
}

// Each request carries a full copy of its connection's settings, not a reference into the device
// list, so Connection must not be null here. ReadRequest takes the fields in this same order.
void WriteRequest(TWriter& writer, const TModbusRequest& r)
{
    WriteConnection(writer, *r.Connection);
    WriteText(writer, r.Name);
    WriteText(writer, r.ChannelId);
    writer.WriteInteger(r.FunctionIndex);
    writer.WriteInteger(r.RegisterAddress);
    writer.WriteInteger(r.VarType);
    writer.WriteInteger(r.VarCount);
    writer.WriteInteger(r.ResponseTimeout);
    writer.WriteInteger(r.OutputFormat);
    writer.WriteBoolean(r.OneBased);
    writer.WriteInteger(r.UnitId);
    writer.WriteBoolean(r.SwapWords);
    writer.WriteBoolean(r.SwapBytes);
    writer.WriteInteger(r.PauseAfter);
    WriteText(writer, r.DefaultWriteValue);
    writer.WriteInteger(r.Reserved);
}

void ReadRequest(TReader& reader, TModbusRequest& r)
{
    ReadConnection(reader, *r.Connection);
    r.Name = ReadText(reader);
    r.ChannelId = ReadText(reader);
    r.FunctionIndex = ReadByteField(reader, 7);
    r.RegisterAddress = reader.ReadInteger();
    r.VarType = ReadByteField(reader, 4);
    r.VarCount = reader.ReadInteger();
    r.ResponseTimeout = reader.ReadInteger();
    r.OutputFormat = ReadByteField(reader, 4);
    r.OneBased = reader.ReadBoolean();
    r.UnitId = reader.ReadInteger();
    r.SwapWords = reader.ReadBoolean();
    r.SwapBytes = reader.ReadBoolean();
    r.PauseAfter = reader.ReadInteger();
    r.DefaultWriteValue = ReadText(reader);
    r.Reserved = reader.ReadInteger();
    // Address 65536 is let through because a one-based 65536 is 65535 on the wire. These ranges
    // are looked at only after the last field was read; a failure leaves r partly filled, and the
    // caller drops it.
    if (r.RegisterAddress < 0 || r.RegisterAddress > 65536 || r.VarCount < 1 || r.VarCount > 125 ||
        r.ResponseTimeout < 0 || r.UnitId < 0 || r.UnitId > 255 || r.PauseAfter < 0)
        throw EReadError(SInvalidPropertyValue);
}

// Reads a count and then that many items, each made by read. A negative count is refused. Nothing
// is reserved from the count, so the list grows only with items that were really read.
template <class Item, class Read>
void ReadCounted(TReader& reader, std::vector<std::unique_ptr<Item>>& into, Read&& read)
{
    const Integer count = reader.ReadInteger();
    if (count < 0)
        throw EReadError(SInvalidPropertyValue);
    for (Integer i = 0; i < count; ++i)
        into.push_back(read());
}

// The digits are a minimum: 1Fh with 4 digits gives "$001F", and a value that needs more digits
// gets them. The longest text, "$" and 8 digits, fits the buffer.
AnsiString Hex(Cardinal value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "$%0*X", digits, value);
    return text;
}

} // namespace

Modbus::TTransactionCounter& ModbusRequestTransactionCounter()
{
    return RequestCounter;
}

// Takes the bare exception code; Execute has already taken off the 256 that Decode adds. A code
// without a text of its own, 9 among them, gets the unknown-error text.
AnsiString ModbusExceptionText(Integer code)
{
    switch (code) {
    case 1: return Localised("Funktion nicht erlaubt", "Illegal Function", "Fonction non autorisée"_ansi);
    case 2: return Localised("Adresse nicht erlaubt", "Illegal Data Address", "Adresse non autorisée"_ansi);
    case 3: return Localised("Wert nicht erlaubt", "Illegal Data Value", "Valeur non autorisée"_ansi);
    case 4: return Localised("Fehler im Gerät"_ansi, "Failure In Associated Device", "Défaillance de l'appareil"_ansi);
    case 5: return Localised("Bestätigung"_ansi, "Acknowledge", "Acquittement");
    case 6: return Localised("Nachricht nicht verarbeitet.", "Busy, Rejected Message", "Occupé, message rejeté"_ansi);
    case 7:
        return Localised("NAK \x96 Negative Best\xE4tigung", "NAK \x96 Negative Acknowledgement",
                         "NAK \x96 Acquittement n\xE9gatif");
    case 8: return Localised("Speicherparitätsfehler"_ansi, "Memory Parity Error", "Erreur de parité mémoire"_ansi);
    case 10: return Localised("Gateway nicht verfügbar"_ansi, "Gateway Path Unavailable", "Passerelle indisponible");
    case 11:
        return Localised("Gateway Kein Antwort vom Gerät"_ansi, "Gateway Target Device Failed to respond",
                         "Passerelle : l'appareil ne répond pas"_ansi);
    default: return Localised("Unbekannter Fehler", "Unknown Error", "Erreur inconnue");
    }
}

// ---- Connection

TModbusConnectData::~TModbusConnectData()
{
    Close();
}

// Copies the settings only. The open transport, the line's turn and the Cancel pointer stay with
// the object they belong to, so the copy starts without them.
void TModbusConnectData::Assign(const TModbusConnectData& other)
{
    Name = other.Name;
    Kind = other.Kind;
    Host = other.Host;
    Port = other.Port;
    ComNumber = other.ComNumber;
    BaudIndex = other.BaudIndex;
    DataBitsIndex = other.DataBitsIndex;
    StopBitsIndex = other.StopBitsIndex;
    ParityIndex = other.ParityIndex;
    FlowControl = other.FlowControl;
    ConnectTimeout = other.ConnectTimeout;
    CheckChecksum = other.CheckChecksum;
}

// For a serial kind the line's turn comes first, and the transport is then made either on the port
// object lent by a device or on a port of its own. Failure is not reported from here: a cancelled
// wait, a TCP port out of range or a port that does not open leaves IsOpen false, which the caller
// has to ask for.
void TModbusConnectData::Open()
{
    if (!transport_) {
        if (Kind != Tcp) {
            TCate* lent = nullptr;
            if (!Modbus::SerialLines().Take(ComNumber, this, Cancel, lent))
                return;
            // Noted before the transport is made, so that Close gives the turn back even if making
            // it throws.
            holdsLine_ = true;
            borrowed_ = lent != nullptr;
            if (lent)
                transport_ = std::make_unique<TComTransport>(*lent);
            else
                transport_ = std::make_unique<TComTransport>(ComNumber);
        } else if (Port >= 0 && Port <= 65535)
            transport_ = std::make_unique<TTcpTransport>(Host, static_cast<Word>(Port), ConnectTimeout, Modbus::MaxTcpFrame, Cancel);
        else
            return;
    }
    // A borrowed port keeps the line settings its devices gave it.
    if (transport_->IsOpen() || borrowed_)
        return;
    const TSerialParams line{.Baud = BaudIndex,
                             .Parity = static_cast<TParity>(ParityIndex),
                             .DataBits = static_cast<TDataBits>(DataBitsIndex),
                             .StopBits = static_cast<TStopBits>(StopBitsIndex),
                             .Flow = static_cast<TFlowControl>(FlowControl)};
    try {
        transport_->SetLine(line);
        transport_->Open();
        transport_->SetLine(line);
    } catch (const ECommError&) {
        // The port stays closed: the request reports no connection.
    }
}

bool TModbusConnectData::IsOpen() const
{
    return transport_ && transport_->IsOpen();
}

// The transport goes before the turn: given the other way round, the next holder could try to open
// a port that is still open here. Calling it again does nothing, which Execute, RunModbusTest and
// the destructor rely on.
void TModbusConnectData::Close()
{
    transport_.reset();
    if (holdsLine_)
        Modbus::SerialLines().Give(ComNumber, this);
    holdsLine_ = false;
    borrowed_ = false;
}

// Besides the cancel flag, a borrower also ends when the device that lent the port wants to close
// it: that device waits in Withdraw until Close gives the turn back.
bool TModbusConnectData::Cancelled() const
{
    return (Cancel && Cancel->load(std::memory_order_relaxed)) ||
           (borrowed_ && Modbus::SerialLines().Withdrawing(ComNumber));
}

// Sleeps in slices of at most 20 ms so that a cancel ends the pause early: 50 ms is about 20, 20
// and 10. A negative time counts as 0.
void TModbusConnectData::Pause(Integer ms) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    while (!Cancelled() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            end - std::chrono::steady_clock::now(), std::chrono::milliseconds(CancelSliceMs)));
}

AnsiString TModbusConnectData::Describe() const
{
    return Kind == Tcp ? Host + ":" + std::to_string(Port) : "COM" + std::to_string(ComNumber);
}

// False means that the request did not go out: an empty PDU (one that fits no frame or has no
// known function), no transport, or a line that failed. What already waits has to be cleared
// before the write, since afterwards it could no longer be told from the answer by its time.
bool TModbusConnectData::Send(const Modbus::TRequestKey& key, std::string_view pdu)
{
    if (pdu.empty() || !transport_)
        return false;
    TDeviceBytes frame;
    Modbus::RequestFrame(FrameKind(Kind), key.Transaction, key.Unit, pdu, frame);
    try {
        // What waits answers no request of ours: stale.
        if (Kind == Tcp)
            transport_->Purge();
        else
            DropStale();
        return transport_->Write(frame);
    } catch (const ECommError&) {
        return false;
    }
}

// Takes every whole frame off the front of input and lets each pay an owed answer of its kind. An
// incomplete rest stays in input, so a caller that keeps the string can add the bytes that follow
// and call again.
void TModbusConnectData::PassOver(std::string& input)
{
    for (;;) {
        Byte unit = 0;
        std::string pdu;
        switch (Modbus::TakeFrame(FrameKind(Kind), input, unit, pdu, CheckChecksum)) {
        case Modbus::TSplit::Frame:
            Modbus::OwedAnswers().Pay(ComNumber, unit, pdu);
            continue;
        case Modbus::TSplit::Invalid:
            // No frame starts here: nothing of it can be told.
            input.clear();
            return;
        case Modbus::TSplit::Incomplete:
            return;
        }
    }
}

// Serial input is split into frames before it is thrown away, because a late answer in it has to
// pay what it owes; otherwise the next read of that kind would wait for it in vain. At most 64
// looks of up to 1024 bytes, 65536 bytes in all, are read, and Purge drops the rest.
void TModbusConnectData::DropStale()
{
    std::string input;
    for (int looks = 0; looks < StaleLooks && transport_->Available(0) > 0; ++looks)
        input += transport_->Read(ReadChunk).View();
    PassOver(input);
    transport_->Purge();
}

// Collects bytes until the reply to key is whole, the time runs out, the request is cancelled or
// the line fails. The result is the reply's PDU, which may be an exception. Without a PDU,
// answered tells two cases apart: true when bytes came that can be no frame, false when no answer
// was completed; Execute enters a read as owed only in the second. Serial frames that are not the
// answer pay their own debt and are passed over.
std::optional<std::string> TModbusConnectData::Receive(const Modbus::TRequestKey& key, int timeoutMs, bool& answered,
                                                       const std::function<bool(std::string_view)>& fits)
{
    answered = false;
    if (!transport_)
        return std::nullopt;
    // Each phase waits up to the time-out: a TCP or ASCII reply whole, an RTU
    // reply its first three bytes and then the rest.
    const Modbus::TFrameKind kind = FrameKind(Kind);
    const auto limit = static_cast<Cardinal>(std::max(timeoutMs, 0));
    Cardinal phase = GetTickCount();
    bool begun = false;
    std::string input;
    std::string pdu;
    // On a serial line the unit answers its requests in turn: where several
    // whole frames of this request's kind wait, this request's answer is the
    // last (the earlier ones answer earlier requests and pay what they owe).
    std::optional<std::string> own;
    int looks = 0;
    try {
        for (;;) {
            Modbus::TSplit split = Modbus::TSplit::Incomplete;
            if (kind == Modbus::TFrameKind::Tcp) {
                bool foreign = false;
                split = Modbus::TakeReply(kind, input, key, pdu, foreign, CheckChecksum);
            } else {
                Byte unit = 0;
                split = Modbus::TakeFrame(kind, input, unit, pdu, CheckChecksum);
                if (split == Modbus::TSplit::Frame) {
                    // Only a frame of the request's unit and function that
                    // carries what its answer carries answers it; another
                    // is another request's, late, and pays what that owes.
                    if (unit != key.Unit || (Byte(pdu[0]) & ~Modbus::ExceptionBit) != key.Function || !fits(pdu)) {
                        Modbus::OwedAnswers().Pay(ComNumber, unit, pdu);
                    } else {
                        if (own)
                            Modbus::OwedAnswers().Pay(ComNumber, unit, *own);
                        own = pdu;
                    }
                    // Splits on before reading more, as input may already hold the next frame.
                    continue;
                }
                if (own) {
                    // What waits already is looked at before the answer is
                    // taken.
                    if (looks++ < StaleLooks && transport_->Available(0) > 0) {
                        input += transport_->Read(ReadChunk).View();
                        continue;
                    }
                    answered = true;
                    return own;
                }
            }
            switch (split) {
            case Modbus::TSplit::Frame:
                answered = true;
                return pdu;
            // Something came but no frame can be made of it. It counts as answered, so the read is
            // not entered as owed.
            case Modbus::TSplit::Invalid:
                answered = true;
                return std::nullopt;
            case Modbus::TSplit::Incomplete:
                break;
            }
            const Cardinal now = GetTickCount();
            // An RTU reply gets the time-out twice: with 1000 ms, up to 1000 for the first three
            // bytes and, counted anew from then, up to 1000 for the rest. begun lets this happen
            // once in a call, so a trickle of bytes cannot prolong the wait without end.
            if (kind == Modbus::TFrameKind::Rtu && !begun && input.size() >= 3) {
                begun = true;
                phase = now;
            }
            if (Cancelled() || now - phase > limit)
                return std::nullopt;
            // Cannot go below 0, as the check above has returned when more than limit has passed.
            // The wait is cut to 20 ms so that Cancelled is asked again soon; with 5 ms left it is
            // 5.
            const Cardinal left = limit - (now - phase);
            const Integer waiting = transport_->Available(static_cast<int>(std::min<Cardinal>(left, CancelSliceMs)));
            if (waiting < 0)
                return std::nullopt;
            input += transport_->Read(ReadChunk).View();
        }
    } catch (const ECommError&) {
        // An answer already taken whole is still returned when the line fails during the look for
        // later frames.
        if (own)
            answered = true;
        return own;
    }
}

// Holds a serial read back while an answer that could be mistaken for its own may still come. It
// ends when that answer arrives and pays, when its time has passed, on cancel or when the line
// fails; the caller is not told which. input lives across the rounds so that a frame arriving in
// pieces is put together.
void TModbusConnectData::AwaitOwed(Byte unit, Byte function, Byte byteCount)
{
    if (!transport_ || Kind == Tcp)
        return;
    std::string input;
    try {
        // The bytes that came are looked at before the owed answer's time
        // is: an answer that came in time pays it, however late it is read.
        for (;;) {
            for (int looks = 0; looks < StaleLooks && transport_->Available(0) > 0; ++looks)
                input += transport_->Read(ReadChunk).View();
            PassOver(input);
            if (Cancelled() || !Modbus::OwedAnswers().Owes(ComNumber, unit, function, byteCount))
                return;
            if (transport_->Available(CancelSliceMs) < 0)
                return;
        }
    } catch (const ECommError&) {
        // A line that fails carries no late answer: it is closed next.
    }
}

// Called for any reply to the request, an exception too. TCP needs none of this, since its replies
// carry the transaction of their request.
void TModbusConnectData::Answered(Byte unit, Cardinal sent)
{
    if (Kind != Tcp)
        Modbus::OwedAnswers().Answered(ComNumber, unit, sent);
}

// sent has to be the tick count taken when the request went out, not the time it was given up:
// both the expiry and the order of requests are reckoned from it.
void TModbusConnectData::Owe(Byte unit, Byte function, Byte byteCount, Cardinal sent)
{
    if (Kind != Tcp)
        Modbus::OwedAnswers().Owe(
            Modbus::TOwed{.Com = ComNumber, .Unit = unit, .Function = function, .ByteCount = byteCount, .Sent = sent});
}

// ---- Request

TModbusRequest::TModbusRequest() = default;
TModbusRequest::~TModbusRequest() = default;

// An index out of range gives 0, for which Pdu is empty and Send returns false.
Byte TModbusRequest::FunctionCode() const
{
    return FunctionIndex < 8 ? FunctionCodes[FunctionIndex] : 0;
}

// A 32-bit variable takes two registers: 3 of them are 6. The comparison needs the 16-bit types to
// stand before the 32-bit ones in the enumeration. For the coil functions the same number is used
// as the quantity of bits.
Integer TModbusRequest::RegisterCount() const
{
    return VarType <= Int16 ? VarCount : 2 * VarCount;
}

// A one-based 40 goes out as 39, and 65536 as 65535. A one-based 0 stays 0 instead of wrapping
// round to 65535.
Word TModbusRequest::WireAddress() const
{
    return static_cast<Word>(OneBased && RegisterAddress != 0 ? RegisterAddress - 1 : RegisterAddress);
}

// ChannelId, Reserved and WriteText are left as they are; Clone copies those itself. A preset
// passes on its request settings but not its connection, so the device already chosen here is
// kept.
void TModbusRequest::AssignFrom(const TModbusRequest& source)
{
    Name = source.Name;
    FunctionIndex = source.FunctionIndex;
    RegisterAddress = source.RegisterAddress;
    VarType = source.VarType;
    VarCount = source.VarCount;
    ResponseTimeout = source.ResponseTimeout;
    OutputFormat = source.OutputFormat;
    UnitId = source.UnitId;
    OneBased = source.OneBased;
    SwapWords = source.SwapWords;
    SwapBytes = source.SwapBytes;
    PauseAfter = source.PauseAfter;
    DefaultWriteValue = source.DefaultWriteValue;
    if (!source.IsPreset())
        Connection->Assign(*source.Connection);
}

namespace {

// Empty items are kept so that positions hold: "1;;3" gives "1", "" and "3". An empty text gives
// one empty item, never an empty list.
std::vector<AnsiString> WriteItems(const AnsiString& text)
{
    std::vector<AnsiString> items;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find(';', from);
        items.push_back(text.substr(from, end == AnsiString::npos ? AnsiString::npos : end - from));
        if (end == AnsiString::npos)
            return items;
        from = end + 1;
    }
}

// A write's value text: as a sheet reads it, else as the pins do.
Extended WriteItemValue(const AnsiString& text)
{
    const auto value = ReadValueText(text);
    return value ? *value : ParseValueText(text);
}

} // namespace

// Stricter than the encoding: each item has to be read by ReadValueText, without falling back on
// ParseValueText. Several values are accepted only for codes 15 and 16, which write more than one.
bool IsWriteValueText(const AnsiString& text, Byte functionCode)
{
    const std::vector<AnsiString> items = WriteItems(text);
    if (items.size() > 1 && functionCode != 15 && functionCode != 16)
        return false;
    return std::all_of(items.begin(), items.end(), [](const AnsiString& item) { return ReadValueText(item).has_value(); });
}

// Gives the word for register i of the write, before any byte swap. WriteText goes before
// DefaultWriteValue when it is not empty. A text without ";" stands for every variable, so with
// code 16 a single value fills them all.
Word TModbusRequest::EncodeWriteValue(Integer i) const
{
    AnsiString text = WriteText.empty() ? DefaultWriteValue : WriteText;
    if (text.find(';') != AnsiString::npos) {
        const std::vector<AnsiString> items = WriteItems(text);
        // Items missing at the end of the list count as 0.
        const auto item = [&items](Integer k) {
            return k >= 0 && static_cast<std::size_t>(k) < items.size() ? items[static_cast<std::size_t>(k)]
                                                                          : AnsiString("0");
        };
        // For coils the list becomes a bit mask, written back as a number and then encoded like a
        // single value: "1;0;1" sets bits 0 and 2 and becomes "5". Only the first 16 items take
        // part, since the result is one word.
        if (FunctionCode() == 15) {
            Cardinal mask = 0;
            for (Integer k = 0; k < 16; ++k) {
                const Extended x = WriteItemValue(item(k));
                if (!std::isnan(x) && std::nearbyint(x) != 0)
                    mask |= 1u << k;
            }
            text = std::to_string(mask);
        } else if (FunctionCode() == 16) {
            // With a 32-bit type two registers share one item: registers 2 and 3 both take item 1
            // and send its two halves.
            text = item(VarType <= Int16 ? i : i / 2);
        }
    }
    Extended x = WriteItemValue(text);
    // A NaN has to go before the clamping below, which cannot bring it into range; the conversion
    // to an integer would then be undefined.
    if (std::isnan(x))
        x = 0;
    // Clamps before it converts, so a value out of range ends at the limit instead of wrapping: as
    // UInt16, 70000 becomes 65535 and -5 becomes 0.
    const auto clamped = [x](long double low, long double high) {
        return static_cast<long long>(std::nearbyint(std::clamp(static_cast<long double>(x), low, high)));
    };
    Cardinal bits = 0;
    switch (VarType) {
    case UInt16:
        return static_cast<Word>(clamped(0, 65535));
    case Int16:
        return static_cast<Word>(static_cast<int16_t>(clamped(-32768, 32767)));
    case UInt32:
        bits = static_cast<Cardinal>(clamped(0, 4294967295.0L));
        break;
    case Int32:
        bits = static_cast<Cardinal>(static_cast<int32_t>(clamped(-2147483648.0L, 2147483647.0L)));
        break;
    default:
        bits = std::bit_cast<Cardinal>(static_cast<float>(x));
        break;
    }
    // Without SwapWords the even register carries the high word: 12345678h goes out as 1234h,
    // 5678h; with it, as 5678h, 1234h. FormatResult puts the words together by the same rule.
    const bool high = (i % 2 == 0) != SwapWords;
    return static_cast<Word>(high ? bits >> 16 : bits & 0xFFFF);
}

std::unique_ptr<TModbusRequest> TModbusRequest::Clone() const
{
    auto copy = std::make_unique<TModbusRequest>();
    copy->AssignFrom(*this);
    // Repeated here because AssignFrom leaves the connection out when this is a preset.
    copy->Connection->Assign(*Connection);
    copy->ChannelId = ChannelId;
    copy->Reserved = Reserved;
    copy->WriteText = WriteText;
    return copy;
}

// Builds the request from the settings. The result is empty for an unknown function or a quantity
// that fits no frame, and Send then refuses it. SwapBytes applies to register values only: 1234h
// goes out as 3412h, while coils are sent unswapped.
std::string TModbusRequest::Pdu() const
{
    const Byte code = FunctionCode();
    const Word address = WireAddress();
    const Integer count = RegisterCount();
    const auto swapped = [this](Word value) {
        return SwapBytes ? static_cast<Word>(value << 8 | value >> 8) : value;
    };
    switch (code) {
    case 1: case 2: case 3: case 4:
        return Modbus::ReadPdu(code, address, static_cast<Word>(count));
    case 5:
        // Any value other than 0 switches the coil on.
        return Modbus::SinglePdu(5, address, EncodeWriteValue(0) != 0 ? 0xFF00 : 0x0000);
    case 6:
        return Modbus::SinglePdu(6, address, swapped(EncodeWriteValue(0)));
    case 15: {
        const Word mask = EncodeWriteValue(0);
        std::vector<Word> coils(static_cast<std::size_t>(count));
        // The mask has 16 bits, so coils from the seventeenth on keep the 0 they were made with:
        // with 20 coils, numbers 16 to 19 are written as off.
        for (std::size_t i = 0; i < coils.size() && i < 16; ++i)
            coils[i] = mask >> i & 1;
        std::string pdu;
        Modbus::CoilsPdu(address, coils, pdu);
        return pdu;
    }
    case 16: {
        std::vector<Word> registers;
        for (Integer i = 0; i < count; ++i)
            registers.push_back(swapped(EncodeWriteValue(i)));
        std::string pdu;
        Modbus::RegistersPdu(address, registers, pdu);
        return pdu;
    }
    default:
        return {};
    }
}

// Returns 0 for a valid reply, -1 for one that does not match the request, and 256 plus the
// exception code for an exception, so code 2 gives 258. The 256 keeps an exception above 0
// whatever its code. Values is filled only when 0 is returned.
Integer TModbusRequest::Decode(std::string_view pdu)
{
    Values.clear();
    Modbus::TReply reply;
    Modbus::DecodeReply(pdu, FunctionCode(), RegisterCount(), reply);
    if (reply.Status == Modbus::TReply::Exception)
        return 256 + reply.ExceptionCode;
    if (reply.Status != Modbus::TReply::Valid)
        return -1;
    Values.assign(reply.Values.begin(), reply.Values.end());
    return 0;
}

// Makes the text from Values, so it needs a Decode that returned 0. Codes 15 and 16 report a
// count, codes 1 and 2 are gathered into one mask, and the rest give one item per variable, joined
// by ";". A value that is not there reads as 0.
AnsiString TModbusRequest::FormatResult() const
{
    const Byte code = FunctionCode();
    std::vector<Cardinal> entries(Values.begin(), Values.end());
    if (IsRead() && SwapBytes)
        for (Cardinal& e : entries)
            e = (e & 0xFF) << 8 | (e >> 8 & 0xFF);
    const auto entry = [&entries](Integer k) {
        return k >= 0 && static_cast<std::size_t>(k) < entries.size() ? entries[static_cast<std::size_t>(k)] : 0u;
    };
    const bool wide = VarType >= UInt32;
    // One variable in the output format.
    const auto format = [this, wide](Cardinal bits) -> AnsiString {
        const bool is32 = wide;
        switch (OutputFormat) {
        case Hex:
            return ::Hex(is32 ? bits : bits & 0xFFFF, is32 ? 8 : 4);
        case Bin:
            return FormatBinary(static_cast<Integer>(bits), is32 ? 32 : 16);
        case Bool:
            return bits != 0 ? "True" : "False";
        default:
            break;
        }
        long double number = 0;
        // The type decides the sign: FFFEh is -2 as Int16 and 65534 as UInt16.
        if (VarType == Int16 && !is32)
            number = static_cast<int16_t>(bits);
        else if (VarType == Int32)
            number = static_cast<int32_t>(bits);
        else if (VarType == Float && OutputFormat == FloatFormat)
            number = std::bit_cast<float>(bits);
        else
            number = bits;
        if (OutputFormat == FloatFormat)
            return LocaliseDecimalSeparator(FormatGeneral(number, 6, 0));
        return std::to_string(static_cast<long long>(number));
    };
    if (code == 15 || code == 16)
        return std::to_string(entry(0)) + (code == 15 ? " coil(s) written." : " register(s) written.");
    if (code == 1 || code == 2) {
        // Coil v becomes bit v: coils 1, 0, 1 give 5. The limit of 32 also keeps the shift within
        // the width of the mask.
        Cardinal mask = 0;
        for (Integer v = 0; v < VarCount && v < 32; ++v)
            if (entry(v) != 0)
                mask |= 1u << v;
        if (VarCount <= 0)
            return "SUCCESS!";
        // The mask holds a bit for each coil, up to 32: its hexadecimal and
        // binary texts grow beyond 16 bits rather than drop coils.
        if (OutputFormat == Hex)
            return ::Hex(mask, 4);
        // At least 16 digits are shown; if the highest coil that is on is number 19, there are 20.
        if (OutputFormat == Bin)
            return FormatBinary(static_cast<Integer>(mask), std::max(16, static_cast<int>(std::bit_width(mask))));
        // The mask is a count of bits, never the bits of a float.
        if (OutputFormat == FloatFormat)
            return LocaliseDecimalSeparator(FormatGeneral(mask, 6, 0));
        return format(mask);
    }
    AnsiString result = "SUCCESS!";
    // Codes 5 and 6 echo one register: a 32-bit type shows it as its high word.
    const Integer count = code == 5 || code == 6 ? 1 : VarCount;
    for (Integer v = 0; v < count; ++v) {
        Cardinal bits = entry(v);
        // Registers 3F80h, 0000h give 3F800000h, the float 1.0; with SwapWords the same value
        // arrives as 0000h, 3F80h.
        if (wide && code != 5 && code != 6)
            bits = SwapWords ? entry(2 * v + 1) << 16 | entry(2 * v) : entry(2 * v) << 16 | entry(2 * v + 1);
        else if (wide)
            bits <<= 16;
        const AnsiString item = format(bits);
        result = v == 0 ? item : result + ";" + item;
    }
    return result;
}

// Runs one request from opening to closing and returns the text to show; failures of the exchange
// come back as a text beginning "Error" or "Modbus Error". It blocks for the line's turn, the owed
// answers, the reply and the pause, so a list runs it on a worker.
AnsiString TModbusRequest::Execute()
{
    if (!Connection) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(PauseAfter, 0)));
        return Localised("Error: Kein Gerät."_ansi, "Error: No Device", "Error: Aucun appareil");
    }
    TModbusConnectData& connection = *Connection;
    const AnsiString where = connection.Name + " (" + connection.Describe() + ")";
    if (!connection.IsOpen())
        connection.Open();
    if (!connection.IsOpen()) {
        // Even a failed Open may have taken the line's turn, and Close gives it back.
        connection.Close();
        return Localised("Error: Keine Verbindung! ", "Error: No Connection! ", "Error: Pas de connexion ! ") + where;
    }
    AnsiString result;
    const bool tcp = connection.Kind == TModbusConnectData::Tcp;
    const Byte function = FunctionCode();
    // A read's answer on a serial line names its unit, function and byte
    // count, no more: while an earlier read of the same kind went
    // unanswered and its answer may still come, this one is not asked (two
    // answers that cannot be told apart are never awaited at once), and the
    // bytes that come meanwhile are dropped. A write's answer echoes what it
    // wrote: another write's echo is passed over, and a write is sent once.
    const std::string request = Pdu();
    const Byte byteCount = Modbus::ReadByteCount(function, RegisterCount());
    if (IsRead())
        connection.AwaitOwed(static_cast<Byte>(UnitId), function, byteCount);
    // Only TCP carries a transaction, so a serial request takes none from the counter.
    const Modbus::TRequestKey key{
        .Transaction = tcp ? RequestCounter.Next() : Word(0), .Unit = static_cast<Byte>(UnitId), .Function = function};
    const auto fits = [&](std::string_view pdu) { return Modbus::Fits(request, pdu); };
    std::optional<std::string> pdu;
    // Taken before the write. Answered strikes only the debts with an earlier tick count than this
    // one, and a debt entered for this read expires counted from here.
    const Cardinal asked = GetTickCount();
    const bool sent = connection.Send(key, request);
    if (sent) {
        bool answered = false;
        pdu = connection.Receive(key, ResponseTimeout, answered, fits);
        // Any reply settles the unit's earlier debts. Without one, only a read is entered as owed,
        // since a late write echo is told apart by what it echoes.
        if (pdu)
            connection.Answered(static_cast<Byte>(UnitId), asked);
        else if (!answered && IsRead())
            connection.Owe(static_cast<Byte>(UnitId), function, byteCount, asked);
    }
    if (!sent) {
        result = Localised("Error: Abfrage fehlgeschlagen! ", "Error: Request failed! ",
                           "Error: La requête a échoué ! "_ansi) + where;
    } else {
        const Integer code = pdu ? Decode(*pdu) : -1;
        if (code > 0)
            result = "Modbus Error: " + ModbusExceptionText(code - 256);
        else if (code < 0)
            result = Localised("Error: Keine Antwort ", "Error: No Response ", "Error: Pas de réponse "_ansi) + where;
        else
            result = FormatResult();
    }
    // Closed before the pause, so that others can use the serial line while this request only
    // waits.
    connection.Close();
    connection.Pause(PauseAfter);
    return result;
}

// ---- Worker

TModbusThread::TModbusThread(std::unique_ptr<TModbusRequest> request) : request_(std::move(request))
{
    // Set before the thread starts, as the waits in Execute read this pointer.
    request_->Connection->Cancel = &cancel_;
    thread_ = std::thread([this] {
        AnsiString result;
        // An exception that left the thread's function would end the program, so it becomes the
        // result text.
        try {
            result = request_->Execute();
        } catch (const std::exception& error) {
            result = AnsiString("Error: ") + error.what();
        }
        // Cleared before the result is handed over, so whoever has the result finds the one-time
        // write value already gone.
        request_->WriteText.clear();
        result_.Put(std::move(result));
    });
}

// The worker uses request_, cancel_ and result_, so it has to be joined before they are destroyed.
// The flag comes first, to cut its waits short.
TModbusThread::~TModbusThread()
{
    cancel_ = true;
    if (thread_.joinable())
        thread_.join();
}

// ---- Lists and file

void WriteModbusLists(TWriter& writer, const TModbusConnectDataList& devices, const TModbusRequestList& presets,
                      const TModbusRequestList& sequence)
{
    // Three blocks in a fixed order, devices, presets and sequence, each led by its count.
    // ReadModbusLists relies on that order, as nothing in the stream names a block.
    writer.WriteInteger(static_cast<Integer>(devices.size()));
    for (const auto& device : devices)
        WriteConnection(writer, *device);
    for (const TModbusRequestList* list : {&presets, &sequence}) {
        writer.WriteInteger(static_cast<Integer>(list->size()));
        for (const auto& request : *list)
            WriteRequest(writer, *request);
    }
}

void ReadModbusLists(TReader& reader, TModbusConnectDataList& devices, TModbusRequestList& presets,
                     TModbusRequestList& sequence)
{
    // Read whole before anything is appended: a damaged block changes nothing.
    TModbusConnectDataList newDevices;
    TModbusRequestList newPresets;
    TModbusRequestList newSequence;
    ReadCounted(reader, newDevices, [&reader] {
        auto device = std::make_unique<TModbusConnectData>();
        ReadConnection(reader, *device);
        return device;
    });
    // The return type is spelled out because a TPreset is made while the list holds pointers to
    // TModbusRequest.
    ReadCounted(reader, newPresets, [&reader]() -> std::unique_ptr<TModbusRequest> {
        auto preset = std::make_unique<TPreset>();
        ReadRequest(reader, *preset);
        return preset;
    });
    ReadCounted(reader, newSequence, [&reader] {
        auto request = std::make_unique<TModbusRequest>();
        ReadRequest(reader, *request);
        return request;
    });
    for (auto& d : newDevices)
        devices.push_back(std::move(d));
    for (auto& p : newPresets)
        presets.push_back(std::move(p));
    for (auto& s : newSequence)
        sequence.push_back(std::move(s));
}

void SaveModbusListFile(const AnsiString& fileName, const TModbusConnectDataList& devices,
                        const TModbusRequestList& presets, const TModbusRequestList& sequence)
{
    // Everything is written to a temporary file, and only Commit puts it in place of the old one;
    // an error while writing throws before that and leaves the old list as it was.
    TSaveBeside save(QFile::encodeName(QtFileName(fileName)));
    if (!save.IsOpen()) {
        const int err = save.Error();
        throw EStreamError(SaveErrorMessage(QtFileName(fileName).toStdString(), err), err);
    }
    {
        // The block ends the file's life before Commit, so the stream is closed by then.
        TFileStream file(save.Release(), save.Temporary().toStdString());
        TWriter writer(file);
        WriteModbusLists(writer, devices, presets, sequence);
        writer.FlushBuffer();
    }
    if (!save.Commit()) {
        // Kept at once, since building the message could change errno.
        const int err = errno;
        throw EStreamError(SaveErrorMessage(QtFileName(fileName).toStdString(), err), err);
    }
}

// Adds to the lists given and does not empty them first. A file that cannot be opened or read
// throws and leaves them unchanged.
void LoadModbusListFile(const AnsiString& fileName, TModbusConnectDataList& devices, TModbusRequestList& presets,
                        TModbusRequestList& sequence)
{
    TFileStream file(LocalFileName(fileName), TFileMode::fmOpenRead);
    TReader reader(file);
    ReadModbusLists(reader, devices, presets, sequence);
}

// Runs the sequence in order on the caller's thread and returns after the last request; addLine
// gets each result as it comes, numbered from 1. Writes are really sent, and as WriteText is
// cleared first they carry their default value. A request that fails with an error text does not
// stop those after it.
void RunModbusTest(TModbusRequestList& sequence, const std::function<void(const AnsiString&)>& addLine)
{
    addLine("");
    addLine(std::to_string(sequence.size()) +
            Localised(" Abfrage(n) in Ablaufsequenz...", " request(s) in sequence...", " requête(s) en séquence..."_ansi));
    addLine("");
    Integer k = 0;
    for (const auto& request : sequence) {
        request->WriteText.clear();
        const AnsiString result = request->Execute();
        addLine(std::to_string(++k) + ". " + request->Name + ": \"" + result + "\"");
        request->Connection->Close();
    }
    addLine("");
    addLine(Localised("Fertig.", "Done.", "Terminé."_ansi));
}
