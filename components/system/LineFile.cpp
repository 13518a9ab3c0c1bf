/*
 * Gives access to single lines of a file through a sparse table of line starts. Open runs through
 * the file once in chunks, settles the encoding, counts the lines and collects the marks; Line
 * then seeks to a mark and walks forward. The two loops must agree on what ends a line, so a
 * change to one belongs in the other. Both read into chunk_ and step by Unit and UnitAt. The free
 * functions find, record and convert encodings.
 */
#include "components/system/LineFile.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiUtf8.h"
#include "platform/AnsiText.h"
#include "platform/NamedFile.h"

#include <algorithm>
#include <cstring>

#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The size is even, so a full chunk splits no UTF-16 unit between two reads.
constexpr qint64 ChunkBytes = 1 << 20;
constexpr Int64 MarkLines = 1024;
constexpr qint64 MarkBytes = 64 * 1024;
constexpr char CharsetAttribute[] = "user.charset";

bool IsLineEnd(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

const char* CharsetName(TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::Windows1252:
        return "windows-1252";
    case TTextEncoding::Utf8:
        return "utf-8";
    case TTextEncoding::Utf16Le:
        return "utf-16le";
    case TTextEncoding::Utf16Be:
        return "utf-16be";
    }
    return "";
}

const std::string_view Utf16LeMark("\xFF\xFE", 2);
const std::string_view Utf16BeMark("\xFE\xFF", 2);

} // namespace

std::optional<TTextEncoding> SaidEncoding(int fd, std::string_view head)
{
    // A longer attribute value makes fgetxattr fail, so it counts as not said and the byte-order
    // marks decide.
    char value[32];
    if (const ssize_t n = ::fgetxattr(fd, CharsetAttribute, value, sizeof value); n > 0) {
        const QByteArray name = QByteArray(value, n).trimmed().toLower();
        for (const TTextEncoding encoding : {TTextEncoding::Windows1252, TTextEncoding::Utf8, TTextEncoding::Utf16Le,
                                             TTextEncoding::Utf16Be})
            if (name == CharsetName(encoding))
                return encoding;
        // The bare name leaves the byte order open: a little-endian mark settles it, and a file
        // without that mark is taken as big-endian.
        if (name == "utf-16")
            return head.starts_with(Utf16LeMark) ? TTextEncoding::Utf16Le : TTextEncoding::Utf16Be;
    }
    if (head.starts_with(Utf8ByteOrderMark))
        return TTextEncoding::Utf8;
    if (head.starts_with(Utf16LeMark))
        return TTextEncoding::Utf16Le;
    if (head.starts_with(Utf16BeMark))
        return TTextEncoding::Utf16Be;
    return std::nullopt;
}

TTextEncoding FileEncoding(int fd, std::string_view bytes)
{
    if (const std::optional<TTextEncoding> said = SaidEncoding(fd, bytes))
        return *said;
    return IsUtf8BeyondAscii(bytes, true) ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
}

bool SayEncoding(int fd, TTextEncoding encoding)
{
    const char* name = CharsetName(encoding);
    // The length leaves out the terminating zero, so the attribute holds the bare name.
    return ::fsetxattr(fd, CharsetAttribute, name, std::strlen(name), 0) == 0;
}

AnsiString Utf16LineText(std::string_view bytes, TTextEncoding encoding)
{
    const bool little = encoding == TTextEncoding::Utf16Le;
    // Five bytes give two units: the loop stops at i = 4, where no second byte follows.
    QString text(static_cast<qsizetype>(bytes.size() / 2), Qt::Uninitialized);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]), b1 = static_cast<unsigned char>(bytes[i + 1]);
        // The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in big-endian order.
        text[static_cast<qsizetype>(i / 2)] = QChar(char16_t(little ? b0 | b1 << 8 : b0 << 8 | b1));
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return QStringToAnsi(text);
}

int TLineFile::Unit() const
{
    return encoding_ == TTextEncoding::Utf16Le || encoding_ == TTextEncoding::Utf16Be ? 2 : 1;
}

char16_t TLineFile::UnitAt(const char* p) const
{
    const auto b0 = static_cast<unsigned char>(p[0]);
    switch (encoding_) {
    case TTextEncoding::Utf16Le:
        return char16_t(b0 | static_cast<unsigned char>(p[1]) << 8);
    case TTextEncoding::Utf16Be:
        return char16_t(b0 << 8 | static_cast<unsigned char>(p[1]));
    default:
        return b0;
    }
}

bool TLineFile::Open(const QString& fileName)
{
    // The pass below appends to marks_, so the marks of a file opened before must be gone.
    Close();
    // A regular file only, opened without waiting (platform/NamedFile.h).
    const int fd = TNamedFile(QFile::encodeName(fileName), MaxStreamedFileBytes).TakeDescriptor();
    if (fd < 0)
        return false;
    // Once this succeeds file_ owns the descriptor and closes it; until then it has to be closed
    // here.
    if (!file_.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    chunk_.resize(ChunkBytes);
    Int64 line = 0;            // lines ended so far
    qint64 start = 0;          // where the current line starts
    qint64 at = 0;
    // Kept across chunks, so a CR LF pair split between two reads still ends one line.
    bool afterCr = false;
    TUtf8Scan scan;
    std::optional<TTextEncoding> said;
    for (bool first = true;; first = false) {
        const qint64 got = file_.read(chunk_.data(), ChunkBytes);
        if (got < 0) {
            Close();
            return false;
        }
        if (got == 0)
            break;
        const std::string_view piece(chunk_.constData(), std::size_t(got));
        if (first) {
            // A chunk holds any mark whole; UTF-16 is read by its units.
            said = SaidEncoding(fd, piece);
            // An unsaid encoding is read bytewise for now. CR and LF are the same single bytes in
            // Windows-1252 and UTF-8, so the marks hold whichever is chosen at the end.
            encoding_ = said.value_or(TTextEncoding::Windows1252);
        }
        scan.Feed(piece);
        const int unit = Unit();
        for (qint64 i = 0; i + unit <= got; i += unit, at += unit) {
            const char16_t c = UnitAt(chunk_.constData() + i);
            // The line was counted at its CR, so only the start moves on: in "a\r\nb" the CR sets
            // it to 2 and the LF to 3. This comes before the marking, or a mark could point at the
            // LF and Line would read an empty line there.
            if (afterCr && c == u'\n') {
                afterCr = false;
                start = at + unit;
                continue;
            }
            afterCr = false;
            if (at == start &&
                (marks_.empty() || line - marks_.back().Line >= MarkLines || start - marks_.back().Offset >= MarkBytes))
                marks_.push_back({line, start});
            if (IsLineEnd(c)) {
                ++line;
                start = at + unit;
                afterCr = c == u'\r';
            }
        }
    }
    count_ = line + (start < at ? 1 : 0);
    if (!said)
        encoding_ = scan.IsUtf8BeyondAscii(true) ? TTextEncoding::Utf8 : TTextEncoding::Windows1252;
    endsInACharacter_ = encoding_ == TTextEncoding::Utf8 && scan.CutBytes() != 0;
    return true;
}

void TLineFile::Close()
{
    file_.close();
    marks_.clear();
    count_ = 0;
    encoding_ = TTextEncoding::Windows1252;
    endsInACharacter_ = false;
}

AnsiString TLineFile::Line(Int64 k)
{
    AnsiString text;
    if (!file_.isOpen() || k < 0 || k >= count_)
        return text;
    const auto mark = std::prev(std::upper_bound(marks_.begin(), marks_.end(), k,
                                                 [](Int64 n, const TMark& m) { return n < m.Line; }));
    if (!file_.seek(mark->Offset))
        return text;
    Int64 line = mark->Line;
    bool afterCr = false;
    const int unit = Unit();
    for (;;) {
        const qint64 got = file_.read(chunk_.data(), ChunkBytes);
        // The end of the file closes a last line without a line end; if k was not reached, the
        // file has become shorter since Open.
        if (got <= 0)
            return line == k ? text : AnsiString();
        for (qint64 i = 0; i + unit <= got; i += unit) {
            const char16_t c = UnitAt(chunk_.constData() + i);
            if (afterCr && c == u'\n') {
                afterCr = false;
                continue;
            }
            afterCr = false;
            if (IsLineEnd(c)) {
                if (line == k)
                    return text;
                ++line;
                afterCr = c == u'\r';
            } else if (line == k) {
                text.append(chunk_.constData() + i, std::size_t(unit));
            }
        }
    }
}
