#include "components/system/LineAppender.h"

#include "platform/AnsiChars.h"
#include "platform/AnsiUtf8.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool TLineAppender::Create(const AnsiString& fileName, TCreate how)
{
    Close();
    path_ = QFile::encodeName(QtFileName(fileName));
    const int flags = O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | (how == TCreate::New ? O_EXCL : O_TRUNC);
    do
        fd_ = ::open(path_.constData(), flags, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        error_ = errno;
    utf8_ = false;
    return fd_ >= 0;
}

// Whether the open file begins with UTF-8's byte-order mark.
bool TLineAppender::ReadsUtf8() const
{
    char head[Utf8ByteOrderMark.size()];
    ssize_t n;
    do
        n = ::pread(fd_, head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof head) && std::string_view(head, sizeof head) == Utf8ByteOrderMark;
}

// The lines so far, in Windows-1252, become UTF-8 behind the byte-order mark;
// the file is then open again by its name. False (the file as it was) when it
// cannot be read or saved.
bool TLineAppender::BecomeUtf8()
{
    std::string old;
    char chunk[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd_, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error_ = errno;
            return false;
        }
        if (n == 0)
            break;
        old.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
    const std::string whole = std::string(Utf8ByteOrderMark) + AnsiToUtf8(old);
    QString reason;
    errno = 0;
    if (!SaveFileBytes(QFile::decodeName(path_), QByteArrayView(whole.data(), qsizetype(whole.size())), reason)) {
        error_ = errno != 0 ? errno : EIO;
        return false;
    }
    ::close(fd_);
    do
        fd_ = ::open(path_.constData(), O_RDWR | O_APPEND | O_CLOEXEC);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    utf8_ = true;
    return true;
}

// The open file has no name left (deleted, or another file renamed over
// it): the name is opened again, made when it is missing.
bool TLineAppender::Reopen()
{
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || st.st_nlink > 0)
        return true;
    ::close(fd_);
    do
        fd_ = ::open(path_.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    utf8_ = ReadsUtf8();
    return true;
}

bool TLineAppender::AddLine(const AnsiString& line)
{
    if (fd_ < 0 || !Reopen())
        return false;
    if (!utf8_ && AnsiHasKeptLetters(line) && !BecomeUtf8())
        return false;
    if (utf8_)
        line_ = AnsiToUtf8(line);
    else
        line_.assign(line);
    line_ += "\r\n";
    std::size_t done = 0;
    while (done < line_.size()) {
        const ssize_t n = ::write(fd_, line_.data() + done, line_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : ENOSPC;
            // Disk full or the like: the line is lost, and the part of it
            // that reached the file goes again so that the next line starts
            // on a line of its own.
            if (const off_t end = ::lseek(fd_, 0, SEEK_END); done > 0 && end >= off_t(done))
                while (::ftruncate(fd_, end - off_t(done)) < 0 && errno == EINTR) {
                }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void TLineAppender::Truncate()
{
    if (fd_ >= 0)
        while (::ftruncate(fd_, 0) < 0 && errno == EINTR) {
        }
    utf8_ = false;
}

void TLineAppender::Close()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
}
