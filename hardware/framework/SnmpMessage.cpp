#include "hardware/framework/SnmpMessage.h"

#include <charconv>
#include <cstdint>

namespace Snmp {

namespace {

constexpr Byte TagSequence = 0x30;
// Lengths up to 4 bytes of length field: a datagram is far shorter.
constexpr std::size_t MaxLengthBytes = 4;

// ---- Writing

void PutLength(std::string& out, std::size_t length)
{
    if (length < 0x80) {
        out += char(length);
        return;
    }
    std::string bytes;
    for (; length > 0; length >>= 8)
        bytes.insert(bytes.begin(), char(length & 0xFF));
    out += char(0x80 | bytes.size());
    out += bytes;
}

void PutTlv(std::string& out, Byte tag, std::string_view content)
{
    out += char(tag);
    PutLength(out, content.size());
    out += content;
}

// The shortest two's complement form.
std::string SignedContent(std::int64_t value)
{
    std::string bytes;
    for (;;) {
        bytes.insert(bytes.begin(), char(value & 0xFF));
        const std::int64_t rest = value >> 8;
        const bool sign = (bytes.front() & 0x80) != 0;
        if ((rest == 0 && !sign) || (rest == -1 && sign))
            return bytes;
        value = rest;
    }
}

template <class T>
std::optional<T> NumberOf(std::string_view text)
{
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::vector<std::string_view> DottedParts(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t dot = text.find('.');
        parts.push_back(text.substr(0, dot));
        if (dot == std::string_view::npos)
            return parts;
        text.remove_prefix(dot + 1);
    }
}

void PutBase128(std::string& out, std::uint64_t value)
{
    std::string bytes(1, char(value & 0x7F));
    for (value >>= 7; value > 0; value >>= 7)
        bytes.insert(bytes.begin(), char(0x80 | (value & 0x7F)));
    out += bytes;
}

std::optional<std::string> OidContent(std::string_view text)
{
    const std::vector<std::string_view> parts = DottedParts(text);
    if (parts.size() < 2 || parts.size() > MaxOidArcs)
        return std::nullopt;
    std::vector<std::uint32_t> arcs;
    for (const std::string_view part : parts) {
        const auto arc = NumberOf<std::uint32_t>(part);
        if (!arc)
            return std::nullopt;
        arcs.push_back(*arc);
    }
    if (arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40))
        return std::nullopt;
    const std::uint64_t first = std::uint64_t(arcs[0]) * 40 + arcs[1];
    if (first > UINT32_MAX)
        return std::nullopt;
    std::string out;
    PutBase128(out, first);
    for (std::size_t i = 2; i < arcs.size(); ++i)
        PutBase128(out, arcs[i]);
    return out;
}

std::optional<std::string> ValueContent(const TBinding& binding)
{
    switch (binding.Type) {
    case TagInteger:
        if (const auto value = NumberOf<std::int32_t>(binding.Value))
            return SignedContent(*value);
        return std::nullopt;
    case TagCounter:
    case TagGauge:
    case TagTimeTicks:
        if (const auto value = NumberOf<std::uint32_t>(binding.Value))
            return SignedContent(*value);
        return std::nullopt;
    case TagOctetString:
    case TagOpaque:
        return binding.Value;
    case TagNull:
        return std::string();
    case TagOid:
        return OidContent(binding.Value);
    case TagIpAddress: {
        const std::vector<std::string_view> parts = DottedParts(binding.Value);
        if (parts.size() != 4)
            return std::nullopt;
        std::string out;
        for (const std::string_view part : parts) {
            const auto octet = NumberOf<std::uint8_t>(part);
            if (!octet)
                return std::nullopt;
            out += char(*octet);
        }
        return out;
    }
    default:
        return std::nullopt;
    }
}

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
            for (std::size_t i = 0; i < count; ++i)
                length = (length << 8) | Byte(rest_[2 + i]);
            at += count;
        }
        if (length > rest_.size() - at)
            return false;
        content = rest_.substr(at, length);
        rest_.remove_prefix(at + length);
        return true;
    }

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
        std::int64_t value = (Byte(content[0]) & 0x80) ? -1 : 0;
        for (const char c : content)
            value = value * 256 + Byte(c);
        return std::int32_t(value);
    }

    // 32 bits without sign: a fifth byte only as a leading 0.
    static std::optional<std::uint32_t> UnsignedOf(std::string_view content)
    {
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

std::optional<AnsiString> OidText(std::string_view content)
{
    std::vector<std::uint64_t> arcs;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (const char c : content) {
        value = (value << 7) | (Byte(c) & 0x7F);
        if (++digits > 5 || value > UINT32_MAX)
            return std::nullopt;
        if (Byte(c) & 0x80)
            continue;
        arcs.push_back(value);
        if (arcs.size() >= MaxOidArcs)   // the first element holds two arcs
            return std::nullopt;
        value = 0;
        digits = 0;
    }
    if (arcs.empty() || digits != 0)
        return std::nullopt;
    const std::uint64_t first = arcs[0] < 80 ? arcs[0] / 40 : 2;
    AnsiString text = std::to_string(first) + "." + std::to_string(arcs[0] - first * 40);
    for (std::size_t i = 1; i < arcs.size(); ++i)
        text += "." + std::to_string(arcs[i]);
    return text;
}

std::optional<AnsiString> ValueText(Byte tag, std::string_view content)
{
    switch (tag) {
    case TagInteger:
        if (const auto value = TBerReader::SignedOf(content))
            return std::to_string(*value);
        return std::nullopt;
    case TagCounter:
    case TagGauge:
    case TagTimeTicks:
        if (const auto value = TBerReader::UnsignedOf(content))
            return std::to_string(*value);
        return std::nullopt;
    case TagOctetString:
    case TagOpaque:
        return AnsiString(content);
    case TagNull:
        if (content.empty())
            return AnsiString();
        return std::nullopt;
    case TagOid:
        return OidText(content);
    case TagIpAddress:
        if (content.size() != 4)
            return std::nullopt;
        return std::to_string(Byte(content[0])) + "." + std::to_string(Byte(content[1])) + "."
             + std::to_string(Byte(content[2])) + "." + std::to_string(Byte(content[3]));
    default:
        return std::nullopt;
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
    Bindings.clear();
}

void TMessage::Add(const AnsiString& oid, const AnsiString& value, Byte type)
{
    Bindings.push_back({oid, value, type});
}

std::optional<std::string> Encode(const TMessage& message)
{
    if (!IsPduType(message.PduType) || message.Bindings.size() > MaxBindings)
        return std::nullopt;
    std::string list;
    for (const TBinding& binding : message.Bindings) {
        const auto oid = OidContent(binding.Oid);
        const auto value = ValueContent(binding);
        if (!oid || !value)
            return std::nullopt;
        std::string pair;
        PutTlv(pair, TagOid, *oid);
        PutTlv(pair, binding.Type, *value);
        PutTlv(list, TagSequence, pair);
    }
    std::string pdu;
    PutTlv(pdu, TagInteger, SignedContent(message.RequestId));
    PutTlv(pdu, TagInteger, SignedContent(message.ErrorStatus));
    PutTlv(pdu, TagInteger, SignedContent(message.ErrorIndex));
    PutTlv(pdu, TagSequence, list);
    std::string body;
    PutTlv(body, TagInteger, SignedContent(message.Version));
    PutTlv(body, TagOctetString, message.Community);
    PutTlv(body, message.PduType, pdu);
    std::string out;
    PutTlv(out, TagSequence, body);
    return out;
}

std::optional<TMessage> Decode(std::string_view bytes)
{
    TBerReader outer(bytes);
    std::string_view body;
    if (!outer.Expect(TagSequence, body) || !outer.Done())
        return std::nullopt;
    TMessage message;
    TBerReader fields(body);
    std::string_view community;
    std::string_view pdu;
    Byte pduType = 0;
    if (!fields.Int32(message.Version) || !fields.Expect(TagOctetString, community) || !fields.Next(pduType, pdu)
        || !fields.Done() || !IsPduType(pduType))
        return std::nullopt;
    message.Community = AnsiString(community);
    message.PduType = pduType;
    TBerReader head(pdu);
    std::string_view list;
    if (!head.Int32(message.RequestId) || !head.Int32(message.ErrorStatus) || !head.Int32(message.ErrorIndex)
        || !head.Expect(TagSequence, list) || !head.Done())
        return std::nullopt;
    TBerReader bindings(list);
    while (!bindings.Done()) {
        std::string_view pair;
        if (message.Bindings.size() >= MaxBindings || !bindings.Expect(TagSequence, pair))
            return std::nullopt;
        TBerReader parts(pair);
        std::string_view oid;
        std::string_view value;
        Byte type = 0;
        if (!parts.Expect(TagOid, oid) || !parts.Next(type, value) || !parts.Done())
            return std::nullopt;
        auto oidText = OidText(oid);
        auto valueText = ValueText(type, value);
        if (!oidText || !valueText)
            return std::nullopt;
        message.Bindings.push_back({std::move(*oidText), std::move(*valueText), type});
    }
    return message;
}

std::size_t FirstMessageSize(std::string_view bytes)
{
    TBerReader reader(bytes);
    Byte tag = 0;
    std::string_view content;
    if (!reader.Next(tag, content) || tag != TagSequence)
        return 0;
    return std::size_t(content.data() + content.size() - bytes.data());
}

} // namespace Snmp
