/*
 * Turns Intel-HEX text into a memory image in two steps: the text is first cut into record lines,
 * then each record is checked and its data placed. The decoder works on a copy that reaches the
 * caller's image only at the end record, so a fault part-way changes nothing. No state is kept
 * between calls.
 */
#include "drivers/vendors/serai/IntelHex.h"

#include "platform/AnsiText.h"

#include <algorithm>

namespace {

constexpr Byte IntelHexData = 0x00;
constexpr Byte IntelHexEnd = 0x01;

// The bytes of a record after its ':'; nullopt for an odd count of
// characters or one that is not a hexadecimal digit.
std::optional<std::vector<Byte>> IntelHexBytes(std::string_view digits)
{
    if (digits.size() % 2 != 0)
        return std::nullopt;
    std::vector<Byte> bytes(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!HexPairToByte(digits[2 * i], digits[2 * i + 1], bytes[i]))
            return std::nullopt;
    return bytes;
}

} // namespace

std::vector<AnsiString> IntelHexRecords(std::string_view text)
{
    std::vector<AnsiString> records;
    while (!text.empty()) {
        // Without a further '\n' find returns npos, and the cap makes the last line run to the end
        // of the text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.remove_suffix(1);
        if (!line.empty() && line.front() == ':')
            records.emplace_back(line);
    }
    return records;
}

bool HexPairToByte(char high, char low, Byte& value)
{
    const int h = AnsiHexDigit(high), l = AnsiHexDigit(low);
    if (h < 0 || l < 0)
        return false;
    value = Byte(h * 16 + l);
    return true;
}

std::optional<Integer> DecodeIntelHex(const std::vector<AnsiString>& records, std::span<Byte> image)
{
    // Starting from the image's present bytes lets addresses that no record covers keep their old
    // content.
    std::vector<Byte> decoded(image.begin(), image.end());
    std::size_t count = 0;
    for (const AnsiString& record : records) {
        if (record.empty() || record.front() != ':')
            return std::nullopt;
        const auto bytes = IntelHexBytes(std::string_view(record).substr(1));
        // Length, address, type and checksum around the data.
        if (!bytes || bytes->size() < 5 || bytes->size() != std::size_t((*bytes)[0]) + 5)
            return std::nullopt;
        // The sum wraps at 256 and must end at 0: 02 00 10 00 AA BB adds up to 77h, so its
        // checksum is 89h.
        Byte sum = 0;
        for (const Byte b : *bytes)
            sum = Byte(sum + b);
        if (sum != 0)
            return std::nullopt;
        const std::size_t length = (*bytes)[0];
        const std::size_t address = std::size_t((*bytes)[1]) << 8 | (*bytes)[2];
        const Byte type = (*bytes)[3];
        // Records after this one are not looked at.
        if (type == IntelHexEnd) {
            std::copy(decoded.begin(), decoded.end(), image.begin());
            return Integer(count);
        }
        if (type != IntelHexData || address + length > decoded.size())
            return std::nullopt;
        std::copy_n(bytes->begin() + 4, length, decoded.begin() + std::ptrdiff_t(address));
        // Records may come in any address order, so the highest end counts; an empty one must not
        // raise it.
        if (length > 0)
            count = std::max(count, address + length);
    }
    return std::nullopt;
}
