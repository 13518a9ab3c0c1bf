/*
 * Converts between memory bytes and hex text. Loading goes through THexReader, which carries a
 * half-finished pair from one Feed to the next; saving builds the whole text before it is written.
 */
#include "components/digital/HexDatei.h"

#include "engine/Publics.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "platform/NamedFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

void THexReader::Feed(std::string_view text)
{
    for (const char c : text) {
        // Text after the last free byte is ignored, which keeps count_ within the memory.
        if (Full())
            return;
        const int v = HexValue(c);
        if (v < 0) {
            pending_ = -1;   // any other character, a line end too, breaks a pair
        } else if (pending_ < 0) {
            pending_ = v;
        } else {
            // For "1A" the 1 waits, then 1 << 4 | 10 stores 26; in "123" the 3 waits and is lost
            // at the next separator.
            memory_[count_++] = static_cast<Byte>(pending_ << 4 | v);
            pending_ = -1;
        }
    }
}

Integer ParseHexText(std::string_view text, Byte* memory, Integer size)
{
    // A negative size would turn into a huge unsigned length for memset.
    if (size > 0)
        std::memset(memory, 0, static_cast<std::size_t>(size));
    THexReader reader(memory, size);
    reader.Feed(text);
    return reader.Count();
}

std::optional<Integer> LoadHexFile(const AnsiString& fileName, Byte* memory, Integer size)
{
    // Devices and pipes may never end: only plain files are read.
    QByteArray text;
    if (fileName.empty() || !ReadNamedFile(ResolveDataFile(fileName), MaxDataFileBytes, text))
        return std::nullopt;
    size = std::max<Integer>(size, 0);
    // Read into a scratch copy so that a read failure half-way loses nothing.
    std::vector<Byte> scratch(static_cast<std::size_t>(size), 0);
    THexReader reader(scratch.data(), size);
    reader.Feed(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    // The whole scratch copy is taken over, so bytes the file did not supply become 0.
    std::copy(scratch.begin(), scratch.end(), memory);
    return reader.Count();
}

bool SaveHexFile(const AnsiString& fileName, const Byte* memory, Integer size, QString& reason)
{
    static const char Digits[] = "0123456789ABCDEF";
    QByteArray text;
    // Four characters a byte: two digits, CR and LF.
    text.reserve(std::max<Integer>(size, 0) * 4);
    for (Integer i = 0; i < size; ++i) {
        text.append(Digits[memory[i] >> 4]);
        text.append(Digits[memory[i] & 15]);
        text.append("\r\n", 2);
    }
    return SaveFileBytes(QtFileName(ResolvePath(fileName)), text, reason);
}
