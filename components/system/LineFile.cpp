#include "components/system/LineFile.h"
#include "platform/AnsiChars.h"
#include "platform/AnsiUtf8.h"
#include "platform/NamedFile.h"

#include <algorithm>

#include <unistd.h>

namespace {

constexpr qint64 ChunkBytes = 1 << 20;
constexpr Int64 MarkLines = 1024;
constexpr qint64 MarkBytes = 64 * 1024;

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

bool TLineFile::Open(const QString& fileName)
{
    Close();
    // A regular file only, opened without waiting (platform/NamedFile.h).
    const int fd = TNamedFile(QFile::encodeName(fileName), MaxStreamedFileBytes).TakeDescriptor();
    if (fd < 0)
        return false;
    if (!file_.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    chunk_.resize(ChunkBytes);
    Int64 line = 0;            // lines ended so far
    qint64 start = 0;          // where the current line starts
    qint64 at = 0;
    bool afterCr = false;
    TUtf8Scan scan;
    std::string head;   // enough to hold the byte-order mark
    for (;;) {
        const qint64 got = file_.read(chunk_.data(), ChunkBytes);
        if (got < 0) {
            Close();
            return false;
        }
        if (got == 0)
            break;
        const std::string_view piece(chunk_.constData(), std::size_t(got));
        scan.Feed(piece);
        if (head.size() < Utf8ByteOrderMark.size())
            head += piece.substr(0, Utf8ByteOrderMark.size() - head.size());
        for (qint64 i = 0; i < got; ++i, ++at) {
            const char c = chunk_[i];
            if (afterCr && c == '\n') {
                afterCr = false;
                start = at + 1;
                continue;
            }
            afterCr = false;
            if (at == start &&
                (marks_.empty() || line - marks_.back().Line >= MarkLines || start - marks_.back().Offset >= MarkBytes))
                marks_.push_back({line, start});
            if (IsLineEnd(c)) {
                ++line;
                start = at + 1;
                afterCr = c == '\r';
            }
        }
    }
    count_ = line + (start < at ? 1 : 0);
    utf8_ = head == Utf8ByteOrderMark || scan.IsUtf8BeyondAscii(true);
    endsInACharacter_ = scan.CutBytes() != 0;
    return true;
}

void TLineFile::Close()
{
    file_.close();
    marks_.clear();
    count_ = 0;
    utf8_ = false;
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
    for (;;) {
        const qint64 got = file_.read(chunk_.data(), ChunkBytes);
        if (got <= 0)
            return line == k ? text : AnsiString();
        for (qint64 i = 0; i < got; ++i) {
            const char c = chunk_[i];
            if (afterCr && c == '\n') {
                afterCr = false;
                continue;
            }
            afterCr = false;
            if (IsLineEnd(c)) {
                if (line == k)
                    return text;
                ++line;
                afterCr = c == '\r';
            } else if (line == k) {
                text.push_back(c);
            }
        }
    }
}
