/*
 * Holds the module's channel settings and turns them into the blocks the module takes, into the
 * project or file stream, and back. An upload first derives the four difference channels from
 * their C channels, then builds the blocks in a fixed order and sends them one by one, waiting for
 * a reply after each. The Failed flag, shared by sending and receiving, ends the upload at the
 * first error and is cleared at the start of the next. Separate functions build the poll and split
 * the value line that answers it into live texts.
 */
#include "drivers/vendors/quorin/KalvoConfig.h"

#include "drivers/vendors/SerialModule.h"
#include "drivers/vendors/quorin/Ravlin.h"
#include "engine/AnsiLiteral.h"
#include "engine/Language.h"
#include "engine/Publics.h"
#include "hardware/framework/Comm.h"
#include "hardware/framework/Transport.h"
#include "platform/AnsiGraphemes.h"
#include "platform/AnsiUtf8.h"
#include "platform/Clock.h"
#include "platform/DeviceBytes.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// One row per mode: its names, the ending of a channel's default name and the default limits.
struct TKalvoModeRow {
    const char* German;
    const char* English;
    const char* Suffix;
    double High, Low;
};

// The mode number is the index here, and it is also what the streams store and block "A" sends, so
// the rows cannot be reordered alone.
const TKalvoModeRow KalvoModeRows[KalvoModes] = {
    {"Deaktiviert", "Disabled", "-DIS", 10, 1},
    {"DS18B20 Temp.-Sensor", "DS18B20 temp. sensor", "-TMP", 90, 2},
    {"Digitaleingang", "Digital input", "-INP", 10, 1},
    {"Digitalausgang", "Digital output", "-OUT", 10, 1},
    {"Alarmausgang", "Alarm output", "-ALM", 10, 1},
    {"ADC Sensoreingang", "ADC sensor input", "-ADC", 4, 1},
};

const char* const KalvoDiffNames[4] = {"C0-C1 ", "C0-C2 ", "C0-C3 ", "C4-C5 "};
// The C channels each difference channel takes: C0-C1, C0-C2, C0-C3, C4-C5.
constexpr Integer KalvoDiffPairs[4][2] = {{6, 7}, {6, 8}, {6, 9}, {10, 11}};

constexpr Cardinal KalvoReplyMs = 2000;
constexpr Cardinal KalvoSettleMs = 300;
constexpr Integer KalvoMaxVref = 5500;

// Display codes in the order they are applied: encoding takes Text, the live
// view shows Shown (a scale's code as the degree sign or its letter alone).
struct TLcdCode {
    const char* Text;
    const char* Shown;
    char Code;
};
// The pairs must stand before the lone degree sign: were that replaced first, "°C" would become
// 02h and a "C" instead of 03h.
const TLcdCode KalvoLcdCodes[] = {
    {"°C"_ansi, "°"_ansi, '\x03'}, {"°F"_ansi, "F", '\x04'},       {"°K"_ansi, "K", '\x05'},
    {"°"_ansi, "°"_ansi, '\x02'},  {"µ"_ansi, "µ"_ansi, '\x01'}, {"\x80", "\x80", '\x06'},
};

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, as it would be found without end.
AnsiString ReplaceAll(AnsiString text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != AnsiString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// NaN counts as 0, and infinity ends at the clamp; both can come from ToSensor when Factor is 0.
// In the default rounding mode halves go to the even number, so 2.5 gives 2.
Int64 KalvoRound(double value)
{
    if (std::isnan(value))
        return 0;
    // Far beyond any count; keeps the conversion defined.
    return Int64(std::nearbyint(std::clamp(value, -1e15, 1e15)));
}

// Low byte first, negative values in two's complement: 5000 (1388h) is stored as 88h, 13h and -10
// as F6h, FFh.
void PutWord(TKalvoBlock& block, std::size_t at, Integer value)
{
    block[at] = Byte(value & 0xFF);
    block[at + 1] = Byte((value >> 8) & 0xFF);
}

void PutFloat(TKalvoBlock& block, std::size_t at, float value)
{
    std::memcpy(&block[at], &value, sizeof value);   // little-endian on every target
}

TKalvoBlock KalvoLetter(char letter)
{
    TKalvoBlock block{};
    block[0] = Byte(letter);
    return block;
}

// Texts into slots of slotSize bytes from byte 1, each cut to slotSize - 1
// bytes and ended by 00h where the block still holds it; the bytes after a
// terminator stay as the block held them.
void PutTexts(TKalvoBlock& block, const std::vector<AnsiString>& texts, std::size_t slotSize)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const AnsiString text = TKalvoConfig::EncodeLcdText(texts[i]).substr(0, slotSize - 1);
        // With slots of 7 the third text starts at byte 15 and takes at most six bytes, up to 20.
        // The cut is made after encoding, so it counts display bytes, not typed characters.
        std::size_t at = 1 + i * slotSize;
        for (const char c : text)
            if (at < KalvoBlockSize)
                block[at++] = Byte(c);
        if (at < KalvoBlockSize)
            block[at] = 0;
    }
}

} // namespace

AnsiString KalvoModeName(Integer mode, Integer language)
{
    const TKalvoModeRow& row = KalvoModeRows[std::clamp(mode, 0, KalvoModes - 1)];
    return language == 0 ? AnsiString(row.German) : AnsiString(row.English);
}

// ---- A channel

TChannelData::TChannelData(Integer number) : Number(number)
{
    Name = DefaultName();
    DefaultUnit(SensorUnit);
}

// Channel 8 in ADC mode is called "C2-ADC" (8 % 6 = 2). Numbers from KalvoPortChannels on are
// difference channels, whose names do not depend on the mode.
AnsiString TChannelData::DefaultName() const
{
    if (Number >= KalvoPortChannels)
        return KalvoDiffNames[std::clamp(Number - KalvoPortChannels, 0, 3)];
    const char port = Number < 6 ? 'B' : 'C';
    return AnsiString(1, port) + char('0' + Number % 6) + KalvoModeRows[std::min<Integer>(Mode, KalvoModes - 1)].Suffix;
}

// The other modes leave the caller's unit as it is.
void TChannelData::DefaultUnit(AnsiString& unit) const
{
    if (Mode == kmDS18B20)
        unit = "°"_ansi;
    else if (Mode == kmAdc)
        unit = "V";
}

double TChannelData::DefaultHighLimit() const
{
    return KalvoModeRows[std::min<Integer>(Mode, KalvoModes - 1)].High;
}

double TChannelData::DefaultLowLimit() const
{
    return KalvoModeRows[std::min<Integer>(Mode, KalvoModes - 1)].Low;
}

// The inverse of FromSensor, so the offset goes before the division: with factor 1.8 and offset 32
// a display value of 77 is 25 at the sensor.
double TChannelData::ToSensor(double display) const
{
    return (display - double(Offset)) / double(Factor);
}

double TChannelData::FromSensor(double sensor) const
{
    return sensor * double(Factor) + double(Offset);
}

// The module compares raw counts, so a limit is taken back through the scaling first. A
// temperature counts in sixteenths of a degree, 25 giving 400; an ADC value counts in 1023 steps
// of the reference, 2.5 V at 5000 mV giving 512. Other modes have no counts and give 0.
Int64 TChannelData::SensorCounts(double display) const
{
    if (Mode == kmDS18B20)
        return KalvoRound(ToSensor(display) * 16);
    if (Mode == kmAdc)
        return KalvoRound(ToSensor(display) / (VrefMillivolts / 1000.0) * 1023);
    return 0;
}

SmallInt TChannelData::ClampedCounts(double display) const
{
    // Clamped before the narrowing, which would otherwise turn 40000 into -25536.
    return SmallInt(std::clamp<Int64>(SensorCounts(display), -32768, 32767));
}

bool TChannelData::SameScaling(const TChannelData& other) const
{
    const bool same =
        Mode == other.Mode && Factor == other.Factor && SensorUnit == other.SensorUnit && Offset == other.Offset;
    // The reference matters to ADC channels alone; for other modes a difference there is ignored.
    if (!same || Mode != kmAdc)
        return same;
    return VrefSource == other.VrefSource && VrefMillivolts == other.VrefMillivolts;
}

// Name, limits and alarm settings are not part of the scaling and stay the channel's own.
void TChannelData::TakeScaling(const TChannelData& source)
{
    Mode = source.Mode;
    Offset = source.Offset;
    Factor = source.Factor;
    SensorUnit = source.SensorUnit;
    VrefMillivolts = source.VrefMillivolts;
    VrefSource = source.VrefSource;
}

// The order of the fields must match ReadFromStream. With orderMark a -1 stands in place of the
// number, by which the reader knows that the difference channels come first.
void TChannelData::WriteToStream(TWriter& writer, bool orderMark) const
{
    writer.WriteInteger(orderMark ? -1 : Number);
    writer.WriteInteger(Mode);
    writer.WriteString(Name);
    writer.WriteFloat(HighLimit);
    writer.WriteFloat(LowLimit);
    writer.WriteInteger(AlarmCondition);
    writer.WriteInteger(AlarmMode);
    writer.WriteFloat(Factor);
    writer.WriteFloat(Offset);
    writer.WriteString(SensorUnit);
    writer.WriteInteger(VrefSource);
    writer.WriteInteger(VrefMillivolts);
}

// A mode, alarm or reference source out of range throws, with the fields before it already taken.
// The number is not checked here; the configuration sets it by the channel's place.
void TChannelData::ReadFromStream(TReader& reader)
{
    const auto within = [](Integer value, Integer most) {
        if (value < 0 || value > most)
            throw EReadError(SInvalidPropertyValue);
        return Byte(value);
    };
    Number = reader.ReadInteger();
    Mode = within(reader.ReadInteger(), KalvoModes - 1);
    Name = reader.ReadString();
    HighLimit = double(reader.ReadFloat());
    LowLimit = double(reader.ReadFloat());
    AlarmCondition = within(reader.ReadInteger(), 3 * KalvoChannels - 1);
    AlarmMode = within(reader.ReadInteger(), 1);
    Factor = float(reader.ReadFloat());
    Offset = float(reader.ReadFloat());
    SensorUnit = reader.ReadString();
    VrefSource = within(reader.ReadInteger(), 2);
    // Clamped, not refused. The lower bound of 1 matters because SensorCounts divides by it.
    VrefMillivolts = std::clamp(reader.ReadInteger(), 1, KalvoMaxVref);
}

// ---- The configuration

TKalvoConfig::TKalvoConfig()
{
    for (Integer i = 0; i < KalvoChannels; ++i)
        Channels[std::size_t(i)] = std::make_unique<TChannelData>(i);
}

void TKalvoConfig::WriteToStream(TWriter& writer) const
{
    for (Integer i = KalvoPortChannels; i < KalvoChannels; ++i)
        Channel(i).WriteToStream(writer, true);
    for (Integer i = 0; i < KalvoPortChannels; ++i)
        Channel(i).WriteToStream(writer);
}

// The first record is read before its place is known, as its number tells the layout: negative
// means difference channels first, then the port channels; otherwise the port channels alone
// follow. A throw midway leaves the channels read so far changed.
void TKalvoConfig::ReadFromStream(TReader& reader)
{
    auto first = std::make_unique<TChannelData>(0);
    first->ReadFromStream(reader);
    // Numbers index the channels: a stored one outside its place is not taken.
    if (first->Number < 0) {
        first->Number = KalvoPortChannels;
        Channels[KalvoPortChannels] = std::move(first);
        for (Integer i = KalvoPortChannels + 1; i < KalvoChannels; ++i) {
            Channel(i).ReadFromStream(reader);
            Channel(i).Number = i;
        }
        for (Integer i = 0; i < KalvoPortChannels; ++i) {
            Channel(i).ReadFromStream(reader);
            Channel(i).Number = i;
        }
    } else {
        first->Number = 0;
        Channels[0] = std::move(first);
        for (Integer i = 1; i < KalvoPortChannels; ++i) {
            Channel(i).ReadFromStream(reader);
            Channel(i).Number = i;
        }
        // This layout holds no difference channels, so they restart from their defaults.
        for (Integer i = KalvoPortChannels; i < KalvoChannels; ++i)
            Channels[std::size_t(i)] = std::make_unique<TChannelData>(i);
    }
    // The stored mode and scaling of a difference channel give way to what its two C channels
    // yield now.
    DeriveDiffChannels();
}

// Copies by writing and reading back, so just what the stream holds is taken; live texts are not.
// Some channel objects are replaced on the way, so a reference to a channel must not be kept
// across this call.
void TKalvoConfig::Assign(const TKalvoConfig& source)
{
    if (&source == this)
        return;
    TMemoryStream stream;
    {
        // The writer ends with this block, so that its buffered bytes are in the stream before it
        // is rewound.
        TWriter writer(stream, 20000);
        source.WriteToStream(writer);
    }
    stream.Seek(0, TSeekOrigin::soBeginning);
    TReader reader(stream, 20000);
    ReadFromStream(reader);
}

// A difference makes sense only between two channels scaled alike: with C0 and C1 both ADC at the
// same factor, offset, unit and reference, C0-C1 takes over their scaling. If one of these
// differs, or both are disabled, it is disabled; its old scaling then stays but is unused by the
// mode.
void TKalvoConfig::DeriveDiffChannels()
{
    for (Integer k = 0; k < 4; ++k) {
        TChannelData& diff = Channel(KalvoPortChannels + k);
        const TChannelData& a = Channel(KalvoDiffPairs[k][0]);
        const TChannelData& b = Channel(KalvoDiffPairs[k][1]);
        if (a.SameScaling(b) && a.Mode != kmDisabled)
            diff.TakeScaling(a);
        else
            diff.Mode = kmDisabled;
    }
}

// Builds the blocks without sending them. The diff channels must be derived before, since their
// modes, scaling and limits go out too; both Upload methods do so.
std::vector<TKalvoBlock> TKalvoConfig::UploadBlocks(bool permanent, TDateTime time) const
{
    std::vector<TKalvoBlock> blocks;
    const QDateTime when = DateTimeToQDateTime(time);
    TKalvoBlock clock = KalvoLetter('I');
    clock[1] = Byte(when.time().hour());
    clock[2] = Byte(when.time().minute());
    clock[3] = Byte(when.time().second());
    clock[4] = Byte(when.date().day());
    clock[5] = Byte(when.date().month());
    clock[6] = Byte((when.date().year() - 2000) & 0xFF);
    blocks.push_back(clock);

    TKalvoBlock modes = KalvoLetter('A');
    for (Integer i = 0; i < KalvoChannels; ++i)
        modes[std::size_t(1 + i)] = Channel(i).Mode;
    modes[17] = Byte(LanguageIndex);
    blocks.push_back(modes);

    TKalvoBlock vref = KalvoLetter('N');
    for (Integer i = 0; i < 6; ++i) {
        // Just the C channels, 6 to 11, have a reference: their words fill bytes 1 to 12, the
        // sources bytes 13 to 18.
        PutWord(vref, std::size_t(1 + 2 * i), Channel(6 + i).VrefMillivolts);
        vref[std::size_t(13 + i)] = Channel(6 + i).VrefSource;
    }
    blocks.push_back(vref);

    // Bytes 13-20 of "A" again, as the module expects them behind the
    // per-channel bytes of "O" and "P".
    const auto perChannel = [&](char letter, Byte TChannelData::*field) {
        TKalvoBlock block = modes;
        block[0] = Byte(letter);
        for (Integer i = 0; i < KalvoPortChannels; ++i)
            block[std::size_t(1 + i)] = Channel(i).*field;
        blocks.push_back(block);
    };
    perChannel('O', &TChannelData::AlarmCondition);

    const auto limits = [&](const char* letters, double TChannelData::*limit) {
        // Declared outside the loop because the third block starts from the second. It writes four
        // words for channels 12 to 15 and keeps those of channels 10 and 11 in bytes 9 to 12.
        TKalvoBlock block;
        for (Integer part = 0; part < 3; ++part) {
            if (part < 2)
                block = KalvoLetter(letters[part]);
            else
                block[0] = Byte(letters[part]);   // bytes 9-12 repeat the block before
            const Integer count = part < 2 ? 6 : 4;
            for (Integer i = 0; i < count; ++i) {
                const TChannelData& channel = Channel(6 * part + i);
                PutWord(block, std::size_t(1 + 2 * i), channel.ClampedCounts(channel.*limit));
            }
            if (part == 2)
                std::fill(block.begin() + 13, block.end(), Byte(0));
            blocks.push_back(block);
        }
    };
    limits("CDE", &TChannelData::HighLimit);
    limits("FGH", &TChannelData::LowLimit);
    perChannel('P', &TChannelData::AlarmMode);

    const auto floats = [&](const char* letters, float TChannelData::*field) {
        for (Integer part = 0; part < 4; ++part) {
            TKalvoBlock block = KalvoLetter(letters[part]);
            // Four floats per block: the factor of channel 9 goes to byte 5 of "S", its offset to
            // byte 5 of "W".
            for (Integer i = 0; i < 4; ++i)
                PutFloat(block, std::size_t(1 + 4 * i), Channel(4 * part + i).*field);
            blocks.push_back(block);
        }
    };
    floats("QRST", &TChannelData::Factor);
    floats("UVWX", &TChannelData::Offset);

    const auto texts = [&](const char* letters, Integer parts, Integer perBlock, std::size_t slotSize,
                           AnsiString TChannelData::*field) {
        // One block serves all parts, so behind the terminator of a short text bytes of the part
        // before can remain. With two or four parts just the twelve port channels are covered; the
        // names of the difference channels are not sent.
        TKalvoBlock block{};
        for (Integer part = 0; part < parts; ++part) {
            block[0] = Byte(letters[part]);
            std::vector<AnsiString> values;
            for (Integer i = 0; i < perBlock; ++i)
                values.push_back(Channel(perBlock * part + i).*field);
            PutTexts(block, values, slotSize);
            blocks.push_back(block);
        }
    };
    texts("YZ", 2, 6, 3, &TChannelData::SensorUnit);
    texts("[\\]^", 4, 3, 7, &TChannelData::Name);

    if (permanent) {
        // The closing block repeats the clock's bytes under its own letter and is sent for a
        // permanent upload alone.
        TKalvoBlock stored = clock;
        stored[0] = Byte('_');
        blocks.push_back(stored);
    }
    return blocks;
}

// Sends a block only after the one before was answered. On a COM port the answer is a line of any
// length, on the network a frame of fixed size; a missing one sets Failed, and the remaining
// blocks are not sent.
template <class TLink>
bool TKalvoConfig::SendAll(TLink& link, bool permanent)
{
    for (const TKalvoBlock& block : UploadBlocks(permanent, Now())) {
        if (Failed)
            break;
        if (!SendBlock(block, link))
            continue;
        if constexpr (std::is_same_v<TLink, TComTransport>)
            ReadReplyLine(link);
        else
            ReceiveReply(link);
    }
    return !Failed;
}

bool TKalvoConfig::Upload(TComTransport& port, bool permanent)
{
    DeriveDiffChannels();
    if (!port.IsOpen())
        return false;
    Failed = false;
    ModuleSleep(KalvoSettleMs);
    // Drops what the line still holds, since a leftover line would be taken as the answer to the
    // first block and shift all later ones.
    port.PurgeAll();
    ModuleSleep(KalvoSettleMs);
    return SendAll(port, permanent);
}

bool TKalvoConfig::Upload(TUdpTransport& link, bool permanent)
{
    DeriveDiffChannels();
    Failed = false;
    return SendAll(link, permanent);
}

bool TKalvoConfig::SendBlock(const TKalvoBlock& block, TComTransport& port)
{
    if (!port.IsOpen() || Failed)
        return false;
    port.Write(TDeviceBytes(block.data(), block.size()));
    return true;
}

bool TKalvoConfig::SendBlock(const TKalvoBlock& block, TUdpTransport& link)
{
    if (Failed)
        return false;
    if (!RavlinSendFrame(link, block.data(), Integer(block.size()), Byte(KalvoLineSize)))
        Failed = true;   // an address that cannot be reached is no success
    return !Failed;
}

AnsiString TKalvoConfig::ReadReplyLine(TComTransport& port)
{
    AnsiString text;
    if (Failed)
        return text;
    // The 2000 ms cover the whole line, not the gap between bytes. The unsigned difference stays
    // right when the tick counter wraps: from FFFFFF00h to 100h it gives 512.
    const Cardinal start = GetTickCount();
    for (;;) {
        if (text.find('\n') != AnsiString::npos) {
            if (OnProgress)
                OnProgress();
            return text;
        }
        if (GetTickCount() - start > KalvoReplyMs) {
            Failed = true;
            return "Timeout";
        }
        if (port.Available() > 0) {
            // Read byte by byte so that nothing behind the line's end is taken from the port.
            text += port.Read(1).Text();
        } else {
            ModuleSleep(1);
        }
    }
}

// Here a failure gives an empty text, where the COM variant returns "Timeout"; Failed is what
// tells in both cases.
AnsiString TKalvoConfig::ReceiveReply(TUdpTransport& link)
{
    if (Failed)
        return {};
    Byte reply[KalvoLineSize];
    if (!RavlinReceive(link, reply, Byte(KalvoLineSize), RavlinNet().AnswerMs)) {
        Failed = true;
        return {};
    }
    if (OnProgress)
        OnProgress();
    return TDeviceBytes(reply, KalvoLineSize).Text();
}

void TKalvoConfig::ParseValueLine(const TDeviceBytes& bytes)
{
    const std::string_view line = bytes.View();
    std::size_t at = 0;
    for (Integer i = 0; i < KalvoChannels; ++i) {
        AnsiString& live = Channel(i).LiveText;
        // A value stands between two semicolons, with its label before the first: in
        // "B0;23.5;B1;AUS;" the first pass finds 2 and 7, takes "23.5" and goes on at 8. Without a
        // complete pair the position stays, so this channel and all after it are cleared.
        const std::size_t skip = line.find(';', at);
        const std::size_t end = skip == std::string_view::npos ? skip : line.find(';', skip + 1);
        if (end == std::string_view::npos) {
            live.clear();
            continue;
        }
        live = bytes.Part(skip + 1, end - skip - 1).Text();
        at = end + 1;
    }
}

AnsiString TKalvoConfig::EncodeLcdText(AnsiString text)
{
    // The display has no sign for a letter beyond its bytes: one '?' each,
    // first, so that no byte of a letter is taken for a sign of the table.
    text = AnsiDisplayCells(text, '?');
    for (const TLcdCode& code : KalvoLcdCodes)
        text = ReplaceAll(std::move(text), code.Text, std::string_view(&code.Code, 1));
    return text;
}

// Not the exact inverse of EncodeLcdText: "°C" is encoded as 03h, which comes back as the degree
// sign alone.
AnsiString TKalvoConfig::DecodeLcdText(AnsiString text)
{
    for (const TLcdCode& code : KalvoLcdCodes)
        text = ReplaceAll(std::move(text), std::string_view(&code.Code, 1), code.Shown);
    return TDeviceBytes(std::move(text)).Text();
}

// ---- Files

void WriteKalvoFile(TStream& stream, const TKalvoConfig& config, const TKalvoFileTrailer& trailer)
{
    TWriter writer(stream, 20000);
    config.WriteToStream(writer);
    writer.WriteInteger(trailer.Com);
    writer.WriteInteger(trailer.Language);
    writer.WriteInteger(trailer.Memory);
    // Host and port are written as a pair or not at all, which is how the reader expects them.
    if (trailer.Host && trailer.Port) {
        writer.WriteString(*trailer.Host);
        writer.WriteString(*trailer.Port);
    }
    writer.FlushBuffer();
}

TKalvoFileTrailer ReadKalvoFile(TStream& stream, TKalvoConfig& config)
{
    TReader reader(stream, 20000);
    // Read into a configuration of its own first, so a damaged file throws before the caller's is
    // touched.
    TKalvoConfig read;
    read.ReadFromStream(reader);
    config.Assign(read);
    TKalvoFileTrailer trailer;
    try {
        // Collected apart, so the trailer keeps its defaults unless all three numbers are there. A
        // language or memory choice outside 0 and 1 discards the COM number too.
        TKalvoFileTrailer numbers;
        numbers.Com = std::clamp(reader.ReadInteger(), 0, 255);
        numbers.Language = reader.ReadInteger();
        numbers.Memory = reader.ReadInteger();
        if (numbers.Language >= 0 && numbers.Language <= 1 && numbers.Memory >= 0 && numbers.Memory <= 1)
            trailer = numbers;
        // The host waits in a local until the port is read as well; if the text ends between them,
        // neither is set.
        AnsiString host = reader.ReadString();
        trailer.Port = reader.ReadString();
        trailer.Host = std::move(host);
    } catch (const EFilerError&) {
        // A file of the serial dialog, or one written before the trailer.
    }
    return trailer;
}

// ---- Poll and value line

TKalvoBlock KalvoPoll(std::string_view outputs)
{
    // Outputs not given are sent as 'x': "101" fills bytes 1 to 3 and leaves 'x' in bytes 4 to 12.
    TKalvoBlock block = KalvoLetter('B');
    for (std::size_t i = 0; i < 12; ++i)
        block[1 + i] = Byte(i < outputs.size() ? outputs[i] : 'x');
    std::fill(block.begin() + 13, block.end(), Byte('-'));
    return block;
}

bool IsKalvoValueLine(const TDeviceBytes& line)
{
    // The size is tested first, so the index is within the line.
    return line.Size() == KalvoLineSize && line[KalvoLineSize - 2] == '\r';
}

// Changes the caller's text too: the on and off words of both languages become "true" and "false".
// A text with "ERR" keeps its wording and yields 1E12 as its value.
Extended KalvoValue(AnsiString& text)
{
    for (const char* off : {"AUS", "OFF"})
        text = ReplaceAll(std::move(text), off, "false");
    for (const char* on : {"EIN", "ON"})
        text = ReplaceAll(std::move(text), on, "true");
    const AnsiString value = text.find("ERR") != AnsiString::npos ? AnsiString("1E12") : text;
    return ParseValueText(value);
}
