/*
 * Turns SNMP messages into BER bytes and back. Encoding appends to a single buffer: Open leaves
 * room for a length, the Put functions write the content, and Close fills the length in, so
 * elements nest like brackets and the inner ones are closed first. Decoding runs the other way: a
 * TBerReader splits off one element at a time, and a new reader over that element's content
 * handles the next level down. The readers only hold views, so the input bytes must stay unchanged
 * until Decode returns. A refused element at any level makes the whole Encode or Decode return
 * false.
 */
#include "hardware/framework/SnmpMessage.h"

#include <charconv>
#include <cstdint>

namespace Snmp {

namespace {

constexpr Byte TagSequence = 0x30;
// Lengths up to 4 bytes of length field: a datagram is far shorter.
constexpr std::size_t MaxLengthBytes = 4;

// ---- Writing, in place into one frame: an element is opened with a
// one-byte length and closed once its content is written, the length
// widened there when the content needs more.

std::size_t Open(TDeviceBytes& out, Byte tag)
{
    // The 0 holds the place of the length byte that Close overwrites at contentStart - 1. The
    // result is an offset and not a pointer, so it stays usable while the buffer grows.
    out.Append(tag).Append(0);
    return out.Size();
}

// Must run for inner elements before outer ones: widening a length shifts everything behind
// contentStart, while the starts of the enclosing elements lie before it and stay right.
void Close(TDeviceBytes& out, std::size_t contentStart)
{
    // Measured before the insertion below, so the extra length bytes are not counted as content.
    std::size_t length = out.Size() - contentStart;
    if (length < 0x80) {
        out.Put(contentStart - 1, Byte(length));
        return;
    }
    std::size_t count = 0;
    // A content of 300 bytes needs two length bytes: the placeholder becomes 0x82, followed by
    // 0x01 0x2C. One of 200 bytes becomes 0x81 0xC8.
    for (std::size_t rest = length; rest > 0; rest >>= 8)
        ++count;
    out.Put(contentStart - 1, Byte(0x80 | count));
    out.Insert(contentStart, count, 0);
    // Fills the inserted bytes from the last to the first, so the most significant one comes
    // first.
    for (std::size_t i = count; i-- > 0; length >>= 8)
        out.Put(contentStart + i, Byte(length & 0xFF));
}

// The shortest two's complement form.
void PutSigned(TDeviceBytes& out, std::int64_t value)
{
    Byte bytes[8];
    std::size_t first = sizeof bytes;
    for (;;) {
        bytes[--first] = Byte(value & 0xFF);
        const std::int64_t rest = value >> 8;
        const bool sign = (bytes[first] & 0x80) != 0;
        // Stops once the remaining bits merely repeat the sign bit of the last byte written. So
        // -128 is the single byte 0x80, while 128 goes one round further and becomes 0x00 0x80, as
        // 0x80 alone would read as negative.
        if ((rest == 0 && !sign) || (rest == -1 && sign))
            break;
        value = rest;
    }
    out.Append(bytes + first, sizeof bytes - first);
}

void PutInteger(TDeviceBytes& out, std::int64_t value)
{
    const std::size_t content = Open(out, TagInteger);
    PutSigned(out, value);
    Close(out, content);
}

template <class T>
std::optional<T> NumberOf(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: from_chars stops quietly at the first foreign
    // character, so "12a" would otherwise pass as 12. It takes no leading blank or plus sign, and
    // a value beyond T's range is an error as well.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Calls part(text) for each dotted part of text while it returns true;
// returns the number of parts, or 0 when a call refused one.
template <class F>
std::size_t ForEachDottedPart(std::string_view text, F&& part)
{
    // Empty parts are passed on too: "1..3" has three parts, and an empty text has one. Refusing
    // them is left to the callback, which NumberOf does for the callers here.
    for (std::size_t count = 1;; ++count) {
        const std::size_t dot = text.find('.');
        if (!part(text.substr(0, dot)))
            return 0;
        if (dot == std::string_view::npos)
            return count;
        text.remove_prefix(dot + 1);
    }
}

void PutBase128(TDeviceBytes& out, std::uint64_t value)
{
    // Ten groups of 7 bits hold any 64-bit value.
    Byte bytes[10];
    std::size_t first = sizeof bytes;
    bytes[--first] = Byte(value & 0x7F);
    // Groups are made from the lowest up and stored backwards; each but the last carries 0x80 to
    // say that more follow. 38783 becomes 0x82 0xAE 0x7F.
    for (value >>= 7; value > 0; value >>= 7)
        bytes[--first] = Byte(0x80 | (value & 0x7F));
    out.Append(bytes + first, sizeof bytes - first);
}

// A refusal can leave some arcs already appended, so the caller has to give up the whole buffer.
bool PutOid(TDeviceBytes& out, std::string_view text)
{
    std::size_t count = 0;
    // A first pass that only counts, and stops at the arc after the maximum, so that a text of
    // wrong length is refused before anything is written.
    ForEachDottedPart(text, [&](std::string_view) { return ++count <= MaxOidArcs; });
    if (count < 2 || count > MaxOidArcs)
        return false;
    std::uint32_t arcs[2] = {};
    std::size_t index = 0;
    return ForEachDottedPart(text, [&](std::string_view part) {
        const auto arc = NumberOf<std::uint32_t>(part);
        if (!arc)
            return false;
        if (index < 2) {
            arcs[index++] = *arc;
            if (index < 2)
                return true;
            // The first two arcs share one number, first * 40 + second. Below 2 the second arc
            // must stay under 40, or the pair could not be told apart again: 1.3 gives 43, and
            // 0.43 would give the same.
            if (arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40))
                return false;
            const std::uint64_t first = std::uint64_t(arcs[0]) * 40 + arcs[1];
            // Keeps the combined number within the 32 bits that OidText accepts when reading: with
            // a first arc of 2, the 80 added can push a large second arc over.
            if (first > UINT32_MAX)
                return false;
            PutBase128(out, first);
            return true;
        }
        PutBase128(out, *arc);
        return true;
    }) != 0;
}

// Writes the content only; Encode has already opened the element with the binding's type as its
// tag.
bool PutValue(TDeviceBytes& out, const TBinding& binding)
{
    switch (binding.Type) {
    case TagInteger:
        if (const auto value = NumberOf<std::int32_t>(binding.Value)) {
            PutSigned(out, *value);
            return true;
        }
        return false;
    case TagCounter:
    case TagGauge:
    case TagTimeTicks:
        if (const auto value = NumberOf<std::uint32_t>(binding.Value)) {
            // Widened to 64 bits first, so a value with its top bit set gets a leading zero byte
            // and not a negative reading: 4294967295 becomes 00 FF FF FF FF.
            PutSigned(out, *value);
            return true;
        }
        return false;
    case TagOctetString:
    case TagOpaque:
        out += TDeviceBytes::FromText(binding.Value);
        return true;
    case TagNull:
        return true;
    case TagOid:
        return PutOid(out, binding.Value);
    case TagIpAddress: {
        std::size_t count = 0;
        // Counts first and stops at a fifth part, so that exactly four octets get written.
        ForEachDottedPart(binding.Value, [&](std::string_view) { return ++count <= 4; });
        if (count != 4)
            return false;
        return ForEachDottedPart(binding.Value, [&](std::string_view part) {
            const auto octet = NumberOf<std::uint8_t>(part);
            if (!octet)
                return false;
            out.Append(*octet);
            return true;
        }) != 0;
    }
    default:
        return false;
    }
}

// Relies on the four PDU tags being consecutive, 0xA0 to 0xA3.
bool IsPduType(Byte type)
{
    return type >= GetRequest && type <= SetRequest;
}

// ---- Reading: each read takes one whole element of what is left.

class TBerReader {
public:
    explicit TBerReader(std::string_view bytes) : rest_(bytes) {}

    bool Done() const { return rest_.empty(); }

    // The next element's tag and content; false when it is malformed or
    // says more than there is.
    bool Next(Byte& tag, std::string_view& content)
    {
        // The shortest element is a tag and a zero length. rest_ moves on only when the whole
        // element was accepted.
        if (rest_.size() < 2)
            return false;
        tag = Byte(rest_[0]);
        if ((tag & 0x1F) == 0x1F)   // multi-byte tags: none in SNMP
            return false;
        std::size_t at = 2;
        std::size_t length = Byte(rest_[1]);
        if (length & 0x80) {
            const std::size_t count = length & 0x7F;
            if (count == 0 || count > MaxLengthBytes || rest_.size() < 2 + count)   // 0: indefinite
                return false;
            length = 0;
            // The length bytes come most significant first: 0x82 0x01 0x2C gives 300.
            for (std::size_t i = 0; i < count; ++i)
                length = (length << 8) | Byte(rest_[2 + i]);
            at += count;
        }
        // Compared by subtraction, which cannot wrap because the checks above ensure that at is
        // within rest_, whereas at + length might overflow where std::size_t has 32 bits.
        if (length > rest_.size() - at)
            return false;
        content = rest_.substr(at, length);
        rest_.remove_prefix(at + length);
        return true;
    }

    // An element with another tag is consumed all the same, so this cannot be used to try one tag
    // after the other.
    bool Expect(Byte tag, std::string_view& content)
    {
        Byte found = 0;
        return Next(found, content) && found == tag;
    }

    bool Int32(Integer& value)
    {
        std::string_view content;
        if (!Expect(TagInteger, content))
            return false;
        const auto read = SignedOf(content);
        if (!read)
            return false;
        value = *read;
        return true;
    }

    static std::optional<std::int32_t> SignedOf(std::string_view content)
    {
        if (content.empty() || content.size() > 4)
            return std::nullopt;
        // Starting from -1 extends the sign through the bytes that follow: FF 7F gives -1, then -1
        // * 256 + 255 = -1, then -1 * 256 + 127 = -129.
        std::int64_t value = (Byte(content[0]) & 0x80) ? -1 : 0;
        for (const char c : content)
            value = value * 256 + Byte(c);
        return std::int32_t(value);
    }

    // 32 bits without sign: a fifth byte only as a leading 0.
    static std::optional<std::uint32_t> UnsignedOf(std::string_view content)
    {
        // The fifth byte is the leading zero that PutSigned writes for values from 2147483648 on.
        // Four bytes with the top bit set are taken as a large number, not as a negative one.
        if (content.size() == 5 && content[0] == 0)
            content.remove_prefix(1);
        if (content.empty() || content.size() > 4)
            return std::nullopt;
        std::uint32_t value = 0;
        for (const char c : content)
            value = (value << 8) | Byte(c);
        return value;
    }

private:
    std::string_view rest_;
};

void AppendNumber(AnsiString& text, std::uint64_t value)
{
    // Twenty digits hold the largest 64-bit value, so to_chars cannot run out of room and its
    // error needs no check.
    char digits[20];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end);
}

void AppendNumber(AnsiString& text, std::int32_t value)
{
    // Room for "-2147483648", which takes 11 characters.
    char digits[12];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, end);
}

bool OidText(std::string_view content, AnsiString& text)
{
    text.clear();
    std::size_t arcs = 0;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (const char c : content) {
        value = (value << 7) | (Byte(c) & 0x7F);
        // Five groups carry 35 bits, so the value is checked against 32 bits as well. The group
        // limit also stops an endless run of continuation bytes.
        if (++digits > 5 || value > UINT32_MAX)
            return false;
        if (Byte(c) & 0x80)
            continue;
        if (arcs == 0) {
            // The first element holds two arcs.
            const std::uint64_t first = value < 80 ? value / 40 : 2;
            AppendNumber(text, first);
            text += '.';
            AppendNumber(text, value - first * 40);
        } else {
            text += '.';
            AppendNumber(text, value);
        }
        // Counts elements, not arcs. The first element gives two arcs, so 127 elements already
        // make the 128 allowed and the next one is refused.
        if (++arcs >= MaxOidArcs)
            return false;
        value = 0;
        digits = 0;
    }
    // Refuses empty content, and content whose last byte still announces another group.
    return arcs != 0 && digits == 0;
}

bool ValueText(Byte tag, std::string_view content, AnsiString& text)
{
    // The text may come from a reused binding; without this a null value would keep the old text.
    text.clear();
    switch (tag) {
    case TagInteger:
        if (const auto value = TBerReader::SignedOf(content)) {
            AppendNumber(text, *value);
            return true;
        }
        return false;
    case TagCounter:
    case TagGauge:
    case TagTimeTicks:
        if (const auto value = TBerReader::UnsignedOf(content)) {
            // The braces pick the 64-bit overload; a plain 32-bit unsigned argument would be
            // ambiguous between the two.
            AppendNumber(text, std::uint64_t{*value});
            return true;
        }
        return false;
    case TagOctetString:
    case TagOpaque:
        text = TDeviceBytes(content).Text();
        return true;
    case TagNull:
        return content.empty();
    case TagOid:
        return OidText(content, text);
    case TagIpAddress:
        if (content.size() != 4)
            return false;
        for (std::size_t i = 0; i < 4; ++i) {
            if (i > 0)
                text += '.';
            AppendNumber(text, std::uint64_t{Byte(content[i])});
        }
        return true;
    // An unknown tag is refused rather than skipped, which makes Decode reject the whole message.
    default:
        return false;
    }
}

} // namespace

void TMessage::Clear()
{
    Version = 0;
    PduType = GetRequest;
    RequestId = 0;
    ErrorStatus = 0;
    ErrorIndex = 0;
    // Moved aside rather than destroyed, so the capacity of their texts survives for AddBinding.
    for (TBinding& binding : Bindings)
        spare_.push_back(std::move(binding));
    Bindings.clear();
}

// A reused binding still has its former texts and type, so the caller must set all three fields.
// The reference holds only until the next call, which may move the vector's elements.
TBinding& TMessage::AddBinding()
{
    if (spare_.empty())
        return Bindings.emplace_back();
    Bindings.push_back(std::move(spare_.back()));
    spare_.pop_back();
    return Bindings.back();
}

void TMessage::Add(std::string_view oid, std::string_view value, Byte type)
{
    TBinding& binding = AddBinding();
    binding.Oid.assign(oid);
    binding.Value.assign(value);
    binding.Type = type;
}

bool TMessage::operator==(const TMessage& other) const
{
    return Version == other.Version && Community == other.Community && PduType == other.PduType &&
           RequestId == other.RequestId && ErrorStatus == other.ErrorStatus && ErrorIndex == other.ErrorIndex &&
           Bindings == other.Bindings;
}

// After false, out may hold an unfinished message whose lengths are not filled in, so it must not
// be sent.
bool Encode(const TMessage& message, TDeviceBytes& out)
{
    out.Clear();
    if (!IsPduType(message.PduType) || message.Bindings.size() > MaxBindings)
        return false;
    const std::size_t body = Open(out, TagSequence);
    PutInteger(out, message.Version);
    const std::size_t community = Open(out, TagOctetString);
    out += message.Community;
    Close(out, community);
    const std::size_t pdu = Open(out, message.PduType);
    PutInteger(out, message.RequestId);
    PutInteger(out, message.ErrorStatus);
    PutInteger(out, message.ErrorIndex);
    const std::size_t list = Open(out, TagSequence);
    for (const TBinding& binding : message.Bindings) {
        const std::size_t pair = Open(out, TagSequence);
        const std::size_t oid = Open(out, TagOid);
        if (!PutOid(out, binding.Oid))
            return false;
        Close(out, oid);
        const std::size_t value = Open(out, binding.Type);
        if (!PutValue(out, binding))
            return false;
        Close(out, value);
        Close(out, pair);
    }
    // The innermost open element goes first, as each length has to include the widened lengths
    // inside it.
    Close(out, list);
    Close(out, pdu);
    Close(out, body);
    return true;
}

std::optional<TDeviceBytes> Encode(const TMessage& message)
{
    TDeviceBytes out;
    if (!Encode(message, out))
        return std::nullopt;
    return out;
}

// Fields read before a failure stay set in message, so callers must go by the result and not by
// the contents.
bool Decode(const TDeviceBytes& bytes, TMessage& message)
{
    message.Clear();
    TBerReader outer(bytes.View());
    std::string_view body;
    // Done refuses bytes behind the message; a buffer with several datagrams has to be cut with
    // FirstMessageSize beforehand.
    if (!outer.Expect(TagSequence, body) || !outer.Done())
        return false;
    TBerReader fields(body);
    std::string_view community;
    std::string_view pdu;
    Byte pduType = 0;
    if (!fields.Int32(message.Version) || !fields.Expect(TagOctetString, community) || !fields.Next(pduType, pdu)
        || !fields.Done() || !IsPduType(pduType))
        return false;
    message.Community = TDeviceBytes(community);
    message.PduType = pduType;
    TBerReader head(pdu);
    std::string_view list;
    if (!head.Int32(message.RequestId) || !head.Int32(message.ErrorStatus) || !head.Int32(message.ErrorIndex)
        || !head.Expect(TagSequence, list) || !head.Done())
        return false;
    TBerReader bindings(list);
    while (!bindings.Done()) {
        std::string_view pair;
        // The limit is checked before the next binding is taken, so exactly MaxBindings still
        // pass.
        if (message.Bindings.size() >= MaxBindings || !bindings.Expect(TagSequence, pair))
            return false;
        TBerReader parts(pair);
        std::string_view oid;
        std::string_view value;
        Byte type = 0;
        if (!parts.Expect(TagOid, oid) || !parts.Next(type, value) || !parts.Done())
            return false;
        TBinding& binding = message.AddBinding();
        binding.Type = type;
        if (!OidText(oid, binding.Oid) || !ValueText(type, value, binding.Value))
            return false;
    }
    return true;
}

std::optional<TMessage> Decode(const TDeviceBytes& bytes)
{
    TMessage message;
    if (!Decode(bytes, message))
        return std::nullopt;
    return message;
}

std::size_t FirstMessageSize(const TDeviceBytes& bytes)
{
    TBerReader reader(bytes.View());
    Byte tag = 0;
    std::string_view content;
    if (!reader.Next(tag, content) || tag != TagSequence)
        return 0;
    // The content's end measured from the buffer's start, which counts the header too: 30 03 02 01
    // 00 gives 5.
    return std::size_t(content.data() + content.size() - bytes.Data());
}

} // namespace Snmp
